/*
 * Asks the player a battle's questions while the map stays live: a window offers rows, icons, a
 * prompt or facings, and for some questions a press on the map answers with a cell instead. A
 * picker fills one of the static windows and hands it to Ask, which opens it, runs the modal loop
 * and decodes the answer; the handlers end that loop through g_modalResult or g_modalDone. Ticks
 * meanwhile move the hover marks and blink the units that can still act. The marks and the unit
 * information box keep the pixels they cover, so they must be taken off before a window moves or
 * the map scrolls. InitBattlePickers has to run before the first question.
 */
#include "war/battle_windows.h"

#include <algorithm>
#include <cstring>

#include "flow/startup.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/surface.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/text_layout.h"
#include "toolkit/list_window.h"
#include "war/battle_graphics.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "world/ids.h"
#include "world/items.h"
#include "world/officers.h"

// Live only between BeginMapPick and EndMapPick; HandleTick counts it and flips the phase.
UnitBlink g_unitBlink;

namespace {

constexpr u32 LIST_MENU_ID = 1;
constexpr u32 ICON_MENU_ID = 1;
constexpr u32 PROMPT_BOX_ID = 28;
constexpr u32 DIRECTION_PANEL_ID = 29;
constexpr u32 BATTLE_WINDOW_FLAGS = WINDOW_NO_RAISE | WINDOW_NO_REPAINT_ON_CLOSE;
constexpr u32 FRAME_STYLE = 3;
constexpr i32 ROW_HEIGHT = 20;
// The rows begin 4 pixels in and 16 down. BattleListMenu::Open adds 8 to the text width and 20 to
// the rows' height, which leaves 4 pixels at the right and at the bottom.
constexpr i32 ROWS_X = 4;
constexpr i32 ROWS_Y = 16;
constexpr u32 ROW_COLOUR = 0x87;
// Icon i gets the id 512 + i, so the handler recovers its index by subtraction. The facings number
// their buttons in the same way within their own panel.
constexpr u32 ICON_BUTTON_ID = 512;
constexpr u32 ICON_FRAME_UP = 16320;
constexpr u32 ICON_FRAME_DOWN = 16704;
constexpr u32 CANCEL_BUTTON_ID = 256;
constexpr u32 CANCEL_UP = 14752;
constexpr u32 CANCEL_DOWN = 15152;
constexpr u32 FACING_BUTTON_ID = 512;
constexpr i32 INFO_BOX_W = 136;
constexpr i32 INFO_BOX_H = 132;
// The pixels under the information box stay here while it is shown, so this part of the block must
// not be overwritten until HideUnitInfoBox has put them back.
constexpr u32 INFO_BOX_SAVE_AT = 1000;  // in PackMem
constexpr u32 CURSOR_COLOUR = 15;
// A phase lasts ten ticks, a full blink twenty.
constexpr u32 BLINK_TICKS = 10;

// While shown is true the saved pixels are valid and the canvas bounds give the box's place; after
// hiding, the bounds are merely those of the last box.
struct InfoBox {
    Canvas canvas;
    bool shown = false;
};
InfoBox g_unitInfoBox;
// One cell's worth of screen under the corner marks, valid only while cursorShown is set; there is
// room for a single marked cell.
u8 g_cellCursorSave[CELL_PICTURE_BYTES];

// The window of the question being asked, for closing it round a scroll.
BattlePickerWindow* g_asking = nullptr;

i32 ScreenW() { return BattleScreenSize().x; }
i32 ScreenH() { return BattleScreenSize().y; }

bool IsBarEvent(u32 id)
{
    return id == SCROLL_DOWN_ARROW || id == SCROLL_UP_ARROW || id == SCROLL_THUMB_VERTICAL || id == SCROLL_PAGE_DOWN ||
           id == SCROLL_PAGE_UP;
}

// The cell's 32 x 32 screen square, clipped to the map view.
Rect CellScreenRect(u32 column, u32 row)
{
    // View points count from the top of the map, so the bar's 48 pixels are added: view point (64,
    // 32) becomes screen point (64, 80).
    const Point p = g_battleView.CellToViewPoint(column, row);
    Rect r{{p.x, p.y + BATTLE_STATUS_BAR_HEIGHT}, {BATTLE_CELL_PIXELS, BATTLE_CELL_PIXELS}};
    return r;
}

// The comparisons are strict, so squares that merely touch do not overlap: a cell covering x 32 to
// 63 is free of a window that starts at 64.
bool Overlaps(const Rect& a, const Rect& b)
{
    return a.pos.x < b.pos.x + b.size.x && b.pos.x < a.pos.x + a.size.x && a.pos.y < b.pos.y + b.size.y &&
           b.pos.y < a.pos.y + a.size.y;
}

void BeginMapPick()
{
    BeginPicking();
    // A fresh counter gives the first phase its full length in each question.
    g_unitBlink = {true, 0, 0};
}

void EndMapPick()
{
    // The phase goes back to rest before the redraw, so a unit caught in the other phase is not
    // left that way. The loop picks its units by the same side and CanUnitActNow tests as the
    // blink.
    g_unitBlink.enabled = false;
    g_unitBlink.phase = 0;
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        const u32 o = GetUnitAt(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS);
        if (o != NO_OFFICER && GetUnitSide(o) == g_battleActingSide && CanUnitActNow(o)) DrawUnit(o);
    }
    EndPicking();
}

