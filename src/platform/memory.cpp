/*
 * Hands out zeroed heap blocks and slices of a fixed-size swap file. A heap block's kind tells
 * whether it owns memory, and copies through either sort of block are cut at its end. Swap blocks
 * are carved one after another from g_swapMemMgr by raising its used mark, so OpenSwapArea has to
 * run on it before their data can be read or written, and no single swap block can be given back.
 * ResetMemory returns the pools and the swap area to their initial state.
 */
#include "platform/memory.h"

#include <cstring>
#include <new>
#include <utility>

MemoryBlock g_messageMem;
MemoryBlock g_packMem;
MemoryBlock g_pcmMem;
MemoryBlock g_graphMem;
MemoryBlock g_windowMem;
uint32_t g_windowMemSize = 0;
MemoryBlock g_pal256Mem;
MemoryBlock g_mapGraphicsMem;
MemoryBlock g_mapBackMem;
MemoryBlock g_faceCacheMem;
MemoryBlock g_mainWinMem;

SwapArea g_swapMemMgr;
SwapBlock g_fontMem;
SwapBlock g_tempMem;
SwapBlock g_temp2Mem;
SwapBlock g_winExMem;

namespace {

std::function<bool(uint32_t)> g_memoryAllocHook;
int32_t g_liveMemoryBlocks = 0;

constexpr uint32_t SWAP_FILL_PIECE = 32768;
constexpr uint32_t SWAP_FILE_FLAGS =
    DATA_FILE_CACHE_ONLY | DATA_FILE_PER_ACCESS | FILE_MODE_READ_WRITE | FILE_MODE_GAME_BIT;

// Subtracts instead of adding offset and n, so a huge n cannot wrap past the check. With size 100
// and offset 90, n = 20 is cut to 10; offset 100 gives 0.
uint32_t CutToSize(uint32_t size, uint32_t offset, uint32_t n)
{
    if (offset >= size) return 0;
    return n < size - offset ? n : size - offset;
}

// Writes SWAP_AREA_SIZE zero bytes; false when the disk takes fewer.
bool FillSwapFile()
{
    DiskFile disk;
    if (!OpenDiskFile(&disk, SWAP_FILE_NAME, FILE_MODE_CREATE)) return false;
    static const uint8_t zeros[SWAP_FILL_PIECE] = {};
    uint32_t written = 0;
    while (written < SWAP_AREA_SIZE) {
        // 1,300,000 bytes take 39 full pieces and a last one of 22,048.
        uint32_t want = SWAP_AREA_SIZE - written < SWAP_FILL_PIECE ? SWAP_AREA_SIZE - written : SWAP_FILL_PIECE;
        uint32_t put = WriteFileBytes(disk.handle, zeros, want);
        written += put;
        // A short write just goes round again; a write of nothing ends the loop, which would
        // otherwise never finish.
        if (put == 0) break;
    }
    CloseFileHandle(disk.handle);
    return written == SWAP_AREA_SIZE;
}

}  // namespace

int AllocMemoryBlock(MemoryBlock* block, uint32_t n, uint32_t kinds)
{
    // An owned block is refused, because overwriting its pointer would leak the memory. Free it
    // first to change its size.
    if (block->kind != MEMORY_KIND_NONE) return 0;
    block->size = n;
    if ((kinds & MEMORY_KINDS_ANY) == 0) return 0;
    if (g_memoryAllocHook && !g_memoryAllocHook(n)) return 0;
    // The trailing () zeroes the memory, and nothrow turns exhaustion into a null pointer. A block
    // of size 0 still gets one byte.
    uint8_t* data = new (std::nothrow) uint8_t[n == 0 ? 1 : n]();
    if (data == nullptr) return 0;
    block->data = data;
    block->handle = data;
    block->kind = MEMORY_KIND_GLOBAL;
    ++g_liveMemoryBlocks;
    return 1;
}

// Harmless on a block that owns nothing, so it may be called twice. The size field keeps its old
// value; kind is what marks the block as empty.
void FreeMemoryBlock(MemoryBlock* block)
{
    if (block->kind == MEMORY_KIND_GLOBAL) {
        delete[] block->data;
        --g_liveMemoryBlocks;
    }
    block->data = nullptr;
    block->handle = nullptr;
    block->kind = MEMORY_KIND_NONE;
}

uint8_t* GetBlockPointer(MemoryBlock* block, uint32_t n)
{
    if (block->kind == MEMORY_KIND_NONE) return nullptr;
    // An n at or beyond the size yields the address just past the last byte, which may be compared
    // but not dereferenced.
    return block->data + (n < block->size ? n : block->size);
}

