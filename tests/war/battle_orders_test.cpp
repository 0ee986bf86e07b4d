// The person gives his orders on the battle screen with the mouse alone: a unit picked on the
// map, a move to a cell of its range, an attack through the attack-kind menu and the end of
// orders from the battle menu.

#include <gtest/gtest.h>

#include <string>

#include "support/toolkit_fixture.h"
#include "war/battle_combat.h"
#include "war/battle_days.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_screen_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_windows.h"
#include "war/player_phase.h"
#include "world/game_state.h"
#include "world/ids.h"

namespace {

class BattleOrdersTest : public ShownBattleTest {
protected:
    BattleOrdersTest()
    {
        SetBattlePresenter(&GetBattleScreenPresenter());
        SetForcePlayerControlled(forces[1]);
        g_battleActingSide = 1;
    }
    ~BattleOrdersTest() override { SetBattlePresenter(&presenter); }

    // Waits for the window, then clicks at (x, y).
    static void ClickIn(const Window& w, Point at)
    {
        headless::When([&w] { return (w.flags & WINDOW_OPEN) != 0; });
        ScriptHeldClick(at.x, at.y);
    }
    // The cell's middle on the screen (the view at the top-left corner).
    static Point CellMiddle(u32 column, u32 row)
    {
        return {32 * static_cast<i32>(column) + 16, 48 + 32 * static_cast<i32>(row) + 16};
    }
    // Row `row` of a centred battle list of `count` short items.
    static Point ListRow(u32 count, u32 row)
    {
        const i32 height = 20 * static_cast<i32>(count) + 20;
        return {320, (480 - height) / 2 + 16 + 20 * static_cast<i32>(row) + 10};
    }
};

TEST_F(BattleOrdersTest, APersonMovesAttacksAndEndsHisOrdersWithClicks)
{
    const u32 mover = AddRulerUnit(1, 2, 2);
    const u32 attacker = AddUnit(1, 6, 2);
    const u32 waiting = AddUnit(1, 12, 1);
    const u32 enemy = AddRulerUnit(3, 6, 3, {.soldiers = 5000});
    AddUnit(3, 20, 12);
    RefreshUnits();
    u32 kinds[8];
    ASSERT_GT(ListAttackKinds(attacker, enemy, kinds), 0u);
    const u32 kindCount = ListAttackKinds(attacker, enemy, kinds);
    dialogs.emplace(std::vector<int>{1, 1}, std::vector<u32>{0}, 0);  // yes to the attack and to the end

    ClickIn(GetBattlePromptBox(), CellMiddle(2, 2));
    ClickIn(GetBattleIconMenu(), CellMiddle(3, 2));  // in the move range
    ClickIn(GetUnitDirectionPanel(), {104 + 96, 48 + 80});  // then he faces right
    ClickIn(GetBattlePromptBox(), CellMiddle(6, 2));
    ClickIn(GetBattleIconMenu(), CellMiddle(6, 3));  // the enemy next to him
    ClickIn(GetBattleListMenu(), ListRow(kindCount, 0));
    ClickIn(GetBattlePromptBox(), CellMiddle(10, 0));  // nobody there: the battle menu
    ClickIn(GetBattleListMenu(), ListRow(BATTLE_MENU_END + 1, BATTLE_MENU_END));
    bool ended = true;
    EXPECT_FALSE(harness.Run([&] { ended = RunPlayerPhase(1); }).has_value());
    EXPECT_FALSE(ended) << "the battle goes on";
    EXPECT_TRUE(headless::ScriptDone());

    EXPECT_EQ(GetUnitPosition(mover), (Point{3, 2}));
    EXPECT_TRUE(IsUnitDone(mover));
    EXPECT_EQ(GetUnitFacing(mover), 1u);
    EXPECT_TRUE(!IsUnitOnMap(attacker) || IsUnitDone(attacker));
    EXPECT_LT(GetUnitHealthySoldiers(enemy), 5000u) << "the attack struck";
    EXPECT_FALSE(IsUnitDone(waiting)) << "he was given no order";
    u32 asked = 0;
    for (const std::string& line : dialogs->Lines()) asked += line.rfind("ask ", 0) == 0;
    EXPECT_EQ(asked, 2u) << "the attack and the end of orders are asked once each";
    Check("the orders");
}

}  // namespace
