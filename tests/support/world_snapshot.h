// The bytes of every world table a saved game holds, to compare a world before and after.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> SnapshotWorld();
