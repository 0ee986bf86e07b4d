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
#include "world/forces.h"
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
    // The box shows the unit's own figures: its force's heavy cavalry strengthens the formation.
    GiveForceTechnology(GetSideForce(GetUnitSide(unit)), TECH_HEAVY_CAVALRY);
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
    // The next question shows it again while the mouse still rests on the unit.
    WhenOpen(GetBattlePromptBox());
    headless::IdlePolls(200);
    headless::Do([] { EXPECT_TRUE(IsUnitInfoBoxShown()); });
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

TEST_F(BattlePickerTest, HoldingTheButtonAtAnEdgeScrollsAndTheNextClickPicksOnTheScrolledField)
{
    WhenOpen(GetBattlePromptBox());
    // Held at the right edge the view scrolls right; the press answers nothing.
    headless::Press(632, 250);
    headless::When([] { return g_battleView.originColumn == 3; });
    headless::Release(632, 250);
    // Held at the bottom it scrolls down, over the status bar back up.
    headless::Press(300, 470);
    headless::When([] { return g_battleView.originRow == 2; });
    headless::Release(300, 470);
    headless::Press(300, 20);
    headless::When([] { return g_battleView.originRow == 1; });
    headless::Release(300, 20);
    WhenOpen(GetBattlePromptBox());  // again, once the scroll is over
    headless::Do([this] {
        const IndexedImage shown = HeadlessHarness::CaptureScreen();
        const Rect box = GetBattlePromptBox().GetScreenRect();
        GetBattlePromptBox().ClosePopupWindow();
        const IndexedImage under = HeadlessHarness::CaptureScreen();
        RedrawBattleMap();
        EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, under.pixels) << "the scrolled field as a full redraw";
        GetBattlePromptBox().OpenPopupWindow();
        EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, shown.pixels) << box.pos.x << "," << box.pos.y;
    });
    ScriptHeldClick(CellMiddle(2, 5).x, CellMiddle(2, 5).y);
    u32 column = 0, row = 0;
    harness.Run([&] { EXPECT_EQ(PickBattleCell(&column, &row, "请选择目标。"_gbk), PICKED_CELL); });
    EXPECT_EQ(column, 5u);
    EXPECT_EQ(row, 6u);
}

TEST_F(BattlePickerTest, TheListsScrollBarMovesTheRowsAndARowAnswersTheItemShownThere)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < 15; ++i) names.push_back("item" + std::to_string(i));
    std::vector<const char*> items;
    for (const std::string& n : names) items.push_back(n.c_str());
    // 88 x 220 centred (x rounded down to 272, y 130); the bar at x 68 of it, its down arrow at y 200.
    WhenOpen(GetBattleListMenu());
    headless::Do([] { EXPECT_EQ(GetBattleListMenu().GetScreenRect(), (Rect{{272, 130}, {88, 220}})); });
    headless::Press(272 + 76, 130 + 208);
    headless::When([] { return GetBattleListMenu().firstRow == 1; });
    headless::Release(272 + 76, 130 + 208);
    headless::When([] { return GetBattleListMenu().scrollBar.down.pressed == 0; });
    headless::IdlePolls(4);  // the arrow lets go
    headless::Do([] { EXPECT_EQ(GetBattleListMenu().firstRow, 1u); });
    ScriptHeldClick(272 + 76, 130 + 190);  // the track under the thumb: a page, as far as the last rows
    headless::Do([] { EXPECT_EQ(GetBattleListMenu().firstRow, 5u); });
    ScriptHeldClick(272 + 30, 130 + 16 + 20 * 9 + 10);  // the last row shown
    harness.Run([&] { EXPECT_EQ(PickFromBattleList(items.data(), 15, 64), 14u); });
}

