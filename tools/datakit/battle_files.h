// The battle files: the battle maps (HEXMAP.HN), the terrain tiles (HEXGRP.HN), the units
// (HUNIT.HN), the status bar, icons and direction panel (HENV.HN), and the overlay tiles, effect
// frames and casting animations (HANIME.HN).
#pragma once

#include <cstdint>
#include <vector>

constexpr int BATTLE_GRID_WIDTH = 25;
constexpr int BATTLE_GRID_HEIGHT = 24;
constexpr uint32_t BATTLE_GRID_CELLS = BATTLE_GRID_WIDTH * BATTLE_GRID_HEIGHT;  // 600
constexpr uint32_t BATTLE_MAP_PICTURE_SIZE = 3 * 2400;  // three layers of 50 x 48 quarter tiles
constexpr uint32_t BATTLE_MAP_ENTRIES = 141;  // pictures, zones, terrain of 47 cities
constexpr uint32_t BATTLE_TILE_ENTRY_SIZE = 49536;  // HEXGRP.HN entry 0

// Pack entry m: the picture of city m + 1's battlefield; m + 47 its zones; m + 94 its terrain.
// Every city's field has a 3 x 3 castle in the middle with the defenders' zone round it and the
// approach zones 0..5 along the edges; its own hills, and for some a river with a marshy bank
// and forts beside the castle gates, drawn from the city's number.
std::vector<uint8_t> BuildBattleMapFile();
std::vector<uint8_t> BuildBattleTileFile();
std::vector<uint8_t> BuildBattleAnimationFile();  // 124,288 bytes
std::vector<uint8_t> BuildBattleUnitFile();  // 32,384 bytes
std::vector<uint8_t> BuildBattleEnvironmentFile();  // 30,720 bytes

// The zone and terrain bytes of map m's field (row by row).
std::vector<uint8_t> BattleFieldZones(int map);
std::vector<uint8_t> BattleFieldTerrain(int map);
