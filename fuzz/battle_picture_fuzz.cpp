// ReadTerrainPicture on outside bytes: a map number, then a whole battle map pack. A picture it
// takes must compose every cell of the field; one it refuses must say why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/memory.h"
#include "war/battle_graphics.h"
#include "war/battle_state.h"
#include "war/battle_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const bool pools = AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL) &&
                              AllocMemoryBlock(&g_mapGraphicsMem, MAP_GRAPHICS_MEM_UNIT, MEMORY_KIND_GLOBAL);
    if (!pools) return 0;
    DataFile pack;
    if (!OpenDataFileFromBytes(&pack, data + 1, static_cast<uint32_t>(size - 1))) return 0;
    ResetBattle();
    std::string problem;
    if (ReadTerrainPicture(&pack, data[0], &problem)) {
        u8 picture[CELL_PICTURE_BYTES];
        for (u32 i = 0; i < BATTLE_CELLS; ++i)
            ComposeCellPicture(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS, DRAW_FIRE, picture);
    } else if (problem.empty()) {
        __builtin_trap();
    }
    ReleaseDataFileCache(&pack);
    return 0;
}
