/*
 * Loads one battle's field from the map pack into the shared battle grids. Both layers go into
 * local buffers first, and the grids change only once both are known to be 600 bytes. Castle cells
 * are numbered last, since that step works on the grids just loaded.
 */
#include "war/battle_map.h"

#include <cstdio>

#include "flow/startup.h"
#include "platform/files.h"
#include "platform/pack.h"
#include "war/battle_state.h"

namespace {

// Returns false in each case, so a caller can refuse and explain in one statement; `problem` may
// be null.
bool Refuse(std::string* problem, const char* what, u32 map)
{
    if (problem != nullptr) {
        char text[128];
        std::snprintf(text, sizeof(text), "HEXMAP.HN: battle map %u: %s", static_cast<unsigned>(map), what);
        *problem = text;
    }
    return false;
}

// One 600-byte layer of the map; the buffer has room for a longer entry so that its length
// can be told.
bool ReadLayer(DataFile* file, u32 entry, u8 (&out)[BATTLE_CELLS + 1])
{
    return ReadPackEntry(file, entry, out, sizeof(out)) == BATTLE_CELLS;
}

}  // namespace

bool ReadBattleMap(DataFile* file, u32 map, std::string* problem)
{
    // Checked before the number is added to an entry base: map 47 would give zones entry 94, which
    // is map 0's terrain.
    if (map >= BATTLE_MAP_COUNT) {
        return Refuse(problem, "no such map", map);
    }
    u8 zones[BATTLE_CELLS + 1];
    u8 terrain[BATTLE_CELLS + 1];
    if (!ReadLayer(file, BATTLE_MAP_ZONES_ENTRY + map, zones)) {
        return Refuse(problem, "the zones are missing, damaged or not 600 bytes", map);
    }
    if (!ReadLayer(file, BATTLE_MAP_TERRAIN_ENTRY + map, terrain)) {
        return Refuse(problem, "the terrain is missing, damaged or not 600 bytes", map);
    }
    LoadBattleGrids(zones, terrain);
    // By now the grids already hold the new map, so a refusal here does not bring the former one
    // back.
    if (!SetUpCastleCells()) {
        return Refuse(problem, "more than 9 castle cells", map);
    }
    return true;
}

void LoadBattleMap()
{
    std::string problem;
    if (!ReadBattleMap(&g_battleMapArchive, g_battle.mapIndex, &problem)) {
        std::fprintf(stderr, "heshuan: %s\n", problem.c_str());
        StopOnBadDataFile("A:HEXMAP.HN", DataFileFault::Damaged);
    }
}
