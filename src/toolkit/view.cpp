/*
 * Keeps the open windows in a list from front to back, draws them in the right order and hands
 * mouse, key and tick input to them. A poll reads the input, goes through the list from the front,
 * lets a window and its children take the event, then passes the result to that window's
 * HandleEvent. Event points and drawing are relative to the current window, whose screen origin is
 * in g_viewOrigin; code that switches windows must therefore save and restore the drawing state.
 * Opening, closing and raising relink the list, send the activation events and repaint what was
 * uncovered.
 */
#include "toolkit/view.h"

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/surface.h"

Mouse g_mouse;
// Depth of open BeginDraw sections; the mouse pointer is hidden while it is above 0.
u32 g_drawNesting = 0;
// Screen position of the window whose coordinates are current. It must change together with the
// draw offset, or pointer and drawing would disagree.
Point g_viewOrigin{};
WindowManager g_windowManager;

namespace {

// The pointer as the last read left it: key and tick events carry it without pumping again.
Point s_lastPointer{};

struct MouseState {
    i32 x, y;
    u32 left, right;
};

// All pointer reads in the code below go through here, which keeps s_lastPointer up to date for
// key and tick events. The point is in screen coordinates.
MouseState ReadPointer()
{
    int x = 0;
    int y = 0;
    const u32 buttons = ReadMouseState(&x, &y);
    s_lastPointer = {x, y};
    return {x, y, (buttons & BUTTON_LEFT) != 0 ? 1u : 0u, (buttons & BUTTON_RIGHT) != 0 ? 1u : 0u};
}

// Walks to the end of the list, since only its front is stored; null when no window is open.
Window* BackmostWindow()
{
    Window* window = g_windowManager.front;
    while (window != nullptr && window->next != nullptr) {
        window = static_cast<Window*>(window->next);
    }
    return window;
}

Window* NextWindow(const Window* window) { return static_cast<Window*>(window->next); }
Window* PreviousWindow(const Window* window) { return static_cast<Window*>(window->previous); }

// Leaves the list alone when the window is not in it. The WINDOW_FRONT flag and the activation
// events are left to the callers.
void UnlinkFromManager(Window* window)
{
    if (window->previous != nullptr) {
        window->previous->next = window->next;
    } else if (g_windowManager.front == window) {
        g_windowManager.front = NextWindow(window);
    }
    if (window->next != nullptr) {
        window->next->previous = window->previous;
    }
    window->previous = nullptr;
    window->next = nullptr;
}

// The window must be out of the list already: its old links are overwritten, and its former
// neighbours would go on pointing at it.
void InsertBehind(Window* window, Window* before)
{
    window->previous = before;
    window->next = before->next;
    if (before->next != nullptr) {
        before->next->previous = window;
    }
    before->next = window;
}

// The last window of the stay-on-top run at the front of the list.
Window* LastStayOnTopWindow()
{
    // The front window is taken for granted: callers must have checked that it exists and stays on
    // top.
    Window* last = g_windowManager.front;
    while (last->next != nullptr && (NextWindow(last)->flags & WINDOW_STAY_ON_TOP) != 0) {
        last = NextWindow(last);
    }
    return last;
}

void SendSimpleEvent(Window* window, u32 type)
{
    InputEvent event{type, NO_EVENT_ID, GetTick50ms(), 0, 0};
    window->SendEventToView(&event);
}

// Correct only after MakeViewCoordinatesCurrent for the window that will receive the event.
void SetEventPointRelative(InputEvent* event, Point screenPoint)
{
    event->x = screenPoint.x - g_viewOrigin.x;
    event->y = screenPoint.y - g_viewOrigin.y;
}

// The corners are inclusive, so two areas that share a single row or column of pixels overlap.
bool CornersOverlap(const CornerRect& a, const CornerRect& b)
{
    return a.topLeft.x <= b.bottomRight.x && b.topLeft.x <= a.bottomRight.x && a.topLeft.y <= b.bottomRight.y &&
           b.topLeft.y <= a.bottomRight.y;
}

// Offers a right press or a key to the children, topmost first.
template <typename Offer>
int OfferToChildren(Window* window, InputEvent* event, Offer offer)
{
    // The last child is drawn last and so lies on top. A child window that takes the event gets
    // its own HandleEvent call here; a plain view only leaves its answer in the event for the
    // window around it.
    for (View* child = window->lastChild; child != nullptr; child = child->previous) {
        if (offer(child, event) != 0) {
            if (child->IsWindow()) {
                static_cast<Window*>(child)->SendEventToView(event);
            }
            return 1;
        }
    }
    return 0;
}

}  // namespace

