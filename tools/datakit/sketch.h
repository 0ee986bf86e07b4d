// The drawing pad of the picture generators for faces, items and events: one byte a pixel (a
// colour number), filled shapes by scanline, thick strokes and two-colour dithers, all in
// integer arithmetic so that every machine draws the same pictures.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class Sketch {
public:
    Sketch(int width, int height, uint8_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const uint8_t* Pixels() const { return pixels_.data(); }

    // Reads give 0 and writes do nothing outside the pad.
    uint8_t Get(int x, int y) const;
    void Set(int x, int y, uint8_t v);

    void Fill(uint8_t v);
    void FillRect(int x, int y, int w, int h, uint8_t v);
    // Inclusive bounds of an axis-aligned ellipse; only rows from `fromY` to `toY` are filled.
    void FillEllipse(int cx, int cy, int rx, int ry, uint8_t v);
    void FillEllipseRows(int cx, int cy, int rx, int ry, int fromY, int toY, uint8_t v);
    // A closed polygon by the even-odd rule, sampled at pixel centres.
    void FillPolygon(const std::vector<std::pair<int, int>>& points, uint8_t v);
    // A stroke `width` pixels thick with round ends.
    void Stroke(int x0, int y0, int x1, int y1, int width, uint8_t v);
    // Every pixel of value `from` inside the rectangle becomes a checkerboard of `from` and `to`.
    void Dither(int x, int y, int w, int h, uint8_t from, uint8_t to);
    // Pixels of value `inside` that touch a pixel of another value (not `keep`) become `edge`.
    void Outline(uint8_t inside, uint8_t edge, uint8_t keep);
    // Pixels of `from` become `to`.
    void Replace(uint8_t from, uint8_t to);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};
