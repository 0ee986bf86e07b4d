/*
 * Computes two pictures: a landscape and a closing title card. The landscape is painted in
 * floating-point RGB on a shared Scene, from the farthest layer to the nearest, each painter
 * overwriting what lies beneath it, and is then dithered to a six-level colour cube. The title
 * card is drawn directly in entries of its own 16-colour table, with glyphs rasterised from brush
 * strokes, then encoded and padded to a fixed length. Random detail comes from fixed seeds.
 */
#include "datakit/ending_pictures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "datakit/picture_writer.h"
#include "datakit/raster.h"

namespace {

// ---- Shared helpers ---------------------------------------------------------------------------

struct Colour {
    // Channels run from 0 to 255 but stay fractional, so repeated blending loses nothing before
    // the final dithering.
    double r, g, b;
};

// t = 0 gives a and t = 1 gives b. t is not clamped, so a value outside 0..1 would run past the
// two colours.
Colour Mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

double SmoothStep(double lo, double hi, double v)
{
    double t = Clamp01((v - lo) / (hi - lo));
    return t * t * (3 - 2 * t);
}

struct Pt {
    double x, y;
};

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is measured to that end point. That is what rounds the ends of brush strokes. A
// segment of zero length counts as a point.
double SegmentDistance(Pt p, Pt a, Pt b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// ---- The unification scene --------------------------------------------------------------------

constexpr uint32_t SCENE_SEED = 0xE4D0C17Au;
constexpr int W = ENDING_PICTURE_WIDTH;
constexpr int H = ENDING_PICTURE_HEIGHT;
constexpr double HORIZON = 262;
constexpr double SUN_X = 176, SUN_Y = 238, SUN_R = 46;
constexpr double WALL_TOP = 262, WALL_BOTTOM = 318;
constexpr double WALL_LEFT = 40, WALL_RIGHT = 600;
// POLE_X is also the centre of the gate, the gate tower, the road and the army, so changing it
// moves them all. It lies midway between WALL_LEFT and WALL_RIGHT.
constexpr double POLE_X = 320, POLE_TOP = 34;

// A row-by-row canvas of unrounded colours. Its drawing methods replace pixels and do not blend; a
// painter that wants a mix computes it first.
class Scene {
public:
    Scene() : img_(static_cast<size_t>(W) * H) {}
    // Does no bounds check: callers loop inside the canvas or test with Inside first, as Put does.
    Colour& At(int x, int y) { return img_[static_cast<size_t>(y) * W + static_cast<size_t>(x)]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
    void Put(int x, int y, Colour c)
    {
        if (Inside(x, y)) At(x, y) = c;
    }
    // Fills pixels whose coordinates satisfy x0 <= x < x1 and y0 <= y < y1, clipped to the canvas:
    // 10.2 to 13 covers 11 and 12. Rectangles that share an edge therefore neither overlap nor
    // leave a gap, even at fractional positions. An empty or reversed range draws nothing.
    void Rect(double x0, double y0, double x1, double y1, Colour c)
    {
        for (int y = std::max(0, int(std::ceil(y0))); y < std::min(H, int(std::ceil(y1))); ++y)
            for (int x = std::max(0, int(std::ceil(x0))); x < std::min(W, int(std::ceil(x1))); ++x) At(x, y) = c;
    }
    // A band from y0 to y1 whose left and right edges move linearly between the given x ranges.
    void Trapezoid(double y0, double y1, double topL, double topR, double botL, double botR, Colour c)
    {
        for (int y = std::max(0, int(std::ceil(y0))); y < std::min(H, int(std::ceil(y1))); ++y) {
            // The lower bound of 1 on the divisor keeps a band of no height from dividing by zero.
            double t = (y - y0) / std::max(1.0, y1 - y0);
            double l = topL + (botL - topL) * t, r = topR + (botR - topR) * t;
            for (int x = std::max(0, int(std::ceil(l))); x < std::min(W, int(std::ceil(r))); ++x) At(x, y) = c;
        }
    }
    const std::vector<Colour>& Pixels() const { return img_; }

private:
    std::vector<Colour> img_;
};

// Six stops from the zenith to the horizon. The last one also colours the sun's rays, and the
// fifth is the warm haze on the hills and the roof tiles.
const Colour SKY_STOPS[] = {{28, 30, 86},   {70, 52, 120},   {150, 84, 120},
                            {226, 126, 84}, {252, 186, 104}, {255, 226, 160}};
const Colour SUN = {255, 246, 206};
const Colour HILLS = {112, 78, 104};
const Colour ROOFS_FAR = {86, 60, 84};
const Colour WALL = {104, 78, 74};
const Colour WALL_DARK = {70, 52, 56};
const Colour WALL_RIM = {236, 168, 96};
const Colour GATE_DARK = {30, 22, 30};
const Colour TOWER_BODY = {150, 54, 44};
const Colour TOWER_ROOF = {52, 40, 58};
const Colour BANNER_RED = {214, 34, 30};
const Colour BANNER_GOLD = {246, 204, 64};
const Colour FIELD_NEAR = {96, 112, 40};
const Colour FIELD_FAR = {150, 136, 70};
const Colour ROAD = {196, 160, 108};
const Colour SOLDIER = {40, 30, 34};

void PaintSky(Scene& s)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // t runs from 0 to 5 across the five gaps between stops. Row 131 gives 2.5, halfway
            // between stops 2 and 3. From the horizon down t is 5, and limiting i to 4 keeps i + 1
            // inside the table.
            double t = Clamp01(y / HORIZON) * 5;
            int i = std::min(int(t), 4);
            Colour c = Mix(SKY_STOPS[i], SKY_STOPS[i + 1], t - i);
            // Rays fanning out from the sun, and its glow.
            double angle = std::atan2(y - SUN_Y, x - SUN_X);
            double dist = std::hypot(x - SUN_X, y - SUN_Y);
            // The cosine peaks 18 times in a full circle, so the rays stand 20 degrees apart. The
            // next line fades them out between 60 and 500 pixels from the sun.
            double ray = 0.5 + 0.5 * std::cos(angle * 18);
            c = Mix(c, SKY_STOPS[5], 0.22 * ray * SmoothStep(500, 60, dist));
            c = Mix(c, SUN, 0.7 * std::exp(-dist / 70));
            // Thin clouds lit from below.
            double band = std::sin(y * 0.21 + 3 * FractalNoise(x, y, 90, 3, SCENE_SEED));
            // The factors multiply, so a cloud needs all of them: the crest of a noise-bent sine
            // band, a row between 40 and 230 (full strength from 90 to 150), and a noise value
            // that varies by column alone and breaks the bands up sideways.
            double cloud = SmoothStep(0.75, 0.98, band) * SmoothStep(40, 90, y) * SmoothStep(230, 150, y) *
                           FractalNoise(x, 0, 120, 2, SCENE_SEED + 1);
            c = Mix(c, Colour{255, 178, 150}, 0.8 * cloud);
            // The disc is set last so that no ray or cloud crosses it.
            if (dist < SUN_R) c = SUN;
            s.At(x, y) = c;
        }
}

void PaintLand(Scene& s)
{
    for (int x = 0; x < W; ++x) {
        // The noise is sampled along a single row, which gives one ridge height per column. The
        // fill then runs to the bottom edge, so ground also shows beside the wall; the later
        // layers cover the rest.
        double hill = 246 - 26 * FractalNoise(x, 0, 160, 3, SCENE_SEED + 2);
        for (int y = int(hill); y < H; ++y)
            s.At(x, y) = Mix(HILLS, SKY_STOPS[4], 0.25 * SmoothStep(hill + 20, hill, y));
    }
    // Roofs of the city behind the wall.
    DataRandom random(SCENE_SEED + 3);
    // Each roof draws three numbers in a fixed order from one generator. Adding, removing or
    // reordering a draw changes that roof and the ones after it.
    for (int i = 0; i < 26; ++i) {
        double cx = WALL_LEFT + 20 + random.Below(int(WALL_RIGHT - WALL_LEFT - 40));
        double half = 14 + random.Below(16);
        double top = WALL_TOP - 10 - random.Below(14);
        s.Trapezoid(top, top + 5, cx - half * 0.6, cx + half * 0.6, cx - half, cx + half, ROOFS_FAR);
        s.Rect(cx - half * 0.8, top + 5, cx + half * 0.8, WALL_TOP, Mix(ROOFS_FAR, HILLS, 0.5));
    }
    // Fields down to the near edge, in rows that widen with nearness, and the road to the gate.
    for (int y = int(WALL_BOTTOM); y < H; ++y) {
        // t is the nearness: 0 at the foot of the wall and close to 1 at the bottom edge. It
        // drives the field colour, the row spacing and the road width.
        double t = (y - WALL_BOTTOM) / (H - WALL_BOTTOM);
        // The exponent below 1 makes the phase advance fastest near the wall and slower towards
        // the viewer, so the furrows look narrow far away and broad close up.
        double rows = std::sin(std::pow(t + 0.05, 0.6) * 60);
        for (int x = 0; x < W; ++x) {
            Colour c = Mix(FIELD_FAR, FIELD_NEAR, t);
            c = Mix(c, Colour{60, 76, 30}, 0.25 * SmoothStep(0.3, 1, rows));
            c = Mix(c, Colour{255, 200, 120}, 0.18 * (1 - t));
            // The road starts 26 pixels either side of its middle, exactly the half width of the
            // gate, and widens by 120. PaintArmy repeats this formula to keep the ranks off the
            // road, so the two must change together.
            double half = 26 + 120 * t;
            double d = std::fabs(x - POLE_X);
            if (d < half) c = Mix(ROAD, Colour{230, 190, 130}, 0.4 * (1 - d / half) * (1 - t));
            s.At(x, y) = c;
        }
    }
}

// Merlons are 10 wide with gaps of 8, and one that would pass x1 is left out. A corner tower 48
// wide gets three, at offsets 0, 18 and 36.
void Battlements(Scene& s, double x0, double x1, double top, Colour c)
{
    for (double x = x0; x + 10 <= x1; x += 18) s.Rect(x, top - 8, x + 10, top, c);
}

void PaintWall(Scene& s)
{
    for (int y = int(WALL_TOP); y < int(WALL_BOTTOM); ++y)
        for (int x = int(WALL_LEFT); x < int(WALL_RIGHT); ++x) {
            // Courses of stone: a mortar line every 8 rows, joints staggered row by row.
            int course = (y - int(WALL_TOP)) / 8;
            // Joints are 24 pixels apart and move 11 to the left with each course: course 0 has
            // them at x = 48 and 72, course 1 at 61 and 85.
            bool mortar = (y - int(WALL_TOP)) % 8 == 7 || (x + course * 11) % 24 == 0;
            Colour c = Mix(WALL, WALL_DARK, (y - WALL_TOP) / (WALL_BOTTOM - WALL_TOP));
            if (mortar) c = Mix(c, WALL_DARK, 0.6);
            s.At(x, y) = c;
        }
    Battlements(s, WALL_LEFT, WALL_RIGHT, WALL_TOP, WALL);
    s.Rect(WALL_LEFT, WALL_TOP, WALL_RIGHT, WALL_TOP + 2, WALL_RIM);
    // Corner towers with their own pennants.
    for (double cx : {WALL_LEFT + 22, WALL_RIGHT - 22}) {
        // The towers are painted over the finished wall and its rim. They are 48 wide and centred
        // 22 pixels in from the ends, so each juts out 2 pixels beyond the wall.
        s.Rect(cx - 24, WALL_TOP - 26, cx + 24, WALL_BOTTOM, WALL);
        Battlements(s, cx - 24, cx + 24, WALL_TOP - 26, WALL);
        s.Rect(cx - 24, WALL_TOP - 26, cx + 24, WALL_TOP - 24, WALL_RIM);
        s.Rect(cx - 1, WALL_TOP - 80, cx + 1, WALL_TOP - 34, SOLDIER);
        for (int y = int(WALL_TOP - 80); y < int(WALL_TOP - 62); ++y) {
            // The pennant narrows from 30 pixels on its first row to 8.75 on the eighteenth, which
            // leaves a blunt tip.
            double len = 30 * (1 - (y - (WALL_TOP - 80)) / 24.0);
            double wave = 2 * std::sin((y - WALL_TOP) * 0.4);
            s.Rect(cx + 1, y + wave * 0.3, cx + 1 + len, y + 1, BANNER_GOLD);
        }
    }
    // The gate.
    s.Rect(POLE_X - 26, WALL_TOP + 18, POLE_X + 26, WALL_BOTTOM, GATE_DARK);
    for (int y = int(WALL_TOP + 4); y < int(WALL_TOP + 18); ++y) {
        // Half an ellipse, 14 rows high, closes the gate at the top. The width is 0 on the first
        // row and nearly 26 on the last, where it meets the rectangle below. The max keeps
        // rounding from putting a negative number under the root.
        double half = 26 * std::sqrt(std::max(0.0, 1 - std::pow((WALL_TOP + 18 - y) / 14.0, 2)));
        s.Rect(POLE_X - half, y, POLE_X + half, y + 1, GATE_DARK);
    }
}

// A curved roof: eaves that lift at both ends.
void Roof(Scene& s, double cx, double y, double half, double depth)
{
    for (int x = int(cx - half); x <= int(cx + half); ++x) {
        // u runs from -1 at the left eave through 0 at the ridge to 1 at the right eave.
        double u = (x - cx) / half;
        double lift = 7 * std::pow(std::fabs(u), 3);
        // The cube keeps the lift small until close to the ends, where it reaches 7 pixels, while
        // the thickness falls to 45 percent of depth. With depth 14 the middle spans y - 14 to y,
        // and the ends about y - 13.3 to y - 7.
        double top = y - depth * (1 - std::fabs(u) * 0.55) - lift;
        double bottom = y - lift;
        for (int yy = int(top); yy <= int(bottom); ++yy) {
            bool tile = (x % 6) == 0;
            Colour c = tile ? Mix(TOWER_ROOF, SKY_STOPS[4], 0.2) : TOWER_ROOF;
            // The lit edge is chosen after the tile colour, so the top row stays unbroken by the
            // tile lines.
            if (yy == int(top)) c = WALL_RIM;
            s.Put(x, yy, c);
        }
    }
}

// Builds upwards from a plinth that overlaps the top of the wall, so PaintWall has to run first.
// Each roof follows the storey beneath it and lies over that storey's upper edge.
void PaintGateTower(Scene& s)
{
    const double base = WALL_TOP - 8;
    s.Rect(POLE_X - 64, base - 6, POLE_X + 64, base + 2, WALL_DARK);
    s.Rect(POLE_X - 52, base - 32, POLE_X + 52, base - 6, TOWER_BODY);
    for (double x = POLE_X - 48; x <= POLE_X + 48; x += 16)
        s.Rect(x - 2, base - 32, x + 2, base - 6, Mix(TOWER_BODY, GATE_DARK, 0.5));
    Roof(s, POLE_X, base - 30, 76, 14);
    s.Rect(POLE_X - 38, base - 62, POLE_X + 38, base - 44, TOWER_BODY);
    for (double x = POLE_X - 32; x <= POLE_X + 32; x += 16)
        s.Rect(x - 2, base - 62, x + 2, base - 44, Mix(TOWER_BODY, GATE_DARK, 0.5));
    Roof(s, POLE_X, base - 60, 56, 13);
}

// The great banner on its pole above the gate tower, waving to the right.
void PaintBanner(Scene& s)
{
    // The pole stops at row 182, where it meets the ridge of the upper roof.
    s.Rect(POLE_X - 2, POLE_TOP, POLE_X + 2, WALL_TOP - 80, Colour{58, 38, 30});
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (dx * dx + dy * dy <= 16) s.Put(int(POLE_X) + dx, int(POLE_TOP) + dy, BANNER_GOLD);
    const double left = POLE_X + 2, right = POLE_X + 170, top = POLE_TOP + 6, height = 92;
    const double emblemX = left + 78;
    for (int x = int(left); x < int(right); ++x) {
        double u = (x - left) / (right - left);
        // The factor u holds the cloth still at the pole and lets the wave grow to as much as 7
        // pixels towards the free end. The shade below uses the same phase, so light and dark
        // follow the folds.
        double wave = 7 * u * std::sin(u * 7.5);
        double shade = 0.5 + 0.5 * std::cos(u * 7.5);
        // The cloth also narrows by up to 12 percent along its length: 92 rows at the pole, about
        // 81 at the far end.
        double y0 = top + wave, y1 = top + height * (1 - 0.12 * u) + wave;
        for (int y = int(y0); y < int(y1); ++y) {
            double v = (y - y0) / (y1 - y0);
            bool border = v < 0.08 || v > 0.92 || x > right - 8;
            Colour c = border ? BANNER_GOLD : BANNER_RED;
            // The emblem: a golden ring around a golden disc.
            double ey = top + height * 0.47 +
                        7 * ((emblemX - left) / (right - left)) * std::sin((emblemX - left) / (right - left) * 7.5);
            // ey takes the wave at the emblem's own middle column, not at column x. The disc and
            // ring thus move with the cloth as a whole and stay round instead of being sheared.
            double d = std::hypot(x - emblemX, y - ey);
            if (d < 16 || (d > 22 && d < 27)) c = BANNER_GOLD;
            // Shading comes after the emblem and border colours, so folds darken them as well. It
            // is nil at the pole, because of u, and at most 38.5 percent (0.7 * 0.55) near the
            // free end.
            s.Put(x, y, Mix(c, Mix(c, Colour{0, 0, 0}, 0.55), 0.7 * (1 - shade) * u));
        }
    }
    // Tassels at the fly end.
    for (int i = 0; i < 4; ++i) {
        // 7 * sin(7.5) is the banner's wave at u = 1, so the tassels follow the height of the edge
        // they hang from.
        double y = top + 12 + i * 22 + 7 * std::sin(7.5);
        s.Rect(right - 1, y, right + 7, y + 3, BANNER_GOLD);
    }
}

// Ranks of soldiers with spears on both sides of the road.
void PaintArmy(Scene& s)
{
    // Ranks go from the wall towards the viewer, so a nearer one overlaps the one behind it.
    for (int rank = 0; rank < 6; ++rank) {
        double y = WALL_BOTTOM + 14 + rank * 13;
        double t = (y - WALL_BOTTOM) / (H - WALL_BOTTOM);
        double size = 0.6 + 0.8 * t;
        // The road's half width at this row, as in PaintLand, plus 10 pixels of clearance. Spacing
        // and figures both scale with size, and Rect clips anyone who falls outside the picture.
        double roadHalf = 26 + 120 * t + 10;
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 12; ++i) {
                double x = POLE_X + side * (roadHalf + i * 10 * size);
                s.Rect(x - 2 * size, y - 7 * size, x + 2 * size, y, SOLDIER);
                s.Rect(x - 1.5 * size, y - 10 * size, x + 1.5 * size, y - 7 * size, Colour{70, 50, 44});
                s.Rect(x + 2 * size, y - 18 * size, x + 2 * size + 1, y - 2 * size, Colour{60, 44, 40});
                if (i % 3 == 0)
                    s.Rect(x + 2 * size + 1, y - 18 * size, x + 2 * size + 6 * size, y - 15 * size, BANNER_RED);
            }
    }
}

