/*
 * Chooses and carries out the turns of computer-run units in a battle. RunComputerSidePhase
 * repeatedly picks the highest-ranked unit of the acting side, AssessUnit measures the field for
 * it into g_battleAiAssessment, and ActComputerUnit walks a list of steps in which the first to
 * return true has used the turn. The steps share that assessment and the marks FindPath leaves on
 * the map, so AssessUnit has to run first for the same unit. Attacks are weighed by estimates that
 * place or turn a unit on trial, put it back, and leave the kind of attack found in the enemy's
 * own attack-kind slot. A target chosen before a move waits in g_plannedTarget until
 * TakeUnitAttackPlan collects it.
 */
#include "war/battle_ai.h"

#include <algorithm>
#include <iterator>

#include "platform/format.h"
#include "platform/gbk.h"
#include "war/battle_combat.h"
#include "war/battle_defeat.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "war/tactic_ai.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

// Describes one unit at a time: AssessUnit overwrites it whole, so nothing in it outlives the next
// unit's assessment.
BattleAiAssessment g_battleAiAssessment;
// The enemy DecideAttack wants attacked after a move, valid for the unit in g_plannedFor;
// NO_OFFICER while there is no plan.
u32 g_plannedTarget = NO_OFFICER;

namespace {

constexpr u32 MELEE_DIVISOR = 8;
constexpr u32 SECOND_EXCHANGE_DIVISOR = 12;
constexpr u32 ARROW_DIVISOR = 12;
// Budget of the first search in AssessUnit, which needs costs far beyond what one turn's move
// points could reach.
constexpr u32 TRAVEL_LIMIT = 30000;
constexpr u32 OCCUPIED_CELL_EXTRA = 30;
// Floor for an estimate that wipes the target out. A blow that finishes 300 soldiers counts as
// 10000 and so outranks a blow of 2000 against a large unit.
constexpr u32 WIPED_OUT_GAIN = 10000;
// Targets of up to this many healthy soldiers stay worth attacking when the sums show no gain,
// provided the acting unit has at least as many.
constexpr u32 SMALL_TARGET = 500;
constexpr u32 MAX_ESTIMATE = 65535;
constexpr u32 RULER_WARD = 60000;
constexpr u32 HEALER_WARD = 10000;
constexpr u32 WARD_STEP = 5000;
constexpr u32 BATTLE_DAY_COUNT = 30;
constexpr u32 DUEL_EXCEPTION_PERSON = 2;
constexpr u32 FORMATION_CRANE = 4;  // 鹤翼
constexpr u32 FORMATION_YOKE = 8;  // 衡轭
constexpr u32 FORMATION_SQUARE = 10;  // 方圆
constexpr u32 RETREAT_LINE = 21120;
constexpr u32 CHARGE_LINE = 35061;
constexpr u32 ARROWS_LINE = 35059;
constexpr u32 FIRE_ARROWS_LINE = 35044;
constexpr u32 JOINT_LINE = 35060;

// The acting unit whose plan g_plannedTarget holds.
u32 g_plannedFor = NO_OFFICER;

BattleAiAssessment& Ai() { return g_battleAiAssessment; }

u32 Healthy(u32 o) { return GetUnitHealthySoldiers(o); }
// A unit's strength in the computer's sums: a hundred soldiers each, and one.
u32 Strength(u32 o) { return Healthy(o) / 100 + 1; }
// The order of the arguments matters: callers pass the strength being judged first and what it is
// measured against second.
u32 Share(u32 a, u32 b) { return CalcSharePercent(a, b); }
// Either skill is enough. WardImportance raises the worth of a healer in the own camp, and
// AssessUnit halves an enemy healer's soldiers so that it is picked sooner as the weakest.
bool IsHealer(u32 o)
{
    return OfficerHasEffectiveSkill(o, SKILL_HEALING) || OfficerHasEffectiveSkill(o, SKILL_IMMORTAL_ARTS);
}
bool HasSituation(u32 flag) { return (Ai().situation & flag) != 0; }

BattleCell CellOf(u32 o) { return BattleCell{GetUnitColumn(o), GetUnitRow(o)}; }
// NO_CASTLE_CELL becomes the none cell, so a failed search can be handed straight on: IsAt and
// MoveTo both answer false for it.
BattleCell CastleCell(u32 n)
{
    if (n == NO_CASTLE_CELL) {
        return {};
    }
    Point p = GetCastleCellPosition(n);
    return BattleCell{static_cast<u32>(p.x), static_cast<u32>(p.y)};
}
u32 Distance(BattleCell a, BattleCell b) { return CellDistance(a.x, a.y, b.x, b.y); }
bool IsAt(u32 o, BattleCell c) { return !c.IsNone() && CellOf(o) == c; }
bool IsFree(BattleCell c) { return !IsCellOccupied(c.x, c.y); }
bool IsBurning(BattleCell c) { return TestCellFlag(c.x, c.y, CELL_FIRE); }
// The flag sits on the map and names no unit. The steps rely on it describing the unit that
// AssessUnit last looked at.
bool InMoveRange(BattleCell c) { return TestCellFlag(c.x, c.y, CELL_MOVE_RANGE); }
// Cells are numbered row by row: index BATTLE_COLUMNS is column 0 of row 1.
BattleCell CellAt(u32 index) { return BattleCell{index % BATTLE_COLUMNS, index / BATTLE_COLUMNS}; }
bool IsUntakenCastleCellAt(BattleCell c)
{
    u32 n = FindCastleCellAt(c.x, c.y);
    return n != NO_CASTLE_CELL && !IsCastleCellTaken(n);
}

// The list must have room for UNIT_LIST_SIZE entries and ends with NO_OFFICER, which the callers'
// loops use as their stop.
u32 Enemies(u32 o, u32* out) { return ListUnitsOf(o, QUERY_OTHER_CAMP | QUERY_ON_MAP, out); }

// The strength of o's camp and of its enemies within distance r of the cell, as a share.
u32 LocalShareAt(u32 o, BattleCell c, u32 r)
{
    if (c.IsNone()) {
        // Without a cell there is nothing to fear: 100 fails every test of the form "below 60"
        // that the callers make.
        return 100;
    }
    u32 own = 0;
    u32 enemy = 0;
    u32 units[UNIT_LIST_SIZE];
    QueryUnits(NO_SIDE, QUERY_ANY_SIDE | QUERY_ON_MAP, nullptr, units);
    for (u32 i = 0; units[i] != NO_OFFICER; ++i) {
        u32 other = units[i];
        if (Distance(CellOf(other), c) > r) {
            continue;
        }
        // A unit that is neither ally nor enemy of o counts on neither side. If nobody is within
        // reach the result is again 100.
        if (AreOfficersAllied(o, other)) {
            own += Strength(other);
        } else if (AreOfficersEnemies(o, other)) {
            enemy += Strength(other);
        }
    }
    return own == 0 && enemy == 0 ? 100 : Share(own, enemy);
}

u32 LocalShare(u32 o, u32 around, u32 r) { return IsUnitOnMap(around) ? LocalShareAt(o, CellOf(around), r) : 100; }

// The sum over o's enemies on the map of their strength scaled down by the squared distance.
u32 SumEnemyPressure(u32 o, BattleCell c, u32 scale, bool cap)
{
    u32 enemies[UNIT_LIST_SIZE];
    Enemies(o, enemies);
    u32 sum = 0;
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i) {
        u32 e = enemies[i];
        u32 d = SquaredDistance(c.x, c.y, GetUnitColumn(e), GetUnitRow(e));
        // With the cap, distance stops helping beyond ten cells in a straight line. At scale 6 a
        // strength of 1060 still presses with 1060 * 6 / 106 = 60 from any farther cell, where
        // uncapped at squared distance 400 it would be 15.
        if (cap) {
            d = std::min<u32>(d, 100);
        }
        // An enemy on the cell itself presses with full strength. At scale 8 a strength of 900
        // gives 800 from one cell away and 600 from two. The product comes before the division so
        // that small strengths do not round away.
        sum += GetUnitStrength(e) * scale / (d + scale);
    }
    return sum;
}

// FallBack looks for the lowest value, and without the cap each further cell of distance can still
// lower it.
u32 DangerOfCell(u32 o, BattleCell c) { return SumEnemyPressure(o, c, 8, false); }

// The enemies' pressure on a castle cell, by plain distance.
u64 SumEnemyPressureByDistance(u32 o, BattleCell c)
{
    u32 enemies[UNIT_LIST_SIZE];
    Enemies(o, enemies);
    u64 sum = 0;
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i) {
        // The pressure halves at six cells: a strength of 1200 gives 1200 * 6 / 12 = 600.
        sum += GetUnitStrength(enemies[i]) * 6 / (Distance(CellOf(enemies[i]), c) + 6);
    }
    return sum;
}

// Answers for the camp, so a unit of an allied side gets the main side it fights for and not its
// own.
u32 CampMainSide(u32 o) { return IsAttackerUnit(o) ? 3 : 1; }

// A ruler who is in the side's list but not on the map is passed over. NO_OFFICER is an ordinary
// answer, which ComputeSituation reads as no ruler in danger.
u32 MainRuler(u32 o)
{
    u32 side = CampMainSide(o);
    for (u32 r = GetSideUnitListHead(side); r != NO_OFFICER; r = NextListedOfficer(r)) {
        if (IsOfficerRuler(r) && IsUnitOnMap(r)) {
            return r;
        }
    }
    return NO_OFFICER;
}

u32 WardImportance(u32 o)
{
    u32 side = GetUnitSide(o);
    if (IsMainSide(side) && IsOfficerRuler(o)) {
        return RULER_WARD;
    }
    // Soldiers count in whole steps of 5000, and an ally's step is worth half. With 12400 healthy
    // soldiers a main-side unit scores 10000 and an ally 5001. The extra 1 puts an ally below 5000
    // ahead of an equally small main-side unit, which scores 0.
    u32 v = IsMainSide(side) ? Healthy(o) / WARD_STEP * WARD_STEP : Healthy(o) / WARD_STEP * (WARD_STEP / 2) + 1;
    return IsHealer(o) ? v + HEALER_WARD : v;
}

// Given the unit's own cell this is an attack without a move; given the none cell it is false, and
// the calling step goes on to its next choice.
bool MoveTo(u32 o, BattleCell c) { return MoveToCellAndAttack(o, c); }

