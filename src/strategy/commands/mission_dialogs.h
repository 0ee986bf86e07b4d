#pragma once
// The special duty's missions as a person gives them; RunMissionCommand (strategy/commands.h)
// is the group's entry.

#include "platform/support.h"

u32 RunAgentCommand();
u32 RunJourneyCommand();
u32 RunMarketCommand();
u32 RunInspectionCommand();

// The tour's situation met and handled with the person's answers, then rewarded and told.
void DoInspection(u32 city, u32 officer);
