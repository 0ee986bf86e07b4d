#pragma once
// The battle maps of HEXMAP.HN: a pack with, for each of the 47 cities, the picture of its
// field (entry m), the deployment zones (entry m + 47) and the terrain (entry m + 94), 600
// bytes each in row order.

#include <string>

#include "platform/support.h"

struct DataFile;

inline constexpr u32 BATTLE_MAP_COUNT = 47;
inline constexpr u32 BATTLE_MAP_ZONES_ENTRY = 47;
inline constexpr u32 BATTLE_MAP_TERRAIN_ENTRY = 94;

// Reads map `map` (0..46) into the zone and terrain layers and numbers its castle cells.
// False when the pack is not fit for it, with what is wrong in `problem`: a map number out of
// range, a zone or terrain entry missing, damaged or not 600 bytes, more than 9 castle cells.
// Terrain kinds above 8 read as no ground.
bool ReadBattleMap(DataFile* file, u32 map, std::string* problem);
// The map of the battle city from HEXMAP.HN; a map unfit to fight on is told, naming the file,
// and ends the program as every damaged data file does.
void LoadBattleMap();
