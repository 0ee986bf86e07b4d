#pragma once
// The one battle that can exist at a time: its 30 units, 4 sides, castle cells, the five grid
// layers and the battle globals, all in one value (`g_battle`), with the accessors, the side
// rules, the castle cells, the grid tests, the city tactics and the check of its invariants.
// Nothing of it is saved: a battle always ends inside one force turn.

#include <type_traits>

#include "platform/support.h"
#include "world/ids.h"

inline constexpr u32 MAX_BATTLE_UNITS = 30;
inline constexpr u32 BATTLE_SIDE_COUNT = 4;
inline constexpr u32 MAX_CASTLE_CELLS = 9;
inline constexpr u32 BATTLE_COLUMNS = 25;
inline constexpr u32 BATTLE_ROWS = 24;
inline constexpr u32 BATTLE_CELLS = BATTLE_COLUMNS * BATTLE_ROWS;  // 600
inline constexpr u32 NO_CELL = 0xFFFF;  // a column or row off the map
inline constexpr u32 NO_SIDE = 0xFFFF;
inline constexpr u32 NO_ZONE = 255;
inline constexpr u32 NO_CASTLE_CELL = 0xFFFF;
inline constexpr u32 EMPTY_GRID_CELL = 255;
inline constexpr u32 UNDECIDED = 0xFFFF;  // winner, result, pending weather
inline constexpr u32 MAX_SIDE_PROVISIONS = 50000;
inline constexpr u32 MAX_UNIT_STAMINA = 100;
inline constexpr u32 NO_DIRECTION = 0xFFFF;

// Unit flags: bits 0-2 the attack kind, bits 12-13 the facing.
inline constexpr u32 UNIT_ATTACK_KIND_MASK = 0x7;
inline constexpr u32 UNIT_NO_ATTACK_KIND = 7;
inline constexpr u32 NO_ATTACK_KIND = 0xFFFF;  // what the attack-kind getters read for none
inline constexpr u32 UNIT_FLAG_DELEGATED = 0x8;
inline constexpr u32 UNIT_FLAG_DEFECTED = 0x10;
inline constexpr u32 UNIT_FLAG_CONFUSED = 0x40;
inline constexpr u32 UNIT_FLAG_DISORDERED = 0x80;
inline constexpr u32 UNIT_FLAG_ENHANCED = 0x200;
inline constexpr u32 UNIT_FLAG_DONE = 0x400;
inline constexpr u32 UNIT_FACING_SHIFT = 12;
inline constexpr u32 UNIT_FACING_MASK = 0x3000;

inline constexpr u32 FACING_NORTH = 0;
inline constexpr u32 FACING_EAST = 1;
inline constexpr u32 FACING_SOUTH = 2;
inline constexpr u32 FACING_WEST = 3;

inline constexpr u32 CAMP_DEFENDER = 0;
inline constexpr u32 CAMP_ATTACKER = 1;

inline constexpr u32 CASTLE_CELL_TAKEN = 1;

// Cell flags.
inline constexpr u8 CELL_FIRE = 1;
inline constexpr u8 CELL_FOOD_STORE = 4;
inline constexpr u8 CELL_MOVE_RANGE = 8;
inline constexpr u8 CELL_ATTACK_RANGE = 32;
inline constexpr u8 CELL_TACTIC_AREA = 64;
inline constexpr u8 CELL_SCRATCH = 128;

enum TerrainCell : u32 {
    TERRAIN_CELL_NONE = 0,
    TERRAIN_CELL_FLAT_A = 1,
    TERRAIN_CELL_FLAT_B = 2,
    TERRAIN_CELL_HILL_A = 3,
    TERRAIN_CELL_HILL_B = 4,
    TERRAIN_CELL_WATER = 5,
    TERRAIN_CELL_MARSH = 6,
    TERRAIN_CELL_CASTLE = 7,
    TERRAIN_CELL_FORT = 8,
};
inline constexpr u32 TERRAIN_CELL_KINDS = 9;

inline constexpr u32 BATTLE_FLAG_DAY_BEGUN = 1;
inline constexpr u32 CAMP_WITHDRAWN_DEFENDERS = 1;
inline constexpr u32 CAMP_WITHDRAWN_ATTACKERS = 2;

// Result codes.
inline constexpr u32 BATTLE_RESULT_RULER_DEFEATED = 0;
inline constexpr u32 BATTLE_RESULT_ANNIHILATED = 1;
inline constexpr u32 BATTLE_RESULT_RETREATED = 2;
inline constexpr u32 BATTLE_RESULT_CASTLES_TAKEN = 4;
inline constexpr u32 BATTLE_RESULT_HELD_OUT = 6;

struct BattleUnit {
    u32 officer;  // NO_OFFICER: the slot is free
    u32 side;
    u32 column;
    u32 row;
    u32 movePoints;
    u32 arrivalDelay;  // days until the unit reaches the field
    u32 wounded;
    u32 stamina;
    u32 zone;  // 0..5 a neighbour slot of the city, 6 inside it
    u32 flags;
    u32 seenTactics;  // bit n: tactic kind n seen through
};

