/*
 * Works out and carries out the attacks of one battle unit on another. PerformAttack sends an
 * attack kind to its handler, which turns units, rolls damage, marks the attacker done and hands
 * wiped units to DefeatUnit. Melee, joint and arrow blows go through CalcUnitDamage, which runs
 * from combat power through formation to base damage and then the modifiers; charges use their own
 * formula on the same steps. Damage is worked out from the soldiers a unit has at that moment, so
 * the order of blow and counter-blow matters. The remaining methods choose facings and list the
 * attack kinds open between two units.
 */
#include "war/battle_combat.h"

#include <algorithm>

#include "war/battle_defeat.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

constexpr u32 NO_IGNITION = 0;
// How readily a fire arrow sets a cell burning, by terrain kind.
constexpr u32 IGNITION[TERRAIN_CELL_KINDS] = {NO_IGNITION, 9, 8, 10, 6, NO_IGNITION, NO_IGNITION, 2, 2};
// The divisors scale how much troop numbers add to a blow, so a smaller one hits harder: with
// equal powers and 8000 soldiers each, 8 gives a base of 1052 and 12 gives 885.
constexpr u32 MELEE_DIVISOR = 8;
constexpr u32 ARROW_DIVISOR = 12;
constexpr u32 DEFAULT_DIVISOR = 12;
// Stands in for the attacker's own ground in ranged attacks, so where the shooter stands does not
// change the damage.
constexpr u32 RANGED_TERRAIN_VALUE = 6;
constexpr u32 FORMATION_HOOK = 2;  // 钩行
constexpr u32 FORMATION_DUSTPAN = 3;  // 箕形
constexpr u32 FORMATION_CRESCENT = 6;  // 偃月
constexpr u32 FORMATION_YOKE = 8;  // 衡轭
constexpr u32 FORMATION_SQUARE = 10;  // 方圆
constexpr u32 SKILL_RETURN_FIRE_SHOT = SKILL_RETURN_FIRE;
constexpr u32 RETURN_FIRE_LINE = 35057;

// A zero divisor gives 0 instead of a crash, and the 64-bit arguments let MulDiv multiply two u32
// values without overflow.
u32 Div(u64 a, u64 b) { return b == 0 ? 0 : static_cast<u32>(a / b); }
u32 MulDiv(u64 a, u64 b, u64 c) { return Div(a * b, c); }

bool IgnoresFacing(u32 formation) { return formation == FORMATION_NONE || formation == FORMATION_SQUARE; }
// The yoke formation differs from the square one here: it has no weak flank, yet it still suffers
// from being struck in the back.
bool ShowsFlank(u32 formation)
{
    return formation != FORMATION_NONE && formation != FORMATION_YOKE && formation != FORMATION_SQUARE;
}

u32 HealthyOf(u32 o) { return GetUnitHealthySoldiers(o); }

bool Wiped(u32 o) { return GetUnitHealthySoldiers(o) == 0; }

// The map check matters because the handlers award experience after DefeatUnit may have run; a
// unit no longer on the map gains nothing.
void GainExperience(u32 o, u32 n)
{
    if (IsUnitOnMap(o)) {
        AddOfficerExperience(o, n);
    }
}

// Does nothing when the cell is taken, which includes the case where the unit was already placed
// on it by PlaceUnitAt.
void PutBackOnGrid(u32 o)
{
    u32 x = GetUnitColumn(o);
    u32 y = GetUnitRow(o);
    if (IsOnGrid(x, y) && !IsCellOccupied(x, y)) {
        SetGridCell(x, y, o);
    }
}

// Is the enemy in front of the unit for the facing: in that direction, or on a diagonal
// through the unit on the side the facing looks at.
bool InFront(u32 u, u32 enemy, u32 facing)
{
    if (DirectionToUnit(u, enemy) == facing) {
        return true;
    }
    i64 dx = i64{GetUnitColumn(enemy)} - GetUnitColumn(u);
    i64 dy = i64{GetUnitRow(enemy)} - GetUnitRow(u);
    // Only exact diagonals get past this point. DirectionToUnit settles them as east or west, so
    // the switch lets them count for north or south too: an enemy two columns east and two rows
    // north is in front for both FACING_EAST and FACING_NORTH.
    if (dx == 0 || (dx < 0 ? -dx : dx) != (dy < 0 ? -dy : dy)) {
        return false;
    }
    switch (facing) {
        case FACING_NORTH: return dy < 0;
        case FACING_EAST: return dx > 0;
        case FACING_SOUTH: return dy > 0;
        default: return dx < 0;
    }
}

}  // namespace