// One question: the window configured by the caller is opened, the map goes live, and the
// answer comes back with a cell result turned into its column and row.
u32 Ask(BattlePickerWindow& w, u32* column, u32* row, bool cellPickAllowed = true)
{
    PushModalState();
    // Set on every question because the windows are static and would otherwise keep the value of
    // the one before.
    w.cellPickAllowed = cellPickAllowed;
    w.Open();
    // Set after Open and cleared before Close, so HideBattleWindows and ShowBattleWindows find a
    // window here only while it is fully set up.
    g_asking = &w;
    BeginMapPick();
    u32 r = RunModalLoop();
    EndMapPick();
    g_asking = nullptr;
    w.Close();
    PopModalState();
    // Undoes the packing of HandleLeftButton: on 25 columns, PICKED_CELL + 53 is column 3, row 2.
    // For other answers the caller's column and row stay untouched, so they may be read only after
    // PICKED_CELL.
    if (r >= PICKED_CELL && r < PICKED_CELL + BATTLE_CELLS) {
        if (column != nullptr) *column = (r - PICKED_CELL) % BATTLE_COLUMNS;
        if (row != nullptr) *row = (r - PICKED_CELL) / BATTLE_COLUMNS;
        return PICKED_CELL;
    }
    return r;
}

}  // namespace

// The map test comes first, so the unit's state is asked only for an officer who is on the map.
bool CanUnitActNow(u32 officer) { return IsUnitOnMap(officer) && !IsUnitDone(officer) && !IsUnitConfused(officer); }

// ---- the shared window -------------------------------------------------------------------------

u32 BattlePickerWindow::HitTestItem(Point) { return NO_EVENT_ID; }

void BattlePickerWindow::PlaceAndOpen(i32 w, i32 h)
{
    // A negative coordinate means no place has been kept: the window is centred, 160 pixels wide
    // on a 640-pixel screen at x 240. The stored place itself stays as it was, so a window that
    // was never dragged is centred anew for each size.
    Point p = stored;
    if (p.x < 0 || p.y < 0) p = {(ScreenW() - w) / 2, (ScreenH() - h) / 2};
    // A kept place may not fit a window that is now larger, so it is pulled back onto the screen.
    // The outer max wins for a window wider than the screen, which then starts at 0.
    p.x = std::max(0, std::min(p.x, ScreenW() - w));
    p.y = std::max(0, std::min(p.y, ScreenH() - h));
    MoveTo(p.x, p.y, w, h);
}

void BattlePickerWindow::DragAndKeepPlace()
{
    // The marks go first, since their saved pixels would be wrong once the window has moved across
    // them. The place kept afterwards serves later questions in this window until
    // InitBattlePickers resets it.
    RemoveHoverMarks();
    DragPopupWindow();
    stored = screenPosition;
}

void BattlePickerWindow::PaintPanel()
{
    // The canvas is laid over the window's present place on each paint, so drawing can start at
    // (0, 0) even after a drag.
    canvas.SetCanvasRect(GetScreenRect());
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], FRAME_STYLE, 0);
}

int BattlePickerWindow::HandleLeftButton(InputEvent* event)
{
    // Scrolling takes precedence, so a press that scrolls at the edge is not also read as a choice
    // of the cell there. Otherwise a press outside picks a cell, one on an item goes to the
    // children, and one on the bare panel drags it.
    if (EdgeScroll()) return 1;
    const Point m = GetMousePosOnScreen();
    if (!PointInRect(m, GetScreenRect())) {
        if (cellPickAllowed) {
            const CellPoint c = g_battleView.ScreenToCell(m.x, m.y);
            // Column and row travel as one number above PICKED_CELL, which keeps them apart from
            // row and icon indices; Ask splits them again.
            if (c.column != NO_CELL) g_modalResult = PICKED_CELL + c.column + BATTLE_COLUMNS * c.row;
        }
        return g_modalResult != NO_EVENT_ID ? 1 : 0;
    }
    if (HitTestItem(m) != NO_EVENT_ID) {
        DispatchLeftButtonToChildren(event);
        return 1;
    }
    DragAndKeepPlace();
    return 1;
}

