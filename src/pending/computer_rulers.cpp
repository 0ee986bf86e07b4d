// Stand-in of the computer rulers' strategy: it does nothing in their turns. Delete it when the
// real routine lands.

#include "pending/stand_ins.h"

#include "strategy/entry_points.h"

STAND_IN void RunAiStrategyPhase() {}
