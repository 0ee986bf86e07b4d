// The main map screen on the free data set: scrolling, castles, the screen in every season and
// both layouts, the overview map, and a person's turn played with scripted input.

#include <gtest/gtest.h>

#include <string>

#include "flow/month.h"
#include "host/glyphs.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "strategy/city_list.h"
#include "strategy/commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "strategy/speech_box.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/main_map_start.h"
#include "support/map_picture.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/message_box.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

// The middle of each command button in the main map window.
constexpr Point COMMAND_BUTTON_CENTRES[COMMAND_GROUPS] = {
    {28, 132}, {64, 132},  {100, 132}, {136, 132}, {172, 132}, {208, 132}, {244, 132},
    {38, 208}, {234, 208}, {30, 240},  {242, 240}, {22, 272},  {250, 272},
};

class MainMapTest : public ::testing::Test {
protected:
    void TearDown() override { EndMainMap(); }

    // Start-up on the free data set with the size menu answered (row 0: 640 x 480, 1: 800 x 592),
    // then a world of three forces whose castles stand on the map.
    void StartOn(u32 sizeRow)
    {
        person = StartMainMap(harness, sizeRow, dialogs, world);
        ASSERT_NE(person, NO_FORCE);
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

    static std::string MainScreenName(u32 season)
    {
        return "main_map_" + std::to_string(MapScreenWidth()) + "_season" + std::to_string(season);
    }
    // The overview map with every city's marker and its owner's flag, and one city's caption.
    static void DrawOverviewScreen()
    {
        ClearScreen();
        SetSeasonMapPalette();
        DrawOverviewMap(&g_mainCanvas, 0, 0);
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            DrawOverviewCityMarker(&g_mainCanvas, city, GetCityOwner(city) == NO_FORCE ? 0 : 1);
            if (GetCityOwner(city) != NO_FORCE) {
                DrawOverviewCityFlag(&g_mainCanvas, city);
            }
        }
        Canvas caption;
        caption.SetCanvasBounds(370, 20, 160, 40);
        DrawCityCaption(&caption, 20);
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
        if (GetCityOwner(city) != NO_FORCE) {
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
            EXPECT_TRUE(MatchesGolden(HeadlessHarness::CaptureScreen(), MainScreenName(season)));
        }
        TearDown();
    }
}

// The same screens and the overview map in the real font at twice the size, for people to read;
// the pictures are left in main_map_2x/ beside the tests.
TEST_F(MainMapTest, GoldenMainScreenAndOverviewMapAtTwiceTheSizeInTheRealFont)
{
    for (const u32 row : {0u, 1u}) {
        StartOn(row);
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        if (std::string(HostWideGlyphFontFile()).empty()) GTEST_SKIP() << "no CJK bitmap font installed";
        for (u32 season = 0; season < 4; ++season) {
            g_worldHeader.season = static_cast<u8>(season);
            ShowMainScreen();
            EXPECT_TRUE(MatchesRealFontGolden(
                DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, MapScreenWidth(), MapScreenHeight()),
                MainScreenName(season) + "_2x", "main_map_2x"));
        }
        if (row == 0) {
            DrawOverviewScreen();
            EXPECT_TRUE(
                MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 530, OVERVIEW_MAP_SIZE),
                                      "overview_map_2x", "main_map_2x"));
        }
        TearDown();
    }
}

TEST_F(MainMapTest, GoldenOverviewMapWithMarkersAndFlags)
{
    StartOn(0);
    DrawOverviewScreen();
    EXPECT_TRUE(MatchesGolden(HeadlessHarness::CaptureScreen(), "overview_map"));
    Point pos{};
    GetCityOverviewMapPos(pos, 20);
    EXPECT_EQ(FindOverviewCityAt({pos.x + 1, pos.y + 1}), 20u);
    EXPECT_NE(FindOverviewCityAt({pos.x, pos.y}), 20u);  // the border does not count
}