// ---- View

View::View() = default;

View::View(u32 viewId, i32 x, i32 y, i32 w, i32 h) : id(viewId), rect{{x, y}, {w, h}} {}

// The links and the parent are deliberately left empty: a copy belongs to no window, and its
// destructor must not unlink anything on the original's behalf.
View::View(const View& other) : id(other.id), rect(other.rect) {}

// A view may be destroyed while still attached; taking itself out keeps the parent's child list
// free of dead pointers.
View::~View()
{
    if (parent != nullptr) {
        parent->RemoveChildView(this);
    }
}

// With DESTROY_FREE the object must have come from new, and nothing may touch it after the call.
void View::Destroy(u32 flags)
{
    if ((flags & DESTROY_FREE) != 0) {
        delete this;
    }
}

// Both the point and rect are relative to the window around the view. Storing the id is how that
// window's HandleEvent learns which child was pressed.
int View::HandleLeftButton(InputEvent* event)
{
    if (!PointInRect({event->x, event->y}, rect)) {
        return 0;
    }
    event->id = id;
    return 1;
}

int View::HandleRightButton(InputEvent*) { return 0; }
int View::HandleKey(InputEvent*) { return 0; }
void View::Draw() {}

void View::SetViewRect(i32 x, i32 y, i32 w, i32 h) { rect = {{x, y}, {w, h}}; }

// Null when the topmost ancestor is a plain view that has not been added to a window.
Window* View::GetRootWindow()
{
    View* view = this;
    while (view->parent != nullptr) {
        view = view->parent;
    }
    return view->IsWindow() ? static_cast<Window*>(view) : nullptr;
}

// ---- Window

Window::Window() = default;

// Children are detached, not deleted: they belong to whoever made them. Detaching also clears
// their parent, so their own destructors do not reach back into this window.
Window::~Window()
{
    while (firstChild != nullptr) {
        RemoveChildView(firstChild);
    }
    // A top-level window destroyed while open leaves the list quietly: the next one inherits the
    // front flag, but no event is sent and nothing is repainted.
    if ((flags & WINDOW_OPEN) != 0 && parent == nullptr) {
        const bool wasFront = g_windowManager.front == this;
        UnlinkFromManager(this);
        if (wasFront && g_windowManager.front != nullptr) {
            g_windowManager.front->flags |= WINDOW_FRONT;
        }
    }
}

// The place goes into screenPosition and rect starts at 0, 0, because GetScreenOrigin adds the two
// for a top-level window. The flags are replaced whole, WINDOW_OPEN included, so this belongs
// before opening.
void InitWindow(Window* window, u32 id, u32 flags, i32 x, i32 y, i32 w, i32 h)
{
    window->id = id | WINDOW_ID_MARK;
    window->flags = flags;
    window->screenPosition = {x, y};
    window->rect = {{0, 0}, {w, h}};
}

// Appends, which makes the newest child the topmost. A view that already has a parent is moved, so
// it is never in two child lists.
View* Window::AddChildView(View* view)
{
    if (view == nullptr) {
        return view;
    }
    if (view->parent != nullptr) {
        view->parent->RemoveChildView(view);
    }
    view->parent = this;
    view->previous = lastChild;
    view->next = nullptr;
    if (lastChild != nullptr) {
        lastChild->next = view;
    } else {
        firstChild = view;
    }
    lastChild = view;
    // InitWindow left the child's place in screenPosition; here it becomes an offset within the
    // parent. A child set up at 10, 20 in a top-level window at 100, 50 keeps 10, 20 in rect and
    // so appears at 110, 70.
    if (view->IsWindow()) {
        auto* child = static_cast<Window*>(view);
        child->rect.pos = child->screenPosition;
        child->screenPosition = screenPosition;
    }
    return view;
}