// ---- formulas -------------------------------------------------------------------------------

u32 CalcCombatPower(u32 officer, u32 mode, u32 base)
{
    // The numeric order of the modes matters: those up to POWER_MELEE_ATTACK count war, odd ones
    // read morale and even ones training. With war 80, morale 70 and fame 1000, an odd melee mode
    // gives (80 + 70) * 50 + 500 = 8000 plus the base.
    u32 w = mode <= POWER_MELEE_ATTACK ? GetOfficerWar(officer) : 0;
    u32 s = (mode & 1) ? GetOfficerMorale(officer) : GetOfficerTraining(officer);
    return base + (w + s) * 50 + GetOfficerFame(officer) / 2;
}

u32 ApplyFormationFactor(u32 officer, u32 power, u32 stat)
{
    u32 f = GetEffectiveFormation(officer);
    u32 figure = 0;
    switch (stat) {
        case POWER_MELEE_DEFENCE: figure = GetOfficerFormationDefence(f, officer); break;
        case POWER_MELEE_ATTACK: figure = GetOfficerFormationAttack(f, officer); break;
        case POWER_ARROW_DEFENCE: figure = GetOfficerFormationBowDefence(f, officer); break;
        default: figure = GetOfficerFormationBowAttack(f, officer); break;
    }
    // A figure of 16 is neutral. The added 1 keeps the power above zero even when the figure is 0.
    return MulDiv(power, figure, 16) + 1;
}

// Here a and d are the attack and defence powers, m and n the soldiers of attacker and target, and
// k the divisor, where 0 means the default. The squared power shares make a lead in power count
// more than in proportion.
u32 CalcBaseDamage(u32 a, u32 d, u32 m, u32 n, u32 k)
{
    if (k == 0) {
        k = DEFAULT_DIVISOR;
    }
    // An attacker without soldiers deals nothing. The handlers rely on this: a unit wiped out by a
    // blow strikes no counter-blow, so an exchange cannot wipe out both sides.
    if (m == 0 && n != 0) {
        return 0;
    }
    // Equal powers give p = 50. With 8000 soldiers on each side and k = 8, q is 1100, the first
    // term 550 and the second 1100 * 500 / 1100 = 500, for 1052 in all.
    u64 p = u64{a} + d == 0 ? 50 : u64{a} * 100 / (u64{a} + d);
    u64 q = n / k + 100;
    u64 pp = p * p;
    u64 rest = (100 - p) * (100 - p);
    return static_cast<u32>(q * pp / (pp + rest) + 1 + (u64{m} / k + 100) * 500 / q + 1);
}

u32 ApplySurroundFactor(u32 x, u32 e, u32 a, u32 bonus, bool raise)
{
    if (IsBattleUnseen()) {
        return x;
    }
    // Here e counts the target's adjacent enemies and a its adjacent friends. With x = 600, four
    // enemies and no friends the roots are 20 and 10, giving 1200; a bonus of 1 then adds or takes
    // away 200. The factor 100 under both roots keeps a decimal digit in integer arithmetic.
    u32 y = MulDiv(x, IntSqrt(100 * std::max<u32>(1, e)), IntSqrt(100 * (a + 1)));
    u32 part = MulDiv(y, bonus, 6);
    return raise ? y + part : SubtractClamped(y, part);
}

u32 ApplyRangeAndArmour(u32 attacker, u32 target, u32 x, bool ranged)
{
    if (ranged) {
        u32 distance = IsBattleUnseen() ? 1 : std::max<u32>(1, UnitDistance(attacker, target));
        // Arrows weaken with the square root of the distance: at distance 4 the divisor is 20
        // against the 10 in front, so half the damage remains.
        x = MulDiv(10, x, IntSqrt(100 * distance));
    }
    if (HasRattanArmour(target)) {
        x = ranged ? 0 : x * 2 / 3;
    }
    if (OfficerHasEffectiveSkill(target, SKILL_RIVER_GOD) && GetWeatherClass() >= 1) {
        x = x * 2 / 3;
    }
    return x;
}

