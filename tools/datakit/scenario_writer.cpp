/*
 * Each function here lays the global world tables out as a flat byte image, by calling the record
 * encoders at fixed offsets. Nothing is built or checked for sense, so the tables must already
 * hold the wanted scenario or officers. The scenario encoder can fail and hands over its bytes
 * only on success; the two officer writers return their bytes directly.
 */
#include "datakit/scenario_writer.h"

#include "setup/scenario_file.h"
#include "world/cities.h"
#include "world/record_format.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

bool EncodeScenarioRecord(uint32_t officerCount, std::vector<uint8_t>* out)
{
    if (officerCount > SCENARIO_MAX_OFFICERS) return false;
    std::vector<uint8_t> bytes(ScenarioRecordSize(officerCount));
    // Works on a copy, so the count in g_worldHeader itself stays as it was.
    WorldHeaderBlock header = g_worldHeader;
    header.officerCount = static_cast<u16>(officerCount);
    uint8_t* officers = bytes.data() + SCENARIO_OFFICERS_OFFSET;
    size_t officerBytes = (OFFICER_STATE_SIZE + OFFICER_PROFILE_SIZE) * officerCount;
    // The chain stops at the first encoder that refuses. The officer block is skipped for a count
    // of 0, and the item owners then start right at SCENARIO_OFFICERS_OFFSET.
    bool ok =
        EncodeGameStateBlock(g_gameState, bytes.data() + SCENARIO_GAME_STATE_OFFSET, GAME_STATE_BLOCK_SIZE) &&
        EncodeWorldHeaderBlock(header, bytes.data() + SCENARIO_WORLD_HEADER_OFFSET, WORLD_HEADER_BLOCK_SIZE) &&
        EncodeCityTables(bytes.data() + SCENARIO_CITY_STATES_OFFSET, CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE) &&
        EncodeForceTable(bytes.data() + SCENARIO_FORCES_OFFSET, FORCE_TABLE_SIZE) &&
        (officerCount == 0 || EncodeOfficerBlock(1, officerCount, false, officers, officerBytes)) &&
        EncodeItemOwners(officers + officerBytes, SCENARIO_ITEM_OWNERS_SIZE);
    if (!ok) return false;
    *out = std::move(bytes);
    return true;
}

std::vector<uint8_t> EncodeAppearingOfficer(uint32_t officer)
{
    std::vector<uint8_t> bytes(APPEARING_OFFICER_RECORD_SIZE);
    EncodeRecord(*GetOfficerState(officer), bytes.data());
    EncodeRecord(*GetOfficerProfile(officer), bytes.data() + OFFICER_STATE_SIZE);
    return bytes;
}

std::vector<uint8_t> EncodeRegisteredOfficerFile(uint32_t used)
{
    std::vector<uint8_t> bytes(REGISTERED_OFFICER_FILE_SIZE, 0);
    // Profiles begin after all 100 state slots, however few are used.
    uint8_t* profiles = bytes.data() + OFFICER_STATE_SIZE * REGISTERED_OFFICER_SLOTS;
    for (uint32_t i = 0; i < used && i < REGISTERED_OFFICER_SLOTS; ++i) {
        EncodeRecord(*GetOfficerState(FIRST_REGISTERED_OFFICER_ID + i), bytes.data() + OFFICER_STATE_SIZE * i);
        EncodeRecord(*GetOfficerProfile(FIRST_REGISTERED_OFFICER_ID + i), profiles + OFFICER_PROFILE_SIZE * i);
    }
    return bytes;
}