// Hands the view back in every case; a null or a view of another parent changes nothing.
View* Window::RemoveChildView(View* view)
{
    if (view == nullptr || firstChild == nullptr || view->parent != this) {
        return view;
    }
    if (view->previous != nullptr) {
        view->previous->next = view->next;
    } else {
        firstChild = view->next;
    }
    if (view->next != nullptr) {
        view->next->previous = view->previous;
    } else {
        lastChild = view->previous;
    }
    view->parent = nullptr;
    view->previous = nullptr;
    view->next = nullptr;
    return view;
}

// The rectangle is in screen coordinates, and DrawWindowAndChildren drops it at its end, so it
// holds for one drawing.
void Window::SetWindowClipRect(const Rect* clipRect)
{
    if (clipRect != nullptr) {
        clip = *clipRect;
    } else {
        clip.reset();
    }
}

Point Window::GetScreenOrigin() const
{
    // Taken from the top-level window, so a child window is right even when its own copy of the
    // screen position is stale (a pop-up moved without being redrawn).
    Point origin{};
    const View* view = this;
    while (view != nullptr) {
        origin.x += view->rect.pos.x;
        origin.y += view->rect.pos.y;
        if (view->parent == nullptr && view->IsWindow()) {
            const auto* root = static_cast<const Window*>(view);
            origin.x += root->screenPosition.x;
            origin.y += root->screenPosition.y;
        }
        view = view->parent;
    }
    return origin;
}

Rect Window::GetScreenRect() const { return {GetScreenOrigin(), rect.size}; }

// Sets origin, draw offset and clip together and restores nothing; a caller that needs the
// previous window's coordinates afterwards must have saved them.
void Window::MakeViewCoordinatesCurrent()
{
    Rect area = GetScreenRect();
    if (clip) {
        IntersectRectInPlace(area, *clip);
    }
    g_viewOrigin = GetScreenOrigin();
    SetDrawOffset(g_viewOrigin.x, g_viewOrigin.y);
    SetClipRect(area);
}

// The handler may draw and read the pointer in its own coordinates at once, and the sender finds
// its own unchanged afterwards.
void Window::SendEventToView(InputEvent* event)
{
    ScopedDrawingState saved;
    MakeViewCoordinatesCurrent();
    HandleEvent(event);
}

void Window::DrawWindowAndChildren()
{
    ScopedDrawingState saved;
    ScopedDraw section;
    MakeViewCoordinatesCurrent();
    Paint();
    // Painting through a canvas moves the clip; the children draw within this window's.
    MakeViewCoordinatesCurrent();
    DeferSurfaceUpdate(0);
    // Child windows get this as their clip, so they cannot draw outside the part of the parent
    // that is being repainted.
    const Rect childClip = clip ? *clip : GetScreenRect();
    for (View* child = firstChild; child != nullptr; child = child->next) {
        if (child->IsWindow()) {
            auto* window = static_cast<Window*>(child);
            window->screenPosition = screenPosition;
            window->clip = childClip;
        }
        child->Draw();
    }
    DeferSurfaceUpdate(1);
    // Sent after the children and before the clip is dropped, so a handler can draw over them
    // without leaving the repainted area.
    InputEvent drawn{EVENT_DRAWN, 0, 0, 0, 0};
    SendEventToView(&drawn);
    clip.reset();
}

