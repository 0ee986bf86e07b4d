/*
 * Paints small scenes in eight colours and packs them into one file. PaintEventPicture picks a
 * scene by number and lays it down from back to front: first a landscape or a hall that covers the
 * whole sketch, then buildings, people and weather. Variation comes from Mix, a hash of the scene
 * number and a counter, so a number gives the same picture on each run. BuildEventPictureFile
 * paints the scenes in number order and hands them to EncodeEventPictureFile, which turns them
 * into three bit planes and returns an empty vector when packing fails.
 */
#include "datakit/event_pictures.h"

#include <cmath>

#include "datakit/pack_writer.h"
#include "datakit/picture_writer.h"

namespace {

constexpr uint8_t INK = 0, BLUE = 1, RED = 2, TAN = 3, GREEN = 4, SLATE = 5, PALE = 6, WHITE = 7;
constexpr int W = EVENT_PICTURE_W, H = EVENT_PICTURE_H;

// Hashes two numbers into one with no stored state, so the k-th value can be had in any order.
// Unsigned overflow wraps, which the multiplications count on. Callers use another seed or counter
// where two values must not move together.
uint32_t Mix(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x85EBCA6Bu ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// Sky from `top` to `bottom` through a dithered band; ground below `horizon`.
void Landscape(Sketch& s, uint8_t top, uint8_t bottom, uint8_t ground, int horizon)
{
    s.Fill(top);
    s.FillRect(0, horizon / 2, W, horizon - horizon / 2, bottom);
    s.Dither(0, horizon / 2 - 6, W, 12, top, bottom);
    s.Dither(0, horizon / 2, W, 6, bottom, top);
    s.FillRect(0, horizon, W, H - horizon, ground);
}

void Mountains(Sketch& s, int baseline, int height, uint8_t colour, uint32_t seed)
{
    // The outline runs from the bottom left corner along the ridge to the bottom right, so the
    // colour covers everything below the ridge, ground included. Foreground must therefore be
    // painted after this call.
    std::vector<std::pair<int, int>> ridge{{0, H}, {0, baseline}};
    // W is a multiple of 20, so the last ridge point falls on the right edge. A peak rises 0 to
    // height - 1 pixels above the baseline; height is the divisor and must be above zero.
    for (int x = 0; x <= W; x += 20) {
        int peak = static_cast<int>(Mix(seed, static_cast<uint32_t>(x)) % static_cast<uint32_t>(height));
        ridge.push_back({x, baseline - peak});
    }
    ridge.push_back({W, H});
    s.FillPolygon(ridge, colour);
}

void House(Sketch& s, int x, int y, int w, uint8_t wall, uint8_t roof)
{
    s.FillRect(x, y, w, w * 2 / 3, wall);
    s.FillPolygon({{x - 5, y + 2}, {x + w / 2, y - w / 2}, {x + w + 5, y + 2}}, roof);
    // The door takes what is left of the wall's height: for w = 40 the wall is 26 high, the door
    // starts 13 down and is 13 high, so both end on the same row.
    s.FillRect(x + w / 2 - 3, y + w / 3, 6, w * 2 / 3 - w / 3, INK);
}

// x and y are the centre of the head, not the feet, which lie 2 * size lower. At size 12 the head
// has radius 4 and the robe spans y + 4 to y + 24.
void Person(Sketch& s, int x, int y, int size, uint8_t body, uint8_t head)
{
    s.FillEllipse(x, y, size / 3, size / 3, head);
    s.FillPolygon({{x - size / 2, y + size * 2},
                   {x - size / 4, y + size / 3},
                   {x + size / 4, y + size / 3},
                   {x + size / 2, y + size * 2}},
                  body);
}

void Banner(Sketch& s, int x, int y, int h, uint8_t colour)
{
    s.Stroke(x, y, x, y + h, 2, INK);
    s.FillPolygon({{x + 1, y + 2}, {x + 22, y + 6}, {x + 18, y + 12}, {x + 22, y + 18}, {x + 1, y + 18}}, colour);
    s.FillRect(x + 6, y + 8, 6, 5, WHITE);
}

void Fire(Sketch& s, int x, int y, int size)
{
    s.FillPolygon({{x - size, y}, {x - size / 2, y - size}, {x, y - 2 * size}, {x + size / 3, y - size}, {x + size, y}},
                  RED);
    s.FillPolygon({{x - size / 2, y}, {x, y - size}, {x + size / 2, y}}, PALE);
}

void Tree(Sketch& s, int x, int y, int size, uint8_t leaves, bool bare)
{
    s.Stroke(x, y, x, y - size, 3, INK);
    if (bare) {
        s.Stroke(x, y - size / 2, x - size / 2, y - size, 1, INK);
        s.Stroke(x, y - size * 2 / 3, x + size / 2, y - size - 4, 1, INK);
    } else {
        s.FillEllipse(x, y - size, size / 2, size / 3, leaves);
        s.FillEllipse(x - size / 3, y - size + 4, size / 3, size / 4, leaves);
    }
}

void Wall(Sketch& s, int top, uint8_t stone)
{
    s.FillRect(0, top, W, 50, stone);
    for (int x = 0; x < W; x += 16) s.FillRect(x, top - 8, 10, 8, stone);
    // Joints in alternate courses shift by half the 16-pixel brick. For top = 70 the first courses
    // start at 78 and 86: 78 / 8 is odd and gives x = 8, 86 / 8 is even and gives x = 0.
    for (int y = top + 8; y < top + 50; y += 8)
        for (int x = (y / 8) % 2 * 8; x < W; x += 16) s.FillRect(x, y, 1, 8, INK);
    // The gate.
    s.FillEllipseRows(W / 2, top + 26, 18, 18, top + 8, top + 26, INK);
    s.FillRect(W / 2 - 18, top + 26, 37, 24, INK);
    s.FillPolygon({{W / 2 - 40, top - 8}, {W / 2, top - 34}, {W / 2 + 40, top - 8}}, RED);
    s.FillRect(W / 2 - 30, top - 8, 61, 6, TAN);
}

void Waves(Sketch& s, int from, uint8_t foam)
{
    // A row gets dashes of 6 pixels in every 18. Going 7 rows down adds 21 to the sum, which moves
    // the dashes 3 pixels left. The sine, cut to a whole number, shifts a pixel by at most one
    // row.
    for (int y = from; y < H; y += 7)
        for (int x = 0; x < W; ++x)
            if (((x + y * 3) / 6) % 3 == 0) s.Set(x, y + static_cast<int>(2 * std::sin((x + y) / 5.0)), foam);
}

void Swarm(Sketch& s, int count, uint32_t seed, uint8_t colour, int maxY)
{
    for (int k = 0; k < count; ++k) {
        // Counters 2k and 2k + 1 give x and y hash values of their own. maxY is exclusive and must
        // be above zero.
        int x = static_cast<int>(Mix(seed, static_cast<uint32_t>(2 * k)) % W);
        int y = static_cast<int>(Mix(seed, static_cast<uint32_t>(2 * k + 1)) % static_cast<uint32_t>(maxY));
        s.Set(x, y, colour);
        s.Set(x + 1, y, colour);
    }
}

void Crowd(Sketch& s, int y, int count, uint32_t seed, uint8_t body)
{
    for (int k = 0; k < count; ++k) {
        // Each person gets an equal slot between the margins plus a shift of 0 to 9. With 12
        // people, k = 3 starts at 10 + 3 * 220 / 12 = 65. The row uses seed + 1, so that it does
        // not follow the column.
        int x = 10 + k * (W - 20) / count + static_cast<int>(Mix(seed, static_cast<uint32_t>(k)) % 10);
        Person(s, x, y + static_cast<int>(Mix(seed + 1, static_cast<uint32_t>(k)) % 8), 12, body, PALE);
    }
}

void Hall(Sketch& s)
{
    s.Fill(TAN);
    s.FillRect(0, 118, W, 42, RED);
    s.Dither(0, 118, W, 42, RED, TAN);
    s.FillPolygon({{0, 30}, {W / 2, 4}, {W, 30}}, INK);
    s.FillRect(0, 30, W, 8, GREEN);
    // Five pillars, at 20, 70, 120, 170 and 220, reach down to the floor at row 118. The panel is
    // painted later and covers part of the middle one.
    for (int x = 20; x < W; x += 50) {
        s.FillRect(x, 38, 10, 80, RED);
        s.FillRect(x + 2, 38, 2, 80, PALE);
    }
    s.FillRect(W / 2 - 30, 70, 60, 30, PALE);
    s.FillRect(W / 2 - 26, 74, 52, 22, RED);
    s.FillRect(W / 2 - 40, 100, 80, 6, INK);
}

}  // namespace

Sketch PaintEventPicture(uint32_t n)
{
    // The starting colour does not show, because each case begins with Landscape or Hall and both
    // fill the whole sketch.
    Sketch s(W, H, SLATE);
    switch (n) {
        case 0:  // riots: a crowd with torches by night
            Landscape(s, INK, BLUE, TAN, 110);
            House(s, 30, 70, 40, PALE, INK);
            House(s, 170, 76, 34, PALE, INK);
            Fire(s, 60, 72, 14);
            Crowd(s, 112, 12, n, INK);
            for (int k = 0; k < 5; ++k) {
                s.Stroke(30 + 44 * k, 120, 36 + 44 * k, 96, 2, TAN);
                Fire(s, 36 + 44 * k, 96, 5);
            }
            break;
        case 1:  // plague: a grey village in mist with crows
            Landscape(s, SLATE, PALE, GREEN, 108);
            for (int k = 0; k < 4; ++k) House(s, 20 + 56 * k, 82 - k % 2 * 6, 30, TAN, SLATE);
            s.Dither(0, 60, W, 70, PALE, SLATE);
            s.Dither(0, 60, W, 70, GREEN, SLATE);
            for (int k = 0; k < 7; ++k) {
                int x = 40 + 25 * k, y = 20 + static_cast<int>(Mix(n, static_cast<uint32_t>(k)) % 30);
                s.Stroke(x - 5, y - 2, x, y, 1, INK);
                s.Stroke(x, y, x + 5, y - 2, 1, INK);
            }
            break;
        case 2:  // locusts over a field
            Landscape(s, BLUE, PALE, TAN, 96);
            for (int y = 100; y < H; y += 6)
                for (int x = (y / 6) % 2 * 4; x < W; x += 8) s.Stroke(x, y, x + 2, y - 6, 1, GREEN);
            Swarm(s, 900, n, INK, 110);
            break;
        case 3:  // typhoon: bent trees and driving rain
            Landscape(s, INK, SLATE, GREEN, 112);
            for (int k = 0; k < 40; ++k) {
                int x = static_cast<int>(Mix(n, static_cast<uint32_t>(k)) % W);
                int y = static_cast<int>(Mix(n + 3, static_cast<uint32_t>(k)) % 100);
                s.Stroke(x, y, x + 10, y + 14, 1, WHITE);
            }
            for (int a = 0; a < 300; ++a) {
                double t = a / 20.0;
                s.Set(170 + static_cast<int>(t * 4 * std::cos(t)), 40 + static_cast<int>(t * 2 * std::sin(t)), PALE);
            }
            for (int k = 0; k < 4; ++k) {
                int x = 20 + 60 * k;
                s.Stroke(x, 130, x + 16, 96, 3, INK);
                s.FillEllipse(x + 24, 96, 14, 6, GREEN);
            }
            break;
        case 4:  // flood: roofs in the water
            Landscape(s, SLATE, PALE, BLUE, 84);
            House(s, 40, 96, 40, PALE, INK);
            House(s, 150, 100, 46, PALE, INK);
            // The houses are painted whole and the water then hides them from row 104 down. Of the
            // first, whose wall fills rows 96 to 121, the roof and eight rows of wall stay
            // visible.
            s.FillRect(0, 104, W, H - 104, BLUE);
            Waves(s, 90, WHITE);
            Tree(s, 110, 110, 30, GREEN, false);
            break;
        case 5:  // a good harvest: golden fields under the sun
            Landscape(s, BLUE, PALE, TAN, 90);
            s.FillEllipse(196, 30, 16, 16, WHITE);
            s.FillEllipse(196, 30, 12, 12, PALE);
            Mountains(s, 92, 20, GREEN, n);
            // Mountains has coloured everything down to the bottom edge, so the field has to come
            // after it.
            s.FillRect(0, 96, W, H - 96, PALE);
            for (int y = 98; y < H; y += 5)
                for (int x = (y / 5) % 2 * 5; x < W; x += 10) s.Stroke(x, y, x + 1, y - 5, 1, TAN);
            for (int k = 0; k < 5; ++k) {
                int x = 30 + 45 * k, y = 140;
                s.FillPolygon({{x - 8, y}, {x, y - 26}, {x + 8, y}}, TAN);
                s.FillRect(x - 6, y - 12, 13, 2, RED);
            }
            Person(s, 120, 112, 14, BLUE, TAN);
            break;
        case 6:  // a bad harvest: cracked earth and withered stalks
            Landscape(s, PALE, WHITE, TAN, 92);
            s.FillEllipse(60, 30, 14, 14, WHITE);
            for (int k = 0; k < 30; ++k) {
                int x = static_cast<int>(Mix(n, static_cast<uint32_t>(k)) % W);
                int y = 96 + static_cast<int>(Mix(n + 1, static_cast<uint32_t>(k)) % 60);
                s.Stroke(x, y, x + 12, y + 3, 1, INK);
                s.Stroke(x + 12, y + 3, x + 16, y + 9, 1, INK);
            }
            for (int x = 8; x < W; x += 18) {
                s.Stroke(x, 110, x + 3, 96, 1, SLATE);
                s.Stroke(x + 3, 96, x + 8, 100, 1, SLATE);
            }
            break;
        case 7:  // a death: a mound under the moon, white banners
            Landscape(s, INK, BLUE, GREEN, 116);
            s.FillEllipse(190, 34, 14, 14, WHITE);
            // A second disc in the sky colour, 6 right and 4 up, cuts the moon to a crescent. This
            // works because the moon ends at row 48, above the dithered band, which begins at row
            // 52 for horizon 116.
            s.FillEllipse(196, 30, 12, 12, INK);
            s.FillEllipseRows(W / 2, 120, 50, 26, 94, 120, SLATE);
            s.FillRect(W / 2 - 6, 88, 12, 22, PALE);
            for (int x : {40, 80, 160, 200}) {
                s.Stroke(x, 80, x, 130, 1, PALE);
                s.FillRect(x + 1, 82, 6, 36, WHITE);
            }
            break;
        case 8:  // a rebellion: banners over a wall
            Landscape(s, SLATE, PALE, TAN, 120);
            Wall(s, 70, SLATE);
            for (int k = 0; k < 6; ++k) Banner(s, 14 + 40 * k, 30 + (k % 2) * 8, 40, RED);
            Crowd(s, 126, 14, n, RED);
            break;
        case 9:  // a city seized: the gate with strange flags and an army before it
            Landscape(s, BLUE, PALE, GREEN, 120);
            Wall(s, 60, TAN);
            for (int k = 0; k < 5; ++k) Banner(s, 20 + 48 * k, 24, 36, k % 2 ? BLUE : GREEN);
            Crowd(s, 124, 16, n, INK);
            for (int k = 0; k < 16; ++k) s.Stroke(16 + 14 * k, 140, 20 + 14 * k, 110, 1, WHITE);
            break;
        case 10:  // a palace hall
            Hall(s);
            Person(s, W / 2, 62, 16, RED, PALE);
            break;
        case 11:  // a battlefield
            Landscape(s, SLATE, PALE, TAN, 100);
            Mountains(s, 100, 24, GREEN, n);
            Crowd(s, 110, 10, n, BLUE);
            // Seed n + 9 gives the second army other positions than the first.
            Crowd(s, 130, 10, n + 9, RED);
            for (int k = 0; k < 6; ++k) Banner(s, 10 + 40 * k, 80, 30, k < 3 ? BLUE : RED);
            Swarm(s, 60, n, INK, 80);
            break;
        case 12:  // a banquet
            Hall(s);
            s.FillRect(30, 110, 180, 10, INK);
            s.FillRect(32, 108, 176, 3, TAN);
            for (int k = 0; k < 6; ++k) {
                Person(s, 45 + 30 * k, 88, 12, k % 2 ? BLUE : GREEN, PALE);
                s.FillEllipse(45 + 30 * k, 106, 5, 2, WHITE);
            }
            break;
        case 13:  // a river landscape
            Landscape(s, BLUE, PALE, GREEN, 96);
            Mountains(s, 96, 40, SLATE, n);
            Mountains(s, 104, 16, GREEN, n + 5);
            // River and boat follow both mountain calls, which would otherwise cover them. The
            // river widens from 20 pixels at row 104 to 80 at the lower edge.
            s.FillPolygon({{90, H}, {110, 104}, {130, 104}, {170, H}}, BLUE);
            Waves(s, 110, WHITE);
            s.FillPolygon({{116, 128}, {150, 128}, {144, 134}, {120, 134}}, INK);
            s.Stroke(132, 128, 132, 110, 1, INK);
            break;
        case 14:  // a camp by night
            Landscape(s, INK, BLUE, GREEN, 110);
            Swarm(s, 80, n, WHITE, 60);
            for (int k = 0; k < 5; ++k) {
                int x = 20 + 48 * k;
                s.FillPolygon({{x, 120}, {x + 18, 92}, {x + 36, 120}}, PALE);
                s.FillPolygon({{x + 14, 120}, {x + 18, 104}, {x + 22, 120}}, INK);
            }
            Fire(s, W / 2, 146, 10);
            break;
        // Also catches numbers above 15, so an unknown n gives the wedding.
        default:  // a wedding: red lanterns in the hall
            Hall(s);
            for (int k = 0; k < 4; ++k) {
                s.FillEllipse(40 + 52 * k, 50, 8, 10, RED);
                s.FillRect(38 + 52 * k, 38, 5, 2, PALE);
            }
            Person(s, W / 2 - 14, 84, 14, RED, PALE);
            Person(s, W / 2 + 14, 84, 14, RED, PALE);
            break;
    }
    return s;
}

std::vector<uint8_t> EncodeEventPictureFile(const std::vector<Sketch>& pictures)
{
    std::vector<std::vector<uint8_t>> entries;
    for (const Sketch& p : pictures) {
        // Copies W * H bytes whatever the sketch's own size, so a picture must be 240 x 160. At
        // three bits a pixel that makes 14,400 bytes, the value of EVENT_RECORD_BYTES. The mask
        // keeps larger colour numbers out of the planes.
        std::vector<uint8_t> colours(p.Pixels(), p.Pixels() + W * H);
        for (uint8_t& c : colours) c &= 7;
        entries.push_back(EncodePlanarImage(colours.data(), W, H, 3));
    }
    std::vector<uint8_t> out;
    // A failed build clears what may have been written, so callers need only test for an empty
    // result.
    if (!BuildPackFile(entries, &out)) out.clear();
    return out;
}

std::vector<uint8_t> BuildEventPictureFile()
{
    std::vector<Sketch> pictures;
    // The loop index becomes the entry number, so the scenes must be added upwards from 0.
    for (uint32_t n = 0; n < FREE_EVENT_PICTURE_COUNT; ++n) pictures.push_back(PaintEventPicture(n));
    return EncodeEventPictureFile(pictures);
}