uint32_t ReadFromBlock(MemoryBlock* block, uint32_t offset, void* buffer, uint32_t n)
{
    if (block->kind == MEMORY_KIND_NONE) return 0;
    uint32_t count = CutToSize(block->size, offset, n);
    if (count > 0) std::memmove(buffer, block->data + offset, count);
    return count;
}

uint32_t WriteToBlock(MemoryBlock* block, uint32_t offset, const void* buffer, uint32_t n)
{
    if (block->kind == MEMORY_KIND_NONE) return 0;
    uint32_t count = CutToSize(block->size, offset, n);
    if (count > 0) std::memmove(block->data + offset, buffer, count);
    return count;
}

void SetMemoryAllocHook(std::function<bool(uint32_t size)> hook) { g_memoryAllocHook = std::move(hook); }

int32_t GetLiveMemoryBlockCount() { return g_liveMemoryBlocks; }

int OpenSwapArea(SwapArea* area, uint32_t capacity)
{
    if (capacity > SWAP_AREA_SIZE) return 0;
    area->capacity = capacity;
    // Restarts carving at offset 0. Swap blocks carved earlier keep their offsets and would
    // overlap new ones.
    area->used = 0;
    DiskFile disk;
    bool fits = false;
    if (OpenDiskFile(&disk, SWAP_FILE_NAME, FILE_MODE_READ)) {
        // Only the length is checked: a file of the right size is reused with whatever it
        // contains, so a fresh swap block need not read as zeros.
        fits = GetDiskFileSize(&disk) == static_cast<int32_t>(SWAP_AREA_SIZE);
        CloseFileHandle(disk.handle);
    }
    // A swap file cut short by a full disk would make the later blocks read short: refuse it.
    if (!fits && !FillSwapFile()) return 0;
    return OpenDataFile(&area->file, SWAP_FILE_NAME, SWAP_FILE_FLAGS);
}

int CloseSwapArea(SwapArea* area)
{
    // An area in memory holds its 1,300,000 bytes in the file's cache.
    CloseDataFile(&area->file);
    ReleaseDataFileCache(&area->file);
    return 1;
}

// Carves the next n bytes at the used mark. The four named sizes, 2,944 + 131,072 + 65,536 +
// 960,000, come to 1,159,552 and leave 140,448 bytes. The sum is taken in 64 bits so that a large
// n cannot wrap and seem to fit.
int AllocSwapBlock(SwapBlock* block, uint32_t n)
{
    // The fixed limit, not the stored capacity, as the game has always checked it.
    if (static_cast<uint64_t>(g_swapMemMgr.used) + n > SWAP_AREA_SIZE) {
        block->offset = SWAP_BLOCK_NONE;
        block->size = 0;
        return 0;
    }
    block->offset = g_swapMemMgr.used;
    block->size = n;
    g_swapMemMgr.used += n;
    return 1;
}

uint32_t ReadSwapBlock(SwapBlock* block, uint32_t offset, void* buffer, uint32_t n)
{
    if (block->offset == SWAP_BLOCK_NONE) return 0;
    uint32_t count = CutToSize(block->size, offset, n);
    if (count == 0) return 0;
    // The block's offset is relative to the start of the file. The sum stays below SWAP_AREA_SIZE,
    // so the cast to a signed offset loses nothing.
    return ReadDataFileAt(&g_swapMemMgr.file, static_cast<int32_t>(block->offset + offset), buffer, count);
}

uint32_t WriteSwapBlock(SwapBlock* block, uint32_t offset, const void* buffer, uint32_t n)
{
    if (block->offset == SWAP_BLOCK_NONE) return 0;
    uint32_t count = CutToSize(block->size, offset, n);
    if (count == 0) return 0;
    return WriteDataFileAt(&g_swapMemMgr.file, static_cast<int32_t>(block->offset + offset), buffer, count);
}

void ResetMemory()
{
    for (MemoryBlock* pool : {&g_messageMem, &g_packMem, &g_pcmMem, &g_graphMem, &g_windowMem, &g_pal256Mem,
                              &g_mapGraphicsMem, &g_mapBackMem, &g_faceCacheMem, &g_mainWinMem}) {
        FreeMemoryBlock(pool);
        // FreeMemoryBlock leaves the size alone, so it is cleared here.
        pool->size = 0;
    }
    g_windowMemSize = 0;
    CloseSwapArea(&g_swapMemMgr);
    ReleaseDataFileCache(&g_swapMemMgr.file);
    g_swapMemMgr = SwapArea{};
    // Back to SWAP_BLOCK_NONE, so a stale block reads and writes nothing instead of reaching into
    // an area opened later.
    for (SwapBlock* block : {&g_fontMem, &g_tempMem, &g_temp2Mem, &g_winExMem}) *block = SwapBlock{};
    g_memoryAllocHook = nullptr;
}
