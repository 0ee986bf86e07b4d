/*
 * Holds the one battle as a single plain value and gives numbered access to its parts. A blank
 * template built at start-up supplies the defaults for the whole reset and for the
 * record-by-record ones. Officers and cells meet through unit numbers: a grid cell stores a unit
 * number, the unit stores its officer, column and row, and each side chains its officers in linked
 * lists. Code that moves a unit must keep cell and unit in step, which CheckBattle tests from both
 * ends. The terrain must be loaded before the castle cells are numbered, and the target city and
 * side 1's force set before the battle globals are reset.
 */
#include "war/battle_state.h"

#include <algorithm>
#include <iterator>

#include "war/battle_ai.h"
#include "war/battle_movement.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 FICTIONAL_DIFFICULTY = 2;
constexpr u32 CITY_TACTICS_FAME = 900;
constexpr u32 NO_FORMATION_TERRAIN_VALUE = 1;
// Upper bound of GetTerrainValue, which a castle reaches once the city's defence is 980 (980 / 70
// + 11 = 25).
constexpr u32 MAX_TERRAIN_VALUE = 25;
constexpr u32 TERRAIN_CLASS_WATER = 2;
constexpr u32 TERRAIN_CLASSES = 3;

// Battle strength of a cell by formation class and terrain kind; 0 marks the castle, whose
// strength follows the city's defences.
constexpr u8 TERRAIN_VALUES[TERRAIN_CLASSES][TERRAIN_CELL_KINDS] = {
    {25, 12, 10, 5, 4, 1, 3, 0, 16},
    {25, 5, 4, 10, 12, 1, 3, 0, 16},
    {25, 1, 1, 1, 1, 12, 10, 0, 8},
};

// Starts from all zeros, then overwrites the fields where 0 is a real value and "nothing" needs
// its own mark. The records are filled by position, so a field added to or moved in their structs
// must be followed here.
Battle MakeResetBattle()
{
    Battle b{};
    for (BattleUnit& u : b.units) {
        // Flags of 0 read as attack kind 0 and facing north, not as "no attack kind", which is
        // stored as 7.
        u = BattleUnit{NO_OFFICER, NO_SIDE, NO_CELL, NO_CELL, 0, 0, 0, MAX_UNIT_STAMINA, NO_ZONE, 0, 0};
    }
    for (BattleSide& s : b.sides) {
        s = BattleSide{NO_FORCE, NO_OFFICER, NO_OFFICER, 0, 0};
    }
    for (BattleCastleCell& c : b.castleCells) {
        c = BattleCastleCell{NO_CASTLE_CELL, NO_CELL, NO_CELL, 0};
    }
    std::fill(std::begin(b.unitGrid), std::end(b.unitGrid), EMPTY_GRID_CELL);
    b.pendingWeather[0] = b.pendingWeather[1] = UNDECIDED;
    b.winner = UNDECIDED;
    b.result = UNDECIDED;
    b.actingSide = 1;
    b.foodStoreCell = Point{static_cast<i32>(NO_CELL), static_cast<i32>(NO_CELL)};
    b.duelPartner = NO_OFFICER;
    b.filterOrigin = NO_OFFICER;
    b.targetCity = NO_CITY;
    b.defendingForce = NO_FORCE;
    b.attackingForce = NO_FORCE;
    return b;
}

const Battle g_resetBattle = MakeResetBattle();

// Units, sides and castle cells are numbered from 1 but stored from 0. A number out of range is
// mapped to the first record, which keeps the access inside the array but reads or writes record
// 1, so callers have to rule out NO_BATTLE_UNIT and the like beforehand.
u32 UnitIndex(u32 unit) { return unit >= 1 && unit <= MAX_BATTLE_UNITS ? unit - 1 : 0; }
u32 SideIndex(u32 side) { return side >= 1 && side <= BATTLE_SIDE_COUNT ? side - 1 : 0; }
u32 CastleIndex(u32 n) { return n >= 1 && n <= MAX_CASTLE_CELLS ? n - 1 : 0; }

// The list helpers get a pointer to the head inside the side's record, so adding or removing the
// first officer changes the side itself.
OfficerListHead UnitList(u32 side) { return MakeOfficerListHead(&GetBattleSide(side).unitListHead); }
OfficerListHead CaptiveList(u32 side) { return MakeOfficerListHead(&GetBattleSide(side).captiveListHead); }

}  // namespace

Battle g_battle = MakeResetBattle();

