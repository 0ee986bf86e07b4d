/*
 * Checks what stands around a battle command before it takes effect: the tables that map a slot to
 * its action and its check, the marking of cells and targets, and the chances that a skill
 * changes. Marks are flag bits in one grid shared by all users, so tests clear or count them over
 * the whole map.
 */
#include <gtest/gtest.h>

#include "war/battle_commands.h"
#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/officers.h"

namespace {

// Counting over the whole grid instead of the expected cells also catches marks that land in the
// wrong place.
u32 CountAreaCells()
{
    u32 n = 0;
    for (u8 f : g_cellFlags) {
        n += (f & CELL_TACTIC_AREA) ? 1 : 0;
    }
    return n;
}

TEST_F(BattleTest, PassiveSkillsAndMenuEntriesHaveNoTacticListCheck)
{
    for (u32 slot : {17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u, 30u, 31u}) {
        EXPECT_EQ(g_battleCommandChecks[slot], &NoBattleCommand) << slot;
    }
    // The two tables differ on purpose: slots 18, 19 and 20 have no check but do have an action.
    // The slot count itself is one past the last valid slot, and running it must return false
    // without reading the table.
    for (u32 slot : {17u, 21u, 26u, 28u, 30u, 31u}) {
        EXPECT_EQ(g_battleCommands[slot], &NoBattleCommand) << slot;
    }
    for (u32 slot : {0u, 11u, 16u, 18u, 19u, 20u, 29u, 32u}) {
        EXPECT_NE(g_battleCommands[slot], &NoBattleCommand) << slot;
    }
    EXPECT_FALSE(RunBattleCommand(BATTLE_COMMAND_SLOTS, 0)) << "no slot beyond the special tactics";
}

TEST_F(BattleTest, RingsAreClippedToTheGrid)
{
    // A full ring at distance d has 4d cells, so 0 to 3 gives 1 + 4 + 8 + 12 = 25. In a corner d +
    // 1 of them remain, giving 1 + 2 + 3 + 4 = 10, and at the middle of an edge 2d + 1, giving 17
    // for d = 8.
    struct Case {
        u32 x, y, min, max, cells;
    } cases[] = {
        {12, 12, 1, 1, 4}, {12, 12, 0, 3, 25}, {0, 0, 0, 3, 10},  // a corner keeps a quarter of the diamond
        {24, 23, 1, 2, 5}, {24, 0, 1, 8, 44},  {0, 12, 8, 8, 17},
    };
    for (const Case& c : cases) {
        ClearAreaMarks();
        MarkCellsInRing(c.x, c.y, c.min, c.max);
        EXPECT_EQ(CountAreaCells(), c.cells) << c.x << "," << c.y << " " << c.min << ".." << c.max;
    }
    ClearAreaMarks();
    EXPECT_EQ(CountAreaCells(), 0u);
}

TEST_F(BattleTest, TacticAreaLeavesOutTheOwnCampsCells)
{
    u32 a = AddUnit(1, 0, 0);
    AddUnit(1, 1, 0);
    AddUnit(3, 0, 1);
    AddAllySide(2);
    AddUnit(2, 0, 2);
    // Within two steps of this corner lie 2 + 3 = 5 cells besides the unit's own. The friend's and
    // the ally's drop out, the enemy's stays.
    MarkTacticArea(a, 2);
    EXPECT_EQ(CountAreaCells(), 5u - 2) << Dump();
    EXPECT_FALSE(TestCellFlag(1, 0, CELL_TACTIC_AREA));
    EXPECT_FALSE(TestCellFlag(0, 2, CELL_TACTIC_AREA)) << "an ally is of the own camp";
    EXPECT_TRUE(TestCellFlag(0, 1, CELL_TACTIC_AREA));
    Check("marking the area");
}

TEST_F(BattleTest, ComposureHalvesBeforeTheCap)
{
    u32 a = AddUnit(1, 5, 5);
    u32 calm = AddUnit(3, 5, 6);
    GiveOfficerSkill(calm, SKILL_COMPOSURE);
    EXPECT_EQ(HalveByComposure(a, 150), 100u);
    // Halving first gives 75; capping at 100 first would give 50. Odd values round down, so 201
    // becomes 100 and 1 becomes 0.
    EXPECT_EQ(HalveByComposure(calm, 150), 75u);
    EXPECT_EQ(HalveByComposure(calm, 201), 100u);
    EXPECT_EQ(HalveByComposure(calm, 1), 0u);
}

TEST_F(BattleTest, CounterPlotNeedsTheSkillAndThenItsRoll)
{
    u32 plain = AddUnit(1, 5, 5, {.intelligence = 100});
    u32 counterer = AddUnit(3, 5, 6, {.intelligence = 100});  // 60 percent
    GiveOfficerSkill(counterer, SKILL_COUNTER_PLOT);
    u32 countered = 0;
    // The battle day is itself the loop counter, so the thirty rolls fall on different days. At 60
    // percent both a success and a failure should turn up among them.
    for (g_battleDay = 0; g_battleDay < 30; ++g_battleDay) {
        EXPECT_FALSE(CounterPlotSucceeds(plain));
        countered += CounterPlotSucceeds(counterer) ? 1 : 0;
    }
    EXPECT_GT(countered, 0u);
    EXPECT_LT(countered, 30u);
}

TEST_F(BattleTest, TargetMarksFollowTheList)
{
    u32 a = AddUnit(1, 5, 5);
    u32 b = AddUnit(3, 5, 6);
    u32 c = AddUnit(3, 9, 9);
    SetCellFlag(0, 0, CELL_ATTACK_RANGE, true);
    // NO_OFFICER ends the list, and as a pick it means that nobody was chosen.
    u32 list[] = {b, c, NO_OFFICER};
    MarkUnitsOnMap(a, list);
    EXPECT_FALSE(TestCellFlag(0, 0, CELL_ATTACK_RANGE)) << "old marks go";
    EXPECT_TRUE(TestCellFlag(5, 6, CELL_ATTACK_RANGE));
    EXPECT_TRUE(TestCellFlag(9, 9, CELL_ATTACK_RANGE));
    presenter.unitPicks = {a, c};  // a is not offered: asked again
    EXPECT_EQ(PickUnitFromList(a, list, 0), c);
    presenter.unitPicks = {NO_OFFICER};
    EXPECT_EQ(PickUnitFromList(a, list, 0), NO_OFFICER);
    UnmarkUnitsOnMap(a, list);
    EXPECT_FALSE(TestCellFlag(9, 9, CELL_ATTACK_RANGE));
    Check("marking targets");
}

}  // namespace
