// Canvases, their text sink, frames and backgrounds, and the overlay window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit/picture_writer.h"
#include "drawing_fixture.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "world/game_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
using GC = GraphicsContext;

// Gives each test a 320 x 240 screen, a freshly reset canvas module and one initialised canvas.
// The surface holds palette indexes, so colour c reads back as 16 + c: 16 is colour 0 and 31 is
// colour 15.
class CanvasTest : public DrawingTest {
protected:
    CanvasTest() : DrawingTest(320, 240) {}
    void SetUp() override
    {
        DrawingTest::SetUp();
        ResetCanvasModule();
        canvas.InitCanvas();
    }
    void TearDown() override
    {
        // Runs after every test, including those that load no tiles, so it has to cope with a
        // block that was not allocated.
        FreeMemoryBlock(&g_graphMem);
        // Undoes settings such as the message pause speed, which would otherwise carry over into
        // the next test.
        ResetGameState();
        DrawingTest::TearDown();
    }
    // The pixels of a rectangle of the surface, row by row.
    static Bytes Area(int x, int y, int w, int h)
    {
        Bytes out;
        for (int r = 0; r < h; ++r) {
            Bytes row = Row(x, y + r, w);
            out.insert(out.end(), row.begin(), row.end());
        }
        return out;
    }
    // Four season tiles in GraphMem: tile t has stripes t + 1 pixels wide and a dot at (0, 0).
    static void LoadSeasonTiles()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(AllocMemoryBlock(&g_graphMem, GRAPH_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
        for (int t = 0; t < SEASON_TILE_COUNT; ++t) {
            Bytes pixels(128 * 64);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 128; ++x)
                    pixels[static_cast<size_t>(y * 128 + x)] = ((x + y) / (t + 1)) % 4 == 0 || (x < 2 && y < 2);
            // One bit per pixel, so a 128 x 64 tile takes 1024 bytes. The different stripe widths
            // let a test tell which tile was drawn.
            Bytes bits = EncodeMonoBitmap(pixels.data(), 128, 64);
            std::memcpy(g_graphMem.data + SEASON_TILE_OFFSET + SEASON_TILE_BYTES * t, bits.data(), bits.size());
        }
    }
    // A canvas at (x, y) printing in copy mode.
    void TextCanvas(int x, int y)
    {
        canvas.SetCanvasBounds(x, y, 200, 100);
        canvas.SetCanvasTextMode(DRAW_MODE_COPY);
    }
    Canvas canvas;
};

TEST_F(CanvasTest, PauseCodePausesOnceAndTakesNoRoom)
{
    TextCanvas(16, 8);
    SetMessagePauseSpeed(1);  // a pause of one unit: 4 tenths of a second
    uint32_t start = headless::Now();
    canvas.PrintCanvasTextAt(0, 0, "AB\x1aWC");
    // The upper limit shows that the pause was taken once: a second one would bring the wait to at
    // least 800.
    EXPECT_GE(headless::Now() - start, 400u);
    EXPECT_LT(headless::Now() - start, 500u);
    Bytes printed = Area(16, 8, 40, 16);
    // Three letters of 8 pixels each; the pause code adds nothing.
    EXPECT_EQ(canvas.cursorX, 24);
    canvas.ClearCanvas(0);
    canvas.PrintCanvasTextAt(0, 0, "ABC");
    EXPECT_EQ(Area(16, 8, 40, 16), printed);
}

TEST_F(CanvasTest, ShadeCodesSwitchThinGlyphsOnAndOff)
{
    TextCanvas(0, 0);
    // The literal is split because A is a hexadecimal digit and would be read as part of the \x1a
    // escape. The pause code above needs no split, as W is not one.
    canvas.PrintCanvasTextAt(0, 0,
                             "\x1a"
                             "A1H\x1a"
                             "A0H");
    EXPECT_EQ(canvas.cursorX, 16);
    EXPECT_EQ(g_canvasTextSink.shadeLevel, 0);
    // Row 2 of the synthetic H is 0x7E: thinned on an even row to 0x2A.
    Bytes thin = Row(0, 2, 8), plain = Row(8, 2, 8);
    // Lit pixels read 31 and the ground 16. Thinning 0x7E to 0x2A keeps pixels 2, 4 and 6 of the
    // row.
    EXPECT_EQ(plain, (Bytes{16, 31, 31, 31, 31, 31, 31, 16}));
    EXPECT_EQ(thin, (Bytes{16, 16, 31, 16, 31, 16, 31, 16}));
}

