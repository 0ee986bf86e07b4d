#pragma once
// A world table reached with an id outside its range. The accessors then hand out a scratch
// record that is never saved, so a bad id can neither read nor damage a real record; in a debug
// build the fault also stops the program, unless a handler (tests) has been installed.

#include "platform/support.h"

using WorldIdFaultHandler = void (*)(const char* table, u32 id);

// nullptr restores the default (abort in debug builds, nothing otherwise).
void SetWorldIdFaultHandler(WorldIdFaultHandler handler);
void ReportWorldIdFault(const char* table, u32 id);
