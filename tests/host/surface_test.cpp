/*
 * Checks the 8-bit drawing surface: its palette and fades, deferred and immediate updates, clip
 * and drawing styles, row layout, resizing, minimising and the final exit. The fixture starts the
 * graphics for each test; the tests then change the global surface state and read the colour
 * table, the pixels or the presents that the headless host recorded. Fades are timed on the host's
 * clock, so waits can be checked exactly. Tests that count presents clear the record first,
 * because earlier set-up may already have shown something.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/input.h"
#include "platform/surface.h"
#include "support/headless_harness.h"

namespace {

// Triples (b, r, g) whose components tell their index: triple i = (i & 15, (i >> 4) & 15, 1).
std::vector<uint8_t> IndexTriples(int count)
{
    // The low four bits of the index go into blue and the next four into red, so the first 256
    // triples all differ. Green is always 1, which keeps triple 0 from looking like a black entry.
    std::vector<uint8_t> t;
    for (int i = 0; i < count; ++i) t.insert(t.end(), {uint8_t(i & 15), uint8_t((i >> 4) & 15), 1});
    return t;
}

bool EntryHoldsTriple(int entry, int triple)
{
    // Levels of 0 to 15 are stored times 16: triple 21 has blue 5 and red 1, so the entry must
    // hold blue 80, red 16 and green 16.
    const ColourTableEntry& c = g_colourTable[entry];
    return c.blue == ((triple & 15) << 4) && c.red == (((triple >> 4) & 15) << 4) && c.green == 16 &&
           g_paletteEntries[entry].flags == PALETTE_RESERVED;
}

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { h.StartGraphics(); }
    HeadlessHarness h;
};

TEST_F(SurfaceTest, GamePaletteRangeStaysInsideTheGameEntries)
{
    struct Case {
        int mode, start, count;
        int firstEntry, lastEntry;  // changed; -1: nothing changes
        // Which source triple lands in firstEntry. With start 5 in mode 7, triples 0 to 4 fall on
        // entries 5 to 9 and are dropped, so entry 10 gets triple 5.
        int firstTriple;
    };
    // In mode 3 the start is moved up by 16, in mode 7 it is used as it stands. The result is cut
    // to entries 10 to 245: 255 colours from 0 in mode 3 would reach 270 but stop at 245.
    const Case cases[] = {
        {3, 0, 16, 16, 31, 0},     {3, 0, 255, 16, 245, 0},
        {7, 5, 20, 10, 24, 5},     {7, 246, 5, -1, -1, 0},  // start at the first fixed entry: nothing, no wrap
        {7, 250, 3, -1, -1, 0},    {3, 230, 4, -1, -1, 0},  // 230 + 16 = 246
        {7, 240, 10, 240, 245, 0}, {7, 0, 5, -1, -1, 0},  // wholly below the game entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " (" << c.start << ", " << c.count << ")");
        // The graphics are made anew for every case, so colours set by one case cannot hide a
        // missing change in the next.
        ResetSurfaceStates();
        FreeGraphics();
        ASSERT_EQ(CreateGraphics(), 0);
        ColourTableEntry before[256];
        std::copy(g_colourTable, g_colourTable + 256, before);
        SetPlaneMode(c.mode);
        const std::vector<uint8_t> triples = IndexTriples(c.count);
        SetGamePaletteEntries(c.start, c.count, triples.data());
        for (int n = 0; n < 256; ++n) {
            const bool inside = c.firstEntry >= 0 && n >= c.firstEntry && n <= c.lastEntry;
            if (inside) {
                EXPECT_TRUE(EntryHoldsTriple(n, c.firstTriple + n - c.firstEntry)) << "entry " << n;
            } else {
                // Entries outside the range must be untouched byte for byte, including those the
                // request named but had to skip.
                EXPECT_EQ(0, std::memcmp(&before[n], &g_colourTable[n], sizeof before[n])) << "entry " << n;
            }
        }
    }
}

TEST_F(SurfaceTest, SixteenStepFadeChangesOnlyThePaletteOneStepAtATime)
{
    SetPlaneMode(3);
    const uint8_t black[3] = {0, 0, 0};
    SetGamePaletteEntries(1, 1, black);  // entry 17
    headless::ClearPresents();
    const std::vector<uint8_t> before = HeadlessHarness::CaptureSurface().pixels;
    const uint32_t t0 = headless::Now();
    const uint8_t blue[3] = {15, 0, 0};
    FadePaletteTo(1, 1, blue, 16, 1);
    const auto& changes = headless::PaletteChanges();
    ASSERT_EQ(changes.size(), 15u);  // step 1 is still 0 * 16: the palette is unchanged
    // From black to 15, step n shows 15 * n / 16 rounded down: 0 at step 1, 1 at step 2 and 15 at
    // step 16. The change with index i therefore belongs to step i + 2 and has level i + 1.
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i][17].b, (i + 1) << 4) << "step " << i + 2;
    EXPECT_EQ(g_colourTable[17].blue, 15 << 4);
    EXPECT_EQ(HeadlessHarness::CaptureSurface().pixels, before);
    // The first step waits as well although it changes no colour, so there are sixteen waits for
    // fifteen changes.
    EXPECT_EQ(headless::Now() - t0, 16u * 16u);  // sixteen waits of one sixtieth (16 ms)
    for (const auto& p : headless::Presents())
        if (p.paletteChanged) {
            // A new palette can alter any pixel on the screen, so such a present has to cover the
            // whole surface.
            EXPECT_EQ(p.w * p.h, 640 * 480);
        }
}

// A fade to the colours already shown neither waits nor presents; one entry that differs is
// enough for the whole fade.
TEST_F(SurfaceTest, FadeToTheColoursShownTakesNoTime)
{
    const uint8_t blue[3] = {15, 0, 0};
    const uint8_t entries[6] = {15, 0, 0, 0, 0, 0};
    SetGamePaletteEntries(1, 2, entries);  // 17 blue, 18 black
    headless::ClearPresents();
    uint32_t t0 = headless::Now();
    FadePaletteTo(1, 1, blue, 16, 1);
    EXPECT_EQ(headless::Now(), t0);
    EXPECT_TRUE(headless::Presents().empty());
    const uint8_t redder[6] = {15, 0, 0, 0, 15, 0};  // 18 turns red
    FadePaletteTo(1, 2, redder, 16, 1);
    // Entry 17 already has its target colour, but entry 18 does not, so the fade takes its full
    // sixteen steps.
    EXPECT_EQ(headless::Now() - t0, 16u * 16u);
    EXPECT_EQ(g_colourTable[17].blue, 15 << 4);
    EXPECT_EQ(g_colourTable[18].red, 15 << 4);
}

TEST_F(SurfaceTest, FadeReadsNoEntryPastTheEnd)
{
    SetPlaneMode(7);
    std::vector<uint8_t> target(3 * 40, 15);
    // 240 + 40 would run to 279, past the 256 entries of the table, so the count has to be cut
    // before the current colours are read.
    FadePaletteTo(240, 40, target.data(), 2, 0);  // 240..255 read, 240..245 changed
    for (int n = 240; n <= 245; ++n) EXPECT_EQ(g_colourTable[n].red, 15 << 4) << n;
    // The entry after the last changeable one keeps its flags, so it has not been taken into the
    // game's range.
    EXPECT_EQ(g_paletteEntries[246].flags, 0);
}

TEST_F(SurfaceTest, NestedDeferralPresentsOnceWithTheMergedRectangle)
{
    headless::ClearPresents();
    // 0 begins a deferral and 1 ends one. The result tells whether updates are still held back,
    // not how deep the nesting is: both begins return 1, and only the outer end returns 0.
    EXPECT_EQ(DeferSurfaceUpdate(0), 1);
    InvalidateSurfaceRect(10, 20, 5, 5);
    EXPECT_EQ(DeferSurfaceUpdate(0), 1);
    InvalidateSurfaceRect(100, 8, 10, 2);
    InvalidateSurfaceRect(50, 50, 0, 10);  // empty: ignored
    EXPECT_EQ(DeferSurfaceUpdate(1), 1);
    EXPECT_TRUE(headless::Presents().empty());
    EXPECT_EQ(DeferSurfaceUpdate(1), 0);
    ASSERT_EQ(headless::Presents().size(), 1u);
    const auto& p = headless::Presents()[0];
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 8);
    // The two rectangles span columns 10 to 110 and rows 8 to 25, ends not included, which gives
    // 100 by 17. Had the empty one at (50, 50) been merged, the height would be larger.
    EXPECT_EQ(p.w, 100);
    EXPECT_EQ(p.h, 17);
    // An end without a begin does not leave the counter negative.
    EXPECT_EQ(DeferSurfaceUpdate(1), 0);
    EXPECT_EQ(DeferSurfaceUpdate(0), 1);
    EXPECT_EQ(DeferSurfaceUpdate(1), 0);
}

TEST_F(SurfaceTest, ImmediateUpdatesAreCutToTheSurface)
{
    headless::ClearPresents();
    InvalidateSurfaceRect(0, 0, 0, 10);
    EXPECT_TRUE(headless::Presents().empty());
    // Columns -5 to 15 are cut to 0 to 15 and rows 470 to 520 to 470 to 480, which leaves 15 by
    // 10.
    InvalidateSurfaceRect(-5, 470, 20, 50);
    ASSERT_EQ(headless::Presents().size(), 1u);
    const auto& p = headless::Presents()[0];
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 470);
    EXPECT_EQ(p.w, 15);
    EXPECT_EQ(p.h, 10);
}

TEST_F(SurfaceTest, ClipIsClampedToTheSurface)
{
    SetSurfaceClip(-5, -5, 10000, 10000);
    const SurfaceClip c = CurrentSurfaceState().clip;
    EXPECT_EQ(c.x1, 0);
    EXPECT_EQ(c.y1, 0);
    // Clip corners are inclusive, so the limits are 639 and 479, not the surface's width and
    // height.
    EXPECT_EQ(c.x2, 639);
    EXPECT_EQ(c.y2, 479);
    SetSurfaceOrigin(100, 50);
    // Clip coordinates are relative to the origin: 0 becomes 100 across, and 9 becomes 59 down.
    SetSurfaceClip(0, 0, 9, 9);
    EXPECT_EQ(CurrentSurfaceState().clip.x1, 100);
    EXPECT_EQ(CurrentSurfaceState().clip.y2, 59);
}

TEST_F(SurfaceTest, StyleColoursAreReducedInTheSixteenColourModes)
{
    SetDrawStyle(0, 33, 2);
    // Outside mode 7 a colour is reduced to its low four bits and moved up by 16: 33 becomes 1 and
    // then 17, and 255 becomes 31. Mode 7 keeps the number as given.
    EXPECT_EQ(CurrentSurfaceState().lineForeground, 17);
    EXPECT_EQ(CurrentSurfaceState().lineBackground, 18);
    SetPlaneMode(2);
    EXPECT_EQ(CurrentSurfaceState().planeMask, 7);
    SetFillStyle(4, 255, 16);
    EXPECT_EQ(CurrentSurfaceState().fillForeground, 31);
    EXPECT_EQ(CurrentSurfaceState().fillBackground, 16);
    SetPlaneMode(7);
    SetDrawStyle(1, 200, 3);
    EXPECT_EQ(CurrentSurfaceState().lineForeground, 200);
    EXPECT_EQ(CurrentSurfaceState().lineBackground, 3);
}

TEST_F(SurfaceTest, ClearFillsEveryRowIncludingTheSpareOnes)
{
    for (int mode : {7, 3, 2}) {
        SetPlaneMode(mode);
        ClearCurrentSurface();
        const IndexedImage all = HeadlessHarness::CaptureSurface(0, true);
        ASSERT_EQ(all.height, 480 + 16);
        // Colour 0 is stored as entry 16 in the sixteen-colour modes, so a cleared surface holds
        // 16 there and 0 in mode 7.
        const uint8_t expected = mode == 7 ? 0 : 16;
        EXPECT_EQ(std::count(all.pixels.begin(), all.pixels.end(), expected), ptrdiff_t(all.pixels.size()))
            << "mode " << mode;
    }
}

TEST_F(SurfaceTest, RowsAreStoredBottomUpAboveTheSpareRows)
{
    *GetRowAddress(3, 0) = 77;
    *GetRowAddress(0, 479) = 78;
    // The buffer has 496 rows. Screen row 0 is the last of them, 495, and row 479 is buffer row
    // 16, so buffer rows 0 to 15 are the spare ones and one row down the screen is 640 bytes back.
    EXPECT_EQ(GetRowAddress(3, 0), g_surfacePixels + (480 + 15) * 640 + 3);
    EXPECT_EQ(GetRowAddress(0, 479) - GetRowAddress(0, 478), -640);
    InvalidateSurfaceRect(0, 0, 640, 480);
    // The host's picture runs from the top down, so the presented surface has been turned over:
    // row 0 comes first here.
    EXPECT_EQ(headless::ScreenPixels()[3], 77);
    EXPECT_EQ(headless::ScreenPixels()[479 * 640], 78);
}

TEST_F(SurfaceTest, DefaultPaletteRule)
{
    struct Case {
        int n;
        HostRgb rgb;
    } cases[] = {
        {0, {0, 0, 0}},           {8, {8, 8, 8}},           {248, {248, 248, 248}}, {1, {0, 0, 7}},
        {6, {7, 7, 0}},           {99, {103, 0, 103}},      {16, {0, 0, 0}},        {17, {0, 0, 0xA0}},
        {23, {0xA0, 0xA0, 0xA0}}, {24, {0x80, 0x80, 0x80}}, {26, {0xFF, 0, 0}},     {31, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        // Outside 16 to 31 the low three bits choose the components, 1 for blue, 2 for red and 4
        // for green, and with none set the entry is grey. Entry 99 is 96 + 3, so blue and red get
        // 96 + 7 = 103 and green 0.
        const HostRgb v = DefaultPaletteColour(c.n);
        EXPECT_EQ(v.r, c.rgb.r) << c.n;
        EXPECT_EQ(v.g, c.rgb.g) << c.n;
        EXPECT_EQ(v.b, c.rgb.b) << c.n;
    }
    // The game's entries are reserved; the fixed ones are not.
    EXPECT_EQ(g_paletteEntries[9].flags, 0);
    EXPECT_EQ(g_paletteEntries[10].flags, PALETTE_RESERVED);
    EXPECT_EQ(g_paletteEntries[245].flags, PALETTE_RESERVED);
    EXPECT_EQ(g_paletteEntries[246].flags, 0);
}

TEST_F(SurfaceTest, RecreatePaletteWithNoGameEntriesShowsTheFixedColoursAndBlack)
{
    SetPlaneMode(7);
    std::vector<uint8_t> red(3 * 236, 0);
    // Red is the second component of a triple, so every third byte from index 1 is set. The 236
    // triples fill exactly the entries 10 to 245.
    for (size_t i = 1; i < red.size(); i += 3) red[i] = 15;
    SetGamePaletteEntries(10, 236, red.data());
    // With a count of 0 no entry belongs to the game, so even 10 to 245 lose their reserved flag
    // and the red just set.
    RecreatePalette(0, 0);
    for (int n : {0, 9, 10, 100, 245, 246, 255}) {
        const HostRgb shown = n < 10 || n > 245 ? SystemPaletteColour(n) : HostRgb{0, 0, 0};
        EXPECT_EQ(g_colourTable[n].red, shown.r) << n;
        EXPECT_EQ(g_colourTable[n].green, shown.g) << n;
        EXPECT_EQ(g_colourTable[n].blue, shown.b) << n;
        EXPECT_EQ(g_paletteEntries[n].flags, 0) << n;
    }
    // Back to the game's range (after a movie): its entries come back black, not in the fixed
    // colours, so a fade from there starts from black.
    RecreatePalette(0, 256);
    EXPECT_EQ(g_paletteEntries[100].flags, PALETTE_RESERVED);
    EXPECT_EQ(g_colourTable[100].red | g_colourTable[100].green | g_colourTable[100].blue, 0);
    EXPECT_EQ(g_paletteRangeCount, 256);
}

TEST_F(SurfaceTest, ResizeRecreatesTheBuffersAndReportsFailure)
{
    ASSERT_EQ(SetSurfaceSize(800, 592), 1);
    int w, hgt;
    GetSurfaceSize(&w, &hgt);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(hgt, 592);
    EXPECT_EQ(GetRowAddress(0, 0), g_surfacePixels + (592 + 15) * 800);
    SetSurfaceAllocationFailures(1);
    // The old buffer is given up before the new one is obtained, so a failed resize leaves no
    // surface at all rather than the previous one.
    EXPECT_EQ(SetSurfaceSize(640, 480), 0);
    EXPECT_EQ(g_surfacePixels, nullptr);
    InvalidateSurfaceRect(0, 0, 10, 10);  // no buffer: nothing is shown, nothing breaks
}

TEST_F(SurfaceTest, NothingIsShownWhileMinimisedAndAllOnRestore)
{
    headless::ClearPresents();
    HostEvent e;
    e.kind = HOST_EVENT_MINIMIZED;
    LibraryWindowProc(e);
    InvalidateSurfaceRect(0, 0, 10, 10);
    EXPECT_TRUE(headless::Presents().empty());
    e.kind = HOST_EVENT_RESTORED;
    LibraryWindowProc(e);
    // What changed while minimised was never presented, so restoring has to show the surface again
    // without a new invalidation.
    ASSERT_FALSE(headless::Presents().empty());
    EXPECT_EQ(headless::Presents().back().w, 640);
    EXPECT_EQ(headless::WindowSize().width, 640);
}

TEST_F(SurfaceTest, ExitGraphicsEndsOnceWithItsCode)
{
    // A callback is set so that the check for nullptr below proves that the exit removed it.
    SetCloseCallback([] {});
    EXPECT_EXIT_CODE(h, 3, ExitGraphics(3));
    EXPECT_EQ(GetCloseCallback(), nullptr);
    EXPECT_EQ(g_surfacePixels, nullptr);
    EXPECT_EQ(h.Run([] { ExitGraphics(4); }), std::nullopt);  // only the first call ends
}

}  // namespace
