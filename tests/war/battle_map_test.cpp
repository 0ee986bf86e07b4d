/*
 * Builds battle map packs in memory and reads single maps back out of them, to pin down which
 * fields can be fought on and which are refused with a message. Pack swaps in the zones and
 * terrain a test hands it for map 0, Read opens the bytes as a data file and loads one map, and
 * the outcome is then looked up in the shared battle state, such as g_battle.castleCellCount and
 * the terrain kinds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/battle_files.h"
#include "datakit/pack_writer.h"
#include "platform/files.h"
#include "war/battle_fixture.h"
#include "war/battle_map.h"
#include "war/battle_state.h"

namespace {

// A battle map pack of 141 entries: map 0 as given, every other one the free set's own.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& zones0, const std::vector<uint8_t>& terrain0)
{
    // The order of the three loops is the file's layout: map m has its picture at entry m, its
    // zones at 47 + m and its terrain at 94 + m, so map 46 ends the pack at entry 140.
    std::vector<std::vector<uint8_t>> entries;
    for (int m = 0; m < 47; ++m) entries.push_back(std::vector<uint8_t>(BATTLE_MAP_PICTURE_SIZE, 0));
    for (int m = 0; m < 47; ++m) entries.push_back(m == 0 ? zones0 : BattleFieldZones(m));
    for (int m = 0; m < 47; ++m) entries.push_back(m == 0 ? terrain0 : BattleFieldTerrain(m));
    std::vector<uint8_t> out;
    EXPECT_TRUE(BuildPackFile(entries, &out));
    return out;
}

bool Read(const std::vector<uint8_t>& bytes, u32 map, std::string* problem)
{
    DataFile file;
    EXPECT_EQ(OpenDataFileFromBytes(&file, bytes.data(), static_cast<u32>(bytes.size())), 1);
    bool ok = ReadBattleMap(&file, map, problem);
    ReleaseDataFileCache(&file);
    return ok;
}

TEST_F(BattleTest, EveryFreeBattleMapReadsWithItsCastle)
{
    std::vector<uint8_t> bytes = BuildBattleMapFile();
    for (u32 m = 0; m < BATTLE_MAP_COUNT; ++m) {
        std::string problem;
        ASSERT_TRUE(Read(bytes, m, &problem)) << problem;
        EXPECT_EQ(g_battle.castleCellCount, 9) << m;
        for (u32 zone = 0; zone <= 6; ++zone) {
            bool found = false;
            for (u32 i = 0; i < BATTLE_CELLS && !found; ++i) {
                found = IsDeployCell(i % BATTLE_COLUMNS, i / BATTLE_COLUMNS, zone, true);
            }
            EXPECT_TRUE(found) << "map " << m << " has no cell for zone " << zone;
        }
        Check("reading a map");
    }
}

TEST_F(BattleTest, ABattleMapUnfitToFightOnIsRefused)
{
    std::vector<uint8_t> zones = BattleFieldZones(0);
    std::vector<uint8_t> terrain = BattleFieldTerrain(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> zones, terrain;
        u32 map;
        const char* problem;
    } cases[] = {
        {"a short zone entry", std::vector<uint8_t>(zones.begin(), zones.end() - 1), terrain, 0, "zones"},
        {"a long terrain entry", zones,
         [&] {
             auto t = terrain;
             t.push_back(1);
             return t;
         }(),
         0, "terrain"},
        {"ten castle cells", zones,
         [&] {
             // Cell 0 turns into a tenth castle cell beside the field's nine.
             auto t = terrain;
             t[0] = 7;
             return t;
         }(),
         0, "castle"},
        {"a map number past the last", zones, terrain, 47, "no such map"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(Read(Pack(c.zones, c.terrain), c.map, &problem)) << c.what;
        EXPECT_NE(problem.find("HEXMAP.HN"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // A refused map must leave no castle cells counted in the shared state.
        EXPECT_EQ(g_battle.castleCellCount, 0) << c.what;
    }
    std::vector<uint8_t> bytes = Pack(zones, terrain);
    // Map 46 is read here, as its terrain is the last of the 141 entries and is lost with the
    // second half.
    bytes.resize(bytes.size() / 2);
    std::string problem;
    EXPECT_FALSE(Read(bytes, 46, &problem)) << "a pack cut short";
}

TEST_F(BattleTest, UnknownTerrainKindsInAMapReadAsNoGround)
{
    std::vector<uint8_t> terrain = BattleFieldTerrain(0);
    // 0x1C is 16 + 12, so its low four bits hold 12, and the bit above them does not change the
    // outcome.
    terrain[0] = 0x1C;
    terrain[1] = 9;
    std::string problem;
    ASSERT_TRUE(Read(Pack(BattleFieldZones(0), terrain), 0, &problem)) << problem;
    EXPECT_EQ(GetTerrainKind(0, 0), 0u) << "12 in the low bits";
    EXPECT_EQ(GetTerrainKind(1, 0), 0u);
    Check("unknown kinds");
}

}  // namespace
