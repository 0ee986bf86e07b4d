/*
 * Draws an 800 x 592 land map from fixed outlines, city positions and seeded noise, then encodes
 * it as strips, bit planes and palettes. GenerateStrategyMap first fills a height field and town
 * distances, then stamps river, lake and road masks, and then picks one terrain kind and shade per
 * pixel from them. The three map encoders read that finished map, turning kind and shade into a
 * palette entry or a dithered colour. The ramp table ties MapPixelEntry to BuildSeasonPaletteFile,
 * so pixels and palettes must be rebuilt together when it changes.
 */
#include "datakit/strategy_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "datakit/picture_writer.h"
#include "world/cities.h"

namespace {

// The noise and hash calls here take this value plus an offset. Changing it, or an offset, redraws
// that layer; the same values give the same map again.
constexpr uint32_t SEED = 0x48E5A000u;

struct Vec {
    double x, y;
};

// A segment with a bell-shaped cross-section. halfWidth is the distance, before the width noise,
// at which the added height has dropped to 1/e (about 0.37) of the crest.
struct Ridge {
    Vec a, b;
    double halfWidth, height;
};

// Mountain ranges, each a segment with its width and height.
constexpr Ridge RIDGES[] = {
    {{110, 255}, {330, 262}, 26, 0.58}, {{210, 300}, {330, 335}, 22, 0.50}, {{10, 270}, {160, 275}, 24, 0.56},
    {{165, 300}, {205, 450}, 22, 0.58}, {{10, 300}, {25, 520}, 26, 0.64},   {{60, 460}, {180, 560}, 36, 0.48},
    {{450, 60}, {455, 200}, 18, 0.54},  {{355, 40}, {365, 190}, 18, 0.48},  {{240, 10}, {560, 18}, 22, 0.52},
    {{0, 80}, {140, 60}, 24, 0.58},     {{290, 575}, {620, 555}, 24, 0.50}, {{610, 450}, {650, 570}, 22, 0.50},
    {{480, 345}, {545, 360}, 16, 0.44}, {{770, 20}, {790, 60}, 18, 0.48},   {{650, 420}, {690, 440}, 14, 0.38},
};

// Rivers from source to mouth; the width grows downstream from 2 to the last value.
struct River {
    // Runs downstream: the stamp radius grows with the position in this list, so reversing the
    // points would put the mouth at the source.
    std::vector<Vec> points;
    double mouthWidth;
};

const River RIVERS[] = {
    {{{100, 120},
      {160, 110},
      {230, 62},
      {330, 42},
      {350, 110},
      {345, 200},
      {430, 198},
      {520, 215},
      {560, 196},
      {620, 180},
      {690, 165}},
     4.5},
    {{{10, 300},
      {60, 365},
      {120, 420},
      {180, 432},
      {240, 425},
      {300, 410},
      {350, 395},
      {400, 382},
      {450, 386},
      {500, 380},
      {560, 366},
      {620, 356},
      {700, 360},
      {795, 372}},
     5.0},
    {{{160, 235}, {230, 262}, {290, 285}, {340, 300}, {395, 318}, {425, 352}, {450, 385}}, 3.0},
    {{{430, 300}, {500, 310}, {560, 305}, {620, 300}, {700, 305}, {760, 306}}, 3.0},
    {{{390, 585}, {375, 520}, {390, 470}, {396, 430}, {400, 382}}, 3.0},
    {{{500, 585}, {495, 520}, {520, 480}, {560, 440}, {580, 366}}, 3.0},
    {{{80, 250}, {100, 300}, {90, 340}, {60, 365}}, 2.5},
    {{{700, 0}, {730, 60}, {735, 118}, {720, 150}}, 2.5},
};

// An ellipse with half axes rx and ry. The gulf and the strait below use the same type, but they
// go into the sea depth and not into the water mask.
struct Lake {
    Vec centre;
    double rx, ry;
};
constexpr Lake LAKES[] = {{{582, 418}, 16, 24}, {{386, 432}, 12, 8}, {{700, 412}, 12, 10}};

// The east coast: x of the shore by y, and the gulf in the north-east.
constexpr Vec COAST[] = {{820, 0},   {820, 110}, {790, 140}, {760, 180}, {735, 220}, {730, 260}, {735, 300},
                         {745, 340}, {780, 380}, {780, 420}, {770, 460}, {720, 500}, {660, 540}, {600, 600}};
constexpr Lake GULF = {{700, 160}, 50, 35};
constexpr Lake STRAIT = {{752, 178}, 34, 12};

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Projects p onto the line through a and b and clamps the position to the segment, so beyond an
// end the result is the distance to that end point. A segment of zero length counts as the point
// a, which avoids a division by zero.
double SegmentDistance(Vec p, Vec a, Vec b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2);
    double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Interpolates the shore between the two COAST points around y and roughens it with a coarse and a
// fine noise. For y = 125 the points (820, 110) and (790, 140) give t = 0.5 and x = 805 before the
// noise. COAST needs strictly rising y, since equal neighbours would divide by zero, and must
// reach past the last map row, or rows below it would fall back to the first x.
double CoastX(double y)
{
    double x = COAST[0].x;
    for (size_t i = 0; i + 1 < std::size(COAST); ++i)
        if (y >= COAST[i].y && y <= COAST[i + 1].y) {
            double t = (y - COAST[i].y) / (COAST[i + 1].y - COAST[i].y);
            x = COAST[i].x + (COAST[i + 1].x - COAST[i].x) * t;
        }
    return x + 16 * (ValueNoise(y, 7, 40, SEED + 1) - 0.5) + 6 * (ValueNoise(y, 3, 11, SEED + 2) - 0.5);
}

// How far (in pixels) a point lies inside the sea; negative on land. coastX is CoastX(y).
double SeaDepth(double x, double y, double coastX)
{
    double coast = x - coastX;
    // A shortcut for land far to the west: both ellipses are dozens of pixels away there, so the
    // exact maximum could not change the terrain. The callers' tests start at -3, and the value
    // returned here is below -80.
    if (coast < -80 && std::fabs(x - GULF.centre.x) > 120) return coast;
    double gx = (x - GULF.centre.x) / GULF.rx, gy = (y - GULF.centre.y) / GULF.ry;
    double wobble = 0.15 * (ValueNoise(x, y, 20, SEED + 3) - 0.5);
    // One minus the normalised radius, scaled by the shorter half axis, approximates a depth in
    // pixels. Without the wobble it is 35 at the gulf's centre, 17.5 halfway to the edge and 0 on
    // the edge.
    double gulf = (1.0 + wobble - std::sqrt(gx * gx + gy * gy)) * std::min(GULF.rx, GULF.ry);
    double sx = (x - STRAIT.centre.x) / STRAIT.rx, sy = (y - STRAIT.centre.y) / STRAIT.ry;
    double strait = (1.0 + wobble - std::sqrt(sx * sx + sy * sy)) * STRAIT.ry;
    // The maximum joins the three shapes: a point is at sea as soon as one of them contains it.
    return std::max({coast, gulf, strait});
}

struct Town {
    Vec centre;
    int boxX, boxY;  // the city's main-map position
};

// The entry for a city number is at index number - 1; the road pass relies on this order.
std::vector<Town> Towns()
{
    std::vector<Town> towns;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const CityInfo* info = GetBuiltInCityInfo(city);
        int x = info->mainMapPos[0], y = info->mainMapPos[1];
        towns.push_back({{x + 16.0, y + 8.0}, x, y});
    }
    return towns;
}

