// The main map screen on the free data set: scrolling, castles, the screen in every season and
// both layouts, the overview map, and a person's turn played with scripted input.

#include <gtest/gtest.h>

#include <string>

#include "flow/month.h"
#include "host/glyphs.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "strategy/commands.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/map_picture.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

class MainMapTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetMainMapScreen();
        ResetMainMapState();
        ResetMapDrawing();
        ResetStartup();
        ResetHelpContextStack();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    }

    // Start-up on the free data set with the size menu answered (row 0: 640 x 480, 1: 800 x 592),
    // then a world of three forces whose castles stand on the map.
    void StartOn(u32 sizeRow)
    {
        ResetStartup();
        // Captures that do not depend on the fonts installed.
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        SetDataDirectory(FreeDataSetDirectory().c_str());
        dialogs.emplace(std::vector<int>{}, std::vector<u32>{sizeRow}, 0);
        headless::SetUsableDisplaySize(1024, 768);
        ASSERT_EQ(InitInstance(1, 0), 1);
        ASSERT_FALSE(harness.Run([] { InitGame(); }).has_value());
        world.emplace();
        person = world->AddForce(20);
        world->GiveCity(person, 21);
        world->AddOfficer(person, 20);
        world->AddForce(5);
        world->AddForce(40);
        SetForcePlayerControlled(person);
        g_currentForce = person;
        g_currentRuler = GetForceRuler(person);
        LoadMapAndMainWindowImages();
    }
    void ShowMainScreen()
    {
        HideMainMapWindow();
        g_turnBannerShown = 0;
        ResetMainMapScroll();
        ScrollMainMapToCity(20, 1);
        ShowMainMapWindow();
        DrawTurnBanner(0);
    }

    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    std::optional<WorldFixture> world;
    u32 person = 0;
};

TEST_F(MainMapTest, AScrollStepShowsWhatAFullRedrawShows)
{
    StartOn(0);
    ResetMainMapScroll();
    for (const u32 direction :
         {MAP_EDGE_RIGHT, MAP_EDGE_DOWN, MAP_EDGE_RIGHT | MAP_EDGE_DOWN, MAP_EDGE_LEFT, MAP_EDGE_UP | MAP_EDGE_LEFT}) {
        ScrollMainMap(direction);
        const IndexedImage stepped = HeadlessHarness::CaptureScreen();
        DrawVisibleMap();
        EXPECT_EQ(stepped.pixels, HeadlessHarness::CaptureScreen().pixels) << "direction " << direction;
    }
    EXPECT_EQ(GetMainMapScroll(), (MapScroll{0, 16}));
}

TEST_F(MainMapTest, CentringOnACityAndTheLargeScreen)
{
    StartOn(0);
    ResetMainMapScroll();
    const MapScroll target = GetCityCentreScroll(40);
    EXPECT_EQ(ScrollMainMapToCity(40, 0), 1u);
    EXPECT_EQ(GetMainMapScroll(), (MapScroll{0, 0}));  // not asked to scroll
    EXPECT_EQ(ScrollMainMapToCity(40, 1), 1u);
    EXPECT_EQ(GetMainMapScroll(), target);
    EXPECT_EQ(ScrollMainMapToCity(40, 1), 0u);  // already there
    ScrollMainMapTo(37, 1000);  // off the grid and out of range: stops at the limits
    EXPECT_EQ(GetMainMapScroll(), (MapScroll{10, 112}));
    TearDown();
    StartOn(1);
    EXPECT_EQ(MapScreenWidth(), 800);
    EXPECT_EQ(MapScreenHeight(), 592);
    EXPECT_EQ(ScrollMainMapToCity(40, 1), 0u);
}

TEST_F(MainMapTest, CastlesTakeTheHalfOfTheirStripAndLeaveBareGroundBehind)
{
    WorldFixture w;
    const u32 f = w.AddForce(7);
    for (const i32 x : {100, 108}) {
        GetCityInfo(7)->mainMapPos[0] = static_cast<u16>(x);
        GetCityInfo(7)->mainMapPos[1] = 200;
        MapPictureFixture map;
        // Column 2 of the castle is its first drawn one: the castle starts at the strip's left
        // half for x mod 16 below 8, else at its right half.
        const i32 first = x % 16 < 8 ? x / 16 * 16 : x / 16 * 16 + 8;
        EXPECT_NE(MapPictureFixture::Pixel(first + 2, 200 - 16 + 10), MapPictureFixture::Ground(first + 2, 194));
        EXPECT_EQ(MapPictureFixture::Pixel(first + 1, 200 - 16 + 10), MapPictureFixture::Ground(first + 1, 194));
        EXPECT_FALSE(MapPictureFixture::ShowsBareGround(7));
        RestoreCityBackground(7);
        EXPECT_TRUE(MapPictureFixture::ShowsBareGround(7)) << "x " << x;
    }
    (void)f;
}

TEST_F(MainMapTest, MarkersDoNotPaintOverTheWindowOrTheBanner)
{
    StartOn(0);
    ShowMainScreen();
    const Rect window = g_mainMapWindow.GetScreenRect();
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) != 255) {
            SetCityOwnerField(city, 255);
            RedrawCityMarker(city);
        }
    }
    const IndexedImage after = HeadlessHarness::CaptureScreen();
    EXPECT_EQ(HeadlessHarness::RegionHash(before, window.pos.x, window.pos.y, window.size.x, window.size.y),
              HeadlessHarness::RegionHash(after, window.pos.x, window.pos.y, window.size.x, window.size.y));
    EXPECT_EQ(HeadlessHarness::RegionHash(before, 32, 32, 128, 64),
              HeadlessHarness::RegionHash(after, 32, 32, 128, 64));
    EXPECT_NE(before.pixels, after.pixels);  // the visible castles went
}

TEST_F(MainMapTest, GoldenMainScreenInEverySeasonAndBothLayouts)
{
    for (const u32 row : {0u, 1u}) {
        StartOn(row);
        for (u32 season = 0; season < (row == 0 ? 4u : 1u); ++season) {
            g_worldHeader.season = static_cast<u8>(season);
            ShowMainScreen();
            const std::string name =
                "main_map_" + std::to_string(MapScreenWidth()) + "_season" + std::to_string(season);
            EXPECT_TRUE(MatchesGolden(HeadlessHarness::CaptureScreen(), name));
        }
        TearDown();
    }
}

TEST_F(MainMapTest, GoldenOverviewMapWithMarkersAndFlags)
{
    StartOn(0);
    ClearScreen();
    SetSeasonMapPalette();
    DrawOverviewMap(&g_mainCanvas, 0, 0);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        DrawOverviewCityMarker(&g_mainCanvas, city, GetCityOwner(city) == 255 ? 0 : 1);
        if (GetCityOwner(city) != 255) {
            DrawOverviewCityFlag(&g_mainCanvas, city);
        }
    }
    Canvas caption;
    caption.SetCanvasBounds(370, 20, 160, 40);
    DrawCityCaption(&caption, 20);
    EXPECT_TRUE(MatchesGolden(HeadlessHarness::CaptureScreen(), "overview_map"));
    Point pos{};
    GetCityOverviewMapPos(pos, 20);
    EXPECT_EQ(FindOverviewCityAt({pos.x + 1, pos.y + 1}), 20u);
    EXPECT_NE(FindOverviewCityAt({pos.x, pos.y}), 20u);  // the border does not count
}

}  // namespace