// These references name the same storage as the members of g_battle. They stay valid through
// ResetBattle, because that assigns over the value instead of replacing the object.
BattleUnit (&g_battleUnits)[MAX_BATTLE_UNITS] = g_battle.units;
BattleSide (&g_battleSides)[BATTLE_SIDE_COUNT] = g_battle.sides;
BattleCastleCell (&g_castleCells)[MAX_CASTLE_CELLS] = g_battle.castleCells;
u32 (&g_unitGrid)[BATTLE_CELLS] = g_battle.unitGrid;
u8 (&g_cellFlags)[BATTLE_CELLS] = g_battle.cellFlags;
u8 (&g_terrainGrid)[BATTLE_CELLS] = g_battle.terrainGrid;
u8 (&g_zoneGrid)[BATTLE_CELLS] = g_battle.zoneGrid;
u32 (&g_moveCostMap)[BATTLE_CELLS] = g_battle.moveCostMap;
u32& g_battleDay = g_battle.day;
u32& g_battleWeather = g_battle.weather;
u32& g_battleWind = g_battle.wind;
u32& g_battleWinner = g_battle.winner;
u32& g_battleResult = g_battle.result;
u32& g_battleActingSide = g_battle.actingSide;
u32& g_battleUnseen = g_battle.unseen;
u32& g_duelPartner = g_battle.duelPartner;
u32& g_filterOrigin = g_battle.filterOrigin;
u32& g_targetCity = g_battle.targetCity;
u32& g_defendingForce = g_battle.defendingForce;
u32& g_attackingForce = g_battle.attackingForce;

// Copies the whole template, so it also clears what the narrower resets keep: the upper halves of
// the flag words, the unseen mark and the target city.
void ResetBattle()
{
    g_battle = g_resetBattle;
    ResetBattleAi();
    ResetStepDirections();
}

void ResetBattleRecords()
{
    g_battle.day = 0;  // the march's days are counted on from here
    ResetBattleUnits();
    ResetBattleSides();
    // The count goes with the cells: a war decided before any battle (a city given up) must not
    // keep the last battle's count over cleared cells.
    ResetCastleCells();
    g_battle.castleCellCount = 0;
}

void ResetBattleGlobals()
{
    // The day is left as the war's opening set it: the days spent marching count against the
    // battle's thirty.
    g_battle.flags &= ~0xFFFFu;
    g_battle.actingSide = 1;
    g_battle.weather = RandomBelow(4);
    g_battle.wind = RandomBelow(9);
    // The pending pair starts equal to today's weather and wind, not UNDECIDED as in the template.
    g_battle.pendingWeather[0] = g_battle.weather;
    g_battle.pendingWeather[1] = g_battle.wind;
    g_battle.winner = UNDECIDED;
    g_battle.result = UNDECIDED;
    // Cities are numbered from 1 and maps from 0, so city 1 uses map 0.
    g_battle.mapIndex = g_battle.targetCity - 1;
    g_battle.campWithdrawn = 0;
    ComputeCityTactics(g_battle.targetCity);
    g_battle.foodStoreCell = g_resetBattle.foodStoreCell;
    g_battle.duelPartner = NO_OFFICER;
    // A force without a ruler is looked up as person 0, who is in no range of the music table and
    // so gets the default 9.
    u32 ruler = GetForceRuler(GetSideForce(1));
    g_battle.music = GetBattleMusicFor(ruler == NO_OFFICER ? 0 : GetOfficerPersonId(ruler));
    // Empties the grid only; the units keep their stored column and row, and the terrain and zone
    // layers are untouched.
    ClearUnitGrid();
    ClearAllCellFlags();
}

// ---- units ----------------------------------------------------------------------------------

void ResetBattleUnits()
{
    for (u32 i = 0; i < MAX_BATTLE_UNITS; ++i) {
        BattleUnit& u = g_battle.units[i];
        // Only the low 16 flag bits go back to the default; the upper half survives. Flags of
        // 0x00051043 become 0x00050000.
        u32 kept = u.flags & ~0xFFFFu;
        u = g_resetBattle.units[i];
        u.flags = kept;
    }
}

// Takes the lowest free number but does not reserve it: until an officer is stored in that slot,
// the next call returns the same number.
u32 FindFreeBattleUnit()
{
    for (u32 unit = 1; unit <= MAX_BATTLE_UNITS; ++unit) {
        if (GetBattleUnit(unit).officer == NO_OFFICER) {
            return unit;
        }
    }
    return NO_BATTLE_UNIT;
}

BattleUnit& GetBattleUnit(u32 unit) { return g_battle.units[UnitIndex(unit)]; }
u32 GetUnitOfficer(u32 unit) { return GetBattleUnit(unit).officer; }
void SetUnitOfficer(u32 unit, u32 officer) { GetBattleUnit(unit).officer = officer; }
void SetUnitFlags(u32 unit, u32 mask) { GetBattleUnit(unit).flags |= mask; }
void ClearUnitFlags(u32 unit, u32 mask) { GetBattleUnit(unit).flags &= ~mask; }
// Returns the matching bits themselves, not 0 or 1: testing UNIT_FLAG_CONFUSED gives 0x40 when it
// is set. Compare with 0, not with 1.
u32 TestUnitFlags(u32 unit, u32 mask) { return GetBattleUnit(unit).flags & mask; }

