// The free data set's scenarios for tests: compiled once from data/scenarios, and read into the
// world tables the way a new game reads a scenario record.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/scenario_compiler.h"
#include "setup/scenario_file.h"

// The seven scenarios, compiled on first use.
const std::vector<CompiledScenario>& FreeScenarios();

// The world reset, then the record's blocks read into the world tables. False when a block is
// refused.
bool LoadRecordIntoWorld(const ScenarioRecord& record);

// Scenario n (1..7) of the free set checked and read into the world. False when it is refused.
bool LoadFreeScenario(uint32_t n);

// TAIKI.HN of the free set (the officers who come of age, for every scenario), for a data
// directory.
std::vector<uint8_t> FreeLaterOfficersFile();
