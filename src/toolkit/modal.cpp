/*
 * Runs modal loops and keeps the screen contents that pop-up windows cover. Opening a window saves
 * the pixels under it and enters it in SaveOrder; closing puts them back, so windows must close in
 * the reverse order of opening. Saved pixels stack up in g_windowMem; when that is full the whole
 * stack is written to g_winExMem, and an area that fits neither way gets a buffer owned by its
 * window. A modal loop watches two globals, which a nested loop overwrites unless its caller
 * pushes them first and pops them afterwards.
 */
#include "toolkit/modal.h"

#include <algorithm>
#include <cassert>

#include "platform/input.h"
#include "platform/memory.h"
#include "platform/text_layout.h"
#include "toolkit/button.h"

// The running loop ends when this leaves NO_EVENT_ID or when g_modalDone becomes nonzero; the
// second alone means that nothing was chosen.
u32 g_modalResult = NO_EVENT_ID;
u32 g_modalDone = 0;
u32 g_modalReleaseWait = 1;
u32 g_modalDepth = 0;
// The two vectors grow and shrink together, one entry each for a push, and g_modalDepth follows
// their size.
std::vector<u32> g_savedModalResults;
std::vector<u32> g_savedModalDone;

// Bytes in use from the start of g_windowMem; the next saved area begins here.
u32 g_swapUsed = 0;
// Bytes in use in g_winExMem. SaveArea adds to it by whole stack capacities, and ReloadIfSpilled
// takes them back the same way.
u32 g_spillUsed = 0;

namespace {

// Pop-up windows holding a saved area, in the order they saved it. The list is never destroyed:
// windows in static storage (the message box, the number input, the scenes' own windows) are
// destroyed by the process exit in an order no unit controls, and each forgets itself here from
// its destructor, so the list must outlive them all.
std::vector<PopupWindow*>& SaveOrder()
{
    static auto* const order = new std::vector<PopupWindow*>();
    return *order;
}

// The part of "WindowMem" the stack may use.
u32 SaveStackCapacity()
{
    if (g_windowMem.data == nullptr) {
        return 0;
    }
    return std::min(g_windowMemSize, g_windowMem.size);
}

bool SpillAreaHasRoom(u32 n)
{
    // Compares by subtraction, after checking that g_spillUsed is within the size, so the unsigned
    // arithmetic can't wrap.
    return g_winExMem.offset != SWAP_BLOCK_NONE && g_spillUsed <= g_winExMem.size && n <= g_winExMem.size - g_spillUsed;
}

// Does not lower g_swapUsed while other windows remain, since their areas may lie above the one
// given up.
void ForgetSaveOrder(PopupWindow* window)
{
    std::vector<PopupWindow*>& order = SaveOrder();
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    if (order.empty()) {
        // Whatever a window closed out of order left reserved is free again.
        g_swapUsed = 0;
        g_spillUsed = 0;
    }
}

}  // namespace

// ---- Modal loop

u32 RunModalLoop()
{
    g_modalDone = 0;
    g_modalReleaseWait = 1;
    g_modalResult = NO_EVENT_ID;
    FlushInput(2);
    // The loop gives up one drawing level while it waits, and takes back only what it gave up.
    const bool gaveUpDrawLevel = g_drawNesting > 0;
    EndDraw();
    while (g_modalDone == 0 && g_modalResult == NO_EVENT_ID) {
        WaitFrameTick();
        InputEvent event{};
        RunEventLoop(&event);
    }
    // Waiting for the release keeps the press that ended this loop from being taken up by whatever
    // runs next.
    if (g_modalReleaseWait != 0) {
        WaitButtonsReleased();
    }
    g_modalReleaseWait = 1;
    if (gaveUpDrawLevel) {
        BeginDraw();
    }
    return g_modalResult;
}

// Has to be called while the loop runs, from a handler for instance: RunModalLoop sets the flag
// back to 1 on entry and again on leaving.
void SkipModalReleaseWait() { g_modalReleaseWait = 0; }

// Needed before a loop that runs inside another. Otherwise the inner result, say 1 from a message
// box, would still stand on return and end the outer loop too.
void PushModalState()
{
    g_savedModalResults.push_back(g_modalResult);
    g_savedModalDone.push_back(g_modalDone);
    g_modalDepth = static_cast<u32>(g_savedModalResults.size());
}

// Call once for each push. With nothing pushed, a build without asserts leaves the current values
// alone.
void PopModalState()
{
    assert(!g_savedModalResults.empty() && "modal state popped without a push");
    if (g_savedModalResults.empty()) {
        return;
    }
    g_modalResult = g_savedModalResults.back();
    g_modalDone = g_savedModalDone.back();
    g_savedModalResults.pop_back();
    g_savedModalDone.pop_back();
    g_modalDepth = static_cast<u32>(g_savedModalResults.size());
}

