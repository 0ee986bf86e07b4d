// The shown battle's presenter: the rules' redraws reach the map, and its picks come from the
// battle's windows, asking again until the person picks one of the units offered.

#include <gtest/gtest.h>

#include "support/toolkit_fixture.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_screen_presenter.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"
#include "world/ids.h"

namespace {

class BattleScreenPresenterTest : public ShownBattleTest {
protected:
    BattleScreenPresenterTest() { SetBattlePresenter(&GetBattleScreenPresenter()); }
    ~BattleScreenPresenterTest() override { SetBattlePresenter(&presenter); }
};

TEST_F(BattleScreenPresenterTest, RedrawsReachTheMapAndPicksComeFromTheWindows)
{
    const u32 ours = AddUnit(1, 2, 2), theirs = AddUnit(3, 4, 2);
    RedrawBattleMap();
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    g_cellFlags[CellIndex(6, 6)] |= CELL_FIRE;
    BattleDrawCell(6, 6);
    EXPECT_NE(HeadlessHarness::CaptureScreen().pixels, before.pixels);

    const u32 candidates[] = {theirs, NO_OFFICER};
    ScriptHeldClick(2 * 32 + 16, 48 + 2 * 32 + 16);  // not offered: asked again
    ScriptHeldClick(4 * 32 + 16, 48 + 2 * 32 + 16);
    harness.Run([&] { EXPECT_EQ(GetBattlePresenter().PickUnit(ours, candidates, 0), theirs); });

    headless::SetPointer(300, 300);
    headless::When([] { return (GetUnitDirectionPanel().flags & WINDOW_OPEN) != 0; });
    ScriptHeldClick(300, 300, 4, HOST_BUTTON_RIGHT);
    harness.Run([&] { EXPECT_EQ(GetBattlePresenter().ChooseFacing(ours), NO_DIRECTION); });
}

}  // namespace
