/*
 * Plays movies on the fake device in virtual time and checks which size they get, when PlayMovie
 * returns and what state it leaves behind. PlayMovie blocks until the movie is over, so input and
 * mid-play checks are queued as a headless script beforehand and run while it waits. Its last
 * three arguments act here as repeat, skippable and a pause in tenths of a second. Play counts and
 * modes come from the fake's log, which grows through a test unless it is cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless.h"
#include "media/media_fixture.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/surface.h"

namespace {

class MovieTest : public MediaTest {
protected:
    // A click as a hand makes it: the button stays down over a few polls.
    static void HeldClick()
    {
        headless::Press(10, 10);
        headless::IdlePolls(5);
        headless::Release(10, 10);
    }

    void SetUp() override
    {
        // The base set-up must come first, as it makes the directory the files go into.
        MediaTest::SetUp();
        AddDataFiles({"OPEN.AVI", "press.avi", "END.AVI"});
        // Mode 3 is what ExpectGamePaletteBack looks for once a movie is over.
        SetPlaneMode(3);
    }

    // The fake's record of the last movie played ("window" or "full").
    static std::string LastPlayMode()
    {
        // Searching from the back finds the latest play when a test shows several movies; the mode
        // is the word after the line's last space.
        for (auto it = FakeMediaLog().rbegin(); it != FakeMediaLog().rend(); ++it) {
            if (it->rfind("movie.play ", 0) == 0) return it->substr(it->rfind(' ') + 1);
        }
        return {};
    }
    static int MoviePlays()
    {
        int plays = 0;
        for (const std::string& line : FakeMediaLog()) plays += line.rfind("movie.play ", 0) == 0;
        return plays;
    }
    static void ExpectGamePaletteBack()
    {
        EXPECT_EQ(g_paletteRangeStart, 0);
        EXPECT_EQ(g_paletteRangeCount, 256);
        EXPECT_EQ(GetPlaneMode(), 3);
        EXPECT_EQ(g_movieOpen, 0);
        EXPECT_TRUE(FakeMediaOpen(FakeMediaKind::Movie).empty());
    }
};

// --- The size setting -----------------------------------------------------------------------

TEST_F(MovieTest, MissingSizeIsStoredAsWindowPlayback)
{
    EXPECT_EQ(InitMoviePlayer(), 1);
    std::string stored;
    ASSERT_TRUE(headless::GetSettingText("MoviePlaySize", &stored));
    EXPECT_EQ(stored, "0");
    PlayMovie("OPEN.AVI", 0, 1, 0);
    EXPECT_EQ(LastPlayMode(), "window");
}

TEST_F(MovieTest, StoredSizeDecidesThePlayback)
{
    // The size in memory and the stored text can differ: "5" is a number, so it stays stored, yet
    // g_moviePlaySize becomes 0 and the movie plays in a window. "abc" also gives 0, but there the
    // stored text is replaced by "0".
    struct Case {
        const char* stored;
        u32 size;
        const char* mode;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"1", 1, "full", "1"},
        {"5", 0, "window", "5"},  // other values play in a window and stay as they are
        {"abc", 0, "window", "0"},  // no number: replaced by the default
        {"-1", 0, "window", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetMovie();
        headless::SetSettingText("MoviePlaySize", c.stored);
        InitMoviePlayer();
        EXPECT_EQ(g_moviePlaySize, c.size);
        PlayMovie("OPEN.AVI", 0, 1, 0);
        EXPECT_EQ(LastPlayMode(), c.mode);
        std::string stored;
        ASSERT_TRUE(headless::GetSettingText("MoviePlaySize", &stored));
        EXPECT_EQ(stored, c.storedAfter);
    }
}

TEST_F(MovieTest, UnusableSettingsStoreKeepsTheCurrentSize)
{
    headless::SetSettingsAvailable(false);
    g_moviePlaySize = 1;
    InitMoviePlayer();
    EXPECT_EQ(g_moviePlaySize, 1u);
    // The 7 is the fallback passed in, and it comes back because nothing can be read.
    EXPECT_EQ(ReadRegistryDword("MoviePlaySize", 7), 7u);
}

// --- Playback -------------------------------------------------------------------------------

TEST_F(MovieTest, MovieIsCentredAtItsOwnSize)
{
    FakeMediaSetMovieSize("OPEN.AVI", 321, 241);
    headless::Do([] {
        // The odd size pins the rounding: 321 and 241 halve to 160 and 120, and taking those from
        // a centre at 320, 240 gives the corner 160, 120.
        EXPECT_EQ(g_movieRect, (Rect{{160, 120}, {321, 241}}));
        const FakeMediaDevice* d = FakeMediaFind(g_movieDeviceId);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->x, 160);
        EXPECT_EQ(d->y, 120);
    });
    PlayMovie("OPEN.AVI", 0, 1, 0);
    // Without this the test would also pass if the queued checks had never run.
    EXPECT_TRUE(headless::ScriptDone());
}

TEST_F(MovieTest, MovieThatPlaysToItsEndReturnsAfterItsPause)
{
    uint32_t start = headless::Now();
    PlayMovie("PRESS.AVI", 0, 1, 10);  // the file is "press.avi": any case will do
    uint32_t elapsed = headless::Now() - start;
    // The film lasts 1000 ms and the pause of 10 tenths adds another 1000, so about 2000 ms must
    // pass.
    EXPECT_GE(elapsed, 1000u + 950u);
    EXPECT_LE(elapsed, 1000u + 1100u);
    EXPECT_EQ(MoviePlays(), 1);
    ExpectGamePaletteBack();
}

TEST_F(MovieTest, ClickOrKeyEndsASkippableMovieSoon)
{
    struct Case {
        const char* name;
        void (*input)();
    };
    const Case cases[] = {
        {"click", HeldClick},
        {"key", [] { headless::Key(27); }},
        {"click on the picture", [] { headless::Do(FakeMediaClickMovie); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t start = headless::Now();
        headless::AtTime(start + 200);
        c.input();
        // Left alone, this would take 1000 ms of film and 3000 ms of pause, so a return within 450
        // ms shows that the input cut both short.
        PlayMovie("OPEN.AVI", 0, 1, 30);
        uint32_t elapsed = headless::Now() - start;
        EXPECT_GE(elapsed, 200u);
        EXPECT_LE(elapsed, 200u + 250u);  // the skip, then at most 0.2 s
        EXPECT_EQ(MoviePlays(), 1);
        ExpectGamePaletteBack();
        // MoviePlays counts over the whole log, so the next case needs an empty one to find a
        // single play.
        FakeMediaClearLog();
    }
}

TEST_F(MovieTest, UnskippableMovieIgnoresClicksAndKeepsKeys)
{
    uint32_t start = headless::Now();
    headless::AtTime(start + 200);
    HeldClick();
    headless::Do(FakeMediaClickMovie);
    headless::Key('a');
    PlayMovie("END.AVI", 0, 0, 0);
    EXPECT_GE(headless::Now() - start, 1000u);
    // The key pressed during the film is still waiting afterwards: an unskippable movie must not
    // swallow it.
    EXPECT_EQ(TakeKeyIfPending(), 'a');
    ExpectGamePaletteBack();
}

TEST_F(MovieTest, RepeatingSkippableMovieLoopsUntilAClick)
{
    FakeMediaSetDuration("OPEN.AVI", 500);
    // Plays at 0-500 and 1500-2000, each followed by a pause of 1 s; the click lands in the
    // second pause.
    headless::AtTime(headless::Now() + 2500);
    HeldClick();
    PlayMovie("OPEN.AVI", 1, 1, 10);
    // The click at 2500 falls in the pause from 2000 to 3000; had it been missed, a third play
    // would have followed at 3000.
    EXPECT_EQ(MoviePlays(), 2);
    EXPECT_TRUE(headless::ScriptDone());
    ExpectGamePaletteBack();
}

TEST_F(MovieTest, MissingOrUndecodableMovieIsSkippedSilently)
{
    FakeMediaSetUndecodable("END.AVI");
    for (const char* name : {"NOSUCH.AVI", "END.AVI"}) {
        SCOPED_TRACE(name);
        uint32_t start = headless::Now();
        PlayMovie(name, 1, 0, 30);
        // No virtual time may pass at all, although the call asks for repeating and a pause of 3
        // s.
        EXPECT_EQ(headless::Now(), start);
        EXPECT_EQ(MoviePlays(), 0);
        ExpectGamePaletteBack();
    }
    int failedOpens = 0;
    for (const std::string& line : FakeMediaLog()) failedOpens += line.rfind("movie.open-failed", 0) == 0;
    // The log covers both names, yet holds just one full set of tries, so the movie without a file
    // does not add a second set.
    EXPECT_EQ(failedOpens, MOVIE_OPEN_TRIES);
}

TEST_F(MovieTest, SystemPaletteIsInUseWhileTheMoviePlays)
{
    headless::Do([] {
        // These run in the middle of the film: the game's palette range is down from 256 entries
        // to 0 and the plane mode has gone from 3 to 7.
        EXPECT_EQ(g_paletteRangeCount, 0);
        EXPECT_EQ(GetPlaneMode(), 7);
        EXPECT_EQ(g_moviePlaying, 1);
    });
    PlayMovie("OPEN.AVI", 0, 1, 0);
    EXPECT_TRUE(headless::ScriptDone());
    ExpectGamePaletteBack();
}

TEST_F(MovieTest, OnlyTheOpenMoviesSuccessfulNoticeEndsIt)
{
    ASSERT_EQ(OpenMovie("OPEN.AVI"), 1);
    StartMovie();
    // Code 1 reports success. A successful notice for another device and a code 2 for the right
    // one both return 0 and leave the movie playing.
    EXPECT_EQ(OnMovieNotify(1, g_movieDeviceId + 1), 0);
    EXPECT_EQ(OnMovieNotify(2, g_movieDeviceId), 0);
    EXPECT_EQ(g_moviePlaying, 1);
    EXPECT_EQ(OnMovieNotify(1, g_movieDeviceId), 1);
    EXPECT_EQ(g_moviePlaying, 0);
    CloseMovie();
    // A notice that arrives after the close must be refused, even with the success code.
    EXPECT_EQ(OnMovieNotify(1, g_movieDeviceId), 0);
}

}  // namespace