u32 GetUnitAttackKind(u32 unit)
{
    u32 kind = GetBattleUnit(unit).flags & UNIT_ATTACK_KIND_MASK;
    return kind == UNIT_NO_ATTACK_KIND ? NO_ATTACK_KIND : kind;
}

// Kinds 0..5 are stored as they are. Anything higher, NO_ATTACK_KIND included, becomes 7, which
// GetUnitAttackKind turns back into NO_ATTACK_KIND, so the wide value never spills over the other
// flag bits.
void SetUnitAttackKind(u32 unit, u32 kind)
{
    u32 stored = kind > 5 ? UNIT_NO_ATTACK_KIND : kind;
    BattleUnit& u = GetBattleUnit(unit);
    u.flags = (u.flags & ~UNIT_ATTACK_KIND_MASK) | stored;
}

u32 GetUnitFacing(u32 unit) { return (GetBattleUnit(unit).flags & UNIT_FACING_MASK) >> UNIT_FACING_SHIFT; }

void SetUnitFacing(u32 unit, u32 facing)
{
    // NO_DIRECTION needs its own test: masked like the others, 0xFFFF & 3 would give 3, which is
    // west.
    u32 stored = facing == NO_DIRECTION ? FACING_NORTH : facing & 3;
    BattleUnit& u = GetBattleUnit(unit);
    u.flags = (u.flags & ~UNIT_FACING_MASK) | (stored << UNIT_FACING_SHIFT);
}

// The mask keeps the shift below 32, where it is defined; as a result tactic 32 would share its
// bit with tactic 0.
void NoteUnitTactic(u32 unit, u32 n) { GetBattleUnit(unit).seenTactics |= 1u << (n & 31); }
bool HasUnitNotedTactic(u32 unit, u32 n) { return (GetBattleUnit(unit).seenTactics >> (n & 31)) & 1; }

// ---- sides ----------------------------------------------------------------------------------

void ResetBattleSides()
{
    for (u32 i = 0; i < BATTLE_SIDE_COUNT; ++i) {
        BattleSide& s = g_battle.sides[i];
        // As with the unit flags, the upper half of the camp word is kept. The low half becomes 0,
        // which is CAMP_DEFENDER, so a side counts as a defender until SetSideCamp is called. The
        // list heads are emptied here without touching the officers' own links.
        u32 kept = s.camp & ~0xFFFFu;
        s = g_resetBattle.sides[i];
        s.camp = kept;
    }
}

BattleSide& GetBattleSide(u32 side) { return g_battle.sides[SideIndex(side)]; }
u32 GetSideForce(u32 side) { return GetBattleSide(side).force; }
void SetSideForce(u32 side, u32 force) { GetBattleSide(side).force = force; }
u32 GetSideUnitListHead(u32 side) { return GetBattleSide(side).unitListHead; }
void AddSideUnit(u32 side, u32 officer) { AppendOfficerToList(UnitList(side), officer); }
void RemoveSideUnit(u32 side, u32 officer) { RemoveOfficerFromList(UnitList(side), officer); }
u32 GetSideCaptiveListHead(u32 side) { return GetBattleSide(side).captiveListHead; }
void AddSideCaptive(u32 side, u32 officer) { AppendOfficerToList(CaptiveList(side), officer); }
void RemoveSideCaptive(u32 side, u32 officer) { RemoveOfficerFromList(CaptiveList(side), officer); }
u32 GetSideProvisions(u32 side) { return GetBattleSide(side).provisions; }
void SetSideProvisions(u32 side, u32 n) { GetBattleSide(side).provisions = std::min(n, MAX_SIDE_PROVISIONS); }

u32 AddSideProvisions(u32 side, u32 n)
{
    BattleSide& s = GetBattleSide(side);
    // The sum is made in 64 bits so that it cannot wrap before the cap is applied: 49,000 plus
    // 0xFFFFFFFF would wrap to 48,999 in 32 bits, but here gives 50,000.
    s.provisions = static_cast<u32>(std::min<u64>(u64{s.provisions} + n, MAX_SIDE_PROVISIONS));
    return s.provisions;
}

// Returns what is left, not what was taken: with 300 in store, taking 500 returns 0.
u32 SubSideProvisions(u32 side, u32 n)
{
    BattleSide& s = GetBattleSide(side);
    s.provisions = SubtractClamped(s.provisions, n);
    return s.provisions;
}

u32 GetSideCamp(u32 side) { return GetBattleSide(side).camp & 3; }

