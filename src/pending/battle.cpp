// Stand-ins of the person's battle phase (the shown battle, its days, the computer's phase, the
// battle resolved unseen, the war's aftermath and the battle view are real). Delete each when
// the player's phase lands.

#include "pending/stand_ins.h"

#include "war/entry_points.h"
#include "war/player_phase.h"

// Inciting the people comes with the player's phase of the battle: nothing happens yet.
STAND_IN void InciteCityPeople(u32) {}
// The person's battle phase: no orders yet, and no delegation to take back.
STAND_IN bool RunPlayerPhase(u32) { return false; }
STAND_IN void OfferToTakeBackDelegation(u32) {}
