// The title on the free data set: a new game from the title menu to a person's turn on the main
// map, a saved game loaded from the title, and the title's screens as a player sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "flow/main_loop.h"
#include "flow/month.h"
#include "flow/save_commands.h"
#include "flow/startup.h"
#include "datakit/archive_writer.h"
#include "host/glyphs.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "host/headless/media_fake.h"
#include "platform/music.h"
#include "setup/music_room.h"
#include "setup/new_game.h"
#include "setup/ruler_choice.h"
#include "setup/settings_dialog.h"
#include "setup/title.h"
#include "strategy/city_list.h"
#include "strategy/main_map_screen.h"
#include "strategy/officer_list.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/title_start.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/yearly_goals.h"

namespace {

// Plays the title, the new-game screens and the music room with scripted clicks, and follows the
// main loop into a month's turns. A test queues waits, clicks and checks first and then calls
// harness.Run, which works through them while the game code runs. Menus and message boxes are
// answered by the dialog watch in dialogs, which also records their text. Tests that go on to the
// main loop use RunUntil, which ends it from the turn step observer with a known exit code.
// StartUp comes before the scripted part, and data needed by start-up is put in place before that.
constexpr int EXIT_FROM_TEST = 7;
// Relative to the main map window; the window's position on the screen is added when the click is
// made.
constexpr Point REST_BUTTON_CENTRE{244, 132};

// Holds the running test's callback. ObserveStep forwards to it, so a test can observe steps with
// a lambda that captures its locals.
std::function<void(const TurnStepInfo&)> g_onStep;
// The observer stays registered after a test has cleared g_onStep, hence the check for an empty
// function.
void ObserveStep(const TurnStepInfo& info)
{
    if (g_onStep) g_onStep(info);
}

// Scenario 1 as a new game has it when the rulers are chosen.
void LoadScenarioForTheRulersChoice()
{
    ResetNewGameState();
    // A failure returns from this helper only; the calling lambda carries on.
    ASSERT_EQ(LoadScenario(1), ScenarioStatus::OK);
    LoadMapAndMainWindowImages();
    EnableRegisteredOfficers();
}

class TitleTest : public TitleStartTest {
protected:
    // The stored callback may refer to locals of the finished test, so it is dropped before the
    // base class tears down.
    void TearDown() override
    {
        g_onStep = nullptr;
        TitleStartTest::TearDown();
    }

