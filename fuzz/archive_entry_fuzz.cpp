// ReadArchiveEntry on outside bytes: every entry is read into a buffer of exactly its size, and
// once into one byte less.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/archive.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IndexedArchive archive;
    if (!OpenIndexedArchiveFromBytes(&archive, data, static_cast<uint32_t>(size))) return 0;
    const uint32_t entries = archive.count < 512 ? archive.count + 1 : 512;
    for (uint32_t n = 0; n < entries; ++n) {
        uint32_t stated = GetArchiveEntrySize(&archive, n);
        std::vector<uint8_t> buffer(stated);
        uint32_t got = ReadArchiveEntry(&archive, n, buffer.data(), stated);
        if (got != 0 && got != stated) __builtin_trap();
        if (stated > 0 && ReadArchiveEntry(&archive, n, buffer.data(), stated - 1) != 0) __builtin_trap();
    }
    CloseIndexedArchive(&archive);
    return 0;
}
