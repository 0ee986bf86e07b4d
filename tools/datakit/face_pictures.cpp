/*
 * Turns a face number, and where known a person's age, sex, kin and abilities, into a small
 * portrait and stores the portraits one after another. ChooseFaceLook settles the choices in a
 * FaceLook; DrawFacePicture then paints from it with no further chance. The draw functions share
 * one Sketch and must run from back to front, since later ones paint over earlier ones and some
 * read back the colours already there. Chance comes from Dice, seeded by face or kin number, so
 * the order of draws is part of the result: one draw more or less changes those that follow.
 */
#include "datakit/face_pictures.h"

#include <algorithm>

#include "datakit/picture_writer.h"

namespace {

// Colour numbers of a face (drawn as 8 + c).
constexpr uint8_t INK = 0, BLUE = 1, RED = 2, TAN = 3, GREEN = 4, SLATE = 5, SKIN = 6, WHITE = 7;

constexpr int CX = 32;  // the head's centre column
constexpr int CY = 36;  // ... and row

// A small generator of our own, seeded by the face number.
class Dice {
public:
    // The added constant keeps seed 0 from giving a zero state, which the xorshift in Next could
    // never leave.
    explicit Dice(uint32_t seed) : s_(seed * 0x9E3779B1u + 0x7F4A7C15u) { Next(); }
    uint32_t Next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // An n from 1 up takes one value from the stream, even n = 1, whose result is always 0; an n
    // of 0 or less takes none. ChoosePersonLook passes 1 for women where men draw from 3, and the
    // draws after it stay in step.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    // An option listed twice is twice as likely: from BLUE, RED, GREEN, SLATE, INK, BLUE, GREEN,
    // blue comes up in about two of seven picks.
    template <typename T, size_t N>
    T Pick(const T (&options)[N])
    {
        return options[Below(static_cast<int>(N))];
    }

private:
    uint32_t s_;
};

// Drops the options to avoid and picks among the rest. When nothing is left it returns the first
// option without a draw, so options must not be empty.
uint8_t PickOther(Dice& dice, std::initializer_list<uint8_t> options, std::initializer_list<uint8_t> avoid)
{
    std::vector<uint8_t> left;
    for (uint8_t o : options)
        if (std::find(avoid.begin(), avoid.end(), o) == avoid.end()) left.push_back(o);
    return left.empty() ? *options.begin() : left[static_cast<size_t>(dice.Below(static_cast<int>(left.size())))];
}

// Measures of one head around the fixed centre, in rows that grow downwards. With ry = 18 and
// shift = 0 the top is at row 18, the hairline at 26 and the eyes at 37; a larger shift lowers the
// hairline.
struct Head {
    int rx, ry;
    int shift;
    int top() const { return CY - ry; }
    int eyeY() const { return CY + 1; }
    int hairline() const { return CY - ry / 2 - 1 + shift; }
};

void DrawBody(Sketch& s, const FaceLook& look)
{
    // Shoulders and robe; a crossed collar over the neck.
    s.FillPolygon({{0, 80}, {2, 70}, {14, 63}, {50, 63}, {62, 70}, {64, 80}}, look.robe);
    s.FillPolygon({{25, 60}, {39, 60}, {32, 74}}, TAN);
    s.Stroke(23, 62, 33, 76, 3, look.trim);
    s.Stroke(41, 62, 31, 76, 3, look.trim);
    // The dots of alternate rows shift by half their spacing, as 66 / 4 is even and 70 / 4 odd.
    // Columns 20 to 44 stay clear for the collar and the plate.
    if (look.armour) {
        // Scales on the shoulders and a plate at the chest.
        for (int y = 66; y < 80; y += 4)
            for (int x = (y / 4) % 2 * 3; x < 64; x += 6)
                if (x < 20 || x > 44) s.Set(x, y, INK);
        s.FillRect(26, 74, 12, 6, SLATE);
        s.FillRect(27, 75, 10, 1, WHITE);
    } else {
        s.Stroke(14, 66, 8, 80, 1, INK);
        s.Stroke(50, 66, 56, 80, 1, INK);
    }
}

// Has to run before DrawBody and DrawHead: the face leaves only a rim of the ellipse, and the robe
// covers the locks, rows 36 to 69, from its upper edge at row 63.
void DrawLongHairBehind(Sketch& s, const FaceLook& look, const Head& h)
{
    s.FillEllipse(CX, CY + 2, h.rx + 5, h.ry + 4, look.hair);
    s.FillRect(CX - h.rx - 5, CY, 8, 34, look.hair);
    s.FillRect(CX + h.rx - 3, CY, 8, 34, look.hair);
}

void DrawHead(Sketch& s, const FaceLook& look, const Head& h)
{
    s.FillRect(27, 50, 10, 13, TAN);
    s.FillRect(27, 50, 10, 1, INK);
    // Ears, then the face with an ink outline, its right side in shadow.
    for (int side : {-1, 1}) {
        s.FillEllipse(CX + side * h.rx, h.eyeY() + 2, 3, 5, INK);
        s.FillEllipse(CX + side * h.rx, h.eyeY() + 2, 2, 4, side > 0 ? TAN : SKIN);
    }
    // The ink ellipse is one pixel larger each way, so the skin painted over it leaves an outline.
    // Both cover the inner part of the ears, which is why the ears come first.
    s.FillEllipse(CX, CY, h.rx + 1, h.ry + 1, INK);
    s.FillEllipse(CX, CY, h.rx, h.ry, SKIN);
    // A squarer jaw for broad faces: the lower corners are filled out.
    if (!look.female && h.rx >= 15) s.FillEllipseRows(CX, CY + 4, h.rx, h.ry - 4, CY + 4, CY + h.ry - 4, SKIN);
    // Only pixels that are still plain skin turn tan, in a checkerboard over the five rightmost
    // columns, so the outline keeps its colour.
    for (int y = CY - h.ry; y <= CY + h.ry; ++y)
        for (int x = CX + h.rx - 4; x <= CX + h.rx; ++x)
            if (s.Get(x, y) == SKIN && ((x + y) & 1)) s.Set(x, y, TAN);
}

void DrawEyes(Sketch& s, const FaceLook& look, const Head& h)
{
    int y = h.eyeY();
    for (int side : {-1, 1}) {
        int ex = CX + side * look.eyeGap;
        // Shape 2 is wide and two rows tall, 1 narrow and one row tall, 0 narrow and two rows
        // tall. At half = 3 and eyeGap 5 the lids end at columns 31 and 33, so a smaller gap would
        // join them.
        int half = look.eyes == 2 ? 3 : 2;
        int tall = look.eyes == 1 ? 1 : 2;
        s.FillRect(ex - half, y, 2 * half + 1, tall, WHITE);
        // The pupil lies toward the nose on both sides: columns ex and ex + 1 in the left eye, ex
        // - 1 and ex in the right.
        s.FillRect(ex - (side > 0 ? 1 : 0), y, 2, tall, INK);  // looking slightly to the left
        s.FillRect(ex - half - 1, y - 1, 2 * half + 3, 1, INK);
        if (look.female) {
            s.Set(ex + side * (half + 2), y - 2, INK);
            s.Set(ex + side * (half + 1), y - 1, INK);
        }
        // Brows: level, fierce (inner ends low) or raised (inner ends high).
        int inner = look.brow == 1 ? 1 : look.brow == 2 ? -2 : 0;
        int outer = look.brow == 1 ? -2 : 0;
        int by = y - 4;
        int thick = look.female ? 1 : (look.armour ? 3 : 2);
        // side mirrors the stroke, so inner is the end by the nose. Rows grow downwards: a fierce
        // brow runs from by + 1 at the nose up to by - 2, a raised one from by - 2 down to by.
        s.Stroke(ex - side * half, by + inner, ex + side * (half + 2), by + outer, thick,
                 look.female ? INK : look.hair);
        if (look.scar && side < 0) s.Stroke(ex - 2, by - 3, ex + 2, y + 6, 1, RED);  // across the brow
        if (look.age == 2) {
            s.Set(ex - 1, y + 3, TAN);
            s.Set(ex, y + 3, TAN);
            s.Set(ex + 1, y + 3, TAN);
        }
    }
}

void DrawNoseAndMouth(Sketch& s, const FaceLook& look, const Head& h)
{
    int y = h.eyeY();
    s.Stroke(CX, y + 2, CX - 1, y + 7, 1, TAN);
    s.Set(CX - 2, y + 8, INK);
    s.Set(CX + 1, y + 8, INK);
    // This is row 49. DrawBeard paints its own lips at the same offset, y + 12, so the two have to
    // move together.
    int my = y + 12;
    int half = look.female ? 3 : 4;
    if (look.female) {
        s.FillRect(CX - half + 1, my, 2 * half - 1, 2, RED);
        s.FillRect(CX - half, my, 2 * half + 1, 1, RED);
        s.Set(CX - 8, my - 3, RED);
        s.Set(CX + 8, my - 3, RED);
    } else if (look.mouth == 1) {
        s.FillRect(CX - half + 1, my + 1, 2 * half - 1, 1, INK);
        // Corners one row above the line make a smile; in the next case they sit one row below it
        // and make a frown. Women's lips ignore look.mouth.
        s.Set(CX - half, my, INK);
        s.Set(CX + half, my, INK);
    } else if (look.mouth == 2) {
        s.FillRect(CX - half + 1, my, 2 * half - 1, 1, INK);
        s.Set(CX - half, my + 1, INK);
        s.Set(CX + half, my + 1, INK);
    } else {
        s.FillRect(CX - half, my, 2 * half + 1, 1, INK);
        s.FillRect(CX - 2, my + 1, 5, 1, RED);
    }
    if (look.age == 2) {
        s.Stroke(CX - 7, y + 7, CX - 6, y + 12, 1, TAN);
        s.Stroke(CX + 7, y + 7, CX + 6, y + 12, 1, TAN);
        s.FillRect(CX - 5, h.top() + 5, 10, 1, TAN);
    }
}

// Runs after DrawNoseAndMouth and covers part of its work, so the short and long beards paint a
// mouth of their own. DrawFacePicture calls it for men only.
void DrawBeard(Sketch& s, const FaceLook& look, const Head& h)
{
    int y = h.eyeY();
    uint8_t c = look.hair;
    switch (look.beard) {
        case Beard::NONE: break;
        case Beard::STUBBLE:
            // Touches only skin and tan, which spares the outline and the mouth. The test holds
            // where x and yy leave the same remainder by 4, so it takes one pixel in four along
            // diagonals: in row 46 columns 18, 22, 26 and so on.
            for (int yy = y + 9; yy <= CY + h.ry; ++yy)
                for (int x = CX - h.rx; x <= CX + h.rx; ++x)
                    if ((s.Get(x, yy) == SKIN || s.Get(x, yy) == TAN) && (x * 3 + yy * 5) % 4 == 0) s.Set(x, yy, TAN);
            break;
        case Beard::MOUSTACHE:
            s.Stroke(CX - 1, y + 10, CX - 7, y + 14, 2, c);
            s.Stroke(CX + 1, y + 10, CX + 7, y + 14, 2, c);
            break;
        case Beard::GOATEE:
            s.Stroke(CX - 1, y + 10, CX - 6, y + 13, 1, c);
            s.Stroke(CX + 1, y + 10, CX + 6, y + 13, 1, c);
            s.FillPolygon({{CX - 3, y + 15}, {CX + 4, y + 15}, {CX + 1, y + 24}}, c);
            break;
        case Beard::SHORT:
            // The ellipse is centred on row 47 and ends 5 rows below the chin: at ry = 18, row 59
            // against 54. The limit y + 9 keeps the beard below the nostrils at y + 8.
            s.FillEllipseRows(CX, y + 10, h.rx + 1, h.ry - 6, y + 9, y + 30, c);
            s.FillRect(CX - 4, y + 12, 9, 2, look.female ? RED : INK);
            s.FillRect(CX - 3, y + 12, 7, 1, RED);
            s.Stroke(CX - 1, y + 10, CX - 6, y + 12, 2, c);
            s.Stroke(CX + 1, y + 10, CX + 6, y + 12, 2, c);
            break;
        case Beard::LONG:
            s.FillPolygon(
                {{CX - h.rx + 2, y + 6}, {CX + h.rx - 2, y + 6}, {CX + 7, y + 30}, {CX, y + 40}, {CX - 7, y + 30}}, c);
            s.FillRect(CX - 4, y + 12, 9, 1, INK);
            // The beard's polygon starts at this row and has covered the nostrils, so skin and
            // both dots go back on where DrawNoseAndMouth put them.
            s.FillRect(CX - 5, y + 6, 11, 4, SKIN);
            s.Set(CX - 2, y + 8, INK);
            s.Set(CX + 1, y + 8, INK);
            // Strands.
            for (int k = -1; k <= 1; ++k) s.Stroke(CX + 3 * k, y + 18, CX + 2 * k, y + 34, 1, c == INK ? SLATE : INK);
            break;
    }
}

void DrawHairTop(Sketch& s, const FaceLook& look, const Head& h)
{
    // The hair is cut off at this row, which leaves the face open, and the sideburns fill the rows
    // from here to the eyes. Their height stays positive: with ry = 17 and shift = 2 the hairline
    // is row 29 against 37 for the eyes.
    int hl = h.hairline();
    s.FillEllipseRows(CX, CY, h.rx + 2, h.ry + 2, CY - h.ry - 3, hl, look.hair);
    // Sideburns down to the eyes.
    s.FillRect(CX - h.rx - 1, hl, 3, h.eyeY() - hl, look.hair);
    s.FillRect(CX + h.rx - 1, hl, 3, h.eyeY() - hl, look.hair);
    if (look.female) {
        // A parting and locks over the temples.
        s.Stroke(CX - 1, CY - h.ry - 1, CX - 3, hl, 1, look.hair == INK ? SLATE : INK);
        s.FillPolygon({{CX - h.rx - 1, hl - 2}, {CX - 4, hl - 1}, {CX - h.rx + 1, h.eyeY() + 4}}, look.hair);
        s.FillPolygon({{CX + h.rx + 1, hl - 2}, {CX + 4, hl - 1}, {CX + h.rx - 1, h.eyeY() + 4}}, look.hair);
    }
}

// Drawn last, over the hair, with the hairline as the brim. The tallest pieces reach 15 rows above
// a man's head and 16 above a woman's. The largest headHeight chosen here is 19 for men and 17 for
// women, which leaves at least two rows free at the top.
void DrawHeadgear(Sketch& s, const FaceLook& look, const Head& h)
{
    int top = h.top();
    int hl = h.hairline();
    switch (look.headgear) {
        case Headgear::NONE: break;
        case Headgear::TOPKNOT:
            s.FillEllipse(CX, top - 4, 6, 5, look.hair);
            s.FillRect(CX - 4, top - 1, 9, 2, look.hat);
            s.Stroke(CX - 9, top - 4, CX + 9, top - 6, 1, WHITE);
            break;
        case Headgear::CLOTH_CAP:
            s.FillEllipseRows(CX, CY, h.rx + 3, h.ry + 3, top - 4, hl + 1, look.hat);
            s.FillEllipse(CX, top - 3, 8, 6, look.hat);
            s.FillRect(CX - h.rx - 2, hl, 2 * h.rx + 5, 2, INK);
            // Two tails behind the ears.
            s.Stroke(CX - h.rx - 2, hl, CX - h.rx - 8, hl + 14, 2, look.hat);
            s.Stroke(CX + h.rx + 2, hl, CX + h.rx + 8, hl + 14, 2, look.hat);
            break;
        case Headgear::OFFICIAL_HAT:
            s.FillPolygon({{CX - h.rx - 1, hl + 1},
                           {CX - h.rx + 1, top - 6},
                           {CX + 4, top - 14},
                           {CX + h.rx + 2, top - 10},
                           {CX + h.rx + 1, hl + 1}},
                          INK);
            // The hat itself is ink, so an ink band would be lost on it and takes slate instead.
            s.FillRect(CX - h.rx - 1, hl - 2, 2 * h.rx + 3, 3, look.hat == INK ? SLATE : look.hat);
            s.Stroke(CX - h.rx + 3, top - 5, CX + 4, top - 12, 1, SLATE);
            // The hairpin through it.
            s.Stroke(CX - h.rx - 6, top - 2, CX + h.rx + 6, top - 4, 1, WHITE);
            break;
        case Headgear::HELMET:
            s.FillEllipseRows(CX, CY, h.rx + 4, h.ry + 4, top - 6, hl + 2, SLATE);
            s.FillRect(CX - h.rx - 4, hl - 1, 2 * h.rx + 9, 3, INK);
            s.FillRect(CX - h.rx - 3, hl, 2 * h.rx + 7, 1, WHITE);
            // Cheek guards, a ridge and a red tassel.
            s.FillRect(CX - h.rx - 3, hl + 2, 5, 14, SLATE);
            s.FillRect(CX + h.rx - 1, hl + 2, 5, 14, SLATE);
            s.FillRect(CX - h.rx - 3, hl + 15, 5, 1, INK);
            s.FillRect(CX + h.rx - 1, hl + 15, 5, 1, INK);
            s.Stroke(CX, top - 5, CX, hl - 2, 2, WHITE);
            s.FillPolygon({{CX - 1, top - 6}, {CX + 2, top - 6}, {CX + 7, top - 15}, {CX - 5, top - 15}}, RED);
            s.Stroke(CX - 6, top - 1, CX - 10, hl - 2, 1, WHITE);
            break;
        case Headgear::HEADBAND:
            s.FillRect(CX - h.rx - 1, hl, 2 * h.rx + 3, 3, look.hat);
            s.Stroke(CX + h.rx + 1, hl + 1, CX + h.rx + 8, hl + 12, 2, look.hat);
            s.FillEllipse(CX, top - 3, 5, 4, look.hair);
            break;
        case Headgear::CROWN:
            // A flat board with strings of beads hanging in front.
            s.FillRect(CX - h.rx - 1, hl - 5, 2 * h.rx + 3, 6, INK);
            s.FillRect(CX - h.rx - 1, hl - 4, 2 * h.rx + 3, 1, RED);
            s.FillPolygon({{CX - h.rx - 7, top - 4},
                           {CX + h.rx + 7, top - 8},
                           {CX + h.rx + 7, top - 5},
                           {CX - h.rx - 7, top - 1}},
                          INK);
            for (int x = CX - h.rx - 5; x <= CX + h.rx + 5; x += 3) {
                // Starts each string under the sloping board, which rises 4 rows from left to
                // right. With rx = 15 and top = 18, x = 12 gives row 16 and x = 51 gives 16 - 39 *
                // 4 / 40 = 13.
                int from = top - 2 - (x - CX + h.rx + 5) * 4 / (2 * h.rx + 10);
                for (int y = from + 1; y < hl + 2; y += 2) s.Set(x, y, (y / 2) % 2 ? WHITE : RED);
            }
            break;
        case Headgear::HOOD:
            // The cloth behind the head is drawn with it; here the fold over the brow.
            s.FillEllipseRows(CX, CY, h.rx + 4, h.ry + 4, top - 5, hl, look.hat);
            s.FillRect(CX - h.rx - 3, hl, 2 * h.rx + 7, 2, INK);
            s.Stroke(CX - 8, top - 1, CX + 6, hl - 2, 1, INK);
            break;
        case Headgear::HAIR_BUNS:
            for (int side : {-1, 1}) {
                s.FillEllipse(CX + side * (h.rx - 3), top - 2, 6, 5, look.hair);
                s.FillRect(CX + side * (h.rx - 3) - 2, top - 3, 4, 1, look.hat);
                s.Set(CX + side * (h.rx + 3), top + 2, WHITE);
                s.Set(CX + side * (h.rx + 3), top + 4, WHITE);
            }
            break;
        case Headgear::HAIR_PILED:
            s.FillEllipse(CX, top - 5, h.rx - 2, 8, look.hair);
            s.FillEllipse(CX + 4, top - 11, 6, 5, look.hair);
            // A hairpin with a dangling jewel and a flower.
            s.Stroke(CX - h.rx - 2, top - 1, CX + 6, top - 9, 1, look.hat);
            s.FillRect(CX - h.rx - 3, top, 2, 4, WHITE);
            s.FillEllipse(CX + h.rx - 4, top - 3, 2, 2, RED);
            s.Set(CX + h.rx - 4, top - 3, WHITE);
            break;
    }
}

// A person of the scenarios, drawn as what he is. His kin group sets the shape of his head and
// eyes; his face number still varies what his character leaves open (colours, finer shapes).
FaceLook ChoosePersonLook(uint32_t face, const FacePerson& p)
{
    Dice dice(face + 1);
    // Members of one kin group share this seed, so they get the same eye gap and forehead. Kin 0
    // means no group and uses the face's own seed. The two generators advance separately.
    Dice family(p.kin != 0 ? 0x51ED0000u + p.kin : face + 1);
    FaceLook look;
    look.female = p.female;
    look.age = p.age < 25 ? 0 : p.age < 45 ? 1 : 2;
    // The callings exclude one another and are tested in this order. War 90 with intelligence 95
    // fails the warrior test. Intelligence 80 with politics 90 makes an official, as 85 falls
    // short of 90, while politics 84 makes a scholar.
    const bool warrior = p.war >= 70 && p.war >= p.intelligence;
    const bool fierce = warrior && p.war >= 85;
    const bool scholar = !warrior && p.intelligence >= 70 && p.intelligence + 5 >= p.politics;
    const bool official = !warrior && !scholar && p.politics >= 65;

    look.headWidth = (p.female ? 12 : 13) + family.Below(p.female ? 2 : 3);
    look.headHeight = 17 + family.Below(p.female ? 1 : 3);
    look.eyeGap = 5 + family.Below(3);
    look.foreheadShift = family.Below(3);
    look.eyes = p.female ? 2 : family.Below(3);
    const uint8_t familyHair = family.Chance(85) ? INK : TAN;
    // Adding 2 to 13 or more gives a fierce man 15 or 16, which meets the rx >= 15 test for the
    // squarer jaw in DrawHead.
    if (!p.female && fierce) look.headWidth = std::min(look.headWidth + 2, 16);  // broad and square-jawed
    if (!p.female && scholar) look.headWidth = std::min(look.headWidth, 14);
    if (fierce) {
        look.eyes = 2;
    } else if (!p.female && scholar) {
        look.eyes = 1;
    }
    // Only the last branch draws from dice, so a person's calling also shifts the colour draws
    // that follow.
    look.brow = warrior ? 1 : p.female ? 0 : scholar && look.age == 2 ? 2 : scholar ? 0 : dice.Below(3);
    // Charisma is tested first: 80 or more gives a smile even to a fierce face.
    look.mouth = p.charisma >= 80 ? 1 : fierce || p.charisma < 40 ? 2 : 0;
    look.hair = look.age < 2 ? familyHair : p.age >= 55 ? WHITE : SLATE;
    look.robe = dice.Pick({BLUE, RED, GREEN, SLATE, INK, BLUE, GREEN});
    look.trim = PickOther(dice, {WHITE, RED, TAN, SKIN, GREEN}, {look.robe});
    look.background = PickOther(dice, {SLATE, BLUE, GREEN, TAN}, {look.robe});
    // Robe, background and hat are picked in this order because background avoids the robe and hat
    // avoids the background.
    look.hat = PickOther(dice, {BLUE, GREEN, INK, RED, SLATE}, {look.background});
    look.armour = warrior;
    if (p.female) {
        look.beard = Beard::NONE;
        if (warrior) {
            look.headgear = Headgear::HEADBAND;
            look.hat = RED;
        } else {
            look.headgear = look.age == 2 || scholar ? Headgear::HAIR_PILED
                            : look.age == 0          ? Headgear::HAIR_BUNS
                                            : dice.Pick({Headgear::HAIR_PILED, Headgear::HAIR_BUNS, Headgear::NONE});
            look.hat = dice.Pick({RED, WHITE, GREEN});
        }
    } else {
        if (fierce) {
            look.headgear = dice.Pick({Headgear::HELMET, Headgear::HELMET, Headgear::HEADBAND, Headgear::NONE});
        } else if (warrior) {
            look.headgear = dice.Pick({Headgear::HELMET, Headgear::HEADBAND, Headgear::TOPKNOT, Headgear::TOPKNOT});
        } else if (scholar) {
            look.headgear =
                look.age == 0 ? Headgear::CLOTH_CAP : dice.Pick({Headgear::OFFICIAL_HAT, Headgear::CLOTH_CAP});
        } else if (official) {
            look.headgear = Headgear::OFFICIAL_HAT;
        } else {
            look.headgear = dice.Pick({Headgear::TOPKNOT, Headgear::CLOTH_CAP, Headgear::NONE});
        }
        // Age decides before calling: men under 25 get stubble, a moustache or nothing, and men of
        // 45 and over a short or long beard.
        if (look.age == 0) {
            look.beard = warrior ? Beard::STUBBLE : dice.Pick({Beard::NONE, Beard::NONE, Beard::MOUSTACHE});
        } else if (look.age == 2) {
            look.beard = warrior ? dice.Pick({Beard::SHORT, Beard::LONG}) : Beard::LONG;
        } else if (fierce) {
            look.beard = dice.Pick({Beard::SHORT, Beard::LONG, Beard::STUBBLE});
        } else if (warrior) {
            look.beard = dice.Pick({Beard::SHORT, Beard::MOUSTACHE, Beard::STUBBLE});
        } else if (scholar) {
            look.beard = dice.Pick({Beard::GOATEE, Beard::LONG});
        } else {
            look.beard = dice.Pick({Beard::MOUSTACHE, Beard::GOATEE, Beard::SHORT});
        }
        // Set for men only. War 95 is enough alone; from 90 to 94 it also takes charisma below 50.
        look.scar = p.war >= 95 || (p.war >= 90 && p.charisma < 50);  // the few who live by the sword
    }
    // The calling decides the robe, so it is picked again, this time avoiding the background
    // already chosen. A person without a calling keeps the first robe.
    if (look.armour) {
        look.robe = PickOther(dice, {SLATE, INK, RED, BLUE}, {look.background});
    } else if (scholar) {
        look.robe = PickOther(dice, {GREEN, BLUE, SLATE}, {look.background});
    } else if (official) {
        look.robe = PickOther(dice, {BLUE, RED}, {look.background});
    }
    // Hair would vanish into a background of its own colour. Of the backgrounds offered only slate
    // and tan can match, and both change to blue.
    if (look.hair == look.background) look.background = look.hair == INK ? SLATE : BLUE;
    return look;
}

}  // namespace