int BattlePickerWindow::HandleRightButton(InputEvent*)
{
    // A question that allows no cell also refuses the right button, so it cannot be cancelled this
    // way and has to be answered in its window.
    if (!cellPickAllowed) return 0;
    g_modalDone = 1;
    return 1;
}

int BattlePickerWindow::Close()
{
    RemoveHoverMarks();
    return ClosePopupWindow();
}

void BattlePickerWindow::RemoveHoverMarks()
{
    // The two marks exclude each other: an occupied cell shows the information box, an empty one
    // the corner marks. The corner marks are located through the view's current origin, so this
    // must run before the origin changes or the saved pixels land on another cell.
    if (hoverUnit != NO_OFFICER) {
        HideUnitInfoBox();
        hoverUnit = NO_OFFICER;
    } else if (cursorShown && lastColumn != NO_CELL) {
        const Rect r = CellScreenRect(lastColumn, lastRow);
        g_mainCanvas.PutCanvasImage(r.pos.x, r.pos.y, r.size.x, r.size.y, DRAW_MODE_COPY, g_cellCursorSave);
        cursorShown = false;
    }
    // The next tick shows the marks again, also when the mouse rests on the same cell (the next
    // question, after a drag or a scroll).
    lastColumn = NO_CELL;
    lastRow = NO_CELL;
}

void BattlePickerWindow::ShowHoverMarks(u32 column, u32 row)
{
    const u32 unit = GetUnitAt(column, row);
    if (unit != NO_OFFICER) {
        ShowUnitInfoBox(unit);
        hoverUnit = unit;
        return;
    }
    // Saving again while the marks stand would store them as background, and they could never be
    // removed.
    if (cursorShown) return;
    const Rect r = CellScreenRect(column, row);
    g_mainCanvas.GetCanvasImage(r.pos.x, r.pos.y, r.size.x, r.size.y, g_cellCursorSave);
    const i32 x = r.pos.x, y = r.pos.y;
    DeferCanvasUpdate(0);
    // Eight short lines form a bracket at each corner, over offsets 0 to 7 and 24 to 31, and leave
    // the middle of each edge open.
    for (const auto& [x1, y1, x2, y2] : {std::array<i32, 4>{x, y, x + 7, y},
                                         {x, y, x, y + 7},
                                         {x + 24, y, x + 31, y},
                                         {x + 31, y, x + 31, y + 7},
                                         {x, y + 31, x + 7, y + 31},
                                         {x, y + 24, x, y + 31},
                                         {x + 24, y + 31, x + 31, y + 31},
                                         {x + 31, y + 24, x + 31, y + 31}})
        g_mainCanvas.DrawCanvasLine(x1, y1, x2, y2, CURSOR_COLOUR);
    DeferCanvasUpdate(1);
    cursorShown = true;
}

void BattlePickerWindow::HandleTick(InputEvent*)
{
    const Point m = GetMousePosOnScreen();
    CellPoint c = g_battleView.ScreenToCell(m.x, m.y);
    // A cell even partly under the window counts as none, because marks saved and drawn there
    // would cut into the window.
    if (c.column != NO_CELL && Overlaps(CellScreenRect(c.column, c.row), GetScreenRect())) c = {NO_CELL, NO_CELL};
    // Work is done only when the cell changes. The old marks must go while lastColumn and lastRow
    // still name their cell; the removal clears both, so the new cell is stored last.
    if (c.column != lastColumn || c.row != lastRow) {
        RemoveHoverMarks();
        if (c.column != NO_CELL) ShowHoverMarks(c.column, c.row);
        lastColumn = c.column;
        lastRow = c.row;
    }
    if (g_battleView.picking) UpdateScrollCursor(true);
    if (!g_unitBlink.enabled || g_battleActingSide == NO_SIDE) return;
    if (++g_unitBlink.counter < BLINK_TICKS) return;
    g_unitBlink.counter = 0;
    g_unitBlink.phase ^= 1;
    // Taken from the canvas bounds, which are out of date once the box is hidden; hence the test
    // of shown below.
    const Rect box{{g_unitInfoBox.canvas.originX, g_unitInfoBox.canvas.originY}, {INFO_BOX_W, INFO_BOX_H}};
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        const u32 x = i % BATTLE_COLUMNS, y = i / BATTLE_COLUMNS;
        const u32 o = GetUnitAt(x, y);
        if (o == NO_OFFICER || GetUnitSide(o) != g_battleActingSide || !CanUnitActNow(o) ||
            !g_battleView.IsCellVisible(x, y))
            continue;
        const Rect cell = CellScreenRect(x, y);
        // Units under the window or the information box are left out, as drawing them would paint
        // over it. They are drawn again at a later flip once they are uncovered.
        if (Overlaps(cell, GetScreenRect()) || (g_unitInfoBox.shown && Overlaps(cell, box))) continue;
        if (x == lastColumn && y == lastRow) {
            ScopedDraw section;
            DrawUnit(o);
        } else {
            DrawUnit(o);
        }
    }
}

