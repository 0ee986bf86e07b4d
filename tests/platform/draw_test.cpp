// Lines, boxes, tiles, images, bitmaps and pictures on a headless surface.
#include <gtest/gtest.h>

#include <vector>

#include "datakit/picture_writer.h"
#include "drawing_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the drawing calls by reading back the pixels they leave. The small tests set a style,
// draw, and compare pixels or rows with values worked out by hand; the golden tests paint bars
// first, draw many shapes and compare the whole screen with a stored picture. Style, tile pattern,
// clip, origin and plane mode are shared state that lasts from call to call, so the order of the
// Set calls matters. In 16 colours, colour c is stored as 16 + c.
class Draw : public DrawingTest {};

TEST_F(Draw, HorizontalLineRunsLeftToRightFromPatternEntryZero)
{
    // The ends are given right to left, yet entry 0 lands on x = 3. The line covers only eight
    // pixels, 3 to 10, so entry 15 is not reached.
    SetDrawStyle(DRAW_MODE_TRANSPARENT, 1, 0);
    DrawPatternLine(10, 5, 3, 5, 0x8001);  // entries 0 and 15 only
    for (int x = 0; x < 14; ++x) EXPECT_EQ(Pixel(x, 5), x == 3 ? 17 : 16) << x;
    SetDrawStyle(DRAW_MODE_TRANSPARENT, 2, 0);
    DrawPatternLine(0, 7, 19, 7, 0xF0F0);
    Bytes expected;
    for (int x = 0; x < 20; ++x) expected.push_back((x / 4) % 2 == 0 ? 18 : 16);
    EXPECT_EQ(Row(0, 7, 20), expected);
}

TEST_F(Draw, PatternRestartsAtTheFirstDrawnPixelOfAClippedLine)
{
    // With a single lit entry, a pattern counted from the unclipped end would spend it at x = 0
    // and leave x = 5 dark.
    SetSurfaceClip(5, 0, 100, 100);
    SetDrawStyle(DRAW_MODE_TRANSPARENT, 3, 0);
    DrawPatternLine(0, 2, 20, 2, 0x8000);
    EXPECT_EQ(Pixel(5, 2), 19);
    EXPECT_EQ(Pixel(6, 2), 16);
}

TEST_F(Draw, CombineModesInSixteenColours)
{
    // For colour 5 over 3, XOR gives 6, AND 1 and OR 7, each read back with 16 added.
    struct Case {
        int mode;
        int colour, under, result;
    } cases[] = {
        {DRAW_MODE_COPY, 5, 3, 21},        {DRAW_MODE_XOR, 5, 3, 22},
        {DRAW_MODE_AND, 5, 3, 17},         {DRAW_MODE_OR, 5, 3, 23},
        {DRAW_MODE_TRANSPARENT, 5, 3, 21}, {DRAW_MODE_INVERSE, 5, 3, 16 + 9},  // the background 9 is drawn
    };
    for (const Case& c : cases) {
        // Lay a known colour down in COPY mode first, so that no case depends on the one before.
        SetDrawStyle(DRAW_MODE_COPY, c.under, 0);
        SurfaceDrawBox(0, 0, 3, 3, BOX_FILL);
        SetDrawStyle(c.mode, c.colour, 9);
        SurfaceDrawBox(0, 0, 3, 3, BOX_FILL);
        EXPECT_EQ(Pixel(2, 2), c.result) << "mode " << c.mode;
    }
}

TEST_F(Draw, BresenhamLineEndsExactly)
{
    SetDrawStyle(DRAW_MODE_COPY, 4, 0);
    DrawPatternLine(0, 0, 7, 3, 0xFFFF);
    // x-major, the error term starts at 7 / 2 = 3 and loses 3 a step.
    int expectedY[] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(Pixel(x, y), y == expectedY[x] ? 20 : 16) << x << "," << y;
    // Drawn from the other end the same pixels light.
    SetDrawStyle(DRAW_MODE_XOR, 4, 0);
    // XOR with the same colour cancels (4 ^ 4 = 0), so a pixel returns to 16 only if the reversed
    // line hits it exactly once. A step rounded the other way would leave a 20 behind.
    DrawPatternLine(7, 3, 0, 0, 0xFFFF);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, expectedY[x]), 16);
}

