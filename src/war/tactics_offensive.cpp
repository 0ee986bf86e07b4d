/*
 * Plays the attacking tactics of a battle, from listing targets through the chance roll to damage,
 * defeat and experience. Each CanUse function calls its list function with a null output just for
 * the count; each Command function lists again, lets the player pick or confirm, then hands over
 * to the Apply function. Apply returns true once the tactic was carried out, even if its roll
 * failed; those on a single target or cell return false when given none. Unit lists end with
 * NO_OFFICER, which the loops rely on. Range queries pass their arguments to the filters through
 * shared globals, set just before the query.
 */
#include "war/tactics_offensive.h"

#include <algorithm>

#include "platform/gbk.h"
#include "war/battle_combat.h"
#include "war/battle_commands.h"
#include "war/battle_defeat.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/officers.h"

// Indexed by terrain kind; a higher value burns better and 255 equals NO_FIRE. A kind added to
// TERRAIN_CELL_KINDS without an entry here would be filled with 0, which is below NO_FIRE and so
// counts as flammable.
const u8 g_terrainFireValues[TERRAIN_CELL_KINDS] = {255, 13, 12, 16, 10, 255, 255, 6, 6};

namespace {

constexpr u32 INFIGHTING_DIVISOR = 8;
constexpr u32 INFIGHTING_ROUNDS = 2;
constexpr u32 INFIGHTING_MORALE_LOSS = 10;
// The bonuses are percentage points added to a chance. Where a chance goes through
// IsImmuneUnlessBonus, a bonus above 0 also cancels the target's immunity.
constexpr u32 NO_FORMATION_BONUS = 30;
constexpr u32 FIRE_BONUS = 30;
constexpr u32 RATTAN_FIRE_BONUS = 30;
constexpr u32 FORMATION_TERRAIN_MOUNTAIN = 1;
constexpr u32 FORMATION_TERRAIN_WATER = 2;
constexpr u32 WATER_SOUND = 19;
constexpr u32 WATER_REDRAW_HALF = 5;  // the 11 x 11 cells around the plotter

// Each cost is used twice, by HasStamina in the availability check and by SpendUnitStamina when
// the tactic is applied, so both follow a change made here.
constexpr u32 AMBUSH_STAMINA = 30;
constexpr u32 CURSE_STAMINA = 60;
constexpr u32 WATER_PLOT_STAMINA = 50;
constexpr u32 SANDFALL_STAMINA = 50;
constexpr u32 FALLING_ROCKS_STAMINA = 30;

// Messages.
constexpr u32 FIRE_PLOT_PROMPT = 21081;
constexpr u32 FIRE_LIT_LINE = 21125;
constexpr u32 FIRE_FAILED_LINE = 21126;
constexpr u32 RATTAN_BURNS_LINE = 35051;
constexpr u32 CONFUSION_PROMPT = 21082;
constexpr u32 CONFUSION_DONE_LINE = 21127;
constexpr u32 CONFUSION_FAILED_LINE = 21129;
constexpr u32 INFIGHTING_PROMPT = 21080;
constexpr u32 INFIGHTING_DONE_LINE = 21130;
constexpr u32 INFIGHTING_FAILED_LINE = 21131;
constexpr u32 AMBUSH_PROMPT = 40015;
constexpr u32 AMBUSH_LINE = 40016;
constexpr u32 AMBUSHED_LINE = 40017;
constexpr u32 AMBUSH_SEEN_LINE = 40018;
constexpr u32 AMBUSH_CONFUSED_NOTICE = 21083;
constexpr u32 ILLUSION_QUESTION = 21065;
constexpr u32 SORCERY_QUESTION = 21099;
constexpr u32 ILLUSION_LINE = 35038;
constexpr u32 SORCERY_LINE = 35039;
constexpr u32 WATER_PLOT_QUESTION = 21100;
constexpr u32 WATER_PLOT_LINE = 35042;
constexpr u32 WATER_GOD_LINE = 35055;
constexpr u32 SANDFALL_QUESTION = 40019;
constexpr u32 SANDFALL_LINE = 40020;
constexpr u32 FALLING_ROCKS_PROMPT = 40021;
constexpr u32 FALLING_ROCKS_LINE = 40022;
constexpr u32 VOLLEY_QUESTION = 21076;
constexpr u32 VOLLEY_LINE = 35047;
constexpr u32 VOLLEY_MISSED_NOTICE = 21052;

void GainExperience(u32 officer, u32 n) { AddOfficerExperience(officer, n); }

void ShowFailed() { BattleNotice(BATTLE_OWN_TEXT, {}, "失败了。"_gbk); }

// Shows every listed unit's soldier count.
void ShowCounts(const u32* list)
{
    for (; *list != NO_OFFICER; ++list) {
        BattleEffectAt(EFFECT_HIT, *list);
    }
}

void PlayAt(u32 effect, const u32* list)
{
    for (; *list != NO_OFFICER; ++list) {
        BattleEffectAt(effect, *list);
    }
}

// Defeats by the actor every listed unit left without healthy soldiers.
void DefeatWiped(const u32* list, u32 actor)
{
    for (; *list != NO_OFFICER; ++list) {
        DefeatIfWiped(*list, actor);
    }
}

// 100 experience per unit hit and 50 more when any was; "失败了。" when none was.
void RewardHits(u32 actor, u32 hits)
{
    if (hits == 0) {
        ShowFailed();
        return;
    }
    // Three hits give 100 * 3 + 50 = 350.
    GainExperience(actor, 100 * hits + 50);
}

// Immunity to mark k counts only when the named bonus is 0.
bool IsImmuneUnlessBonus(u32 bonus, u32 target, u32 mark) { return bonus == 0 && IsUnitImmuneToTactic(target, mark); }

// The end of a strike on several units: counts shown, the wiped-out beaten, the reward, the cost.
void EndStrike(u32 plotter, const u32* hit, u32 hits, u32 stamina)
{
    // The counts come first, while the wiped-out units have not yet been handed to DefeatIfWiped.
    // `hit` must be terminated and `hits` must be its length: with no hits both loops do nothing,
    // RewardHits shows the failure, and the stamina is still spent.
    ShowCounts(hit);
    DefeatWiped(hit, plotter);
    BattleStatusBar();
    RewardHits(plotter, hits);
    SpendUnitStamina(plotter, stamina);
}

u32 FormationBonus(u32 target) { return HasNoFormation(target) ? NO_FORMATION_BONUS : 0; }

bool IsMountainFormation(u32 target) { return GetOfficerFormationTerrain(target) == FORMATION_TERRAIN_MOUNTAIN; }

u32 HalveOnMountain(u32 target, u32 damage) { return IsMountainFormation(target) ? damage / 2 : damage; }

// The placed units of the other camp within `range` of the plotter on terrain `kind`.
// The filters see the query's range and terrain kind here, beside g_filterOrigin.
u32 g_filterRange = 0;
u32 g_filterTerrain = 0;

u32 ListEnemiesOnTerrain(u32 plotter, u32 range, u32 kind, u32* out)
{
    // The filter below captures nothing, so the query's arguments reach it through these globals.
    // All three must be set before QueryUnitsOf runs, and a filter must not start another query
    // that overwrites them.
    g_filterOrigin = plotter;
    g_filterRange = range;
    g_filterTerrain = kind;
    return QueryUnitsOf(
        plotter, QUERY_OTHER_CAMP | QUERY_ON_MAP,
        [](u32 o) {
            return o != g_filterOrigin && UnitDistance(o, g_filterOrigin) <= g_filterRange &&
                   IsUnitOnTerrain(o, g_filterTerrain);
        },
        out);
}

// A null filter sets no condition beyond adjacency, the other camp and being on the map. The
// filters passed in look only at the unit they are given.
u32 ListAdjacentEnemies(u32 plotter, UnitFilter filter, u32* out)
{
    g_filterOrigin = plotter;
    return QueryAdjacentUnits(plotter, QUERY_OTHER_CAMP | QUERY_ON_MAP, filter, out);
}

}  // namespace