u32 ApplyFacingFactor(u32 attacker, u32 target, u32 x, bool ranged)
{
    if (ranged || IsBattleUnseen()) {
        return x;
    }
    // The attacker's facing d is compared with the real direction f to the target. When they
    // agree, the attacker may gain from the target's back or flank; when they differ, as for a
    // counter-blow by a unit struck from behind, the attacker itself loses strength.
    u32 f = DirectionToUnit(attacker, target);
    if (f == NO_DIRECTION) {
        return x;
    }
    u32 d = GetOfficerFacing(attacker);
    u32 e = GetOfficerFacing(target);
    if (d == f) {
        u32 tf = GetEffectiveFormation(target);
        if (IgnoresFacing(tf)) {
            return x;
        }
        // Both look the same way and the target is ahead, so it is struck in the back. An odd sum
        // of facings means they stand at right angles, which is a flank blow.
        if (d == e) {
            return x * 3 / 2;
        }
        if ((d + e) % 2 == 1 && ShowsFlank(tf)) {
            return x * 4 / 3;
        }
        return x;
    }
    if (IsUnitConfused(attacker)) {
        return x / 2;
    }
    u32 af = GetEffectiveFormation(attacker);
    if (IgnoresFacing(af)) {
        return x;
    }
    // The mirror of the gains above: a unit hitting back over its own back keeps half its damage,
    // and over its flank two thirds.
    if (d == e) {
        return x / 2;
    }
    if ((d + e) % 2 == 1 && ShowsFlank(af)) {
        return x * 2 / 3;
    }
    return x;
}

u32 ApplyTerrainFactor(u32 attacker, u32 target, u32 x, bool ranged)
{
    u32 a = ranged ? RANGED_TERRAIN_VALUE : GetUnitTerrainValue(attacker);
    u32 b = GetUnitTerrainValue(target);
    if (b < a) {
        return x + MulDiv(x, a - b, 32);
    }
    // Capping the difference at 31 leaves some of the damage however good the target's ground is.
    // For arrows, valued at 6, a target on 14 turns 640 into 480, while one on 2 turns it into
    // 720.
    return SubtractClamped(x, MulDiv(x, std::min<u32>(b - a, 31), 32));
}

// The steps run in a set order because each one rounds down. Ranged attacks skip the surround
// step, so bonus and raise have no effect on them.
u32 ApplyDamageModifiers(u32 attacker, u32 target, u32 x, u32 bonus, bool raise, bool ranged)
{
    if (!ranged) {
        // A peerless target counts as having no enemies around it, which the surround step raises
        // to one; its adjacent friends still lower the damage.
        u32 enemies = OfficerHasEffectiveSkill(target, SKILL_PEERLESS)
                          ? 0
                          : CountAdjacentUnits(target, QUERY_OTHER_CAMP, nullptr);
        u32 friends = CountAdjacentUnits(target, QUERY_SAME_CAMP, nullptr);
        x = ApplySurroundFactor(x, enemies, friends, bonus, raise);
    }
    x = ApplyRangeAndArmour(attacker, target, x, ranged);
    x = ApplyFacingFactor(attacker, target, x, ranged);
    return ApplyTerrainFactor(attacker, target, x, ranged);
}

u32 CalcDamage(u32 attacker, u32 target, u32 m, u32 n, u32 k, u32 bonus, bool raise, bool ranged)
{
    u32 mode = ranged ? POWER_ARROW_ATTACK : POWER_MELEE_ATTACK;
    u32 defence = ranged ? POWER_ARROW_DEFENCE : POWER_MELEE_DEFENCE;
    u32 a = ApplyFormationFactor(attacker, CalcCombatPower(attacker, mode, 0), mode);
    u32 d = ApplyFormationFactor(target, CalcCombatPower(target, defence, 0), defence);
    u32 x = CalcBaseDamage(a, d, m, n, k);
    if (x == 0) {
        return 0;
    }
    // Rattan armour turns every ranged blow away: no floor of 1 brings it back.
    if (ranged && HasRattanArmour(target)) {
        return 0;
    }
    x = ApplyDamageModifiers(attacker, target, x, bonus, raise, ranged);
    // A blow takes no more soldiers than the target has, and modifiers cannot reduce a landed blow
    // below 1.
    return std::max<u32>(1, std::min(x, n));
}

u32 CalcUnitDamage(u32 attacker, u32 target, u32 k, u32 bonus, bool raise, bool ranged)
{
    return CalcDamage(attacker, target, HealthyOf(attacker), HealthyOf(target), k, bonus, raise, ranged);
}

