#pragma once
// Movement over the battle grid: step directions, the cost of entering a cell by terrain and
// formation class, the cheapest-path search with the enemies' zones of control, moving a unit
// toward a cell, and what its new cell brings (a castle cell taken with the people's response,
// disorder on marsh, an attack in reach, the attackers' food store seized). Also the unit
// queries, neighbour queries, distances and the battle's repeatable random numbers.

#include <array>

#include "platform/support.h"

inline constexpr u32 STEP_DIRECTIONS = 13;
inline constexpr u32 COST_UNVISITED = 0xFFFE;
inline constexpr u32 COST_BLOCKED = 0xFFFF;

// FindPath flags.
inline constexpr u32 PATH_STOP_AT_OFFICER = 0x1;
inline constexpr u32 PATH_RANGE = 0x2;  // zones of control are entered, not passed; marks the range
inline constexpr u32 PATH_NO_CONTROL_CELLS = 0x4;
inline constexpr u32 PATH_THROUGH_ENEMIES = 0x8;
inline constexpr u32 PATH_ANY_CELL = 0x10;
inline constexpr u32 PATH_KEEP_MARKS = 0x100;  // a range search that leaves the range marks alone

// Query flags.
inline constexpr u32 QUERY_OTHER_CAMP = 0x1;
inline constexpr u32 QUERY_SAME_CAMP = 0x2;
inline constexpr u32 QUERY_SAME_SIDE = 0x4;
inline constexpr u32 QUERY_CONFUSED = 0x8;
inline constexpr u32 QUERY_ANY_SIDE = 0x10;
inline constexpr u32 QUERY_SUM_HUNDREDS = 0x40;
inline constexpr u32 QUERY_WITH_CENTRE = 0x80;
inline constexpr u32 QUERY_SUM_STRENGTH = 0x400;
inline constexpr u32 QUERY_ON_MAP = 0x800;
inline constexpr u32 QUERY_DELEGATED = 0x1000;
inline constexpr u32 QUERY_UNDELEGATED = 0x2000;
inline constexpr u32 QUERY_NO_RULER = 0x4000;

// Room for every unit and the end mark.
inline constexpr u32 UNIT_LIST_SIZE = 31;
using UnitFilter = bool (*)(u32 officer);

// ---- steps and costs ------------------------------------------------------------------------

// Moves (x, y) by the direction onto a ground cell of the grid: its terrain kind, or 0 and the
// cell unchanged. A direction of 13 or more gives 0 and the cell (NO_CELL, NO_CELL).
u32 StepCell(u32& x, u32& y, u32 direction);
u32 StepCellAny(u32& x, u32& y, u32 direction);  // also onto no ground (then 1)
// The table's cost of a terrain kind for a formation class; COST_BLOCKED where it cannot go.
u32 GetClassEnterCost(u32 cls, u32 kind);
// The four step directions in the order a moving unit tries them, reshuffled first.
std::array<u32, 4> ShuffleStepDirections();
// Back to the order of the first move of the program.
void ResetStepDirections();
u32 GetEnterCost(u32 officer, u32 x, u32 y);
// The same for ground of the terrain kind that does not burn.
u32 GetTerrainEnterCost(u32 officer, u32 kind);
u32 GetSearchCost(u32 x, u32 y, u32 flags, u32 officer);
// From (x, y); true when the search reached its goal. Costs land in g_moveCostMap.
bool FindPath(u32 x, u32 y, u32 flags, u32 limit, u32 officer);

// ---- moving ---------------------------------------------------------------------------------

// Takes the unit off its old cell and puts it on (x, y) (x = NO_CELL: off the map), facing
// (direction - 1) & 3 unless direction is NO_DIRECTION.
void PlaceUnitAt(u32 officer, u32 x, u32 y, u32 direction);
// Walks the cheapest path toward (x, y) as far as the move points carry; the points left.
u32 MoveUnitToward(u32 officer, u32 x, u32 y, bool keepPoints);
bool MoveUnitByOrder(u32 officer, u32 x, u32 y);
bool MoveUnitByComputer(u32 officer, u32 x, u32 y);
bool AfterMove(u32 officer);
void RunArrivalChecks(u32 officer);
bool TryCaptureCastle(u32 officer);  // true when the battle ended
bool TryDisorder(u32 officer);  // true when the unit fell into disorder
bool AttackAfterMove(u32 officer);
void TrySeizeFood(u32 officer);

// ---- queries --------------------------------------------------------------------------------

u32 QueryUnits(u32 side, u32 flags, UnitFilter filter, u32* out);
u32 QueryUnitsOf(u32 officer, u32 flags, UnitFilter filter, u32* out);
u32 ListUnitsOf(u32 officer, u32 flags, u32* out);
u32 QueryNeighbours(u32 officer, u32 x, u32 y, u32 flags, UnitFilter filter, u32* out);
u32 QueryAdjacentUnits(u32 officer, u32 flags, UnitFilter filter, u32* out);
u32 CountAdjacentUnits(u32 officer, u32 flags, u32* out);
u32 ListJoinableAttackers(u32 target, u32* out);

u32 CellDistance(u32 x1, u32 y1, u32 x2, u32 y2);
u32 UnitDistance(u32 a, u32 b);
u32 DistanceToCastleCell(u32 officer, u32 n);
u32 SquaredDistance(u32 x1, u32 y1, u32 x2, u32 y2);
u32 GetUnitStrength(u32 officer);

// The date-seeded random value and chance, keyed also with the battle day and the weather.
u32 RollBattleRandom(u32 n, u32 a = 0, u32 b = 0);
bool RollBattleChance(u32 percent, u32 a = 0, u32 b = 0);

bool IsInList(u32 officer, const u32* list);
u32 FindInList(const u32* list, UnitFilter test);
u32 ListCastleCells(u32 flags, u32* out);  // flag 1 untaken only, 2 taken only
u32 CountUntakenCastleCells();
bool CanChargeFormation(u32 officer);
bool CanLeadJointAttack(u32 officer);

// The soldiers of a camp's units on the map, as the status bar shows them.
u32 GetCampSoldierTotal(u32 camp);
