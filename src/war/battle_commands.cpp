/*
 * Runs battle tactics out of tables that share one index, the slot: a check tells whether a unit
 * may use it, a command carries it out, and an icon and a help number go with it.
 * ListUsableTactics filters the slots by their checks, and RunBattleCommand executes one. The rest
 * is a toolkit for the tactics themselves: chances, confusion, defeat of emptied units, map marks
 * and the unit picker. Unit lists walked here must end with NO_OFFICER.
 */
#include "war/battle_commands.h"

#include <algorithm>

#include "platform/gbk.h"
#include "platform/shell.h"
#include "war/battle_defeat.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_offensive.h"
#include "war/tactics_special.h"
#include "war/tactics_support.h"
#include "world/officers.h"

// Fills empty slots in both function tables: as a check its false means not available, as a
// command it means the unit's action is not ended.
bool NoBattleCommand(u32) { return false; }

// Slots 18-20 are entries of the unit menu, which asks their own checks; the passive skills
// have no command.
const BattleCommand g_battleCommands[BATTLE_COMMAND_SLOTS] = {
    CommandFirePlot,     CommandConfusion,  CommandInfighting,    CommandCalm,          CommandImmortalArt,
    CommandInspire,      CommandHealing,    CommandPrayForRain,   CommandWeatherChange, CommandExtinguish,
    CommandFallingRocks, CommandDivination, CommandAmbush,        CommandIllusion,      CommandSorcery,
    CommandEncourage,    CommandWaterPlot,  NoBattleCommand,      CommandRouse,         CommandVolley,
    CommandRapidAttack,  NoBattleCommand,   NoBattleCommand,      NoBattleCommand,      NoBattleCommand,
    NoBattleCommand,     NoBattleCommand,   NoBattleCommand,      NoBattleCommand,      CommandSandfall,
    NoBattleCommand,     NoBattleCommand,   CommandSpecialTactic,
};

// Must stay in the same slot order as g_battleCommands. Slots 18 to 20 have a command there but
// the empty check here, so they can be run by slot yet fail when asked through this table.
const BattleCommand g_battleCommandChecks[BATTLE_COMMAND_SLOTS] = {
    CanUseFirePlot,  CanUseConfusion,   CanUseInfighting,    CanUseCalm,       CanUseImmortalArt,  CanUseInspire,
    CanUseHealing,   CanUsePrayForRain, CanUseWeatherChange, CanUseExtinguish, CanUseFallingRocks, CanUseDivination,
    CanUseAmbush,    CanUseIllusion,    CanUseSorcery,       CanUseEncourage,  CanUseWaterPlot,    NoBattleCommand,
    NoBattleCommand, NoBattleCommand,   NoBattleCommand,     NoBattleCommand,  NoBattleCommand,    NoBattleCommand,
    NoBattleCommand, NoBattleCommand,   NoBattleCommand,     NoBattleCommand,  NoBattleCommand,    CanUseSandfall,
    NoBattleCommand, NoBattleCommand,   CanUseSpecialTactic,
};

const u32 g_battleCommandIcons[BATTLE_COMMAND_SLOTS] = {
    26560, 26816, 27072, 27328, 27584, 27840, 28096, 28352, 28608, 28864, 29120,
    29376, 29632, 29888, 30144, 30400, 30656, 26048, 30912, 31168, 31424, 34496,
    34496, 34496, 34496, 34496, 34496, 34496, 34496, 41152, 34496, 34496, 34496,
};

// One entry shorter than the other tables: the special tactics slot is absent, so RunBattleCommand
// takes its help number from SPECIAL_TACTICS_HELP.
const u32 g_battleCommandHelp[SPECIAL_SKILL_COUNT] = {
    5050, 5090, 5100, 5080, 5170, 5110, 5130, 5140, 5150, 5070, 5220, 5160, 5200, 5180, 5190, 5120,
    5060, 5030, 5280, 5290, 5250, 5040, 5040, 5040, 5040, 5040, 5260, 5040, 5040, 5210, 5040, 5030,
};

// The caller's buffer needs room for TACTIC_LIST_SIZE slots, 17 + 1 + 1. No terminator is written,
// so the returned count is the length.
u32 ListUsableTactics(u32 officer, u32* slots)
{
    u32 n = 0;
    for (u32 slot = 0; slot < BATTLE_COMMAND_SLOTS; ++slot) {
        bool offered = slot <= SKILL_FLOOD_ATTACK || slot == SKILL_SANDSTORM || slot == SPECIAL_TACTICS_SLOT;
        if (offered && g_battleCommandChecks[slot](officer)) {
            slots[n++] = slot;
        }
    }
    return n;
}

bool RunBattleCommand(u32 slot, u32 officer)
{
    if (slot >= BATTLE_COMMAND_SLOTS) {
        return false;
    }
    PushHelpContext(static_cast<i32>(slot < SPECIAL_SKILL_COUNT ? g_battleCommandHelp[slot] : SPECIAL_TACTICS_HELP));
    bool done = g_battleCommands[slot](officer);
    PopHelpContext();
    return done;
}

// ---- shared rules ---------------------------------------------------------------------------

u32 CapChance(u32 chance) { return std::min(chance, MAX_CHANCE); }

