// The pop-up menu: a column of texts, scrolling when there are more than fit, that answers the
// index the player releases the button on (NO_EVENT_ID when cancelled). It runs its own modal
// loop inside saved modal state, so any handler may call it.
#pragma once

#include <vector>

#include "toolkit/number_input.h"
#include "toolkit/scroll_bar.h"

constexpr u32 MENU_CENTRED = 0xFFFF;  // x of ShowMenuAt
constexpr u32 MENU_WINDOW_ID = 1000;
constexpr i32 MENU_ROW_HEIGHT = 20;

using MenuTextRoutine = const char* (*)(u32 index);

class PopupMenuWindow : public PopupWindow {
public:
    PopupMenuWindow();
    ~PopupMenuWindow() override;

    int HandleLeftButton(InputEvent* event) override;  // HandlePopupMenuLeftButton
    int HandleRightButton(InputEvent* event) override;  // CancelPopupMenu
    int Close() override;  // ClosePopupMenu
    void HandleEvent(InputEvent* event) override;  // HandlePopupMenuEvent
    void Paint() override;  // PaintPopupMenu

    const char* GetMenuItemText(u32 index) const;
    // The item under a screen point, NO_EVENT_ID when none.
    u32 HitTestMenuRow(Point screen) const;
    void DrawMenuRow(u32 index);
    void DrawMenuRows();

    u32 count = 0;
    u32 highlighted = NO_EVENT_ID;
    std::vector<const char*> strings;  // the caller's pointers; empty with a text routine
    u32 textWidth = 0;
    u32 rowsShown = 0;
    u32 firstRow = 0;
    u32 cancellable = 0;
    MenuTextRoutine textCallback = nullptr;
    VerticalScrollBar scrollBar;
};

// Width and height of a menu and whether it scrolls, before it is placed.
struct MenuLayout {
    i32 width, height;
    u32 textWidth, rowsShown;
    bool scrolls;
};
MenuLayout GetMenuLayout(u32 count, const char* const* strings, MenuTextRoutine textRoutine, u32 mostRows,
                         u32 minWidth);

// How many menus were opened so far.
extern u32 g_popupMenuOpenings;

// Lays the menu out and opens it.
void LayoutPopupMenu(PopupMenuWindow* menu, u32 x, u32 y, u32 count, const char* const* strings,
                     MenuTextRoutine textRoutine, u32 cancellable, u32 mostRows, u32 minWidth);
u32 RunPopupMenu(u32 x, u32 y, u32 count, const char* const* strings, MenuTextRoutine textRoutine, u32 cancellable,
                 u32 mostRows, u32 minWidth);

u32 ShowMenuAt(u32 x, u32 y, u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth);
u32 ShowMenu(u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth);
u32 ShowMenuByCallbackAt(u32 x, u32 y, u32 count, MenuTextRoutine textRoutine, u32 cancellable, u32 mostRows,
                         u32 minWidth);
u32 ShowMenuByCallback(u32 count, MenuTextRoutine textRoutine, u32 cancellable, u32 mostRows, u32 minWidth);
