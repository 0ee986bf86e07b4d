/*
 * Decides which tactic, if any, a computer-run unit carries out this turn, and carries it out.
 * Each group hands a fixed list of decisions to TryInOrder, which stops at the first one that
 * returns true. A decision asks whether the tactic is usable, lists targets into a local array
 * ended by NO_OFFICER, estimates the outcome with dice rolls and damage sums, then applies it.
 * TryPlot serves the tactics with one rolled target and TryAreaPlot those that hit everyone
 * around. The special tactics are tried out on the shared cell marks and move costs, which are
 * wiped afterwards, and the best tally wins.
 */
#include "war/tactic_ai.h"

#include <algorithm>
#include <iterator>

#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_commands.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_offensive.h"
#include "war/tactics_special.h"
#include "war/tactics_support.h"
#include "world/game_state.h"
#include "world/ids.h"
#include "world/officers.h"

// Filled anew by AiSpecialTactics. A tactic the unit cannot use leaves 0 here, and a call that
// stops at AnySpecialTacticAllowed leaves the previous unit's figures in place.
u32 g_specialTacticCounts[SPECIAL_TACTIC_COUNT];
u32 g_specialTacticStrengths[SPECIAL_TACTIC_COUNT];

namespace {

constexpr u32 MELEE_DIVISOR = 8;
constexpr u32 ARROW_DIVISOR = 12;
// Ceiling for the running sums in RouseAdvantage and VolleyAdvantage, applied after each addition.
constexpr u32 MAX_SUM = 65535;
constexpr u32 HEALING_SHARE = 30;  // percent of wounded above which healing is worth it
constexpr u32 TARGET_NEARBY = 5;  // no time for speeches with the main target this close
constexpr u32 HIGH_MORALE = 50;
constexpr u32 ROUSE_LEAST_ADVANTAGE = 50;
// The comparison is strict, so five burning cells are needed.
constexpr u32 MORE_THAN_FOUR_FIRES = 4;
constexpr u32 VOLLEY_LEAST_ADVANTAGE = 80;
// The cap joins the formula without a jump: 12000 / 8 is exactly 1500.
constexpr u32 CONFUSION_GAIN_CAP_FROM = 12000;  // soldiers from which confusion counts 1500
constexpr u32 CONFUSION_GAIN_CAP = 1500;
constexpr u32 AREA_PLOT_GAIN = 2000;  // what a flood or sandfall on one unit is worth
constexpr u32 AREA_PLOT_GAIN_SUITED = 1000;  // on a formation made for that ground
constexpr u32 FORMATION_TERRAIN_MOUNTAIN = 1;
constexpr u32 FORMATION_TERRAIN_WATER = 2;
constexpr u32 DIVINATION_REFUSAL = 90;  // percent of the times divination is passed over
constexpr u32 SPECIAL_TACTIC_CHANCE = 90;
constexpr u32 SERPENT_DIRECTIONS = 4;
constexpr u32 SERPENT_FALLBACK_CHANCE = 60;
constexpr u32 FIRE_WALL_FALLBACK_CHANCE = 30;
constexpr u32 METEOR_FALLBACK_CHANCE = 70;
constexpr u32 FIRE_WALL_REACH = 9;  // units counted lie closer than this
constexpr u32 METEOR_REACH = 12;
constexpr u32 AREA_TARGET_REACH = 8;  // the cells a fire wall or meteor is aimed at
constexpr u32 METEOR_RADIUS = 3;

// Lines the computer's officers say before their area tactics and volleys, as a person's do.
constexpr u32 ILLUSION_LINE = 35038;
constexpr u32 SORCERY_LINE = 35039;
constexpr u32 WATER_PLOT_LINE = 35042;
constexpr u32 SANDFALL_LINE = 40020;
constexpr u32 VOLLEY_LINE = 35047;
constexpr u32 CURSE_RADIUS = 1;
constexpr u32 FLOOD_RADIUS = 4;

u32 Healthy(u32 o) { return GetUnitHealthySoldiers(o); }

// Takes signed coordinates so that a neighbour left of column 0 arrives as -1 and is refused
// instead of wrapping to a huge column.
bool OnField(i64 x, i64 y) { return x >= 0 && y >= 0 && x < BATTLE_COLUMNS && y < BATTLE_ROWS; }

// An empty list gives 0, which AiInspire and AiEncourage read as low morale.
u32 HighestMorale(const u32* list)
{
    u32 best = 0;
    for (; *list != NO_OFFICER; ++list) {
        best = std::max(best, GetOfficerMorale(*list));
    }
    return best;
}

// The main target stands on the field within a few cells.
bool MainTargetNearby(u32 unit)
{
    u32 target = GetAiTarget();
    return target != NO_OFFICER && IsUnitOnMap(target) && UnitDistance(unit, target) <= TARGET_NEARBY;
}

bool CampUnitInFire(u32 unit) { return QueryUnitsOf(unit, QUERY_SAME_CAMP | QUERY_ON_MAP, IsUnitInFire, nullptr) > 0; }

// The target's cell can burn and is not burning yet.
bool CellCanCatch(u32 o) { return IsUnitCellFlammable(o) && !IsUnitInFire(o); }

// Brings CalcFirePlotChance into the TacticChance form by reading the fire value from the target's
// own cell.
u32 FirePlotChance(u32 unit, u32 target) { return CalcFirePlotChance(unit, target, GetUnitCellFireValue(target)); }

// All or nothing: 100 for a target with healthy soldiers and without the river god skill,
// otherwise 0. The acting unit plays no part and is there to fit TacticChance.
u32 WaterPlotChance(u32, u32 target)
{
    return GetUnitHealthySoldiers(target) > 0 && !OfficerHasEffectiveSkill(target, SKILL_RIVER_GOD) ? 100 : 0;
}

u32 SandfallChance(u32 unit, u32 target)
{
    return GetUnitHealthySoldiers(target) > 0 ? CalcSandfallChance(unit, target) : 0;
}

// A tactic on one target from the list: the likeliest victim, tried when the computer's own roll
// agrees and the tactic does more than a plain attack would.
bool TryPlot(u32 unit, u32* list, TacticChance chance, bool checkCounter, u32 (*gain)(u32 unit, u32 target),
             bool (*apply)(u32 unit, u32 target))
{
    // The order of the tests matters: NO_OFFICER must be caught before chance and gain are asked
    // about a target. ChooseTacticTarget has already rolled for this target, so at difficulty 0
    // the RollAiChance here is a further, separate draw that can still call the plot off.
    u32 t = ChooseTacticTarget(unit, list, chance, checkCounter);
    if (t == NO_OFFICER || !RollAiChance(chance(unit, t), unit, t) || IsPlainAttackBetter(unit, t, gain(unit, t))) {
        return false;
    }
    return apply(unit, t);
}

// A tactic on every target around at once, as the person's command has it without the question.
struct AreaPlot {
    bool (*check)(u32 unit);
    // Fills the array up to a closing NO_OFFICER and returns how many targets it wrote;
    // TryAreaPlot gives up on 0.
    u32 (*list)(u32 unit, u32* out);
    TacticChance chance;
    u32 suitedTerrain;  // a lone victim in a formation for this ground is worth less
    // Sets the size of the marked area shown to the player; the victims come from `list`, not from
    // these marks.
    u32 radius;
    u32 line;
    bool (*apply)(u32 unit, const u32* targets);
};

// Differs from both terrain constants above, so a formation made for mountain or water does not
// lower the worth of an illusion or a sorcery.
constexpr u32 NO_SUITED_TERRAIN = 0xFFFF;
constexpr AreaPlot ILLUSION = {CanUseIllusion, ListIllusionTargets, CalcIllusionChance, NO_SUITED_TERRAIN,
                               CURSE_RADIUS,   ILLUSION_LINE,       ApplyIllusion};
constexpr AreaPlot SORCERY = {CanUseSorcery, ListSorceryTargets, CalcSorceryChance, NO_SUITED_TERRAIN,
                              CURSE_RADIUS,  SORCERY_LINE,       ApplySorcery};
constexpr AreaPlot WATER_PLOT = {CanUseWaterPlot, ListWaterPlotTargets, WaterPlotChance, FORMATION_TERRAIN_WATER,
                                 FLOOD_RADIUS,    WATER_PLOT_LINE,      ApplyWaterPlot};
constexpr AreaPlot SANDFALL = {CanUseSandfall, ListSandfallTargets, SandfallChance, FORMATION_TERRAIN_MOUNTAIN,
                               FLOOD_RADIUS,   SANDFALL_LINE,       ApplySandfall};

// Worth it on two likely victims, or on one when a plain attack on the first target would do
// less than the tactic.
bool TryAreaPlot(u32 unit, const AreaPlot& plot)
{
    u32 targets[UNIT_LIST_SIZE];
    // Past this test the list holds at least one target, which is what makes reading targets[0]
    // below valid.
    if (!plot.check(unit) || plot.list(unit, targets) == 0) {
        return false;
    }
    u32 n = CountLikelySuccesses(unit, targets, plot.chance);
    u32 single = GetOfficerFormationTerrain(targets[0]) == plot.suitedTerrain ? AREA_PLOT_GAIN_SUITED : AREA_PLOT_GAIN;
    if (n == 0 || (n == 1 && IsPlainAttackBetter(unit, targets[0], single))) {
        return false;
    }
    // Old marks go first so that the display shows this tactic's area alone, and the marks are
    // cleared again once the tactic has run, because the special tactics count on the same flags.
    ClearAreaMarks();
    MarkTacticArea(unit, plot.radius);
    ShowAreaMarks(false);
    BattleSay(unit, plot.line, {unit});
    // The result is not consulted: once the officer has spoken, the tactic counts as carried out
    // and the group stops.
    plot.apply(unit, targets);
    ClearAreaMarks();
    return true;
}

// What a special tactic would do over the area-marked cells: the enemies it would likely burn
// less the own camp's units, their strength, and the first enemy counted.
struct AreaTally {
    // The defaults mean "nothing worth doing": Beats rejects a count of 0. The count is net of the
    // own camp's units, while the strength covers the enemies alone.
    u32 count = 0;
    u32 strength = 0;
    u32 firstEnemy = NO_OFFICER;
};

// Counts the units on marked cells that would catch fire: a cell that can burn and does not
// yet, where the plot's roll or else a plain `fallback` chance succeeds. `reach` 0 counts them
// at any distance, otherwise only closer than `reach`, and then not the acting unit itself.
AreaTally TallyMarkedArea(u32 unit, u32 reach, u32 fallback)
{
    u32 enemies[UNIT_LIST_SIZE];
    u32 nEnemies = 0;
    u32 own = 0;
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        // The caller has to mark the area beforehand; this function neither sets nor clears marks.
        if (!(g_cellFlags[i] & CELL_TACTIC_AREA)) {
            continue;
        }
        u32 x = i % BATTLE_COLUMNS;
        u32 y = i / BATTLE_COLUMNS;
        u32 o = GetUnitAt(x, y);
        // The empty cell is ruled out first, since the later tests need an officer. With `reach` 9
        // a unit 8 cells away still counts and one 9 away does not.
        if (o == NO_OFFICER || (reach > 0 && (o == unit || UnitDistance(unit, o) >= reach)) || !CellCanCatch(o)) {
            continue;
        }
        // The fallback is drawn when the plot's own roll fails, so with a fallback of 60 such a
        // unit is still counted 60 times in 100.
        if (!RollFirePlotAt(unit, o, x, y) && !RollChance(fallback)) {
            continue;
        }
        if (AreOfficersEnemies(unit, o)) {
            // Keeps the last slot free for the NO_OFFICER written after the loop.
            if (nEnemies < UNIT_LIST_SIZE - 1) {
                enemies[nEnemies++] = o;
            }
        } else if (AreOfficersAllied(unit, o)) {
            ++own;
        }
    }
    enemies[nEnemies] = NO_OFFICER;
    AreaTally t;
    // Five enemies and two own units give 3. One enemy and two own units give 0, not a wrapped
    // huge number, and Beats then drops the candidate.
    t.count = SubtractClamped(nEnemies, own);
    t.strength = SumLikelyStrength(unit, enemies, nullptr);
    // Cells are scanned row by row, so this is the enemy nearest the top of the field, or
    // NO_OFFICER when none was counted.
    t.firstEnemy = enemies[0];
    return t;
}