// ---- fire -----------------------------------------------------------------------------------

u32 GetCellFireValue(u32 column, u32 row)
{
    // The grid test must come before the terrain lookup: a cell off the grid has no kind to index
    // the table with, and NO_FIRE makes the callers treat it as one that cannot burn.
    return IsOnGrid(column, row) ? g_terrainFireValues[GetTerrainKind(column, row)] : NO_FIRE;
}

bool IsCellFlammable(u32 column, u32 row) { return GetCellFireValue(column, row) < NO_FIRE; }

u32 GetUnitCellFireValue(u32 officer)
{
    return IsUnitOnMap(officer) ? GetCellFireValue(GetUnitColumn(officer), GetUnitRow(officer)) : NO_FIRE;
}

bool IsUnitCellFlammable(u32 officer) { return GetUnitCellFireValue(officer) < NO_FIRE; }

bool IsFirePlotTarget(u32 plotter, u32 column, u32 row)
{
    if (!IsOnGrid(column, row) || !IsCellFlammable(column, row)) {
        return false;
    }
    u32 o = GetUnitAt(column, row);
    // Allies are refused here, but a cell that is merely empty is accepted, so a fire plot can be
    // used with no enemy in reach.
    return o == NO_OFFICER || !AreOfficersAllied(o, plotter);
}

u32 ListFirePlotCells(u32 plotter, Point* out)
{
    if (!IsUnitOnMap(plotter)) {
        return 0;
    }
    u32 n = 0;
    for (u32 d = 1; d <= FIRE_PLOT_CELLS; ++d) {
        // Read afresh for each d, because StepCell moves x and y to the cell numbered d, and the
        // next step must start from the plotter again. A result of 0 means there is no such cell.
        u32 x = GetUnitColumn(plotter);
        u32 y = GetUnitRow(plotter);
        if (StepCell(x, y, d) != 0 && IsFirePlotTarget(plotter, x, y)) {
            if (out != nullptr) {
                out[n] = Point{static_cast<i32>(x), static_cast<i32>(y)};
            }
            ++n;
        }
    }
    return n;
}

u32 CalcFirePlotChance(u32 plotter, u32 target, u32 fireValue)
{
    // Must come first: the formula below would take 255 for an extremely flammable cell and raise
    // the chance instead of ruling it out.
    if (fireValue >= NO_FIRE) {
        return 0;
    }
    u32 bonus = (HasRattanArmour(target) ? RATTAN_FIRE_BONUS : 0) + FormationBonus(target);
    i64 mine = MulDivSafe(static_cast<i32>(GetOfficerTraining(plotter) + 2 * GetOfficerIntelligence(plotter)), 2, 3);
    // The target's side goes negative on a cell that burns well: that raises the chance.
    i64 theirs =
        (i64{GetOfficerTraining(target)} + 2 * i64{GetOfficerIntelligence(target)} + 204 - 15 * i64{fireValue}) / 3;
    // With training and intelligence 80 for the plotter and 60 for the target, on a cell of value
    // 10, mine is 240 * 2 / 3 = 160 and theirs is (180 + 204 - 150) / 3 = 78, an edge of 82.
    // Raising the fire value by 10 lowers theirs by 50. The bonus is added even when the edge is
    // 0, so a target without a formation still gives 30 before the cap.
    i64 edge = theirs >= mine ? 0 : mine - theirs;
    return CapChance(static_cast<u32>(std::min<i64>(edge + bonus, MAX_CHANCE)));
}

