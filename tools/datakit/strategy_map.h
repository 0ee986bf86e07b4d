// The strategy map of the free data set, drawn by a generator around the 47 cities of the
// program's city table: sea and coast, rivers and lakes, plains, farmland round the cities,
// forests, hills, mountain ranges, the steppe of the north-west, and roads between neighbouring
// cities. From one generated map come the 256-colour strips (MAP256.HN) with the four season
// palettes (PAL256.HN), the 16-colour strips of the compact mode (MAINMAP.HN) and the
// 360 x 360 overview map (FMAP.HN).
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/raster.h"

constexpr int MAP_WIDTH = 800;
constexpr int MAP_HEIGHT = 592;
constexpr int MAP_STRIP_WIDTH = 16;
constexpr int MAP_STRIPS = MAP_WIDTH / MAP_STRIP_WIDTH;  // 50
constexpr uint32_t MAP256_FILE_SIZE = 473600;  // 50 strips of 9,472 bytes
constexpr uint32_t MAIN_MAP_FILE_SIZE = 236800;  // 50 strips of 4,736 bytes
constexpr uint32_t SEASON_PALETTE_FILE_SIZE = 2556;  // 4 seasons of 213 (blue, red, green)
constexpr uint32_t OVERVIEW_MAP_FILE_SIZE = 64800;  // 360 x 360, 4 bits a pixel
constexpr int OVERVIEW_MAP_SIZE = 360;
// The season palettes replace the standard palette's triples 16..228, which the 256-colour
// mode shows at palette entries 32..244; map pixels hold those entry numbers.
constexpr int MAP_PALETTE_FIRST_ENTRY = 32;
constexpr int MAP_PALETTE_COLOURS = 213;

// What a map pixel shows. The 256-colour picture gives each kind a ramp of shades.
enum class MapTerrain : uint8_t {
    DEEP_SEA,
    SEA,
    WATER,  // rivers and lakes
    SHORE,
    PLAIN,
    FARMLAND,
    FOREST,
    HILLS,
    MOUNTAIN,
    PEAK,
    STEPPE,
    ROAD,
    TOWN,
};
constexpr int MAP_TERRAIN_KINDS = static_cast<int>(MapTerrain::TOWN) + 1;

struct StrategyMap {
    std::vector<MapTerrain> terrain;  // MAP_WIDTH x MAP_HEIGHT, row by row
    std::vector<uint8_t> shade;  // 0..255 within the kind's ramp
    MapTerrain At(int x, int y) const { return terrain[static_cast<size_t>(y) * MAP_WIDTH + static_cast<size_t>(x)]; }
};

// Generates the map around the cities of the program's city table (deterministic).
StrategyMap GenerateStrategyMap();

// Palette entry (32..244) of a pixel in the 256-colour picture.
uint8_t MapPixelEntry(MapTerrain terrain, uint8_t shade);
// Colour 0..15 of a pixel in the 16-colour pictures (x, y choose the dither).
uint8_t MapPixelColour(MapTerrain terrain, uint8_t shade, int x, int y);

std::vector<uint8_t> EncodeMap256File(const StrategyMap& map);
std::vector<uint8_t> EncodeMainMapFile(const StrategyMap& map);
std::vector<uint8_t> EncodeOverviewMapFile(const StrategyMap& map);
std::vector<uint8_t> BuildSeasonPaletteFile();
