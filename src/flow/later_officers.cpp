/*
 * Keeps one scenario's archive entry in a single static buffer and hands out pointers to its
 * records. The count guards that buffer: a load zeroes it first and sets it only after a full
 * read, so a failed load leaves no record reachable. Record pointers aim into the buffer, so a
 * later load can change what they show.
 */
#include "flow/later_officers.h"

#include <cstdio>

#include "platform/archive.h"

namespace {
u8 g_laterOfficerWindow[LATER_OFFICER_WINDOW_SIZE];
u32 g_laterOfficerCount = 0;

i32 Refuse(const char* why, u32 scenario)
{
    std::fprintf(stderr, "TAIKI.HN: %s (scenario %u)\n", why, scenario);
    g_laterOfficerCount = 0;
    return -1;
}
}  // namespace

i32 LoadLaterOfficerEntryFrom(IndexedArchive* archive, u32 scenario)
{
    g_laterOfficerCount = 0;
    if (scenario == 0 || scenario > archive->count) {
        return Refuse("no entry for the scenario", scenario);
    }
    u32 size = GetArchiveEntrySize(archive, scenario - 1);
    if (size > LATER_OFFICER_WINDOW_SIZE) {
        return Refuse("the entry is larger than 32,768 bytes", scenario);
    }
    // An empty entry skips the read and gives 0, not -1.
    if (size > 0 &&
        ReadArchiveEntry(archive, scenario - 1, g_laterOfficerWindow, sizeof g_laterOfficerWindow) != size) {
        return Refuse("the entry cannot be read", scenario);
    }
    // Division drops a partial record: 140 / 69 = 2.
    g_laterOfficerCount = size / LATER_OFFICER_RECORD_SIZE;
    return static_cast<i32>(g_laterOfficerCount);
}

i32 LoadLaterOfficerEntry(u32 scenario)
{
    IndexedArchive archive;
    if (!OpenIndexedArchive(&archive, LATER_OFFICERS_FILE, 0)) {
        return Refuse("missing or unreadable", scenario);
    }
    i32 count = LoadLaterOfficerEntryFrom(&archive, scenario);
    CloseIndexedArchive(&archive);
    return count;
}

u32 GetLoadedLaterOfficerCount() { return g_laterOfficerCount; }

const u8* GetLaterOfficerRecord(u32 index)
{
    return index < g_laterOfficerCount ? g_laterOfficerWindow + index * LATER_OFFICER_RECORD_SIZE : nullptr;
}

void ResetLaterOfficers() { g_laterOfficerCount = 0; }
