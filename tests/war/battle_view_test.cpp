// The battle map view: which cell a screen point is, centring and edge scrolling, the cell draw
// flags, the palette, the battle graphics' readers, and the map and status bar on the screen
// of the free data set.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "war/battle_fixture.h"
#include "war/battle_screen_fixture.h"
#include "datakit/battle_files.h"
#include "datakit/pack_writer.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/pack.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "war/battle_graphics.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"
#include "world/game_state.h"
#include "world/ids.h"

namespace {

// Fills in only the size and the origin, both counted in cells. The geometry tests call the view's
// own methods on such a value, so they set up no battle, window or g_battleView.
BattleView ViewOf(i32 columns, i32 rows, i32 originColumn, i32 originRow)
{
    BattleView v;
    v.columns = columns;
    v.rows = rows;
    v.originColumn = originColumn;
    v.originRow = originRow;
    return v;
}

TEST(BattleViewGeometry, ScreenToCellAnswersOnlyForCellsOfTheView)
{
    // The answer for a point that belongs to no cell. Both halves have to be NO_CELL, since a
    // whole CellPoint is compared.
    constexpr CellPoint NONE{NO_CELL, NO_CELL};
    struct Case {
        i32 originColumn, originRow, x, y;
        CellPoint cell;
    };
    // The map starts 48 pixels down and a cell is 32 pixels square, so the column is x / 32 plus
    // the origin column and the row is (y - 48) / 32 plus the origin row. From origin (5, 11), x
    // 639 gives 19 + 5 = 24 and y 463 gives 12 + 11 = 23. One pixel lower the quotient is 13,
    // which is no longer one of the view's 13 rows.
    const Case cases[] = {
        {0, 0, 0, 48, {0, 0}},   {0, 0, 0, 47, NONE},  // the status bar
        {0, 0, -1, 100, NONE},   {5, 11, 639, 463, {24, 23}},  // the last pixel of the last row, scrolled to the bottom
        {5, 11, 639, 464, NONE},  // the strip below the last row would be row 24
        {5, 11, 100, 479, NONE}, {0, 0, 640, 100, NONE},      {3, 2, 70, 48 + 33, {5, 3}},
    };
    for (const Case& c : cases) {
        const BattleView v = ViewOf(20, 13, c.originColumn, c.originRow);
        EXPECT_EQ(v.ScreenToCell(c.x, c.y), c.cell)
            << c.x << "," << c.y << " from " << c.originColumn << "," << c.originRow;
    }
}

TEST(BattleViewGeometry, CentringStaysInsideTheGrid)
{
    struct Case {
        i32 columns, rows;
        u32 column, row;
        Point origin;
    };
    // The grid is 25 columns by 24 rows. The origin is the cell less half the view, rounded down,
    // then held between 0 and the grid size less the view size. With 20 x 13, cell (12, 12) gives
    // (12 - 10, 12 - 6) = (2, 6), while (24, 23) would give (14, 17) and is held at (5, 11). A
    // view 25 wide has no room to move sideways, so its origin column stays 0.
    const Case cases[] = {
        {20, 13, 0, 0, {0, 0}}, {20, 13, 24, 23, {5, 11}}, {20, 13, 12, 12, {2, 6}},
        {20, 13, 9, 6, {0, 0}}, {20, 13, 10, 7, {0, 1}},   {25, 17, 24, 23, {0, 7}},
        {25, 17, 0, 0, {0, 0}}, {25, 17, 12, 12, {0, 4}},  {20, 11, 3, 23, {0, 13}},
    };
    for (const Case& c : cases) {
        // The present origin (7, 7) must not influence the answer. It lies beyond the column limit
        // of 5 for a view 20 wide, so a result built on it would show up here.
        const BattleView v = ViewOf(c.columns, c.rows, 7, 7);
        EXPECT_EQ(v.CentredOrigin(c.column, c.row), c.origin)
            << c.columns << "x" << c.rows << " at " << c.column << "," << c.row;
    }
}

// A zone answers with a direction only if the origin can still move that way. For 20 x 13 the
// origin runs from (0, 0) to (5, 11), so the view at (2, 5) can move to all four sides.
TEST(BattleViewGeometry, EdgeZonesScrollOnlyWhereTheGridGoesOn)
{
    const BattleView topLeft = ViewOf(20, 13, 0, 0);
    const BattleView middle = ViewOf(20, 13, 2, 5);
    const BattleView wide = ViewOf(25, 17, 0, 3);
    EXPECT_EQ(topLeft.ScrollDirectionAt(5, 20, 640, 480), 0u);  // at the top-left corner already
    EXPECT_EQ(middle.ScrollDirectionAt(5, 20, 640, 480), SCROLL_UP | SCROLL_LEFT);
    EXPECT_EQ(middle.ScrollDirectionAt(630, 470, 640, 480), SCROLL_DOWN | SCROLL_RIGHT);
    EXPECT_EQ(middle.ScrollDirectionAt(320, 200, 640, 480), 0u);
    // On a screen 480 high the last line is 479, so y 480 is off the screen. That answers
    // NO_SCROLL, which callers must keep apart from 0, the answer for a point on the screen that
    // scrolls nothing.
    EXPECT_EQ(middle.ScrollDirectionAt(320, 480, 640, 480), NO_SCROLL);
    EXPECT_EQ(wide.ScrollDirectionAt(795, 300, 800, 592), 0u);  // the whole width is shown
    // The point lies in the left zone as well as the top one. With 25 columns shown only the
    // upward part is left, because origin row 3 still has rows above it.
    EXPECT_EQ(wide.ScrollDirectionAt(4, 20, 800, 592), SCROLL_UP);
}

TEST(BattlePalette, SeasonRowsAndTheMilderSouth)
{
    // Sixteen colours of three bytes each, so component k of colour c is at 3 * c + k.
    u8 spring[48], summerNorth[48], summerSouth[48], winterSouth[48];
    GetBattlePalette(0, false, spring);
    GetBattlePalette(1, true, summerNorth);
    GetBattlePalette(1, false, summerSouth);
    // The flag picks the northern or the southern variant. Summer takes row 1 with true and row 4
    // with false, and winter with false takes row 5. Spring with false still takes row 0.
    GetBattlePalette(3, false, winterSouth);
    EXPECT_EQ(spring[3 * 1], 6);  // colour 1 of row 0: 6, 4, 7
    EXPECT_EQ(spring[3 * 1 + 2], 7);
    EXPECT_EQ(summerNorth[3 * 7 + 1], 11);  // row 1's colour 7: 3, 11, 10
    EXPECT_EQ(summerSouth[3 * 2], 1);  // row 4's colour 2: 1, 5, 4
    EXPECT_EQ(winterSouth[3 * 6], 7);  // row 5's colour 6: 7, 8, 9
    // Colours 9 and 15 are checked as fixed ones, which come out of the same call as the seasonal
    // colours.
    EXPECT_EQ(spring[3 * 9], 7);  // the fixed colour 9: 7, 1, 4
    EXPECT_EQ(winterSouth[3 * 15 + 1], 14);
}

class BattleCellTest : public BattleTest {};

// Cell marks, weather, the display mode and the units are separate inputs that are combined into
// one set of draw flags. The comparison is on the whole set, so a flag too many fails as surely as
// a missing one.
TEST_F(BattleCellTest, DrawFlagsFollowWeatherMarksDisplaysAndUnits)
{
    const u32 unit = AddUnit(1, 2, 2);
    const u32 confused = AddUnit(3, 4, 4);
    SetUnitConfused(confused);
    // The attack range mark shows as DRAW_TARGET_MARK even with no display mode on. The move range
    // mark on (5, 5) matters only under DISPLAY_MOVE_RANGE, where cells without it are dimmed.
    g_cellFlags[CellIndex(1, 1)] = CELL_FIRE | CELL_ATTACK_RANGE;
    g_cellFlags[CellIndex(5, 5)] = CELL_FOOD_STORE | CELL_MOVE_RANGE;
    struct Case {
        u32 weather, display, x, y, flags;
    };
    // With the move range displayed in rain, (5, 5) is reachable and loses the rain, while (0, 0)
    // is not and keeps it along with the dimming. A unit on an unreachable cell is still drawn, as
    // (2, 2) shows.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {2, 0, 0, 0, DRAW_RAIN},
        {3, 0, 1, 1, DRAW_STORM | DRAW_FIRE | DRAW_TARGET_MARK},
        {2, 0, 1, 1, DRAW_RAIN | DRAW_FIRE | DRAW_TARGET_MARK},  // fire under rain shows both
        {0, 0, 2, 2, DRAW_UNIT},
        {0, 0, 4, 4, DRAW_UNIT | DRAW_CONFUSED},
        {2, DISPLAY_MOVE_RANGE, 5, 5, DRAW_FOOD_STORE},  // reachable: no rain over it
        {2, DISPLAY_MOVE_RANGE, 0, 0, DRAW_RAIN | DRAW_DIMMED},
        {0, DISPLAY_MOVE_RANGE, 2, 2, DRAW_DIMMED | DRAW_UNIT},
        {0, DISPLAY_TACTIC_AREA, 0, 0, DRAW_OUTSIDE_AREA},
        {3, DISPLAY_DEPLOYMENT_ZONE, 0, 0, DRAW_STORM | DRAW_DIMMED},
    };
    for (const Case& c : cases) {
        g_battleWeather = c.weather;
        g_battleView.displayFlags = c.display;
        EXPECT_EQ(ComputeCellDrawFlags(c.x, c.y), c.flags)
            << "weather " << c.weather << " display " << c.display << " at " << c.x << "," << c.y;
    }
    // g_battleView is a global, so the display mode of the last case is taken off again.
    g_battleView.displayFlags = 0;
    (void)unit;
}