bool RollFirePlotAt(u32 plotter, u32 target, u32 column, u32 row)
{
    return RollBattleChance(CalcFirePlotChance(plotter, target, GetCellFireValue(column, row)), plotter, target);
}

void TrySetFire(u32 plotter, u32 column, u32 row, bool roll)
{
    // The flammability test holds whatever `roll` says, so no caller can light water or another
    // cell marked NO_FIRE through here.
    if (!IsCellFlammable(column, row)) {
        return;
    }
    u32 o = GetUnitAt(column, row);
    if (roll && o != NO_OFFICER) {
        if (!RollFirePlotAt(plotter, o, column, row)) {
            return;
        }
        // Set only after a won roll against a unit; an empty cell, or one lit with `roll` off,
        // burns without this mark.
        SetCellFlag(column, row, CELL_SCRATCH, true);
    }
    SetCellFlag(column, row, CELL_FIRE, true);
    BattleDrawCell(column, row);
}

void TrySetFireInArea(u32 plotter, u32 column, u32 row, bool roll)
{
    if (TestCellFlag(column, row, CELL_TACTIC_AREA)) {
        TrySetFire(plotter, column, row, roll);
    }
}

bool ApplyFirePlot(u32 plotter, u32 column, u32 row)
{
    // A cancelled pick comes as NO_CELL: nothing of the grid may be read for it.
    if (column == NO_CELL || !IsOnGrid(column, row)) {
        return false;
    }
    BattleEffectAtCell(EFFECT_FIRE_CAST, plotter, column, row);
    u32 unit = GetUnitAt(column, row);
    // The counter is tested only when a unit holds the cell, and before the fire is tried, so a
    // countered plot never lights the target's cell.
    if (unit != NO_OFFICER && CounterPlotSucceeds(unit)) {
        ShowCounterPlot(unit, plotter);
        // The plot comes back on the plotter only if the ground under it can burn. Otherwise the
        // counter just stops the plot. The defeat is credited to the unit that countered.
        if (IsUnitCellFlammable(plotter)) {
            SetCellFlag(GetUnitColumn(plotter), GetUnitRow(plotter), CELL_FIRE, true);
            BattleDrawUnit(plotter);
            BurnUnit(plotter);
            TryLearnTactic(plotter, TACTIC_MARK_FIRE_PLOT);
            DefeatIfWiped(plotter, unit);
        }
        return true;
    }
    TrySetFire(plotter, column, row, true);
    // TrySetFire returns nothing, so the outcome is read from the cell's flag.
    if (!TestCellFlag(column, row, CELL_FIRE)) {
        BattleSay(plotter, FIRE_FAILED_LINE, {plotter});
        GainExperience(plotter, 25);
        return true;
    }
    BattleSay(plotter, FIRE_LIT_LINE, {plotter});
    // An empty cell lit earns the same 25 as a failed plot; only burning a unit earns 100.
    if (unit == NO_OFFICER) {
        GainExperience(plotter, 25);
        return true;
    }
    // The burn comes before DefeatIfWiped, which has to see the soldiers left after it.
    BurnUnit(unit);
    if (HasRattanArmour(unit)) {
        BattleSay(unit, RATTAN_BURNS_LINE, {unit});
    }
    GainExperience(plotter, 100);
    TryLearnTactic(unit, TACTIC_MARK_FIRE_PLOT);
    DefeatIfWiped(unit, plotter);
    return true;
}

bool CanUseFirePlot(u32 officer)
{
    // Weather values of 2 and above rule the plot out. This is tested here and not in
    // CommandFirePlot or ApplyFirePlot, so callers must check first.
    return OfficerHasEffectiveSkill(officer, SKILL_FIRE_ATTACK) && g_battleWeather < 2 &&
           ListFirePlotCells(officer, nullptr) > 0;
}

bool CommandFirePlot(u32 officer)
{
    Point cells[FIRE_PLOT_CELLS];
    u32 n = ListFirePlotCells(officer, cells);
    if (n == 0) {
        ShowCannotExecute();
        return false;
    }
    // Marks left from an earlier range display are cleared first, so that the flag is set on the
    // candidate cells alone.
    ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
    for (u32 i = 0; i < n; ++i) {
        SetCellFlag(static_cast<u32>(cells[i].x), static_cast<u32>(cells[i].y), CELL_ATTACK_RANGE, true);
        BattleDrawCell(static_cast<u32>(cells[i].x), static_cast<u32>(cells[i].y));
    }
    u32 x = NO_CELL;
    u32 y = NO_CELL;
    for (;;) {
        if (!BattlePickCell(officer, FIRE_PLOT_PROMPT, nullptr, &x, &y)) {
            // A cancelled pick may leave anything in x and y, so both are reset to NO_CELL, which
            // ApplyFirePlot answers with false.
            x = NO_CELL;
            y = NO_CELL;
            break;
        }
        // The pick is repeated until the cell passes the same target test that built the list, or
        // the player cancels. The grid test stands first so that the distance and target are not
        // worked out for a cell outside.
        if (IsOnGrid(x, y) && CellDistance(x, y, GetUnitColumn(officer), GetUnitRow(officer)) <= 2 &&
            IsFirePlotTarget(officer, x, y)) {
            break;
        }
    }
    // The flags go before the redraw; otherwise the cells would be drawn with their range marks
    // still on. `cells` keeps the list, so only those cells need drawing.
    ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
    for (u32 i = 0; i < n; ++i) {
        BattleDrawCell(static_cast<u32>(cells[i].x), static_cast<u32>(cells[i].y));
    }
    return ApplyFirePlot(officer, x, y);
}

