// The main loop's endings on the headless backend: a person's unification, a computer's, and
// the end of the last force.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow/main_loop.h"
#include "flow/month.h"
#include "datakit/picture_writer.h"
#include "flow/startup.h"
#include "flow_test_support.h"
#include "host/gbk_text.h"
#include "host/headless/media_fake.h"
#include "support/dialog_watch.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

using Steps = std::vector<TurnStep>;

// The steps by which the program lets go of its windows, data files, glyphs and CD audio. What
// comes before or after them, and whether the pools are freed as well, differs from ending to
// ending, so each test adds that itself.
const Steps RELEASE_STEPS = {TURN_STEP_DESTROY_WINDOWS, TURN_STEP_CLOSE_DATA_FILES, TURN_STEP_RESTORE_GLYPHS,
                             TURN_STEP_CLOSE_CD_AUDIO};

// The steps from the first of the given kinds on.
Steps From(const Steps& steps, TurnStep first)
{
    auto at = std::find(steps.begin(), steps.end(), first);
    // When the kind was never recorded the result is empty, and the comparison with the expected
    // steps fails.
    return Steps(at, steps.end());
}

// Prepares four forces, graphics, a movie file and a watch that answers the dialogs, so that an
// ending can run through without a person. The movie is one zero byte; its name is looked for in
// the fake media's log.
class EndingTest : public FlowTest {
protected:
    EndingTest() : four(world)
    {
        harness.StartGraphics();
        EXPECT_TRUE(WriteTestFile(dirs.DataPath("END.AVI"), {0}));
        // The flag is global and the ending leaves it at 1, so it is cleared before and after each
        // test.
        g_busyFlag = 0;
        // Confirms the unification and last-force messages.
        dialogs.emplace();
    }
    ~EndingTest() override { g_busyFlag = 0; }

    // Force a takes every city; the other forces are gone.
    u32 Unify()
    {
        // Only the rulers and the owners of the cities are written, which starts no ending by
        // itself. The caller either sets the unified flag or lets a force's turn discover the
        // state.
        const u32 a = four.forces[0];
        for (u32 f : {four.forces[1], four.forces[2], four.forces[3]}) {
            SetForceRuler(f, 0xFFFF);
        }
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            SetCityOwnerField(city, a);
        }
        return a;
    }

    FourForces four;
    std::optional<DialogWatch> dialogs;
};

TEST_F(EndingTest, APersonsUnificationReleasesThenPlaysTheMovieAndEndsWithCodeOne)
{
    // Control by a person is what brings the movie and the logo; the same realm under a computer
    // force goes back to the title instead.
    SetForcePlayerControlled(Unify());
    SetStateFlags(GAME_STATE_UNIFIED);
    EXPECT_EXIT_CODE(harness, 1, RunEndingSequence());

    Steps expected = RELEASE_STEPS;
    expected.push_back(TURN_STEP_END_MOVIE);
    expected.push_back(TURN_STEP_CLOSING_LOGO);
    EXPECT_EQ(recorder.Kinds(), expected) << "the pools stay until the process ends";
    EXPECT_EQ(g_busyFlag, 1u);
    const std::vector<std::string>& log = FakeMediaLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("END.AVI") != std::string::npos; }));
}

TEST_F(EndingTest, AComputersUnificationGoesBackToTheTitle)
{
    Unify();
    // The main loop: the month's only turn unifies the realm, the ending follows, and the next
    // pass runs the title, where the test ends the program.
    recorder.OnStep([](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_TITLE_SEQUENCE) {
            EXPECT_TRUE(TestStateFlag(GAME_STATE_RESTART));
            EXPECT_FALSE(TestStateFlag(GAME_STATE_UNIFIED));
            // The other endings exit with 1, so code 7 proves that the program got as far as the
            // title and ended there.
            ExitProgram(7);
        }
    });
    EXPECT_EXIT_CODE(harness, 7, RunMainLoop());

    Steps kinds = recorder.Kinds();
    // The month start and the turn itself are reported before this point and are left out of the
    // comparison.
    Steps tail = From(kinds, TURN_STEP_TURNS_STOPPED);
    Steps expected = {TURN_STEP_TURNS_STOPPED, TURN_STEP_ENDING, TURN_STEP_TITLE_SEQUENCE};
    expected.insert(expected.end(), RELEASE_STEPS.begin(), RELEASE_STEPS.end());
    expected.push_back(TURN_STEP_FREE_POOLS);
    EXPECT_EQ(tail, expected) << "no logo and no movie for a computer's victory";
}