TEST(BattleGraphicsFiles, BadFilesAreRefusedByName)
{
    ScopedGameDirs dirs;
    // The readers get no buffer as an argument, so the global blocks have to be there before the
    // first read. They are given back only at the end, after the files' caches are released.
    ASSERT_EQ(AllocMemoryBlock(&g_mapGraphicsMem, MAP_GRAPHICS_MEM_UNIT, MEMORY_KIND_GLOBAL), 1);
    ASSERT_EQ(AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    const std::vector<u8> tiles = BuildBattleTileFile(), animation = BuildBattleAnimationFile();
    // The unit and environment files are found by name in the data directory, whereas the tile and
    // animation files are handed over already open. Replacing HUNIT.HN on disk further down is
    // therefore enough to change what the next read sees.
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("HUNIT.HN"), BuildBattleUnitFile()));
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("HENV.HN"), BuildBattleEnvironmentFile()));
    DataFile tileFile, animationFile, shortAnimation, maps;
    ASSERT_EQ(OpenDataFileFromBytes(&tileFile, tiles.data(), static_cast<u32>(tiles.size())), 1);
    ASSERT_EQ(OpenDataFileFromBytes(&animationFile, animation.data(), static_cast<u32>(animation.size())), 1);
    ASSERT_EQ(OpenDataFileFromBytes(&shortAnimation, animation.data(), 30000), 1);
    std::string problem;
    EXPECT_TRUE(ReadBattleGraphics(&tileFile, &animationFile, &problem)) << problem;
    EXPECT_FALSE(ReadBattleGraphics(&tileFile, &shortAnimation, &problem));
    EXPECT_EQ(problem, "HANIME.HN: 30000 bytes, at least 124288 needed");
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("HUNIT.HN"), std::vector<u8>(100)));
    EXPECT_FALSE(ReadBattleGraphics(&tileFile, &animationFile, &problem));
    EXPECT_EQ(problem, "HUNIT.HN: 100 bytes, at least 32384 needed");
    // A map picture naming a second-overlay tile past the 64 there are.
    std::vector<u8> picture(TERRAIN_PICTURE_BYTES, NO_TILE);
    // Valid tiles of this layer are 0 to 63, so 64 is the first bad number. The rest of the
    // picture is NO_TILE, which leaves this one byte as the reason for the refusal, and layers
    // count from 0 in the message.
    picture[2 * TERRAIN_LAYER_BYTES + 7] = 64;
    std::vector<u8> pack;
    // Entry 0 is a good picture made of tile 0, entry 1 holds the bad tile and entry 2 is 600
    // bytes long. Index 9, tried last, is past the three entries.
    ASSERT_TRUE(BuildPackFile({std::vector<u8>(TERRAIN_PICTURE_BYTES, 0), picture, std::vector<u8>(600)}, &pack));
    ASSERT_EQ(OpenDataFileFromBytes(&maps, pack.data(), static_cast<u32>(pack.size())), 1);
    EXPECT_TRUE(ReadTerrainPicture(&maps, 0, &problem)) << problem;
    EXPECT_FALSE(ReadTerrainPicture(&maps, 1, &problem));
    EXPECT_EQ(problem, "HEXMAP.HN: the picture of map 1 names tile 64, which layer 2 does not have");
    EXPECT_FALSE(ReadTerrainPicture(&maps, 2, &problem));
    EXPECT_FALSE(ReadTerrainPicture(&maps, 9, &problem));
    for (DataFile* f : {&tileFile, &animationFile, &shortAnimation, &maps}) ReleaseDataFileCache(f);
    FreeMemoryBlock(&g_mapGraphicsMem);
    FreeMemoryBlock(&g_packMem);
}

}  // namespace

