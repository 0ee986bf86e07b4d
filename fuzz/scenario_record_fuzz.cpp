// Scenario records from SNDATA.HN: whatever the checked read accepts is read into the world
// tables within the record's bytes, and the world validation then decides on it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "setup/scenario_file.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {
void IgnoreFault(const char*, u32) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > SCENARIO_MAX_RECORD_SIZE + 16) return 0;
    // A copy of exactly the input's size, so that a read past the record is caught.
    std::vector<uint8_t> bytes(data, data + size);
    ScenarioRecord r;
    if (ParseScenarioRecord(bytes.data(), static_cast<uint32_t>(bytes.size()), &r) != ScenarioStatus::OK) return 0;
    SetWorldIdFaultHandler(IgnoreFault);
    ResetWorld();
    const size_t officers = (OFFICER_STATE_SIZE + OFFICER_PROFILE_SIZE) * r.officerCount;
    LoadGameStateBlock(r.gameState, GAME_STATE_BLOCK_SIZE);
    LoadWorldHeaderBlock(r.worldHeader, WORLD_HEADER_BLOCK_SIZE);
    LoadCityRecords(r.cityStates, CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE, 1, MAX_CITIES);
    LoadForceRecords(r.forces, FORCE_TABLE_SIZE, 1, MAX_FORCES);
    if (r.officerCount != 0) CopyOfficersFromBlock(r.officerStates, officers, 1, r.officerCount);
    LoadItemOwners(r.itemOwners, static_cast<size_t>(bytes.data() + bytes.size() - r.itemOwners), 0, ITEM_COUNT);
    ValidateWorld(nullptr);
    return 0;
}
