// ReadBattleMap on outside bytes: a map number, then a whole battle map pack. A map it takes
// must leave the battle's layers fit to fight on; a map it refuses must say why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "war/battle_map.h"
#include "war/battle_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint32_t map = data[0] % (BATTLE_MAP_COUNT + 1);
    DataFile pack;
    if (!OpenDataFileFromBytes(&pack, data + 1, static_cast<uint32_t>(size - 1))) return 0;
    ResetBattle();
    std::string problem;
    if (ReadBattleMap(&pack, map, &problem)) {
        BattleProblem found;
        if (!CheckBattle(&found)) __builtin_trap();
    } else if (problem.empty()) {
        __builtin_trap();
    }
    ReleaseDataFileCache(&pack);
    return 0;
}
