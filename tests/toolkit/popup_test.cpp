/*
 * Checks that pop-up windows leave the screen as they found it. Opening one saves the pixels
 * beneath it and closing puts them back; the bytes go to the pool g_windowMem, the whole pool
 * moves to the spill area when the next save does not fit, and a window keeps its own buffer when
 * neither has room. The usual course is to set up the pools, paint a pattern, open windows and
 * compare captures of the surface. Because the saves are stacked, windows must close in the
 * reverse of their opening order.
 */
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/surface.h"
#include "platform/text_layout.h"
#include "support/temp_dirs.h"
#include "support/toolkit_fixture.h"

namespace {

// A pop-up that fills itself with one colour and drags when its body is pressed.
class FillPopup : public RecordingPopup {
public:
    FillPopup(int fillColour, i32 x, i32 y, i32 w, i32 h) : RecordingPopup("fill"), colour(fillColour)
    {
        InitPopupWindowDefault(this, 0, x, y, w, h);
        onEvent = [this](InputEvent* e) {
            if (e->type == EVENT_LEFT_BUTTON && e->id == id) {
                DragPopupWindow();
            }
        };
    }
    void Paint() override
    {
        RecordingPopup::Paint();
        SetDrawStyle(0, colour, 0);
        DrawBox(0, 0, rect.size.x - 1, rect.size.y - 1, 0);
    }
    int colour;
};

std::vector<u8> Surface() { return HeadlessHarness::CaptureSurface(0).pixels; }

// Every pixel of a rectangle of the surface.
std::vector<u8> Area(const std::vector<u8>& pixels, const Rect& r, int width = 640)
{
    std::vector<u8> out;
    for (int y = r.pos.y; y < r.pos.y + r.size.y; ++y) {
        for (int x = r.pos.x; x < r.pos.x + r.size.x; ++x) {
            // The capture is one byte per pixel in rows of the given width, so the default only
            // suits a screen 640 wide; (112, 103) is at 103 * 640 + 112 = 66032.
            out.push_back(pixels[static_cast<size_t>(y) * width + x]);
        }
    }
    return out;
}

class PopupTest : public ToolkitTest {
protected:
    explicit PopupTest(int width = 640, int height = 480) : ToolkitTest(width, height) {}
    // A screen-save pool and a spill area of the given sizes.
    void UsePools(u32 poolBytes, u32 spillBytes)
    {
        g_windowMemSize = poolBytes;
        ASSERT_EQ(AllocMemoryBlock(&g_windowMem, poolBytes, MEMORY_KINDS_ANY), 1);
        ASSERT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 1);
        ASSERT_EQ(AllocSwapBlock(&g_winExMem, spillBytes), 1);
    }
    // A pattern no window reproduces, in 16-colour pixels when asked.
    void PaintPattern(bool sixteenColours = false)
    {
        int w = 0;
        int h = 0;
        GetSurfaceSize(&w, &h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Example: (2, 3) gives 14 + 39 + 1 = 54, stored as 54, or as 16 + 54 % 16 = 22 in
                // 16 colours, where values run from 16 to 31.
                const int v = x * 7 + y * 13 + (x * y) % 5;
                *GetRowAddress(x, y) = static_cast<u8>(sixteenColours ? 16 + v % 16 : v & 0xFF);
            }
        }
    }
    // Opens the windows in order and closes them in reverse, checking after each close that the
    // screen is what it was before that window opened.
    void OpenAndCloseInReverse(std::vector<FillPopup*> windows)
    {
        std::vector<std::vector<u8>> before;
        for (FillPopup* w : windows) {
            before.push_back(Surface());
            w->Open();
            // An opening that drew nothing would make the check after closing pass for no reason.
            EXPECT_NE(Surface(), before.back());
        }
        for (size_t i = windows.size(); i-- > 0;) {
            windows[i]->Close();
            EXPECT_EQ(Surface(), before[i]) << "after closing window " << i;
        }
    }

    ScopedGameDirs dirs;
};

TEST_F(PopupTest, ScreenAreaBytesFollowTheScreenMode)
{
    EXPECT_EQ(GetScreenAreaBytes(13, 10), 130u);
    EXPECT_EQ(GetScreenAreaBytes(0, 10), 0u);
    // In the 640 x 400 mode 13 pixels round up to 16, two groups of 8, with one byte for each
    // plane: 2 * 4 * 10 = 80.
    g_screenRect.size = {640, 400};
    EXPECT_EQ(GetScreenAreaBytes(13, 10), 80u);  // two groups of four planes a row
    EXPECT_EQ(GetScreenAreaBytes(640, 400), 128000u);
}

TEST_F(PopupTest, ClosingInReverseRestoresTheScreenByteForByte)
{
    UsePools(473600, WIN_EX_MEM_SIZE);
    PaintPattern();
    // The saves take 24000 + 25600 + 14400 = 64000 bytes, well inside the pool, so nothing spills.
    FillPopup a(1, 40, 40, 200, 120), b(2, 120, 80, 160, 160), c(3, 100, 60, 48, 300);
    OpenAndCloseInReverse({&a, &b, &c});
    EXPECT_EQ(g_swapUsed, 0u);
}

