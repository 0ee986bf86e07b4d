// The commands' shared helpers on small fixture worlds: candidates, the advisor, ratings,
// routes, march days, approach sides, the reach lists and the best formation.

#include "strategy/command_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "flow/month.h"
#include "strategy/commands/development.h"
#include "strategy/commands/military.h"
#include "strategy/commands/plots.h"
#include "strategy/commands/transfer.h"
#include "support/free_messages.h"
#include "support/world_fixture.h"
#include "war/entry_points.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Turns a list ended by NO_CITY into a vector, so that comparisons check both its order and its
// length.
std::vector<u32> Cities(const u32* list) { return ListedIds(list, NO_CITY); }

// A map of its own: every other city has no neighbour.
//
//   1 - 2 - 3 - 4          A owns 1, 2, 5; B owns 3, 4; 7 is nobody's.
//   |       |              C, A's ally, owns the chain 6 - 8 - 9 - 10 - 11 - 12 - 13.
//   5 - 6   7
//       |
//       8 - 9 - 10 - 11 - 12 - 13
class RouteWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every link is cleared first, or roads of the ordinary map would remain and shorten the
        // routes that the tests count.
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            Link(city, {});
        }
        Link(1, {2, 5});
        Link(2, {1, 3});
        Link(3, {2, 4, 7});
        Link(4, {3});
        Link(5, {1, 6});
        Link(6, {5, 8});
        Link(7, {3});
        Link(8, {6, 9});
        // The middle of the chain: city 9 links to 8 and 10, and so on up to 12, which links to 11
        // and 13.
        for (u32 city = 9; city <= 12; ++city) {
            Link(city, {city - 1, city + 1});
        }
        Link(13, {12});
        a = world.AddForce(1);
        world.GiveCity(a, 2);
        world.GiveCity(a, 5);
        b = world.AddForce(3);
        world.GiveCity(b, 4);
        c = world.AddForce(6);
        for (u32 city : {8, 9, 10, 11, 12, 13}) {
            world.GiveCity(c, city);
        }
        world.Ally(a, c);
        // The distance tables depend on who owns the cities and who is allied, so they are built
        // last. A test that gives away a city later has to call Routes again.
        Routes();
        g_currentForce = a;
    }
    void TearDown() override
    {
        g_currentForce = NO_FORCE;
        g_targetCity = NO_CITY;
    }
    // Writes one direction only, so a road needs a call for each of its ends. The order of the
    // neighbours matters, because approach sides are slot numbers. The list must not be longer
    // than CITY_NEIGHBOUR_SLOTS; slots it does not fill stay NO_CITY.
    static void Link(u32 city, std::initializer_list<u32> neighbours)
    {
        u8* slots = GetCityInfo(city)->neighbours;
        std::fill(slots, slots + CITY_NEIGHBOUR_SLOTS, NO_CITY);
        u32 i = 0;
        for (u32 n : neighbours) {
            slots[i++] = static_cast<u8>(n);
        }
    }
    static void Routes()
    {
        for (u32 type : {DISTANCE_ALL_CITIES, DISTANCE_OWN_CITIES, DISTANCE_OWN_AND_ALLIED}) {
            BuildCityDistanceMatrix(type);
        }
    }
    WorldFixture world;
    u32 a = NO_FORCE, b = NO_FORCE, c = NO_FORCE;
};

TEST_F(RouteWorld, RouteStepsByWhoOwnsTheCities)
{
    struct Case {
        u32 from, to, acting, expected;
    };
    // Routes can be counted on the map above. From 2 to 5 the way is 2 - 1 - 5, two steps. From 1
    // to 3 it is 1 - 2 - 3, also two, but one is taken off when the acting force sets out from its
    // own city towards another's. From 6 to 2 it is 6 - 5 - 1 - 2, three steps through allied
    // land.
    const Case cases[] = {
        {2, 5, 1, 2},  // one owner: through his cities
        {5, 5, 1, 0},
        {1, 3, 1, 1},  // from the acting force: one step fewer
        {2, 3, 1, 0},
        {1, 4, 1, DISTANCE_UNREACHABLE},  // unreachable stays unreachable, not 0xFFFE
        {6, 2, 1, 3},  // otherwise through owners' and allies' cities
        {4, 1, 1, DISTANCE_UNREACHABLE},
        {1, 3, 2, 2},  // the same pair when another force acts
    };
    for (const Case& k : cases) {
        // The acting force is changed for each row because GetRouteSteps reads it from the global.
        g_currentForce = k.acting;
        EXPECT_EQ(GetRouteSteps(k.from, k.to), k.expected) << k.from << " to " << k.to << ", force " << k.acting;
    }
}