// 8 x 8 ordered dither thresholds (0..63).
int Bayer8(int x, int y)
{
    int v = 0;
    // The lowest coordinate bits get the heaviest weight, so neighbouring pixels receive
    // thresholds far apart. The block at the origin holds 0 and 32 above 48 and 16.
    for (int bit = 0; bit < 3; ++bit) {
        int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        v |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
    }
    return v;
}

// ---- The closing logo -------------------------------------------------------------------------

// Logo colours: 0 black, greys up to 15 white, 4 and 8 the two reds (blue, red, green; 0..15).
constexpr uint8_t LOGO_COLOURS[16 * 3] = {
    0, 0,  0, 1, 1, 1, 3,  3,  3,  4,  4,  4,  0,  12, 1,  4,  4,  4,  6,  6,  6,  7,  7,  7,
    4, 13, 5, 8, 9, 8, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15,
};
constexpr uint8_t LOGO_BLACK = 0;
constexpr uint8_t LOGO_RED = 4;

// The grey nearest to a brightness 0..15 (entry 5 repeats entry 3 and is never needed).
uint8_t GreyEntry(double level)
{
    // The two reds, 4 and 8, are left out so that a brightness cannot turn into a colour.
    // Brightness is read from the red channel, the second of each triple. On a tie the earlier,
    // darker entry wins: level 8 lies midway between entries 7 and 9 and gives 7.
    static constexpr uint8_t GREYS[] = {0, 1, 2, 3, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    uint8_t best = 0;
    double bestD = 1e9;
    for (uint8_t e : GREYS) {
        double d = std::fabs(LOGO_COLOURS[e * 3 + 1] - level);
        if (d < bestD) {
            bestD = d;
            best = e;
        }
    }
    return best;
}

// Glyphs as brush strokes on a 16 x 16 grid: each stroke is a polyline.
using Stroke = std::initializer_list<Pt>;
using Glyph = std::initializer_list<Stroke>;

// The title "『河川录』新编版".
const Glyph TITLE_GLYPHS[] = {
    // 『
    {{{14, 2}, {6, 2}, {6, 15}, {9, 15}, {9, 5}, {14, 5}, {14, 2}}},
    // 河
    {{{2, 2.5}, {3.6, 4}},
     {{1.5, 6.5}, {3.1, 8}},
     {{1.6, 14.6}, {4.2, 10.2}},
     {{5.6, 3}, {15.2, 3}},
     {{12.8, 3}, {12.8, 14.6}, {11.2, 13.6}},
     {{6.6, 6.2}, {6.6, 11.6}},
     {{6.6, 6.2}, {10.2, 6.2}, {10.2, 11}},
     {{6.6, 11}, {10.2, 11}}},
    // 川
    {{{4.2, 1.8}, {4.2, 9}, {2, 14.8}}, {{8.6, 3}, {8.6, 12.4}}, {{13.2, 1.4}, {13.2, 15.2}}},
    // 录
    {{{3.6, 2}, {12.2, 2}, {12.2, 8}},
     {{4.6, 5}, {12.2, 5}},
     {{1.8, 8}, {14.6, 8}},
     {{8.6, 8}, {8.6, 15}, {7, 14}},
     {{3.8, 9.6}, {5.6, 11.2}},
     {{2.4, 14.4}, {6.8, 11.8}},
     {{13, 9.4}, {10.2, 12}},
     {{10.2, 11.2}, {14.8, 14.8}}},
    // 』
    {{{2, 14}, {10, 14}, {10, 1}, {7, 1}, {7, 11}, {2, 11}, {2, 14}}},
    // 新
    {{{5, 1.2}, {5.6, 2.8}},
     {{2, 3.6}, {8.8, 3.6}},
     {{3.4, 4.8}, {4.2, 6.8}},
     {{7.6, 4.8}, {6.8, 6.8}},
     {{1.6, 7.6}, {9.2, 7.6}},
     {{2, 10.4}, {9, 10.4}},
     {{5.6, 7.6}, {5.6, 15.4}},
     {{5.4, 10.8}, {2, 14}},
     {{6, 11.6}, {8.4, 13.4}},
     {{15, 1.8}, {10.6, 3.4}},
     {{10.6, 3.4}, {10.6, 9}, {9.6, 15}},
     {{10.6, 8}, {15.4, 8}},
     {{13.2, 8}, {13.2, 15.4}}},
    // 编
    {{{4.6, 1.4}, {2, 5.4}, {4.6, 5.8}},
     {{5.8, 3.8}, {1.6, 10}, {6.2, 9.2}},
     {{1.6, 14.6}, {6.4, 12.4}},
     {{11.2, 0.8}, {11.8, 2.4}},
     {{8.2, 3.4}, {14.8, 3.4}, {14.8, 6.4}},
     {{8.2, 6.4}, {14.8, 6.4}},
     {{8.2, 3.4}, {8.2, 8.4}, {7.2, 10.4}},
     {{8.8, 8.6}, {8.8, 15.4}},
     {{8.8, 8.6}, {15, 8.6}, {15, 15.4}, {14, 14.8}},
     {{10.9, 8.6}, {10.9, 15}},
     {{12.9, 8.6}, {12.9, 15}},
     {{8.8, 11.8}, {15, 11.8}}},
    // 版
    {{{3, 1}, {3, 10}, {1.6, 15}},
     {{6.2, 1}, {6.2, 5.6}},
     {{3, 5.6}, {7.6, 5.6}},
     {{3, 9.2}, {6.6, 9.2}, {6.6, 15.4}},
     {{9, 2.6}, {15, 1.6}},
     {{9.4, 2.6}, {9.4, 9}, {8, 15}},
     {{10, 6.4}, {14.6, 6.4}, {13, 10.2}, {9.6, 15}},
     {{10.6, 8.6}, {15.4, 15}}},
};

// Coverage 0..1 of every pixel of a size x size cell by a glyph whose strokes are `weight` grid
// units wide (horizontal strokes thinner, as a brush draws them), from 4 x 4 samples a pixel.
std::vector<double> GlyphCoverage(const Glyph& glyph, int size, double weight)
{
    // The vector holds one value per pixel, row by row, and starts at zero.
    std::vector<double> cover(static_cast<size_t>(size) * size, 0);
    const double scale = size / 16.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Takes the middle of each of the 16 sub-squares of a pixel and converts it to
                    // grid units. At size 60 one grid unit is 3.75 pixels.
                    Pt p{(x + (sx + 0.5) / 4) / scale, (y + (sy + 0.5) / 4) / scale};
                    bool inside = false;
                    for (const Stroke& stroke : glyph) {
                        const Pt* a = stroke.begin();
                        // a and b walk the polyline as neighbouring points. A stroke needs at
                        // least one point for a + 1 to be valid; a single point draws nothing.
                        for (const Pt* b = a + 1; b != stroke.end() && !inside; ++a, ++b) {
                            double len = std::hypot(b->x - a->x, b->y - a->y);
                            double upright = len == 0 ? 1 : std::fabs(b->y - a->y) / len;
                            // The limit is half the stroke width: 0.5 of the weight for an upright
                            // segment, 0.36 for a level one. Weight 2.2 at size 60 gives strokes
                            // about 8.3 pixels wide upright and 5.9 level.
                            inside = SegmentDistance(p, *a, *b) <= weight * (0.36 + 0.14 * upright);
                        }
                        if (inside) break;
                    }
                    // A sample counts once however many strokes cover it, so crossings are no
                    // heavier than single strokes.
                    hits += inside;
                }
            cover[static_cast<size_t>(y) * size + x] = hits / 16.0;
        }
    return cover;
}

}  // namespace

