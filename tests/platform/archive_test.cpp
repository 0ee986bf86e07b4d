/*
 * Builds small archives in memory or on disk and checks that entries are read from the right place
 * and that bad indexes, buffers and files are refused. An archive is a two-byte count, then six
 * bytes per entry (a four-byte offset and a two-byte size), then the data, with offsets counted
 * from the end of the index. Every data byte equals its own file position, so the first byte read
 * tells where the read began. Tests close what they open, and some then check that no memory block
 * or file handle is left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/archive.h"
#include "platform/byte_order.h"
#include "platform/memory.h"
#include "support/temp_dirs.h"

namespace {

// Index entries as stored; the data area is filled with its own file offsets (mod 256).
std::vector<uint8_t> MakeArchive(const std::vector<std::pair<uint32_t, uint16_t>>& index, size_t dataSize)
{
    std::vector<uint8_t> bytes(2 + 6 * index.size());
    StoreU16Le(bytes.data(), static_cast<uint16_t>(index.size()));
    for (size_t i = 0; i < index.size(); ++i) {
        StoreU32Le(bytes.data() + 2 + 6 * i, index[i].first);
        StoreU16Le(bytes.data() + 2 + 6 * i + 4, index[i].second);
    }
    while (bytes.size() < 2 + 6 * index.size() + dataSize) bytes.push_back(static_cast<uint8_t>(bytes.size()));
    return bytes;
}

TEST(IndexedArchive, EntriesAreReadAfterTheIndexAndCheckedAgainstFileAndBuffer)
{
    // Three entries: data starts at file offset 20; 30 bytes of data.
    std::vector<uint8_t> bytes = MakeArchive({{0, 10}, {10, 20}, {25, 6}}, 30);
    IndexedArchive archive;
    ASSERT_EQ(OpenIndexedArchiveFromBytes(&archive, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    EXPECT_EQ(archive.count, 3u);
    // firstByte matters only where a read should succeed; in the refused rows it is a filler.
    struct Case {
        uint32_t entry, capacity, expected;
        uint8_t firstByte;
    };
    const Case cases[] = {
        {0, 10, 10, 20},  // offset 0 of a 3-entry archive is file offset 20
        {1, 64, 20, 30},         {2, 64, 0, 0},  // 25 + 6 runs one byte past the file
        {1, 19, 0, 0},  // does not fit the buffer
        {3, 64, 0, 0},  // beyond the count
        {0xFFFFFFFFu, 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<uint8_t> buffer(64, 0);
        EXPECT_EQ(ReadArchiveEntry(&archive, c.entry, buffer.data(), c.capacity), c.expected);
        if (c.expected) {
            EXPECT_EQ(buffer[0], c.firstByte);
        }
    }
    EXPECT_EQ(GetArchiveEntrySize(&archive, 1), 20u);
    EXPECT_EQ(GetArchiveEntrySize(&archive, 3), 0u);
    // Closing also clears the index pointer and the count.
    CloseIndexedArchive(&archive);
    EXPECT_EQ(archive.index, nullptr);
    EXPECT_EQ(archive.count, 0u);
}

TEST(IndexedArchive, HugeOffsetIsRefused)
{
    // The data starts at 8, so in 32 bits 0xFFFFFFF0 + 8 + 100 wraps round to 92, which would seem
    // to lie inside the 208-byte file. The bounds check must not be misled by that sum.
    std::vector<uint8_t> bytes = MakeArchive({{0xFFFFFFF0u, 100}}, 200);
    IndexedArchive archive;
    ASSERT_EQ(OpenIndexedArchiveFromBytes(&archive, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    std::vector<uint8_t> buffer(100);
    EXPECT_EQ(ReadArchiveEntry(&archive, 0, buffer.data(), 100), 0u);
    CloseIndexedArchive(&archive);
}

TEST(IndexedArchive, EmptyArchiveAnswersNothing)
{
    std::vector<uint8_t> bytes = MakeArchive({}, 0);
    IndexedArchive archive;
    // Two bytes holding a count of zero are a complete archive: it opens, but has no entry to
    // read.
    ASSERT_EQ(OpenIndexedArchiveFromBytes(&archive, bytes.data(), 2), 1);
    uint8_t b;
    for (uint32_t n : {0u, 1u, 65535u}) EXPECT_EQ(ReadArchiveEntry(&archive, n, &b, 1), 0u);
    CloseIndexedArchive(&archive);
}

TEST(IndexedArchive, ShortFilesDoNotOpen)
{
    std::vector<uint8_t> bytes = MakeArchive({{0, 1}, {1, 1}, {2, 1}}, 3);
    // No bytes, half of the count, and 19 bytes where a count of 3 needs an index ending at 20.
    for (uint32_t keep : {0u, 1u, 2u + 6 * 3 - 1}) {
        SCOPED_TRACE(keep);
        IndexedArchive archive;
        EXPECT_EQ(OpenIndexedArchiveFromBytes(&archive, bytes.data(), keep), 0);
        EXPECT_EQ(archive.index, nullptr);
        EXPECT_EQ(archive.file.cached, 0);
    }
    // A failed open gives back whatever it allocated, since the test closes nothing.
    EXPECT_EQ(GetLiveMemoryBlockCount(), 0);
}

TEST(IndexedArchive, OpensFromDiskCachedOrNot)
{
    ScopedGameDirs dirs;
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("taiki.hn"), MakeArchive({{0, 4}, {4, 4}}, 8)));
    for (uint32_t flags : {0u, DATA_FILE_PRELOAD}) {
        SCOPED_TRACE(flags);
        IndexedArchive archive;
        ASSERT_EQ(OpenIndexedArchive(&archive, "A:TAIKI.HN", flags), 1);
        uint8_t buffer[4] = {};
        EXPECT_EQ(ReadArchiveEntry(&archive, 1, buffer, 4), 4u);
        // Two entries put the data at 2 + 6 x 2 = 14, and entry 1 starts 4 bytes into it.
        EXPECT_EQ(buffer[0], 14 + 4);
        CloseIndexedArchive(&archive);
        EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    }
    IndexedArchive missing;
    EXPECT_EQ(OpenIndexedArchive(&missing, "A:SNDATA.HN", 0), 0);
    EXPECT_EQ(GetLiveMemoryBlockCount(), 0);
}

}  // namespace
