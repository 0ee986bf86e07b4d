// The audio and movie half of the host interface: one "CD" music device, wave effects, and a
// movie device. Every call comes from the game's thread. Paths are real paths (the game resolves
// its names in the data directory before it asks).
//
// Devices are numbered from one counter shared by all three kinds, so a number names one device;
// 0 means "no device". A device that reaches its end on its own queues an end notice carrying
// its number (a "music ended" notice for the CD and wave devices, "movie ended" for movies); the
// pump delivers it. Stopping or closing a device sends no notice. Without an audio output every
// audio open fails, which the game treats as silence.
#pragma once

#include <cstdint>

// --- CD music ---------------------------------------------------------------------------------

// Starts opening the audio output beside the game's thread, which may take a tenth of a second
// or more; the first audio open waits for it and answers as it would have answered alone.
void HostBeginOpeningAudio();
// Opens the music device; 0 when the system has no audio output.
int HostOpenCdDevice();
bool HostCloseCdDevice(int device);
// Plays the audio file once from its start (a "track"); false when the file cannot be played.
bool HostPlayCdFile(int device, const char* path);
bool HostIsCdPlaying(int device);
// Stops the track without an end notice; false for an unknown device.
bool HostStopCd(int device);

// --- Wave effects -----------------------------------------------------------------------------

// Opens a wave device on the file (loaded whole); 0 when it is missing, cannot be decoded or
// there is no audio output.
int HostOpenWave(const char* path);
// Plays the file from its start.
bool HostPlayWave(int device);
bool HostIsWavePlaying(int device);
bool HostStopWave(int device);
bool HostCloseWave(int device);

// --- Movies -----------------------------------------------------------------------------------

// Opens the movie and checks that its first picture decodes; 0 when it is missing or undecodable.
int HostOpenMovie(const char* path);
// The movie's own size in pixels.
bool HostGetMovieSize(int device, int* width, int* height);
// Where the movie's top-left corner lies on the game's surface (surfaceWidth x surfaceHeight,
// shown as the display shows it) when it plays in a window.
bool HostPlaceMovie(int device, int x, int y, int surfaceWidth, int surfaceHeight);
// Plays from the start, in its place at its own size or scaled to the whole screen; its sound
// plays with it.
bool HostPlayMovie(int device, bool fullScreen);
// Called while the movie plays: shows the picture now due and queues the end notice once the
// movie has ended (or has stopped decoding).
void HostServiceMovie(int device);
// True while the movie has pictures or sound left to play.
bool HostIsMoviePlaying(int device);
// True when a left-button press landed on the movie since the last call (the press also reaches
// the game's input as usual).
bool HostTakeMovieClick(int device);
bool HostCloseMovie(int device);

// --- Backend ---------------------------------------------------------------------------------

// Queues a device's end notice (flags 1) for the pump; safe from any thread. The backends'
// devices call it.
void HostPostMediaNotice(bool movie, int device);
// Closes every device and the audio output (program end, and between tests).
void HostShutdownMedia();