struct BattleSide {
    u32 force;  // NO_FORCE: the side is not in the battle
    u16 unitListHead;
    u16 captiveListHead;
    u32 provisions;
    u32 camp;
};

struct BattleCastleCell {
    u32 id;
    u32 column;
    u32 row;
    u32 flags;
};

// The whole battle. Units, sides and castle cells are numbered from 1 and stored from 0.
struct Battle {
    BattleUnit units[MAX_BATTLE_UNITS];
    BattleSide sides[BATTLE_SIDE_COUNT];
    BattleCastleCell castleCells[MAX_CASTLE_CELLS];
    u32 unitGrid[BATTLE_CELLS];
    u8 cellFlags[BATTLE_CELLS];
    u8 terrainGrid[BATTLE_CELLS];
    u8 zoneGrid[BATTLE_CELLS];
    u32 moveCostMap[BATTLE_CELLS];
    u32 day;
    u32 weather;  // 0 clear, 1 cloudy, 2 rain, 3 storm
    u32 wind;  // 0 calm, 1..8 the direction it comes from
    u32 pendingWeather[2];  // weather and wind ordered for the next day
    u32 winner;  // winning camp
    u32 result;
    u32 actingSide;
    u32 mapIndex;
    u8 campWithdrawn;
    u32 music;
    u8 castleCellCount;
    Point foodStoreCell;
    u32 flags;
    u32 tactics;  // the city tactics usable in this battle
    u32 unseen;  // nonzero while the battle is resolved unseen
    u32 duelPartner;
    u32 filterOrigin;
    // Set by the march.
    u32 targetCity;
    u32 defendingForce;
    u32 attackingForce;
};
static_assert(std::is_trivially_copyable_v<Battle>);

extern Battle g_battle;

extern BattleUnit (&g_battleUnits)[MAX_BATTLE_UNITS];
extern BattleSide (&g_battleSides)[BATTLE_SIDE_COUNT];
extern BattleCastleCell (&g_castleCells)[MAX_CASTLE_CELLS];
extern u32 (&g_unitGrid)[BATTLE_CELLS];
extern u8 (&g_cellFlags)[BATTLE_CELLS];
extern u8 (&g_terrainGrid)[BATTLE_CELLS];
extern u8 (&g_zoneGrid)[BATTLE_CELLS];
extern u32 (&g_moveCostMap)[BATTLE_CELLS];
extern u32& g_battleDay;
extern u32& g_battleWeather;
extern u32& g_battleWind;
extern u32& g_battleWinner;
extern u32& g_battleResult;
extern u32& g_battleActingSide;
extern u32& g_battleUnseen;
extern u32& g_duelPartner;
extern u32& g_filterOrigin;
extern u32& g_targetCity;
extern u32& g_defendingForce;
extern u32& g_attackingForce;

// Everything back to the state before any war: records, grids, globals, no target city, no
// computer's assessment or plan, the moves' first order of directions.
void ResetBattle();
// When a war starts: units, sides and castle cells.
void ResetBattleRecords();
// At every battle's set-up. The unseen mark and the target city stay as the war set them.
void ResetBattleGlobals();

// ---- units ----------------------------------------------------------------------------------

void ResetBattleUnits();
u32 FindFreeBattleUnit();  // NO_BATTLE_UNIT when all 30 are in use
BattleUnit& GetBattleUnit(u32 unit);  // 1..30
u32 GetUnitOfficer(u32 unit);
void SetUnitOfficer(u32 unit, u32 officer);
void SetUnitFlags(u32 unit, u32 mask);
void ClearUnitFlags(u32 unit, u32 mask);
u32 TestUnitFlags(u32 unit, u32 mask);
u32 GetUnitAttackKind(u32 unit);  // NO_ATTACK_KIND for none
void SetUnitAttackKind(u32 unit, u32 kind);
u32 GetUnitFacing(u32 unit);
void SetUnitFacing(u32 unit, u32 facing);  // NO_DIRECTION stores north
void NoteUnitTactic(u32 unit, u32 n);
bool HasUnitNotedTactic(u32 unit, u32 n);

// ---- sides ----------------------------------------------------------------------------------

void ResetBattleSides();
BattleSide& GetBattleSide(u32 side);  // 1..4
u32 GetSideForce(u32 side);
void SetSideForce(u32 side, u32 force);
u32 GetSideUnitListHead(u32 side);
void AddSideUnit(u32 side, u32 officer);
void RemoveSideUnit(u32 side, u32 officer);
u32 GetSideCaptiveListHead(u32 side);
void AddSideCaptive(u32 side, u32 officer);
void RemoveSideCaptive(u32 side, u32 officer);
u32 GetSideProvisions(u32 side);
void SetSideProvisions(u32 side, u32 n);
u32 AddSideProvisions(u32 side, u32 n);  // at most 50,000
u32 SubSideProvisions(u32 side, u32 n);  // at least 0
u32 GetSideCamp(u32 side);
void SetSideCamp(u32 side, u32 camp);
bool IsDefenderSide(u32 side);
bool IsAttackerSide(u32 side);
bool IsMainSide(u32 side);  // 1 or 3
bool IsAllySide(u32 side);  // 2 or 4
bool AreSidesEnemies(u32 a, u32 b);
bool AreSidesAllied(u32 a, u32 b);
bool IsPlayerSide(u32 side);
bool IsVacantSideOfPlayerCamp(u32 side);
u32 GetCampMainForce(u32 camp);
const char* GetSideRulerName(u32 side);  // nullptr for a side without a force
// The next officer is read before the action, so the action may unlink the one it is given.
template <typename Action>
void ForEachSideUnit(u32 side, Action action);
template <typename Test>
bool AnySideUnit(u32 side, Test test);
u32 NextListedOfficer(u32 officer);

