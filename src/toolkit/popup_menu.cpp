/*
 * Shows a list of texts as a pop-up menu and returns the index of the chosen row. The Show
 * functions all end in RunPopupMenu, which lays out a menu on its own stack frame, runs the modal
 * loop and closes the menu. Drawing and hit testing both work from firstRow and rowsShown, and
 * scroll bar events move firstRow. A press on a row is followed until the button's release, which
 * posts the result; cancelling only sets the done flag, so the result stays NO_EVENT_ID.
 */
#include "toolkit/popup_menu.h"

#include <algorithm>
#include <cstring>

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "toolkit/list_window.h"

// Goes up by one for each layout and is not lowered when a menu closes.
u32 g_popupMenuOpenings = 0;

namespace {

constexpr u32 MENU_FRAME_STYLE = 3;
constexpr u32 MENU_ROW_COLOUR = 0x87;
constexpr u32 MENU_LABEL_COLOUR = 15;
constexpr i32 MENU_ROWS_X = 4;
constexpr i32 MENU_ROWS_Y = 16;
constexpr i32 MENU_BAR_WIDTH = 16;

// The string array wins over the routine, and a null text becomes an empty one, so callers can
// measure and draw the result without a test.
const char* TextOf(u32 index, const char* const* strings, MenuTextRoutine routine)
{
    const char* text = strings != nullptr ? strings[index] : routine != nullptr ? routine(index) : nullptr;
    return text != nullptr ? text : "";
}

bool IsBarEvent(u32 id)
{
    return id == SCROLL_DOWN_ARROW || id == SCROLL_UP_ARROW || id == SCROLL_THUMB_VERTICAL || id == SCROLL_PAGE_DOWN ||
           id == SCROLL_PAGE_UP;
}

}  // namespace

PopupMenuWindow::PopupMenuWindow() { SetListArrowPictures(&scrollBar); }

// The bar is a member and is destroyed before the Window base, so it must leave the child list
// first, also when the menu was never closed.
PopupMenuWindow::~PopupMenuWindow() { RemoveChildView(&scrollBar); }

const char* PopupMenuWindow::GetMenuItemText(u32 index) const
{
    if (index >= count) return "";
    if (!strings.empty()) return strings[index] != nullptr ? strings[index] : "";
    return TextOf(index, nullptr, textCallback);
}

// Works from the screen to the window and then to the rows, so the frame counts as a miss. With
// firstRow 3, the second visible row gives 3 + 1 = 4, an index into the whole list.
u32 PopupMenuWindow::HitTestMenuRow(Point screen) const
{
    Point p{screen.x - screenPosition.x, screen.y - screenPosition.y};
    if (!PointInRect(p, {{0, 0}, rect.size})) return NO_EVENT_ID;
    p.x -= MENU_ROWS_X;
    p.y -= MENU_ROWS_Y;
    if (!PointInRect(p, {{0, 0}, {static_cast<i32>(textWidth), MENU_ROW_HEIGHT * static_cast<i32>(rowsShown)}}))
        return NO_EVENT_ID;
    return firstRow + static_cast<u32>(p.y / MENU_ROW_HEIGHT);
}

void PopupMenuWindow::DrawMenuRow(u32 index)
{
    // Rows scrolled out of view are ignored, and so is NO_EVENT_ID, which lets HandleEvent redraw
    // the old and new highlight without checking either.
    if (index < firstRow || index >= firstRow + rowsShown || index >= count) return;
    ScopedDrawingState saved;
    MakeViewCoordinatesCurrent();
    ScopedDraw section;
    DrawTextButton(MENU_ROWS_X, MENU_ROW_HEIGHT * static_cast<i32>(index - firstRow) + MENU_ROWS_Y,
                   static_cast<i32>(textWidth), MENU_ROW_HEIGHT, GetMenuItemText(index), MENU_ROW_COLOUR,
                   index == highlighted ? 1 : 0, MENU_LABEL_COLOUR);
}

void PopupMenuWindow::DrawMenuRows()
{
    DeferCanvasUpdate(0);
    for (u32 i = firstRow; i < firstRow + rowsShown; ++i) DrawMenuRow(i);
    DeferCanvasUpdate(1);
}

void PopupMenuWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], MENU_FRAME_STYLE, 0);
    DrawMenuRows();
}

int PopupMenuWindow::HandleLeftButton(InputEvent* event)
{
    if (DispatchLeftButtonToChildren(event) != 0) {
        // The menu's own id means its body was hit. A press on a row is reported as taken and left
        // to HandleEvent; one on the frame drags the window.
        if (event->id != id) return 1;  // the bar took it
        if (HitTestMenuRow(GetMousePosOnScreen()) != NO_EVENT_ID) return 1;
        DragPopupWindow();
        return 0;
    }
    // No child took the press, so it fell outside the menu and cancels it where that is allowed.
    if (cancellable != 0) {
        g_modalDone = 1;
        return 1;
    }
    return 0;
}

int PopupMenuWindow::HandleRightButton(InputEvent*)
{
    if (cancellable == 0) return 0;
    g_modalDone = 1;
    return 1;
}

void PopupMenuWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON || event->id == NO_EVENT_ID) return;
    if (IsBarEvent(event->id)) {
        u32 position = static_cast<u32>(std::max(scrollBar.position.y, 0));
        // Nothing moved, so the rows are not drawn again.
        if (position == firstRow) {
            if (event->id == SCROLL_THUMB_VERTICAL) WaitButtonsReleased();
            return;
        }
        firstRow = position;
        DrawMenuRows();
        return;
    }
    if (event->id != id) return;
    // Follow the held button over the items; the release chooses. The row under the pointer is
    // read at least once, since a quick click may already be released when the press arrives.
    do {
        u32 now = HitTestMenuRow(GetMousePosOnScreen());
        if (now != highlighted) {
            u32 before = highlighted;
            highlighted = now;
            DrawMenuRow(before);
            DrawMenuRow(now);
        }
    } while (GetMouseLeftButton() != 0);
    // A release off the rows stores NO_EVENT_ID, which counts as no result, so the menu stays open
    // for another try.
    g_modalResult = highlighted;
}

