/*
 * Pins down the rules of movement and of what follows from a unit's place on the field: entry
 * costs, zone of control, castle capture, seized food, marsh disorder, unit queries and the
 * battle's own random rolls. A test draws a small map, adds units by side and cell, calls a rule
 * and compares positions, points, flags or messages. Side 1 defends and side 3 attacks. The battle
 * state is shared, so tests that place units in a loop call StartBattle before each try.
 */
#include <gtest/gtest.h>

#include <array>

#include "war/battle_combat.h"
#include "war/battle_fixture.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

constexpr u32 LANCE = 1;  // 锥行: flat class, 24 points
constexpr u32 HOOK = 2;  // 钩行: mountain class
constexpr u32 WATER = 12;  // 水阵

Point At(u32 o) { return GetUnitPosition(o); }

TEST_F(BattleTest, EnterCostsByTerrainAndFormationClass)
{
    // The characters are columns 0 to 8 of row 0, so x in the table picks the ground: 1 is '.', 3
    // is '^', 5 is '~'. The units wait in row 5, away from the cells asked about.
    DrawMap({" .:^n~,#F"});
    SetCellFlag(1, 1, CELL_FIRE, true);
    u32 flat = AddUnit(1, 0, 5, {.formation = LANCE});
    u32 hill = AddUnit(1, 1, 5, {.formation = HOOK});
    u32 water = AddUnit(1, 2, 5, {.formation = WATER});
    u32 none = AddUnit(1, 3, 5, {.formation = 0});
    u32 rattan = AddUnit(1, 4, 5, {.formation = LANCE});
    GiveOfficerSkill(rattan, SKILL_RATTAN_ARMOUR);
    // One cell costs differently by class: '~' takes 8 from the flat formation, 2 from the water
    // one and 6 with the rattan armour skill. A unit without formation enters even the blank cell
    // for 2, yet fire blocks it too.
    struct Case {
        u32 officer, x, y, cost;
    } cases[] = {
        {flat, 0, 0, COST_BLOCKED},
        {flat, 1, 0, 2},
        {flat, 3, 0, 4},
        {flat, 5, 0, 8},
        {flat, 7, 0, 5},
        {hill, 3, 0, 2},
        {hill, 1, 0, 5},
        {water, 5, 0, 2},
        {water, 4, 0, 8},
        {none, 4, 0, 2},
        {none, 0, 0, 2},
        {rattan, 5, 0, 6},
        {flat, 1, 1, COST_BLOCKED},
        {none, 1, 1, COST_BLOCKED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetEnterCost(c.officer, c.x, c.y), c.cost) << c.officer << " at " << c.x << "," << c.y;
    }
}

TEST_F(BattleTest, TheRangeMarksStopAtTheZoneOfControl)
{
    u32 a = AddUnit(1, 5, 5);
    AddUnit(3, 8, 5);
    FindPath(5, 5, PATH_RANGE, 4, a);
    // Radius 2 at 2 per cell, without the unit's own cell and the enemy's.
    u32 marked = 0;
    // Four points at 2 a cell give two steps; 13 cells lie within two steps, and without the
    // unit's own 12 remain.
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        marked += (g_cellFlags[i] & CELL_MOVE_RANGE) != 0;
    }
    EXPECT_EQ(marked, 12u) << Dump();
    EXPECT_TRUE(TestCellFlag(7, 5, CELL_MOVE_RANGE)) << "a cell next to the enemy is entered";
    EXPECT_FALSE(TestCellFlag(5, 5, CELL_MOVE_RANGE));

    // Twelve points are six steps. (8,4) touches the enemy, so a way may end there but not go on
    // to (9,4); round by (9,3) that cell would cost 14.
    FindPath(5, 5, PATH_RANGE, 12, a);
    EXPECT_FALSE(TestCellFlag(8, 5, CELL_MOVE_RANGE)) << "the enemy's cell";
    EXPECT_TRUE(TestCellFlag(8, 4, CELL_MOVE_RANGE));
    EXPECT_FALSE(TestCellFlag(9, 4, CELL_MOVE_RANGE)) << "at 10 only through the zone of control";
    EXPECT_TRUE(TestCellFlag(9, 3, CELL_MOVE_RANGE));
}

