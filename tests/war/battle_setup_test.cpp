/*
 * Takes a battle from a drawn map to a verdict: the choice of the food store's cell, the placing
 * of both armies by the computer or by hand, and the loop over the days that names a winner. The
 * tests draw tiny maps as text, in which a digit is ground of that zone, and mostly add units off
 * the field with NO_CELL so that the deployment has to place them. A presenter with scripted
 * answers plays the person at the screen. Where chance decides, the generator is seeded first so
 * that a run can be repeated.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/support.h"
#include "support/next_answer.h"
#include "war/battle_fixture.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_setup.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

class BattleSetupTest : public BattleTest {};

// Remembers what it was offered and answers from its own list, then with the first cell offered.
struct CellPicker : RecordingPresenter {
    Point PickArrivalCell(u32 officer, u32 message, std::initializer_list<u32>, const Point* cells, u32 count) override
    {
        asked.push_back({officer, message, count});
        // The question is recorded before it is answered, so asked[n] belongs to the n-th pick.
        // Once picks is used up the answer is cells[0], which needs at least one cell on offer.
        return NextAnswer(picks).value_or(cells[0]);
    }
    struct Ask {
        u32 officer;
        u32 message;
        u32 offered;
    };
    std::vector<Ask> asked;
    std::deque<Point> picks;
};

TEST_F(BattleSetupTest, TheFoodStoreGoesOnDryGroundOfTheZoneAndRatherUnderAUnit)
{
    DrawMap({"~~~~~", "0000", "11111"});
    // Only the ground changes here; the cell keeps zone 0, so it can be passed over for its water
    // alone.
    g_terrainGrid[CellIndex(3, 1)] = TERRAIN_CELL_WATER;
    // The choice is partly random, and a single draw could land on the right cell by luck.
    for (u32 seed = 1; seed <= 30; ++seed) {
        SeedRandom(static_cast<i32>(seed));
        Point p = FindBestStoreCell(0);
        EXPECT_EQ(p.y, 1) << "only the zone's cells";
        EXPECT_NE(p.x, 3) << "never on the water while dry ground is left";
    }
    u32 o = AddUnit(3, 2, 1);
    for (u32 seed = 1; seed <= 30; ++seed) {
        SeedRandom(static_cast<i32>(seed));
        EXPECT_EQ(FindBestStoreCell(0), (Point{2, 1})) << "the cell with a unit weighs 50 more";
    }
    PlaceUnitAt(o, NO_CELL, NO_CELL, NO_DIRECTION);
    EXPECT_EQ(FindBestStoreCell(5).x, static_cast<i32>(NO_CELL)) << "a zone without cells has none";
}

TEST_F(BattleSetupTest, TheComputerDeploysWhoCanArriveAndTheAttackersGetTheirStore)
{
    // Zone 6 (the city) for the defenders, zone 0 with two cells for the attackers.
    DrawMap({"666", "   ", "00 "});
    u32 d1 = AddRulerUnit(1, NO_CELL, 0);
    u32 late = AddUnit(1, NO_CELL, 0);
    SetUnitArrivalDelay(late, 3);
    u32 a1 = AddRulerUnit(3, NO_CELL, 0);
    u32 a2 = AddUnit(3, NO_CELL, 0);
    // Zone 0 has just two cells, and a1 and a2 take them in the order they were added, which
    // leaves a3 over.
    u32 a3 = AddUnit(3, NO_CELL, 0);
    SeedRandom(7);
    DeployArmies();
    EXPECT_TRUE(IsUnitOnMap(d1));
    EXPECT_EQ(GetUnitRow(d1), 0u);
    EXPECT_FALSE(IsUnitOnMap(late));
    EXPECT_EQ(GetUnitArrivalDelay(late), 3u) << "one still on his way keeps his days";
    EXPECT_TRUE(IsUnitOnMap(a1));
    EXPECT_TRUE(IsUnitOnMap(a2));
    EXPECT_FALSE(IsUnitOnMap(a3));
    EXPECT_EQ(GetUnitArrivalDelay(a3), 1u) << "no free cell: he comes with the reinforcements";
    // The store is kept twice, as a cell in g_battle and as a flag on the grid, and the two must
    // agree.
    Point store = g_battle.foodStoreCell;
    ASSERT_EQ(store.y, 2);
    EXPECT_TRUE(TestCellFlag(store.x, store.y, CELL_FOOD_STORE));
    Check("the deployment");
}

TEST_F(BattleSetupTest, APersonDeploysByHandAndPicksTheStoreUntilHisZoneIsChosen)
{
    CellPicker picker;
    SetBattlePresenter(&picker);
    DrawMap({"666", "   ", "000"});
    // Side 1 stays with the computer, so every question the picker gets concerns side 3.
    SetForcePlayerControlled(forces[3]);
    AddRulerUnit(1, NO_CELL, 0);
    u32 a1 = AddRulerUnit(3, NO_CELL, 0);
    u32 a2 = AddUnit(3, NO_CELL, 0);
    // a1: a cell of the other camp, then his own; a2: the cell taken by a1, then a free one;
    // the store: off the zone, then under a1.
    picker.picks = {{0, 0}, {1, 2}, {1, 2}, {2, 2}, {0, 0}, {1, 2}};
    DeployArmies();
    EXPECT_EQ(GetUnitPosition(a1), (Point{1, 2}));
    EXPECT_EQ(GetUnitPosition(a2), (Point{2, 2}));
    EXPECT_EQ(g_battle.foodStoreCell, (Point{1, 2}));
    // A refused cell brings the same question again: asks 0 and 1 place a1, asks 2 and 3 place a2,
    // and asks 4 and 5 settle the store.
    ASSERT_EQ(picker.asked.size(), 6u);
    EXPECT_EQ(picker.asked[0].message, 21000u);
    EXPECT_EQ(picker.asked[0].offered, 3u);
    EXPECT_EQ(picker.asked[2].offered, 2u) << "only free cells for the second unit";
    EXPECT_EQ(picker.asked[4].message, 21001u);
    EXPECT_EQ(picker.asked[4].officer, a1) << "the first unit placed keeps the food";
    EXPECT_EQ(picker.asked[4].offered, 3u) << "the store may go under a unit";
    // The picker is a local of this test, so the fixture's presenter has to be back before it goes
    // out of scope.
    SetBattlePresenter(&presenter);
    Check("the deployment");
}

TEST_F(BattleSetupTest, TheDaysEndWhenAMainSideIsGoneOrTheDefendersHoldOutThirtyDays)
{
    // Two fields no army can cross: the defenders hold out.
    DrawMap({"..            ..", "..            .."});
    AddRulerUnit(1, 0, 0);
    AddRulerUnit(3, 15, 0);
    SeedRandom(3);
    EXPECT_TRUE(RunBattleDays());
    EXPECT_EQ(g_battleDay, 30u);
    EXPECT_EQ(GetBattleWinner(), CAMP_DEFENDER);
    EXPECT_EQ(GetBattleResult(), BATTLE_RESULT_HELD_OUT);

    StartBattle();
    DrawMap({"..            .."});
    AddRulerUnit(1, 0, 0);
    u32 late = AddRulerUnit(3, NO_CELL, 0);
    // The only unit of side 3 is two days away, and a unit still marching does not keep the
    // attackers in the battle.
    SetUnitArrivalDelay(late, 2);
    EXPECT_TRUE(RunBattleDays());
    EXPECT_EQ(g_battleDay, 0u) << "side 3 with nobody on the field loses at once";
    EXPECT_EQ(GetBattleWinner(), CAMP_DEFENDER);
    EXPECT_EQ(GetBattleResult(), BATTLE_RESULT_ANNIHILATED);
}

}  // namespace
