// ReadPackEntry on outside bytes: either the input is a whole pack file, or (to reach deep into
// the decoder quickly) it is a bit stream wrapped in a valid table and directory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_order.h"
#include "platform/memory.h"
#include "platform/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const bool wholeFile = data[0] & 1;
    const uint32_t entry = (data[0] >> 1) & 3;
    const uint32_t capacity = LoadU16Be(data + 1);
    data += 3;
    size -= 3;

    std::vector<uint8_t> file;
    if (wholeFile) {
        file.assign(data, data + size);
    } else {
        if (size < 2) return 0;
        file.assign(PACK_DIRECTORY_OFFSET + PACK_DIRECTORY_ENTRY_SIZE * 4, 0);
        for (uint32_t c = 0; c < PACK_TABLE_SIZE; ++c) file[PACK_TABLE_OFFSET + c] = static_cast<uint8_t>(c * 7);
        for (uint32_t n = 0; n < 4; ++n) {
            uint8_t* field = file.data() + PACK_DIRECTORY_OFFSET + n * PACK_DIRECTORY_ENTRY_SIZE;
            StoreU32Be(field + 4, LoadU16Be(data) + n);  // decoded size
            StoreU32Be(field + 8, static_cast<uint32_t>(file.size()));
        }
        file.insert(file.end(), data + 2, data + size);
    }

    DataFile pack;
    if (!OpenDataFileFromBytes(&pack, file.data(), static_cast<uint32_t>(file.size()))) return 0;
    // Exactly the capacity on the heap, so any write past it is caught.
    std::vector<uint8_t> buffer(capacity);
    uint32_t decoded = ReadPackEntry(&pack, entry, buffer.data(), capacity);
    if (decoded > capacity) __builtin_trap();
    uint32_t stated = 0;
    if (decoded > 0 && (!GetPackEntrySize(&pack, entry, &stated) || stated != decoded)) __builtin_trap();
    ReleaseDataFileCache(&pack);
    return 0;
}