TEST_F(BattleTest, MovesFollowTheCheapestWayAsFarAsThePointsCarry)
{
    struct Case {
        const char* what;
        u32 points, toX, toY, endX, endY, left;
    } cases[] = {
        {"within reach", 24, 4, 0, 4, 0, 16},
        {"out of reach: as far as the points carry", 6, 20, 0, 3, 0, 0},
        {"round the zone of control, not through it", 24, 4, 4, 4, 4, 4},
        {"into the zone of control", 24, 4, 3, 4, 3, 10},
        {"round a wall of fire", 24, 4, 6, 4, 6, 0},
        {"an enemy's cell cannot be reached", 24, 3, 3, 0, 0, 24},
    };
    // The points left follow from the detours. (4,4) is 8 steps off, but its neighbours (3,4) and
    // (4,3) touch the enemy at (3,3) and (4,5) burns, so the way comes in from (5,4): 10 steps, 20
    // points, 4 left. (4,6) is reached round the end of the fire at (5,5) in 12 steps, which uses
    // up the 24.
    for (const Case& c : cases) {
        StartBattle();
        DrawMap({"....", "....", "....", "....", "....", "....", "...."});
        SetCellFlag(0, 5, CELL_FIRE, true);
        SetCellFlag(1, 5, CELL_FIRE, true);
        SetCellFlag(2, 5, CELL_FIRE, true);
        SetCellFlag(3, 5, CELL_FIRE, true);
        SetCellFlag(4, 5, CELL_FIRE, true);
        u32 a = AddUnit(1, 0, 0);
        AddUnit(3, 3, 3);
        SetUnitMovePoints(a, c.points);
        u32 left = MoveUnitToward(a, c.toX, c.toY, false);
        EXPECT_EQ(At(a), (Point{static_cast<i32>(c.endX), static_cast<i32>(c.endY)})) << c.what << "\n" << Dump();
        EXPECT_EQ(left, c.left) << c.what;
        Check(c.what);
    }
}

TEST_F(BattleTest, AUnitPassesFriendsButNeverStopsOnThem)
{
    u32 a = AddUnit(1, 0, 0);
    u32 friendly = AddUnit(1, 1, 0);
    // Four points just pay for two cells at 2 each, so the way to (2,0) has to lead through the
    // friend.
    SetUnitMovePoints(a, 4);
    MoveUnitToward(a, 2, 0, false);
    EXPECT_EQ(At(a), (Point{2, 0}));
    EXPECT_EQ(GetUnitAt(1, 0), friendly);
    Check("passing a friend");

    SetUnitMovePoints(a, 24);
    MoveUnitToward(a, 1, 0, false);
    EXPECT_EQ(At(a), (Point{2, 0})) << "the destination is held by a friend";
}

TEST_F(BattleTest, AUnitWithoutFormationCannotMove)
{
    u32 a = AddUnit(1, 5, 5);
    SetUnitConfused(a);
    // A confused unit's full allowance is 1, below the 2 that the cheapest cell in the cost test
    // takes, so no step can be paid.
    SetUnitMovePoints(a, GetUnitFullMovePoints(a));
    EXPECT_EQ(GetUnitMovePoints(a), 1u);
    MoveUnitToward(a, 6, 5, false);
    EXPECT_EQ(At(a), (Point{5, 5}));
}

