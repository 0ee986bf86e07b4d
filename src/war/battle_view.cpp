/*
 * Draws the battle map and its status bar, and moves the visible window over the grid.
 * ComputeCellDrawFlags turns the marks in g_cellFlags, the weather, the units and the display
 * modes in g_battleView into draw flags; ComposeCellPicture stacks tile layers from those flags,
 * and DrawCell puts the picture on the view's canvas. SetUpBattleView has to run first, since its
 * column and row counts decide which cells are visible. Range displays set marks, switch a display
 * mode and redraw; hiding one drops the mode, redraws and only then clears the marks. In an unseen
 * battle the drawing is skipped, while marks, draw flags and the origin are still kept up.
 */
#include "war/battle_view.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "war/battle_combat.h"
#include "war/battle_graphics.h"
#include "war/battle_movement.h"
#include "war/battle_units.h"
#include "war/battle_windows.h"
#include "war/startup_calls.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/ids.h"

// The origin is counted in cells, not pixels, and stays within the range where the whole window
// lies on the field.
BattleView g_battleView;
// The draw flags last computed for each cell. Full redraws refresh the whole array before they
// read it; temporary looks such as a highlight are drawn without being stored here.
u32 g_cellDrawFlags[BATTLE_CELLS];
// Indexed by side - 1, because sides are numbered from 1. The first entry equals
// SPRITE_OWN_COLOUR, so that side's sprites need no recolouring.
const u8 g_sideColours[BATTLE_SIDE_COUNT] = {9, 13, 10, 11};

namespace {

constexpr u32 WEATHER_RAIN = 2;
constexpr u32 WEATHER_STORM = 3;
// The deployment zone borrows the scratch bit, so it is cleared before the zone is marked and
// again once the zone is hidden.
constexpr u8 CELL_ZONE_MARK = CELL_SCRATCH;
// Shares its bit with the attack range: clearing target marks also clears whatever range was
// stored there.
constexpr u8 CELL_TARGET_MARK = CELL_ATTACK_RANGE;
constexpr u32 SPRITE_OWN_COLOUR = 9;
constexpr u32 LAST_FORMATION = 12;
constexpr i32 WIDE_SCREEN_STATUS_X = 80;

using Tile = std::array<u8, TILE_BYTES>;

// The rain and storm overlays: slanting streaks, the storm's denser and brighter.
std::array<Tile, 4> MakeWeatherOverlay(bool storm)
{
    // Each tile is 16 by 16 pixels in four bit planes, two bytes to a row. A streak runs four
    // pixels down and to the left: quarter 1, streak 0 starts at (5, 3) and ends at (2, 6). x
    // wraps at the tile edge, while y needs no wrap, since it starts at 11 at most and ends at 14.
    std::array<Tile, 4> tiles{};
    for (u32 q = 0; q < 4; ++q) {
        // The colour's bits pick the planes: 15 sets all four, 13 (binary 1101) leaves plane 1
        // clear.
        const u32 colour = storm ? 15 : 13;
        for (u32 i = 0; i < (storm ? 7u : 4u); ++i) {
            const u32 x0 = (i * 7 + q * 5) % 16, y0 = (i * 5 + q * 3) % 12;
            for (u32 k = 0; k < 4; ++k) {
                const u32 x = (x0 + 16 - k) % 16, y = y0 + k;
                for (u32 p = 0; p < 4; ++p)
                    if ((colour >> p) & 1)
                        tiles[q][p * TILE_PLANE_BYTES + y * 2 + x / 8] |= static_cast<u8>(0x80 >> (x % 8));
            }
        }
    }
    return tiles;
}

const std::array<Tile, 4> g_rainOverlay = MakeWeatherOverlay(false);
const std::array<Tile, 4> g_stormOverlay = MakeWeatherOverlay(true);

const u8* Graphics(u32 offset) { return GetBlockPointer(&g_mapGraphicsMem, offset); }

bool Shown() { return !IsBattleUnseen(); }

u32 UnitOn(u32 cell) { return GetUnitAt(cell % BATTLE_COLUMNS, cell / BATTLE_COLUMNS); }

i32 ScreenWidth() { return BattleScreenSize().x; }
i32 ScreenHeight() { return BattleScreenSize().y; }

// The bar is 640 pixels wide, so an offset of 80 centres it on an 800-pixel screen; narrower
// screens start it at the left edge.
i32 StatusX() { return ScreenWidth() >= 800 ? WIDE_SCREEN_STATUS_X : 0; }

// The blink phase a unit's side marker shows: phase 1 only for the acting side's units that can
// still act while a question blinks them.
u32 BlinkPhaseOf(u32 officer)
{
    if (!g_unitBlink.enabled || g_unitBlink.phase == 0) return 0;
    return GetUnitSide(officer) == g_battleActingSide && CanUnitActNow(officer) ? 1 : 0;
}

void ComposeUnitQuarter(u32 officer, u32 q, u32 flags, Tile& tile)
{
    // Formation 0, and any number above the last known one, uses sprite 0, which has no facings.
    // The others have four sprites each: formation 3 with facing 2 gives 1 + 4 * 2 + 2 = 11.
    u32 formation = GetEffectiveFormation(officer);
    if (formation > LAST_FORMATION) formation = 0;
    const u32 sprite = formation == 0 ? 0 : 1 + 4 * (formation - 1) + (GetOfficerFacing(officer) & 3);
    const u8* quarter = Graphics(UNIT_SPRITES_AT + SPRITE_BYTES * sprite + SPRITE_QUARTER_BYTES * q);
    // Recolouring writes into the tile, so it works on a copy; the loaded graphics are shared by
    // all units of that formation.
    Tile own;
    std::memcpy(own.data(), quarter, TILE_BYTES);
    const u32 side = GetUnitSide(officer);
    if (side >= 1 && side <= BATTLE_SIDE_COUNT && g_sideColours[side - 1] != SPRITE_OWN_COLOUR)
        SetTilePlanesByColour(own.data(), quarter + TILE_BYTES, g_sideColours[side - 1]);
    if (flags & DRAW_HIGHLIGHT) {
        OverlayTilePlanesHighlight(own.data(), tile.data());
    } else {
        OverlayTilePlanes(own.data(), tile.data());
    }
    // The side marker sits in the top right quarter only. Each side has two marker tiles, one per
    // blink phase, so side 3 in phase 1 takes SIDE_MARKER_FIRST + 7.
    if (q == 1 && side >= 1 && side <= BATTLE_SIDE_COUNT)
        OverlayTilePlanes(
            Graphics(UNIT_SPRITES_AT + TILE_BYTES * (SIDE_MARKER_FIRST + 2 * side + BlinkPhaseOf(officer))),
            tile.data());
    // Drawn last so that the confusion sign lies over both the unit and its marker.
    if ((flags & DRAW_CONFUSED) != 0)
        OverlayTilePlanes(Graphics(ANIMATION_AT + TILE_BYTES * (CONFUSED_TILE + q)), tile.data());
}

// Redraws the cells whose mark is clear, then the marked ones.
void RedrawByMark(u8 mark, bool withUnits)
{
    // All flags are computed before the first cell is drawn, so both passes show the same state.
    // With withUnits, an occupied cell counts as marked and waits for the second pass.
    for (u32 i = 0; i < BATTLE_CELLS; ++i)
        g_cellDrawFlags[i] = ComputeCellDrawFlags(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS);
    DeferCanvasUpdate(0);
    for (int pass = 0; pass < 2; ++pass)
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            const bool marked = (g_cellFlags[i] & mark) != 0 || (withUnits && UnitOn(i) != NO_OFFICER);
            if (marked == (pass == 1)) DrawCell(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS, g_cellDrawFlags[i]);
        }
    DeferCanvasUpdate(1);
}