// Uses the same arguments as ShootArrows, so it foretells that volley, apart from a critical hit,
// without changing any state.
u32 EstimateArrowDamage(u32 a, u32 b) { return CalcUnitDamage(a, b, ARROW_DIVISOR, 0, true, true); }

void ApplyLosses(u32 officer, u32 n)
{
    n = std::min(n, HealthyOf(officer));
    u32 f = GetEffectiveFormation(officer);
    u32 training = GetOfficerTraining(officer);
    // Training and the two formations turn deaths into wounds. At training 50, w is 35, so 900
    // losses split into 700 wounded and 200 killed; in hook or dustpan formation w is 65 and only
    // 120 are killed. The remainder of the rounding falls on the killed.
    u32 w = 10 + (f == FORMATION_HOOK || f == FORMATION_DUSTPAN ? 30 : 0) + training * training / 100;
    u32 wounded = MulDiv(n, w, w + 10);
    KillUnitSoldiers(officer, n - wounded);
    AddUnitWounded(officer, wounded);
}

void DealDamage(u32 attacker, u32 target, u32 n, bool canCritical)
{
    if (n == 0) {
        return;
    }
    u32 fame = GetOfficerFame(attacker);
    // Critical hits begin at 4000 fame and the chance stops growing at 7: fame 8000 gives 5, or 10
    // in crescent formation. A doubled blow may exceed the target's soldiers, which ApplyLosses
    // cuts back.
    u32 c = std::min<u32>(7, fame / 1000 > 3 ? fame / 1000 - 3 : 0);
    if (GetEffectiveFormation(attacker) == FORMATION_CRESCENT) {
        c *= 2;
    }
    if (canCritical && RollChance(c)) {
        BattleEffectAt(EFFECT_CRITICAL_HIT, target);
        n *= 2;
    }
    ApplyLosses(target, n);
}

void AttackUnit(u32 attacker, u32 target, u32 k, u32 bonus, bool raise, bool ranged)
{
    DealDamage(attacker, target, CalcUnitDamage(attacker, target, k, bonus, raise, ranged), true);
}

// Differs from CalcUnitDamage in two ways: bravery adds 100 points of power each on both sides,
// and the modifiers count for a fifth.
u32 CalcChargeDamage(u32 a, u32 b)
{
    u32 attack =
        ApplyFormationFactor(a, CalcCombatPower(a, POWER_MELEE_ATTACK, 100 * GetOfficerBravery(a)), POWER_MELEE_ATTACK);
    u32 defence = ApplyFormationFactor(b, CalcCombatPower(b, POWER_MELEE_DEFENCE, 100 * GetOfficerBravery(b)),
                                       POWER_MELEE_DEFENCE);
    u32 h = CalcBaseDamage(attack, defence, HealthyOf(a), HealthyOf(b), DEFAULT_DIVISOR);
    if (h == 0) {
        return 0;
    }
    i64 modified = ApplyDamageModifiers(a, b, h, 0, true, false);
    // Signed arithmetic is needed because the modifiers may lower the blow. From h = 500, a
    // modified value of 1000 gives 600 and one of 250 gives 450.
    i64 damage = i64{h} + (modified - i64{h}) / 5;
    damage = std::min<i64>(damage, HealthyOf(b));
    return static_cast<u32>(std::max<i64>(damage, 1));
}

u32 CalcBurnWounds(u32 officer)
{
    u32 healthy = HealthyOf(officer);
    // The floor of 100 applies below 1500 healthy soldiers; 3000 give 200, or 400 in rattan
    // armour. Fire wounds here and does not kill.
    u32 w = std::max<u32>(100, healthy / 15);
    if (HasRattanArmour(officer)) {
        w *= 2;
    }
    return std::min(healthy, w);
}

void BurnUnit(u32 officer) { AddUnitWounded(officer, CalcBurnWounds(officer)); }

void ShootArrows(u32 a, u32 b)
{
    if (!HasRattanArmour(b)) {
        AttackUnit(a, b, ARROW_DIVISOR, 0, true, true);
    }
}