TEST_F(BattleTest, AMoveByOrderIsUndoneOnNo)
{
    u32 a = AddUnit(1, 5, 5, {.facing = FACING_WEST});
    SetUnitMovePoints(a, 10);
    // The question comes after the walk, so "no" has to put back place, facing and points. The
    // unit faces west and walks east, so a facing left over from the walk would show.
    presenter.answers = {false};
    EXPECT_FALSE(MoveUnitByOrder(a, 7, 5));
    EXPECT_EQ(At(a), (Point{5, 5}));
    EXPECT_EQ(GetOfficerFacing(a), FACING_WEST);
    EXPECT_EQ(GetUnitMovePoints(a), 10u);
    Check("a move undone");
    SetUnitEnhanced(a);
    presenter.answers = {true};
    EXPECT_TRUE(MoveUnitByOrder(a, 7, 5));
    EXPECT_EQ(At(a), (Point{7, 5}));
    EXPECT_EQ(GetUnitMovePoints(a), 6u);
    EXPECT_FALSE(IsUnitEnhanced(a));
    EXPECT_TRUE(IsUnitDone(a));
}

TEST_F(BattleTest, TakingTheLastCastleCellEndsTheBattle)
{
    // There are two castle cells, (0,0) as number 1 and (2,0) as number 2: the first capture
    // brings 100 fame but returns false, the second returns true with the battle decided.
    DrawMap({"#.#"});
    u32 a = AddUnit(3, 1, 0);
    u32 d = AddUnit(1, 1, 1);
    PlaceUnitAt(d, 0, 0, NO_DIRECTION);
    EXPECT_FALSE(TryCaptureCastle(d)) << "defenders take nothing";
    EXPECT_FALSE(IsCastleCellTaken(1));
    PlaceUnitAt(a, 2, 0, NO_DIRECTION);
    u32 fame = GetOfficerFame(a);
    EXPECT_FALSE(TryCaptureCastle(a));
    EXPECT_TRUE(IsCastleCellTaken(2));
    EXPECT_EQ(GetOfficerFame(a), fame + 100);
    EXPECT_TRUE(presenter.Said(40011));
    PlaceUnitAt(d, 1, 1, NO_DIRECTION);
    PlaceUnitAt(a, 0, 0, NO_DIRECTION);
    EXPECT_TRUE(TryCaptureCastle(a));
    EXPECT_EQ(g_battleWinner, CAMP_ATTACKER);
    EXPECT_EQ(g_battleResult, BATTLE_RESULT_CASTLES_TAKEN);
    Check("capture");
}

// Fame of a force as the battle reads it, by its stored fame.
void SetEffectiveFame(u32 force, u32 fame)
{
    SetCityLoyalty(GetForceRulerCity(force), 0);
    // Looks for the lowest stored fame that lifts the effective one to the wanted value, without
    // knowing GetForceFame's formula. If none does, the stored fame stays at 10000, which is why
    // the attacker's fame is asserted by the caller.
    for (u32 stored = 0; stored <= 10000; ++stored) {
        SetForceStoredFame(force, stored);
        if (GetForceFame(force) >= fame) {
            return;
        }
    }
}

TEST_F(BattleTest, ThePeopleAnswerTheFirstRuleThatApplies)
{
    struct Case {
        const char* what;
        u32 defenderFame, attackerFame, healthy, wounded, defenders;
        u32 expected;  // the one message that may come
    } cases[] = {
        {"gift of food", 100, 900, 5000, 0, 9000, 40002},
        {"resistance", 300, 100, 5000, 0, 0, 40007},
        {"volunteers", 200, 900, 3000, 0, 0, 40010},
        {"care for the wounded", 100, 900, 5000, 2000, 0, 40005},
    };
    for (const Case& c : cases) {
        SetEffectiveFame(forces[1], c.defenderFame);
        SetEffectiveFame(forces[3], c.attackerFame);
        ASSERT_GE(GetForceFame(forces[3]), c.attackerFame);
        u32 seen = 0;
        // Whether the people act is left to chance, so 40 seeds are tried: a message of another
        // listed rule fails the case, and the expected one must come at least once.
        for (u32 trial = 0; trial < 40; ++trial) {
            StartBattle();
            // With a second castle cell still untaken the capture cannot end the battle, so
            // TryCaptureCastle returns false.
            DrawMap({"##"});
            SeedRandom(trial + 1);
            u32 a = AddUnit(3, 5, 5, {.soldiers = c.healthy + c.wounded, .wounded = c.wounded});
            AddUnit(1, 9, 9, {.soldiers = c.defenders});
            PlaceUnitAt(a, 0, 0, NO_DIRECTION);
            presenter.messages.clear();
            EXPECT_FALSE(TryCaptureCastle(a));
            for (u32 m : {40002u, 40005u, 40007u, 40010u}) {
                if (presenter.Said(m)) {
                    EXPECT_EQ(m, c.expected) << c.what;
                    ++seen;
                }
            }
            Check(c.what);
        }
        EXPECT_GT(seen, 0u) << c.what << " never happened";
    }
}