// The choice among tactics, directions and cells alike: a nonzero count at least the best so
// far with a strength strictly above it.
bool Beats(const AreaTally& t, const AreaTally& best)
{
    // Against a best of count 2 and strength 800, a candidate of 2 and 900 wins, while 3 and 700
    // or 1 and 5000 lose. Two candidates can therefore each fail to beat the other, and the one
    // met first stays.
    return t.count != 0 && t.count >= best.count && t.strength > best.strength;
}

// A lone victim is not worth it when it is weaker than the unit or could be attacked outright.
void RefuseLoneWeakVictim(u32 unit, AreaTally& t)
{
    // With 4000 healthy soldiers in the unit, a victim of 3000 is refused, one of 6000 in the next
    // cell is refused too, and one of 6000 three cells away is kept. The count is net, so several
    // enemies offset by own units also fall under this rule.
    if (t.count < 2 && t.firstEnemy != NO_OFFICER &&
        (Healthy(t.firstEnemy) < Healthy(unit) || UnitDistance(unit, t.firstEnemy) == 1)) {
        t = AreaTally{};
    }
}

// Leaves no cell marked and every move cost at COST_BLOCKED, so nothing of a trial path reaches
// the next trial or later code. Move costs worked out before the call are lost.
void ClearBorrowedMarks()
{
    ClearAreaMarks();
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        SetMoveCost(i, COST_BLOCKED);
    }
}

