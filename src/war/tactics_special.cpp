/*
 * Strikes areas of the battle map with fire or lightning for a unit in a castle, and lets a
 * skilled officer draw one of eleven omens. A CanUse function tests the conditions, Command asks
 * the person for a target, and Apply takes the settled target, asks at most for a confirmation,
 * and does the work. The fire tactics meet in BurnMarkedArea: the target cells are flagged
 * CELL_TACTIC_AREA first, the burn works from those flags, and only afterwards may they be
 * cleared. ShowAreaMarks merely shows or hides the marks. An omen that finds no subject turns into
 * a weather forecast.
 */
#include "war/tactics_special.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gbk.h"
#include "war/battle_combat.h"
#include "war/battle_days.h"
#include "war/battle_defeat.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_offensive.h"
#include "war/tactics_support.h"
#include "world/forces.h"
#include "world/officers.h"

// CanUseSpecialTactic and CommandSpecialTactic both walk this table, so a new row reaches the
// check and the list alike; SPECIAL_TACTIC_KINDS has to grow with it.
const SpecialTactic g_specialTactics[SPECIAL_TACTIC_KINDS] = {
    {"大蛇", CanUseGreatSerpent, CommandGreatSerpent},
    {"火壁", CanUseFireWall, CommandFireWall},
    {"雷光", CanUseLightning, CommandLightning},
    {"陨石", CanUseMeteor, CommandMeteor},
};

// Indexed by the wind number: 0 is no wind, 1 is south, and the rest go round by west and north to
// 8, south-east. The text goes through ShownWindName before it is shown.
const char* const g_windNames[WIND_KINDS] = {"无风", "南", "西南", "西", "西北", "北", "东北", "东", "东南"};

// Every entry must lie in 1..8, because RotateSerpentStep turns it into an index into NEIGHBOURS.
const u8 g_serpentPath[SERPENT_PATH_STEPS] = {1, 1, 2, 8, 2, 2, 1, 1, 4, 3, 4, 1, 5, 4, 4, 3, 4, 3, 2, 3, 4, 6};

namespace {

// Each tactic's stamina figure is used twice: the check demands it and the Apply function spends
// it. The questions further down name the cost in fixed text, so a change here needs the text
// changed as well.
constexpr u32 SERPENT_STAMINA = 50;
constexpr u32 FIRE_WALL_STAMINA = 30;
constexpr u32 LIGHTNING_STAMINA = 80;
constexpr u32 METEOR_STAMINA = 80;
constexpr u32 FIRE_WALL_REACH = 8;
constexpr u32 METEOR_REACH = 8;
constexpr u32 METEOR_RADIUS = 3;
constexpr u32 LIGHTNING_REACH = 3;
// Limits the walk in MarkLineToCell. The target cell is marked apart from the walk, so it stays
// marked even when the steps run out before reaching it.
constexpr u32 LINE_STEPS = 10;
constexpr u32 EFFECT_SOUND = 19;
constexpr u32 REDRAW_HALF = 4;

constexpr u32 DIVINATION_STAMINA = 50;
constexpr u32 DIVINATION_EXPERIENCE = 300;
constexpr u32 MAX_LIFESPAN = 7;
constexpr u32 OMEN_MORALE = 15;
constexpr u32 OMEN_INJURY_MONTHS = 7;
constexpr u32 CASTLE_FIRE_MORALE_LOSS = 5;

constexpr u32 FIRE_CELL_PROMPT = 21081;
constexpr u32 DIVINATION_QUESTION = 21087;
constexpr u32 DIVINATION_LINE = 35006;
constexpr u32 FORECAST_LINE = 35008;

// The eight neighbours (1 north, 2 east, 3 south, 4 west, 5..8 the diagonals from north-east).
struct Offset {
    i32 dx, dy;
};
// Entry 0 stands still, so neighbour numbers index the table directly; y grows southward. Both
// groups, 1..4 and 5..8, run clockwise, and RotateSerpentStep depends on that: a quarter turn is
// then one step forward within the group.
constexpr Offset NEIGHBOURS[9] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

// Takes signed values so that a walk that has left the grid to the north or west shows up as
// negative here, before anything is cast to u32.
bool OnGrid(i64 x, i64 y) { return x >= 0 && y >= 0 && x < BATTLE_COLUMNS && y < BATTLE_ROWS; }

bool IsCastleUser(u32 officer) { return IsUnitOnCastle(officer); }

// Weather 0 and 1 are clear and overcast; rain and storm follow. Fire needs fair weather,
// lightning needs the opposite.
bool IsFairWeather() { return g_battleWeather < 2; }

// The movement cost map is borrowed by the serpent to remember directions, so it is emptied before
// and after that use.
void ClearCostMap() { std::fill(std::begin(g_moveCostMap), std::end(g_moveCostMap), COST_BLOCKED); }

void Say(u32 officer, const char* text) { BattleSay(officer, BATTLE_OWN_TEXT, {officer}, text); }

// Repeats the cell question over the marked area until a cell is confirmed (true) or the person
// cancels and then agrees to stop (false).
template <typename Mark, typename Apply>
bool AskCellsUntilDone(u32 officer, Mark mark, Apply apply)
{
    for (;;) {
        // Marks are rebuilt on every round because `apply` replaces them with its own preview and
        // clears them when the person says no.
        ClearAreaMarks();
        ClearCostMap();
        mark();
        ShowAreaMarks(true);
        u32 x = NO_CELL;
        u32 y = NO_CELL;
        bool picked = false;
        while (BattlePickCell(officer, FIRE_CELL_PROMPT, nullptr, &x, &y)) {
            // A cell outside the marked area is ignored and the prompt simply comes back; only a
            // cancel ends this inner loop with `picked` still false.
            if (IsOnGrid(x, y) && TestCellFlag(x, y, CELL_TACTIC_AREA)) {
                picked = true;
                break;
            }
        }
        ShowAreaMarks(false);
        ClearAreaMarks();
        // Cancelling does not leave at once: a no to the closing question starts a new round with
        // fresh marks.
        if (!picked) {
            if (BattleAsk(BATTLE_OWN_TEXT, {}, "结束吗？"_gbk)) {
                return false;
            }
            continue;
        }
        // A refused confirmation inside `apply` returns false and leads back to picking a cell, so
        // the person can try another one.
        if (apply(x, y)) {
            return true;
        }
    }
}

}  // namespace

