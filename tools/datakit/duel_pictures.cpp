// The duel field, the fighters' poses and the tournament bracket.
#include "datakit/duel_pictures.h"

#include <cmath>

#include "datakit/picture_writer.h"
#include "datakit/raster.h"

namespace {

constexpr uint32_t POSES = 61;
constexpr uint32_t POSE_FILE_BYTES = 109536;

// Duel palette: 0-7 its own (black, brown, rust, ochre, tan, plum, grey, sand), 8-15 shared.
constexpr uint8_t BLACK = 0, BROWN = 1, RUST = 2, OCHRE = 3, TAN = 4, PLUM = 5, GREY = 6, SAND = 7;
constexpr uint8_t DARK = 8, BLUE = 9, RED = 10, PINK = 11, GREEN = 12, PALE = 14, WHITE = 15;

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes)
{
    out->insert(out->end(), bytes.begin(), bytes.end());
}

void AppendPlanar(std::vector<uint8_t>* out, const Raster& r)
{
    Append(out, EncodePlanarImage(r.Pixels(), r.Width(), r.Height(), 4));
}

void ThickLine(Raster* r, int x0, int y0, int x1, int y1, int width, uint8_t v)
{
    for (int d = 0; d < width; ++d) {
        r->Line(x0 + d, y0, x1 + d, y1, v);
        r->Line(x0, y0 + d, x1, y1 + d, v);
    }
}

// A band of plum with ochre rims and a row of grey lozenges: the frame pieces round the field.
Raster Ornament(int w, int h, bool vertical)
{
    Raster r(w, h, PLUM);
    r.FrameRect(0, 0, w, h, OCHRE);
    r.FrameRect(2, 2, w - 4, h - 4, RUST);
    const int along = vertical ? h : w, across = vertical ? w : h;
    for (int p = 12; p + 8 < along; p += 24) {
        const int c = across / 2;
        for (int d = 0; d < 6; ++d) {
            const int a0 = p + d, b0 = c - (5 - d), b1 = c + (5 - d);
            const int a1 = p + 10 - d;
            if (vertical) {
                r.Line(b0, a0, b1, a0, GREY), r.Line(b0, a1, b1, a1, GREY);
            } else {
                r.Line(a0, b0, a0, b1, GREY), r.Line(a1, b0, a1, b1, GREY);
            }
        }
    }
    return r;
}

// The whole 640 x 400 duel field: the panel band at the top, the ground with the path the two
// fighters walk (from the lower left up to the upper right) below it.
Raster DuelField()
{
    Raster r(640, 400, BLACK);
    r.FillRect(0, 0, 640, 150, PLUM);
    r.FrameRect(4, 4, 632, 142, OCHRE);
    r.FillRect(8, 130, 624, 18, GREY);  // behind the strength bars
    r.FrameRect(8, 130, 624, 18, RUST);
    for (int y = 150; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const double n = FractalNoise(x, y, 24, 3, 0xD0E1u);
            r.Set(x, y, n < 0.35 ? BROWN : (n < 0.6 ? TAN : OCHRE));
        }
    // The path: the fighters' feet run along y = 376 - (x - 128) / 2.
    for (int x = 0; x < 640; ++x) {
        const int mid = 376 - (x - 128) / 2;
        for (int y = mid - 22; y <= mid + 10; ++y) {
            if (y < 150 || y >= 400) continue;
            const uint32_t h = HashCoords(x, y, 0x9A7Bu);
            r.Set(x, y, h % 17 == 0 ? GREY : SAND);
        }
        for (int y : {mid - 23, mid + 11})
            if (y >= 150 && y < 400) r.Set(x, y, RUST);
    }
    for (int i = 0; i < 40; ++i) {
        const uint32_t h = HashCoords(i, 0, 0x7A0Fu);
        const int x = static_cast<int>(h % 620) + 10, y = 160 + static_cast<int>((h >> 10) % 230);
        const int mid = 376 - (x - 128) / 2;
        if (y > mid - 30 && y < mid + 18) continue;
        r.Line(x, y, x - 2, y - 5, GREEN), r.Line(x, y, x, y - 6, GREEN), r.Line(x, y, x + 2, y - 5, GREEN);
    }
    return r;
}

