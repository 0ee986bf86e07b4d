// The watch mode as a person starts it: the program started on the free data set, a new game
// from the title menu, no ruler chosen on the rulers' screen, the messages at their fastest in
// the settings. The computer rulers then play every free scenario for up to three hundred
// years, over twenty seeds: the world keeps its rules every month and after every war, and a
// save loaded back saves the same bytes every year. When a force unifies the realm the ending
// plays, the title comes back, and the person closes the program there. One line a run. Most
// runs unify the realm: the runs listed below must.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "flow/main_loop.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "host/gbk_text.h"
#include "host/glyphs.h"
#include "host/headless/headless.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "setup/ruler_choice.h"
#include "setup/scenario_file.h"
#include "setup/settings_dialog.h"
#include "setup/title.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/long_run_runner.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "support/title_start.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

constexpr u32 SEEDS = 20;
constexpr u32 WATCH_YEARS = 300;
constexpr int EXIT_WATCH_OVER = 9;  // the test ends a run that did not unify in time

// A run never waits for a person, so the virtual clock and the polls stay small; a run that
// hangs still ends with the test's report rather than at ctest's timeout.
constexpr headless::WatchdogLimits WATCH_LIMITS{4'000'000'000ull, 2'000'000, 0};

// The runs that unify the realm within the years played: bit s stands for seed s, one mask a
// scenario. The games are seeded, so a change that moves them (data or rules) rewrites this
// table from the runs' lines, on purpose, and the table must still hold most runs.
constexpr u32 UNIFYING_SEEDS[SCENARIO_COUNT] = {0xf3b7d, 0xb4372, 0xfef7f, 0xfeeff, 0xd797a, 0x89d5, 0x753ff};
constexpr u32 MOST_RUNS = SCENARIO_COUNT * SEEDS / 2 + 1;

constexpr u32 UnifyingRunsListed()
{
    u32 listed = 0;
    for (u32 mask : UNIFYING_SEEDS) listed += static_cast<u32>(std::popcount(mask));
    return listed;
}
static_assert(UnifyingRunsListed() >= MOST_RUNS, "most watch runs must unify the realm");

struct RunCase {
    u32 scenario;
    u32 seed;
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << "scenario " << run.scenario << " seed " << run.seed; }

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info)
{
    return "Scenario" + std::to_string(info.param.scenario) + "Seed" + std::to_string(info.param.seed);
}

bool ListedAsUnifying(const RunCase& run) { return ((UNIFYING_SEEDS[run.scenario - 1] >> run.seed) & 1u) != 0; }

std::vector<RunCase> AllRuns()
{
    std::vector<RunCase> runs;
    for (u32 scenario = 1; scenario <= SCENARIO_COUNT; ++scenario) {
        for (u32 seed = 0; seed < LongRunSeeds(SEEDS); ++seed) {
            runs.push_back({scenario, seed});
        }
    }
    return runs;
}

// The settings dialog at the start of a game opens centred on the game area.
Point SettingsButton(Point gameArea, u32 id)
{
    SettingsDialog dialog;
    BuildSettingsDialog(&dialog, false);
    const Rect r = dialog.FindButton(id)->rect;
    CloseSettingsDialog(&dialog);
    return {gameArea.x + 168 + r.pos.x + r.size.x / 2,
            gameArea.y + (400 - SETTINGS_HEIGHT_AT_START) / 2 + r.pos.y + r.size.y / 2};
}

class WatchModeRun : public TitleStartTest, public ::testing::WithParamInterface<RunCase> {
protected:
    WatchModeRun() : TitleStartTest(WATCH_LIMITS) {}

    // The free set's later officers run out long before three hundred years: young officers
    // come of age each year. (Made first: it resets the world and reports ids out of range.)
    WorldFixture world;
};