TEST_F(MainMapTest, TheSpeechBoxLaysOutAFormAndAnswersItsButtons)
{
    StartOn(0);
    ShowMainScreen();
    const char* labels[] = {"目标"_gbk, "武将"_gbk, "军粮"_gbk};
    CommandForm form;
    form.stepCount = 3;
    form.labels = labels;
    form.width = 300;  // never narrower than 336
    form.height = 140;
    form.cancellable = 1;
    form.choiceText = "A\nB\nC";
    ShowCommandForm(&g_infoBox, &form);
    // Centred, both coordinates rounded up to the 8-pixel grid.
    const Rect box = g_infoBox.GetScreenRect();
    EXPECT_EQ(box, (Rect{{152, 176}, {336, 140}}));
    EXPECT_EQ(g_infoBox.ok->rect.pos, (Point{184, 8}));
    EXPECT_EQ(g_infoBox.cancel->rect.pos, (Point{248, 8}));
    EXPECT_NE(g_infoBox.cancel->flags & BUTTON_VISIBLE, 0u);
    for (u32 i = 0; i < 3; ++i) {
        ASSERT_NE(g_infoBox.steps[i], nullptr);
        EXPECT_EQ(g_infoBox.steps[i]->rect, (Rect{{64, 36 + 28 * static_cast<i32>(i)}, {84, 20}})) << i;
    }
    EXPECT_EQ(g_infoBox.steps[3], nullptr);

    // A step button leaves its index, OK 102; Cancel and a right click end the loop with 101.
    struct Press {
        Point at;
        u32 button;
        u32 result;
    };
    const Press presses[] = {
        {{64 + 40, 36 + 28 + 10}, HOST_BUTTON_LEFT, 1},
        {{184 + 20, 8 + 10}, HOST_BUTTON_LEFT, FORM_RESULT_OK},
        {{248 + 20, 8 + 10}, HOST_BUTTON_LEFT, FORM_RESULT_CANCEL},
        {{20, 120}, HOST_BUTTON_RIGHT, FORM_RESULT_CANCEL},
    };
    for (const Press& p : presses) {
        ScriptHeldClick(box.pos.x + p.at.x, box.pos.y + p.at.y, 4, p.button);
        u32 result = 0;
        ASSERT_FALSE(harness.Run([&] { result = RunModalLoop(); }).has_value());
        EXPECT_EQ(result, p.result) << p.at.x << ", " << p.at.y;
    }
    CloseSpeechBoxWindow(&g_infoBox);
    EXPECT_EQ(g_infoBox.steps[0], nullptr);

    // With a speaker every row is 96 lower; a form that must be answered has OK in Cancel's place
    // and no Cancel; its own button layout is kept, sizes grown by 4.
    const Point positions[] = {{12, 36}, {12, 60}};
    const Point sizes[] = {{80, 16}, {36, 16}};
    CommandForm army;
    army.stepCount = 2;
    army.labels = labels;
    army.positions = positions;
    army.sizes = sizes;
    army.width = 320;
    army.height = 88;
    army.speaker = static_cast<i32>(g_currentRuler);
    army.remarkText = "好。"_gbk;
    army.choiceText = "A\nB";
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    ShowCommandForm(&g_infoBox, &army);
    if (!std::string(HostWideGlyphFontFile()).empty()) {
        const Rect shown = g_infoBox.GetScreenRect();
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), shown.pos.x, shown.pos.y, shown.size.x, shown.size.y),
            "speech_box_2x", "main_map_2x"));
    }
    EXPECT_EQ(g_infoBox.GetScreenRect().size, (Point{336, 88 + 96}));
    EXPECT_EQ(g_infoBox.ok->rect.pos, (Point{248, 96 + 8}));
    EXPECT_EQ(g_infoBox.cancel->flags & BUTTON_VISIBLE, 0u);
    EXPECT_EQ(g_infoBox.steps[1]->rect, (Rect{{12, 96 + 60}, {40, 20}}));
    ScriptHeldClick(g_infoBox.GetScreenRect().pos.x + 20, g_infoBox.GetScreenRect().pos.y + 150, 4, HOST_BUTTON_RIGHT);
    ScriptHeldClick(g_infoBox.GetScreenRect().pos.x + 248 + 20, g_infoBox.GetScreenRect().pos.y + 96 + 18);
    u32 result = 0;
    ASSERT_FALSE(harness.Run([&] { result = RunModalLoop(); }).has_value());
    EXPECT_EQ(result, FORM_RESULT_OK);  // the right click did not cancel
    CloseSpeechBoxWindow(&g_infoBox);
}

