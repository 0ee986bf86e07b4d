/*
 * Paints the music room's artwork in code and packs it into one byte vector of fixed size.
 * BuildMusicRoomFile drives the work: DrawMark, Digit and Overlay draw palette indices on a
 * Raster, Planar encodes the result as four planes, and PutBytes copies it to its offset. The
 * backdrop takes another path: BackdropLevel gives a brightness for each point, which is written
 * straight into the file as one byte. Nothing is kept between calls.
 */
#include "datakit/music_room_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datakit/picture_writer.h"
#include "datakit/raster.h"
#include "setup/music_room.h"

namespace {

// The room's sixteen colours (see MusicRoomPalette).
[[maybe_unused]] constexpr uint8_t BLACK = 0, BROWN = 1, SLATE = 2, GREY = 3, RED = 4, GOLD = 5, LIGHT = 6, NAVY = 7,
                                   DARK = 8, BRONZE = 9, TAN = 10, JADE = 11, CREAM = 12, MAROON = 13, AMBER = 14,
                                   WHITE = 15;

// The mark on each button, drawn in `v` inside a w x h box.
void DrawMark(Raster& r, uint32_t button, int w, int h, int shift, uint8_t v)
{
    // `shift` moves the whole mark right and down by that many pixels, so it follows the face when
    // the button is drawn pressed.
    const int cx = w / 2 + shift, cy = h / 2 + shift;
    switch (button) {
        case MUSIC_ROOM_LEAVE:  // a door with an arrow out
            // Measured from the top left corner, not from cx and cy, so this mark does not move
            // with w and h.
            r.FrameRect(8 + shift, 7 + shift, 12, 18, v);
            r.Line(14 + shift, 16 + shift, 25 + shift, 16 + shift, v);
            r.FillTriangle(25 + shift, 12 + shift, 25 + shift, 20 + shift, 29 + shift, 16 + shift, v);
            break;
        case MUSIC_ROOM_STOP: r.FillRect(cx - 6, cy - 6, 12, 12, v); break;
        case MUSIC_ROOM_PLAY: r.FillTriangle(cx - 5, cy - 8, cx - 5, cy + 8, cx + 7, cy, v); break;
        case MUSIC_ROOM_NEXT:
            // The two triangles take columns cx - 8 to cx - 1 and cx to cx + 7, so they meet
            // without overlapping; the default case is their mirror image.
            r.FillTriangle(cx - 8, cy - 5, cx - 8, cy + 5, cx - 1, cy, v);
            r.FillTriangle(cx, cy - 5, cx, cy + 5, cx + 7, cy, v);
            break;
        default:  // previous
            r.FillTriangle(cx + 7, cy - 5, cx + 7, cy + 5, cx, cy, v);
            r.FillTriangle(cx - 1, cy - 5, cx - 1, cy + 5, cx - 8, cy, v);
            break;
    }
}

void PutBytes(std::vector<uint8_t>& file, uint32_t offset, const std::vector<uint8_t>& bytes)
{
    // Overwrites in place and never grows the file: offset + bytes.size() must not pass
    // file.size().
    std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
}

// Four planes hold four bits a pixel, so the raster may carry only the colours 0 to 15.
std::vector<uint8_t> Planar(const Raster& r) { return EncodePlanarImage(r.Pixels(), r.Width(), r.Height(), 4); }

// Seven segments of a 16 x 18 digit.
Raster Digit(int d)
{
    // One mask per digit, indexed by d, which must be 0 to 9. Bit 0 is the top bar, 1 and 2 the
    // right side from the top down, 3 the bottom, 4 and 5 the left side from the bottom up, 6 the
    // middle.
    static const uint8_t SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    Raster r(MUSIC_ROOM_DIGIT_W, MUSIC_ROOM_DIGIT_H, BLACK);
    const uint8_t s = SEGMENTS[d];
    if (s & 0x01) r.FillRect(4, 1, 8, 2, AMBER);
    if (s & 0x02) r.FillRect(12, 3, 2, 5, AMBER);
    if (s & 0x04) r.FillRect(12, 10, 2, 5, AMBER);
    if (s & 0x08) r.FillRect(4, 15, 8, 2, AMBER);
    if (s & 0x10) r.FillRect(2, 10, 2, 5, AMBER);
    if (s & 0x20) r.FillRect(2, 3, 2, 5, AMBER);
    if (s & 0x40) r.FillRect(4, 8, 8, 2, AMBER);
    return r;
}

// The panel and the title plate on the game area, split into the two 640 x 200 halves.
Raster Overlay()
{
    // Drawn at full height and cut afterwards, because the cabinet and the zither both cross the
    // seam between the halves.
    Raster r(MUSIC_ROOM_PICTURE_W, 2 * MUSIC_ROOM_PICTURE_H, BLACK);
    // The lacquered cabinet round the buttons and the number.
    r.BevelBox(333, 96, 128, 156, MAROON, RED, BROWN, BLACK, false);
    r.FrameRect(337, 100, 120, 148, GOLD);
    r.FillRect(409, 162, 48, 30, BLACK);
    r.FrameRect(409, 162, 48, 30, BRONZE);
    // Gold studs at the corners.
    for (const auto& [x, y] : {std::pair{341, 104}, {449, 104}, {341, 240}, {449, 240}})
        r.FillEllipse(x, y, 2, 2, AMBER);
    // The plate the title is printed on, with its cords.
    r.BevelBox(209, 286, 224, 36, BROWN, TAN, DARK, BLACK, false);
    r.FillRect(217, 292, 208, 24, BLACK);
    // The cord runs from the cabinet's lower edge (96 + 156 = 252) to the top of the plate at 286,
    // above the plate's middle (209 + 224 / 2 = 321).
    r.Line(321, 252, 321, 286, GOLD);
    // A zither laid across the left of the room: its body, five strings and their bridges.
    const double ax = 40, ay = 300, bx = 290, by = 175, ox = 5.4, oy = 10.7;
    // Maps zither coordinates to pixels: t runs along the body from 0 to 1, k across it from -1 to
    // 1. (ox, oy) is nearly at right angles to the axis and about 12 long. For example at(0, -1)
    // is (34.6, 289.3), rounded to (35, 289).
    auto at = [&](double t, double k) {
        return std::pair{static_cast<int>(std::lround(ax + (bx - ax) * t + ox * k)),
                         static_cast<int>(std::lround(ay + (by - ay) * t + oy * k))};
    };
    const auto [p0x, p0y] = at(0, -1);
    const auto [p1x, p1y] = at(1, -1);
    const auto [p2x, p2y] = at(1, 1);
    const auto [p3x, p3y] = at(0, 1);
    r.FillTriangle(p0x, p0y, p1x, p1y, p2x, p2y, BRONZE);
    r.FillTriangle(p0x, p0y, p2x, p2y, p3x, p3y, BRONZE);
    r.Line(p0x, p0y, p1x, p1y, TAN);
    r.Line(p3x, p3y, p2x, p2y, DARK);
    for (int k = -2; k <= 2; ++k) {
        const auto [sx, sy] = at(0.04, 0.35 * k);
        const auto [ex, ey] = at(0.96, 0.35 * k);
        r.Line(sx, sy, ex, ey, CREAM);
        // Each bridge sits a tenth of the length further along than the one before, from t = 0.3
        // on the first string to 0.7 on the last.
        const auto [bx2, by2] = at(0.3 + 0.1 * (k + 2), 0.35 * k);
        r.FillRect(bx2 - 1, by2 - 1, 3, 3, GOLD);
    }
    return r;
}

// The backdrop's level 0..1 at a point: a night sky above rolling hills and lanterns.
double BackdropLevel(int x, int y)
{
    // The sky fades from 0.30 at the top row to 0.08 at y = 592. Doubling y in the cloud noise
    // flattens the clouds into wide bands.
    const double sky = 0.08 + 0.22 * (1.0 - y / 592.0);
    const double clouds = 0.12 * FractalNoise(x, y * 2.0, 96.0, 4, 0x5106D);
    // The ridge line. y grows downwards, so a point with y > hill lies in the ground.
    const double hill = 380 + 40 * std::sin(x / 90.0) + 25 * std::sin(x / 37.0 + 1.3);
    double level = y > hill ? 0.05 + 0.10 * FractalNoise(x, y, 40.0, 3, 0x4111) : sky + clouds;
    // Lanterns glowing along the hills.
    for (int i = 0; i < 6; ++i) {
        // ly repeats the ridge formula at lx and subtracts 30, so each lantern hangs 30 pixels
        // above the ridge; change both formulas together.
        const double lx = 70 + 130 * i, ly = 380 + 40 * std::sin(lx / 90.0) + 25 * std::sin(lx / 37.0 + 1.3) - 30;
        const double d = std::hypot(x - lx, (y - ly) * 1.3);
        // The glow falls from 1.0 at the centre to 0.5 at distance 20 and nothing at 40. Taking
        // the maximum keeps the brighter of scene and lantern instead of adding them.
        level = std::max(level, 1.0 - d / 40.0);
    }
    // Stars.
    if (y < hill && HashCoords(x, y, 0x57A2) % 997 == 0) level = 0.9;
    return std::clamp(level, 0.0, 1.0);
}

}  // namespace