void ClearCellMark(u8 mark)
{
    for (u8& f : g_cellFlags) f = static_cast<u8>(f & ~mark);
}

// Changes the marks only; the caller redraws. The list must end with NO_OFFICER, and units that
// are off the map are skipped because they have no cell to mark.
void MarkOfficers(const u32* list, bool on)
{
    for (u32 i = 0; list[i] != NO_OFFICER; ++i) {
        if (!IsUnitOnMap(list[i])) continue;
        u8& f = g_cellFlags[CellIndex(GetUnitColumn(list[i]), GetUnitRow(list[i]))];
        f = static_cast<u8>(on ? f | CELL_TARGET_MARK : f & ~CELL_TARGET_MARK);
    }
}

void DrawIcon(u32 offset, i32 x, i32 y, i32 w, i32 h, int mode)
{
    g_mainCanvas.PutCanvasImage(x, y, w, h, mode, Graphics(offset));
}

}  // namespace

Point BattleScreenSize()
{
    int w = 0, h = 0;
    GetSurfaceSize(&w, &h);
    return {w, h};
}

// ---- the view ------------------------------------------------------------------------------------

bool BattleView::IsCellVisible(u32 column, u32 row) const
{
    // The far edges are exclusive: with originColumn 5 and 10 columns, columns 5 to 14 are
    // visible. The grid test comes first, so the casts to signed only see small values.
    return column < BATTLE_COLUMNS && row < BATTLE_ROWS && static_cast<i32>(column) >= originColumn &&
           static_cast<i32>(column) < originColumn + columns && static_cast<i32>(row) >= originRow &&
           static_cast<i32>(row) < originRow + rows;
}

// The point is relative to the view's canvas, which already starts below the status bar. Cells
// past the right or bottom edge still get a point, so callers check IsCellVisible first.
Point BattleView::CellToViewPoint(u32 column, u32 row) const
{
    if (column >= BATTLE_COLUMNS || row >= BATTLE_ROWS || static_cast<i32>(column) < originColumn ||
        static_cast<i32>(row) < originRow)
        return {static_cast<i32>(NO_CELL), static_cast<i32>(NO_CELL)};
    return {(static_cast<i32>(column) - originColumn) * BATTLE_CELL_PIXELS,
            (static_cast<i32>(row) - originRow) * BATTLE_CELL_PIXELS};
}

// Takes screen coordinates, so the status bar's height is subtracted before dividing. A point on
// the bar or outside the whole cells gives NO_CELL for both parts.
CellPoint BattleView::ScreenToCell(i32 x, i32 y) const
{
    constexpr CellPoint none{NO_CELL, NO_CELL};
    // The strip below the last whole row would map past the grid at the bottom of the field.
    if (x < 0 || y < BATTLE_STATUS_BAR_HEIGHT || x >= BATTLE_CELL_PIXELS * columns ||
        y >= BATTLE_STATUS_BAR_HEIGHT + BATTLE_CELL_PIXELS * rows)
        return none;
    const i32 column = originColumn + x / BATTLE_CELL_PIXELS;
    const i32 row = originRow + (y - BATTLE_STATUS_BAR_HEIGHT) / BATTLE_CELL_PIXELS;
    if (column < 0 || row < 0 || column >= static_cast<i32>(BATTLE_COLUMNS) || row >= static_cast<i32>(BATTLE_ROWS))
        return none;
    return {static_cast<u32>(column), static_cast<u32>(row)};
}