void SetSideCamp(u32 side, u32 camp)
{
    BattleSide& s = GetBattleSide(side);
    // The camp takes only the two low bits; the rest of the word must pass through unchanged,
    // since ResetBattleSides preserves its upper half.
    s.camp = (s.camp & ~3u) | (camp & 3);
}

bool IsDefenderSide(u32 side) { return GetSideCamp(side) == CAMP_DEFENDER; }
bool IsAttackerSide(u32 side) { return GetSideCamp(side) == CAMP_ATTACKER; }
bool IsMainSide(u32 side) { return side == 1 || side == 3; }
bool IsAllySide(u32 side) { return side == 2 || side == 4; }

// Goes by camp alone, so a side without a force can still count as an enemy; callers who care must
// check the force. A camp value of 2 or 3 is neither enemy nor ally of another side.
bool AreSidesEnemies(u32 a, u32 b)
{
    if (a == b) {
        return false;
    }
    u32 ca = GetSideCamp(a);
    u32 cb = GetSideCamp(b);
    return (ca == CAMP_DEFENDER && cb == CAMP_ATTACKER) || (ca == CAMP_ATTACKER && cb == CAMP_DEFENDER);
}

bool AreSidesAllied(u32 a, u32 b)
{
    if (a == b) {
        return true;
    }
    u32 ca = GetSideCamp(a);
    return ca == GetSideCamp(b) && (ca == CAMP_DEFENDER || ca == CAMP_ATTACKER);
}

bool IsPlayerSide(u32 side)
{
    u32 force = GetSideForce(side);
    return force != NO_FORCE && IsPlayerForce(force);
}

// Works only if the empty side's camp has been set too. With side 2 empty, side 1 led by a person
// and both in camp 0, side 2 gives true.
bool IsVacantSideOfPlayerCamp(u32 side)
{
    if (GetSideForce(side) != NO_FORCE) {
        return false;
    }
    for (u32 other = 1; other <= BATTLE_SIDE_COUNT; ++other) {
        if (other != side && GetSideForce(other) != NO_FORCE && GetSideCamp(other) == GetSideCamp(side) &&
            IsPlayerSide(other)) {
            return true;
        }
    }
    return false;
}

// Side 3 leads the attackers and side 1 the defenders; any camp other than CAMP_ATTACKER is
// answered with side 1.
u32 GetCampMainForce(u32 camp) { return GetSideForce(camp == CAMP_ATTACKER ? 3 : 1); }

const char* GetSideRulerName(u32 side)
{
    u32 force = GetSideForce(side);
    return force == NO_FORCE ? nullptr : GetForceRulerName(force);
}

// The link lies in the officer's state and serves both the unit and the captive lists, so an
// officer can be in only one of them at a time. Callers stop at NO_OFFICER before asking for the
// next.
u32 NextListedOfficer(u32 officer) { return GetOfficerState(officer)->nextOfficer; }

// ---- castle cells ---------------------------------------------------------------------------

void ResetCastleCells()
{
    for (u32 i = 0; i < MAX_CASTLE_CELLS; ++i) {
        g_battle.castleCells[i] = g_resetBattle.castleCells[i];
    }
}

u32 GetCastleCellId(u32 n) { return g_battle.castleCells[CastleIndex(n)].id; }

Point GetCastleCellPosition(u32 n)
{
    const BattleCastleCell& c = g_battle.castleCells[CastleIndex(n)];
    return Point{static_cast<i32>(c.column), static_cast<i32>(c.row)};
}

void MarkCastleCellTaken(u32 n) { g_battle.castleCells[CastleIndex(n)].flags |= CASTLE_CELL_TAKEN; }

bool IsCastleCellTaken(u32 n)
{
    const BattleCastleCell& c = g_battle.castleCells[CastleIndex(n)];
    // The id is tested as well, so a slot that holds no castle cell is not reported as taken.
    return c.id != NO_CASTLE_CELL && (c.flags & CASTLE_CELL_TAKEN) != 0;
}

// The number returned counts from 1, ready for the other castle cell functions, while the array is
// read at n - 1.
u32 FindCastleCellAt(u32 x, u32 y)
{
    if (!IsOnGrid(x, y)) {
        return NO_CASTLE_CELL;
    }
    for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
        const BattleCastleCell& c = g_battle.castleCells[n - 1];
        if (c.id != NO_CASTLE_CELL && c.column == x && c.row == y) {
            return n;
        }
    }
    return NO_CASTLE_CELL;
}

// Reads the terrain layer, so LoadBattleGrids must come first. The cells are counted before any is
// stored: a tenth one would be written past the array, and a refused map would be left half
// numbered.
bool SetUpCastleCells()
{
    ResetCastleCells();
    g_battle.castleCellCount = 0;
    u32 found = 0;
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        found += g_battle.terrainGrid[i] == TERRAIN_CELL_CASTLE;
    }
    if (found > MAX_CASTLE_CELLS) {
        return false;
    }
    u32 n = 0;
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            if (IsCastleTerrain(x, y)) {
                g_battle.castleCells[n] = BattleCastleCell{n + 1, x, y, 0};
                ++n;
            }
        }
    }
    g_battle.castleCellCount = static_cast<u8>(n);
    return true;
}