u32 CalcFireArrowChance(u32 a, u32 b)
{
    if (GetWeatherClass() >= 1) {
        return 0;
    }
    u32 v = IGNITION[GetUnitTerrainKind(b)];
    if (v == NO_IGNITION) {
        return 0;
    }
    i64 mine = IntSqrt(HealthyOf(a)) + 2 * GetOfficerTraining(a) + GetOfficerMorale(a);
    i64 theirs = IntSqrt(HealthyOf(b)) + 2 * GetOfficerTraining(b) + GetOfficerMorale(b);
    // Example: both units with 10000 soldiers, training 80 and morale 80 have 340 each, and v = 9
    // gives 170 - 85 - 46 = 39.
    i64 chance = std::max<i64>(0, mine / 2 - theirs / 4 - (100 - 6 * i64{v}));
    // Both bonuses are added after the floor at 0, so such a target has a chance of at least 30
    // wherever the ground can burn at all.
    if (HasRattanArmour(b)) {
        chance += 30;
    }
    if (HasNoFormation(b)) {
        chance += 30;
    }
    return static_cast<u32>(std::min<i64>(100, chance));
}

void BatterCastle(u32 attacker, u32 target)
{
    if (!IsUnitOnCastle(target) || !IsCityIdValid(g_targetCity)) {
        return;
    }
    // The loss runs from 1 to the attacker's bravery plus 1. Handlers call this before the blow,
    // while the target still stands on the castle.
    u32 loss = 1 + RandomBelow(GetOfficerBravery(attacker) + 1);
    SetCityDefence(g_targetCity, SubtractClamped(GetCityDefence(g_targetCity), loss));
}

// ---- facing ---------------------------------------------------------------------------------

u32 DirectionBetween(u32 x1, u32 y1, u32 x2, u32 y2)
{
    if (x1 == NO_CELL || x2 == NO_CELL) {
        return NO_DIRECTION;
    }
    i64 dx = i64{x2} - x1;
    i64 dy = i64{y2} - y1;
    // Rows grow southward. Equal distances fall through to east or west, and so does a unit
    // compared with its own cell, which yields east.
    if ((dx < 0 ? -dx : dx) < (dy < 0 ? -dy : dy)) {
        return dy < 0 ? FACING_NORTH : FACING_SOUTH;
    }
    return dx < 0 ? FACING_WEST : FACING_EAST;
}

u32 DirectionToUnit(u32 a, u32 b)
{
    return DirectionBetween(GetUnitColumn(a), GetUnitRow(a), GetUnitColumn(b), GetUnitRow(b));
}

void FaceUnitToward(u32 a, u32 b, bool show)
{
    u32 d = DirectionToUnit(a, b);
    if (IsBattleUnseen() || d == NO_DIRECTION || d == GetOfficerFacing(a)) {
        return;
    }
    SetOfficerFacing(a, d);
    if (show) {
        BattleDrawUnit(a);
        BattlePause(2);
    }
}

void ChooseFacing(u32 officer)
{
    if (!IsHumanCommanded(officer)) {
        ChooseFacingByThreat(officer);
        return;
    }
    // An answer beyond FACING_WEST leaves the unit as it stands.
    u32 f = GetBattlePresenter().ChooseFacing(officer);
    if (f <= FACING_WEST) {
        SetOfficerFacing(officer, f);
        BattleDrawUnit(officer);
    }
}

void ChooseFacingByThreat(u32 officer)
{
    u32 current = GetOfficerFacing(officer);
    u32 best = current;
    // Starting from the current facing's own rating and asking for strictly more means a unit does
    // not turn for a mere tie. The random start decides between other facings that rate equally: r
    // = 2 tries 2, 3, 0, 1.
    u32 rating = RateFacing(officer, current);
    u32 r = RandomBelow(4);
    for (u32 i = 0; i < 4; ++i) {
        u32 f = (i + r) % 4;
        u32 value = RateFacing(officer, f);
        if (value > rating) {
            best = f;
            rating = value;
        }
    }
    if (best != current) {
        SetOfficerFacing(officer, best);
        BattleDrawUnit(officer);
        BattlePause(2);
    }
}