// Puts a unit on a cell for an estimate and back where it stood afterwards.
class TrialPlacement {
public:
    TrialPlacement(u32 o, BattleCell c) : officer_(o), home_(CellOf(o))
    {
        // An occupied cell, the unit's own cell or no cell leaves everything as it is, and the
        // estimate is then made from where the unit stands.
        moved_ = !c.IsNone() && !(c == home_) && IsFree(c);
        if (moved_) {
            // Remembers whether the unit really stood on the grid, so that the destructor does not
            // enter a unit there that was absent before.
            onGrid_ = LiftOfficerFromGrid(o);
            SetUnitPosition(o, c.x, c.y);
            SetGridCell(c.x, c.y, o);
            at_ = c;
        }
    }
    ~TrialPlacement()
    {
        if (!moved_) {
            return;
        }
        // Undoes the placement in full: the trial cell is emptied, the position goes back, and the
        // old cell is refilled if it held the unit. Skipping any of these would leave the map and
        // the unit's position in disagreement.
        SetGridCell(at_.x, at_.y, NO_OFFICER);
        SetUnitPosition(officer_, home_.x, home_.y);
        if (onGrid_) {
            SetGridCell(home_.x, home_.y, officer_);
        }
    }
    TrialPlacement(const TrialPlacement&) = delete;
    TrialPlacement& operator=(const TrialPlacement&) = delete;

private:
    u32 officer_;
    BattleCell home_;
    BattleCell at_;
    bool moved_ = false;
    bool onGrid_ = false;
};

// Turns a unit toward a target for an estimate and back afterwards.
class TrialFacing {
public:
    // The old facing is read in the initialiser list, before the body turns the unit; the
    // destructor depends on that order.
    TrialFacing(u32 o, u32 target) : officer_(o), facing_(GetOfficerFacing(o)) { FaceUnitToward(o, target, false); }
    ~TrialFacing() { SetOfficerFacing(officer_, facing_); }
    TrialFacing(const TrialFacing&) = delete;
    TrialFacing& operator=(const TrialFacing&) = delete;

private:
    u32 officer_;
    u32 facing_;
};

// ---- estimates ------------------------------------------------------------------------------

struct Estimate {
    // Counted in soldiers. Both are signed and wide because Gain falls below zero when the
    // counter-blow costs more than the blow.
    i64 dealt = 0;
    i64 taken = 0;
    u32 kind = NO_ATTACK_KIND;
    i64 Gain() const { return dealt - taken; }
};

// The chance is own war plus four times bravery less the target's war: 80 + 4 * 6 - 90 gives 14,
// and a negative sum counts as 0. The roll stands first, so it is made even where the soldier
// counts rule a duel out. Two calls for the same pair can differ.
bool DuelLikely(u32 u, u32 t)
{
    i64 chance = i64{GetOfficerWar(u)} + 4 * i64{GetOfficerBravery(u)} - GetOfficerWar(t);
    return RollBattleChance(static_cast<u32>(std::max<i64>(0, chance))) && Healthy(t) >= Healthy(u) &&
           Healthy(u) <= 5000 && WillAcceptDuel(u, t);
}

void DuelEstimate(u32 u, u32 t, Estimate& e)
{
    // A duel fills a gap: it is considered when the estimates so far come out at exactly zero.
    // Rulers are left out, apart from the one person id named above, and so are targets without
    // soldiers.
    if (e.Gain() != 0 || (IsOfficerRuler(u) && GetOfficerPersonId(u) != DUEL_EXCEPTION_PERSON) ||
        GetOfficerSoldiers(t) == 0 || !DuelLikely(u, t)) {
        return;
    }
    // A duel is valued as if it removed the whole target at no loss.
    e = Estimate{Healthy(t), 0, ATTACK_DUEL};
}

// The blows both ways from cell c. The counter-blow is reckoned on what the first blow leaves of
// the acting unit's soldiers, never below none.
void MeleeEstimate(u32 u, u32 t, BattleCell c, bool chargeAllowed, Estimate& e)
{
    // Stays in force to the end of the function, so the charge figures below are also reckoned
    // from c.
    TrialPlacement placed(u, c);
    u32 h = Healthy(u);
    u32 th = Healthy(t);
    u32 dealt = CalcDamage(u, t, h, th, MELEE_DIVISOR, 0, true, false);
    u32 taken = CalcDamage(t, u, SubtractClamped(h, dealt), h, MELEE_DIVISOR, 0, true, false);
    // A target that is wiped out strikes no counter-blow.
    if (dealt >= th) {
        taken = 0;
        dealt = std::max(dealt, WIPED_OUT_GAIN);
    }
    // A ruler is worth a third more: 900 becomes 1200, and a wiped-out ruler's floor of 10000
    // becomes 13333.
    if (IsOfficerRuler(t)) {
        dealt = static_cast<u32>(u64{dealt} * 4 / 3);
    }
    e = Estimate{dealt, taken, ATTACK_MELEE};
    // A charge is the first blow plus a second exchange between what both sides have left. A unit
    // on castle terrain that could break through keeps to the melee estimate.
    if (chargeAllowed) {
        bool breakthrough = CanBreakThrough(u, t);
        bool castle = IsCastleTerrain(c.x, c.y);
        if (!(breakthrough && castle)) {
            u32 leftU = SubtractClamped(h, taken);
            u32 leftT = SubtractClamped(th, dealt);
            u32 more = CalcDamage(u, t, leftU, leftT, SECOND_EXCHANGE_DIVISOR, 0, true, false);
            u32 back = CalcDamage(t, u, leftT, leftU, SECOND_EXCHANGE_DIVISOR, 0, true, false);
            i64 d = std::min<i64>(MAX_ESTIMATE, i64{dealt} + more);
            i64 x = std::min<i64>(MAX_ESTIMATE, i64{taken} + back);
            // A charge that wipes the target out carries the unit onto its cell.
            bool carriedOff = d >= th;
            // A defender on an untaken castle cell would leave it by winning such a charge. That
            // is accepted for a target of 10000 healthy soldiers or more and refused for smaller
            // ones.
            bool keepsCastle = carriedOff && IsDefenderUnit(u) && IsUntakenCastleCellAt(c) && th < WIPED_OUT_GAIN;
            // The charge replaces the melee when it gains more, when the situation is urgent, or
            // on a roll of seven times bravery, such as 42 for bravery 6. A brave unit can
            // therefore charge at a worse price. A possible breakthrough that does not wipe the
            // target out is not taken.
            if ((!breakthrough || carriedOff) && !keepsCastle &&
                (e.Gain() < d - x || HasSituation(SITUATION_URGENT) || RollBattleChance(7 * GetOfficerBravery(u)))) {
                // When the losses reach the damage they are dropped from the record, so that a
                // charge chosen for urgency or bravery keeps a positive gain: 800 dealt for 1000
                // taken is entered as 800.
                e = Estimate{d, d > x ? x : 0, ATTACK_CHARGE};
            }
        }
    }
    // An even exchange stays at zero when a duel is likely, which leaves DuelEstimate its opening.
    // Otherwise the loss is dropped, and 400 for 400 counts as a gain of 400.
    if (e.Gain() == 0 && !DuelLikely(u, t)) {
        e.taken = 0;
    }
}

// Runs after MeleeEstimate because it must beat the gain already in e. At least two units have to
// be able to join, or e stays untouched.
void JointEstimate(u32 u, u32 t, Estimate& e)
{
    u32 joiners[UNIT_LIST_SIZE];
    u32 j = ListJoinableAttackers(t, joiners);
    if (j <= 1) {
        return;
    }
    u32 h = Healthy(u);
    u32 b = CalcDamage(u, t, h, Healthy(t), MELEE_DIVISOR, j - 1, true, false);
    u32 c = CalcDamage(t, u, SubtractClamped(h, static_cast<u32>(std::clamp<i64>(e.dealt, 0, MAX_ESTIMATE))), h,
                       MELEE_DIVISOR, j - 1, false, false);
    // The blow grows by half for each further joiner: with 600 per blow, two joiners give 1200 and
    // three give 1500.
    i64 l = i64{b} * (j + 2) / 2;
    if (c < l && e.Gain() < l - c) {
        e = Estimate{l, c, ATTACK_JOINT};
    }
}

void ArrowEstimate(u32 u, u32 t, BattleCell c, bool fire, Estimate& e)
{
    TrialPlacement placed(u, c);
    u32 h = Healthy(u);
    u32 th = Healthy(t);
    u32 a = CalcUnitDamage(u, t, ARROW_DIVISOR, 0, true, true);
    u32 r = 0;
    // Arrows are answered by targets with the return-fire skill, and at difficulty 0 not even by
    // those.
    if (OfficerHasEffectiveSkill(t, SKILL_RETURN_FIRE) && GetDifficulty() > 0) {
        r = CalcDamage(t, u, SubtractClamped(h, a), h, ARROW_DIVISOR, 0, true, true);
    }
    // Rattan armour replaces the computed damage. Plain arrows do nothing. Fire arrows take an
    // eighth, and as 1607 / 8 is 200 the fixed 200 continues that curve as a floor for smaller
    // units. This has to precede the wipe-out test, since 200 can finish a very small target.
    if (HasRattanArmour(t)) {
        a = fire ? (th > 1607 ? th / 8 : 200) : 0;
    }
    if (a >= th) {
        r = 0;
        a = std::max(a, WIPED_OUT_GAIN);
    }
    if (IsOfficerRuler(t)) {
        a = static_cast<u32>(u64{a} * 4 / 3);
    }
    // Outranging the target adds a third and removes the answer, whatever return fire was reckoned
    // above.
    if (GetUnitRange(t) < GetUnitRange(u)) {
        a = static_cast<u32>(u64{a} * 4 / 3);
        r = 0;
    }
    i64 g = std::max<i64>(0, i64{a} - r);
    // A tie keeps what e already holds, so equal arrows do not displace a melee.
    if (g > e.Gain()) {
        e = Estimate{g, r, fire ? ATTACK_FIRE_ARROWS : ATTACK_ARROWS};
    }
}

bool CellCanBurn(u32 u, u32 t) { return CalcFireArrowChance(u, t) > 0; }

// Leaves the kind in the target's slot, where BestTarget reads it straight after the evaluation,
// so every way out of an evaluation has to pass through here. No kind is worth 0 and is not
// chosen; any kind is worth at least 1, so a gain of -50 still counts as 1.
u32 Finish(u32 t, const Estimate& e)
{
    SetOfficerAttackKind(t, e.kind);
    if (e.kind == NO_ATTACK_KIND) {
        return 0;
    }
    return static_cast<u32>(std::clamp<i64>(e.Gain(), 1, 0xFFFFFFFF));
}