// ---- confusion ------------------------------------------------------------------------------

u32 ListConfusionTargets(u32 plotter, u32* out)
{
    return ListAdjacentEnemies(
        plotter, [](u32 o) { return !IsUnitConfused(o); }, out);
}

u32 CalcConfusionChance(u32 plotter, u32 target)
{
    u32 bonus = IsUnitInFire(target) ? FIRE_BONUS : 0;
    if (IsImmuneUnlessBonus(bonus, target, TACTIC_MARK_CONFUSION)) {
        return 0;
    }
    u32 edge = SubtractClamped(
        2 * GetOfficerIntelligence(plotter) + 50,
        (GetOfficerMorale(target) + GetOfficerTraining(target)) / 5 + 2 * GetOfficerIntelligence(target));
    // A plotter with intelligence 80 has 210; a target with morale 80, training 70 and
    // intelligence 60 has 150 / 5 + 120 = 150. The edge is 60 and the chance 61, or 91 if the
    // target stands in fire, before HalveByComposure. The 1 leaves a small chance when the edge is
    // 0.
    return HalveByComposure(target, bonus + edge + 1);
}

bool ApplyConfusion(u32 plotter, u32 target)
{
    if (target == NO_OFFICER) {
        return false;
    }
    BattleEffectAt(EFFECT_PLOT_CAST, plotter);
    // A successful counter gives the plotter everything meant for the target: confusion, the
    // morale shock and the try at learning. No chance is rolled and no experience is given.
    if (CounterPlotSucceeds(target)) {
        ShowCounterPlot(target, plotter);
        ConfuseUnit(plotter);
        ShakeMorale(plotter);
        TryLearnTactic(plotter, TACTIC_MARK_CONFUSION);
        return true;
    }
    if (RollBattleChance(CalcConfusionChance(plotter, target), plotter, target)) {
        BattleSay(plotter, CONFUSION_DONE_LINE, {plotter, target});
        ConfuseUnit(target);
        ShakeMorale(target);
        GainExperience(plotter, 150);
    } else {
        BattleSay(plotter, CONFUSION_FAILED_LINE, {plotter, target});
        GainExperience(plotter, 25);
    }
    // Reached after success and failure alike, so a target can learn from either. The mark is the
    // one CalcConfusionChance tests for immunity.
    TryLearnTactic(target, TACTIC_MARK_CONFUSION);
    return true;
}

bool CanUseConfusion(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_CONFUSION) && ListConfusionTargets(officer, nullptr) > 0;
}

namespace {

// The shape of the commands on one adjacent target: silently nothing without one (when
// `silent`), else the targets marked while the person picks one.
template <typename Apply>
bool PickAndApply(u32 officer, u32 (*list)(u32, u32*), u32 prompt, bool silent, Apply apply)
{
    // `list` has to write at most UNIT_LIST_SIZE entries including its terminator.
    u32 targets[UNIT_LIST_SIZE];
    if (list(officer, targets) == 0) {
        if (!silent) {
            ShowCannotExecute();
        }
        return false;
    }
    MarkUnitsOnMap(officer, targets);
    // The choice is not checked here: each Apply function used with this template returns false
    // for NO_OFFICER. The marks are taken off before `apply` runs, since it may remove units from
    // the list.
    u32 target = PickUnitFromList(officer, targets, prompt);
    UnmarkUnitsOnMap(officer, targets);
    return apply(officer, target);
}

}  // namespace

bool CommandConfusion(u32 officer)
{
    return PickAndApply(officer, ListConfusionTargets, CONFUSION_PROMPT, true, ApplyConfusion);
}

// ---- infighting -----------------------------------------------------------------------------

u32 ListAdjacentAllies(u32 officer, u32* out)
{
    return QueryAdjacentUnits(officer, QUERY_SAME_CAMP | QUERY_ON_MAP, nullptr, out);
}

u32 ListInfightingTargets(u32 plotter, u32* out)
{
    // Only an enemy with a comrade next to it qualifies, as StartInfighting needs a pair. The
    // filter runs a second adjacency query, but ListAdjacentAllies writes none of the filter
    // globals.
    return ListAdjacentEnemies(
        plotter, [](u32 o) { return ListAdjacentAllies(o, nullptr) > 0; }, out);
}

u32 CalcInfightingChance(u32 plotter, u32 target)
{
    u32 bonus = FormationBonus(target);
    if (IsImmuneUnlessBonus(bonus, target, TACTIC_MARK_INFIGHTING)) {
        return 0;
    }
    u32 edge = SubtractClamped((2 * GetOfficerIntelligence(plotter) + GetOfficerTraining(plotter) + 30) / 3,
                               (GetOfficerTraining(target) + 2 * GetOfficerIntelligence(target)) / 4);
    // With 80 in training and intelligence against 60 in both, (160 + 80 + 30) / 3 = 90 and (60 +
    // 120) / 4 = 45. The edge is 45, giving 46, or 76 against a unit without a formation, before
    // HalveByComposure.
    return HalveByComposure(target, bonus + edge + 1);
}

