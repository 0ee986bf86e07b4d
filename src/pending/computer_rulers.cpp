// Stand-ins of the computer rulers: they do nothing in their turns. Delete each when the
// computer rulers land.

#include "pending/stand_ins.h"

#include "strategy/entry_points.h"

STAND_IN void AssessMilitarySituation() {}
STAND_IN void RunAiStrategyPhase() {}
STAND_IN void RunAiCityActions() {}
STAND_IN void FreeAiWorkspace() {}
