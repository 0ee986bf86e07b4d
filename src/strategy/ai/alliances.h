#pragma once
// The computer ruler's diplomacy: alliances sought when it is in danger, joint operations
// against its target and joint developments of technologies. Between computer forces a
// proposal is accepted at once; a person hears the envoy and answers.

#include "platform/support.h"

// In danger: an alliance offered to a neighbour of the strongest neighbour that is neither too
// strong nor too weak to matter. 1 when a proposal was made.
u32 AiSeekAlliance(u32 force);
// An alliance of `months` offered to the other force; a person is offered the first gift of
// gold or food that would win him. 1 when it was concluded.
u32 AiProposeAlliance(u32 force, u32 other, u32 months);
// The gift that wins a person over: gold, or food where the gold runs short, in growing steps,
// into the proposal, until the acceptance test passes (false when the stores run out first). A
// food offer carries no gold.
bool AiFindWinningOffer(u32 force, bool (*accepts)());
// Help asked of the ally who can best join the attack on the city. 1 when it was agreed.
u32 AiRequestJointOperation(u32 force, u32 target);
// A technology developed with a force at peace with it (allied first when need be). 1 when a
// proposal was made.
u32 AiSeekJointDevelopment(u32 force);
u32 AiProposeJointDevelopment(u32 force, u32 partner, u32 technology);
