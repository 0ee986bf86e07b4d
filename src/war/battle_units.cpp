/*
 * Looks up and changes the battle state of a unit through the officer who leads it. GetOfficerUnit
 * turns the officer into a unit number on each call, and UnitOf, Read and Write build on it, so
 * the rule for an officer without a unit sits in few places. Soldiers are stored with the officer
 * and wounded with the unit, so healthy soldiers are the difference of the two and losses must
 * write back through the officer. The flags feed the effective formation, which in turn decides
 * move points, range and terrain class. Skills in battle combine the officer's own with those from
 * his items and the city fought over.
 */
#include "war/battle_units.h"

#include <algorithm>

#include "war/battle_state.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

// What the numeric readers return for an officer without a unit, where 0 would be a meaningful
// answer.
constexpr u32 NONE16 = 0xFFFF;
constexpr u32 FORMATION_SQUARE = 10;  // 方圆
constexpr u32 SWIFT_ATTACK_MOVE_BONUS = 10;
// A person id, compared with GetOfficerPersonId and not with the officer's own number.
constexpr u32 ALWAYS_LEARNS_PERSON = 76;
constexpr u32 NO_TERRAIN_CLASS = 0xFF;

// Builds a mask with one bit for each item number: Items({0, 8}) is 1 + 256 = 0x101. The numbers
// must stay below 32, or the shift leaves the word.
constexpr u32 Items(std::initializer_list<u32> items)
{
    u32 mask = 0;
    for (u32 i : items) {
        mask |= 1u << i;
    }
    return mask;
}

// The items that give a skill in battle wherever the battle is fought.
struct SkillItems {
    u32 skill;
    u32 items;
};
// One item may stand in several rows: item 27 counts for fire arrows, swift attack, forced march
// and mounted archery. The lookup walks the whole table, so the order of rows does not matter.
constexpr SkillItems SKILL_ITEMS[] = {
    {SKILL_IMMORTAL_ARTS, Items({10})},   {SKILL_HEALING, Items({11})},
    {SKILL_ILLUSION, Items({4})},         {SKILL_SORCERY, Items({5})},
    {SKILL_FIRE_ARROWS, Items({27})},     {SKILL_VIGOUR, Items({13})},
    {SKILL_VOLLEY, Items({12})},          {SKILL_SWIFT_ATTACK, Items({27, 28, 29, 30})},
    {SKILL_LONG_ARROWS, Items({28})},     {SKILL_FORCED_MARCH, Items({27, 28, 29, 30})},
    {SKILL_COMPOSURE, Items({0, 8})},     {SKILL_ARRAY, Items({1})},
    {SKILL_RIVER_GOD, Items({0})},        {SKILL_COUNTER_PLOT, Items({0, 3})},
    {SKILL_MOUNTED_ARCHERY, Items({27})},
};

// Swift attack and forced march also come with two items where the battle's country suits them.
bool HasRegionalMount(u32 officer)
{
    // The place is the city being fought over, not the officer's own. Item 6 counts at cities 40
    // to 43 and item 7 at 44 and 45, so item 7 gives nothing in a battle for city 42.
    u32 city = g_targetCity;
    return (city >= 40 && city <= 43 && OwnsItemInMask(officer, Items({6}))) ||
           (city >= 44 && city <= 45 && OwnsItemInMask(officer, Items({7})));
}

// The pointer leads to the stored unit itself, so changes through it take effect at once. It is
// null for an officer without a unit.
BattleUnit* UnitOf(u32 officer)
{
    u32 unit = GetOfficerUnit(officer);
    return unit == NO_BATTLE_UNIT ? nullptr : &GetBattleUnit(unit);
}

// The field is chosen by a member pointer, so the getters share one check for a missing unit and
// differ just in the fallback they pass.
u32 Read(u32 officer, u32 BattleUnit::*field, u32 none)
{
    const BattleUnit* u = UnitOf(officer);
    return u == nullptr ? none : u->*field;
}

void Write(u32 officer, u32 BattleUnit::*field, u32 value)
{
    if (BattleUnit* u = UnitOf(officer)) {
        u->*field = value;
    }
}

}  // namespace