// ---- slot 32 --------------------------------------------------------------------------------

bool CanUseSpecialTactic(u32 officer)
{
    return std::any_of(std::begin(g_specialTactics), std::end(g_specialTactics),
                       [&](const SpecialTactic& t) { return t.check(officer); });
}

namespace {

// The list shows GBK text: each name is converted once and kept, not once per opening.
const char* ShownTacticName(u32 kind)
{
    // The function-local static is filled on the first call and reused from then on, so the
    // returned pointers can be kept in a list.
    static const auto names = [] {
        std::array<const char*, SPECIAL_TACTIC_KINDS> converted{};
        for (u32 i = 0; i < SPECIAL_TACTIC_KINDS; ++i) {
            converted[i] = InternGbkLiteral(g_specialTactics[i].name, std::strlen(g_specialTactics[i].name));
        }
        return converted;
    }();
    return names[kind];
}

}  // namespace

bool CommandSpecialTactic(u32 officer)
{
    const char* names[SPECIAL_TACTIC_KINDS];
    // Maps a row of the shown list back to the table. If only tactics 1 and 3 pass their checks,
    // the list has two rows, and choosing row 1 runs usable[1], which is tactic 3.
    u32 usable[SPECIAL_TACTIC_KINDS];
    u32 n = 0;
    for (u32 i = 0; i < SPECIAL_TACTIC_KINDS; ++i) {
        if (g_specialTactics[i].check(officer)) {
            names[n] = ShownTacticName(i);
            usable[n++] = i;
        }
    }
    u32 choice = BattlePickListItem(officer, names, n);
    if (choice == NO_CHOICE) {
        return false;
    }
    return g_specialTactics[usable[choice]].command(officer);
}

// ---- shared area operations -----------------------------------------------------------------

void BurnMarkedArea(u32 officer, bool roll)
{
    // CELL_SCRATCH tells which cells this burn has caught, so leftovers from earlier work must go
    // first or units elsewhere would burn too.
    ClearCellFlagEverywhere(CELL_SCRATCH);
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            TrySetFireInArea(officer, x, y, roll);
        }
    }
    // Without the roll the cells are only set alight: no unit is burnt here and no defeat is
    // settled.
    if (!roll) {
        return;
    }
    u32 burnt[UNIT_LIST_SIZE];
    u32 n = 0;
    // The index runs row by row, so the column is the remainder and the row the quotient. The
    // bound on n keeps the writes inside `burnt`.
    for (u32 i = 0; i < BATTLE_CELLS && n < UNIT_LIST_SIZE - 1; ++i) {
        u32 o = GetUnitAt(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS);
        if ((g_cellFlags[i] & CELL_SCRATCH) && o != NO_OFFICER) {
            BurnUnit(o);
            BattleEffectAt(EFFECT_HIT, o);
            burnt[n++] = o;
        }
    }
    ClearCellFlagEverywhere(CELL_SCRATCH);
    // Defeats are settled only after the scan is over and the scratch flags are gone, so the scan
    // never runs across units that a defeat has just changed.
    for (u32 i = 0; i < n; ++i) {
        DefeatIfWiped(burnt[i], officer);
    }
    BattleStatusBar();
    BattlePause(4);
}