TEST_F(RouteWorld, MarchDaysWithAndWithoutForcedMarch)
{
    const u32 walker = world.AddOfficer(a, 5);
    const u32 runner = world.AddOfficer(a, 5);
    GiveOfficerSkill(runner, SKILL_FORCED_MARCH);
    // From 5 to 2 there are two steps at five days each. The forced march takes one step off,
    // which leaves five days.
    EXPECT_EQ(GetMarchDays(walker, 2), 10u);
    EXPECT_EQ(GetMarchDays(runner, 2), 5u);
    EXPECT_EQ(GetMarchDays(runner, 1), 0u);  // one step, no fewer than none
    EXPECT_EQ(GetMarchDays(walker, 5), 0u);
    EXPECT_EQ(GetMarchDays(walker, 4), DISTANCE_UNREACHABLE);
    EXPECT_EQ(GetMarchDays(runner, 4), DISTANCE_UNREACHABLE);
    g_targetCity = 3;
    // The way is 5 - 1 - 2 - 3, so two steps are counted and the walker needs ten days.
    EXPECT_EQ(GetMarchDaysToWarCity(walker), 10u);  // 3 steps, one fewer for the acting force
}

TEST_F(RouteWorld, ApproachSideOfAnArmy)
{
    const u32 attacker = world.AddOfficer(a, 5);
    const u32 defender = world.AddOfficer(b, 4);
    const u32 ally = world.AddOfficer(c, 6);
    const u32 inside = world.AddOfficer(b, 3);
    EXPECT_EQ(GetApproachDirection(inside, 3), APPROACH_IN_CITY);
    // The result is a slot number in the target's neighbour list. City 3 lists 2, 4 and 7, so
    // these sides are 0, 1 and 2.
    EXPECT_EQ(GetApproachDirection(attacker, 3), 0u);  // through his own city 2
    EXPECT_EQ(GetApproachDirection(defender, 3), 1u);  // from his own city 4, not the enemy's 2
    EXPECT_EQ(GetApproachDirection(ally, 3), 0u);  // an attacker's ally comes through the attacker's city
    // 4's only neighbour is B's: the attacker's ally has no side to come from, which is not slot 0.
    EXPECT_EQ(GetApproachDirection(ally, 4), APPROACH_NONE);
    // The nearest qualifying side wins: from 7 his own city beats the attacker's 2 beyond B's lines.
    world.GiveCity(c, 7);
    // City 7 has changed hands, so the routes must be rebuilt before the new side can be found.
    Routes();
    EXPECT_EQ(GetApproachDirection(world.AddOfficer(c, 7), 3), 2u);
}

TEST_F(RouteWorld, HostileAndOwnCityLists)
{
    u32 out[MAX_CITIES + 1];
    // City 4 is hostile as well, but it lies behind 3 and borders none of A's cities.
    EXPECT_EQ(ListHostileCitiesInReach(a, out), 1u);
    EXPECT_EQ(Cities(out), (std::vector<u32>{3}));
    ListHostileForcesInReach(a, out);
    EXPECT_EQ(ListedIds(out, NO_FORCE), (std::vector<u32>{b}));
    ListHostileCitiesInReach(b, out);
    EXPECT_EQ(Cities(out), (std::vector<u32>{2}));
    ListOwnCitiesThatCanAttack(a, 3, out);
    // Cities 1 and 5 do not touch 3 but are connected to it through A's own city 2.
    EXPECT_EQ(Cities(out), (std::vector<u32>{1, 2, 5}));
    EXPECT_EQ(ListOwnCitiesThatCanAttack(a, 4, out), 0u);
    // An empty result still writes the end mark, so nothing from the previous list can be read.
    EXPECT_EQ(out[0], NO_CITY);
    ListConnectedOwnCities(2, out);
    EXPECT_EQ(Cities(out), (std::vector<u32>{1, 2, 5}));
    // The owners come back once each and in order of force, whatever the order of the cities. City
    // 7 has no owner and adds nothing, and C appears once although 9 and 6 are both its own.
    const u32 mixed[] = {7, 9, 3, 1, 6, NO_CITY};
    ListOwnersOfCities(mixed, out);
    EXPECT_EQ(ListedIds(out, NO_FORCE), (std::vector<u32>{a, b, c}));
}