void StartInfighting(u32 unit, u32 credit)
{
    u32 allies[UNIT_LIST_SIZE];
    u32 n = ListAdjacentAllies(unit, allies);
    if (n == 0) {
        return;
    }
    // Only one ally is drawn, even when several are adjacent. The test for 0 above also keeps
    // RandomBelow from being called with an empty range.
    u32 ally = allies[RandomBelow(n)];
    FaceUnitToward(unit, ally, true);
    for (u32 round = 0; round < INFIGHTING_ROUNDS; ++round) {
        BattleEffectBetween(EFFECT_MELEE, unit, ally);
        AttackUnit(unit, ally, INFIGHTING_DIVISOR, 0, true, false);
        AttackUnit(ally, unit, INFIGHTING_DIVISOR, 0, true, false);
        // Stops after the exchange in which either side ran out of healthy soldiers, so that no
        // further round is fought with an empty unit. The morale loss and the defeats below still
        // follow.
        if (GetUnitHealthySoldiers(unit) == 0 || GetUnitHealthySoldiers(ally) == 0) {
            break;
        }
        BattleStatusBar();
        BattleWaitFrames(3);
    }
    BattleEffectAt(EFFECT_HIT, unit);
    BattleEffectAt(EFFECT_HIT, ally);
    BattleStatusBar();
    SubOfficerMorale(unit, INFIGHTING_MORALE_LOSS);
    SubOfficerMorale(ally, INFIGHTING_MORALE_LOSS);
    // Allies cannot beat each other: whoever set them fighting takes the one that fell.
    DefeatIfWiped(unit, credit);
    DefeatIfWiped(ally, credit);
}

bool ApplyInfighting(u32 plotter, u32 target)
{
    if (target == NO_OFFICER) {
        return false;
    }
    BattleEffectAt(EFFECT_PLOT_CAST, plotter);
    // The counter needs an ally beside the plotter, or there would be nobody to fight it. Without
    // one, control falls through to the ordinary roll, even if the counter itself succeeded.
    if (CounterPlotSucceeds(target) && ListAdjacentAllies(plotter, nullptr) > 0) {
        ShowCounterPlot(target, plotter);
        StartInfighting(plotter, target);
        TryLearnTactic(plotter, TACTIC_MARK_INFIGHTING);
        return true;
    }
    if (RollBattleChance(CalcInfightingChance(plotter, target), plotter, target)) {
        StartInfighting(target, plotter);
        BattleSay(plotter, INFIGHTING_DONE_LINE, {plotter, target});
        GainExperience(plotter, 200);
    } else {
        BattleSay(plotter, INFIGHTING_FAILED_LINE, {plotter, target});
        GainExperience(plotter, 50);
    }
    TryLearnTactic(target, TACTIC_MARK_INFIGHTING);
    return true;
}

bool CanUseInfighting(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_DISCORD) && ListInfightingTargets(officer, nullptr) > 0;
}

bool CommandInfighting(u32 officer)
{
    return PickAndApply(officer, ListInfightingTargets, INFIGHTING_PROMPT, false, ApplyInfighting);
}

// ---- falling rocks --------------------------------------------------------------------------

u32 ListFallingRocksTargets(u32 plotter, u32* out) { return ListAdjacentEnemies(plotter, nullptr, out); }

u32 CalcFallingRocksDamage(u32 plotter, u32 target)
{
    i32 percent = static_cast<i32>(GetCityDefence(g_targetCity) / 100 + 5);
    // At city defence 500 the percentage is 5 + 5 = 10. A plotter with 3000 healthy soldiers then
    // does 300, and a target with 1500 adds 1500 / 15 = 100, for 400 in all. The divisions drop
    // remainders, so defence counts in steps of 100.
    return static_cast<u32>(PercentOf(static_cast<i32>(GetUnitHealthySoldiers(plotter)), percent)) +
           GetUnitHealthySoldiers(target) / 15;
}

bool ApplyFallingRocks(u32 plotter, u32 target)
{
    if (target == NO_OFFICER) {
        return false;
    }
    BattleSay(plotter, FALLING_ROCKS_LINE, {plotter});
    BattleEffectAt(EFFECT_ROCKFALL, target);
    // There is no chance roll and no counter: once a target is given, the rocks hit. The damage is
    // worked out from the target's soldiers before they are reduced.
    DealDamage(plotter, target, CalcFallingRocksDamage(plotter, target), false);
    BattleEffectAt(EFFECT_HIT, target);
    BattleStatusBar();
    DefeatIfWiped(target, plotter);
    GainExperience(plotter, 200);
    SpendUnitStamina(plotter, FALLING_ROCKS_STAMINA);
    return true;
}

bool CanUseFallingRocks(u32 officer)
{
    // The plotter must stand on a castle or a fort; the targets may stand on any terrain, as the
    // list asks only that they be adjacent.
    return OfficerHasEffectiveSkill(officer, SKILL_FALLING_ROCKS) && HasStamina(officer, FALLING_ROCKS_STAMINA) &&
           (IsUnitOnCastle(officer) || IsUnitOnFort(officer)) && ListFallingRocksTargets(officer, nullptr) > 0;
}

bool CommandFallingRocks(u32 officer)
{
    return PickAndApply(officer, ListFallingRocksTargets, FALLING_ROCKS_PROMPT, true, ApplyFallingRocks);
}

// ---- ambush ---------------------------------------------------------------------------------

u32 ListAmbushTargets(u32 plotter, u32* out) { return ListEnemiesOnTerrain(plotter, 4, TERRAIN_CELL_HILL_A, out); }

u32 CalcAmbushChance(u32 plotter, u32 target)
{
    u32 bonus = FormationBonus(target) + (IsUnitInFire(target) ? FIRE_BONUS : 0);
    if (IsImmuneUnlessBonus(bonus, target, TACTIC_MARK_AMBUSH)) {
        return 0;
    }
    u32 edge = SubtractClamped(GetOfficerIntelligence(plotter) + 10, GetOfficerIntelligence(target));
    u32 chance =
        static_cast<u32>(MulDivSafe(static_cast<i32>(edge), static_cast<i32>(GetOfficerTraining(plotter) + 100), 72));
    // Intelligence 70 against 60 gives an edge of 70 + 10 - 60 = 20. With training 80 that becomes
    // 20 * 180 / 72 = 50, so the chance is 51. Fire and a missing formation add 30 each, and
    // either one is enough to cancel immunity.
    return HalveByComposure(target, chance + 1 + bonus);
}