    // The main loop until a step the test ends it at.
    void RunUntil(std::function<bool(const TurnStepInfo&)> stop)
    {
        // The predicate is copied into the lambda because g_onStep outlives this call.
        g_onStep = [stop](const TurnStepInfo& s) {
            if (stop(s)) ExitProgram(EXIT_FROM_TEST);
        };
        SetTurnStepObserver(ObserveStep);
        // Run gives the exit code when ExitProgram ended the body, and no value when the body
        // simply returned. Expecting 7 therefore tells the test's own stop from any other ending.
        EXPECT_EQ(harness.Run([] { RunMainLoop(); }), std::optional<int>(EXIT_FROM_TEST));
    }
};

TEST_F(TitleTest, ANewGameFromTheTitleReachesAPersonsTurnOnTheMainMap)
{
    StartUp();
    ASSERT_TRUE(TestOptionFlag(OPTION_NEW_GAME)) << "start-up leaves the title due";
    // Title: new game; scenario 3; the rest question: yes.
    dialogs.emplace(std::vector<int>{1}, std::vector<u32>{TITLE_NEW_GAME, 2});
    // The rulers' screen: the first force becomes a person's, then confirm.
    const Point first = GetRulerButtonPosition(0);
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(first.x + 30, first.y + 14));
    // Confirm must not be clicked before the first click has made the force a person's.
    headless::When([] { return g_playerRulerCount == 1; });
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(RULER_SCREEN_W - 96 + 20, 4 + 10));
    // The settings at their defaults: confirm.
    ClickUnder(HELP_NEW_GAME_SETTINGS, OnGameArea(168 + 208 + 20, (400 - SETTINGS_HEIGHT_AT_START) / 2 + 16 + 10));
    // The person's turn on the main map: rest.
    headless::When([] { return IsMainMapWindowOpen() && !IsMessageBoxOpen(); });
    headless::IdlePolls(30);
    // The window's rectangle is read inside the step, when the window is open.
    headless::Do([] {
        const Rect w = g_mainMapWindow.GetScreenRect();
        ScriptHeldClick(w.pos.x + REST_BUTTON_CENTRE.x, w.pos.y + REST_BUTTON_CENTRE.y);
    });

    u32 personsTurns = 0, person = NO_FORCE, turns = 0, bannersShown = 0;
    RunUntil([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_PLAYER_TURN) {
            ++personsTurns;
            person = s.value;
        }
        if (s.step == TURN_STEP_PLAYER_TURN || s.step == TURN_STEP_COMPUTER_TURN) {
            // Every force's turn starts with the banner, the computers' too, window or not.
            ++turns;
            // A turn counts only if the banner was up while the main map was not closed, so one
            // turn without it makes the two totals differ.
            bannersShown += g_turnBannerShown != 0 && !IsMainMapClosed() ? 1 : 0;
        }
        return s.step == TURN_STEP_TURNS_ENDED;
    });
    // Keeps the comparison below from passing with no turns, or with the person's turn alone.
    EXPECT_GT(turns, 1u);
    EXPECT_EQ(bannersShown, turns);
    // Steps left in the script would mean that some awaited screen never came.
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_EQ(personsTurns, 1u);
    // The button at position 0 belongs to force 1.
    EXPECT_EQ(person, 1u);
    EXPECT_EQ(GetScenarioNumber(), 3u);
    EXPECT_TRUE(IsForcePlayerControlled(1));
    EXPECT_FALSE(TestOptionFlag(OPTION_NEW_GAME));
    const std::vector<std::string> lines = dialogs->Utf8Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "timed   开始新游戏"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ask 休息吗？"), lines.end());
}

TEST_F(TitleTest, TheCouncilQuestionAfterATravellersReturnIsOnTheScreen)
{
    StartUp();
    // Title: new game; scenario 1. The watch answers until the month's first notice.
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{TITLE_NEW_GAME, 0});
    const Point first = GetRulerButtonPosition(0);
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(first.x + 30, first.y + 14));
    headless::When([] { return g_playerRulerCount == 1; });
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(RULER_SCREEN_W - 96 + 20, 4 + 10));
    ClickUnder(HELP_NEW_GAME_SETTINGS, OnGameArea(168 + 208 + 20, (400 - SETTINGS_HEIGHT_AT_START) / 2 + 16 + 10));
    headless::When([] { return IsMessageBoxOpen() && g_messageBox.mode == MESSAGE_BOX_TIMED; });
    // Removing the watch leaves the council's question open; otherwise it would be answered before
    // the check could look at it.
    headless::Do([this] { dialogs.reset(); });
    // The council's question waits for the player: a while after it opens, what the player
    // sees there is what was drawn there. A right click then declines the council.
    static uint32_t asked = 0;
    static bool questionChecked = false;
    questionChecked = false;
    headless::When([] { return IsMessageBoxOpen() && g_messageBox.mode == MESSAGE_BOX_YES_NO; });
    headless::Do([] { asked = headless::Now(); });
    // Counted from the moment the question was seen, which gives the screen time to be refreshed.
    headless::When([] { return headless::Now() > asked + 2000; });
    headless::Do([] {
        questionChecked = true;
        EXPECT_EQ(std::string(g_messageBox.text), std::string("岑远舟大人，召开会议吗？"_gbk));
        const Rect box = g_messageBox.GetScreenRect();
        // One image is what the player sees, the other what was drawn. Equal hashes over the box's
        // rectangle show that the drawing reached the screen.
        const IndexedImage shown = HeadlessHarness::CaptureScreen(), drawn = HeadlessHarness::CaptureSurface();
        EXPECT_EQ(HeadlessHarness::RegionHash(shown, box.pos.x, box.pos.y, box.size.x, box.size.y),
                  HeadlessHarness::RegionHash(drawn, box.pos.x, box.pos.y, box.size.x, box.size.y))
            << "the question is drawn but not shown";
        EXPECT_EQ(g_windowManager.front, &g_messageBox) << "the question is behind another window";
        // Just inside the box's corner, which is enough for the right click that declines.
        ScriptHeldClick(box.pos.x + 2, box.pos.y + 2, 3, HOST_BUTTON_RIGHT);
    });

    u32 traveller = NO_OFFICER;
    RunUntil([&](const TurnStepInfo& s) {
        // The second condition keeps a later month start from sending another officer away.
        if (s.step == TURN_STEP_MONTH_START && traveller == NO_OFFICER) {
            // One of the person's officers comes home from his journey this month.
            const u32 force = 1, ruler = GetForceRuler(force);
            // Ids run from 1 to MAX_OFFICERS inclusive, and the loop stops at the first match. The
            // ruler is passed over.
            for (u32 o = 1; o <= MAX_OFFICERS && traveller == NO_OFFICER; ++o)
                if (o != ruler && GetOfficerForce(o) == force && GetOfficerStatus(o) == OFFICER_STATUS_ORDINARY)
                    traveller = o;
            if (traveller != NO_OFFICER) {
                // His goal is the city he is already in and he has one month left, so this month's
                // processing brings him home.
                SendOfficerTravelling(traveller, GetOfficerCity(traveller));
                SetOfficerTravelMonths(traveller, 1);
            }
        }
        return s.step == TURN_STEP_HISTORICAL_EVENTS;
    });
    // If no officer was found, the checks below would be asked about NO_OFFICER and mean nothing.
    ASSERT_NE(traveller, NO_OFFICER);
    EXPECT_TRUE(questionChecked);
    EXPECT_FALSE(IsOfficerTravelling(traveller));
    EXPECT_EQ(GetForceYearlyGoal(1).kind, GOAL_NONE) << "the council was declined";
}

