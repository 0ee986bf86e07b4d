/*
 * Draws shapes into a row-major byte buffer. The shape methods turn their geometry into single
 * pixels and pass them to Set, whose bounds check does the clipping, so shapes may hang over the
 * border. Fill and Replace instead sweep the whole buffer directly. Drawing order matters, since
 * later shapes overwrite earlier ones, and Dither and Outline act on the values already there.
 */
#include "datakit/sketch.h"

#include <algorithm>
#include <cstdlib>

Sketch::Sketch(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), fill)
{}

uint8_t Sketch::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y * width_ + x)];
}

void Sketch::Set(int x, int y, uint8_t v)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y * width_ + x)] = v;
}

void Sketch::Fill(uint8_t v) { std::fill(pixels_.begin(), pixels_.end(), v); }

void Sketch::FillRect(int x, int y, int w, int h, uint8_t v)
{
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) Set(xx, yy, v);
}

void Sketch::FillEllipse(int cx, int cy, int rx, int ry, uint8_t v)
{
    FillEllipseRows(cx, cy, rx, ry, cy - ry, cy + ry, v);
}

void Sketch::FillEllipseRows(int cx, int cy, int rx, int ry, int fromY, int toY, uint8_t v)
{
    // A height radius of 0 draws nothing, while a width radius of 0 still gives a column one pixel
    // wide.
    if (rx < 0 || ry <= 0) return;
    // A row's half-width from (dy / ry)^2 + (dx / rx)^2 <= 1, widened by half a pixel.
    for (int y = std::max(fromY, cy - ry); y <= std::min(toY, cy + ry); ++y) {
        int64_t dy = y - cy;
        int64_t limit = static_cast<int64_t>(ry) * ry - dy * dy;
        int half = 0;
        // Multiplied out to avoid division; the last term does the widening. With rx = ry = 2 the
        // rows come out 1, 3, 5, 3 and 1 pixels wide.
        while (static_cast<int64_t>(half + 1) * (half + 1) * ry * ry <=
               limit * rx * rx + static_cast<int64_t>(ry) * ry / 2)
            ++half;
        for (int x = cx - half; x <= cx + half; ++x) Set(x, y, v);
    }
}

void Sketch::FillPolygon(const std::vector<std::pair<int, int>>& points, uint8_t v)
{
    if (points.size() < 3) return;
    int minY = height_, maxY = -1;
    for (auto [x, y] : points) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    std::vector<int> crossings;
    for (int y = std::max(minY, 0); y <= std::min(maxY, height_ - 1); ++y) {
        // Crossings at the row's centre, in halves of a pixel to stay in integers.
        int sy = 2 * y + 1;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            auto [x0, y0] = points[i];
            auto [x1, y1] = points[(i + 1) % points.size()];
            int a = 2 * y0, b = 2 * y1;
            // sy is odd and both ends are even, so a row never meets a vertex exactly. A
            // horizontal edge has a == b and fails both tests, which keeps the division below from
            // dividing by zero.
            if ((a <= sy && b > sy) || (b <= sy && a > sy)) {
                int num = (sy - a) * (2 * x1 - 2 * x0);
                crossings.push_back(2 * x0 + num / (b - a));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings bound the inside in pairs. Crossings 0 and 8, a span from x = 0 to x =
        // 4, paint pixels 0 to 3.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = (crossings[i] + 1) / 2; 2 * x + 1 <= crossings[i + 1]; ++x) Set(x, y, v);
    }
}

void Sketch::Stroke(int x0, int y0, int x1, int y1, int width, uint8_t v)
{
    // Stepping along the longer axis moves at most one pixel each way, so the line has no gaps.
    // Equal end points give 0 steps and one stamp.
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    int r = width / 2;
    for (int i = 0; i <= steps; ++i) {
        int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        // Thick strokes stamp a disc at each step. For an even width the columns right of the
        // centre move one to the left, so width 2 covers x - 1 and x.
        if (width <= 1)
            Set(x, y, v);
        else
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r + r) Set(x + dx - (width % 2 == 0 && dx > 0), y + dy, v);
    }
}

void Sketch::Dither(int x, int y, int w, int h, uint8_t from, uint8_t to)
{
    // The parity comes from pad coordinates, not from the rectangle's corner, so neighbouring
    // dithered areas join without a seam.
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (Get(xx, yy) == from && ((xx + yy) & 1)) Set(xx, yy, to);
}

void Sketch::Outline(uint8_t inside, uint8_t edge, uint8_t keep)
{
    std::vector<uint8_t> before = pixels_;
    // Outside the pad this gives -1, where Get would give 0, so a shape cut off by the border gets
    // no edge there.
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
        return before[static_cast<size_t>(y * width_ + x)];
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (at(x, y) != inside) continue;
            const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : around) {
                int n = at(x + d[0], y + d[1]);
                // Only the four side neighbours count, not diagonals. An existing edge pixel does
                // not trigger a new one, so a second call with the same values does not thicken
                // the line.
                if (n >= 0 && n != inside && n != keep && n != edge) {
                    Set(x, y, edge);
                    break;
                }
            }
        }
}

void Sketch::Replace(uint8_t from, uint8_t to)
{
    for (uint8_t& p : pixels_)
        if (p == from) p = to;
}