TEST(CommandDispatchTest, CodesReachTheirGroupUnderTheirHelpContextAndStrayCodesAreRefused)
{
    WorldFixture world;
    // Codes no group or item answers are refused, and leave the help context as it was.
    const u32 strays[] = {
        0x01,  // a group without items takes item 0 only
        0x25,  // beyond the five items
        0x36, 0x54,   0xA2, 0xC1,
        0xD0,  // past the last group
        0xFF, 0x1000,
    };
    ResetHelpContextStack();
    PushHelpContext(1300);
    for (u32 n : strays) {
        EXPECT_EQ(ExecuteMainCommand(n), 0u) << "code " << n;
        EXPECT_EQ(GetCurrentHelpContext(), 1300) << "code " << n;
    }
    ResetHelpContextStack();
    EXPECT_EQ(g_commandGroups[COMMAND_GROUP_SYSTEM], &RunSystemCommand);
    EXPECT_EQ(g_commandGroups[COMMAND_GROUP_MILITARY], &RunMilitaryCommand);
    EXPECT_EQ(g_commandGroups[COMMAND_GROUP_TALENT], &RunTalentCommand);
    EXPECT_EQ(g_commandGroups[COMMAND_GROUP_PERSONNEL], &RunPersonnelCommand);
    EXPECT_EQ(g_commandGroups[COMMAND_GROUP_MANAGERS], &RunManagerCommand);
}

TEST_F(MainMapTest, AClickRightAfterAnEdgeScrollIsTakenAndTheBannerStaysPut)
{
    StartOn(0);
    ShowMainScreen();
    ResetMainMapScroll();  // the map drawn anew: the banner is off until drawn again
    EXPECT_EQ(g_turnBannerShown, 0);
    DrawTurnBanner(0);
    const i32 w = MapScreenWidth(), h = MapScreenHeight();
    const Rect window = g_mainMapWindow.GetScreenRect();
    const MapScroll max = GetMaxMapScroll();
    // A city clear of the window and the banner once the map is scrolled down to its limit.
    u32 city = NO_CITY;
    Point at{};
    for (u32 c = 1; c <= MAX_CITIES && city == NO_CITY; ++c) {
        const Point map{GetCityInfo(c)->mainMapPos[0] + 8, GetCityInfo(c)->mainMapPos[1] + 8};
        const Point p{map.x, map.y - max.y};
        if (p.x > 16 && p.y > 16 && p.x < w - 16 && p.y < h - 16 && !PointInRect(p, window) &&
            !PointInRect(p, g_turnBannerRect) && FindCityAtMapPoint(map) == c) {
            city = c;
            at = p;
        }
    }
    ASSERT_NE(city, NO_CITY);
    // Inside its frame, whose corners show the map.
    const Rect inside{{g_turnBannerRect.pos.x + 8, g_turnBannerRect.pos.y + 8},
                      {g_turnBannerRect.size.x - 16, g_turnBannerRect.size.y - 16}};
    const uint64_t banner = HeadlessHarness::RegionHash(HeadlessHarness::CaptureScreen(), inside.pos.x, inside.pos.y,
                                                        inside.size.x, inside.size.y);
    headless::Press(100, h - 8);
    headless::When([] { return GetMainMapScroll().y == GetMaxMapScroll().y; });
    headless::Release(100, h - 8);
    ScriptHeldClick(at.x, at.y, 1);
    ASSERT_FALSE(harness.Run([] { RunModalLoop(); }).has_value());
    EXPECT_EQ(g_modalResult, city);
    // The banner did not move with the map.
    EXPECT_EQ(g_turnBannerShown, 1);
    EXPECT_EQ(HeadlessHarness::RegionHash(HeadlessHarness::CaptureScreen(), inside.pos.x, inside.pos.y, inside.size.x,
                                          inside.size.y),
              banner);
}

