// The battle's pictures: terrain quarter tiles (HEXGRP.HN), the units' sprites and side markers
// (HUNIT.HN), the status bar with its icons and the direction panel (HENV.HN), and the overlay
// tiles, effect frames and casting animations (HANIME.HN). Colours are those of the battle
// palette: 0-7 the season's ground colours, 8-15 the fixed ones (9 the sprites' own side colour).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datakit/battle_files.h"
#include "datakit/pack_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/raster.h"

namespace {

constexpr uint8_t BLACK = 0, GREY_GREEN = 1, BROWN = 2, OLIVE = 3, GRASS = 4, DEEP_BLUE = 5, LIGHT = 6, TAN = 7;
constexpr uint8_t DARK = 8, SIDE = 9, RED = 10, ORANGE = 11, GREEN = 12, LILAC = 13, PALE = 14, WHITE = 15;

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes)
{
    out->insert(out->end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Planar(const Raster& r) { return EncodePlanarImage(r.Pixels(), r.Width(), r.Height(), 4); }

// The four 16 x 16 quarters of a 32 x 32 raster as tiles, top-left, top-right, bottom-left,
// bottom-right.
std::vector<uint8_t> QuarterTiles(const Raster& r)
{
    std::vector<uint8_t> out;
    for (int q = 0; q < 4; ++q) Append(&out, EncodeTilePlanes(r.Crop((q % 2) * 16, (q / 2) * 16, 16, 16).Pixels()));
    return out;
}

void Speckle(Raster* r, int count, uint8_t colour, uint32_t seed)
{
    for (int i = 0; i < count; ++i) {
        uint32_t h = HashCoords(static_cast<int>(seed), i, 0xBA771E00u);
        r->Set(static_cast<int>(h % 32), static_cast<int>((h >> 8) % 32), colour);
    }
}

// ---- HEXGRP.HN ---------------------------------------------------------------------------------

constexpr uint32_t OVERLAY1_TILES_OFFSET = 17664;
constexpr uint32_t OVERLAY2_TILES_OFFSET = 41344;

// A whole 32 x 32 cell of ground kind k (0..8), cut into its quarters by the map.
Raster GroundCell(int kind)
{
    static const uint8_t GROUND[9] = {BLACK, GRASS, OLIVE, BROWN, BROWN, DEEP_BLUE, GREY_GREEN, TAN, BROWN};
    Raster r(32, 32, GROUND[kind]);
    switch (kind) {
        case 1:
            Speckle(&r, 18, OLIVE, 1);
            Speckle(&r, 6, GREEN, 2);
            break;
        case 2:
            Speckle(&r, 18, GRASS, 3);
            Speckle(&r, 8, LIGHT, 4);
            break;
        case 3:
        case 4:
            Speckle(&r, 20, TAN, 5 + static_cast<uint32_t>(kind));
            Speckle(&r, 10, DARK, 7 + static_cast<uint32_t>(kind));
            break;
        case 5:
            for (int y = 4; y < 32; y += 8)
                for (int x = (y / 8) % 2 * 6; x < 32; x += 12) {
                    r.Line(x, y, x + 2, y - 1, SIDE);
                    r.Line(x + 3, y - 1, x + 5, y, SIDE);
                }
            break;
        case 6:
            Speckle(&r, 14, GRASS, 9);
            r.FillRoundEllipse(9, 22, 5, 2, DEEP_BLUE);
            r.FillRoundEllipse(24, 9, 4, 2, DEEP_BLUE);
            break;
        case 7:
            for (int y = 0; y < 32; y += 8) {
                r.FillRect(0, y, 32, 1, DARK);
                for (int x = (y / 8) % 2 * 8; x < 32; x += 16) r.FillRect(x, y, 1, 8, DARK);
            }
            break;
        case 8: Speckle(&r, 12, TAN, 11); break;
        default: break;
    }
    return r;
}

// The first overlay: what stands on the ground of kind k (rocks, towers, palisades); blank for
// open ground.
Raster FeatureCell(int kind)
{
    Raster r(32, 32);
    if (kind == 3 || kind == 4) {
        int peak = kind == 4 ? 4 : 12;
        r.FillTriangle(3, 29, 16, peak, 29, 29, kind == 4 ? LIGHT : TAN);
        r.Line(16, peak, 29, 29, DARK);
        if (kind == 4) r.FillTriangle(13, peak + 4, 16, peak, 19, peak + 4, WHITE);
    } else if (kind == 7) {
        for (int x = 0; x < 32; x += 8) r.FillRect(x, 0, 5, 4, PALE);
        r.FillRect(12, 12, 8, 10, DARK);
    } else if (kind == 8) {
        for (int x = 2; x < 32; x += 6) {
            r.FillRect(x, 10, 3, 18, TAN);
            r.Set(x + 1, 9, TAN);
        }
        r.FillRect(0, 20, 32, 2, DARK);
    }
    return r;
}

// The second overlay: a tree, laid over open ground by the map.
Raster TreeCell()
{
    Raster r(32, 32);
    r.FillRect(15, 20, 3, 9, DARK);
    r.FillRoundEllipse(16, 14, 9, 8, GREEN);
    r.FillRoundEllipse(13, 11, 3, 2, GRASS);
    return r;
}

// ---- HUNIT.HN ----------------------------------------------------------------------------------

constexpr int SPRITE_QUARTER_BYTES = 160;
constexpr int SPRITE_COUNT = 49;
constexpr int SIDE_MARKER_COUNT = 8;

// A soldier at (x, y) (his head) facing d: a head, a body in the side's colour, a spear held
// toward the facing.
void DrawSoldier(Raster* r, Raster* side, int x, int y, int d)
{
    r->FillRect(x - 1, y + 1, 5, 6, BLACK);  // a dark outline keeps him apart from the ground
    r->FillRect(x, y, 3, 2, PALE);
    r->FillRect(x, y + 2, 3, 4, SIDE);
    side->FillRect(x, y + 2, 3, 4, 1);
    static const int DX[4] = {0, 1, 0, -1}, DY[4] = {-1, 0, 1, 0};
    int sx = x + (d == 1 ? 3 : d == 3 ? -1 : 1), sy = y + 3;
    r->Line(sx, sy, sx + 4 * DX[d], sy + 4 * DY[d], WHITE);
}

// Where a formation's soldiers stand in a cell facing north; each formation its own shape.
std::vector<std::pair<int, int>> FormationPlaces(int f)
{
    std::vector<std::pair<int, int>> p;
    auto add = [&](int x, int y) { p.emplace_back(x, y); };
    switch (f) {
        case 0:  // a loose crowd
            for (int i = 0; i < 7; ++i)
                add(4 + static_cast<int>(HashCoords(i, 0, 77) % 22), 4 + static_cast<int>(HashCoords(i, 1, 77) % 20));
            break;
        case 1:  // a wedge
            add(15, 4), add(10, 11), add(20, 11), add(5, 18), add(15, 18), add(25, 18);
            break;
        case 2:  // a line
            for (int x = 3; x < 30; x += 6) add(x, 13);
            break;
        case 3:  // a square
            for (int y = 6; y < 26; y += 9)
                for (int x = 5; x < 28; x += 9) add(x, y);
            break;
        case 4:  // a column
            for (int y = 3; y < 28; y += 6) add(15, y);
            add(9, 15), add(21, 15);
            break;
        case 5:  // a ring
            for (int a = 0; a < 360; a += 60)
                add(15 + static_cast<int>(std::lround(10 * std::cos(a * 3.14159265 / 180))),
                    13 + static_cast<int>(std::lround(9 * std::sin(a * 3.14159265 / 180))));
            break;
        case 6:  // a crescent
            add(4, 6), add(9, 14), add(15, 17), add(21, 14), add(26, 6);
            break;
        case 7:  // two files
            for (int y = 4; y < 26; y += 7) add(9, y), add(21, y);
            break;
        case 8:  // a diamond
            add(15, 3), add(7, 12), add(23, 12), add(15, 12), add(15, 21);
            break;
        case 9:  // an arrowhead
            add(15, 3), add(9, 9), add(21, 9), add(4, 15), add(26, 15), add(15, 15);
            break;
        case 10:  // a chequer
            for (int y = 4; y < 26; y += 7)
                for (int x = (y / 7) % 2 * 6 + 4; x < 28; x += 12) add(x, y);
            break;
        case 11:  // a cross
            add(15, 3), add(15, 11), add(15, 19), add(7, 11), add(23, 11);
            break;
        default:  // a broad front of two ranks
            for (int x = 4; x < 28; x += 8) add(x, 7), add(x + 4, 17);
            break;
    }
    return p;
}

// Turns a place facing north to facing d (clockwise quarter turns about the cell's middle).
std::pair<int, int> Turn(std::pair<int, int> p, int d)
{
    for (int i = 0; i < d; ++i) p = {28 - p.second, p.first};
    return {std::clamp(p.first, 1, 28), std::clamp(p.second, 1, 25)};
}

std::vector<uint8_t> SpriteBytes(int f, int d)
{
    Raster r(32, 32), side(32, 32);
    for (const auto& place : FormationPlaces(f)) {
        auto [x, y] = Turn(place, d);
        DrawSoldier(&r, &side, x, y, d);
    }
    if (f > 0) {  // the leader's banner
        auto [x, y] = Turn({15, 24}, d);
        r.Line(x, y - 7, x, y + 4, BLACK);
        r.FillRect(x + 1, y - 7, 6, 4, SIDE);
        side.FillRect(x + 1, y - 7, 6, 4, 1);
    }
    std::vector<uint8_t> out;
    for (int q = 0; q < 4; ++q) {
        Append(&out, EncodeTilePlanes(r.Crop((q % 2) * 16, (q / 2) * 16, 16, 16).Pixels()));
        Append(&out, EncodeMonoBitmap(side.Crop((q % 2) * 16, (q / 2) * 16, 16, 16).Pixels(), 16, 16));
    }
    return out;
}

// The side marker on a unit's top-right quarter: a pennant in the side's colour, white in the
// blink phase.
std::vector<uint8_t> SideMarker(int side, int phase)
{
    static const uint8_t COLOURS[4] = {SIDE, LILAC, RED, ORANGE};
    Raster r(16, 16);
    r.Line(12, 1, 12, 9, DARK);
    r.FillTriangle(11, 1, 3, 3, 11, 5, phase == 1 ? WHITE : COLOURS[side - 1]);
    r.Line(11, 1, 3, 3, BLACK);
    return EncodeTilePlanes(r.Pixels());
}

// ---- HENV.HN -----------------------------------------------------------------------------------

constexpr uint32_t ENVIRONMENT_FILE_SIZE = 30720;
constexpr uint32_t UNIT_FILE_SIZE = 32384;

Raster WeatherIcon(int weather)
{
    Raster r(32, 32, BLACK);
    r.FrameRect(0, 0, 32, 32, DARK);
    if (weather == 0) {
        r.FillRoundEllipse(16, 16, 7, 7, PALE);
        for (int a = 0; a < 360; a += 45) {
            double t = a * 3.14159265 / 180;
            r.Line(16 + static_cast<int>(std::lround(9 * std::cos(t))),
                   16 + static_cast<int>(std::lround(9 * std::sin(t))),
                   16 + static_cast<int>(std::lround(13 * std::cos(t))),
                   16 + static_cast<int>(std::lround(13 * std::sin(t))), ORANGE);
        }
        return r;
    }
    uint8_t cloud = weather == 3 ? DARK : LILAC;
    if (weather == 1) r.FillRoundEllipse(21, 10, 6, 5, PALE);
    r.FillRoundEllipse(12, 15, 7, 5, cloud);
    r.FillRoundEllipse(20, 13, 7, 6, cloud);
    r.FillRect(6, 15, 21, 5, cloud);
    if (weather >= 2)
        for (int x = 8; x < 28; x += 5) r.Line(x, 22, x - 2, 28, SIDE);
    if (weather == 3) {
        r.Line(18, 19, 14, 25, PALE);
        r.Line(14, 25, 19, 25, PALE);
        r.Line(19, 25, 15, 30, PALE);
    }
    return r;
}

// Wind 0 calm (a ring), 1..8 the direction it comes from, clockwise from the north: the arrow
// blows away from it.
Raster WindIcon(int wind)
{
    Raster r(32, 32);
    if (wind == 0) {
        r.FillRoundEllipse(16, 16, 6, 6, WHITE);
        r.FillRoundEllipse(16, 16, 4, 4, BLACK);
        return r;
    }
    double t = ((wind - 1) * 45 - 90) * 3.14159265 / 180;
    int fx = 16 + static_cast<int>(std::lround(11 * std::cos(t))),
        fy = 16 + static_cast<int>(std::lround(11 * std::sin(t)));
    int tx = 32 - fx, ty = 32 - fy;
    r.Line(fx, fy, tx, ty, WHITE);
    r.Line(fx + 1, fy, tx + 1, ty, WHITE);
    double back = std::atan2(fy - ty, fx - tx);
    for (double side : {-0.5, 0.5})
        r.Line(tx, ty, tx + static_cast<int>(std::lround(6 * std::cos(back + side))),
               ty + static_cast<int>(std::lround(6 * std::sin(back + side))), WHITE);
    return r;
}

// The wells where the status bar prints: (x, width) on the top line (y 6) and the bottom (y 26).
constexpr int TOP_WELLS[][2] = {{8, 24}, {48, 16}, {88, 32}, {128, 64}, {256, 16}, {320, 48}, {416, 40}, {472, 80}};
constexpr int BOTTOM_WELLS[][2] = {{80, 16}, {128, 64}, {256, 16}, {320, 48}, {416, 40}, {472, 80}};

Raster StatusBarPicture()
{
    Raster r(640, 48);
    r.BevelBox(0, 0, 640, 48, TAN, PALE, BROWN, DARK, false);
    for (const auto& w : TOP_WELLS) r.FillRect(w[0] - 1, 5, w[1] + 2, 18, DARK), r.FillRect(w[0], 6, w[1], 16, BLACK);
    for (const auto& w : BOTTOM_WELLS)
        r.FillRect(w[0] - 1, 25, w[1] + 2, 18, DARK), r.FillRect(w[0], 26, w[1], 16, BLACK);
    // The camps' colours before their lines, and frames for the weather and the wind.
    r.FillRect(2, 30, 4, 10, SIDE);
    r.FillRect(2, 10, 4, 10, RED);
    r.FillRect(563, 7, 34, 34, DARK);
    r.FillRect(599, 7, 34, 34, DARK);
    r.FillRect(600, 8, 32, 32, BLACK);
    return r;
}

Raster SidePiece(bool left)
{
    Raster r(80, 48);
    r.BevelBox(0, 0, 80, 48, TAN, PALE, BROWN, DARK, false);
    for (int i = 0; i < 4; ++i) r.FillRoundEllipse(left ? 16 + 16 * i : 64 - 16 * i, 24, 5, 5, i % 2 ? BROWN : LILAC);
    return r;
}

// Reinforcements of strength k (0 small .. 2 large) coming to a camp: that many more banners.
Raster ReinforcementIcon(bool attackers, int k)
{
    Raster r(16, 16);
    for (int i = 0; i <= k; ++i) {
        int x = 3 + 4 * i;
        r.Line(x, 3 + i, x, 14, PALE);
        r.FillRect(x + 1, 3 + i, 3, 3, attackers ? RED : SIDE);
    }
    return r;
}

// The direction panel's button for facing d, raised (up) or pressed (down).
Raster DirectionButton(int d, bool pressed)
{
    Raster r(32, 32);
    r.BevelBox(0, 0, 32, 32, TAN, pressed ? BROWN : PALE, pressed ? PALE : BROWN, DARK, pressed);
    static const int DX[4] = {0, 1, 0, -1}, DY[4] = {-1, 0, 1, 0};
    int o = pressed ? 1 : 0;
    int cx = 16 + o, cy = 16 + o;
    int tx = cx + 9 * DX[d], ty = cy + 9 * DY[d];
    int bx = cx - 7 * DX[d], by = cy - 7 * DY[d];
    r.FillRect(std::min(bx, tx - 5 * DX[d]) - 2 * std::abs(DY[d]), std::min(by, ty - 5 * DY[d]) - 2 * std::abs(DX[d]),
               std::abs(tx - 5 * DX[d] - bx) + 1 + 4 * std::abs(DY[d]),
               std::abs(ty - 5 * DY[d] - by) + 1 + 4 * std::abs(DX[d]), RED);
    r.FillTriangle(tx, ty, tx - 6 * DX[d] - 6 * DY[d], ty - 6 * DY[d] - 6 * DX[d], tx - 6 * DX[d] + 6 * DY[d],
                   ty - 6 * DY[d] + 6 * DX[d], RED);
    return r;
}

// ---- HANIME.HN ---------------------------------------------------------------------------------

constexpr uint32_t ANIMATION_OVERLAYS_OFFSET = 1024;  // quarter tiles 8..23
constexpr uint32_t CLASH_FRAMES_OFFSET = 3072;
constexpr uint32_t AMBUSH_FRAMES_OFFSET = 5632;
constexpr uint32_t LIST_EFFECTS_OFFSET = 7168;
constexpr uint32_t BOLT_FRAMES_OFFSET = 19456;
constexpr uint32_t CASTING_FRAMES_END = 124288;

Raster FoodStoreCell()
{
    Raster r(32, 32);
    for (int i = 0; i < 3; ++i) {
        int x = 5 + 9 * i, y = 14 + (i % 2) * 6;
        r.FillRoundEllipse(x + 4, y + 5, 5, 6, PALE);
        r.FillRect(x + 2, y - 1, 5, 2, BROWN);
        r.Line(x + 1, y + 5, x + 7, y + 5, BROWN);
    }
    return r;
}

Raster ConfusedCell()
{
    Raster r(32, 32);
    for (int a = 0; a < 720; a += 12) {
        double t = a * 3.14159265 / 180, rad = 2 + a / 90.0;
        r.Set(16 + static_cast<int>(std::lround(rad * std::cos(t))),
              9 + static_cast<int>(std::lround(rad * 0.6 * std::sin(t))), PALE);
    }
    r.Set(5, 4, WHITE), r.Set(27, 6, WHITE), r.Set(24, 2, PALE);
    return r;
}

Raster TargetCell()
{
    Raster r(32, 32);
    for (int c : {0, 1}) {
        r.Line(1 + c, 1, 1 + c, 9, RED), r.Line(1, 1 + c, 9, 1 + c, RED);
        r.Line(30 - c, 1, 30 - c, 9, RED), r.Line(22, 1 + c, 30, 1 + c, RED);
        r.Line(1 + c, 22, 1 + c, 30, RED), r.Line(1, 30 - c, 9, 30 - c, RED);
        r.Line(30 - c, 22, 30 - c, 30, RED), r.Line(22, 30 - c, 30, 30 - c, RED);
    }
    return r;
}

Raster FlameShape(int w, int h, uint32_t seed)
{
    Raster r(w, h);
    for (int i = 0; i < 4; ++i) {
        int x = 2 + static_cast<int>(HashCoords(static_cast<int>(seed), i, 0xF17E) % static_cast<uint32_t>(w - 8));
        int top =
            h / 4 + static_cast<int>(HashCoords(static_cast<int>(seed), i, 0xF17F) % static_cast<uint32_t>(h / 3));
        r.FillTriangle(x, h - 2, x + 3, top, x + 7, h - 2, RED);
        r.FillTriangle(x + 2, h - 2, x + 3, top + (h - top) / 3, x + 5, h - 2, ORANGE);
        r.FillTriangle(x + 3, h - 2, x + 3, top + (h - top) * 2 / 3, x + 4, h - 2, PALE);
    }
    return r;
}

// Effect frame p of n for a kind of list effect: each kind its own picture, the frames a motion.
Raster ListEffectFrame(int kind, int p, int n)
{
    Raster r(32, 32);
    double phase = n > 1 ? static_cast<double>(p) / (n - 1) : 0.0;
    switch (kind) {
        case 0:  // cheering: raised banners
            for (int x = 6; x < 30; x += 10) {
                int top = 3 + (p + x / 10) % 2 * 4;
                r.Line(x, top, x, top + 12, PALE);
                r.FillRect(x + 1, top, 5, 4, ORANGE);
            }
            break;
        case 1:  // a flood: waves rising
            for (int y = 30 - 8 * p; y < 32; y += 3)
                for (int x = 0; x < 32; x += 2) r.Set(x + (y % 2), y, x % 6 < 3 ? SIDE : WHITE);
            break;
        case 2:  // a curse: a dark ring closing in
            r.FillRoundEllipse(16, 16, 14 - 3 * p, 14 - 3 * p, LILAC);
            r.FillRoundEllipse(16, 16, 11 - 3 * p, 11 - 3 * p, BLACK);
            break;
        case 3:  // a counter plot: a shield flash
            r.FillRoundEllipse(16, 16, 8 + 4 * p, 10 + 4 * p, PALE);
            r.FillRoundEllipse(16, 16, 6 + 4 * p, 8 + 4 * p, BLACK);
            break;
        case 4:  // rattan armour: a woven guard
            for (int i = 0; i < 32; i += 6) r.Line(i, 0, 31 - i + 2 * p, 31, BROWN), r.Line(0, i, 31, 31 - i, TAN);
            break;
        case 5:  // the water god: a great wave
            r.FillRoundEllipse(16, 22, 15, 9, SIDE);
            r.FillRoundEllipse(20, 18, 9, 6, WHITE);
            r.FillRoundEllipse(22, 19, 7, 4, SIDE);
            break;
        case 6:  // a rock fall
            for (int i = 0; i < 4; ++i)
                r.FillRoundEllipse(5 + 7 * i, 2 + static_cast<int>(phase * 22) + 3 * (i % 2), 3, 3, DARK);
            break;
        case 7:  // a sand fall
            for (int i = 0; i < 40; ++i)
                r.Set(static_cast<int>(HashCoords(i, p, 0x5A4D) % 32), static_cast<int>(HashCoords(i, p, 0x5A4E) % 32),
                      PALE);
            break;
        default:  // a critical hit: a star burst
            for (int a = 0; a < 360; a += 30) {
                double t = a * 3.14159265 / 180;
                r.Line(16, 16, 16 + static_cast<int>(std::lround((8 + 6 * p) * std::cos(t))),
                       16 + static_cast<int>(std::lround((8 + 6 * p) * std::sin(t))), a % 60 ? PALE : ORANGE);
            }
            break;
    }
    return r;
}

Raster ClashFrame(int k)
{
    Raster r(32, 32);
    int s = 4 + 2 * (k % 3);
    r.Line(16 - s - 4, 16 - s - 4, 16 + s, 16 + s, WHITE);
    r.Line(16 + s + 4, 16 - s - 4, 16 - s, 16 + s, WHITE);
    if (k >= 2)
        for (int a = 0; a < 360; a += 72) {
            double t = (a + 36 * k) * 3.14159265 / 180;
            r.Set(16 + static_cast<int>(std::lround(12 * std::cos(t))),
                  16 + static_cast<int>(std::lround(12 * std::sin(t))), ORANGE);
        }
    if (k == 4) r.FillRoundEllipse(16, 16, 3, 3, PALE);
    return r;
}

Raster AmbushFrame(int k)
{
    Raster r(32, 32);
    for (int i = 0; i < 3; ++i) {
        int x = 4 + 10 * i, y = 28 - 8 * k - 2 * (i % 2);
        r.FillRect(x, y, 2, 6, SIDE);
        r.FillRect(x, y - 2, 2, 2, PALE);
        r.Line(x + 2, y + 2, x + 5, y - 2, WHITE);
    }
    return r;
}

Raster BoltFrame(int k)
{
    Raster r(32, 160);
    int x = 16;
    for (int y = 0; y < 160; y += 8) {
        int nx = 8 + static_cast<int>(HashCoords(y, k, 0xB017) % 16);
        r.Line(x, y, nx, y + 8, k == 2 ? PALE : WHITE);
        r.Line(x + 1, y, nx + 1, y + 8, k == 2 ? WHITE : PALE);
        x = nx;
    }
    if (k == 2) r.FillRoundEllipse(x, 152, 10, 6, ORANGE);
    return r;
}

// Casting picture p of a w x w box: rings, sparks or flames round the caster, growing.
Raster CastingFrame(int cast, int p, int n, int w)
{
    Raster r(w, w);
    int c = w / 2, grow = (p + 1) * (w / 2 - 4) / n;
    static const uint8_t COLOURS[9] = {RED, PALE, SIDE, LILAC, WHITE, ORANGE, PALE, LILAC, SIDE};
    uint8_t colour = COLOURS[cast];
    if (cast == 0) {  // the fire plot: flames growing from the ground
        Raster f = FlameShape(w - 8, std::max(12, grow * 2), static_cast<uint32_t>(p));
        r.Paste(f, 4, w - f.Height(), true);
        return r;
    }
    for (int a = 0; a < 360; a += 20) {
        double t = (a + 10 * p) * 3.14159265 / 180;
        int x = c + static_cast<int>(std::lround(grow * std::cos(t))),
            y = c + static_cast<int>(std::lround(grow * std::sin(t)));
        r.FillRect(x - 1, y - 1, 2, 2, colour);
    }
    if (cast == 1 || cast == 2)  // weather and rain prayer: drops falling
        for (int i = 0; i < 12; ++i) {
            int x = static_cast<int>(HashCoords(i, p, 0xD209) % static_cast<uint32_t>(w));
            int y = static_cast<int>((HashCoords(i, 0, 0xD20A) + static_cast<uint32_t>(p) * 9) %
                                     static_cast<uint32_t>(w - 4));
            r.Line(x, y, x - 1, y + 3, SIDE);
        }
    if (cast >= 6) {  // illusion and sorcery: a glowing sigil
        r.FillRoundEllipse(c, c, 3 + p, 3 + p, colour);
        r.FillRoundEllipse(c, c, 1 + p / 2, 1 + p / 2, BLACK);
    }
    return r;
}

}  // namespace

std::vector<uint8_t> BuildBattleTileFile()
{
    std::vector<uint8_t> tiles(BATTLE_TILE_ENTRY_SIZE, 0);
    auto put = [&](uint32_t offset, const std::vector<uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), tiles.begin() + offset);
    };
    for (int kind = 0; kind < 9; ++kind) {
        put(128 * 4 * static_cast<uint32_t>(kind), QuarterTiles(GroundCell(kind)));
        put(OVERLAY1_TILES_OFFSET + 128 * 4 * static_cast<uint32_t>(kind), QuarterTiles(FeatureCell(kind)));
    }
    put(OVERLAY2_TILES_OFFSET, QuarterTiles(TreeCell()));
    std::vector<uint8_t> out;
    if (!BuildPackFile({tiles}, &out)) return {};
    return out;
}

