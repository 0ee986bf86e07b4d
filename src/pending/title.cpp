// Stand-in of the title sequence: no game is started or loaded, so the months pass on the world
// as it is. Delete it when the title menu and the new game land.

#include "pending/stand_ins.h"

#include "setup/entry_points.h"

STAND_IN void RunTitleSequence() {}