void MarkLineToCell(u32 officer, u32 column, u32 row)
{
    ClearAreaMarks();
    if (!IsUnitOnMap(officer) || !IsOnGrid(column, row)) {
        return;
    }
    // The target is marked before the walk, which may stop short of it. An invalid officer or cell
    // has already returned, leaving the old marks cleared and nothing new set.
    SetCellFlag(column, row, CELL_TACTIC_AREA, true);
    const i64 ox = GetUnitColumn(officer);
    const i64 oy = GetUnitRow(officer);
    const i64 tx = column;
    const i64 ty = row;
    i64 x = ox;
    i64 y = oy;
    for (u32 step = 0; step < LINE_STEPS && (x != tx || y != ty); ++step) {
        // Minus one means that no neighbour has qualified yet; real scores are sums of squares and
        // cannot be negative.
        i64 bestScore = -1;
        i64 bx = 0;
        i64 by = 0;
        // Only the four straight neighbours are tried, which gives the line its staircase shape.
        for (u32 d = 1; d <= 4; ++d) {
            i64 nx = x + NEIGHBOURS[d].dx;
            i64 ny = y + NEIGHBOURS[d].dy;
            // A step may not increase the distance on either axis, so the walk never overshoots or
            // turns back.
            bool closer = std::abs(nx - tx) <= std::abs(x - tx) && std::abs(ny - ty) <= std::abs(y - ty);
            bool inBox =
                nx >= std::min(ox, tx) && nx <= std::max(ox, tx) && ny >= std::min(oy, ty) && ny <= std::max(oy, ty);
            if (!OnGrid(nx, ny) || !closer || !inBox) {
                continue;
            }
            // Adding the squared distances to both ends favours cells near the straight line
            // between them. From (0,0) to (3,1), east scores 5+1=6 and south 9+1=10, so east wins.
            // At (1,0) both score 6 and east, tried first, is kept. At (2,0) south scores 6
            // against 10, giving (1,0), (2,0), (2,1), (3,1).
            i64 score = (nx - tx) * (nx - tx) + (ny - ty) * (ny - ty) + (nx - ox) * (nx - ox) + (ny - oy) * (ny - oy);
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bx = nx;
                by = ny;
            }
        }
        if (bestScore < 0) {
            break;
        }
        x = bx;
        y = by;
        SetCellFlag(static_cast<u32>(x), static_cast<u32>(y), CELL_TACTIC_AREA, true);
    }
    // Matters when the target is the officer's own cell: it was marked above, the walk ends at
    // once, and this takes the mark away again.
    SetCellFlag(static_cast<u32>(ox), static_cast<u32>(oy), CELL_TACTIC_AREA, false);
    ClearCellFlagEverywhere(CELL_SCRATCH);
}

bool ConfirmAndShout(u32 officer, bool ask, const char* question, const char* shout)
{
    // With `ask` false the question is skipped and the shout always follows, so a caller that has
    // already decided gets true.
    if (ask && !BattleAsk(BATTLE_OWN_TEXT, {}, question)) {
        return false;
    }
    Say(officer, shout);
    return true;
}

void PayTacticLifeCost(u32 officer)
{
    // Charisma 60 gives 40/8+1 = 6 and charisma 100 gives 1; the added 1 keeps the chance from
    // reaching zero. The serpent, lightning and the meteor call this, the fire wall does not.
    if (!RollChance(SubtractClamped(100, GetOfficerCharisma(officer)) / 8 + 1)) {
        return;
    }
    Say(officer, "我不想使用\n这个计策…\x1AW嗯…"_gbk);
    SetOfficerLifespan(officer, SubtractClamped(GetOfficerLifespan(officer), 1));
}

// ---- great serpent --------------------------------------------------------------------------

u32 RotateSerpentStep(u32 step, u32 direction) { return (direction + step - 1) % 4 + 4 * ((step - 1) / 4) + 1; }

void MarkSerpentPath(u32 officer, u32 direction)
{
    if (!IsUnitOnMap(officer)) {
        return;
    }
    i64 x = GetUnitColumn(officer);
    i64 y = GetUnitRow(officer);
    for (u8 step : g_serpentPath) {
        // The turn stays within the step's group of four. For direction 1, step 1 (north) becomes
        // 1%4+0+1 = 2 (east), and step 8 (north-west) becomes 8%4+4+1 = 5 (north-east).
        const Offset& o = NEIGHBOURS[RotateSerpentStep(step, direction)];
        x += o.dx;
        y += o.dy;
        // Cells off the grid are skipped but x and y keep moving, so the path has its proper shape
        // where it comes back onto the grid.
        if (OnGrid(x, y)) {
            u32 cx = static_cast<u32>(x);
            u32 cy = static_cast<u32>(y);
            SetCellFlag(cx, cy, CELL_TACTIC_AREA, true);
            // Lets CommandGreatSerpent read the direction from whichever cell the person picks.
            SetMoveCost(CellIndex(cx, cy), direction);
        }
    }
}

