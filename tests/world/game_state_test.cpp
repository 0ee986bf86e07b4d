/*
 * Checks the game state block and the world header block: their starting values, their byte
 * images, and the date, market rate, flag and turn order routines that work on them. The tests
 * change the globals g_gameState and g_worldHeader through accessors, then read them back through
 * getters, raw fields or an encoded image. Those globals outlive a single test, so a test that
 * relies on starting values first calls ResetGameState or builds a WorldFixture.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/music.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

TEST(GameState, InitialBlocksHoldTheProgramsValues)
{
    ResetGameState();
    std::vector<u8> bytes(GAME_STATE_BLOCK_SIZE);
    ASSERT_TRUE(EncodeGameStateBlock(g_gameState, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes[0], 100);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(GetOptionFlags(), 0x3043u);
    // The option field is the top hex digit of the option flags, so 0x3043 gives 3.
    EXPECT_EQ(GetOptionField(), 3u);
    EXPECT_EQ(GetSetupFlags(), 0xFFFFu);
    EXPECT_EQ(GetMessageSpeed(), 3u);
    EXPECT_EQ(GetScenarioNumber(), 1u);
    EXPECT_EQ(bytes[13], 255);  // turn order empty
    EXPECT_EQ(bytes[504], 255);
    EXPECT_EQ(bytes[505], 4);
    EXPECT_EQ(bytes[506], 11);
    EXPECT_EQ(GetYear(), 183u);
    EXPECT_EQ(GetMonth(), 12u);
    EXPECT_EQ(GetSeason(), SEASON_WINTER);
    EXPECT_EQ(GetScenarioOfficerCount(), 148u);
    EXPECT_EQ(GetAppearingOfficerCount(), 352u);
    EXPECT_EQ(GetForceCount(), 14u);
}

// The platform keeps its own copy of the sound, music and speed options and the season: each way
// the game state changes hands them down, a whole block read from a file included.
TEST(GameState, OptionsAndSeasonReachThePlatformWhereverTheyChange)
{
    auto expectPlatform = [](bool sound, bool music, u32 speed, u32 season) {
        EXPECT_EQ(g_soundEnabled, sound);
        EXPECT_EQ(g_musicEnabled, music);
        EXPECT_EQ(g_messagePauseSpeed, speed);
        EXPECT_EQ(g_canvasSeason, season);
    };
    ResetGameState();
    expectPlatform(true, true, 3, SEASON_WINTER);
    ClearOptionFlags(OPTION_MUSIC);
    expectPlatform(true, false, 3, SEASON_WINTER);
    // Storing replaces the whole flag word, while setting and clearing touch just the given bits.
    // Storing the music bit alone therefore turns sound off.
    StoreOptionFlags(OPTION_MUSIC);
    expectPlatform(false, true, 3, SEASON_WINTER);
    SetOptionFlags(OPTION_SOUND);
    SetMessageSpeed(5);
    AdvanceSeason();
    expectPlatform(true, true, 5, SEASON_SPRING);

    std::vector<u8> state(GAME_STATE_BLOCK_SIZE), header(WORLD_HEADER_BLOCK_SIZE);
    ASSERT_TRUE(EncodeGameStateBlock(g_gameState, state.data(), state.size()));
    ASSERT_TRUE(EncodeWorldHeaderBlock(g_worldHeader, header.data(), header.size()));
    // The reset puts speed 3 and winter back, so the speed 5 and spring expected below can only
    // come from the two loads.
    ResetGameState();
    ASSERT_TRUE(LoadGameStateBlock(state.data(), state.size()));
    ASSERT_TRUE(LoadWorldHeaderBlock(header.data(), header.size()));
    expectPlatform(true, true, 5, SEASON_SPRING);
    ResetGameState();
}

// Each field written through its accessor lands at its offset, little-endian, and reads back.
TEST(GameState, BlockImagesRoundTripAtTheirOffsets)
{
    ResetGameState();
    StoreOptionFlags(0x1234);
    StoreStateFlags(0x0042);
    StoreSetupFlags(0x00A5);
    SetMessageSpeed(7);
    SetTurnIndex(2);
    SetForcePlayerControlled(3);
    SetSavedRandomSeed(0x11223344);
    SetDateSeed(0xAABBCCDD);
    SetEventFlag(79);
    IncrementElapsedMonths();
    g_gameState.reserved527[49] = 0x5A;
    std::vector<u8> bytes(GAME_STATE_BLOCK_SIZE);
    ASSERT_TRUE(EncodeGameStateBlock(g_gameState, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(bytes[4], 0x42);
    EXPECT_EQ(bytes[6], 0xA5);
    EXPECT_EQ(bytes[10], 7);
    EXPECT_EQ(bytes[12], 2);
    // The player mark of a force lies at 34 plus its number, just behind the 21 turn order bytes
    // at 13 to 33.
    EXPECT_EQ(bytes[34 + 3], 1);
    EXPECT_EQ(bytes[507], 0x44);
    EXPECT_EQ(bytes[510], 0x11);
    EXPECT_EQ(bytes[511], 0xDD);
    // Flag 79 is bit 7 of flag byte 9. Finding it at 524 puts the first flag byte at 515.
    EXPECT_EQ(bytes[524], 0x80);
    EXPECT_EQ(bytes[525], 1);
    EXPECT_EQ(bytes[576], 0x5A);

    GameStateBlock copy{};
    ASSERT_TRUE(DecodeGameStateBlock(bytes.data(), bytes.size(), copy));
    // Comparing the whole struct catches a nonzero field that either direction of the conversion
    // left out.
    EXPECT_EQ(std::memcmp(&copy, &g_gameState, sizeof(copy)), 0);
    // Both directions refuse a buffer that is one byte short.
    EXPECT_FALSE(DecodeGameStateBlock(bytes.data(), bytes.size() - 1, copy));
    EXPECT_FALSE(EncodeGameStateBlock(g_gameState, bytes.data(), bytes.size() - 1));

    // The last elements of the two arrays pin their places: colour 20 at 29 means the colours
    // start at 9, and year 379 at 409 means the years start at 30.
    g_worldHeader.year = 0x0102;
    g_worldHeader.forceFlagColour[20] = 9;
    g_worldHeader.appearingOfficerYear[379] = 77;
    std::vector<u8> header(WORLD_HEADER_BLOCK_SIZE);
    ASSERT_TRUE(EncodeWorldHeaderBlock(g_worldHeader, header.data(), header.size()));
    EXPECT_EQ(header[0], 0x02);
    EXPECT_EQ(header[1], 0x01);
    EXPECT_EQ(header[29], 9);
    EXPECT_EQ(header[409], 77);
    ResetGameState();
    ASSERT_TRUE(LoadWorldHeaderBlock(header.data(), header.size()));
    EXPECT_EQ(GetYear(), 0x0102u);
    EXPECT_EQ(GetAppearingOfficerYear(379), 77u);
    // A length of 409 ends just before the byte at index 409, so the header is refused.
    EXPECT_FALSE(LoadWorldHeaderBlock(header.data(), 409));
}

TEST(GameState, MarketRatesStayInTheirRanges)
{
    struct Case {
        u32 (*change)(u32);
        void (*set)(u32);
        u32 from;
        u32 n;
        u32 expected;
    };
    // The buy rate stays within 1 to 7 and the sell rate within 8 to 14. The rates are unsigned,
    // so lowering 4 by 5 has to stop at 1 and must not wrap round to a huge number.
    const Case cases[] = {
        {LowerFoodBuyRate, SetFoodBuyRate, 4, 5, 1},    {LowerFoodBuyRate, SetFoodBuyRate, 4, 2, 2},
        {RaiseFoodBuyRate, SetFoodBuyRate, 6, 5, 7},    {LowerFoodSellRate, SetFoodSellRate, 9, 2, 8},
        {LowerFoodSellRate, SetFoodSellRate, 12, 3, 9}, {RaiseFoodSellRate, SetFoodSellRate, 11, 5, 14},
    };
    for (const Case& c : cases) {
        c.set(c.from);
        EXPECT_EQ(c.change(c.n), c.expected) << "from " << c.from << " by " << c.n;
    }
}

TEST(GameState, DateAdvancesMonthSeasonAndYear)
{
    ResetGameState();
    // Called alone, this wraps 12 to 1 but leaves the year and the elapsed months as they were.
    // That is why the year below is 184 and not 185, and the elapsed count is 4 after four
    // AdvanceDate calls.
    EXPECT_EQ(AdvanceMonth(), 1u);
    EXPECT_EQ(AdvanceSeason(), 0u);
    g_worldHeader.month = 12;
    g_worldHeader.season = SEASON_WINTER;
    AdvanceDate();
    EXPECT_EQ(GetMonth(), 1u);
    EXPECT_EQ(GetYear(), 184u);
    EXPECT_EQ(GetSeason(), SEASON_SPRING);
    AdvanceDate();
    AdvanceDate();
    EXPECT_EQ(GetSeason(), SEASON_SPRING);
    AdvanceDate();
    EXPECT_EQ(GetMonth(), 4u);
    EXPECT_EQ(GetSeason(), SEASON_SUMMER);
    EXPECT_EQ(GetElapsedMonths(), 4u);
}

TEST(GameState, EventFlagsAreBitsOfTheirBytes)
{
    ResetGameState();
    SetEventFlag(79);
    EXPECT_EQ(g_gameState.eventFlags[9], 0x80);
    SetEventFlag(8);
    EXPECT_EQ(g_gameState.eventFlags[1], 0x01);
    EXPECT_TRUE(TestEventFlag(8));
    EXPECT_FALSE(TestEventFlag(9));
    ClearEventFlag(79);
    EXPECT_FALSE(TestEventFlag(79));
}

TEST(GameState, DifficultyLivesInBitsFiveAndSix)
{
    ResetGameState();
    // The two flags make 0x12. Difficulty 2 shifted up five bits is 0x40, and together they give
    // 0x52, so setting the difficulty must keep its neighbours.
    StoreStateFlags(GAME_STATE_BATTLE_PENDING | GAME_STATE_RESTART);
    SetDifficulty(2);
    EXPECT_EQ(GetStateFlags(), 0x52u);
    EXPECT_EQ(GetDifficulty(), 2u);
    // Only the top digit changes: 0x3043 becomes 0x5043.
    StoreOptionField(5);
    EXPECT_EQ(GetOptionFlags(), 0x5043u);
}

TEST(ForceTurnOrder, FullOrderEndsOnTheUnusedMatrixByte)
{
    WorldFixture world;
    for (u32 city = 1; city <= MAX_FORCES; ++city) {
        world.AddForce(city);
    }
    for (u32 force = 1; force <= MAX_FORCES; force += 2) {
        SetForcePlayerControlled(force);
    }
    u32 ruler = GetForceRuler(1);
    SetOfficerSoldiers(ruler, 20000);
    for (u32 i = 0; i < 251; ++i) {  // 5,020,000 soldiers in force 1's only city
        world.AddOfficer(1, 1, {.soldiers = 20000});
    }
    BuildForceTurnOrder();
    // With 21 forces the order fills its whole array, so the end mark 255 falls on the next byte,
    // element 0 of the matrix. The player marks start at element 1, and the loop below checks that
    // they survive.
    EXPECT_EQ(g_gameState.forcePairMatrix[0], 255);
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        EXPECT_EQ(IsForcePlayerControlled(force), force % 2 == 1) << force;
    }
    std::vector<bool> listed(MAX_FORCES + 1, false);
    for (SetTurnIndex(0); GetTurnForce() != 255; AdvanceTurnIndex()) {
        listed[GetTurnForce()] = true;
    }
    // The walk takes 21 steps and marks 21 different forces, so none is listed twice.
    EXPECT_EQ(g_gameState.turnIndex, 21);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), true), 21);
    // The ruler and the 251 officers hold 20,000 soldiers each. A hundredth of that would be
    // 50,400, but the strength stops at 50,000.
    EXPECT_EQ(GetForceState(1)->troopStrength, 50000);
}

TEST(ForceTurnOrder, OneForceDrawsNoRandomNumber)
{
    WorldFixture world;
    world.AddForce(5, {.soldiers = 1234});
    // The seed is read after the world is set up, so the comparison covers BuildForceTurnOrder
    // alone.
    i32 seed = GetRandomSeed();
    BuildForceTurnOrder();
    EXPECT_EQ(GetRandomSeed(), seed);
    EXPECT_EQ(g_gameState.forceTurnOrder[0], 1);
    EXPECT_EQ(g_gameState.forceTurnOrder[1], 255);
    // Strength counts whole hundreds of soldiers: 1234 gives 12.
    EXPECT_EQ(GetForceState(1)->troopStrength, 12);
}

}  // namespace