// A tournament's stage: wooden boards laid across the field.
Raster Stage(int w, int h, int part)
{
    Raster r(w, h, RUST);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = y + part * h;
            if (row % 16 == 0) {
                r.Set(x, y, BROWN);
            } else if ((x + (row / 16) * 53) % 96 == 0) {
                r.Set(x, y, BROWN);
            } else if (HashCoords(x / 3, row, 0x57A6u) % 23 == 0) {
                r.Set(x, y, OCHRE);
            }
        }
    if (part == 0) r.FillRect(0, 0, w, 3, PLUM);
    if (part == 1) r.FillRect(0, h - 3, w, 3, PLUM);
    return r;
}

// ---- the fighters ----------------------------------------------------------------------------

// How a pose stands: the body's lean, the stride, the crouch, the weapon's angle (degrees up from
// pointing forward) and whether the fighter has fallen.
struct Stance {
    int lean;
    int stride;
    int crouch;
    int weapon;
    bool fallen;
    bool guardUp;  // the free arm raised to block
};

Stance StanceOf(uint32_t pose)
{
    switch (pose) {
        case 0: return {0, 4, 0, 60, false, false};
        case 1: return {1, 8, 0, 55, false, false};
        case 2: return {1, 2, 1, 55, false, false};
        case 3: return {1, -6, 0, 55, false, false};
        case 4: return {1, 0, 1, 55, false, false};
        case 5:
        case 6: return {-3, pose == 5 ? 6 : -4, 1, 70, false, true};
        case 7: return {0, 0, 0, 90, false, false};
        case 10: return {-2, 6, 2, 120, false, false};
        case 11: return {5, 12, 4, 0, false, false};
        case 12: return {3, 10, 3, -20, false, false};
        case 20: return {-5, 4, 3, 80, false, true};
        case 21: return {-4, 6, 5, 70, false, true};
        case 29: return {0, 2, 0, 100, false, true};
        case 30: return {0, 0, 0, 90, false, true};
        case 40:
        case 41: return {-6, pose == 40 ? 12 : -10, 2, 150, false, false};
        case 42:
        case 43: return {6, pose == 42 ? 14 : -8, 3, 10, false, false};
        default: break;
    }
    // The poses the motions of strikes, feints, blocks and the end use: varied from a seed so
    // each is its own.
    if (pose >= 50) return {-3, 0, 12, 200, pose % 2 == 0, false};  // down or kneeling
    const uint32_t h = HashCoords(static_cast<int>(pose), 1, 0xF16Au);
    return {static_cast<int>(h % 9) - 4,
            static_cast<int>((h >> 4) % 17) - 6,
            static_cast<int>((h >> 9) % 5),
            static_cast<int>((h >> 12) % 180) - 30,
            false,
            (h >> 20) % 3 == 0};
}

struct Colours {
    uint8_t armour, trim;
};