TEST_F(PopupTest, AFullPoolSpillsAndIsReadBackWhenItsWindowsClose)
{
    UsePools(20000, WIN_EX_MEM_SIZE);  // two 100 x 80 areas fit
    PaintPattern();
    FillPopup w1(1, 0, 0, 100, 80), w2(2, 50, 40, 100, 80), w3(3, 100, 80, 100, 80), w4(4, 150, 120, 100, 80);
    w1.Open();
    w2.Open();
    EXPECT_EQ(g_spillUsed, 0u);
    const std::vector<u8> beforeThird = Surface();
    // Two saves of 8000 bytes leave 4000, too little for the third. The pool moves out whole,
    // 20000 bytes and not just the 16000 in use, and the third save starts at offset 0.
    w3.Open();
    EXPECT_EQ(g_spillUsed, 20000u);
    EXPECT_EQ(w3.saveOffset, 0);
    w4.Close();  // not open: nothing happens
    w3.Close();
    EXPECT_EQ(Surface(), beforeThird);
    w3.Open();
    w4.Open();
    w4.Close();
    w3.Close();
    w2.Close();  // reads the spilled pool back first
    EXPECT_EQ(g_spillUsed, 0u);
    w1.Close();
    PaintPattern();
    const std::vector<u8> pattern = Surface();
    OpenAndCloseInReverse({&w1, &w2, &w3, &w4});
    EXPECT_EQ(Surface(), pattern);
}

TEST_F(PopupTest, AWindowKeepsItsOwnSaveWhenTheSpillAreaIsFull)
{
    UsePools(20000, 20000);  // room for one spilled pool only
    PaintPattern();
    FillPopup w1(1, 0, 0, 100, 80), w2(2, 50, 40, 100, 80), w3(3, 100, 80, 100, 80), w4(4, 150, 120, 100, 80),
        w5(5, 200, 160, 100, 80), big(6, 0, 0, 300, 100);
    std::vector<u8> before = Surface();
    w1.Open();
    w2.Open();
    w3.Open();  // spills
    w4.Open();
    w5.Open();  // would spill again: no room
    // w3 and w4 have filled the pool again to 16000 bytes and the spill area already holds its one
    // pool, so w5 keeps its 100 * 80 bytes itself, marked by an offset of -1.
    EXPECT_EQ(w5.saveOffset, -1);
    EXPECT_EQ(w5.ownSave.size(), 8000u);
    EXPECT_EQ(g_spillUsed, 20000u);
    big.Open();  // larger than the whole pool
    EXPECT_EQ(big.ownSave.size(), 30000u);
    for (FillPopup* w : {&big, &w5, &w4, &w3, &w2, &w1}) {
        w->Close();
    }
    EXPECT_EQ(Surface(), before);
    EXPECT_EQ(g_swapUsed, 0u);
    EXPECT_EQ(g_spillUsed, 0u);
}

TEST_F(PopupTest, WindowsClosedOutOfOrderAreCaughtAndLeaveTheStackSound)
{
    UsePools(473600, WIN_EX_MEM_SIZE);
    PaintPattern();
    FillPopup a(1, 40, 40, 100, 100), b(2, 80, 80, 100, 100);
    a.Open();
    b.Open();
    // Debug builds run the close in a child process, so a stays open here. Builds with NDEBUG run
    // it in this process, which is why only they go on to close b.
    EXPECT_DEBUG_DEATH(a.Close(), "reverse order");
#ifdef NDEBUG
    b.Close();
    EXPECT_EQ(g_swapUsed, 0u);  // nothing reserved once every window has closed
#endif
}

TEST_F(PopupTest, DragMovesOnTheEightPixelGridAndCloseStillRestoresEverything)
{
    UsePools(473600, WIN_EX_MEM_SIZE);
    PaintPattern();
    const std::vector<u8> pattern = Surface();
    FillPopup w(5, 96, 96, 100, 60);
    w.Open();
    const std::vector<u8> opened = Surface();
    // The press handler starts the drag from inside RunModalLoop, so the whole gesture is queued
    // first, and its last step sets the done flag to let the loop return.
    const auto drag = [&](Point from, Point to) {
        headless::IdlePolls(1);
        headless::Press(from.x, from.y);
        headless::IdlePolls(2);
        headless::MoveTo(to.x, to.y);
        headless::IdlePolls(2);
        headless::Release(to.x, to.y);
        headless::IdlePolls(2);
        headless::Do([] { g_modalDone = 1; });
        RunModalLoop();
    };
    drag({120, 120}, {133, 127});  // 13 across gives 16 (the nearest multiple of 8)
    // The grid holds for x only: 96 + 13 = 109 goes to 112, while y moves by the exact 7 to 103.
    EXPECT_EQ(w.screenPosition, (Point{112, 103}));
    const std::vector<u8> moved = Surface();
    EXPECT_EQ(Area(moved, {{112, 103}, {100, 60}}), Area(opened, {{96, 96}, {100, 60}}));
    EXPECT_EQ(Area(moved, {{96, 96}, {16, 60}}), Area(pattern, {{96, 96}, {16, 60}}));

    drag({130, 110}, {130, 110});  // a drag that ends where it started changes nothing
    EXPECT_EQ(w.screenPosition, (Point{112, 103}));
    EXPECT_EQ(Surface(), moved);

    drag({130, 110}, {0, 479});  // stops flush against the screen's edges
    // The pointer asks for x 112 - 130 = -18 and y 103 + 369 = 472; both are held to the screen,
    // at 0 and 420.
    EXPECT_EQ(w.screenPosition, (Point{0, 480 - 60}));
    w.Close();
    EXPECT_EQ(Surface(), pattern);
}

