// The command groups still to be built: each answers as a command that was cancelled.

#include "strategy/commands.h"

u32 RunTransferCommand() { return 0; }
u32 RunMarchCommand() { return 0; }
u32 RunPersonnelCommand(u32) { return 0; }
u32 RunManagerCommand(u32) { return 0; }
u32 RunInformationCommand(u32) { return 0; }
u32 RunSystemCommand(u32) { return 0; }
u32 RunDiplomacyCommand(u32) { return 0; }
u32 RunMilitaryCommand(u32) { return 0; }
u32 RunPlotCommand(u32) { return 0; }
u32 RunTalentCommand(u32) { return 0; }
u32 RunMissionCommand(u32) { return 0; }
u32 RunDevelopCommand() { return 0; }
