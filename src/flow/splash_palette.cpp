/*
 * Builds the splash palette in memory from the standard colours and a table of base colours, each
 * darkened step by step into a ramp.
 */
#include "flow/splash_palette.h"

#include <algorithm>

#include "platform/bitmap.h"

// Dawn over a river valley: sky from night blue to the sun, hills, mist, fields, water, a town.
const std::array<SplashRgb, SPLASH_RAMPS> SPLASH_RAMP_BASES = {{
    {44, 62, 124},   {72, 92, 152},   {102, 122, 176}, {136, 150, 192}, {176, 176, 194}, {214, 190, 172},
    {240, 202, 146}, {255, 218, 124}, {255, 246, 214}, {124, 132, 166}, {152, 158, 182}, {84, 98, 124},
    {104, 118, 138}, {46, 78, 56},    {66, 102, 66},   {92, 128, 76},   {152, 172, 202}, {204, 194, 172},
    {122, 142, 72},  {154, 164, 92},  {62, 46, 46},    {112, 72, 52},   {172, 122, 72},  {204, 208, 218},
    {30, 56, 40},    {34, 32, 44},
}};

std::array<u8, 256 * 3> BuildSplashPalette()
{
    // Zeroed because neither loop reaches triples 224..255, which must stay black.
    std::array<u8, 256 * 3> triples{};
    for (size_t i = 0; i < 16 * 3; ++i) {
        // Scales 0..15 to 0..240; a component above 15 would wrap in the cast.
        triples[i] = static_cast<u8>(STANDARD_PALETTE_16[i] * 16);
    }
    for (int k = 0; k < SPLASH_RAMPS; ++k) {
        const SplashRgb& base = SPLASH_RAMP_BASES[static_cast<size_t>(k)];
        for (int j = 0; j < SPLASH_RAMP_LENGTH; ++j) {
            // For k = 2, j = 3 this is triple 32 - 16 + 16 + 3 = 35, at byte 105.
            u8* t = triples.data() + 3 * (SPLASH_FIRST_RAMP_VALUE - 16 + k * SPLASH_RAMP_LENGTH + j);
            // The subtraction is done in int, so a negative result is raised to 0 before the cast
            // could wrap it.
            auto darker = [j](u8 v) { return static_cast<u8>(std::max(0, v - SPLASH_RAMP_STEP * j)); };
            t[0] = darker(base.b);
            t[1] = darker(base.r);
            t[2] = darker(base.g);
        }
    }
    return triples;
}