bool HasKind(const u32* kinds, u32 n, u32 kind) { return std::find(kinds, kinds + n, kind) != kinds + n; }

u32 EvaluateFromCurrentCell(u32 u, u32 t, bool afterMove)
{
    // The unit is turned before the attack kinds are listed and turned back on every return.
    TrialFacing facing(u, t);
    u32 kinds[ATTACK_KIND_COUNT];
    u32 n = afterMove ? ListAttackKindsAfterMove(u, t, kinds) : ListAttackKinds(u, t, kinds);
    Estimate e;
    if (n == 0) {
        return Finish(t, e);
    }
    // The order matters: melee sets the figure, a joint attack and arrows have to beat it, and a
    // duel comes last because it is considered when the rest nets to zero.
    if (HasKind(kinds, n, ATTACK_MELEE)) {
        MeleeEstimate(u, t, CellOf(u), HasKind(kinds, n, ATTACK_CHARGE), e);
        if (HasKind(kinds, n, ATTACK_JOINT)) {
            JointEstimate(u, t, e);
        }
        if (e.Gain() == 0) {
            // Against a small target the surplus of soldiers becomes the gain: 800 against 300 is
            // worth 501. Any other zero is wiped, kind included, so that a pointless melee is not
            // reported and arrows or a duel can still fill the place.
            if (Healthy(t) <= SMALL_TARGET && Healthy(u) >= Healthy(t)) {
                e = Estimate{i64{Healthy(u)} - Healthy(t) + 1, 0, e.kind};
            } else {
                e = Estimate{};
            }
        }
    }
    if (HasKind(kinds, n, ATTACK_ARROWS)) {
        ArrowEstimate(u, t, CellOf(u), HasKind(kinds, n, ATTACK_FIRE_ARROWS) && CellCanBurn(u, t), e);
    }
    if (HasKind(kinds, n, ATTACK_DUEL)) {
        DuelEstimate(u, t, e);
    }
    return Finish(t, e);
}

// Lines are spoken for notable blows. Arrows need an eighth of the target, at most 1000: 500
// against 4000 soldiers. A charge needs a third, at most 2000, against a target at least as large
// as the unit. Plain arrows are announced when a move comes first, fire arrows when none does.
void SayBeforeAttack(u32 u, u32 t, u32 kind, u32 gain, bool withMove)
{
    u32 th = Healthy(t);
    u32 light = std::min<u32>(th / 8, 1000);
    switch (kind) {
        case ATTACK_CHARGE:
            if (th >= Healthy(u) && gain >= std::min<u32>(th / 3, 2000)) {
                BattleSay(u, CHARGE_LINE, {u, t});
            }
            break;
        case ATTACK_ARROWS:
            if (withMove && gain >= light) {
                BattleSay(u, ARROWS_LINE, {u, t});
            }
            break;
        case ATTACK_FIRE_ARROWS:
            if (!withMove && gain >= light) {
                BattleSay(u, FIRE_ARROWS_LINE, {u, t});
            }
            break;
        case ATTACK_JOINT:
            if (gain >= 2000) {
                BattleSay(u, JOINT_LINE, {u, t});
            }
            break;
        default: break;
    }
}

void ClearPlan()
{
    g_plannedTarget = NO_OFFICER;
    // The slot is cleared while g_plannedFor still tells whose it is; forgetting the unit first
    // would leave a stale kind behind.
    if (g_plannedFor != NO_OFFICER) {
        SetOfficerAttackKind(g_plannedFor, NO_ATTACK_KIND);
    }
    g_plannedFor = NO_OFFICER;
}

// ---- formations -----------------------------------------------------------------------------

u32 GroupOfKind(u32 kind)
{
    switch (kind) {
        case TERRAIN_CELL_HILL_A:
        case TERRAIN_CELL_HILL_B: return TERRAIN_CELL_HILL_B;
        case TERRAIN_CELL_WATER:
        case TERRAIN_CELL_MARSH: return TERRAIN_CELL_WATER;
        default: return TERRAIN_CELL_FLAT_A;
    }
}

// Counts the terrain groups of the twelve cells around c into counts[0..2] (flat, hill, water).
void CountGroupsAround(BattleCell c, u32 (&counts)[3])
{
    // ChooseFormations may pass the none cell when no castle cell is left; the counts then rest on
    // the unit's surroundings alone.
    if (c.IsNone()) {
        return;
    }
    // Direction 0 is c itself, so the unit's or castle's own terrain takes part in the vote.
    for (u32 d = 0; d < 12; ++d) {
        u32 x = c.x;
        u32 y = c.y;
        // StepCell moves x and y in place, which is why both start again from c for each
        // direction. A result of 0 means there is no such cell.
        u32 kind = StepCell(x, y, d);
        if (kind == 0) {
            continue;
        }
        u32 group = GroupOfKind(kind);
        ++counts[group == TERRAIN_CELL_FLAT_A ? 0 : group == TERRAIN_CELL_HILL_B ? 1 : 2];
    }
}

u32 BestFormationFor(u32 o, u32 purpose, u32 group)
{
    // The search starts from the formation in use and asks for a strictly better rating. A tie
    // therefore keeps the unit as it is, and no commander's turn is spent on it.
    u32 best = GetEffectiveFormation(o);
    u32 rating = RateFormation(o, best, purpose, group);
    u32 known[FORMATION_COUNT + 1];
    ListKnownFormations(o, known);
    for (u32 i = 0; known[i] != NO_FORMATION; ++i) {
        if (known[i] == FORMATION_NONE) {
            continue;  // fighting without formation is no choice of one
        }
        u32 r = RateFormation(o, known[i], purpose, group);
        if (r > rating) {
            best = known[i];
            rating = r;
        }
    }
    return best;
}

// The unit of o's side that gives the order to change formation: one able to, not yet done,
// with the fewest soldiers.
u32 FindFormationCommander(u32 o)
{
    u32 best = NO_OFFICER;
    u32 fewest = 0;
    ForEachSideUnit(GetUnitSide(o), [&](u32 c) {
        if (!IsUnitOnMap(c) || !CanChangeFormations(c) || IsUnitDone(c)) {
            return;
        }
        // The commander loses its turn in SetFormation, so the order costs least when the smallest
        // unit gives it. Among equals the first in the side's order stays.
        if (best == NO_OFFICER || GetOfficerSoldiers(c) < fewest) {
            best = c;
            fewest = GetOfficerSoldiers(c);
        }
    });
    return best;
}

void SetFormation(u32 o, u32 commander, u32 formation)
{
    SetOfficerFormation(o, formation);
    // The new formation brings its own movement, so the points are set to its full allowance
    // whatever was left before.
    SetUnitMovePoints(o, GetUnitFullMovePoints(o));
    BattleDrawUnit(o);
    SetUnitDone(commander);
    BattlePause(2);
    // If another unit gave the order, o still has its turn. The flag keeps ActComputerUnit from
    // marking o done, and the phase loop can pick it again. Each round uses up one commander, so
    // this cannot go on forever.
    if (commander != o) {
        Ai().situation |= SITUATION_ACTS_AGAIN;
    }
}

// ---- the steps of the decision lists --------------------------------------------------------

bool HoldAndAct(u32 o, u32 purpose)
{
    if (AiAttackTactics(o)) {
        return true;
    }
    if (!ChangeFormationTo(o, purpose) && !DecideAttack(o, false)) {
        AiFallbackTactics(o);
    }
    return true;
}

bool TryRetreat(u32 o)
{
    u32 cities[MAX_CITIES + 1];
    u32 n = ListRetreatCities(o, cities);
    if (n == 0) {
        return false;
    }
    // Drawn before it is known whether the unit leaves; both retreats below use this one city.
    u32 city = cities[RandomBelow(n)];
    const BattleAiAssessment& a = Ai();
    if (ShouldRetreat(o)) {
        // With a camp share above 40, ShouldRetreat can have agreed here for one reason: the unit
        // has less than 5 against the enemy. Such a ruler first looks for a quieter cell and
        // leaves the battle if there is none.
        if (IsOfficerRuler(o) && a.unitShare < 10 && a.strengthShare > 40 && FallBack(o)) {
            return true;
        }
        BattleSay(o, RETREAT_LINE, {o});
        RetreatUnit(o, city);
        return true;
    }
    // Catches units that ShouldRetreat keeps, such as a remnant among a larger camp. They go
    // without a spoken line.
    bool hopeless = a.unitShare <= 2 || (IsAttackerUnit(o) && a.unitShareOfEnemy <= 2);
    if (hopeless && a.unitStrength < a.enemyStrength) {
        RetreatUnit(o, city);
        return true;
    }
    return false;
}

bool EscapeFire(u32 o, BattleCell k)
{
    // Tried before the test for fire on the unit itself, so a unit outside the flames can use its
    // turn here too.
    if (AiFireTactics(o)) {
        return true;
    }
    if (!IsUnitInFire(o)) {
        return false;
    }
    const BattleAiAssessment& a = Ai();
    if (IsAttackerUnit(o)) {
        // A nearly beaten attacker prefers leaving. The others use the fire as a reason to
        // advance: a charge first, then the castle cell, then a cell near the nearest enemy.
        if (a.strengthShare < 10 && (TryRetreat(o) || FallBack(o))) {
            return true;
        }
        if (ChargeChoice(o) || MoveTo(o, k)) {
            return true;
        }
        if (a.nearestEnemy != NO_OFFICER && MoveTo(o, BestCellNear(o, CellOf(a.nearestEnemy), false, false))) {
            return true;
        }
    } else if (CountUntakenCastleCells() == 1 && IsUnitOnCastle(o)) {
        // A defender on the last untaken castle cell stays and acts there even though the cell
        // burns.
        return HoldAndAct(o, PURPOSE_NONE);
    }
    return MoveTo(o, BestStepByTerrain(o));
}

bool FallBackToHeal(u32 o)
{
    const BattleAiAssessment& a = Ai();
    u32 wounded = GetUnitWounded(o);
    // Goes on when the wounded are at least as many as the healthy, the day is 24 or earlier, and
    // the enemy is no weaker than this unit.
    if (wounded < Healthy(o) || g_battleDay > 24 || a.enemyStrength < a.unitStrength) {
        return false;
    }
    if (IsAt(o, a.refugeCell) && wounded >= Healthy(o) / 2) {
        return HoldAndAct(o, PURPOSE_NONE);
    }
    return MoveTo(o, a.refugeCell);
}

