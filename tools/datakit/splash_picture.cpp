/*
 * Paints a landscape in floating-point colour and then reduces it to palette values. PaintScene
 * works from back to front: sky, sun, mountains, fields and mist pixel by pixel, then river, town,
 * trees and birds over the finished ground. BuildSplashPicture walks that image once, choosing a
 * palette value for each pixel and pushing the error on to pixels it has yet to visit. Noise and
 * random draws start from fixed seeds, so changing a seed or the order of draws changes the
 * picture.
 */
#include "datakit/splash_picture.h"

#include <algorithm>
#include <cmath>

#include "datakit/raster.h"

namespace {

// Each noise layer adds its own offset to this, so that the layers do not repeat one another's
// pattern.
constexpr uint32_t SEED = 0x5D1A5000u;

// Channels run on a 0 to 255 scale, but may leave it while errors are being spread.
struct Colour {
    double r, g, b;
};

// t is not limited here: 0 gives a, 1 gives b, and callers clamp where their value could go
// beyond.
Colour Mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Base(int k)
{
    return {double(SPLASH_RAMP_BASES[k].r), double(SPLASH_RAMP_BASES[k].g), double(SPLASH_RAMP_BASES[k].b)};
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The colour of every pixel value 16..239, as the palette shows it.
struct SplashColours {
    std::vector<Colour> colours;  // index v - 16
    SplashColours()
    {
        std::array<uint8_t, 256 * 3> palette = BuildSplashPalette();
        for (int v = 16; v < SPLASH_FIRST_RAMP_VALUE + SPLASH_RAMPS * SPLASH_RAMP_LENGTH; ++v) {
            int t = v - 16;
            // The palette bytes are read in the order blue, red, green, and entry 0 belongs to
            // pixel value 16.
            colours.push_back({double(palette[t * 3 + 1]), double(palette[t * 3 + 2]), double(palette[t * 3])});
        }
    }
    // Squared distance weighted by the eye's sensitivity, green most and blue least. On a tie the
    // lowest value wins.
    uint8_t Nearest(const Colour& c) const
    {
        size_t best = 0;
        double bestD = 1e18;
        for (size_t i = 0; i < colours.size(); ++i) {
            double dr = c.r - colours[i].r, dg = c.g - colours[i].g, db = c.b - colours[i].b;
            double d = 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return static_cast<uint8_t>(16 + best);
    }
};

// The scene in true colour, row by row.
std::vector<Colour> PaintScene()
{
    std::vector<Colour> img(static_cast<size_t>(SPLASH_WIDTH) * SPLASH_HEIGHT);
    const double horizon = 300;
    const Colour skyStops[] = {Base(0), Base(1), Base(2), Base(3), Base(4), Base(5), Base(6), Base(7)};
    const double sunX = 470, sunY = 212, sunR = 26;
    // Noise sampled at y = 0 depends on x alone and so gives a skyline. Rows count downwards, so
    // subtracting the noise raises the crest.
    auto ridge = [](double x, double base, double amplitude, double cell, uint32_t seed) {
        return base - amplitude * FractalNoise(x, 0, cell, 4, seed);
    };
    for (int y = 0; y < SPLASH_HEIGHT; ++y)
        for (int x = 0; x < SPLASH_WIDTH; ++x) {
            double t = Clamp(y / horizon, 0, 1);
            double pos = t * 7;
            // Row 150 gives pos 3.5, halfway between stops 3 and 4. From the horizon down pos is
            // 7, and the cap of 6 keeps i + 1 inside the eight stops.
            int i = std::min(static_cast<int>(pos), 6);
            Colour c = Mix(skyStops[i], skyStops[i + 1], pos - i);
            // The factor 1.6 flattens the glow: it fades by a factor e over 120 pixels sideways
            // but over 75 up or down.
            double glow = std::exp(-std::hypot(x - sunX, (y - sunY) * 1.6) / 120.0);
            c = Mix(c, Base(7), 0.55 * glow);
            // Drawn before the mountains, so that a ridge can hide part of the disc.
            if (std::hypot(x - sunX, y - sunY) < sunR) c = Base(8);
            // Three ranges of mountains, paler with distance.
            double far = ridge(x, 296, 80, 180, SEED + 1);
            double mid = ridge(x, 330, 90, 120, SEED + 2);
            double near = ridge(x, 392, 70, 90, SEED + 3);
            // The crest starts at Base(10) and reaches Base(9) 60 rows lower. The nearer ranges
            // follow and overwrite this one wherever they overlap.
            if (y > far) c = Mix(Mix(Base(10), Base(9), Clamp((y - far) / 60, 0, 1)), Base(23), 0.35);
            if (y > mid) c = Mix(Base(12), Base(11), Clamp((y - mid) / 50, 0, 1));
            if (y > near) {
                double shade = FractalNoise(x, y, 30, 3, SEED + 4);
                c = Mix(Base(15), Base(13), Clamp((y - near) / 70 + 0.5 * (shade - 0.5), 0, 1));
            }
            // Fields in the foreground.
            if (y > 430) c = Mix(c, Base(19), 0.5 * FractalNoise(x, y, 18, 2, SEED + 5));
            // Morning mist lying in the valleys.
            double mist = std::exp(-std::fabs(y - 340) / 18.0) * (0.5 + 0.5 * FractalNoise(x, y, 60, 3, SEED + 6));
            c = Mix(c, Base(23), 0.45 * mist);
            img[static_cast<size_t>(y) * SPLASH_WIDTH + static_cast<size_t>(x)] = c;
        }
    // The river: from the bottom edge up a winding valley to the light under the sun.
    for (int y = 330; y < SPLASH_HEIGHT; ++y) {
        double t = (y - 330.0) / (SPLASH_HEIGHT - 330.0);
        double centre = 430 - 170 * t + 60 * std::sin(t * 5.0);
        // The half-width grows from 3 at row 330 towards 93 at the bottom edge. It never falls
        // below 3, so the division for the bank distance is sound.
        double half = 3 + 90 * t * t;
        for (int x = static_cast<int>(centre - half); x <= static_cast<int>(centre + half); ++x) {
            if (x < 0 || x >= SPLASH_WIDTH) continue;
            double ripple = 0.5 + 0.5 * std::sin(y * 0.9 + 6 * ValueNoise(x, y, 12, SEED + 7));
            double edge = std::fabs(x - centre) / half;
            Colour water = Mix(Base(17), Base(16), Clamp(edge + 0.3 * ripple, 0, 1));
            img[static_cast<size_t>(y) * SPLASH_WIDTH + static_cast<size_t>(x)] = water;
        }
    }
    // Clips to the picture, so callers may pass rectangles that cross its border.
    auto fill = [&](int x0, int y0, int w, int h, Colour c) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, SPLASH_HEIGHT); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, SPLASH_WIDTH); ++x)
                img[static_cast<size_t>(y) * SPLASH_WIDTH + static_cast<size_t>(x)] = c;
    };
    // A walled town with its gate tower on the hill to the left.
    fill(70, 382, 170, 34, Base(22));
    // Battlements 6 wide with gaps of 4, ending at row 382 where the wall begins.
    for (int x = 70; x < 240; x += 10) fill(x, 376, 6, 6, Base(22));
    fill(70, 412, 170, 4, Base(20));
    fill(138, 396, 22, 20, Base(20));
    for (int level = 0; level < 3; ++level) {
        // Widths are 70, 54 and 38, and the tops lie at rows 366, 344 and 322. A roof of 5 and a
        // storey of 17 rows make up the step of 22, so each storey stands on the roof below.
        int w = 70 - 16 * level, y = 366 - 22 * level;
        fill(149 - w / 2, y, w, 5, Base(21));
        fill(149 - w / 2 + 8, y + 5, w - 16, 17, Base(22));
        fill(149 - w / 2 + 14, y + 8, 6, 9, Base(20));
        fill(149 + w / 2 - 20, y + 8, 6, 9, Base(20));
    }
    fill(145, 290, 8, 10, Base(21));
    // Trees along the near hills.
    DataRandom random(SEED + 8);
    for (int i = 0; i < 90; ++i) {
        int x = static_cast<int>(random.Below(SPLASH_WIDTH));
        int y = 400 + static_cast<int>(random.Below(70));
        int r = 3 + static_cast<int>(random.Below(5));
        // No test for a negative row is needed: y starts at 400 and r is at most 7.
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (dx * dx + dy * dy <= r * r && x + dx >= 0 && x + dx < SPLASH_WIDTH && y + dy < SPLASH_HEIGHT) {
                    Colour& p = img[static_cast<size_t>(y + dy) * SPLASH_WIDTH + static_cast<size_t>(x + dx)];
                    // Pixels with a blue of 150 or more stay as they are, even in the middle of a
                    // crown. The rest shade from Base(24) at the top to Base(13) at the foot.
                    if (p.b < 150) p = Mix(Base(24), Base(13), (dy + r) / (2.0 * r));
                }
    }
    // Birds crossing the morning sky.
    for (int i = 0; i < 7; ++i) {
        int bx = 250 + 36 * i + static_cast<int>(random.Below(20));
        int by = 120 + 14 * (i % 3) + static_cast<int>(random.Below(12));
        // d / 2 lifts the wings one row for every two pixels outwards, making a shallow V 11
        // pixels wide.
        for (int d = 0; d < 6; ++d) {
            fill(bx - d, by - d / 2, 1, 1, Base(25));
            fill(bx + d, by - d / 2, 1, 1, Base(25));
        }
    }
    return img;
}

}  // namespace