// The boxes the cities' castles and hit boxes cover, which rivers, peaks and the sea leave alone.
std::vector<uint8_t> CityBoxes(const std::vector<Town>& towns)
{
    // A box reaches from 18 rows above to 33 rows below the city's position and from 2 columns
    // left to 33 right, clipped to the map. It contains the whole town disc of radius 11, so the
    // sea cannot cut into a town.
    std::vector<uint8_t> mask(static_cast<size_t>(MAP_WIDTH) * MAP_HEIGHT, 0);
    for (const Town& t : towns)
        for (int y = std::max(t.boxY - 18, 0); y < std::min(t.boxY + 34, MAP_HEIGHT); ++y)
            for (int x = std::max(t.boxX - 2, 0); x < std::min(t.boxX + 34, MAP_WIDTH); ++x)
                mask[static_cast<size_t>(y) * MAP_WIDTH + static_cast<size_t>(x)] = 1;
    return mask;
}

// Catmull-Rom points of a polyline with a meander.
std::vector<Vec> SmoothPath(const std::vector<Vec>& pts, uint32_t seed)
{
    // pts must not be empty because its last point is appended at the end. The first and last
    // points stand in for the missing outer neighbours, so the curve still passes through the ends
    // before the meander is added.
    std::vector<Vec> out;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec p0 = pts[i == 0 ? 0 : i - 1], p1 = pts[i], p2 = pts[i + 1], p3 = pts[std::min(i + 2, pts.size() - 1)];
        double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
        // About one point per pixel of straight distance, so that the round stamps overlap into an
        // unbroken river. t stays below 1 because the next segment starts with its end point.
        int steps = std::max(2, static_cast<int>(len));
        for (int s = 0; s < steps; ++s) {
            double t = static_cast<double>(s) / steps, t2 = t * t, t3 = t2 * t;
            Vec p{0.5 * (2 * p1.x + (-p0.x + p2.x) * t + (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x) * t2 +
                         (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) * t3),
                  0.5 * (2 * p1.y + (-p0.y + p2.y) * t + (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y) * t2 +
                         (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) * t3)};
            p.x += 6 * (ValueNoise(p.x, p.y, 30, seed) - 0.5);
            // Reads p.x after the line above has shifted it, so swapping the two lines would
            // change the rivers.
            p.y += 6 * (ValueNoise(p.y, p.x, 30, seed + 9) - 0.5);
            out.push_back(p);
        }
    }
    out.push_back(pts.back());
    return out;
}

