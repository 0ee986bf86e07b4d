/*
 * Plays one CD track and one wave at a time through host devices, with a layer of numbered music
 * and effects on top. PlayMusic and PlaySoundEffect check their option, turn a number into a track
 * or file name and pass it to PlayCdTrack or PlayWave, which keep the device ids and repeat flags
 * in globals. OnMciNotify closes the loop: when a device reports its end, those same globals
 * decide whether it starts again. OpenCdAudio has to succeed before any track can play, while a
 * wave device is opened as needed by PlayWave.
 */
#include "platform/music.h"

#include <cstdio>

#include "host/host.h"
#include "platform/files.h"

// Indexed by music number. Two numbers can share a track: 17 and 20 both give track 2, which is
// why PlayMusic compares tracks and not numbers.
const u8 MUSIC_TRACKS[MUSIC_COUNT] = {
    3, 8, 9, 4, 6, 5, 10, 13, 20, 12, 19, 18, 14, 7, 21, 17, 20, 2, 15, 16, 2, 11,
};

const char* const WAVE_FILES[WAVE_EFFECT_COUNT] = {
    "HOUSAKU.wav",  "EKIBYOU.wav", "HANRAN.wav",   "STORM.wav",   "INAGO.wav",    "MAPWAR.wav",  "SEIKOU.wav",
    "SIPPAI.wav",   "LEVELUP.wav", "SAISOKU.wav",  "MUHON.wav",   "KOUSAKU.wav",  "KAKEI.wav",   "KONRAN.wav",
    "KONRAN2.wav",  "SIKI.wav",    "AMAGOI.wav",   "SENBOKU.wav", "RAKURAI.wav",  "YOUJUTU.wav", "YOUJUT2.wav",
    "SUIKEI.wav",   "SUISIN.wav",  "TOUKOU.wav",   "HANKEI.wav",  "TUJYO.wav",    "ISSEI.wav",   "TOTUGEKI.wav",
    "YUMIYA.wav",   "HIYA.wav",    "NUKARUMI.wav", "SYOUKA.wav",  "HEISI.wav",    "NANORI.wav",  "UMA.wav",
    "GAKIN.wav",    "KIRARE.wav",  "FON.wav",      "RAKUBA.wav",  "YUMIUCHI.wav", "TANTOU.wav",  "100TUKI.wav",
    "CRITICAL.wav", "DOSHA.wav",   "RAKUSEKI.wav", "KIAI.wav",
};

i32 g_cdDeviceId = -1;
u8 g_cdTrack = 0;
i32 g_cdLooping = 0;
i32 g_waveDeviceId = -1;
std::string g_waveFile;
i32 g_waveRepeat = 0;

CdMusicPlayer g_musicPlayer;
WavePlayer g_wavePlayer;

// --- CD device ------------------------------------------------------------------------------

void BeginOpeningCdAudio() { HostBeginOpeningAudio(); }

int OpenCdAudio()
{
    if (g_cdDeviceId != -1) return 1;
    int device = HostOpenCdDevice();
    // The host reports failure as 0, while a closed device is kept here as -1, so the 0 must not
    // reach g_cdDeviceId.
    if (device == 0) return 0;
    g_cdDeviceId = device;
    return 1;
}

int CloseCdAudio()
{
    if (g_cdDeviceId == -1) return 0;
    bool closed = HostCloseCdDevice(g_cdDeviceId);
    // The id is forgotten even when the host reports a failed close, so the next OpenCdAudio asks
    // for a new device.
    g_cdDeviceId = -1;
    return closed ? 1 : 0;
}

int IsCdPlaying() { return g_cdDeviceId != -1 && HostIsCdPlaying(g_cdDeviceId) ? 1 : 0; }

bool FindCdTrackFile(u32 n, std::string* path)
{
    // The order is the preference: for track 7, music/track07.ogg wins over music/track07.flac
    // when both exist.
    static const char* const EXTENSIONS[] = {"ogg", "flac", "mp3", "wav"};
    for (const char* ext : EXTENSIONS) {
        char name[32];
        std::snprintf(name, sizeof name, "music/track%02u.%s", static_cast<unsigned>(n), ext);
        if (FindFileInDirectory(GetDataDirectory(), name, path)) return true;
    }
    return false;
}

int PlayCdTrack(u32 n)
{
    // Stopping comes before the checks, so a bad number or an absent file also ends the track that
    // was playing and leaves looping off.
    StopCdTrack();
    if (n == 0 || n > 99 || g_cdDeviceId == -1) return 0;
    std::string path;
    if (!FindCdTrackFile(n, &path)) return 0;
    if (!HostPlayCdFile(g_cdDeviceId, path.c_str())) return 0;
    g_cdTrack = static_cast<u8>(n);
    g_cdLooping = 1;
    return 1;
}

int StopCdTrack()
{
    g_cdLooping = 0;
    if (g_cdDeviceId == -1) return 0;
    if (HostIsCdPlaying(g_cdDeviceId)) HostStopCd(g_cdDeviceId);
    return 1;
}

// --- Wave device ----------------------------------------------------------------------------

int OpenWaveDevice(const char* file, u32 /*bufferSeconds*/)
{
    // One wave device at a time: the caller must close the open one first, or the call fails and
    // leaves it as it was.
    if (g_waveDeviceId != -1) return 0;
    std::string path;
    if (file == nullptr || !FindFileInDirectory(GetDataDirectory(), file, &path)) return 0;
    int device = HostOpenWave(path.c_str());
    if (device == 0) return 0;
    g_waveDeviceId = device;
    return 1;
}

