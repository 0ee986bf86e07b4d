// Planar-bitmap routines and the trigonometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datakit/picture_writer.h"
#include "platform/bitmap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Colour of pixel (x, y) of an interleaved four-plane image of width w.
int ColourAt(const Bytes& image, int w, int x, int y)
{
    // Eight pixels form a group of four bytes, one per plane, with the leftmost pixel in the top
    // bit. For w = 32, pixel (10, 1) is in group 1 x 4 + 1 = 5, so at byte 20, bit 5.
    const uint8_t* g = &image[static_cast<size_t>((y * (w / 8) + x / 8) * 4)];
    int bit = 7 - (x & 7);
    return ((g[0] >> bit) & 1) | ((g[1] >> bit) & 1) << 1 | ((g[2] >> bit) & 1) << 2 | ((g[3] >> bit) & 1) << 3;
}

Bytes Interleaved(const Bytes& colours, int w, int h) { return EncodePlanarImage(colours.data(), w, h, 4); }

TEST(Trigonometry, ScaledSines)
{
    // Results are cut towards zero: 100 x cos 30 is 86.6 and gives 86, and the negative gives -86.
    // Angles outside a full turn wrap, so 390 acts as 30, and a negative scale flips both signs.
    struct Case {
        int a, angle, sin, cos;
    } cases[] = {
        {100, 30, 50, 86}, {100, 210, -50, -86}, {100, -30, -50, 86}, {100, 390, 50, 86},
        {100, 0, 0, 100},  {100, 180, 0, -100},  {100, 90, 100, 0},   {-100, 30, -50, -86},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SinScaled(c.a, c.angle), c.sin) << c.angle;
        EXPECT_EQ(CosScaled(c.a, c.angle), c.cos) << c.angle;
    }
    // At 90 degrees the vector points along positive y. The sine table checked next holds whole
    // degrees from 0 to 90 scaled by 16384, so the entry for 30 is 8192.
    EXPECT_EQ(MakeVectorFromAngle(10, 90), (Point{0, 10}));
    for (int d = 0; d <= 90; ++d)
        EXPECT_EQ(SINE_TABLE[static_cast<size_t>(d)], std::lround(std::sin(d * M_PI / 180.0) * 16384)) << d;
}

TEST(PlanarBitmap, BlitClipsByWholeGroups)
{
    // A 16-pixel source: left group colour 3, right group colour 12.
    Bytes src(16, 3);
    for (int x = 8; x < 16; ++x) src[static_cast<size_t>(x)] = 12;
    Bytes image = Interleaved(Bytes(32 * 2, 0), 32, 2);
    // At x = -8 the left group, colour 3, falls off the image and the right group, colour 12,
    // lands on pixels 0 to 7.
    BlitPlanarRect(image.data(), 32, 2, -8, 0, 16, 1, 0, Interleaved(src, 16, 1).data());
    for (int x = 0; x < 32; ++x) EXPECT_EQ(ColourAt(image, 32, x, 0), x < 8 ? 12 : 0) << x;
    EXPECT_EQ(ColourAt(image, 32, 0, 1), 0);
    // Wholly outside: nothing.
    BlitPlanarRect(image.data(), 32, 2, 32, 0, 16, 1, 0, Interleaved(src, 16, 1).data());
    BlitPlanarRect(image.data(), 32, 2, 0, -1, 16, 1, 0, Interleaved(src, 16, 1).data());
    EXPECT_EQ(ColourAt(image, 32, 8, 0), 0);
}

TEST(PlanarBitmap, TransparentBlitKeepsColourZero)
{
    Bytes dst(8, 5), src = {0, 9, 0, 9, 0, 9, 0, 9};
    Bytes image = Interleaved(dst, 8, 1);
    // The 1 before the source turns transparency on. Colour 9 has to replace the 5 beneath it;
    // merely merging the bits would give 13.
    BlitPlanarRect(image.data(), 8, 1, 0, 0, 8, 1, 1, Interleaved(src, 8, 1).data());
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ColourAt(image, 8, x, 0), x % 2 ? 9 : 5);
}

TEST(PlanarBitmap, ExtractIsTheInverseOfBlit)
{
    Bytes colours(24 * 3);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i % 16);
    Bytes image = Interleaved(colours, 24, 3);
    // Two groups of four bytes on two rows. The 0xEE filling would show up as wrong colours if the
    // extract left a byte unwritten.
    Bytes part(2 * 4 * 2, 0xEE);
    ExtractPlanarRect(image.data(), 24, 3, 8, 1, 16, 2, part.data());
    Bytes back = Interleaved(Bytes(24 * 3, 0), 24, 3);
    BlitPlanarRect(back.data(), 24, 3, 8, 1, 16, 2, 0, part.data());
    for (int y = 1; y < 3; ++y)
        for (int x = 8; x < 24; ++x) EXPECT_EQ(ColourAt(back, 24, x, y), ColourAt(image, 24, x, y));
}