// NO_SCROLL means the pointer is off the screen; 0 means it is on the screen but not at an edge
// that can scroll. Two edges combine in a corner, and an edge counts only while more field lies
// beyond it.
u32 BattleView::ScrollDirectionAt(i32 x, i32 y, i32 screenWidth, i32 screenHeight) const
{
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return NO_SCROLL;
    u32 d = 0;
    if (y < BATTLE_STATUS_BAR_HEIGHT && originRow > 0) d |= SCROLL_UP;
    if (y >= BATTLE_CELL_PIXELS * rows + BATTLE_CELL_PIXELS && originRow < static_cast<i32>(BATTLE_ROWS) - rows)
        d |= SCROLL_DOWN;
    // The test for x > 15 keeps the left strip from also counting as the right one when the view
    // is very narrow.
    if (x >= BATTLE_CELL_PIXELS * columns - 16 && x > 15 && originColumn < static_cast<i32>(BATTLE_COLUMNS) - columns)
        d |= SCROLL_RIGHT;
    if (x <= 15 && originColumn > 0) d |= SCROLL_LEFT;
    return d;
}

// Puts the cell in the middle unless that would show space beyond the field. With 10 of 25 columns
// visible, column 12 gives origin 7, column 3 gives 0 and column 22 gives 15.
Point BattleView::CentredOrigin(u32 column, u32 row) const
{
    // Signed: a cell near the top-left corner gives a negative start.
    auto axis = [](i32 cell, i32 visible, i32 cells) {
        if (cell + visible / 2 >= cells) return std::max(cells - visible, 0);
        if (cell - visible / 2 < 0) return 0;
        return cell - visible / 2;
    };
    return {axis(static_cast<i32>(column), columns, static_cast<i32>(BATTLE_COLUMNS)),
            axis(static_cast<i32>(row), rows, static_cast<i32>(BATTLE_ROWS))};
}

// Counts whole cells only and never more than the field has, so the largest origin, field size
// minus visible size, cannot become negative. A partial cell at the right or bottom is left
// outside the canvas.
void SetUpBattleView(i32 screenWidth, i32 screenHeight)
{
    g_battleView.InitCanvas();
    g_battleView.columns = std::min(screenWidth / BATTLE_CELL_PIXELS, static_cast<i32>(BATTLE_COLUMNS));
    g_battleView.rows =
        std::min((screenHeight - BATTLE_STATUS_BAR_HEIGHT) / BATTLE_CELL_PIXELS, static_cast<i32>(BATTLE_ROWS));
    g_battleView.originColumn = 0;
    g_battleView.originRow = 0;
    g_battleView.picking = 0;
    g_battleView.displayFlags = 0;
    g_battleView.scrollCursor = NO_SCROLL;
    g_battleView.SetCanvasBounds(0, BATTLE_STATUS_BAR_HEIGHT, g_battleView.columns * BATTLE_CELL_PIXELS,
                                 g_battleView.rows * BATTLE_CELL_PIXELS);
}

void InitBattleViewObjects()
{
    SetUpBattleView(ScreenWidth(), ScreenHeight());
    InitBattlePickers();
}

// ---- cells ---------------------------------------------------------------------------------------

u32 ComputeCellDrawFlags(u32 column, u32 row)
{
    if (!IsOnGrid(column, row)) return 0;
    const u32 i = CellIndex(column, row);
    const u8 cell = g_cellFlags[i];
    u32 flags = 0;
    if (g_battleWeather == WEATHER_RAIN) flags |= DRAW_RAIN;
    if (g_battleWeather == WEATHER_STORM) flags |= DRAW_STORM;
    if (cell & CELL_FIRE) flags |= DRAW_FIRE;
    if (cell & CELL_TARGET_MARK) flags |= DRAW_TARGET_MARK;
    const u32 shown = g_battleView.displayFlags;
    // The weather flags must already be set here, because a marked cell loses them so that the
    // range stands out. Unmarked cells keep their weather and are dimmed instead.
    for (const auto& [display, mark] :
         {std::pair{DISPLAY_DEPLOYMENT_ZONE, CELL_ZONE_MARK}, std::pair{DISPLAY_MOVE_RANGE, CELL_MOVE_RANGE}}) {
        if ((shown & display) == 0) continue;
        if (cell & mark) {
            flags &= ~(DRAW_RAIN | DRAW_STORM);
        } else {
            flags |= DRAW_DIMMED;
        }
    }
    // The tactic area works the other way round from the ranges: cells inside it look normal,
    // weather included, and only those outside are changed.
    if ((shown & DISPLAY_TACTIC_AREA) && !(cell & CELL_TACTIC_AREA)) flags |= DRAW_OUTSIDE_AREA;
    if (cell & CELL_FOOD_STORE) flags |= DRAW_FOOD_STORE;
    const u32 officer = UnitOn(i);
    if (officer != NO_OFFICER) flags |= IsUnitConfused(officer) ? DRAW_UNIT | DRAW_CONFUSED : DRAW_UNIT;
    return flags;
}

