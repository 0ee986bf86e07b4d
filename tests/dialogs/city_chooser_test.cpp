// The city and ruler choosers: their table values and column lists, and both views run with
// scripted input — the view switch with marks kept, picks on the map, the kept-open protocol,
// a nested officer table, force mode and the conditions of the browse map.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "datakit/strategy_map.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "strategy/city_list.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "support/headless_harness.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/modal.h"
#include "world/cities.h"
#include "world/forces.h"
#include "dialogs_fixture.h"

namespace {

TEST(CityTable, CellsKeysAndColumnLists)
{
    WorldFixture world;
    u32 force = world.AddForce(5);
    world.AddOfficer(force, 5);
    world.AddFreeOfficer(5);
    g_currentForce = force;
    EXPECT_EQ(GetCitySortKey(5, 0), 250u);
    EXPECT_EQ(GetCitySortKey(5, 1), 255 - force);
    EXPECT_EQ(GetCitySortKey(6, 1), 0u) << "unowned";
    EXPECT_EQ(GetCitySortKey(5, 11), 2u) << "the ruler and his officer";
    EXPECT_EQ(GetCitySortKey(5, 12), 1u);
    EXPECT_EQ(GetCityCellText(6, 2), Utf8ToGbk("－－－－"));
    EXPECT_EQ(GetCityCellText(5, 13), GetCitySortKey(5, 13) ? Utf8ToGbk("  ○") : Utf8ToGbk("  ×"));
    EXPECT_EQ(GetCityDetailedColumns().size(), CITY_COLUMN_COUNT + 1);
    g_currentForce = NO_FORCE;
    std::vector<u32> detailed = GetCityDetailedColumns();
    EXPECT_EQ(detailed.size(), CITY_COLUMN_COUNT);
    EXPECT_EQ(std::count(detailed.begin(), detailed.end(), CITY_COLUMN_NEIGHBOURING), 0);
    EXPECT_EQ(GetCityBriefColumns(0x1 | 0x8 | 0x40), (std::vector<u32>{0, 3, 6, LIST_COLUMN_END}));
}

TEST(RulerTable, TheReferenceRowAndTheColumnsWithoutOne)
{
    WorldFixture world;
    u32 a = world.AddForce(5);
    u32 b = world.AddForce(9);
    SetForceHostility(b, a, 40);
    EXPECT_EQ(GetRulerCellText(a, a, 6), "  ---");
    EXPECT_EQ(GetRulerSortKey(a, a, 6), 101u);
    EXPECT_EQ(GetRulerSortKey(a, b, 6), GetForceHostility(b, a));
    std::vector<u32> forces = {b, a};
    std::vector<u32> marks = {1, 0};
    EXPECT_TRUE(SortForcesByColumn(a, forces.data(), 2, 6, false, marks.data()));
    EXPECT_EQ(forces, (std::vector<u32>{a, b}));
    EXPECT_EQ(marks, (std::vector<u32>{0, 1}));
    EXPECT_EQ(GetRulerDetailedColumns(NO_FORCE), (std::vector<u32>{0, 1, 3, 4, 5, 9, 10, LIST_COLUMN_END}));
    EXPECT_EQ(GetRulerBriefColumns(0x1 | 0x4), (std::vector<u32>{0, 2, LIST_COLUMN_END}));
}

// One sort of a table's rows: the column, the direction and the order it gives. Each starts
// from the same rows with a mark on one row, which must move with it.
struct SortCase {
    u32 column;
    bool ascending;
    std::vector<u32> order;
};

TEST(CityTable, EachColumnSortsInItsDirectionStablyWithTheMarks)
{
    WorldFixture world;
    u32 a = world.AddForce(5, {.name = "陈"});
    world.GiveCity(a, 6);
    world.AddOfficer(a, 6, {.name = "王"});
    world.AddForce(20, {.name = "安"});
    const u32 population[][2] = {{5, 300}, {6, 100}, {20, 300}, {30, 200}};
    for (const auto& [city, people] : population) SetCityPopulation(city, people);
    ASSERT_EQ(GetCityGovernor(30), NO_OFFICER);
    const SortCase cases[] = {
        {0, false, {5, 6, 20, 30}},  // the city's own order
        {0, true, {30, 20, 6, 5}},
        {3, false, {5, 20, 30, 6}},  // 5 and 20 tie and keep their order
        {3, true, {6, 30, 5, 20}},
        {1, true, {20, 5, 6, 30}},  // by the rulers' names; 5 and 6 share one, an unowned city has none
        {1, false, {30, 5, 6, 20}},
        {2, true, {20, 5, 6, 30}},  // by the governors' names
        {2, false, {30, 6, 5, 20}},
    };
    for (const SortCase& c : cases) {
        const std::vector<u32> start = {5, 6, 20, 30};
        std::vector<u32> rows = start;
        std::vector<u32> marks = {0, 0, 1, 0};
        bool moved = SortCitiesByColumn(rows.data(), 4, c.column, c.ascending, marks.data());
        EXPECT_EQ(moved, rows != start);
        EXPECT_EQ(rows, c.order) << "column " << c.column << (c.ascending ? " ascending" : " descending");
        u32 markedRow = static_cast<u32>(std::find(marks.begin(), marks.end(), 1u) - marks.begin());
        EXPECT_EQ(rows[markedRow], 20u) << "column " << c.column;
    }
}

TEST(RulerTable, EachColumnSortsInItsDirectionStablyWithTheMarks)
{
    WorldFixture world;
    u32 a = world.AddForce(5, {.name = "陈"});
    world.GiveCity(a, 6);
    u32 b = world.AddForce(20, {.name = "安"});
    u32 c = world.AddForce(40, {.name = "王"});
    SetForceGold(a, 500);
    SetForceGold(b, 900);
    SetForceGold(c, 500);
    SetForceHostility(b, a, 40);
    SetForceHostility(c, a, 70);
    const SortCase cases[] = {
        {0, true, {b, a, c}},  // by the rulers' names
        {0, false, {c, a, b}}, {3, false, {b, a, c}},  // a and c tie on gold and keep their order
        {3, true, {a, c, b}},  {6, false, {a, c, b}},  // the reference force above every hostility
        {6, true, {b, c, a}},  {9, false, {a, b, c}},  // cities: b and c tie
        {9, true, {b, c, a}},
    };
    for (const SortCase& k : cases) {
        const std::vector<u32> start = {a, b, c};
        std::vector<u32> rows = start;
        std::vector<u32> marks = {0, 1, 0};
        bool moved = SortForcesByColumn(a, rows.data(), 3, k.column, k.ascending, marks.data());
        EXPECT_EQ(moved, rows != start);
        EXPECT_EQ(rows, k.order) << "column " << k.column << (k.ascending ? " ascending" : " descending");
        u32 markedRow = static_cast<u32>(std::find(marks.begin(), marks.end(), 1u) - marks.begin());
        EXPECT_EQ(rows[markedRow], b) << "column " << k.column;
    }
}

class CityChooserTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_EQ(AllocMemoryBlock(&g_pcmMem, PCM_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("FMAP.HN"), EncodeOverviewMapFile(GenerateStrategyMap())));
        std::fill(std::begin(g_officerMarks), std::end(g_officerMarks), 0u);
        for (ListState* layout : {&g_officerListLayout, &g_cityListLayout, &g_forceListLayout}) {
            *layout = ListState{};
            layout->window = layout->normalRect = {{48, 40}, {536, 400}};
            layout->leftColumn = 1;
            layout->listFlags = LIST_EXPANDED;
        }
        g_cityMapPosition = {0xFFFF, 0xFFFF};
        a_ = world_.AddForce(5);
        b_ = world_.AddForce(20);
        world_.GiveCity(b_, 21);
        c_ = world_.AddForce(40);
        g_currentForce = a_;
        world_.GiveCity(a_, 6);
        world_.GiveCity(a_, 7);
        cities_ = {5, 6, 7, 20, NO_CITY};
    }
    static void Click(Point p, u32 button = HOST_BUTTON_LEFT)
    {
        ScriptHeldClick(p.x, p.y, 4, button);
        headless::IdlePolls(3);
    }
    static Point CityPoint(const CitySelectWindow& map, u32 city)
    {
        Point pos{};
        GetCityOverviewMapPos(pos, city);
        Point o = map.GetScreenOrigin();
        return {o.x + pos.x + 10, o.y + pos.y + 10};
    }
    static Point ButtonPoint(const Window& w, const View& b)
    {
        Point o = w.GetScreenOrigin();
        return {o.x + b.rect.pos.x + b.rect.size.x / 2, o.y + b.rect.pos.y + b.rect.size.y / 2};
    }
    static void WhenMapOpen()
    {
        headless::When([] { return g_openCityMap != nullptr && (g_openCityMap->flags & WINDOW_OPEN) != 0; });
        headless::IdlePolls(5);
    }
    static void WhenTableOpen()
    {
        headless::When([] { return g_openCityList != nullptr && (g_openCityList->flags & WINDOW_OPEN) != 0; });
        headless::IdlePolls(5);
    }

    WorldFixture world_;
    u32 a_ = 0, b_ = 0, c_ = 0;
    std::vector<u32> cities_;
};