// ---- grid -----------------------------------------------------------------------------------

bool IsOnGrid(u32 x, u32 y) { return x < BATTLE_COLUMNS && y < BATTLE_ROWS; }
// Row by row: column 3 of row 2 is 3 + 25 * 2 = 53. Nothing is checked here, and column 25 of row
// 0 gives the same index as column 0 of row 1, so test IsOnGrid as well.
u32 CellIndex(u32 x, u32 y) { return x + BATTLE_COLUMNS * y; }
void ClearUnitGrid() { std::fill(std::begin(g_battle.unitGrid), std::end(g_battle.unitGrid), EMPTY_GRID_CELL); }

u32 GetUnitAt(u32 x, u32 y)
{
    if (!IsOnGrid(x, y)) {
        return NO_OFFICER;
    }
    u32 unit = g_battle.unitGrid[CellIndex(x, y)];
    // The empty mark 255 lies outside 1..30, so this one range test covers both empty cells and
    // bad numbers.
    return unit >= 1 && unit <= MAX_BATTLE_UNITS ? GetUnitOfficer(unit) : NO_OFFICER;
}

bool IsCellOccupied(u32 x, u32 y) { return GetUnitAt(x, y) != NO_OFFICER; }

// Works on the unit's stored position. To move a unit, switch it off, change its column and row,
// then switch it on; after a change of position the old cell could no longer be found. Switching
// off empties the cell whoever is in it, whereas LiftOfficerFromGrid checks first.
void PlaceOfficerOnGrid(u32 officer, bool on)
{
    u32 unit = GetOfficerUnit(officer);
    if (unit == NO_BATTLE_UNIT) {
        return;
    }
    const BattleUnit& u = GetBattleUnit(unit);
    if (IsOnGrid(u.column, u.row)) {
        g_battle.unitGrid[CellIndex(u.column, u.row)] = on ? unit : EMPTY_GRID_CELL;
    }
}

// Writes the grid alone; the unit's own column and row must be set separately. An officer without
// a unit empties the cell, just as NO_OFFICER does.
void SetGridCell(u32 x, u32 y, u32 officer)
{
    if (!IsOnGrid(x, y)) {
        return;
    }
    u32 unit = officer == NO_OFFICER ? NO_BATTLE_UNIT : GetOfficerUnit(officer);
    g_battle.unitGrid[CellIndex(x, y)] = unit == NO_BATTLE_UNIT ? EMPTY_GRID_CELL : unit;
}

bool LiftOfficerFromGrid(u32 officer)
{
    u32 unit = GetOfficerUnit(officer);
    if (unit == NO_BATTLE_UNIT) {
        return false;
    }
    const BattleUnit& u = GetBattleUnit(unit);
    if (!IsOnGrid(u.column, u.row) || g_battle.unitGrid[CellIndex(u.column, u.row)] != unit) {
        return false;
    }
    // The unit still carries its old column and row after this, and CheckBattle would object until
    // it is placed again or its position is set to NO_CELL.
    g_battle.unitGrid[CellIndex(u.column, u.row)] = EMPTY_GRID_CELL;
    return true;
}

// Both arrays must hold 600 bytes in the order of CellIndex. The zones are copied unchanged and
// sorted out later by IsDeployCell.
void LoadBattleGrids(const u8* zones, const u8* terrain)
{
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        g_battle.zoneGrid[i] = zones[i];
        // Only the low four bits are the kind: 0x17 loads as 7, a castle, while 0x0B gives 11,
        // which is out of range and becomes no ground.
        u8 kind = terrain[i] & 0x0F;
        g_battle.terrainGrid[i] = kind < TERRAIN_CELL_KINDS ? kind : u8{TERRAIN_CELL_NONE};
    }
}

// A cell off the grid reads as 0, the same as TERRAIN_CELL_NONE, so the terrain tests below need
// no range check of their own.
u32 GetTerrainKind(u32 x, u32 y) { return IsOnGrid(x, y) ? g_battle.terrainGrid[CellIndex(x, y)] & 0x0F : 0; }
bool IsTerrainKind(u32 x, u32 y, u32 kind) { return GetTerrainKind(x, y) == kind; }
bool IsCastleTerrain(u32 x, u32 y) { return IsTerrainKind(x, y, TERRAIN_CELL_CASTLE); }
bool IsFortTerrain(u32 x, u32 y) { return IsTerrainKind(x, y, TERRAIN_CELL_FORT); }
bool IsWaterTerrain(u32 x, u32 y) { return IsTerrainKind(x, y, TERRAIN_CELL_WATER); }
bool IsMarshTerrain(u32 x, u32 y) { return IsTerrainKind(x, y, TERRAIN_CELL_MARSH); }