TEST_F(EndingTest, TheEndOfTheLastForceEndsTheProgramWithTheLogo)
{
    for (u32 f : {four.forces[1], four.forces[2], four.forces[3]}) {
        SetForceRuler(f, 0xFFFF);
    }
    // With the other three slots emptied this is the last force. The logo comes before the release
    // here, while after a person's unification it comes at the very end.
    EXPECT_EXIT_CODE(harness, 1, EliminateForce(four.forces[0]));
    EXPECT_EQ(dialogs->Lines().size(), 1u);
    Steps expected = {TURN_STEP_CLOSING_LOGO};
    expected.insert(expected.end(), RELEASE_STEPS.begin(), RELEASE_STEPS.end());
    expected.push_back(TURN_STEP_FREE_POOLS);
    EXPECT_EQ(recorder.Kinds(), expected);
}

TEST_F(EndingTest, ExitModeZeroReturnsWithThePoolsKept)
{
    // Mode 0 releases the same things but comes back to its caller, so the call needs no exit
    // check around it.
    ExitProgram(0);
    EXPECT_EQ(recorder.Kinds(), RELEASE_STEPS);
    EXPECT_FALSE(headless::HasExited());
}

TEST_F(EndingTest, TheClosingLogoStandsTenPixelsBelowTheGameAreaUntilAClick)
{
    const Rect area = g_gameAreaRect;
    // The area begins at y 40, which puts the first row of the logo at 50. The old rectangle is
    // kept to be put back at the end, since it is global.
    g_gameAreaRect = {{0, 40}, {640, 400}};
    // Blocks of 64 by 50 pixels in 16 colours, so that a shifted picture shows up: (320, 200) has
    // 5 + 4 = 9, and (639, 399) has 9 + 7 = 16, which wraps to 0.
    auto colour = [](int x, int y) { return static_cast<u8>((x / 64 + y / 50) % 16); };
    std::vector<u8> colours(640 * 400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            colours[y * 640 + x] = colour(x, y);
        }
    }
    const u8 palette[CANVAS_PICTURE_HEADER_SIZE] = {};
    std::vector<u8> logo = EncodeCanvasPicture(palette, colours.data(), 640, 400);
    // The encoded picture must not be longer than the file, or the resize below would cut it
    // instead of padding it with zeros.
    ASSERT_LE(logo.size(), 30356u);
    logo.resize(30356, 0);
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("LOGO.HN"), logo));

    // Once the logo is up and has faded in, a click ends it.
    IndexedImage shown;
    uint32_t drawnAt = 0;
    // Watches the logo's point (320, 200) on screen row 40 + 10 + 200. Its colour 9 appears as
    // entry 25, because the logo's colours start at entry 16.
    headless::When([] { return HeadlessHarness::CaptureSurface(0).pixels[(50 + 200) * 640 + 320] == 16 + 9; });
    headless::Do([&] {
        shown = HeadlessHarness::CaptureSurface(0);
        drawnAt = headless::Now();
    });
    // The pixels are in place before the fade has ended, so the palette is read only after more
    // than 1000 units of the headless clock.
    headless::When([&] { return headless::Now() > drawnAt + 1000; });
    std::array<HostRgb, 256> shownColours{};
    headless::Do([&] { shownColours = headless::ScreenPalette(); });
    headless::Click(5, 5);
    ShowClosingLogo();
    // The click is the last entry of the script. Had the logo gone away by itself, entries would
    // be left over.
    EXPECT_TRUE(headless::ScriptDone()) << "the logo waits for a click";
    ASSERT_EQ(shown.width, 640);
    for (auto [x, y] : {std::pair{0, 0}, {100, 60}, {639, 399}, {320, 200}}) {
        EXPECT_EQ(shown.pixels[(40 + 10 + y) * 640 + x], 16 + colour(x, y)) << x << "," << y;
    }
    // The logo's own colours: entries 3 and 5 are the same grey.
    auto same = [](HostRgb a, HostRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(same(shownColours[16 + 3], shownColours[16 + 5]));
    EXPECT_FALSE(same(shownColours[16 + 3], shownColours[16 + 4]));
    EXPECT_FALSE(same(shownColours[16 + 15], shownColours[16 + 0]));
    // The row above the logo is as clear as the top of the screen.
    EXPECT_EQ(shown.pixels[(40 + 9) * 640 + 100], shown.pixels[100]);
    // Entry 17 is what the logo's top row has at x 100; finding it here would mean that the logo
    // stands a row too high.
    EXPECT_NE(shown.pixels[(40 + 9) * 640 + 100], 16 + colour(100, 0));
    g_gameAreaRect = area;
}