u32 CalcAmbushDamage(u32 plotter, u32 target)
{
    // 2500 healthy soldiers give 20 * 50 = 1000, so the damage lies between 1001 and 1500, or 500
    // and 750 against a mountain formation. The square root means four times the soldiers only
    // double the fixed part.
    return HalveOnMountain(target, RandomBelow(500) + 20 * IntSqrt(GetUnitHealthySoldiers(plotter)) + 1);
}

bool ApplyAmbush(u32 plotter, u32 target)
{
    if (target == NO_OFFICER) {
        return false;
    }
    BattleSay(plotter, AMBUSH_LINE, {plotter});
    BattleEffectAt(EFFECT_AMBUSH, target);
    if (RollBattleChance(CalcAmbushChance(plotter, target), plotter, target)) {
        BattleSay(target, AMBUSHED_LINE, {target});
        DealDamage(plotter, target, CalcAmbushDamage(plotter, target), false);
        BattleEffectAt(EFFECT_HIT, target);
        BattleStatusBar();
        // The defeat is settled first, so that a beaten unit is not confused afterwards. A target
        // already confused takes the damage but no second morale shock.
        if (!DefeatIfWiped(target, plotter) && !IsUnitConfused(target)) {
            ConfuseUnit(target);
            ShakeMorale(target);
            BattleNotice(AMBUSH_CONFUSED_NOTICE, {target});
        }
        GainExperience(plotter, 150);
    } else {
        BattleSay(target, AMBUSH_SEEN_LINE, {target});
        GainExperience(plotter, 50);
    }
    // Spent after a seen ambush as well as a successful one.
    SpendUnitStamina(plotter, AMBUSH_STAMINA);
    TryLearnTactic(target, TACTIC_MARK_AMBUSH);
    return true;
}

bool CanUseAmbush(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_AMBUSH) && HasStamina(officer, AMBUSH_STAMINA) &&
           ListAmbushTargets(officer, nullptr) > 0;
}

bool CommandAmbush(u32 officer) { return PickAndApply(officer, ListAmbushTargets, AMBUSH_PROMPT, true, ApplyAmbush); }

// ---- illusion and sorcery -------------------------------------------------------------------

namespace {

u32 ListCurseTargets(u32 plotter, u32* out) { return ListAdjacentEnemies(plotter, nullptr, out); }

// What sets the two curses apart. The targets, stamina cost, damage and reward are shared by the
// functions that take a Curse, so a change to one of those affects both.
struct Curse {
    u32 skill;
    u32 question;
    u32 line;
    BattleEffect cast;
    u32 (*chance)(u32 plotter, u32 target);
};
constexpr Curse ILLUSION = {SKILL_ILLUSION, ILLUSION_QUESTION, ILLUSION_LINE, EFFECT_ILLUSION_CAST, CalcIllusionChance};
constexpr Curse SORCERY = {SKILL_SORCERY, SORCERY_QUESTION, SORCERY_LINE, EFFECT_SORCERY_CAST, CalcSorceryChance};

bool ApplyCurse(const Curse& curse, u32 plotter, const u32* targets)
{
    BattleDimPalette(true);
    BattleEffectAt(curse.cast, plotter);
    BattlePause(5);
    PlayAt(EFFECT_CURSE, targets);
    // Same size as the caller's list: at most every target is hit, and the terminator then takes
    // the place it had in `targets`.
    u32 hit[UNIT_LIST_SIZE];
    u32 hits = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        if (RollBattleChance(curse.chance(plotter, *t), plotter, *t)) {
            // Each unit struck loses 2000 to 2999 soldiers, whatever the plotter's strength. Units
            // that resisted are left out of `hit`, so they earn nothing and are not tested for
            // defeat.
            KillUnitSoldiers(*t, RandomBelow(1000) + 2000);
            hit[hits++] = *t;
        }
    }
    hit[hits] = NO_OFFICER;
    EndStrike(plotter, hit, hits, CURSE_STAMINA);
    BattleDimPalette(false);
    return true;
}

bool CanCurse(const Curse& curse, u32 officer)
{
    return OfficerHasEffectiveSkill(officer, curse.skill) && HasStamina(officer, CURSE_STAMINA) &&
           ListCurseTargets(officer, nullptr) > 0;
}

// Asks over the area `radius` around the plotter; the answer.
template <typename Apply>
bool AskOverArea(u32 officer, u32 radius, u32 question, u32 line, Apply apply)
{
    // Old marks are cleared first so that only this tactic's area shows. The marks serve the
    // question alone: `apply` works on the targets listed beforehand, so `radius` must agree with
    // the range of that query.
    ClearAreaMarks();
    MarkTacticArea(officer, radius);
    bool yes = BattleAsk(question, {officer});
    ShowAreaMarks(false);
    if (yes) {
        BattleSay(officer, line, {officer});
        apply();
    }
    ClearAreaMarks();
    // This is the player's answer, not the outcome: a confirmed tactic that hit nobody still
    // returns true.
    return yes;
}

bool CommandCurse(const Curse& curse, u32 officer)
{
    u32 targets[UNIT_LIST_SIZE];
    if (ListCurseTargets(officer, targets) == 0) {
        ShowCannotExecute();
        return false;
    }
    // Radius 1 matches the adjacent units that ListCurseTargets returns. The lambda holds
    // references to locals, which is sound because AskOverArea calls it before returning.
    return AskOverArea(officer, 1, curse.question, curse.line, [&] { ApplyCurse(curse, officer, targets); });
}

}  // namespace