bool IsNoGroundTerrain(u32 x, u32 y)
{
    u32 kind = GetTerrainKind(x, y);
    return kind == TERRAIN_CELL_NONE || kind >= TERRAIN_CELL_KINDS;
}

u32 GetZone(u32 x, u32 y) { return IsOnGrid(x, y) ? g_battle.zoneGrid[CellIndex(x, y)] : NO_ZONE; }

bool IsDeployCell(u32 x, u32 y, u32 zone, bool mustBeFree)
{
    // Also turns away NO_ZONE as the wanted zone, so a unit that has not been given a zone matches
    // no cell.
    if (!IsOnGrid(x, y) || zone > 6) {
        return false;
    }
    u32 z = GetZone(x, y);
    if (z == NO_ZONE) {
        return false;
    }
    // Zone numbers above 6 all count as the city's inside: a cell stored as 9 matches zone 6.
    // NO_ZONE has to be ruled out before this, or it would be folded in as well.
    if (z > 6) {
        z = 6;
    }
    if (z != zone) {
        return false;
    }
    return !mustBeFree || (!IsCellOccupied(x, y) && !TestCellFlag(x, y, CELL_FIRE));
}

bool IsOfficerDeployCell(u32 x, u32 y, u32 officer, bool mustBeFree)
{
    // Defenders deploy inside the city whatever zone their unit carries; only the others use their
    // own.
    u32 zone = IsDefenderUnit(officer) ? 6 : GetUnitZone(officer);
    return IsDeployCell(x, y, zone, mustBeFree);
}

u32 CountDeployCells(u32 officer, bool mustBeFree)
{
    if (officer == NO_OFFICER) {
        return 0;
    }
    u32 n = 0;
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            n += IsOfficerDeployCell(x, y, officer, mustBeFree);
        }
    }
    return n;
}

// With several bits in the flag, one of them being set is enough.
bool TestCellFlag(u32 x, u32 y, u8 flag) { return IsOnGrid(x, y) && (g_battle.cellFlags[CellIndex(x, y)] & flag) != 0; }

void SetCellFlag(u32 x, u32 y, u8 flag, bool on)
{
    if (!IsOnGrid(x, y)) {
        return;
    }
    u8& f = g_battle.cellFlags[CellIndex(x, y)];
    f = on ? static_cast<u8>(f | flag) : static_cast<u8>(f & ~flag);
}

// Removes one kind of mark and leaves the others: clearing CELL_MOVE_RANGE from a cell holding 13
// leaves 5, fire and food store.
void ClearCellFlagEverywhere(u8 flag)
{
    for (u8& f : g_battle.cellFlags) {
        f = static_cast<u8>(f & ~flag);
    }
}

void ClearAllCellFlags() { std::fill(std::begin(g_battle.cellFlags), std::end(g_battle.cellFlags), 0); }
// Off the grid the cost reads 0xFFFF, while SetMoveCost takes a cell index, not a column and row,
// and ignores one past the end.
u32 GetMoveCost(u32 x, u32 y) { return IsOnGrid(x, y) ? g_battle.moveCostMap[CellIndex(x, y)] : 0xFFFF; }

void SetMoveCost(u32 index, u32 value)
{
    if (index < BATTLE_CELLS) {
        g_battle.moveCostMap[index] = value;
    }
}

// ---- globals --------------------------------------------------------------------------------

u32 GetBattleWinner() { return g_battle.winner; }
void SetBattleWinner(u32 camp) { g_battle.winner = camp; }
u32 GetBattleResult() { return g_battle.result; }
void SetBattleResult(u32 result) { g_battle.result = result; }

void SetCampWithdrawn(u32 camp, bool on)
{
    // Each camp has its own bit, so both can be marked at once; any camp other than CAMP_ATTACKER
    // uses the defenders' bit.
    u8 bit = camp == CAMP_ATTACKER ? CAMP_WITHDRAWN_ATTACKERS : CAMP_WITHDRAWN_DEFENDERS;
    g_battle.campWithdrawn =
        on ? static_cast<u8>(g_battle.campWithdrawn | bit) : static_cast<u8>(g_battle.campWithdrawn & ~bit);
}

bool IsCampWithdrawn(u32 camp)
{
    u8 bit = camp == CAMP_ATTACKER ? CAMP_WITHDRAWN_ATTACKERS : CAMP_WITHDRAWN_DEFENDERS;
    return (g_battle.campWithdrawn & bit) != 0;
}

