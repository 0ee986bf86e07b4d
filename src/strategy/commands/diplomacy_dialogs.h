#pragma once
// The envoy's commands as a person gives them, and the proposals with the audience that is
// played whenever a person's force is on either side. RunDiplomacyCommand (strategy/commands.h)
// is the group's entry.

#include "platform/support.h"

// Each returns 1 when an envoy was sent.
u32 RunAllianceCommand();
u32 RunJointOperationCommand();
u32 RunGiftCommand();
u32 RunSurrenderCommand();
u32 RunJointDevelopmentCommand();
u32 RunAidCommand();

// The proposal in g_diplomacyProposal judged, played as an audience with a person on either
// side, and applied; true when it was accepted.
bool ProposeAlliance(u32 force);
bool ProposeJointOperation(u32 force);
bool ProposeGift();
bool ProposeSurrender();
bool ProposeJointDevelopment(u32 force);
bool ProposeAid();

// The audience of the proposal `item`: an AudienceResult (never AUDIENCE_ADVICE).
u32 RunEnvoyAudience(u32 proposer, u32 item, bool formulaAccepts, const char* headerText, u32 blockMessage);