u32 ListIllusionTargets(u32 plotter, u32* out) { return ListCurseTargets(plotter, out); }
u32 ListSorceryTargets(u32 plotter, u32* out) { return ListCurseTargets(plotter, out); }

// The plotter's abilities play no part. Intelligence 90 gives 100 - 30 = 70.
u32 CalcSorceryChance(u32, u32 target)
{
    return IsUnitImmuneToTactic(target, TACTIC_MARK_SORCERY) ? 0 : 100 - GetOfficerIntelligence(target) / 3;
}

u32 CalcIllusionChance(u32 plotter, u32 target)
{
    if (IsUnitImmuneToTactic(target, TACTIC_MARK_ILLUSION)) {
        return 0;
    }
    // Starts from the sorcery chance, so a target immune to sorcery has 0 here too, or 30 when it
    // stands in fire. Unlike in CalcConfusionChance, fire does not cancel immunity to the tactic
    // itself, which was tested above.
    return HalveByComposure(target, (IsUnitInFire(target) ? FIRE_BONUS : 0) + CalcSorceryChance(plotter, target));
}

bool ApplyIllusion(u32 plotter, const u32* targets) { return ApplyCurse(ILLUSION, plotter, targets); }
bool ApplySorcery(u32 plotter, const u32* targets) { return ApplyCurse(SORCERY, plotter, targets); }
bool CanUseIllusion(u32 officer) { return CanCurse(ILLUSION, officer); }
bool CanUseSorcery(u32 officer) { return CanCurse(SORCERY, officer); }
bool CommandIllusion(u32 officer) { return CommandCurse(ILLUSION, officer); }
bool CommandSorcery(u32 officer) { return CommandCurse(SORCERY, officer); }

// ---- water plot -----------------------------------------------------------------------------

u32 ListWaterPlotTargets(u32 plotter, u32* out) { return ListEnemiesOnTerrain(plotter, 4, TERRAIN_CELL_WATER, out); }

bool ApplyWaterPlot(u32 plotter, const u32* targets)
{
    if (IsUnitOnMap(plotter)) {
        BattleSound(WATER_SOUND, 0);
        BattleEffectAt(EFFECT_WATER_ROSETTE, plotter);
        BattlePause(1);
        BattleSound(0, 0);
        RedrawCellRect(GetUnitColumn(plotter), GetUnitRow(plotter), WATER_REDRAW_HALF, WATER_REDRAW_HALF);
    }
    // The targets are split into two terminated lists, because the spared units get their own
    // effect and must stay out of the defeats and the reward.
    u32 spared[UNIT_LIST_SIZE];
    u32 hit[UNIT_LIST_SIZE];
    u32 nSpared = 0;
    u32 hits = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        if (OfficerHasEffectiveSkill(*t, SKILL_RIVER_GOD)) {
            spared[nSpared++] = *t;
            continue;
        }
        u32 loss = std::min(RandomBelow(1000) + 2000, GetUnitHealthySoldiers(*t));
        // Halved after the cap, so a water formation loses at most half its healthy soldiers. With
        // 1200 soldiers and a draw of 2400, the loss is capped to 1200 and halved to 600; halving
        // first would leave 1200 and wipe the unit out.
        if (GetOfficerFormationTerrain(*t) == FORMATION_TERRAIN_WATER) {
            loss /= 2;
        }
        KillUnitSoldiers(*t, loss);
        hit[hits++] = *t;
    }
    spared[nSpared] = NO_OFFICER;
    hit[hits] = NO_OFFICER;
    if (nSpared > 0) {
        // Only the first spared unit speaks, while the effect plays on each of them.
        BattleSay(spared[0], WATER_GOD_LINE, {spared[0]});
        PlayAt(EFFECT_WATER_GOD, spared);
    }
    PlayAt(EFFECT_FLOOD, hit);
    EndStrike(plotter, hit, hits, WATER_PLOT_STAMINA);
    return true;
}

bool CanUseWaterPlot(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_FLOOD_ATTACK) && HasStamina(officer, WATER_PLOT_STAMINA) &&
           ListWaterPlotTargets(officer, nullptr) > 0;
}

bool CommandWaterPlot(u32 officer)
{
    u32 targets[UNIT_LIST_SIZE];
    if (ListWaterPlotTargets(officer, targets) == 0) {
        ShowCannotExecute();
        return false;
    }
    // Radius 4 is the range used by ListWaterPlotTargets; the two must be changed together.
    return AskOverArea(officer, 4, WATER_PLOT_QUESTION, WATER_PLOT_LINE, [&] { ApplyWaterPlot(officer, targets); });
}

// ---- sandfall -------------------------------------------------------------------------------

u32 ListSandfallTargets(u32 plotter, u32* out) { return ListEnemiesOnTerrain(plotter, 4, TERRAIN_CELL_HILL_B, out); }

u32 CalcSandfallChance(u32, u32 target)
{
    u32 bonus = FormationBonus(target);
    if (IsImmuneUnlessBonus(bonus, target, TACTIC_MARK_SANDFALL)) {
        return 0;
    }
    // Intelligence 60 gives 100 - 20 = 80, or 110 without a formation, before HalveByComposure. As
    // with sorcery, the plotter's abilities do not count.
    return HalveByComposure(target, bonus + 100 - GetOfficerIntelligence(target) / 3);
}