void SetBattleFlags(u32 mask) { g_battle.flags |= mask; }
void ClearBattleFlags(u32 mask) { g_battle.flags &= ~mask; }
bool TestBattleFlags(u32 mask) { return (g_battle.flags & mask) != 0; }

u32 GetWeatherClass()
{
    if (g_battle.weather == 2) {
        return 1;
    }
    return g_battle.weather == 3 ? 2 : 0;
}

bool IsBattleUnseen() { return g_battle.unseen != 0; }

u32 GetBattleMusicFor(u32 person)
{
    struct Range {
        u16 first;
        u16 last;
        u8 music;
    };
    static constexpr Range MUSIC[] = {
        {2, 2, 10},    {20, 20, 5},   {47, 47, 5},   {58, 60, 5},   {186, 186, 5}, {274, 277, 5}, {35, 35, 4},
        {71, 71, 4},   {193, 193, 4}, {282, 284, 4}, {61, 63, 6},   {187, 187, 6}, {214, 215, 6}, {272, 272, 6},
        {286, 287, 6}, {393, 393, 6}, {398, 398, 6}, {403, 403, 6}, {67, 67, 7},   {439, 439, 7}, {250, 252, 8},
    };
    // Both ends of a range count, so person 59 matches 58..60 and gets 5. No two ranges overlap,
    // so their order does not matter.
    for (const Range& r : MUSIC) {
        if (person >= r.first && person <= r.last) {
            return r.music;
        }
    }
    return 9;
}

// ---- city tactics, terrain value, control ---------------------------------------------------

void ComputeCityTactics(u32 city)
{
    // Cleared first, so each early return leaves the battle without city tactics. The result is
    // stored: a later change in the city's defence has no effect until this runs again.
    g_battle.tactics = 0;
    if (!IsCityIdValid(city) || !TestOptionFlag(OPTION_FICTIONAL) || GetDifficulty() != FICTIONAL_DIFFICULTY) {
        return;
    }
    u32 owner = GetCityOwner(city);
    if (owner == NO_FORCE || GetForceFame(owner) < CITY_TACTICS_FAME) {
        return;
    }
    u32 defence = GetCityDefence(city);
    // The thresholds add up: a defence of 950 sets all four bits (15), 900 sets 8, 1 and 2 (11),
    // 820 only 2, and 799 none.
    if (defence >= 950) {
        g_battle.tactics |= 4;
    }
    if (defence >= 900) {
        g_battle.tactics |= 8;
    }
    if (defence >= 850) {
        g_battle.tactics |= 1;
    }
    if (defence >= 800) {
        g_battle.tactics |= 2;
    }
}

bool HasCityTactic(u32 bit) { return (g_battle.tactics & bit) != 0; }

u32 GetClassTerrainValue(u32 cls, u32 kind)
{
    if (cls >= TERRAIN_CLASSES || kind >= TERRAIN_CELL_KINDS) {
        return NO_FORMATION_TERRAIN_VALUE;
    }
    return TERRAIN_VALUES[cls][kind];
}

// Without a formation the value is 1 even in a castle. For the two land classes, no ground, and
// with it a cell off the grid, reads 25, the highest value there is, so callers must exclude such
// cells themselves.
u32 GetTerrainValue(u32 officer, u32 x, u32 y)
{
    if (HasNoFormation(officer)) {
        return NO_FORMATION_TERRAIN_VALUE;
    }
    u32 cls = GetUnitFormationClass(officer);
    if (cls >= TERRAIN_CLASSES) {
        return NO_FORMATION_TERRAIN_VALUE;
    }
    u32 kind = GetTerrainKind(x, y);
    u32 value = GetClassTerrainValue(cls, kind);
    if (kind == TERRAIN_CELL_CASTLE) {
        u32 defence = IsCityIdValid(g_battle.targetCity) ? GetCityDefence(g_battle.targetCity) : 0;
        // Replaces the table's 0 for a castle. A defence of 700 gives 700 / 70 + 11 = 21, halved
        // to 10 for the water class; without a valid target city the values are 11 and 5.
        value = defence / 70 + 11;
        if (cls == TERRAIN_CLASS_WATER) {
            value /= 2;
        }
    }
    return std::min(value, MAX_TERRAIN_VALUE);
}

bool IsHumanCommanded(u32 officer) { return IsOfficerOfPlayerSide(officer) && !IsUnitDelegated(officer); }

// Judged by the officer's own force, not by the side his unit is entered under.
bool IsOfficerOfPlayerSide(u32 officer)
{
    u32 force = GetOfficerForce(officer);
    return force != NO_FORCE && IsPlayerForce(force);
}

bool HasStamina(u32 officer, u32 n) { return GetUnitStamina(officer) >= n; }

// ---- invariants -----------------------------------------------------------------------------

