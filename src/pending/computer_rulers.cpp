// Stand-ins of the computer rulers' strategy and city actions: they do nothing in their turns.
// Delete each when its real routine lands.

#include "pending/stand_ins.h"

#include "strategy/entry_points.h"

STAND_IN void RunAiStrategyPhase() {}
STAND_IN void RunAiCityActions() {}