TEST_F(CanvasTest, UnknownShadeCodeDropsItsLetterOnly)
{
    TextCanvas(0, 0);
    canvas.PrintCanvasTextAt(0, 0, "\x1aXY");
    Bytes drawn = Area(0, 0, 32, 16);
    canvas.ClearCanvas(0);
    // Y belongs at x = 16: the unknown code and its letter draw nothing but leave two cells of 8
    // pixels, whereas a known code takes no room.
    canvas.PrintCanvasTextAt(16, 0, "Y");
    EXPECT_EQ(Area(0, 0, 32, 16), drawn);
}

TEST_F(CanvasTest, EveryPrintStartsWithAFreshShadeParser)
{
    TextCanvas(0, 0);
    // Ends right after the code's first character. If the parser kept waiting, the A of the next
    // print would be swallowed as a code letter and the area would stay blank.
    canvas.PrintCanvasText("\x1a");
    canvas.PrintCanvasTextAt(0, 20, "A");
    EXPECT_NE(Area(0, 20, 8, 16), Bytes(8 * 16, 16));
}

TEST_F(CanvasTest, DigitsUseTheSinksOwnGlyphs)
{
    TextCanvas(0, 0);
    // Each glyph row is one byte with its top bit on the left, and it must match the sink's own
    // digit table pixel for pixel.
    canvas.PrintCanvasTextAt(0, 0, "7");
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(x, r), (CANVAS_DIGIT_GLYPHS[7][static_cast<size_t>(r)] >> (7 - x)) & 1 ? 31 : 16);
}

TEST_F(CanvasTest, LineStyles)
{
    canvas.SetCanvasBounds(10, 10, 100, 50);
    canvas.FillCanvasRect(0, 0, 100, 50, 3);
    // The high byte of the style is a pattern repeated to 16 bits, and a high byte of zero, as in
    // the second line, draws solid. In the low byte, 0x10 asks for XOR and the rest is the colour.
    canvas.DrawCanvasLine(0, 0, 31, 0, 0x0F17);  // XOR colour 7, pattern 0x0F0F
    canvas.DrawCanvasLine(0, 2, 31, 2, 0x17);  // solid
    for (int i = 0; i < 32; ++i) {
        // The pattern is read from its top bit, so 0x0F0F leaves pixels 0 to 3 alone and draws 4
        // to 7. Where it draws, 3 ^ 7 = 4.
        bool on = (0x0F0F >> (15 - i % 16)) & 1;
        EXPECT_EQ(Pixel(10 + i, 10), on ? 16 + (3 ^ 7) : 16 + 3) << i;
        EXPECT_EQ(Pixel(10 + i, 12), 16 + (3 ^ 7)) << i;
    }
}

TEST_F(CanvasTest, BoxStylesAndXorOnPaletteIndexes)
{
    canvas.SetCanvasBounds(0, 0, 100, 50);
    canvas.FillCanvasRect(0, 0, 10, 10, 0x0005);
    EXPECT_EQ(Pixel(5, 5), 16 + 5);
    canvas.FillCanvasRect(0, 0, 10, 10, 0x0130);  // XOR 0x30 in plane mode 7
    // The XOR works on the whole palette index and not just the four colour bits: 21 ^ 0x30 = 37,
    // outside the sixteen game colours.
    EXPECT_EQ(Pixel(5, 5), (16 + 5) ^ 0x30);
    // The plane mode is changed only for the length of the fill, and both the current and the
    // saved mode are back at 3 afterwards.
    EXPECT_EQ(GetPlaneMode(), 3);
    EXPECT_EQ(GC::savedPlaneMode, 3);
    canvas.FillCanvasRect(0, 0, 0, 10, 0x0009);  // an empty box draws nothing
    EXPECT_EQ(Pixel(0, 5), (16 + 5) ^ 0x30);
}