// Below FIRST_SPECIAL_FACE the table gives the sex, whether or not the person is known, and a face
// past its end counts as male. Higher faces go by fixed numbers.
bool IsFemaleFace(uint32_t face, const std::vector<FacePerson>& persons)
{
    if (face < FIRST_SPECIAL_FACE) return face < persons.size() && persons[face].female;
    if (face < FIRST_REGISTRATION_FACE) return face == 501 || face == 504;
    return (face >= 625 && face <= 732) || face >= 758;
}

FaceLook ChooseFaceLook(uint32_t face, const std::vector<FacePerson>& persons)
{
    // The size test has to come before the lookup. Faces with no known person go on to the dice
    // below.
    if (face < FIRST_SPECIAL_FACE && face < persons.size() && persons[face].known)
        return ChoosePersonLook(face, persons[face]);
    Dice dice(face + 1);
    FaceLook look;
    look.female = IsFemaleFace(face, persons);
    // About a quarter are old; of the rest 35 in 100 are young, or 26 in 100 overall, and nearly
    // half are of middle age.
    look.age = dice.Chance(25) ? 2 : dice.Chance(35) ? 0 : 1;
    look.headWidth = look.female ? 12 + dice.Below(2) : 13 + dice.Below(4);
    look.headHeight = look.female ? 17 : 17 + dice.Below(3);
    look.brow = look.female ? 0 : dice.Below(3);
    look.eyes = look.female ? 2 : dice.Below(3);
    look.mouth = dice.Below(3);
    // Gap and shift come from the face number, not the dice, so nine neighbouring faces go through
    // all nine pairs: face 7 gets gap 6 and shift 2.
    look.eyeGap = 5 + static_cast<int>(face % 3);
    look.foreheadShift = static_cast<int>(face / 3 % 3);
    look.hair = look.age == 2 ? (dice.Chance(50) ? WHITE : SLATE) : (dice.Chance(85) ? INK : TAN);
    look.robe = dice.Pick({BLUE, RED, GREEN, SLATE, INK, BLUE, GREEN});
    look.trim = PickOther(dice, {WHITE, RED, TAN, SKIN, GREEN}, {look.robe});
    look.background = PickOther(dice, {SLATE, BLUE, GREEN, TAN}, {look.robe});
    look.hat = PickOther(dice, {BLUE, GREEN, INK, RED, SLATE}, {look.background});
    if (look.female) {
        look.beard = Beard::NONE;
        look.headgear = dice.Pick({Headgear::HAIR_BUNS, Headgear::HAIR_PILED, Headgear::HAIR_PILED, Headgear::NONE});
        look.hat = dice.Pick({RED, WHITE, GREEN});
        if (look.age == 2) look.headgear = Headgear::HAIR_PILED;
    } else {
        look.armour = dice.Chance(40);
        if (look.armour)
            look.headgear = dice.Pick({Headgear::HELMET, Headgear::HELMET, Headgear::HEADBAND, Headgear::TOPKNOT});
        else
            look.headgear = dice.Pick({Headgear::TOPKNOT, Headgear::CLOTH_CAP, Headgear::OFFICIAL_HAT,
                                       Headgear::OFFICIAL_HAT, Headgear::CLOTH_CAP, Headgear::NONE});
        look.beard =
            look.age == 0
                ? dice.Pick({Beard::NONE, Beard::NONE, Beard::MOUSTACHE, Beard::STUBBLE})
                : dice.Pick({Beard::MOUSTACHE, Beard::GOATEE, Beard::SHORT, Beard::LONG, Beard::LONG, Beard::STUBBLE});
        if (look.armour) look.robe = PickOther(dice, {SLATE, INK, RED, BLUE}, {look.background});
    }
    if (look.hair == look.background) look.background = look.hair == INK ? SLATE : BLUE;
    // The special persons: the sovereign, the lady, four of the people, the envoy and the soldier.
    switch (face) {
        case 500:
            // Starts again from the defaults, so nothing from the dice remains and fields not set
            // here keep what FaceLook gives them. The contrast check for hair has already run, so
            // the background set here stands.
            look = FaceLook{};
            look.age = 1;
            look.headWidth = 15;
            look.headHeight = 18;
            look.headgear = Headgear::CROWN;
            look.beard = Beard::LONG;
            look.robe = RED;
            look.trim = WHITE;
            look.background = BLUE;
            look.mouth = 2;
            break;
        case 501:
            look = FaceLook{};
            look.female = true;
            look.age = 0;
            look.headWidth = 12;
            look.headHeight = 17;
            look.eyes = 2;
            look.headgear = Headgear::HAIR_PILED;
            look.hat = WHITE;
            look.robe = GREEN;
            look.trim = RED;
            look.background = SLATE;
            break;
        case 502:
        case 503:
        case 504:
        case 505:
            // These cases change only the fields named, so head shape, eyes and brow still come
            // from the dice. Of the four only 504 is female, as IsFemaleFace decides.
            look.armour = false;
            look.headgear = look.female ? Headgear::HOOD : (face == 502 ? Headgear::HEADBAND : Headgear::HOOD);
            look.age = face == 505 ? 2 : face == 503 ? 0 : 1;
            look.hair = face == 505 ? WHITE : INK;
            look.beard = look.female ? Beard::NONE : face == 505 ? Beard::SHORT : Beard::STUBBLE;
            look.robe = face == 504 ? SLATE : TAN;
            look.trim = face == 504 ? WHITE : INK;
            look.hat = face == 502 ? WHITE : face == 504 ? BLUE : GREEN;
            look.background = face == 503 ? BLUE : GREEN;
            break;
        case 506:
            look.armour = false;
            look.age = 1;
            look.headgear = Headgear::OFFICIAL_HAT;
            look.hat = RED;
            look.beard = Beard::GOATEE;
            look.robe = BLUE;
            look.trim = WHITE;
            look.background = SLATE;
            look.mouth = 1;
            break;
        case 507:
            look.armour = true;
            look.age = 0;
            look.headgear = Headgear::HELMET;
            look.beard = Beard::STUBBLE;
            look.robe = INK;
            look.trim = RED;
            look.background = GREEN;
            break;
        default: break;
    }
    return look;
}