TEST_F(Draw, TileFillsOfAdjacentBoxesJoinUp)
{
    // A 3-row pattern with a diagonal, four planes.
    uint8_t pattern[3 * 4] = {0x81, 0, 0xFF, 0, 0x42, 0x42, 0, 0, 0x24, 0, 0, 0x24};
    // The bytes go row by row, four planes to a row. Row 0 has 0x81 in plane 0 and 0xFF in plane
    // 2, so pixel (0, 0) gets 1 + 4 = 5.
    SetTilePattern(3, pattern);
    SetDrawStyle(DRAW_MODE_COPY, 0, 0);
    // Corners are inclusive. The seams at x = 21 and y = 11 fall inside a tile (21 % 8 = 5, 11 % 3
    // = 2), so the pieces match one large box only if the pattern does not restart at each box's
    // corner.
    SurfaceDrawBox(0, 0, 20, 10, BOX_TILE);
    SurfaceDrawBox(21, 0, 40, 10, BOX_TILE);
    SurfaceDrawBox(0, 11, 40, 25, BOX_TILE);
    IndexedImage split = Surface();
    // Wipe the area first, otherwise the split boxes would still be there and the comparison would
    // prove nothing.
    SurfaceDrawBox(0, 0, 40, 25, BOX_FILL);
    SurfaceDrawBox(0, 0, 40, 25, BOX_TILE);
    EXPECT_EQ(Surface().pixels, split.pixels);
    EXPECT_EQ(Pixel(0, 0), 16 + 1 + 4);
    EXPECT_EQ(Pixel(8, 3), Pixel(0, 0));  // columns repeat every 8, rows every 3
}

TEST_F(Draw, PlanarAndPixelImagesReadBackAsDrawn)
{
    // Thirteen pixels fill a whole number of bytes neither at one bit nor at four bits each, so
    // both layouts are tested with an uneven row end.
    Bytes colours(13 * 5);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i * 7) % 16);
    Bytes planar = EncodePlanarImage(colours.data(), 13, 5, 4);
    SurfacePutPlanarImage(3, 2, 13, 5, 0, 0, planar.data());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(Pixel(3 + x, 2 + y), 16 + colours[static_cast<size_t>(y * 13 + x)]);
    Bytes back(planar.size());
    SurfaceGetPlanarImage(3, 2, 13, 5, back.data());
    EXPECT_EQ(back, planar);
    Bytes nibbles(PixelImageSize(13, 5, 3));
    SurfaceGetPixelImage(3, 2, 13, 5, nibbles.data());
    EXPECT_EQ(nibbles, EncodePixelImage(colours.data(), 13, 5, 3));

    // A swap puts the buffer on the screen and leaves the old pixels in it.
    Bytes blank(nibbles.size(), 0x99);
    SurfaceSwapImage(3, 2, 13, 5, blank.data());
    EXPECT_EQ(blank, nibbles);
    EXPECT_EQ(Pixel(3, 2), 16 + 9);
}

// In 256 colours an image is a byte a pixel; what lies off the surface reads as 0.
TEST_F(Draw, ByteImagesReadBackRowsAndZeroOffTheSurface)
{
    // The mode is set before FillBars, which reads it to choose its values. With bars one pixel
    // wide, column x holds x cut to a byte: column 316 reads 60.
    SetPlaneMode(7);
    FillBars(1);
    const int width = CurrentSurfaceState().width;
    for (int left : {-2, width - 4}) {
        // The 0xEE filler shows that the bytes off the surface are written as 0 and not skipped.
        Bytes image(PixelImageSize(6, 3, 7), 0xEE);
        SurfaceGetPixelImage(left, 1, 6, 3, image.data());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool on = left + x >= 0 && left + x < width;
                EXPECT_EQ(image[static_cast<size_t>(y * 6 + x)], on ? static_cast<uint8_t>(left + x) : 0)
                    << left << ": " << x << "," << y;
            }
    }
}