bool CanUseGreatSerpent(u32 officer)
{
    return HasCityTactic(TACTIC_BIT_GREAT_SERPENT) && HasStamina(officer, SERPENT_STAMINA) && IsFairWeather() &&
           IsCastleUser(officer);
}

bool CommandGreatSerpent(u32 officer)
{
    ClearAreaMarks();
    ClearCostMap();
    // All four turned paths are shown together. They share no cell, so each marked cell holds
    // exactly one direction.
    for (u32 d = 0; d < 4; ++d) {
        MarkSerpentPath(officer, d);
    }
    ShowAreaMarks(true);
    u32 x = NO_CELL;
    u32 y = NO_CELL;
    bool picked = false;
    while (BattlePickCell(officer, BATTLE_OWN_TEXT, "朝哪个方向放火？\n（需要体力∶50）"_gbk, &x, &y)) {
        if (IsOnGrid(x, y) && TestCellFlag(x, y, CELL_TACTIC_AREA)) {
            picked = true;
            break;
        }
    }
    // The direction must be read before ClearCostMap wipes it. NO_DIRECTION stands in after a
    // cancel, and the test below also refuses any stored value that is not 0..3.
    u32 direction = picked ? GetMoveCost(x, y) : NO_DIRECTION;
    ShowAreaMarks(false);
    ClearAreaMarks();
    ClearCostMap();
    if (!picked || direction >= 4) {
        return false;
    }
    return ApplyGreatSerpent(officer, direction);
}

bool ApplyGreatSerpent(u32 officer, u32 direction)
{
    if (direction >= 4) {
        return false;
    }
    ClearAreaMarks();
    MarkSerpentPath(officer, direction);
    // MarkSerpentPath has also written the direction into the cost map; here only the area marks
    // are wanted, so the map is emptied again.
    ClearCostMap();
    ShowAreaMarks(true);
    Say(officer, "吃我"_gbk);
    BattleSound(EFFECT_SOUND, 0);
    BattleEffectAt(EFFECT_SERPENT_ROSETTE, officer);
    BattlePause(1);
    BattleSound(0, 0);
    RedrawCellRect(GetUnitColumn(officer), GetUnitRow(officer), REDRAW_HALF, REDRAW_HALF);
    Say(officer, "一刀！"_gbk);
    // Hides the marks without dropping the flags, which BurnMarkedArea still needs; ClearAreaMarks
    // comes after the burn.
    ShowAreaMarks(false);
    BurnMarkedArea(officer, true);
    ClearAreaMarks();
    SpendUnitStamina(officer, SERPENT_STAMINA);
    PayTacticLifeCost(officer);
    return true;
}

// ---- fire wall ------------------------------------------------------------------------------

bool CanUseFireWall(u32 officer)
{
    return HasCityTactic(TACTIC_BIT_FIRE_WALL) && HasStamina(officer, FIRE_WALL_STAMINA) && IsFairWeather() &&
           IsCastleUser(officer);
}

bool CommandFireWall(u32 officer)
{
    // Any cell of the ring can be the far end of the wall; ApplyFireWall then marks the line
    // leading to it and asks for confirmation with that line on show.
    return AskCellsUntilDone(
        officer, [&] { MarkCellsInRing(GetUnitColumn(officer), GetUnitRow(officer), 1, FIRE_WALL_REACH); },
        [&](u32 x, u32 y) { return ApplyFireWall(officer, x, y, true); });
}

bool ApplyFireWall(u32 officer, u32 column, u32 row, bool ask)
{
    if (column == NO_CELL || !IsOnGrid(column, row)) {
        return false;
    }
    ClearAreaMarks();
    MarkLineToCell(officer, column, row);
    ShowAreaMarks(true);
    bool yes = ConfirmAndShout(officer, ask, "点火吗？\n（需要体力∶30）"_gbk, "烧光吧！"_gbk);
    ShowAreaMarks(false);
    // A no skips both the burn and the stamina cost but still clears the marks below, and the
    // false result sends the person back to choosing a cell.
    if (yes) {
        BurnMarkedArea(officer, true);
        SpendUnitStamina(officer, FIRE_WALL_STAMINA);
        BattlePause(5);
    }
    ClearAreaMarks();
    return yes;
}

// ---- lightning ------------------------------------------------------------------------------

