// The list window with a list of the 47 cities: column geometry, sizes and layout, the
// persistence rules, marking, sorting, scrolling, paging, enlarging and resizing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "support/toolkit_fixture.h"
#include "toolkit/list_window.h"
#include "dialogs_city_list.h"
#include "dialogs_fixture.h"

namespace {

constexpr u32 CITIES = CITY_COUNT;
const u32* const BRIEF = CITY_BRIEF_COLUMNS;
const u32* const DETAILED = CITY_DETAILED_COLUMNS;

ListState MakeState(Rect window, u32 flags = 0) { return CityListState(window, flags); }

TEST(ListGeometry, ColumnsPagesAndUnits)
{
    CityList list;
    ListState state = MakeState({{0, 0}, {348, 300}}, LIST_DETAILED);
    list.InitListWindow(&state, BRIEF, DETAILED, CITIES, 47, 0, LIST_NO_SORT, nullptr);
    ASSERT_EQ(list.listSize, (Point{300, 160}));
    EXPECT_EQ(list.rowsPerPage, 8u);
    // 72 for the fixed column, then 56 48 56 56 40 ...: four scrolling columns fit beside it.
    EXPECT_EQ(list.CountVisibleColumns(1), 4u);
    EXPECT_EQ(list.CountVisibleColumns(6), 4u);
    EXPECT_EQ(list.GetLastColumnStart(), 5u);
    EXPECT_EQ(list.FindPageStartBefore(10), 5u);
    EXPECT_EQ(list.FindPageStartBefore(3), 1u);
    EXPECT_EQ(list.GetNextColumnPage(1), 5u);
    EXPECT_EQ(list.GetNextColumnPage(5), 5u);
    EXPECT_EQ(list.GetColumnUnits(3), (72u + 56 + 48) / 8);
    EXPECT_EQ(list.FindColumnAtUnit(16), 2u);  // column 2 starts at 128 and is 48 wide
    EXPECT_EQ(list.FindColumnAtUnit(12), 1u);
    EXPECT_EQ(list.FindColumnAtUnit(200), 5u);
    EXPECT_EQ(list.horizontalBar.visible, 1);
    EXPECT_EQ(list.verticalBar.visible, 1);
    // Header and rows by point (window coordinates).
    EXPECT_EQ(list.HitTestListHeader({24 + 10, 90}), 0u);
    EXPECT_EQ(list.HitTestListHeader({24 + 72 + 60, 90}), 2u);
    EXPECT_EQ(list.HitTestListRow({30, 104 + 45}), 2u);
    EXPECT_EQ(list.HitTestListRow({30, 104 + 160}), LIST_NO_ROW);  // below the page
    list.TeardownListWindow();
}

TEST(ListGeometry, SizesFollowTheColumnsAndTheRows)
{
    CityList list;
    ListState state = MakeState({{0, 0}, {400, 300}});
    list.InitListWindow(&state, BRIEF, DETAILED, 3, 3, 0, LIST_NO_SORT, nullptr);
    // The buttons need 80 + 24 + 72 + 72 = 248, more than the four brief columns' 232.
    EXPECT_EQ(list.GetListFullSize(), (Point{248 + 48, 128 + 60}));
    EXPECT_EQ(list.GetListMinimumSize(), (Point{248 + 48, 148}));
    EXPECT_EQ(list.rect.size, (Point{296, 188}));  // all three rows fit: at its largest
    EXPECT_NE(list.listFlags & LIST_EXPANDED, 0u);
    EXPECT_EQ(list.verticalBar.visible, 0);
    EXPECT_EQ(list.horizontalBar.visible, 0);
    // A short list with a stored top row shows from its first row.
    list.topRow = 2;
    list.LayoutListWindow({{0, 0}, {296, 188}});
    EXPECT_EQ(list.topRow, 0u);
    list.TeardownListWindow();

    // Many rows: the height is capped by the screen and snapped to whole rows.
    CityList big;
    ListState bigState = MakeState({{0, 0}, {400, 500}}, LIST_DETAILED | LIST_EXPANDED);
    big.InitListWindow(&bigState, BRIEF, DETAILED, CITIES, 5, 0, LIST_NO_SORT, Utf8ToGbk("城市一览").c_str());
    EXPECT_EQ(big.rect.size, (Point{488 + 48, 128 + 17 * 20}));
    big.TeardownListWindow();
}

TEST(ListState, PlayerChoicesPersistAndRestoreTakesTheRest)
{
    CityList list;
    ListState state =
        MakeState({{40, 40}, {400, 300}}, LIST_DETAILED | LIST_ASCENDING | LIST_NO_CANCEL | LIST_OPTION_SECOND);
    state.topRow = 9;
    state.leftColumn = 3;
    state.sortColumn = 4;
    list.InitListWindow(&state, BRIEF, DETAILED, CITIES, 2, LIST_OUTSIDE_CANCELS, 1, nullptr);
    EXPECT_EQ(list.listFlags, LIST_OUTSIDE_CANCELS | LIST_DETAILED | LIST_ASCENDING | LIST_OPTION_SECOND);
    EXPECT_EQ(list.sortColumn, 1u);
    EXPECT_EQ(list.topRow, 0u);
    EXPECT_EQ(list.leftColumn, 1u);
    EXPECT_EQ(list.sorts, 1);
    list.TeardownListWindow();

    CityList restored;
    state.topRow = 9;
    state.leftColumn = 3;
    state.sortColumn = 4;
    state.listFlags = LIST_DETAILED | LIST_NO_CANCEL | LIST_OUTSIDE_CANCELS;
    restored.InitListWindow(&state, BRIEF, DETAILED, CITIES, 2, LIST_RESTORE, 0, nullptr);
    EXPECT_EQ(restored.listFlags & ~LIST_EXPANDED, LIST_DETAILED | LIST_NO_CANCEL);  // 0x100 from the call
    EXPECT_EQ(restored.sortColumn, 4u);
    EXPECT_EQ(restored.topRow, 9u);
    EXPECT_EQ(restored.leftColumn, 3u);
    restored.TeardownListWindow();
}

TEST(ListState, AListNeverHasMoreRowsThanTheMarks)
{
    CityList list;
    list.ids.resize(500, 1);
    ListState state = MakeState({{0, 0}, {400, 300}});
    list.InitListWindow(&state, BRIEF, DETAILED, 500, 600, 0, LIST_NO_SORT, nullptr);
    EXPECT_EQ(list.rowCount, LIST_MAX_ROWS);
    EXPECT_EQ(list.selectionLimit, LIST_MAX_ROWS);
    list.TeardownListWindow();
}

TEST(ListState, MarksAreRecountedWithinTheLimit)
{
    CityList list;
    ListState state = MakeState({{0, 0}, {400, 300}});
    for (u32 r = 0; r < LIST_MAX_ROWS; ++r) g_officerMarks[r] = r % 2;
    list.InitListWindow(&state, BRIEF, DETAILED, CITIES, 3, LIST_KEEP_MARKS, LIST_NO_SORT, nullptr);
    EXPECT_EQ(list.markedCount, 3u);
    EXPECT_EQ(g_officerMarks[5], 1u);
    EXPECT_EQ(g_officerMarks[7], 0u);  // beyond the limit
    list.TeardownListWindow();
    list.InitListWindow(&state, BRIEF, DETAILED, CITIES, 3, 0, LIST_NO_SORT, nullptr);
    EXPECT_EQ(list.markedCount, 0u);
    EXPECT_EQ(g_officerMarks[1], 0u);
    list.TeardownListWindow();
}

class ListWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::fill(std::begin(g_officerMarks), std::end(g_officerMarks), 0u);
    }
    // Opens the list and runs it; the script must end it.
    u32 Run(CityList& list, ListState& state, u32 limit, u32 flags, u32 sort = LIST_NO_SORT)
    {
        list.InitListWindow(&state, BRIEF, DETAILED, CITIES, limit, flags, sort, Utf8ToGbk("城市一览").c_str());
        list.Open();
        u32 r = RunModalLoop();
        list.TeardownListWindow();
        list.Close();
        return r;
    }
    // The screen point of a row's fixed cell, a header cell, or a control of the list.
    static Point RowPoint(const ListWindow& l, u32 row)
    {
        Point o = l.GetScreenOrigin();
        return {o.x + l.listOrigin.x + 30, o.y + l.listOrigin.y + 20 * static_cast<i32>(row - l.topRow) + 10};
    }
    static Point Centre(const ListWindow& l, const View& v)
    {
        Point o = l.GetScreenOrigin();
        return {o.x + v.rect.pos.x + v.rect.size.x / 2, o.y + v.rect.pos.y + v.rect.size.y / 2};
    }
    static bool Open(const ListWindow& l) { return (l.flags & WINDOW_OPEN) != 0; }
    static void WhenOpen(const ListWindow& l)
    {
        headless::When([&l] { return Open(l); });
        headless::IdlePolls(5);
    }
    static void Click(Point p, u32 button = HOST_BUTTON_LEFT)
    {
        ScriptHeldClick(p.x, p.y, 4, button);
        headless::IdlePolls(3);
    }

    ListState state = MakeState({{48, 40}, {536, 400}}, LIST_DETAILED);
};