// A fighter facing left, his feet on the bottom row.
Raster Fighter(uint32_t pose, Colours c)
{
    Raster r(64, 56);
    const Stance s = StanceOf(pose);
    if (s.fallen) {
        r.FillEllipse(30, 50, 18, 4, c.armour);
        r.FillEllipse(10, 48, 5, 5, PINK);
        r.FillRect(44, 49, 14, 3, DARK);
        ThickLine(&r, 16, 44, 52, 40, 2, GREY);
        return r;
    }
    const int hipX = 32 + s.lean / 2, hipY = 36 + s.crouch;
    const int neckX = 32 - s.lean, neckY = 14 + s.crouch;
    // Legs: the front one forward by the stride, the back one behind.
    ThickLine(&r, hipX - 2, hipY, hipX - s.stride, 54, 4, DARK);
    ThickLine(&r, hipX + 2, hipY, hipX + s.stride / 2 + 6, 54, 4, DARK);
    r.FillRect(hipX - s.stride - 2, 53, 5, 3, BROWN);
    r.FillRect(hipX + s.stride / 2 + 5, 53, 5, 3, BROWN);
    // Body: armour with a trim belt.
    r.FillTriangle(neckX - 10, neckY + 1, neckX + 10, neckY + 1, hipX, hipY + 4, c.armour);
    r.FillRect(hipX - 8, hipY - 4, 17, 8, c.armour);
    r.FillRect(hipX - 8, hipY - 5, 17, 2, c.trim);
    r.FillRect(neckX - 10, neckY + 1, 21, 2, c.trim);  // shoulder plates
    // Head with a helmet and its plume.
    r.FillEllipse(neckX, neckY - 5, 5, 6, PINK);
    r.FillRect(neckX - 5, neckY - 13, 11, 5, c.armour);
    r.FillRect(neckX - 6, neckY - 9, 13, 1, c.trim);
    r.Line(neckX + 2, neckY - 14, neckX + 7, neckY - 18, c.trim);
    r.Set(neckX - 3, neckY - 6, BLACK), r.Set(neckX - 2, neckY - 6, BLACK);
    // The weapon: a halberd held at the shoulder, its blade forward at the angle.
    const double a = s.weapon * 3.14159265 / 180;
    const int handX = neckX - 6, handY = neckY + 8;
    const int tipX = handX - static_cast<int>(std::lround(26 * std::cos(a)));
    const int tipY = handY - static_cast<int>(std::lround(26 * std::sin(a)));
    const int buttX = handX + static_cast<int>(std::lround(12 * std::cos(a)));
    const int buttY = handY + static_cast<int>(std::lround(12 * std::sin(a)));
    ThickLine(&r, buttX, buttY, tipX, tipY, 2, BROWN);
    r.FillEllipse(tipX, tipY, 3, 3, WHITE);
    r.Set(tipX, tipY, GREY);
    ThickLine(&r, neckX, neckY + 3, handX, handY, 3, c.armour);
    r.FillEllipse(handX, handY, 2, 2, PINK);
    if (s.guardUp) {
        ThickLine(&r, neckX + 2, neckY + 4, neckX - 8, neckY - 2, 3, c.trim);
        r.FillEllipse(neckX - 9, neckY - 3, 2, 2, PINK);
    }
    return r;
}

Raster Mirrored(const Raster& r)
{
    Raster m(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) m.Set(r.Width() - 1 - x, y, r.Get(x, y));
    return m;
}

// ---- the bracket ------------------------------------------------------------------------------

// Standard colours: sand panel, brown frame, grey plates, dark lines; lit lines are red.
constexpr uint8_t S_BROWN = 2, S_TAN = 3, S_GREY = 6, S_SAND = 7, S_DARK = 8, S_RED = 10, S_PALE = 14;

constexpr int COLUMN_X[4] = {80, 136, 184, 232};
constexpr int COLUMN_W[4] = {48, 40, 40, 24};
constexpr int JOIN_H[3] = {24, 40, 72};

// A horizontal line piece: the line along row 4.
Raster HorizontalPiece(int w, uint8_t v)
{
    Raster r(w, 8);
    r.FillRect(0, 3, w, 2, v);
    return r;
}

// A vertical join: the upper one comes in from the left at row 4 and leaves right at the bottom
// line's row, the lower one comes in right at row 4 and from the left at the bottom.
Raster JoinPiece(int h, bool upper, uint8_t v)
{
    Raster r(8, h);
    r.FillRect(3, 3, 2, h - 6, v);
    r.FillRect(upper ? 0 : 3, 3, 5, 2, v);
    r.FillRect(upper ? 3 : 0, h - 5, 5, 2, v);
    return r;
}