// ---- the list menu -----------------------------------------------------------------------------

BattleListMenu::BattleListMenu() { SetListArrowPictures(&scrollBar); }

// The bar is a member of the menu, so it leaves the child list before it is destroyed.
BattleListMenu::~BattleListMenu() { RemoveChildView(&scrollBar); }

int BattleListMenu::HandleLeftButton(InputEvent* event)
{
    // A press on the scroll bar scrolls: the bar lies beside the rows, where a press would
    // otherwise drag the window.
    const Point m = GetMousePosOnScreen();
    // The bar's rectangle is relative to the window, so the mouse is converted first. The test of
    // scrolls matters because a short list keeps the bar rectangle of an earlier, longer one.
    if (scrolls && PointInRect({m.x - screenPosition.x, m.y - screenPosition.y}, scrollBar.rect)) {
        DispatchLeftButtonToChildren(event);
        return 1;
    }
    return BattlePickerWindow::HandleLeftButton(event);
}

int BattleListMenu::Open()
{
    // The menu object is reused, so scroll position and pressed row start afresh here.
    rowsShown = std::min<u32>(static_cast<u32>(items.size()), BATTLE_LIST_ROWS);
    firstRow = 0;
    pressedRow = NO_EVENT_ID;
    scrolls = items.size() > BATTLE_LIST_ROWS;
    u32 longest = 0;
    for (const char* t : items) longest = std::max<u32>(longest, static_cast<u32>(std::strlen(t)));
    // Text is measured in bytes at 8 pixels each, so a two-byte GBK character takes 16. The
    // minimum is rounded down to whole bytes: with a longest text of 10 and minWidth 100, 100 / 8
    // gives 12 and the rows are 96 wide.
    textWidth = 8 * static_cast<i32>(std::max(longest, minWidth / 8));
    // With the bar, 96 pixels of text make a window 120 wide: the bar starts at 100, is 16 wide
    // and leaves 4 on either side.
    const i32 w = textWidth + (scrolls ? 24 : 8), h = ROW_HEIGHT * static_cast<i32>(rowsShown) + 20;
    RemoveChildView(&scrollBar);
    if (scrolls) {
        AddChildView(&scrollBar);
        scrollBar.visible = 1;
        scrollBar.Layout(w - 20, ROWS_Y, 16, ROW_HEIGHT * static_cast<i32>(rowsShown));
        scrollBar.minimum = {0, 0};
        // The range counts items, not pixels, so HandleEvent can use the bar's position directly
        // as the first row.
        scrollBar.maximum = {0, static_cast<i32>(items.size())};
        scrollBar.page = {0, static_cast<i32>(rowsShown)};
        scrollBar.position = {0, 0};
    }
    PlaceAndOpen(w, h);
    return 1;
}

int BattleListMenu::Close()
{
    const int closed = BattlePickerWindow::Close();
    RemoveChildView(&scrollBar);
    return closed;
}

u32 BattleListMenu::HitTestItem(Point screen)
{
    // The answer is an item index, not a place on the screen: with firstRow 3, a point 45 pixels
    // down the rows gives 45 / 20 = 2, thus item 5.
    const Point p{screen.x - screenPosition.x - ROWS_X, screen.y - screenPosition.y - ROWS_Y};
    if (!PointInRect(p, {{0, 0}, {textWidth, ROW_HEIGHT * static_cast<i32>(rowsShown)}})) return NO_EVENT_ID;
    return firstRow + static_cast<u32>(p.y / ROW_HEIGHT);
}