u32 GetOfficerUnit(u32 officer)
{
    // The number is checked before the officer's record is asked for his unit.
    if (!IsOfficerIdValid(officer)) {
        return NO_BATTLE_UNIT;
    }
    u32 unit = GetOfficerBattleUnit(officer);
    // Unit numbers start at 1. A stored 0 or a number above MAX_BATTLE_UNITS counts as having no
    // unit.
    return unit >= 1 && unit <= MAX_BATTLE_UNITS ? unit : NO_BATTLE_UNIT;
}

bool HasBattleUnit(u32 officer) { return GetOfficerUnit(officer) != NO_BATTLE_UNIT; }

u32 GetUnitSide(u32 o) { return Read(o, &BattleUnit::side, NONE16); }
void SetUnitSide(u32 o, u32 side) { Write(o, &BattleUnit::side, side); }
u32 GetUnitColumn(u32 o) { return Read(o, &BattleUnit::column, NONE16); }
u32 GetUnitRow(u32 o) { return Read(o, &BattleUnit::row, NONE16); }
// Without a unit both coordinates come out as 65535, not -1, because the 16-bit none is widened
// without a sign.
Point GetUnitPosition(u32 o) { return Point{static_cast<i32>(GetUnitColumn(o)), static_cast<i32>(GetUnitRow(o))}; }

// Changes just the two fields of the unit. Neither the bounds nor the occupancy of the cell is
// checked here.
void SetUnitPosition(u32 o, u32 x, u32 y)
{
    Write(o, &BattleUnit::column, x);
    Write(o, &BattleUnit::row, y);
}

// The column alone marks a unit as off the map; the row is not consulted.
bool IsUnitOnMap(u32 o) { return GetUnitColumn(o) != NO_CELL; }
u32 GetUnitMovePoints(u32 o) { return Read(o, &BattleUnit::movePoints, NONE16); }
void SetUnitMovePoints(u32 o, u32 n) { Write(o, &BattleUnit::movePoints, n); }
u32 GetUnitArrivalDelay(u32 o) { return Read(o, &BattleUnit::arrivalDelay, NONE16); }
void SetUnitArrivalDelay(u32 o, u32 days) { Write(o, &BattleUnit::arrivalDelay, days); }
// Both tests are needed: a unit whose delay has run out may still have found no cell to stand on.
bool IsUnitReady(u32 o) { return GetUnitArrivalDelay(o) == 0 && IsUnitOnMap(o); }
u32 GetUnitZone(u32 o) { return Read(o, &BattleUnit::zone, 0); }
void SetUnitZone(u32 o, u32 zone) { Write(o, &BattleUnit::zone, zone); }

u32 GetUnitWounded(u32 o) { return Read(o, &BattleUnit::wounded, NONE16); }
// Stores the number as given; the cap at the soldier count is applied in AddUnitWounded.
void SetUnitWounded(u32 o, u32 n) { Write(o, &BattleUnit::wounded, n); }

u32 AddUnitWounded(u32 o, u32 n)
{
    BattleUnit* u = UnitOf(o);
    if (u == nullptr) {
        return NONE16;
    }
    // The sum is made in 64 bits so that a huge n cannot wrap round before the cap. With 5000
    // soldiers and 4800 wounded, adding 500 gives 5000.
    u->wounded = static_cast<u32>(std::min<u64>(u64{u->wounded} + n, GetOfficerSoldiers(o)));
    return u->wounded;
}

u32 HealUnitWounded(u32 o, u32 n)
{
    BattleUnit* u = UnitOf(o);
    if (u == nullptr) {
        return NONE16;
    }
    // The soldier total stays as it is, so each man healed counts as healthy again.
    u->wounded = SubtractClamped(u->wounded, n);
    return u->wounded;
}

u32 GetUnitHealthySoldiers(u32 o)
{
    const BattleUnit* u = UnitOf(o);
    return u == nullptr ? NONE16 : SubtractClamped(GetOfficerSoldiers(o), u->wounded);
}