u32 RateFacing(u32 u, u32 f)
{
    u32 nx = GetUnitColumn(u);
    u32 ny = GetUnitRow(u);
    // StepCell moves nx and ny to the cell in front, which the neighbour check below reads. Step
    // directions are numbered one above facings. A facing with no cell to step to rates 0.
    if (!IsUnitOnMap(u) || StepCell(nx, ny, f + 1) == 0) {
        return 0;
    }
    u32 enemies[UNIT_LIST_SIZE];
    QueryUnitsOf(u, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr, enemies);
    bool anyInFront = false;
    u32 threat = 0;
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i) {
        u32 e = enemies[i];
        if (!InFront(u, e, f)) {
            continue;
        }
        anyInFront = true;
        // Near enemies weigh far more: 3000 soldiers count 300 when adjacent, 150 * 2 / 6 = 50 at
        // distance 4, and 1 from distance 20 on.
        u32 d = UnitDistance(u, e);
        if (d >= 20) {
            threat += 1;
        } else if (d == 1) {
            threat += HealthyOf(e) / 10;
        } else {
            threat += std::max<u32>(1, (HealthyOf(e) / 20) * 2 / (d + 2));
        }
    }
    if (!anyInFront) {
        return 0;
    }
    u32 neighbour = GetUnitAt(nx, ny);
    // An ally directly ahead shields that side, so it drops to 1, still above a side without
    // enemies.
    if (neighbour != NO_OFFICER && AreOfficersAllied(u, neighbour)) {
        return 1;
    }
    return threat;
}

// ---- attack kinds ---------------------------------------------------------------------------

u32 ListAttackKinds(u32 a, u32 b, u32* kinds)
{
    u32 n = 0;
    if (!IsUnitOnMap(a) || !IsUnitOnMap(b) || !AreOfficersEnemies(a, b)) {
        return 0;
    }
    u32 d = UnitDistance(a, b);
    bool burning = IsUnitInFire(b);
    if (d == 1) {
        kinds[n++] = ATTACK_MELEE;
        if (!burning && CanChargeFormation(a)) {
            kinds[n++] = ATTACK_CHARGE;
        }
    }
    if (d <= GetUnitRange(a)) {
        kinds[n++] = ATTACK_ARROWS;
        if (CanShootFireArrows(a)) {
            kinds[n++] = ATTACK_FIRE_ARROWS;
        }
    }
    if (d == 1) {
        if (CanLeadJointAttack(a) && ListJoinableAttackers(b, nullptr) > 1) {
            kinds[n++] = ATTACK_JOINT;
        }
        kinds[n++] = ATTACK_DUEL;
    }
    return n;
}

bool CanAttackUnit(u32 a, u32 b)
{
    u32 kinds[ATTACK_KIND_COUNT];
    return ListAttackKinds(a, b, kinds) > 0;
}

// A unit that has moved has fewer choices: no joint attack, and arrows only with the mounted
// archery skill.
u32 ListAttackKindsAfterMove(u32 a, u32 b, u32* kinds)
{
    u32 n = 0;
    if (!IsUnitOnMap(a) || !IsUnitOnMap(b) || !AreOfficersEnemies(a, b)) {
        return 0;
    }
    u32 d = UnitDistance(a, b);
    if (d == 1) {
        kinds[n++] = ATTACK_MELEE;
        if (!IsUnitInFire(b) && CanChargeFormation(a)) {
            kinds[n++] = ATTACK_CHARGE;
        }
    }
    if (d <= GetUnitRange(a) && OfficerHasEffectiveSkill(a, SKILL_MOUNTED_ARCHERY)) {
        kinds[n++] = ATTACK_ARROWS;
        if (CanShootFireArrows(a)) {
            kinds[n++] = ATTACK_FIRE_ARROWS;
        }
    }
    if (d == 1) {
        kinds[n++] = ATTACK_DUEL;
    }
    return n;
}

// Does not check that the kind is open; that is the business of the listing methods. False means
// no attack took place, as for an unknown kind or a joint attack with no one to join.
bool PerformAttack(u32 kind, u32 a, u32 b)
{
    switch (kind) {
        case ATTACK_MELEE: return AttackMelee(a, b);
        case ATTACK_CHARGE: return AttackCharge(a, b);
        case ATTACK_ARROWS: return AttackArrows(a, b);
        case ATTACK_FIRE_ARROWS: return AttackFireArrows(a, b);
        case ATTACK_JOINT: return AttackJointly(a, b);
        case ATTACK_DUEL: return AttackDuel(a, b);
        default: return false;
    }
}

