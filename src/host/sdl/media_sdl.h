// Inside the SDL backend's media devices: the shared audio output and what they take from the
// rest of the backend.
#pragma once

#include <SDL.h>

#include <cstdint>

// Opens SDL's audio and the mixer once (44.1 kHz, 16-bit stereo); false when the system has no
// audio output, in which case every later call answers false at once.
bool SdlMediaOpenAudio();
void SdlMediaCloseAudio();
// The next device number (shared by the music, wave and movie devices).
int SdlMediaNextDevice();

// Movie sound: interleaved 16-bit stereo samples at the mixer's rate, mixed over everything else
// until played out. Clearing drops what has not been played yet.
void SdlMovieQueueSound(const std::int16_t* samples, std::size_t count);
void SdlMovieClearSound();
int SdlMediaSampleRate();

// Closes every open movie (program end).
void SdlMovieCloseAll();

// For tests: pictures the movie device has shown, and samples of movie sound mixed into the
// output, since the program started.
std::uint64_t SdlMovieFramesShown();
std::uint64_t SdlMovieSoundMixed();
