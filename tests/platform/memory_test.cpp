/*
 * Exercises heap-backed memory blocks and swap blocks carved one after another from a single area
 * with a file behind it. Many tests work on global pools, so the fixture resets them after each
 * test and then demands that no live block is left; blocks local to a test are freed by the test
 * itself. The swap tests add temporary directories and open the area before they allocate from it.
 * An allocation hook can refuse chosen sizes, which is how the disk fallback is reached.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "support/temp_dirs.h"

namespace {

class MemoryTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so one failure does not leave filled
    // pools for the next test.
    void TearDown() override
    {
        ResetMemory();
        EXPECT_EQ(GetLiveMemoryBlockCount(), 0);
    }
};

TEST_F(MemoryTest, SecondAllocationIsRefusedAndKeepsTheMemory)
{
    ASSERT_EQ(AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, 1), 1);
    uint8_t* first = g_packMem.data;
    // New blocks are expected to be zeroed; the last byte is checked because a partial clear would
    // miss it.
    EXPECT_EQ(first[PACK_MEM_SIZE - 1], 0);
    EXPECT_EQ(AllocMemoryBlock(&g_packMem, 10, 1), 0);
    EXPECT_EQ(g_packMem.data, first);
    EXPECT_EQ(g_packMem.size, PACK_MEM_SIZE);

    MemoryBlock noKind;
    EXPECT_EQ(AllocMemoryBlock(&noKind, 10, 8), 0);
    EXPECT_EQ(noKind.kind, MEMORY_KIND_NONE);
    // Each of these three request values ends in the same stored kind, while 8 above is refused
    // and leaves the block empty.
    for (uint32_t kinds : {1u, 2u, 4u}) {
        MemoryBlock block;
        EXPECT_EQ(AllocMemoryBlock(&block, 10, kinds), 1);
        EXPECT_EQ(block.kind, MEMORY_KIND_GLOBAL);
        FreeMemoryBlock(&block);
        EXPECT_EQ(block.kind, MEMORY_KIND_NONE);
        EXPECT_EQ(block.data, nullptr);
    }
    // The hook decides by size: 1000 is not below 1000, so the next request fails. The refused
    // block must then behave as an empty one, giving a null pointer and zero bytes read.
    SetMemoryAllocHook([](uint32_t size) { return size < 1000; });
    MemoryBlock refused;
    EXPECT_EQ(AllocMemoryBlock(&refused, 1000, 1), 0);
    EXPECT_EQ(GetBlockPointer(&refused, 0), nullptr);
    EXPECT_EQ(ReadFromBlock(&refused, 0, first, 10), 0u);
}

TEST_F(MemoryTest, PointerAndCopiesAreCutAtTheBlockEnd)
{
    MemoryBlock block;
    const uint32_t size = 200;
    ASSERT_EQ(AllocMemoryBlock(&block, size, 1), 1);
    // An offset past the end is pulled back to one past the last byte: 210 becomes 200. That
    // pointer marks the end and must not be read through.
    EXPECT_EQ(GetBlockPointer(&block, size + 10), block.data + size);
    EXPECT_EQ(GetBlockPointer(&block, 5), block.data + 5);
    struct Case {
        uint32_t offset, n, expected;
    };
    // The rows with 0xFFFFFFFF guard the 32-bit sum: 10 + 0xFFFFFFFF wraps to 9 and would pass a
    // plain comparison with the size. The count has to be cut to what remains, 200 - 10 = 190.
    const Case cases[] = {{size - 40, 100, 40}, {0, size, size},      {size, 1, 0},
                          {size + 5, 1, 0},     {0xFFFFFFFFu, 10, 0}, {10, 0xFFFFFFFFu, size - 10}};
    std::vector<uint8_t> buffer(size, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " n " << c.n);
        EXPECT_EQ(WriteToBlock(&block, c.offset, buffer.data(), c.n), c.expected);
        EXPECT_EQ(ReadFromBlock(&block, c.offset, buffer.data(), c.n), c.expected);
    }
    FreeMemoryBlock(&block);
}

TEST_F(MemoryTest, CopiesInsideOneBlockMayOverlap)
{
    MemoryBlock block;
    ASSERT_EQ(AllocMemoryBlock(&block, 8, 1), 1);
    const uint8_t start[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    WriteToBlock(&block, 0, start, 8);
    // Source and target overlap by four bytes. A simple forward byte copy would read bytes it had
    // just written and give 1 2 1 2 1 2 1 2, so the copy must behave like memmove.
    EXPECT_EQ(WriteToBlock(&block, 2, block.data, 6), 6u);
    const uint8_t expected[8] = {1, 2, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(block.data, expected, 8), 0);
    FreeMemoryBlock(&block);
}

class SwapTest : public MemoryTest {
protected:
    // As a fixture member it is destroyed after TearDown, so the memory reset still runs while the
    // directories exist.
    ScopedGameDirs dirs;
    std::string SwapPath() const { return dirs.UserPath("SWAPFILE.HN"); }
};

TEST_F(SwapTest, BlocksAreCarvedInOrderUpToTheFixedLimit)
{
    ASSERT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 1);
    ASSERT_EQ(AllocSwapBlock(&g_fontMem, FONT_MEM_SIZE), 1);
    ASSERT_EQ(AllocSwapBlock(&g_tempMem, TEMP_MEM_SIZE), 1);
    ASSERT_EQ(AllocSwapBlock(&g_temp2Mem, TEMP2_MEM_SIZE), 1);
    ASSERT_EQ(AllocSwapBlock(&g_winExMem, WIN_EX_MEM_SIZE), 1);
    // Each offset is the sum of the sizes before it, with no padding: 2944 for the font block,
    // then 2944 + 131072 = 134016, then + 65536 = 199552. The last block adds 960000 to reach
    // 1159552.
    EXPECT_EQ(g_tempMem.offset, 2944u);
    EXPECT_EQ(g_temp2Mem.offset, 134016u);
    EXPECT_EQ(g_winExMem.offset, 199552u);
    EXPECT_EQ(g_swapMemMgr.used, 1159552u);

    SwapBlock rest, tooMuch;
    // A request that fills the area exactly must succeed; one more byte must not.
    EXPECT_EQ(AllocSwapBlock(&rest, SWAP_AREA_SIZE - 1159552u), 1);
    EXPECT_EQ(AllocSwapBlock(&tooMuch, 1), 0);
    EXPECT_EQ(tooMuch.offset, SWAP_BLOCK_NONE);
}

TEST_F(SwapTest, WholeAreaThenOneByteFailsAndTheFailedBlockIsNeverUsed)
{
    ASSERT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 1);
    SwapBlock all, one;
    EXPECT_EQ(AllocSwapBlock(&all, SWAP_AREA_SIZE), 1);
    EXPECT_EQ(AllocSwapBlock(&one, 1), 0);
    EXPECT_EQ(one.offset, SWAP_BLOCK_NONE);
    uint8_t b[4] = {1, 2, 3, 4};
    // A block that failed to allocate keeps the "none" offset, and access through it moves no
    // bytes instead of using that value as a position.
    EXPECT_EQ(WriteSwapBlock(&one, 0, b, 4), 0u);
    EXPECT_EQ(ReadSwapBlock(&one, 0, b, 4), 0u);
    // A huge request must not wrap the 32-bit sum.
    g_swapMemMgr.used = 10;
    // 10 + 0xFFFFFFFF is 9 in 32 bits, which would look like a request that fits.
    EXPECT_EQ(AllocSwapBlock(&one, 0xFFFFFFFFu), 0);
}

// Reads and writes stop at the block's own end, so TempMem can never spill into Temp2Mem. The
// same must hold in memory and on the disk fallback.
TEST_F(SwapTest, BlockAccessIsCutAtTheBlockEndInMemoryAndOnDisk)
{
    for (bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "disk" : "memory");
        ResetMemory();
        // Refusing just the one allocation of the whole area leaves the file as the storage. It is
        // set after the reset and before the open, because the choice between memory and disk is
        // made on opening.
        if (onDisk) SetMemoryAllocHook([](uint32_t size) { return size != SWAP_AREA_SIZE; });
        ASSERT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 1);
        EXPECT_EQ(g_swapMemMgr.file.cached, onDisk ? 0 : 1);
        ASSERT_EQ(AllocSwapBlock(&g_tempMem, TEMP_MEM_SIZE), 1);
        ASSERT_EQ(AllocSwapBlock(&g_temp2Mem, TEMP2_MEM_SIZE), 1);
        const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        EXPECT_EQ(WriteSwapBlock(&g_tempMem, TEMP_MEM_SIZE - 2, data, 10), 2u);
        EXPECT_EQ(WriteSwapBlock(&g_tempMem, TEMP_MEM_SIZE, data, 10), 0u);
        uint8_t back[10] = {};
        // The second block starts where the first ends, so the eight bytes cut from the write
        // above would show up here as non-zero.
        EXPECT_EQ(ReadSwapBlock(&g_temp2Mem, 0, back, 10), 10u);
        EXPECT_EQ(std::count(back, back + 10, 0), 10);
        EXPECT_EQ(ReadSwapBlock(&g_tempMem, TEMP_MEM_SIZE - 2, back, 10), 2u);
        EXPECT_EQ(back[1], 2);
        EXPECT_EQ(WriteSwapBlock(&g_temp2Mem, 100, data, 10), 10u);
        EXPECT_EQ(ReadSwapBlock(&g_temp2Mem, 100, back, 10), 10u);
        EXPECT_EQ(std::memcmp(back, data, 10), 0);
        // In both modes the file is not held open between accesses.
        EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
        std::vector<uint8_t> disk = ReadTestFile(SwapPath());
        ASSERT_EQ(disk.size(), SWAP_AREA_SIZE);
        // The second block begins at TEMP_MEM_SIZE, so this is the first byte written at its
        // offset 100. On disk it is the 1 from data; in memory mode the write has not reached the
        // file.
        EXPECT_EQ(disk[TEMP_MEM_SIZE + 100], onDisk ? 1 : 0);
        CloseSwapArea(&g_swapMemMgr);
    }
}

TEST_F(SwapTest, SwapFileIsMadeExactlyOnce)
{
    // Missing, short and long files are all replaced by SWAP_AREA_SIZE zero bytes.
    for (int32_t existing :
         {-1, 0, static_cast<int32_t>(SWAP_AREA_SIZE) - 1, static_cast<int32_t>(SWAP_AREA_SIZE) + 1}) {
        SCOPED_TRACE(existing);
        ResetMemory();
        // Clears what the previous round left, so that -1 really means a missing file while 0
        // means an empty one.
        unlink(SwapPath().c_str());
        if (existing >= 0) {
            // The non-zero fill exposes old bytes that survive when the file is replaced.
            ASSERT_TRUE(WriteTestFile(SwapPath(), std::vector<uint8_t>(existing, 0x11)));
        }
        ASSERT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 1);
        std::vector<uint8_t> disk = ReadTestFile(SwapPath());
        ASSERT_EQ(disk.size(), SWAP_AREA_SIZE);
        EXPECT_EQ(std::count(disk.begin(), disk.end(), 0), static_cast<long>(SWAP_AREA_SIZE));
    }
    // A file of the right size is kept and not read.
    ResetMemory();
    std::vector<uint8_t> marked(SWAP_AREA_SIZE, 0);
    marked[5] = 0x77;
    ASSERT_TRUE(WriteTestFile(SwapPath(), marked));
    // The counters run on across calls, so they are compared with a snapshot rather than with
    // zero.
    uint32_t readsBefore = GetDiskFileCounters().reads;
    uint32_t writesBefore = GetDiskFileCounters().writes;
    ASSERT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 1);
    EXPECT_EQ(GetDiskFileCounters().reads, readsBefore);
    EXPECT_EQ(GetDiskFileCounters().writes, writesBefore);
    // The marker shows that the file was not rewritten with zeros.
    EXPECT_EQ(ReadTestFile(SwapPath())[5], 0x77);
}

TEST_F(SwapTest, TooLargeCapacityFailsWithoutTouchingTheDisk)
{
    uint32_t opensBefore = GetDiskFileCounters().opens;
    EXPECT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE + 1), 0);
    // One byte too many is refused before the file is opened, so no swap file is left behind.
    EXPECT_EQ(GetDiskFileCounters().opens, opensBefore);
    EXPECT_FALSE(TestFileExists(SwapPath()));
}

TEST_F(SwapTest, SwapFileThatCannotBeMadeIsAFailure)
{
    // A directory where the file should be: it can be neither read as the swap file nor created.
    ASSERT_EQ(mkdir(SwapPath().c_str(), 0755), 0);
    EXPECT_EQ(OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE), 0);
}

TEST_F(MemoryTest, ResetFreesEveryPool)
{
    // The window size is a separate global that the reset must clear along with the block.
    g_windowMemSize = 1000;
    ASSERT_EQ(AllocMemoryBlock(&g_messageMem, MESSAGE_MEM_SIZE, 1), 1);
    ASSERT_EQ(AllocMemoryBlock(&g_windowMem, g_windowMemSize, 1), 1);
    ASSERT_EQ(AllocMemoryBlock(&g_mapGraphicsMem, MAP_GRAPHICS_MEM_UNIT * 2, 1), 1);
    EXPECT_EQ(GetLiveMemoryBlockCount(), 3);
    // TearDown resets again, so a reset with nothing left to free has to work too.
    ResetMemory();
    EXPECT_EQ(GetLiveMemoryBlockCount(), 0);
    EXPECT_EQ(g_windowMem.kind, MEMORY_KIND_NONE);
    EXPECT_EQ(g_windowMemSize, 0u);
}

}  // namespace