// Halving comes before the cap: a raw chance of 150 against a composed target gives 75, not 50.
u32 HalveByComposure(u32 target, u32 chance) { return CapChance(HasCalm(target) ? chance >> 1 : chance); }

bool CounterPlotSucceeds(u32 target)
{
    // Without the skill no roll is made. Intelligence 90 gives 90 / 5 + 40 = 58.
    return OfficerHasEffectiveSkill(target, SKILL_COUNTER_PLOT) &&
           RollBattleChance(GetOfficerIntelligence(target) / 5 + 40, target, target);
}

void ShowCounterPlot(u32 counterer, u32 plotter)
{
    BattleEffectAt(EFFECT_COUNTER_PLOT, counterer);
    BattleSay(counterer, COUNTER_PLOT_LINE, {counterer, plotter});
}

namespace {

constexpr u32 CONFUSE_SOUND = 14;

void Confuse(u32 officer)
{
    SetUnitConfused(officer);
    // Must follow SetUnitConfused, because the full move points depend on whether the unit is
    // confused.
    SetUnitMovePoints(officer, GetUnitFullMovePoints(officer));
    BattleDrawUnit(officer);
}

}  // namespace

void ConfuseUnit(u32 officer)
{
    BattleSound(CONFUSE_SOUND, 0);
    Confuse(officer);
    BattlePause(5);
}

void ConfuseUnits(const u32* list)
{
    BattleSound(CONFUSE_SOUND, 0);
    for (; *list != NO_OFFICER; ++list) {
        Confuse(*list);
    }
    BattlePause(3);
}

void ShakeMorale(u32 officer) { SubOfficerMorale(officer, RandomBelow(5) + CONFUSED_MORALE_LOSS_BASE); }

bool DefeatIfWiped(u32 officer, u32 winner)
{
    // Wounded soldiers do not save a unit here; a unit off the map is left alone.
    if (!IsUnitOnMap(officer) || GetUnitHealthySoldiers(officer) != 0) {
        return false;
    }
    DefeatUnit(officer, winner);
    return true;
}

// ---- marks on the map and pickers -----------------------------------------------------------

namespace {

void MarkListed(const u32* list, bool on)
{
    for (; *list != NO_OFFICER; ++list) {
        if (IsUnitOnMap(*list)) {
            SetCellFlag(GetUnitColumn(*list), GetUnitRow(*list), CELL_ATTACK_RANGE, on);
            BattleDrawUnit(*list);
        }
    }
}

}  // namespace

void MarkUnitsOnMap(u32, const u32* list)
{
    ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
    MarkListed(list, true);
}

void UnmarkUnitsOnMap(u32, const u32* list)
{
    // The clear already drops the marks; the pass over the list redraws the units without them.
    ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
    MarkListed(list, false);
}

void MarkCellsInRing(u32 column, u32 row, u32 min, u32 max)
{
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            // Takes the smaller from the larger, as an unsigned difference would wrap. With min 1
            // the centre, at distance 0, gets no mark. Marks set earlier remain.
            u32 d = (x > column ? x - column : column - x) + (y > row ? y - row : row - y);
            if (d >= min && d <= max) {
                SetCellFlag(x, y, CELL_TACTIC_AREA, true);
            }
        }
    }
}

void MarkTacticArea(u32 officer, u32 radius)
{
    if (!IsUnitOnMap(officer)) {
        return;
    }
    MarkCellsInRing(GetUnitColumn(officer), GetUnitRow(officer), 1, radius);
    u32 own[UNIT_LIST_SIZE];
    ListUnitsOf(officer, QUERY_SAME_CAMP | QUERY_ON_MAP, own);
    for (const u32* o = own; *o != NO_OFFICER; ++o) {
        SetCellFlag(GetUnitColumn(*o), GetUnitRow(*o), CELL_TACTIC_AREA, false);
    }
    ShowAreaMarks(true);
}

void ClearAreaMarks() { ClearCellFlagEverywhere(CELL_TACTIC_AREA); }

void ShowAreaMarks(bool on) { BattleShowArea(on); }

void RedrawCellRect(u32 column, u32 row, u32 h, u32 v)
{
    // Signed 64-bit bounds let the rectangle run past the top or left edge: row 1 with v 3 starts
    // at -2 and those cells are skipped, where unsigned arithmetic would wrap.
    for (i64 y = i64{row} - v; y <= i64{row} + v; ++y) {
        for (i64 x = i64{column} - h; x <= i64{column} + h; ++x) {
            if (x >= 0 && y >= 0 && IsOnGrid(static_cast<u32>(x), static_cast<u32>(y))) {
                BattleDrawCell(static_cast<u32>(x), static_cast<u32>(y));
            }
        }
    }
}

u32 PickUnitFromList(u32 officer, const u32* list, u32 prompt)
{
    for (;;) {
        // An answer outside the list is asked again, so callers get a listed unit or NO_OFFICER;
        // with an empty list, cancelling is the one way out.
        u32 o = GetBattlePresenter().PickUnit(officer, list, prompt);
        if (o == NO_OFFICER || IsInList(o, list)) {
            return o;
        }
    }
}

void ShowCannotExecute() { BattleNotice(BATTLE_OWN_TEXT, {}, "不能执行。"_gbk); }
