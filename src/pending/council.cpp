// Stand-in of the yearly council: no goal is judged or set. Delete it when the council lands.

#include "pending/stand_ins.h"

#include "flow/event_entry_points.h"

STAND_IN void RunYearlyCouncil() {}