// Undoes the packing in BuildEndingPicture and returns red, green, blue. For t = 100 the levels
// are blue 2, red 4 and green 4, hence {204, 204, 102}. Values outside the cube give black.
std::array<uint8_t, 3> EndingPictureColour(uint8_t v)
{
    // The subtraction is done in int, so a value below the first one turns negative and is caught
    // by the test instead of wrapping round.
    int t = v - ENDING_FIRST_VALUE;
    if (t < 0 || t >= ENDING_CUBE_LEVELS * ENDING_CUBE_LEVELS * ENDING_CUBE_LEVELS) return {0, 0, 0};
    return {static_cast<uint8_t>(t / 6 % 6 * 51), static_cast<uint8_t>(t % 6 * 51), static_cast<uint8_t>(t / 36 * 51)};
}

// Returns one byte per pixel, row by row, each a cube index offset by ENDING_FIRST_VALUE. The
// painters must run in this order, since each covers parts of the layers before it.
std::vector<uint8_t> BuildEndingPicture()
{
    Scene scene;
    PaintSky(scene);
    PaintLand(scene);
    PaintWall(scene);
    PaintGateTower(scene);
    PaintBanner(scene);
    PaintArmy(scene);
    std::vector<uint8_t> out(ENDING_PICTURE_SIZE);
    const std::vector<Colour>& img = scene.Pixels();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Colour& c = img[static_cast<size_t>(y) * W + x];
            // Adding 0.5 keeps the threshold strictly between 0 and 1. The three channels share
            // it, so their dither patterns coincide.
            double threshold = (Bayer8(x, y) + 0.5) / 64;
            auto level = [threshold](double v) {
                // Rounds up on a share of pixels equal to the fraction. A channel of 128 is 2.51
                // steps of 51, so it becomes level 3 for 33 of the 64 thresholds and level 2 for
                // the rest. Exact multiples of 51 come out flat, and the clamp catches values
                // beyond 0..255.
                return std::clamp(static_cast<int>(std::floor(v / 51.0 + threshold)), 0, ENDING_CUBE_LEVELS - 1);
            };
            // The weights 36 and 6 and the step 51 belong to a cube of six levels. They must
            // change together with ENDING_CUBE_LEVELS and with EndingPictureColour.
            out[static_cast<size_t>(y) * W + x] =
                static_cast<uint8_t>(ENDING_FIRST_VALUE + 36 * level(c.b) + 6 * level(c.r) + level(c.g));
        }
    return out;
}