bool AttackTarget(u32 o, u32 t)
{
    u32 near[UNIT_LIST_SIZE];
    u32 n = 0;
    u32 camp[UNIT_LIST_SIZE];
    ListUnitsOf(o, QUERY_SAME_CAMP | QUERY_ON_MAP, camp);
    for (u32 i = 0; camp[i] != NO_OFFICER; ++i) {
        // Helpers are other units of the camp within three cells that still have their turn.
        if (camp[i] != o && !IsUnitDone(camp[i]) && UnitDistance(o, camp[i]) <= 3) {
            near[n++] = camp[i];
        }
    }
    std::stable_sort(near, near + n, [](u32 x, u32 y) { return GetUnitStrength(x) > GetUnitStrength(y); });
    if (t != NO_OFFICER && UnitDistance(o, t) == 1 && n > 0) {
        // Beside the target with a helper near, the unit may give up its place. If it is very weak
        // and the strongest helper is stronger, it falls back. Otherwise it looks for a different
        // cell next to the target, which leaves its present one free for a unit still to act.
        if (Share(Strength(o), Strength(t)) < 10 && GetUnitStrength(near[0]) > GetUnitStrength(o)) {
            if (FallBack(o)) {
                return true;
            }
        } else if (MoveTo(o, BestCellNear(o, CellOf(t), true, true))) {
            return true;
        }
    }
    // Reached when there was no helper or no better cell; here the move and the attack are weighed
    // together.
    return DecideAttack(o, true);
}

bool ProtectUnit(u32 o, u32 w)
{
    // Belongs to main-side units off the castle while the ruler needs guarding; urgency cancels
    // it.
    if (!IsMainSideUnit(o) || w == NO_OFFICER || !HasSituation(SITUATION_GUARD_RULER) ||
        HasSituation(SITUATION_URGENT) || IsUnitOnCastle(o)) {
        return false;
    }
    // BestCellNear accepts only cells under more threat than w's own, unless the unit is in fire,
    // so the guard ends up on the side from which the enemy presses.
    return MoveTo(o, BestCellNear(o, CellOf(w), false, false));
}

bool ArcheryPosition(u32 o, u32 t)
{
    // ComputeSituation sets SITUATION_ARCHERS for attackers, so defenders leave here. A target
    // that shoots farther is refused, and one in rattan armour needs fire arrows.
    if (t == NO_OFFICER || HasSituation(SITUATION_URGENT) || !HasSituation(SITUATION_ARCHERS) ||
        GetUnitRange(o) < GetUnitRange(t) || (HasRattanArmour(t) && !CanShootFireArrows(o))) {
        return false;
    }
    return DecideAttack(o, false) || MoveTo(o, BestArcheryCell(o, t));
}

bool AttackStep(u32 o, BattleCell k)
{
    const BattleAiAssessment& a = Ai();
    // A strong camp takes the nearest enemy and any other the weakest. A unit without move points
    // has no weakest enemy on record, and below it is sent to k.
    u32 t = HasSituation(SITUATION_CAMP_STRONG) ? a.nearestEnemy : a.weakestEnemy;
    u32 w = a.ward;
    if (a.mostThreatened != NO_OFFICER && LocalShare(o, a.ward, 5) < LocalShare(o, a.mostThreatened, 3)) {
        w = a.mostThreatened;
    }
    if (t == NO_OFFICER) {
        return MoveTo(o, k);
    }
    // The last resort names the target's own, occupied cell. MoveToCellAndAttack follows the route
    // there and stops on the farthest free cell within reach.
    return AiAttackTactics(o) || ProtectUnit(o, w) || ArcheryPosition(o, t) || AttackTarget(o, t) ||
           MoveTo(o, CellOf(t));
}

bool GuardWard(u32 o, u32 w)
{
    if (IsUnitOnCastle(o)) {
        return false;
    }
    // Next to its ward the unit attacks from where it stands, so the guard does not break up.
    if (w != NO_OFFICER && UnitDistance(o, w) == 1 && DecideAttack(o, false)) {
        return true;
    }
    const BattleAiAssessment& a = Ai();
    // One enemy left, or a camp share of 70 and more, makes guarding unnecessary.
    if (a.enemyUnits < 2 || a.strengthShare > 69) {
        return false;
    }
    return ProtectUnit(o, w) || ArcheryPosition(o, a.nearestEnemy) || (w != NO_OFFICER && MoveTo(o, CellOf(w)));
}

bool GuardCamp(u32 o, BattleCell k)
{
    const BattleAiAssessment& a = Ai();
    // Holds the fort while this unit is nearer to the castle cell than the nearest enemy is, so
    // that the enemy has not yet got past it.
    if (IsUnitOnFort(o) && a.nearestEnemy != NO_OFFICER &&
        Distance(CellOf(a.nearestEnemy), k) > Distance(CellOf(o), k)) {
        return HoldAndAct(o, PURPOSE_DEFENSIVE);
    }
    u32 m = a.mostThreatened;
    if (m != NO_OFFICER && IsUnitOnFort(m)) {
        return MoveTo(o, CellOf(m)) || HoldAndAct(o, PURPOSE_DEFENSIVE);
    }
    u32 w = a.ward;
    // The ruler is the most precious and the most threatened at once, with a poor balance within
    // five cells. An enemy who can already reach him is attacked; otherwise the unit closes up to
    // him.
    if (w != NO_OFFICER && w == m && IsOfficerRuler(w) && LocalShare(o, w, 5) < 60) {
        u32 e = a.nearestEnemy;
        if (e != NO_OFFICER && UnitDistance(e, w) <= GetUnitRange(e)) {
            return AttackTarget(o, e);
        }
        return MoveTo(o, CellOf(w));
    }
    return false;
}

bool SupportCastle(u32 o, BattleCell k)
{
    const BattleAiAssessment& a = Ai();
    // Leaves the castle to others while its surroundings hold at 40 or better, the camp is not
    // dominant, and this unit makes up a tenth of it or more.
    if (LocalShareAt(o, k, 5) >= 40 && a.strengthShare <= 79 && a.unitShare >= 10) {
        return false;
    }
    BattleCell store{static_cast<u32>(g_battle.foodStoreCell.x), static_cast<u32>(g_battle.foodStoreCell.y)};
    BattleCell goal = store;
    // The castle cell is the goal for a unit that matters in a camp that does not dominate. A
    // dominant camp, or a unit too small to count, heads for the food store instead.
    if (store.IsNone() || (a.strengthShare < 80 && a.unitShare > 9)) {
        goal = k;
    }
    if (goal.IsNone()) {
        return false;
    }
    // A longer way is worth a change to the mobile formation first.
    if (Distance(CellOf(o), goal) > 2 && ChangeFormationFor(o, PURPOSE_MOBILE)) {
        return true;
    }
    if (goal == k) {
        BattleCell next = BestCellNear(o, k, false, false);
        return next.IsNone() ? MoveTo(o, k) : MoveTo(o, next);
    }
    return MoveTo(o, store);
}

bool StayInCastle(u32 o, u32 k)
{
    const BattleAiAssessment& a = Ai();
    // Concerns the ruler and the last unit of a camp; others pass on to HoldCastle.
    if (!IsOfficerRuler(o) && a.campUnits > 1) {
        return false;
    }
    bool exposed = HasSituation(SITUATION_RULER_EXPOSED);
    // An exposed ruler may give up his cell while more than one castle cell is untaken. With a
    // single one left he holds it if he stands on it.
    if (CountUntakenCastleCells() > 1 && exposed && FallBack(o)) {
        return true;
    }
    if (IsAt(o, CastleCell(k))) {
        return HoldAndAct(o, PURPOSE_DEFENSIVE);
    }
    if (IsUnitOnCastle(o)) {
        return false;
    }
    if (exposed) {
        return FallBack(o);
    }
    return MoveTo(o, CastleCell(k));
}

bool HoldCastle(u32 o, u32 k)
{
    BattleCell kc = CastleCell(k);
    // With one untaken castle cell left the unit on it does not move, whatever the camp needs
    // elsewhere.
    if (IsAt(o, kc) && !IsCastleCellTaken(k) && CountUntakenCastleCells() <= 1) {
        return HoldAndAct(o, PURPOSE_DEFENSIVE);
    }
    if (GuardCamp(o, kc)) {
        return true;
    }
    if (!kc.IsNone() && InMoveRange(kc) && IsFree(kc) && !IsBurning(kc) && MoveTo(o, kc)) {
        return true;
    }
    const BattleAiAssessment& a = Ai();
    // The most precious unit, already on an untaken castle cell and weaker than the enemy, is not
    // sent to support another place. The decision passes to DefenderFight.
    if (a.ward == o && a.unitStrength < a.enemyStrength && IsUntakenCastleCellAt(CellOf(o))) {
        return false;
    }
    return SupportCastle(o, kc);
}

bool DefenderFight(u32 o, u32 k)
{
    const BattleAiAssessment& a = Ai();
    BattleCell kc = CastleCell(k);
    if (a.nearestEnemy == NO_OFFICER) {
        return MoveTo(o, kc);
    }
    // Allied sides go over to the attack at once; the guarding and waiting below is for the main
    // side.
    if (IsAllySideUnit(o) && AttackStep(o, kc)) {
        return true;
    }
    if (AiAttackTactics(o)) {
        return true;
    }
    // With the enemy more than four cells off, or from the castle cell, only an attack without a
    // move is considered. On an untaken castle cell a refusal ends the step, so the unit is not
    // lured out.
    if (UnitDistance(o, a.nearestEnemy) > 4 || IsAt(o, kc)) {
        if (DecideAttack(o, false)) {
            return true;
        }
        if (IsAt(o, kc) && !IsCastleCellTaken(k)) {
            return false;
        }
    }
    if (GuardWard(o, a.ward)) {
        return true;
    }
    // A camp share below 66, a unit below half of its camp and several enemies: too little to go
    // out and attack.
    if (a.strengthShare < 66 && a.unitShare < 50 && a.enemyUnits > 1) {
        return false;
    }
    return AttackStep(o, kc);
}

