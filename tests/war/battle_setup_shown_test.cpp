// The shown battle from set-up to its result on the free data set's field of the defending city.

#include <gtest/gtest.h>

#include "war/battle_screen_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/entry_points.h"

namespace {

class ShownBattleRunTest : public ShownBattleTest {};

TEST_F(ShownBattleRunTest, ABattleIsSetUpDeployedAndFoughtToAResult)
{
    // Two computer armies, every unit handed to the computer as the war's start does.
    for (u32 i = 0; i < 3; ++i) {
        SetUnitDelegated(i == 0 ? AddRulerUnit(1, NO_CELL, 0) : AddUnit(1, NO_CELL, 0));
        SetUnitDelegated(i == 0 ? AddRulerUnit(3, NO_CELL, 0, {.war = 90, .soldiers = 5000})
                                : AddUnit(3, NO_CELL, 0, {.war = 90, .soldiers = 5000}));
    }
    g_battleDay = 2;  // the war opened when the first attackers had marched two days
    SeedRandom(11);
    RunBattle();
    EXPECT_NE(GetBattleWinner(), UNDECIDED);
    EXPECT_NE(GetBattleResult(), UNDECIDED);
    EXPECT_GE(g_battleDay, 2u) << "the battle is fought on from the day of the arrival";
    EXPECT_LT(g_battleDay, 30u) << "the stronger attackers decide it within the days";
    EXPECT_FALSE(presenter.texts.empty()) << "the result is told";
    Check("the battle");
}

}  // namespace
