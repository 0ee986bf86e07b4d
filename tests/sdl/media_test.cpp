// The media devices of the SDL backend on SDL's dummy video and audio drivers: real decoding,
// real mixing, real notices through the pump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "datakit/sound_effects.h"
#include "host/host.h"
#include "host/sdl/media_sdl.h"
#include "host/sdl/sdl_internal.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "sdl/media_files.h"
#include "world/game_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot disturb the limits below. Fractions
// of a millisecond are dropped.
int MsSince(Clock::time_point start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Pumps for about `ms` of real time.
void PumpFor(int ms) { WaitSixtieths(ms * 3 / 50 + 1); }

// Gives a test a window, freshly reset modules and a temporary data directory of its own. Tests
// write their media there under the names the game looks for, then call the game's own play
// functions.
class SdlMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest passes only the first of the test environment's variables; the video driver
        // comes from there, the audio driver is ours to set.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ResetSurfaceModule();
        ResetInputModule();
        ASSERT_TRUE(HostOpenWindow("media test", 640, 480));
        CreateSurface(MAIN_SURFACE_WINDOW, 640, 480, 1);
        ASSERT_EQ(CreateGraphics(), 0);
        ResetSurfaceStates();
        SetWindowProc(MainWindowProc);
        ResetMusic();
        ResetMovie();
        ResetGameState();
        SetOptionFlags(OPTION_MUSIC | OPTION_SOUND);
        dir_ = ::testing::TempDir() + "sdl_media_XXXXXX";
        // mkdtemp replaces the X's inside dir_ itself, so from here on dir_ holds the real name of
        // the directory.
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
        std::filesystem::create_directories(dir_ + "/music");
        SetDataDirectory(dir_.c_str());
    }

    void TearDown() override
    {
        ResetMusic();
        ResetMovie();
        // Closes the media devices before the directory with their files is removed, and leaves
        // the next test to open them anew.
        HostShutdownMedia();
        ResetFiles();
        ResetInputModule();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const char* name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// 8 pictures at 10 fps last 0.8 s, and the last one is due at 0.7 s, hence the lower limit of 700
// ms. Half the pictures are enough, so a slow machine may drop some. The counters run on between
// movies, so only differences are compared.
TEST_F(SdlMediaTest, MoviePlaysItsPicturesAndEnds)
{
    ASSERT_TRUE(WriteTestAvi(Path("OPEN.AVI"), 8, 10, 64, 48, true));
    std::uint64_t shownBefore = SdlMovieFramesShown();
    std::uint64_t soundBefore = SdlMovieSoundMixed();
    auto start = Clock::now();
    PlayMovie("OPEN.AVI", 0, 0, 0);
    int elapsed = MsSince(start);
    EXPECT_GE(SdlMovieFramesShown() - shownBefore, 4u);
    EXPECT_GT(SdlMovieSoundMixed() - soundBefore, 0u);
    EXPECT_GE(elapsed, 700);
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(g_movieOpen, 0);
    EXPECT_EQ(g_paletteRangeCount, 256);
}

TEST_F(SdlMediaTest, FullScreenMovieEndsToo)
{
    ASSERT_TRUE(WriteTestAvi(Path("END.AVI"), 4, 10, 64, 48, false));
    g_moviePlaySize = MOVIE_PLAY_FULL_SCREEN;
    std::uint64_t shownBefore = SdlMovieFramesShown();
    PlayMovie("END.AVI", 0, 0, 0);
    EXPECT_GE(SdlMovieFramesShown() - shownBefore, 2u);
    // The desktop kind of full screen contains this bit too, so the check covers both kinds.
    EXPECT_EQ(SDL_GetWindowFlags(SdlHostWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(SdlMediaTest, ClickSkipsAMovie)
{
    ASSERT_TRUE(WriteTestAvi(Path("OPEN.AVI"), 50, 10, 64, 48, true));
    SDL_WarpMouseInWindow(SdlHostWindow(), 320, 240);
    // PlayMovie does not return until the movie is over, so the click has to come from another
    // thread: pressed after about 300 ms, released 100 ms later.
    std::thread clicker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = 320;
            event.button.y = 240;
            event.button.windowID = SDL_GetWindowID(SdlHostWindow());
            SDL_PushEvent(&event);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::uint64_t shownBefore = SdlMovieFramesShown();
    auto start = Clock::now();
    PlayMovie("OPEN.AVI", 0, 1, 30);
    // Taken before the join, since the clicker sleeps another 100 ms after the release and that is
    // not the movie's time.
    int elapsed = MsSince(start);
    clicker.join();
    EXPECT_GE(SdlMovieFramesShown() - shownBefore, 1u);
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 2500);  // the movie alone lasts 5 s
}

TEST_F(SdlMediaTest, UndecodableMovieEndsAtOnce)
{
    // The file exists and starts like an AVI but holds no streams, while MISSING.AVI does not
    // exist at all. Both calls together must return within a second, show no picture and leave the
    // palette range count as a played movie does.
    std::ofstream(Path("OPEN.AVI")) << "RIFF....AVI LIST but nothing a decoder could use";
    std::uint64_t shownBefore = SdlMovieFramesShown();
    auto start = Clock::now();
    PlayMovie("OPEN.AVI", 1, 0, 30);
    PlayMovie("MISSING.AVI", 1, 0, 30);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(SdlMovieFramesShown(), shownBefore);
    EXPECT_EQ(g_paletteRangeCount, 256);
}

TEST_F(SdlMediaTest, TrackLoopsThroughItsEndNoticeUntilLoopingStops)
{
    ASSERT_TRUE(WriteTestWave(Path("music/track03.wav"), 300));
    ASSERT_EQ(OpenCdAudio(), 1);
    ASSERT_EQ(PlayMusic(0), 1);
    EXPECT_EQ(IsMusicPlaying(), 1);
    // 700 * 3 / 50 + 1 is 43 sixtieths, about 717 ms, so the 300 ms track ends near 300 and 600
    // ms. It plays on only if the pump delivers the end notices.
    PumpFor(700);  // two ends, two restarts
    EXPECT_EQ(IsMusicPlaying(), 1);
    // The current pass may still run to its end, so the test waits for silence. The 3 s limit
    // turns a lost end notice into a failure instead of a hang.
    SetMusicLooping(0);
    auto start = Clock::now();
    while (IsMusicPlaying() && MsSince(start) < 3000) PumpFor(20);
    EXPECT_EQ(IsMusicPlaying(), 0);
    EXPECT_EQ(g_musicPlayer.currentMusic, 0u);
}

TEST_F(SdlMediaTest, EffectPlaysOnceAndEnds)
{
    // Effects lie directly in the data directory, not under music. Only the file of effect 3 is
    // written, which is why effect 1 fails below.
    ASSERT_TRUE(WriteTestWave(Path("STORM.wav"), 200));
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    EXPECT_EQ(IsSoundEffectPlaying(), 1);
    auto start = Clock::now();
    while (IsSoundEffectPlaying() && MsSince(start) < 3000) PumpFor(20);
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
    EXPECT_EQ(PlaySoundEffectDefault(1), 0);  // no such file
}

// SDL_mixer decodes every effect of the free data set; the last one plays to its end.
TEST_F(SdlMediaTest, TheFreeSetsEffectsLoadAndPlay)
{
    for (u32 n = 0; n < WAVE_EFFECT_COUNT; ++n) {
        const std::vector<uint8_t> wav = BuildSoundEffect(n);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is played.
        std::ofstream(Path(WAVE_FILES[n]), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        // Nothing waits between the rounds, so an effect can start while the one before is still
        // sounding, and that must succeed too.
        EXPECT_EQ(PlaySoundEffectDefault(n), 1) << WAVE_FILES[n];
    }
    EXPECT_EQ(IsSoundEffectPlaying(), 1);
    auto start = Clock::now();
    while (IsSoundEffectPlaying() && MsSince(start) < 3000) PumpFor(20);
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
}

TEST_F(SdlMediaTest, WithoutAudioOutputMusicIsSilentAndMoviesStillPlay)
{
    ASSERT_TRUE(WriteTestWave(Path("music/track03.wav"), 300));
    ASSERT_TRUE(WriteTestAvi(Path("OPEN.AVI"), 4, 10, 64, 48, true));
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the text that getenv returned. Afterwards
    // `old` only tells whether the variable was set.
    std::string saved = old != nullptr ? old : "";
    // SDL reads the driver name when audio is opened, so this must come before OpenCdAudio.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(OpenCdAudio(), 0);
    EXPECT_EQ(PlayMusic(0), 0);
    EXPECT_EQ(IsMusicPlaying(), 0);
    std::uint64_t shownBefore = SdlMovieFramesShown();
    PlayMovie("OPEN.AVI", 0, 0, 0);
    // The movie has a sound track that cannot be played here, so its pictures must advance without
    // the audio device.
    EXPECT_GE(SdlMovieFramesShown() - shownBefore, 2u);
    // Shuts the media down while the bad driver name is still set, so that the next opening
    // happens under the restored one.
    HostShutdownMedia();
    if (old != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