// Builds the cell from four 16-pixel quarters, numbered left to right and then down. The order of
// the overlays decides what covers what. Off the grid, or when the graphics are not loaded to
// their full size, the picture stays all zero.
void ComposeCellPicture(u32 column, u32 row, u32 flags, u8 (&picture)[CELL_PICTURE_BYTES])
{
    std::memset(picture, 0, sizeof(picture));
    if (!IsOnGrid(column, row) || g_mapGraphicsMem.size < BATTLE_GRAPHICS_BYTES ||
        g_packMem.size < TERRAIN_PICTURE_AT + TERRAIN_PICTURE_BYTES)
        return;
    // The unit is looked up only when its flag is set, so a caller can draw an occupied cell as
    // empty by clearing DRAW_UNIT.
    const u32 officer = (flags & DRAW_UNIT) ? GetUnitAt(column, row) : NO_OFFICER;
    for (u32 q = 0; q < 4; ++q) {
        // The terrain map holds one byte per quarter, 50 to a row. Cell (3, 2), quarter 3 is at qx
        // = 7, qy = 5, which is byte 257 of its layer.
        const u32 qx = 2 * column + q % 2, qy = 2 * row + q / 2;
        Tile tile{};
        for (u32 layer = 0; layer < 3; ++layer) {
            const u32 n = g_packMem.data[TERRAIN_PICTURE_AT + TERRAIN_LAYER_BYTES * layer + 50 * qy + qx];
            // An empty entry or a number beyond the layer's tiles is skipped, which keeps the read
            // inside that layer's graphics.
            if (n == NO_TILE || n >= TERRAIN_LAYER_TILE_COUNT[layer]) continue;
            const u8* src = Graphics(TERRAIN_TILES_AT + TERRAIN_LAYER_TILES_AT[layer] + TILE_BYTES * n);
            // The bottom layer replaces the tile, while the upper ones are laid over it.
            if (layer == 0) {
                std::memcpy(tile.data(), src, TILE_BYTES);
            } else {
                OverlayTilePlanes(src, tile.data());
            }
        }
        // Dithered before the unit is drawn, so units outside a move range or deployment zone stay
        // at full strength.
        if (flags & DRAW_DIMMED) DitherTileHalf(tile.data());
        if (flags & DRAW_FOOD_STORE)
            OverlayTilePlanes(Graphics(ANIMATION_AT + TILE_BYTES * (FOOD_STORE_TILE + q)), tile.data());
        if (officer != NO_OFFICER) ComposeUnitQuarter(officer, q, flags, tile);
        if (flags & DRAW_FIRE) OverlayTilePlanes(Graphics(ANIMATION_AT + TILE_BYTES * (FIRE_TILE + q)), tile.data());
        if (flags & DRAW_RAIN) OverlayTilePlanes(g_rainOverlay[q].data(), tile.data());
        if (flags & DRAW_STORM) OverlayTilePlanes(g_stormOverlay[q].data(), tile.data());
        if (flags & DRAW_TARGET_MARK)
            OverlayTilePlanes(Graphics(ANIMATION_AT + TILE_BYTES * (TARGET_MARK_TILE + q)), tile.data());
        // Done after everything else, so units and overlays outside the tactic area fade together
        // with the terrain.
        if (flags & DRAW_OUTSIDE_AREA) DitherTileHalf(tile.data());
        PlaceGlyphInCell(static_cast<int>(q), tile.data(), picture);
    }
}

// Every cell picture reaches the view through here, so unseen battles and cells outside the window
// are filtered in this one place. The flags are used as given and are not stored.
void DrawCell(u32 column, u32 row, u32 flags)
{
    if (!Shown() || !g_battleView.IsCellVisible(column, row)) return;
    u8 picture[CELL_PICTURE_BYTES];
    ComposeCellPicture(column, row, flags, picture);
    const Point at = g_battleView.CellToViewPoint(column, row);
    g_battleView.PutCanvasImage(at.x, at.y, BATTLE_CELL_PIXELS, BATTLE_CELL_PIXELS, DRAW_MODE_COPY, picture);
}

// The call to make after a cell's marks or unit change: it recomputes the stored flags from the
// current state and then draws.
void DrawBattleCell(u32 column, u32 row)
{
    if (!IsOnGrid(column, row)) return;
    const u32 i = CellIndex(column, row);
    g_cellDrawFlags[i] = ComputeCellDrawFlags(column, row);
    DrawCell(column, row, g_cellDrawFlags[i]);
}

void DrawUnit(u32 officer)
{
    if (IsUnitOnMap(officer)) DrawBattleCell(GetUnitColumn(officer), GetUnitRow(officer));
}

// Draws the unit's cell without the unit on it. The stored flags and the unit's position are
// untouched, so DrawUnit brings it back.
void DrawUnitAlone(u32 officer)
{
    if (!IsUnitOnMap(officer)) return;
    const u32 x = GetUnitColumn(officer), y = GetUnitRow(officer);
    DrawCell(x, y, ComputeCellDrawFlags(x, y) & ~(DRAW_UNIT | DRAW_CONFUSED));
}

// The highlight is not stored, so the next ordinary draw of the cell removes it.
void DrawCellHighlighted(u32 column, u32 row)
{
    if (IsOnGrid(column, row)) DrawCell(column, row, ComputeCellDrawFlags(column, row) | DRAW_HIGHLIGHT);
}

// Returns before the wait when nothing is shown, so an unseen battle loses no time here.
void FlashUnit(u32 officer)
{
    if (!Shown() || !IsUnitOnMap(officer)) return;
    DrawCellHighlighted(GetUnitColumn(officer), GetUnitRow(officer));
    WaitTenthsOrClick(2);
    DrawUnit(officer);
}

// The fire flag is part of the battle's state, so it changes even when nothing is drawn.
void SetCellFire(u32 column, u32 row, bool on)
{
    if (!IsOnGrid(column, row)) return;
    u8& f = g_cellFlags[CellIndex(column, row)];
    f = static_cast<u8>(on ? f | CELL_FIRE : f & ~CELL_FIRE);
    DrawBattleCell(column, row);
}

void MarkCell(u32 column, u32 row)
{
    if (!IsOnGrid(column, row)) return;
    g_cellFlags[CellIndex(column, row)] |= CELL_TARGET_MARK;
    DrawBattleCell(column, row);
}

// Stored flags are refreshed for the whole grid, including cells outside the window, but only the
// visible ones are drawn.
void RedrawBattleMap()
{
    for (u32 i = 0; i < BATTLE_CELLS; ++i)
        g_cellDrawFlags[i] = ComputeCellDrawFlags(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS);
    if (!Shown()) return;
    DeferCanvasUpdate(0);
    for (i32 r = 0; r < g_battleView.rows; ++r)
        for (i32 c = 0; c < g_battleView.columns; ++c) {
            const u32 x = static_cast<u32>(g_battleView.originColumn + c),
                      y = static_cast<u32>(g_battleView.originRow + r);
            if (IsOnGrid(x, y)) DrawCell(x, y, g_cellDrawFlags[CellIndex(x, y)]);
        }
    DeferCanvasUpdate(1);
}

