// Views, windows and the window manager: the bottom layer of every screen. Windows stack front to
// back in g_windowManager's list, receive mouse, key and tick events from the polled event loop,
// and repaint what they uncover. All drawing inside a window's operations is relative to the
// window's top-left corner (its coordinates are made current first).
#pragma once

#include <optional>

#include "platform/support.h"

// A window's id always carries these bits; plain views use 0..0xFFF.
constexpr u32 WINDOW_ID_MARK = 0xF000;
constexpr u32 VIEW_ID_MASK = 0x0FFF;
// No event, no choice, cancelled.
constexpr u32 NO_EVENT_ID = 0xFFFF;

// Window flags.
constexpr u32 WINDOW_FRONT = 0x0001;  // set and cleared by the manager only
constexpr u32 WINDOW_OPEN = 0x0002;  // linked into the manager's list
constexpr u32 WINDOW_NO_REPAINT_ON_CLOSE = 0x0800;
constexpr u32 WINDOW_DESTROY_ON_CLOSE = 0x1000;
constexpr u32 WINDOW_MODAL = 0x2000;  // mouse and keys never pass behind it
constexpr u32 WINDOW_STAY_ON_TOP = 0x4000;
constexpr u32 WINDOW_NO_RAISE = 0x8000;
// Every dialog and pop-up; the main map, its icon and the battle windows.
constexpr u32 WINDOW_DIALOG_FLAGS = WINDOW_NO_RAISE | WINDOW_MODAL | WINDOW_NO_REPAINT_ON_CLOSE;
constexpr u32 WINDOW_SCREEN_FLAGS = WINDOW_NO_RAISE | WINDOW_NO_REPAINT_ON_CLOSE;

// Event types.
constexpr u32 EVENT_NONE = 0;
constexpr u32 EVENT_LEFT_BUTTON = 1;
constexpr u32 EVENT_RIGHT_BUTTON = 2;
constexpr u32 EVENT_KEY = 3;
constexpr u32 EVENT_DRAWN = 4;
constexpr u32 EVENT_ACTIVATED = 5;
constexpr u32 EVENT_DEACTIVATED = 6;
constexpr u32 EVENT_TICK = 7;

// Bit 0 of Destroy's argument: also free the object.
constexpr u32 DESTROY_FREE = 1;

// One record owned by the caller of RunEventLoop and reused for every poll.
struct InputEvent {
    u32 type;  // EVENT_*; 0 while a poll found nothing
    u32 id;  // mouse: the id of the view that took it (NO_EVENT_ID until one does); key: the code
    u32 time;  // 50 ms ticks at dispatch
    i32 x, y;  // pointer relative to the window the event is being offered to
};

class Window;

class View {
public:
    View();
    View(u32 viewId, i32 x, i32 y, i32 w, i32 h);
    // Copies id and rect; the copy is linked nowhere.
    View(const View& other);
    View& operator=(const View&) = delete;
    // A view still held by a window takes itself out of the window's list.
    virtual ~View();

    virtual void Destroy(u32 flags);  // DESTROY_FREE: also frees (heap objects only)
    virtual int HandleLeftButton(InputEvent* event);  // hit test: takes a press inside its rect
    virtual int HandleRightButton(InputEvent* event);  // 0
    virtual int HandleKey(InputEvent* event);  // 0
    virtual void Draw();  // nothing

    void SetViewRect(i32 x, i32 y, i32 w, i32 h);
    bool IsWindow() const { return (id & WINDOW_ID_MARK) == WINDOW_ID_MARK; }
    // The top-level window that holds this view (itself for a top-level window), or null.
    Window* GetRootWindow();

    u32 id = 0;
    Rect rect{};
    Window* parent = nullptr;
    View* previous = nullptr;  // siblings; for a top-level window: the window in front of it
    View* next = nullptr;  // ... the window behind it
};

class Window : public View {
public:
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Children still attached are unlinked (not deleted); an open window leaves the manager's list.
    ~Window() override;

    int HandleLeftButton(InputEvent* event) override;  // DispatchLeftButtonToChildren
    int HandleRightButton(InputEvent* event) override;  // DispatchRightButtonToChildren
    int HandleKey(InputEvent* event) override;  // DispatchKeyToChildren
    void Draw() override;  // DrawWindowAndChildren
    virtual int Open();  // OpenWindowBase
    virtual int Close();  // CloseWindowBase
    virtual void HandleEvent(InputEvent* event);  // the command handler: nothing
    virtual void HandleTick(InputEvent* event);  // nothing
    virtual void Paint();  // the window's own surface: nothing