TEST_F(RouteWorld, AlliesInReachOfADefendedCityAreWrittenIntoTheRoutes)
{
    g_currentForce = b;
    // A wrong distance of 9 is planted between 6 and 2. The listing below must overwrite it with
    // the true three steps.
    SetCityDistance(6, 2, 9, DISTANCE_OWN_AND_ALLIED);
    EXPECT_EQ(GetRouteSteps(6, 2), 9u);
    u32 out[MAX_CITIES + 1];
    // Through 5 (2 steps from 2): 6 at 1 more, 8 at 2, 9 at 3; 10 would need 6 steps.
    EXPECT_EQ(ListAllyCitiesInReach(ANY_ALLY, 2, out), 3u);
    EXPECT_EQ(Cities(out), (std::vector<u32>{6, 8, 9}));
    EXPECT_EQ(GetRouteSteps(6, 2), 3u);
    // The listing has also stored the routes of the allied cities further off, not just that of
    // the nearest one.
    EXPECT_EQ(GetRouteSteps(9, 2), 5u);
    ListAllyForcesInReach(2, out);
    EXPECT_EQ(ListedIds(out, NO_FORCE), (std::vector<u32>{c}));
    EXPECT_EQ(ListAllyCitiesInReach(b, 2, out), 0u);  // B is not A's ally
    EXPECT_EQ(ListAllyCitiesInReach(ANY_ALLY, 3, out), 0u);  // B has no ally
}

TEST_F(RouteWorld, AlliesForAnAttack)
{
    u32 out[MAX_CITIES + 1];
    // Through 5 (3 steps from 3): 6 at 4, 8 at 5.
    ListAllyCitiesForAttack(a, ANY_ALLY, 3, out);
    // City 9 would be six steps from 3, one beyond the limit, so the list stops at 8.
    EXPECT_EQ(Cities(out), (std::vector<u32>{6, 8}));
    g_currentForce = b;
    EXPECT_EQ(GetRouteSteps(8, 3), 5u);
    ListAllyForcesForAttack(a, 3, out);
    EXPECT_EQ(ListedIds(out, NO_FORCE), (std::vector<u32>{c}));
    // An ally next to the target reaches it directly.
    world.GiveCity(c, 7);
    // With 7 in C's hands the tables are rebuilt, since the direct road from 7 to 3 now counts for
    // an ally.
    Routes();
    ListAllyCitiesForAttack(a, c, 3, out);
    EXPECT_EQ(Cities(out), (std::vector<u32>{6, 7, 8}));
    EXPECT_EQ(GetRouteSteps(7, 3), 1u);
    // City 4 is left out here as well: the help of an ally adds no target that A could not reach
    // from its own border.
    ListHostileCitiesWithAllyHelp(a, out);
    EXPECT_EQ(Cities(out), (std::vector<u32>{3}));
    EXPECT_EQ(ListHostileCitiesWithAllyHelp(b, out), 0u);  // B's targets, but no ally to help
}