TEST_P(WatchModeRun, TheComputerRulersPlayTheRealmToItsEnd)
{
    const RunCase run = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartUp());
    ASSERT_TRUE(TestOptionFlag(OPTION_NEW_GAME));
    SeedRandom(static_cast<i32>(1000 + 7919 * run.seed));
    // Title: new game, the scenario; no ruler is chosen: confirm at once.
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{TITLE_NEW_GAME, run.scenario - 1});
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(RULER_SCREEN_W - 96 + 20, 4 + 10));
    // The settings: nobody reads the messages, so at their fastest; then confirm.
    const Point fastest = SettingsButton(OnGameArea(0, 0), SETTINGS_SPEED_ID);
    ClickUnder(HELP_NEW_GAME_SETTINGS, fastest);
    headless::IdlePolls(10);
    ScriptHeldClick(OnGameArea(168 + 208 + 20, (400 - SETTINGS_HEIGHT_AT_START) / 2 + 16 + 10).x,
                    OnGameArea(168 + 208 + 20, (400 - SETTINGS_HEIGHT_AT_START) / 2 + 16 + 10).y);

    LongRunStory story;
    bool started = false, endingPlayed = false, titleAgain = false, logoShown = false;
    u32 scenario = 0, players = 0;
    std::string endingText;
    std::vector<std::string> notices;
    std::vector<u32> shutdown;
    std::optional<int> exitCode;
    {
        LongRunWatch watch(story, [&] { WelcomeYoungOfficers(world); });
        const u32 months = 12 * LongRunYears(WATCH_YEARS);
        watch.alsoOnStep = [&](u32 step) {
            switch (step) {
                case TURN_STEP_MONTH_START:
                    if (!started) {
                        started = true;
                        dialogs.reset();  // from here on the notices are closed below
                        scenario = GetScenarioNumber();
                        for (u32 f = 1; f <= MAX_FORCES; ++f) players += IsPlayerForce(f) ? 1 : 0;
                    }
                    break;
                case TURN_STEP_TURNS_ENDED:
                    if (!story.consistent || story.monthsPlayed >= months) ExitProgram(EXIT_WATCH_OVER);
                    break;
                case TURN_STEP_ENDING:
                    endingPlayed = true;
                    endingText = GbkToUtf8(GetOfficerName(GetForceRuler(GetCityOwner(1)))) + "于" +
                                 std::to_string(GetYear()) + "年统一了天下。";
                    break;
                case TURN_STEP_TITLE_SEQUENCE:
                    if (endingPlayed) {
                        titleAgain = true;
                        EXPECT_TRUE(TestStateFlag(GAME_STATE_RESTART));
                        EXPECT_FALSE(TestStateFlag(GAME_STATE_UNIFIED));
                    }
                    break;
                case TURN_STEP_CLOSING_LOGO: logoShown = true; [[fallthrough]];
                case TURN_STEP_DESTROY_WINDOWS:
                case TURN_STEP_CLOSE_DATA_FILES:
                case TURN_STEP_RESTORE_GLYPHS:
                case TURN_STEP_CLOSE_CD_AUDIO:
                case TURN_STEP_FREE_POOLS: shutdown.push_back(step); break;
                default: break;
            }
        };
        // Back on the title after the ending, the person closes the window; the closing logo
        // (also shown when the last force falls) waits for his click.
        CloseNoticesUntil([&] { return logoShown || (titleAgain && GetCurrentHelpContext() == HELP_TITLE); },
                          [&] {
                              if (!logoShown) {
                                  headless::IdlePolls(20);
                                  headless::CloseRequest();
                                  headless::QueueBoxAnswer(HOST_CHOICE_OK);
                              }
                              headless::When([&] { return logoShown; });
                              headless::IdlePolls(600);
                              ScriptHeldClick(5, 5);
                          },
                          &notices);
        exitCode = harness.Run([] { RunMainLoop(); });
    }

    std::printf(
        "scenario %u seed %u: %u years, %u wars (%u won by the attacker), %u captives, %u successions, %u alliances, "
        "%u cities changed hands, %u forces fell, %u saves compared, %s%s\n",
        run.scenario, run.seed, story.monthsPlayed / 12, story.wars, story.warsWon, story.captives, story.successions,
        story.alliances, story.ownerChanges, story.forcesFallen, story.savesCompared, UnificationText(story).c_str(),
        endingPlayed ? ", the ending played" : (logoShown ? ", no force is left" : ""));
    if (story.unifiedYear == 0) {
        // Nobody born after that year can be stored, so the realm empties some decades later;
        // an earlier fall of the last force is a fault of the game.
        if (logoShown) {
            EXPECT_GT(GetYear(), LAST_STORABLE_BIRTH_YEAR);
        }
        std::printf("%s", story.decades.c_str());
    }
    ASSERT_TRUE(story.consistent) << story.decades;
    // The sanitized build plays a share of the years, too few to unify.
    if (LongRunYears(WATCH_YEARS) == WATCH_YEARS && ListedAsUnifying(run)) {
        EXPECT_NE(story.unifiedYear, 0u) << "a run listed among those that unify the realm";
    }
    EXPECT_EQ(scenario, run.scenario);
    EXPECT_EQ(players, 0u) << "the watch mode has no person's force";
    EXPECT_GT(story.wars, 0u);
    EXPECT_GE(story.savesCompared, (story.monthsPlayed - 1) / 12);  // none in the month of the unification
    if (story.unifiedYear == 0 && !logoShown) {
        EXPECT_EQ(exitCode, std::optional<int>(EXIT_WATCH_OVER)) << story.decades;
        return;
    }
    // The ending names the unifier and returns to the title; closing the program there (or the
    // fall of the last force) ends it through the logo with everything released in order.
    if (story.unifiedYear != 0) {
        std::vector<std::string> told;
        for (const std::string& text : notices) told.push_back(GbkToUtf8(text));
        EXPECT_NE(std::find(told.begin(), told.end(), endingText), told.end()) << endingText;
        EXPECT_TRUE(titleAgain);
    }
    EXPECT_EQ(exitCode, std::optional<int>(1));
    EXPECT_EQ(shutdown, (std::vector<u32>{TURN_STEP_CLOSING_LOGO, TURN_STEP_DESTROY_WINDOWS, TURN_STEP_CLOSE_DATA_FILES,
                                          TURN_STEP_RESTORE_GLYPHS, TURN_STEP_CLOSE_CD_AUDIO, TURN_STEP_FREE_POOLS}));
}

INSTANTIATE_TEST_SUITE_P(EveryFreeScenario, WatchModeRun, ::testing::ValuesIn(AllRuns()), CaseName);

}  // namespace
