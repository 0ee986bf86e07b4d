/*
 * Moves units over the battle grid, settles what a move sets off, and answers questions about
 * units and distances. FindPath spreads costs outward into the shared g_moveCostMap, TracePath
 * walks those costs back into a path, and MoveUnitToward spends move points along it. Orders from
 * a person and from the computer both go through MoveUnitToward and then AfterMove, which tries
 * castle capture, disorder on marsh, an attack and the seizing of food in that order. A search
 * overwrites the cost map and the scratch flag that marks enemy zones, so a path must be traced
 * before the next search.
 */
#include "war/battle_movement.h"

#include <algorithm>
#include <array>

#include "platform/format.h"
#include "platform/gbk.h"
#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_loop.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/saves.h"

namespace {

struct Step {
    i32 dx;
    i32 dy;
};
// Index 0 stays put, 1 to 4 are the adjacent steps, 5 to 8 the diagonals and 9 to 12 two cells
// straight. For 1 to 4 the matching facing is the index minus 1, a relation the moving code relies
// on.
constexpr Step STEPS[STEP_DIRECTIONS] = {
    {0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {0, -2}, {2, 0}, {0, 2}, {-2, 0},
};

constexpr u32 NO = COST_BLOCKED;
// The cost of entering a cell by formation class and terrain kind.
constexpr u32 ENTER_COSTS[3][TERRAIN_CELL_KINDS] = {
    {NO, 2, 2, 4, 5, 8, 6, 5, 5},
    {NO, 5, 4, 2, 2, 8, 6, 5, 5},
    {NO, 5, 4, 6, 8, 2, 2, 5, 5},
};
constexpr u32 NO_FORMATION_COST = 2;
// Keeps a step from becoming free. TracePath only walks to strictly lower costs, so a step of cost
// 0 would leave it without a way back.
constexpr u32 LEAST_ENTER_COST = 2;
constexpr u32 RATTAN_WATER_SAVING = 2;
constexpr u32 OCCUPIED_CELL_EXTRA = 5;
constexpr u32 BURNING_CELL_COST = 30;
constexpr u32 CASTLE_CAPTURE_FAME = 100;
constexpr u32 FOOD_SEIZURE_FAME = 100;
constexpr u32 PEOPLE_PERSON = 403;
constexpr u32 SOLDIERS_PERSON = 408;
constexpr u32 DISORDER_SOUND = 30;
constexpr u32 TERRAIN_CLASS_WATER = 2;

// The order in which a moving unit tries the four directions, kept between moves.
constexpr std::array<u32, 4> FIRST_DIRECTION_ORDER = {1, 2, 3, 4};
// Each reshuffle swaps within the order left by the one before, so the outcome depends on earlier
// calls until ResetStepDirections restores 1, 2, 3, 4.
std::array<u32, 4> g_directionOrder = FIRST_DIRECTION_ORDER;

bool OnGridCell(i64 x, i64 y) { return x >= 0 && y >= 0 && x < BATTLE_COLUMNS && y < BATTLE_ROWS; }

// Marks the enemies' cells and their ground neighbours with the scratch flag.
void MarkZonesOfControl(u32 officer)
{
    ClearCellFlagEverywhere(CELL_SCRATCH);
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (!AreSidesEnemies(GetUnitSide(officer), side)) {
            continue;
        }
        ForEachSideUnit(side, [](u32 enemy) {
            if (!IsUnitOnMap(enemy)) {
                return;
            }
            for (u32 d = 0; d <= 4; ++d) {
                // Read afresh for each direction because StepCell moves x and y. Direction 0 is
                // the enemy's own cell, which is marked without asking about its ground.
                u32 x = GetUnitColumn(enemy);
                u32 y = GetUnitRow(enemy);
                if (d == 0 || StepCell(x, y, d) != 0) {
                    SetCellFlag(x, y, CELL_SCRATCH, true);
                }
            }
        });
    }
}

bool InZoneOfControl(u32 x, u32 y) { return TestCellFlag(x, y, CELL_SCRATCH); }

void ReshuffleDirections()
{
    // QUERY_ANY_SIDE is what lets NO_SIDE match here. With 12 units still to act, wind 3 and day 5
    // the seed is 12 + 3 + 20 = 35, so the order shifts as units finish their turns.
    u32 s = QueryUnits(
                NO_SIDE, QUERY_ANY_SIDE | QUERY_ON_MAP, [](u32 o) { return !IsUnitDone(o); }, nullptr) +
            g_battleWind + 4 * g_battleDay;
    for (u32 i = 0; i < 10; ++i) {
        u32 p = RollBattleRandom(4, s + i, s + i);
        u32 q = RollBattleRandom(4, 2 * s + 3 * i, 2 * s + 3 * i);
        std::swap(g_directionOrder[p], g_directionOrder[q]);
    }
}

// The side flags widen one another: one that fits is enough. With none of them set no side
// matches, so a query without a side flag finds nothing.
bool SideMatches(u32 reference, u32 side, u32 flags)
{
    if (flags & QUERY_ANY_SIDE) {
        return true;
    }
    if (reference == NO_SIDE) {
        return false;
    }
    return ((flags & QUERY_OTHER_CAMP) && AreSidesEnemies(reference, side)) ||
           ((flags & QUERY_SAME_CAMP) && AreSidesAllied(reference, side)) ||
           ((flags & QUERY_SAME_SIDE) && reference == side);
}

// These flags narrow instead: a unit must pass each one that is set and then the filter, if there
// is one. Asking for delegated and undelegated together matches nobody.
bool UnitMatches(u32 o, u32 flags, UnitFilter filter)
{
    if ((flags & QUERY_CONFUSED) && !IsUnitConfused(o)) {
        return false;
    }
    if ((flags & QUERY_ON_MAP) && !IsUnitOnMap(o)) {
        return false;
    }
    if ((flags & QUERY_DELEGATED) && !IsUnitDelegated(o)) {
        return false;
    }
    if ((flags & QUERY_UNDELEGATED) && IsUnitDelegated(o)) {
        return false;
    }
    if ((flags & QUERY_NO_RULER) && IsOfficerRuler(o)) {
        return false;
    }
    return filter == nullptr || filter(o);
}

// What a matching unit adds: 1, or the sums the flags ask for.
u32 Tally(u32 o, u32 flags)
{
    // A unit with 1,250 healthy soldiers adds 13 by hundreds (12 + 1), 125 by strength, and 138
    // when both are asked for.
    if (!(flags & (QUERY_SUM_HUNDREDS | QUERY_SUM_STRENGTH))) {
        return 1;
    }
    u32 n = 0;
    if (flags & QUERY_SUM_HUNDREDS) {
        n += GetUnitHealthySoldiers(o) / 100 + 1;
    }
    if (flags & QUERY_SUM_STRENGTH) {
        n += GetUnitStrength(o);
    }
    return n;
}

// The people of the city answer the attackers who took a castle cell: the first that happens.
void PeopleRespond(u32 officer)
{
    u32 defenders = GetSideForce(1);
    u32 attackers = GetSideForce(3);
    u32 b = defenders == NO_FORCE ? 0 : GetForceFame(defenders);
    u32 c = attackers == NO_FORCE ? 0 : GetForceFame(attackers);
    u32 defenderRuler = GetForceRuler(defenders);
    u32 attackerRuler = GetForceRuler(attackers);
    u32 attackersTotal = GetCampSoldierTotal(CAMP_ATTACKER);
    // A failed roll falls through to the next response, so several may be tried for one capture.
    // An attacker's fame of 450 gives 450 / 15 = 30 percent here.
    if (c >= 400 && b < 200 && GetCampSoldierTotal(CAMP_DEFENDER) >= attackersTotal && RollChance(c / 15)) {
        // With 12,000 attacking soldiers the gift lies between 12,000 / 15 + 100 = 900 and 12,000
        // / 10 + 100 = 1,300, then is cut to what side 3 can still store. If its stores are full
        // nothing is announced, yet the response counts as given.
        u32 g = attackersTotal / (10 + RandomBelow(6)) + 100;
        g = std::min(g, SubtractClamped(MAX_SIDE_PROVISIONS, GetSideProvisions(3)));
        if (g > 0) {
            AddSideProvisions(3, g);
            BattleSay(PEOPLE_PERSON, 40000, {officer, defenderRuler});
            BattleSay(PEOPLE_PERSON, 40001);
            BattleNotice(40002, {g});
        }
        return;
    }
    // Fame 500 gives 500 / 50 + 5 = 15 percent. This response needs at least 1,000 wounded, and it
    // clears them all.
    if (c >= 500 && b <= 199 && GetUnitWounded(officer) >= 1000 && RollChance(c / 50 + 5)) {
        BattleSay(PEOPLE_PERSON, 40003, {attackerRuler});
        BattleSay(PEOPLE_PERSON, 40004);
        BattleEffectAt(EFFECT_HEALING, officer);
        SetUnitWounded(officer, 0);
        AddOfficerMorale(officer, 15);
        BattleNotice(40005, {officer, g_targetCity});
        return;
    }
    // The hostile answer, for attackers both little known and less famed than the defenders: fame
    // 50 gives 150 / 3 + 1 = 51 percent, and the unit then loses 15 to 25 percent of its healthy
    // soldiers.
    if (c < 200 && c < b && RollChance((200 - c) / 3 + 1)) {
        BattleSay(PEOPLE_PERSON, 40006, {defenderRuler});
        ApplyLosses(officer, GetUnitHealthySoldiers(officer) * (15 + RandomBelow(11)) / 100);
        SubOfficerMorale(officer, 10);
        BattleNotice(40007, {officer});
        return;
    }
    if (c >= 600 && b <= 299 && GetUnitHealthySoldiers(officer) <= 3999 && RollChance(c / 40 + 10)) {
        BattleSay(SOLDIERS_PERSON, 40008, {GetOfficerRuler(officer), defenderRuler});
        BattleSay(SOLDIERS_PERSON, 40009);
        // At fame 600 the unit gains 500 + 1,800 plus up to 499 more, but is not brought above its
        // officer's maximum.
        u32 soldiers = GetOfficerSoldiers(officer) + 500 + 3 * c + RandomBelow(500);
        SetOfficerSoldiers(officer, std::min(soldiers, GetOfficerMaxSoldiers(officer)));
        BattleNotice(40010, {officer});
    }
}

// The path search from the unit toward (x, y) walked back from the destination: the cells
// from the first step to the destination.
u32 TracePath(u32 officer, u32 x, u32 y, u32 (&path)[BATTLE_CELLS])
{
    u32 cost = GetMoveCost(x, y);
    // The search did not reach this cell or found it blocked; an empty path tells the caller to
    // stay.
    if (cost >= COST_UNVISITED) {
        return 0;
    }
    u32 reversed[BATTLE_CELLS];
    u32 n = 0;
    u32 ux = GetUnitColumn(officer);
    u32 uy = GetUnitRow(officer);
    while ((x != ux || y != uy) && n < BATTLE_CELLS) {
        reversed[n++] = CellIndex(x, y);
        // Shuffled anew at every cell, so that among equally cheap ways the choice varies. The
        // first of equal neighbours in the order wins, as the comparison below is strict.
        ReshuffleDirections();
        u32 best = COST_BLOCKED;
        u32 bx = x;
        u32 by = y;
        for (u32 d : g_directionOrder) {
            u32 nx = x;
            u32 ny = y;
            if (StepCell(nx, ny, d) == 0) {
                continue;
            }
            // A cell in an enemy's zone of control is entered but never passed through.
            if (InZoneOfControl(nx, ny) && (nx != ux || ny != uy)) {
                continue;
            }
            u32 c = GetMoveCost(nx, ny);
            // Each step must go to a strictly lower cost, so the walk cannot circle and ends at
            // the unit, whose cell has cost 0.
            if (c < GetMoveCost(x, y) && c < best) {
                best = c;
                bx = nx;
                by = ny;
            }
        }
        // No cheaper neighbour is open, so the whole path is given up instead of a broken part
        // being returned.
        if (best == COST_BLOCKED) {
            return 0;
        }
        x = bx;
        y = by;
    }
    for (u32 i = 0; i < n; ++i) {
        path[i] = reversed[n - 1 - i];
    }
    return n;
}

}  // namespace