u32 KillUnitSoldiers(u32 o, u32 n)
{
    BattleUnit* u = UnitOf(o);
    if (u == nullptr) {
        return GetOfficerSoldiers(o);
    }
    // The dead are taken from the healthy, and the wounded are added back to form the new total.
    // With 5000 soldiers, 1000 of them wounded, killing 4500 brings the healthy from 4000 to 0 and
    // leaves 1000 soldiers.
    u32 healthy = SubtractClamped(GetUnitHealthySoldiers(o), n);
    SetOfficerSoldiers(o, healthy + u->wounded);
    return GetOfficerSoldiers(o);
}

u32 GetUnitStamina(u32 o) { return Read(o, &BattleUnit::stamina, 0); }
void SetUnitStamina(u32 o, u32 n) { Write(o, &BattleUnit::stamina, std::min(n, MAX_UNIT_STAMINA)); }

u32 AddUnitStamina(u32 o, u32 n)
{
    SetUnitStamina(o, static_cast<u32>(std::min<u64>(u64{GetUnitStamina(o)} + n, MAX_UNIT_STAMINA)));
    return GetUnitStamina(o);
}

u32 SpendUnitStamina(u32 o, u32 n)
{
    // Spending more than the unit has is not refused but leaves 0, so a caller that needs the full
    // price must test for it first.
    SetUnitStamina(o, SubtractClamped(GetUnitStamina(o), n));
    return GetUnitStamina(o);
}

void SetOfficerUnitFlags(u32 o, u32 mask)
{
    if (BattleUnit* u = UnitOf(o)) {
        u->flags |= mask;
    }
}

void ClearOfficerUnitFlags(u32 o, u32 mask)
{
    if (BattleUnit* u = UnitOf(o)) {
        u->flags &= ~mask;
    }
}

// True when at least one bit of the mask is set, not necessarily the whole mask.
bool TestOfficerUnitFlags(u32 o, u32 mask) { return (Read(o, &BattleUnit::flags, 0) & mask) != 0; }

bool IsUnitConfused(u32 o) { return TestOfficerUnitFlags(o, UNIT_FLAG_CONFUSED); }
void SetUnitConfused(u32 o) { SetOfficerUnitFlags(o, UNIT_FLAG_CONFUSED); }
void ClearUnitConfused(u32 o) { ClearOfficerUnitFlags(o, UNIT_FLAG_CONFUSED); }
bool IsUnitDelegated(u32 o) { return TestOfficerUnitFlags(o, UNIT_FLAG_DELEGATED); }
void SetUnitDelegated(u32 o) { SetOfficerUnitFlags(o, UNIT_FLAG_DELEGATED); }
void ClearUnitDelegated(u32 o) { ClearOfficerUnitFlags(o, UNIT_FLAG_DELEGATED); }
bool IsUnitEnhanced(u32 o) { return TestOfficerUnitFlags(o, UNIT_FLAG_ENHANCED); }
void SetUnitEnhanced(u32 o) { SetOfficerUnitFlags(o, UNIT_FLAG_ENHANCED); }
void ClearUnitEnhanced(u32 o) { ClearOfficerUnitFlags(o, UNIT_FLAG_ENHANCED); }
bool IsUnitDone(u32 o) { return TestOfficerUnitFlags(o, UNIT_FLAG_DONE); }
void SetUnitDone(u32 o) { SetOfficerUnitFlags(o, UNIT_FLAG_DONE); }
void ClearUnitDone(u32 o) { ClearOfficerUnitFlags(o, UNIT_FLAG_DONE); }
bool IsUnitDefected(u32 o) { return TestOfficerUnitFlags(o, UNIT_FLAG_DEFECTED); }
void SetUnitDefected(u32 o) { SetOfficerUnitFlags(o, UNIT_FLAG_DEFECTED); }
void ClearUnitDefected(u32 o) { ClearOfficerUnitFlags(o, UNIT_FLAG_DEFECTED); }
bool IsUnitDisordered(u32 o) { return TestOfficerUnitFlags(o, UNIT_FLAG_DISORDERED); }
void SetUnitDisordered(u32 o) { SetOfficerUnitFlags(o, UNIT_FLAG_DISORDERED); }
void ClearUnitDisordered(u32 o) { ClearOfficerUnitFlags(o, UNIT_FLAG_DISORDERED); }