// Returns one table entry per pixel, not yet encoded. The rules, river and seal are all placed
// relative to the title, so a change to the cell size or the number of glyphs moves them too.
std::vector<uint8_t> PaintClosingLogo()
{
    Raster logo(LOGO_WIDTH, LOGO_HEIGHT, LOGO_BLACK);
    // The title, centred, over a soft shadow.
    const int cell = 60, gap = 8, count = static_cast<int>(std::size(TITLE_GLYPHS));
    // Eight cells of 60 and seven gaps of 8 make 536 pixels.
    const int titleWidth = count * cell + (count - 1) * gap;
    const int left = (LOGO_WIDTH - titleWidth) / 2, top = 130;
    for (int i = 0; i < count; ++i) {
        // Glyphs 0 and 4 are the title brackets, drawn with a thinner stroke than the characters.
        std::vector<double> cover = GlyphCoverage(TITLE_GLYPHS[i], cell, i == 0 || i == 4 ? 1.3 : 2.2);
        int x0 = left + i * (cell + gap);
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    double c = cover[static_cast<size_t>(y) * cell + x];
                    if (c <= 0) continue;
                    int px = x0 + x + (pass == 0 ? 3 : 0), py = top + y + (pass == 0 ? 3 : 0);
                    // The shadow reaches level 3 at most. The glyph blends white with whatever is
                    // there, so its edges soften into the shadow: coverage 0.5 over level 3 gives
                    // 9. This needs the shadow pass to come first.
                    double level = pass == 0 ? 3 * c : 15 * c + LOGO_COLOURS[logo.Get(px, py) * 3 + 1] * (1 - c);
                    // The shadow goes on black pixels alone, so it cannot darken anything already
                    // drawn.
                    if (pass == 0 && logo.Get(px, py) != LOGO_BLACK) continue;
                    logo.Set(px, py, GreyEntry(level));
                }
    }
    // Rules above and below the title, and a river running under it.
    const int ruleLeft = left - 20, ruleRight = left + titleWidth + 20;
    logo.FillRect(ruleLeft, top - 30, ruleRight - ruleLeft, 2, 10);
    logo.FillRect(ruleLeft + 16, top - 24, ruleRight - ruleLeft - 32, 1, 6);
    logo.FillRect(ruleLeft, top + cell + 28, ruleRight - ruleLeft, 2, 10);
    for (int line = 0; line < 3; ++line)
        for (int x = ruleLeft + 40; x < ruleRight - 70; ++x) {
            double y = top + cell + 48 + line * 9 + 3 * std::sin((x - ruleLeft) * 0.06 + line * 1.3);
            // The distance to the nearer end, divided by 60, fades each line in and out over its
            // first and last 60 pixels. Successive lines peak at levels 9, 7 and 5.
            double edge = std::min(x - (ruleLeft + 40), ruleRight - 70 - x) / 60.0;
            logo.Set(x, static_cast<int>(std::lround(y)), GreyEntry(std::min(1.0, edge) * (9 - 2 * line)));
        }
    // A red seal at the end of the lower rule, the river's sign cut into it.
    const int sealX = ruleRight - 44, sealY = top + cell + 40, seal = 40;
    logo.FillRect(sealX, sealY, seal, seal, LOGO_RED);
    logo.FrameRect(sealX + 3, sealY + 3, seal - 6, seal - 6, LOGO_BLACK);
    // A 28-pixel glyph sits 6 pixels inside the 40-pixel seal. Its coverage is cut at one half
    // instead of blended, because the table has no shades between this red and black.
    std::vector<double> river = GlyphCoverage(TITLE_GLYPHS[2], 28, 2.4);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            if (river[static_cast<size_t>(y) * 28 + x] >= 0.5) logo.Set(sealX + 6 + x, sealY + 6 + y, LOGO_BLACK);
    // Copies the pixels out, since the raster ends with this function.
    return std::vector<uint8_t>(logo.Pixels(), logo.Pixels() + static_cast<size_t>(LOGO_WIDTH) * LOGO_HEIGHT);
}

// Returns exactly LOGO_FILE_BYTES bytes, with zeros after the encoded picture. If the encoded data
// is longer than that, the result is empty rather than cut short, so callers need to check for an
// empty vector.
std::vector<uint8_t> BuildClosingLogo()
{
    std::vector<uint8_t> colours = PaintClosingLogo();
    std::vector<uint8_t> file = EncodeCanvasPicture(LOGO_COLOURS, colours.data(), LOGO_WIDTH, LOGO_HEIGHT);
    if (file.size() > LOGO_FILE_BYTES) return {};
    file.resize(LOGO_FILE_BYTES, 0);
    return file;
}