namespace {

// Always returns false, so a check can report and leave in one statement. What the id means
// depends on the message: a side, a unit, an officer, a cell index, a castle cell or a count.
bool Fail(BattleProblem* problem, const char* what, u32 id)
{
    if (problem != nullptr) {
        *problem = BattleProblem{what, id};
    }
    return false;
}

}  // namespace

// Stops at the first problem found. The lists are walked first because the unit checks rely on the
// side noted for each officer.
bool CheckBattle(BattleProblem* problem)
{
    // How many lists each officer is in, and the side whose unit list holds him.
    static u8 listed[MAX_OFFICERS + 1];
    static u8 unitListSide[MAX_OFFICERS + 1];
    // The arrays are static and keep their contents between calls, so they must be cleared every
    // time.
    std::fill(std::begin(listed), std::end(listed), 0);
    std::fill(std::begin(unitListSide), std::end(unitListSide), 0);
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        for (int list = 0; list < 2; ++list) {
            u32 o = list == 0 ? GetSideUnitListHead(side) : GetSideCaptiveListHead(side);
            for (u32 steps = 0; o != NO_OFFICER; o = NextListedOfficer(o), ++steps) {
                // The id is checked before it is used as an index into the arrays below.
                if (!IsOfficerIdValid(o) || steps > MAX_OFFICERS) {
                    return Fail(problem, "a side list holds a bad officer or loops", side);
                }
                // Also catches a list that loops back on itself, at the first officer met again.
                if (++listed[o] > 1) {
                    return Fail(problem, "an officer is in two battle lists", o);
                }
                if (list == 0) {
                    unitListSide[o] = static_cast<u8>(side);
                }
            }
        }
        if (GetSideProvisions(side) > MAX_SIDE_PROVISIONS) {
            return Fail(problem, "provisions above 50,000", side);
        }
    }
    for (u32 unit = 1; unit <= MAX_BATTLE_UNITS; ++unit) {
        const BattleUnit& u = GetBattleUnit(unit);
        if (u.officer == NO_OFFICER) {
            continue;
        }
        if (!IsOfficerIdValid(u.officer) || GetOfficerBattleUnit(u.officer) != unit) {
            return Fail(problem, "a unit and its officer do not point at each other", unit);
        }
        if (u.stamina > MAX_UNIT_STAMINA) {
            return Fail(problem, "stamina above 100", u.officer);
        }
        // A side of 0 means that no unit list holds him. That is accepted for a unit off the map
        // and refused further down for one standing on it.
        if (unitListSide[u.officer] != 0 && unitListSide[u.officer] != u.side) {
            return Fail(problem, "an officer is in the unit list of another side", u.officer);
        }
        if (unitListSide[u.officer] != 0 && u.wounded > GetOfficerSoldiers(u.officer)) {
            return Fail(problem, "more wounded than soldiers", u.officer);
        }
        // Only both values together mean "not on the map"; a unit with just one of them set to
        // NO_CELL fails the next test.
        if (u.column == NO_CELL && u.row == NO_CELL) {
            continue;
        }
        if (!IsOnGrid(u.column, u.row)) {
            return Fail(problem, "a unit stands off the grid", u.officer);
        }
        if (g_battle.unitGrid[CellIndex(u.column, u.row)] != unit) {
            return Fail(problem, "a unit on the map is not on its grid cell", u.officer);
        }
        if (unitListSide[u.officer] == 0) {
            return Fail(problem, "a unit on the map is in no unit list", u.officer);
        }
    }
    // The way back, from cell to unit. Together with the loop above it proves that no unit fills
    // two cells and no two units claim the same one.
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        if (g_battle.terrainGrid[i] >= TERRAIN_CELL_KINDS) {
            return Fail(problem, "a terrain kind above 8", i);
        }
        u32 unit = g_battle.unitGrid[i];
        if (unit == EMPTY_GRID_CELL) {
            continue;
        }
        if (unit < 1 || unit > MAX_BATTLE_UNITS) {
            return Fail(problem, "a grid cell holds a bad unit number", i);
        }
        const BattleUnit& u = GetBattleUnit(unit);
        // The index alone is not enough, since a column past the edge can give the index of a cell
        // in the next row.
        if (u.officer == NO_OFFICER || CellIndex(u.column, u.row) != i || !IsOnGrid(u.column, u.row)) {
            return Fail(problem, "a grid cell holds a unit that stands elsewhere", i);
        }
    }
    if (g_battle.castleCellCount > MAX_CASTLE_CELLS) {
        return Fail(problem, "more than 9 castle cells", g_battle.castleCellCount);
    }
    for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
        Point p = GetCastleCellPosition(n);
        if (GetCastleCellId(n) != n || !IsCastleTerrain(p.x, p.y)) {
            return Fail(problem, "a castle cell not on castle ground", n);
        }
    }
    return true;
}