TEST_F(RouteWorld, StrengthRatingsByRoute)
{
    // war 50 x 40 + (40 + 60) x (1200 / 120) / 2 + 1000 / 10 = 2600
    OfficerSpec spec;
    spec.war = 50;
    spec.training = 40;
    spec.morale = 60;
    spec.soldiers = 1200;
    spec.fame = 1000;
    struct Case {
        u32 city, expected;
    };
    // City 6 is the target and belongs to C itself, so the distances run along C's own chain.
    g_targetCity = 6;
    // With no force acting, no step is taken off the routes, and the distances in the table are
    // the plain ones.
    g_currentForce = NO_FORCE;
    // The rating is halved once at the target and once more for each step. In city 6 it is 2600 /
    // 2 = 1300, and 1300 x 1300 / 20000 is 84 after rounding down. One step away it is 650, which
    // gives 21. At five steps it is 40, and 40 x 40 / 20000 rounds down to 0.
    const Case cases[] = {
        {6, 84},  // 1300^2 / 20000
        {8, 21},  // 650
        {12, 0},  // 5 steps: 2600 / 64 = 40
        {13, 0},  // 6 steps: none
    };
    for (const Case& k : cases) {
        const u32 officer = world.AddOfficer(c, k.city, spec);
        EXPECT_EQ(RateOfficerStrengthByDistance(officer), k.expected) << "from city " << k.city;
        // This rating does not look at the route, so it stays at 84 wherever the officer stands.
        EXPECT_EQ(RateOfficerStrengthHalved(officer), 84u);
    }
    spec.war = 100;
    spec.soldiers = 20000;
    spec.fame = 10000;
    // The 8300 comes from 20000 / 120 = 166 in whole numbers, times 100, halved. The sum of 13300
    // divided by 64 is 207, so a strong officer still counts from five steps away.
    const u32 strong = world.AddOfficer(c, 12, spec);  // 4000 + 8300 + 1000, 5 steps
    EXPECT_EQ(RateOfficerStrengthByDistance(strong), 2u);  // 207^2 / 20000
    EXPECT_EQ(RateOfficerStrengthByDistance(world.AddOfficer(c, 13, spec)), 0u);
    g_targetCity = 4;  // unreachable from C's cities
    EXPECT_EQ(RateOfficerStrengthByDistance(strong), 0u);
}

TEST(CommandHelpers, CombatValueAndForceStrength)
{
    WorldFixture world;
    OfficerSpec spec;
    spec.war = 50;
    spec.soldiers = 2500;
    spec.training = 40;
    spec.morale = 60;
    spec.fame = 1000;
    const u32 force = world.AddForce(1, spec);
    const u32 second = world.AddOfficer(force, 2, spec);
    world.AddTravellingOfficer(force, 2, spec);  // not serving: not counted
    // (1250 + 100 x 50 / 11 + 250 + 1250) / 100
    EXPECT_EQ(RateOfficerCombatValue(second), 32u);
    EXPECT_EQ(SumForceStrength(force), 64u);
    // The list is passed with a count and needs no end mark. The temporary vector lives until the
    // call is over.
    EXPECT_EQ(SumOfficerSoldiers(2, std::vector<u32>{second, GetForceRuler(force)}.data()), 5000u);
}

// A function of its own because the search takes the value to compare as a function.
u32 FameValue(u32 officer) { return GetOfficerFame(officer); }

TEST(CommandHelpers, MaximumPicksTheFirstLargestAndClearsAStalePick)
{
    WorldFixture world;
    const u32 force = world.AddForce(1);
    auto officer = [&](u32 fame) {
        OfficerSpec spec;
        spec.fame = fame;
        return world.AddOfficer(force, 1, spec);
    };
    const u32 low = officer(10), first = officer(30), tie = officer(30);
    const u32 list[] = {low, first, tie, NO_OFFICER};
    EXPECT_EQ(FindOfficerWithMaxValue(list, FameValue), 30u);
    // An equal value does not replace an earlier one, so the first of the two officers with fame
    // 30 is picked.
    EXPECT_EQ(g_queryPicks.officerMax, first);
    const u32 nobodies[] = {officer(0), officer(0), NO_OFFICER};
    EXPECT_EQ(FindOfficerWithMaxValue(nobodies, FameValue), 0u);
    // The pick still held the officer from the search above. A largest value of zero counts as
    // nobody, so it must be cleared.
    EXPECT_EQ(g_queryPicks.officerMax, NO_OFFICER);
    // Room for three ids and the end mark, which is copied but not counted.
    u32 copy[4];
    EXPECT_EQ(CopyOfficerList(list, copy), 3u);
    EXPECT_EQ(ListedIds(copy, NO_OFFICER), (std::vector<u32>{low, first, tie}));
}

bool IsNotRuler(u32 officer) { return !IsOfficerRuler(officer); }