// An officer without a unit has no attack kind or facing; his calls must not reach unit 1.
u32 GetOfficerAttackKind(u32 o)
{
    const u32 unit = GetOfficerUnit(o);
    return unit == NO_BATTLE_UNIT ? NO_ATTACK_KIND : GetUnitAttackKind(unit);
}

void SetOfficerAttackKind(u32 o, u32 kind)
{
    if (const u32 unit = GetOfficerUnit(o); unit != NO_BATTLE_UNIT) {
        SetUnitAttackKind(unit, kind);
    }
}

u32 GetOfficerFacing(u32 o)
{
    const u32 unit = GetOfficerUnit(o);
    return unit == NO_BATTLE_UNIT ? FACING_NORTH : GetUnitFacing(unit);
}

void SetOfficerFacing(u32 o, u32 facing)
{
    if (const u32 unit = GetOfficerUnit(o); unit != NO_BATTLE_UNIT) {
        SetUnitFacing(unit, facing);
    }
}

u32 GetUnitCamp(u32 o)
{
    u32 side = GetUnitSide(o);
    return side == NO_SIDE ? NONE16 : GetSideCamp(side);
}

bool IsDefenderUnit(u32 o) { return GetUnitCamp(o) == CAMP_DEFENDER; }
bool IsAttackerUnit(u32 o) { return GetUnitCamp(o) == CAMP_ATTACKER; }
bool IsMainSideUnit(u32 o) { return IsMainSide(GetUnitSide(o)); }
bool IsAllySideUnit(u32 o) { return IsAllySide(GetUnitSide(o)); }
bool AreOfficersAllied(u32 a, u32 b) { return AreSidesAllied(GetUnitSide(a), GetUnitSide(b)); }
bool AreOfficersEnemies(u32 a, u32 b) { return AreSidesEnemies(GetUnitSide(a), GetUnitSide(b)); }

u32 GetUnitTerrainKind(u32 o) { return IsUnitOnMap(o) ? GetTerrainKind(GetUnitColumn(o), GetUnitRow(o)) : 0; }
// The map test is repeated because GetUnitTerrainKind answers 0 off the map, and a query for kind
// 0 would otherwise match such a unit.
bool IsUnitOnTerrain(u32 o, u32 kind) { return IsUnitOnMap(o) && GetUnitTerrainKind(o) == kind; }
bool IsUnitOnCastle(u32 o) { return IsUnitOnTerrain(o, TERRAIN_CELL_CASTLE); }
bool IsUnitOnFort(u32 o) { return IsUnitOnTerrain(o, TERRAIN_CELL_FORT); }
bool IsUnitOnWater(u32 o) { return IsUnitOnTerrain(o, TERRAIN_CELL_WATER); }
bool IsUnitOnMarsh(u32 o) { return IsUnitOnTerrain(o, TERRAIN_CELL_MARSH); }
bool IsUnitInFire(u32 o) { return IsUnitOnMap(o) && TestCellFlag(GetUnitColumn(o), GetUnitRow(o), CELL_FIRE); }
u32 GetUnitTerrainValue(u32 o) { return GetTerrainValue(o, GetUnitColumn(o), GetUnitRow(o)); }

void NoteOfficerTactic(u32 o, u32 n)
{
    if (HasBattleUnit(o)) {
        NoteUnitTactic(GetOfficerUnit(o), n);
    }
}

bool HasOfficerNotedTactic(u32 o, u32 n) { return HasBattleUnit(o) && HasUnitNotedTactic(GetOfficerUnit(o), n); }

void TryLearnTactic(u32 o, u32 n)
{
    // A tactic already noted is not rolled for again.
    if (!HasBattleUnit(o) || HasOfficerNotedTactic(o, n)) {
        return;
    }
    // Intelligence counts in whole tens, and victories of the force in fives. Intelligence 85,
    // difficulty 1 and 20 wars won give 2 * (8 + 10) + 4 = 40 percent; difficulty 2 raises that to
    // 60.
    u32 chance = std::min<u32>(
        100, 2 * (GetOfficerIntelligence(o) / 10 + 10 * GetDifficulty()) + GetForceWarsWon(GetOfficerForce(o)) / 5);
    if (GetOfficerPersonId(o) == ALWAYS_LEARNS_PERSON) {
        chance = 100;
    }
    if (RollChance(chance)) {
        NoteOfficerTactic(o, n);
    }
}