Raster BracketBackground()
{
    Raster r(328, 312, S_SAND);
    r.FrameRect(0, 0, 328, 312, S_DARK);
    r.FrameRect(2, 2, 324, 308, S_BROWN);
    r.FrameRect(5, 5, 318, 302, S_TAN);
    // A banner across the top with two crossed halberds.
    r.FillRect(96, 12, 136, 24, S_BROWN);
    r.FrameRect(96, 12, 136, 24, S_DARK);
    for (int side : {0, 1}) {
        const int x = side == 0 ? 120 : 208;
        ThickLine(&r, x - 10, 32, x + 10, 14, 2, S_PALE);
        ThickLine(&r, x + 10, 32, x - 10, 14, 2, S_PALE);
    }
    r.FillEllipse(164, 24, 8, 8, S_RED);
    // The name plates and the champion's plate.
    for (int i = 0; i < 8; ++i) {
        r.FillRect(12, 46 + 32 * i, 70, 20, S_GREY);
        r.FrameRect(12, 46 + 32 * i, 70, 20, S_DARK);
    }
    r.FillRect(252, 158, 70, 20, S_GREY);
    r.FrameRect(252, 158, 70, 20, S_DARK);
    // The empty bracket in dark lines; the pieces drawn over it light up the winners' way.
    for (int c = 0; c < 4; ++c) {
        const int groups = 8 >> c, first = c == 0 ? 0 : (c == 1 ? 16 : (c == 2 ? 48 : 112));
        for (int j = 0; j < groups; ++j)
            r.Paste(HorizontalPiece(COLUMN_W[c], S_DARK), COLUMN_X[c], 52 + first + j * (32 << c), true);
    }
    for (int l = 0; l < 3; ++l) {
        const int first = l == 0 ? 0 : (l == 1 ? 16 : 48);
        for (int n = 0; n < (4 >> l); ++n) {
            const int y = 52 + first + n * 2 * (32 << l);
            r.Paste(JoinPiece(JOIN_H[l], true, S_DARK), 128 + 48 * l, y, true);
            r.Paste(JoinPiece(JOIN_H[l], false, S_DARK), 128 + 48 * l, y + (16 << l), true);
        }
    }
    return r;
}

}  // namespace

std::vector<uint8_t> BuildDuelBackgroundFile()
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) AppendPlanar(&out, Ornament(80, 296, true));
    AppendPlanar(&out, Ornament(640, 56, false));
    AppendPlanar(&out, Ornament(640, 40, false));
    const Raster field = DuelField();
    AppendPlanar(&out, field.Crop(0, 0, 320, 400));
    AppendPlanar(&out, field.Crop(320, 0, 320, 400));
    AppendPlanar(&out, Ornament(640, 40, false));
    AppendPlanar(&out, Ornament(640, 56, false));
    AppendPlanar(&out, Stage(624, 116, 0));
    AppendPlanar(&out, Stage(624, 116, 1));
    return out;
}

std::vector<uint8_t> BuildDuelPoseFile(bool mirrored)
{
    std::vector<uint8_t> out;
    const Colours colours = mirrored ? Colours{BLUE, PALE} : Colours{RED, OCHRE};
    for (uint32_t pose = 0; pose < POSES; ++pose) {
        const Raster r = Fighter(pose, colours);
        AppendPlanar(&out, mirrored ? Mirrored(r) : r);
    }
    out.resize(POSE_FILE_BYTES, 0);
    return out;
}

std::vector<uint8_t> BuildBracketFile()
{
    std::vector<uint8_t> out;
    AppendPlanar(&out, BracketBackground());
    for (int w : {48, 40, 24}) AppendPlanar(&out, HorizontalPiece(w, S_RED));
    for (int h : JOIN_H) {
        AppendPlanar(&out, JoinPiece(h, true, S_RED));
        AppendPlanar(&out, JoinPiece(h, false, S_RED));
    }
    return out;
}
