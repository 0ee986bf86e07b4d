// Small media files made by the tests themselves.
#pragma once

#include <string>

// An AVI of `frames` pictures of width x height at `fps` (MPEG-4 part 2, a moving gradient),
// with a 22.05 kHz PCM tone as its sound when `sound` is set. False when it cannot be written.
bool WriteTestAvi(const std::string& path, int frames, int fps, int width, int height, bool sound);

// A 16-bit mono PCM wave file of a tone lasting `ms`.
bool WriteTestWave(const std::string& path, int ms);
