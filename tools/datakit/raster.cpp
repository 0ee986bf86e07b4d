/*
 * Draws shapes and text on a grid of one-byte pixels and computes repeatable noise. Shapes end in
 * Set or FillRect, which both clip, so callers may draw partly or wholly outside the grid.
 * ValueNoise blends corner values from HashCoords, and FractalNoise adds up several layers of it;
 * none of these keeps state, so equal arguments give equal results. DataRandom instead advances
 * its own state with each call.
 */
#include "datakit/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Rows of 3 bits, most significant bit leftmost.
struct Glyph3x5 {
    char ch;
    uint8_t rows[5];
};

constexpr Glyph3x5 GLYPHS_3X5[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}}, {'+', {0, 2, 7, 2, 0}},
    {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {' ', {0, 0, 0, 0, 0}},
};

const Glyph3x5* FindGlyph(char ch)
{
    for (const Glyph3x5& g : GLYPHS_3X5)
        if (g.ch == ch) return &g;
    return nullptr;
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, which hides the cell borders in the noise.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

Raster::Raster(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill)
{}

uint8_t Raster::Get(int x, int y) const
{
    // Outside pixels read as 0, so Crop fills whatever lies beyond the source with 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Raster::Set(int x, int y, uint8_t v)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = v;
}

void Raster::Fill(uint8_t v) { std::fill(pixels_.begin(), pixels_.end(), v); }

void Raster::FillRect(int x, int y, int w, int h, uint8_t v)
{
    // Clipping both ends first lets the loops write without checks: x = -3 with w = 5 fills
    // columns 0 and 1. A negative size leaves the range empty.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            pixels_[static_cast<size_t>(yy) * static_cast<size_t>(width_) + static_cast<size_t>(xx)] = v;
}

void Raster::FrameRect(int x, int y, int w, int h, uint8_t v)
{
    if (w <= 0 || h <= 0) return;
    FillRect(x, y, w, 1, v);
    FillRect(x, y + h - 1, w, 1, v);
    FillRect(x, y, 1, h, v);
    FillRect(x + w - 1, y, 1, h, v);
}

void Raster::BevelBox(int x, int y, int w, int h, uint8_t face, uint8_t light, uint8_t dark, uint8_t outline,
                      bool pressed)
{
    FillRect(x, y, w, h, face);
    FrameRect(x, y, w, h, outline);
    uint8_t topLeft = pressed ? dark : light;
    uint8_t bottomRight = pressed ? light : dark;
    FillRect(x + 1, y + 1, w - 2, 1, topLeft);
    FillRect(x + 1, y + 1, 1, h - 2, topLeft);
    // Drawn after the top and left edges, so this shade takes the two corner pixels they share.
    FillRect(x + 1, y + h - 2, w - 2, 1, bottomRight);
    FillRect(x + w - 2, y + 1, 1, h - 2, bottomRight);
}

void Raster::Line(int x0, int y0, int x1, int y1, uint8_t v)
{
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // The error term tracks the distance from the ideal line, with dy kept negative so one sum
    // serves both axes. From (0, 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, v);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Raster::FillEllipse(int cx, int cy, int rx, int ry, uint8_t v)
{
    if (rx <= 0 || ry <= 0) return;
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x) {
            // The test is on pixel centres, so the tips are one pixel wide: with both radii 2, (2,
            // 0) is inside but (2, 1) is not, as 20 exceeds 16.
            long lhs = static_cast<long>(x) * x * ry * ry + static_cast<long>(y) * y * rx * rx;
            if (lhs <= static_cast<long>(rx) * rx * ry * ry) Set(cx + x, cy + y, v);
        }
}

void Raster::FillRoundEllipse(int cx, int cy, int rx, int ry, uint8_t v)
{
    if (rx <= 0 || ry <= 0) return;
    // (2x / (2rx + 1))^2 + (2y / (2ry + 1))^2 <= 1, in integers.
    const long w = 2L * rx + 1, h = 2L * ry + 1;
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x)
            if (4L * x * x * h * h + 4L * y * y * w * w <= w * w * h * h) Set(cx + x, cy + y, v);
}

void Raster::FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t v)
{
    int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    int area = edge(x0, y0, x1, y1, x2, y2);
    // Corners on one line enclose no area, so nothing is drawn.
    if (area == 0) return;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            int w0 = edge(x1, y1, x2, y2, x, y), w1 = edge(x2, y2, x0, y0, x, y), w2 = edge(x0, y0, x1, y1, x, y);
            // The sign of the area gives the winding, and either order of corners works. Pixels
            // exactly on an edge count as inside, so triangles sharing an edge both paint it.
            bool inside = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
            if (inside) Set(x, y, v);
        }
}

void Raster::DrawText3x5(int x, int y, std::string_view text, int scale, uint8_t v)
{
    for (char ch : text) {
        if (const Glyph3x5* g = FindGlyph(ch)) {
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    if (g->rows[r] & (4 >> c)) FillRect(x + c * scale, y + r * scale, scale, scale, v);
        }
        // Unknown characters draw nothing but still advance, which keeps the text in step with
        // Text3x5Width.
        x += 4 * scale;
    }
}

int Raster::Text3x5Width(std::string_view text, int scale)
{
    // The gap after the last glyph is taken off: 3 characters at scale 2 give 24 - 2 = 22.
    return text.empty() ? 0 : static_cast<int>(text.size()) * 4 * scale - scale;
}

Raster Raster::Crop(int x, int y, int w, int h) const
{
    Raster out(w, h);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) out.Set(xx, yy, Get(x + xx, y + yy));
    return out;
}

void Raster::Paste(const Raster& src, int x, int y, bool transparent)
{
    for (int yy = 0; yy < src.Height(); ++yy)
        for (int xx = 0; xx < src.Width(); ++xx)
            if (!transparent || src.Get(xx, yy) != 0) Set(x + xx, y + yy, src.Get(xx, yy));
}

uint32_t HashCoords(int32_t x, int32_t y, uint32_t seed)
{
    // Unsigned arithmetic wraps by design. The coordinates enter at separate steps with a rotation
    // between them, so x and y play different parts.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x165667B1u;
    h ^= h >> 13;
    return h;
}

double ValueNoise(double x, double y, double cell, uint32_t seed)
{
    double fx = x / cell, fy = y / cell;
    // Floor rather than a plain cast keeps the fraction in 0..1 below zero: -0.5 gives cell -1 and
    // fraction 0.5.
    int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    // Neighbouring cells hash the same shared corners, so the noise joins without seams.
    auto corner = [&](int32_t cx, int32_t cy) { return (HashCoords(cx, cy, seed) & 0xFFFF) / 65535.0; };
    double top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
    double bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double FractalNoise(double x, double y, double cell, int octaves, uint32_t seed)
{
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x, y, cell, seed + static_cast<uint32_t>(o) * 101u) * weight;
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the result in 0..1. At least
    // one octave is needed.
    return sum / total;
}

uint32_t DataRandom::Next()
{
    // A zero state would stay zero for good, so the seed must not be 0. From state 1 the first
    // value is 270369.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}