TEST_F(MainMapTest, APersonsTurnPlayedWithTheMouse)
{
    StartOn(0);
    dialogs.emplace(std::vector<int>{0, 1});  // the first rest is refused, the second taken
    ShowMainScreen();
    ResetMainMapScroll();
    ResetHelpContextStack();
    PushHelpContext(1300);
    const i32 w = MapScreenWidth(), h = MapScreenHeight();
    const Rect window = g_mainMapWindow.GetScreenRect();
    const MapScroll max = GetMaxMapScroll();

    // A click on a city clear of the window and the banner.
    u32 city = NO_CITY;
    Point cityAt{};
    for (u32 c = 1; c <= MAX_CITIES && city == NO_CITY; ++c) {
        const Point p{GetCityInfo(c)->mainMapPos[0] + 8, GetCityInfo(c)->mainMapPos[1] + 8};
        const bool clear = p.x > 16 && p.y > 16 && p.x < w - 16 && p.y < h - 16 && !PointInRect(p, window) &&
                           !PointInRect(p, g_turnBannerRect);
        if (clear && FindCityAtMapPoint(p) == c) {
            city = c;
            cityAt = p;
        }
    }
    ASSERT_NE(city, NO_CITY);
    ScriptHeldClick(cityAt.x, cityAt.y);
    headless::When([] { return dynamic_cast<CityInfoWindow*>(g_windowManager.front) != nullptr; });
    headless::Do([city] { EXPECT_EQ(static_cast<CityInfoWindow*>(g_windowManager.front)->city, city); });
    headless::IdlePolls(5);
    headless::Click(4, h - 4);  // a press outside closes it, and nothing else sees it
    headless::IdlePolls(20);

    // Held at each edge, the map scrolls to its limit and stays there.
    struct Edge {
        Point at;
        MapScroll limit;
    };
    const Edge edges[] = {
        {{w - 8, 400}, {max.column, 0}},
        {{100, h - 8}, max},
        {{8, 400}, {0, max.y}},
        {{100, 8}, {0, 0}},
    };
    for (const Edge& e : edges) {
        headless::Press(e.at.x, e.at.y);
        headless::When([limit = e.limit] { return GetMainMapScroll() == limit; });
        headless::IdlePolls(50);
        headless::Do([limit = e.limit] { EXPECT_EQ(GetMainMapScroll(), limit); });
        headless::Release(e.at.x, e.at.y);
    }

    // The information button: the map of all cities, cancelled by a right click. (The other
    // groups' buttons have tests of their own.)
    const Point info = COMMAND_BUTTON_CENTRES[COMMAND_GROUP_INFORMATION];
    ScriptHeldClick(window.pos.x + info.x, window.pos.y + info.y);
    headless::When([] { return dynamic_cast<CitySelectWindow*>(g_windowManager.front) != nullptr; });
    headless::Do([] { EXPECT_EQ(GetCurrentHelpContext(), 4430); });
    ScriptHeldClick(320, 240, 10, HOST_BUTTON_RIGHT);
    headless::IdlePolls(20);

    // A right click on the map collapses the window to its icon, a second one brings it back.
    headless::IdlePolls(20);
    ScriptHeldClick(100, 300, 4, HOST_BUTTON_RIGHT);
    headless::When([] { return IsMainMapCollapsed(); });
    headless::Do([] { EXPECT_FALSE(IsMainMapWindowOpen()); });
    ScriptHeldClick(100, 300, 4, HOST_BUTTON_RIGHT);
    headless::When([] { return IsMainMapWindowOpen(); });
    headless::Do([] { EXPECT_FALSE(IsMainMapCollapsed()); });

    // Rest, refused, then rest, taken: the turn ends.
    const Point rest = COMMAND_BUTTON_CENTRES[COMMAND_GROUP_REST];
    ScriptHeldClick(window.pos.x + rest.x, window.pos.y + rest.y);
    headless::When([] { return IsMessageBoxOpen(); });
    headless::When([] { return !IsMessageBoxOpen(); });
    headless::IdlePolls(20);
    ScriptHeldClick(window.pos.x + rest.x, window.pos.y + rest.y);

    ASSERT_FALSE(harness.Run([] { RunPlayerCommandLoop(0); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_FALSE(IsMainMapWindowOpen());
    EXPECT_EQ(GetCurrentHelpContext(), 1300);

    const std::vector<std::string> asked = {"ask 休息吗？", "ask 休息吗？"};
    EXPECT_EQ(dialogs->Utf8Lines(), asked);
}

}  // namespace