u32 ListLightningTargets(u32 officer, u32* out)
{
    // The filter has no captures and cannot carry the officer itself, so he is handed over through
    // this shared variable, which must be set before each query that reads it.
    g_filterOrigin = officer;
    return QueryUnitsOf(
        officer, QUERY_OTHER_CAMP | QUERY_ON_MAP,
        [](u32 o) { return o != g_filterOrigin && UnitDistance(o, g_filterOrigin) <= LIGHTNING_REACH; }, out);
}

bool CanUseLightning(u32 officer)
{
    // A null output list is used to ask for the count alone. This is the one special tactic that
    // wants rain or storm and an enemy already within reach.
    return HasCityTactic(TACTIC_BIT_LIGHTNING) && HasStamina(officer, LIGHTNING_STAMINA) &&
           ListLightningTargets(officer, nullptr) > 0 && !IsFairWeather() && IsCastleUser(officer);
}

// No cell is picked, since lightning goes for every enemy in reach; the only question is the
// confirmation.
bool CommandLightning(u32 officer) { return ApplyLightning(officer, true); }

bool ApplyLightning(u32 officer, bool ask)
{
    ClearAreaMarks();
    u32 targets[UNIT_LIST_SIZE];
    // The targets are fixed before the question and the effects; an empty list leaves before
    // anything is shown or spent.
    if (ListLightningTargets(officer, targets) == 0) {
        return false;
    }
    MarkCellsInRing(GetUnitColumn(officer), GetUnitRow(officer), 1, LIGHTNING_REACH);
    ShowAreaMarks(true);
    bool yes = ConfirmAndShout(officer, ask, "雷击，可以吗？\n（需要体力∶80）"_gbk, "马上让你们升天！"_gbk);
    ShowAreaMarks(false);
    if (!yes) {
        ClearAreaMarks();
        return false;
    }
    BattleDimPalette(true);
    BattlePause(2);
    // The list ends with NO_OFFICER. A strike can end in a defeat, so StrikeWithLightning checks
    // again that the target still has a battle unit.
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        BattleEffectAt(EFFECT_LIGHTNING, *t);
        StrikeWithLightning(officer, *t, false);
    }
    BattleStatusBar();
    BattlePause(1);
    BattleDimPalette(false);
    SpendUnitStamina(officer, LIGHTNING_STAMINA);
    BattlePause(5);
    PayTacticLifeCost(officer);
    ClearAreaMarks();
    return true;
}

void StrikeWithLightning(u32 officer, u32 target, bool always)
{
    // Intelligence 80 against 90 gives a chance of 180-90 = 90; an officer at least as clever as
    // his target gets 100 or more. `always` skips the roll but not the test for a battle unit.
    if (!HasBattleUnit(target) || (!always && !RollBattleChance(SubtractClamped(GetOfficerIntelligence(officer) + 100,
                                                                                GetOfficerIntelligence(target)),
                                                                officer, target))) {
        return;
    }
    u32 s = GetUnitHealthySoldiers(target);
    // Takes 50 to 70 percent of the healthy soldiers plus one. With 1000 and a roll of 60 that is
    // 601; with a single soldier the added one still wipes him out, and the minimum stops the loss
    // at the number present.
    u32 damage =
        std::min<u32>(s, static_cast<u32>(PercentOf(static_cast<i32>(s), static_cast<i32>(RandomBelow(21) + 50))) + 1);
    DealDamage(officer, target, damage, false);
    ConfuseUnit(target);
    ShakeMorale(target);
    BattleEffectAt(EFFECT_HIT, target);
    BattleStatusBar();
    // Comes last, because the lines above still act on the target as a unit in battle.
    DefeatIfWiped(target, officer);
}

// ---- meteor ---------------------------------------------------------------------------------

bool CanUseMeteor(u32 officer)
{
    return HasCityTactic(TACTIC_BIT_METEOR) && HasStamina(officer, METEOR_STAMINA) && IsFairWeather() &&
           IsCastleUser(officer);
}

bool CommandMeteor(u32 officer)
{
    // The ring marks where the centre may fall, not what will burn; ApplyMeteor replaces it with
    // the blast area around the chosen cell.
    return AskCellsUntilDone(
        officer, [&] { MarkCellsInRing(GetUnitColumn(officer), GetUnitRow(officer), 1, METEOR_REACH); },
        [&](u32 x, u32 y) { return ApplyMeteor(officer, x, y, true); });
}

