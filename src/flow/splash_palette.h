#pragma once
// The splash picture's palette: the start-up fades it in under QUILMOR.HN, and the free data
// set's generator draws its picture for it.
//
// 256 (blue, red, green) triples of 8-bit components; triple t colours pixel value 16 + t:
// - triples 0..15 (pixel values 16..31): the 16 standard colours;
// - triples 16 + 8 k + j (pixel values 32 + 8 k + j; k = 0..25, j = 0..7): ramp k, its base
//   colour SPLASH_RAMP_BASES[k] with every component lowered by 4 j (not below 0);
// - the rest black.

#include <array>

#include "platform/support.h"

constexpr int SPLASH_RAMPS = 26;
constexpr int SPLASH_RAMP_LENGTH = 8;
constexpr int SPLASH_RAMP_STEP = 4;
constexpr int SPLASH_FIRST_RAMP_VALUE = 32;

struct SplashRgb {
    u8 r, g, b;
};
extern const std::array<SplashRgb, SPLASH_RAMPS> SPLASH_RAMP_BASES;

std::array<u8, 256 * 3> BuildSplashPalette();
