// The splash picture QUILMOR.HN: 640 x 480, one byte a pixel, 307,200 bytes, our own river
// landscape at dawn.
//
// Its colours are those of the splash palette the start-up builds: a fixed table for the low
// entries, then darkening ramps. A pixel value p is shown by palette triple p - 16 (the
// 256-colour fade writes triple t into palette entry 16 + t):
// - values 16..31: the 16 standard colours (the fixed table);
// - values 32 + 8 k + j (k = 0..25, j = 0..7): ramp k, its base colour (SPLASH_RAMP_BASES[k])
//   with every component lowered by 4 j (not below 0);
// - values 240..245 are not used.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr uint32_t SPLASH_PICTURE_SIZE = 307200;
constexpr int SPLASH_WIDTH = 640;
constexpr int SPLASH_HEIGHT = 480;
constexpr int SPLASH_RAMPS = 26;
constexpr int SPLASH_RAMP_LENGTH = 8;
constexpr int SPLASH_RAMP_STEP = 4;
constexpr int SPLASH_FIRST_RAMP_VALUE = 32;

struct SplashRgb {
    uint8_t r, g, b;
};
extern const std::array<SplashRgb, SPLASH_RAMPS> SPLASH_RAMP_BASES;

// The palette the picture is drawn for: 256 (blue, red, green) triples of 8-bit components in
// the game palette's order, triple t for pixel value t + 16.
std::array<uint8_t, 256 * 3> BuildSplashPalette();

std::vector<uint8_t> BuildSplashPicture();