bool ApplyMeteor(u32 officer, u32 column, u32 row, bool ask)
{
    ClearAreaMarks();
    if (column == NO_CELL || !IsOnGrid(column, row)) {
        return false;
    }
    // The inner bound of 0 includes the struck cell, unlike the rings for choosing a target, which
    // begin at 1.
    MarkCellsInRing(column, row, 0, METEOR_RADIUS);
    ShowAreaMarks(true);
    bool yes = ConfirmAndShout(officer, ask, "点火吗？\n（需要体力∶80）"_gbk, "接受上天的惩罚吧！"_gbk);
    ShowAreaMarks(false);
    if (!yes) {
        ClearAreaMarks();
        return false;
    }
    BattleSound(EFFECT_SOUND, 0);
    BattleEffectAtCell(EFFECT_METEOR, officer, column, row);
    BattlePause(1);
    BattleSound(0, 0);
    RedrawCellRect(column, row, REDRAW_HALF, REDRAW_HALF);
    BurnMarkedArea(officer, true);
    SpendUnitStamina(officer, METEOR_STAMINA);
    BattlePause(5);
    PayTacticLifeCost(officer);
    ClearAreaMarks();
    return true;
}

// ---- divination -----------------------------------------------------------------------------

namespace {

constexpr u32 OMEN_LEAVE = 1;
constexpr u32 OMEN_MORALE_COIN = 2;
constexpr u32 OMEN_LIFESPAN_COIN = 3;
// This number and the two other ability omens share one effect, so 3 of the 11 draws raise an
// ability.
constexpr u32 OMEN_ABILITY = 4;
constexpr u32 OMEN_FLOOD = 5;
constexpr u32 OMEN_INJURY = 6;
constexpr u32 OMEN_ABILITY_2 = 7;
constexpr u32 OMEN_STAMINA = 8;
constexpr u32 OMEN_ABILITY_3 = 9;
constexpr u32 OMEN_CASTLE_FIRE = 10;

struct Attribute {
    const char* name;
    u32 limit;  // raised only while the stored value is below it
    u32 (*get)(u32);
    void (*set)(u32, u32);
};
// The base value is compared and raised by one, so 88 in the first row can become 89, but 89 stays
// as it is.
const Attribute ATTRIBUTES[] = {
    {"智力", 89, GetOfficerBaseIntelligence, SetOfficerIntelligence},
    {"政治力", 79, GetOfficerBasePolitics, SetOfficerPolitics},
    {"武力", 99, GetOfficerBaseWar, SetOfficerWar},
    {"魅力", 99, GetOfficerBaseCharisma, SetOfficerCharisma},
};
constexpr u32 ATTRIBUTE_COUNT = sizeof(ATTRIBUTES) / sizeof(ATTRIBUTES[0]);

// The lines show GBK text: each name is converted once and kept, not once per omen.
const char* ShownWindName(u32 wind)
{
    static const auto names = [] {
        std::array<const char*, WIND_KINDS> converted{};
        for (u32 i = 0; i < WIND_KINDS; ++i) {
            converted[i] = InternGbkLiteral(g_windNames[i], std::strlen(g_windNames[i]));
        }
        return converted;
    }();
    return wind < WIND_KINDS ? names[wind] : "";
}

const char* ShownAttributeName(u32 n)
{
    static const auto names = [] {
        std::array<const char*, ATTRIBUTE_COUNT> converted{};
        for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i) {
            converted[i] = InternGbkLiteral(ATTRIBUTES[i].name, std::strlen(ATTRIBUTES[i].name));
        }
        return converted;
    }();
    return names[n];
}

u32 OwnSideOthers(u32 officer, u32* out)
{
    g_filterOrigin = officer;
    return QueryUnitsOf(
        officer, QUERY_SAME_SIDE | QUERY_ON_MAP, [](u32 o) { return o != g_filterOrigin; }, out);
}

// A null filter accepts every enemy on the map; the list written to `out` ends with NO_OFFICER.
u32 PlacedEnemies(u32 officer, UnitFilter filter, u32* out)
{
    return QueryUnitsOf(officer, QUERY_OTHER_CAMP | QUERY_ON_MAP, filter, out);
}

void Forecast(u32 officer)
{
    u32* pending = g_battle.pendingWeather;
    // The draw is stored, so asking again repeats the same forecast for as long as the slot stays
    // decided.
    if (pending[0] == UNDECIDED) {
        pending[0] = NextWeather(GetWeatherRegion(g_targetCity), g_battleWeather, RandomBelow(10));
    }
    if (pending[1] == UNDECIDED) {
        // In a calm the draw covers 0..8, one value for each wind; with a wind blowing it covers
        // 0..9. NextWind turns the draw into the new wind.
        pending[1] = NextWind(g_battleWind, RandomBelow(g_battleWind == 0 ? WIND_KINDS : 10));
    }
    BattleSayFormatted(officer, FORECAST_LINE, {officer}, {GetWeatherName(pending[0]), ShownWindName(pending[1])});
}