TEST_F(CanvasTest, TilePatternStartsOnTheRowAsked)
{
    canvas.SetCanvasBounds(0, 3, 64, 64);
    // Four rows: colour 1, 2, 3, 4.
    uint8_t rows[4 * 4] = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0};
    // Each pattern row is four bytes, one per plane. The box starts on screen row 3 + 6 = 9; a
    // pattern aligned to the screen would begin there with its row 9 % 4 = 1, colour 2, instead of
    // colour 1.
    canvas.FillCanvasPatternRect(0, 6, 8, 8, rows, 4);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(Pixel(0, 3 + 6 + r), 16 + r % 4 + 1) << r;
}

TEST_F(CanvasTest, FrameStylesAboveTheLastDrawTheLast)
{
    canvas.SetCanvasBounds(0, 0, 320, 240);
    canvas.DrawCanvasFrame(8, 8, 64, 48, 13);
    Bytes last = Area(8, 8, 64, 48);
    // Clearing in between means the second frame has to draw the whole picture itself.
    canvas.ClearCanvas(0);
    canvas.DrawCanvasFrame(8, 8, 64, 48, 20);
    EXPECT_EQ(Area(8, 8, 64, 48), last);
}

TEST_F(CanvasTest, BackgroundTilesAlignToTheCanvasCornerAndStayInTheFourTiles)
{
    LoadSeasonTiles();
    // The corner is at no multiple of 8 or of the tile size, so tiles aligned to the screen would
    // put the dot elsewhere.
    canvas.SetCanvasBounds(37, 21, 200, 150);
    canvas.DrawCanvasBackground(0, 0, 200, 150, 0x000E, 1, 2);
    EXPECT_EQ(Pixel(37, 21), 16 + 14);  // the dot of the tile's corner
    EXPECT_EQ(Pixel(37 + 128, 21), 16 + 14);  // the next tile across
    // Just outside the 2 x 2 dot and between the stripes, so the background colour shows.
    EXPECT_EQ(Pixel(37 + 2, 21 + 1), 16 + 1);
    EXPECT_EQ(Pixel(36, 21), 16);  // outside the canvas
    EXPECT_EQ(canvas.backColour, 0);  // the colours come back
    // Tile 0 is the current season's.
    SetCanvasSeason(SEASON_AUTUMN);
    // Arguments 1 to 4 name a tile directly and 0 means the current season, so in autumn 3 and 0
    // must draw the same picture.
    canvas.DrawCanvasBackground(0, 0, 200, 150, 0x000E, 1, 3);
    Bytes autumn = Area(37, 21, 200, 150);
    canvas.DrawCanvasBackground(0, 0, 200, 150, 0x000E, 1, 0);
    EXPECT_EQ(Area(37, 21, 200, 150), autumn);
    // Tile 9 does not exist: the last one is drawn.
    canvas.DrawCanvasBackground(0, 0, 200, 150, 0x000E, 1, 4);
    Bytes fourth = Area(37, 21, 200, 150);
    canvas.DrawCanvasBackground(0, 0, 200, 150, 0x000E, 1, 9);
    EXPECT_EQ(Area(37, 21, 200, 150), fourth);
}

TEST_F(CanvasTest, CompressedCanvasPictureSkipsItsPaletteHeader)
{
    canvas.SetCanvasBounds(40, 40, 100, 100);
    uint8_t palette[CANVAS_PICTURE_HEADER_SIZE] = {};
    Bytes colours(16 * 4, 12);
    Bytes data = EncodeCanvasPicture(palette, colours.data(), 16, 4);
    EXPECT_TRUE(canvas.PutCanvasCompressedImage(0, 0, 16, 4, data.data(), data.size()));
    // The last pixel of the 16 x 4 picture at (40, 40), so the whole picture has been unpacked to
    // its end.
    EXPECT_EQ(Pixel(55, 43), 16 + 12);
    // With only 47 bytes given, the data is too short and the call reports failure.
    EXPECT_FALSE(canvas.PutCanvasCompressedImage(0, 0, 16, 4, data.data(), 47));
}

// ---- Overlay

class OverlayTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        ASSERT_EQ(AllocMemoryBlock(&images, 3 * 64 * 48 / 2 + 4096, MEMORY_KIND_GLOBAL), 1);
        // The background: a checkerboard of 8 x 8 cells in colours 1 and 9; the sprite: a 16 x 16
        // diamond of colour 14 on colour 0 (transparent).
        Bytes back(64 * 48), sprite(16 * 16);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) back[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 9 : 1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                sprite[static_cast<size_t>(y * 16 + x)] = std::abs(x - 8) + std::abs(y - 8) < 7 ? 14 : 0;
        Bytes planarBack = EncodePlanarImage(back.data(), 64, 48, 4);
        Bytes planarSprite = EncodePlanarImage(sprite.data(), 16, 16, 4);
        std::memcpy(images.data + BACKGROUND, planarBack.data(), planarBack.size());
        std::memcpy(images.data + COMPOSED, planarBack.data(), planarBack.size());
        std::memcpy(images.data + SPRITE, planarSprite.data(), planarSprite.size());
    }
    void TearDown() override
    {
        // The overlay was given the image block when it was created, so it is taken down before
        // the block is freed.
        overlay.DestroyOverlay();
        FreeMemoryBlock(&images);
        CanvasTest::TearDown();
    }
    // Byte offsets into the block. At four bits per pixel a 64 x 48 image takes 1536 bytes, so the
    // background is at 0, the composed image at 1536 and the sprite at 3072.
    static constexpr i32 BACKGROUND = 0, COMPOSED = 64 * 48 / 2, SPRITE = 64 * 48;
    MemoryBlock images;
    OverlayWindow overlay;
};

TEST_F(OverlayTest, AreaSnapsToCells)
{
    overlay.InitOverlay();
    // Horizontally the area grows to whole cells: 13 to 63 becomes 8 to 64, seven cells. The top
    // stays at 7 and only the height is rounded, from 20 to 24.
    overlay.CreateOverlay(13, 7, 50, 20, &images, COMPOSED, &images, BACKGROUND, 0);
    EXPECT_EQ(overlay.originX, 8);
    EXPECT_EQ(overlay.width, 56);
    EXPECT_EQ(overlay.cellsWide, 7);
    EXPECT_EQ(overlay.originY, 7);
    EXPECT_EQ(overlay.height, 24);
    // The map has one spare column and row beyond the 7 x 3 cells. The row buffer holds one row of
    // cells at 32 bytes each.
    EXPECT_EQ(overlay.dirtyMap.size(), 8u * 4u);
    EXPECT_EQ(overlay.rowBuffer.size(), 7u * 32u);
}

TEST_F(OverlayTest, MarkingCutsAtTheEdgesAndStopsWhenNothingIsLeft)
{
    overlay.InitOverlay();
    overlay.CreateOverlay(0, 0, 64, 48, &images, COMPOSED, &images, BACKGROUND, 0);
    EXPECT_FALSE(overlay.MarkOverlayDirty(-20, 0, 10, 10));
    EXPECT_FALSE(overlay.MarkOverlayDirty(0, -30, 10, 30));
    EXPECT_FALSE(overlay.MarkOverlayDirty(65, 0, 10, 10));
    // Refused marks must leave the map untouched, spare cells included: 9 x 7 for an 8 x 6 cell
    // overlay.
    EXPECT_EQ(std::count(overlay.dirtyMap.begin(), overlay.dirtyMap.end(), 0), 9 * 7);
    // From -4, a length of 12 reaches 8; what remains after cutting is exactly one cell, so its
    // neighbours stay at 0.
    EXPECT_TRUE(overlay.MarkOverlayDirty(-4, 60 - 64, 12, 12));  // (0, 0) 8 x 8
    EXPECT_EQ(overlay.Cell(0, 0), 2);
    EXPECT_EQ(overlay.Cell(1, 0), 0);
    EXPECT_EQ(overlay.Cell(0, 1), 0);
    EXPECT_TRUE(overlay.MarkOverlayDirty(60, 44, 20, 20));  // into the spare column and row
    EXPECT_EQ(overlay.Cell(8, 6), 2);
}

