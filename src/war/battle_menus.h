#pragma once
// The person's menus in the shown battle: the unit menu's entries, the battle menu (browse the
// units, the formations, delegation, retreat, end of orders), delegating units to the computer
// and lifting it, the retreat menu and a commander's change of formation.

#include "platform/support.h"

// Unit menu entries.
inline constexpr u32 UNIT_MENU_COMMANDS = 0;
inline constexpr u32 UNIT_MENU_FACING = 1;
inline constexpr u32 UNIT_MENU_FORMATION = 2;
inline constexpr u32 UNIT_MENU_PERSUADE = 3;
inline constexpr u32 UNIT_MENU_RAPID_ATTACK = 4;
inline constexpr u32 UNIT_MENU_ROUSE = 5;
inline constexpr u32 UNIT_MENU_INCITE = 6;
inline constexpr u32 UNIT_MENU_VOLLEY = 7;
inline constexpr u32 UNIT_MENU_ENTRIES = 8;

// The battle menu's entries.
inline constexpr u32 BATTLE_MENU_BROWSE = 0;
inline constexpr u32 BATTLE_MENU_FORMATIONS = 1;
inline constexpr u32 BATTLE_MENU_DELEGATE = 2;
inline constexpr u32 BATTLE_MENU_RETREAT = 3;
inline constexpr u32 BATTLE_MENU_END = 4;

// The retreat menu's entries.
inline constexpr u32 RETREAT_ONE_UNIT = 0;
inline constexpr u32 RETREAT_WHOLE_ARMY = 1;
inline constexpr u32 RETREAT_WAITING_OFFICERS = 2;

// The unit menu entries the officer may use, in entry order; their count.
u32 ListUnitMenuEntries(u32 officer, u32* entries);
u32 GetUnitMenuHelp(u32 entry);
// The entry's action; true when the unit has acted.
bool RunUnitMenuEntry(u32 entry, u32 officer);

// Nonzero when the phase is to end; a cancel only leaves the menu.
bool RunBattleMenu(u32 side);
// `lift`: the menu lifting delegation. True when the phase is to end (delegating) or when the
// delegation was lifted (lifting).
bool RunDelegationMenu(u32 side, bool lift);
// The retreat menu's entries for the side; their count.
u32 ListRetreatEntries(u32 side, u32* entries);
bool RunRetreatMenu(u32 side);
// The commander picks a unit of his own on the map and changes its formation; true when he did.
bool ChangeFormationByCommander(u32 commander);
