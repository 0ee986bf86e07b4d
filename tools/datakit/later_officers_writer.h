// Writes the later-officers file (TAIKI.HN): an indexed archive whose entry n - 1 holds the
// 69-byte records (officer state, then profile) of scenario n, within the limits the game reads
// them by: at most 380 records, and no more than the 32,768-byte window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/officers.h"

// One record: the state's 31 bytes, then the profile's 38, little-endian.
std::vector<uint8_t> EncodeLaterOfficerRecord(const OfficerState& state, const OfficerProfile& profile);

// entries[n - 1]: the records of scenario n. False with the reason (naming the scenario) when an
// entry is not made of whole records or holds more than the game reads.
bool BuildLaterOfficersFile(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>* out,
                            std::string* error);