// The scene quantised to the palette with error diffusion; the nearest colours are looked up
// through a cache of 32 x 32 x 32 cells.
std::vector<uint8_t> BuildSplashPicture()
{
    static const SplashColours palette;
    std::vector<Colour> img = PaintScene();
    // Signed 16-bit cells leave room for -1, meaning not yet looked up, beside the full range of
    // pixel values.
    std::vector<int16_t> cache(32 * 32 * 32, -1);
    std::vector<uint8_t> out(SPLASH_PICTURE_SIZE);
    for (int y = 0; y < SPLASH_HEIGHT; ++y)
        for (int x = 0; x < SPLASH_WIDTH; ++x) {
            Colour& c = img[static_cast<size_t>(y) * SPLASH_WIDTH + static_cast<size_t>(x)];
            // Spread errors can push a channel outside 0 to 255, which would put the cell index
            // outside the cache.
            Colour k{Clamp(c.r, 0, 255), Clamp(c.g, 0, 255), Clamp(c.b, 0, 255)};
            // Five bits a channel: colour (200, 100, 50) gives 25 * 1024 + 12 * 32 + 6 = 25990.
            size_t cell = (static_cast<size_t>(k.r) >> 3) * 1024 + (static_cast<size_t>(k.g) >> 3) * 32 +
                          (static_cast<size_t>(k.b) >> 3);
            if (cache[cell] < 0) {
                // The search uses the cell's centre, here (204, 100, 52), so the answer does not
                // depend on which colour reached the cell first.
                cache[cell] = palette.Nearest({(static_cast<int>(k.r) & ~7) + 4.0, (static_cast<int>(k.g) & ~7) + 4.0,
                                               (static_cast<int>(k.b) & ~7) + 4.0});
            }
            uint8_t v = static_cast<uint8_t>(cache[cell]);
            out[static_cast<size_t>(y) * SPLASH_WIDTH + static_cast<size_t>(x)] = v;
            const Colour& shown = palette.colours[v - 16];
            // Damped, so that the gaps between the ramps do not grow into speckles.
            Colour err{(k.r - shown.r) * 0.7, (k.g - shown.g) * 0.7, (k.b - shown.b) * 0.7};
            auto spread = [&](int dx, int dy, double w) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || nx >= SPLASH_WIDTH || ny >= SPLASH_HEIGHT) return;
                Colour& n = img[static_cast<size_t>(ny) * SPLASH_WIDTH + static_cast<size_t>(nx)];
                n.r += err.r * w;
                n.g += err.g * w;
                n.b += err.b * w;
            };
            // Floyd-Steinberg weights, adding up to 1. All four targets come later in the scan, so
            // no finished pixel changes; shares falling outside the picture are lost.
            spread(1, 0, 7 / 16.0);
            spread(-1, 1, 3 / 16.0);
            spread(0, 1, 5 / 16.0);
            spread(1, 1, 1 / 16.0);
        }
    return out;
}