// ---- scrolling -----------------------------------------------------------------------------------

bool IsUnitVisible(u32 officer)
{
    return IsUnitOnMap(officer) && g_battleView.IsCellVisible(GetUnitColumn(officer), GetUnitRow(officer));
}

u32 GetScrollDirection()
{
    int x = 0, y = 0;
    ReadMouseState(&x, &y);
    return g_battleView.ScrollDirectionAt(x, y, ScreenWidth(), ScreenHeight());
}

// Moves at most one cell on each axis, both at once for a diagonal, and does nothing at the
// field's border. CentreViewOn relies on an origin that did not change to notice that it is stuck.
void ScrollViewStep(u32 direction)
{
    if (direction == NO_SCROLL || direction == 0) return;
    BattleView& v = g_battleView;
    i32 dx = 0, dy = 0;
    if ((direction & SCROLL_UP) && v.originRow > 0) dy = -1;
    if ((direction & SCROLL_DOWN) && v.originRow < static_cast<i32>(BATTLE_ROWS) - v.rows) dy = 1;
    if ((direction & SCROLL_LEFT) && v.originColumn > 0) dx = -1;
    if ((direction & SCROLL_RIGHT) && v.originColumn < static_cast<i32>(BATTLE_COLUMNS) - v.columns) dx = 1;
    if (dx == 0 && dy == 0) return;
    // The origin moves before any drawing, because visibility and canvas positions of the new
    // cells are worked out from it.
    v.originColumn += dx;
    v.originRow += dy;
    if (Shown()) {
        const i32 w = (v.columns - std::abs(dx)) * BATTLE_CELL_PIXELS, h = (v.rows - std::abs(dy)) * BATTLE_CELL_PIXELS;
        DeferCanvasUpdate(0);
        // What stays in view moves one cell against the scroll; the uncovered row and column are drawn.
        v.CopyCanvasArea(dx > 0 ? BATTLE_CELL_PIXELS : 0, dy > 0 ? BATTLE_CELL_PIXELS : 0, w, h,
                         dx < 0 ? BATTLE_CELL_PIXELS : 0, dy < 0 ? BATTLE_CELL_PIXELS : 0);
        // The uncovered line is the far one when scrolling right or down, otherwise the near one.
        // Moving from origin column 4 to 5 with 10 columns visible uncovers column 14.
        const i32 newColumn = dx > 0 ? v.originColumn + v.columns - 1 : v.originColumn;
        const i32 newRow = dy > 0 ? v.originRow + v.rows - 1 : v.originRow;
        // One loop serves both the new row and the new column; on a diagonal step the corner cell
        // belongs to both and is drawn twice.
        for (i32 i = 0; i < std::max(v.columns, v.rows); ++i) {
            if (dy != 0 && i < v.columns)
                DrawBattleCell(static_cast<u32>(v.originColumn + i), static_cast<u32>(newRow));
            if (dx != 0 && i < v.rows) DrawBattleCell(static_cast<u32>(newColumn), static_cast<u32>(v.originRow + i));
        }
        DeferCanvasUpdate(1);
    }
    // Waits for the next 50 ms tick, which holds continuous scrolling to about twenty steps a
    // second whatever the drawing costs.
    const u32 tick = GetTick50ms();
    while (GetTick50ms() == tick) WaitFrames(1);
}

// Returns true when the pointer was at a scrolling edge, even if the button was up and nothing
// moved. The battle windows stay hidden until the button is released or the pointer no longer
// points to a scrollable edge.
bool EdgeScroll()
{
    u32 d = GetScrollDirection();
    if (d == 0 || d == NO_SCROLL) return false;
    HideBattleWindows();
    while (IsLeftButtonDown() && d != 0 && d != NO_SCROLL) {
        ScrollViewStep(d);
        UpdateScrollCursor(true);
        d = GetScrollDirection();
    }
    ShowBattleWindows();
    return true;
}

// Glides there one step at a time. From origin (0, 0) to (7, 3) it takes three diagonal steps and
// then four to the right.
void CentreViewOn(u32 column, u32 row)
{
    const Point target = g_battleView.CentredOrigin(column, row);
    while (g_battleView.originColumn != target.x || g_battleView.originRow != target.y) {
        u32 d = 0;
        if (target.y < g_battleView.originRow) d |= SCROLL_UP;
        if (target.y > g_battleView.originRow) d |= SCROLL_DOWN;
        if (target.x < g_battleView.originColumn) d |= SCROLL_LEFT;
        if (target.x > g_battleView.originColumn) d |= SCROLL_RIGHT;
        const Point before{g_battleView.originColumn, g_battleView.originRow};
        ScrollViewStep(d);
        // A step that moved nothing would repeat forever, so the loop gives up.
        if (before.x == g_battleView.originColumn && before.y == g_battleView.originRow) break;
    }
}

void CentreViewOnUnit(u32 officer)
{
    if (IsUnitOnMap(officer)) CentreViewOn(GetUnitColumn(officer), GetUnitRow(officer));
}

// Leaves the view alone when the unit can already be seen, unlike CentreViewOnUnit.
void ScrollToUnit(u32 officer)
{
    if (IsUnitOnMap(officer) && !IsUnitVisible(officer)) CentreViewOnUnit(officer);
}

void BeginPicking()
{
    g_battleView.picking = 1;
    UpdateScrollCursor(true);
}

void EndPicking()
{
    g_battleView.picking = 0;
    UpdateScrollCursor(false);
}