// ---- steps and costs ------------------------------------------------------------------------

namespace {

// The step by the direction when it stays on the grid (and, unless anyGround, on ground): the
// terrain kind, at least 1, with the cell moved; else 0 and the cell unchanged.
u32 Step(u32& x, u32& y, u32 direction, bool anyGround)
{
    if (direction >= STEP_DIRECTIONS) {
        // A direction beyond the table is the one failure that does change the cell: both
        // coordinates become NO_CELL.
        x = y = NO_CELL;
        return 0;
    }
    // Widened to signed 64 bits so that a step from column 0 gives -1 and fails the grid test
    // instead of wrapping round.
    i64 nx = i64{x} + STEPS[direction].dx;
    i64 ny = i64{y} + STEPS[direction].dy;
    if (!OnGridCell(nx, ny)) {
        return 0;
    }
    u32 kind = GetTerrainKind(static_cast<u32>(nx), static_cast<u32>(ny));
    if (kind == TERRAIN_CELL_NONE && !anyGround) {
        return 0;
    }
    x = static_cast<u32>(nx);
    y = static_cast<u32>(ny);
    // With `anyGround` a cell of no ground has kind 0, which would read as a failed step; hence at
    // least 1.
    return std::max<u32>(1, kind);
}

}  // namespace

u32 StepCell(u32& x, u32& y, u32 direction) { return Step(x, y, direction, false); }
u32 StepCellAny(u32& x, u32& y, u32 direction) { return Step(x, y, direction, true); }

