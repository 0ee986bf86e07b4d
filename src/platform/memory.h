// Memory blocks, the named pools allocated at start-up, and the swap area with its blocks.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/files.h"

constexpr uint8_t MEMORY_KIND_NONE = 0;
constexpr uint8_t MEMORY_KIND_GLOBAL = 1;
constexpr uint32_t MEMORY_KINDS_ANY = 7;

struct MemoryBlock {
    uint32_t size = 0;
    void* handle = nullptr;
    uint8_t* data = nullptr;
    uint8_t kind = MEMORY_KIND_NONE;
};

// 0 without change when the block is already allocated; sets size = n; 0 when no kind bit is
// set or the allocation fails; else 1 (the memory starts zeroed).
int AllocMemoryBlock(MemoryBlock* block, uint32_t n, uint32_t kinds);
void FreeMemoryBlock(MemoryBlock* block);
// Pointer to byte n, n clamped to the size; null when nothing is allocated.
uint8_t* GetBlockPointer(MemoryBlock* block, uint32_t n);
// Copies cut at the block's end; overlapping ranges are fine. Return the count moved.
uint32_t ReadFromBlock(MemoryBlock* block, uint32_t offset, void* buffer, uint32_t n);
uint32_t WriteToBlock(MemoryBlock* block, uint32_t offset, const void* buffer, uint32_t n);

// Tests refuse allocations through this hook: it sees each requested size and returns false to
// make that allocation fail. An empty hook allows everything.
void SetMemoryAllocHook(std::function<bool(uint32_t size)> hook);
// Blocks allocated and not yet freed.
int32_t GetLiveMemoryBlockCount();

// --- Named pools -------------------------------------------------------------------------------

constexpr uint32_t MESSAGE_MEM_SIZE = 16384;
constexpr uint32_t PACK_MEM_SIZE = 65536;
constexpr uint32_t PCM_MEM_SIZE = 65536;
constexpr uint32_t GRAPH_MEM_SIZE = 65536;
constexpr uint32_t GRAPH_MEM_BTNGRP_OFFSET = 0;
constexpr uint32_t GRAPH_MEM_BTNGRP_SIZE = 44864;
constexpr uint32_t GRAPH_MEM_GRAPH_OFFSET = 44864;
constexpr uint32_t GRAPH_MEM_GRAPH_SIZE = 19312;
constexpr uint32_t PAL256_MEM_SIZE = 16384;
constexpr uint32_t MAP_GRAPHICS_MEM_UNIT = 236800;  // x 1 or 2
constexpr uint32_t MAP_BACK_MEM_UNIT = 36096;  // x 1 or 2
constexpr uint32_t FACE_CACHE_MEM_SIZE = 65536;
constexpr uint32_t MAIN_WIN_MEM_SIZE = 41344;

extern MemoryBlock g_messageMem;  // "MessageMem"
extern MemoryBlock g_packMem;  // "PackMem": shared scratch
extern MemoryBlock g_pcmMem;  // "PCMMem"
extern MemoryBlock g_graphMem;  // "GraphMem"
extern MemoryBlock g_windowMem;  // "WindowMem", g_windowMemSize bytes
extern uint32_t g_windowMemSize;
extern MemoryBlock g_pal256Mem;  // "Pal256Mem"
extern MemoryBlock g_mapGraphicsMem;  // "MGMem"
extern MemoryBlock g_mapBackMem;  // "MapBackMem"
extern MemoryBlock g_faceCacheMem;
extern MemoryBlock g_mainWinMem;  // "MainWinMem"

// --- Swap area ---------------------------------------------------------------------------------

constexpr uint32_t SWAP_AREA_SIZE = 1300000;
constexpr uint32_t SWAP_BLOCK_NONE = 0xFFFFFFFFu;
constexpr uint32_t FONT_MEM_SIZE = 2944;
constexpr uint32_t TEMP_MEM_SIZE = 131072;
constexpr uint32_t TEMP2_MEM_SIZE = 65536;
constexpr uint32_t WIN_EX_MEM_SIZE = 960000;
constexpr const char* SWAP_FILE_NAME = "A:SWAPFILE.HN";

struct SwapArea {
    uint32_t capacity = 0;
    uint32_t used = 0;
    DataFile file;
};

// A region of the swap area. It keeps its own size so that reads and writes stop at its end
// instead of running into the next block.
struct SwapBlock {
    uint32_t offset = SWAP_BLOCK_NONE;
    uint32_t size = 0;
};

extern SwapArea g_swapMemMgr;  // "SwapMemMgr"
extern SwapBlock g_fontMem;  // "FontMem"
extern SwapBlock g_tempMem;  // "TempMem"
extern SwapBlock g_temp2Mem;  // "Temp2Mem"
extern SwapBlock g_winExMem;  // "WinExMem"

// Makes SWAPFILE.HN exactly SWAP_AREA_SIZE zero bytes (kept when it already is), then opens the
// area in memory, or on the file when the memory cannot be had. 0 when capacity is too large or
// the swap file cannot be made.
int OpenSwapArea(SwapArea* area, uint32_t capacity);
int CloseSwapArea(SwapArea* area);
// Carves n bytes from g_swapMemMgr; 0 (offset SWAP_BLOCK_NONE) when they do not fit.
int AllocSwapBlock(SwapBlock* block, uint32_t n);
// Cut at the block's end; 0 for a block that was never carved.
uint32_t ReadSwapBlock(SwapBlock* block, uint32_t offset, void* buffer, uint32_t n);
uint32_t WriteSwapBlock(SwapBlock* block, uint32_t offset, const void* buffer, uint32_t n);

// Frees every pool, closes the swap area and forgets its blocks; clears the allocation hook.
void ResetMemory();
