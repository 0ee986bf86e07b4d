/*
 * Checks the window list, the routing of mouse, key and tick events, and the repainting of what
 * windows hide or uncover. The event tests set the pointer and buttons by hand and call the
 * dispatch functions directly instead of running a modal loop; a mouse dispatch returns 1 when a
 * view took the press. Open windows hang in one global list from g_windowManager.front backwards,
 * which decides who is offered a press first, who covers whom and who is active. Recording windows
 * note events, paints and activation, and the drawing tests read pixels back from the surface.
 */
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/surface.h"
#include "support/toolkit_fixture.h"

namespace {

using ViewTest = ToolkitTest;

// The state stays until the next call, so every dispatch in between sees the buttons as held; no
// press or release edge is involved.
void HoldButtons(int x, int y, u32 buttons)
{
    headless::SetPointer(x, y);
    g_buttonState = buttons;
}

// A child view that takes every right press offered to it.
class RightTaker : public View {
public:
    using View::View;
    int HandleRightButton(InputEvent* event) override
    {
        ++rightPresses;
        event->id = id;
        return 1;
    }
    int rightPresses = 0;
};

TEST_F(ViewTest, OpenRaiseAndCloseKeepTheListAndSendActivationInOrder)
{
    std::vector<std::string> log;
    RecordingWindow a("a", &log), b("b", &log), c("c", &log);
    InitWindow(&a, 1, 0, 0, 0, 100, 100);
    InitWindow(&b, 2, 0, 10, 10, 100, 100);
    InitWindow(&c, 3, 0, 20, 20, 100, 100);
    a.Open();
    b.Open();
    c.Open();
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&c, &b, &a}));
    // A name with a plus is activation, with a minus the loss of it. The old front window is told
    // before the new one.
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+", "b-", "c+"}));
    EXPECT_EQ(c.flags & WINDOW_FRONT, WINDOW_FRONT);
    EXPECT_EQ(a.flags & WINDOW_FRONT, 0u);
    EXPECT_EQ(b.flags & WINDOW_FRONT, 0u);

    log.clear();
    RaiseWindow(&a);
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&a, &c, &b}));
    EXPECT_EQ(log, (std::vector<std::string>{"c-", "a+"}));

    log.clear();
    b.Close();  // not in front: no activation events
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&a, &c}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(b.flags & WINDOW_OPEN, 0u);

    c.Open();  // open already: raised, not linked twice
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&c, &a}));
    EXPECT_EQ(log, (std::vector<std::string>{"a-", "c+"}));

    log.clear();
    c.Close();
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&a}));
    EXPECT_EQ(log, (std::vector<std::string>{"c-", "a+"}));
    EXPECT_EQ(a.flags & WINDOW_FRONT, WINDOW_FRONT);
    a.Close();
    EXPECT_EQ(g_windowManager.front, nullptr);
}

TEST_F(ViewTest, StayOnTopWindowsKeepOrdinaryWindowsBehindThemWithoutActivating)
{
    std::vector<std::string> log;
    RecordingWindow s("s", &log), t("t", &log), n("n", &log), m("m", &log);
    InitWindow(&s, 1, WINDOW_STAY_ON_TOP, 0, 0, 50, 50);
    InitWindow(&t, 2, WINDOW_STAY_ON_TOP, 0, 0, 50, 50);
    InitWindow(&n, 3, 0, 0, 0, 50, 50);
    InitWindow(&m, 4, 0, 0, 0, 50, 50);
    s.Open();
    // n goes behind s although it opened later, and as it is not in front it gets no activation.
    n.Open();
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&s, &n}));
    EXPECT_EQ(log, (std::vector<std::string>{"s+"}));
    EXPECT_EQ(n.flags & WINDOW_FRONT, 0u);

    t.Open();
    m.Open();
    // Each group keeps its own order: t before s because it opened last, and m before n behind
    // both.
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&t, &s, &m, &n}));
    log.clear();
    // Raising takes n only to the head of the ordinary windows; t stays in front, so no activation
    // changes hands.
    RaiseWindow(&n);
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&t, &s, &n, &m}));
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewTest, PressOnTheBodyIsTakenByTheWindowWithItsOwnId)
{
    RecordingWindow w("w");
    InitWindow(&w, 0, 0, 100, 50, 200, 100);
    View child(0x1005, 10, 10, 20, 20);  // constructors of controls keep 12 bits; a view keeps all
    w.AddChildView(&child);
    w.Open();
    // Window ids carry 0xF000 on top of the number given to InitWindow, so 0 becomes 0xF000. The
    // child spans screen x 110 to 129 and y 60 to 79, and the position reported for it still
    // counts from the window's corner: 129 - 100 = 29.
    struct Case {
        Point pointer;
        u32 id;
        Point relative;
    } cases[] = {
        {{150, 100}, 0xF000, {50, 50}},  // the body: the window's id
        {{129, 79}, 0x1005, {29, 29}},  // the child's last pixel
        {{130, 80}, 0xF000, {30, 30}},  // just beyond it
    };
    for (const Case& c : cases) {
        HoldButtons(c.pointer.x, c.pointer.y, BUTTON_LEFT);
        InputEvent e{};
        EXPECT_EQ(DispatchMouseEvent(&e), 1);
        ASSERT_FALSE(w.Of(EVENT_LEFT_BUTTON).empty());
        EXPECT_EQ(w.Of(EVENT_LEFT_BUTTON).back(), (EventRecord{EVENT_LEFT_BUTTON, c.id, c.relative.x, c.relative.y}));
    }
    w.RemoveChildView(&child);
}

