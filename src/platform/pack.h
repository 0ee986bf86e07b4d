// The compressed pack: a literal table, a directory of entries, and one LZ77 bit stream per
// entry (numbers coded as k one-bits, a zero, then k + 1 value bits; MSB first).
#pragma once

#include <cstdint>

#include "platform/files.h"

constexpr uint32_t PACK_HEADER_SIZE = 16;
constexpr uint32_t PACK_TABLE_OFFSET = 16;
constexpr uint32_t PACK_TABLE_SIZE = 256;
constexpr uint32_t PACK_DIRECTORY_OFFSET = 272;
constexpr uint32_t PACK_DIRECTORY_ENTRY_SIZE = 12;
constexpr uint32_t PACK_MATCH_BASE = 256;  // numbers from here on are matches: distance = m - 256
constexpr uint32_t PACK_MIN_MATCH = 3;  // a match length is its number + 3
// Longest run of one-bits in a number: 30 gives numbers up to 2^32 - 3.
constexpr uint32_t PACK_MAX_PREFIX_ONES = 30;

// Decodes entry n into buffer, which holds capacity bytes. Returns the decoded size, or 0 when
// the entry is bad: the table or directory entry cannot be read, the size exceeds capacity, a
// match reaches before the start of the output (or has distance 0), a number has an overlong
// prefix, or the stream ends before the size is reached. A bad entry may leave part of the
// buffer written.
uint32_t ReadPackEntry(DataFile* file, uint32_t n, uint8_t* buffer, uint32_t capacity);

// The decoded size that directory entry n states; 0 when the directory entry cannot be read.
int GetPackEntrySize(DataFile* file, uint32_t n, uint32_t* size);

// Checks the directory of a pack of fileSize bytes. It ends where the first stream begins; each
// entry that holds data must have its stream behind the directory and inside the file. With
// decodeLimit > 0 each such entry is also decoded: it must state at most decodeLimit bytes and
// its stream must give them all. True when the pack passes.
bool CheckPackDirectory(DataFile* file, uint32_t fileSize, uint32_t decodeLimit);