bool AttackMelee(u32 a, u32 b)
{
    BatterCastle(a, b);
    FaceUnitToward(a, b, true);
    BattleEffectBetween(EFFECT_MELEE, a, b);
    // The facing set above affects both blows. The counter-blow comes second and is worked out
    // from the soldiers the target has left.
    AttackUnit(a, b, MELEE_DIVISOR, 0, true, false);
    AttackUnit(b, a, MELEE_DIVISOR, 0, true, false);
    SetUnitDone(a);
    BattleEffectAt(EFFECT_HIT, a);
    BattleEffectAt(EFFECT_HIT, b);
    BattleStatusBar();
    if (Wiped(a)) {
        DefeatUnit(a, b);
    } else if (Wiped(b)) {
        DefeatUnit(b, a);
    }
    GainExperience(a, 50 + RandomBelow(26));
    return true;
}

bool AttackJointly(u32 a, u32 b)
{
    u32 joiners[UNIT_LIST_SIZE];
    u32 j = ListJoinableAttackers(b, joiners);
    if (j == 0) {
        return false;
    }
    for (u32 i = 0; i < j; ++i) {
        FaceUnitToward(joiners[i], b, true);
        SetUnitDone(joiners[i]);
    }
    // The largest unit strikes first and so meets the counter-blow before the target has been
    // thinned out.
    std::stable_sort(joiners, joiners + j, [](u32 x, u32 y) { return HealthyOf(x) > HealthyOf(y); });
    joiners[j] = NO_OFFICER;
    BattleEffectOnUnits(EFFECT_JOINT_ATTACK, b, joiners);
    for (u32 i = 0; i < j && !Wiped(b); ++i) {
        BatterCastle(joiners[i], b);
        // With three joiners the bonus is 2, so each blow gains a third and each counter-blow
        // loses a third.
        AttackUnit(joiners[i], b, MELEE_DIVISOR, j - 1, true, false);
        AttackUnit(b, joiners[i], MELEE_DIVISOR, j - 1, false, false);
    }
    BattleStatusBar();
    if (Wiped(b)) {
        DefeatUnit(b, a);
    } else {
        for (u32 i = 0; i < j; ++i) {
            if (Wiped(joiners[i])) {
                DefeatUnit(joiners[i], b);
            }
        }
    }
    for (u32 i = 0; i < j; ++i) {
        GainExperience(joiners[i], 100);
    }
    return true;
}

bool CanBreakThrough(u32 a, u32 b)
{
    if (IsUnitOnCastle(b) || IsUnitOnFort(b) || !CanChargeFormation(a)) {
        return false;
    }
    // The attacker's qualities weigh twice the defender's. Two officers with bravery 4, war 80,
    // morale 70 and training 70 give 153 + 1 - 76 = 78, plus the roll. Each call rolls anew, so
    // the answer must be asked for once per charge.
    i64 odds = i64{RollBattleRandom(10)} +
               (i64{GetOfficerBravery(a)} * GetOfficerWar(a) + GetOfficerMorale(a) + GetOfficerTraining(a)) / 3 + 1 -
               (i64{GetOfficerBravery(b)} * GetOfficerWar(b) + GetOfficerTraining(b) + GetOfficerMorale(b)) / 6;
    return RollBattleChance(static_cast<u32>(std::max<i64>(0, odds)));
}

bool AttackCharge(u32 a, u32 b)
{
    FaceUnitToward(a, b, true);
    // With bravery 6, r is 0 to 2, giving 3 to 5 rounds and 120 to 140 experience at the end.
    u32 r = RandomBelow(GetOfficerBravery(a) / 2);
    // Direction and cell are noted now because the target may have left the map by the time the
    // charger moves up.
    u32 direction = DirectionToUnit(a, b);
    u32 bx = GetUnitColumn(b);
    u32 by = GetUnitRow(b);
    // The charging unit leaves its cell while it charges; it comes back unless it moves on.
    LiftOfficerFromGrid(a);
    for (u32 round = 0; round < r + 3; ++round) {
        if (round > 0) {
            BattleWaitFrames(6);
        }
        BattleEffectBetween(EFFECT_CHARGE, a, b);
        BatterCastle(a, b);
        DealDamage(a, b, CalcChargeDamage(a, b), true);
        // The charged unit strikes back with what it has left, and without a chance of a critical
        // hit.
        DealDamage(b, a, CalcChargeDamage(b, a), false);
        if (Wiped(a) || Wiped(b)) {
            break;
        }
    }
    SetUnitDone(a);
    BattleStatusBar();
    if (Wiped(b)) {
        DefeatUnit(b, a);
        if (!Wiped(a) && !IsCellOccupied(bx, by)) {
            PlaceUnitAt(a, bx, by, direction + 1);
        }
    } else if (!Wiped(a) && CanBreakThrough(a, b)) {
        // StepCell changes these copies in place, so it has to come first in the condition below;
        // the tests after it look at the cell beyond the target.
        u32 beyondX = bx;
        u32 beyondY = by;
        // Only onto a ground cell of the grid that is free and does not burn.
        if (StepCell(beyondX, beyondY, direction + 1) != 0 && !IsCellOccupied(beyondX, beyondY) &&
            !TestCellFlag(beyondX, beyondY, CELL_FIRE)) {
            PlaceUnitAt(a, beyondX, beyondY, direction + 1);
        }
    }
    // A charger that did not move on regains its old cell here, before DefeatUnit may deal with
    // it.
    PutBackOnGrid(a);
    BattleDrawUnit(a);  // the map was redrawn while it was lifted
    if (Wiped(a) && IsUnitOnMap(a)) {
        DefeatUnit(a, b);
    }
    GainExperience(a, 10 * r + 120);
    return true;
}