std::vector<uint8_t> BuildMusicRoomFile()
{
    std::vector<uint8_t> file(MUSIC_ROOM_FILE_SIZE, 0);
    for (uint32_t b = 0; b < MUSIC_ROOM_BUTTONS; ++b) {
        const MusicRoomButton& button = GetMusicRoomButton(b);
        for (const bool pressed : {false, true}) {
            Raster r(32, button.h, BLACK);
            r.BevelBox(0, 0, 32, button.h, pressed ? BRONZE : TAN, WHITE, DARK, BLACK, pressed);
            DrawMark(r, b, 32, button.h, pressed ? 1 : 0, pressed ? CREAM : NAVY);
            // The pressed form lies at a fixed distance after the released one, the same for every
            // button.
            PutBytes(file, button.image + (pressed ? MUSIC_ROOM_PRESSED_OFFSET : 0), Planar(r));
        }
    }
    for (int d = 0; d < 10; ++d) {
        PutBytes(file, MUSIC_ROOM_DIGITS_OFFSET + MUSIC_ROOM_DIGIT_BYTES * static_cast<uint32_t>(d), Planar(Digit(d)));
    }
    const Raster overlay = Overlay();
    for (int half = 0; half < 2; ++half) {
        PutBytes(file, MUSIC_ROOM_PICTURES_OFFSET + MUSIC_ROOM_PICTURE_BYTES * static_cast<uint32_t>(half),
                 Planar(overlay.Crop(0, MUSIC_ROOM_PICTURE_H * half, MUSIC_ROOM_PICTURE_W, MUSIC_ROOM_PICTURE_H)));
    }
    uint8_t* backdrop = file.data() + MUSIC_ROOM_BACKDROP_OFFSET;
    for (int y = 0; y < MUSIC_ROOM_BACKDROP_H; ++y) {
        for (int x = 0; x < MUSIC_ROOM_BACKDROP_W; ++x) {
            const double level = BackdropLevel(x, y);
            // Level 0 gives the first value of the ramp and level 1 gives first + LEVELS - 1; the
            // clamp in BackdropLevel keeps the byte inside the ramp.
            backdrop[y * MUSIC_ROOM_BACKDROP_W + x] = static_cast<uint8_t>(
                MUSIC_ROOM_BACKDROP_FIRST_VALUE + std::lround(level * (MUSIC_ROOM_BACKDROP_LEVELS - 1)));
        }
    }
    return file;
}