TEST(PlanarBitmap, MaskStyles)
{
    // Destination colour 6 everywhere; mask covers the left 4 pixels.
    struct Case {
        // MASK_STYLE_SET also clears the pixels outside the mask, while the other styles leave
        // them as they were. The colour style carries its colour in the low bits, so colour 0 is a
        // valid choice.
        int style;
        int masked, unmasked;
    } cases[] = {
        {MASK_STYLE_SET, 15, 0},
        {MASK_STYLE_CLEAR, 0, 6},
        {MASK_STYLE_COLOUR | 9, 9, 6},
        {MASK_STYLE_COLOUR | 0, 0, 6},
    };
    for (const Case& c : cases) {
        Bytes image = Interleaved(Bytes(8, 6), 8, 1);
        uint8_t mask = 0xF0;
        BlitMaskRect(image.data(), 8, 1, 0, 0, 8, 1, c.style, &mask);
        EXPECT_EQ(ColourAt(image, 8, 0, 0), c.masked) << std::hex << c.style;
        EXPECT_EQ(ColourAt(image, 8, 7, 0), c.unmasked) << std::hex << c.style;
    }
}

TEST(PlanarBitmap, MirrorReversesRows)
{
    Bytes colours(16, 0);
    colours[0] = 11;
    Bytes mirrored(8);
    MirrorPlanarRows(Interleaved(colours, 16, 1).data(), 16, 1, mirrored.data());
    // Both the groups and the bits inside them must be reversed: swapping only the groups would
    // put the pixel at 8, and only the bits at 7.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(ColourAt(mirrored, 16, x, 0), x == 15 ? 11 : 0);
}

TEST(PlanarBitmap, ShiftCarriesAcrossGroups)
{
    Bytes colours(32 * 16, 0);
    colours[7] = 5;  // last pixel of group 0, row 0
    colours[31] = 3;  // last pixel of the row
    // The output row has 20 bytes, five groups against the source's four; the extra group takes
    // the pixels pushed past the right edge, here 31 + 3 = 34.
    Bytes shifted(20 * 16, 0xEE);
    ShiftPlanarRowsRight(3, Interleaved(colours, 32, 16).data(), shifted.data());
    for (int x = 0; x < 40; ++x) EXPECT_EQ(ColourAt(shifted, 40, x, 0), x == 10 ? 5 : x == 34 ? 3 : 0) << x;
}

TEST(PlanarBitmap, DitherHalvesEveryPlane)
{
    Bytes tile(TILE_BYTES, 0xFF);
    DitherTileHalf(tile.data());
    // The pattern repeats every eight rows. A tile is stored plane by plane, 32 bytes each with
    // two bytes to a row, unlike the interleaved images above.
    const uint8_t expected[] = {0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA};
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(tile[static_cast<size_t>(p * 32 + r * 2)], expected[r % 8]);
            EXPECT_EQ(tile[static_cast<size_t>(p * 32 + r * 2 + 1)], expected[r % 8]);
        }
}

TEST(PlanarBitmap, TileOverlayAndHighlight)
{
    Bytes back(256, 2), front(256, 0);
    front[0] = 8;
    front[1] = 4;
    Bytes dst = EncodeTilePlanes(back.data());
    Bytes plain = dst;
    OverlayTilePlanes(EncodeTilePlanes(front.data()).data(), plain.data());
    OverlayTilePlanesHighlight(EncodeTilePlanes(front.data()).data(), dst.data());
    auto tileColour = [](const Bytes& t, int x, int y) {
        int v = 0;
        for (int p = 0; p < 4; ++p) v |= ((t[static_cast<size_t>(p * 32 + y * 2 + x / 8)] >> (7 - x % 8)) & 1) << p;
        return v;
    };
    // The front's 8 replaces the back's 2 instead of combining to 10. With highlighting, colour 8
    // becomes 15, other colours are copied unchanged and 0 lets the back show through.
    EXPECT_EQ(tileColour(plain, 0, 0), 8);
    EXPECT_EQ(tileColour(dst, 0, 0), 15);
    EXPECT_EQ(tileColour(dst, 1, 0), 4);
    EXPECT_EQ(tileColour(dst, 2, 0), 2);
}

