/*
 * Copies the world's global records into one run of raw bytes. The order and sizes are fixed, so
 * the same offset in two snapshots is the same field, and comparing the vectors shows whether
 * anything changed.
 */
#include "support/world_snapshot.h"

#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

std::vector<uint8_t> SnapshotWorld()
{
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const void* p, std::size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    add(&g_gameState, sizeof g_gameState);
    add(&g_worldHeader, sizeof g_worldHeader);
    add(g_cityStates, sizeof g_cityStates);
    add(g_cityInfos, sizeof g_cityInfos);
    add(g_forces, sizeof g_forces);
    add(g_officerStates, sizeof g_officerStates);
    add(g_officerProfiles, sizeof g_officerProfiles);
    add(g_officerExtras, sizeof g_officerExtras);
    add(g_itemOwners, sizeof g_itemOwners);
    return bytes;
}
