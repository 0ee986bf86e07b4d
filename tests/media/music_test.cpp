/*
 * Checks the CD music and wave effect players through their return values, their globals and the
 * fake's log. A music number is turned into a track and then into a file found by name, and end
 * notices delivered while time is pumped make a looping track start again. The current music or
 * effect is only the last one accepted: it can stay set when nothing plays, so the tests check it
 * apart from the playing state. Tests shorten a track's duration where they need it to end.
 */
#include <gtest/gtest.h>

#include "media/media_fixture.h"
#include "platform/music.h"
#include "world/game_state.h"

namespace {

class MusicTest : public MediaTest {
protected:
    void SetUp() override
    {
        // The base set-up makes the music directory that these files are written to.
        MediaTest::SetUp();
        AddDataFiles({"music/track02.ogg", "music/track03.ogg", "music/TRACK11.OGG", "music/track15.flac",
                      "music/track20.mp3", "music/track21.wav", "STORM.wav", "mapwar.WAV", "HOUSAKU.wav"});
    }
};

TEST_F(MusicTest, MusicNumbersPlayTheirTracksFile)
{
    struct Case {
        u32 music;
        const char* file;
    };
    // Any extension will do, and names match without regard to case.
    const Case cases[] = {{0, "track03.ogg"},  {8, "track20.mp3"},   {14, "track21.wav"},
                          {17, "track02.ogg"}, {18, "track15.flac"}, {21, "TRACK11.OGG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        ASSERT_EQ(PlayMusic(c.music), 1);
        EXPECT_EQ(g_musicPlayer.currentMusic, c.music);
        // The play must be the very last entry, so nothing may be logged after a track has
        // started.
        EXPECT_EQ(FakeMediaLog().back(), "cd.play " + std::to_string(g_cdDeviceId) + " " + c.file);
        EXPECT_EQ(g_cdLooping, 1);
        EXPECT_EQ(IsMusicPlaying(), 1);
    }
}

TEST_F(MusicTest, SameTrackKeepsPlayingAndKeepsTheCurrentMusic)
{
    ASSERT_EQ(PlayMusic(16), 1);
    EXPECT_EQ(PlayMusic(8), 1);  // 8 and 16 share track 20
    EXPECT_EQ(PlaysOf("track20.mp3"), 1);
    // The request for 8 succeeds without touching the player, so the current music stays 16 and
    // not the number asked for last.
    EXPECT_EQ(g_musicPlayer.currentMusic, 16u);
    EXPECT_EQ(g_cdTrack, 20);
}

TEST_F(MusicTest, OutOfRangeMusicPlaysNothing)
{
    ASSERT_EQ(PlayMusic(0), 1);
    FakeMediaClearLog();
    // 21 is still a valid number in the table test above, so 22 is the first one past the end.
    EXPECT_EQ(PlayMusic(22), 0);
    EXPECT_EQ(PlayMusic(0xFFFF), 0);
    EXPECT_TRUE(FakeMediaLog().empty());
    EXPECT_EQ(g_musicPlayer.currentMusic, 0u);
}

TEST_F(MusicTest, MusicOptionGatesStartsAndThePlayingState)
{
    ASSERT_EQ(PlayMusic(0), 1);
    ClearOptionFlags(OPTION_MUSIC);
    // The option does not stop the device: the CD still plays, but IsMusicPlaying reports 0 while
    // the option is off.
    EXPECT_EQ(IsCdPlaying(), 1);
    EXPECT_EQ(IsMusicPlaying(), 0);
    EXPECT_EQ(PlayMusic(1), 0);
    EXPECT_EQ(g_musicPlayer.currentMusic, 0u);
}

TEST_F(MusicTest, LoopingTrackRestartsUntilLoopingIsSwitchedOff)
{
    FakeMediaSetDuration("track03.ogg", 1000);
    ASSERT_EQ(PlayMusic(0), 1);
    // With a length of 1000 ms the plays start at about 0 and 1000, so after 1500 ms the second is
    // half done.
    PumpFor(1500);
    EXPECT_EQ(PlaysOf("track03.ogg"), 2);
    EXPECT_EQ(IsMusicPlaying(), 1);

    SetMusicLooping(0);
    // This runs past 2000 ms, where the second play ends and, with looping off, no third one
    // follows.
    PumpFor(1000);
    EXPECT_EQ(PlaysOf("track03.ogg"), 2);
    EXPECT_EQ(IsMusicPlaying(), 0);
}

TEST_F(MusicTest, LoopingIsSetOnlyWhileMusicIsCurrent)
{
    ASSERT_EQ(PlayMusic(0), 1);
    StopMusic();
    EXPECT_EQ(g_musicPlayer.currentMusic, NO_MUSIC);
    SetMusicLooping(1);
    // StopMusic left no current music, so the request to loop has nothing to act on and is
    // dropped.
    EXPECT_EQ(g_cdLooping, 0);
    EXPECT_EQ(IsCdPlaying(), 0);
}

// A piece played once (the music room's Play) can be played again once it has ended, also
// under another music number of the same track.
TEST_F(MusicTest, FinishedTrackPlaysAgainWhenAskedAgain)
{
    FakeMediaSetDuration("track20.mp3", 1000);
    ASSERT_EQ(PlayMusic(16), 1);
    SetMusicLooping(0);
    PumpFor(1500);
    ASSERT_EQ(IsMusicPlaying(), 0);
    // A track that ends by itself leaves the current music set, unlike StopMusic, which clears it
    // to NO_MUSIC.
    EXPECT_EQ(g_musicPlayer.currentMusic, 16u);

    EXPECT_EQ(PlayMusic(16), 1);
    EXPECT_EQ(PlaysOf("track20.mp3"), 2);
    SetMusicLooping(0);
    PumpFor(1500);
    EXPECT_EQ(PlayMusic(8), 1);
    EXPECT_EQ(PlaysOf("track20.mp3"), 3);
    // Here 8 does replace 16 although they share a track, because the track had ended and was
    // started anew.
    EXPECT_EQ(g_musicPlayer.currentMusic, 8u);
}

TEST_F(MusicTest, MissingTrackIsSilentAndKeepsTheOldMusic)
{
    ASSERT_EQ(PlayMusic(0), 1);
    EXPECT_EQ(PlayMusic(1), 0);  // track 8 has no file
    EXPECT_EQ(g_musicPlayer.currentMusic, 0u);
    // The failed request has silenced track 3, though the current music still names it; the
    // playing state has to be asked for separately.
    EXPECT_EQ(IsMusicPlaying(), 0);
    EXPECT_EQ(g_cdLooping, 0);
    EXPECT_EQ(PlayMusic(0), 1);  // nothing plays, so the current music starts again
    EXPECT_EQ(PlaysOf("track03.ogg"), 2);
}

TEST_F(MusicTest, UndecodableTrackIsSilent)
{
    FakeMediaSetUndecodable("track03.ogg");
    EXPECT_EQ(PlayMusic(0), 0);
    EXPECT_EQ(g_musicPlayer.currentMusic, NO_MUSIC);
    EXPECT_EQ(IsMusicPlaying(), 0);
}

TEST_F(MusicTest, WithoutAudioOutputEverythingIsSilent)
{
    // Set-up has already opened the CD device with audio available, so the player is reset before
    // the output is taken away.
    ResetMusic();
    FakeMediaSetAudioAvailable(false);
    EXPECT_EQ(OpenCdAudio(), 0);
    EXPECT_EQ(PlayMusic(0), 0);
    EXPECT_EQ(IsMusicPlaying(), 0);
    StopMusic();
    EXPECT_EQ(PlaySoundEffect(3, 0), 0);
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
    EXPECT_EQ(CloseCdAudio(), 0);
}

TEST_F(MusicTest, StopEndsPlayingAtOnceWithoutANotice)
{
    FakeMediaSetDuration("track03.ogg", 1000);
    ASSERT_EQ(PlayMusic(0), 1);
    StopMusic();
    EXPECT_EQ(IsMusicPlaying(), 0);
    // The wait goes well past the 1000 ms length: a late end notice would show up as a second play
    // of the looping track.
    PumpFor(2000);
    EXPECT_EQ(PlaysOf("track03.ogg"), 1);
}

TEST_F(MusicTest, CloseCdAudioClosesTheDeviceOnce)
{
    EXPECT_EQ(CloseCdAudio(), 1);
    // -1 marks that no device is open, and the calls below then return 0.
    EXPECT_EQ(g_cdDeviceId, -1);
    EXPECT_EQ(CloseCdAudio(), 0);
    EXPECT_EQ(PlayCdTrack(3), 0);
    EXPECT_EQ(StopCdTrack(), 0);
}

TEST_F(MusicTest, TrackZeroDoesNotPlay)
{
    EXPECT_EQ(PlayCdTrack(0), 0);
    EXPECT_EQ(IsCdPlaying(), 0);
}

// --- Wave effects -----------------------------------------------------------------------------

TEST_F(MusicTest, EffectRequestedWhilePlayingRestartsFromTheStart)
{
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    // The restart opens a device anew, so the old id is kept to check that it is stopped and
    // closed before the new one opens.
    int first = g_waveDeviceId;
    FakeMediaClearLog();
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    const std::vector<std::string> expected = {"wave.stop " + std::to_string(first),
                                               "wave.close " + std::to_string(first),
                                               "wave.open " + std::to_string(g_waveDeviceId) + " STORM.wav",
                                               "wave.play " + std::to_string(g_waveDeviceId) + " STORM.wav"};
    EXPECT_EQ(FakeMediaLog(), expected);
    EXPECT_EQ(g_wavePlayer.currentEffect, 3u);
}

TEST_F(MusicTest, OneEffectAtATime)
{
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    ASSERT_EQ(PlaySoundEffectDefault(5), 1);  // "mapwar.WAV" on disk
    EXPECT_EQ(FakeMediaOpen(FakeMediaKind::Wave).size(), 1u);
    EXPECT_EQ(g_wavePlayer.currentEffect, 5u);
    // The player keeps the game's own spelling of the name, not the one found on disk.
    EXPECT_EQ(g_waveFile, "MAPWAR.wav");
    EXPECT_EQ(IsSoundEffectPlaying(), 1);
}

TEST_F(MusicTest, EffectOutOfRangeLeavesTheCurrentOnePlaying)
{
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    // The number is refused before the running effect is touched; a valid number whose file is
    // missing does silence it, as MissingEffectFileIsSilent shows.
    EXPECT_EQ(PlaySoundEffectDefault(46), 0);
    EXPECT_EQ(g_wavePlayer.currentEffect, 3u);
    EXPECT_EQ(IsSoundEffectPlaying(), 1);
}

TEST_F(MusicTest, SoundOptionOffPlaysNoEffect)
{
    ClearOptionFlags(OPTION_SOUND);
    EXPECT_EQ(PlaySoundEffectDefault(3), 0);
    EXPECT_TRUE(FakeMediaOpen(FakeMediaKind::Wave).empty());
    EXPECT_EQ(g_wavePlayer.currentEffect, NO_EFFECT);
}

TEST_F(MusicTest, MissingEffectFileIsSilent)
{
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    EXPECT_EQ(PlaySoundEffectDefault(1), 0);  // no EKIBYOU.wav
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
    // The device of effect 3 was closed on the way, and no other took its place.
    EXPECT_EQ(g_waveDeviceId, -1);
}

TEST_F(MusicTest, FinishedEffectPlaysAgainOnTheOpenDevice)
{
    ASSERT_EQ(PlaySoundEffectDefault(0), 1);
    int device = g_waveDeviceId;
    PumpFor(400);  // waves last 300 ms on the fake
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
    ASSERT_EQ(PlaySoundEffectDefault(0), 1);
    // An effect that has ended is replayed on the same device, while one still running is closed
    // and opened again.
    EXPECT_EQ(g_waveDeviceId, device);
    EXPECT_EQ(PlaysOf("HOUSAKU.wav"), 2);
    EXPECT_EQ(FakeMediaOpen(FakeMediaKind::Wave).size(), 1u);
}

TEST_F(MusicTest, StoppedEffectIsNoLongerPlaying)
{
    ASSERT_EQ(PlaySoundEffectDefault(3), 1);
    StopSoundEffect();
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
    EXPECT_EQ(g_waveDeviceId, -1);
    g_wavePlayer.currentEffect = 46;  // counts as none
    EXPECT_EQ(IsSoundEffectPlaying(), 0);
}

TEST_F(MusicTest, RepeatingWaveStartsAgainAtItsEnd)
{
    ASSERT_EQ(PlayWave("STORM.wav", 1, 0), 1);
    // Starts fall at about 0, 300 and 600 ms, so 700 ms covers three plays.
    PumpFor(700);
    EXPECT_EQ(PlaysOf("STORM.wav"), 3);
    EXPECT_EQ(StopWave(), 1);
    PumpFor(700);
    EXPECT_EQ(PlaysOf("STORM.wav"), 3);
}

TEST_F(MusicTest, SameWaveWhilePlayingIsNotRestarted)
{
    ASSERT_EQ(PlayWave("STORM.wav", 0, 0), 1);
    // PlayWave turns down a wave that is already running, whereas PlaySoundEffectDefault restarts
    // it.
    EXPECT_EQ(PlayWave("STORM.wav", 0, 0), 0);
    EXPECT_EQ(PlaysOf("STORM.wav"), 1);
}

TEST_F(MusicTest, OnlySuccessfulNoticesOfOurDevicesCount)
{
    FakeMediaSetDuration("track03.ogg", 1000);
    ASSERT_EQ(PlayMusic(0), 1);
    // The handler is called directly and no time is pumped, so the added play can come only from
    // the last notice, which has the success code and the right device.
    OnMciNotify(4, g_cdDeviceId);  // aborted
    OnMciNotify(1, g_cdDeviceId + 100);
    EXPECT_EQ(PlaysOf("track03.ogg"), 1);
    OnMciNotify(1, g_cdDeviceId);
    EXPECT_EQ(PlaysOf("track03.ogg"), 2);
}

}  // namespace