TEST_F(OverlayTest, SpriteIsCopiedThenErasedThenLeftAlone)
{
    overlay.InitOverlay();
    overlay.CreateOverlay(16, 16, 64, 48, &images, COMPOSED, &images, BACKGROUND, 1);
    // Both refreshes are needed: cells stay due for one more frame after being shown, and
    // leftovers would be mixed up with the sprite's own area.
    overlay.RefreshOverlay(1);  // shows the whole background
    overlay.RefreshOverlay(1);  // ... and once more as the last frame's cells
    headless::ClearPresents();
    overlay.DrawOverlayImage(8, 8, 16, 16, 1, &images, SPRITE);
    overlay.RefreshOverlay(1);
    ASSERT_EQ(headless::Presents().size(), 1u);
    const auto& shown = headless::Presents()[0];
    // Cells (1..2, 1..2) drawn; each run takes the cell after it.
    EXPECT_EQ(shown.x, 16 + 8);
    EXPECT_EQ(shown.y, 16 + 8);
    // The sprite covers two cells, 16 pixels, and the cell after the run adds 8 to the width only.
    EXPECT_EQ(shown.w, 24);
    EXPECT_EQ(shown.h, 16);
    EXPECT_EQ(Pixel(16 + 16, 16 + 16), 16 + 14);

    headless::ClearPresents();
    overlay.RefreshOverlay(1);  // the cells of the last frame are restored and shown
    ASSERT_EQ(headless::Presents().size(), 1u);
    // This point lies in cell (2, 2) of the checkerboard, whose even sum gives colour 1, so the
    // diamond's 14 has been wiped.
    EXPECT_EQ(Pixel(16 + 16, 16 + 16), 16 + 1);
    headless::ClearPresents();
    overlay.RefreshOverlay(1);
    EXPECT_TRUE(headless::Presents().empty());
}

TEST_F(OverlayTest, RefreshWaitsForItsPace)
{
    overlay.InitOverlay();
    overlay.CreateOverlay(0, 0, 64, 48, &images, COMPOSED, &images, BACKGROUND, 0);
    overlay.refreshInterval = 8;  // due after 8 / 4 + 1 = 3 ticks
    // This refresh sets the time from which the three ticks are counted, so the overlay is not yet
    // due right after it.
    overlay.RefreshOverlay(1);
    uint32_t start = GetTick50ms();
    EXPECT_FALSE(overlay.IsOverlayRefreshDue());
    // Called with 0, the refresh waits until it is due; the other tests pass 1 so as not to wait.
    overlay.RefreshOverlay(0);
    EXPECT_EQ(GetTick50ms() - start, 3u);
}

TEST_F(OverlayTest, SpriteMovingOverTheBackgroundGolden)
{
    overlay.InitOverlay();
    overlay.CreateOverlay(8, 8, 64, 48, &images, COMPOSED, &images, BACKGROUND, 1);
    overlay.RefreshOverlay(1);
    // Three frames of a sprite moving right and down, and a label; each frame is copied below the
    // overlay so the golden shows them side by side.
    const int steps[3][2] = {{4, 4}, {20, 12}, {36, 24}};
    for (int f = 0; f < 3; ++f) {
        overlay.DrawOverlayImage(steps[f][0], steps[f][1], 16, 16, 1, &images, SPRITE);
        overlay.SetCanvasTextColour(15);
        overlay.SetCanvasCursor(f * 16, 32);
        overlay.PrintToOverlay("%d", f + 1);
        overlay.RefreshOverlay(1);
        // Copies are 72 apart, the 64 pixels of the overlay and a gap of 8, on row 72, clear of
        // the overlay that ends at 56.
        canvas.CopyCanvasArea(8, 8, 64, 48, 8 + f * 72, 72);
    }
    // Nothing is drawn before this refresh, so it erases the last sprite and label, and the
    // overlay's own place in the golden shows the bare background.
    overlay.RefreshOverlay(1);
    EXPECT_TRUE(ScreenMatches("overlay_sprite"));
}

// ---- Golden pictures

TEST_F(CanvasTest, FramesBackgroundsAndFaceFrameGolden)
{
    LoadSeasonTiles();
    SetCanvasSeason(SEASON_SPRING);
    canvas.SetCanvasBounds(0, 0, 320, 240);
    canvas.ClearCanvas(0x0007);
    // Seven frames to a row, 40 pixels apart, so each 32-pixel frame has a gap of 8 around it.
    for (int s = 0; s < CANVAS_FRAME_STYLES; ++s) canvas.DrawCanvasFrame(8 + (s % 7) * 40, 8 + (s / 7) * 40, 32, 32, s);
    Canvas inner;
    inner.InitCanvas();
    // Placed within the outer canvas, so the backgrounds below use coordinates of the inner one.
    inner.SetCanvasBoundsWithin(canvas, 8, 96, 136, 88);
    inner.DrawCanvasBackground(0, 0, 136, 88, 0x0009, 0, 0);
    inner.DrawCanvasBackground(64, 8, 64, 72, 0x040E, 0, 3);
    canvas.DrawCanvasFaceFrame(160, 96);
    EXPECT_TRUE(ScreenMatches("canvas_frames"));
}