// Marks the pixels whose centres lie within radius of (cx, cy) and skips those off the map, so
// paths may run past the edge. With radius 0.8 a centre at (10, 10) marks one pixel, while (10.5,
// 10.5) marks four, each at a squared distance of 0.5 against the limit 0.64.
void Stamp(std::vector<uint8_t>& mask, double cx, double cy, double radius)
{
    int r = static_cast<int>(std::ceil(radius));
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
        for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
            if (x < 0 || y < 0 || x >= MAP_WIDTH || y >= MAP_HEIGHT) continue;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                mask[static_cast<size_t>(y) * MAP_WIDTH + static_cast<size_t>(x)] = 1;
        }
}

// Ramp of each terrain kind in the 213 season colours: first colour, count.
constexpr std::array<std::pair<int, int>, MAP_TERRAIN_KINDS> RAMPS = {{
    {0, 12},
    {12, 16},
    {28, 12},
    {40, 12},
    {52, 32},
    {84, 24},
    {108, 24},
    {132, 24},
    {156, 24},
    {180, 12},
    {192, 12},
    {204, 4},
    {208, 5},
}};

struct Rgb {
    int r, g, b;
};
// The palette builder spreads the steps of a ramp evenly between these two, with both ends
// included.
struct RampColours {
    Rgb dark, light;
};

// Dark and light ends of every ramp, per season (spring, summer, autumn, winter).
constexpr RampColours SEASON_RAMPS[4][MAP_TERRAIN_KINDS] = {
    {{{18, 38, 86}, {30, 58, 118}},
     {{30, 70, 138}, {72, 122, 182}},
     {{48, 98, 168}, {96, 152, 212}},
     {{186, 176, 126}, {232, 220, 170}},
     {{70, 128, 48}, {146, 192, 84}},
     {{104, 160, 56}, {196, 204, 104}},
     {{28, 78, 30}, {72, 122, 52}},
     {{98, 118, 60}, {164, 162, 104}},
     {{88, 80, 70}, {172, 162, 142}},
     {{186, 188, 190}, {244, 244, 248}},
     {{148, 138, 88}, {204, 192, 132}},
     {{136, 106, 68}, {192, 160, 110}},
     {{110, 92, 84}, {226, 214, 192}}},
    {{{16, 34, 80}, {28, 54, 112}},
     {{26, 66, 132}, {66, 118, 178}},
     {{44, 94, 164}, {90, 146, 206}},
     {{196, 180, 122}, {238, 224, 168}},
     {{48, 116, 36}, {112, 170, 62}},
     {{80, 146, 44}, {168, 188, 78}},
     {{18, 66, 20}, {50, 108, 40}},
     {{84, 110, 50}, {150, 156, 92}},
     {{92, 82, 68}, {176, 164, 140}},
     {{168, 168, 168}, {228, 228, 230}},
     {{168, 148, 88}, {214, 192, 122}},
     {{140, 108, 64}, {196, 162, 104}},
     {{112, 94, 84}, {228, 216, 194}}},
    {{{18, 36, 82}, {30, 56, 112}},
     {{28, 66, 130}, {70, 116, 172}},
     {{46, 94, 160}, {92, 146, 200}},
     {{190, 172, 118}, {230, 212, 160}},
     {{132, 124, 58}, {196, 174, 92}},
     {{168, 116, 46}, {232, 204, 100}},
     {{128, 56, 20}, {206, 118, 42}},
     {{136, 106, 58}, {186, 154, 102}},
     {{96, 84, 70}, {178, 164, 140}},
     {{184, 184, 186}, {240, 240, 244}},
     {{170, 146, 86}, {214, 188, 124}},
     {{132, 100, 62}, {188, 152, 100}},
     {{108, 90, 80}, {224, 210, 186}}},
    {{{14, 28, 66}, {36, 66, 106}},
     {{40, 70, 116}, {96, 132, 170}},
     {{146, 176, 206}, {204, 222, 240}},
     {{180, 178, 164}, {226, 226, 218}},
     {{166, 176, 168}, {226, 230, 230}},
     {{176, 176, 170}, {232, 232, 230}},
     {{40, 68, 58}, {104, 124, 112}},
     {{146, 146, 148}, {212, 212, 218}},
     {{126, 126, 138}, {222, 222, 232}},
     {{234, 240, 250}, {255, 255, 255}},
     {{188, 184, 168}, {232, 230, 224}},
     {{118, 98, 80}, {172, 150, 120}},
     {{104, 96, 92}, {230, 226, 220}}},
};

