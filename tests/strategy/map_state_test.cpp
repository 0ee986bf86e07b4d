// The main map's state without a screen: edges, city boxes, centring, pop-up and drag placement.

#include <gtest/gtest.h>

#include "platform/text_layout.h"
#include "strategy/main_map_state.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/game_state.h"

namespace {

// Feeds chosen screen sizes, scroll positions, dates and city positions to the map functions and
// compares what they return. Much of the input travels through globals, so a test first sets the
// screen rectangle, the scroll or the month and then makes its calls. At 640 x 480 scrolling ends
// at column 10 and y 112; at 800 x 592 there is nothing left to scroll. The fixture resets the map
// state around each test and the screen rectangle after it, so that no test inherits another's
// values.
class MapStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMainMapState(); }
    void TearDown() override
    {
        ResetMainMapState();
        ResetScreenRect();
    }
    static void Screen(i32 w, i32 h) { SetRectXYWH(g_screenRect, 0, 0, w, h); }
    // Writes to the world's own city record, which holds 16-bit coordinates: a negative value
    // would wrap, -8 becoming 65528.
    static void SetCityMainMapPos(u32 city, i32 x, i32 y)
    {
        GetCityInfo(city)->mainMapPos[0] = static_cast<u16>(x);
        GetCityInfo(city)->mainMapPos[1] = static_cast<u16>(y);
    }
    WorldFixture world;
};

TEST_F(MapStateTest, EdgeDirectionsByScreenPointAndScroll)
{
    struct Case {
        i32 w, h, column, y;
        Point p;
        u32 expected;
    };
    // The right band begins 16 pixels in, 640 - 16 = 624, so 624 scrolls and 623 does not. A
    // corner point gives the sum of two directions, less any whose limit is already reached: at
    // column 10, y 0 the lower right corner gives down alone.
    const Case cases[] = {
        {640, 480, 5, 48, {0, 200}, NO_MAP_EDGE},  // the outermost column never scrolls
        {640, 480, 5, 48, {639, 200}, NO_MAP_EDGE},
        {640, 480, 5, 48, {200, 479}, NO_MAP_EDGE},
        {640, 480, 5, 48, {1, 200}, MAP_EDGE_LEFT},
        {640, 480, 5, 48, {624, 200}, MAP_EDGE_RIGHT},
        {640, 480, 5, 48, {623, 200}, NO_MAP_EDGE},
        {640, 480, 5, 48, {1, 1}, MAP_EDGE_UP + MAP_EDGE_LEFT},
        {640, 480, 5, 48, {630, 470}, MAP_EDGE_DOWN + MAP_EDGE_RIGHT},
        {640, 480, 0, 0, {1, 1}, NO_MAP_EDGE},  // at the limits
        {640, 480, 10, 112, {630, 470}, NO_MAP_EDGE},
        {640, 480, 10, 0, {630, 470}, MAP_EDGE_DOWN},
        {800, 592, 0, 0, {1, 1}, NO_MAP_EDGE},  // the whole map is shown
        {800, 592, 0, 0, {790, 580}, NO_MAP_EDGE},
    };
    for (const Case& c : cases) {
        Screen(c.w, c.h);
        // Set directly rather than through a scroll call, so the case starts at exactly this
        // position.
        g_mainMapScrollColumn = c.column;
        g_mainMapScrollY = c.y;
        EXPECT_EQ(GetMapEdgeDirection(c.p), c.expected) << c.w << "x" << c.h << " at " << c.p.x << "," << c.p.y;
    }
}

TEST_F(MapStateTest, ScrollTargetsAreAlignedAndClamped)
{
    Screen(640, 480);
    EXPECT_EQ(ClampMapScroll({11, 113}), (MapScroll{10, 112}));
    // The column is raised to 0, and y drops to the 16-pixel grid: 37 becomes 32.
    EXPECT_EQ(ClampMapScroll({-3, 37}), (MapScroll{0, 32}));
    EXPECT_EQ(StepMapScroll({10, 112}, MAP_EDGE_RIGHT | MAP_EDGE_DOWN), (MapScroll{10, 112}));
    // One step is one column across but 16 pixels down or up, since y is kept in pixels.
    EXPECT_EQ(StepMapScroll({3, 16}, MAP_EDGE_LEFT | MAP_EDGE_UP), (MapScroll{2, 0}));
    EXPECT_EQ(MapScrollDirection({3, 16}, {3, 16}), 0u);
    EXPECT_EQ(MapScrollDirection({3, 16}, {5, 0}), MAP_EDGE_RIGHT | MAP_EDGE_UP);
    Screen(800, 592);
    EXPECT_EQ(ClampMapScroll({4, 64}), (MapScroll{0, 0}));
}

TEST_F(MapStateTest, CityCentringStopsAtTheMapsEdges)
{
    Screen(640, 480);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const MapScroll s = GetCityCentreScroll(city);
        EXPECT_GE(s.column, 0);
        EXPECT_LE(s.column, 10);
        EXPECT_EQ(s.y % 16, 0);
        EXPECT_LE(s.y, 112);
    }
    Point pos{};
    GetCityMainMapPos(pos, 1);
    const MapScroll s = GetCityCentreScroll(1);
    // 304 is half the screen width less half a 32-pixel castle, 320 - 16. The result is held to
    // 0..160 pixels and cut to whole 16-pixel columns: a city at x 404 gives 100 / 16 = 6.
    EXPECT_EQ(s.column, std::min(std::max(0, pos.x - 304), 160) / 16);
}