bool PressSiege(u32 o, BattleCell k)
{
    const BattleAiAssessment& a = Ai();
    // Late in the battle the food store no longer matters and the attackers turn to the castle:
    // after day 14 when the camp share is below 30, after day 24 in any case.
    if ((g_battleDay > 14 && a.strengthShare < 30) || g_battleDay > 24) {
        return false;
    }
    if (a.ward != NO_OFFICER && a.ward != o && GetUnitSide(a.ward) == GetUnitSide(o)) {
        return false;
    }
    BattleCell store{static_cast<u32>(g_battle.foodStoreCell.x), static_cast<u32>(g_battle.foodStoreCell.y)};
    // A unit below 5 percent of its camp keeps out of the fighting: it falls back or goes to the
    // store.
    if (a.enemyUnits > 1 && a.unitShare < 5) {
        if (a.unitShareOfEnemy < 30 && FallBack(o)) {
            return true;
        }
        return MoveTo(o, store.IsNone() ? k : store) || HoldAndAct(o, PURPOSE_NONE);
    }
    // A free food store is worth taking while both camps have at least two units on the map. With
    // fewer on either side the unit goes on to the castle.
    if (!store.IsNone() && IsFree(store)) {
        if (a.campUnits < 2 || a.enemyUnits < 2) {
            return false;
        }
        return MoveTo(o, store) || HoldAndAct(o, PURPOSE_NONE);
    }
    // Once on the store the unit keeps it, unless its camp's share has sunk below 30.
    if (IsAt(o, store) && a.strengthShare > 29) {
        return HoldAndAct(o, PURPOSE_DEFENSIVE);
    }
    return false;
}

bool ApproachCastle(u32 o, BattleCell k)
{
    const BattleAiAssessment& a = Ai();
    // With strong reinforcements on the way a small unit stays back until they arrive.
    if (HasSituation(SITUATION_AWAIT_ARRIVALS) && FallBack(o)) {
        return true;
    }
    if (IsOfficerRuler(o) && a.unitStrength < a.enemyStrength) {
        return false;
    }
    // A castle cell within this turn's reach takes precedence over any fighting.
    if (!k.IsNone() && InMoveRange(k) && MoveTo(o, k)) {
        return true;
    }
    // Outnumbered around the castle, the unit looks to its formation: offensive within two cells,
    // mobile farther off. At 60 or better, or with no castle cell at all, it attacks the nearest
    // enemy first.
    if (LocalShareAt(o, k, 5) < 60) {
        if (ChangeFormationTo(o, Distance(CellOf(o), k) <= 2 ? PURPOSE_OFFENSIVE : PURPOSE_MOBILE)) {
            return true;
        }
    } else if (AttackTarget(o, a.nearestEnemy)) {
        return true;
    }
    return MoveTo(o, k);
}

// The castle cell a defender holds: the one with the most at stake, nearest first.
u32 CastleCellToDefend(u32 o)
{
    const BattleAiAssessment& a = Ai();
    u32 best = NO_CASTLE_CELL;
    u64 bestScore = 0;
    for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
        if (IsCastleCellTaken(n)) {
            continue;
        }
        BattleCell c = CastleCell(n);
        u64 value = SumEnemyPressureByDistance(o, c);
        // A ward of the same side on the cell outweighs ordinary pressure, so the defenders gather
        // around it.
        if (a.ward != NO_OFFICER && GetUnitSide(a.ward) == GetUnitSide(o) && IsAt(a.ward, c)) {
            value += 30000;
        }
        // Nearness scales the value: 2000 at ten cells counts as 1000. The floor of 1 lets a cell
        // without any pressure beat the starting score of 0, so the result is NO_CASTLE_CELL only
        // when every castle cell is taken.
        u64 score = std::max<u64>(1, value * 10 / (Distance(CellOf(o), c) + 10));
        if (score > bestScore) {
            best = n;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

void ResetBattleAi()
{
    // Resets the plan directly and not through ClearPlan, so no officer's attack-kind slot is
    // touched.
    g_battleAiAssessment = BattleAiAssessment{};
    g_plannedTarget = NO_OFFICER;
    g_plannedFor = NO_OFFICER;
}

// Refers to the unit assessed last, and is NO_OFFICER when that unit had no enemy on the map.
u32 GetAiTarget() { return g_battleAiAssessment.nearestEnemy; }

// ---- the phase ------------------------------------------------------------------------------

namespace {

// Units of computer forces are delegated from the start; a person's only when he hands them over.
bool RunByComputer(u32 o) { return IsUnitOnMap(o) && IsUnitDelegated(o) && !IsUnitDone(o) && !IsUnitConfused(o); }

}  // namespace

// True means the battle is over, false that no unit of the side is left to act. The end is tested
// before the first unit and after each one, since any action can decide the battle.
bool RunComputerSidePhase()
{
    if (CheckBattleEnd()) {
        return true;
    }
    u32 side = g_battleActingSide;
    if (AnySideUnit(side, RunByComputer)) {
        char text[64];
        FormatStringBounded(text, sizeof(text), "%s方的战术"_gbk, IsAttackerSide(side) ? "攻击"_gbk : "防御"_gbk);
        BattleNotice(BATTLE_OWN_TEXT, {}, text);
    }
    for (;;) {
        // The ranking is made anew for every turn because each action changes positions, fires and
        // losses. Among equal ranks the first in the side's order goes.
        u32 best = NO_OFFICER;
        u32 rank = 0;
        ForEachSideUnit(side, [&](u32 o) {
            if (!RunByComputer(o)) {
                return;
            }
            u32 r = RankUnitForTurn(o);
            if (best == NO_OFFICER || r > rank) {
                best = o;
                rank = r;
            }
        });
        if (best == NO_OFFICER) {
            return false;
        }
        BattleShowComputerTurn(best, true);
        AssessUnit(best);
        BattlePause(2);
        BattleShowComputerTurn(best, false);
        ActComputerUnit(best);
        // The unit may have retreated or been lost during its own turn.
        if (IsUnitOnMap(best)) {
            RunArrivalChecks(best);
        }
        if (CheckBattleEnd()) {
            return true;
        }
    }
}

u32 RankUnitForTurn(u32 o)
{
    if (IsUnitDone(o) || IsUnitConfused(o)) {
        return 0;
    }
    // Goes last: any other unit able to act has a rank of at least 1, and a tie is settled by the
    // side's order.
    if (OfficerHasEffectiveSkill(o, SKILL_IMMORTAL_ARTS)) {
        return 1;
    }
    // The bonuses outweigh most differences in size. A ruler with 5000 healthy soldiers standing
    // in fire gets 51 + 200 + 400 = 651, before adjacent enemies are added.
    u32 rank = Strength(o);
    if (IsUnitInFire(o)) {
        rank += 200;
    }
    // Units that cannot give formation orders act early. Those that can stay available longer, and
    // FindFormationCommander needs one that is not yet done.
    if (!CanChangeFormations(o)) {
        rank += 200;
    }
    if (HasEffectiveFormation(o, FORMATION_CRANE)) {
        rank += 200;
    }
    if (IsOfficerRuler(o)) {
        rank += 400;
    }
    if (IsDefenderUnit(o) && IsUnitOnMap(o) && IsUntakenCastleCellAt(CellOf(o))) {
        rank += 200;
    }
    if (OfficerHasEffectiveSkill(o, SKILL_RALLY)) {
        rank += 200;
    }
    return rank + CountAdjacentUnits(o, QUERY_OTHER_CAMP | QUERY_ON_MAP | QUERY_SUM_HUNDREDS, nullptr);
}

void AssessUnit(u32 o)
{
    BattleAiAssessment& a = g_battleAiAssessment;
    // Starting from a blank record also drops SITUATION_ACTS_AGAIN from the turn before; if it
    // stayed, the unit would not be marked done.
    a = BattleAiAssessment{};
    BattleCell here = CellOf(o);
    bool defender = IsDefenderUnit(o);

    // This search prices the whole map from the unit's cell. All GetMoveCost readings below depend
    // on it and have to come before the second FindPath call replaces it.
    FindPath(here.x, here.y, PATH_THROUGH_ENEMIES, TRAVEL_LIMIT, o);
    u32 enemies[UNIT_LIST_SIZE];
    Enemies(o, enemies);
    u32 nearest = 0;
    u32 fewest = 0;
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i) {
        u32 e = enemies[i];
        u32 cost = GetMoveCost(GetUnitColumn(e), GetUnitRow(e));
        if (a.nearestEnemy == NO_OFFICER || cost < nearest) {
            a.nearestEnemy = e;
            nearest = cost;
        }
        // Without move points no weakest enemy is recorded. A healer's soldiers count half, so one
        // with 3000 is preferred to a plain unit with 2000.
        if (GetUnitMovePoints(o) > 0) {
            u32 h = Healthy(e);
            if (IsHealer(e)) {
                h /= 2;
            }
            h = std::max<u32>(h, 1);
            if (a.weakestEnemy == NO_OFFICER || h < fewest) {
                a.weakestEnemy = e;
                fewest = h;
            }
        }
    }
    u32 castleCost = 0;
    for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
        if (IsCastleCellTaken(n)) {
            continue;
        }
        BattleCell c = CastleCell(n);
        u32 cost = GetMoveCost(c.x, c.y);
        u32 there = GetUnitAt(c.x, c.y);
        // An enemy on the cell makes it dearer but does not rule it out, so a free cell wins when
        // the way is of similar length.
        if (there != NO_OFFICER && AreOfficersEnemies(o, there)) {
            cost += OCCUPIED_CELL_EXTRA;
        }
        if (a.nearestCastleCell == NO_CASTLE_CELL || cost < castleCost) {
            a.nearestCastleCell = n;
            castleCost = cost;
        }
    }
    u32 refugeCost = 0;
    // A random start with wrap-around visits each cell once and lets chance decide between refuges
    // of equal cost.
    u32 start = RandomBelow(BATTLE_CELLS);
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        BattleCell c = CellAt((start + i) % BATTLE_CELLS);
        // Forts serve both camps. A castle cell serves an attacker in any state and a defender
        // only while it is untaken.
        bool castle = FindCastleCellAt(c.x, c.y) != NO_CASTLE_CELL && (!defender || IsUntakenCastleCellAt(c));
        if (!castle && !IsFortTerrain(c.x, c.y)) {
            continue;
        }
        u32 cost = GetMoveCost(c.x, c.y);
        u32 there = GetUnitAt(c.x, c.y);
        if (there != NO_OFFICER && AreOfficersEnemies(o, there)) {
            // Driving an occupant out gets dearer with its size: 4000 healthy soldiers add 30 + 20
            // = 50.
            cost += OCCUPIED_CELL_EXTRA + Healthy(there) / 200;
        }
        if (a.refugeCell.IsNone() || cost < refugeCost) {
            a.refugeCell = c;
            refugeCost = cost;
        }
    }

    // Replaces the wide search by the range of this turn's move points, which is what InMoveRange
    // is later asked about.
    FindPath(here.x, here.y, PATH_RANGE, GetUnitMovePoints(o), o);

    u32 camp[UNIT_LIST_SIZE];
    a.campUnits = ListUnitsOf(o, QUERY_SAME_CAMP | QUERY_ON_MAP, camp);
    a.campStrength = ListUnitsOf(o, QUERY_SAME_CAMP | QUERY_ON_MAP | QUERY_SUM_HUNDREDS, nullptr);
    u32 importance = 0;
    for (u32 i = 0; camp[i] != NO_OFFICER; ++i) {
        u32 v = WardImportance(camp[i]);
        if (a.ward == NO_OFFICER || v > importance) {
            a.ward = camp[i];
            importance = v;
        }
    }
    u32 threat = 0;
    // Looks through the unit's own side alone, while the ward above may belong to any side of the
    // camp.
    ForEachSideUnit(GetUnitSide(o), [&](u32 s) {
        if (!IsUnitOnMap(s)) {
            return;
        }
        u32 t = std::max<u32>(1, ThreatAgainstCell(o, GetUnitColumn(s), GetUnitRow(s)));
        if (a.mostThreatened == NO_OFFICER || t > threat) {
            a.mostThreatened = s;
            threat = t;
        }
    });
    auto offMap = [](u32 x) { return !IsUnitOnMap(x); };
    // Units not on the map count as still to arrive, for both camps.
    a.campArriving = QueryUnitsOf(o, QUERY_SAME_CAMP | QUERY_SUM_HUNDREDS, offMap, nullptr);
    a.enemyArriving = QueryUnitsOf(o, QUERY_OTHER_CAMP | QUERY_SUM_HUNDREDS, offMap, nullptr);
    a.enemyUnits = ListUnitsOf(o, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr);
    a.enemyStrength = ListUnitsOf(o, QUERY_OTHER_CAMP | QUERY_ON_MAP | QUERY_SUM_HUNDREDS, nullptr);
    a.unitStrength = Strength(o);
    a.strengthShare = Share(a.campStrength, a.enemyStrength);
    a.unitShare = Share(a.unitStrength, a.campStrength);
    a.unitShareOfEnemy = Share(a.unitStrength, a.enemyStrength);

    // The previous unit's slot is cleared before g_plannedFor changes hands. The two calls at the
    // end read the figures gathered above, so they must stay last.
    ClearPlan();
    g_plannedFor = o;
    SetOfficerAttackKind(o, NO_ATTACK_KIND);
    ChooseFormations(o);
    ComputeSituation(o);
}