// Two colours of the 16-colour set per kind, dithered by the shade.
constexpr std::array<std::pair<uint8_t, uint8_t>, MAP_TERRAIN_KINDS> COMPACT_COLOURS = {{
    {5, 9},
    {9, 5},
    {9, 13},
    {3, 14},
    {12, 4},
    {4, 7},
    {1, 12},
    {2, 7},
    {2, 6},
    {6, 15},
    {7, 3},
    {2, 11},
    {8, 14},
}};

// Dither thresholds: each value 0..15 occurs once in a 4 x 4 tile, so a shade level lights that
// many pixels of the tile.
constexpr uint8_t BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Row by row, in the same layout as StrategyMap::At. There is no range check, so callers clip or
// clamp x and y first.
size_t Index(int x, int y) { return static_cast<size_t>(y) * MAP_WIDTH + static_cast<size_t>(x); }

}  // namespace

// Works in whole passes because the light of a pixel needs the finished heights around it, and the
// choice of terrain needs the complete river and road masks.
StrategyMap GenerateStrategyMap()
{
    const std::vector<Town> towns = Towns();
    const size_t n = static_cast<size_t>(MAP_WIDTH) * MAP_HEIGHT;
    std::vector<float> height(n);
    std::vector<float> townDistance(n);
    for (int y = 0; y < MAP_HEIGHT; ++y)
        for (int x = 0; x < MAP_WIDTH; ++x) {
            Vec p{static_cast<double>(x), static_cast<double>(y)};
            // With noise in 0..1 the base height is 0.08..0.38, below the 0.52 where hills begin,
            // so it takes a ridge to make high ground.
            double h = 0.08 + 0.30 * FractalNoise(x, y, 96, 5, SEED + 10);
            // Ridged noise breaks each range into peaks and passes.
            double ridged = 1.0 - std::fabs(2.0 * FractalNoise(x, y, 36, 3, SEED + 11) - 1.0);
            double widthNoise = 0.75 + 0.5 * ValueNoise(x, y, 50, SEED + 12);
            for (const Ridge& ridge : RIDGES) {
                // Three scaled half widths is also the cut-off of the distance test below, so this
                // box test saves time without changing the result. Change the two factors
                // together.
                double reach = 3 * ridge.halfWidth * widthNoise;
                if (x < std::min(ridge.a.x, ridge.b.x) - reach || x > std::max(ridge.a.x, ridge.b.x) + reach ||
                    y < std::min(ridge.a.y, ridge.b.y) - reach || y > std::max(ridge.a.y, ridge.b.y) + reach)
                    continue;
                double d = SegmentDistance(p, ridge.a, ridge.b) / (ridge.halfWidth * widthNoise);
                // The ridged noise decides between peak and pass. On the crest of a range of
                // height 0.58 it adds 0.58 * 1.35 = 0.78 at ridged = 1 but 0.58 * 0.45 = 0.26 at
                // 0. On a base of 0.23 that makes 1.01, a peak, or 0.49, which is not even a hill.
                if (d < 3) h += ridge.height * std::exp(-d * d) * (0.45 + 0.9 * ridged);
            }
            // Squared distances are enough to find the nearest town, which leaves a single square
            // root per pixel.
            double nearest2 = 1e18;
            for (const Town& t : towns)
                nearest2 =
                    std::min(nearest2, (x - t.centre.x) * (x - t.centre.x) + (y - t.centre.y) * (y - t.centre.y));
            double nearest = std::sqrt(nearest2);
            // Caps the height near towns: 0.36 up to 18 pixels away, rising to 2.36 at 58. At 26
            // pixels flatten is 0.2 and the cap 0.76, which allows mountains but no peaks; within
            // about 21 pixels even hills are ruled out.
            double flatten = Clamp01((nearest - 18) / 40);
            h = std::min(h, 0.36 + flatten * 2.0);
            height[Index(x, y)] = static_cast<float>(h);
            townDistance[Index(x, y)] = static_cast<float>(nearest);
        }

    std::vector<uint8_t> water(n, 0);
    for (size_t r = 0; r < std::size(RIVERS); ++r) {
        std::vector<Vec> path = SmoothPath(RIVERS[r].points, SEED + 20 + static_cast<uint32_t>(r));
        for (size_t i = 0; i < path.size(); ++i) {
            double t = static_cast<double>(i) / static_cast<double>(path.size());
            // t runs from 0 to just under 1, so a mouthWidth of 4.5 takes the radius from 0.8 to
            // about 3.05.
            Stamp(water, path[i].x, path[i].y, 0.8 + t * RIVERS[r].mouthWidth / 2);
        }
    }
    for (const Lake& lake : LAKES)
        for (int y = 0; y < MAP_HEIGHT; ++y)
            for (int x = 0; x < MAP_WIDTH; ++x) {
                double dx = (x - lake.centre.x) / lake.rx, dy = (y - lake.centre.y) / lake.ry;
                // The noise shifts the edge of the ellipse in and out so that the lake does not
                // look like a plain oval.
                if (dx * dx + dy * dy + 0.3 * (ValueNoise(x, y, 8, SEED + 30) - 0.5) < 1) water[Index(x, y)] = 1;
            }

    std::vector<uint8_t> road(n, 0);
    for (u32 a = 1; a <= MAX_CITIES; ++a)
        for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
            u32 b = GetBuiltInCityInfo(a)->neighbours[i];
            // 255 marks an unused slot. Skipping b <= a draws a link that both cities list just
            // once, from the list of the lower-numbered one.
            if (b == 255 || b <= a) continue;
            Vec from = towns[a - 1].centre, to = towns[b - 1].centre;
            double len = std::hypot(to.x - from.x, to.y - from.y);
            int steps = static_cast<int>(len);
            for (int s = 0; s <= steps; ++s) {
                // The guards here and in the two lines for px and py keep the divisions valid if
                // two towns are less than a pixel apart.
                double t = static_cast<double>(s) / std::max(steps, 1);
                // The sine is 0 at the start and practically 0 at the end, so the road meets both
                // town centres however it bends between them. The bend is applied at right angles
                // to the straight line.
                double bend = std::sin(t * 3.14159265) * 14 * (ValueNoise(a * 31.0 + b, t * 4, 1, SEED + 40) - 0.5);
                double px = from.x + (to.x - from.x) * t - (to.y - from.y) / std::max(len, 1.0) * bend;
                double py = from.y + (to.y - from.y) * t + (to.x - from.x) / std::max(len, 1.0) * bend;
                Stamp(road, px, py, 1.0);
            }
        }

    const std::vector<uint8_t> cityBoxes = CityBoxes(towns);
    StrategyMap map;
    map.terrain.assign(n, MapTerrain::PLAIN);
    map.shade.assign(n, 128);
    // Clamps to the border, so the slope at the map's edge is measured over a shorter distance and
    // not read from outside the field.
    auto heightAt = [&](int x, int y) {
        x = std::clamp(x, 0, MAP_WIDTH - 1);
        y = std::clamp(y, 0, MAP_HEIGHT - 1);
        return static_cast<double>(height[Index(x, y)]);
    };
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        // The shore depends on y alone, so one value serves the whole row.
        const double coastX = CoastX(y);
        for (int x = 0; x < MAP_WIDTH; ++x) {
            size_t i = Index(x, y);
            // Guards the sea and shore branches below; the later branches go by town distance,
            // masks and height.
            bool protectedBox = cityBoxes[i] != 0;
            double h = height[i];
            // Flat ground gets 0.5. Ground falling towards the lower right is brighter and ground
            // rising that way darker: a drop of 0.05 across the four-pixel diagonal gives 0.75.
            double light = 0.5 + 5.0 * (heightAt(x - 2, y - 2) - heightAt(x + 2, y + 2));
            double grain = ValueNoise(x, y, 3, SEED + 50) - 0.5;
            double broad = FractalNoise(x, y, 48, 3, SEED + 51) - 0.5;
            double depth = SeaDepth(x, y, coastX);
            MapTerrain kind;
            double shade = Clamp01(light + 0.15 * grain + 0.5 * broad);
            // The first matching branch wins, so the order is the drawing priority: towns cover
            // rivers, rivers cut roads, and roads cross mountains. The height tests must run from
            // high to low, or the hills test would also take the peaks.
            if (depth > 0 && !protectedBox) {
                kind = depth > 22 ? MapTerrain::DEEP_SEA : MapTerrain::SEA;
                // Shallow water is bright and darkens with depth: apart from the grain, 1.0 at the
                // shore and 0.63 at a depth of 22.
                shade = Clamp01(1.0 - depth / 60 + 0.3 * grain);
            } else if (depth > -3 && !protectedBox) {
                kind = MapTerrain::SHORE;
            } else if (townDistance[i] < 11) {
                kind = MapTerrain::TOWN;
                // The outer ring, from 9 to 11 pixels, is darker by 0.5 before clamping, which
                // gives the town a visible rim.
                shade = Clamp01(0.4 + 0.8 * grain + (townDistance[i] < 9 ? 0.2 : -0.3));
            } else if (water[i]) {
                kind = MapTerrain::WATER;
                shade = Clamp01(0.5 + 0.6 * grain);
            } else if (road[i]) {
                kind = MapTerrain::ROAD;
            } else if (h > 0.92) {
                kind = MapTerrain::PEAK;
                shade = Clamp01(light + 0.2 * grain);
            } else if (h > 0.66) {
                kind = MapTerrain::MOUNTAIN;
                shade = Clamp01(light + 0.2 * grain + (h - 0.66) * 1.2);
            } else if (h > 0.52) {
                kind = MapTerrain::HILLS;
                shade = Clamp01(light + 0.2 * grain);
            } else {
                // Grows towards the upper left corner. Without the noise, the steppe's limit of
                // 0.35 is the line x / 260 + y / 170 = 1.1: the point (130, 85) gives 0.45 and is
                // steppe, while (260, 170) gives 0.
                double dry = Clamp01((260.0 - x) / 260.0 + (170.0 - y) / 170.0 - 0.55) +
                             0.3 * (ValueNoise(x, y, 40, SEED + 60) - 0.5);
                double moisture = FractalNoise(x, y, 60, 3, SEED + 61);
                if (dry > 0.35) {
                    kind = MapTerrain::STEPPE;
                } else if (townDistance[i] < 26 + 22 * ValueNoise(x, y, 16, SEED + 62)) {
                    kind = MapTerrain::FARMLAND;
                    int row = y / 6;
                    // Fields are 10 x 6 pixels and each row is shifted by 5 against the one above,
                    // like bricks. The hash gives a whole field one of three tones. Light moves
                    // the shade only within its tone, 0.10..0.23, 0.43..0.57 or 0.77..0.90, so
                    // neighbouring tones stay distinct.
                    uint32_t patch = HashCoords((x + row * 5) / 10, row, SEED + 63) % 3;
                    shade = (patch + 0.3 + 0.4 * Clamp01(light)) / 3.0;
                } else if (moisture > 0.58) {
                    kind = MapTerrain::FOREST;
                    shade = Clamp01(light + 0.5 * (ValueNoise(x, y, 2, SEED + 64) - 0.5));
                } else {
                    kind = MapTerrain::PLAIN;
                }
            }
            map.terrain[i] = kind;
            // Each branch leaves shade within 0..1, so the rounded value fits a byte. A new branch
            // must clamp too.
            map.shade[i] = static_cast<uint8_t>(std::lround(shade * 255));
        }
    }
    // A few houses in every town, so that an unowned city still shows on the map.
    for (const Town& t : towns)
        for (int k = 0; k < 6; ++k) {
            // The layout depends on boxX and k, so towns with the same boxX get the same one. A
            // house is 4 x 3 pixels and stays within 7 columns and 5 rows of the centre, inside
            // the town disc. This pass must follow the terrain loop, which would overwrite it.
            uint32_t h = HashCoords(t.boxX, k, SEED + 70);
            int hx = static_cast<int>(t.centre.x) - 7 + static_cast<int>(h % 12);
            int hy = static_cast<int>(t.centre.y) - 5 + static_cast<int>((h >> 8) % 9);
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    if (hx + dx < 0 || hy + dy < 0 || hx + dx >= MAP_WIDTH || hy + dy >= MAP_HEIGHT) continue;
                    size_t i = Index(hx + dx, hy + dy);
                    map.terrain[i] = MapTerrain::TOWN;
                    // A dark top row over two light ones; in the town's ramp of five these are the
                    // first and the last step.
                    map.shade[i] = dy == 0 ? 40 : 230;
                }
        }
    return map;
}

