/*
 * Turns an archive entry into a set of block pointers without copying or decoding the blocks.
 * ReadScenarioRecord checks the entry's size before loading it into the caller's memory, then
 * hands the bytes to ParseScenarioRecord, which works out where the officer-dependent blocks fall.
 * The resulting record points into that memory, so it holds only while the memory lives and is not
 * overwritten. Failures come back as a status that FormatScenarioStatus words for the player.
 */
#include "setup/scenario_file.h"

#include "platform/archive.h"
#include "platform/byte_order.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/memory.h"

ScenarioStatus ParseScenarioRecord(const uint8_t* bytes, uint32_t size, ScenarioRecord* out)
{
    // The minimum size is settled first, because the officer count itself lies at offset 579.
    if (bytes == nullptr || size < SCENARIO_FIXED_SIZE) return ScenarioStatus::TOO_SHORT;
    uint32_t k = LoadU16Le(bytes + SCENARIO_OFFICER_COUNT_OFFSET);
    if (k > SCENARIO_MAX_OFFICERS) return ScenarioStatus::TOO_MANY_OFFICERS;
    if (size != ScenarioRecordSize(k)) return ScenarioStatus::WRONG_SIZE;
    ScenarioRecord r;
    r.bytes = bytes;
    r.size = size;
    r.officerCount = k;
    r.gameState = bytes + SCENARIO_GAME_STATE_OFFSET;
    r.worldHeader = bytes + SCENARIO_WORLD_HEADER_OFFSET;
    r.cityStates = bytes + SCENARIO_CITY_STATES_OFFSET;
    r.cityInfos = bytes + SCENARIO_CITY_INFOS_OFFSET;
    r.forces = bytes + SCENARIO_FORCES_OFFSET;
    r.officerStates = bytes + SCENARIO_OFFICERS_OFFSET;
    // Only the blocks from here on move with k. For k = 2 the profiles start at 5518 + 62 = 5580
    // and the item owners at 5580 + 76 = 5656, ending at 5720, the exact record size.
    r.officerProfiles = r.officerStates + SCENARIO_OFFICER_STATE_SIZE * k;
    r.itemOwners = r.officerProfiles + SCENARIO_OFFICER_PROFILE_SIZE * k;
    *out = r;
    return ScenarioStatus::OK;
}

ScenarioStatus ReadScenarioRecord(IndexedArchive* archive, uint32_t n, MemoryBlock* block, ScenarioRecord* out)
{
    // Scenario 0 has to be refused here, since n - 1 would wrap around.
    if (n < 1 || n > SCENARIO_COUNT || n > archive->count) return ScenarioStatus::NO_SUCH_SCENARIO;
    uint32_t size = GetArchiveEntrySize(archive, n - 1);
    if (size < SCENARIO_FIXED_SIZE) return ScenarioStatus::TOO_SHORT;
    if (size > SCENARIO_MAX_RECORD_SIZE) return ScenarioStatus::WRONG_SIZE;
    if (block->data == nullptr || size > block->size) return ScenarioStatus::TOO_LARGE;
    if (ReadArchiveEntry(archive, n - 1, block->data, block->size) != size) return ScenarioStatus::UNREADABLE;
    return ParseScenarioRecord(block->data, size, out);
}

void FormatScenarioStatus(ScenarioStatus status, uint32_t n, char* buffer, std::size_t capacity)
{
    const char* reason = "";
    switch (status) {
        case ScenarioStatus::OK: reason = "可以读取"_gbk; break;
        case ScenarioStatus::NO_SUCH_SCENARIO: reason = "不存在"_gbk; break;
        case ScenarioStatus::TOO_SHORT: reason = "数据太短"_gbk; break;
        case ScenarioStatus::TOO_MANY_OFFICERS: reason = "武将数超过２９２"_gbk; break;
        case ScenarioStatus::WRONG_SIZE: reason = "数据大小与武将数不符"_gbk; break;
        case ScenarioStatus::TOO_LARGE: reason = "数据太大"_gbk; break;
        case ScenarioStatus::UNREADABLE: reason = "无法读取"_gbk; break;
    }
    auto args = MakeFormatArgs(n, reason);
    FormatStringBounded(buffer, capacity, "SNDATA.HN 的剧本 %u %s。"_gbk, args);
}