u32 GetClassEnterCost(u32 cls, u32 kind)
{
    return cls <= TERRAIN_CLASS_WATER && kind < TERRAIN_CELL_KINDS ? ENTER_COSTS[cls][kind] : COST_BLOCKED;
}

std::array<u32, 4> ShuffleStepDirections()
{
    ReshuffleDirections();
    return g_directionOrder;
}

void ResetStepDirections() { g_directionOrder = FIRST_DIRECTION_ORDER; }

u32 GetEnterCost(u32 officer, u32 x, u32 y)
{
    if (TestCellFlag(x, y, CELL_FIRE)) {
        return COST_BLOCKED;
    }
    return GetTerrainEnterCost(officer, GetTerrainKind(x, y));
}

u32 GetTerrainEnterCost(u32 officer, u32 kind)
{
    u32 cls = GetUnitFormationClass(officer);
    if (cls > TERRAIN_CLASS_WATER) {
        return COST_BLOCKED;
    }
    // A unit without a formation pays the flat cost on whatever ground it enters, so the cost
    // table and the rattan saving are passed over.
    if (HasNoFormation(officer)) {
        return NO_FORMATION_COST;
    }
    u32 cost = GetClassEnterCost(cls, kind);
    if (cost == COST_BLOCKED) {
        return cost;
    }
    // Rattan armour takes 2 off water, but the result is held at the least cost: a step of 2 would
    // otherwise drop to 0.
    if (kind == TERRAIN_CELL_WATER && HasRattanArmour(officer)) {
        cost = SubtractClamped(cost, RATTAN_WATER_SAVING);
    }
    return std::max(cost, LEAST_ENTER_COST);
}

