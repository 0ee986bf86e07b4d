#pragma once
// The person's officer affairs (group 2): each returns 1 when carried out, 0 when cancelled or
// refused. RunPersonnelCommand (strategy/commands.h) dispatches the group's items.

#include "platform/support.h"

u32 RunRewardCommand();
u32 RunItemsCommand();
u32 RunGiveItemCommand();
u32 RunTakeBackItemCommand();
u32 RunAppointmentCommand();
u32 RunAdvisorCommand();
u32 RunTitleCommand();
u32 RunGovernorCommand();
u32 RunReleaseCommand();
u32 RunSoldierDistributionCommand();
u32 RunRecuperationCommand();
