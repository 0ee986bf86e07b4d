// Shared by the picture decoder fuzz targets: the first bytes choose the picture's size and
// place and the target's clip, the rest is the picture data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/draw.h"

struct FuzzPicture {
    int x, y, w, h, ringWidth;
    PixelTarget target;
    const uint8_t* data;
    size_t size;
};

inline bool SplitFuzzInput(const uint8_t* input, size_t length, std::vector<uint8_t>& pixels, FuzzPicture& p)
{
    constexpr size_t HEADER = 8;
    constexpr int WIDTH = 320, HEIGHT = 200;
    if (length < HEADER) return false;
    pixels.assign(static_cast<size_t>(WIDTH * HEIGHT), 0);
    p.target = MakePixelTarget(pixels.data(), WIDTH, HEIGHT);
    p.w = 1 + (input[0] | (input[1] & 0x07) << 8);  // 1..2048
    p.h = 1 + input[2];  // 1..256
    p.x = static_cast<int8_t>(input[3]) * 4;
    p.y = static_cast<int8_t>(input[4]);
    p.ringWidth = input[5] * 4;
    p.target.clipX1 = input[6] & 0x3F;
    p.target.clipY1 = input[7] & 0x1F;
    p.target.clipX2 = WIDTH - 1 - (input[6] >> 6) * 40;
    p.target.clipY2 = HEIGHT - 1 - (input[7] >> 5) * 20;
    p.data = input + HEADER;
    p.size = length - HEADER;
    return true;
}