// ---- castle cells ---------------------------------------------------------------------------

void ResetCastleCells();
u32 GetCastleCellId(u32 n);
Point GetCastleCellPosition(u32 n);
void MarkCastleCellTaken(u32 n);
bool IsCastleCellTaken(u32 n);
u32 FindCastleCellAt(u32 x, u32 y);  // 1..9 or NO_CASTLE_CELL
// Numbers the castle cells in row order. A map with more than 9 is refused (false) and keeps none.
bool SetUpCastleCells();

// ---- grid -----------------------------------------------------------------------------------

bool IsOnGrid(u32 x, u32 y);
u32 CellIndex(u32 x, u32 y);
void ClearUnitGrid();
u32 GetUnitAt(u32 x, u32 y);  // the officer, NO_OFFICER when empty or off the grid
bool IsCellOccupied(u32 x, u32 y);
void PlaceOfficerOnGrid(u32 officer, bool on);
void SetGridCell(u32 x, u32 y, u32 officer);  // NO_OFFICER empties the cell
// Empties the officer's cell when the grid holds his unit there; true when it did.
bool LiftOfficerFromGrid(u32 officer);
// Fills the zone and terrain layers from a battle map; terrain kinds above 8 read as no ground.
void LoadBattleGrids(const u8* zones, const u8* terrain);
u32 GetTerrainKind(u32 x, u32 y);
bool IsTerrainKind(u32 x, u32 y, u32 kind);
bool IsCastleTerrain(u32 x, u32 y);
bool IsFortTerrain(u32 x, u32 y);
bool IsWaterTerrain(u32 x, u32 y);
bool IsMarshTerrain(u32 x, u32 y);
bool IsNoGroundTerrain(u32 x, u32 y);
u32 GetZone(u32 x, u32 y);
bool IsDeployCell(u32 x, u32 y, u32 zone, bool mustBeFree);
bool IsOfficerDeployCell(u32 x, u32 y, u32 officer, bool mustBeFree);
u32 CountDeployCells(u32 officer, bool mustBeFree);
bool TestCellFlag(u32 x, u32 y, u8 flag);
void SetCellFlag(u32 x, u32 y, u8 flag, bool on);
void ClearCellFlagEverywhere(u8 flag);
void ClearAllCellFlags();
u32 GetMoveCost(u32 x, u32 y);
void SetMoveCost(u32 index, u32 value);

// ---- globals --------------------------------------------------------------------------------

u32 GetBattleWinner();  // UNDECIDED while the battle goes on
void SetBattleWinner(u32 camp);
u32 GetBattleResult();
void SetBattleResult(u32 result);
void SetCampWithdrawn(u32 camp, bool on);
bool IsCampWithdrawn(u32 camp);
void SetBattleFlags(u32 mask);
void ClearBattleFlags(u32 mask);
bool TestBattleFlags(u32 mask);
u32 GetWeatherClass();  // 0 clear or cloudy, 1 rain, 2 storm
bool IsBattleUnseen();
u32 GetBattleMusicFor(u32 rulerPersonId);

// ---- city tactics, terrain value, control ---------------------------------------------------

void ComputeCityTactics(u32 city);
bool HasCityTactic(u32 bit);
// The table's strength of a terrain kind for a formation class (the castle reads 0 there).
u32 GetClassTerrainValue(u32 cls, u32 kind);
u32 GetTerrainValue(u32 officer, u32 x, u32 y);
bool IsHumanCommanded(u32 officer);
bool IsOfficerOfPlayerSide(u32 officer);
bool HasStamina(u32 officer, u32 n);

// ---- invariants -----------------------------------------------------------------------------

struct BattleProblem {
    const char* what = nullptr;
    u32 id = 0;
};
// Grid and unit positions agree (one unit per cell), every listed officer leads a unit of that
// side and is in one list only, wounded within the soldiers, provisions, stamina, terrain
// kinds and castle cells in range.
bool CheckBattle(BattleProblem* problem);

// ---- templates ------------------------------------------------------------------------------

template <typename Action>
void ForEachSideUnit(u32 side, Action action)
{
    for (u32 o = GetSideUnitListHead(side); o != NO_OFFICER;) {
        u32 next = NextListedOfficer(o);
        action(o);
        o = next;
    }
}

template <typename Test>
bool AnySideUnit(u32 side, Test test)
{
    for (u32 o = GetSideUnitListHead(side); o != NO_OFFICER; o = NextListedOfficer(o)) {
        if (test(o)) {
            return true;
        }
    }
    return false;
}