TEST(CommandHelpers, CandidatesByActingStaminaDutyAndFilter)
{
    WorldFixture world;
    const u32 force = world.AddForce(1);
    const u32 ruler = GetForceRuler(force);
    const u32 fit = world.AddOfficer(force, 1);
    const u32 tired = world.AddOfficer(force, 1);
    const u32 acted = world.AddOfficer(force, 1);
    const u32 clerk = world.AddOfficer(force, 1);  // domestic duty only
    const u32 elsewhere = world.AddOfficer(force, 2);
    // This traveller is bound for city 1 but is not serving, so he appears in none of the expected
    // lists.
    world.AddTravellingOfficer(force, 1);
    for (u32 o : {ruler, fit, tired, acted, elsewhere}) {
        SetOfficerManagerDuties(o, MANAGER_PLOT | MANAGER_MILITARY);
    }
    SetOfficerManagerDuties(clerk, MANAGER_DOMESTIC);
    // Too little for a plot, yet enough for recruiting and for a transfer, so he drops out of some
    // lists and not others.
    SetOfficerStamina(tired, 39);
    SetOfficerActed(acted);
    SetOfficerExtraFlags(fit, EXTRA_FLAG_LIST_UNAVAILABLE);  // left from an earlier list

    struct Case {
        const char* what;
        u32 minStamina, duty;
        OfficerFilter filter;
        bool wholeForce;
        std::vector<u32> expected;
    };
    // The officer who has acted is missing from every row, and the one in city 2 appears just when
    // the whole force is listed. Asking to show the unavailable adds the tired officer to the plot
    // list, but not the one who has acted or the one without the duty.
    const Case cases[] = {
        {"plots", PLOT_STAMINA, MANAGER_PLOT, nullptr, false, {ruler, fit}},
        {"plots, shown", PLOT_STAMINA | COMMAND_SHOW_UNAVAILABLE, MANAGER_PLOT, nullptr, false, {ruler, fit, tired}},
        {"military", RECRUIT_STAMINA, MANAGER_MILITARY, nullptr, false, {ruler, fit, tired}},
        {"development", DEVELOP_STAMINA, MANAGER_DOMESTIC, nullptr, false, {clerk}},
        {"transfer", TRANSFER_STAMINA, COMMAND_DUTIES_ANY, IsNotRuler, false, {fit, tired, clerk}},
        {"force", PLOT_STAMINA, MANAGER_PLOT, nullptr, true, {ruler, fit, elsewhere}},
    };
    for (const Case& k : cases) {
        OfficerIdList out;
        const u32 n = k.wholeForce ? ListForceOfficersForCommand(force, k.minStamina, k.duty, k.filter, out)
                                   : ListCityOfficersForCommand(1, k.minStamina, k.duty, k.filter, out);
        EXPECT_EQ(n, k.expected.size()) << k.what;
        EXPECT_EQ(ListedIds(out, NO_OFFICER), k.expected) << k.what;
        const bool shown = (k.minStamina & COMMAND_SHOW_UNAVAILABLE) != 0;
        // The mark is expected in the one row that asks for it. The rows after it must clear it
        // again, or the tired officer would look unavailable for the military command he can carry
        // out.
        EXPECT_EQ(TestOfficerExtraFlags(tired, EXTRA_FLAG_LIST_UNAVAILABLE), shown && k.duty == MANAGER_PLOT) << k.what;
        // The mark planted on this officer must already be gone after the first list.
        EXPECT_FALSE(TestOfficerExtraFlags(fit, EXTRA_FLAG_LIST_UNAVAILABLE)) << k.what;
    }
    // A need of 101 is more stamina than any of these officers has, so the list is empty.
    EXPECT_EQ(ListCityCommandOfficers(1, 101, MANAGER_PLOT, nullptr), 0u);
    EXPECT_EQ(ListForceCommandOfficers(NO_FORCE, 0, COMMAND_DUTIES_ANY, nullptr), 0u);
}

TEST(CommandHelpers, RewardOfTheActingOfficer)
{
    WorldFixture world;
    OfficerSpec spec;
    spec.experience = 59990;
    const u32 officer = world.AddOfficer(world.AddForce(1), 1, spec);
    SetOfficerStamina(officer, 30);
    // Both values meet their limits: 30 stamina less 40 stops at 0 and does not wrap round, and
    // 59990 experience plus 500 stops at the cap.
    RewardActingOfficer(officer, 40, 500);
    EXPECT_EQ(GetOfficerStamina(officer), 0u);
    EXPECT_TRUE(HasOfficerActed(officer));
    EXPECT_EQ(GetOfficerExperience(officer), OFFICER_EXPERIENCE_CAP);
}

