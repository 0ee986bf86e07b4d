/*
 * Reads archives made of a little-endian 16-bit entry count, an index of fixed-size records and
 * the entry data. Opening loads the whole index into an array the IndexedArchive owns; sizes and
 * positions come from that array, and entry data is read from the file on request. A failed load
 * leaves the count at zero, so size and read requests return 0.
 */
#include "platform/archive.h"

#include <climits>

#include "platform/byte_order.h"
#include "platform/memory.h"

namespace {

constexpr uint32_t ARCHIVE_COUNT_SIZE = 2;

void ForgetArchive(IndexedArchive* archive)
{
    CloseDataFile(&archive->file);
    ReleaseDataFileCache(&archive->file);
    delete[] archive->index;
    archive->index = nullptr;
    archive->count = 0;
    archive->fileSize = 0;
}

// Reads the count and the index of an archive whose file is open.
int LoadArchiveIndex(IndexedArchive* archive)
{
    archive->fileSize = GetDataFileSize(&archive->file);
    uint8_t countBytes[ARCHIVE_COUNT_SIZE];
    if (archive->fileSize < 0 ||
        ReadDataFileAt(&archive->file, 0, countBytes, sizeof countBytes) != sizeof countBytes) {
        ForgetArchive(archive);
        return 0;
    }
    uint32_t count = LoadU16Le(countBytes);
    uint32_t indexSize = count * ARCHIVE_INDEX_ENTRY_SIZE;
    // The pointer must be null or own an array by now, so an archive needs a null index before its
    // first opening.
    delete[] archive->index;  // opened again
    archive->index = new uint8_t[indexSize == 0 ? 1 : indexSize];
    if (ReadDataFileAt(&archive->file, ARCHIVE_COUNT_SIZE, archive->index, indexSize) != indexSize) {
        ForgetArchive(archive);
        return 0;
    }
    archive->count = count;
    return 1;
}

}  // namespace

int OpenIndexedArchive(IndexedArchive* archive, const char* name, uint32_t flags)
{
    if (!OpenDataFile(&archive->file, name, flags | FILE_MODE_GAME_BIT)) return 0;
    return LoadArchiveIndex(archive);
}

int OpenIndexedArchiveFromBytes(IndexedArchive* archive, const void* bytes, uint32_t n)
{
    if (!OpenDataFileFromBytes(&archive->file, bytes, n)) return 0;
    return LoadArchiveIndex(archive);
}

uint32_t GetArchiveEntrySize(const IndexedArchive* archive, uint32_t n)
{
    if (n >= archive->count) return 0;
    // A record starts with a 32-bit offset, followed at byte 4 by a 16-bit size, which limits an
    // entry to 65535 bytes.
    return LoadU16Le(archive->index + n * ARCHIVE_INDEX_ENTRY_SIZE + 4);
}

namespace {

// Where entry n (below the count) starts in the file.
int64_t EntryStart(const IndexedArchive* archive, uint32_t n)
{
    // Stored offsets count from the end of the index: with three entries, offset 100 means byte 2
    // + 3 * ARCHIVE_INDEX_ENTRY_SIZE + 100. The sum is 64-bit so a large offset cannot wrap round
    // and seem to fit.
    return static_cast<int64_t>(LoadU32Le(archive->index + n * ARCHIVE_INDEX_ENTRY_SIZE)) + ARCHIVE_COUNT_SIZE +
           static_cast<int64_t>(archive->count) * ARCHIVE_INDEX_ENTRY_SIZE;
}

}  // namespace

bool ArchiveEntriesFit(const IndexedArchive* archive)
{
    for (uint32_t n = 0; n < archive->count; ++n)
        if (EntryStart(archive, n) + GetArchiveEntrySize(archive, n) > archive->fileSize) return false;
    return true;
}

uint32_t ReadArchiveEntry(IndexedArchive* archive, uint32_t n, void* buffer, uint32_t capacity)
{
    if (n >= archive->count) return 0;
    uint32_t size = GetArchiveEntrySize(archive, n);
    int64_t start = EntryStart(archive, n);
    // An entry is read whole or not at all: a buffer that is too small gets nothing. The caller
    // sees 0 for that, for a bad index and for an empty entry alike.
    if (start + size > archive->fileSize || size > capacity) return 0;
    return ReadDataFileAt(&archive->file, static_cast<int32_t>(start), buffer, size);
}

void CloseIndexedArchive(IndexedArchive* archive) { ForgetArchive(archive); }
