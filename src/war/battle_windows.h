#pragma once
// The battle's questions: a text list, an icon menu, a prompt while the player points at a cell
// and the facing panel. While one is open the map stays live: a unit under the mouse shows its
// information box and an empty cell a cursor, the units that can still act blink, the map
// scrolls at its edges and a left click on a map cell outside the window answers with that cell
// (10000 + column + 25 x row). A right click cancels (NO_EVENT_ID).

#include <vector>

#include "toolkit/button.h"
#include "toolkit/modal.h"
#include "toolkit/scroll_bar.h"
#include "war/battle_state.h"
#include "world/ids.h"

inline constexpr u32 PICKED_CELL = 10000;
inline constexpr u32 MAX_BATTLE_MENU_ITEMS = 40;
inline constexpr u32 BATTLE_LIST_ROWS = 10;

struct UnitBlink {
    bool enabled = false;
    u32 phase = 0;
    u32 counter = 0;
};
extern UnitBlink g_unitBlink;

class BattlePickerWindow : public PopupWindow {
public:
    int HandleLeftButton(InputEvent* event) override;
    int HandleRightButton(InputEvent* event) override;
    int Close() override;
    void HandleTick(InputEvent* event) override;
    // The item under a screen point, NO_EVENT_ID when a press there drags the window.
    virtual u32 HitTestItem(Point screen);

    void RemoveHoverMarks();
    void ShowHoverMarks(u32 column, u32 row);
    // At the stored place or centred, kept on the screen, then opened.
    void PlaceAndOpen(i32 w, i32 h);
    void DragAndKeepPlace();
    // The window's framed panel, the canvas set to it.
    void PaintPanel();

    bool cursorShown = false;
    u32 hoverUnit = NO_OFFICER;
    u32 lastColumn = NO_CELL;
    u32 lastRow = NO_CELL;
    bool cellPickAllowed = false;
    Point stored{-1, -1};  // the place chosen by a drag; none yet while negative
};

class BattleListMenu : public BattlePickerWindow {
public:
    BattleListMenu();
    ~BattleListMenu() override;
    int HandleLeftButton(InputEvent* event) override;
    int Open() override;
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    void Paint() override;
    u32 HitTestItem(Point screen) override;
    void DrawRow(u32 index);

    std::vector<const char*> items;
    u32 minWidth = 0;
    u32 rowsShown = 0;
    u32 firstRow = 0;
    u32 pressedRow = NO_EVENT_ID;
    i32 textWidth = 0;
    bool scrolls = false;
    VerticalScrollBar scrollBar;
};

class BattleIconMenu : public BattlePickerWindow {
public:
    int Open() override;
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    void Paint() override;
    u32 HitTestItem(Point) override { return 0; }

    std::vector<IconButton> icons;
};

class BattlePromptBox : public BattlePickerWindow {
public:
    int Open() override;
    void Paint() override;

    const char* text = "";
};

class UnitDirectionPanel : public BattlePickerWindow {
public:
    UnitDirectionPanel();
    ~UnitDirectionPanel() override;
    int Open() override;
    int HandleLeftButton(InputEvent* event) override;
    void HandleEvent(InputEvent* event) override;
    void Paint() override;
    u32 HitTestItem(Point) override { return 0; }

    u32 officer = NO_OFFICER;
    BitmapButton cancel;
    BitmapButton facings[4];
};

BattleListMenu& GetBattleListMenu();
BattleIconMenu& GetBattleIconMenu();
BattlePromptBox& GetBattlePromptBox();
UnitDirectionPanel& GetUnitDirectionPanel();

// Builds the four windows and resets the information box.
void InitBattlePickers();
// Placed on the map, not done today and not confused.
bool CanUnitActNow(u32 officer);

// Index, or NO_EVENT_ID when cancelled or a map cell was clicked.
u32 PickFromBattleList(const char* const* items, u32 count, u32 minWidth);
// Index, PICKED_CELL with the cell, or NO_EVENT_ID.
u32 RunBattleListPicker(u32* column, u32* row, const char* const* items, u32 count, u32 minWidth);
// Icons are picture offsets in the interface graphics.
u32 RunBattleIconPicker(u32* column, u32* row, const u32* icons, u32 count, bool cellPickAllowed);
u32 PickFromBattleIcons(const u32* icons, u32 count, bool cellPickAllowed);
// PICKED_CELL with the cell, or NO_EVENT_ID.
u32 PickBattleCell(u32* column, u32* row, const char* prompt);
// The officer on the picked cell; NO_OFFICER for an empty cell or a cancel.
u32 PickBattleUnit(const char* prompt);
// 0..3 (up, right, down, left), or NO_EVENT_ID when cancelled.
u32 PickUnitFacing(u32 officer);

void ShowUnitInfoBox(u32 officer);
void HideUnitInfoBox();
bool IsUnitInfoBoxShown();
// The information box's place for a unit's cell at (x, y) on the screen.
Point UnitInfoBoxPlace(Point cell);

// Closes the open battle window for a scroll and opens it again after.
void HideBattleWindows();
void ShowBattleWindows();
