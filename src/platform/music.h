// Music and sound effects. The game's music numbers name tracks of its old audio CD; here every
// track is a file music/trackNN.{ogg,flac,mp3,wav} in the data directory. Effects are wave files
// of the data directory, played one at a time. Both play only while their option is on.
#pragma once

#include <string>

#include "platform/support.h"

constexpr u32 MUSIC_COUNT = 22;
constexpr u32 WAVE_EFFECT_COUNT = 46;
constexpr u32 NO_MUSIC = 0xFFFF;
constexpr u32 NO_EFFECT = 0xFFFF;

// The notice flag of a device that played to its end.
constexpr u32 MEDIA_NOTICE_SUCCESSFUL = 1;

extern const u8 MUSIC_TRACKS[MUSIC_COUNT];
extern const char* const WAVE_FILES[WAVE_EFFECT_COUNT];

// --- Device layer ---------------------------------------------------------------------------

extern i32 g_cdDeviceId;  // -1 while closed
extern u8 g_cdTrack;  // the track last started
extern i32 g_cdLooping;  // 1: a finished track starts again
extern i32 g_waveDeviceId;  // -1 while closed
extern std::string g_waveFile;  // the wave file last started
extern i32 g_waveRepeat;  // 1: a finished wave starts again

// Starts opening the audio output while start-up goes on; OpenCdAudio then waits for it.
void BeginOpeningCdAudio();
int OpenCdAudio();
int CloseCdAudio();
int IsCdPlaying();
// Starts track n (1..99) from its start and sets looping; 0 for n = 0, no device or no file.
int PlayCdTrack(u32 n);
int StopCdTrack();

// bufferSeconds is accepted for the callers' sake; the host needs no buffer length.
int OpenWaveDevice(const char* file, u32 bufferSeconds);
int CloseWaveDevice();
int IsWavePlaying();
int StopWave();
int PlayWave(const char* file, i32 repeat, u32 bufferSeconds);

// A device's end notice (flags MEDIA_NOTICE_SUCCESSFUL): restarts a looping track or a
// repeating wave. The pump calls it for every "music ended" notice, before OnMovieNotify.
void OnMciNotify(u32 flags, i32 device);

// The path a track plays from: music/trackNN with the first extension found; false when none.
bool FindCdTrackFile(u32 n, std::string* path);

// --- Players --------------------------------------------------------------------------------

struct CdMusicPlayer {
    u32 currentMusic = NO_MUSIC;
    u32 reserved = 0;
};

struct WavePlayer {
    u32 currentEffect = NO_EFFECT;  // any value above 45 counts as none
    i32 reserved1 = 0;
    i32 reserved2 = 1;
};

extern CdMusicPlayer g_musicPlayer;
extern WavePlayer g_wavePlayer;

// The player's sound and music options, handed down by the game state; while one is off its
// players start nothing.
extern bool g_soundEnabled;
extern bool g_musicEnabled;
void SetSoundEnabled(bool enabled);
void SetMusicEnabled(bool enabled);

int PlayMusic(u32 n);
void StopMusic();
void SetMusicLooping(i32 flag);
int IsMusicPlaying();
int PlaySoundEffect(u32 n, u32 reserved);
int PlaySoundEffectDefault(u32 n);
void StopSoundEffect();
int IsSoundEffectPlaying();
// Closes both devices and puts every value above back to its start.
void ResetMusic();