// Tests the press against the window, raises it if allowed, then asks the children from the top
// down. Once the press is inside, the window always takes it, even if no child wants it, so
// nothing behind receives it.
int Window::DispatchLeftButtonToChildren(InputEvent* event)
{
    ScopedDrawingState saved;
    const Point offered{event->x, event->y};
    const Point outerOrigin = g_viewOrigin;
    MakeViewCoordinatesCurrent();
    // The point relative to this window, from the point relative to the caller's coordinates.
    event->x = offered.x + outerOrigin.x - g_viewOrigin.x;
    event->y = offered.y + outerOrigin.y - g_viewOrigin.y;
    if (!PointInRect({event->x, event->y}, {{0, 0}, rect.size})) {
        // A miss puts the point back, since the same event is offered to the next sibling in the
        // caller's coordinates.
        event->x = offered.x;
        event->y = offered.y;
        return 0;
    }
    // Raised before the children are asked, because a child may track the mouse and draw for as
    // long as the button is held.
    if (parent == nullptr && (flags & WINDOW_NO_RAISE) == 0) {
        RaiseWindow(this);
    }
    for (View* child = lastChild; child != nullptr; child = child->previous) {
        if (child->HandleLeftButton(event) != 0) {
            if (child->IsWindow()) {
                static_cast<Window*>(child)->SendEventToView(event);
            }
            return 1;
        }
    }
    // A press on the bare background is reported under the window's own id.
    event->id = id;
    return 1;
}

int Window::DispatchRightButtonToChildren(InputEvent* event)
{
    return OfferToChildren(this, event, [](View* v, InputEvent* e) { return v->HandleRightButton(e); });
}

int Window::DispatchKeyToChildren(InputEvent* event)
{
    return OfferToChildren(this, event, [](View* v, InputEvent* e) { return v->HandleKey(e); });
}

int Window::HandleLeftButton(InputEvent* event) { return DispatchLeftButtonToChildren(event); }
int Window::HandleRightButton(InputEvent* event) { return DispatchRightButtonToChildren(event); }
int Window::HandleKey(InputEvent* event) { return DispatchKeyToChildren(event); }
void Window::Draw() { DrawWindowAndChildren(); }
int Window::Open() { return OpenWindowBase(); }
int Window::Close() { return CloseWindowBase(); }
void Window::HandleEvent(InputEvent*) {}
void Window::HandleTick(InputEvent*) {}
void Window::Paint() {}

int Window::OpenWindowBase()
{
    if (id == 0) {
        return 0;
    }
    // Opening twice only brings the window forward; linking it a second time would corrupt the
    // list.
    if ((flags & WINDOW_OPEN) != 0) {
        RaiseWindow(this);
        return 1;
    }
    // Set first, so the activation and paint handlers that run during opening already find the
    // window open.
    flags |= WINDOW_OPEN;
    OpenWindowInManager(this);
    return 1;
}

int Window::CloseWindowBase()
{
    if ((flags & WINDOW_OPEN) == 0) {
        return 0;
    }
    // The flag is cleared after this, so the deactivation handler still sees an open window.
    CloseWindowInManager(this);
    flags &= ~WINDOW_OPEN;
    if ((flags & WINDOW_DESTROY_ON_CLOSE) != 0) {
        // Must stay last: the object may be gone on return, and callers of Close must not use such
        // a window again. WINDOW_OPEN is already cleared, so the destructor does not unlink it
        // twice.
        Destroy(DESTROY_FREE);
    }
    return 1;
}

// ---- Drawing state and sections

DrawingState SaveDrawingState() { return {g_graphicsContext.drawOffset, g_graphicsContext.clipRect, g_viewOrigin}; }

void RestoreDrawingState(const DrawingState& state)
{
    SetDrawOffset(state.drawOffset.x, state.drawOffset.y);
    SetClipRect(state.clip);
    g_viewOrigin = state.viewOrigin;
}

// Sections nest; only the outermost one hides the pointer, so it does not flicker between inner
// drawings.
void BeginDraw()
{
    if (g_drawNesting++ == 0 && g_mouse.hidePointer != nullptr) {
        g_mouse.hidePointer();
    }
}

void EndDraw()
{
    // An EndDraw too many is ignored; decrementing 0 would wrap the unsigned count and leave the
    // pointer's state stuck.
    if (g_drawNesting == 0) {
        return;
    }
    if (--g_drawNesting == 0 && g_mouse.showPointer != nullptr) {
        g_mouse.showPointer();
    }
}