TEST_F(ListWindowTest, ASingleChoiceEndsAtOnceWithItsRowMarked)
{
    CityList list;
    WhenOpen(list);
    headless::Do([&] { Click(RowPoint(list, 2)); });
    EXPECT_EQ(Run(list, state, 1, LIST_SINGLE_CHOICE), 1u);
    EXPECT_EQ(g_officerMarks[2], 1u);
    EXPECT_EQ(list.ids[2], 3u);
    EXPECT_EQ(std::count(std::begin(g_officerMarks), std::end(g_officerMarks), 1u), 1);
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(ListWindowTest, DraggingOverFiveRowsMarksOnlyAsManyAsTheLimit)
{
    CityList list;
    WhenOpen(list);
    headless::Do([&] {
        Point p = RowPoint(list, 0);
        headless::Press(p.x, p.y);
        for (int k = 1; k <= 4; ++k) {
            headless::IdlePolls(10);
            headless::MoveTo(p.x, p.y + 20 * k);
        }
        headless::IdlePolls(10);
        headless::Release(p.x, p.y + 80);
        headless::IdlePolls(3);
        headless::Do([&] {
            EXPECT_EQ(list.markedCount, 3u);
            Click(Centre(list, *list.okButton));
        });
    });
    EXPECT_EQ(Run(list, state, 3, 0), 3u);
    EXPECT_EQ(std::vector<u32>(g_officerMarks, g_officerMarks + 5), (std::vector<u32>{1, 1, 1, 0, 0}));
}

TEST_F(ListWindowTest, MarkAllTakesOnlySelectableRowsAndClearUndoes)
{
    CityList list;
    list.selectable = [](u32 city) { return city % 2 == 0; };
    WhenOpen(list);
    headless::Do([&] {
        Click(Centre(list, list.selectButtons[0]));
        headless::Do([&] {
            EXPECT_EQ(list.markedCount, 10u);
            for (u32 row = 0; row < CITIES; ++row) {
                if (g_officerMarks[row]) {
                    EXPECT_EQ(list.ids[row] % 2, 0u);
                }
            }
            Click(Centre(list, list.selectButtons[1]));
            headless::Do([&] {
                EXPECT_EQ(list.markedCount, 0u);
                Click(RowPoint(list, 0));  // city 1 cannot be marked
                Click(RowPoint(list, 1));
                Click(Centre(list, *list.okButton));
            });
        });
    });
    EXPECT_EQ(Run(list, state, 10, 0), 1u);
    EXPECT_EQ(g_officerMarks[0], 0u);
    EXPECT_EQ(g_officerMarks[1], 1u);
}

TEST_F(ListWindowTest, WithoutCancelTheRightButtonAndAnEmptyOkDoNothing)
{
    CityList list;
    WhenOpen(list);
    headless::Do([&] {
        Click(RowPoint(list, 4), HOST_BUTTON_RIGHT);
        Click(Centre(list, *list.okButton));
        headless::Do([&] {
            EXPECT_TRUE(Open(list));
            EXPECT_EQ(list.cancelButton->flags & BUTTON_VISIBLE, 0u);
            Click(RowPoint(list, 4));
            Click(Centre(list, *list.okButton));
        });
    });
    EXPECT_EQ(Run(list, state, 5, LIST_NO_CANCEL), 1u);
    EXPECT_EQ(g_officerMarks[4], 1u);
}

TEST_F(ListWindowTest, AHeldArrowSpeedsUpEveryFourSteps)
{
    CityList list;
    state = MakeState({{48, 40}, {536, 188}}, LIST_DETAILED);  // three rows a page
    WhenOpen(list);
    headless::Do([&] {
        Point arrow = Centre(list, list.verticalBar.down);
        headless::Press(arrow.x, arrow.y);
        headless::When([&] { return list.topRows.size() >= 7; });
        headless::Release(arrow.x, arrow.y);
        headless::IdlePolls(3);
        headless::Do([&] { Click({5, 5}, HOST_BUTTON_RIGHT); });
    });
    EXPECT_EQ(Run(list, state, 5, 0), NO_EVENT_ID);
    ASSERT_GE(list.topRows.size(), 7u);
    EXPECT_EQ(std::vector<u32>(list.topRows.begin(), list.topRows.begin() + 7),
              (std::vector<u32>{1, 2, 3, 4, 6, 8, 10}));
}

TEST_F(ListWindowTest, TheHeaderSortsAndTheSortButtonNamesTheColumn)
{
    CityList list;
    WhenOpen(list);
    headless::Do([&] {
        EXPECT_EQ(GbkToUtf8(list.sortButton.label), "－－－－");
        Point o = list.GetScreenOrigin();
        Click({o.x + list.listOrigin.x + 72 + 20, o.y + list.listOrigin.y - 10});  // the header of 人口
        headless::Do([&] {
            EXPECT_EQ(list.sortColumn, 1u);
            EXPECT_EQ(GbkToUtf8(list.sortButton.label), "人口");
            for (u32 row = 1; row < CITIES; ++row)
                EXPECT_GE(CityValue(list.ids[row - 1], 1), CityValue(list.ids[row], 1));  // descending
            Click({5, 5}, HOST_BUTTON_RIGHT);
        });
    });
    EXPECT_EQ(Run(list, state, 5, 0), NO_EVENT_ID);
    EXPECT_EQ(state.sortColumn, 1);
}

TEST_F(ListWindowTest, PagesEnlargesShrinksResizesAndRemembers)
{
    CityList list;
    state = MakeState({{48, 40}, {536, 248}}, LIST_DETAILED);  // six rows a page
    Rect before{};
    WhenOpen(list);
    headless::Do([&] {
        before = list.GetScreenRect();
        EXPECT_EQ(list.rowsPerPage, 6u);
        Point o = list.GetScreenOrigin();
        const Rect& track = list.verticalBar.trackPart.rect;
        Click({o.x + track.pos.x + 8, o.y + track.pos.y + track.size.y - 4});  // below the thumb
        headless::Do([&] {
            EXPECT_EQ(list.topRow, 6u);
            Click(Centre(list, list.modeButtons[0]));  // 扩
            headless::Do([&] {
                EXPECT_NE(list.listFlags & LIST_EXPANDED, 0u);
                EXPECT_EQ(list.rect.size, (Point{536, 128 + 17 * 20}));
                Click(Centre(list, list.modeButtons[1]));  // 缩
                headless::Do([&] {
                    EXPECT_EQ(list.GetScreenRect(), before);
                    // The grip: 50 pixels up takes two rows off (snapped to whole rows).
                    Point o2 = list.GetScreenOrigin();
                    Point grip{o2.x + list.rect.size.x - 4, o2.y + list.rect.size.y - 4};
                    headless::Press(grip.x, grip.y);
                    headless::IdlePolls(3);
                    headless::MoveTo(grip.x, grip.y - 50);
                    headless::IdlePolls(3);
                    headless::Release(grip.x, grip.y - 50);
                    headless::IdlePolls(5);
                    headless::Do([&] {
                        EXPECT_EQ(list.rect.size.y, 248 - 60);
                        EXPECT_EQ(list.rowsPerPage, 3u);
                        Click({5, 5}, HOST_BUTTON_RIGHT);
                    });
                });
            });
        });
    });
    EXPECT_EQ(Run(list, state, 5, 0), NO_EVENT_ID);
    EXPECT_EQ(state.window.size.y, 188);
    EXPECT_EQ(state.topRow, 6);
    EXPECT_EQ(state.listFlags & LIST_EXPANDED, 0u);
    // The next opening takes the size; with the restore flag also the top row.
    CityList again;
    again.InitListWindow(&state, BRIEF, DETAILED, CITIES, 5, LIST_RESTORE, LIST_NO_SORT, nullptr);
    EXPECT_EQ(again.rect.size.y, 188);
    EXPECT_EQ(again.topRow, 6u);
    again.TeardownListWindow();
}

}  // namespace
