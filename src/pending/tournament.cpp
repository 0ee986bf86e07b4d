// Stand-in of the tournament: none is held. Delete it when the tournament lands.

#include "pending/stand_ins.h"

#include "flow/event_entry_points.h"

STAND_IN void RunTournament() { LogPendingCall("RunTournament"); }