TEST_F(Draw, EightColourExtraPlaneComesFromThePatternOrTheImage)
{
    SetPlaneMode(2);
    Bytes colours = {1, 0, 2, 0, 3, 0, 4, 0};
    Bytes planar = EncodePlanarImage(colours.data(), 8, 1, 3);
    SetDrawStyle(DRAW_MODE_COPY, 0, 0);
    // In COPY mode the extra plane, worth 8, follows the pattern byte: 0xC0 sets it in columns 0
    // and 1, so colours 1 and 0 read 25 and 24.
    SurfacePutPlanarImage(0, 0, 8, 1, 1, 0xC0, planar.data());
    EXPECT_EQ(Row(0, 0, 8), (Bytes{25, 24, 18, 16, 19, 16, 20, 16}));
    SetDrawStyle(DRAW_MODE_TRANSPARENT, 0, 0);
    // In TRANSPARENT mode the pattern byte is 0, yet each non-zero colour gains 8 (1 reads 16 + 9
    // = 25), while colour 0 leaves the surface at 16.
    SurfacePutPlanarImage(0, 1, 8, 1, 1, 0x00, planar.data());
    EXPECT_EQ(Row(0, 1, 8), (Bytes{25, 16, 26, 16, 27, 16, 28, 16}));
}

TEST_F(Draw, MonoBitmapInEveryFillMode)
{
    uint8_t bits[1] = {0xA0};  // pixels 0 and 2 set of 4
    // Set bits draw 10 and clear bits 4, over colour 3. Both combine in XOR (9 and 7), TRANSPARENT
    // skips the clear bits, and INVERSE swaps the two colours.
    struct Case {
        int mode;
        Bytes row;
    } cases[] = {
        {DRAW_MODE_COPY, {26, 20, 26, 20}},
        {DRAW_MODE_XOR, {16 + (10 ^ 3), 16 + (4 ^ 3), 16 + (10 ^ 3), 16 + (4 ^ 3)}},
        {DRAW_MODE_AND, {16 + (10 & 3) + 0, 16 + (4 & 3), 16 + (10 & 3), 16 + (4 & 3)}},
        {DRAW_MODE_OR, {16 + (10 | 3), 16 + (4 | 3), 16 + (10 | 3), 16 + (4 | 3)}},
        {DRAW_MODE_TRANSPARENT, {26, 19, 26, 19}},
        {DRAW_MODE_INVERSE, {20, 26, 20, 26}},
    };
    for (const Case& c : cases) {
        SetDrawStyle(DRAW_MODE_COPY, 3, 0);
        SurfaceDrawBox(0, 0, 3, 0, BOX_FILL);
        // The bitmap takes its mode and colours from the fill style, the box above from the draw
        // style.
        SetFillStyle(c.mode, 10, 4);
        SurfacePutMonoBitmap(0, 0, 4, 1, bits);
        EXPECT_EQ(Row(0, 0, 4), c.row) << "mode " << c.mode;
    }
}