bool SendEnemyHome(u32 officer)
{
    u32 list[UNIT_LIST_SIZE];
    u32 n = PlacedEnemies(
        officer, [](u32 o) { return !IsOfficerRuler(o) && GetOfficerCity(o) != g_targetCity; }, list);
    // A lone candidate is not enough: the omen needs two or more enemies who are not rulers and
    // whose city is not the one under attack.
    if (n < 2) {
        return false;
    }
    u32 chosen = list[RandomBelow(n)];
    BattleSay(officer, 35010, {officer, chosen});
    SetUnitDone(officer);
    SetUnitDone(chosen);
    BattleNotice(21088, {chosen});
    // Leaving comes after the line and the notice that name the unit, and after it has been marked
    // done.
    LeaveBattleToCity(chosen, GetOfficerCity(chosen));
    BattleStatusBar();
    return true;
}

void TossForMorale(u32 officer)
{
    bool heads = RollChance(50);
    BattleSay(officer, heads ? 35012 : 35014, {officer});
    // The coin decides for the officer's whole side at once; units that are not on the map keep
    // their morale.
    ForEachSideUnit(GetUnitSide(officer), [&](u32 o) {
        if (!IsUnitOnMap(o)) {
            return;
        }
        if (heads) {
            AddOfficerMorale(o, OMEN_MORALE);
        } else {
            SubOfficerMorale(o, OMEN_MORALE);
        }
    });
    u32 ruler = GetForceRuler(GetOfficerForce(officer));
    BattleNoticeFormatted(21089, {ruler}, {heads ? "上升"_gbk : "下降"_gbk});
}

bool TossForLifespan(u32 officer)
{
    u32 list[UNIT_LIST_SIZE];
    u32 n = OwnSideOthers(officer, list);
    if (n == 0) {
        return false;
    }
    u32 unit = list[RandomBelow(n)];
    if (RollChance(50)) {
        BattleSay(officer, 35016, {officer, unit});
        // A lifespan of 7 stays at 7 on a lucky toss, though the line is spoken all the same.
        SetOfficerLifespan(unit, std::min(GetOfficerLifespan(unit) + 1, MAX_LIFESPAN));
    } else {
        BattleSay(officer, 35019, {officer, unit});
        SetOfficerLifespan(unit, SubtractClamped(GetOfficerLifespan(unit), 1));
    }
    return true;
}

bool RaiseAbility(u32 officer)
{
    u32 list[UNIT_LIST_SIZE];
    u32 n = OwnSideOthers(officer, list);
    if (n == 0) {
        return false;
    }
    u32 unit = list[RandomBelow(n)];
    u32 start = RandomBelow(ATTRIBUTE_COUNT);
    for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i) {
        // Starts at a random attribute and goes round: from 2 the order is 2, 3, 0, 1. This n is
        // the attribute number and hides the unit count of the same name.
        u32 n = (start + i) % ATTRIBUTE_COUNT;
        const Attribute& a = ATTRIBUTES[n];
        if (a.get(unit) < a.limit) {
            a.set(unit, a.get(unit) + 1);
            BattleSay(officer, 35028, {officer, unit});
            BattleNoticeFormatted(21094, {unit}, {ShownAttributeName(n)});
            return true;
        }
    }
    return false;
}

bool Flood(u32 officer)
{
    u32 list[UNIT_LIST_SIZE];
    if (PlacedEnemies(officer, IsUnitOnWater, list) == 0) {
        return false;
    }
    BattleSay(officer, 35024, {officer});
    // Three passes over one list: the wave for all, then losses of 100 to 1499 soldiers each, then
    // the defeats, so everyone is hit before any unit is removed.
    for (const u32* o = list; *o != NO_OFFICER; ++o) {
        BattleEffectAt(EFFECT_FLOOD, *o);
    }
    for (const u32* o = list; *o != NO_OFFICER; ++o) {
        KillUnitSoldiers(*o, RandomBelow(1400) + 100);
        BattleEffectAt(EFFECT_HIT, *o);
    }
    BattleStatusBar();
    BattleNotice(21090);
    for (const u32* o = list; *o != NO_OFFICER; ++o) {
        DefeatIfWiped(*o, officer);
    }
    return true;
}

bool Injure(u32 officer)
{
    u32 list[UNIT_LIST_SIZE];
    u32 n = PlacedEnemies(officer, nullptr, list);
    if (n == 0) {
        return false;
    }
    u32 unit = list[RandomBelow(n)];
    BattleSay(officer, 35026, {officer, unit});
    SetOfficerInjury(unit, OMEN_INJURY_MONTHS);
    SetUnitStamina(unit, 0);
    BattleNotice(21091, {unit});
    return true;
}

