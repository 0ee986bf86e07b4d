// Encodes the compressed pack: LZ77 over each entry (hash-chain match search with one step of
// lazy matching, choices weighed in bits), literals through a table that gives the most frequent
// literal bytes the shortest numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using PackLiteralTable = std::array<uint8_t, 256>;

// Bits of the number v in the pack's code (2 for 0-1, 4 for 2-5, 6 for 6-13, ...).
uint32_t PackNumberBits(uint64_t v);

// Byte values ordered by how often the encoder emits them as literals across all entries,
// most frequent first; every byte value appears once.
PackLiteralTable ChoosePackLiteralTable(const std::vector<std::vector<uint8_t>>& entries);

// One entry's bit stream (padded with zero bits to a whole byte).
std::vector<uint8_t> EncodePackStream(const uint8_t* data, size_t n, const PackLiteralTable& table);

// A whole pack file: our header ("HESHUAN" 0x1A "PACK" and the entry count, big-endian), the
// table, the directory (bytes 0-3 of each entry hold the stream's length), the streams. False
// when the file would pass the 2 GiB the reader's offsets allow.
bool BuildPackFile(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>* out);
