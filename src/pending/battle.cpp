// Stand-ins of the battles: the battle view, the tactical battle, the person's battle phase and
// the war's aftermath (the battle state, its units, its days, the computer's phase and the
// battle resolved unseen are real). Delete each when the battles land.

#include "pending/stand_ins.h"

#include "war/entry_points.h"
#include "war/player_phase.h"
#include "war/startup_calls.h"
#include "war/war_aftermath.h"
#include "world/ids.h"
#include "world/outside_calls.h"

STAND_IN void InitBattleViewObjects() {}
STAND_IN void RunBattle() {}
STAND_IN void ResolveWarOutcome() {}
STAND_IN u32 ScriptWarStrength(u32) { return 0; }

// Inciting the people comes with the player's phase of the battle: nothing happens yet.
STAND_IN void InciteCityPeople(u32) {}
// The person's battle phase: no orders yet, and no delegation to take back.
STAND_IN bool RunPlayerPhase(u32) { return false; }
STAND_IN void OfferToTakeBackDelegation(u32) {}
// The war aftermath's escape cities: none yet, so an officer of the battle city cannot escape.
STAND_IN u32 ListEscapeCities(u32, u32* out)
{
    out[0] = NO_CITY;
    return 0;
}
