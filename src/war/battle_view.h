#pragma once
// The battle map on the screen: a 48-pixel status bar across the top and below it a window onto
// the 25 x 24 grid in cells of 32 x 32 pixels, which scrolls at its edges and centres on units.
// Each cell is composed from three terrain layers of 16 x 16 quarter tiles, the food store, the
// unit in its side's colour with its side marker, and the fire, weather and mark overlays. The
// display modes highlight the cells of a question (deployment zone, move range, tactic area,
// targets). Nothing is drawn while the battle is resolved unseen.

#include "platform/canvas.h"
#include "platform/support.h"
#include "war/battle_state.h"

inline constexpr i32 BATTLE_STATUS_BAR_HEIGHT = 48;
inline constexpr i32 BATTLE_CELL_PIXELS = 32;
inline constexpr u32 CELL_PICTURE_BYTES = 512;  // 32 x 32 in four planes

// Display flags of the view.
inline constexpr u32 DISPLAY_DEPLOYMENT_ZONE = 2;
inline constexpr u32 DISPLAY_MOVE_RANGE = 16;
inline constexpr u32 DISPLAY_TACTIC_AREA = 2048;

// Cell draw flags.
inline constexpr u32 DRAW_FIRE = 0x1;
inline constexpr u32 DRAW_UNIT = 0x8;
inline constexpr u32 DRAW_TARGET_MARK = 0x20;
inline constexpr u32 DRAW_CONFUSED = 0x80;  // with DRAW_UNIT
inline constexpr u32 DRAW_RAIN = 0x100;
inline constexpr u32 DRAW_DIMMED = 0x400;
inline constexpr u32 DRAW_OUTSIDE_AREA = 0x800;
inline constexpr u32 DRAW_FOOD_STORE = 0x1000;
inline constexpr u32 DRAW_STORM = 0x2000;
inline constexpr u32 DRAW_HIGHLIGHT = 0x8000;

// Edge-scroll directions, combinable.
inline constexpr u32 SCROLL_UP = 1;
inline constexpr u32 SCROLL_DOWN = 2;
inline constexpr u32 SCROLL_RIGHT = 4;
inline constexpr u32 SCROLL_LEFT = 8;
inline constexpr u32 NO_SCROLL = 0xFFFF;

struct CellPoint {
    u32 column;
    u32 row;  // both NO_CELL for none
    bool operator==(const CellPoint&) const = default;
};

struct BattleView : Canvas {
    i32 columns = 20;
    i32 rows = 13;
    i32 originColumn = 0;
    i32 originRow = 0;
    i32 picking = 0;
    u32 displayFlags = 0;
    u32 scrollCursor = NO_SCROLL;

    bool IsCellVisible(u32 column, u32 row) const;
    // The cell's top-left in the view; (NO_CELL, NO_CELL) left of or above it, or for no cell.
    Point CellToViewPoint(u32 column, u32 row) const;
    // The grid cell under a screen point; none over the status bar, below the view's last row,
    // right of its last column or off the grid.
    CellPoint ScreenToCell(i32 x, i32 y) const;
    // The directions the view would scroll for a mouse at (x, y) on a screen of that size; 0 when
    // none, NO_SCROLL for a point off the screen.
    u32 ScrollDirectionAt(i32 x, i32 y, i32 screenWidth, i32 screenHeight) const;
    // The origin that centres (column, row), against the grid's edges.
    Point CentredOrigin(u32 column, u32 row) const;
};

extern BattleView g_battleView;
extern u32 g_cellDrawFlags[BATTLE_CELLS];
extern const u8 g_sideColours[BATTLE_SIDE_COUNT];

// The screen's size in pixels.
Point BattleScreenSize();
// The view for a screen of that size, origin (0, 0), placed under the status bar.
void SetUpBattleView(i32 screenWidth, i32 screenHeight);

u32 ComputeCellDrawFlags(u32 column, u32 row);
// The cell's 32 x 32 picture for the flags, from the battle graphics and the terrain picture.
void ComposeCellPicture(u32 column, u32 row, u32 flags, u8 (&picture)[CELL_PICTURE_BYTES]);
// Composes and shows the cell with the flags given (nothing when it is not visible).
void DrawCell(u32 column, u32 row, u32 flags);
// With its flags computed afresh.
void DrawBattleCell(u32 column, u32 row);
void DrawUnit(u32 officer);
void DrawUnitAlone(u32 officer);  // the cell without its unit
void DrawCellHighlighted(u32 column, u32 row);
void FlashUnit(u32 officer);
void SetCellFire(u32 column, u32 row, bool on);
void MarkCell(u32 column, u32 row);
void RedrawBattleMap();

bool IsUnitVisible(u32 officer);
u32 GetScrollDirection();  // at the mouse
void ScrollViewStep(u32 direction);
// While the left button is held at an edge, scrolls step by step; true when it scrolled.
bool EdgeScroll();
void CentreViewOn(u32 column, u32 row);
void CentreViewOnUnit(u32 officer);
void ScrollToUnit(u32 officer);  // only when the unit is not visible
void BeginPicking();
void EndPicking();
void UpdateScrollCursor(bool on);
u32 GetBattleScrollDirection();  // while picking, else NO_SCROLL

// Display modes.
void ShowDeploymentZone(u32 officer, bool on, bool strict);
void ShowMoveRange(u32 officer, u32 movePoints);
void ShowUnitMoveRange(u32 officer);
void HideMoveRange(u32 officer);
void ShowAttackableEnemies(u32 officer);
void HideAttackableEnemies(u32 officer);
// Kind 0 adjacent confused units of the officer's camp, 1 adjacent enemies not confused, 2 his
// camp's wounded units on his own and the four adjacent cells.
void MarkTacticTargets(u32 officer, u32 kind);
void UnmarkTacticTargets(u32 officer, u32 kind);
void MarkUnitsOnMap(const u32* list);  // NO_OFFICER-terminated
void UnmarkUnitsOnMap(const u32* list);

// The status bar.
void DrawStatusBar();
void RefreshStatusBar();
void UpdateDayDisplay();
void DrawWeatherIcon();
void DrawWindIcon();
void DrawDaysLeft();
void DrawSoldierTotals();
void DrawProvisions();
void DrawRulerNames();
void DrawReinforcementIcons();
// The reinforcement icon for d days ahead: 0..2 by strength, NO_CELL when nobody comes.
u32 ReinforcementIconFor(u32 camp, u32 days);

// 16 colours as (blue, red, green) 4-bit triples: the season's ground colours (summer and winter
// milder in a city without the northern climate) and the fixed colours.
void GetBattlePalette(u32 season, bool northern, u8 (&out)[48]);
void RestoreBattlePalette();  // fades the battle city's palette in
