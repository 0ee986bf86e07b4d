/*
 * Draws 80 x 80 pictures and packs them as four-plane records laid end to end. PaintItemPicture
 * starts from a cloth background, then a switch on the item number picks a shape helper and its
 * colours, or draws the shape in place. The helpers share nothing but the Sketch passed to them,
 * and later strokes cover earlier ones, so the order of calls inside a helper is part of the
 * picture. BuildItemFile paints the items in rising order, which is what puts record n at its
 * offset.
 */
#include "datakit/item_pictures.h"

#include <cmath>

#include "datakit/picture_writer.h"

namespace {

// Colour numbers of the 16-colour set as these pictures use them.
constexpr uint8_t BLACK = 0, BROWN = 2, DARK_OLIVE = 4, NAVY = 5, GREY = 6, KHAKI = 7, SHADOW = 8, TEAL = 9, RED = 10,
                  ORANGE = 11, GREEN = 12, SLATE = 13, PALE = 14, WHITE = 15;

// Only the cloth scales with S; the shapes below use fixed coordinates that assume a side of 80.
constexpr int S = ITEM_PICTURE_SIDE;

// A cloth the item lies on: folds in two blues.
Sketch Cloth(uint32_t item)
{
    // The division by 9 cuts the sketch into diagonal bands, % 4 keeps one band in four, and (x +
    // y) & 1 thins it to a checkerboard. For item 0, pixel (1, 2) gives 5 / 9 = 0 and an odd sum,
    // so it turns TEAL. The item number shifts the bands, so cloths differ.
    Sketch s(S, S, NAVY);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            if (((x + 2 * y + static_cast<int>(item) * 7) / 9) % 4 == 0 && ((x + y) & 1)) s.Set(x, y, TEAL);
    // The frame comes after the folds because it overwrites their pixels along the four edges.
    for (int i = 0; i < S; ++i) {
        s.Set(i, 0, SHADOW);
        s.Set(i, S - 1, SHADOW);
        s.Set(0, i, SHADOW);
        s.Set(S - 1, i, SHADOW);
    }
    return s;
}

// The SHADOW polygon is the cover moved by (2, 2) and is painted first, so only its right and
// lower rim stays visible.
void Book(Sketch& s, uint8_t cover, bool herb)
{
    s.FillPolygon({{14, 22}, {62, 14}, {68, 58}, {20, 66}}, SHADOW);
    s.FillPolygon({{12, 20}, {60, 12}, {66, 56}, {18, 64}}, cover);
    s.FillPolygon({{18, 64}, {66, 56}, {66, 59}, {18, 67}}, PALE);
    // Stitched spine and a title label.
    for (int k = 0; k < 5; ++k) s.Stroke(14 + k, 27 + k * 8, 19 + k, 26 + k * 8, 1, BLACK);
    s.Stroke(13, 21, 19, 63, 1, BLACK);
    s.FillPolygon({{44, 20}, {52, 19}, {56, 46}, {48, 47}}, WHITE);
    // k / 2 is integer division, so the marks start at x = 49, 49, 50, 50 and lean with the label.
    for (int k = 0; k < 4; ++k) s.FillRect(49 + k / 2, 24 + k * 6, 3, 2, BLACK);
    if (herb) {
        s.Stroke(26, 50, 38, 30, 2, GREEN);
        s.FillEllipse(32, 38, 4, 2, GREEN);
        s.FillEllipse(36, 32, 3, 2, DARK_OLIVE);
        s.FillEllipse(29, 44, 3, 2, GREEN);
    }
}

void Scroll(Sketch& s, uint8_t ribbon)
{
    s.FillPolygon({{10, 54}, {58, 16}, {68, 28}, {20, 66}}, PALE);
    s.Stroke(10, 54, 20, 66, 1, KHAKI);
    s.Stroke(58, 16, 68, 28, 1, KHAKI);
    for (int k = 0; k < 5; ++k) s.Stroke(22 + 8 * k, 50 - 7 * k, 26 + 8 * k, 55 - 7 * k, 1, GREY);
    // The rods go on after the sheet to hide its two short ends.
    s.Stroke(8, 52, 22, 68, 4, BROWN);
    s.Stroke(56, 14, 70, 30, 4, BROWN);
    s.Stroke(36, 36, 44, 46, 3, ribbon);
    s.Stroke(40, 41, 48, 60, 1, ribbon);
}

// The seed moves the hills and the river, so two maps differ while the frame and the red marks
// stay put.
void Map(Sketch& s, uint32_t seed)
{
    s.FillRect(10, 14, 60, 52, KHAKI);
    s.FillRect(12, 16, 56, 48, PALE);
    s.FillRect(8, 12, 4, 56, BROWN);
    s.FillRect(68, 12, 4, 56, BROWN);
    for (int k = 0; k < 4; ++k) {
        // The remainders keep x in 18..53 and y in 24..51, so a whole hill fits on the sheet. Seed
        // 6 with k = 0 gives x = 18 + 78 % 36 = 24 and y = 24 + 42 % 28 = 38.
        int x = 18 + static_cast<int>((seed * 13 + k * 11) % 36), y = 24 + static_cast<int>((seed * 7 + k * 9) % 28);
        s.FillPolygon({{x - 6, y + 5}, {x, y - 5}, {x + 6, y + 5}}, GREEN);
        s.Set(x, y - 4, WHITE);
    }
    // The same curve is drawn twice, one row apart, to make a line two pixels thick that strays at
    // most 6 rows from its middle.
    for (int x = 12; x < 68; ++x) s.Set(x, 40 + static_cast<int>(6 * std::sin((x + seed * 5) / 6.0)), TEAL);
    for (int x = 12; x < 68; ++x) s.Set(x, 41 + static_cast<int>(6 * std::sin((x + seed * 5) / 6.0)), TEAL);
    s.FillRect(30, 28, 3, 3, RED);
    s.FillRect(52, 50, 3, 3, RED);
}

// A weapon along the diagonal: a shaft from bottom-left to top-right and its head.
void Shaft(Sketch& s, uint8_t colour)
{
    s.Stroke(10, 72, 62, 16, 3, colour);
    // The thin highlight must differ from the shaft colour: ORANGE on BROWN, GREY on the others.
    s.Stroke(11, 71, 61, 17, 1, colour == BROWN ? ORANGE : GREY);
}

// dx and dy move every part of the sword together, which lets item 19 draw two of them; curved
// changes only the blade polygon.
void Sword(Sketch& s, int dx, int dy, uint8_t guard, bool curved)
{
    // Blade, guard, wrapped grip and a tassel.
    if (curved)
        s.FillPolygon(
            {{30 + dx, 46 + dy}, {38 + dx, 54 + dy}, {66 + dx, 20 + dy}, {70 + dx, 6 + dy}, {56 + dx, 22 + dy}}, WHITE);
    else
        s.FillPolygon(
            {{31 + dx, 47 + dy}, {37 + dx, 53 + dy}, {68 + dx, 12 + dy}, {70 + dx, 8 + dy}, {66 + dx, 10 + dy}}, WHITE);
    s.Stroke(34 + dx, 50 + dy, 68 + dx, 10 + dy, 1, SLATE);
    s.Stroke(26 + dx, 44 + dy, 40 + dx, 58 + dy, 3, guard);
    s.Stroke(16 + dx, 66 + dy, 31 + dx, 51 + dy, 4, BROWN);
    for (int k = 0; k < 4; ++k) s.Stroke(18 + dx + 4 * k, 62 + dy - 4 * k, 21 + dx + 4 * k, 65 + dy - 4 * k, 1, BLACK);
    s.FillEllipse(14 + dx, 68 + dy, 3, 3, guard);
    s.Stroke(13 + dx, 70 + dy, 10 + dx, 78 + dy, 2, RED);
}

// The coat is filled first and the mane, eye and bridle go over it; the blaze comes last and so
// crosses the bridle.
void Horse(Sketch& s, uint8_t coat, uint8_t mane, bool blaze)
{
    s.FillPolygon(
        {{20, 78}, {24, 50}, {34, 30}, {40, 18}, {50, 12}, {62, 22}, {70, 36}, {66, 42}, {54, 36}, {46, 44}, {44, 78}},
        coat);
    s.FillPolygon({{40, 18}, {36, 12}, {42, 14}}, coat);
    s.FillPolygon({{46, 14}, {44, 6}, {50, 12}}, coat);
    // Mane along the neck, an eye, a nostril and the bridle.
    s.FillPolygon({{34, 30}, {40, 18}, {44, 20}, {36, 40}, {30, 56}, {24, 52}}, mane);
    s.FillRect(52, 21, 3, 2, BLACK);
    s.Set(67, 37, BLACK);
    s.Stroke(46, 16, 62, 36, 1, RED);
    s.Stroke(56, 34, 66, 30, 1, RED);
    s.Stroke(44, 44, 52, 30, 1, KHAKI);
    if (blaze) s.Stroke(58, 20, 68, 36, 2, WHITE);
}

void Seal(Sketch& s)
{
    s.FillRect(18, 44, 44, 26, SHADOW);
    s.FillRect(16, 42, 44, 26, GREEN);
    s.FillRect(16, 42, 44, 3, SLATE);
    s.FillRect(58, 42, 2, 26, DARK_OLIVE);
    // The coiled knob and the red cord.
    s.FillEllipse(38, 32, 14, 10, GREEN);
    s.FillEllipse(38, 30, 9, 6, SLATE);
    s.FillEllipse(38, 30, 4, 3, GREEN);
    s.Set(44, 27, WHITE);
    s.Stroke(24, 36, 10, 62, 2, RED);
    s.FillEllipse(10, 64, 3, 4, RED);
    for (int k = 0; k < 3; ++k) s.FillRect(22 + 12 * k, 52, 8, 10, k == 1 ? RED : DARK_OLIVE);
}

}  // namespace

