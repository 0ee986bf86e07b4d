// Stand-ins of the battles: the battle view, the tactical battle, the battle resolved unseen and
// the war's aftermath. No battle is fought and none is won. Delete each when the battles land.

#include "pending/stand_ins.h"

#include "war/entry_points.h"
#include "war/startup_calls.h"
#include "world/ids.h"
#include "world/officers.h"
#include "world/outside_calls.h"

STAND_IN u32 g_battleUnseen = 0;
STAND_IN u32 g_targetCity = NO_CITY;

STAND_IN void InitBattleViewObjects() {}
STAND_IN u32 GetBattleWinner() { return 0xFFFF; }
STAND_IN u32 GetSideForce(u32) { return 255; }
STAND_IN void RunBattle() {}
STAND_IN void RunAutoBattle() {}
STAND_IN void ResolveWarOutcome() {}
STAND_IN u32 ScriptWarStrength(u32) { return 0; }
STAND_IN u32 GetUnitHealthySoldiers(u32) { return 0xFFFF; }
STAND_IN u32 GetUnitWounded(u32) { return 0xFFFF; }
STAND_IN u32 GetUnitStamina(u32) { return 0; }
STAND_IN bool IsUnitDone(u32) { return false; }
// Items that grant skills are the battle unit's; until then only the officer's own count.
STAND_IN bool OfficerHasEffectiveSkill(u32 officer, u32 skill) { return OfficerHasSkill(officer, skill); }