bool Refresh(u32 officer)
{
    u32 list[UNIT_LIST_SIZE];
    g_filterOrigin = officer;
    u32 n = QueryUnitsOf(
        officer, QUERY_SAME_SIDE | QUERY_ON_MAP,
        [](u32 o) { return o != g_filterOrigin && GetUnitStamina(o) < MAX_UNIT_STAMINA; }, list);
    if (n < 2) {
        return false;
    }
    // Looks for the lowest stamina; the strict comparison keeps the earlier unit on a tie. With
    // fewer than two tired units the omen has already been refused.
    u32 unit = list[0];
    for (const u32* o = list; *o != NO_OFFICER; ++o) {
        if (GetUnitStamina(*o) < GetUnitStamina(unit)) {
            unit = *o;
        }
    }
    BattleSay(officer, 35031, {officer, unit});
    SetUnitStamina(unit, MAX_UNIT_STAMINA);
    BattleNotice(21092, {unit});
    if (GetOfficerInjury(unit) > 0) {
        BattleNotice(21093, {unit});
        SetOfficerInjury(unit, 0);
    }
    return true;
}

bool BurnCastle(u32 officer)
{
    if (!IsFairWeather() || g_battle.castleCellCount == 0) {
        return false;
    }
    BattleSay(officer, 35035, {officer});
    // Castle cells are numbered from 1, so the count itself is a valid number. Whoever stands on
    // one is hit, with no test of camp, so the officer's own side can suffer too.
    for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
        Point p = GetCastleCellPosition(n);
        u32 x = static_cast<u32>(p.x);
        u32 y = static_cast<u32>(p.y);
        if (n == 1) {
            BattleNotice(21059);
        }
        SetCellFlag(x, y, CELL_FIRE, true);
        BattleDrawCell(x, y);
        u32 unit = GetUnitAt(x, y);
        if (unit == NO_OFFICER) {
            continue;
        }
        u32 healthy = GetUnitHealthySoldiers(unit);
        // The loss is 15 to 25 percent but at least 100: 1000 soldiers and a roll of 20 lose 200,
        // while units of 400 or fewer always fall back on the 100.
        u32 damage = std::max<u32>(
            100, static_cast<u32>(PercentOf(static_cast<i32>(healthy), static_cast<i32>(RandomBelow(11) + 15))));
        DealDamage(officer, unit, damage, false);
        SubOfficerMorale(unit, CASTLE_FIRE_MORALE_LOSS);
        BattleEffectAt(EFFECT_HIT, unit);
        BattleNotice(21058, {unit});
        DefeatIfWiped(unit, officer);
    }
    return true;
}

// The omen's own effect; false when it found no subject.
bool TakeOmen(u32 officer, u32 omen)
{
    // Each effect that can fail looks for its subject before it speaks or changes anything. A new
    // one must do the same, or the forecast would follow a half-done omen.
    switch (omen) {
        case OMEN_LEAVE: return SendEnemyHome(officer);
        case OMEN_MORALE_COIN: TossForMorale(officer); return true;
        case OMEN_LIFESPAN_COIN: return TossForLifespan(officer);
        case OMEN_ABILITY:
        case OMEN_ABILITY_2:
        case OMEN_ABILITY_3: return RaiseAbility(officer);
        case OMEN_FLOOD: return Flood(officer);
        case OMEN_INJURY: return Injure(officer);
        case OMEN_STAMINA: return Refresh(officer);
        case OMEN_CASTLE_FIRE: return BurnCastle(officer);
        default: return false;
    }
}

}  // namespace

bool CanUseDivination(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_DIVINATION) && HasStamina(officer, DIVINATION_STAMINA);
}

bool CommandDivination(u32 officer)
{
    if (!BattleAsk(DIVINATION_QUESTION, {officer})) {
        return false;
    }
    ApplyDivination(officer, DrawDivinationOmen(officer));
    return true;
}

u32 DrawDivinationOmen(u32 officer)
{
    u32 omen = RandomBelow(DIVINATION_OMENS);
    if (IsHumanCommanded(officer)) {
        return omen;
    }
    // The castle fire fails in foul weather and would end as a mere forecast. Other omens remain
    // in the draw, so the loop comes to an end.
    while (!IsFairWeather() && (omen == OMEN_ABILITY || omen == OMEN_CASTLE_FIRE)) {
        omen = RandomBelow(DIVINATION_OMENS);
    }
    return omen;
}

u32 ApplyDivination(u32 officer, u32 omen)
{
    BattleSay(officer, DIVINATION_LINE, {officer});
    BattleEffectAt(EFFECT_DIVINATION_CAST, officer);
    // Stamina is spent before the outcome is known, and the experience below is granted for a
    // forecast as well.
    SpendUnitStamina(officer, DIVINATION_STAMINA);
    if (omen == OMEN_FORECAST || !TakeOmen(officer, omen)) {
        omen = OMEN_FORECAST;
        Forecast(officer);
    }
    AddOfficerExperience(officer, DIVINATION_EXPERIENCE);
    return omen;
}