// Numbers 0..30 each have a case; 31 and anything above fall to the seal, so an out-of-range item
// still yields a picture.
Sketch PaintItemPicture(uint32_t item)
{
    Sketch s = Cloth(item);
    switch (item) {
        case 0:
        case 1:
        case 4:
        case 8: Book(s, item == 4 ? RED : item == 8 ? BROWN : item == 1 ? TEAL : GREEN, false); break;
        case 2:
        case 3:
        case 5:
        case 9: Scroll(s, item == 5 ? ORANGE : item == 9 ? GREEN : RED); break;
        case 6:
        case 7: Map(s, item); break;
        case 10:
        case 11: Book(s, item == 10 ? ORANGE : KHAKI, true); break;
        case 12:
        case 13:
        case 20: Sword(s, 0, 0, item == 12 ? ORANGE : item == 13 ? TEAL : RED, false); break;
        case 19:
            // The second sword is drawn over the first where they cross.
            Sword(s, -6, 4, ORANGE, false);
            Sword(s, 6, -4, SLATE, false);
            break;
        case 18:
        case 22: Sword(s, 0, 0, item == 18 ? KHAKI : GREEN, true); break;
        case 14:
        case 21:  // halberds: a point and a crescent blade
            Shaft(s, item == 14 ? RED : BROWN);
            s.FillPolygon({{60, 18}, {72, 6}, {64, 22}}, WHITE);
            s.FillPolygon({{50, 30}, {42, 14}, {56, 8}, {52, 20}, {58, 26}}, WHITE);
            if (item == 14) s.FillPolygon({{62, 26}, {74, 30}, {66, 18}}, WHITE);
            s.Stroke(54, 24, 50, 36, 2, RED);
            break;
        case 15:  // the crescent glaive
            Shaft(s, GREEN);
            s.FillPolygon({{54, 26}, {46, 10}, {56, 2}, {72, 4}, {66, 18}, {60, 28}}, WHITE);
            s.Stroke(56, 4, 70, 6, 1, SLATE);
            s.FillEllipse(56, 26, 4, 3, GREEN);
            break;
        case 16:
        case 17:  // serpent spears
            Shaft(s, item == 16 ? BLACK : SHADOW);
            // (k / 3) % 2 flips the start of the stroke between 2 rows above and 2 below the
            // diagonal every three steps, which bends the blade into waves.
            for (int k = 0; k < 14; ++k) s.Stroke(60 + k, 18 - k + ((k / 3) % 2 ? 2 : -2), 61 + k, 17 - k, 2, WHITE);
            s.FillPolygon({{56, 26}, {52, 36}, {62, 28}}, RED);
            break;
        case 23:  // the great axe
            Shaft(s, BROWN);
            s.FillPolygon({{48, 28}, {40, 12}, {52, 4}, {60, 22}}, GREY);
            s.Stroke(40, 12, 52, 4, 2, WHITE);
            break;
        case 24:  // the iron whip: a segmented rod
            s.Stroke(14, 68, 24, 58, 4, BROWN);
            for (int k = 0; k < 9; ++k) s.FillEllipse(28 + 5 * k, 54 - 5 * k, 3, 3, k % 2 ? GREY : SLATE);
            break;
        case 25:  // the spiked mace
            Shaft(s, BROWN);
            s.FillEllipse(62, 16, 9, 9, GREY);
            // Eight steps of 0.785398 radians make one full turn; a = 0 ends its spike at (75,
            // 16). The SLATE disc afterwards covers the inner ends.
            for (int a = 0; a < 8; ++a) {
                double t = a * 0.785398;
                s.Stroke(62, 16, 62 + static_cast<int>(13 * std::cos(t)), 16 + static_cast<int>(13 * std::sin(t)), 1,
                         WHITE);
            }
            s.FillEllipse(62, 16, 6, 6, SLATE);
            break;
        case 26:  // the meteor hammer: two balls on a cord
            // k / 6.4 reaches 3.125 at k = 20, just short of half a turn, so the cord rises from
            // row 60 and returns to it. The balls then cover its ends.
            for (int k = 0; k <= 20; ++k) s.Set(20 + 2 * k, 60 - static_cast<int>(20 * std::sin(k / 6.4)), KHAKI);
            s.FillEllipse(18, 62, 8, 8, GREY);
            s.FillEllipse(62, 58, 8, 8, GREY);
            s.Set(16, 59, WHITE);
            s.Set(60, 55, WHITE);
            break;
        case 27: Horse(s, RED, BLACK, false); break;
        case 28: Horse(s, WHITE, GREY, false); break;
        case 29: Horse(s, PALE, ORANGE, true); break;
        case 30: Horse(s, SHADOW, BLACK, true); break;
        default: Seal(s); break;
    }
    return s;
}

// Each record takes 80 x 80 x 4 / 8 = 3,200 bytes and carries no header, so an item is found by
// its place in the vector alone.
std::vector<uint8_t> EncodeItemFile(const std::vector<Sketch>& pictures)
{
    std::vector<uint8_t> out;
    for (const Sketch& p : pictures) {
        std::vector<uint8_t> record = EncodePlanarImage(p.Pixels(), ITEM_PICTURE_SIDE, ITEM_PICTURE_SIDE, 4);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::vector<uint8_t> BuildItemFile()
{
    std::vector<Sketch> pictures;
    for (uint32_t n = 0; n < FREE_ITEM_COUNT; ++n) pictures.push_back(PaintItemPicture(n));
    return EncodeItemFile(pictures);
}
