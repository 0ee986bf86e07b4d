// Stand-ins of the battles: the battle view, the tactical battle, the battle resolved unseen and
// the war's aftermath (the battle state and its units are real). No battle is fought and none is
// won. Delete each when the battles land.

#include "pending/stand_ins.h"

#include "war/entry_points.h"
#include "war/startup_calls.h"
#include "world/outside_calls.h"

STAND_IN void InitBattleViewObjects() {}
STAND_IN void RunBattle() {}
STAND_IN void RunAutoBattle() {}
STAND_IN void ResolveWarOutcome() {}
STAND_IN u32 ScriptWarStrength(u32) { return 0; }