// Prices one step of a search by its purpose. PATH_ANY_CELL ignores ground and units; PATH_RANGE
// gives what the unit really pays and stops at enemies; the other searches add a penalty for
// occupied cells, so a route prefers empty ones where the detour is cheap.
u32 GetSearchCost(u32 x, u32 y, u32 flags, u32 officer)
{
    if (flags & PATH_ANY_CELL) {
        return 2;
    }
    u32 there = GetUnitAt(x, y);
    bool enemy = there != NO_OFFICER && AreOfficersEnemies(officer, there);
    if (flags & PATH_RANGE) {
        return enemy ? COST_BLOCKED : GetEnterCost(officer, x, y);
    }
    if (enemy && !(flags & PATH_THROUGH_ENEMIES)) {
        return COST_BLOCKED;
    }
    // Fire blocks an ordinary step, but a search through enemies may cross it at a price that
    // makes nearly any short way round better.
    if ((flags & PATH_THROUGH_ENEMIES) && TestCellFlag(x, y, CELL_FIRE)) {
        return BURNING_CELL_COST;
    }
    u32 cost = GetEnterCost(officer, x, y);
    if (cost != COST_BLOCKED && there != NO_OFFICER) {
        // A formation of class 0 entering terrain kind 3 pays 4, or 9 when another unit stands
        // there.
        cost += OCCUPIED_CELL_EXTRA;
    }
    return cost;
}

// Searches outward from (x, y) and leaves its result in g_moveCostMap. The return value depends on
// the flags: with PATH_RANGE true means that costs as high as `limit` were reached, with
// PATH_STOP_AT_OFFICER that the officer's cell was found. In that second use (x, y) is the goal
// and the costs fall toward it.
bool FindPath(u32 x, u32 y, u32 flags, u32 limit, u32 officer)
{
    std::fill(std::begin(g_moveCostMap), std::end(g_moveCostMap), COST_UNVISITED);
    MarkZonesOfControl(officer);
    bool range = (flags & PATH_RANGE) != 0;
    bool marks = range && !(flags & PATH_KEEP_MARKS);
    if (marks) {
        ClearCellFlagEverywhere(CELL_MOVE_RANGE);
    }
    // The map and the old range marks are already cleared here, so a start off the grid leaves an
    // empty result, not a stale one.
    if (!IsOnGrid(x, y)) {
        return false;
    }
    u32 ox = GetUnitColumn(officer);
    u32 oy = GetUnitRow(officer);
    u32 start = CellIndex(x, y);
    // Ordered by cost; a cell joins behind every cell of equal or lower cost. A cell is queued
    // once at most, so the 600 places always suffice.
    u32 queue[BATTLE_CELLS];
    u32 head = 0;
    u32 tail = 0;
    SetMoveCost(start, 0);
    queue[tail++] = start;
    bool reached = false;
    while (head < tail) {
        u32 cell = queue[head++];
        u32 cost = g_moveCostMap[cell];
        // The queue is in cost order, so once one cell is at the limit none behind it is cheaper
        // and the search can stop.
        if (range && cost >= limit) {
            reached = true;
            break;
        }
        u32 cx = cell % BATTLE_COLUMNS;
        u32 cy = cell / BATTLE_COLUMNS;
        bool isOfficerCell = cx == ox && cy == oy;
        // A cell in a zone of control keeps its cost but is not searched onward, so a unit may
        // enter it and must stop there. The start and the unit's own cell are excepted, or a unit
        // beside an enemy could not leave.
        if (range && cell != start && !isOfficerCell && InZoneOfControl(cx, cy)) {
            continue;
        }
        for (u32 d = 1; d <= 4; ++d) {
            u32 nx = cx;
            u32 ny = cy;
            u32 stepped = (flags & PATH_ANY_CELL) ? StepCellAny(nx, ny, d) : StepCell(nx, ny, d);
            if (stepped == 0) {
                continue;
            }
            // Tested before the entering cost, since the officer himself occupies that cell. It
            // gets its neighbour's cost with nothing added; the break leaves only the direction
            // loop, and `reached` then ends the search.
            if ((flags & PATH_STOP_AT_OFFICER) && nx == ox && ny == oy) {
                SetMoveCost(CellIndex(nx, ny), cost);
                reached = true;
                break;
            }
            u32 index = CellIndex(nx, ny);
            // The first cost found can stand: entering a cell costs the same from any side, and
            // cells are taken in rising cost, so a later way in cannot be cheaper.
            if (g_moveCostMap[index] != COST_UNVISITED) {
                continue;
            }
            if ((flags & PATH_NO_CONTROL_CELLS) && InZoneOfControl(nx, ny)) {
                g_moveCostMap[index] = COST_BLOCKED;
                continue;
            }
            u32 step = GetSearchCost(nx, ny, flags, officer);
            if (step == COST_BLOCKED) {
                g_moveCostMap[index] = COST_BLOCKED;
                continue;
            }
            // Capped below COST_UNVISITED, so that a very costly cell is not mistaken for one the
            // search has not seen.
            u32 total = std::min(cost + step, COST_UNVISITED - 1);
            g_moveCostMap[index] = total;
            u32 at = tail;
            // Shifts dearer cells back one place. With 4, 6, 9 waiting, a new 6 goes between the
            // old 6 and the 9.
            while (at > head && g_moveCostMap[queue[at - 1]] > total) {
                queue[at] = queue[at - 1];
                --at;
            }
            queue[at] = index;
            ++tail;
        }
        if (reached) {
            break;
        }
    }
    if (marks) {
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            bool own = i == CellIndex(ox, oy) && IsOnGrid(ox, oy);
            // Cells queued before the search stopped may cost more than the limit, so each is
            // compared again. The unit's own cell is not marked as a destination.
            if (!own && g_moveCostMap[i] <= limit) {
                g_cellFlags[i] |= CELL_MOVE_RANGE;
            }
        }
    }
    return reached;
}