// shade is at most 255, so step stays below count and cannot run into the next ramp. PLAIN with
// shade 128 gives 32 + 52 + 128 * 32 / 256 = 100.
uint8_t MapPixelEntry(MapTerrain terrain, uint8_t shade)
{
    auto [first, count] = RAMPS[static_cast<size_t>(terrain)];
    int step = shade * count / 256;
    return static_cast<uint8_t>(MAP_PALETTE_FIRST_ENTRY + first + step);
}

uint8_t MapPixelColour(MapTerrain terrain, uint8_t shade, int x, int y)
{
    auto [dark, light] = COMPACT_COLOURS[static_cast<size_t>(terrain)];
    // Shade 128 is level 8, which exceeds the thresholds 0..7 and lights half of the tile. Level 0
    // lights nothing, and level 15 still leaves one pixel in sixteen dark.
    return shade / 16 > BAYER4[y & 3][x & 3] ? light : dark;
}

// Writes one strip of 16 columns after the other, each from top to bottom. The pixel (20, 3) lies
// in strip 1 at byte 9472 + 3 * 16 + 4 = 9524.
std::vector<uint8_t> EncodeMap256File(const StrategyMap& map)
{
    std::vector<uint8_t> out;
    out.reserve(MAP256_FILE_SIZE);
    for (int s = 0; s < MAP_STRIPS; ++s)
        for (int y = 0; y < MAP_HEIGHT; ++y)
            for (int x = s * MAP_STRIP_WIDTH; x < (s + 1) * MAP_STRIP_WIDTH; ++x)
                out.push_back(MapPixelEntry(map.At(x, y), map.shade[Index(x, y)]));
    return out;
}

