#pragma once
// A world table reached with an id outside its range. The accessors then hand out a scratch
// record that is never saved, so a bad id can neither read nor damage a real record; in a debug
// build the fault also stops the program, unless a handler (tests) has been installed.

#include <cstring>

#include "platform/support.h"

using WorldIdFaultHandler = void (*)(const char* table, u32 id);

// nullptr restores the default (abort in debug builds, nothing otherwise).
void SetWorldIdFaultHandler(WorldIdFaultHandler handler);
void ReportWorldIdFault(const char* table, u32 id);

// The fault's path, out of line: the accessors' common path is then a bounds check that the
// compiler inlines into each of them.
template <typename Record>
[[gnu::cold, gnu::noinline]] Record& BlankScratchRecord(Record& scratch, const char* what, u32 id)
{
    ReportWorldIdFault(what, id);
    std::memset(&scratch, 0, sizeof(scratch));
    return scratch;
}

// The record of id 1..count in table; for any other id the fault is reported and the scratch
// record, blanked, stands in.
template <typename Record>
inline Record& RecordOrScratch(Record* table, u32 count, Record& scratch, const char* what, u32 id)
{
    if (id - 1 < count) [[likely]] {  // id 0 wraps round
        return table[id - 1];
    }
    return BlankScratchRecord(scratch, what, id);
}
