#pragma once
// The battle command table: slot n (0..31) is the tactic of special skill n, slot 32 the special
// tactics. Each slot has the person's command (it asks for a target and a confirmation, then
// carries the tactic out; true ends the unit's action), an availability check, an icon and a
// help context. Also the rules every tactic shares: the capped and composure-halved chances,
// the counter plot, confusing units, the target and area marks on the map and the pickers.

#include "platform/support.h"
#include "world/officers.h"

using BattleCommand = bool (*)(u32 officer);

inline constexpr u32 BATTLE_COMMAND_SLOTS = 33;
inline constexpr u32 SPECIAL_TACTICS_SLOT = 32;
// The tactic list offers slots 0-16, 29 and 32.
inline constexpr u32 TACTIC_LIST_SIZE = 19;
inline constexpr u32 SPECIAL_TACTICS_HELP = 5040;

extern const BattleCommand g_battleCommands[BATTLE_COMMAND_SLOTS];
extern const BattleCommand g_battleCommandChecks[BATTLE_COMMAND_SLOTS];
extern const u32 g_battleCommandIcons[BATTLE_COMMAND_SLOTS];
extern const u32 g_battleCommandHelp[SPECIAL_SKILL_COUNT];

bool NoBattleCommand(u32 officer);
// The slots of the tactic list whose check passes, in slot order; the count.
u32 ListUsableTactics(u32 officer, u32* slots);
// The slot's command with its help context pushed meanwhile; false for a slot out of range.
bool RunBattleCommand(u32 slot, u32 officer);

// Tactic marks: a unit that holds one has seen through that tactic.
inline constexpr u32 TACTIC_MARK_FIRE_PLOT = 0;
inline constexpr u32 TACTIC_MARK_CONFUSION = 1;
inline constexpr u32 TACTIC_MARK_INFIGHTING = 2;
inline constexpr u32 TACTIC_MARK_AMBUSH = 4;
inline constexpr u32 TACTIC_MARK_ILLUSION = 5;
inline constexpr u32 TACTIC_MARK_SORCERY = 6;
inline constexpr u32 TACTIC_MARK_VOLLEY = 8;
inline constexpr u32 TACTIC_MARK_SANDFALL = 9;

inline constexpr u32 MAX_CHANCE = 100;
inline constexpr u32 COUNTER_PLOT_LINE = 35056;
inline constexpr u32 CONFUSED_MORALE_LOSS_BASE = 5;  // plus RandomBelow(5)

// ---- shared rules ---------------------------------------------------------------------------

// Halved when the target keeps his composure, then capped at 100.
u32 HalveByComposure(u32 target, u32 chance);
u32 CapChance(u32 chance);
bool CounterPlotSucceeds(u32 target);
void ShowCounterPlot(u32 counterer, u32 plotter);
// Confused: move points back to full (1 while confused), redrawn.
void ConfuseUnit(u32 officer);
void ConfuseUnits(const u32* list);
// The morale a plot's victim loses: RandomBelow(5) + 5.
void ShakeMorale(u32 officer);
// Defeats the unit by `winner` when it has no healthy soldiers left; true when it did.
bool DefeatIfWiped(u32 officer, u32 winner);

// ---- marks on the map and pickers -----------------------------------------------------------

void MarkUnitsOnMap(u32 officer, const u32* list);
void UnmarkUnitsOnMap(u32 officer, const u32* list);
// The area mark on every cell of the grid at Manhattan distance min..max from the cell.
void MarkCellsInRing(u32 column, u32 row, u32 min, u32 max);
// The ring 1..radius around the officer, less his own camp's cells, shown as the tactic area.
void MarkTacticArea(u32 officer, u32 radius);
void ClearAreaMarks();
void ShowAreaMarks(bool on);
// Redraws the (2h + 1) x (2v + 1) cells around the cell that lie on the grid.
void RedrawCellRect(u32 column, u32 row, u32 h, u32 v);
// The person picks a unit of the list (marked on the map meanwhile); NO_OFFICER when cancelled.
u32 PickUnitFromList(u32 officer, const u32* list, u32 prompt);
// "不能执行。"
void ShowCannotExecute();