// Units under human command may note tactics too, but gain no immunity from them.
bool IsUnitImmuneToTactic(u32 o, u32 n) { return !IsHumanCommanded(o) && HasOfficerNotedTactic(o, n); }

bool OfficerHasEffectiveSkill(u32 o, u32 skill)
{
    if (!IsOfficerIdValid(o)) {
        return false;
    }
    if (OfficerHasSkill(o, skill)) {
        return true;
    }
    for (const SkillItems& s : SKILL_ITEMS) {
        if (s.skill == skill && OwnsItemInMask(o, s.items)) {
            return true;
        }
    }
    // The regional items are the last resort, after the officer's own skills and the table, and
    // serve these two skills alone.
    return (skill == SKILL_SWIFT_ATTACK || skill == SKILL_FORCED_MARCH) && HasRegionalMount(o);
}

u32 GetEffectiveFormation(u32 o)
{
    // The formation set on the officer is left untouched, so it counts again as soon as both flags
    // are cleared.
    if (IsUnitConfused(o) || IsUnitDisordered(o)) {
        return FORMATION_NONE;
    }
    u32 f = GetOfficerFormation(o);
    // A stored value outside the known formations is treated as none, which keeps it from reaching
    // the formation lookups.
    return f < FORMATION_COUNT ? f : FORMATION_NONE;
}

u32 GetUnitFormationClass(u32 o)
{
    // Keeps an invalid officer apart from a valid one without formation, who gets whatever class
    // belongs to FORMATION_NONE.
    if (!IsOfficerIdValid(o)) {
        return NO_TERRAIN_CLASS;
    }
    return GetFormationTerrainType(GetEffectiveFormation(o));
}

u32 GetUnitFullMovePoints(u32 o)
{
    u32 f = GetEffectiveFormation(o);
    // A unit without formation can still creep along with one point, and swift attack adds nothing
    // to it.
    if (f == FORMATION_NONE) {
        return 1;
    }
    u32 points = GetFormationMovePoints(f);
    // The skill alone is not enough; the unit must also carry the enhanced flag. A formation worth
    // 20 points then gives 30.
    if (OfficerHasEffectiveSkill(o, SKILL_SWIFT_ATTACK) && IsUnitEnhanced(o)) {
        points += SWIFT_ATTACK_MOVE_BONUS;
    }
    return points;
}

u32 GetUnitRange(u32 o)
{
    // The effective formation is passed in, so a confused or disordered unit loses the range of
    // its formation. The extra cell for long arrows is added regardless.
    u32 range = GetOfficerFormationRange(GetEffectiveFormation(o), o);
    return range + (OfficerHasEffectiveSkill(o, SKILL_LONG_ARROWS) ? 1 : 0);
}

bool HasEffectiveFormation(u32 o, u32 formation) { return GetEffectiveFormation(o) == formation; }
bool HasNoFormation(u32 o) { return HasEffectiveFormation(o, FORMATION_NONE); }
bool HasSquareFormation(u32 o) { return HasEffectiveFormation(o, FORMATION_SQUARE); }

// Weather values above 1 rule fire arrows out, whoever has the skill.
bool CanShootFireArrows(u32 o) { return g_battleWeather <= 1 && OfficerHasEffectiveSkill(o, SKILL_FIRE_ARROWS); }

bool CanChangeFormations(u32 o)
{
    // Confusion forbids the change, but disorder does not.
    return !IsUnitConfused(o) &&
           (OfficerHasEffectiveSkill(o, SKILL_ARRAY) || IsOfficerCounsellor(o) || IsOfficerRuler(o));
}

bool HasRattanArmour(u32 o) { return OfficerHasEffectiveSkill(o, SKILL_RATTAN_ARMOUR); }
bool HasCalm(u32 o) { return OfficerHasEffectiveSkill(o, SKILL_COMPOSURE); }