TEST(PlanarBitmap, GlyphCellsAndPixelConversion)
{
    Bytes colours(256, 0);
    colours[0] = 7;
    // Cells are 16 x 16 and two fit across, so cell 3 is the second one on the second row and
    // starts at (16, 16).
    Bytes sheet(16 * 32, 0);  // 32 wide, two rows of cells
    PlaceGlyphInCell(3, EncodeTilePlanes(colours.data()).data(), sheet.data());
    EXPECT_EQ(ColourAt(sheet, 32, 16, 16), 7);
    EXPECT_EQ(ColourAt(sheet, 32, 0, 0), 0);

    Bytes strip(32 * 4, 0);
    strip[0] = 0x80;  // row 0, pixel 0, plane 0: colour 1
    Bytes pixels(16 * 32, 0xEE);
    ConvertPlanesToPixels(strip.data(), pixels.data(), 1);
    // The final argument of 1 puts the first pixel at 8. Colour 1 is stored as 16 + 1, and pixels
    // of colour 0 are not written.
    EXPECT_EQ(pixels[8], 17);
    EXPECT_EQ(pixels[9], 0xEE);
    EXPECT_EQ(pixels[0], 0xEE);
}

}  // namespace

#include "drawing_fixture.h"
#include "platform/text_layout.h"

namespace {

class PaletteHelpers : public DrawingTest {
protected:
    // The compact test changes the global screen rectangle, so it is put back before the base
    // class tears down.
    void TearDown() override
    {
        ResetScreenRect();
        DrawingTest::TearDown();
    }
    // Returns a copy, so a table taken before a call can be compared with the one after it.
    static std::array<ColourTableEntry, 256> Table()
    {
        std::array<ColourTableEntry, 256> t;
        std::copy(std::begin(g_colourTable), std::end(g_colourTable), t.begin());
        return t;
    }
};

bool SameColour(const ColourTableEntry& a, const ColourTableEntry& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(PaletteHelpers, CompactFadeTouchesTheSixteenColoursOnly)
{
    g_screenRect = Rect{{0, 0}, {640, 400}};
    ASSERT_TRUE(IsCompactScreen());
    LoadStandardPalette();
    auto before = Table();
    EXPECT_EQ(before[17].red, 3 << 4);  // colour 1: blue 0, red 3, green 4 in 4-bit components
    EXPECT_EQ(before[17].green, 4 << 4);
    FadeToBlack();
    auto after = Table();
    for (int n = 0; n < 256; ++n) {
        // The sixteen game colours sit at entries 16 to 31; the rest of the table must stay as it
        // was.
        bool game = n >= 16 && n < 32;
        if (game)
            EXPECT_TRUE(after[n].red == 0 && after[n].green == 0 && after[n].blue == 0) << n;
        else
            EXPECT_TRUE(SameColour(after[n], before[n])) << n;
    }
}

TEST_F(PaletteHelpers, StandardPaletteFillsTheGameEntriesWithEightBitColours)
{
    // Starting from black ensures that the colours found afterwards come from the load itself.
    SetBlackPalette();
    LoadStandardPalette();
    auto t = Table();
    for (int n = 16; n < 246; ++n) {
        // Table entry n takes triple n - 16, stored in the order blue, red, green. Entries below
        // 16 and above 245 are not checked here.
        const uint8_t* triple = &STANDARD_PALETTE_256[static_cast<size_t>((n - 16) * 3)];
        EXPECT_EQ(t[n].blue, triple[0]) << n;
        EXPECT_EQ(t[n].red, triple[1]) << n;
        EXPECT_EQ(t[n].green, triple[2]) << n;
    }
    EXPECT_EQ(CurrentSurfaceState().paletteShift, 4);
    // The given colours of the table.
    EXPECT_EQ(STANDARD_PALETTE_256[16 * 3], 228);
    EXPECT_EQ(STANDARD_PALETTE_256[18 * 3 + 1], 122);
    // These two entries match colours 4 and 15 of the sixteen-colour palette, whose 4-bit
    // components are multiplied by 16 to reach eight bits.
    EXPECT_EQ(STANDARD_PALETTE_256[228 * 3 + 1], STANDARD_PALETTE_16[4 * 3 + 1] * 16);
    EXPECT_EQ(STANDARD_PALETTE_256[255 * 3 + 2], STANDARD_PALETTE_16[15 * 3 + 2] * 16);
}

}  // namespace
