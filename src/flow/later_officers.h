#pragma once
// The later officers of each scenario (TAIKI.HN, an indexed archive; entry n - 1 belongs to
// scenario n): 69-byte records, an officer state then an officer profile, in the order of the
// world header's appearing-officer list. A scenario's entry is read once per January into a
// window of 32,768 bytes.

#include <cstddef>

#include "platform/support.h"

struct IndexedArchive;

inline constexpr u32 LATER_OFFICER_RECORD_SIZE = 69;
inline constexpr u32 LATER_OFFICER_WINDOW_SIZE = 32768;
inline constexpr u32 LATER_OFFICER_WINDOW_RECORDS = LATER_OFFICER_WINDOW_SIZE / LATER_OFFICER_RECORD_SIZE;  // 474
inline constexpr const char* LATER_OFFICERS_FILE = "A:TAIKI.HN";

// Reads scenario's entry from the file (or from the archive given) into the window. Returns the
// number of whole records it holds, or -1 (the window then holds none) when the file is missing,
// has no entry for the scenario, or the entry is larger than the window or cannot be read; the
// reason is reported once on stderr, naming the file.
i32 LoadLaterOfficerEntry(u32 scenario);
i32 LoadLaterOfficerEntryFrom(IndexedArchive* archive, u32 scenario);
u32 GetLoadedLaterOfficerCount();
// Record i of the loaded entry: its 31 state bytes, then its 38 profile bytes; nullptr past the
// records loaded.
const u8* GetLaterOfficerRecord(u32 index);
// Nothing loaded.
void ResetLaterOfficers();