// Each strip: four bit planes of 592 rows of 2 bytes, one plane after the other.
std::vector<uint8_t> EncodeMainMapFile(const StrategyMap& map)
{
    // Must start as zeros, because the loop below only sets bits. The leftmost pixel of a byte is
    // its highest bit. Colour 12 at (20, 3) sets mask 0x08 in planes 2 and 3 of strip 1, at bytes
    // 4736 + 2 * 1184 + 6 = 7110 and 8294.
    std::vector<uint8_t> out(MAIN_MAP_FILE_SIZE, 0);
    constexpr size_t PLANE_BYTES = MAP_HEIGHT * 2;
    for (int s = 0; s < MAP_STRIPS; ++s)
        for (int y = 0; y < MAP_HEIGHT; ++y)
            for (int dx = 0; dx < MAP_STRIP_WIDTH; ++dx) {
                int x = s * MAP_STRIP_WIDTH + dx;
                uint8_t c = MapPixelColour(map.At(x, y), map.shade[Index(x, y)], x, y);
                for (int p = 0; p < 4; ++p)
                    if ((c >> p) & 1)
                        out[static_cast<size_t>(s) * 4 * PLANE_BYTES + static_cast<size_t>(p) * PLANE_BYTES +
                            static_cast<size_t>(y) * 2 + static_cast<size_t>(dx / 8)] |=
                            static_cast<uint8_t>(0x80 >> (dx & 7));
            }
    return out;
}

