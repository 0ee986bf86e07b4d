/*
 * Checks that the world's blocks survive a trip through a save file and that failed reads leave
 * the world alone. WorldImage encodes the blocks in the order the first test writes them, so one
 * byte string serves both to check the file's contents and to compare the world before and after.
 * Reads must follow the same order as the writes, since each continues where the last one stopped.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

// Every block of the world as one byte string, for comparing two worlds.
std::vector<u8> WorldImage()
{
    std::vector<u8> all;
    // Each encoder gets a buffer of exactly its block's size and must accept it, so a size
    // constant that no longer fits its encoder shows up here.
    auto append = [&all](std::size_t size, auto encode) {
        std::vector<u8> part(size);
        EXPECT_TRUE(encode(part.data(), part.size()));
        all.insert(all.end(), part.begin(), part.end());
    };
    append(GAME_STATE_BLOCK_SIZE, [](u8* out, std::size_t n) { return EncodeGameStateBlock(g_gameState, out, n); });
    append(WORLD_HEADER_BLOCK_SIZE,
           [](u8* out, std::size_t n) { return EncodeWorldHeaderBlock(g_worldHeader, out, n); });
    append(GetOfficerBlockSize(MAX_OFFICERS, true),
           [](u8* out, std::size_t n) { return EncodeOfficerBlock(1, MAX_OFFICERS, true, out, n); });
    append(ITEM_OWNER_TABLE_SIZE, EncodeItemOwners);
    append(FORCE_TABLE_SIZE, EncodeForceTable);
    // One encoder fills both city tables, so their sizes are added together.
    append(CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE, EncodeCityTables);
    return all;
}

TEST(WorldFiles, EveryBlockWritesAndReadsBackThroughADiskFile)
{
    ScopedGameDirs dirs;
    WorldFixture world;
    u32 f = world.AddForce(5, {.soldiers = 3000});
    u32 o = world.AddOfficer(f, 5, {.fame = 700});
    world.GiveItem(o, 3);
    world.AddFreeOfficer(9);
    world.Ally(f, world.AddForce(20), 4);
    // Together with the item, the alliance and the free officer, this gives several blocks
    // contents of their own, so a block left out of the save would show.
    SetEventFlag(33);
    std::vector<u8> before = WorldImage();

    DiskFile file;
    ASSERT_EQ(OpenDiskFile(&file, "A:SAVEDATA.HN", FILE_MODE_CREATE), 1);
    EXPECT_TRUE(WriteGameStateBlock(&file));
    EXPECT_TRUE(WriteWorldHeaderBlock(&file));
    EXPECT_TRUE(WriteOfficerTables(&file, 1, MAX_OFFICERS, true));
    EXPECT_TRUE(WriteItemOwners(&file));
    EXPECT_TRUE(WriteForceTable(&file));
    EXPECT_TRUE(WriteCityTables(&file));
    CloseFileHandle(file.handle);
    // The A: path opened above and this user path name the same file.
    std::vector<u8> bytes = ReadTestFile(dirs.UserPath("SAVEDATA.HN"));
    EXPECT_EQ(bytes, before);

    // Clears the world first, so that the final comparison can only succeed through what the reads
    // bring back.
    ResetWorld();
    ASSERT_EQ(OpenDiskFile(&file, "A:SAVEDATA.HN", FILE_MODE_READ), 1);
    EXPECT_TRUE(ReadGameStateBlock(&file));
    EXPECT_TRUE(ReadWorldHeaderBlock(&file));
    EXPECT_TRUE(ReadOfficerTables(&file, 1, MAX_OFFICERS, true));
    EXPECT_TRUE(ReadItemOwners(&file));
    EXPECT_TRUE(ReadForceTable(&file));
    EXPECT_TRUE(ReadCityTables(&file));
    // The file is used up: a further read fails and changes nothing.
    EXPECT_FALSE(ReadItemOwners(&file));
    CloseFileHandle(file.handle);
    EXPECT_EQ(WorldImage(), before);
    // Routes are rebuilt once the tables are in, before the world is validated.
    RebuildCityRoutes();
    EXPECT_TRUE(ValidateWorld(nullptr));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(WorldFiles, AShortFileChangesNothing)
{
    ScopedGameDirs dirs;
    WorldFixture world;
    world.AddForce(5);
    // Long enough for the city state table but without the city info table behind it. The read
    // must therefore fail without keeping the 0x11 bytes of the first part.
    ASSERT_TRUE(WriteTestFile(dirs.UserPath("SAVEDATA.HN"), std::vector<u8>(CITY_STATE_TABLE_SIZE, 0x11)));
    std::vector<u8> before = WorldImage();
    DiskFile file;
    ASSERT_EQ(OpenDiskFile(&file, "A:SAVEDATA.HN", FILE_MODE_READ), 1);
    EXPECT_FALSE(ReadCityTables(&file));
    CloseFileHandle(file.handle);
    // Opened again so that this read starts at the beginning of the file, not where the failed one
    // stopped.
    ASSERT_EQ(OpenDiskFile(&file, "A:SAVEDATA.HN", FILE_MODE_READ), 1);
    EXPECT_FALSE(ReadOfficerTables(&file, 293, 100, false));
    CloseFileHandle(file.handle);
    EXPECT_EQ(WorldImage(), before);
    EXPECT_FALSE(ReadGameStateBlock(nullptr));
}

}  // namespace