Sketch DrawFacePicture(const FaceLook& look)
{
    // The dither that follows darkens every second pixel, in four columns on each side at row 48
    // and one more with each row down. It comes first so that the figure covers it.
    Sketch s(FACE_PICTURE_WIDTH, FACE_PICTURE_HEIGHT, look.background);
    // A soft vignette: the background darkens towards the bottom corners.
    for (int y = 48; y < FACE_PICTURE_HEIGHT; ++y)
        for (int x = 0; x < FACE_PICTURE_WIDTH; ++x)
            if ((x < y - 44 || FACE_PICTURE_WIDTH - 1 - x < y - 44) && ((x + y) & 1)) s.Set(x, y, INK);
    Head h{look.headWidth, look.headHeight, look.foreheadShift};
    bool longHair = look.female && look.headgear != Headgear::HOOD;
    if (longHair) DrawLongHairBehind(s, look, h);
    DrawBody(s, look);
    if (look.headgear == Headgear::HOOD) {
        // The hood goes on after the body, to lie over the shoulders, and before the head, so that
        // it frames the face.
        s.FillEllipse(CX, CY + 3, h.rx + 5, h.ry + 6, look.hat);
        s.FillRect(CX - h.rx - 5, CY + 3, 2 * h.rx + 11, 24, look.hat);
    }
    DrawHead(s, look, h);
    DrawEyes(s, look, h);
    DrawNoseAndMouth(s, look, h);
    if (!look.female) DrawBeard(s, look, h);
    if (look.headgear != Headgear::HOOD) DrawHairTop(s, look, h);
    DrawHeadgear(s, look, h);
    return s;
}