TEST_F(BattleTest, OnlyADefenderSeizesTheFoodStore)
{
    u32 a = AddUnit(3, 5, 5);
    u32 d = AddUnit(1, 5, 7);
    SetCellFlag(5, 6, CELL_FOOD_STORE, true);
    g_battle.foodStoreCell = Point{5, 6};
    SetSideProvisions(3, 30000);
    SetSideProvisions(1, 40000);
    PlaceUnitAt(a, 5, 6, NO_DIRECTION);
    TrySeizeFood(a);
    EXPECT_TRUE(TestCellFlag(5, 6, CELL_FOOD_STORE));
    PlaceUnitAt(a, 4, 4, NO_DIRECTION);
    PlaceUnitAt(d, 5, 6, NO_DIRECTION);
    TrySeizeFood(d);
    EXPECT_FALSE(TestCellFlag(5, 6, CELL_FOOD_STORE));
    EXPECT_EQ(g_battle.foodStoreCell.x, static_cast<i32>(NO_CELL));
    EXPECT_EQ(GetSideProvisions(3), 0u);
    // The 30000 seized and the 40000 held would make 70000, which is cut to MAX_SIDE_PROVISIONS.
    EXPECT_EQ(GetSideProvisions(1), MAX_SIDE_PROVISIONS);
    EXPECT_TRUE(presenter.Said(35075));
    Check("food seized");
}

TEST_F(BattleTest, MarshDisordersLandFormationsOnly)
{
    DrawMap({",,"});
    g_battleWeather = 3;
    u32 land = AddUnit(1, 0, 0, {.training = 0, .formation = LANCE});
    u32 water = AddUnit(1, 1, 0, {.training = 0, .formation = WATER});
    // One try is enough here, as a chance above 100 cannot fail; the water formation is tried 30
    // times and must keep its order each time.
    EXPECT_TRUE(TryDisorder(land)) << "the storm makes the chance above 100";
    EXPECT_TRUE(IsUnitDisordered(land));
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(TryDisorder(water));
    }
}

