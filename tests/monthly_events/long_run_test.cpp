// Fifty years of month starts on a fixture world of computer forces doing nothing else (no
// commands, no turns), with the invariant checker after every month, over ten seeds: the
// monthly, per-force, quarterly, yearly and historical events, the succession of dead rulers.
// Officers come of age from a later-officers file; as nobody searches for talent, a stand-in
// lets one undiscovered officer come forward now and then.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "monthly_events/event_fixture.h"
#include "flow/month.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

constexpr u32 SEEDS = 10;

// ---- figures ----------------------------------------------------------------------------------

struct Figures {
    u32 forces = 0;
    u32 serving = 0;
    u32 free = 0;
    u32 others = 0;  // travelling and undiscovered
    u64 population = 0;
    u64 gold = 0;
    u64 food = 0;
    u32 loyalty = 0;  // average over owned cities
};

Figures TakeFigures()
{
    Figures f;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (!IsForceSlotEmpty(force)) {
            ++f.forces;
            f.gold += GetForceGold(force);
            f.food += GetForceFood(force);
        }
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        u32 status = GetOfficerStatus(o);
        if (status <= OFFICER_STATUS_ORDINARY)
            ++f.serving;
        else if (status == OFFICER_STATUS_FREE)
            ++f.free;
        else if (status <= OFFICER_STATUS_UNDISCOVERED)
            ++f.others;
    }
    u32 owned = 0;
    u32 loyaltySum = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        f.population += GetCityPopulation(city);
        if (!IsCityUnowned(city)) {
            ++owned;
            loyaltySum += GetCityLoyalty(city);
        }
    }
    f.loyalty = owned == 0 ? 0 : loyaltySum / owned;
    return f;
}

void PrintFigures(u32 seed, u32 year, const Figures& f)
{
    std::printf(
        "seed %2u year %u: forces %2u, officers serving %3u free %3u undiscovered or travelling %3u, "
        "population %7llu hundred, gold %8llu, food %8llu, city loyalty %3u\n",
        seed, year, f.forces, f.serving, f.free, f.others, static_cast<unsigned long long>(f.population),
        static_cast<unsigned long long>(f.gold), static_cast<unsigned long long>(f.food), f.loyalty);
}

class LongRunTest : public EventTest {
protected:
    HeadlessHarness harness;
    ScopedGameDirs dirs;
};

TEST_F(LongRunTest, FiftyYearsOfEventsKeepTheWorldConsistentOverTenSeeds)
{
    struct Range {
        u64 low = ~0ull;
        u64 high = 0;
        void Take(u64 v)
        {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    } officers, population, gold, food, forces;

    for (u32 seed = 1; seed <= SEEDS; ++seed) {
        Restart();
        SeedRandom(static_cast<i32>(seed * 7777));
        SetDate(LONG_RUN_START_YEAR - 1, 12);
        g_worldHeader.season = SEASON_WINTER;
        BuildLongRunWorld(world());
        std::string error;
        ASSERT_TRUE(WriteLongRunLaterOfficers(dirs.DataPath("TAIKI.HN"), &error)) << error;
        ASSERT_TRUE(WorldInvariantsHold()) << "the built world, seed " << seed;
        PrintFigures(seed, LONG_RUN_START_YEAR - 1, TakeFigures());
        for (u32 month = 0; month < 12 * LONG_RUN_YEARS; ++month) {
            RunMonthStart();
            StandInForTheSearchForTalent();
            ForgetTold();
            ASSERT_TRUE(WorldInvariantsHold()) << "seed " << seed << ", " << GetYear() << "/" << GetMonth();
            Figures f = TakeFigures();
            officers.Take(f.serving + f.free + f.others);
            population.Take(f.population);
            gold.Take(f.gold);
            food.Take(f.food);
            forces.Take(f.forces);
            if (GetMonth() == 12 && GetYear() % 10 == 9) {
                PrintFigures(seed, GetYear(), f);
            }
        }
        Figures last = TakeFigures();
        EXPECT_GT(last.forces, 0u) << "seed " << seed;
        EXPECT_GT(last.serving, 10u) << "seed " << seed;
        EXPECT_GT(last.population, 47u * 100) << "seed " << seed;
    }
    std::printf(
        "over all seeds and months: officers %llu..%llu, forces %llu..%llu, population %llu..%llu hundred, "
        "gold %llu..%llu, food %llu..%llu\n",
        static_cast<unsigned long long>(officers.low), static_cast<unsigned long long>(officers.high),
        static_cast<unsigned long long>(forces.low), static_cast<unsigned long long>(forces.high),
        static_cast<unsigned long long>(population.low), static_cast<unsigned long long>(population.high),
        static_cast<unsigned long long>(gold.low), static_cast<unsigned long long>(gold.high),
        static_cast<unsigned long long>(food.low), static_cast<unsigned long long>(food.high));
    EXPECT_LE(population.high, 47ull * CITY_POPULATION_CAP);
    EXPECT_GT(officers.low, 40u);
    EXPECT_LE(officers.high, MAX_OFFICERS);
}

}  // namespace