// Tries the four directions and keeps the best tally. `direction` is written when a direction
// beats the best so far, so it means something only if the returned count is not 0.
AreaTally EvaluateSerpent(u32 unit, u32* direction)
{
    AreaTally best;
    for (u32 d = 0; d < SERPENT_DIRECTIONS; ++d) {
        ClearBorrowedMarks();
        MarkSerpentPath(unit, d);
        AreaTally t = TallyMarkedArea(unit, 0, SERPENT_FALLBACK_CHANCE);
        if (Beats(t, best)) {
            best = t;
            *direction = d;
        }
    }
    ClearBorrowedMarks();
    RefuseLoneWeakVictim(unit, best);
    return best;
}

// The cells 1..8 from the unit, scanned from a random row and column with wrap-around; `mark`
// marks what aiming at a cell would burn.
AreaTally EvaluateAimedArea(u32 unit, void (*mark)(u32 unit, u32 x, u32 y), u32 reach, u32 fallback, Point* cell)
{
    AreaTally best;
    // Beats keeps the earlier of two candidates that do not beat each other, so the random start
    // decides which of several equal cells is taken instead of favouring the top left corner. The
    // modulo below still visits every cell once.
    u32 row0 = RandomBelow(BATTLE_ROWS);
    u32 column0 = RandomBelow(BATTLE_COLUMNS);
    for (u32 i = 0; i < BATTLE_ROWS; ++i) {
        u32 y = (row0 + i) % BATTLE_ROWS;
        for (u32 j = 0; j < BATTLE_COLUMNS; ++j) {
            u32 x = (column0 + j) % BATTLE_COLUMNS;
            u32 distance = CellDistance(GetUnitColumn(unit), GetUnitRow(unit), x, y);
            // Distance 0 is left out, so the unit never aims at its own cell.
            if (distance < 1 || distance > AREA_TARGET_REACH) {
                continue;
            }
            mark(unit, x, y);
            AreaTally t = TallyMarkedArea(unit, reach, fallback);
            if (Beats(t, best)) {
                best = t;
                *cell = Point{static_cast<i32>(x), static_cast<i32>(y)};
            }
        }
    }
    // Done before the result is judged, because the last cell tried has left its marks behind.
    ClearBorrowedMarks();
    RefuseLoneWeakVictim(unit, best);
    return best;
}

