// A free scenario played by the computer rulers alone for a hundred years, over ten seeds: the
// world stays consistent every month, the same seed plays the same game, and the game moves
// (wars are fought, cities change hands, alliances are made). What happened is printed: the
// cities of each force by decade, the wars and the alliances. The free set's later officers run
// out long before a hundred years, so young officers come of age each year.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "flow/month.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/saves.h"

namespace {

constexpr u32 SEEDS = 10;
constexpr u32 ALLYING_SEED = 1;
constexpr u32 DECADE_MONTHS = 120;
constexpr u32 NOTICES_CLOSED = 100;

struct History {
    u32 wars = 0;
    u32 alliances = 0;  // pairs of forces newly allied
    u32 ownerChanges = 0;  // a city taken, founded or given up
    u32 forcesFallen = 0;
    u32 monthsPlayed = 0;
    bool unified = false;
    bool consistent = true;
    std::string decades;
    std::vector<u8> slot;
};

History* s_history = nullptr;

void CountWars(const TurnStepInfo& info)
{
    if (s_history && (info.step == TURN_STEP_BATTLE_UNSEEN || info.step == TURN_STEP_BATTLE_SHOWN)) {
        ++s_history->wars;
    }
}

std::string CitiesPerForce()
{
    std::string line;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (IsForceSlotEmpty(f)) {
            continue;
        }
        u32 cities = 0;
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            cities += GetCityOwner(city) == f ? 1 : 0;
        }
        line += " " + std::to_string(f) + ":" + std::to_string(cities);
    }
    return line;
}

History PlayHundredYears(i32 seed)
{
    History h;
    HeadlessHarness harness;
    harness.StartGraphics();
    ScopedGameDirs dirs;
    WorldFixture world;  // reports any id out of range met during the run
    EXPECT_TRUE(StartAllComputerGame(dirs, ALL_COMPUTER_SCENARIO, seed));
    SetMessageSpeed(0);  // nobody watches: the notices do not wait
    ScriptNoticeClosers(NOTICES_CLOSED);
    s_history = &h;
    SetTurnStepObserver(CountWars);
    u8 owners[MAX_CITIES + 1] = {};
    bool allied[MAX_FORCES + 1][MAX_FORCES + 1] = {};
    bool living[MAX_FORCES + 1] = {};
    auto look = [&](bool count) {
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            const u8 owner = static_cast<u8>(GetCityOwner(city));
            h.ownerChanges += count && owner != owners[city] ? 1 : 0;
            owners[city] = owner;
        }
        for (u32 a = 1; a <= MAX_FORCES; ++a) {
            const bool alive = !IsForceSlotEmpty(a);
            h.forcesFallen += count && living[a] && !alive ? 1 : 0;
            living[a] = alive;
            for (u32 b = a + 1; b <= MAX_FORCES; ++b) {
                const bool now = alive && !IsForceSlotEmpty(b) && AreForcesAllied(a, b);
                h.alliances += count && now && !allied[a][b] ? 1 : 0;
                allied[a][b] = now;
            }
        }
    };
    look(false);
    h.decades = "  start:" + CitiesPerForce() + "\n";
    // The program ends by itself when the last force falls.
    const std::optional<int> exitCode = harness.Run([&] {
        for (u32 month = 1; month <= 12 * ALL_COMPUTER_YEARS; ++month) {
            if (GetMonth() == 12) {
                WelcomeYoungOfficers(world);
            }
            PlayAllComputerMonth();
            h.monthsPlayed = month;
            const ::testing::AssertionResult holds = WorldInvariantsHold();
            if (!holds) {
                ADD_FAILURE() << "seed " << seed << ", month " << month << ": " << holds.message();
                h.consistent = false;
                return;
            }
            look(true);
            h.unified = TestStateFlag(GAME_STATE_UNIFIED);
            if (month % DECADE_MONTHS == 0 || h.unified) {
                h.decades += "  year " + std::to_string(GetYear()) + ":" + CitiesPerForce() + "\n";
            }
            if (h.unified) {
                return;
            }
        }
    });
    if (exitCode) {
        h.decades += "  year " + std::to_string(GetYear()) + ": no force is left\n";
    }
    SetTurnStepObserver(nullptr);
    s_history = nullptr;
    h.slot.resize(SAVE_SLOT_SIZE);
    WriteSaveSlot(h.slot.data());
    ResetTurnEngine();
    return h;
}

i32 Seed(u32 n) { return static_cast<i32>(1000 + 7919 * n); }

// One test a seed, so that the seeds run side by side.
class HundredYearsSeed : public ::testing::TestWithParam<u32> {};

TEST_P(HundredYearsSeed, TheComputerRulersPlayAConsistentLivelyGame)
{
    const i32 seed = Seed(GetParam());
    const History h = PlayHundredYears(seed);
    ASSERT_TRUE(h.consistent);
    std::printf("seed %d: %u months, %u wars, %u alliances, %u cities changed hands, %u forces fell%s\n%s", seed,
                h.monthsPlayed, h.wars, h.alliances, h.ownerChanges, h.forcesFallen, h.unified ? ", unified" : "",
                h.decades.c_str());
    // Nobody is stuck: the rulers go to war and take cities. Alliances are rarer; the seed known
    // to make several must make some.
    EXPECT_GT(h.wars, 0u);
    EXPECT_GT(h.ownerChanges, 0u);
    if (GetParam() == ALLYING_SEED) {
        EXPECT_GT(h.alliances, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(TenSeeds, HundredYearsSeed, ::testing::Range(0u, SEEDS));

TEST(HundredYears, TheSameSeedPlaysTheSameGame)
{
    const History first = PlayHundredYears(Seed(3));
    const History again = PlayHundredYears(Seed(3));
    EXPECT_EQ(first.monthsPlayed, again.monthsPlayed);
    EXPECT_EQ(first.wars, again.wars);
    EXPECT_TRUE(first.slot == again.slot);
}

}  // namespace