TEST_F(PopupTest, AWindowWhoseBackgroundWasSpilledDragsAndRestoresExactly)
{
    UsePools(20000, WIN_EX_MEM_SIZE);
    PaintPattern();
    const std::vector<u8> pattern = Surface();
    FillPopup w1(1, 0, 0, 100, 80), w2(2, 200, 200, 100, 80), w3(3, 150, 150, 100, 80);
    w1.Open();
    w2.Open();
    w3.Open();  // spills the pool that holds w2's background
    w3.Close();
    ASSERT_EQ(g_spillUsed, 20000u);
    headless::IdlePolls(1);
    headless::Press(250, 240);
    headless::IdlePolls(2);
    headless::MoveTo(210, 250);
    headless::IdlePolls(2);
    headless::Release(210, 250);
    headless::IdlePolls(2);
    headless::Do([] { g_modalDone = 1; });
    RunModalLoop();
    EXPECT_EQ(w2.screenPosition, (Point{160, 210}));
    EXPECT_EQ(g_spillUsed, 0u);  // read back for the move
    w2.Close();
    w1.Close();
    EXPECT_EQ(Surface(), pattern);
}

TEST_F(PopupTest, MoveToOpensAClosedWindowOnTheGrid)
{
    UsePools(473600, WIN_EX_MEM_SIZE);
    FillPopup w(5, 0, 0, 10, 10);
    w.MoveTo(13, 50, 100, 60);
    EXPECT_EQ(w.flags & WINDOW_OPEN, WINDOW_OPEN);
    // Opening rounds x down, 13 to 8, whereas a drag takes the nearest multiple, which would be
    // 16.
    EXPECT_EQ(w.screenPosition, (Point{8, 50}));
    EXPECT_EQ(w.rect.size, (Point{100, 60}));
    w.MoveTo(200, 200, 10, 10);  // open: only raised
    EXPECT_EQ(w.screenPosition, (Point{8, 50}));
    w.Close();
}

TEST_F(PopupTest, ResavingFollowsAWindowThatChangesSize)
{
    UsePools(473600, WIN_EX_MEM_SIZE);
    PaintPattern();
    const std::vector<u8> pattern = Surface();
    FillPopup w(5, 96, 96, 100, 60);
    w.Open();
    const Rect larger{{96, 96}, {200, 120}};
    // The larger area is saved before the window grows; drawing first would put pixels on the
    // screen that Close has no copy of.
    w.ResavePopupWindowArea(larger);
    w.rect.size = larger.size;
    w.Draw();
    w.Close();
    EXPECT_EQ(Surface(), pattern);
}

TEST_F(PopupTest, APopupThatDestroysOnCloseRestoresItsAreaFirst)
{
    UsePools(473600, WIN_EX_MEM_SIZE);
    PaintPattern();
    const std::vector<u8> pattern = Surface();
    static int destroyed = 0;
    struct Doomed : FillPopup {
        using FillPopup::FillPopup;
        ~Doomed() override { ++destroyed; }
    };
    // Close frees the window, so it must come from new and is not touched afterwards.
    auto* w = new Doomed(3, 50, 50, 80, 80);
    w->flags |= WINDOW_DESTROY_ON_CLOSE;
    w->Open();
    w->Close();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Surface(), pattern);
}

class CompactPopupTest : public PopupTest {
protected:
    CompactPopupTest() : PopupTest(640, 400) {}
};

TEST_F(CompactPopupTest, SixteenColourAreasAreSavedInPlanesAndRestoredExactly)
{
    UsePools(196608, WIN_EX_MEM_SIZE);
    PaintPattern(true);
    // x 123 and width 77 are not multiples of 8, the number of pixels that share a plane byte, so
    // the save has to deal with groups the window covers only in part.
    FillPopup a(1, 40, 40, 200, 120), b(2, 123, 81, 77, 90);
    OpenAndCloseInReverse({&a, &b});
    EXPECT_EQ(g_swapUsed, 0u);
}

}  // namespace
