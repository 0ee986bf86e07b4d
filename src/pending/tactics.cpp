// Stand-ins of the battle tactics: no tactic can be used and none is carried out. Delete each
// block when its unit lands.

#include "pending/stand_ins.h"

#include "war/tactics_special.h"

// ---- divination ----
STAND_IN bool CanUseDivination(u32) { return false; }
STAND_IN bool CommandDivination(u32) { return false; }