int CancelOnRightButton(InputEvent*)
{
    g_modalDone = 1;
    return 1;
}

void ResetModalState()
{
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 0;
    g_modalReleaseWait = 1;
    g_modalDepth = 0;
    g_savedModalResults.clear();
    g_savedModalDone.clear();
}

// ---- Screen-save stack

u32 GetScreenAreaBytes(i32 w, i32 h)
{
    if (w <= 0 || h <= 0) {
        return 0;
    }
    if (IsCompactScreen()) {
        return static_cast<u32>(h) * static_cast<u32>((w + 7) / 8) * 4;
    }
    return static_cast<u32>(w) * static_cast<u32>(h);
}

// Does not check for room; SaveArea asks SpillAreaHasRoom first.
void SpillSaveStack(u32 offset, u32 n)
{
    while (n > 0) {
        const u32 m = std::min(n, SCREEN_AREA_BAND_BYTES);
        WriteSwapBlock(&g_winExMem, g_spillUsed, GetBlockPointer(&g_windowMem, offset), m);
        g_spillUsed += m;
        offset += m;
        n -= m;
    }
}

// Works from the end backwards, lowering g_spillUsed as it goes. The bands need not match those
// written: with 10 bytes and bands of 4, the spill writes 0-3, 4-7, 8-9 and this reads 6-9, 2-5,
// 0-1, and each byte still returns to its own offset.
void ReloadSaveStack(u32 offset, u32 n)
{
    while (n > 0) {
        const u32 m = std::min(n, SCREEN_AREA_BAND_BYTES);
        g_spillUsed -= m;
        ReadSwapBlock(&g_winExMem, g_spillUsed, GetBlockPointer(&g_windowMem, offset + n - m), m);
        n -= m;
    }
}

// Puts no pixels back. The windows are told first, while the list still names them.
void ResetScreenSaveStack()
{
    for (PopupWindow* window : SaveOrder()) {
        window->saveOffset = -1;
        window->ownSave.clear();
    }
    SaveOrder().clear();
    g_swapUsed = 0;
    g_spillUsed = 0;
}

// ---- PopupWindow

PopupWindow::PopupWindow() { canvas.InitCanvas(); }

// Only takes the window off the save order; the destructor does not restore the screen.
PopupWindow::~PopupWindow()
{
    if (HasSavedArea()) {
        ForgetSaveOrder(this);
    }
}

void InitPopupWindow(PopupWindow* window, u32 id, u32 flags, i32 x, i32 y, i32 w, i32 h)
{
    InitWindow(window, id, flags, x, y, w, h);
}

void InitPopupWindowDefault(PopupWindow* window, u32 id, i32 x, i32 y, i32 w, i32 h)
{
    InitWindow(window, id, WINDOW_DIALOG_FLAGS, x, y, w, h);
}

int PopupWindow::Open() { return OpenPopupWindow(); }
int PopupWindow::Close() { return ClosePopupWindow(); }
void PopupWindow::MoveTo(i32 x, i32 y, i32 w, i32 h) { MovePopupWindow(x, y, w, h); }

void PopupWindow::SetCanvasToScreenRect() { canvas.SetCanvasRect(GetScreenRect()); }

// The window must have a saved area, and one in the stack must not be spilled: call
// ReloadIfSpilled first.
u8* PopupWindow::SavedAreaPointer()
{
    if (!ownSave.empty()) {
        return ownSave.data();
    }
    return GetBlockPointer(&g_windowMem, static_cast<u32>(saveOffset));
}

// Works relative to the canvas rectangle, so the caller sets that to the area first. The width
// must be positive because the row size is a divisor.
void PopupWindow::TransferScreenArea(i32 w, i32 h, u32 mode, u8* buffer)
{
    const bool compact = IsCompactScreen();
    const i32 bytesPerRow = compact ? (w + 7) / 8 * 4 : w;
    // At least one row a band, even when a single row is larger than the band size.
    const i32 rowsPerBand = std::max<i32>(1, static_cast<i32>(SCREEN_AREA_BAND_BYTES) / bytesPerRow);
    for (i32 row = 0; row < h; row += rowsPerBand) {
        const i32 rows = std::min(rowsPerBand, h - row);
        u8* band = buffer + static_cast<std::size_t>(row) * static_cast<std::size_t>(bytesPerRow);
        switch (mode) {
            case SCREEN_AREA_SAVE:
                compact ? canvas.GetCanvasImage(0, row, w, rows, band)
                        : canvas.GetCanvasImage256(0, row, w, rows, band);
                break;
            case SCREEN_AREA_RESTORE:
                compact ? canvas.PutCanvasImage(0, row, w, rows, 0, band)
                        : canvas.PutCanvasPixelImage(0, row, w, rows, 0, band);
                break;
            default:
                compact ? canvas.SwapCanvasImage(0, row, w, rows, band)
                        : canvas.SwapCanvasImage256(0, row, w, rows, band);
                break;
        }
    }
}

