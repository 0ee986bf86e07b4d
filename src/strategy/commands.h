#pragma once
// The command table of the main screen: every command is one code, 256 + 16 x group + item.
// ExecuteMainCommand runs the group's routine for the item under the item's help context (the
// group's when the group has no items) and returns its result: nonzero when the command was
// carried out, 0 when it was cancelled or refused.

#include "platform/support.h"

constexpr u32 COMMAND_GROUP_TRANSFER = 0;
constexpr u32 COMMAND_GROUP_WAR = 1;
constexpr u32 COMMAND_GROUP_PERSONNEL = 2;
constexpr u32 COMMAND_GROUP_MANAGERS = 3;
constexpr u32 COMMAND_GROUP_INFORMATION = 4;
constexpr u32 COMMAND_GROUP_SYSTEM = 5;
constexpr u32 COMMAND_GROUP_REST = 6;
constexpr u32 COMMAND_GROUP_DIPLOMACY = 7;
constexpr u32 COMMAND_GROUP_MILITARY = 8;
constexpr u32 COMMAND_GROUP_PLOT = 9;
constexpr u32 COMMAND_GROUP_TALENT = 10;
constexpr u32 COMMAND_GROUP_MISSION = 11;
constexpr u32 COMMAND_GROUP_DEVELOP = 12;
constexpr u32 COMMAND_GROUPS = 13;
constexpr u32 COMMAND_CODE_FIRST = 256;
constexpr u32 COMMAND_ITEMS_PER_GROUP = 16;
constexpr u32 MAX_GROUP_ITEMS = 6;

using CommandRoutine = u32 (*)(u32 item);

extern const CommandRoutine g_commandGroups[COMMAND_GROUPS];
// Items of each group's pop-up (0: none, item 0 runs at once); the managers' entry is decided
// by the month (GetCommandMenuCount).
extern const u32 g_commandMenuCounts[COMMAND_GROUPS];
extern const u32 g_commandHelpIds[COMMAND_GROUPS];
// Per group: the item help ids and pop-up icons (graphics-pool offsets), null for none.
extern const u32* const g_commandHelpTables[COMMAND_GROUPS];
extern const u32* const g_commandButtonImages[COMMAND_GROUPS];

// n = code - 256. An item beyond the group's count, or a group beyond 12, is refused (0).
u32 ExecuteMainCommand(u32 n);
// "休息吗？": 1 on yes (the turn ends), 0 on no.
u32 RunRestCommand(u32 item);

// The groups' routines, by the names of the units that carry them out.
u32 RunTransferCommand();
u32 RunMarchCommand();
u32 RunPersonnelCommand(u32 item);
u32 RunManagerCommand(u32 item);
u32 RunInformationCommand(u32 item);
u32 RunSystemCommand(u32 item);
u32 RunDiplomacyCommand(u32 item);
u32 RunMilitaryCommand(u32 item);
u32 RunPlotCommand(u32 item);
u32 RunTalentCommand(u32 item);
u32 RunMissionCommand(u32 item);
u32 RunDevelopCommand();
