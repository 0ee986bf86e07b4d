/*
 * Checks what a city gains from the work of its domestic officers, what that work costs, and which
 * officers can be given a manager's duty in a given month. The development tests start from a city
 * whose developed values are 0, add officers as a closed list of ids and ask for the gain per
 * value. That gain then serves as the yardstick for the estimate of the whole city and for the
 * city's values once the work is applied. Applying can end in more than one way, so the last
 * comparison follows the result code it returns.
 */
#include <vector>

#include <gtest/gtest.h>

#include "strategy/commands/development.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

constexpr u32 CITY = 5;

struct DevelopWorld {
    WorldFixture world;
    u32 force = NO_FORCE;
    DevelopWorld()
    {
        // The ruler comes from a default spec and is given no duty here, so the work measured is
        // that of the officers added later.
        force = world.AddForce(CITY, OfficerSpec{});
        SetForceGold(force, 1000);
        // With a start at 0, a value read after the work is applied is the gain itself, and no
        // earlier value has to be subtracted.
        for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
            SetCityValue(CITY, GetDevelopedCityValue(value), 0);
        }
    }
    // The list ends with NO_OFFICER because the gain is computed from a bare pointer without a
    // count. With n = 0 it holds just that end mark.
    std::vector<u32> AddDomestic(u32 n, u32 ability)
    {
        std::vector<u32> ids;
        for (u32 i = 0; i < n; ++i) {
            OfficerSpec spec;
            // One ability for the four attributes makes the expected gain the same whichever of
            // them a developed value draws on.
            spec.politics = spec.intelligence = spec.charisma = spec.war = ability;
            ids.push_back(world.AddOfficer(force, CITY, spec));
            SetOfficerManagerDuties(ids.back(), MANAGER_DOMESTIC);
        }
        ids.push_back(NO_OFFICER);
        return ids;
    }
};

TEST(Development, MoreOfficersAddLessEachAndTheCapClipsTheGain)
{
    // Politics 80 each on agriculture 0 (divisor 8): one counts in full, two 89 %, five 67 %, ten 48 %.
    struct Case {
        u32 officers, gain;
    };
    // Whole-number division at each step, so the order matters: 80 / 8 = 10; 160 x 89 / 100 = 142,
    // / 8 = 17; 268 / 8 = 33; 384 / 8 = 48.
    const Case cases[] = {{1, 80 / 8}, {2, 160 * 89 / 100 / 8}, {5, 400 * 67 / 100 / 8}, {10, 800 * 48 / 100 / 8}};
    for (const Case& c : cases) {
        DevelopWorld w;
        const std::vector<u32> ids = w.AddDomestic(c.officers, 80);
        EXPECT_EQ(ComputeValueGain(CITY, ids.data(), 0), c.gain) << c.officers << " officers";
    }
    DevelopWorld w;
    const std::vector<u32> ids = w.AddDomestic(1, 100);
    SetCityFloodControl(CITY, 64);  // sqrt 8 x factor 5 / 2 + 8 = 28
    EXPECT_EQ(ComputeValueGain(CITY, ids.data(), 1), 100u / 28);
    // Only 2 points are left below the cap, so the gain is cut to 2 however much the officer could
    // add.
    SetCityDefence(CITY, CITY_DEFENCE_CAP - 2);
    EXPECT_EQ(ComputeValueGain(CITY, ids.data(), 3), 2u);
    const u32 none[] = {NO_OFFICER};
    EXPECT_EQ(ComputeValueGain(CITY, none, 0), 0u);
}

TEST(Development, ACityAtAllItsCapsIsNotOffered)
{
    DevelopWorld w;
    EXPECT_TRUE(CanCityBeDeveloped(CITY));
    for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
        const u32 index = GetDevelopedCityValue(value);
        // The caps are asked of the city, value by value; with no room left in any of them the
        // city drops out.
        SetCityValue(CITY, index, GetCityValueCap(CITY, index));
    }
    EXPECT_FALSE(CanCityBeDeveloped(CITY));
}

