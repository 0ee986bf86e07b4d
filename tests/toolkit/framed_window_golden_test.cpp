// What the controls look like: framed windows of each style with their buttons and bars.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "datakit/picture_writer.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "support/golden.h"
#include "support/toolkit_fixture.h"
#include "toolkit/scroll_bar.h"
#include "world/game_state.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u32 ICON_IMAGE = 20000;  // a 32 x 16 icon in "GraphMem"
// The pictures follow each other at 4 bits a pixel: the icon takes 32 * 16 / 2 = 256 bytes, so the
// first frame is at 20256. A frame takes 48 * 24 / 2 = 576, which puts the second at 20832. A
// change of size has to move the offsets after it.
constexpr u32 ICON_FRAME_UP = 20256;  // 48 x 24 frames of the icon buttons
constexpr u32 ICON_FRAME_DOWN = 20832;

// Asks colourAt for each pixel, row by row, and keeps one byte a pixel, the form EncodePlanarImage
// takes.
Bytes Colours(int w, int h, const std::function<int(int, int)>& colourAt)
{
    Bytes colours(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            colours[static_cast<size_t>(y) * w + x] = static_cast<u8>(colourAt(x, y));
        }
    }
    return colours;
}

// Encodes a picture in four planes and copies it into "GraphMem", which must be allocated already.
// The offset is not checked against the block's size.
void PutPlanar(u32 offset, int w, int h, const std::function<int(int, int)>& colourAt)
{
    const Bytes colours = Colours(w, h, colourAt);
    const Bytes planar = EncodePlanarImage(colours.data(), w, h, 4);
    std::memcpy(g_graphMem.data + offset, planar.data(), planar.size());
}

// A raised (or pressed) picture button with a mark drawn by `mark` in its middle.
void PutButtonPicture(u32 offset, int w, int h, bool pressed, const std::function<bool(int, int)>& mark, int markColour)
{
    PutPlanar(offset, w, h, [&](int x, int y) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
            return 0;
        }
        // Tested before the lower right edge, so the corners where the two meet take the upper
        // left colour.
        if (x == 1 || y == 1) {
            return pressed ? 8 : 15;
        }
        // A pressed button has no lower right edge; those pixels fall through to the face.
        if (!pressed && (x == w - 2 || y == h - 2)) {
            return 8;
        }
        const int s = pressed ? 1 : 0;
        // The mark moves one pixel right and down when pressed. On a 40 x 20 button its middle
        // goes from (20, 10) to (21, 11).
        return mark(x - w / 2 - s, y - h / 2 - s) ? markColour : 7;
    });
}