// scrollCursor has three states: NO_SCROLL while the feature is off, 0 while it is on with the
// normal cursor, and otherwise the direction whose arrow is shown. The cursor is changed only when
// that state requires it, so this may be called repeatedly.
void UpdateScrollCursor(bool on)
{
    const u32 d = on ? GetScrollDirection() : NO_SCROLL;
    if (on && d != NO_SCROLL && d != 0) {
        // Integer division closes the gaps between direction values: 1, 2, 4, 5, 6, 8, 9 and 10
        // become cursors 1 to 8.
        if (g_battleView.scrollCursor != d) ShowGameCursor(static_cast<int>(d - d / 4));
        g_battleView.scrollCursor = d;
        return;
    }
    if (g_battleView.scrollCursor != NO_SCROLL && g_battleView.scrollCursor != 0) ShowGameCursor(0);
    g_battleView.scrollCursor = on ? 0 : NO_SCROLL;
}

// Outside picking it reports NO_SCROLL wherever the pointer is, so edges react only between
// BeginPicking and EndPicking.
u32 GetBattleScrollDirection() { return g_battleView.picking ? GetScrollDirection() : NO_SCROLL; }

// ---- display modes -------------------------------------------------------------------------------

void ShowDeploymentZone(u32 officer, bool on, bool strict)
{
    // Marks every cell where the officer may deploy; strict also leaves out occupied and burning
    // cells.
    if (on) {
        ClearCellMark(CELL_ZONE_MARK);
        g_battleView.displayFlags |= DISPLAY_DEPLOYMENT_ZONE;
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            const u32 x = i % BATTLE_COLUMNS, y = i / BATTLE_COLUMNS;
            if (!IsOfficerDeployCell(x, y, officer, false)) continue;
            if (strict && (UnitOn(i) != NO_OFFICER || (g_cellFlags[i] & CELL_FIRE))) continue;
            g_cellFlags[i] |= CELL_ZONE_MARK;
        }
    } else {
        // The mode is dropped before the redraw so that cells come out normal. The marks are still
        // there to order the two passes and are cleared afterwards.
        g_battleView.displayFlags &= ~DISPLAY_DEPLOYMENT_ZONE;
    }
    if (Shown()) RedrawByMark(CELL_ZONE_MARK, !strict);
    if (!on) ClearCellMark(CELL_ZONE_MARK);
}

void ShowMoveRange(u32 officer, u32 movePoints)
{
    g_battleView.displayFlags |= DISPLAY_MOVE_RANGE;
    ClearCellMark(CELL_MOVE_RANGE);
    // The path search in range mode leaves its result as CELL_MOVE_RANGE marks, so old marks have
    // to be cleared before it runs. A unit off the map gets no range, and the whole field is
    // dimmed.
    if (IsUnitOnMap(officer)) FindPath(GetUnitColumn(officer), GetUnitRow(officer), PATH_RANGE, movePoints, officer);
    // Cells held by other friendly units are taken out of the range. The unit's own cell and enemy
    // cells keep whatever the search gave them.
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        const u32 other = UnitOn(i);
        if (other != NO_OFFICER && other != officer && !AreOfficersEnemies(officer, other))
            g_cellFlags[i] = static_cast<u8>(g_cellFlags[i] & ~CELL_MOVE_RANGE);
    }
    if (Shown()) RedrawByMark(CELL_MOVE_RANGE, false);
}

void ShowUnitMoveRange(u32 officer) { ShowMoveRange(officer, GetUnitMovePoints(officer)); }

void HideMoveRange(u32 /*officer*/)
{
    g_battleView.displayFlags &= ~DISPLAY_MOVE_RANGE;
    if (Shown()) {
        for (u32 i = 0; i < BATTLE_CELLS; ++i)
            g_cellDrawFlags[i] = ComputeCellDrawFlags(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS);
        // The reachable cells only change when they lost the weather overlay.
        const bool weather = g_battleWeather == WEATHER_RAIN || g_battleWeather == WEATHER_STORM;
        DeferCanvasUpdate(0);
        // Cells outside the range were dimmed and must be redrawn. The marks make this choice,
        // which is why they are cleared only at the end.
        for (u32 i = 0; i < BATTLE_CELLS; ++i)
            if (!(g_cellFlags[i] & CELL_MOVE_RANGE) || weather)
                DrawCell(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS, g_cellDrawFlags[i]);
        DeferCanvasUpdate(1);
    }
    ClearCellMark(CELL_MOVE_RANGE);
}

void ShowAttackableEnemies(u32 officer)
{
    ClearCellMark(CELL_TARGET_MARK);
    u32 enemies[UNIT_LIST_SIZE];
    QueryUnitsOf(officer, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr, enemies);
    u32 n = 0;
    // Filters the list in place; n never passes i, so no entry is overwritten before it is read.
    // If only the middle one of 7, 9, 12 cannot be attacked, the list becomes 7, 12.
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i)
        if (CanAttackUnit(officer, enemies[i])) enemies[n++] = enemies[i];
    enemies[n] = NO_OFFICER;
    MarkUnitsOnMap(enemies);
}

// Collects the units from the marks instead of asking again who can be attacked, so it still works
// after that answer has changed. The loop's limit keeps one slot for the closing NO_OFFICER.
void HideAttackableEnemies(u32 /*officer*/)
{
    u32 all[UNIT_LIST_SIZE];
    u32 n = 0;
    for (u32 i = 0; i < BATTLE_CELLS && n + 1 < UNIT_LIST_SIZE; ++i)
        if ((g_cellFlags[i] & CELL_TARGET_MARK) && UnitOn(i) != NO_OFFICER) all[n++] = UnitOn(i);
    all[n] = NO_OFFICER;
    UnmarkUnitsOnMap(all);
    ClearCellMark(CELL_TARGET_MARK);
}

