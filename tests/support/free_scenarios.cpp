/*
 * Compiles the scenario sources once per process and feeds the results either to the world loaders
 * or to the writer of the later officers' file. Loading goes from compiled bytes through the
 * record parser to the world tables.
 */
#include "support/free_scenarios.h"

#include <gtest/gtest.h>

#include <string>

#include "datakit/later_officers_writer.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

const std::vector<CompiledScenario>& FreeScenarios()
{
    // The initialiser runs once, so a failed compilation is reported only in the test that first
    // asks for the list.
    static const std::vector<CompiledScenario> scenarios = [] {
        std::vector<CompiledScenario> out;
        std::string error;
        EXPECT_TRUE(CompileFreeScenarios(std::string(HESHUAN_SOURCE_DIR) + "/data", &out, &error)) << error;
        return out;
    }();
    return scenarios;
}

bool LoadRecordIntoWorld(const ScenarioRecord& r)
{
    // The loaders are chained with &&, so the first refusal skips the rest and leaves the world
    // reset but only partly filled. The officer step is passed over when the record has none.
    ResetWorld();
    return LoadGameStateBlock(r.gameState, GAME_STATE_BLOCK_SIZE) &&
           LoadWorldHeaderBlock(r.worldHeader, WORLD_HEADER_BLOCK_SIZE) &&
           LoadCityRecords(r.cityStates, CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE, 1, MAX_CITIES) &&
           LoadForceRecords(r.forces, FORCE_TABLE_SIZE, 1, MAX_FORCES) &&
           (r.officerCount == 0 ||
            CopyOfficersFromBlock(r.officerStates, (OFFICER_STATE_SIZE + OFFICER_PROFILE_SIZE) * r.officerCount, 1,
                                  r.officerCount)) &&
           LoadItemOwners(r.itemOwners, SCENARIO_ITEM_OWNERS_SIZE, 0, ITEM_COUNT);
}

bool LoadFreeScenario(uint32_t n)
{
    const std::vector<CompiledScenario>& all = FreeScenarios();
    // Scenario numbers start at 1. Since n is unsigned, refusing 0 also keeps n - 1 from wrapping
    // round.
    if (n < 1 || n > all.size()) {
        return false;
    }
    const CompiledScenario& s = all[n - 1];
    ScenarioRecord r;
    // Parsing comes first, so a record it refuses never reaches the world reset.
    return ParseScenarioRecord(s.record.data(), static_cast<uint32_t>(s.record.size()), &r) == ScenarioStatus::OK &&
           LoadRecordIntoWorld(r);
}

std::vector<uint8_t> FreeLaterOfficersFile()
{
    std::vector<std::vector<uint8_t>> entries;
    for (const CompiledScenario& s : FreeScenarios()) {
        entries.push_back(s.appearing);
    }
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(BuildLaterOfficersFile(entries, &file, &error)) << error;
    return file;
}