int PopupMenuWindow::Close()
{
    int closed = ClosePopupWindow();
    strings.clear();
    RemoveChildView(&scrollBar);
    return closed;
}

// All texts are measured, not just the visible ones, so the width holds while scrolling. Each byte
// takes 8 pixels, plus one spare column: 20 texts of at most 10 bytes with mostRows 8 and minWidth
// 64 give 8 rows, a text width of 88 and a window width of 112.
MenuLayout GetMenuLayout(u32 count, const char* const* strings, MenuTextRoutine textRoutine, u32 mostRows, u32 minWidth)
{
    MenuLayout l{};
    l.rowsShown = std::min(count, mostRows);
    l.scrolls = count > l.rowsShown;
    u32 longest = 0;
    for (u32 i = 0; i < count; ++i)
        longest = std::max<u32>(longest, static_cast<u32>(std::strlen(TextOf(i, strings, textRoutine))));
    l.textWidth = 8 * std::max(longest + 1, minWidth / 8);
    // The 8 is a margin of 4 on each side. With a bar, the further 16 hold it directly beside the
    // rows.
    l.width = static_cast<i32>(l.textWidth) + (l.scrolls ? 24 : 8);
    l.height = MENU_ROW_HEIGHT * static_cast<i32>(l.rowsShown) + 20;
    return l;
}

void LayoutPopupMenu(PopupMenuWindow* menu, u32 x, u32 y, u32 count, const char* const* strings,
                     MenuTextRoutine textRoutine, u32 cancellable, u32 mostRows, u32 minWidth)
{
    // The size given here is provisional; MoveTo at the end sets the real one once the layout is
    // known.
    InitPopupWindowDefault(menu, MENU_WINDOW_ID, 0, 0, 640, 400);
    menu->AddChildView(&menu->scrollBar);
    menu->count = count;
    menu->cancellable = cancellable;
    menu->highlighted = NO_EVENT_ID;
    MenuLayout l = GetMenuLayout(count, strings, textRoutine, mostRows, minWidth);
    menu->rowsShown = l.rowsShown;
    menu->firstRow = 0;
    menu->scrollBar.visible = l.scrolls ? 1 : 0;
    if (strings != nullptr)
        menu->strings.assign(strings, strings + count);
    else
        menu->textCallback = textRoutine;
    menu->textWidth = l.textWidth;
    i32 px = static_cast<i32>(x), py = static_cast<i32>(y);
    // Only x is compared, so y is ignored when the menu is centred.
    if (x == MENU_CENTRED) {
        px = g_gameAreaRect.pos.x + (640 - l.width) / 2;
        py = g_gameAreaRect.pos.y + (400 - l.height) / 2;
    }
    // The limit at 0 is applied last, so a menu larger than the screen starts at its top left
    // corner.
    px = std::max(0, std::min(px, g_screenRect.size.x - l.width));
    py = std::max(0, std::min(py, g_screenRect.size.y - l.height));
    if (l.scrolls) {
        VerticalScrollBar& bar = menu->scrollBar;
        bar.Layout(l.width - 20, 16, MENU_BAR_WIDTH, MENU_ROW_HEIGHT * static_cast<i32>(l.rowsShown));
        bar.minimum = {0, 0};
        bar.maximum = {0, static_cast<i32>(count)};
        bar.page = {0, static_cast<i32>(l.rowsShown)};
        bar.position = {0, 0};
    }
    ++g_popupMenuOpenings;
    // Rounding down to the 8-pixel grid, 300 to 296 for example, cannot push the menu past either
    // edge after the limits above.
    menu->MoveTo(px - px % 8, py, l.width, l.height);
}

u32 RunPopupMenu(u32 x, u32 y, u32 count, const char* const* strings, MenuTextRoutine textRoutine, u32 cancellable,
                 u32 mostRows, u32 minWidth)
{
    PopupMenuWindow menu;
    PushModalState();
    LayoutPopupMenu(&menu, x, y, count, strings, textRoutine, cancellable, mostRows, minWidth);
    u32 r = RunModalLoop();
    // Closed explicitly because the destructor does not restore the screen. The result is already
    // in r, since PopModalState brings back the outer loop's.
    menu.Close();
    PopModalState();
    return r;
}

u32 ShowMenuAt(u32 x, u32 y, u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth)
{
    return RunPopupMenu(x, y, count, strings, nullptr, cancellable, mostRows, minWidth);
}

u32 ShowMenu(u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth)
{
    return ShowMenuAt(MENU_CENTRED, MENU_CENTRED, count, strings, cancellable, mostRows, minWidth);
}

// A null string array makes the menu ask the routine for each text, when measuring and again at
// each drawing, so it should give the same text for the same index while the menu is open.
u32 ShowMenuByCallbackAt(u32 x, u32 y, u32 count, MenuTextRoutine textRoutine, u32 cancellable, u32 mostRows,
                         u32 minWidth)
{
    return RunPopupMenu(x, y, count, nullptr, textRoutine, cancellable, mostRows, minWidth);
}

u32 ShowMenuByCallback(u32 count, MenuTextRoutine textRoutine, u32 cancellable, u32 mostRows, u32 minWidth)
{
    return ShowMenuByCallbackAt(MENU_CENTRED, MENU_CENTRED, count, textRoutine, cancellable, mostRows, minWidth);
}