std::vector<uint8_t> BuildBattleUnitFile()
{
    std::vector<uint8_t> out;
    Append(&out, SpriteBytes(0, 0));
    for (int f = 1; f <= 12; ++f)
        for (int d = 0; d < 4; ++d) Append(&out, SpriteBytes(f, d));
    for (int side = 1; side <= 4; ++side)
        for (int phase = 0; phase < 2; ++phase) Append(&out, SideMarker(side, phase));
    return out.size() == UNIT_FILE_SIZE &&
                   SPRITE_COUNT * 4 * SPRITE_QUARTER_BYTES + SIDE_MARKER_COUNT * 128 == UNIT_FILE_SIZE
               ? out
               : std::vector<uint8_t>{};
}

std::vector<uint8_t> BuildBattleEnvironmentFile()
{
    std::vector<uint8_t> out;
    for (int w = 0; w < 4; ++w) Append(&out, Planar(WeatherIcon(w)));
    for (int w = 0; w <= 8; ++w) Append(&out, Planar(WindIcon(w)));
    Append(&out, Planar(StatusBarPicture()));
    Append(&out, Planar(SidePiece(true)));
    Append(&out, Planar(SidePiece(false)));
    for (bool attackers : {false, true})
        for (int k = 0; k < 3; ++k) Append(&out, Planar(ReinforcementIcon(attackers, k)));
    for (int d = 0; d < 4; ++d) {
        Append(&out, Planar(DirectionButton(d, false)));
        Append(&out, Planar(DirectionButton(d, true)));
    }
    return out.size() == ENVIRONMENT_FILE_SIZE ? out : std::vector<uint8_t>{};
}