// ---- moving ---------------------------------------------------------------------------------

void PlaceUnitAt(u32 officer, u32 x, u32 y, u32 direction)
{
    u32 unit = GetOfficerUnit(officer);
    if (unit == NO_BATTLE_UNIT) {
        return;
    }
    u32 ox = GetUnitColumn(officer);
    u32 oy = GetUnitRow(officer);
    if (LiftOfficerFromGrid(officer)) {
        BattleDrawCell(ox, oy);
    }
    // NO_CELL as the column is the way to take a unit off the map; its old cell has been freed and
    // redrawn by then.
    if (x == NO_CELL || !IsOnGrid(x, y)) {
        SetUnitPosition(officer, NO_CELL, NO_CELL);
        return;
    }
    SetUnitPosition(officer, x, y);
    // A cell held by another unit keeps that unit in the grid; only this unit's own position
    // record changes.
    if (!IsCellOccupied(x, y)) {
        SetGridCell(x, y, officer);
    }
    if (direction != NO_DIRECTION) {
        // Directions 1 to 4 become facings 0 to 3, and the mask folds the diagonals 5 to 8 onto
        // the same four.
        SetOfficerFacing(officer, (direction - 1) & 3);
    }
    BattleDrawCell(x, y);
}

// Works in two passes: first it finds how far the points reach along the path, then it walks that
// far. Returns the points left; with `keepPoints` they are not stored, so the caller can still
// undo the move.
u32 MoveUnitToward(u32 officer, u32 x, u32 y, bool keepPoints)
{
    u32 points = GetUnitMovePoints(officer);
    if (!IsUnitOnMap(officer) || !IsOnGrid(x, y)) {
        return points;
    }
    // The search starts at the unit, so a destination beyond its points still gives the way.
    FindPath(GetUnitColumn(officer), GetUnitRow(officer), PATH_RANGE | PATH_KEEP_MARKS, COST_UNVISITED, officer);
    u32 path[BATTLE_CELLS];
    u32 n = TracePath(officer, x, y, path);
    // A unit never stops on a cell another unit holds: it goes as far as the last free cell
    // its points reach.
    u32 last = 0;
    u32 spent = 0;
    bool blocked = false;
    for (u32 i = 0; i < n; ++i) {
        u32 cx = path[i] % BATTLE_COLUMNS;
        u32 cy = path[i] / BATTLE_COLUMNS;
        u32 there = GetUnitAt(cx, cy);
        if (there != NO_OFFICER && AreOfficersEnemies(officer, there)) {
            blocked = true;
            break;
        }
        u32 cost = GetEnterCost(officer, cx, cy);
        if (cost == COST_BLOCKED || spent + cost > points) {
            break;
        }
        spent += cost;
        // With 6 points and three steps of 2, a friend on the second cell is passed and `last`
        // becomes 3; a friend on the third leaves it at 2.
        if (there == NO_OFFICER) {
            last = i + 1;
        }
    }
    u32 left = points;
    for (u32 i = 0; i < last; ++i) {
        u32 cx = path[i] % BATTLE_COLUMNS;
        u32 cy = path[i] / BATTLE_COLUMNS;
        u32 direction = DirectionBetween(GetUnitColumn(officer), GetUnitRow(officer), cx, cy) + 1;
        bool through = IsCellOccupied(cx, cy);
        if (through) {
            // Passing a friend: off the grid for the step, back on at the end.
            LiftOfficerFromGrid(officer);
            SetUnitPosition(officer, cx, cy);
            SetOfficerFacing(officer, direction - 1);
        } else {
            PlaceUnitAt(officer, cx, cy, direction);
        }
        BattleWaitFrames(2);
        // Counted again over the steps really taken, because `spent` may include a friend's cell
        // past the stopping place: in the second case above 6 - 4 = 2 points remain.
        left -= GetEnterCost(officer, cx, cy);
    }
    if (blocked) {
        left = 0;
    }
    // A unit that did not move keeps its stored points and its enhancement, whatever value is
    // returned.
    if (last > 0 && !keepPoints) {
        SetUnitMovePoints(officer, left);
        ClearUnitEnhanced(officer);
    }
    return left;
}