void BattleListMenu::DrawRow(u32 index)
{
    // This also drops NO_EVENT_ID, which HandleEvent passes when the mouse enters or leaves the
    // rows.
    if (index < firstRow || index >= firstRow + rowsShown || index >= items.size()) return;
    // Rows are also drawn from the event handler, outside a paint, so the drawing state is set up
    // here and restored on return.
    ScopedDrawingState saved;
    MakeViewCoordinatesCurrent();
    ScopedDraw section;
    DrawTextButton(ROWS_X, ROWS_Y + ROW_HEIGHT * static_cast<i32>(index - firstRow), textWidth, ROW_HEIGHT,
                   items[index], ROW_COLOUR, index == pressedRow ? 1 : 0, 15);
}

void BattleListMenu::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    canvas.FillCanvasRect(0, 0, rect.size.x, ROWS_Y, 13);
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], FRAME_STYLE, 0);
    DeferCanvasUpdate(0);
    for (u32 i = firstRow; i < firstRow + rowsShown; ++i) DrawRow(i);
    DeferCanvasUpdate(1);
}

void BattleListMenu::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON || g_modalResult != NO_EVENT_ID) return;
    if (IsBarEvent(event->id)) {
        const u32 position = static_cast<u32>(std::max(scrollBar.position.y, 0));
        // When the bar has not moved, as at the end of the list, nothing needs painting; the
        // handler just waits for the buttons to come up.
        if (position == firstRow) {
            WaitButtonsReleased();
            return;
        }
        firstRow = position;
        Paint();
        return;
    }
    // The row under the held button is pressed; the release chooses it.
    do {
        const u32 now = HitTestItem(GetMousePosOnScreen());
        if (now != pressedRow) {
            const u32 before = pressedRow;
            // Changed before both draws, because DrawRow compares against it: the old row comes
            // out raised and the new one pressed.
            pressedRow = now;
            DrawRow(before);
            DrawRow(now);
        }
    } while (GetMouseLeftButton() != 0);
    // Released outside the rows, the button leaves NO_EVENT_ID here, so nothing is chosen and the
    // question stays open.
    g_modalResult = pressedRow;
}

// ---- the icon menu -----------------------------------------------------------------------------

int BattleIconMenu::Open()
{
    const i32 n = static_cast<i32>(icons.size());
    // Ten icons to a line, and (n + 9) / 10 rounds the lines up: 12 icons give a width of 32 * 10
    // + 24 = 344 and a height of 36 * 2 + 12 = 84.
    const i32 w = 32 * std::min(n, 10) + 24, h = 36 * ((n + 9) / 10) + 12;
    // The child list points into the vector, so icons must not grow or be cleared until Close has
    // detached each button.
    for (IconButton& b : icons) AddChildView(&b);
    PlaceAndOpen(w, h);
    return 1;
}

int BattleIconMenu::Close()
{
    const int closed = BattlePickerWindow::Close();
    for (IconButton& b : icons) RemoveChildView(&b);
    icons.clear();
    return closed;
}

void BattleIconMenu::Paint() { PaintPanel(); }

void BattleIconMenu::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON || g_modalResult != NO_EVENT_ID) return;
    // Bounded by the icons present, so with three of them only ids 512 to 514 count as answers.
    if (event->id >= ICON_BUTTON_ID && event->id < ICON_BUTTON_ID + icons.size()) {
        g_modalResult = event->id - ICON_BUTTON_ID;
    } else if (event->id == id) {
        DragAndKeepPlace();
    }
}

// ---- the prompt ------------------------------------------------------------------------------------

int BattlePromptBox::Open()
{
    i32 lines = 0;
    const i32 columns = MeasureText(&lines, text);
    // Eight pixels per text column with 16 at each side, but at least 160: 10 columns need 112 and
    // get 160, 20 columns get 192. Two lines make the height 72.
    const i32 w = std::max(8 * columns + 32, 160), h = ROW_HEIGHT * lines + 32;
    PlaceAndOpen(w, h);
    return 1;
}

void BattlePromptBox::Paint()
{
    PaintPanel();
    canvas.SetCanvasColours(15, 0);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.SetCanvasLineHeight(ROW_HEIGHT);
    // The text goes through %s, so a percent sign in a prompt is printed and not read as a format.
    canvas.PrintCanvasFormatAt(16, 16, "%s", text);
}

// ---- the direction panel -----------------------------------------------------------------------