void MarkFireWall(u32 unit, u32 x, u32 y) { MarkLineToCell(unit, x, y); }

void MarkMeteor(u32, u32 x, u32 y)
{
    // EvaluateAimedArea does not clear between cells, so without this the areas of earlier cells
    // would add up and inflate the tally.
    ClearAreaMarks();
    MarkCellsInRing(x, y, 0, METEOR_RADIUS);
}

// Intelligence 80 against 95 gives 85 and 95 against 80 gives 115, so the figure can exceed 100; a
// far cleverer target brings it down to 0 at the lowest.
u32 LightningChance(u32 unit, u32 target)
{
    return SubtractClamped(GetOfficerIntelligence(unit) + 100, GetOfficerIntelligence(target));
}

// The count is the plain number of listed targets, with no roll and nothing taken off for own
// units; chance enters through the strength alone. RefuseLoneWeakVictim is not applied, so a lone
// weak target can still be chosen.
AreaTally EvaluateLightning(u32 unit)
{
    u32 targets[UNIT_LIST_SIZE];
    AreaTally t;
    t.count = ListLightningTargets(unit, targets);
    t.strength = SumLikelyStrength(unit, targets, LightningChance);
    t.firstEnemy = targets[0];
    return t;
}

// Asks about the city tactics without naming a unit, which spares the scan of the field when none
// of the four is there. The CanUse checks for the unit follow in AiSpecialTactics.
bool AnySpecialTacticAllowed()
{
    return HasCityTactic(TACTIC_BIT_GREAT_SERPENT) || HasCityTactic(TACTIC_BIT_FIRE_WALL) ||
           HasCityTactic(TACTIC_BIT_LIGHTNING) || HasCityTactic(TACTIC_BIT_METEOR);
}

using Decision = bool (*)(u32 unit);