// Our own stand-ins for the interface pictures the data set provides: the frame buttons, an icon
// with its button frames, and four season tiles.
void LoadInterfacePictures()
{
    // Must come first, as every picture below is copied into this block.
    ASSERT_EQ(AllocMemoryBlock(&g_graphMem, GRAPH_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    const auto tick = [](int x, int y) {
        // Coordinates count from the button's middle, with y downwards. Integer division cuts
        // towards zero, so x = -1..1 all give y = 3, and x = 6 gives 0.
        return (y == -x / 2 + 3 && x >= -1 && x <= 6) || (y == x + 1 && x >= -5 && x <= -1);
    };
    const auto cross = [](int x, int y) { return (x == y || x == -y) && x >= -4 && x <= 4; };
    for (bool pressed : {false, true}) {
        PutButtonPicture(pressed ? FRAME_OK_DOWN_IMAGE : FRAME_OK_UP_IMAGE, 40, 20, pressed, tick, 2);
        PutButtonPicture(pressed ? FRAME_CANCEL_DOWN_IMAGE : FRAME_CANCEL_UP_IMAGE, 40, 20, pressed, cross, 4);
        PutButtonPicture(
            pressed ? ICON_FRAME_DOWN : ICON_FRAME_UP, 48, 24, pressed, [](int, int) { return false; }, 0);
    }
    PutPlanar(ICON_IMAGE, 32, 16, [](int x, int y) {
        if (x >= 4 && x <= 5) {
            return 6;  // the pole
        }
        // Diagonal stripes two pixels wide: (6, 2) gives 8 % 4 = 0 and colour 12, (8, 2) gives 2
        // and colour 14. Colour 0 around them is transparent in an icon.
        return x > 5 && x < 26 && y >= 2 && y < 10 ? ((x + y) % 4 < 2 ? 12 : 14) : 0;
    });
    for (int t = 0; t < SEASON_TILE_COUNT; ++t) {
        Bytes pixels(128 * 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 128; ++x) {
                pixels[static_cast<size_t>(y) * 128 + x] = (x + 2 * y) % 16 == 0 ? 1 : 0;
            }
        }
        const Bytes bits = EncodeMonoBitmap(pixels.data(), 128, 64);
        std::memcpy(g_graphMem.data + SEASON_TILE_OFFSET + SEASON_TILE_BYTES * t, bits.data(), bits.size());
    }
}

// A framed window holding one of every control.
class ControlSampler : public FramedWindow {
public:
    ControlSampler(i32 x, u32 style)
        : push(1, 16, 24, 80, 24, "OK"),
          pressedPush(2, 112, 24, 80, 24, "GO"),
          disabledPush(3, 16, 56, 80, 24, "NO"),
          patterned(4, 112, 56, 80, 24, "确定"_gbk),
          optionOn(5, 16, 88, 80, 24, "A"),
          optionOff(6, 112, 88, 80, 24, "B"),
          icon(7, 16, 124, 48, 24, ICON_FRAME_UP, ICON_FRAME_DOWN, ICON_IMAGE),
          iconPressed(8, 72, 124, 48, 24, ICON_FRAME_UP, ICON_FRAME_DOWN, ICON_IMAGE),
          iconDisabled(9, 128, 124, 48, 24, ICON_FRAME_UP, ICON_FRAME_DOWN, ICON_IMAGE)
    {
        // Has to run before cancelButton is used below, since it creates the frame's buttons.
        InitFramedWindow(this, x, 16, 208, 448, WINDOW_SCREEN_FLAGS,
                         style | FRAME_BUTTON_OK | FRAME_BUTTON_CANCEL | FRAME_DRAG_HANDLE);
        // States are set directly on the controls, so the picture needs no scripted input.
        pressedPush.flags |= BUTTON_PRESSED;
        disabledPush.enabled = 0;
        patterned.fillColour = 0x8887;
        patterned.labelColour = 15;
        optionOn.flags |= BUTTON_PRESSED;
        iconPressed.flags |= BUTTON_PRESSED;
        iconDisabled.enabled = 0;
        cancelButton->enabled = 0;
        vertical.SetViewRect(176, 160, 16, 200);
        // A vertical bar has its range, page and position in y, the horizontal one in x.
        vertical.maximum = {0, 100};
        vertical.page = {0, 20};
        vertical.position = {0, 30};
        vertical.up.pressed = 1;
        horizontal.SetViewRect(16, 160, 144, 16);
        horizontal.maximum = {50, 0};
        horizontal.page = {5, 0};
        // Close to the end of the range at 50, while the vertical bar stands at 30 of 100.
        horizontal.position = {45, 0};
        for (View* v :
             std::initializer_list<View*>{&push, &pressedPush, &disabledPush, &patterned, &optionOn, &optionOff, &icon,
                                          &iconPressed, &iconDisabled, &vertical, &horizontal}) {
            AddChildView(v);
        }
    }

    PushButton push, pressedPush, disabledPush, patterned;
    OptionButton optionOn, optionOff;
    IconButton icon, iconPressed, iconDisabled;
    VerticalScrollBar vertical;
    HorizontalScrollBar horizontal;
};

class FramedWindowGolden : public ToolkitTest {
protected:
    void SetUp() override
    {
        // The base class starts graphics and resets the toolkit, so it goes before anything that
        // draws or loads.
        ToolkitTest::SetUp();
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        ResetGameState();
        LoadStandardPalette();
        LoadInterfacePictures();
    }
    void TearDown() override
    {
        // The glyph source is global and would otherwise stay synthetic for later tests.
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        ToolkitTest::TearDown();
    }
};

TEST_F(FramedWindowGolden, EachFrameStyleWithItsButtonsGripAndScrollBars)
{
    const Rect screen{{0, 0}, {640, 480}};
    // Paints the empty screen first, so the areas no window covers are defined in the capture too.
    RepaintScreenArea(&screen);
    // Held by pointer, because open windows are linked by address and must not move when the
    // vector grows.
    std::vector<std::unique_ptr<ControlSampler>> windows;
    for (u32 style : {0u, 1u, 2u}) {
        // The windows stand side by side at x = 8, 216 and 424; the last ends at 632 on a 640 wide
        // screen.
        windows.push_back(std::make_unique<ControlSampler>(8 + 208 * static_cast<i32>(style), style));
        windows.back()->Open();
    }
    // Captured while all three are open; the loop below closes the last one opened first.
    EXPECT_TRUE(MatchesGolden(HeadlessHarness::CaptureScreen(), "toolkit_framed_window_styles"));
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        (*it)->Close();
    }
}

}  // namespace