std::vector<uint8_t> BuildBattleAnimationFile()
{
    std::vector<uint8_t> out(ANIMATION_OVERLAYS_OFFSET, 0);
    for (const Raster& cell : {FoodStoreCell(), ConfusedCell(), TargetCell(), FlameShape(32, 32, 7)})
        Append(&out, QuarterTiles(cell));
    for (int k = 0; k < 5; ++k) Append(&out, Planar(ClashFrame(k)));
    for (int k = 0; k < 3; ++k) Append(&out, Planar(AmbushFrame(k)));
    static const int LIST_PICTURES[9] = {2, 3, 4, 2, 1, 2, 4, 4, 2};
    // Kind 5's one picture lies before kind 4's two.
    for (int kind : {0, 1, 2, 3, 5, 4, 6, 7, 8})
        for (int p = 0; p < LIST_PICTURES[kind]; ++p)
            Append(&out, Planar(ListEffectFrame(kind, p, LIST_PICTURES[kind])));
    if (out.size() != BOLT_FRAMES_OFFSET || CLASH_FRAMES_OFFSET != 3072 || AMBUSH_FRAMES_OFFSET != 5632 ||
        LIST_EFFECTS_OFFSET != 7168)
        return {};
    for (int k = 0; k < 3; ++k) Append(&out, Planar(BoltFrame(k)));
    // The casting animations in the order they lie in the file: fire plot, weather, rain prayer,
    // plot, divination, inspire, combat (64 x 64), illusion, sorcery (80 x 80).
    static const int CAST_PICTURES[9] = {7, 3, 3, 3, 2, 2, 4, 6, 9};
    for (int cast = 0; cast < 9; ++cast) {
        int w = cast >= 7 ? 80 : 64;
        for (int p = 0; p < CAST_PICTURES[cast]; ++p)
            Append(&out, Planar(CastingFrame(cast, p, CAST_PICTURES[cast], w)));
    }
    return out.size() == CASTING_FRAMES_END ? out : std::vector<uint8_t>{};
}