void ComputeSituation(u32 o)
{
    BattleAiAssessment& a = g_battleAiAssessment;
    u32 s = 0;
    u32 ruler = MainRuler(o);
    u32 rulerShare = ruler == NO_OFFICER ? 100 : LocalShare(o, ruler, 6);
    bool isRuler = ruler == o;
    if (a.strengthShare > 70) {
        s |= SITUATION_CAMP_STRONG;
    }
    // Between 20 and 49 the ruler is worth guarding. Below 20 the situation becomes urgent
    // instead, and urgency switches ProtectUnit off.
    if (!isRuler && ruler != NO_OFFICER && rulerShare >= 20 && rulerShare <= 49) {
        s |= SITUATION_GUARD_RULER;
    }
    if (a.strengthShare <= 70 && Share(a.campArriving, a.campStrength) > 80 && a.unitShare < 10) {
        s |= SITUATION_AWAIT_ARRIVALS;
    }
    // A strength below 80 means fewer than 7900 healthy soldiers.
    if (isRuler && (a.unitShare < 30 || a.unitShareOfEnemy < 30) && a.campUnits > 1 && a.unitStrength < 80) {
        s |= SITUATION_RULER_EXPOSED;
    }
    u32 daysLeft = SubtractClamped(BATTLE_DAY_COUNT, g_battleDay);
    // Food needed to the last day: with 10 days left and a camp strength of 200 that is 10 * 101 =
    // 1010. Less than this in the main side's stores makes the situation urgent.
    u64 ration = u64{daysLeft} * (a.campStrength / 2 + 1);
    // Urgent for an attacker also from day 21 on, when fewer than ten days remain.
    if ((a.strengthShare > 70 && a.enemyArriving > 0) || rulerShare < 20 || (IsAttackerUnit(o) && daysLeft < 10) ||
        GetSideProvisions(CampMainSide(o)) < ration) {
        s |= SITUATION_URGENT;
    }
    u32 f = GetEffectiveFormation(o);
    if (IsAttackerUnit(o) && GetOfficerFormationBowAttack(f, o) + GetOfficerFormationBowDefence(f, o) >
                                 GetOfficerFormationAttack(f, o) + GetOfficerFormationDefence(f, o)) {
        s |= SITUATION_ARCHERS;
    }
    a.situation = s;
}

void ChooseFormations(u32 o)
{
    BattleAiAssessment& a = g_battleAiAssessment;
    BattleCell here = CellOf(o);
    BattleCell k = CastleCell(a.nearestCastleCell);
    // Close to the castle the unit's own cell decides. Farther off, the cells around both the unit
    // and the castle vote, and a tie goes to flat before hill before water.
    if (!k.IsNone() && Distance(here, k) <= 2) {
        a.terrainGroup = GroupOfKind(GetUnitTerrainKind(o));
    } else {
        u32 counts[3] = {0, 0, 0};
        CountGroupsAround(here, counts);
        CountGroupsAround(k, counts);
        static constexpr u32 GROUPS[3] = {TERRAIN_CELL_FLAT_A, TERRAIN_CELL_HILL_B, TERRAIN_CELL_WATER};
        u32 best = 0;
        for (u32 g = 1; g < 3; ++g) {
            if (counts[g] > counts[best]) {
                best = g;
            }
        }
        a.terrainGroup = GROUPS[best];
    }
    // Every officer knows fighting without formation; one who knows nothing more has no choice.
    if (HasNoFormation(o) || ListKnownFormations(o, nullptr) <= 1) {
        a.mobileFormation = a.defensiveFormation = a.offensiveFormation = a.rangedFormation = FORMATION_NONE;
        return;
    }
    a.mobileFormation = BestFormationFor(o, PURPOSE_MOBILE, a.terrainGroup);
    a.defensiveFormation = BestFormationFor(o, PURPOSE_DEFENSIVE, a.terrainGroup);
    a.offensiveFormation = BestFormationFor(o, PURPOSE_OFFENSIVE, a.terrainGroup);
    a.rangedFormation = BestFormationFor(o, PURPOSE_RANGED, a.terrainGroup);
}

u32 FindPersuasionTarget(u32 o)
{
    if (!IsMainSideUnit(o)) {
        return NO_OFFICER;
    }
    u32 force = GetOfficerForce(o);
    u32 list[UNIT_LIST_SIZE];
    u32 n = 0;
    for (u32 side : {1u, 3u}) {
        ForEachSideUnit(side, [&](u32 e) {
            if (IsUnitOnMap(e) && AreOfficersEnemies(o, e) && !IsOfficerRuler(e)) {
                list[n++] = e;
            }
        });
    }
    // Largest first, so the first success is also the most valuable one.
    std::stable_sort(list, list + n, [](u32 x, u32 y) { return Healthy(x) > Healthy(y); });
    for (u32 i = 0; i < n; ++i) {
        u32 e = list[i];
        // An agent of this force, or an officer sworn to it, is chosen without a roll. Those bound
        // in secret to someone else are passed over just below.
        if (IsOfficerAgentOf(e, force) || IsOfficerSwornTo(e, force)) {
            return e;
        }
        if (IsOfficerPlantedAgent(e) || IsOfficerSecretlySworn(e)) {
            continue;
        }
        // At difficulty 0 a failed roll gets a second try by the plain chance.
        if (RollPersuasion(o, e) != 0 || (GetDifficulty() == 0 && RollChance(CalcPersuasionChance(o, e)))) {
            return e;
        }
    }
    return NO_OFFICER;
}

void ActComputerUnit(u32 o)
{
    ChooseFacingByThreat(o);
    u32 target = FindPersuasionTarget(o);
    // The attempt costs the turn whatever comes of it.
    if (target != NO_OFFICER) {
        PersuadeUnit(o, target);
        SetUnitDone(o);
        return;
    }
    if (IsAttackerUnit(o) && GetCityRevoltMonths(g_targetCity) > 0) {
        InciteCityPeople(o);
        SetUnitDone(o);
        return;
    }
    if (IsDefenderUnit(o)) {
        RunDefenderAi(o);
    } else {
        RunAttackerAi(o);
    }
    // A unit that left the map is not marked, and one granted another action stays open for the
    // phase loop.
    if (IsUnitOnMap(o) && !(g_battleAiAssessment.situation & SITUATION_ACTS_AGAIN)) {
        SetUnitDone(o);
    }
}

void RunDefenderAi(u32 o)
{
    // Two castle cells are in play: this one, chosen by what is at stake, for the holding steps,
    // and the nearest one by travel cost for DefenderFight.
    u32 k = CastleCellToDefend(o);
    BattleCell kc = CastleCell(k);
    // The order runs from saving the unit through holding to fighting. A step placed earlier takes
    // the turn from all later ones.
    if (TryRetreat(o) || EscapeFire(o, kc) || FallBackToHeal(o) || AiSupportTactics(o) || StayInCastle(o, k) ||
        HoldCastle(o, k) || DefenderFight(o, g_battleAiAssessment.nearestCastleCell)) {
        return;
    }
    AiFallbackTactics(o);
}

void RunAttackerAi(u32 o)
{
    BattleCell k = CastleCell(g_battleAiAssessment.nearestCastleCell);
    // Shares its first four steps with the defenders; after them the food store comes before the
    // castle and the castle before open fighting.
    if (TryRetreat(o) || EscapeFire(o, k) || FallBackToHeal(o) || AiSupportTactics(o) || PressSiege(o, k) ||
        ApproachCastle(o, k) || AttackStep(o, k)) {
        return;
    }
    AiFallbackTactics(o);
}