// Shoots one volley for either side: ShootVolley uses it for the opening shots too. Marking the
// shooter done and handling a wiped target are left to the callers.
void ReturnFire(u32 shooter, u32 target)
{
    BattleEffectBetween(EFFECT_ARROWS, shooter, target);
    BatterCastle(shooter, target);
    if (HasRattanArmour(target)) {
        BattleEffectAt(EFFECT_RATTAN, target);
    }
    ShootArrows(shooter, target);
    BattleEffectAt(EFFECT_HIT, target);
    BattleStatusBar();
}

// The result tells the caller whether the target is still there to react. Ordinary arrows against
// rattan armour end early with a spoken line, while fire arrows go on, since the armour may still
// burn.
bool ShootVolley(u32 a, u32 b, bool fire)
{
    ReturnFire(a, b);
    SetUnitDone(a);
    if (HasRattanArmour(b) && !fire) {
        BattleSay(b, 35050, {b});
        return true;
    }
    if (Wiped(b)) {
        DefeatUnit(b, a);
        return false;
    }
    return true;
}

// Decides and announces only; the caller must do the shooting. The range that counts is that of
// the unit shooting back, so a longer-ranged attacker goes unanswered.
bool TryReturnFire(u32 target, u32 shooter)
{
    if (!OfficerHasEffectiveSkill(target, SKILL_RETURN_FIRE_SHOT) || IsUnitConfused(target) ||
        !AreOfficersEnemies(target, shooter) || !IsUnitOnMap(target) ||
        UnitDistance(target, shooter) > GetUnitRange(target)) {
        return false;
    }
    BattleSay(target, RETURN_FIRE_LINE, {target});
    return true;
}

bool AttackArrows(u32 a, u32 b)
{
    if (ShootVolley(a, b, false) && TryReturnFire(b, a)) {
        ReturnFire(b, a);
        if (Wiped(a)) {
            DefeatUnit(a, b);
        }
    }
    GainExperience(a, 50 + RandomBelow(26));
    return true;
}

bool AttackFireArrows(u32 a, u32 b)
{
    BattleEffectBetween(EFFECT_FIRE_ARROWS, a, b);
    if (ShootVolley(a, b, true)) {
        // The chance is taken after the volley, so soldiers just lost already weaken the target's
        // resistance to fire.
        if (RollBattleChance(CalcFireArrowChance(a, b))) {
            BurnUnit(b);
            SetCellFlag(GetUnitColumn(b), GetUnitRow(b), CELL_FIRE, true);
            BattleDrawUnit(b);
            if (HasRattanArmour(b)) {
                BattleSay(b, 35051, {b});
            }
        }
        if (TryReturnFire(b, a)) {
            ReturnFire(b, a);
            if (Wiped(a)) {
                DefeatUnit(a, b);
            }
        }
    }
    GainExperience(a, 50 + RandomBelow(50));
    return true;
}

bool AttackDuel(u32 a, u32 b)
{
    FaceUnitToward(a, b, true);
    // Marked done before the challenge, so a refusal still uses up the turn. The fight is with
    // whichever officer accepted, which the code does not assume to be b.
    SetUnitDone(a);
    u32 acceptor = ChallengeToDuel(a, b);
    if (acceptor != NO_OFFICER) {
        FightDuel(a, acceptor);
    }
    return true;
}
