// The free scenarios, compiled from their text sources: the persons of data/people.txt placed by
// a scenario (data/scenarios/scenarioN.txt) into the world tables through the game's own
// personnel routines, so that the city lists, governors, city chains, force counts and item bits
// hold as the game itself keeps them; the world validation must pass before a record is
// written. Also the appearing officers of each scenario (TAIKI.HN) and the sample registered
// officers (data/registered.txt, NBDATA.HN).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datakit/face_pictures.h"
#include "datakit/text_table.h"

constexpr uint32_t SCENARIO_START_YEAR_MIN = 101;
constexpr uint32_t SCENARIO_START_YEAR_MAX = 355;

struct CompiledScenario {
    uint32_t officerCount = 0;  // K: the highest officer id the scenario places
    std::vector<uint8_t> record;  // the SNDATA.HN entry
    std::vector<uint8_t> appearing;  // the TAIKI.HN entry: 69-byte records
    std::map<uint32_t, uint32_t> firstYears;  // person -> the year he first comes into play here
};

// Builds scenario `number` (1..7) in the world tables (reset first) and encodes it. The world
// tables are left holding the scenario, for tests. False with "file:line: what" in error.
bool CompileScenario(const TextDocument& people, const TextDocument& scenario, uint32_t number, CompiledScenario* out,
                     std::string* error);

// The seven scenarios of the free set: those of data/scenarios/scenarioN.txt, the rest as the
// variants of data/scenarios/variants.txt describe them (a copy of a scenario with another
// starting date).
bool CompileFreeScenarios(const std::string& sourceDir, std::vector<CompiledScenario>* out, std::string* error);

// What the faces of data/people.txt's persons are drawn from, by person number: sex, abilities,
// kin, and the age at which each first comes into play in the compiled scenarios.
bool ListFacePersons(const std::string& sourceDir, const std::vector<CompiledScenario>& scenarios,
                     std::vector<FacePerson>* out, std::string* error);

// NBDATA.HN with the sample registered officers of data/registered.txt in its first slots.
bool CompileRegisteredOfficers(const std::string& sourceDir, std::vector<uint8_t>* out, std::string* error);