TEST_F(TitleTest, ALoadFromTheTitleResumesTheSavedMonth)
{
    StartUp();
    {
        // The world is needed only for writing slot 0; the inner block ends its life before the
        // load.
        WorldFixture world;
        const u32 a = world.AddForce(20);
        world.AddOfficer(a, 20);
        world.AddForce(40);
        SetYear(195);
        g_worldHeader.month = 5;
        BuildForceTurnOrder();
        ASSERT_EQ(SaveGameToSlot(0), 1u);
    }
    // Clears what was just saved, so the year, month and force count seen later must come from the
    // file.
    ResetGameState();
    // With this flag set the main loop goes to the title first.
    SetOptionFlags(OPTION_NEW_GAME);
    // Title: load; slot 0; yes, load it.
    dialogs.emplace(std::vector<int>{1}, std::vector<u32>{TITLE_LOAD_GAME, 0});
    u32 year = 0, month = 0, resumed = 0;
    RunUntil([&](const TurnStepInfo& s) {
        // Stops at the first turn of either kind, before play can move the month on; the values
        // are copied there for the checks after the run.
        if (s.step != TURN_STEP_COMPUTER_TURN && s.step != TURN_STEP_PLAYER_TURN) return false;
        year = GetYear();
        month = GetMonth();
        resumed = s.resumed;
        return true;
    });
    EXPECT_EQ(year, 195u);
    EXPECT_EQ(month, 5u);
    // Marks a turn taken up from a save, where a freshly begun month would also pass the date
    // checks.
    EXPECT_EQ(resumed, 1u);
    EXPECT_EQ(GetForceCount(), 2u);
}

TEST_F(TitleTest, NBDataMissingIsToldAndTheGameGoesOnWithoutRegisteredOfficers)
{
    StartUp();
    // Neither the user's copy nor a shipped one to copy it from.
    std::filesystem::remove(dirs->UserPath("NBDATA.HN"));
    SetDataDirectory((dirs->Root() + "/data").c_str());
    dialogs.emplace();
    // No value from Run means that the call came back normally and the missing file did not end
    // the program.
    ASSERT_FALSE(harness.Run([] { EXPECT_FALSE(EnableRegisteredOfficersOrTell()); }).has_value());
    EXPECT_FALSE(TestStateFlag(GAME_STATE_REGISTERED_OFFICERS));
    ASSERT_EQ(dialogs->Utf8Lines().size(), 1u);
    // rfind from position 0 tests for a prefix, so the rest of the message is left open.
    EXPECT_EQ(dialogs->Utf8Lines()[0].rfind("confirm 找不到登录武将的文件", 0), 0u) << dialogs->Utf8Lines()[0];
}