TEST_F(ViewTest, PressOutsideEveryWindowIsOfferedAgainWhileHeldAndThePollGoesOn)
{
    RecordingWindow w("w");
    InitWindow(&w, 1, 0, 0, 0, 50, 50);
    w.Open();
    HoldButtons(300, 300, BUTTON_LEFT);
    InputEvent e{};
    EXPECT_EQ(DispatchMouseEvent(&e), 0);
    EXPECT_EQ(e.id, NO_EVENT_ID);
    EXPECT_EQ(DispatchMouseEvent(&e), 0);  // held state, not an edge: offered again
    headless::Key('k');
    // An untaken press does not end the poll. The key leaves the queue without a taker, and the
    // tick event is what finally returns 1.
    EXPECT_EQ(PollInputOnce(&e), 1);  // ... and the poll went on to the key queue and the tick
    EXPECT_EQ(g_keyQueue.count, 0);
    EXPECT_EQ(e.type, EVENT_TICK);
    EXPECT_TRUE(w.Of(EVENT_LEFT_BUTTON).empty());
    HoldButtons(20, 20, BUTTON_LEFT);
    EXPECT_EQ(DispatchMouseEvent(&e), 1);
    EXPECT_EQ(w.Of(EVENT_LEFT_BUTTON).size(), 1u);
}

TEST_F(ViewTest, ModalWindowStopsMouseAndKeysButNotTicks)
{
    RecordingWindow back("back"), modal("modal");
    InitWindow(&back, 1, 0, 0, 0, 200, 200);
    InitWindow(&modal, 2, WINDOW_MODAL, 300, 300, 50, 50);
    back.Open();
    modal.Open();
    HoldButtons(10, 10, BUTTON_LEFT | BUTTON_RIGHT);
    InputEvent e{};
    // The pointer is over back, but the modal window in front of it ends the search for both
    // buttons.
    EXPECT_EQ(DispatchMouseEvent(&e), 0);
    headless::Key('k');
    EXPECT_EQ(DispatchKeyEvent(&e), 0);
    EXPECT_TRUE(back.Of(EVENT_LEFT_BUTTON).empty());
    EXPECT_TRUE(back.Of(EVENT_RIGHT_BUTTON).empty());
    EXPECT_TRUE(back.Of(EVENT_KEY).empty());

    EXPECT_EQ(DispatchTickEvent(&e), 1);
    EXPECT_EQ(DispatchTickEvent(&e), 0);  // at most one tick event per tick
    EXPECT_EQ(back.ticks, 1);
    EXPECT_EQ(modal.ticks, 1);
    // A tick is 50 ms, so this makes exactly one more due.
    headless::Advance(50);
    EXPECT_EQ(DispatchTickEvent(&e), 1);
    EXPECT_EQ(back.ticks, 2);
}

