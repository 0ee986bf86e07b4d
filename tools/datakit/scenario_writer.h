// Writers of the scenario files: a scenario record (SNDATA.HN entry) from the world tables as
// they stand, the appearing-officer entries (TAIKI.HN) and the registered
// officers' file (NBDATA.HN).
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t REGISTERED_OFFICER_FILE_SIZE = 6900;  // NBDATA.HN: 100 states, 100 profiles
constexpr uint32_t FIRST_REGISTERED_OFFICER_ID = 293;
constexpr uint32_t REGISTERED_OFFICER_SLOTS = 100;
constexpr uint32_t APPEARING_OFFICER_RECORD_SIZE = 69;  // a state then a profile

// The game-state block, the world header, the city and force tables, officers 1..officerCount
// and the item owners of the world tables, as a record of 5,582 + 69 x officerCount bytes. The
// world header's officer count is written as officerCount. False when officerCount is above 292.
bool EncodeScenarioRecord(uint32_t officerCount, std::vector<uint8_t>* out);

// Officer o's state and profile as one appearing-officer record.
std::vector<uint8_t> EncodeAppearingOfficer(uint32_t officer);

// NBDATA.HN: 100 states, then 100 profiles. The first `used` slots hold officers 293.. of the
// world tables; the others are zero (a free slot has charisma 0).
std::vector<uint8_t> EncodeRegisteredOfficerFile(uint32_t used);
