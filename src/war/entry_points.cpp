// The war routines the turn engine calls, empty until the battle state, the tactical battle,
// the battle resolved unseen and the war aftermath are filled in (each replaces its own bodies).

#include "war/entry_points.h"

u32 g_battleUnseen = 0;

u32 GetBattleWinner() { return 0xFFFF; }
u32 GetSideForce(u32) { return 255; }
void RunBattle() {}
void RunAutoBattle() {}
void ResolveWarOutcome() {}
