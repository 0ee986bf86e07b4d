// Stand-in of the officer registration editor: the title menu's entry comes back as cancelled.
// Delete it when the editor lands.

#include "pending/stand_ins.h"

#include "setup/entry_points.h"

STAND_IN void RunOfficerRegistration() { LogPendingCall("RunOfficerRegistration"); }