// Uses whichever window's coordinates are current, which lets the scroll bar's tracking loops
// compare the point directly with their part rectangles.
void GetMouseStateInView(i32* x, i32* y, u32* left, u32* right)
{
    const MouseState state = ReadPointer();
    *x = state.x - g_viewOrigin.x;
    *y = state.y - g_viewOrigin.y;
    *left = state.left != 0 ? 1 : 0;
    *right = state.right != 0 ? 1 : 0;
}

Point GetMousePosInView()
{
    const MouseState state = ReadPointer();
    return {state.x - g_viewOrigin.x, state.y - g_viewOrigin.y};
}

Point GetMousePosOnScreen()
{
    const MouseState state = ReadPointer();
    return {state.x, state.y};
}

void GetMousePos(i32* x, i32* y)
{
    const MouseState state = ReadPointer();
    *x = state.x;
    *y = state.y;
}

// Each call is a read of its own, so the two buttons asked for one after the other may come from
// different moments.
u32 GetMouseLeftButton() { return ReadPointer().left != 0 ? 1 : 0; }
u32 GetMouseRightButton() { return ReadPointer().right != 0 ? 1 : 0; }

// ---- Window manager

void ResetWindowManager()
{
    // Forgets the windows without closing them: no events are sent, and their own flags and links
    // keep their values.
    g_windowManager = WindowManager{};
    g_mouse = Mouse{};
    g_drawNesting = 0;
    g_viewOrigin = {0, 0};
    s_lastPointer = {0, 0};
}

void OpenWindowInManager(Window* window)
{
    ScopedDrawingState saved;
    Window* front = g_windowManager.front;
    window->previous = nullptr;
    window->next = front;
    // A window that opens under a stay-on-top one does not become the front: it gets no activation
    // event, and it is drawn through RepaintScreenArea so that the windows before it remain
    // visible.
    if (front != nullptr && (front->flags & WINDOW_STAY_ON_TOP) != 0 && (window->flags & WINDOW_STAY_ON_TOP) == 0) {
        InsertBehind(window, LastStayOnTopWindow());
        const Rect area = window->GetScreenRect();
        RepaintScreenArea(&area);
        return;
    }
    if (front != nullptr) {
        front->flags &= ~WINDOW_FRONT;
        // The old front hears of its deactivation before the new window is activated, while it
        // still heads the list.
        SendSimpleEvent(front, EVENT_DEACTIVATED);
        front->previous = window;
    }
    g_windowManager.front = window;
    window->flags |= WINDOW_FRONT;
    SendSimpleEvent(window, EVENT_ACTIVATED);
    window->Draw();
}

void CloseWindowInManager(Window* window)
{
    // Taken while the window is still linked and alive, since the repaint happens after it has
    // left the list.
    const Rect area = window->GetScreenRect();
    const bool repaint = (window->flags & WINDOW_NO_REPAINT_ON_CLOSE) == 0;
    if (g_windowManager.front == window) {
        window->flags &= ~WINDOW_FRONT;
        SendSimpleEvent(window, EVENT_DEACTIVATED);
        UnlinkFromManager(window);
        if (repaint) {
            RepaintScreenArea(&area);
        }
        // Activated only after the repaint, so anything its handler draws is not painted over.
        // Closing a window further back sends no events at all.
        if (Window* front = g_windowManager.front; front != nullptr) {
            front->flags |= WINDOW_FRONT;
            SendSimpleEvent(front, EVENT_ACTIVATED);
        }
        return;
    }
    UnlinkFromManager(window);
    if (repaint) {
        RepaintScreenArea(&area);
    }
}

// Does nothing for a closed window or the one already in front. An ordinary window goes no further
// than just behind the stay-on-top run.
void RaiseWindow(Window* window)
{
    Window* front = g_windowManager.front;
    if (front == nullptr || front == window || (window->flags & WINDOW_OPEN) == 0) {
        return;
    }
    if ((front->flags & WINDOW_STAY_ON_TOP) != 0 && (window->flags & WINDOW_STAY_ON_TOP) == 0) {
        UnlinkFromManager(window);
        InsertBehind(window, LastStayOnTopWindow());
        const Rect area = window->GetScreenRect();
        RepaintScreenArea(&area);
        return;
    }
    ScopedDrawingState saved;
    // Must be found out before relinking, because nothing lies above the window once it is in
    // front. If it was fully visible, its picture is already right and no drawing is needed.
    const bool covered = IsWindowCovered(window) != 0;
    front->flags &= ~WINDOW_FRONT;
    SendSimpleEvent(front, EVENT_DEACTIVATED);
    UnlinkFromManager(window);
    window->next = g_windowManager.front;
    if (g_windowManager.front != nullptr) {
        g_windowManager.front->previous = window;
    }
    g_windowManager.front = window;
    window->flags |= WINDOW_FRONT;
    SendSimpleEvent(window, EVENT_ACTIVATED);
    if (covered) {
        window->Draw();
    }
}