// The title menu, the scenario list and the rulers' screen with one force chosen, in the real
// font at twice the size; the pictures are left in title_2x/ beside the tests.
TEST_F(TitleTest, GoldenTitleScreensAtTwiceTheSizeInTheRealFont)
{
    StartUp();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    if (std::string(HostWideGlyphFontFile()).empty()) GTEST_SKIP() << "no CJK bitmap font installed";
    // Queues a picture of the next popup menu to open. The count of openings is noted when
    // queueing and kept in a static shared by all calls, so each picture's run has to finish
    // before another is queued.
    auto captureMenu = [](const char* name) {
        static u32 openings = 0;
        openings = g_popupMenuOpenings;
        headless::When([] { return g_popupMenuOpenings > openings; });
        headless::IdlePolls(30);
        headless::Do([name] {
            EXPECT_TRUE(
                MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 640, 480), name, "title_2x"));
        });
    };
    captureMenu("title_menu_2x");
    ScriptHeldClick(320, 236);  // a row in the middle
    ASSERT_FALSE(harness
                     .Run([] {
                         // The title choice is called here without the main loop, so the backdrop
                         // and palette are prepared by hand.
                         FillScreenWithBackdrop();
                         SetSeasonMapPalette();
                         // A result below TITLE_MENU_ENTRIES means a row was chosen, not that the
                         // list was cancelled.
                         EXPECT_LT(RunTitleChoiceList(), TITLE_MENU_ENTRIES);
                     })
                     .has_value());

    captureMenu("scenario_list_2x");
    // A right click cancels the list, for which ChooseScenario returns 0.
    ScriptHeldClick(320, 240, 4, HOST_BUTTON_RIGHT);
    ASSERT_FALSE(harness.Run([] { EXPECT_EQ(ChooseScenario(), 0u); }).has_value());

    const Point first = GetRulerButtonPosition(0);
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(first.x + 30, first.y + 14));
    headless::When([] { return g_playerRulerCount == 1; });
    headless::IdlePolls(30);
    headless::Do([] {
        EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 640, 480),
                                          "ruler_choice_2x", "title_2x"));
    });
    // This button lies 40 to the right of the confirm button used in the other tests (56 from the
    // edge, not 96) and leaves the screen with 0.
    ScriptHeldClick(OnGameArea(RULER_SCREEN_W - 56 + 20, 4 + 10).x, OnGameArea(RULER_SCREEN_W - 56 + 20, 4 + 10).y);
    ASSERT_FALSE(harness
                     .Run([] {
                         LoadScenarioForTheRulersChoice();
                         EXPECT_EQ(ChooseRulers(), 0u);
                     })
                     .has_value());
    EXPECT_TRUE(headless::ScriptDone());
}

// The test's data directory: the free data set but for the files named.
std::filesystem::path LinkFreeDataSet(const ScopedGameDirs& dirs, const std::vector<std::string>& leftOut = {})
{
    const std::filesystem::path data = dirs.Root() + "/data";
    for (const auto& entry : std::filesystem::directory_iterator(FreeDataSetDirectory())) {
        const std::string name = entry.path().filename().string();
        if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) {
            std::filesystem::create_symlink(entry.path(), data / name);
        }
    }
    return data;
}

// The free data set with every music track beside it (the headless device plays any file).
void UseFreeDataSetWithMusic(const ScopedGameDirs& dirs)
{
    const std::filesystem::path data = LinkFreeDataSet(dirs);
    std::filesystem::create_directories(data / "music");
    for (int n = 1; n <= 30; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "music/track%02d.ogg", n);
        ASSERT_TRUE(WriteTestFile((data / name).string(), {0}));
    }
    // The directory is switched last, when the tracks are written. A failed ASSERT above returns
    // before this line.
    SetDataDirectory(data.c_str());
}

