// The battle's questions answered with scripted clicks: a cell, a unit, a list item, an icon
// and a facing, a cell clicked while a menu is open, cancelling, and each window as it shows.

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "support/golden.h"
#include "support/toolkit_fixture.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"
#include "world/ids.h"

namespace {

class BattlePickerTest : public ShownBattleTest {
protected:
    BattlePickerTest()
    {
        PlaceEverything();
        RefreshStatusBar();
    }
    // The window's screen area at twice its size against a golden.
    void ExpectWindow(const Rect& r, const std::string& name)
    {
        if (!realFont) return;
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), r.pos.x, r.pos.y, r.size.x, r.size.y), name, "battle_2x"));
    }
    // The script waits for the window before going on.
    static void WhenOpen(const Window& w)
    {
        headless::When([&w] { return (w.flags & WINDOW_OPEN) != 0; });
    }
    // The cell's middle on the screen (the view at the top-left corner).
    static Point CellMiddle(u32 column, u32 row)
    {
        return {32 * static_cast<i32>(column) + 16, 48 + 32 * static_cast<i32>(row) + 16};
    }
};

TEST_F(BattlePickerTest, ACellIsPickedOnTheMapAndNotOnTheStatusBar)
{
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    ScriptHeldClick(300, 20);  // the status bar answers nothing
    WhenOpen(GetBattlePromptBox());
    headless::Do([this] { ExpectWindow(GetBattlePromptBox().GetScreenRect(), "battle_prompt_2x"); });
    ScriptHeldClick(CellMiddle(3, 5).x, CellMiddle(3, 5).y);
    u32 column = 0, row = 0;
    harness.Run([&] { EXPECT_EQ(PickBattleCell(&column, &row, "请选择目标。"_gbk), PICKED_CELL); });
    EXPECT_EQ(column, 3u);
    EXPECT_EQ(row, 5u);
    EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels) << "the prompt and the cursor are gone";

    ScriptHeldClick(400, 300, 4, HOST_BUTTON_RIGHT);
    harness.Run([&] { EXPECT_EQ(PickBattleCell(&column, &row, "请选择目标。"_gbk), NO_EVENT_ID); });
}

TEST_F(BattlePickerTest, AUnitIsPickedByItsCellAndItsInformationShowsOnTheWay)
{
    const u32 unit = GetUnitAt(2, 2);
    WhenOpen(GetBattlePromptBox());
    headless::MoveTo(CellMiddle(2, 2).x, CellMiddle(2, 2).y);
    headless::IdlePolls(200);
    headless::Do([this] {
        EXPECT_TRUE(IsUnitInfoBoxShown());
        const Point at = UnitInfoBoxPlace({64, 48 + 64});
        ExpectWindow({at, {136, 132}}, "battle_unit_info_2x");
    });
    ScriptHeldClick(CellMiddle(2, 2).x, CellMiddle(2, 2).y);
    harness.Run([&] { EXPECT_EQ(PickBattleUnit("请选择部队。"_gbk), unit); });
    EXPECT_FALSE(IsUnitInfoBoxShown());
    ScriptHeldClick(CellMiddle(10, 3).x, CellMiddle(10, 3).y);
    harness.Run([&] { EXPECT_EQ(PickBattleUnit("请选择部队。"_gbk), NO_OFFICER); });
}

TEST_F(BattlePickerTest, AListItemOrAMapCell)
{
    const char* items[] = {"攻击"_gbk, "策略"_gbk, "撤退"_gbk};
    // 72 x 80, centred: rows from (284, 216), 20 high.
    WhenOpen(GetBattleListMenu());
    headless::Do([this] {
        EXPECT_EQ(GetBattleListMenu().GetScreenRect(), (Rect{{280, 200}, {72, 80}}));
        ExpectWindow(GetBattleListMenu().GetScreenRect(), "battle_list_2x");
    });
    ScriptHeldClick(312, 246);
    harness.Run([&] { EXPECT_EQ(PickFromBattleList(items, 3, 64), 1u); });

    ScriptHeldClick(CellMiddle(3, 9).x, CellMiddle(3, 9).y);
    u32 column = 0, row = 0;
    harness.Run([&] { EXPECT_EQ(RunBattleListPicker(&column, &row, items, 3, 64), PICKED_CELL); });
    EXPECT_EQ(column, 3u);
    EXPECT_EQ(row, 9u);
    ScriptHeldClick(CellMiddle(3, 9).x, CellMiddle(3, 9).y);
    harness.Run([&] { EXPECT_EQ(PickFromBattleList(items, 3, 64), NO_EVENT_ID); });
}

TEST_F(BattlePickerTest, ElevenItemsScrollAndWidenTheList)
{
    std::vector<const char*> items(11, "撤退"_gbk);
    WhenOpen(GetBattleListMenu());
    headless::Do([] { EXPECT_EQ(GetBattleListMenu().GetScreenRect().size, (Point{64 + 24, 220})); });
    ScriptHeldClick(10, 470, 4, HOST_BUTTON_RIGHT);
    harness.Run([&] { EXPECT_EQ(PickFromBattleList(items.data(), 11, 64), NO_EVENT_ID); });
}

TEST_F(BattlePickerTest, AnIcon)
{
    const u32 icons[] = {26048, 26304, 26560};
    // 120 x 48, centred at (256, 216); icon i at x 12 + 32 i, y 12.
    WhenOpen(GetBattleIconMenu());
    headless::Do([this] { ExpectWindow(GetBattleIconMenu().GetScreenRect(), "battle_icons_2x"); });
    ScriptHeldClick(256 + 12 + 64 + 16, 216 + 24);
    harness.Run([&] { EXPECT_EQ(PickFromBattleIcons(icons, 3, true), 2u); });
}

TEST_F(BattlePickerTest, TheFacingPanelRefusesCellsAndTakesAFacing)
{
    const u32 unit = GetUnitAt(2, 2);
    headless::SetPointer(300, 300);  // the panel opens at (288, 220)
    WhenOpen(GetUnitDirectionPanel());
    headless::Do([this] { ExpectWindow(GetUnitDirectionPanel().GetScreenRect(), "battle_facing_2x"); });
    ScriptHeldClick(CellMiddle(2, 8).x, CellMiddle(2, 8).y);  // a map cell: no answer
    headless::Do([] { EXPECT_EQ(GetUnitDirectionPanel().flags & WINDOW_OPEN, WINDOW_OPEN); });
    ScriptHeldClick(288 + 80 + 16, 220 + 64 + 16);  // the right-facing button
    harness.Run([&] { EXPECT_EQ(PickUnitFacing(unit), 1u); });

    headless::SetPointer(300, 300);
    WhenOpen(GetUnitDirectionPanel());
    ScriptHeldClick(288 + 100, 220 + 18);  // cancel
    harness.Run([&] { EXPECT_EQ(PickUnitFacing(unit), NO_EVENT_ID); });
}

}  // namespace