TEST_F(CityChooserTest, SwitchingTableMapTableKeepsTheMarks)
{
    WhenTableOpen();
    headless::Do([] {
        Click(ListRowPoint(*g_openCityList, 1));
        Click(ListRowPoint(*g_openCityList, 3));
        Click(ListControlCentre(*g_openCityList, g_openCityList->pictureButton));
        WhenMapOpen();
        headless::Do([] {
            EXPECT_EQ(g_openCityMap->markedCount, 2u);
            EXPECT_TRUE(g_openCityMap->IsMarked(1));
            EXPECT_TRUE(g_openCityMap->IsMarked(3));
            Click(CityPoint(*g_openCityMap, 5));  // a third mark on the map
            Click(ButtonPoint(*g_openCityMap, g_openCityMap->pictureButton));
            WhenTableOpen();
            headless::Do([] {
                EXPECT_EQ(g_openCityList->markedCount, 3u);
                Click(ListControlCentre(*g_openCityList, *g_openCityList->okButton));
            });
        });
    });
    EXPECT_EQ(SelectCities(cities_.data(), 4, 0x8, CHOOSER_REWRITE, LIST_NO_SORT, ""), 3u);
    EXPECT_EQ(cities_, (std::vector<u32>{5, 6, 20, NO_CITY, NO_CITY}));
    EXPECT_EQ(g_cityListLayout.listFlags & CHOOSER_MAP_VIEW, 0u);
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(CityChooserTest, OnTheMapASingleChoiceEndsOverACityAndTheSeaDrags)
{
    g_cityListLayout.listFlags |= CHOOSER_MAP_VIEW;
    WhenMapOpen();
    Point start{};
    headless::Do([&start] {
        start = g_openCityMap->GetScreenOrigin();
        headless::Press(start.x + 4, start.y + 180);
        headless::IdlePolls(2);
        headless::MoveTo(start.x + 4 + 40, start.y + 180 + 16);
        headless::IdlePolls(2);
        headless::Release(start.x + 4 + 40, start.y + 180 + 16);
        headless::IdlePolls(5);
        headless::Do([] { Click(CityPoint(*g_openCityMap, 7)); });
    });
    EXPECT_EQ(SelectOneCity(cities_.data(), 0x8, 0, ""), 7u);
    EXPECT_EQ(g_cityMapPosition, (Point{start.x + 40, start.y + 16})) << "the press on the sea dragged the window";
}

TEST_F(CityChooserTest, AKeptOpenMapTakesThePickBackEvenAfterANestedOfficerTable)
{
    g_cityListLayout.listFlags |= CHOOSER_MAP_VIEW;
    WhenMapOpen();
    headless::Do([] { Click(CityPoint(*g_openCityMap, 6)); });
    EXPECT_EQ(SelectOneCity(cities_.data(), 0x8, LIST_END_ON_MARK, ""), 6u);
    ASSERT_NE(g_openCityMap, nullptr);
    EXPECT_EQ(g_lastChosenCity, 6u);
    EXPECT_FALSE(g_openCityMap->inputEnabled);

    // The city window of the browse runs an officer table over the same marks.
    std::vector<u32> officers = {GetForceRuler(a_), NO_OFFICER};
    headless::When([] { return g_openOfficerList != nullptr; });
    headless::IdlePolls(5);
    headless::Do([] { Click(ListRowPoint(*g_openOfficerList, 0)); });
    EXPECT_EQ(SelectOneOfficer(officers.data(), 0x40, 0, LIST_NO_SORT, ""), officers[0]);
    EXPECT_EQ(g_officerMarks[0], 1u) << "the officer table's mark now lies in row 0";

    headless::IdlePolls(3);
    headless::Do([] {
        EXPECT_TRUE(g_openCityMap->inputEnabled);
        EXPECT_EQ(g_openCityMap->markedCount, 0u) << "every stale mark is gone";
        Click(CityPoint(*g_openCityMap, 20));
    });
    EXPECT_EQ(SelectOneCity(cities_.data(), 0x8, LIST_END_ON_MARK, ""), 20u);
    EXPECT_EQ(std::count(g_officerMarks, g_officerMarks + 4, 1u), 1);

    headless::IdlePolls(3);
    headless::Do([] { Click({2, 2}, HOST_BUTTON_RIGHT); });
    EXPECT_EQ(SelectOneCity(cities_.data(), 0x8, LIST_END_ON_MARK, ""), NO_CITY);
    EXPECT_EQ(g_openCityMap, nullptr);
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(CityChooserTest, InForceModeACityStandsForItsWholeForce)
{
    g_forceListLayout.listFlags |= CHOOSER_MAP_VIEW;
    std::vector<u32> forces = {b_, a_, NO_FORCE};
    headless::When([] { return g_openRulerMap != nullptr; });
    headless::IdlePolls(5);
    headless::Do([] {
        CitySelectWindow& map = *g_openRulerMap;
        EXPECT_EQ(map.RowOfCity(21), 0u);
        EXPECT_EQ(map.RowOfCity(40), LIST_NO_ROW) << "a force not listed";
        Click(CityPoint(map, 40));
        headless::Do([&map] {
            EXPECT_EQ(map.markedCount, 0u);
            Click(CityPoint(map, 7));  // any city of force a
            headless::Do([&map] {
                EXPECT_TRUE(map.IsMarked(1));
                Click(ButtonPoint(map, *map.okButton));
            });
        });
    });
    EXPECT_EQ(SelectRulers(a_, forces.data(), 2, 0x6, CHOOSER_REWRITE, ""), 1u);
    EXPECT_EQ(forces[0], a_);
    EXPECT_EQ(forces[1], NO_FORCE);
}

TEST_F(CityChooserTest, TheBrowseMapCyclesTheConditionsAndAnswersItsSideButtons)
{
    SetCityValue(6, 10, 1);  // a flood in city 6
    CitySelectWindow map;
    InitCityMapBrowse(&map, cities_.data(), 1, LIST_SINGLE_CHOICE);
    EXPECT_EQ(map.rowCount, MAX_CITIES);
    headless::Do([&map] {
        for (int i = 0; i < 3; ++i) Click(ButtonPoint(map, map.sideButtons[CITY_MAP_CONDITION_ID - 257]));
        headless::Do([&map] {
            EXPECT_EQ(map.condition, 10u);
            Click(ButtonPoint(map, map.sideButtons[2]));
        });
    });
    EXPECT_EQ(RunModalLoop(), 258u);
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 0;
    map.Close();
}

}  // namespace
