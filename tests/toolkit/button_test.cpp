/*
 * Checks buttons, frame buttons and the resize grip through scripted mouse input, and the drawing
 * helpers directly on planar pictures. In the window tests the presses, moves and releases are
 * queued first, and RunModalLoop then plays them and returns the result. A script that leads to no
 * result has to set g_modalDone itself, or the loop would not end. The ButtonGeometry tests need
 * no fixture, since they work on plain values and byte buffers.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/toolkit_fixture.h"

namespace {

using ButtonTest = ToolkitTest;

// Colour of pixel x of row r of a planar picture with `groups` groups a row.
int PlanarColour(const u8* picture, int groups, int x, int r)
{
    // Each group holds 8 pixels in 4 bytes, one byte a plane, with the leftmost pixel in the top
    // bit. With 2 groups a row, pixel 11 of row 0 is in the group at byte 4, bit 7 - 3 = 4.
    const u8* g = picture + (r * groups + x / 8) * 4;
    const int bit = 7 - x % 8;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        // Plane 0 gives the lowest bit of the colour, so bits in planes 0 and 2 make 1 + 4 = 5.
        colour |= ((g[plane] >> bit) & 1) << plane;
    }
    return colour;
}

// A push button that logs every state it is drawn in.
class LoggingButton : public PushButton {
public:
    using PushButton::PushButton;
    void DrawState(u32 pressed) override
    {
        drawn.push_back(pressed);
        PushButton::DrawState(pressed);
    }
    // One entry a draw, in order: 1 for pressed, 0 for raised.
    std::vector<u32> drawn;
};

// A dialog that ends its loop with the id of the first control that reports a press, or
// NO_EVENT_ID when a script step sets the done flag.
class ControlDialog : public RecordingPopup {
public:
    ControlDialog(i32 x, i32 y, u32 flags = WINDOW_DIALOG_FLAGS) : RecordingPopup("dialog")
    {
        InitPopupWindow(this, 0, flags, x, y, 300, 100);
        // A press on bare dialog arrives with the dialog's own id and must not count as a result.
        // Recording calls this before the base class handles the event.
        onEvent = [this](InputEvent* e) {
            if (e->type == EVENT_LEFT_BUTTON && e->id != id && e->id != NO_EVENT_ID) {
                g_modalResult = e->id;
            }
        };
    }
    Point At(const View& control, i32 dx = 2, i32 dy = 2) const
    {
        // A control's rect is relative to its window. The screen position is read at the call, so
        // the dialog must be in place first.
        return {screenPosition.x + control.rect.pos.x + dx, screenPosition.y + control.rect.pos.y + dy};
    }
};

// Ends the running loop once the script has run out.
void ThenEndTheLoop()
{
    // The idle polls let the loop deal with the last release before the flag stops it.
    headless::IdlePolls(2);
    headless::Do([] { g_modalDone = 1; });
}

TEST_F(ButtonTest, PressThatLeavesAndComesBackCountsAndOneReleasedOutsideDoesNot)
{
    ControlDialog d(100, 100);
    LoggingButton b(3, 10, 10, 60, 20, "OK");
    d.AddChildView(&b);
    d.Open();
    // Opening draws the button too; only the draws caused by the mouse are of interest.
    b.drawn.clear();
    const Point in = d.At(b);
    headless::IdlePolls(1);
    headless::Press(in.x, in.y);
    headless::IdlePolls(2);
    headless::MoveTo(in.x + 100, in.y + 40);  // off the button, still on the dialog
    headless::IdlePolls(2);
    headless::MoveTo(in.x + 3, in.y + 3);
    headless::IdlePolls(2);
    headless::Release(in.x + 3, in.y + 3);
    EXPECT_EQ(RunModalLoop(), 3u);
    // Down on the press, up on leaving, down on coming back and up on the release.
    EXPECT_EQ(b.drawn, (std::vector<u32>{1, 0, 1, 0}));
    EXPECT_EQ(b.flags & BUTTON_PRESSED, 0u);

    b.drawn.clear();
    headless::IdlePolls(1);
    headless::Press(in.x, in.y);
    headless::IdlePolls(2);
    headless::MoveTo(in.x + 100, in.y + 40);
    headless::IdlePolls(2);
    headless::Release(in.x + 100, in.y + 40);
    ThenEndTheLoop();
    // The press was given up outside, so no id was reported and only the script's done flag ended
    // the loop.
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    EXPECT_EQ(b.drawn, (std::vector<u32>{1, 0}));  // drawn raised again
    d.Close();
    d.RemoveChildView(&b);
}

TEST_F(ButtonTest, DisabledHiddenOrCoveredButtonsPassThePressToTheirWindow)
{
    ControlDialog d(300, 200, WINDOW_NO_RAISE);
    PushButton b(3, 10, 10, 40, 20, "OK");
    d.AddChildView(&b);
    d.Open();
    // A window in front that overlaps the button's rect taken relative to the dialog, but not
    // the button on the screen.
    RecordingWindow decoy("decoy");
    // The decoy spans 0..59 by 0..39, which contains the button's relative rect of 10..49 by
    // 10..29. A cover test that forgot to add the dialog's position would wrongly refuse the
    // press.
    InitWindow(&decoy, 9, 0, 0, 0, 60, 40);
    decoy.Open();
    RecordingWindow cover("cover");
    // The cover is opened only for its own case, and closed again at the end of each round.
    InitWindow(&cover, 8, 0, 300, 200, 25, 25);

    struct Case {
        const char* what;
        u32 enabled;
        u32 flags;
        bool covered;
        u32 result;
    } cases[] = {
        {"pressable", 1, BUTTON_VISIBLE, false, 3},
        {"disabled", 0, BUTTON_VISIBLE, false, NO_EVENT_ID},
        {"hidden", 1, 0, false, NO_EVENT_ID},
        {"covered on the screen", 1, BUTTON_VISIBLE, true, NO_EVENT_ID},
    };
    for (const Case& c : cases) {
        b.enabled = c.enabled;
        b.flags = c.flags;
        if (c.covered) {
            cover.Open();
        }
        d.events.clear();
        // The point itself is free: it lies 30 pixels into the button, past the cover's 25 pixel
        // width. The press is refused because part of the button is covered.
        const Point p = d.At(b, 30, 10);  // right of the cover
        headless::IdlePolls(1);
        ScriptHeldClick(p.x, p.y);
        // Only the cases without a result need the done flag. In the pressable case the steps
        // would be left over and end the next loop early.
        if (c.result == NO_EVENT_ID) {
            ThenEndTheLoop();
        }
        EXPECT_EQ(RunModalLoop(), c.result) << c.what;
        if (c.result == NO_EVENT_ID) {
            // ASSERT, because the next line reads element 0.
            ASSERT_FALSE(d.Of(EVENT_LEFT_BUTTON).empty()) << c.what;
            EXPECT_EQ(d.Of(EVENT_LEFT_BUTTON)[0].id, d.id) << c.what;
        }
        cover.Close();
    }
    decoy.Close();
    d.Close();
    d.RemoveChildView(&b);
}

TEST_F(ButtonTest, OptionGroupLatchesOneAndIgnoresPressesOnTheChosenOne)
{
    ControlDialog d(100, 100);
    OptionButton options[3] = {{1, 10, 10, 60, 20, "A"}, {2, 80, 10, 60, 20, "B"}, {3, 150, 10, 60, 20, "C"}};
    for (OptionButton& o : options) {
        d.AddChildView(&o);
    }
    // The owner switches the others off when one latches on.
    d.onEvent = [&](InputEvent* e) {
        if (e->type == EVENT_LEFT_BUTTON && e->id >= 1 && e->id <= 3) {
            for (OptionButton& o : options) {
                if (o.id != e->id && (o.flags & BUTTON_PRESSED) != 0) {
                    // Clearing the flag changes nothing on the screen, so the option is drawn
                    // again.
                    o.flags &= ~BUTTON_PRESSED;
                    o.Draw();
                }
            }
            g_modalResult = e->id;
        }
    };
    d.Open();
    const auto click = [&](const OptionButton& o) {
        headless::IdlePolls(1);
        const Point p = d.At(o);
        ScriptHeldClick(p.x, p.y);
    };
    click(options[1]);
    EXPECT_EQ(RunModalLoop(), 2u);
    // Unlike a push button, an option keeps its pressed flag after the release.
    EXPECT_EQ(options[1].flags & BUTTON_PRESSED, BUTTON_PRESSED);

    click(options[1]);  // already on: ignored, the dialog sees its own id
    ThenEndTheLoop();
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    EXPECT_EQ(options[1].flags & BUTTON_PRESSED, BUTTON_PRESSED);

    click(options[2]);
    EXPECT_EQ(RunModalLoop(), 3u);
    // Switched off by the owner's handler above, not by the click itself.
    EXPECT_EQ(options[1].flags & BUTTON_PRESSED, 0u);
    EXPECT_EQ(options[2].flags & BUTTON_PRESSED, BUTTON_PRESSED);

    // Released outside, an option stays off.
    headless::IdlePolls(1);
    const Point p = d.At(options[0]);
    headless::Press(p.x, p.y);
    headless::IdlePolls(2);
    // From (12, 12) in the dialog this goes to (212, 62), right of the last option, which ends at
    // 210, and below the whole row.
    headless::Release(p.x + 200, p.y + 50);
    ThenEndTheLoop();
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    EXPECT_EQ(options[0].flags & BUTTON_PRESSED, 0u);
    d.Close();
}

TEST_F(ButtonTest, BothFrameButtonsEndTheLoopWithNoResult)
{
    for (u32 id : {FRAME_OK_ID, FRAME_CANCEL_ID}) {
        FramedWindow w;
        InitFramedWindow(&w, 100, 100, 240, 120, WINDOW_DIALOG_FLAGS, 1 | FRAME_BUTTON_OK | FRAME_BUTTON_CANCEL);
        ASSERT_NE(w.okButton, nullptr);
        ASSERT_NE(w.cancelButton, nullptr);
        // Places are measured from the right and bottom edges: for a 240 x 120 window, OK is at
        // (120, 88) and Cancel at (184, 88).
        EXPECT_EQ(w.okButton->rect, (Rect{{240 - 120, 120 - 32}, {40, 20}}));
        EXPECT_EQ(w.cancelButton->rect, (Rect{{240 - 56, 120 - 32}, {40, 20}}));
        w.Open();
        const BitmapButton* b = id == FRAME_OK_ID ? w.okButton : w.cancelButton;
        headless::IdlePolls(1);
        ScriptHeldClick(w.screenPosition.x + b->rect.pos.x + 5, w.screenPosition.y + b->rect.pos.y + 5);
        EXPECT_EQ(RunModalLoop(), NO_EVENT_ID) << id;
        // Both buttons give the same result, so the done flag is what shows that the loop was
        // ended by the press.
        EXPECT_EQ(g_modalDone, 1u) << id;
        w.Close();
    }
}

TEST_F(ButtonTest, TheGripChangesNothingUntilItsRangeIsWidened)
{
    struct Sized : FramedWindow {
        void HandleEvent(InputEvent* e) override
        {
            if (e->type == EVENT_LEFT_BUTTON && e->id == DRAG_HANDLE_ID) {
                // The event comes before the resize, so a handler that needs the new size must
                // take it from lastSize.
                seenSize = rect.size;  // still the old size
                grips.push_back(dragHandle->lastSize);
                // No control gives a result here, so the handler ends the loop itself.
                g_modalDone = 1;
            }
        }
        void Paint() override { ++paints; }
        Point seenSize{};
        std::vector<Point> grips;
        int paints = 0;
    } w;
    InitFramedWindow(&w, 96, 96, 200, 120, WINDOW_DIALOG_FLAGS, FRAME_DRAG_HANDLE);
    ASSERT_NE(w.dragHandle, nullptr);
    // Both limits start at the window's own size, which leaves a drag no room.
    EXPECT_EQ(w.dragHandle->minSize, (Point{200, 120}));
    EXPECT_EQ(w.dragHandle->maxSize, (Point{200, 120}));
    w.Open();
    // Ten pixels inside the bottom right corner, at (286, 206).
    const Point grip{96 + 200 - 10, 96 + 120 - 10};
    const auto drag = [&](Point by) {
        headless::IdlePolls(1);
        headless::Press(grip.x, grip.y);
        headless::IdlePolls(2);
        headless::MoveTo(grip.x + by.x, grip.y + by.y);
        headless::IdlePolls(2);
        headless::Release(grip.x + by.x, grip.y + by.y);
        RunModalLoop();
    };
    // Drops the paints from opening the window.
    w.paints = 0;
    drag({43, 21});
    // The drag asks for 243 x 141 and is held to 200 x 120. The event is still sent, but nothing
    // is resized or painted.
    EXPECT_EQ(w.grips, (std::vector<Point>{{200, 120}}));
    EXPECT_EQ(w.rect.size, (Point{200, 120}));
    EXPECT_EQ(w.paints, 0);

    w.SetDragHandleMaxSize(400, 300);
    drag({43, 21});  // each dimension to the nearest multiple of 8
    // 243 x 141 becomes 240 x 144: the width rounds down and the height up.
    EXPECT_EQ(w.grips.back(), (Point{240, 144}));
    EXPECT_EQ(w.seenSize, (Point{200, 120}));
    EXPECT_EQ(w.rect.size, (Point{240, 144}));
    EXPECT_EQ(w.paints, 1);
    w.Close();
}

TEST(ButtonGeometry, ClampWindowPositionRoundsToTheGridThenClamps)
{
    struct Case {
        Point in;
        Point out;
    } cases[] = {
        {{13, 100}, {16, 104}}, {{598, 0}, {600, 0}}, {{603, 3}, {600, 0}}, {{-20, 401}, {0, 400}}, {{11, 12}, {8, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampWindowPosition(c.in.x, c.in.y, 0, 0, 600, 400), c.out) << c.in.x << "," << c.in.y;
    }
}

TEST(ButtonGeometry, ColourWordsSelectColoursAndCheckerboardPatterns)
{
    // The low byte is the normal colour and the high byte the pressed one.
    EXPECT_EQ(SelectColourByte(0x8887, 0), 0x87u);
    EXPECT_EQ(SelectColourByte(0x8887, 1), 0x88u);
    EXPECT_EQ(SelectColourByte(0x000E, 1), 0x0Eu);  // no pressed colour: the normal one
    struct Case {
        int pattern;
        int first, second;
    } cases[] = {{7, 9, 12}, {8, 10, 11}, {0, 10, 9}, {4, 14, 11}};
    for (const Case& c : cases) {
        const u8* tile = g_buttonPatterns[c.pattern].data();
        EXPECT_EQ(PlanarColour(tile, 1, 0, 0), c.first) << c.pattern;
        EXPECT_EQ(PlanarColour(tile, 1, 1, 0), c.second) << c.pattern;
        EXPECT_EQ(PlanarColour(tile, 1, 0, 1), c.second) << c.pattern;
        // Pixels whose x + row is even share the first colour: 7 + 1 = 8, the same as (0, 0).
        EXPECT_EQ(PlanarColour(tile, 1, 7, 1), c.first) << c.pattern;
    }
}

TEST(ButtonGeometry, DisabledLookTurnsACheckerboardToColourEight)
{
    std::vector<u8> picture(PlanarImageBytes(16, 2), 0xFF);  // all colour 15
    ApplyDisabledLook(picture.data(), 16, 2, 12);  // keep pixels 12..15 as they are
    EXPECT_EQ(PlanarColour(picture.data(), 2, 0, 0), 15);
    // Pixels with an odd x + row turn to colour 8, the even ones stay.
    EXPECT_EQ(PlanarColour(picture.data(), 2, 1, 0), 8);
    EXPECT_EQ(PlanarColour(picture.data(), 2, 0, 1), 8);
    EXPECT_EQ(PlanarColour(picture.data(), 2, 1, 1), 15);
    EXPECT_EQ(PlanarColour(picture.data(), 2, 11, 0), 8);
    EXPECT_EQ(PlanarColour(picture.data(), 2, 13, 0), 15);  // beyond the kept width
    // Colour 8 has no bit in plane 0. Pixels 9 and 11 lose theirs and 12..15 keep it, which gives
    // 1010 1111.
    EXPECT_EQ(picture[4], 0xAF);  // second group of row 0, plane 0
}

TEST(ButtonGeometry, IconsAreLaidInWithTheirSubByteShiftAndColourZeroTransparent)
{
    // A 32 x 16 icon: colour 5 at (0, 0), colour 9 at (31, 15), the rest transparent.
    std::vector<u8> icon(PlanarImageBytes(ICON_WIDTH, ICON_HEIGHT), 0);
    icon[0] = 0x80;  // plane 0 of pixel 0
    icon[2] = 0x80;  // plane 2
    // Row 15, group 3, 4 bytes a group: byte 252. Bit 0 there is pixel 31, and planes 0 and 3 make
    // 1 + 8 = 9.
    const size_t last = (15 * 4 + 3) * 4;
    icon[last + 0] = 0x01;
    icon[last + 3] = 0x01;
    // Shifts of 4, 0 and 5 bits within a byte. Even at 13 the icon ends at pixel 44 of 48.
    for (int left : {4, 8, 13}) {
        std::vector<u8> picture(PlanarImageBytes(48, 20), 0);
        // Starts at byte 1 of each group, which is plane 1 and so colour 2.
        for (size_t i = 1; i < picture.size(); i += 4) {
            picture[i] = 0xFF;  // colour 2 everywhere
        }
        LayIconIntoPicture(picture.data(), 48, 20, icon.data(), left, 2);
        EXPECT_EQ(PlanarColour(picture.data(), 6, left, 2), 5) << left;
        // The icon's last row, 15, lands on row 2 + 15 = 17.
        EXPECT_EQ(PlanarColour(picture.data(), 6, left + 31, 17), 9) << left;
        EXPECT_EQ(PlanarColour(picture.data(), 6, left + 1, 2), 2) << left;  // transparent
        EXPECT_EQ(PlanarColour(picture.data(), 6, left - 1, 2), 2) << left;
        EXPECT_EQ(PlanarColour(picture.data(), 6, left, 1), 2) << left;
    }
}

}  // namespace