    // The base behaviour of the slots, for derived windows that extend them.
    int DispatchLeftButtonToChildren(InputEvent* event);
    int DispatchRightButtonToChildren(InputEvent* event);
    int DispatchKeyToChildren(InputEvent* event);
    void DrawWindowAndChildren();
    int OpenWindowBase();
    // May free the window (WINDOW_DESTROY_ON_CLOSE): the caller must not touch it afterwards.
    int CloseWindowBase();

    // Appends the view as the topmost child; a child window's initial position becomes its
    // position relative to this window. Null is ignored.
    View* AddChildView(View* view);
    View* RemoveChildView(View* view);
    // A clip rectangle in screen coordinates for the next Draw only; null clears it.
    void SetWindowClipRect(const Rect* clipRect);
    // Drawing offset, clip and g_viewOrigin become this window's.
    void MakeViewCoordinatesCurrent();
    // HandleEvent in this window's coordinates, which are given back afterwards.
    void SendEventToView(InputEvent* event);

    // Top-left corner in surface coordinates, and the window's rectangle there.
    Point GetScreenOrigin() const;
    Rect GetScreenRect() const;

    u32 flags = 0;
    // Top-level: the top-left corner on the surface. Child window: its top-level window's.
    Point screenPosition{};
    std::optional<Rect> clip;  // screen coordinates; set for the length of one Draw
    View* firstChild = nullptr;
    View* lastChild = nullptr;  // the topmost: drawn last, offered input first
};

// id becomes id | WINDOW_ID_MARK; the window sits at (x, y) with size (w, h).
void InitWindow(Window* window, u32 id, u32 flags, i32 x, i32 y, i32 w, i32 h);

// ---- Drawing coordinates

// The GraphicsContext's drawing offset and clip with g_viewOrigin. Held on the stack, so saving
// cannot fail and every exit path gives the coordinates back.
struct DrawingState {
    Point drawOffset;
    Rect clip;
    Point viewOrigin;
};
DrawingState SaveDrawingState();
void RestoreDrawingState(const DrawingState& state);

class ScopedDrawingState {
public:
    ScopedDrawingState() : saved_(SaveDrawingState()) {}
    ~ScopedDrawingState() { RestoreDrawingState(saved_); }
    ScopedDrawingState(const ScopedDrawingState&) = delete;
    ScopedDrawingState& operator=(const ScopedDrawingState&) = delete;

private:
    DrawingState saved_;
};

// ---- The pointer and drawing sections

// The pointer hide/show hooks; empty (null) with the system's own pointer.
struct Mouse {
    void (*hidePointer)() = nullptr;
    void (*showPointer)() = nullptr;
};
extern Mouse g_mouse;
extern u32 g_drawNesting;
extern Point g_viewOrigin;  // screen position of the window whose coordinates are current

void BeginDraw();
void EndDraw();  // nothing when no section is open

class ScopedDraw {
public:
    ScopedDraw() { BeginDraw(); }
    ~ScopedDraw() { EndDraw(); }
    ScopedDraw(const ScopedDraw&) = delete;
    ScopedDraw& operator=(const ScopedDraw&) = delete;
};

// Button states are 1 while held. The InView forms are relative to g_viewOrigin.
void GetMouseStateInView(i32* x, i32* y, u32* left, u32* right);
Point GetMousePosInView();
Point GetMousePosOnScreen();
void GetMousePos(i32* x, i32* y);
u32 GetMouseLeftButton();
u32 GetMouseRightButton();

// ---- The window manager

struct WindowManager {
    Window* front = nullptr;
    u32 nextTickTime = 0;  // 50 ms ticks
    u32 advanceRandom = 1;  // each poll draws one random number
};
extern WindowManager g_windowManager;

// Forgets every window and the drawing nesting; coordinates back to the surface origin.
void ResetWindowManager();

void OpenWindowInManager(Window* window);
void CloseWindowInManager(Window* window);
void RaiseWindow(Window* window);
// Any window in front of `window` (every window when it is not in the list) overlaps the
// screen rectangle.
int IsRectCoveredAbove(const Rect* rect, const Window* window);
int IsWindowCovered(const Window* window);
// The area is hidden by the windows in front of `window` (all windows for null); an all-zero
// area counts as covered.
int IsAreaCoveredInFront(const Window* window, const CornerRect* area);
// Redraws, back to front from the window in front of `stop` (from the backmost for null), every
// window whose part of the area is not hidden.
void RedrawWindowsInArea(const Rect* area, const Window* stop);
// Black behind all windows, then every window redrawn over the area.
void RepaintScreenArea(const Rect* area);

// Polls until one event was delivered.
void RunEventLoop(InputEvent* event);
// Mouse, then keys, then the tick; 1 when one of them delivered an event.
int PollInputOnce(InputEvent* event);
int DispatchMouseEvent(InputEvent* event);
int DispatchKeyEvent(InputEvent* event);
int DispatchTickEvent(InputEvent* event);