bool ShouldRetreat(u32 o)
{
    const BattleAiAssessment& a = g_battleAiAssessment;
    // While others of the camp are on the map, an ordinary unit does not retreat by this rule.
    if (!IsOfficerRuler(o) && a.campUnits >= 2) {
        return false;
    }
    // Reinforcements that would lift the camp above 39 against the enemy are reason to stay.
    if (a.campArriving > 0 && Share(a.campArriving + a.campStrength, a.enemyStrength) > 39) {
        return false;
    }
    // An attacker gives up below a camp share of 20, a defender below 10.
    return (IsAttackerUnit(o) && a.strengthShare < 20) || a.strengthShare < 10 || a.unitShareOfEnemy < 5;
}

// ---- attack choice --------------------------------------------------------------------------

namespace {

// The enemy worth most by the evaluation (the first of equals in side and list order), with
// what it is worth and the kind found against it.
struct Choice {
    u32 target = NO_OFFICER;
    u32 gain = 0;
    u32 kind = NO_ATTACK_KIND;
};

Choice BestTarget(u32 o, u32 (*evaluate)(u32, u32))
{
    u32 enemies[UNIT_LIST_SIZE];
    Enemies(o, enemies);
    Choice best;
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i) {
        u32 v = evaluate(o, enemies[i]);
        // The kind has to be read right after the evaluation that wrote it. An enemy worth 0 is
        // not taken, so without a worthwhile enemy the target stays NO_OFFICER.
        if (v > best.gain) {
            best = Choice{enemies[i], v, GetOfficerAttackKind(enemies[i])};
        }
    }
    return best;
}

}  // namespace

bool DecideAttack(u32 o, bool withMove)
{
    Choice moving = withMove ? BestTarget(o, EvaluateTargetWithMove) : Choice{};
    Choice here = BestTarget(o, EvaluateTargetFromHere);
    u32 c = moving.target;
    u32 d = moving.gain;
    u32 ck = moving.kind;
    u32 f = here.target;
    u32 g = here.gain;
    u32 fk = here.kind;
    if (c == NO_OFFICER && f == NO_OFFICER) {
        return false;
    }
    // Moving has to be strictly better than attacking from here; on a tie the unit stays where it
    // is.
    if (c != NO_OFFICER && d > 0 && g < d) {
        // The plan must be in place before the move starts, because the attack that follows the
        // move fetches it through TakeUnitAttackPlan.
        g_plannedTarget = c;
        g_plannedFor = o;
        SetOfficerAttackKind(o, ck);
        SayBeforeAttack(o, c, ck, d, true);
        BattleCell cell;
        if (OfficerHasEffectiveSkill(o, SKILL_MOUNTED_ARCHERY) && (ck == ATTACK_ARROWS || ck == ATTACK_FIRE_ARROWS)) {
            cell = BestArcheryCell(o, c);
        }
        if (cell.IsNone()) {
            // The cell is searched for again, and since BestAttackCell involves chance it may
            // differ from the one the estimate used.
            cell = BestAttackCell(o, c);
        }
        return MoveToCellAndAttack(o, cell);
    }
    if (g == 0 || f == NO_OFFICER) {
        return false;
    }
    SayBeforeAttack(o, f, fk, g, false);
    PerformAttack(fk, o, f);
    return true;
}

bool MoveToCellAndAttack(u32 o, BattleCell cell)
{
    if (cell.IsNone() || !IsUnitOnMap(o)) {
        return false;
    }
    BattleCell here = CellOf(o);
    if (cell == here) {
        return AttackAfterMove(o);
    }
    // The search starts at the goal, so costs fall along the way to it and the unit only has to
    // step to the cheapest neighbour. The target of an attack may be occupied, hence the flags for
    // officers and enemies.
    FindPath(cell.x, cell.y, PATH_STOP_AT_OFFICER | PATH_THROUGH_ENEMIES, GetUnitMovePoints(o), o);
    BattleCell path[BATTLE_CELLS];
    u32 n = 0;
    BattleCell at = here;
    // The first step accepts any neighbour the search has reached. Each later one must cost
    // strictly less, so the route cannot run in circles.
    u32 last = COST_UNVISITED;
    while (n < BATTLE_CELLS && !(at == cell)) {
        BattleCell next;
        u32 lowest = last;
        for (u32 d = 1; d <= 4; ++d) {
            u32 x = at.x;
            u32 y = at.y;
            if (StepCell(x, y, d) == 0) {
                continue;
            }
            u32 cost = GetMoveCost(x, y);
            if (cost < lowest) {
                lowest = cost;
                next = BattleCell{x, y};
            }
        }
        // The route ends at the edge of this turn's range, even when the goal lies beyond.
        if (next.IsNone() || !InMoveRange(next)) {
            break;
        }
        path[n++] = next;
        at = next;
        last = lowest;
    }
    // Walks back from the far end, as the last cells may be occupied: the unit can pass its own
    // people but has to end on a free cell. If there is none it attacks from where it stands.
    for (u32 i = n; i-- > 0;) {
        if (IsFree(path[i])) {
            return MoveUnitByComputer(o, path[i].x, path[i].y);
        }
    }
    return AttackAfterMove(o);
}

u32 EvaluateTargetWithMove(u32 o, u32 t)
{
    TrialFacing facing(o, t);
    BattleCell m = BestAttackCell(o, t);
    BattleCell archery = OfficerHasEffectiveSkill(o, SKILL_MOUNTED_ARCHERY) ? BestArcheryCell(o, t) : BattleCell{};
    Estimate e;
    if (m.IsNone() && archery.IsNone()) {
        return Finish(t, e);
    }
    // A kind is set before any estimate. With no melee cell and arrows that gain nothing, Finish
    // still values the target at 1.
    e.kind = m.IsNone() ? ATTACK_ARROWS : ATTACK_MELEE;
    if (!m.IsNone()) {
        MeleeEstimate(o, t, m, !IsUnitInFire(t) && CanChargeFormation(o), e);
        // Below 70 percent of the losses the attack is refused: 650 dealt for 1000 taken fails.
        // For a small target the damage is rewritten so that the gain is the surplus of soldiers
        // plus one, 501 for 800 against 300.
        if (e.dealt < e.taken * 70 / 100) {
            if (Healthy(t) > SMALL_TARGET || Healthy(o) < Healthy(t)) {
                return Finish(t, Estimate{});
            }
            e.dealt = i64{Healthy(o)} + e.taken - Healthy(t) + 1;
        }
    }
    if (!archery.IsNone()) {
        ArrowEstimate(o, t, archery, CanShootFireArrows(o) && CellCanBurn(o, t), e);
    }
    if (!m.IsNone()) {
        DuelEstimate(o, t, e);
    }
    return Finish(t, e);
}

u32 EvaluateTargetFromHere(u32 o, u32 t) { return EvaluateFromCurrentCell(o, t, false); }
u32 EvaluateTargetFromCell(u32 o, u32 t) { return EvaluateFromCurrentCell(o, t, true); }

bool TakeUnitAttackPlan(u32 o, u32* target, u32* kind)
{
    // The plan counts only for the unit it was made for and is used up by this call, so it cannot
    // lead to a second attack.
    if (g_plannedFor == o && g_plannedTarget != NO_OFFICER && GetOfficerAttackKind(o) != NO_ATTACK_KIND) {
        *target = g_plannedTarget;
        *kind = GetOfficerAttackKind(o);
        // The kind has been copied out above, because ClearPlan erases the slot it came from.
        ClearPlan();
        return true;
    }
    ClearPlan();
    // No plan came with the move: weigh the enemies from the new cell.
    Choice best = BestTarget(o, EvaluateTargetFromCell);
    // Both outputs are left unwritten when this returns false.
    if (best.target == NO_OFFICER) {
        return false;
    }
    *target = best.target;
    *kind = best.kind;
    return true;
}

bool ChargeChoice(u32 o)
{
    // A unit on the castle does not charge, since a won charge could carry it off its cell.
    if (IsUnitOnCastle(o) || !CanChargeFormation(o)) {
        return false;
    }
    u32 adjacent[UNIT_LIST_SIZE];
    QueryAdjacentUnits(o, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr, adjacent);
    u32 h = Healthy(o);
    u32 best = NO_OFFICER;
    u32 value = 0;
    for (u32 i = 0; adjacent[i] != NO_OFFICER; ++i) {
        u32 e = adjacent[i];
        if (!CanBreakThrough(o, e)) {
            continue;
        }
        // The enemy whose counter-blow outweighs the unit's own blow by most is the one charged.
        u32 blow = CalcDamage(o, e, h, Healthy(e), MELEE_DIVISOR, 0, true, false);
        u32 counter = CalcDamage(e, o, SubtractClamped(h, blow), h, MELEE_DIVISOR, 0, true, false);
        // A blow of 400 against a counter-blow of 700 gives 300. An enemy whose counter-blow is no
        // greater gives 0 and is not charged.
        u32 v = SubtractClamped(counter, blow);
        if (v > value) {
            best = e;
            value = v;
        }
    }
    if (best == NO_OFFICER) {
        return false;
    }
    PerformAttack(ATTACK_CHARGE, o, best);
    return true;
}

bool FallBack(u32 o)
{
    BattleCell store{static_cast<u32>(g_battle.foodStoreCell.x), static_cast<u32>(g_battle.foodStoreCell.y)};
    // Attackers use a free food store as their rallying point. If it is occupied, even by this
    // unit itself, the quietest cell is sought instead.
    if (IsAttackerUnit(o) && !store.IsNone() && IsFree(store)) {
        return MoveTo(o, store);
    }
    BattleCell best;
    u32 danger = 0;
    u32 start = RandomBelow(BATTLE_CELLS);
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        BattleCell c = CellAt((start + i) % BATTLE_CELLS);
        // The unit's own cell is occupied by itself and so does not qualify: falling back means
        // moving, or returning false when no cell is left.
        if (!InMoveRange(c) || !IsFree(c) || IsBurning(c)) {
            continue;
        }
        u32 v = DangerOfCell(o, c);
        if (best.IsNone() || v < danger) {
            best = c;
            danger = v;
        }
    }
    return MoveTo(o, best);
}

// ---- cells ----------------------------------------------------------------------------------

u32 ThreatAgainstCell(u32 o, u32 x, u32 y) { return SumEnemyPressure(o, BattleCell{x, y}, 6, true); }