// A key whose month draw for the officer is exactly r.
u32 KeyDrawing(u32 officer, u32 r)
{
    // Tries keys in turn, since the draw cannot be worked backwards. If none fits, the failure is
    // recorded but the test goes on with key 0.
    for (u32 key = 0; key < 2000000; ++key) {
        if (DateSeededRandom(1000, officer, key) == r) {
            return key;
        }
    }
    ADD_FAILURE() << "no key draws " << r;
    return 0;
}

TEST(CommandHelpers, AdvisorIsWrongFromHisThresholdOn)
{
    WorldFixture world;
    // The draws depend on the seed, so it is set before keys are searched, and the keys found hold
    // as long as it does not change.
    ReseedDateRandom();
    const u32 force = world.AddForce(1);
    struct Case {
        u32 intelligence, accuracy;
    };
    // Accuracy is counted in thousandths. Up to 50 it stays at 500, and the rows from 50 to 89 fit
    // five more per point: 500 + 39 x 5 = 695. At 90 it jumps to 850.
    const Case cases[] = {{30, 500}, {50, 500}, {70, 600}, {89, 695}, {90, 850}, {100, 990}};
    for (const Case& k : cases) {
        OfficerSpec spec;
        spec.intelligence = k.intelligence;
        const u32 advisor = world.AddOfficer(force, 1, spec);
        EXPECT_EQ(GetAdvisorAccuracy(advisor), k.accuracy) << k.intelligence;
        // These two draws lie on either side of the threshold. With an accuracy of 500 a draw of
        // 498 is still right, and 499 is already wrong.
        const u32 right = KeyDrawing(advisor, k.accuracy - 2);
        const u32 wrong = KeyDrawing(advisor, k.accuracy - 1);
        for (u32 truth : {0u, 1u}) {
            EXPECT_EQ(PredictSuccess(advisor, right, truth), truth) << k.intelligence;
            // With two possible answers a wrong one is simply the opposite, so both truths are
            // tried.
            EXPECT_EQ(PredictSuccess(advisor, wrong, truth), 1 - truth) << k.intelligence;
        }
        // Among several choices a wrong answer is another one, and the same all month.
        const u32 answer = GetAdvisorOpinion(advisor, wrong, 4, 2);
        EXPECT_NE(answer, 2u);
        EXPECT_LT(answer, 4u);
        EXPECT_EQ(GetAdvisorOpinion(advisor, wrong, 4, 2), answer);
        EXPECT_EQ(GetAdvisorOpinion(advisor, right, 4, 2), 2u);
    }
    // Without an advisor the true answer comes back unchanged.
    EXPECT_EQ(PredictSuccess(NO_OFFICER, 7, 1), 1u);
    const u32 sage = world.AddOfficer(force, 1);
    // This person id lifts the accuracy to 1000. Even then the draw of 999 is wrong, because the
    // threshold lies one below the accuracy.
    GetOfficerProfile(sage)->personId = 44;
    EXPECT_EQ(GetAdvisorAccuracy(sage), 1000u);
    EXPECT_EQ(PredictSuccess(sage, KeyDrawing(sage, 998), 1), 1u);
    EXPECT_EQ(PredictSuccess(sage, KeyDrawing(sage, 999), 1), 0u);
}