std::vector<uint8_t> EncodeFaceRecord(const Sketch& face)
{
    // Reads the fixed width times height, so the sketch must have that size. The mask keeps
    // colours within 0 to 7, the three bits that the planes hold.
    std::vector<uint8_t> colours(face.Pixels(), face.Pixels() + FACE_PICTURE_WIDTH * FACE_PICTURE_HEIGHT);
    for (uint8_t& c : colours) c &= 7;
    return EncodePlanarImage(colours.data(), FACE_PICTURE_WIDTH, FACE_PICTURE_HEIGHT, 3);
}

std::vector<uint8_t> EncodeFaceFile(const std::vector<Sketch>& faces)
{
    std::vector<uint8_t> out;
    out.reserve(faces.size() * FACE_RECORD_BYTES);
    // No header or index is written: a face is found by its position, so the order of faces and an
    // equal record size matter.
    for (const Sketch& face : faces) {
        std::vector<uint8_t> record = EncodeFaceRecord(face);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::vector<uint8_t> BuildFaceFile(const std::vector<FacePerson>& persons)
{
    std::vector<Sketch> faces;
    faces.reserve(FREE_FACE_COUNT);
    // Draws the full range, including faces that no person has, so the number of records does not
    // depend on persons.
    for (uint32_t n = 0; n < FREE_FACE_COUNT; ++n) faces.push_back(DrawFacePicture(ChooseFaceLook(n, persons)));
    return EncodeFaceFile(faces);
}