UnitDirectionPanel::UnitDirectionPanel()
    : cancel(CANCEL_BUTTON_ID, 80, 8, 40, 20, CANCEL_UP, CANCEL_DOWN, 0),
      facings{{FACING_BUTTON_ID, 48, 32, 32, 32, DIRECTION_IMAGES_AT, DIRECTION_IMAGES_AT + 512, 0, &g_mapGraphicsMem},
              {FACING_BUTTON_ID + 1, 80, 64, 32, 32, DIRECTION_IMAGES_AT + DIRECTION_IMAGE_BYTES,
               DIRECTION_IMAGES_AT + DIRECTION_IMAGE_BYTES + 512, 0, &g_mapGraphicsMem},
              {FACING_BUTTON_ID + 2, 48, 96, 32, 32, DIRECTION_IMAGES_AT + 2 * DIRECTION_IMAGE_BYTES,
               DIRECTION_IMAGES_AT + 2 * DIRECTION_IMAGE_BYTES + 512, 0, &g_mapGraphicsMem},
              {FACING_BUTTON_ID + 3, 16, 64, 32, 32, DIRECTION_IMAGES_AT + 3 * DIRECTION_IMAGE_BYTES,
               DIRECTION_IMAGES_AT + 3 * DIRECTION_IMAGE_BYTES + 512, 0, &g_mapGraphicsMem}}
{
    // The buttons stay attached for the panel's whole life. Facings 0 to 3 run clockwise from the
    // top around the middle square at (48, 64), and each one's pressed picture lies 512 bytes, one
    // 32 x 32 picture, after its raised one.
    AddChildView(&cancel);
    for (BitmapButton& b : facings) AddChildView(&b);
}

UnitDirectionPanel::~UnitDirectionPanel()
{
    RemoveChildView(&cancel);
    for (BitmapButton& b : facings) RemoveChildView(&b);
}

int UnitDirectionPanel::Open()
{
    PlaceAndOpen(128, 136);
    return 1;
}

void UnitDirectionPanel::Paint()
{
    PaintPanel();
    canvas.SetCanvasColours(15, 0);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.PrintCanvasTextAt(8, 8, "部队方向"_gbk);
    // Without a unit on the map there is no cell to compose, so the middle square stays empty, as
    // it does on a compact screen.
    if (IsCompactScreen() || !IsUnitOnMap(officer)) return;
    u8 picture[CELL_PICTURE_BYTES];
    // The unit flag is passed alone, so fire, weather and marks on the real cell do not show in
    // the panel.
    ComposeCellPicture(GetUnitColumn(officer), GetUnitRow(officer), DRAW_UNIT, picture);
    canvas.PutCanvasImage(48, 64, BATTLE_CELL_PIXELS, BATTLE_CELL_PIXELS, DRAW_MODE_COPY, picture);
}

int UnitDirectionPanel::HandleLeftButton(InputEvent* event)
{
    // A click outside the panel answers nothing: only a facing, the cancel button or a right
    // click end this question, so a cell never reaches a caller that expects a facing.
    if (!PointInRect(GetMousePosOnScreen(), GetScreenRect())) return EdgeScroll() ? 1 : 0;
    return BattlePickerWindow::HandleLeftButton(event);
}

void UnitDirectionPanel::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) return;
    if (event->id == CANCEL_BUTTON_ID) {
        // Ends the loop without setting a result, as a right click does.
        g_modalDone = 1;
    } else if (event->id >= FACING_BUTTON_ID && event->id < FACING_BUTTON_ID + 4) {
        g_modalResult = event->id - FACING_BUTTON_ID;
    } else if (event->id == id) {
        DragAndKeepPlace();
    }
}

// ---- the windows -------------------------------------------------------------------------------

BattleListMenu& GetBattleListMenu()
{
    // Built on the first call and kept until the program ends. One object serves all questions of
    // its kind, so whatever differs between them must be set before or in Open.
    static BattleListMenu menu;
    return menu;
}
BattleIconMenu& GetBattleIconMenu()
{
    static BattleIconMenu menu;
    return menu;
}
BattlePromptBox& GetBattlePromptBox()
{
    static BattlePromptBox box;
    return box;
}
UnitDirectionPanel& GetUnitDirectionPanel()
{
    static UnitDirectionPanel panel;
    return panel;
}