TEST_F(ViewTest, RightPressOnABareBodyPassesBehindUnlessTheWindowIsModal)
{
    RecordingWindow back("back"), front("front");
    InitWindow(&back, 1, 0, 0, 0, 200, 200);
    InitWindow(&front, 2, 0, 0, 0, 100, 100);
    RightTaker taker(7, 150, 150, 10, 10);
    back.AddChildView(&taker);
    back.Open();
    front.Open();
    // The taker sits at (150, 150), far from the pointer: a right press is offered to a window's
    // children wherever it falls.
    HoldButtons(20, 20, BUTTON_RIGHT);
    InputEvent e{};
    EXPECT_EQ(DispatchMouseEvent(&e), 1);
    EXPECT_TRUE(front.Of(EVENT_RIGHT_BUTTON).empty());
    ASSERT_EQ(back.Of(EVENT_RIGHT_BUTTON).size(), 1u);
    EXPECT_EQ(back.Of(EVENT_RIGHT_BUTTON)[0].id, 7u);

    front.flags |= WINDOW_MODAL;
    EXPECT_EQ(DispatchMouseEvent(&e), 0);
    EXPECT_EQ(taker.rightPresses, 1);
    back.RemoveChildView(&taker);
}

TEST_F(ViewTest, WithBothButtonsHeldTheRightIsOfferedOnlyWhenTheLeftWasNotTaken)
{
    RecordingWindow w("w");
    InitWindow(&w, 1, 0, 0, 0, 100, 100);
    RightTaker taker(7, 0, 0, 10, 10);
    w.AddChildView(&taker);
    w.Open();
    InputEvent e{};
    HoldButtons(50, 50, BUTTON_LEFT | BUTTON_RIGHT);
    EXPECT_EQ(DispatchMouseEvent(&e), 1);
    EXPECT_EQ(e.type, EVENT_LEFT_BUTTON);
    EXPECT_EQ(taker.rightPresses, 0);
    HoldButtons(300, 300, BUTTON_LEFT | BUTTON_RIGHT);  // outside: the left press is not taken
    // The taker gets the right press even with the pointer outside its window.
    EXPECT_EQ(DispatchMouseEvent(&e), 1);
    EXPECT_EQ(e.type, EVENT_RIGHT_BUTTON);
    EXPECT_EQ(taker.rightPresses, 1);
    w.RemoveChildView(&taker);
}

TEST_F(ViewTest, AreaCoveredInFrontTrimsWholeEdgeStripsOnly)
{
    // Areas are given by their corners, both included, so (10, 10) to (19, 19) is 10 x 10 pixels,
    // while windows are position and size. A window can cut the area down only where it covers a
    // full edge: in the left strip case the first covers x 10 to 14 at full height and the second
    // the remaining 15 to 19. With two corners nothing can be cut, and the middle hole leaves x 12
    // to 17.
    struct Case {
        const char* what;
        std::vector<Rect> windows;  // back to front
        CornerRect area;
        int covered;
    } cases[] = {
        {"all-zero area", {}, {{0, 0}, {0, 0}}, 1},
        {"no window", {}, {{10, 10}, {19, 19}}, 0},
        {"inside one window", {{{0, 0}, {100, 100}}}, {{10, 10}, {19, 19}}, 1},
        {"left strip then the rest", {{{0, 0}, {15, 30}}, {{15, 0}, {30, 30}}}, {{10, 10}, {19, 19}}, 1},
        {"top strip then the rest", {{{0, 0}, {30, 12}}, {{0, 12}, {30, 30}}}, {{10, 10}, {19, 19}}, 1},
        {"bottom strip then the rest", {{{0, 15}, {30, 30}}, {{0, 0}, {30, 15}}}, {{10, 10}, {19, 19}}, 1},
        {"right strip then the rest", {{{15, 0}, {30, 30}}, {{0, 0}, {15, 30}}}, {{10, 10}, {19, 19}}, 1},
        {"two corners, no full edge", {{{0, 0}, {15, 15}}, {{15, 15}, {30, 30}}}, {{10, 10}, {19, 19}}, 0},
        {"middle hole", {{{0, 0}, {12, 30}}, {{18, 0}, {12, 30}}}, {{10, 10}, {19, 19}}, 0},
    };
    for (const Case& c : cases) {
        // The window list holds pointers, so the windows are allocated singly and stay put while
        // the vector grows.
        std::vector<std::unique_ptr<Window>> windows;
        for (const Rect& r : c.windows) {
            windows.push_back(std::make_unique<Window>());
            InitWindow(windows.back().get(), 1, 0, r.pos.x, r.pos.y, r.size.x, r.size.y);
            windows.back()->Open();
        }
        EXPECT_EQ(IsAreaCoveredInFront(nullptr, &c.area), c.covered) << c.what;
        if (!windows.empty()) {
            // Only the windows in front of the given one count.
            EXPECT_EQ(IsAreaCoveredInFront(windows.back().get(), &c.area), c.area == CornerRect{} ? 1 : 0) << c.what;
        }
        // The list is emptied in one go and the flags are cleared to match, so no window is
        // destroyed while still marked open.
        ResetWindowManager();
        for (auto& w : windows) {
            w->flags = 0;
        }
    }
}

