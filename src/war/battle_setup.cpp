/*
 * Prepares a battle and puts the armies on its map. SetUpBattle clears the globals and then loads
 * map and pictures; DeployArmies takes the sides in number order and hands each to the person or
 * the computer. Units that cannot stand on the field today are left with an arrival delay. Side 3
 * also sets the food store, after its units are placed, because the store may lie under one.
 */
#include "war/battle_setup.h"

#include <algorithm>

#include "war/battle_days.h"
#include "war/battle_graphics.h"
#include "war/battle_map.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/ids.h"

namespace {

constexpr u32 ATTACKER_ZONES = 6;  // zones 0..5 lie outside the city
// The steps rank the cells: dry with a unit 151..160, dry and free 101..110, water with a unit
// 51..60, free water 1..10. A spread above 50 would let the ranks overlap.
constexpr u32 STORE_WEIGHT_SPREAD = 10;
constexpr u32 STORE_WEIGHT_UNIT = 50;
constexpr u32 STORE_WEIGHT_DRY = 100;
constexpr u32 STORE_WEIGHT_CAP = 60000;

constexpr Point NO_POINT{static_cast<i32>(NO_CELL), static_cast<i32>(NO_CELL)};

bool HasPoint(Point p) { return p.x != NO_POINT.x; }

// A unit that cannot reach the field yet, or finds no free cell, waits for a later day.
bool CanDeployNow(u32 officer)
{
    if (GetUnitArrivalDelay(officer) != 0) {
        return false;
    }
    // A full zone sets the delay to 1, so the unit counts as not yet arrived.
    if (CountDeployCells(officer, true) == 0) {
        SetUnitArrivalDelay(officer, 1);
        return false;
    }
    return true;
}

// The side-3 officer who reaches the field first (list order among equals).
u32 FirstAttackerToArrive()
{
    u32 best = NO_OFFICER;
    ForEachSideUnit(3, [&best](u32 o) {
        // The strict comparison keeps the earlier officer on a tie: delays 2, 0, 0 give the
        // second.
        if (best == NO_OFFICER || GetUnitArrivalDelay(o) < GetUnitArrivalDelay(best)) {
            best = o;
        }
    });
    return best;
}

void SetFoodStore(Point p)
{
    // Flag and foodStoreCell must name the same cell, and both are set before it is redrawn.
    SetCellFlag(p.x, p.y, CELL_FOOD_STORE, true);
    g_battle.foodStoreCell = p;
    BattleDrawCell(p.x, p.y);
}

}  // namespace

void SetUpBattle()
{
    ResetBattleGlobals();
    LoadBattleMap();
    LoadTerrainPicture();
    LoadBattleGraphics();
}

// Returns the heaviest cell of the zone, or NO_POINT if the zone has none.
Point FindBestStoreCell(u32 zone)
{
    u32 x0 = RandomBelow(BATTLE_COLUMNS);
    u32 y0 = RandomBelow(BATTLE_ROWS);
    u32 best = 0;
    Point at = NO_POINT;
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        u32 x = (x0 + i) % BATTLE_COLUMNS;
        // The walk starts at a random cell and wraps, meeting each cell once. With rows of 10, a
        // start at (8, 2) reaches (1, 3) at i = 3.
        u32 y = (y0 + (x0 + i) / BATTLE_COLUMNS) % BATTLE_ROWS;
        if (!IsDeployCell(x, y, zone, false)) {
            continue;
        }
        u32 w = 1 + RandomBelow(STORE_WEIGHT_SPREAD);
        if (IsCellOccupied(x, y)) {
            w += STORE_WEIGHT_UNIT;
        }
        if (!IsWaterTerrain(x, y)) {
            w += STORE_WEIGHT_DRY;
        }
        w = std::min(w, STORE_WEIGHT_CAP);
        // Equal weights keep the cell met first, so the random start also settles ties.
        if (w > best) {
            best = w;
            at = Point{static_cast<i32>(x), static_cast<i32>(y)};
        }
    }
    return at;
}

void DeployByHand(u32 side)
{
    ClearCellFlagEverywhere(CELL_SCRATCH);
    g_battleActingSide = side;
    u32 storekeeper = NO_OFFICER;
    ForEachSideUnit(side, [&storekeeper](u32 o) {
        if (!CanDeployNow(o)) {
            return;
        }
        PlaceUnitByHand(o);
        // The first unit really placed chooses the store's cell; with none placed, no store is
        // set.
        if (storekeeper == NO_OFFICER) {
            storekeeper = o;
        }
    });
    if (side != 3 || storekeeper == NO_OFFICER) {
        return;
    }
    // The store may go under a unit: every cell of the officer's zone is offered.
    Point cells[BATTLE_CELLS];
    u32 count = 0;
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            if (IsOfficerDeployCell(x, y, storekeeper, false)) {
                cells[count++] = Point{static_cast<i32>(x), static_cast<i32>(y)};
            }
        }
    }
    if (count == 0) {
        return;
    }
    for (;;) {
        Point p = GetBattlePresenter().PickArrivalCell(storekeeper, 21001, {storekeeper}, cells, count);
        // A cancel comes back as (-1, -1) and asks again; the sign test runs first, so negatives
        // never reach the zone check.
        if (p.x >= 0 && p.y >= 0 && IsOfficerDeployCell(p.x, p.y, storekeeper, false)) {
            SetFoodStore(p);
            return;
        }
    }
}

void DeployByComputer(u32 side)
{
    ClearCellFlagEverywhere(CELL_SCRATCH);
    // Taken from side 3 whichever side is being placed, so other computer sides get the attackers'
    // likely store as their anchor too.
    u32 first = FirstAttackerToArrive();
    Point anchor = first == NO_OFFICER ? NO_POINT : FindBestStoreCell(GetUnitZone(first));
    ForEachSideUnit(side, [&anchor](u32 o) {
        if (CanDeployNow(o)) {
            PlaceUnitByComputer(o, false, &anchor);
        }
    });
    if (side != 3) {
        return;
    }
    Point store = NO_POINT;
    if (first != NO_OFFICER) {
        // Searched again, since units placed meanwhile add weight to their cells.
        store = FindBestStoreCell(GetUnitZone(first));
    }
    // Runs only when side 3 has no officer; the first zone with a cell wins.
    for (u32 zone = 0; zone < ATTACKER_ZONES && first == NO_OFFICER && !HasPoint(store); ++zone) {
        store = FindBestStoreCell(zone);
    }
    if (HasPoint(store)) {
        SetFoodStore(store);
    }
}

void DeployArmies()
{
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) == NO_FORCE) {
            continue;
        }
        if (IsPlayerSide(side)) {
            DeployByHand(side);
        } else {
            DeployByComputer(side);
        }
    }
    BattleStatusBar();
}