// The unit walks first and the person confirms afterwards, having seen where it ends up. Points,
// enhancement and the checks after a move therefore wait for the answer.
bool MoveUnitByOrder(u32 officer, u32 x, u32 y)
{
    u32 facing = GetOfficerFacing(officer);
    u32 ox = GetUnitColumn(officer);
    u32 oy = GetUnitRow(officer);
    u32 left = MoveUnitToward(officer, x, y, true);
    if (GetUnitColumn(officer) == ox && GetUnitRow(officer) == oy) {
        return false;
    }
    if (!BattleAsk(BATTLE_OWN_TEXT, {}, "执行吗？"_gbk)) {
        // Puts the unit back with its former facing; the 1 is added because PlaceUnitAt takes a
        // direction, not a facing.
        PlaceUnitAt(officer, ox, oy, facing + 1);
        return false;
    }
    SetUnitMovePoints(officer, left);
    ClearUnitEnhanced(officer);
    AfterMove(officer);
    return true;
}

// Needs no confirmation, so the points are stored during the move itself. False means the unit
// stayed where it was and its turn is still open.
bool MoveUnitByComputer(u32 officer, u32 x, u32 y)
{
    u32 ox = GetUnitColumn(officer);
    u32 oy = GetUnitRow(officer);
    MoveUnitToward(officer, x, y, false);
    if (GetUnitColumn(officer) == ox && GetUnitRow(officer) == oy) {
        return false;
    }
    AfterMove(officer);
    return true;
}

bool AfterMove(u32 officer)
{
    // A capture that ends the battle or a fall into disorder rules out the attack. An ordinary
    // capture returns false, so the unit may still fight after it.
    if (!TryCaptureCastle(officer) && !TryDisorder(officer)) {
        if (AttackAfterMove(officer) && !IsUnitOnMap(officer)) {
            return true;
        }
    }
    // The fight may have removed the unit, so food, redrawing and the end of its turn are for a
    // unit still on the map.
    if (IsUnitOnMap(officer)) {
        TrySeizeFood(officer);
        BattleDrawUnit(officer);
        SetUnitDone(officer);
    }
    return true;
}

void RunArrivalChecks(u32 officer)
{
    TryCaptureCastle(officer);
    TrySeizeFood(officer);
}

// True only when the capture ends the battle; a cell taken without that result gives false, as
// does no capture at all.
bool TryCaptureCastle(u32 officer)
{
    if (!IsAttackerUnit(officer) || !IsUnitOnMap(officer)) {
        return false;
    }
    u32 n = FindCastleCellAt(GetUnitColumn(officer), GetUnitRow(officer));
    if (n == NO_CASTLE_CELL || IsCastleCellTaken(n)) {
        return false;
    }
    BattleSay(officer, 40011, {officer});
    AddOfficerFame(officer, CASTLE_CAPTURE_FAME);
    // Must come before the end check, which counts the castle cells still untaken.
    MarkCastleCellTaken(n);
    BattleDrawUnit(officer);
    if (CheckBattleEnd()) {
        return true;
    }
    if (GetUnitSide(officer) == 3) {
        PeopleRespond(officer);
    }
    return false;
}

bool TryDisorder(u32 officer)
{
    if (!IsUnitOnMarsh(officer) || HasNoFormation(officer) || GetUnitFormationClass(officer) == TERRAIN_CLASS_WATER) {
        return false;
    }
    // Training 70 gives 30 * 2 / 3 + 10 = 30 percent, or 45 in weather 3; full training still
    // leaves 10. The cap at 100 keeps the unsigned subtraction from wrapping.
    u32 chance = (100 - std::min<u32>(GetOfficerTraining(officer), 100)) * 2 / 3 + 10;
    if (g_battleWeather == 3) {
        chance = chance * 3 / 2;
    }
    if (!RollChance(chance)) {
        return false;
    }
    BattleSay(officer, 35063, {officer});
    BattleSound(DISORDER_SOUND, 5);
    SetUnitDisordered(officer);
    BattleDrawUnit(officer);
    return true;
}

// Gathers the enemies this unit can attack from where it now stands, then follows the computer's
// plan or asks the person. When no attack is made the unit chooses a facing instead and the result
// is false.
bool AttackAfterMove(u32 officer)
{
    u32 targets[UNIT_LIST_SIZE];
    u32 count = 0;
    u32 kinds[ATTACK_KIND_COUNT];
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        for (u32 o = GetSideUnitListHead(side); o != NO_OFFICER; o = NextListedOfficer(o)) {
            if (IsUnitOnMap(o) && AreOfficersEnemies(officer, o) && ListAttackKindsAfterMove(officer, o, kinds) > 0) {
                targets[count++] = o;
            }
        }
    }
    targets[count] = NO_OFFICER;
    if (count == 0) {
        ChooseFacing(officer);
        return false;
    }
    if (!IsHumanCommanded(officer) || IsUnitConfused(officer)) {
        u32 target = NO_OFFICER;
        u32 kind = NO_ATTACK_KIND;
        // The plan was made before the move, so its target is checked again: still on the map,
        // attackable from here, and adjacent unless the attack is by arrows.
        if (!TakeUnitAttackPlan(officer, &target, &kind) || !IsUnitOnMap(target) || !IsInList(target, targets) ||
            !(UnitDistance(officer, target) == 1 || kind == ATTACK_ARROWS || kind == ATTACK_FIRE_ARROWS)) {
            ChooseFacing(officer);
            return false;
        }
        BattlePause(2);
        return PerformAttack(kind, officer, target);
    }
    if (!BattleAsk(21005, {officer})) {
        ChooseFacing(officer);
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        SetCellFlag(GetUnitColumn(targets[i]), GetUnitRow(targets[i]), CELL_ATTACK_RANGE, true);
    }
    for (;;) {
        u32 target = GetBattlePresenter().PickUnit(officer, targets, 21070);
        if (target == NO_OFFICER) {
            // Cancelling the choice needs a confirmation; without it the person picks again. The
            // range marks are cleared on both ways out of the loop.
            if (BattleAsk(21071, {officer})) {
                ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
                ChooseFacing(officer);
                return false;
            }
            continue;
        }
        if (!IsInList(target, targets)) {
            continue;
        }
        ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
        // Listed again for the chosen target, because `kinds` still holds what the last enemy
        // examined left there.
        u32 n = ListAttackKindsAfterMove(officer, target, kinds);
        u32 kind = GetBattlePresenter().PickAttackKind(officer, target, kinds, n);
        PerformAttack(kind, officer, target);
        return true;
    }
}