// Saving reserves the bytes and restoring releases them; a swap leaves the count alone, as the
// area stays in use.
void PopupWindow::CopyScreenArea(i32 w, i32 h, u32 mode, i32 offset)
{
    const u32 n = GetScreenAreaBytes(w, h);
    if (mode == SCREEN_AREA_SAVE) {
        g_swapUsed += n;
    } else if (mode == SCREEN_AREA_RESTORE) {
        g_swapUsed -= std::min(n, g_swapUsed);
    }
    TransferScreenArea(w, h, mode, GetBlockPointer(&g_windowMem, static_cast<u32>(offset)));
}

// With a capacity of 100, 70 in use and 50 wanted, all 100 bytes are spilled and the new area
// starts at offset 0 with spillLevel 100. The window below keeps its spillLevel of 0, which later
// tells ReloadIfSpilled that its bytes have gone out.
void PopupWindow::SaveArea()
{
    const Rect area = canvas.GetCanvasRect();
    const u32 n = GetScreenAreaBytes(area.size.x, area.size.y);
    saveOffset = -1;
    ownSave.clear();
    // Restoring uses this size and not rect, which may have changed by then.
    savedSize = area.size;
    if (n == 0) {
        return;
    }
    const u32 capacity = SaveStackCapacity();
    bool inPool = n <= capacity;
    if (inPool && g_swapUsed + n > capacity) {
        if (SpillAreaHasRoom(capacity)) {
            // Spills the full capacity and not just the used part, because ReloadIfSpilled reads
            // back in units of that size.
            SpillSaveStack(0, capacity);
            g_swapUsed = 0;
        } else {
            inPool = false;
        }
    }
    if (inPool) {
        spillLevel = g_spillUsed;
        saveOffset = static_cast<i32>(g_swapUsed);
        CopyScreenArea(area.size.x, area.size.y, SCREEN_AREA_SAVE, saveOffset);
    } else {
        ownSave.resize(n);
        TransferScreenArea(area.size.x, area.size.y, SCREEN_AREA_SAVE, ownSave.data());
    }
    // Windows with their own buffer are entered too, since the closing order matters for the
    // screen whichever place holds the pixels.
    SaveOrder().push_back(this);
}

// True when the window's pixels are in memory, at once for an own buffer or when nothing was
// spilled since the save. False while later windows still hold areas, as reading back would
// overwrite theirs.
bool PopupWindow::ReloadIfSpilled()
{
    if (saveOffset < 0 || g_spillUsed <= spillLevel) {
        return true;
    }
    const u32 capacity = SaveStackCapacity();
    const std::vector<PopupWindow*>& order = SaveOrder();
    if (g_swapUsed != 0 || order.empty() || order.back() != this || g_spillUsed < spillLevel + capacity) {
        return false;
    }
    // The stack was spilled after this window saved its area, and every window that saved
    // since has closed.
    while (g_spillUsed > spillLevel) {
        ReloadSaveStack(0, capacity);
    }
    // This window is the topmost, so the stack ends where its area ends.
    g_swapUsed = static_cast<u32>(saveOffset) + GetScreenAreaBytes(savedSize.x, savedSize.y);
    return true;
}

bool PopupWindow::RestoreArea()
{
    if (!HasSavedArea()) {
        return false;
    }
    const std::vector<PopupWindow*>& order = SaveOrder();
    const bool onTop = !order.empty() && order.back() == this;
    assert(onTop && "pop-up windows close in the reverse order of opening");
    if (onTop) {
        if (!ownSave.empty()) {
            TransferScreenArea(savedSize.x, savedSize.y, SCREEN_AREA_RESTORE, ownSave.data());
        } else if (ReloadIfSpilled()) {
            CopyScreenArea(savedSize.x, savedSize.y, SCREEN_AREA_RESTORE, saveOffset);
        }
    }
    // Out of order, nothing is put back: what the stack holds above it stays intact.
    ForgetSaveOrder(this);
    saveOffset = -1;
    ownSave.clear();
    ownSave.shrink_to_fit();
    return onTop;
}

int PopupWindow::OpenPopupWindow()
{
    // The canvas operations move the drawing offset and clip: the caller gets its own back.
    ScopedDrawingState saved;
    // Only a closed window saves: on an open one this would store the window's own pixels as its
    // background.
    if ((flags & WINDOW_OPEN) == 0) {
        SetCanvasToScreenRect();
        ScopedDraw section;
        SaveArea();
    }
    DeferCanvasUpdate(0);
    const int opened = OpenWindowBase();
    DeferCanvasUpdate(1);
    return opened;
}