TEST_F(CanvasTest, TextWithColoursShadingTabsLinesAndBoldGolden)
{
    canvas.SetCanvasBounds(8, 8, 300, 220);
    canvas.ClearCanvas(0x0001);
    canvas.SetCanvasColours(15, 1);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.SetCanvasLineHeight(18);
    canvas.PrintCanvasFormatAt(0, 0, "%s\t%d\n", "Name"_gbk, 12345);
    canvas.PrintCanvasFormat(
        "\x1b"
        "CE%s\x1b"
        "CF says\n",
        "关羽"_gbk);
    canvas.PrintCanvasFormat(
        "\x1a"
        "A1%s\x1a"
        "A0 plain\n",
        "shaded 阴影"_gbk);
    GC::bold = 1;
    canvas.PrintCanvasText("bold 粗体 0123\r\t\t\tTAB\n"_gbk);
    // Bold is shared by all canvases and stays on until cleared; the copy-mode text that follows
    // must be plain.
    GC::bold = 0;
    canvas.SetCanvasTextMode(DRAW_MODE_COPY);
    canvas.PrintCanvasText(
        "\x1b"
        "B4\x1b"
        "CAcopy mode\x1b"
        "M5 inverse");
    // Four line feeds were printed at a line height of 18. The carriage return in the bold text
    // goes back to the margin without starting a new line.
    EXPECT_EQ(canvas.cursorY, 4 * 18);
    EXPECT_TRUE(ScreenMatches("canvas_text"));
}

// The real font: a canvas with a line of Chinese and a line of ASCII. The golden is compared
// only with the fonts it was made with; the picture at 2x is left in font_screenshot/ either way.
TEST_F(CanvasTest, RealFontScreenshotGolden)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    std::string wide = HostWideGlyphFontFile(), narrow = HostNarrowGlyphFontFile();
    // Without a font for the wide characters there is nothing to render, so the test is skipped
    // rather than failed.
    if (wide.empty()) GTEST_SKIP() << "no CJK bitmap font installed";
    canvas.SetCanvasBounds(0, 0, 320, 64);
    canvas.ClearCanvas(0x0001);
    canvas.DrawCanvasFrame(0, 0, 320, 64, 3);
    GC::bold = 1;
    canvas.SetCanvasColours(15, 1);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.PrintCanvasTextAt(16, 12, "群雄割据，天下三分。"_gbk);
    canvas.SetCanvasTextColour(14);
    canvas.PrintCanvasTextAt(16, 36, "Year 190, Spring: 47 cities.");
    const IndexedImage shot = HeadlessHarness::CaptureScreen();
    const IndexedImage doubled = DoubleArea(shot, 0, 0, shot.width, 64);
    // Written before the font check, so the picture can be looked at even when the comparison is
    // skipped.
    EXPECT_TRUE(WriteIndexedPng(TestArtifactPath("font_screenshot", "canvas_real_font_2x.png"), doubled));
    bool madeWith =
        wide.find("wenquanyi_12pt.pcf") != std::string::npos && narrow.find("unifont.otf") != std::string::npos;
    // With the update variable set, the test goes on to the golden step whichever fonts were
    // found.
    if (!madeWith && !std::getenv("HESHUAN_UPDATE_GOLDEN"))
        GTEST_SKIP() << "the golden was made with WenQuanYi 12pt and Unifont; found " << wide << ", " << narrow;
    EXPECT_TRUE(MatchesGolden(doubled, "canvas_real_font_2x"));
}

}  // namespace

namespace {

TEST_F(CanvasTest, CodesMidLineLeaveTheMarginAlone)
{
    canvas.SetCanvasBounds(0, 0, 320, 100);
    canvas.SetCanvasLineHeight(20);
    canvas.PrintCanvasTextAt(8, 0,
                             "ab\x1aWcd\x1a"
                             "A1ef\nxy");
    // The line feed returns to the margin of 8 set by the print position, and "xy" adds 16. Had
    // the pause code after "ab" moved the margin to its own place, 24, the cursor would end at 40.
    EXPECT_EQ(canvas.cursorX, 8 + 16);
    EXPECT_EQ(canvas.cursorY, 20);
}

}  // namespace