void InitBattlePickers()
{
    InitPopupWindow(&GetBattleListMenu(), LIST_MENU_ID, BATTLE_WINDOW_FLAGS, 0, 0, 0, 0);
    InitPopupWindow(&GetBattleIconMenu(), ICON_MENU_ID, BATTLE_WINDOW_FLAGS, 0, 0, 0, 0);
    InitPopupWindow(&GetBattlePromptBox(), PROMPT_BOX_ID, BATTLE_WINDOW_FLAGS, 0, 0, 0, 0);
    InitPopupWindow(&GetUnitDirectionPanel(), DIRECTION_PANEL_ID, BATTLE_WINDOW_FLAGS, 0, 0, 0, 0);
    for (BattlePickerWindow* w : {static_cast<BattlePickerWindow*>(&GetBattleListMenu()),
                                  static_cast<BattlePickerWindow*>(&GetBattleIconMenu()),
                                  static_cast<BattlePickerWindow*>(&GetBattlePromptBox()),
                                  static_cast<BattlePickerWindow*>(&GetUnitDirectionPanel())})
        w->stored = {-1, -1};
    // The box and the running question are forgotten without putting back the pixels beneath them,
    // so this must not run while a question is open.
    g_unitInfoBox = {};
    g_unitInfoBox.canvas.InitCanvas();
    g_unitBlink = {};
    g_asking = nullptr;
}

void HideBattleWindows()
{
    if (g_asking != nullptr) {
        g_asking->RemoveHoverMarks();
        // Calls ClosePopupWindow and not the window's own Close, which would clear the icons or
        // detach the scroll bar; the question keeps its contents for ShowBattleWindows.
        g_asking->ClosePopupWindow();
    }
}

void ShowBattleWindows()
{
    // Open would reset a list to its first row and place the window again; this brings it back as
    // it was hidden.
    if (g_asking != nullptr) g_asking->OpenPopupWindow();
}

// ---- the pickers -------------------------------------------------------------------------------

u32 RunBattleListPicker(u32* column, u32* row, const char* const* items, u32 count, u32 minWidth)
{
    BattleListMenu& menu = GetBattleListMenu();
    // Only the pointers are copied, so the strings must outlive the question. Items beyond
    // MAX_BATTLE_MENU_ITEMS are left out.
    menu.items.assign(items, items + std::min(count, MAX_BATTLE_MENU_ITEMS));
    menu.minWidth = minWidth;
    return Ask(menu, column, row);
}

u32 PickFromBattleList(const char* const* items, u32 count, u32 minWidth)
{
    const u32 r = RunBattleListPicker(nullptr, nullptr, items, count, minWidth);
    // The map stays clickable here, but this caller wants an item, so a press on a cell counts as
    // no choice.
    return r == PICKED_CELL ? NO_EVENT_ID : r;
}

u32 RunBattleIconPicker(u32* column, u32* row, const u32* icons, u32 count, bool cellPickAllowed)
{
    BattleIconMenu& menu = GetBattleIconMenu();
    menu.icons.clear();
    count = std::min(count, MAX_BATTLE_MENU_ITEMS);
    menu.icons.reserve(count);
    // Icon 13 lands in column 3 of the second line, at x 12 + 32 * 3 = 108 and y 12 + 36 = 48.
    for (u32 i = 0; i < count; ++i)
        menu.icons.emplace_back(ICON_BUTTON_ID + i, 12 + 32 * static_cast<i32>(i % 10),
                                12 + 36 * static_cast<i32>(i / 10), 32, 24, ICON_FRAME_UP, ICON_FRAME_DOWN, icons[i]);
    return Ask(menu, column, row, cellPickAllowed);
}

u32 PickFromBattleIcons(const u32* icons, u32 count, bool cellPickAllowed)
{
    const u32 r = RunBattleIconPicker(nullptr, nullptr, icons, count, cellPickAllowed);
    return r == PICKED_CELL ? NO_EVENT_ID : r;
}

u32 PickBattleCell(u32* column, u32* row, const char* prompt)
{
    BattlePromptBox& box = GetBattlePromptBox();
    box.text = prompt != nullptr ? prompt : "";
    const u32 r = Ask(box, column, row);
    return r == PICKED_CELL ? r : NO_EVENT_ID;
}

u32 PickBattleUnit(const char* prompt)
{
    u32 column = NO_CELL, row = NO_CELL;
    if (PickBattleCell(&column, &row, prompt) != PICKED_CELL) return NO_OFFICER;
    // An empty cell also gives NO_OFFICER, so the caller cannot tell it from a cancelled question.
    return GetUnitAt(column, row);
}