// One overlapping window in front is enough; the area need not be hidden completely. With a null
// window the whole list is searched.
int IsRectCoveredAbove(const Rect* rect, const Window* window)
{
    for (Window* w = g_windowManager.front; w != nullptr && w != window; w = NextWindow(w)) {
        Rect overlap;
        if (!IsRectEmpty(IntersectRects(overlap, *rect, w->GetScreenRect()))) {
            return 1;
        }
    }
    return 0;
}

int IsWindowCovered(const Window* window)
{
    const Rect area = window->GetScreenRect();
    return IsRectCoveredAbove(&area, window);
}

// Answers 1 only when the windows in front hide the area completely, starting just before the
// given window, or from the back for null. Some hidden areas are still reported as visible, which
// costs a needless drawing but never leaves a gap.
int IsAreaCoveredInFront(const Window* window, const CornerRect* areaIn)
{
    CornerRect area = *areaIn;
    if (area == CornerRect{}) {
        return 1;
    }
    Window* w = window != nullptr ? PreviousWindow(window) : BackmostWindow();
    for (; w != nullptr; w = PreviousWindow(w)) {
        const Rect screen = w->GetScreenRect();
        if (IsRectEmpty(screen)) {
            continue;
        }
        CornerRect covering;
        RectToCorners(covering, screen);
        if (CornersContainCorners(area, covering)) {
            return 1;
        }
        if (!CornersOverlap(area, covering)) {
            continue;
        }
        CornerRect o;
        IntersectCorners(o, area, covering);
        // A strip along a whole edge of the area is cut off.
        if (o.topLeft == area.topLeft && o.bottomRight.x == area.bottomRight.x) {
            // If the area is 0, 0 to 99, 99 and a window hides rows 0 to 39, only rows 40 to 99
            // remain to be covered. A window over the middle or a single corner leaves no
            // rectangle and so cuts nothing.
            area.topLeft.y = o.bottomRight.y + 1;
        } else if (o.topLeft == area.topLeft && o.bottomRight.y == area.bottomRight.y) {
            area.topLeft.x = o.bottomRight.x + 1;
        } else if (o.bottomRight == area.bottomRight && o.topLeft.x == area.topLeft.x) {
            area.bottomRight.y = o.topLeft.y - 1;
        } else if (o.bottomRight == area.bottomRight && o.topLeft.y == area.topLeft.y) {
            area.bottomRight.x = o.topLeft.x - 1;
        }
    }
    return 0;
}

// Paints from the back forwards so that nearer windows end up on top, each clipped to its share of
// the area. With a stop window, only those in front of it are drawn.
void RedrawWindowsInArea(const Rect* area, const Window* stop)
{
    ScopedDrawingState saved;
    Window* w = stop != nullptr ? PreviousWindow(stop) : BackmostWindow();
    while (w != nullptr) {
        // Fetched before Draw, which runs the window's own code.
        Window* inFront = PreviousWindow(w);
        Rect overlap;
        IntersectRects(overlap, *area, w->GetScreenRect());
        CornerRect corners;
        RectToCorners(corners, overlap);
        if (IsAreaCoveredInFront(w, &corners) == 0) {
            w->clip = overlap;
            w->Draw();
            w->clip.reset();
        }
        w = inFront;
    }
}

