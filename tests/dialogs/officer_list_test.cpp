// The officer table's values by column, its column lists and sorts, and the choosers run with
// scripted input: the kept-open browse, unavailable rows, the view switch and the title pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "strategy/officer_list.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/modal.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "dialogs_fixture.h"

namespace {

// Checks the officer table in two ways: cell texts, sort keys, column lists and sorting are called
// directly on a small world, and the choosers are run with scripted input. A chooser blocks until
// it is answered, so a test queues its waits, clicks and checks first and then calls the chooser,
// whose loop plays them. Steps queued from within a step run after those already queued, which is
// why checks on a click's effect sit in a nested step. The scripts reach the open table through
// g_openOfficerList, and marks and layout live in globals that the fixture resets before each
// test.
std::string Text(const char* utf8) { return Utf8ToGbk(utf8); }

TEST(OfficerTable, CellsAndKeysByColumn)
{
    WorldFixture world;
    u32 force = world.AddForce(1, {.name = "甲"});
    u32 ruler = GetForceRuler(force);
    u32 officer = world.AddOfficer(force, 1, {.loyalty = 77});
    u32 free = world.AddFreeOfficer(2);
    g_currentForce = force;
    SetOfficerFormation(officer, 3);
    struct Case {
        u32 officer, column;
        std::string text;
        u32 key;
    };
    // Text and key are checked apart because equal texts can sort differently. In column 10 the
    // ruler and the free officer both show " ---", but the ruler's key of 101 puts him above any
    // loyalty up to 100 and the free officer's 0 puts him below the officer with 77.
    const Case cases[] = {
        {ruler, 10, " ---", 101},
        {officer, 10, "  77", 77},
        {free, 10, " ---", 0},
        {ruler, 20, Text("－－"), 7},
        {free, 20, Text("－－"), 0},
        {officer, 20, Text("特殊"), 1},  // no duty counts as the special one
        {officer, 5, Text(" 未"), 2},
        {free, 5, " --", 0},
        {officer, 17, GetFormationFullName(3), 10},
        {free, 1, Text("－－－－"), 0},
        {officer, 22, Text("  无"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetOfficerCellText(c.officer, c.column), c.text) << "officer " << c.officer << " column " << c.column;
        EXPECT_EQ(GetOfficerSortKey(c.officer, c.column), c.key) << "officer " << c.officer << " column " << c.column;
    }
    // Having acted changes only column 5 here: the key falls from 2 to 1, still above the 0 of a
    // free officer.
    SetOfficerActed(officer);
    EXPECT_EQ(GetOfficerCellText(officer, 5), Text(" 完"));
    EXPECT_EQ(GetOfficerSortKey(officer, 5), 1u);
    // The key counts down from 255, so a force with a lower number has the greater key, while an
    // officer without a force has 0.
    EXPECT_EQ(GetOfficerSortKey(officer, 1), 255 - force);
    EXPECT_EQ(GetOfficerSortKey(officer, OFFICER_COLUMN_FORMATIONS + 3), KnowsFormation(officer, 3) ? 1u : 0u);
}

// Bit n of the mask asks for column n: 0x1, 0x40 and 0x400 are bits 0, 6 and 10. Column 0 still
// appears just once although its bit is set.
TEST(OfficerTable, ColumnListsIgnoreBitZeroAndAddTheMarchOnlyWhenAsked)
{
    EXPECT_EQ(GetOfficerBriefColumns(0x1 | 0x40 | 0x400), (std::vector<u32>{0, 6, 10, LIST_COLUMN_END}));
    std::vector<u32> detailed = GetOfficerDetailedColumns(0);
    EXPECT_EQ(std::count(detailed.begin(), detailed.end(), OFFICER_COLUMN_MARCH), 0);
    detailed = GetOfficerDetailedColumns(1u << OFFICER_COLUMN_MARCH);
    // The last entry is the end mark, so the march is the last real column at size - 2.
    EXPECT_EQ(detailed[detailed.size() - 2], OFFICER_COLUMN_MARCH);
    std::vector<u32> formations = GetOfficerFormationColumns();
    // Fourteen entries are column 0, twelve formation columns at indices 1 to 12, and the end
    // mark.
    ASSERT_EQ(formations.size(), 14u);
    EXPECT_EQ(formations[0], 0u);
    EXPECT_EQ(formations[1], OFFICER_COLUMN_FORMATIONS + 1);
    EXPECT_EQ(formations[12], OFFICER_COLUMN_COUNT - 1);
}

// With these flags the greater key comes first: ruler 101, then 90, 20 and the free officer's 0.
// The marks array is permuted with the rows, so the mark on low moves from index 1 to index 2. The
// second call finds the rows in order and returns false.
TEST(OfficerTable, LoyaltySortPutsRulersFirstAndFreeOfficersLastWithTheirMarks)
{
    WorldFixture world;
    u32 force = world.AddForce(1);
    u32 low = world.AddOfficer(force, 1, {.loyalty = 20});
    u32 high = world.AddOfficer(force, 1, {.loyalty = 90});
    u32 free = world.AddFreeOfficer(1);
    u32 ruler = GetForceRuler(force);
    std::vector<u32> rows = {free, low, ruler, high};
    std::vector<u32> marks = {0, 1, 0, 0};
    EXPECT_TRUE(SortOfficersByColumn(rows.data(), 4, 10, false, marks.data()));
    EXPECT_EQ(rows, (std::vector<u32>{ruler, high, low, free}));
    EXPECT_EQ(marks, (std::vector<u32>{0, 0, 1, 0}));
    EXPECT_FALSE(SortOfficersByColumn(rows.data(), 4, 10, false, marks.data()));
}

// Gives each chooser test one force with six officers in city 1's world data: the ruler made with
// the force and five added ones. Only the five are offered, in the order they were added, so an
// unsorted table has officers_[i] on row i. The static helpers queue input and return at once.
class OfficerChooserTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Marks and layouts are globals that outlast a window, so a mark or a view left by one
        // test would show in the next.
        std::fill(std::begin(g_officerMarks), std::end(g_officerMarks), 0u);
        for (ListState* layout : {&g_officerListLayout, &g_titleListLayout}) {
            *layout = ListState{};
            layout->window = layout->normalRect = {{48, 40}, {536, 400}};
            layout->leftColumn = 1;
            layout->listFlags = LIST_EXPANDED;
        }
        force_ = world_.AddForce(1);
        g_currentForce = force_;
        for (u32 i = 0; i < 5; ++i) officers_.push_back(world_.AddOfficer(force_, 1, {.war = 10 + 10 * i}));
        // The choosers take no length; NO_OFFICER ends the list.
        officers_.push_back(NO_OFFICER);
    }
    static Point RowPoint(const ListWindow& l, u32 row) { return ListRowPoint(l, row); }
    static Point Centre(const ListWindow& l, const View& v) { return ListControlCentre(l, v); }
    static void Click(Point p, u32 button = HOST_BUTTON_LEFT)
    {
        ScriptHeldClick(p.x, p.y, 4, button);
        headless::IdlePolls(3);
    }
    static void WhenTableOpen()
    {
        // The pointer is tested before the flags because it is null while no table exists, and the
        // open flag is awaited too, so that no click is queued for a window that is not yet shown.
        headless::When([] { return g_openOfficerList != nullptr && (g_openOfficerList->flags & WINDOW_OPEN) != 0; });
        headless::IdlePolls(5);
    }

