// The splash picture QUILMOR.HN: 640 x 480, one byte a pixel, 307,200 bytes, our own river
// landscape at dawn, drawn for the game's splash palette (flow/splash_palette.h): pixel values
// 16..31 the standard colours, 32 + 8 k + j the ramps; values 240..245 are not used.
#pragma once

#include <cstdint>
#include <vector>

#include "flow/splash_palette.h"

constexpr uint32_t SPLASH_PICTURE_SIZE = 307200;
constexpr int SPLASH_WIDTH = 640;
constexpr int SPLASH_HEIGHT = 480;

std::vector<uint8_t> BuildSplashPicture();