TEST(CommandHelpers, RemarkNamesTheRulerItIsGivenOrFinds)
{
    WorldFixture world;
    UseFreeSetMessages();
    const u32 a = world.AddForce(1), b = world.AddForce(3);
    const u32 advisor = world.AddOfficer(a, 1);
    const u32 envoy = world.AddOfficer(a, 1);
    const u32 stranger = world.AddOfficer(b, 3);
    const u32 message = 19026;
    struct Case {
        u32 city, o3, ruler, expectedRuler;
    };
    // The ruler is looked for in this order: the one given, then the owner of the city, then the
    // ruler of o3. When none of them yields anybody, the variable is NO_OFFICER.
    const Case cases[] = {
        {3, NO_OFFICER, NO_OFFICER, GetForceRuler(b)},  // the city's owner
        {3, stranger, envoy, envoy},  // the one given
        {NO_CITY, stranger, NO_OFFICER, GetForceRuler(b)},  // no city: o3's ruler
        {5, stranger, NO_OFFICER, GetForceRuler(b)},  // an unowned city: o3's ruler
        {5, NO_OFFICER, NO_OFFICER, NO_OFFICER},
    };
    for (const Case& k : cases) {
        EXPECT_NE(FormatCommandRemarkFull(message, k.city, advisor, envoy, k.o3, k.ruler, stranger), nullptr);
        EXPECT_EQ(g_messageOfficerVars[0], advisor);
        EXPECT_EQ(g_messageOfficerVars[1], envoy);
        EXPECT_EQ(g_messageOfficerVars[2], k.o3);
        EXPECT_EQ(g_messageOfficerVars[3], k.expectedRuler) << "city " << k.city;
        EXPECT_EQ(g_messageOfficerVars[4], stranger);
        EXPECT_EQ(g_messageCityVars[0], k.city);
    }
    // The shorter form must write NO_OFFICER into the variables it has no argument for; the last
    // one still held the stranger from the loop.
    FormatCommandRemark(message, 3, advisor, envoy);
    EXPECT_EQ(g_messageOfficerVars[2], NO_OFFICER);
    EXPECT_EQ(g_messageOfficerVars[4], NO_OFFICER);
    // With no advisor there is nobody to speak, so there is no text.
    EXPECT_EQ(FormatCommandRemarkThree(message, 3, NO_OFFICER, envoy, stranger), nullptr);
}

TEST(CommandHelpers, BestFormationBySituationAndBattlefield)
{
    WorldFixture world;
    const u32 force = world.AddForce(1);
    // All officers made here have the same traits, so the formations they know are what sets them
    // apart.
    auto knowing = [&](std::initializer_list<u32> formations) {
        const u32 officer = world.AddOfficer(force, 1);
        SetTraits(officer, 8, 8, 3, 3);
        for (u32 f : formations) {
            TeachOfficerFormation(officer, f);
        }
        return officer;
    };
    constexpr u32 FLAT = 1, WATER = 11;
    // The rows below depend on the terrain of these two cities, so the test stops here if the map
    // data differs.
    ASSERT_EQ(GetCityTerrainType(FLAT), TERRAIN_FLAT);
    ASSERT_EQ(GetCityTerrainType(WATER), TERRAIN_WATER);
    const u32 square = knowing({1, 10});
    const u32 sailor = knowing({1, 12});
    struct Case {
        u32 officer, city, situation, expected;
    };
    // Each row names the winner, with the two scores beside it. For the sailor's march, formation
    // 12 wins on water with 332 against 308 / 10 = 30. On flat land the division falls on the
    // other side, and 1 wins with 308 against 33.
    const Case cases[] = {
        {knowing({}), FLAT, 2, 0},  // none besides 0
        {square, FLAT, FORMATION_SITUATION_DEFENCE, 10},  // 309 against 144: defence weighs most
        {square, FLAT, FORMATION_SITUATION_BATTLE_START, 1},  // 274 against 175
        {sailor, WATER, FORMATION_SITUATION_MARCH, 12},  // 332 / 10 against 308
        {sailor, FLAT, FORMATION_SITUATION_MARCH, 1},  // 332 against 308 / 10
        {sailor, WATER, FORMATION_SITUATION_DEFENCE, 1},  // 144 against 248 / 2
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ChooseBestFormation(k.officer, k.city, k.situation), k.expected)
            << "officer " << k.officer << " city " << k.city << " situation " << k.situation;
    }
    // He also knows formation 10, the square officer's choice in defence, so it is the skill that
    // brings 6 to the front.
    const u32 rattan = knowing({1, 6, 10});
    GiveOfficerSkill(rattan, SKILL_RATTAN_ARMOUR);
    EXPECT_EQ(ChooseBestFormation(rattan, FLAT, FORMATION_SITUATION_DEFENCE), 6u);
}

}  // namespace
