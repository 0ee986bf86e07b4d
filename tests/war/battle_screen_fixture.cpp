/*
 * Brings the game up on a headless display and turns it into a battle ready to be drawn and
 * compared with stored pictures. ShownBattleStart sets glyphs, data directory and display size
 * before it runs the start-up that depends on them; ShownBattleTest then reads field, graphics and
 * picture from the archives and sets up the view. The order of the bases matters: start-up has
 * finished before BattleTest is built, and EndMainMap runs after BattleTest is gone.
 */
#include "war/battle_screen_fixture.h"

#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/golden.h"
#include "support/main_map_start.h"
#include "war/battle_graphics.h"
#include "war/battle_map.h"
#include "war/battle_units.h"
#include "war/battle_view.h"

ShownBattleStart::ShownBattleStart(int displayWidth, int displayHeight)
{
    ResetStartup();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    // An empty name means there is no system font to draw with. The synthetic glyphs then keep the
    // tests running, and realFont turns the picture comparisons off.
    realFont = !std::string(HostWideGlyphFontFile()).empty();
    if (!realFont) HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    SetDataDirectory(FreeDataSetDirectory().c_str());
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{0}, 0);
    headless::SetUsableDisplaySize(displayWidth, displayHeight);
    EXPECT_EQ(InitInstance(1, 0), 1);
    EXPECT_FALSE(harness.Run([] { InitGame(); }).has_value());
}

ShownBattleStart::~ShownBattleStart()
{
    EndMainMap();
    // Leaves the synthetic glyphs chosen, whichever source this test used.
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
}

ShownBattleTest::ShownBattleTest(int displayWidth, int displayHeight) : ShownBattleStart(displayWidth, displayHeight)
{
    // Maps are counted from 0, cities from 1.
    g_battle.mapIndex = DEFENDER_CITY - 1;
    std::string problem;
    EXPECT_TRUE(ReadBattleMap(&g_battleMapArchive, g_battle.mapIndex, &problem)) << problem;
    EXPECT_TRUE(ReadBattleGraphics(&g_battleGraphicsArchive, &g_battleAnimFile, &problem)) << problem;
    EXPECT_TRUE(ReadTerrainPicture(&g_battleMapArchive, g_battle.mapIndex, &problem)) << problem;
    AddAllySide(2);
    AddAllySide(4);
    SetUpBattleView(BattleScreenSize().x, BattleScreenSize().y);
    ClearScreen();
    RestoreBattlePalette();
}

void ShownBattleTest::PlaceEverything()
{
    for (const auto& [side, x, y, formation, facing] : {std::tuple{1u, 2u, 2u, 1u, 0u},
                                                        {2u, 4u, 2u, 3u, 1u},
                                                        {3u, 2u, 4u, 5u, 2u},
                                                        {4u, 4u, 4u, 8u, 3u},
                                                        {1u, 22u, 21u, 2u, 3u},
                                                        {2u, 24u, 21u, 4u, 2u},
                                                        {3u, 22u, 19u, 6u, 1u},
                                                        {4u, 24u, 19u, 12u, 0u}}) {
        AddUnit(side, x, y, {.formation = formation, .facing = facing});
    }
    SetUnitConfused(AddUnit(3, 6, 3));
    SetUnitConfused(AddUnit(1, 23, 17));
    for (const auto& [x, y] : {std::pair{3u, 3u}, {5u, 5u}, {21u, 20u}, {23u, 22u}})
        g_cellFlags[CellIndex(x, y)] |= CELL_FIRE;
    // The marks at (2,4) and (22,19) lie under units of side 3, the one at (1,6) on a cell without
    // a unit. The |= keeps flags the cells already have.
    for (const auto& [x, y] : {std::pair{2u, 4u}, {22u, 19u}, {1u, 6u}})
        g_cellFlags[CellIndex(x, y)] |= CELL_ATTACK_RANGE;
    g_cellFlags[CellIndex(1, 1)] |= CELL_FOOD_STORE;
    g_cellFlags[CellIndex(23, 20)] |= CELL_FOOD_STORE;
}

void ShownBattleTest::ExpectScreen(const std::string& name)
{
    if (!realFont) return;
    const IndexedImage frame = HeadlessHarness::CaptureScreen();
    EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(frame, 0, 0, frame.width, frame.height), name, "battle_2x"));
}
