// A free scenario played by the computer rulers alone for a hundred years, over twenty seeds:
// the world stays consistent every month and after every war, a save loaded back saves the same
// bytes every year, the same seed plays the same game, and the game moves (wars are fought,
// captives taken, rulers succeeded, cities change hands). What happened is printed: the cities
// of each force by decade, the wars, captives, successions, and the year of the unification.
// The free set's later officers run out long before a hundred years, so young officers come of
// age each year.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "flow/month.h"
#include "support/headless_harness.h"
#include "support/long_run_runner.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "world/game_state.h"

namespace {

constexpr u32 SEEDS = 20;
constexpr u32 ALLYING_SEED = 1;  // allies within ten years, so in the sanitized build too
constexpr u32 NOTICES_CLOSED = 100;

LongRunStory PlayHundredYears(i32 seed)
{
    LongRunStory story;
    HeadlessHarness harness;
    harness.StartGraphics();
    ScopedGameDirs dirs;
    WorldFixture world;  // reports any id out of range met during the run
    EXPECT_TRUE(StartAllComputerGame(dirs, ALL_COMPUTER_SCENARIO, seed));
    ScriptNoticeClosers(NOTICES_CLOSED);
    {
        LongRunWatch watch(story, [&] { WelcomeYoungOfficers(world); });
        // The program ends by itself when the last force falls.
        const std::optional<int> exitCode = harness.Run([&] {
            for (u32 month = 1;
                 month <= 12 * LongRunYears(ALL_COMPUTER_YEARS) && story.consistent && story.unifiedYear == 0;
                 ++month) {
                PlayAllComputerMonth();
            }
        });
        if (exitCode) {
            story.decades += "  year " + std::to_string(GetYear()) + ": no force is left\n";
        }
    }
    ResetTurnEngine();
    return story;
}

i32 Seed(u32 n) { return static_cast<i32>(1000 + 7919 * n); }

// One test a seed, so that the seeds run side by side.
class HundredYearsSeed : public ::testing::TestWithParam<u32> {};

TEST_P(HundredYearsSeed, TheComputerRulersPlayAConsistentLivelyGame)
{
    const i32 seed = Seed(GetParam());
    const LongRunStory s = PlayHundredYears(seed);
    ASSERT_TRUE(s.consistent);
    std::printf(
        "seed %d: %u months, %u wars, %u captives, %u successions, %u alliances, %u cities changed hands, "
        "%u forces fell, %u saves compared, %s\n%s",
        seed, s.monthsPlayed, s.wars, s.captives, s.successions, s.alliances, s.ownerChanges, s.forcesFallen,
        s.savesCompared, UnificationText(s).c_str(), s.decades.c_str());
    // Nobody is stuck: the rulers go to war, take cities and captives. Alliances are rarer; the
    // seed known to make one must.
    EXPECT_GT(s.wars, 0u);
    EXPECT_GT(s.ownerChanges, 0u);
    EXPECT_GT(s.captives, 0u);
    EXPECT_GE(s.savesCompared, (s.monthsPlayed - 1) / 12);  // none in the month of the unification
    if (GetParam() == ALLYING_SEED) {
        EXPECT_GT(s.alliances, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(TwentySeeds, HundredYearsSeed, ::testing::Range(0u, SEEDS));

TEST(HundredYears, TheSameSeedPlaysTheSameGame)
{
    const LongRunStory first = PlayHundredYears(Seed(3));
    const LongRunStory again = PlayHundredYears(Seed(3));
    EXPECT_EQ(first.monthsPlayed, again.monthsPlayed);
    EXPECT_EQ(first.wars, again.wars);
    EXPECT_EQ(first.captives, again.captives);
    EXPECT_TRUE(first.lastSlot == again.lastSlot);
}

}  // namespace