// The array is taken by reference so that its length is known. Decisions after the first success
// are not called, so they neither roll nor act.
template <std::size_t N>
bool TryInOrder(u32 unit, const Decision (&decisions)[N])
{
    for (Decision d : decisions) {
        if (d(unit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ResetTacticAi()
{
    std::fill(std::begin(g_specialTacticCounts), std::end(g_specialTacticCounts), 0);
    std::fill(std::begin(g_specialTacticStrengths), std::end(g_specialTacticStrengths), 0);
}

// ---- estimates --------------------------------------------------------------------------------

bool RollAiChance(u32 percent, u32 unit, u32 target)
{
    // The battle roll depends on the pair of officers, so pass the same unit and target that the
    // tactic will use, or the forecast no longer matches its outcome.
    return GetDifficulty() == 0 ? RollChance(percent) : RollBattleChance(percent, unit, target);
}

// Uses the battle roll at every difficulty, unlike RollAiChance. An empty list gives 0.
u32 CountLikelySuccesses(u32 unit, const u32* list, TacticChance chance)
{
    u32 n = 0;
    for (; *list != NO_OFFICER; ++list) {
        n += RollBattleChance(chance != nullptr ? chance(unit, *list) : 100, unit, *list) ? 1 : 0;
    }
    return n;
}

u32 SumLikelyStrength(u32 unit, const u32* list, TacticChance chance)
{
    u32 sum = 0;
    for (; *list != NO_OFFICER; ++list) {
        if (RollBattleChance(chance != nullptr ? chance(unit, *list) : 100, unit, *list)) {
            // 5000 healthy soldiers add 501 and 7 add 1. Thanks to the added 1, a sum of 0 means
            // that no target passed its roll.
            sum += Healthy(*list) / 10 + 1;
        }
    }
    return sum;
}

// Compares the damage of arrows, when the target is in range, and then of a melee blow, when it is
// adjacent, with the tactic's `gain`. Both must be strictly greater, so a tie goes to the tactic.
bool IsPlainAttackBetter(u32 unit, u32 target, u32 gain)
{
    u32 distance = UnitDistance(unit, target);
    if (distance <= GetUnitRange(unit) && EstimateArrowDamage(unit, target) > gain) {
        return true;
    }
    if (distance != 1) {
        return false;
    }
    // The damage is estimated with the unit turned to its target. This is only a trial, so the old
    // facing must be put back before returning, whichever way the comparison goes.
    u32 facing = GetOfficerFacing(unit);
    FaceUnitToward(unit, target, false);
    bool better = CalcUnitDamage(unit, target, MELEE_DIVISOR, 0, true, false) > gain;
    SetOfficerFacing(unit, facing);
    return better;
}

bool NeedsHealing(const u32* list)
{
    u64 wounded = 0;
    u64 soldiers = 0;
    for (; *list != NO_OFFICER; ++list) {
        wounded += GetUnitWounded(*list);
        soldiers += GetOfficerSoldiers(*list);
    }
    u64 w = wounded / 10;
    u64 s = soldiers / 10;
    // 3000 wounded and 6000 soldiers give 300 * 100 / 900 = 33, which calls for healing; 2000 and
    // 6000 give 25, which does not. When both sums are below ten the share is set to 50, which
    // avoids dividing by zero and answers yes, also for an empty list.
    u64 share = w + s == 0 ? 50 : w * 100 / (w + s);
    return share > HEALING_SHARE;
}

// One success anywhere in the list is enough. With intelligence 90 a confused unit passes at 30
// percent and a unit that has finished its turn at 10; a unit that is both gets both tries.
bool AnyImmortalArtEffect(u32 unit, const u32* list)
{
    u32 intelligence = GetOfficerIntelligence(unit);
    for (; *list != NO_OFFICER; ++list) {
        if (IsUnitConfused(*list) && RollBattleChance(intelligence / 3, unit, *list)) {
            return true;
        }
        if (IsUnitDone(*list) && RollBattleChance(intelligence / 10 + 1, unit, *list)) {
            return true;
        }
    }
    return false;
}

bool IsThreatenedByFire(u32 unit)
{
    if (!IsUnitOnMap(unit)) {
        return false;
    }
    // Signed, because the loops below step one cell beyond the unit and may leave the field.
    i64 cx = GetUnitColumn(unit);
    i64 cy = GetUnitRow(unit);
    u32 fires = 0;
    for (i64 y = cy - 1; y <= cy + 1; ++y) {
        for (i64 x = cx - 1; x <= cx + 1; ++x) {
            if (!OnField(x, y) || !TestCellFlag(static_cast<u32>(x), static_cast<u32>(y), CELL_FIRE)) {
                continue;
            }
            u32 o = GetUnitAt(static_cast<u32>(x), static_cast<u32>(y));
            // One allied unit on a burning cell among the nine, the unit's own cell included,
            // settles it at once.
            if (o != NO_OFFICER && AreOfficersAllied(unit, o)) {
                return true;
            }
            // Fire under an enemy is no threat and is not counted.
            if (o == NO_OFFICER || !AreOfficersEnemies(unit, o)) {
                ++fires;
            }
        }
    }
    return fires > MORE_THAN_FOUR_FIRES;
}

// Plays the exchange in two rounds: the unit strikes every enemy at full strength, then each enemy
// strikes back with what it has left against a unit that shrinks blow by blow. If the unit deals
// 300 + 300 and takes 200 + 200, the result is 600 * 100 / 1000 = 60.
u32 RouseAdvantage(u32 unit, const u32* enemies)
{
    u32 healthy = Healthy(unit);
    u32 dealt[UNIT_LIST_SIZE] = {};
    u32 s = 0;
    u32 n = 0;
    // Stops one short of the array size, so `dealt` cannot be overrun.
    for (; enemies[n] != NO_OFFICER && n < UNIT_LIST_SIZE - 1; ++n) {
        dealt[n] = CalcDamage(unit, enemies[n], healthy, Healthy(enemies[n]), MELEE_DIVISOR, 0, true, false);
        s = std::min(MAX_SUM, s + dealt[n]);
    }
    u32 d = 0;
    u32 left = healthy;
    for (u32 i = 0; i < n; ++i) {
        u32 strike = CalcDamage(enemies[i], unit, SubtractClamped(Healthy(enemies[i]), dealt[i]), left, MELEE_DIVISOR,
                                0, true, false);
        d += strike;
        left = SubtractClamped(left, strike);
        // The unit cannot lose more soldiers than it has, so the remaining enemies need not be
        // worked out.
        if (d > healthy) {
            d = healthy;
            break;
        }
    }
    // A unit with no healthy soldiers deals nothing and has nothing to lose.
    if (s + d == 0) {
        return 0;
    }
    return static_cast<u32>(u64{s} * 100 / (u64{s} + d));
}

u32 VolleyAdvantage(u32 unit, const u32* targets)
{
    // The chance that a volley strays onto an allied unit falls with training: at 90 it is (120 -
    // 90) * 2 / 3 = 20, plus the 1 added at the roll; from 120 upwards just that 1 remains.
    u32 f = static_cast<u32>(MulDivSafe(static_cast<i32>(SubtractClamped(120, GetOfficerTraining(unit))), 2, 3));
    u32 friendly = 0;
    u32 enemy = 0;
    u32 counted = 0;
    for (; *targets != NO_OFFICER; ++targets) {
        u32 t = *targets;
        if (OfficerHasEffectiveSkill(t, SKILL_RATTAN_ARMOUR)) {
            continue;
        }
        u32 e = CalcUnitDamage(unit, t, ARROW_DIVISOR, 0, true, true);
        // Damage of 250 weighs 26, and no damage stays at 0 instead of becoming 1.
        e = e == 0 ? 0 : e / 10 + 1;
        // Applies to both sides: an enemy ruler makes the volley far more attractive, an allied
        // ruler in its way far less.
        if (IsOfficerRuler(t)) {
            e = std::min(MAX_SUM, e + 500);
        }
        if (AreOfficersAllied(unit, t)) {
            if (RollBattleChance(f + 1, unit, t)) {
                friendly = std::min(MAX_SUM, friendly + e);
            }
        } else if (RollBattleChance(100, unit, t)) {
            enemy = std::min(MAX_SUM, enemy + e);
            ++counted;
        }
    }
    // Leaving on 0 also keeps the division below from having a zero divisor. An enemy weight of 80
    // against a friendly one of 20 gives 80, just enough for AiVolley.
    if (enemy == 0 || counted < 2) {
        return 0;
    }
    return static_cast<u32>(u64{enemy} * 100 / (u64{enemy} + friendly));
}

u32 ChooseTacticTarget(u32 unit, u32* list, TacticChance chance, bool checkCounter)
{
    u32 n = 0;
    while (list[n] != NO_OFFICER) {
        ++n;
    }
    // Reorders the caller's array in place; the closing NO_OFFICER lies outside the sorted range
    // and stays last.
    std::stable_sort(list, list + n, [](u32 a, u32 b) { return Healthy(a) > Healthy(b); });
    bool fair = GetDifficulty() == 0;
    for (u32 i = 0; i < n; ++i) {
        u32 t = list[i];
        u32 c = chance(unit, t);
        // At difficulty 0 either of two rolls is enough and counter plots are ignored. Above that
        // the battle roll has to succeed and, if `checkCounter` is set, the target must not
        // counter the plot.
        bool works = fair ? RollChance(c) || RollBattleChance(c, unit, t)
                          : RollBattleChance(c, unit, t) && !(checkCounter && CounterPlotSucceeds(t));
        if (works) {
            return t;
        }
    }
    return NO_OFFICER;
}

// ---- decisions --------------------------------------------------------------------------------

bool AiFirePlot(u32 unit)
{
    if (!CanUseFirePlot(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    QueryAdjacentUnits(unit, QUERY_OTHER_CAMP, CellCanCatch, targets);
    // ApplyFirePlot is aimed at a cell, hence the wrapper that turns the chosen target into its
    // column and row.
    return TryPlot(
        unit, targets, FirePlotChance, true, [](u32, u32 t) { return CalcBurnWounds(t); },
        [](u32 u, u32 t) { return ApplyFirePlot(u, GetUnitColumn(t), GetUnitRow(t)); });
}

bool AiConfusion(u32 unit)
{
    if (!CanUseConfusion(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListConfusionTargets(unit, targets);
    return TryPlot(
        unit, targets, CalcConfusionChance, true,
        [](u32, u32 t) { return Healthy(t) >= CONFUSION_GAIN_CAP_FROM ? CONFUSION_GAIN_CAP : Healthy(t) / 8; },
        ApplyConfusion);
}

bool AiInfighting(u32 unit)
{
    if (!CanUseInfighting(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListInfightingTargets(unit, targets);
    // The gain is four fifths of the target's healthy soldiers, so against 5000 a plain attack has
    // to do more than 4000 to be preferred.
    return TryPlot(
        unit, targets, CalcInfightingChance, true, [](u32, u32 t) { return Healthy(t) * 4 / 5; }, ApplyInfighting);
}

bool AiAmbush(u32 unit)
{
    if (!CanUseAmbush(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListAmbushTargets(unit, targets);
    // Passes false for the counter check, unlike the other TryPlot tactics, so a target able to
    // counter is not skipped here.
    return TryPlot(unit, targets, CalcAmbushChance, false, CalcAmbushDamage, ApplyAmbush);
}

bool AiFallingRocks(u32 unit)
{
    if (!CanUseFallingRocks(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListFallingRocksTargets(unit, targets);
    u32 best = NO_OFFICER;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        // There is no chance to roll for, so the victim is simply the one with most healthy
        // soldiers; the first listed keeps a tie, and units without healthy soldiers are passed
        // over.
        if (Healthy(*t) > 0 && (best == NO_OFFICER || Healthy(*t) > Healthy(best))) {
            best = *t;
        }
    }
    if (best == NO_OFFICER || IsPlainAttackBetter(unit, best, CalcFallingRocksDamage(unit, best))) {
        return false;
    }
    return ApplyFallingRocks(unit, best);
}

bool AiIllusion(u32 unit) { return TryAreaPlot(unit, ILLUSION); }
bool AiSorcery(u32 unit) { return TryAreaPlot(unit, SORCERY); }
bool AiWaterPlot(u32 unit) { return TryAreaPlot(unit, WATER_PLOT); }
bool AiSandfall(u32 unit) { return TryAreaPlot(unit, SANDFALL); }

bool AiVolley(u32 unit)
{
    if (!CanUseVolley(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListVolleyTargets(unit, targets);
    u32 a = VolleyAdvantage(unit, targets);
    // The advantage serves as threshold and as chance: at 80 the volley is still held back one
    // time in five.
    if (a < VOLLEY_LEAST_ADVANTAGE || !RollChance(a)) {
        return false;
    }
    BattleSay(unit, VOLLEY_LINE, {unit});
    // The stamina is charged here, after the last refusal, so a volley that was merely considered
    // costs nothing.
    SpendUnitStamina(unit, VOLLEY_STAMINA);
    return ApplyVolley(unit, targets);
}

bool AiCalm(u32 unit)
{
    if (!CanUseCalm(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListCalmTargets(unit, targets);
    return ApplyCalm(unit, targets);
}

bool AiHealing(u32 unit)
{
    if (!CanUseHealing(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListHealingTargets(unit, targets);
    return NeedsHealing(targets) && ApplyHealing(unit, targets);
}

bool AiImmortalArt(u32 unit)
{
    if (!CanUseImmortalArt(unit)) {
        return false;
    }
    u32 camp[UNIT_LIST_SIZE];
    ListCampUnits(unit, camp);
    // Goes ahead if the camp as a whole needs healing or if at least one unit would likely be
    // freed or refreshed.
    if (!NeedsHealing(camp) && !AnyImmortalArtEffect(unit, camp)) {
        return false;
    }
    return ApplyImmortalArt(unit, camp);
}

bool AiInspire(u32 unit)
{
    if (!CanUseInspire(unit) || MainTargetNearby(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListInspireTargets(unit, targets);
    // One listed unit with morale of 50 or more is enough to hold the speech back, unless some
    // unit needs calming; passing nullptr asks ListCalmTargets for the number alone.
    if (HighestMorale(targets) >= HIGH_MORALE && ListCalmTargets(unit, nullptr) == 0) {
        return false;
    }
    return ApplyInspire(unit, targets);
}

bool AiEncourage(u32 unit)
{
    if (!CanUseEncourage(unit) || MainTargetNearby(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListEncourageTargets(unit, targets);
    if (HighestMorale(targets) >= HIGH_MORALE &&
        QueryUnitsOf(unit, QUERY_SAME_CAMP | QUERY_ON_MAP | QUERY_CONFUSED, nullptr, nullptr) == 0) {
        return false;
    }
    return ApplyEncourage(unit, targets);
}

bool AiPrayForRain(u32 unit) { return CanUsePrayForRain(unit) && CampUnitInFire(unit) && ApplyPrayForRain(unit); }

bool AiWeatherChange(u32 unit)
{
    return CanUseWeatherChange(unit) && CampUnitInFire(unit) && ApplyWeatherChange(unit, WEATHER_STORM);
}

bool AiExtinguish(u32 unit)
{
    if (!CanUseExtinguish(unit) || !(IsUnitInFire(unit) || IsThreatenedByFire(unit))) {
        return false;
    }
    return ApplyExtinguish(unit);
}

bool AiRouse(u32 unit)
{
    if (!CanUseRouse(unit)) {
        return false;
    }
    u32 enemies[UNIT_LIST_SIZE];
    if (ListRouseTargets(unit, enemies) < 2) {
        return false;
    }
    // Needs at least two enemies. The advantage is threshold and chance in one, so at 60 the unit
    // rouses 60 times in 100.
    u32 a = RouseAdvantage(unit, enemies);
    return a >= ROUSE_LEAST_ADVANTAGE && RollChance(a) && ApplyRouse(unit);
}

bool AiDivination(u32 unit)
{
    // Passed over nine times in ten even when usable, so the later tactics of the fallback group
    // get their turn.
    if (!CanUseDivination(unit) || RollChance(DIVINATION_REFUSAL)) {
        return false;
    }
    // The omen is drawn as for every unit the computer runs: none that rain would spoil.
    ApplyDivination(unit, DrawDivinationOmen(unit));
    return true;
}

bool AiSpecialTactics(u32 unit)
{
    if (!AnySpecialTacticAllowed()) {
        return false;
    }
    ResetTacticAi();
    // A tactic the unit cannot use keeps the default tally and can never win below.
    AreaTally tallies[SPECIAL_TACTIC_COUNT];
    u32 direction = 0;
    Point wallCell{};
    Point meteorCell{};
    if (CanUseGreatSerpent(unit)) {
        tallies[SPECIAL_GREAT_SERPENT] = EvaluateSerpent(unit, &direction);
    }
    if (CanUseFireWall(unit)) {
        tallies[SPECIAL_FIRE_WALL] =
            EvaluateAimedArea(unit, MarkFireWall, FIRE_WALL_REACH, FIRE_WALL_FALLBACK_CHANCE, &wallCell);
    }
    if (CanUseLightning(unit)) {
        tallies[SPECIAL_LIGHTNING] = EvaluateLightning(unit);
    }
    if (CanUseMeteor(unit)) {
        tallies[SPECIAL_METEOR] =
            EvaluateAimedArea(unit, MarkMeteor, METEOR_REACH, METEOR_FALLBACK_CHANCE, &meteorCell);
    }
    // One past the last index stands for "none chosen".
    u32 chosen = SPECIAL_TACTIC_COUNT;
    AreaTally best;
    for (u32 k = 0; k < SPECIAL_TACTIC_COUNT; ++k) {
        g_specialTacticCounts[k] = tallies[k].count;
        g_specialTacticStrengths[k] = tallies[k].strength;
        // On equal figures the tactic with the lower index stays, since Beats asks for strictly
        // more strength.
        if (Beats(tallies[k], best)) {
            best = tallies[k];
            chosen = k;
        }
    }
    // The evaluation results stay in the globals even when this last roll refuses.
    if (chosen == SPECIAL_TACTIC_COUNT || !RollChance(SPECIAL_TACTIC_CHANCE)) {
        return false;
    }
    switch (chosen) {
        case SPECIAL_GREAT_SERPENT: return ApplyGreatSerpent(unit, direction);
        case SPECIAL_FIRE_WALL:
            return ApplyFireWall(unit, static_cast<u32>(wallCell.x), static_cast<u32>(wallCell.y), false);
        case SPECIAL_LIGHTNING: return ApplyLightning(unit, false);
        // Only SPECIAL_METEOR can arrive here, as "none chosen" has already returned.
        default: return ApplyMeteor(unit, static_cast<u32>(meteorCell.x), static_cast<u32>(meteorCell.y), false);
    }
}

// ---- groups -----------------------------------------------------------------------------------

bool AiFireTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiExtinguish, AiPrayForRain, AiWeatherChange};
    return TryInOrder(unit, ORDER);
}

bool AiSupportTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiHealing, AiCalm, AiSpecialTactics, AiImmortalArt, AiEncourage, AiInspire};
    return TryInOrder(unit, ORDER);
}

bool AiAttackTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiIllusion,  AiSorcery, AiWaterPlot, AiFallingRocks, AiSandfall, AiInfighting,
                                         AiConfusion, AiAmbush,  AiFirePlot,  AiRouse,        AiVolley};
    return TryInOrder(unit, ORDER);
}

bool AiFallbackTactics(u32 unit)
{
    // Some of these were already asked in the support and attack groups. Several decisions roll
    // afresh, so one refused there may go through here.
    static constexpr Decision ORDER[] = {AiImmortalArt, AiEncourage, AiInspire, AiDivination, AiVolley, AiAmbush};
    return TryInOrder(unit, ORDER);
}