TEST_F(MapStateTest, CityBoxesGrowWithACastleAndTheLowerNumberWins)
{
    const u32 f = world.AddForce(5);
    (void)f;
    Point owned{}, bare{};
    GetCityMainMapPos(owned, 5);
    GetCityMainMapPos(bare, 6);
    EXPECT_EQ(FindCityAtMapPoint({owned.x, owned.y - 16}), 5u);  // the flag counts
    EXPECT_EQ(FindCityAtMapPoint({owned.x + 31, owned.y + 31}), 5u);  // edges count
    EXPECT_EQ(FindCityAtMapPoint({bare.x + 31, bare.y + 31}), 6u);
    // Just above the box another city may rightly answer, so only the answer 6 counts as a
    // failure.
    if (FindCityAtMapPoint({bare.x, bare.y - 1}) == 6u) {
        ADD_FAILURE() << "an unowned city's box starts at its position";
    }
    // Two overlapping boxes: a city moved onto city 9 loses to it only when its number is higher.
    Point nine{};
    GetCityMainMapPos(nine, 9);
    // The shift of 8 leaves both boxes over the tested point: it is 10 pixels into city 9's box
    // and 2 into city 12's.
    SetCityMainMapPos(12, nine.x + 8, nine.y + 8);
    EXPECT_EQ(FindCityAtMapPoint({nine.x + 10, nine.y + 10}), 9u);
}

TEST_F(MapStateTest, BadCityPositionsAreNotDrawn)
{
    Point pos{};
    EXPECT_TRUE(GetDrawableCityPos(1, &pos));
    EXPECT_FALSE(GetDrawableCityPos(0, &pos));
    EXPECT_FALSE(GetDrawableCityPos(48, &pos));
    // The last point is -8 as an unsigned 16-bit number, so a position left of the map must be
    // refused as a very large x.
    for (const Point bad : {Point{768, 100}, Point{100, 15}, Point{100, 577}, Point{0xFFF8, 100}}) {
        SetCityMainMapPos(3, bad.x, bad.y);
        EXPECT_FALSE(GetDrawableCityPos(3, &pos)) << bad.x << "," << bad.y;
    }
}

TEST_F(MapStateTest, ManagersOfferTheSixthItemInItsMonths)
{
    struct Case {
        u32 month, elapsed, count;
    };
    // Month and elapsed time each matter: month 2 has five items after 5 elapsed months but six
    // after 1.
    for (const Case c : {Case{1, 5, 6}, Case{5, 5, 6}, Case{9, 5, 6}, Case{2, 5, 5}, Case{2, 1, 6}, Case{12, 3, 5}}) {
        g_worldHeader.month = static_cast<u8>(c.month);
        g_gameState.elapsedMonths = static_cast<u16>(c.elapsed);
        EXPECT_EQ(GetCommandMenuCount(3), c.count) << "month " << c.month;
    }
    EXPECT_EQ(GetCommandMenuCount(7), 6u);
    EXPECT_EQ(GetCommandMenuCount(6), 0u);
    EXPECT_EQ(GetCommandMenuCount(13), 0u);
}

TEST_F(MapStateTest, PopupsAndDraggedWindowsStayOnTheScreen)
{
    Screen(640, 480);
    EXPECT_EQ(PlaceCommandPopup(6, {320, 100}).x, 320);
    // The pop-up is moved left until its 216 pixels fit, 640 - 216 = 424, which is already a
    // multiple of 8.
    EXPECT_EQ(PlaceCommandPopup(6, {500, 470}).x, (640 - 216) / 8 * 8);
    EXPECT_EQ(PlaceCommandPopup(6, {500, 470}).y, 480 - 48);
    EXPECT_EQ(PlaceCommandPopup(2, {-20, -5}).x, 0);
    EXPECT_EQ(PlaceCommandPopup(2, {333, 7}).x, 328);
    const Rect window{{336, 32}, {272, 304}};
    // The x movement goes to the nearest multiple of 16, so 7 gives 0, 8 gives 16 and -9 gives
    // -16, while y passes through unrounded. Both are then limited so that the window stays on the
    // screen.
    EXPECT_EQ(ClampMapWindowDrag(window, {7, 3}).x, 0);
    EXPECT_EQ(ClampMapWindowDrag(window, {8, 3}).x, 16);
    EXPECT_EQ(ClampMapWindowDrag(window, {-9, 3}).x, -16);
    EXPECT_EQ(ClampMapWindowDrag(window, {7, 3}).y, 3);
    EXPECT_EQ(ClampMapWindowDrag(window, {500, 500}).x, 640 - 272 - 336);
    EXPECT_EQ(ClampMapWindowDrag(window, {-500, -500}).y, -32);
}

TEST_F(MapStateTest, TheCollapseClosesInOnTheTopRightCorner)
{
    Rect out[32];
    const u32 n = CollapseOutlines({{336, 32}, {272, 304}}, out, 32);
    // Height goes from 304 to 272 in two steps, then 272 shrinks to 48 in fourteen more of 16
    // pixels: 16 steps and the starting outline make 17.
    ASSERT_EQ(n, 17u);
    EXPECT_EQ(out[0].size.y, 304);
    EXPECT_EQ(out[2].size.x, 272);
    EXPECT_EQ(out[2].size.y, 272);
    EXPECT_EQ(out[n - 1].size.x, 48);
    EXPECT_EQ(out[n - 1].pos.x + out[n - 1].size.x, 336 + 272);
    EXPECT_EQ(out[n - 1].pos.y, 32);
}

}  // namespace