namespace {

// Kind 0 lists confused friends, kind 1 enemies not yet confused, and any other kind friends with
// wounded, the officer included. Only that last group can contain the officer itself.
u32 ListTacticTargets(u32 officer, u32 kind, u32* out)
{
    switch (kind) {
        case 0: return QueryAdjacentUnits(officer, QUERY_SAME_CAMP | QUERY_CONFUSED, nullptr, out);
        case 1:
            return QueryAdjacentUnits(
                officer, QUERY_OTHER_CAMP, [](u32 o) { return !IsUnitConfused(o); }, out);
        default:
            return QueryAdjacentUnits(
                officer, QUERY_SAME_CAMP | QUERY_WITH_CENTRE, [](u32 o) { return GetUnitWounded(o) > 0; }, out);
    }
}

}  // namespace

void MarkTacticTargets(u32 officer, u32 kind)
{
    u32 list[UNIT_LIST_SIZE];
    ListTacticTargets(officer, kind, list);
    MarkUnitsOnMap(list);
}

// Asks for the targets afresh, so it must run before the tactic changes anyone's confusion or
// wounds; a unit that no longer qualifies would keep its mark.
void UnmarkTacticTargets(u32 officer, u32 kind)
{
    u32 list[UNIT_LIST_SIZE];
    ListTacticTargets(officer, kind, list);
    UnmarkUnitsOnMap(list);
}

// Sets all marks first and draws afterwards, since DrawUnit reads the mark from the cell.
void MarkUnitsOnMap(const u32* list)
{
    MarkOfficers(list, true);
    for (u32 i = 0; list[i] != NO_OFFICER; ++i) DrawUnit(list[i]);
}

void UnmarkUnitsOnMap(const u32* list)
{
    MarkOfficers(list, false);
    for (u32 i = 0; list[i] != NO_OFFICER; ++i) DrawUnit(list[i]);
}

// ---- the status bar ------------------------------------------------------------------------------

namespace {

// The attacking camp's line on top, the defenders' below.
constexpr i32 LINE_Y[2] = {26, 6};  // by camp: defenders, attackers

void PrintStatus(i32 x, i32 y, const char* format, u32 value)
{
    g_mainCanvas.SetCanvasColours(15, 0);
    g_mainCanvas.SetCanvasTextMode(0);
    g_mainCanvas.PrintCanvasFormatAt(StatusX() + x, y, format, value);
}

void PrintStatusText(i32 x, i32 y, const char* format, const char* text)
{
    g_mainCanvas.SetCanvasColours(15, 0);
    g_mainCanvas.SetCanvasTextMode(0);
    g_mainCanvas.PrintCanvasFormatAt(StatusX() + x, y, format, text);
}

// Units still on their way are left out of the totals and appear as reinforcement icons instead.
bool IsOnField(u32 officer) { return IsUnitOnMap(officer) && GetUnitArrivalDelay(officer) == 0; }

}  // namespace

// The background goes first because it covers the whole bar. Weather, wind and days left are not
// drawn here, so a full repaint goes through RefreshStatusBar.
void DrawStatusBar()
{
    if (!Shown()) return;
    const i32 x0 = StatusX();
    DeferCanvasUpdate(0);
    DrawIcon(STATUS_BAR_PICTURE_AT, x0, 0, 640, BATTLE_STATUS_BAR_HEIGHT, DRAW_MODE_COPY);
    if (x0 > 0) {
        DrawIcon(LEFT_SIDE_PIECE_AT, 0, 0, x0, BATTLE_STATUS_BAR_HEIGHT, DRAW_MODE_COPY);
        DrawIcon(RIGHT_SIDE_PIECE_AT, x0 + 640, 0, x0, BATTLE_STATUS_BAR_HEIGHT, DRAW_MODE_COPY);
    }
    // Saves a bare 80 by 16 strip of the background before anything is printed on it.
    // DrawReinforcementIcons uses it to wipe old icons, so the bar must have been drawn once
    // before that is called alone.
    g_mainCanvas.GetCanvasImage(x0 + 472, 6, 80, 16, GetBlockPointer(&g_mapGraphicsMem, STATUS_WORK_AREA_AT));
    PrintStatus(8, 6, "%3u", GetYear());
    PrintStatus(48, 6, "%2u", GetMonth());
    PrintStatusText(88, 6, "%4s", GetCityName(g_targetCity));
    DrawRulerNames();
    DrawProvisions();
    DrawSoldierTotals();
    DrawReinforcementIcons();
    DeferCanvasUpdate(1);
}

void RefreshStatusBar()
{
    DrawStatusBar();
    UpdateDayDisplay();
}

// Repaints the map as well, because rain and storm are part of every cell's picture.
void UpdateDayDisplay()
{
    DrawWeatherIcon();
    DrawWindIcon();
    DrawDaysLeft();
    DrawSoldierTotals();
    RedrawBattleMap();
}

void DrawWeatherIcon()
{
    if (Shown())
        DrawIcon(WEATHER_ICONS_AT + ICON_BYTES * std::min<u32>(g_battleWeather, 3), StatusX() + 564, 8, 32, 32,
                 DRAW_MODE_COPY);
}

// Wind icons follow the weather icons in the same block; the clamp keeps the index from running
// past the ninth.
void DrawWindIcon()
{
    if (Shown())
        DrawIcon(WEATHER_ICONS_AT + ICON_BYTES * (WIND_ICON_FIRST + std::min<u32>(g_battleWind, 8)), StatusX() + 600, 8,
                 32, 32, DRAW_MODE_TRANSPARENT);
}

// Day 1 shows 29 and day 30 shows 0; later days are held at 0, where the unsigned subtraction
// would otherwise wrap.
void DrawDaysLeft()
{
    if (Shown()) PrintStatus(80, 26, "%2u", 30 - std::min<u32>(g_battleDay, 30));
}