int CloseWaveDevice()
{
    if (g_waveDeviceId == -1) return 0;
    bool closed = HostCloseWave(g_waveDeviceId);
    g_waveDeviceId = -1;
    return closed ? 1 : 0;
}

int IsWavePlaying() { return g_waveDeviceId != -1 && HostIsWavePlaying(g_waveDeviceId) ? 1 : 0; }

// Also closes the device, so the next PlayWave has to open it again. Returns 0 when none was open.
// g_waveFile keeps its name.
int StopWave()
{
    g_waveRepeat = 0;
    if (g_waveDeviceId == -1) return 0;
    if (HostIsWavePlaying(g_waveDeviceId)) HostStopWave(g_waveDeviceId);
    return CloseWaveDevice();
}

int PlayWave(const char* file, i32 repeat, u32 bufferSeconds)
{
    if (file == nullptr) return 0;
    // A file still playing is left alone and gives 0. One that ran to its end still has its device
    // open and is simply played again; after StopWave the name still matches but the device is
    // gone, hence the reopening.
    if (g_waveFile == file) {
        if (IsWavePlaying()) return 0;
        if (g_waveDeviceId == -1 && !OpenWaveDevice(file, bufferSeconds)) {
            StopWave();
            return 0;
        }
    } else {
        if (g_waveDeviceId != -1 && !StopWave()) return 0;
        if (!OpenWaveDevice(file, bufferSeconds)) {
            StopWave();
            return 0;
        }
    }
    if (!HostPlayWave(g_waveDeviceId)) {
        StopWave();
        return 0;
    }
    // Name and repeat flag are set only after playback has started, so OnMciNotify does not act on
    // a wave that failed to start.
    g_waveFile = file;
    g_waveRepeat = repeat;
    return 1;
}

void OnMciNotify(u32 flags, i32 device)
{
    // A closed device has the id -1, so a notice carrying -1 would otherwise match a closed CD or
    // wave device.
    if (flags != MEDIA_NOTICE_SUCCESSFUL || device == -1) return;
    if (device == g_cdDeviceId) {
        if (g_cdLooping) {
            // PlayCdTrack clears the looping flag and sets it again only on success, so a failed
            // restart ends the looping.
            PlayCdTrack(g_cdTrack);
        } else {
            StopCdTrack();
        }
    } else if (device == g_waveDeviceId) {
        if (g_waveRepeat) {
            // PlayWave assigns g_waveFile from the pointer it is given, so the name is passed from
            // a copy and not from that string's own buffer.
            std::string file = g_waveFile;
            PlayWave(file.c_str(), 1, 0);
        }
    }
}

bool g_soundEnabled = false;
bool g_musicEnabled = false;

void SetSoundEnabled(bool enabled) { g_soundEnabled = enabled; }
// Only later starts are held back. A track already playing goes on, though IsMusicPlaying then
// answers 0.
void SetMusicEnabled(bool enabled) { g_musicEnabled = enabled; }

// --- Players --------------------------------------------------------------------------------

int PlayMusic(u32 n)
{
    if (!g_musicEnabled) return 0;
    if (n >= MUSIC_COUNT) return 0;
    u32 current = g_musicPlayer.currentMusic;
    // The same track goes on playing; once it has ended (or was never started) it plays again.
    if (current < MUSIC_COUNT && MUSIC_TRACKS[current] == MUSIC_TRACKS[n] && IsCdPlaying()) {
        return 1;
    }
    if (!PlayCdTrack(MUSIC_TRACKS[n])) return 0;
    g_musicPlayer.currentMusic = n;
    return 1;
}

void StopMusic()
{
    StopCdTrack();
    g_musicPlayer.currentMusic = NO_MUSIC;
}

// Call it after PlayMusic, because each newly started track sets looping back to 1. With 0 the
// current track plays to its end and then stops.
void SetMusicLooping(i32 flag)
{
    if (g_musicPlayer.currentMusic != NO_MUSIC) g_cdLooping = flag;
}

int IsMusicPlaying() { return g_musicEnabled && g_musicPlayer.currentMusic != NO_MUSIC && IsCdPlaying() ? 1 : 0; }

static bool HasCurrentEffect() { return g_wavePlayer.currentEffect < WAVE_EFFECT_COUNT; }

int PlaySoundEffect(u32 n, u32 /*reserved*/)
{
    if (!g_soundEnabled || n >= WAVE_EFFECT_COUNT) return 0;
    // Without this stop, PlayWave would refuse an effect whose file is still playing; with it, the
    // same effect starts over.
    if (IsSoundEffectPlaying()) StopSoundEffect();
    if (!PlayWave(WAVE_FILES[n], 0, 0)) return 0;
    g_wavePlayer.currentEffect = n;
    return 1;
}

int PlaySoundEffectDefault(u32 n) { return PlaySoundEffect(n, 0); }

void StopSoundEffect()
{
    if (HasCurrentEffect()) StopWave();
}

int IsSoundEffectPlaying() { return HasCurrentEffect() && IsWavePlaying() ? 1 : 0; }

// The stops come first because they need the device ids that closing sets to -1.
void ResetMusic()
{
    StopWave();
    StopCdTrack();
    CloseCdAudio();
    g_cdTrack = 0;
    g_cdLooping = 0;
    g_waveFile.clear();
    g_waveRepeat = 0;
    g_musicPlayer = CdMusicPlayer{};
    g_wavePlayer = WavePlayer{};
}
