// The scenario records of SNDATA.HN (an indexed archive, scenario n in entry n - 1): the block
// layout of a record, and the checked read that a new game goes through before any world table
// is touched. With K officers a record is exactly 5,582 + 69 K bytes, K at most 292 (the ids
// from 293 on belong to the registered officers).
#pragma once

#include <cstddef>
#include <cstdint>

struct IndexedArchive;
struct MemoryBlock;

constexpr uint32_t SCENARIO_COUNT = 7;
constexpr uint32_t SCENARIO_MAX_OFFICERS = 292;
constexpr const char* SCENARIO_FILE_NAME = "A:SNDATA.HN";

constexpr uint32_t SCENARIO_GAME_STATE_OFFSET = 0;  // GameStateBlock, 577 bytes
constexpr uint32_t SCENARIO_WORLD_HEADER_OFFSET = 577;  // WorldHeaderBlock, 410 bytes
constexpr uint32_t SCENARIO_CITY_STATES_OFFSET = 987;  // 47 x 30
constexpr uint32_t SCENARIO_CITY_INFOS_OFFSET = 2397;  // 47 x 32
constexpr uint32_t SCENARIO_FORCES_OFFSET = 3901;  // 21 x 77
constexpr uint32_t SCENARIO_OFFICERS_OFFSET = 5518;  // K x 31 states, then K x 38 profiles
constexpr uint32_t SCENARIO_ITEM_OWNERS_SIZE = 64;  // after the profiles
constexpr uint32_t SCENARIO_OFFICER_COUNT_OFFSET = SCENARIO_WORLD_HEADER_OFFSET + 2;
constexpr uint32_t SCENARIO_OFFICER_STATE_SIZE = 31;
constexpr uint32_t SCENARIO_OFFICER_PROFILE_SIZE = 38;
constexpr uint32_t SCENARIO_FIXED_SIZE = SCENARIO_OFFICERS_OFFSET + SCENARIO_ITEM_OWNERS_SIZE;  // 5,582

constexpr uint32_t ScenarioRecordSize(uint32_t officerCount)
{
    return SCENARIO_FIXED_SIZE + (SCENARIO_OFFICER_STATE_SIZE + SCENARIO_OFFICER_PROFILE_SIZE) * officerCount;
}
constexpr uint32_t SCENARIO_MAX_RECORD_SIZE = ScenarioRecordSize(SCENARIO_MAX_OFFICERS);  // 25,730

// A record that passed the checks: where each block lies in its bytes.
struct ScenarioRecord {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t officerCount = 0;  // K
    const uint8_t* gameState = nullptr;
    const uint8_t* worldHeader = nullptr;
    const uint8_t* cityStates = nullptr;
    const uint8_t* cityInfos = nullptr;
    const uint8_t* forces = nullptr;
    const uint8_t* officerStates = nullptr;  // K x 31
    const uint8_t* officerProfiles = nullptr;  // K x 38
    const uint8_t* itemOwners = nullptr;  // 32 x u16
};

enum class ScenarioStatus {
    OK,
    NO_SUCH_SCENARIO,  // n outside 1..7, or the archive has no entry n - 1
    TOO_SHORT,  // shorter than a record without officers
    TOO_MANY_OFFICERS,  // K above 292
    WRONG_SIZE,  // not exactly 5,582 + 69 K bytes
    TOO_LARGE,  // does not fit the memory it is read into
    UNREADABLE,  // the entry could not be read whole
};

// Checks a record image of size bytes and sets out's block pointers into it (out is left
// untouched unless the answer is OK).
ScenarioStatus ParseScenarioRecord(const uint8_t* bytes, uint32_t size, ScenarioRecord* out);

// Reads scenario n (1..7) of the open SNDATA.HN archive into the start of block (the pack
// memory) and checks it; the entry's size is checked against the block before it is read.
ScenarioStatus ReadScenarioRecord(IndexedArchive* archive, uint32_t n, MemoryBlock* block, ScenarioRecord* out);

// The message for a failed read, naming the file and the scenario (GBK), into buffer.
void FormatScenarioStatus(ScenarioStatus status, uint32_t n, char* buffer, std::size_t capacity);
