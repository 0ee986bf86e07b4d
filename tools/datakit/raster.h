// A small drawing surface for the data-set generators: one byte a pixel (a colour 0..15 for the
// planar pictures, a palette index for the 256-colour ones), simple shapes, a 3 x 5 digit font
// and a deterministic noise source, so every generated picture is the same on every machine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class Raster {
public:
    Raster(int width, int height, uint8_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const uint8_t* Pixels() const { return pixels_.data(); }
    uint8_t* Pixels() { return pixels_.data(); }

    // Reads give 0 and writes do nothing outside the surface.
    uint8_t Get(int x, int y) const;
    void Set(int x, int y, uint8_t v);

    void Fill(uint8_t v);
    void FillRect(int x, int y, int w, int h, uint8_t v);
    void FrameRect(int x, int y, int w, int h, uint8_t v);
    // A raised (or pressed) box: outline in `outline`, top-left bevel `light`, bottom-right `dark`.
    void BevelBox(int x, int y, int w, int h, uint8_t face, uint8_t light, uint8_t dark, uint8_t outline, bool pressed);
    void Line(int x0, int y0, int x1, int y1, uint8_t v);
    void FillEllipse(int cx, int cy, int rx, int ry, uint8_t v);
    // The same bounds sampled at pixel centres over radii half a pixel larger: round, with no
    // lone pixel sticking out at its top, bottom, left and right.
    void FillRoundEllipse(int cx, int cy, int rx, int ry, uint8_t v);
    void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t v);
    // Digits, '-', '+', ':' and '/' of a 3 x 5 font, each scaled by `scale`, one column apart.
    void DrawText3x5(int x, int y, std::string_view text, int scale, uint8_t v);
    static int Text3x5Width(std::string_view text, int scale);
    // The rectangle (x, y, w, h) of this raster as a raster of its own.
    Raster Crop(int x, int y, int w, int h) const;
    // With transparent set, pixels of value 0 in src leave this raster as it is.
    void Paste(const Raster& src, int x, int y, bool transparent = false);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

// A 32-bit mix of integer coordinates and a seed, for noise and scattered details.
uint32_t HashCoords(int32_t x, int32_t y, uint32_t seed);
// Smooth value noise in 0..1 at (x, y) with the given cell size; octaves halve the cell.
double ValueNoise(double x, double y, double cell, uint32_t seed);
double FractalNoise(double x, double y, double cell, int octaves, uint32_t seed);

// A deterministic random source for the generators (never the game's own generator).
class DataRandom {
public:
    explicit DataRandom(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u)
    {
        if (state_ == 0) state_ = 1;
    }
    uint32_t Next();
    // 0 .. n - 1; 0 for n 0.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }

private:
    uint32_t state_;
};
