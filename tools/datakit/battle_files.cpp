#include "datakit/battle_files.h"

#include <cstdlib>

#include "datakit/pack_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/raster.h"

namespace {

constexpr uint8_t NO_ZONE = 255;
constexpr uint8_t TERRAIN_CASTLE = 7;
constexpr int CASTLE_X = 11, CASTLE_Y = 10;  // top-left of the 3 x 3 castle

size_t Cell(int x, int y) { return static_cast<size_t>(y) * BATTLE_GRID_WIDTH + static_cast<size_t>(x); }

bool InCastle(int x, int y) { return x >= CASTLE_X && x < CASTLE_X + 3 && y >= CASTLE_Y && y < CASTLE_Y + 3; }

}  // namespace

namespace {

constexpr uint8_t TERRAIN_FLAT_A = 1, TERRAIN_FLAT_B = 2, TERRAIN_HILL_A = 3, TERRAIN_HILL_B = 4;
constexpr uint8_t TERRAIN_WATER = 5, TERRAIN_MARSH = 6, TERRAIN_FORT = 8;

// What makes one city's field its own, drawn from the city's number.
struct FieldFeatures {
    int hillX, hillY, hillRadius;  // a patch of hills, away from the castle
    int riverColumn;  // a river down the field with marsh on its inner bank; -1 none
    bool forts;  // forts beside the castle gates
};

FieldFeatures FeaturesOf(int map)
{
    uint32_t h = HashCoords(map, 47, 0x5EED0B47u);
    static const int HILL_SPOTS[4][2] = {{5, 5}, {19, 5}, {5, 17}, {19, 17}};
    FieldFeatures f{};
    f.hillX = HILL_SPOTS[h % 4][0];
    f.hillY = HILL_SPOTS[h % 4][1];
    f.hillRadius = 1 + static_cast<int>((h >> 4) % 3);
    // Columns 4 and 20 stay clear of every approach zone.
    uint32_t river = (h >> 8) % 3;
    f.riverColumn = river == 0 ? 4 : river == 1 ? 20 : -1;
    f.forts = ((h >> 12) % 2) == 0;
    return f;
}

// The zone of a cell: the defenders round the castle (castle cells rank highest), the six
// approach slots along the edges.
uint8_t ZoneAt(int x, int y)
{
    if (std::abs(x - (CASTLE_X + 1)) <= 3 && std::abs(y - (CASTLE_Y + 1)) <= 3) return InCastle(x, y) ? 10 : 6;
    if (y <= 1 && x >= 6 && x <= 18) return 0;
    if (x >= 23 && y >= 6 && y <= 17) return 1;
    if (y >= 22 && x >= 6 && x <= 18) return 2;
    if (x <= 1 && y >= 6 && y <= 17) return 3;
    if (x >= 21 && y <= 3) return 4;
    if (x <= 3 && y >= 20) return 5;
    return NO_ZONE;
}

}  // namespace

std::vector<uint8_t> BattleFieldZones(int map)
{
    (void)map;  // every city's army comes the same ways
    std::vector<uint8_t> zones(BATTLE_GRID_CELLS, NO_ZONE);
    for (int y = 0; y < BATTLE_GRID_HEIGHT; ++y)
        for (int x = 0; x < BATTLE_GRID_WIDTH; ++x) zones[Cell(x, y)] = ZoneAt(x, y);
    return zones;
}

std::vector<uint8_t> BattleFieldTerrain(int map)
{
    const FieldFeatures f = FeaturesOf(map);
    std::vector<uint8_t> terrain(BATTLE_GRID_CELLS);
    for (int y = 0; y < BATTLE_GRID_HEIGHT; ++y)
        for (int x = 0; x < BATTLE_GRID_WIDTH; ++x) {
            uint8_t kind =
                (HashCoords(x, y, 0xF1E1D000u + static_cast<uint32_t>(map)) % 4 == 0) ? TERRAIN_FLAT_B : TERRAIN_FLAT_A;
            int d = std::abs(x - f.hillX) + std::abs(y - f.hillY);
            if (d <= f.hillRadius) kind = d == 0 ? TERRAIN_HILL_B : TERRAIN_HILL_A;
            if (x == f.riverColumn) kind = TERRAIN_WATER;
            if (f.riverColumn >= 0 && x == f.riverColumn + (f.riverColumn < CASTLE_X ? 1 : -1)) kind = TERRAIN_MARSH;
            if (f.forts && y == CASTLE_Y + 1 && (x == CASTLE_X - 1 || x == CASTLE_X + 3)) kind = TERRAIN_FORT;
            if (InCastle(x, y)) kind = TERRAIN_CASTLE;
            terrain[Cell(x, y)] = kind;
        }
    return terrain;
}

std::vector<uint8_t> BuildBattleMapFile()
{
    std::vector<std::vector<uint8_t>> entries;
    for (int m = 0; m < 47; ++m) {
        std::vector<uint8_t> terrain = BattleFieldTerrain(m);
        // The picture: quarter (qx, qy) of the base layer shows tile 4 x kind + quarter, the first
        // overlay what stands on hills, castles and forts, the second a tree on some open ground.
        std::vector<uint8_t> picture(BATTLE_MAP_PICTURE_SIZE, 255);
        for (int qy = 0; qy < 2 * BATTLE_GRID_HEIGHT; ++qy)
            for (int qx = 0; qx < 2 * BATTLE_GRID_WIDTH; ++qx) {
                const int x = qx / 2, y = qy / 2, quarter = (qy % 2) * 2 + qx % 2;
                const uint8_t kind = terrain[Cell(x, y)];
                const size_t at = static_cast<size_t>(qy) * 50 + static_cast<size_t>(qx);
                picture[at] = static_cast<uint8_t>(4 * kind + quarter);
                if (kind == TERRAIN_HILL_A || kind == TERRAIN_HILL_B || kind == TERRAIN_CASTLE || kind == TERRAIN_FORT)
                    picture[2400 + at] = static_cast<uint8_t>(4 * kind + quarter);
                if (kind == TERRAIN_FLAT_B && HashCoords(x, y, 0x7EE5u + static_cast<uint32_t>(m)) % 3 == 0)
                    picture[4800 + at] = static_cast<uint8_t>(quarter);
            }
        entries.push_back(picture);
    }
    for (int m = 0; m < 47; ++m) entries.push_back(BattleFieldZones(m));
    for (int m = 0; m < 47; ++m) entries.push_back(BattleFieldTerrain(m));
    std::vector<uint8_t> out;
    if (!BuildPackFile(entries, &out)) return {};
    return out;
}