void TrySeizeFood(u32 officer)
{
    if (!IsDefenderUnit(officer) || !IsUnitOnMap(officer)) {
        return;
    }
    u32 x = GetUnitColumn(officer);
    u32 y = GetUnitRow(officer);
    if (static_cast<i32>(x) != g_battle.foodStoreCell.x || static_cast<i32>(y) != g_battle.foodStoreCell.y) {
        return;
    }
    SetCellFlag(x, y, CELL_FOOD_STORE, false);
    // The store is gone as soon as a defender reaches it, before its contents are looked at, so it
    // cannot be seized a second time even when it was empty.
    g_battle.foodStoreCell = Point{static_cast<i32>(NO_CELL), static_cast<i32>(NO_CELL)};
    u32 food = GetSideProvisions(3);
    if (food == 0) {
        return;
    }
    u32 side = GetUnitSide(officer);
    char text[128];
    if (IsPlayerSide(side) || IsVacantSideOfPlayerCamp(side)) {
        FormatStringBounded(text, sizeof(text), "夺取了%s的军粮！"_gbk, GetSideRulerName(3));
    } else {
        const char* ruler = GetSideRulerName(side);
        FormatStringBounded(text, sizeof(text), "被%s军夺走了军粮！"_gbk, ruler != nullptr ? ruler : "");
    }
    BattleNotice(BATTLE_OWN_TEXT, {}, text);
    SubSideProvisions(3, food);
    // The food goes to side 1 whichever defending side the unit belongs to; the fame goes to the
    // officer who took it.
    AddSideProvisions(1, food);
    AddOfficerFame(officer, FOOD_SEIZURE_FAME);
    BattleSay(officer, 35075, {officer});
}

// ---- queries --------------------------------------------------------------------------------

u32 QueryUnits(u32 side, u32 flags, UnitFilter filter, u32* out)
{
    // `n` is the tally and `listed` the length of the list. They differ when the flags ask for
    // sums or the list is full, so a caller must walk the list to its terminator, not by the
    // returned number.
    u32 n = 0;
    u32 listed = 0;
    for (u32 s = 1; s <= BATTLE_SIDE_COUNT; ++s) {
        if (!SideMatches(side, s, flags)) {
            continue;
        }
        for (u32 o = GetSideUnitListHead(s); o != NO_OFFICER; o = NextListedOfficer(o)) {
            if (!UnitMatches(o, flags, filter)) {
                continue;
            }
            n += Tally(o, flags);
            if (out != nullptr && listed < UNIT_LIST_SIZE - 1) {
                out[listed++] = o;
            }
        }
    }
    if (out != nullptr) {
        out[listed] = NO_OFFICER;
    }
    return n;
}

u32 QueryUnitsOf(u32 officer, u32 flags, UnitFilter filter, u32* out)
{
    return QueryUnits(GetUnitSide(officer), flags, filter, out);
}

u32 ListUnitsOf(u32 officer, u32 flags, u32* out) { return QueryUnitsOf(officer, flags, nullptr, out); }

// Looks at the four adjacent cells, and at the centre when asked, so `out` needs room for five
// units and the terminator. NO_CELL as x means around the unit itself; a unit off the map finds
// nobody.
u32 QueryNeighbours(u32 officer, u32 x, u32 y, u32 flags, UnitFilter filter, u32* out)
{
    u32 n = 0;
    u32 listed = 0;
    if (IsUnitOnMap(officer)) {
        if (x == NO_CELL) {
            x = GetUnitColumn(officer);
            y = GetUnitRow(officer);
        }
        u32 side = GetUnitSide(officer);
        for (u32 d = (flags & QUERY_WITH_CENTRE) ? 0 : 1; d <= 4; ++d) {
            // The table is used directly instead of StepCell, so the neighbour's kind of ground
            // plays no part.
            i64 nx = i64{x} + STEPS[d].dx;
            i64 ny = i64{y} + STEPS[d].dy;
            if (!OnGridCell(nx, ny)) {
                continue;
            }
            u32 o = GetUnitAt(static_cast<u32>(nx), static_cast<u32>(ny));
            if (o == NO_OFFICER || !SideMatches(side, GetUnitSide(o), flags) || !UnitMatches(o, flags, filter)) {
                continue;
            }
            n += Tally(o, flags);
            if (out != nullptr) {
                out[listed++] = o;
            }
        }
    }
    if (out != nullptr) {
        out[listed] = NO_OFFICER;
    }
    return n;
}