// Adds up all sides of a camp that have a force, so allied sides share one line. Only healthy
// soldiers of units already on the field count.
void DrawSoldierTotals()
{
    if (!Shown()) return;
    for (u32 camp : {CAMP_DEFENDER, CAMP_ATTACKER}) {
        u32 soldiers = 0, units = 0;
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideCamp(side) != camp || GetSideForce(side) == NO_FORCE) continue;
            ForEachSideUnit(side, [&](u32 o) {
                if (!IsOnField(o)) return;
                soldiers += GetUnitHealthySoldiers(o);
                ++units;
            });
        }
        PrintStatus(320, LINE_Y[camp], "%6lu", soldiers);
        PrintStatus(256, LINE_Y[camp], "%2u", units);
    }
}

// Side 3 supplies the attackers' line and side 1 the defenders'; the provisions of sides 2 and 4
// are not shown.
void DrawProvisions()
{
    if (!Shown()) return;
    PrintStatus(416, 6, "%5u", GetSideProvisions(3));
    PrintStatus(416, 26, "%5u", GetSideProvisions(1));
}

// A missing name is printed as blanks of the same width.
void DrawRulerNames()
{
    if (!Shown()) return;
    const char* top = GetSideRulerName(3);
    const char* bottom = GetSideRulerName(1);
    PrintStatusText(128, 6, "%8s", top != nullptr ? top : "");
    PrintStatusText(128, 26, "%8s", bottom != nullptr ? bottom : "");
}

// Grades the troops that arrive in the given number of days as 0, 1 or 2, or NO_CELL when none do.
// Two units of 12000 give 2 * 1201 = 2402, which is grade 1; grade 2 starts at 4000.
u32 ReinforcementIconFor(u32 camp, u32 days)
{
    u32 strength = 0;
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideCamp(side) != camp || GetSideForce(side) == NO_FORCE) continue;
        ForEachSideUnit(side, [&](u32 o) {
            // The added 1 makes a unit with hardly any soldiers count as an arrival instead of
            // giving zero strength.
            if (GetUnitArrivalDelay(o) == days)
                strength = std::min<u32>(strength + GetUnitHealthySoldiers(o) / 10 + 1, 65535);
        });
    }
    return strength == 0 ? NO_CELL : std::min<u32>(strength / 2000, 2);
}

void DrawReinforcementIcons()
{
    if (!Shown()) return;
    const i32 x0 = StatusX();
    const u8* saved = Graphics(STATUS_WORK_AREA_AT);
    DeferCanvasUpdate(0);
    for (u32 camp : {CAMP_DEFENDER, CAMP_ATTACKER}) {
        g_mainCanvas.PutCanvasImage(x0 + 472, LINE_Y[camp], 80, 16, DRAW_MODE_COPY, saved);
        // One 16-pixel slot per day, the nearest on the left: day 3 is drawn at x0 + 504. The five
        // slots fill the saved strip exactly, and longer delays are not shown.
        for (u32 d = 1; d <= 5; ++d) {
            const u32 k = ReinforcementIconFor(camp, d);
            if (k == NO_CELL) continue;
            const u32 base = camp == CAMP_DEFENDER ? DEFENDER_REINFORCEMENT_ICONS_AT : ATTACKER_REINFORCEMENT_ICONS_AT;
            DrawIcon(base + SMALL_ICON_BYTES * k, x0 + 472 + 16 * static_cast<i32>(d - 1), LINE_Y[camp], 16, 16,
                     DRAW_MODE_TRANSPARENT);
        }
    }
    DeferCanvasUpdate(1);
}

// ---- the palette ---------------------------------------------------------------------------------

void GetBattlePalette(u32 season, bool northern, u8 (&out)[48])
{
    static constexpr u8 ROWS[6][24] = {
        {0, 0, 0, 6, 4, 7, 1, 6, 5, 2, 7, 8, 1, 4, 6, 6, 0, 2, 4, 9, 10, 5, 9, 8},
        {0, 0, 0, 8, 2, 6, 2, 6, 4, 2, 6, 8, 0, 4, 6, 6, 0, 2, 2, 9, 9, 3, 11, 10},
        {0, 0, 0, 5, 5, 6, 0, 5, 3, 2, 9, 6, 0, 4, 3, 6, 0, 2, 4, 11, 8, 4, 9, 6},
        {0, 0, 0, 6, 6, 6, 4, 6, 5, 6, 7, 7, 3, 5, 4, 6, 0, 2, 9, 10, 10, 10, 11, 11},
        {0, 0, 0, 8, 2, 6, 1, 5, 4, 2, 5, 8, 2, 3, 6, 6, 0, 2, 1, 7, 10, 6, 11, 10},
        {0, 0, 0, 6, 5, 6, 4, 6, 5, 5, 8, 7, 3, 4, 5, 6, 0, 2, 7, 8, 9, 9, 10, 10},
    };
    // Seasons 0 and 2 look the same in both climates; outside the north, seasons 1 and 3 switch to
    // rows 4 and 5.
    u32 row = season & 3;
    if (!northern && row == 1) row = 4;
    if (!northern && row == 3) row = 5;
    // A row covers the first 8 colours at three bytes each. The other 8 come from the standard
    // palette, so the side colours 9 to 13 do not change with the season.
    std::memcpy(out, ROWS[row], 24);
    std::memcpy(out + 24, STANDARD_PALETTE_16.data() + 24, 24);
}

// Rebuilds the palette from the current season and the city's climate, so no copy has to be saved
// before another palette is shown.
void RestoreBattlePalette()
{
    u8 palette[48];
    GetBattlePalette(GetSeason(), HasNorthernClimate(g_targetCity), palette);
    FadeToPalette(0, 16, palette);
}
