/*
 * Packs byte strings into one archive: the limits are checked first, so a refusal leaves the
 * output alone, then the index is filled while the bodies are appended behind it.
 */
#include "datakit/archive_writer.h"

#include "platform/archive.h"
#include "platform/byte_order.h"

bool BuildIndexedArchive(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>* out)
{
    if (entries.size() > ARCHIVE_MAX_ENTRIES) return false;
    uint64_t total = 0;
    for (const std::vector<uint8_t>& entry : entries) {
        if (entry.size() > ARCHIVE_MAX_ENTRY_SIZE) return false;
        total += entry.size();
    }
    const size_t indexEnd = 2 + entries.size() * ARCHIVE_INDEX_ENTRY_SIZE;
    std::vector<uint8_t> bytes(indexEnd);
    bytes.reserve(indexEnd + total);
    StoreU16Le(bytes.data(), static_cast<uint16_t>(entries.size()));
    // Offsets count from the end of the index. Even 65535 entries of 65535 bytes make
    // 4,294,836,225, which fits 32 bits.
    uint32_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* field = bytes.data() + 2 + i * ARCHIVE_INDEX_ENTRY_SIZE;
        StoreU32Le(field, offset);
        StoreU16Le(field + 4, static_cast<uint16_t>(entries[i].size()));
        bytes.insert(bytes.end(), entries[i].begin(), entries[i].end());
        offset += static_cast<uint32_t>(entries[i].size());
    }
    *out = std::move(bytes);
    return true;
}
