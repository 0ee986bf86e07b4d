/*
 * Checks a decoder that reads one entry of a pack: a 256-byte literal table, a directory of sizes
 * and stream offsets, and a bit stream for each entry. NumberBits spells a number as text,
 * BitsToBytes packs the text, MakePack builds the file around it, and Decode opens those bytes and
 * reads an entry into a guarded buffer. A result of 0 stands for a bad entry and also for an entry
 * of size 0. The last test takes the same format through a file on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/memory.h"
#include "platform/pack.h"
#include "support/temp_dirs.h"

namespace {

// Streams are spelled as bit strings here so the decoder is checked apart from our encoder.
std::vector<uint8_t> BitsToBytes(const std::string& bits)
{
    // Sized from the text length, spaces included, which may be too large; the resize at the end
    // cuts it to the digits actually stored.
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    size_t i = 0;
    for (char c : bits) {
        if (c == ' ') continue;
        // Bits fill each byte from the top, so "01" becomes 0x40, and unused low bits of the last
        // byte stay zero.
        if (c == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        ++i;
    }
    out.resize((i + 7) / 8);
    return out;
}

// A number is width - 1 ones, a zero, then width payload bits. Width w covers 2^w - 2 to 2^(w+1) -
// 3, so 5 has width 2: the prefix is "10", the payload is 5 - 2 = 3, and the result is "1011".
// Zero gives "00".
std::string NumberBits(uint64_t v)
{
    uint32_t width = 0;
    while ((uint64_t{1} << (width + 1)) - 2 <= v) ++width;
    uint64_t prefix = (uint64_t{1} << width) - 2;
    std::string s(width - 1, '1');
    s += '0';
    // The test comes before the decrement takes effect in the body, so the unsigned counter runs
    // from width - 1 down to 0 and stops without wrapping inside the loop.
    for (uint32_t b = width; b-- > 0;) s += ((v - prefix) >> b) & 1 ? '1' : '0';
    return s + " ";
}

// Literal number c stands for byte 0xFF - c, so a test sees the table being used.
std::vector<uint8_t> MakePack(const std::vector<std::pair<uint32_t, std::string>>& entries)
{
    std::vector<uint8_t> pack(PACK_DIRECTORY_OFFSET + PACK_DIRECTORY_ENTRY_SIZE * entries.size(), 0);
    for (uint32_t c = 0; c < 256; ++c) pack[PACK_TABLE_OFFSET + c] = static_cast<uint8_t>(0xFF - c);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Taken afresh in each round, because the insert below may move the vector's storage.
        uint8_t* field = pack.data() + PACK_DIRECTORY_OFFSET + i * PACK_DIRECTORY_ENTRY_SIZE;
        StoreU32Be(field + 4, entries[i].first);
        // The current end of the pack is where this stream will start, so the offset has to be
        // stored before the insert.
        StoreU32Be(field + 8, static_cast<uint32_t>(pack.size()));
        std::vector<uint8_t> stream = BitsToBytes(entries[i].second);
        pack.insert(pack.end(), stream.begin(), stream.end());
    }
    return pack;
}

struct Decoded {
    uint32_t result;
    std::vector<uint8_t> bytes;
};

// Eight guard bytes follow the capacity handed to the reader, and they must survive failed reads
// too. The returned bytes are cut to the result, so a failure yields an empty vector.
Decoded Decode(const std::vector<uint8_t>& pack, uint32_t n, uint32_t capacity)
{
    DataFile file;
    EXPECT_EQ(OpenDataFileFromBytes(&file, pack.data(), static_cast<uint32_t>(pack.size())), 1);
    std::vector<uint8_t> buffer(capacity + 8, 0xEE);
    uint32_t result = ReadPackEntry(&file, n, buffer.data(), capacity);
    ReleaseDataFileCache(&file);
    for (size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << "written past capacity";
    buffer.resize(result);
    return {result, buffer};
}

const std::string L0 = NumberBits(0);
const std::string L1 = NumberBits(1);
// Symbols below 256 are literals; from 256 up they are matches with distance symbol - 256. A
// second number follows with the length, and 3 is added to it.
const std::string MATCH_1 = NumberBits(257);

TEST(PackReader, NumbersSymbolsAndFaults)
{
    struct Case {
        const char* what;
        uint32_t size;
        std::string bits;
        uint32_t capacity;
        std::vector<uint8_t> expected;  // empty: the entry is bad
    };
    // The overlapping copy has distance 2 and length 1 + 3 = 4, so it reads bytes it has just
    // written. In "stream ends before the size" the four padding bits decode as two more literals,
    // which makes four bytes, still one short of five. The match-length row uses exactly 24 bits,
    // so no padding can pass for a length.
    const Case cases[] = {
        {"00 is literal 0", 1, "00", 8, {0xFF}},
        {"01 is literal 1", 1, "01", 8, {0xFE}},
        {"1011 is literal 5", 1, "1011", 8, {0xFA}},
        {"codes of 6 and 255", 2, "110000 1111111000000001", 8, {0xF9, 0x00}},
        {"257 with length 0 repeats the last byte 3 times",
         5,
         L1 + L0 + MATCH_1 + NumberBits(0),
         8,
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"overlapping copy of distance 2",
         6,
         L0 + L1 + NumberBits(258) + NumberBits(1),
         8,
         {0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE}},
        {"a match past the size is cut at the end", 3, L0 + MATCH_1 + NumberBits(40), 3, {0xFF, 0xFF, 0xFF}},
        {"trailing bits after the size are ignored", 1, L1 + "111111111111111111111111111111111", 1, {0xFE}},
        {"size 0 decodes nothing", 0, "", 0, {}},
        {"distance 0 is refused", 4, L0 + NumberBits(256) + NumberBits(0), 8, {}},
        {"distance before the output start", 4, L0 + NumberBits(258) + NumberBits(0), 8, {}},
        {"a match as the first symbol", 3, MATCH_1 + NumberBits(0), 8, {}},
        {"31 one-bits are an overlong prefix", 2, L0 + std::string(31, '1') + "0" + std::string(31, '0'), 8, {}},
        {"64 one-bits", 2, L0 + std::string(64, '1'), 8, {}},
        // Streams end on a byte boundary; the zero bits that pad the last byte read as literal 0.
        {"stream ends before the size", 5, L0 + L1, 8, {}},
        {"stream ends inside a number", 2, L0 + "1110", 8, {}},
        {"stream ends inside a match length", 10, L1 + L1 + L1 + L0 + MATCH_1, 16, {}},
        {"size larger than the capacity", 2, L0 + L1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = Decode(MakePack({{c.size, c.bits}}), 0, c.capacity);
        // The size 0 row also lands here, since its correct result is 0 as well.
        if (c.expected.empty()) {
            EXPECT_EQ(d.result, 0u);
        } else {
            EXPECT_EQ(d.result, c.size);
            EXPECT_EQ(d.bytes, c.expected);
        }
    }
}

TEST(PackReader, SizeIsBigEndianAndEntriesAreFoundByNumber)
{
    std::string literals;
    // 256 is chosen because its bytes are 00 00 01 00; read in the wrong order they would mean
    // 65536.
    for (int i = 0; i < 256; ++i) literals += L1;
    std::vector<uint8_t> pack = MakePack({{1, L0}, {256, literals}});
    EXPECT_EQ(LoadU32Be(pack.data() + PACK_DIRECTORY_OFFSET + 12 + 4), 256u);
    Decoded d = Decode(pack, 1, 256);
    EXPECT_EQ(d.result, 256u);
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(256, 0xFE));
    DataFile file;
    ASSERT_EQ(OpenDataFileFromBytes(&file, pack.data(), static_cast<uint32_t>(pack.size())), 1);
    uint32_t size = 0;
    EXPECT_EQ(GetPackEntrySize(&file, 1, &size), 1);
    EXPECT_EQ(size, 256u);
    EXPECT_EQ(GetPackEntrySize(&file, 1000, &size), 0);
    ReleaseDataFileCache(&file);
}

TEST(PackReader, BrokenFilesAreRefused)
{
    std::vector<uint8_t> good = MakePack({{1, L0}});
    struct Case {
        const char* what;
        size_t keep;  // bytes of the good file kept
        uint32_t entry;
        uint32_t streamOffset;  // 0 keeps the directory's
    };
    // Directory entries are 12 bytes, so entry 0x20000000 lies at 0x180000000, which does not fit
    // in 32 bits; a 32-bit product would keep just 0x80000000.
    const Case cases[] = {
        {"no full literal table", PACK_TABLE_OFFSET + 100, 0, 0},
        {"no full directory entry", PACK_DIRECTORY_OFFSET + 8, 0, 0},
        {"entry beyond the directory", good.size(), 5, 0},
        {"entry number whose offset wraps", good.size(), 0x20000000u, 0},
        {"stream offset past the file", good.size(), 0, 5000},
        {"stream offset past 2 GiB", good.size(), 0, 0x80000010u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pack(good.begin(), good.begin() + static_cast<long>(c.keep));
        // Overwrites the offset field of entry 0, so rows that set it must keep the whole file.
        if (c.streamOffset != 0) StoreU32Be(pack.data() + PACK_DIRECTORY_OFFSET + 8, c.streamOffset);
        // Decode also expects the open to succeed, so the refusal has to come from reading the
        // entry.
        EXPECT_EQ(Decode(pack, c.entry, 16).result, 0u);
    }
}

// A stream longer than the reader's 1,024-byte buffer, read from disk through a kept-open file.
TEST(PackReader, LongStreamFromAnUncachedFile)
{
    ScopedGameDirs dirs;
    std::string bits;
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 3000; ++i) {
        // Cycling through 0 to 199 mixes codes of different lengths, so numbers start at varying
        // bit positions and can straddle a buffer refill.
        bits += NumberBits(i % 200);
        expected.push_back(static_cast<uint8_t>(0xFF - i % 200));
        // The first match comes at i = 6, when seven bytes are already out, so distance 5 is in
        // range from the start.
        if (i % 7 == 6) {
            bits += NumberBits(256 + 5) + NumberBits(i % 11);
            // The vector grows with each push, so the index moves along and lengths above 5 repeat
            // bytes added by this same loop, as the decoder's copy does.
            for (uint32_t k = 0; k < i % 11 + 3; ++k) expected.push_back(expected[expected.size() - 5]);
        }
    }
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("LONG.HN"), MakePack({{static_cast<uint32_t>(expected.size()), bits}})));
    ASSERT_GT(bits.size() / 8, 4000u);
    DataFile file;
    ASSERT_EQ(OpenGameDataFile(&file, "A:LONG.HN", 0), 1);
    std::vector<uint8_t> out(expected.size());
    EXPECT_EQ(ReadPackEntry(&file, 0, out.data(), static_cast<uint32_t>(out.size())), expected.size());
    EXPECT_EQ(out, expected);
    CloseDataFile(&file);
}

}  // namespace
