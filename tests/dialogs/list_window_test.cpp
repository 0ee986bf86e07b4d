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

// The first visible column after a switch of column sets: the same id, else the smallest id
// above it among the columns before it, else the first.
TEST(ListGeometry, ASwitchOfColumnSetsKeepsTheFirstVisibleColumnWhereItCan)
{
    const std::vector<u32> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<u32> mixed = {0, 9, 4, 7, 2, 8};
    struct Case {
        std::vector<u32> from, to;
        u32 left, expected;
    };
    const Case cases[] = {
        {all, mixed, 4, 2},  // id 4 is in the new set
        {all, mixed, 5, 3},  // id 5 is not: 9 and 7 lie before position 5, 7 is the smaller
        {all, mixed, 8, 5},
        {mixed, all, 3, 7},
        {all, {0, 1, 2, 3}, 5, 1},  // no id above 5
        {{0, 1, 5, 3}, {0, 1, 2, 9}, 2, 1},  // 9 lies after position 2
    };
    for (const Case& c : cases) {
        std::vector<u32> from = c.from, to = c.to;
        from.push_back(LIST_COLUMN_END);
        to.push_back(LIST_COLUMN_END);
        CityList list;
        ListState state = MakeState({{0, 0}, {348, 300}}, LIST_DETAILED);
        list.InitListWindow(&state, to.data(), from.data(), CITIES, 1, 0, LIST_NO_SORT, nullptr);
        list.leftColumn = c.left;
        list.SwitchListColumnSet(0);
        EXPECT_EQ(list.columns, c.to);
        EXPECT_EQ(list.leftColumn, c.expected) << "from position " << c.left;
        list.TeardownListWindow();
    }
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
    // The screen point of a row's fixed cell or a control of the list.
    static Point RowPoint(const ListWindow& l, u32 row) { return ListRowPoint(l, row); }
    static Point Centre(const ListWindow& l, const View& v) { return ListControlCentre(l, v); }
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

// A chooser runs the loop again on the same open list after a refused confirmation: each run
// leaves exactly one row marked, and pressing the marked row takes the mark and the count back.
TEST_F(ListWindowTest, ASingleChoiceRunTwiceOnTheSameListKeepsOneMark)
{
    CityList list;
    list.InitListWindow(&state, BRIEF, DETAILED, CITIES, 1, LIST_SINGLE_CHOICE, LIST_NO_SORT, nullptr);
    list.Open();
    auto marked = [] { return std::count(std::begin(g_officerMarks), std::end(g_officerMarks), 1u); };
    headless::IdlePolls(5);
    headless::Do([&] { Click(RowPoint(list, 2)); });
    EXPECT_EQ(RunModalLoop(), 1u);
    EXPECT_EQ(g_officerMarks[2], 1u);

    headless::IdlePolls(5);
    headless::Do([&] { Click(RowPoint(list, 5)); });
    EXPECT_EQ(RunModalLoop(), 1u);
    EXPECT_EQ(g_officerMarks[2], 0u);
    EXPECT_EQ(g_officerMarks[5], 1u);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(list.markedCount, 1u);

    // The marked row pressed again: unmarked, the list stays open; then another row ends it.
    headless::IdlePolls(5);
    headless::Do([&] {
        Click(RowPoint(list, 5));
        headless::Do([&] {
            EXPECT_EQ(marked(), 0);
            EXPECT_EQ(list.markedCount, 0u);
            Click(RowPoint(list, 3));
        });
    });
    EXPECT_EQ(RunModalLoop(), 1u);
    EXPECT_EQ(g_officerMarks[3], 1u);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(list.markedCount, 1u);
    list.TeardownListWindow();
    list.Close();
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

// A column step by the arrows copies what stays in view and draws only the columns that came
// into it; the result is the picture a full redraw gives.
TEST_F(ListWindowTest, ArrowsScrollColumnsByCopyingAndDrawOnlyTheNewColumns)
{
    CityList list;
    state = MakeState({{48, 40}, {348, 300}}, LIST_DETAILED);  // columns 1-4 whole, 5 cut off
    auto matchesFullRedraw = [&list] {
        IndexedImage stepped = HeadlessHarness::CaptureScreen();
        list.RedrawListColumns();
        list.RedrawListRows();
        EXPECT_EQ(stepped.pixels, HeadlessHarness::CaptureScreen().pixels);
    };
    WhenOpen(list);
    headless::Do([&] {
        ASSERT_EQ(list.visibleColumns, 4u);
        list.drawnPositions.clear();
        Click(Centre(list, list.horizontalBar.right));
        headless::Do([&] {
            EXPECT_EQ(list.leftColumn, 2u);
            EXPECT_EQ(list.horizontalBar.position.x, static_cast<i32>(list.GetColumnUnits(2)));
            std::vector<u32> expected;
            for (u32 p : {5u, 6u})
                for (u32 r = 0; r < list.rowsPerPage; ++r) expected.push_back(p);
            EXPECT_EQ(list.drawnPositions, expected);
            matchesFullRedraw();
            list.drawnPositions.clear();
            Click(Centre(list, list.horizontalBar.left));
            headless::Do([&] {
                EXPECT_EQ(list.leftColumn, 1u);
                EXPECT_EQ(list.drawnPositions, std::vector<u32>(list.rowsPerPage, 1u));
                matchesFullRedraw();
                Click({5, 5}, HOST_BUTTON_RIGHT);
            });
        });
    });
    EXPECT_EQ(Run(list, state, 5, 0), NO_EVENT_ID);
}

// The track pages by whole screens of columns; the thumb lands on the column nearest to it.
TEST_F(ListWindowTest, TheTrackPagesAndTheThumbSnapsToAColumn)
{
    CityList list;
    state = MakeState({{48, 40}, {348, 300}}, LIST_DETAILED);
    // A point of the horizontal track, from its left end (negative: from its right end).
    auto onTrack = [&list](i32 dx) {
        Point o = list.GetScreenOrigin();
        const Rect& track = list.horizontalBar.trackPart.rect;
        return Point{o.x + track.pos.x + (dx >= 0 ? dx : track.size.x + dx), o.y + track.pos.y + 8};
    };
    WhenOpen(list);
    headless::Do([&] {
        Click(onTrack(-4));  // right of the thumb
        headless::Do([&] {
            EXPECT_EQ(list.leftColumn, 5u);  // the last start
            EXPECT_EQ(list.horizontalBar.position.x, static_cast<i32>(list.GetColumnUnits(5)));
            Click(onTrack(4));  // left of it
            headless::Do([&] {
                EXPECT_EQ(list.leftColumn, 1u);
                const Rect& thumb = list.horizontalBar.thumbPart.rect;
                Point from = onTrack(thumb.pos.x - list.horizontalBar.trackPart.rect.pos.x + thumb.size.x / 2);
                headless::Press(from.x, from.y);
                headless::IdlePolls(3);
                headless::MoveTo(from.x + 30, from.y);
                headless::IdlePolls(3);
                headless::Release(from.x + 30, from.y);
                headless::IdlePolls(5);
                headless::Do([&] {
                    EXPECT_GT(list.leftColumn, 1u);
                    EXPECT_LT(list.leftColumn, 5u);
                    EXPECT_EQ(list.horizontalBar.position.x, static_cast<i32>(list.GetColumnUnits(list.leftColumn)));
                    Click({5, 5}, HOST_BUTTON_RIGHT);
                });
            });
        });
    });
    EXPECT_EQ(Run(list, state, 5, 0), NO_EVENT_ID);
    EXPECT_GT(state.leftColumn, 1);
}

// "略" and "详" switch the column sets in the open list and keep the first visible column.
TEST_F(ListWindowTest, TheBriefAndDetailedButtonsSwitchTheColumnSets)
{
    const u32 brief[] = {0, 9, 4, 7, 2, 8, 3, 1, LIST_COLUMN_END};  // too wide for the list: it scrolls
    CityList list;
    state = MakeState({{48, 40}, {348, 300}}, LIST_DETAILED);
    WhenOpen(list);
    headless::Do([&] {
        list.leftColumn = 5;  // the column of id 5 first
        list.LayoutListWindow(list.GetScreenRect());
        Click(Centre(list, list.modeButtons[3]));  // 略
        headless::Do([&] {
            EXPECT_EQ(list.listFlags & LIST_DETAILED, 0u);
            EXPECT_EQ(list.columns, (std::vector<u32>{0, 9, 4, 7, 2, 8, 3, 1}));
            EXPECT_EQ(list.leftColumn, 3u);  // id 5 is not in the brief set: id 7
            EXPECT_NE(list.modeButtons[3].flags & BUTTON_PRESSED, 0u);
            Click(Centre(list, list.modeButtons[2]));  // 详
            headless::Do([&] {
                EXPECT_NE(list.listFlags & LIST_DETAILED, 0u);
                EXPECT_EQ(list.columns.size(), 10u);
                EXPECT_EQ(list.leftColumn, list.GetLastColumnStart());  // id 7, as far right as it goes
                Click({5, 5}, HOST_BUTTON_RIGHT);
            });
        });
    });
    list.InitListWindow(&state, brief, DETAILED, CITIES, 5, 0, LIST_NO_SORT, nullptr);
    list.Open();
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    list.TeardownListWindow();
    list.Close();
    EXPECT_NE(state.listFlags & LIST_DETAILED, 0u);
}

// How a list ends besides OK and cancel: a marked row with LIST_END_ON_MARK, a press outside with
// LIST_OUTSIDE_CANCELS (not when the list cannot be cancelled), the picture button.
TEST_F(ListWindowTest, ARowMarkAPressOutsideAndThePictureButtonEndTheList)
{
    {
        CityList list;
        g_officerMarks[3] = 1;
        WhenOpen(list);
        headless::Do([&] {
            Click(RowPoint(list, 3));  // unmarked: the list goes on
            headless::Do([&] {
                EXPECT_TRUE(Open(list));
                Click(RowPoint(list, 6));
            });
        });
        EXPECT_EQ(Run(list, state, 5, LIST_END_ON_MARK | LIST_KEEP_MARKS), LIST_ROW_RESULT + 6);
        EXPECT_EQ(g_officerMarks[6], 1u);
        EXPECT_EQ(g_officerMarks[3], 0u);
    }
    {
        CityList list;
        WhenOpen(list);
        headless::Do([&] { Click({5, 5}); });
        EXPECT_EQ(Run(list, state, 5, LIST_OUTSIDE_CANCELS), NO_EVENT_ID);
    }
    {
        CityList list;
        WhenOpen(list);
        headless::Do([&] {
            Click({5, 5});
            headless::Do([&] {
                EXPECT_TRUE(Open(list));
                Click(RowPoint(list, 1));
                Click(Centre(list, *list.okButton));
            });
        });
        EXPECT_EQ(Run(list, state, 5, LIST_OUTSIDE_CANCELS | LIST_NO_CANCEL), 1u);
    }
    {
        CityList list;
        WhenOpen(list);
        headless::Do([&] {
            EXPECT_NE(list.pictureButton.flags & BUTTON_VISIBLE, 0u);
            Click(Centre(list, list.pictureButton));
        });
        EXPECT_EQ(Run(list, state, 5, LIST_PICTURE_BUTTON), LIST_PICTURE_RESULT);
    }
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
