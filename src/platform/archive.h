// The indexed archive: u16 count, then count x (u32 offset, u16 size) little-endian, then the
// entries; an entry's offset counts from the end of the index. The pack reader sits beside it.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/pack.h"

constexpr uint32_t ARCHIVE_INDEX_ENTRY_SIZE = 6;

struct IndexedArchive {
    uint8_t* index = nullptr;  // the 6 x count index bytes as stored
    DataFile file;
    uint32_t count = 0;
    int32_t fileSize = 0;  // entries must lie inside it
};

// 0 when the file does not open or its index is cut short; nothing stays allocated then.
int OpenIndexedArchive(IndexedArchive* archive, const char* name, uint32_t flags);
// The same over bytes in memory (tests, fuzzing); the bytes are copied.
int OpenIndexedArchiveFromBytes(IndexedArchive* archive, const void* bytes, uint32_t n);
// The size entry n states; 0 when n >= count.
uint32_t GetArchiveEntrySize(const IndexedArchive* archive, uint32_t n);
// True when every entry of the index lies inside the file.
bool ArchiveEntriesFit(const IndexedArchive* archive);
// Reads entry n into buffer (capacity bytes) and returns the count read; 0 when n >= count, the
// entry runs past the end of the file, or it does not fit the buffer.
uint32_t ReadArchiveEntry(IndexedArchive* archive, uint32_t n, void* buffer, uint32_t capacity);
// Closes the file, frees its cache and the index.
void CloseIndexedArchive(IndexedArchive* archive);
