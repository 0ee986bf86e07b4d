/*
 * Pins down the rules of the battle's stored state: sides and camps, provisions, unit records, the
 * unit, terrain and flag grids, castle cells, and the values derived from them such as terrain
 * worth, move points and city tactics. Most tests write through one accessor and read back through
 * another, picking values at or just past a limit. The state lives in globals such as g_battle,
 * g_unitGrid and g_targetCity, so a test that bends one of them for a case may have to put it
 * back. The consistency checker is used throughout and is itself tested last, on battles broken on
 * purpose.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

TEST_F(BattleTest, SidePairsAreAlliesOrEnemiesByCamp)
{
    // Sides 1 and 2 form the defending camp, sides 3 and 4 the attacking one. A side counts as its
    // own ally, and swapping the two arguments must not matter.
    struct Case {
        u32 a, b;
        bool enemies, allied;
    } cases[] = {
        {2, 2, false, true}, {1, 2, false, true}, {2, 4, true, false},
        {1, 3, true, false}, {3, 4, false, true}, {4, 1, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AreSidesEnemies(c.a, c.b), c.enemies) << c.a << "," << c.b;
        EXPECT_EQ(AreSidesAllied(c.a, c.b), c.allied) << c.a << "," << c.b;
    }
    EXPECT_EQ(GetCampMainForce(CAMP_ATTACKER), forces[3]);
    EXPECT_EQ(GetCampMainForce(CAMP_DEFENDER), forces[1]);
}

TEST_F(BattleTest, ProvisionsStayWithinTheirBounds)
{
    SetSideProvisions(1, 49990);
    EXPECT_EQ(AddSideProvisions(1, 20), MAX_SIDE_PROVISIONS);
    // In 32 bits the cap plus 0xFFFFFFFF wraps round to the cap minus one, which looks like a
    // legal amount. A bound tested only on the finished sum would let it through.
    EXPECT_EQ(AddSideProvisions(1, 0xFFFFFFFFu), MAX_SIDE_PROVISIONS);
    SetSideProvisions(3, 5);
    // Taking 6 from 5 stops at 0; an unsigned subtraction would wrap to a huge store.
    EXPECT_EQ(SubSideProvisions(3, 6), 0u);
}

TEST_F(BattleTest, UnitSlotsFlagsAndFacing)
{
    u32 a = AddUnit(1, 2, 2);
    u32 unit = GetOfficerUnit(a);
    SetUnitAttackKind(unit, 0xFFFF);
    EXPECT_EQ(GetUnitAttackKind(unit), 0xFFFFu);
    SetUnitAttackKind(unit, 3);
    EXPECT_EQ(GetUnitAttackKind(unit), 3u);
    SetUnitFacing(unit, FACING_WEST);
    EXPECT_EQ(GetUnitFacing(unit), FACING_WEST);
    // NO_DIRECTION is no facing a unit can keep, and it reads back as north.
    SetUnitFacing(unit, NO_DIRECTION);
    EXPECT_EQ(GetUnitFacing(unit), FACING_NORTH);
    EXPECT_EQ(GetUnitAttackKind(unit), 3u) << "the facing leaves the attack kind alone";

    // The count starts at 1 because the unit above already holds a slot, so this loop fills
    // exactly the rest.
    for (u32 i = 1; i < MAX_BATTLE_UNITS; ++i) {
        AddUnit(i % 2 ? 3 : 1, NO_CELL, NO_CELL);
    }
    EXPECT_EQ(FindFreeBattleUnit(), NO_BATTLE_UNIT);
    Check("filling every unit");
}

TEST_F(BattleTest, GridAndCastleAccessorsRefuseCellsOffTheGrid)
{
    // Column 24 and row 23 are the last of the grid, so this unit stands in its far corner and the
    // next column or row is already outside.
    u32 a = AddUnit(1, 24, 23);
    EXPECT_EQ(GetUnitAt(24, 23), a);
    EXPECT_EQ(GetUnitAt(25, 0), NO_OFFICER);
    EXPECT_EQ(GetUnitAt(0, 24), NO_OFFICER);
    EXPECT_EQ(FindCastleCellAt(0, 24), NO_CASTLE_CELL);
    EXPECT_FALSE(TestCellFlag(NO_CELL, 0, CELL_FIRE));
    // The grid is stored row by row with 25 columns, so an unchecked write to column 25 of row 0
    // would land on column 0 of row 1.
    SetCellFlag(25, 0, CELL_FIRE, true);
    EXPECT_FALSE(TestCellFlag(0, 1, CELL_FIRE)) << "a column past the edge wrote into the next row";
}

TEST_F(BattleTest, CastleCellsAreNumberedInRowOrderAndAMapWithTooManyIsRefused)
{
    DrawMap({"....#", "..#.#"});
    // Numbers start at 1 and run left to right, then down: (4,0) is 1, (2,1) is 2 and (4,1) is 3.
    EXPECT_EQ(g_battle.castleCellCount, 3);
    EXPECT_EQ(FindCastleCellAt(4, 0), 1u);
    EXPECT_EQ(FindCastleCellAt(2, 1), 2u);
    EXPECT_EQ(FindCastleCellAt(4, 1), 3u);
    MarkCastleCellTaken(2);
    EXPECT_TRUE(IsCastleCellTaken(2));
    EXPECT_FALSE(IsCastleCellTaken(1));

    // Ten more castle cells join the three drawn ones, 13 in all, which is more than the table
    // takes.
    for (u32 x = 0; x < 10; ++x) {
        g_terrainGrid[CellIndex(x, 5)] = TERRAIN_CELL_CASTLE;
    }
    EXPECT_FALSE(SetUpCastleCells());
    // A refused map leaves no half-filled table: the count drops to 0 and even the cells numbered
    // before lose their numbers.
    EXPECT_EQ(g_battle.castleCellCount, 0);
    EXPECT_EQ(FindCastleCellAt(4, 0), NO_CASTLE_CELL);

    std::memset(g_terrainGrid, TERRAIN_CELL_FLAT_A, sizeof(g_terrainGrid));
    // Success means that the castle cells fit the table, so a field with none of them succeeds
    // too.
    ASSERT_TRUE(SetUpCastleCells());
    EXPECT_EQ(g_battle.castleCellCount, 0) << "an open field has no castle cell";
}

TEST_F(BattleTest, ANewWarForgetsTheLastBattlesCastle)
{
    DrawMap({"....#", "..#.#"});
    ASSERT_EQ(g_battle.castleCellCount, 3);
    // Castle cells belong to the last battle's map; the reset has to drop them and still leave a
    // state the checker accepts.
    ResetBattleRecords();
    EXPECT_EQ(g_battle.castleCellCount, 0);
    BattleProblem problem;
    EXPECT_TRUE(CheckBattle(&problem)) << problem.what << " (" << problem.id << ")";
}

TEST_F(BattleTest, TerrainKindsAboveEightLoadAsNoGround)
{
    u8 zones[BATTLE_CELLS];
    u8 terrain[BATTLE_CELLS];
    std::memset(zones, NO_ZONE, sizeof(zones));
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        // The high four bits are filled with ones and the low four run through 0 to 15, so the
        // kinds read back correctly only if the high bits are ignored.
        terrain[i] = static_cast<u8>(0xF0 | (i % 16));
    }
    LoadBattleGrids(zones, terrain);
    for (u32 kind = 0; kind < 16; ++kind) {
        // The first 16 cells lie in row 0, so the column equals the kind stored there. Kinds 0 to
        // 8 come back unchanged and 9 to 15 come back as 0.
        EXPECT_EQ(GetTerrainKind(kind, 0), kind <= 8 ? kind : 0u) << kind;
    }
    EXPECT_TRUE(IsNoGroundTerrain(12, 0));
}

TEST_F(BattleTest, DeployCellsByZone)
{
    // Columns 0 to 2 are the attackers' zone 0, and column 3 carries zone byte 8, a part of the
    // city.
    DrawMap({"0008"});
    u32 a = AddUnit(1, NO_CELL, NO_CELL);
    u32 b = AddUnit(3, 1, 0);
    EXPECT_TRUE(IsDeployCell(3, 0, 6, true)) << "zone bytes 6..10 read as the city zone";
    // The folding works in one direction: the cell answers to zone 6, and asking for 7 finds
    // nothing even though 7 is a city byte too.
    EXPECT_FALSE(IsDeployCell(3, 0, 7, false));
    EXPECT_FALSE(IsDeployCell(1, 0, 0, true)) << "occupied";
    EXPECT_TRUE(IsDeployCell(1, 0, 0, false));
    SetCellFlag(2, 0, CELL_FIRE, true);
    EXPECT_FALSE(IsDeployCell(2, 0, 0, true)) << "burning";
    EXPECT_EQ(CountDeployCells(a, true), 1u) << "a defender deploys inside the city";
    // With the last argument false the unit on column 1 and the fire on column 2 do not count
    // against a cell, so all three cells of zone 0 are found.
    EXPECT_EQ(CountDeployCells(b, false), 3u);
    EXPECT_EQ(CountDeployCells(NO_OFFICER, false), 0u);
}

TEST_F(BattleTest, ResettingTheGlobalsKeepsTheWarsDayAndSettings)
{
    g_battleDay = 17;
    g_battleUnseen = 1;
    g_battleWinner = 1;
    SetCampWithdrawn(CAMP_ATTACKER, true);
    g_duelPartner = 5;
    // This reset prepares one battle inside a running war, so it clears the winner, the withdrawal
    // and the duel but must spare the day and the unseen setting. ResetBattleRecords below opens a
    // new war and clears the day as well.
    ResetBattleGlobals();
    EXPECT_EQ(g_battleDay, 17u) << "the days marched count against the battle's thirty";
    EXPECT_EQ(g_battleUnseen, 1u);
    EXPECT_EQ(g_targetCity, DEFENDER_CITY);
    // Cities are numbered from 1 and maps from 0.
    EXPECT_EQ(g_battle.mapIndex, DEFENDER_CITY - 1);
    EXPECT_EQ(g_battleWinner, UNDECIDED);
    EXPECT_FALSE(IsCampWithdrawn(CAMP_ATTACKER));
    EXPECT_EQ(g_duelPartner, NO_OFFICER);
    EXPECT_EQ(g_battle.pendingWeather[0], g_battleWeather) << "day 0 keeps the weather drawn at reset";
    EXPECT_EQ(g_battle.pendingWeather[1], g_battleWind);

    ResetBattleRecords();
    EXPECT_EQ(g_battleDay, 0u) << "a new war counts its days afresh";
}

TEST_F(BattleTest, CityTacticsFollowTheDefences)
{
    SetOptionFlags(OPTION_FICTIONAL);
    SetDifficulty(2);
    SetForceStoredFame(forces[1], 10000);
    // Fame is one of the conditions for the tactics, and the stored figure differs from the one
    // read, so the test stops here if the premise does not hold.
    ASSERT_GE(GetForceFame(forces[1]), 900u);
    struct Case {
        u32 defence, tactics;
    } cases[] = {{799, 0}, {800, 2}, {850, 3}, {900, 11}, {950, 15}};
    // Every 50 points of defence from 800 on add one bit and keep the earlier ones: 2, then 2 + 1
    // = 3, then 3 + 8 = 11, then 11 + 4 = 15.
    for (const Case& c : cases) {
        SetCityDefence(DEFENDER_CITY, c.defence);
        ComputeCityTactics(DEFENDER_CITY);
        EXPECT_EQ(g_battle.tactics, c.tactics) << c.defence;
    }
    // From here on one condition is taken away at a time while the defence stays at 950, which
    // gave 15 before. The difficulty is put back to 2 before the option is cleared, so each 0 has
    // a single cause.
    SetDifficulty(1);
    ComputeCityTactics(DEFENDER_CITY);
    EXPECT_EQ(g_battle.tactics, 0u);
    SetDifficulty(2);
    ClearOptionFlags(OPTION_FICTIONAL);
    ComputeCityTactics(DEFENDER_CITY);
    EXPECT_EQ(g_battle.tactics, 0u);
}

TEST_F(BattleTest, TerrainValueByFormationClass)
{
    DrawMap({".^~#F"});
    SetCityDefence(DEFENDER_CITY, 700);
    // The units stand in row 10 while the values are asked for row 0: the worth depends on the
    // cell passed in and on the officer's formation, not on where he stands.
    u32 flat = AddUnit(1, 10, 10, {.formation = 1});
    u32 hill = AddUnit(1, 11, 10, {.formation = 2});
    u32 water = AddUnit(1, 12, 10, {.formation = 12});
    // Formation 0 gets the lowest worth, 1, even on a castle cell, where the flat formation gets
    // 21.
    u32 none = AddUnit(1, 13, 10, {.formation = 0});
    struct Case {
        u32 officer, x, value;
    } cases[] = {
        {flat, 0, 12},  {flat, 1, 5},   {flat, 2, 1},  {flat, 3, 21}, {flat, 4, 16}, {hill, 1, 10},
        {water, 2, 12}, {water, 3, 10}, {water, 4, 8}, {none, 0, 1},  {none, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTerrainValue(c.officer, c.x, 0), c.value) << c.officer << " at " << c.x;
    }
    // Castle ground gains from the city's defence: the same cell was worth 21 at 700, and at 1000
    // it reaches the cap.
    SetCityDefence(DEFENDER_CITY, 1000);
    EXPECT_EQ(GetTerrainValue(flat, 3, 0), 25u) << "at most 25";
}

TEST_F(BattleTest, AnOfficerWithoutAUnitReadsNone)
{
    u32 o = world.AddOfficer(forces[1], DEFENDER_CITY);
    // Without a unit, side and soldier counts read 0xFFFF, while stamina and zone read 0. Callers
    // have to know which of the two means nothing here.
    EXPECT_EQ(GetUnitSide(o), 0xFFFFu);
    EXPECT_EQ(GetUnitHealthySoldiers(o), 0xFFFFu);
    EXPECT_EQ(GetUnitWounded(o), 0xFFFFu);
    EXPECT_EQ(GetUnitStamina(o), 0u);
    EXPECT_EQ(GetUnitZone(o), 0u);
    EXPECT_FALSE(IsUnitDone(o));
    SetUnitWounded(o, 5);
    SetUnitDone(o);
    EXPECT_FALSE(IsUnitDone(o));
    EXPECT_EQ(FindFreeBattleUnit(), 1u) << "writes to a unit-less officer reach no unit";

    // This officer takes slot 1, the first one, where a write made for an officer without a unit
    // could go astray. The calls for o below must leave his values alone.
    u32 first = AddUnit(1, 2, 2);
    SetOfficerAttackKind(first, 2);
    SetOfficerFacing(first, 3);
    SetOfficerAttackKind(o, 4);
    SetOfficerFacing(o, 1);
    EXPECT_EQ(GetOfficerAttackKind(first), 2u) << "unit 1 keeps its own attack kind";
    EXPECT_EQ(GetOfficerFacing(first), 3u) << "and its facing";
    EXPECT_EQ(GetOfficerAttackKind(o), 0xFFFFu);
    EXPECT_EQ(GetOfficerFacing(o), FACING_NORTH);
}

TEST_F(BattleTest, SoldiersWoundedAndLosses)
{
    u32 a = AddUnit(1, 1, 1, {.soldiers = 1000, .wounded = 300});
    EXPECT_EQ(GetUnitHealthySoldiers(a), 700u);
    // 300 + 900 would be 1200, so the count stops at the 1000 soldiers there are.
    EXPECT_EQ(AddUnitWounded(a, 900), 1000u) << "never more wounded than soldiers";
    SetUnitWounded(a, 300);
    // The call returns the soldiers left, and the dead come from the healthy: 700 healthy become
    // 200, and 500 remain with the wounded.
    EXPECT_EQ(KillUnitSoldiers(a, 500), 500u);
    EXPECT_EQ(GetUnitWounded(a), 300u);
    // Only the 200 healthy can still die, so 5000 losses leave the 300 wounded.
    EXPECT_EQ(KillUnitSoldiers(a, 5000), 300u) << "the wounded are kept";
    EXPECT_EQ(GetUnitHealthySoldiers(a), 0u);
    EXPECT_EQ(HealUnitWounded(a, 400), 0u);
    Check("losses");
}

TEST_F(BattleTest, SkillsGrantedByItemsDependOnTheBattleCity)
{
    struct Case {
        u32 skill, item, city;
        bool has;
    } cases[] = {
        {SKILL_FORCED_MARCH, 6, 41, true},  {SKILL_FORCED_MARCH, 6, 44, false}, {SKILL_SWIFT_ATTACK, 7, 45, true},
        {SKILL_SWIFT_ATTACK, 7, 42, false}, {SKILL_SWIFT_ATTACK, 29, 1, true},  {SKILL_RIVER_GOD, 0, 1, true},
        {SKILL_COUNTER_PLOT, 3, 1, true},   {SKILL_RATTAN_ARMOUR, 0, 1, false}, {SKILL_LONG_ARROWS, 28, 1, true},
    };
    u32 o = AddUnit(1, 1, 1);
    for (const Case& c : cases) {
        // Each case starts with empty hands, or an item from an earlier case could grant the
        // skill.
        TakeAllItemsFromOfficer(o);
        world.GiveItem(o, c.item);
        // Items 6 and 7 work in some cities and not in others: item 6 helps in city 41 but not in
        // 44. The city is read from the global at each call, so setting it is enough.
        g_targetCity = c.city;
        EXPECT_EQ(OfficerHasEffectiveSkill(o, c.skill), c.has) << c.skill << " item " << c.item << " city " << c.city;
    }
    g_targetCity = DEFENDER_CITY;
}

TEST_F(BattleTest, MovePointsAndRangeFollowTheEffectiveFormation)
{
    u32 a = AddUnit(1, 1, 1, {.formation = 9});
    u32 full = GetFormationMovePoints(9);
    EXPECT_EQ(GetUnitFullMovePoints(a), full);
    GiveOfficerSkill(a, SKILL_SWIFT_ATTACK);
    EXPECT_EQ(GetUnitFullMovePoints(a), full) << "swift attack needs the enhancement";
    SetUnitEnhanced(a);
    EXPECT_EQ(GetUnitFullMovePoints(a), full + 10);
    u32 range = GetUnitRange(a);
    GiveOfficerSkill(a, SKILL_LONG_ARROWS);
    EXPECT_EQ(GetUnitRange(a), range + 1);
    // The unit still has its enhancement and the swift attack, yet either state cuts it to 1 move
    // point, so the state outweighs the bonus. The flag is cleared each round so that the next one
    // is tested alone.
    for (u32 flag : {UNIT_FLAG_CONFUSED, UNIT_FLAG_DISORDERED}) {
        SetOfficerUnitFlags(a, flag);
        EXPECT_EQ(GetEffectiveFormation(a), 0u);
        EXPECT_EQ(GetUnitFullMovePoints(a), 1u);
        ClearOfficerUnitFlags(a, flag);
    }
}

TEST_F(BattleTest, LearningATactic)
{
    u32 a = AddUnit(3, 1, 1, {.intelligence = 0});
    SetDifficulty(0);
    SeedRandom(7);
    // A chance of 0 cannot be shown by one failure; fifty tries in a row would very likely reveal
    // a small one.
    for (int i = 0; i < 50; ++i) {
        TryLearnTactic(a, 4);
    }
    EXPECT_FALSE(HasOfficerNotedTactic(a, 4)) << "a chance of 0";
    // Intelligence and difficulty stay as they were; the person number alone makes the next try
    // succeed.
    GetOfficerProfile(a)->personId = 76;
    TryLearnTactic(a, 4);
    EXPECT_TRUE(HasOfficerNotedTactic(a, 4));
    SetUnitDelegated(a);
    // A noted tactic protects against that tactic alone, so 4 is covered and 5 is not.
    EXPECT_TRUE(IsUnitImmuneToTactic(a, 4));
    EXPECT_FALSE(IsUnitImmuneToTactic(a, 5));
}

TEST_F(BattleTest, TheCheckerFindsBrokenBattles)
{
    u32 a = AddUnit(1, 3, 3);
    u32 b = AddUnit(3, 4, 4);
    Check("placing");
    BattleProblem p;

    // The grid is written directly, behind the unit's back: its record still says (3,3) while the
    // cell is empty. Each fault is undone before the next one, so every refusal has one cause.
    g_unitGrid[CellIndex(3, 3)] = EMPTY_GRID_CELL;
    EXPECT_FALSE(CheckBattle(&p));
    SetGridCell(3, 3, a);
    SetGridCell(5, 5, b);
    EXPECT_FALSE(CheckBattle(&p)) << "a unit on two cells";
    SetGridCell(5, 5, NO_OFFICER);

    SetUnitWounded(a, GetOfficerSoldiers(a) + 1);
    EXPECT_FALSE(CheckBattle(&p));
    SetUnitWounded(a, 0);

    AddSideCaptive(1, b);
    EXPECT_FALSE(CheckBattle(&p)) << "in a unit list and a captive list";
    RemoveSideCaptive(1, b);

    SetUnitStamina(a, 100);
    // The field is set directly to one above the highest stamina, and the last check shows that
    // every fault before it was fully undone.
    GetBattleUnit(GetOfficerUnit(a)).stamina = 101;
    EXPECT_FALSE(CheckBattle(&p));
    GetBattleUnit(GetOfficerUnit(a)).stamina = 100;
    EXPECT_TRUE(CheckBattle(&p));
}

}  // namespace