u32 QueryAdjacentUnits(u32 officer, u32 flags, UnitFilter filter, u32* out)
{
    return QueryNeighbours(officer, NO_CELL, NO_CELL, flags, filter, out);
}

u32 CountAdjacentUnits(u32 officer, u32 flags, u32* out) { return QueryAdjacentUnits(officer, flags, nullptr, out); }

// The query runs from the target's view, so the other camp means the target's enemies beside it.
u32 ListJoinableAttackers(u32 target, u32* out)
{
    return QueryAdjacentUnits(
        target, QUERY_OTHER_CAMP, [](u32 o) { return !IsUnitConfused(o) && !IsUnitDone(o); }, out);
}

// Counts steps without diagonals: from (2, 3) to (5, 1) is 3 + 2 = 5. A missing coordinate gives
// 0, so 0 does not prove that two units share a cell.
u32 CellDistance(u32 x1, u32 y1, u32 x2, u32 y2)
{
    if (x1 == NO_CELL || y1 == NO_CELL || x2 == NO_CELL || y2 == NO_CELL) {
        return 0;
    }
    return (x1 > x2 ? x1 - x2 : x2 - x1) + (y1 > y2 ? y1 - y2 : y2 - y1);
}

u32 UnitDistance(u32 a, u32 b)
{
    return CellDistance(GetUnitColumn(a), GetUnitRow(a), GetUnitColumn(b), GetUnitRow(b));
}

u32 DistanceToCastleCell(u32 officer, u32 n)
{
    Point p = GetCastleCellPosition(n);
    return CellDistance(GetUnitColumn(officer), GetUnitRow(officer), p.x, p.y);
}

// For comparing distances without a root: (2, 3) to (5, 1) gives 9 + 4 = 13. Missing coordinates
// give 0 here as well.
u32 SquaredDistance(u32 x1, u32 y1, u32 x2, u32 y2)
{
    if (x1 == NO_CELL || y1 == NO_CELL || x2 == NO_CELL || y2 == NO_CELL) {
        return 0;
    }
    u32 dx = x1 > x2 ? x1 - x2 : x2 - x1;
    u32 dy = y1 > y2 ? y1 - y2 : y2 - y1;
    return dx * dx + dy * dy;
}

u32 GetUnitStrength(u32 officer) { return std::max<u32>(1, GetUnitHealthySoldiers(officer) / 10); }

// Day and weather are added to the second seed, so the same a and b can roll differently as the
// battle goes on.
u32 RollBattleRandom(u32 n, u32 a, u32 b) { return DateSeededRandom(n, a, b + g_battleDay + g_battleWeather); }
bool RollBattleChance(u32 percent, u32 a, u32 b)
{
    return DateSeededChance(percent, a, b + g_battleDay + g_battleWeather);
}

// The list must end in NO_OFFICER, since nothing else stops the walk; an empty list holds just
// that.
bool IsInList(u32 officer, const u32* list)
{
    for (; *list != NO_OFFICER; ++list) {
        if (*list == officer) {
            return true;
        }
    }
    return false;
}

u32 FindInList(const u32* list, UnitFilter test)
{
    for (; *list != NO_OFFICER; ++list) {
        if (test(*list)) {
            return *list;
        }
    }
    return NO_OFFICER;
}

// Flag 1 leaves out the taken cells and flag 2 the untaken ones, so both together list nothing.
// Cell numbers start at 1, and `out` may be null when only the count is wanted.
u32 ListCastleCells(u32 flags, u32* out)
{
    IdListWriter cells(out, NO_CASTLE_CELL);
    for (u32 c = 1; c <= g_battle.castleCellCount; ++c) {
        if (GetCastleCellId(c) == NO_CASTLE_CELL) {
            continue;
        }
        bool taken = IsCastleCellTaken(c);
        if (((flags & 1) && taken) || ((flags & 2) && !taken)) {
            continue;
        }
        cells.Add(c);
    }
    return cells.Finish();
}

u32 CountUntakenCastleCells() { return ListCastleCells(1, nullptr); }
bool CanChargeFormation(u32 officer) { return HasEffectiveFormation(officer, 5) || HasEffectiveFormation(officer, 7); }
bool CanLeadJointAttack(u32 officer) { return HasEffectiveFormation(officer, 4); }

// Counts healthy soldiers of units on the map; the wounded and units not on the field add nothing.
u32 GetCampSoldierTotal(u32 camp)
{
    u32 total = 0;
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) == NO_FORCE || GetSideCamp(side) != camp) {
            continue;
        }
        ForEachSideUnit(side, [&total](u32 o) {
            if (IsUnitOnMap(o)) {
                total += GetUnitHealthySoldiers(o);
            }
        });
    }
    return total;
}