// The background has to come first, as the windows are painted over it; it is skipped when they
// hide the area anyway.
void RepaintScreenArea(const Rect* area)
{
    CornerRect corners;
    RectToCorners(corners, *area);
    if (IsAreaCoveredInFront(nullptr, &corners) == 0) {
        ScopedDrawingState saved;
        ScopedDraw section;
        // The area is in screen coordinates, so no window's offset or clip may be in force.
        SetDrawOffset(0, 0);
        SetClipRect(g_graphicsContext.screenRect);
        SetDrawStyle(0, 0, 0);
        DrawBoxRect(*area, 0);
    }
    RedrawWindowsInArea(area, nullptr);
}

// ---- Event loop

void RunEventLoop(InputEvent* event)
{
    ScopedDrawingState saved;
    // Returns after one handled event, not at the end of the program. A tick that has come due
    // counts as handled, so the caller regains control regularly even without input.
    while (PollInputOnce(event) == 0) {}
}

int PollInputOnce(InputEvent* event)
{
    if (g_windowManager.advanceRandom != 0) {
        NextRandom();
    }
    event->type = EVENT_NONE;
    // The first source that has something ends the poll, so while a press is being taken, keys and
    // ticks wait for a later one.
    return DispatchMouseEvent(event) != 0 || DispatchKeyEvent(event) != 0 || DispatchTickEvent(event) != 0 ? 1 : 0;
}

// Works from the state of the buttons, not from changes: a button held down is offered again on
// each poll unless a handler waits for its release.
int DispatchMouseEvent(InputEvent* event)
{
    const MouseState state = ReadPointer();
    event->id = NO_EVENT_ID;
    if (state.left == 0 && state.right == 0) {
        return 0;
    }
    event->time = GetTick50ms();
    for (Window* w = g_windowManager.front; w != nullptr; w = NextWindow(w)) {
        w->MakeViewCoordinatesCurrent();
        // Computed afresh for each window, since every one has its own origin and the window
        // before may have altered the event.
        SetEventPointRelative(event, {state.x, state.y});
        int taken = 0;
        if (state.left != 0) {
            event->type = EVENT_LEFT_BUTTON;
            taken = w->HandleLeftButton(event);
        }
        // With both buttons down, the right one is tried only if this window refused the left.
        if (taken == 0 && state.right != 0) {
            event->type = EVENT_RIGHT_BUTTON;
            taken = w->HandleRightButton(event);
        }
        if (taken != 0) {
            w->SendEventToView(event);
            return 1;
        }
        // A modal window ends the search even when it refuses the press, so nothing behind it can
        // react.
        if ((w->flags & WINDOW_MODAL) != 0) {
            return 0;
        }
    }
    return 0;
}

int DispatchKeyEvent(InputEvent* event)
{
    const u32 key = ReadKey();
    event->id = key;
    if (key == 0) {
        return 0;
    }
    event->time = GetTick50ms();
    event->type = EVENT_KEY;
    for (Window* w = g_windowManager.front; w != nullptr; w = NextWindow(w)) {
        w->MakeViewCoordinatesCurrent();
        // The mouse was read earlier in the same poll, so the remembered point is current.
        SetEventPointRelative(event, s_lastPointer);
        if (w->HandleKey(event) != 0) {
            w->SendEventToView(event);
            return 1;
        }
        if ((w->flags & WINDOW_MODAL) != 0) {
            return 0;
        }
    }
    return 0;
}

// Unlike presses and keys, a tick goes to every open window, past modal ones too, and through
// HandleTick.
int DispatchTickEvent(InputEvent* event)
{
    const u32 now = GetTick50ms();
    if (now < g_windowManager.nextTickTime) {
        return 0;
    }
    // Missed ticks are not made up: if the counter jumps from 100 to 105, one event with time 105
    // is sent and the next is due at 106.
    g_windowManager.nextTickTime = now + 1;
    event->type = EVENT_TICK;
    event->time = now;
    for (Window* w = g_windowManager.front; w != nullptr;) {
        // Taken first: a window may close itself in its tick handler.
        Window* behind = NextWindow(w);
        w->MakeViewCoordinatesCurrent();
        SetEventPointRelative(event, s_lastPointer);
        w->HandleTick(event);
        w = behind;
    }
    return 1;
}