    WorldFixture world_;
    u32 force_ = 0;
    std::vector<u32> officers_;
};

// With LIST_END_ON_MARK a click on a row ends the call without OK, but the window stays open for
// the next call. That is why only the first round waits for the table to open. A right click
// returns NO_OFFICER and closes the window.
TEST_F(OfficerChooserTest, AKeptOpenBrowseAnswersEachPickAndClosesOnTheRightButton)
{
    const u32 flags = LIST_END_ON_MARK;
    WhenTableOpen();
    headless::Do([] { Click(RowPoint(*g_openOfficerList, 1)); });
    u32 first = SelectOneOfficerUnsorted(officers_.data(), 0x40, flags, "");
    EXPECT_EQ(first, officers_[1]);
    ASSERT_NE(g_openOfficerList, nullptr);
    EXPECT_EQ(g_lastChosenOfficer, officers_[1]);

    headless::IdlePolls(3);
    headless::Do([] { Click(RowPoint(*g_openOfficerList, 3)); });
    EXPECT_EQ(SelectOneOfficerUnsorted(officers_.data(), 0x40, flags, ""), officers_[3]);
    EXPECT_EQ(g_officerMarks[1], 0u);  // the previous pick was taken back

    headless::IdlePolls(3);
    headless::Do([] { Click({5, 5}, HOST_BUTTON_RIGHT); });
    EXPECT_EQ(SelectOneOfficerUnsorted(officers_.data(), 0x40, flags, ""), NO_OFFICER);
    EXPECT_EQ(g_openOfficerList, nullptr);
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(OfficerChooserTest, UnavailableRowsCannotBeMarkedAndLoseTheirMarkOnClose)
{
    SetOfficerExtraFlags(officers_[0], EXTRA_FLAG_LIST_UNAVAILABLE);
    WhenTableOpen();
    headless::Do([] {
        // Row 0 is unavailable, so this click must leave no mark; only row 2 counts in the result
        // of 1.
        Click(RowPoint(*g_openOfficerList, 0));
        Click(RowPoint(*g_openOfficerList, 2));
        Click(Centre(*g_openOfficerList, *g_openOfficerList->okButton));
    });
    // OFFICER_LIST_REWRITE replaces the list with the chosen officers and a new end mark, so a
    // copy is passed and officers_ stays intact for the comparisons.
    std::vector<u32> list = officers_;
    EXPECT_EQ(SelectOfficersUnsorted(list.data(), 3, 0x40, OFFICER_LIST_REWRITE, ""), 1u);
    EXPECT_EQ(list[0], officers_[2]);
    EXPECT_EQ(list[1], NO_OFFICER);
    EXPECT_FALSE(TestOfficerExtraFlags(officers_[0], EXTRA_FLAG_LIST_UNAVAILABLE));
    EXPECT_TRUE(TestOfficerExtraFlags(officers_[2], EXTRA_FLAG_LIST_SELECTED));
    EXPECT_FALSE(TestOfficerExtraFlags(officers_[1], EXTRA_FLAG_LIST_SELECTED));
}

TEST_F(OfficerChooserTest, TheFormationViewKeepsTheMarksAndIsRemembered)
{
    WhenTableOpen();
    headless::Do([] {
        Click(RowPoint(*g_openOfficerList, 4));
        Click(Centre(*g_openOfficerList, g_openOfficerList->optionPair[1]));
        // Queued from within the step, so it runs after the two clicks above have been played and
        // the view has switched.
        headless::Do([] {
            std::vector<u32> formations = GetOfficerFormationColumns();
            // The window keeps its columns without the end mark, so it is dropped before
            // comparing.
            formations.pop_back();
            EXPECT_EQ(g_openOfficerList->columns, formations);
            EXPECT_TRUE(g_openOfficerList->IsMarked(4));
            EXPECT_EQ(g_openOfficerList->modeButtons[2].enabled, 0u);
            Click(Centre(*g_openOfficerList, *g_openOfficerList->okButton));
        });
    });
    EXPECT_EQ(SelectOfficersUnsorted(officers_.data(), 3, 0x40, 0, ""), 1u);
    // The view is written back to the global layout, which is where the next opening would find
    // it.
    EXPECT_NE(g_officerListLayout.listFlags & LIST_OPTION_SECOND, 0u);
}

TEST_F(OfficerChooserTest, TheTitlePickIsSortedByFameAndCancelGivesNone)
{
    // 255 ends the list of titles and is also the answer when the pick is cancelled.
    const u32 titles[] = {10, 3, 40, 255};
    headless::When([] { return dynamic_cast<TitleListWindow*>(g_windowManager.front) != nullptr; });
    headless::IdlePolls(5);
    u32 expected = 0;
    headless::Do([&] {
        auto* list = dynamic_cast<TitleListWindow*>(g_windowManager.front);
        // Required fame must not rise from one row to the next; equal neighbours are allowed.
        for (u32 r = 1; r < list->titles.size(); ++r)
            EXPECT_LE(GetTitleRequiredFame(list->titles[r]), GetTitleRequiredFame(list->titles[r - 1]));
        expected = list->titles[1];
        Click(RowPoint(*list, 1));
    });
    // EXPECT_EQ binds expected by reference, so the value compared is the one the script stored
    // while SelectTitle was running.
    EXPECT_EQ(SelectTitle(force_, titles, 0, ""), expected);

    headless::When([] { return dynamic_cast<TitleListWindow*>(g_windowManager.front) != nullptr; });
    headless::IdlePolls(5);
    headless::Do([] { Click({5, 5}, HOST_BUTTON_RIGHT); });
    EXPECT_EQ(SelectTitle(force_, titles, 0, ""), 255u);
}

// In a person's city he picks the governor from the officer table, which a right click does not
// cancel; the pick is appointed.
TEST_F(OfficerChooserTest, APersonPicksHisCitysGovernorFromTheTable)
{
    UseFreeSetMessages();
    SetForcePlayerControlled(force_);
    world_.AddOfficer(force_, 2);
    world_.AddOfficer(force_, 2);
    u32 picked = NO_OFFICER;
    headless::When([] { return g_openOfficerList != nullptr; });
    headless::IdlePolls(5);
    headless::Do([&picked] {
        Click({5, 5}, HOST_BUTTON_RIGHT);
        // The nested step runs after the right click has been handled, so it proves that the table
        // is still open before the pick.
        headless::Do([&picked] {
            EXPECT_NE(g_openOfficerList, nullptr);
            // The officer is read from the table itself, so the test does not depend on the order
            // in which the rows are sorted.
            picked = g_openOfficerList->IdAt(1);
            Click(RowPoint(*g_openOfficerList, 1));
        });
    });
    u32 chosen = ChooseCityGovernor(2);
    EXPECT_EQ(chosen, picked);
    EXPECT_EQ(GetCityGovernor(2), picked);
}

}  // namespace
