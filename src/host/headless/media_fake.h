// The headless media devices: nothing is heard or shown; every call is logged, and a device that
// plays ends after its file's duration on the virtual clock (or when a test finishes it), with
// its end notice queued for the pump like a real one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless_internal.h"

enum class FakeMediaKind { Cd, Wave, Movie };

struct FakeMediaDevice {
    int id = 0;
    FakeMediaKind kind = FakeMediaKind::Cd;
    std::string file;  // file name (no directory) being played or opened
    bool playing = false;
    std::uint32_t endsAtMs = 0;  // when its timer ends it (0: plays until stopped)
    headless::TimerId timer = 0;
    int plays = 0;
    bool fullScreen = false;
    int x = 0, y = 0;
    bool clicked = false;
};

// Back to the start: every device closed, the log and every setting cleared, audio available.
void FakeMediaReset();
// Without audio output every audio open fails.
void FakeMediaSetAudioAvailable(bool available);
// How long a file (by name, any case) plays; 0 means until stopped. Defaults: music tracks play
// until stopped, waves 300 ms, movies 1000 ms.
void FakeMediaSetDuration(const std::string& fileName, std::uint32_t ms);
// A movie's size (default 320 x 240).
void FakeMediaSetMovieSize(const std::string& fileName, int width, int height);
// Opens of this file fail as for a file that cannot be decoded.
void FakeMediaSetUndecodable(const std::string& fileName);
// The device plays to its end now: it stops and queues its end notice.
void FakeMediaFinish(int device);
// A left-button press on the picture of the open movie.
void FakeMediaClickMovie();

// "cd.open 1", "cd.play 1 track20.ogg", "wave.play 2 STORM.wav", "movie.play 3 window", ...
const std::vector<std::string>& FakeMediaLog();
void FakeMediaClearLog();
// The device, or null when it is not open.
const FakeMediaDevice* FakeMediaFind(int device);
// The open devices of one kind, oldest first.
std::vector<const FakeMediaDevice*> FakeMediaOpen(FakeMediaKind kind);