TEST_F(ViewTest, RepaintRedrawsOnlyWindowsNotHiddenInFront)
{
    RecordingWindow a("a"), b("b"), c("c");
    InitWindow(&a, 1, 0, 0, 0, 100, 100);
    InitWindow(&b, 2, 0, 0, 0, 100, 100);
    InitWindow(&c, 3, 0, 200, 0, 50, 50);
    a.Open();
    b.Open();
    c.Open();
    a.paints = b.paints = c.paints = 0;
    const Rect area{{10, 10}, {20, 20}};
    RepaintScreenArea(&area);
    EXPECT_EQ(a.paints, 0);  // hidden by b
    EXPECT_EQ(b.paints, 1);
    EXPECT_EQ(c.paints, 0);  // outside the area
    EXPECT_FALSE(b.clip.has_value());
}

TEST_F(ViewTest, ClosingAWindowThatDestroysOnCloseFreesIt)
{
    // The counter is static because a local class cannot use its function's automatic variables.
    static int destroyed = 0;
    struct Doomed : Window {
        ~Doomed() override { ++destroyed; }
    };
    auto* w = new Doomed;
    InitWindow(w, 1, WINDOW_DESTROY_ON_CLOSE, 0, 0, 10, 10);
    w->Open();
    // w is gone once this returns, so only the counter and the list are looked at.
    EXPECT_EQ(w->Close(), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(g_windowManager.front, nullptr);
}

TEST_F(ViewTest, DestroyingAWindowUnlinksItsChildrenAndItself)
{
    View child(1, 0, 0, 5, 5);
    RecordingWindow behind("behind");
    InitWindow(&behind, 2, 0, 0, 0, 10, 10);
    behind.Open();
    {
        RecordingWindow w("w");
        InitWindow(&w, 1, 0, 0, 0, 10, 10);
        w.AddChildView(&child);
        // w is still open and has a child when its block ends; its destructor has to clear the
        // child's links and leave the window list, or both would point at dead memory.
        w.Open();
    }
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(child.next, nullptr);
    EXPECT_EQ(WindowOrder(), (std::vector<Window*>{&behind}));
    {
        // A child destroyed first leaves its window's list as well.
        RecordingWindow w("w");
        InitWindow(&w, 1, 0, 0, 0, 10, 10);
        auto* heapChild = new View(3, 0, 0, 1, 1);
        w.AddChildView(heapChild);
        // Destroy with this flag also frees the child, so only the window's ends of the list can
        // be checked.
        heapChild->Destroy(DESTROY_FREE);
        EXPECT_EQ(w.firstChild, nullptr);
        EXPECT_EQ(w.lastChild, nullptr);
    }
}

TEST_F(ViewTest, ChildWindowTakesItsPositionRelativeToItsParent)
{
    RecordingWindow parent("parent");
    RecordingWindow inner("inner");
    InitWindow(&parent, 1, 0, 100, 40, 200, 200);
    InitWindow(&inner, 2, 0, 30, 20, 50, 50);
    parent.AddChildView(&inner);
    EXPECT_EQ(inner.rect, (Rect{{30, 20}, {50, 50}}));
    // The screen position is the sum (100, 40) + (30, 20) = (130, 60); rect itself stays relative.
    EXPECT_EQ(inner.GetScreenRect(), (Rect{{130, 60}, {50, 50}}));
    parent.Open();
    HoldButtons(135, 65, BUTTON_LEFT);
    InputEvent e{};
    EXPECT_EQ(DispatchMouseEvent(&e), 1);
    ASSERT_EQ(inner.Of(EVENT_LEFT_BUTTON).size(), 1u);
    // Unlike a plain child, a child window gets positions from its own corner: 135 - 130 = 5, and
    // its id 2 shows as 0xF002.
    EXPECT_EQ(inner.Of(EVENT_LEFT_BUTTON)[0], (EventRecord{EVENT_LEFT_BUTTON, 0xF002, 5, 5}));
    // A moved parent carries the child along even before it is redrawn.
    parent.screenPosition = {0, 0};
    EXPECT_EQ(inner.GetScreenRect(), (Rect{{30, 20}, {50, 50}}));
    parent.RemoveChildView(&inner);
}

TEST_F(ViewTest, DrawingStateIsGivenBackAfterEveryOperation)
{
    RecordingWindow w("w");
    InitWindow(&w, 1, 0, 100, 50, 200, 100);
    const DrawingState before = SaveDrawingState();
    // The window's corner is the origin while the handler runs; the comparison at the end shows
    // that this does not outlast the call.
    w.onEvent = [](InputEvent*) { EXPECT_EQ(g_viewOrigin, (Point{100, 50})); };
    w.Open();
    InputEvent e{EVENT_KEY, 'a', 0, 0, 0};
    w.SendEventToView(&e);
    const DrawingState after = SaveDrawingState();
    EXPECT_EQ(after.drawOffset, before.drawOffset);
    EXPECT_EQ(after.clip, before.clip);
    EXPECT_EQ(after.viewOrigin, before.viewOrigin);
    EXPECT_EQ(g_drawNesting, 0u);
}

// A plain window that fills itself with one colour.
class FillWindow : public RecordingWindow {
public:
    FillWindow(int fillColour, u32 flags, i32 x, i32 y, i32 w, i32 h) : RecordingWindow("fill"), colour(fillColour)
    {
        InitWindow(this, 1, flags, x, y, w, h);
    }
    void Paint() override
    {
        RecordingWindow::Paint();
        SetDrawStyle(0, colour, 0);
        DrawBox(0, 0, rect.size.x - 1, rect.size.y - 1, 0);
    }
    int colour;
};

// Pixel values of the 16-colour plane mode.
u8 Pixel(int x, int y) { return *GetRowAddress(x, y); }
// Colour c is stored as 16 + c, so black, colour 0, is 16.
constexpr u8 BLACK = 16;
u8 Colour(int c) { return static_cast<u8>(16 + c); }

TEST_F(ViewTest, ClosingRepaintsBlackBehindAndRedrawsWhatItUncovers)
{
    ClearCurrentSurface();
    FillWindow back(2, 0, 0, 0, 100, 100);
    FillWindow front(4, 0, 50, 50, 100, 100);
    back.Open();
    front.Open();
    // (75, 75) lies in both windows and (120, 120) only in front, which spans 50 to 149.
    EXPECT_EQ(Pixel(75, 75), Colour(4));
    front.Close();
    EXPECT_EQ(Pixel(75, 75), Colour(2));  // the window behind, redrawn
    EXPECT_EQ(Pixel(120, 120), BLACK);  // nothing behind: black
    EXPECT_EQ(Pixel(10, 10), Colour(2));

    FillWindow quiet(5, WINDOW_NO_REPAINT_ON_CLOSE, 50, 50, 100, 100);
    quiet.Open();
    quiet.Close();
    EXPECT_EQ(Pixel(120, 120), Colour(5));  // left as it was
    back.Close();
}

TEST_F(ViewTest, AWindowOpenedBehindAStayOnTopWindowIsDrawnOnlyWhereVisible)
{
    ClearCurrentSurface();
    FillWindow top(3, WINDOW_STAY_ON_TOP, 0, 0, 100, 100);
    FillWindow under(6, 0, 50, 50, 100, 100);
    top.Open();
    under.Open();
    EXPECT_EQ(Pixel(75, 75), Colour(3));
    EXPECT_EQ(Pixel(120, 120), Colour(6));
    top.Close();
    // This pixel of under was hidden when it opened, so closing top has to redraw it.
    EXPECT_EQ(Pixel(75, 75), Colour(6));
    under.Close();
}

}  // namespace