u32 CellValue(u32 o, u32 x, u32 y)
{
    u32 own = QueryNeighbours(o, x, y, QUERY_SAME_CAMP | QUERY_ON_MAP, nullptr, nullptr);
    u32 enemy = QueryNeighbours(o, x, y, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr, nullptr);
    // Friends beside the cell raise its value and enemies lower it, both by square root. Terrain
    // 50 with four friends gives 5000 * 20 / 10 = 10000; three enemies as well bring it down to
    // 5000. The 100 under each root keeps a digit of precision.
    u64 v = u64{GetTerrainValue(o, x, y)} * 100 * IntSqrt(100 * std::max<u32>(1, own)) / IntSqrt(100 * (enemy + 1));
    if (IsCastleTerrain(x, y) || IsFortTerrain(x, y)) {
        v = v * 4 / 3;
    }
    return static_cast<u32>(std::min<u64>(v, 0xFFFFFFFF));
}

BattleCell BestCellNear(u32 o, BattleCell target, bool avoidOwn, bool inRangeOnly)
{
    BattleCell here = CellOf(o);
    if (target.IsNone() || target == here) {
        return {};
    }
    // The result must be under more threat than the target itself, so it lies toward the enemy.
    // For a unit in fire, or one told to leave its cell, the bar is 0 and any usable cell passes.
    u32 bar = IsUnitInFire(o) || avoidOwn ? 0 : ThreatAgainstCell(o, target.x, target.y);
    u32 r = RandomBelow(5);
    BattleCell best;
    // Directions 0..3 from the target: the cell itself, north, east and south. The west
    // neighbour is never tried, as the computer has always done.
    for (u32 i = 0; i <= 8; ++i) {
        // Nine tries over four directions meet each at least twice; the random offset decides
        // which of several equal cells comes first.
        u32 d = (i + r) % 4;
        u32 x = target.x;
        u32 y = target.y;
        if (StepCell(x, y, d) == 0) {
            continue;
        }
        BattleCell c{x, y};
        bool own = c == here;
        if (GetEnterCost(o, x, y) == COST_BLOCKED || IsBurning(c) || (!own && !IsFree(c)) ||
            (inRangeOnly && !InMoveRange(c)) || (avoidOwn && own)) {
            continue;
        }
        u32 threat = std::max<u32>(1, ThreatAgainstCell(o, x, y));
        if (threat > bar) {
            bar = threat;
            best = c;
        }
    }
    return best;
}

BattleCell BestArcheryCell(u32 o, u32 t)
{
    u32 range = GetUnitRange(o);
    u32 extra = SubtractClamped(range, GetUnitRange(t));
    BattleCell target = CellOf(t);
    BattleCell best;
    u64 value = 0;
    u32 start = RandomBelow(BATTLE_CELLS);
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        BattleCell c = CellAt((start + i) % BATTLE_CELLS);
        // The unit's own cell is occupied and drops out here, so this finds a cell to move to.
        // Shooting from the present one is weighed by EvaluateTargetFromHere.
        if (!InMoveRange(c) || !IsFree(c) || IsBurning(c) || Distance(c, target) > range) {
            continue;
        }
        u64 v = CellValue(o, c.x, c.y);
        v += v * extra / 10;
        if (best.IsNone() || v > value) {
            best = c;
            value = v;
        }
    }
    return best;
}

BattleCell BestAttackCell(u32 o, u32 t)
{
    BattleCell here = CellOf(o);
    BattleCell best;
    u64 value = 0;
    if (UnitDistance(o, t) == 1) {
        best = here;
        value = GetUnitTerrainValue(o);
        if (RollChance(25)) {
            value = SubtractClamped(static_cast<u32>(value), 1);
        }
    }
    u32 formation = GetEffectiveFormation(t);
    u32 facing = GetOfficerFacing(t);
    // Facings count from 0 and step directions from 1: facing 0 looks along direction 1, with its
    // back at 3, its left at 4 and its right at 2.
    u32 behind = (facing + 2) % 4 + 1;
    u32 left = (facing + 3) % 4 + 1;
    u32 right = (facing + 1) % 4 + 1;
    for (u32 d : ShuffleStepDirections()) {
        u32 x = GetUnitColumn(t);
        u32 y = GetUnitRow(t);
        if (StepCell(x, y, d) == 0) {
            continue;
        }
        BattleCell c{x, y};
        bool own = c == here;
        // The unit's own cell is let through although it is occupied, by the unit itself.
        if (!own && (!InMoveRange(c) || !IsFree(c))) {
            continue;
        }
        if (IsBurning(c)) {
            continue;
        }
        u64 v = CellValue(o, x, y);
        // The rear is worth half as much again and a flank a fifth more. A square formation has no
        // weak side, and a yoke formation keeps only its rear exposed.
        if (formation != FORMATION_SQUARE) {
            if (d == behind) {
                v = v * 3 / 2;
            } else if ((d == left || d == right) && formation != FORMATION_YOKE) {
                v = v * 12 / 10;
            }
        }
        if (v > value) {
            best = c;
            value = v;
        }
    }
    return best;
}

BattleCell BestStepByTerrain(u32 o)
{
    // Wind 1 gives direction 1 and wind 3 direction 2. The cell on that side is still allowed, but
    // the others gain a fifth: 500 counts as 600.
    u32 downwind = (g_battleWind + 1) / 2;
    BattleCell best;
    u64 value = 0;
    for (u32 d : ShuffleStepDirections()) {
        u32 x = GetUnitColumn(o);
        u32 y = GetUnitRow(o);
        if (StepCell(x, y, d) == 0) {
            continue;
        }
        BattleCell c{x, y};
        if (!IsFree(c) || IsBurning(c)) {
            continue;
        }
        u64 v = CellValue(o, x, y);
        if (d != downwind) {
            v += v / 5;
        }
        if (best.IsNone() || v > value) {
            best = c;
            value = v;
        }
    }
    return best;
}

// ---- formations -----------------------------------------------------------------------------

u32 RateFormation(u32 o, u32 f, u32 purpose, u32 group)
{
    u32 force = GetOfficerForce(o);
    u32 attack = CalcForceFormationAttack(f, force);
    u32 defence = CalcForceFormationDefence(f, force);
    u32 bowAttack = CalcForceFormationBowAttack(f, force);
    u32 bowDefence = CalcForceFormationBowDefence(f, force);
    u32 cls = GetFormationTerrainType(f);
    u32 p = GetClassTerrainValue(cls, group);
    u32 m = GetClassEnterCost(cls, group);
    // Rattan armour makes water two points cheaper. The floor of 2 below keeps that from going
    // under the ordinary minimum.
    if (group == TERRAIN_CELL_WATER && HasRattanArmour(o)) {
        m = SubtractClamped(m, 2);
    }
    m = std::max<u32>(m, 2);
    // The formulas use different scales, so ratings compare only within one purpose. An unknown
    // purpose rates everything 0, and BestFormationFor then keeps the present formation.
    switch (purpose) {
        // Terrain enters through its entry cost: attack 10, defence 8, 12 move points and a cost
        // of 2 give 9 + 24 / 4 = 15.
        case PURPOSE_MOBILE: return (attack + defence) / 2 + GetFormationMovePoints(f) * 2 / (m + 2);
        case PURPOSE_DEFENSIVE: return ((bowDefence + defence) * 6 + bowAttack * 3) * p / 6 + 1;
        case PURPOSE_OFFENSIVE:
            // A formation is judged by its stronger arm: by bow when its bow attack is at least
            // its attack, otherwise by hand.
            return 3 * (bowAttack >= attack ? bowDefence + bowAttack : attack + defence) * p / 6 + 1;
        case PURPOSE_RANGED: return (3 * bowAttack + 3 * bowDefence) * p / 6 + 1;
        default: return 0;
    }
}

bool ChangeFormationTo(u32 o, u32 purpose)
{
    if (purpose == PURPOSE_NONE || HasNoFormation(o)) {
        return false;
    }
    u32 commander = FindFormationCommander(o);
    if (commander == NO_OFFICER) {
        return false;
    }
    // Rates by the ground under the unit and stores that group in the assessment, replacing the
    // one ChooseFormations had voted for.
    g_battleAiAssessment.terrainGroup = GroupOfKind(GetUnitTerrainKind(o));
    u32 f = BestFormationFor(o, purpose, g_battleAiAssessment.terrainGroup);
    // Already in the best formation: false leaves the turn to the next choice.
    if (f == GetEffectiveFormation(o)) {
        return false;
    }
    SetFormation(o, commander, f);
    return true;
}

bool ChangeFormationFor(u32 o, u32 purpose)
{
    u32 commander = FindFormationCommander(o);
    if (commander == NO_OFFICER) {
        return false;
    }
    const BattleAiAssessment& a = g_battleAiAssessment;
    u32 near = 0;
    u32 enemies[UNIT_LIST_SIZE];
    Enemies(o, enemies);
    for (u32 i = 0; enemies[i] != NO_OFFICER; ++i) {
        if (UnitDistance(o, enemies[i]) <= 2) {
            near += Strength(enemies[i]);
        }
    }
    // Measures the unit against the enemies within two cells. Below 60 it is too hard pressed to
    // reorder its ranks, and half of the time it stops right here.
    u32 s = Share(a.unitStrength, near);
    if (s < 60 && RollBattleChance(50)) {
        return false;
    }
    if (HasNoFormation(o)) {
        return false;
    }
    // Ranged is what remains when nothing else fits. Without a purpose the camp share decides:
    // above 80 mobile, below 40 defensive.
    u32 wanted = a.rangedFormation;
    if (purpose == PURPOSE_MOBILE || (purpose == PURPOSE_NONE && a.strengthShare > 80)) {
        wanted = a.mobileFormation;
    } else if (purpose == PURPOSE_DEFENSIVE || (purpose == PURPOSE_NONE && a.strengthShare < 40)) {
        wanted = a.defensiveFormation;
    } else if (purpose == PURPOSE_OFFENSIVE) {
        wanted = a.offensiveFormation;
    }
    if (wanted == GetEffectiveFormation(o)) {
        return false;
    }
    if (s >= 60) {
        SetFormation(o, commander, wanted);
        return true;
    }
    // A hard-pressed unit does not change formation. It falls back if a single enemy is on the
    // map, and otherwise reports that nothing was done.
    return a.enemyUnits == 1 && FallBack(o);
}