namespace {

class BattleScreenTest : public ShownBattleTest {};

TEST_F(BattleScreenTest, TheFieldAtBothScrollLimitsWithEverySideFireAndMarks)
{
    PlaceEverything();
    g_battleWeather = 2;
    g_battleWind = 3;
    g_battleDay = 4;
    // A unit without a cell and with an arrival delay is still on its way. Two sides get one, with
    // different delays and strengths, before the status bar is refreshed.
    SetUnitArrivalDelay(AddUnit(3, NO_CELL, NO_CELL, {.soldiers = 30000}), 2);
    SetUnitArrivalDelay(AddUnit(2, NO_CELL, NO_CELL, {.soldiers = 900}), 1);
    RefreshStatusBar();
    ExpectScreen("battle_field_top_left_2x");
    // Centring on the last cell pushes the origin to its limit of 25 - 20 = 5 columns and 24 - 13
    // = 11 rows.
    CentreViewOn(24, 23);
    EXPECT_EQ(g_battleView.originColumn, 5);
    EXPECT_EQ(g_battleView.originRow, 11);
    g_battleWeather = 0;
    UpdateDayDisplay();
    ExpectScreen("battle_field_bottom_right_2x");
}

// A step is captured first and then compared with a full redraw at the same origin, so stale or
// misplaced cells left by the step show as differing pixels.
TEST_F(BattleScreenTest, AScrollStepShowsWhatAFullRedrawShows)
{
    PlaceEverything();
    RedrawBattleMap();
    // From (0, 0) the origin goes to (1, 0), (1, 1), (2, 2), (1, 2) and (0, 1). No step meets a
    // limit, so both straight and diagonal moves really happen.
    for (const u32 direction :
         {SCROLL_RIGHT, SCROLL_DOWN, SCROLL_RIGHT | SCROLL_DOWN, SCROLL_LEFT, SCROLL_UP | SCROLL_LEFT}) {
        ScrollViewStep(direction);
        const IndexedImage stepped = HeadlessHarness::CaptureScreen();
        RedrawBattleMap();
        EXPECT_EQ(stepped.pixels, HeadlessHarness::CaptureScreen().pixels) << "direction " << direction;
    }
    EXPECT_EQ(g_battleView.originColumn, 0);
    EXPECT_EQ(g_battleView.originRow, 1);
}

TEST_F(BattleScreenTest, NothingIsDrawnWhileTheBattleIsUnseen)
{
    PlaceEverything();
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    // Set only after the field has been drawn and captured, so that later drawing would change the
    // picture. The cell's state must still change, because an unseen battle follows its own fires.
    g_battle.unseen = 1;
    RefreshStatusBar();
    SetCellFire(10, 10, true);
    EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels);
    EXPECT_TRUE(g_cellFlags[CellIndex(10, 10)] & CELL_FIRE);
}

// On a display too low for 480 the screen is 640 x 400 and the view shows eleven rows.
class CompactBattleScreenTest : public ShownBattleTest {
protected:
    CompactBattleScreenTest() : ShownBattleTest(640, 410) {}
};

TEST_F(CompactBattleScreenTest, TheFieldShowsElevenRowsUnderTheStatusBar)
{
    ASSERT_EQ(BattleScreenSize(), (Point{640, 400}));
    // The 400 lines less the 48 of the status bar hold exactly 11 rows of 32, with no strip left
    // below them.
    EXPECT_EQ(g_battleView.columns, 20);
    EXPECT_EQ(g_battleView.rows, 11);
    PlaceEverything();
    RefreshStatusBar();
    ExpectScreen("battle_field_640x400_2x");
    CentreViewOn(24, 23);
    // Fewer rows shown means a deeper scroll limit, 24 - 11 = 13. The last pixel then gives row
    // (399 - 48) / 32 = 10, plus 13, which is 23.
    EXPECT_EQ(g_battleView.originRow, 13);
    EXPECT_EQ(g_battleView.ScreenToCell(639, 399), (CellPoint{24, 23}));
}

}  // namespace