// The overview map shows the same land, bent so that each city's overview marker lands on the
// city: an affine fit from overview to main-map positions plus the inverse-distance-weighted
// remainder of every city.
std::vector<uint8_t> EncodeOverviewMapFile(const StrategyMap& map)
{
    std::vector<Vec> from, to;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const CityInfo* info = GetBuiltInCityInfo(city);
        from.push_back({info->overviewPos[0] + 12.0, info->overviewPos[1] + 10.0});
        // The same centre offset as in Towns(); if they differ, the overview no longer matches the
        // drawn towns.
        to.push_back({info->mainMapPos[0] + 16.0, info->mainMapPos[1] + 8.0});
    }
    // Least squares for x' = a x + b y + c (and likewise y').
    double s[3][3] = {}, tx[3] = {}, ty[3] = {};
    for (size_t i = 0; i < from.size(); ++i) {
        double v[3] = {from[i].x, from[i].y, 1};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) s[r][c] += v[r] * v[c];
            tx[r] += v[r] * to[i].x;
            ty[r] += v[r] * to[i].y;
        }
    }
    // Gauss-Jordan elimination with row pivoting on a copy, so that s can serve both right-hand
    // sides. The overview positions must not all lie on one line, or a pivot becomes zero and the
    // division fails.
    auto solve = [&](const double(&m)[3][3], const double(&rhs)[3], double(&out)[3]) {
        double a[3][4];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
            a[r][3] = rhs[r];
        }
        for (int c = 0; c < 3; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 3; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
            for (int k = 0; k < 4; ++k) std::swap(a[c][k], a[pivot][k]);
            for (int r = 0; r < 3; ++r) {
                if (r == c) continue;
                double f = a[r][c] / a[c][c];
                for (int k = 0; k < 4; ++k) a[r][k] -= f * a[c][k];
            }
        }
        for (int r = 0; r < 3; ++r) out[r] = a[r][3] / a[r][r];
    };
    double ax[3], ay[3];
    solve(s, tx, ax);
    solve(s, ty, ay);
    // What the affine fit misses at each city, in main-map pixels; the loop below blends these
    // errors back in.
    std::vector<Vec> rest;
    for (size_t i = 0; i < from.size(); ++i)
        rest.push_back({to[i].x - (ax[0] * from[i].x + ax[1] * from[i].y + ax[2]),
                        to[i].y - (ay[0] * from[i].x + ay[1] * from[i].y + ay[2])});
    Raster picture(OVERVIEW_MAP_SIZE, OVERVIEW_MAP_SIZE);
    for (int y = 0; y < OVERVIEW_MAP_SIZE; ++y)
        for (int x = 0; x < OVERVIEW_MAP_SIZE; ++x) {
            double wsum = 0, rx = 0, ry = 0;
            for (size_t i = 0; i < from.size(); ++i) {
                // The 25 prevents a division by zero on a marker and lets its city dominate there
                // without being alone. Against a city 20 pixels away the weights are 1 / 625 and 1
                // / 180625, a ratio of 289, so markers land close to their city but not exactly on
                // it.
                double d2 = (x - from[i].x) * (x - from[i].x) + (y - from[i].y) * (y - from[i].y) + 25;
                double w = 1 / (d2 * d2);
                wsum += w;
                rx += w * rest[i].x;
                ry += w * rest[i].y;
            }
            int mx = static_cast<int>(std::lround(ax[0] * x + ax[1] * y + ax[2] + rx / wsum));
            int my = static_cast<int>(std::lround(ay[0] * x + ay[1] * y + ay[2] + ry / wsum));
            // The bent position can fall outside the main map, where the nearest border pixel is
            // used.
            mx = std::clamp(mx, 0, MAP_WIDTH - 1);
            my = std::clamp(my, 0, MAP_HEIGHT - 1);
            MapTerrain kind = map.At(mx, my);
            uint8_t shade = map.shade[Index(mx, my)];
            // Towns and roads are drawn as plain but keep their shade. The dither below takes
            // overview coordinates, since the bent main-map ones would break up its pattern.
            if (kind == MapTerrain::TOWN || kind == MapTerrain::ROAD) kind = MapTerrain::PLAIN;
            picture.Set(x, y, MapPixelColour(kind, shade, x, y));
        }
    return EncodePlanarImage(picture.Pixels(), OVERVIEW_MAP_SIZE, OVERVIEW_MAP_SIZE, 4);
}