bool ApplySandfall(u32 plotter, const u32* targets)
{
    u32 hit[UNIT_LIST_SIZE];
    u32 hits = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        // Drawn before the hit roll, so a miss uses up a random number too; moving it inside the
        // branch would shift the sequence of later rolls. The range is 2000 to 2999, or 1000 to
        // 1499 for a mountain formation.
        u32 damage = HalveOnMountain(*t, RandomBelow(1000) + 2000);
        if (RollBattleChance(CalcSandfallChance(plotter, *t), plotter, *t)) {
            DealDamage(plotter, *t, damage, false);
            hit[hits++] = *t;
        }
        TryLearnTactic(*t, TACTIC_MARK_SANDFALL);
    }
    hit[hits] = NO_OFFICER;
    // Plays on the struck units only, and before EndStrike, which may defeat some of them.
    PlayAt(EFFECT_SANDFALL, hit);
    EndStrike(plotter, hit, hits, SANDFALL_STAMINA);
    return true;
}

bool CanUseSandfall(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_SANDSTORM) && HasStamina(officer, SANDFALL_STAMINA) &&
           ListSandfallTargets(officer, nullptr) > 0;
}

bool CommandSandfall(u32 officer)
{
    u32 targets[UNIT_LIST_SIZE];
    if (ListSandfallTargets(officer, targets) == 0) {
        return false;
    }
    return AskOverArea(officer, 4, SANDFALL_QUESTION, SANDFALL_LINE, [&] { ApplySandfall(officer, targets); });
}

// ---- volley ---------------------------------------------------------------------------------

u32 ListVolleyTargets(u32 shooter, u32* out)
{
    // Any side is asked for, so the shooter's allies within range are listed too, and the filter
    // has to leave out the shooter itself. The reach is the shooter's own range.
    g_filterOrigin = shooter;
    return QueryUnits(
        NO_SIDE, QUERY_ANY_SIDE | QUERY_ON_MAP,
        [](u32 o) { return o != g_filterOrigin && UnitDistance(o, g_filterOrigin) <= GetUnitRange(g_filterOrigin); },
        out);
}

u32 CalcFriendlyFireChance(u32 shooter)
{
    // Training 90 gives 30 * 2 / 3 + 1 = 21; from 120 upwards only the 1 remains. This is the
    // chance that an ally in range is struck.
    return static_cast<u32>(MulDivSafe(static_cast<i32>(SubtractClamped(120, GetOfficerTraining(shooter))), 2, 3)) + 1;
}

bool ApplyVolley(u32 shooter, const u32* targets)
{
    u32 friendly = CalcFriendlyFireChance(shooter);
    // The percentage of volleys that burn: intelligence 90 gives 30. It is 0 for a shooter without
    // fire arrows.
    u32 fire = CanShootFireArrows(shooter) ? GetOfficerIntelligence(shooter) / 3 : 0;
    u32 hit[UNIT_LIST_SIZE];
    u32 hits = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        u32 chance = 100;
        if (AreOfficersAllied(*t, shooter)) {
            chance = IsUnitImmuneToTactic(*t, TACTIC_MARK_VOLLEY) ? 0 : friendly;
        }
        if (RollBattleChance(chance, shooter, *t)) {
            bool burning = RollChance(fire);
            BattleEffectBetween(burning ? EFFECT_FIRE_VOLLEY : EFFECT_VOLLEY, shooter, *t);
            ShootArrows(shooter, *t);
            // Two rolls are needed to set a unit alight: the first makes the arrows burn, the
            // second decides whether the target catches fire.
            if (burning && RollBattleChance(CalcFireArrowChance(shooter, *t), shooter, *t)) {
                BurnUnit(*t);
                SetCellFlag(GetUnitColumn(*t), GetUnitRow(*t), CELL_FIRE, true);
            } else if (HasRattanArmour(*t)) {
                BattleEffectAt(EFFECT_RATTAN, *t);
            }
            hit[hits++] = *t;
        }
        TryLearnTactic(*t, TACTIC_MARK_VOLLEY);
    }
    hit[hits] = NO_OFFICER;
    ShowCounts(hit);
    // A second pass, so that the shooter's arrows have struck every target before anyone answers.
    // A wiped-out unit does not shoot back.
    for (const u32* t = hit; *t != NO_OFFICER; ++t) {
        if (DefeatIfWiped(*t, shooter)) {
            continue;
        }
        if (TryReturnFire(*t, shooter)) {
            ReturnFire(*t, shooter);
            if (DefeatIfWiped(shooter, *t)) {
                // Leaving here also skips the experience and the answers of the units still to
                // come.
                return true;  // the volley ends with its shooter
            }
        }
    }
    BattleStatusBar();
    if (hits == 0) {
        BattleNotice(VOLLEY_MISSED_NOTICE, {shooter});
        return true;
    }
    // Unlike RewardHits, this adds no extra 50: three hits give 300. Struck allies count as well.
    GainExperience(shooter, 100 * hits);
    return true;
}

bool CanUseVolley(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_VOLLEY) && ListVolleyTargets(officer, nullptr) > 0 &&
           HasStamina(officer, VOLLEY_STAMINA);
}

bool CommandVolley(u32 officer)
{
    u32 targets[UNIT_LIST_SIZE];
    if (ListVolleyTargets(officer, targets) == 0) {
        ShowCannotExecute();
        return false;
    }
    MarkUnitsOnMap(officer, targets);
    bool yes = BattleAsk(VOLLEY_QUESTION, {officer});
    UnmarkUnitsOnMap(officer, targets);
    if (yes) {
        BattleSay(officer, VOLLEY_LINE, {officer});
        // ApplyVolley has no stamina cost of its own, unlike the area tactics, so a caller that
        // uses it directly must charge it. Spending it first means it is paid even if the shooter
        // then falls to return fire.
        SpendUnitStamina(officer, VOLLEY_STAMINA);
        ApplyVolley(officer, targets);
    }
    return yes;
}