TEST_F(Draw, CopyAreaOverlapsAndStaysOnTheSurface)
{
    for (int x = 0; x < 10; ++x) *GetRowAddress(x, 0) = static_cast<uint8_t>(16 + x);
    // Source 0 to 9 and target 2 to 11 overlap. A plain left-to-right copy would read pixels it
    // had just overwritten and repeat 16, 17 along the row.
    SurfaceCopyArea(0, 0, 10, 1, 2, 0);
    EXPECT_EQ(Row(0, 0, 12), (Bytes{16, 17, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
    // Copies whose source lies partly off the surface only move what exists.
    SurfaceCopyArea(-5, -5, 20, 20, 0, 0);
    SurfaceCopyArea(310, 230, 40, 40, 0, 100);
    SurfaceCopyArea(0, 0, 40, 40, 300, 220);
    EXPECT_EQ(Pixel(319, 239), Pixel(19, 19));
}

TEST_F(Draw, CompressedPicturesThroughTheSurface)
{
    Bytes colours(64 * 16);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i / 8 + i / 64) % 16);
    Bytes lz = EncodePicture16Colour(colours.data(), 64, 16);
    SetSurfaceOrigin(10, 20);
    EXPECT_TRUE(SurfacePutCompressedImage(0, 0, 64, 16, lz.data(), lz.size()));
    // Image pixel (9, 1) is index 73, and 73 / 8 + 73 / 64 = 10, so 26 is expected. Pixel takes
    // surface coordinates, hence the added origin.
    EXPECT_EQ(Pixel(10 + 9, 20 + 1), 16 + colours[1 * 64 + 9]);
    EXPECT_FALSE(SurfacePutCompressedImage(0, 30, 64, 16, lz.data(), lz.size() / 2));
    EXPECT_EQ(Pixel(10, 20 + 30), 16 + colours[0]);  // the first rows are drawn

    SetPlaneMode(7);
    // The stream holds 4096 pixels, more than the 2049 asked for, so the failure comes from the
    // width and not from a lack of data.
    Bytes wide(2049 * 2, 7);
    Bytes lzss = EncodePicture256Colour(wide.data(), 2048, 2);
    EXPECT_FALSE(SurfacePutCompressedImage(0, 60, 2049, 1, lzss.data(), lzss.size()));
    EXPECT_EQ(Pixel(10, 80), 16);
    SetPlaneMode(5);
    EXPECT_FALSE(SurfacePutCompressedImage(0, 0, 4, 1, lz.data(), lz.size()));
}

// Golden pictures.

TEST_F(Draw, LinesAndPatternsGolden)
{
    FillBars(20);
    const uint16_t patterns[] = {0xFFFF, 0xF0F0, 0xAAAA, 0xFF18, 0x0F0F, 0x8888};
    for (int mode = 0; mode < 6; ++mode) {
        SetDrawStyle(mode, 10 + mode, 1);
        int y = 8 + mode * 12;
        DrawPatternLine(4, y, 315, y, patterns[mode]);
        DrawPatternLine(4, y + 2, 315, y + 2, 0xF0F0);
        DrawPatternLine(10 + mode * 6, 90, 10 + mode * 6, 230, patterns[mode]);
    }
    // A fan of diagonals in every direction from one centre.
    SetDrawStyle(DRAW_MODE_COPY, 15, 0);
    // Bit 2 of i flips dx and bit 3 flips dy; odd lines are solid, even ones dashed. For i = 5, dx
    // = -40 and dy = 54, which ends at (160, 214).
    for (int i = 0; i < 16; ++i) {
        int dx = (i % 4 + 1) * 20 * (i & 4 ? -1 : 1), dy = (i % 3 + 1) * 18 * (i & 8 ? -1 : 1);
        DrawPatternLine(200, 160, 200 + dx, 160 + dy, i % 2 ? 0xFFFF : 0xFF00);
    }
    EXPECT_TRUE(ScreenMatches("draw_lines"));
}

TEST_F(Draw, BoxesInEveryModeGolden)
{
    FillBars(10);
    uint8_t pattern[4 * 4] = {0xF0, 0, 0xF0, 0, 0x3C, 0x3C, 0, 0, 0x0F, 0, 0, 0x0F, 0x81, 0x81, 0x81, 0x81};
    SetTilePattern(4, pattern);
    for (int mode = 0; mode < 6; ++mode) {
        int x = 6 + mode * 52;
        SetDrawStyle(mode, 12, 2);
        SurfaceDrawBox(x, 10, x + 44, 60, BOX_FILL);
        SurfaceDrawBox(x + 44, 120, x, 70, BOX_FRAME);  // corners in the other order
        SurfaceDrawBox(x + 4, 74, x + 40, 116, BOX_FRAME);
        SurfaceDrawBox(x, 130, x + 44, 230, BOX_TILE);
    }
    EXPECT_TRUE(ScreenMatches("draw_boxes"));
}

TEST_F(Draw, ImagesAndPicturesGolden)
{
    FillBars(40);
    // A 48 x 32 test picture: colour bands with a diagonal.
    const int w = 48, h = 32;
    Bytes colours(w * h);
    // The bands reach at most 47 / 6 + 31 / 8 = 10, so colour 15 marks the diagonal alone.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colours[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(x == y ? 15 : (x / 6 + y / 8) % 15);
    Bytes planar = EncodePlanarImage(colours.data(), w, h, 4);
    for (int mode = 0; mode < 6; ++mode) {
        SetDrawStyle(mode, 0, 0);
        SurfacePutPlanarImage(4 + mode * 52, 4, w, h, 0, 0, planar.data());
    }
    Bytes nibbles = EncodePixelImage(colours.data(), w, h, 3);
    SetDrawStyle(DRAW_MODE_TRANSPARENT, 0, 0);
    SurfacePutPixelImage(4, 40, w, h, nibbles.data());
    Bytes mono = EncodeMonoBitmap(colours.data(), w, h);
    // The bitmaps are 48 wide but 44 apart, so each overlaps the one before, and the last, at 276,
    // runs 4 pixels past the right edge.
    for (int mode = 0; mode < 6; ++mode) {
        SetFillStyle(mode, 14, 1);
        SurfacePutMonoBitmap(56 + mode * 44, 40, w, h, mono.data());
    }
    Bytes lz16 = EncodePicture16Colour(colours.data(), w, h);
    EXPECT_TRUE(SurfacePutCompressedImage(4, 80, w, h, lz16.data(), lz16.size()));
    // The plane mode has to match the encoder of each picture, so it changes between the draws.
    SetPlaneMode(2);
    Bytes rle8 = EncodePicture8Colour(colours.data(), w, h);
    EXPECT_TRUE(SurfacePutCompressedImage(60, 80, w, h, rle8.data(), rle8.size()));
    Bytes planar3 = EncodePlanarImage(colours.data(), w, h, 3);
    SetDrawStyle(DRAW_MODE_COPY, 0, 0);
    SurfacePutPlanarImage(116, 80, w, h, 1, 0xAA, planar3.data());
    SetPlaneMode(7);
    Bytes shades(w * h);
    // The largest value is 32 + 47 * 4 + 31 = 251, so the ramp fits a byte without wrapping.
    for (size_t i = 0; i < shades.size(); ++i) shades[i] = static_cast<uint8_t>(32 + (i % w) * 4 + (i / w));
    Bytes lzss = EncodePicture256Colour(shades.data(), w, h);
    EXPECT_TRUE(SurfacePutCompressedImage(172, 80, w, h, lzss.data(), lzss.size()));
    SurfacePutPixelImage(228, 80, w, h, shades.data());
    EXPECT_TRUE(ScreenMatches("draw_images"));
}

TEST_F(Draw, EverythingUnderAClipGolden)
{
    FillBars(20);
    SetSurfaceOrigin(30, 20);
    SetSurfaceClip(10, 10, 229, 169);  // (40, 30)-(259, 189) on the surface
    SetDrawStyle(DRAW_MODE_COPY, 1, 0);
    SurfaceDrawBox(-50, -50, 400, 400, BOX_FILL);
    SetDrawStyle(DRAW_MODE_COPY, 14, 0);
    SurfaceDrawBox(0, 0, 239, 179, BOX_FRAME);  // every edge outside: nothing
    SurfaceDrawBox(20, -20, 120, 100, BOX_FRAME);  // the top edge is cut away
    DrawPatternLine(-40, -40, 300, 250, 0xFFFF);
    DrawPatternLine(100, -10, 100, 400, 0xF0F0);
    uint8_t pattern[2 * 4] = {0xCC, 0x33, 0, 0xFF, 0x33, 0xCC, 0xFF, 0};
    SetTilePattern(2, pattern);
    SurfaceDrawBox(150, 120, 300, 300, BOX_TILE);
    Bytes colours(64 * 40);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i % 64) / 4);
    Bytes planar = EncodePlanarImage(colours.data(), 64, 40, 4);
    // Lands on surface columns 10 to 73, so its first 30 columns fall left of the clip.
    SurfacePutPlanarImage(-20, 60, 64, 40, 0, 0, planar.data());
    Bytes mono = EncodeMonoBitmap(colours.data(), 64, 40);
    SetFillStyle(DRAW_MODE_COPY, 11, 4);
    SurfacePutMonoBitmap(200, -20, 64, 40, mono.data());
    Bytes lz = EncodePicture16Colour(colours.data(), 64, 40);
    EXPECT_TRUE(SurfacePutCompressedImage(190, 150, 64, 40, lz.data(), lz.size()));
    SurfaceCopyArea(-20, 60, 64, 40, 180, 60);
    EXPECT_TRUE(ScreenMatches("draw_clipping"));
    // Nothing outside the clip changed.
    EXPECT_EQ(Pixel(39, 100), 16 + 1);
    // Bars are 20 wide, so 39 / 20 = 1 and 260 / 20 = 13 are the untouched colours in the columns
    // next to the clip.
    EXPECT_EQ(Pixel(260, 100), 16 + 13);
}

}  // namespace