int PopupWindow::ClosePopupWindow()
{
    if ((flags & WINDOW_OPEN) == 0) {
        return 0;
    }
    ScopedDrawingState saved;
    SetCanvasToScreenRect();
    // The window restores its area after the manager let it go, so it is freed only then.
    const bool destroy = (flags & WINDOW_DESTROY_ON_CLOSE) != 0;
    flags &= ~WINDOW_DESTROY_ON_CLOSE;
    CloseWindowBase();
    {
        ScopedDraw section;
        RestoreArea();
    }
    if (destroy) {
        // Comes last because the object may be gone afterwards; no member may be used after it.
        Destroy(DESTROY_FREE);
    }
    return 1;
}

// Place and size change only while the window is closed, since the saved area belongs to the old
// place; an open one is moved by MovePopupWindowBySwap. The x is cut to a multiple of 8, so 237
// becomes 232.
void PopupWindow::MovePopupWindow(i32 x, i32 y, i32 w, i32 h)
{
    if ((flags & WINDOW_OPEN) == 0) {
        screenPosition = {x - x % 8, y};
        rect = {{0, 0}, {w, h}};
    }
    OpenPopupWindow();
}

// DragPopupWindow erases an outline by drawing it again at the same delta, so the style must undo
// itself when drawn twice.
void PopupWindow::DrawDragOutline(Point delta)
{
    Rect area = GetScreenRect();
    area.pos.x += delta.x;
    area.pos.y += delta.y;
    canvas.SetCanvasRect(area);
    ScopedDraw section;
    canvas.DrawCanvasBox(0, 0, area.size.x, area.size.y, 1, DRAG_OUTLINE_STYLE);
}

void PopupWindow::DragPopupWindow()
{
    const Point m0 = GetMousePosOnScreen();
    const Point press{m0.x - screenPosition.x, m0.y - screenPosition.y};
    if (!PointInRect(press, rect)) {
        return;
    }
    ScopedDrawingState saved;
    const Point pos = screenPosition;
    const Point size = rect.size;
    Point delta{0, 0};
    DrawDragOutline(delta);
    for (;;) {
        i32 mx = 0;
        i32 my = 0;
        u32 left = 0;
        u32 right = 0;
        GetMouseStateInView(&mx, &my, &left, &right);
        if (left == 0) {
            break;
        }
        // The mouse state is relative to the current view, while m0 is in screen coordinates.
        mx += g_viewOrigin.x;
        my += g_viewOrigin.y;
        // Rounds the horizontal step to the nearest multiple of 8: 11 gives 8, 13 gives 16 and -5
        // gives -8.
        Point next{(mx - m0.x + 4) & ~7, my - m0.y};
        // Limits the step to keep the window on the screen: at x 40 and 160 wide on a 640 screen,
        // it may run from -40 to 440.
        next.x = std::min(std::max(next.x, -pos.x), g_screenRect.size.x - size.x - pos.x);
        next.y = std::min(std::max(next.y, -pos.y), g_screenRect.size.y - size.y - pos.y);
        if (next != delta) {
            DrawDragOutline(delta);
            delta = next;
            DrawDragOutline(delta);
        }
    }
    DrawDragOutline(delta);
    SetCanvasToScreenRect();
    if (delta != Point{0, 0}) {
        MovePopupWindowBySwap({pos.x + delta.x, pos.y + delta.y});
    }
}

void PopupWindow::MovePopupWindowBySwap(Point position)
{
    ScopedDrawingState saved;
    ScopedDraw section;
    SetCanvasToScreenRect();
    if (!HasSavedArea()) {
        screenPosition = position;
        SetCanvasToScreenRect();
        return;
    }
    if (!ReloadIfSpilled()) {
        return;  // its background is spilled under windows saved later: it stays where it is
    }
    // The old background returns to the screen and the window's pixels go into the save area,
    // then the window's pixels go to the new place and the background there into the save area.
    TransferScreenArea(savedSize.x, savedSize.y, SCREEN_AREA_SWAP, SavedAreaPointer());
    // The first swap has put the old background back, so the second saves the right pixels even
    // where the two places overlap.
    screenPosition = position;
    SetCanvasToScreenRect();
    TransferScreenArea(savedSize.x, savedSize.y, SCREEN_AREA_SWAP, SavedAreaPointer());
}

// The window must be the last that saved, or RestoreArea puts nothing back. The canvas must still
// cover the old area on entry, because the restore draws through it before r is set.
void PopupWindow::ResavePopupWindowArea(const Rect& r)
{
    ScopedDrawingState saved;
    ScopedDraw section;
    RestoreArea();
    canvas.SetCanvasRect(r);
    SaveArea();
}

// ---- PanelWindow

void PanelWindow::Paint()
{
    if (framed != 0) {
        DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], frameStyle, 0);
    }
}
