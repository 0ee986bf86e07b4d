// Writes the indexed archive: u16 count, count x (u32 offset, u16 size) little-endian, entries.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t ARCHIVE_MAX_ENTRIES = 0xFFFF;
constexpr uint32_t ARCHIVE_MAX_ENTRY_SIZE = 0xFFFF;

// The entries laid out in order after the index. False (out untouched) when there are more than
// ARCHIVE_MAX_ENTRIES entries or one is larger than ARCHIVE_MAX_ENTRY_SIZE bytes.
bool BuildIndexedArchive(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>* out);