u32 PickUnitFacing(u32 officer)
{
    UnitDirectionPanel& panel = GetUnitDirectionPanel();
    panel.officer = officer;
    const Point m = GetMousePosOnScreen();
    // Puts the middle row of facings at the mouse's height, with x rounded down to a multiple of
    // 8: a mouse at (205, 150) gives (192, 70). Neither value is negative, so PlaceAndOpen does
    // not centre the panel, and a place kept from an earlier drag is replaced.
    panel.stored = {std::max(0, m.x - 8) / 8 * 8, std::max(0, m.y - 80)};
    // Cell picks stay allowed so that the right button can cancel; the panel's own
    // HandleLeftButton keeps cells from becoming answers.
    const u32 r = Ask(panel, nullptr, nullptr);
    return r < 4 ? r : NO_EVENT_ID;
}

// ---- the unit information box ------------------------------------------------------------------

Point UnitInfoBoxPlace(Point cell)
{
    const i32 w = g_battleView.columns * BATTLE_CELL_PIXELS, h = g_battleView.rows * BATTLE_CELL_PIXELS;
    // The box goes towards the middle of the map and clear of the unit's cell. In a 640 x 416
    // view, a cell at (96, 80) puts it at (176, 96) and one at (400, 300) at (200, 200), where its
    // 136 pixels end at 336.
    const i32 x = cell.x < w / 2 ? cell.x + 80 : cell.x - 200;
    const i32 y = cell.y < h / 2 ? cell.y + 16 : cell.y - 100;
    return {std::max(x, 0), std::max(y, 0)};
}

bool IsUnitInfoBoxShown() { return g_unitInfoBox.shown; }

void ShowUnitInfoBox(u32 officer)
{
    // A second call must not save the screen again, or the box itself would become the background
    // that is put back.
    if (g_unitInfoBox.shown || !IsUnitOnMap(officer)) return;
    const Point cell = g_battleView.CellToViewPoint(GetUnitColumn(officer), GetUnitRow(officer));
    const Point at = UnitInfoBoxPlace({cell.x, cell.y + BATTLE_STATUS_BAR_HEIGHT});
    Canvas& c = g_unitInfoBox.canvas;
    c.SetCanvasBounds(at.x, at.y, INFO_BOX_W, INFO_BOX_H);
    // Saved before the first stroke of the box; the canvas bounds must already be set, since they
    // decide which part of the screen is read.
    c.GetCanvasImage256(0, 0, INFO_BOX_W, INFO_BOX_H, GetBlockPointer(&g_packMem, INFO_BOX_SAVE_AT));
    g_unitInfoBox.shown = true;
    DeferCanvasUpdate(0);
    DrawFramedBox(&c, 0, 0, INFO_BOX_W, INFO_BOX_H, g_panelColours[0], g_panelColours[1], 0, 0);
    c.SetCanvasColours(IsDefenderUnit(officer) ? 15 : 14, 0);
    c.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    c.SetCanvasLineHeight(20);
    c.SetCanvasCursor(8, 6);
    const u32 f = GetEffectiveFormation(officer);
    static const char* const TERRAIN_TYPES[3] = {"平地"_gbk, "山岳"_gbk, "水上"_gbk};
    // Keeps the index inside the three names; a larger type shows the last one.
    const u32 type = std::min<u32>(GetFormationTerrainType(f), 2);
    // The figures are the unit's own: its force's technologies raise the formation's.
    c.PrintCanvasFormat("%-8s武%4u\n"_gbk, GetOfficerName(officer), GetOfficerWar(officer));
    c.PrintCanvasFormat("兵%6u体%4u\n"_gbk, GetUnitHealthySoldiers(officer), GetUnitStamina(officer));
    c.PrintCanvasFormat("%-8s %4s型\n"_gbk, GetFormationFullName(f), TERRAIN_TYPES[type]);
    c.PrintCanvasFormat("攻击/防御%-2u/%2u\n"_gbk, GetOfficerFormationAttack(f, officer),
                        GetOfficerFormationDefence(f, officer));
    c.PrintCanvasFormat("弓攻/弓防%-2u/%2u\n"_gbk, GetOfficerFormationBowAttack(f, officer),
                        GetOfficerFormationBowDefence(f, officer));
    c.PrintCanvasFormat("行动%3u射程%2u"_gbk, GetFormationMovePoints(f), GetUnitRange(officer));
    DeferCanvasUpdate(1);
}

void HideUnitInfoBox()
{
    if (!g_unitInfoBox.shown) return;
    // Puts the area back as it was when the box opened, so a change drawn beneath it meanwhile
    // would be lost.
    g_unitInfoBox.canvas.PutCanvasPixelImage(0, 0, INFO_BOX_W, INFO_BOX_H, DRAW_MODE_COPY,
                                             GetBlockPointer(&g_packMem, INFO_BOX_SAVE_AT));
    g_unitInfoBox.shown = false;
}
