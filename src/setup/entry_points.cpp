// The title sequence, empty until the title menu and new game are filled in.

#include "setup/entry_points.h"

void RunTitleSequence() {}