// Counts the log lines that start with cd.play and contain the given text. Track numbers have two
// digits, so "track02" does not also match track 20.
u32 CountPlays(const char* file)
{
    u32 n = 0;
    for (const std::string& line : FakeMediaLog()) {
        n += line.rfind("cd.play", 0) == 0 && line.find(file) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Clicks a button of the music room; with releaseAway the release lies off the button.
void ClickRoomButton(u32 button, bool releaseAway = false)
{
    const MusicRoomButton& b = GetMusicRoomButton(button);
    const Point at{g_gameAreaRect.pos.x + b.x + 16, g_gameAreaRect.pos.y + b.y + b.h / 2};
    headless::Press(at.x, at.y);
    headless::IdlePolls(4);
    // The release away goes 100 left and 100 down. The polls that follow let the room react before
    // the next step.
    headless::Release(releaseAway ? at.x - 100 : at.x, releaseAway ? at.y + 100 : at.y);
    headless::IdlePolls(20);
}

TEST_F(TitleTest, TheMusicRoomStepsThroughThePiecesPlaysEachOnceAndLeavesToTheTitleMusic)
{
    // Done before StartUp, so that start-up already finds the music files.
    UseFreeDataSetWithMusic(*dirs);
    StartUp();
    // Turned off here so the last check can show that the room turned it on.
    ClearOptionFlags(OPTION_MUSIC);
    // A missing font only drops the picture from this test; the clicks and music checks run either
    // way.
    const bool realFont = [] {
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        return !std::string(HostWideGlyphFontFile()).empty();
    }();
    // The room is up once its colours are.
    headless::When([] {
        const HostRgb c = headless::ScreenPalette()[16 + 1];
        return c.r == 96 && c.g == 80 && c.b == 48;
    });
    headless::IdlePolls(20);
    ClickRoomButton(MUSIC_ROOM_PLAY);  // piece 1 is music 20, CD track 2
    headless::Do([] {
        EXPECT_EQ(g_musicPlayer.currentMusic, 20u);
        EXPECT_EQ(g_cdLooping, 0) << "a piece plays once";
        EXPECT_EQ(CountPlays("track02"), 1u);
        // It ends; Play starts it again.
        FakeMediaFinish(FakeMediaOpen(FakeMediaKind::Cd).front()->id);
    });
    headless::IdlePolls(20);
    ClickRoomButton(MUSIC_ROOM_PLAY);
    ClickRoomButton(MUSIC_ROOM_STOP, true);  // released off the button: nothing
    headless::Do([] {
        // Two plays in all, one before the piece ended and one after. The Stop released off its
        // button must leave music 20 current.
        EXPECT_EQ(CountPlays("track02"), 2u);
        EXPECT_EQ(g_musicPlayer.currentMusic, 20u);
    });
    // Three steps from piece 1 lead to piece 4.
    for (int i = 0; i < 3; ++i) ClickRoomButton(MUSIC_ROOM_NEXT);
    ClickRoomButton(MUSIC_ROOM_PLAY);  // piece 4: music 5
    headless::Do([] { EXPECT_EQ(g_musicPlayer.currentMusic, 5u); });
    ClickRoomButton(MUSIC_ROOM_STOP);
    headless::Do([] { EXPECT_EQ(g_musicPlayer.currentMusic, NO_MUSIC); });
    // Three steps go from piece 4 back to piece 1, and the fourth wraps round to the last.
    for (int i = 0; i < 4; ++i) ClickRoomButton(MUSIC_ROOM_PREVIOUS);  // past the first: piece 20
    headless::Do([realFont] {
        if (realFont) {
            EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 640, 480),
                                              "music_room_2x", "title_2x"));
        }
    });
    ClickRoomButton(MUSIC_ROOM_LEAVE);
    // The whole script queued above is worked through during this one call.
    ASSERT_FALSE(harness.Run([] { RunMusicRoom(); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_EQ(g_musicPlayer.currentMusic, MUSIC_TITLE);
    EXPECT_TRUE(TestOptionFlag(OPTION_MUSIC)) << "the room turns the music on for good";
}

TEST_F(TitleTest, ARefusedScenarioIsToldByNameAndTheTitleComesBack)
{
    StartUp();
    // Scenario 1's entry is a byte short of the size its officer count gives.
    std::vector<uint8_t> archive;
    {
        IndexedArchive reader;
        // Read while the data directory is still the one from StartUp; the altered copy takes its
        // place only further down.
        ASSERT_TRUE(OpenIndexedArchive(&reader, "A:SNDATA.HN", 0));
        std::vector<std::vector<uint8_t>> entries(SCENARIO_COUNT);
        for (u32 n = 1; n <= SCENARIO_COUNT; ++n) {
            // Each buffer starts at the largest record size and is cut to the bytes actually read,
            // so the rebuilt entries keep their own lengths.
            entries[n - 1].resize(SCENARIO_MAX_RECORD_SIZE);
            const u32 got = ReadArchiveEntry(&reader, n - 1, entries[n - 1].data(), SCENARIO_MAX_RECORD_SIZE);
            ASSERT_GT(got, 0u);
            entries[n - 1].resize(got);
        }
        CloseIndexedArchive(&reader);
        // Only scenario 1 is shortened; the others go back into the archive unchanged.
        entries[0].pop_back();
        ASSERT_TRUE(BuildIndexedArchive(entries, &archive));
    }
    const std::filesystem::path data = LinkFreeDataSet(*dirs, {"SNDATA.HN"});
    ASSERT_TRUE(WriteTestFile((data / "SNDATA.HN").string(), archive));
    SetDataDirectory(data.c_str());
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{0});
    // 0 means that no game was started, and the missing exit code that control came back to the
    // caller.
    ASSERT_FALSE(harness.Run([] { EXPECT_EQ(StartNewGame(), 0u); }).has_value());
    const std::vector<std::string> lines = dialogs->Utf8Lines();
    // An ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "confirm SNDATA.HN 的剧本 1 数据大小与武将数不符。");
}

// An empty slot's button founds a new ruler: the officer picked, then his city; cancelling the
// city leaves the slot empty and the officer unused; the second time he takes the city.
TEST_F(TitleTest, ANewRulerFromAnEmptySlotTakesTheCityPickedOrNothingWhenItIsCancelled)
{
    StartUp();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    static bool realFont = false;
    realFont = !std::string(HostWideGlyphFontFile()).empty();
    dialogs.emplace();  // "带部下吗？": no
    // Static, because the nested steps run later and use these without capturing them.
    static u32 slot = 0, officer = NO_OFFICER, city = NO_CITY;
    static Point button{};
    // The first row of an open list, by its window.
    static auto firstRow = [](const Window* list) {
        const Rect r = list->GetScreenRect();
        return Point{r.pos.x + 64, r.pos.y + 112};
    };
    // The scenario is loaded in a run of its own: the free slot's number, and with it the button
    // to click, has to be known before the script is queued.
    ASSERT_FALSE(harness.Run([] { LoadScenarioForTheRulersChoice(); }).has_value());
    // The first slot after the forces in use. With 5 forces it is slot 6, whose button has index
    // 5.
    slot = GetForceCount() + 1;
    const Point at = GetRulerButtonPosition(slot - 1);
    button = OnGameArea(at.x + 34, at.y + 14);
    // Opens the officer list from the slot's button, notes and clicks its first officer, and hands
    // over to next when the city list is up. The row clicks are queued from inside the steps
    // because the lists' positions are known only once they are open.
    auto pickOfficer = [](std::function<void()> next) {
        ClickUnder(HELP_CHOOSE_RULERS, button);
        headless::When([] { return g_openOfficerList != nullptr; });
        headless::IdlePolls(20);
        headless::Do([next] {
            officer = g_openOfficerList->IdAt(0);
            const Point row = firstRow(g_openOfficerList);
            ScriptHeldClick(row.x, row.y);
            headless::When([] { return g_openCityList != nullptr; });
            headless::IdlePolls(20);
            headless::Do(next);
        });
    };
    pickOfficer([pickOfficer] {
        // Cancelled: a right click on the city list.
        ScriptHeldClick(320, 240, 4, HOST_BUTTON_RIGHT);
        headless::When([] { return g_openCityList == nullptr; });
        headless::IdlePolls(20);
        headless::Do([pickOfficer] {
            // The cancelled try must leave no trace: no ruler in the slot, the officer's status
            // not changed to a living one, and no player counted.
            EXPECT_EQ(GetForceRuler(slot), NO_OFFICER);
            EXPECT_EQ(GetOfficerStatus(officer), OFFICER_STATUS_DEAD);
            EXPECT_EQ(g_playerRulerCount, 0u);
            // The same route again; this time the city is taken.
            pickOfficer([] {
                // The id is read before the click, because the list is gone afterwards. IdAt needs
                // the cast to the city list's own type.
                city = static_cast<CityListWindow*>(g_openCityList)->IdAt(0);
                const Point row = firstRow(g_openCityList);
                ScriptHeldClick(row.x, row.y);
                // The question about followers must be answered and closed too, or it would still
                // cover the screen in the picture.
                headless::When([] { return g_openCityList == nullptr && !IsMessageBoxOpen(); });
                headless::IdlePolls(30);
                // His swatch, his city on the map and his panel, the lists' places repainted.
                headless::Do([] {
                    if (realFont) {
                        EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 640, 480),
                                                          "ruler_choice_new_ruler_2x", "title_2x"));
                    }
                });
                ScriptHeldClick(OnGameArea(RULER_SCREEN_W - 96 + 20, 14).x, OnGameArea(RULER_SCREEN_W - 96 + 20, 14).y);
            });
        });
    });
    ASSERT_FALSE(harness.Run([] { EXPECT_EQ(ChooseRulers(), 1u); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    // Checked first because the id is passed on to GetCityOwner.
    ASSERT_TRUE(IsCityIdValid(city));
    EXPECT_EQ(GetForceRuler(slot), officer);
    EXPECT_EQ(GetCityOwner(city), slot);
    EXPECT_TRUE(IsForcePlayerControlled(slot));
    EXPECT_EQ(g_playerRulerCount, 1u);
    // Exactly one question: the try that was cancelled at the city never got as far as asking.
    EXPECT_EQ(dialogs->Utf8Lines(), std::vector<std::string>{"ask 带部下吗？"});
}

TEST(MusicRoomTable, TitlesAreCentredInTwentyFourBytesAndButtonsAreFound)
{
    for (u32 i = 0; i < MUSIC_ROOM_TRACKS; ++i) {
        const std::string title = GetMusicRoomTrack(i).title;
        EXPECT_EQ(title.size(), MUSIC_ROOM_TITLE_BYTES) << i;
        const size_t first = title.find_first_not_of(' '), last = title.find_last_not_of(' ');
        // As many spaces before the text as after it. With 16 bytes of text in 24, first is 4 and
        // last is 19, and 24 - 1 - 19 is 4 again.
        EXPECT_EQ(first, title.size() - 1 - last) << i;
    }
    struct Case {
        Point at;
        u32 button;
    };
    // The points lie on the edges: x 448 still hits the leave button and 449 misses it, y 191 hits
    // the next button and 192 misses it.
    const Case cases[] = {
        {{417, 112}, MUSIC_ROOM_LEAVE}, {{448, 143}, MUSIC_ROOM_LEAVE},     {{449, 143}, MUSIC_ROOM_NO_BUTTON},
        {{377, 191}, MUSIC_ROOM_NEXT},  {{377, 192}, MUSIC_ROOM_NO_BUTTON}, {{345, 176}, MUSIC_ROOM_PREVIOUS},
        {{420, 220}, MUSIC_ROOM_PLAY},  {{380, 239}, MUSIC_ROOM_STOP},      {{0, 0}, MUSIC_ROOM_NO_BUTTON},
    };
    for (const Case& c : cases) EXPECT_EQ(FindMusicRoomButton(c.at), c.button) << c.at.x << "," << c.at.y;
}

TEST_F(TitleTest, ScenarioTitlesLoseTheirNumberingOnlyWhenLongEnough)
{
    struct Case {
        const char* title;
        const char* shown;
    };
    // The numbering takes 11 characters, two spaces and nine more. A title of exactly 11 leaves
    // nothing, and a shorter one must give an empty string, not a pointer past its end.
    const Case cases[] = {
        {"  ABCDEFGHI190 Spring", "190 Spring"},
        {"  ABCDEFGHI", ""},  // exactly the numbering
        {"short", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(SkipScenarioNumbering(c.title), c.shown) << c.title;
}

}  // namespace
