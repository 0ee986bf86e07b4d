// Stand-in of the music room: the title menu's entry comes back at once. Delete it when the room
// lands.

#include "pending/stand_ins.h"

#include "setup/entry_points.h"

STAND_IN void RunMusicRoom() { LogPendingCall("RunMusicRoom"); }