// The ending's track plays once under the winner's text, the program waits until it has stopped,
// and a click does not shorten the closing movie.
TEST_F(EndingTest, TheTrackPlaysOnceUnderTheWinnersTextAndTheMovieCannotBeSkipped)
{
    const u32 winner = GetForceRuler(Unify());
    SetForcePlayerControlled(GetOfficerForce(winner));
    SetStateFlags(GAME_STATE_UNIFIED);
    SetOptionFlags(OPTION_MUSIC);
    std::filesystem::create_directories(dirs.DataPath("music"));
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("music/track15.ogg"), {0}));
    ASSERT_EQ(OpenCdAudio(), 1);
    // Cleared after the audio was opened, so that the log holds only what the ending itself does.
    FakeMediaClearLog();

    // Both start at -1, a value that neither check accepts, so a script step that never ran fails
    // the test.
    i32 loopingUnderTheText = -1;
    int playingUnderTheText = -1;
    headless::When([this] { return !dialogs->Lines().empty(); });
    headless::Do([&] {
        loopingUnderTheText = g_cdLooping;
        playingUnderTheText = IsMusicPlaying();
    });
    u32 movieAt = 0;
    headless::When([] { return !FakeMediaOpen(FakeMediaKind::Movie).empty(); });
    headless::Do([&] {
        movieAt = headless::Now();
        // Clicks as soon as the movie is open. The time from here to the logo step then tells
        // whether the click cut the movie short.
        FakeMediaClickMovie();
    });
    u32 logoAt = 0;
    recorder.OnStep([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_CLOSING_LOGO) {
            logoAt = headless::Now();
        }
    });
    EXPECT_EXIT_CODE(harness, 1, RunEndingSequence());

    EXPECT_EQ(loopingUnderTheText, 0);
    EXPECT_EQ(playingUnderTheText, 1);
    const std::vector<std::string>& log = FakeMediaLog();
    auto first = [&log](const std::string& start) {
        return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("track15.ogg") != std::string::npos; }),
              1);
    // Both entries must exist before they are compared: a missing movie would give the end of the
    // log, and the stop would still count as earlier.
    ASSERT_NE(first("cd.stop"), log.end());
    ASSERT_NE(first("movie.play"), log.end());
    EXPECT_LT(first("cd.stop"), first("movie.play")) << "the track has stopped before the movie";
    EXPECT_GE(logoAt - movieAt, 1000u) << "the movie played to its end despite the click";

    const std::string text = "confirm " + GbkToUtf8(GetOfficerName(winner)) + "于190年统一了天下。";
    EXPECT_EQ(dialogs->Utf8Lines(), std::vector<std::string>{text});
}

}  // namespace