TEST_F(BattlePickerTest, ADraggedListKeepsItsPlaceAndLeavesNothingBehind)
{
    const char* items[] = {"攻击"_gbk, "策略"_gbk, "撤退"_gbk};
    WhenOpen(GetBattleListMenu());
    IndexedImage before;
    headless::Do([&] {
        GetBattleListMenu().ClosePopupWindow();
        before = HeadlessHarness::CaptureScreen();
        GetBattleListMenu().OpenPopupWindow();
    });
    // The top strip of the window is no row: a press there drags it.
    headless::Press(300, 205);
    headless::IdlePolls(20);  // the press reaches the window before the mouse moves on
    headless::MoveTo(340, 235);
    headless::IdlePolls(2);
    headless::MoveTo(380, 265);
    headless::IdlePolls(2);
    headless::Release(380, 265);
    headless::Do([] { EXPECT_EQ(GetBattleListMenu().GetScreenRect(), (Rect{{360, 260}, {72, 80}})); });
    headless::Do([&] {
        GetBattleListMenu().ClosePopupWindow();
        EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels);
        GetBattleListMenu().OpenPopupWindow();
    });
    ScriptHeldClick(360 + 32, 260 + 16 + 20 * 2 + 10);
    harness.Run([&] { EXPECT_EQ(PickFromBattleList(items, 3, 64), 2u); });
    WhenOpen(GetBattleListMenu());
    headless::Do([] { EXPECT_EQ(GetBattleListMenu().GetScreenRect().pos, (Point{360, 260})); });
    ScriptHeldClick(10, 470, 4, HOST_BUTTON_RIGHT);
    harness.Run([&] { EXPECT_EQ(PickFromBattleList(items, 3, 64), NO_EVENT_ID); });
}

TEST_F(BattlePickerTest, TheActingSidesUnitsThatCanActBlinkEveryTenTicks)
{
    // Side 1's units at (2, 2) and (5, 4) can act; the one at (7, 2) is done today, the one at
    // (9, 5) lies under the prompt; side 3 does not act.
    AddUnit(1, 5, 4);
    AddUnit(1, 9, 5);
    SetUnitDone(AddUnit(1, 7, 2));
    g_battleActingSide = 1;
    RedrawBattleMap();
    const auto cellPixels = [](u32 column, u32 row) {
        const IndexedImage frame = HeadlessHarness::CaptureScreen();
        std::vector<u8> out;
        for (i32 y = 0; y < 32; ++y)
            for (i32 x = 0; x < 32; ++x)
                out.push_back(frame.pixels[static_cast<size_t>((48 + 32 * static_cast<i32>(row) + y) * frame.width +
                                                               32 * static_cast<i32>(column) + x)]);
        return out;
    };
    const std::vector<u8> still = cellPixels(2, 2), stillOther = cellPixels(5, 4), stillDone = cellPixels(7, 2),
                          enemy = cellPixels(2, 4);
    headless::MoveTo(600, 440);  // away from every unit and the edges
    WhenOpen(GetBattlePromptBox());
    std::vector<u8> covered;
    headless::Do([&] { covered = cellPixels(9, 5); });
    headless::When([] { return g_unitBlink.phase == 1; });
    headless::Do([&] {
        EXPECT_EQ(cellPixels(9, 5), covered);
        EXPECT_NE(cellPixels(2, 2), still);
        EXPECT_NE(cellPixels(5, 4), stillOther);
        EXPECT_EQ(cellPixels(7, 2), stillDone);
        EXPECT_EQ(cellPixels(2, 4), enemy);
    });
    headless::When([] { return g_unitBlink.phase == 0; });
    headless::Do([&] { EXPECT_EQ(cellPixels(2, 2), still); });
    headless::When([] { return g_unitBlink.phase == 1; });
    ScriptHeldClick(600, 440, 4, HOST_BUTTON_RIGHT);
    u32 column = 0, row = 0;
    harness.Run([&] { EXPECT_EQ(PickBattleCell(&column, &row, "请选择目标。"_gbk), NO_EVENT_ID); });
    EXPECT_EQ(cellPixels(2, 2), still) << "the question's end puts the marks back";
    EXPECT_EQ(cellPixels(5, 4), stillOther);
}

}  // namespace