// The ramps cover the 213 colours without gap or overlap, so no entry keeps its initial black by
// accident. Dividing by count - 1 reaches both ends: the spring town ramp has red values 110, 139,
// 168, 197 and 226.
std::vector<uint8_t> BuildSeasonPaletteFile()
{
    std::vector<uint8_t> out;
    out.reserve(SEASON_PALETTE_FILE_SIZE);
    for (int season = 0; season < 4; ++season) {
        std::array<Rgb, MAP_PALETTE_COLOURS> colours{};
        for (int kind = 0; kind < MAP_TERRAIN_KINDS; ++kind) {
            auto [first, count] = RAMPS[static_cast<size_t>(kind)];
            const RampColours& ramp = SEASON_RAMPS[season][kind];
            for (int i = 0; i < count; ++i) {
                double t = count == 1 ? 0 : static_cast<double>(i) / (count - 1);
                colours[static_cast<size_t>(first + i)] = {
                    static_cast<int>(std::lround(ramp.dark.r + (ramp.light.r - ramp.dark.r) * t)),
                    static_cast<int>(std::lround(ramp.dark.g + (ramp.light.g - ramp.dark.g) * t)),
                    static_cast<int>(std::lround(ramp.dark.b + (ramp.light.b - ramp.dark.b) * t))};
            }
        }
        for (const Rgb& c : colours) {
            // The file stores blue, red, green, not the order of the struct.
            out.push_back(static_cast<uint8_t>(c.b));
            out.push_back(static_cast<uint8_t>(c.r));
            out.push_back(static_cast<uint8_t>(c.g));
        }
    }
    return out;
}