TEST_F(BattleTest, QueriesSelectByCampSideAndState)
{
    AddAllySide(2);
    u32 ruler1 = AddRulerUnit(1, 0, 0, {.soldiers = 1000});
    u32 confused = AddUnit(1, 1, 0, {.soldiers = 250});
    SetUnitConfused(confused);
    u32 waiting = AddUnit(1, NO_CELL, NO_CELL, {.soldiers = 5});
    SetUnitDelegated(waiting);
    AddUnit(2, 2, 0, {.soldiers = 99});
    AddRulerUnit(3, 5, 0, {.soldiers = 3000});
    AddUnit(3, 6, 0, {.soldiers = 0});
    // In these cases the hundreds add n / 100 + 1 per unit, so 1000, 250 and 5 soldiers give 11, 3
    // and 1; the strength adds a tenth but at least 1, giving 100, 25 and 1. With both flags the
    // two sums are added up.
    struct Case {
        u32 side, flags, n;
    } cases[] = {
        {1, QUERY_SAME_SIDE, 3},
        {1, QUERY_SAME_CAMP, 4},
        {1, QUERY_OTHER_CAMP, 2},
        {3, QUERY_OTHER_CAMP | QUERY_ON_MAP, 3},
        {1, QUERY_SAME_CAMP | QUERY_CONFUSED, 1},
        {1, QUERY_SAME_SIDE | QUERY_DELEGATED, 1},
        {1, QUERY_SAME_SIDE | QUERY_UNDELEGATED, 2},
        {NO_SIDE, QUERY_ANY_SIDE | QUERY_NO_RULER, 4},
        {NO_SIDE, QUERY_SAME_CAMP, 0},
        {1, QUERY_SAME_SIDE | QUERY_SUM_HUNDREDS, 11 + 3 + 1},
        {1, QUERY_SAME_SIDE | QUERY_SUM_STRENGTH, 100 + 25 + 1},
        {3, QUERY_SAME_SIDE | QUERY_SUM_HUNDREDS | QUERY_SUM_STRENGTH, 31 + 300 + 1 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QueryUnits(c.side, c.flags, nullptr, nullptr), c.n) << c.side << " flags " << c.flags;
    }
    u32 out[UNIT_LIST_SIZE];
    EXPECT_EQ(QueryUnits(1, QUERY_SAME_SIDE | QUERY_ON_MAP, nullptr, out), 2u);
    EXPECT_EQ(out[0], ruler1);
    EXPECT_EQ(out[1], confused);
    EXPECT_EQ(out[2], NO_OFFICER);
    // QUERY_WITH_CENTRE counts the ruler himself beside the confused unit at (1,0); the ally at
    // (2,0) is two cells off.
    EXPECT_EQ(CountAdjacentUnits(ruler1, QUERY_SAME_CAMP | QUERY_WITH_CENTRE, nullptr), 2u);
    EXPECT_EQ(CountAdjacentUnits(waiting, QUERY_ANY_SIDE, nullptr), 0u) << "off the map";
}

TEST_F(BattleTest, TheBattleRandomRepeatsWithinADay)
{
    for (u32 key = 0; key < 20; ++key) {
        u32 first = RollBattleRandom(1000, key, 3);
        bool chance = RollBattleChance(50, key, 3);
        EXPECT_EQ(RollBattleRandom(1000, key, 3), first);
        EXPECT_EQ(RollBattleChance(50, key, 3), chance);
    }
    EXPECT_FALSE(RollBattleChance(0, 1, 1));
}

// The order of directions carries from move to move and from battle to battle, but a new
// game's battles start from the program's first order, whatever the last game left.
TEST_F(BattleTest, TheResetPutsTheStepDirectionsBackInTheirFirstOrder)
{
    const std::array<u32, 4> first = ShuffleStepDirections();
    bool changed = false;
    for (u32 day = 1; day <= 5; ++day) {
        g_battleDay = day;
        // The shuffle stands left of the || so that it runs on each of the five days; the other
        // way round it would stop once a change was seen.
        changed = ShuffleStepDirections() != first || changed;
    }
    ASSERT_TRUE(changed) << "the shuffle keeps no order of its own";
    StartBattle();  // the same battle again, from the reset
    g_battleDay = 0;
    EXPECT_EQ(ShuffleStepDirections(), first);
}

TEST_F(BattleTest, StepsStayOnTheGroundOfTheGrid)
{
    DrawMap({". "});
    u32 x = 0;
    u32 y = 0;
    // Direction 4 is west and 2 is east. These refused steps leave x alone, so StepCellAny can
    // still go from 0 to 1 below; direction 13 instead sets x to NO_CELL.
    EXPECT_EQ(StepCell(x, y, 4), 0u) << "off the west edge";
    EXPECT_EQ(StepCell(x, y, 2), 0u) << "no ground";
    EXPECT_EQ(StepCellAny(x, y, 2), 1u);
    EXPECT_EQ(x, 1u);
    EXPECT_EQ(StepCell(x, y, 13), 0u);
    EXPECT_EQ(x, NO_CELL);
    EXPECT_EQ(CellDistance(0, 0, 3, 4), 7u);
    EXPECT_EQ(CellDistance(NO_CELL, 0, 3, 4), 0u);
    EXPECT_EQ(SquaredDistance(0, 0, 3, 4), 25u);
}

}  // namespace