TEST(Development, TheOfficersWhoActAreTheOnesWhoseWorkCounts)
{
    for (u32 loyalty : {10u, 59u, 60u, 100u}) {
        DevelopWorld w;
        const std::vector<u32> ids = w.AddDomestic(3, 70);
        SetCityLoyalty(CITY, loyalty);
        u32 expected[DEVELOPED_VALUE_COUNT];
        for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
            // Taken before the work is applied, since the gain depends on the city's present
            // values, which applying changes.
            expected[value] = ComputeValueGain(CITY, ids.data(), value);
            ASSERT_GT(expected[value], 0u);
        }
        const u32 evaluated = EvaluateDevelopment(w.force, CITY);
        EXPECT_EQ(evaluated, expected[0] + expected[1] + expected[2] + expected[3]);
        EXPECT_EQ(GetForceGold(w.force), 1000u);  // evaluating changes nothing

        const u32 result = ApplyDevelopment(w.force, CITY);
        // The outcome varies: below loyalty 60 it is normal or poor, from 60 on normal or
        // excellent. 59 and 60 test the two sides of that limit.
        EXPECT_TRUE(result == DEVELOPMENT_NORMAL || result == (loyalty < 60 ? DEVELOPMENT_POOR : DEVELOPMENT_EXCELLENT))
            << "loyalty " << loyalty << " gave " << result;
        for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
            // Poor work halves the gain, rounding down, and excellent work triples it; the factor
            // applies to each value separately.
            const u32 gain = result == DEVELOPMENT_POOR        ? expected[value] / 2
                             : result == DEVELOPMENT_EXCELLENT ? expected[value] * 3
                                                               : expected[value];
            EXPECT_EQ(GetCityValue(CITY, GetDevelopedCityValue(value)), gain) << "value " << value;
        }
        for (u32 i = 0; ids[i] != NO_OFFICER; ++i) {
            EXPECT_TRUE(HasOfficerActed(ids[i]));
            EXPECT_EQ(GetOfficerStamina(ids[i]), 70u);
        }
        // The cost is 100 gold for the city's work as a whole, here with three officers and
        // several values raised.
        EXPECT_EQ(GetForceGold(w.force), 900u);
        EXPECT_EQ(EvaluateDevelopment(w.force, CITY), 0u);  // they have all acted
    }
}

TEST(Managers, GovernorsAndSingleDutyOfficersByMonth)
{
    DevelopWorld w;
    const u32 governor = w.world.AddOfficer(w.force, 9, OfficerSpec{});
    ASSERT_TRUE(IsOfficerGovernor(governor));
    SetOfficerManagerDuties(governor, MANAGER_MILITARY | MANAGER_PLOT);
    const u32 plotsOnly = w.world.AddOfficer(w.force, CITY, OfficerSpec{});
    SetOfficerManagerDuties(plotsOnly, MANAGER_PLOT);
    const u32 ruler = GetForceRuler(w.force);
    // The mask is built anew at each call, so the same question can get another answer once the
    // month has moved on.
    auto offered = [&](u32 officer, u32 domain) { return MatchOfficerQuery(ManagerQueryMask(domain), officer); };

    IncrementElapsedMonths();
    IncrementElapsedMonths();
    while (GetMonth() != 2) {
        AdvanceMonth();
    }
    EXPECT_FALSE(offered(governor, DOMAIN_PLOTS));
    EXPECT_TRUE(offered(plotsOnly, DOMAIN_PLOTS));  // any duties in the other months
    EXPECT_FALSE(offered(ruler, DOMAIN_PLOTS));

    while (GetMonth() != 5) {
        AdvanceMonth();
    }
    EXPECT_TRUE(offered(governor, DOMAIN_PLOTS));
    EXPECT_FALSE(offered(plotsOnly, DOMAIN_PLOTS));  // already limited to it
    // In this month a single duty excludes an officer from that same domain only; he can still be
    // moved to another.
    EXPECT_TRUE(offered(plotsOnly, DOMAIN_MILITARY));
    EXPECT_FALSE(offered(ruler, DOMAIN_PLOTS));

    const u32 both[] = {governor, plotsOnly, NO_OFFICER};
    AssignManagerDomain(both, DOMAIN_DIPLOMACY);
    // The two began with different duties, so an equal index shows that the assignment replaces
    // the old duties instead of adding to them.
    EXPECT_EQ(GetOfficerManagerDutyIndex(governor), GetOfficerManagerDutyIndex(plotsOnly));
    EXPECT_TRUE(HasOfficerManagerDuty(governor, MANAGER_DIPLOMACY));
    EXPECT_FALSE(HasOfficerManagerDuty(governor, MANAGER_MILITARY | MANAGER_PLOT));
}

}  // namespace
