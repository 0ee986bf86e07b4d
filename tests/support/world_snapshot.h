// A copy of the world value, to compare a world before and after.
#pragma once

#include <cstring>

#include "world/world.h"

inline World SnapshotWorld() { return g_world; }

// Byte for byte: the world's records are packed, so no padding takes part.
inline bool operator==(const World& a, const World& b) { return std::memcmp(&a, &b, sizeof(World)) == 0; }
