/*
 * Tries the serpent, fire wall, meteor and lightning tactics against fixed expectations. The
 * battle is global state: tests set terrain, weather, allowed tactics and stamina, call a marking,
 * check, apply or command function, then read cell flags and unit figures back. Area flags show
 * where a tactic would strike, fire flags where it burns. Commands take their choices from queues
 * in the fixture's presenter, so these must be filled before the call, in the order the command
 * asks.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "war/battle_commands.h"
#include "war/battle_fixture.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_offensive.h"
#include "war/tactics_special.h"
#include "world/officers.h"

namespace {

using Cells = std::set<std::pair<i32, i32>>;

// Gives the marked cells as a set, so shapes compare whatever the order of marking. The flat index
// splits into the column by remainder and the row by division.
Cells AreaCells()
{
    Cells cells;
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        if (g_cellFlags[i] & CELL_TACTIC_AREA) {
            cells.insert({static_cast<i32>(i % BATTLE_COLUMNS), static_cast<i32>(i / BATTLE_COLUMNS)});
        }
    }
    return cells;
}

u32 CountFires()
{
    u32 n = 0;
    for (u8 f : g_cellFlags) {
        n += (f & CELL_FIRE) ? 1 : 0;
    }
    return n;
}

class SpecialTacticsTest : public BattleTest {
protected:
    // A unit on a castle cell with every special tactic allowed and full stamina.
    u32 AddCaster(u32 x, u32 y, const UnitSpec& spec = {})
    {
        // Assigns the whole mask, so a test that wants a single tactic allowed must narrow it
        // after adding the caster.
        g_battle.tactics = TACTIC_BIT_GREAT_SERPENT | TACTIC_BIT_FIRE_WALL | TACTIC_BIT_LIGHTNING | TACTIC_BIT_METEOR;
        g_terrainGrid[CellIndex(x, y)] = TERRAIN_CELL_CASTLE;
        u32 o = AddUnit(1, x, y, spec);
        SetUnitStamina(o, 100);
        SetOfficerCharisma(o, 100);  // seldom pays with his life
        return o;
    }
};

TEST_F(SpecialTacticsTest, SerpentStepsTurnByQuarters)
{
    // Steps 1 to 4 are straight and 5 to 8 diagonal; a quarter turn adds one and wraps within its
    // own group. So 3 turned three times goes 4, 1, 2, and 8 turned once goes back to 5.
    struct Case {
        u32 step, direction, turned;
    } cases[] = {
        {1, 0, 1}, {1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {4, 1, 1}, {3, 3, 2},  // straight steps
        {5, 0, 5}, {5, 1, 6}, {8, 1, 5}, {6, 3, 5}, {7, 2, 5},  // diagonals stay diagonal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RotateSerpentStep(c.step, c.direction), c.turned) << c.step << " turned " << c.direction;
    }
}

TEST_F(SpecialTacticsTest, SerpentPathsAreOneShapeTurned)
{
    u32 o = AddCaster(12, 12);
    ClearAreaMarks();
    MarkSerpentPath(o, 0);
    Cells north = AreaCells();
    // A cell counts once in the set, so a crossing would make it smaller than the number of steps.
    EXPECT_EQ(north.size(), SERPENT_PATH_STEPS) << "the path never crosses itself";
    EXPECT_TRUE(north.count({12, 11})) << "it sets out north";
    for (u32 d = 1; d < 4; ++d) {
        ClearAreaMarks();
        MarkSerpentPath(o, d);
        Cells turned;
        for (auto [x, y] : north) {
            i32 dx = x - 12;
            i32 dy = y - 12;
            for (u32 q = 0; q < d; ++q) {  // a quarter turn clockwise
                // North (0, -1) swaps to (-1, 0) and then becomes (1, 0), east, since y grows
                // downwards.
                std::swap(dx, dy);
                dx = -dx;
            }
            turned.insert({12 + dx, 12 + dy});
        }
        EXPECT_EQ(AreaCells(), turned) << "direction " << d;
        // On a marked path the move cost of a cell reads as the direction number. One cell of the
        // path is sampled here.
        EXPECT_EQ(GetMoveCost(turned.begin()->first, turned.begin()->second), d) << "the cell keeps its direction";
    }
    ClearAreaMarks();
}

TEST_F(SpecialTacticsTest, SerpentPathLeavingTheGridGoesOn)
{
    u32 o = AddCaster(12, 2);
    ClearAreaMarks();
    MarkSerpentPath(o, 0);  // leaves the grid at the fourth step and comes back at the last
    // The first three steps stay inside and (11, 0) is the return; a path that ended at the edge
    // would lack it.
    EXPECT_EQ(AreaCells(), (Cells{{12, 1}, {12, 0}, {13, 0}, {11, 0}}));
    ClearAreaMarks();
}

TEST_F(SpecialTacticsTest, LineToACellIsAStaircase)
{
    u32 o = AddCaster(5, 5);
    MarkLineToCell(o, 8, 8);
    EXPECT_EQ(AreaCells(), (Cells{{6, 5}, {6, 6}, {7, 6}, {7, 7}, {8, 7}, {8, 8}})) << "ties go to the first neighbour";
    // Nothing is cleared in between: the expected set holds just the new line, so marking a line
    // must drop the old marks first.
    MarkLineToCell(o, 5, 9);
    EXPECT_EQ(AreaCells(), (Cells{{5, 6}, {5, 7}, {5, 8}, {5, 9}}));
    MarkLineToCell(o, 5, 5);
    EXPECT_TRUE(AreaCells().empty()) << "never the officer's own cell";
    // The target is 12 columns and 12 rows off, 24 single steps, so the line stops short and
    // leaves a gap before the far cell.
    MarkLineToCell(o, 17, 17);
    EXPECT_EQ(AreaCells().size(), 11u) << "ten steps and the far cell itself";
    ClearAreaMarks();
}

TEST_F(SpecialTacticsTest, ChecksByWeatherTerrainStaminaAndBattle)
{
    struct Case {
        bool (*check)(u32);
        u32 bit, stamina, weather;
        bool castle, enemyNear, usable;
    } cases[] = {
        {CanUseGreatSerpent, TACTIC_BIT_GREAT_SERPENT, 50, 1, true, false, true},
        {CanUseGreatSerpent, TACTIC_BIT_GREAT_SERPENT, 49, 0, true, false, false},
        {CanUseGreatSerpent, TACTIC_BIT_GREAT_SERPENT, 50, 2, true, false, false},
        {CanUseGreatSerpent, TACTIC_BIT_FIRE_WALL, 100, 0, true, false, false},  // the battle does not allow it
        {CanUseGreatSerpent, TACTIC_BIT_GREAT_SERPENT, 100, 0, false, false, false},
        {CanUseFireWall, TACTIC_BIT_FIRE_WALL, 30, 0, true, false, true},
        {CanUseFireWall, TACTIC_BIT_FIRE_WALL, 30, 3, true, false, false},
        {CanUseMeteor, TACTIC_BIT_METEOR, 80, 0, true, false, true},
        {CanUseMeteor, TACTIC_BIT_METEOR, 79, 0, true, false, false},
        {CanUseLightning, TACTIC_BIT_LIGHTNING, 80, 2, true, true, true},
        {CanUseLightning, TACTIC_BIT_LIGHTNING, 80, 3, true, true, true},
        {CanUseLightning, TACTIC_BIT_LIGHTNING, 80, 0, true, true, false},  // lightning needs rain
        {CanUseLightning, TACTIC_BIT_LIGHTNING, 80, 2, true, false, false},
        {CanUseLightning, TACTIC_BIT_LIGHTNING, 80, 2, false, true, false},
    };
    for (const Case& c : cases) {
        // A fresh battle per row keeps the units and terrain of one case out of the next.
        StartBattle();
        if (c.castle) {
            DrawMap({"#"});
        }
        u32 o = AddUnit(1, 0, 0);
        // Three cells is within lightning's reach and four is not; the other tactics are usable
        // without a near enemy.
        AddUnit(3, c.enemyNear ? 3 : 4, 0);
        g_battle.tactics = c.bit;
        g_battleWeather = c.weather;
        SetUnitStamina(o, c.stamina);
        EXPECT_EQ(c.check(o), c.usable) << "case " << (&c - cases);
    }
}

TEST_F(SpecialTacticsTest, FireWallBurnsTheLineAndItsUnits)
{
    u32 o = AddCaster(5, 5, {.intelligence = 100, .training = 100});
    u32 enemy = AddUnit(3, 7, 6, {.intelligence = 0, .soldiers = 3000, .training = 0, .formation = 0});
    presenter.listPicks = {1};  // the great serpent, the fire wall, the meteor
    presenter.cellPicks = {{7, 6}};
    presenter.answers = {true};
    EXPECT_TRUE(RunBattleCommand(SPECIAL_TACTICS_SLOT, o));
    EXPECT_EQ(CountFires(), 3u) << Dump();  // (6, 5), (6, 6) and the enemy's cell
    EXPECT_TRUE(TestCellFlag(7, 6, CELL_FIRE));
    EXPECT_FALSE(TestCellFlag(5, 5, CELL_FIRE));
    EXPECT_EQ(GetUnitWounded(enemy), 200u);
    EXPECT_EQ(GetUnitStamina(o), 70u);
    EXPECT_TRUE(AreaCells().empty());
    EXPECT_FALSE(presenter.areaShown);
    Check("a fire wall");
}

TEST_F(SpecialTacticsTest, FireWallAsksUntilDoneOrConfirmed)
{
    u32 o = AddCaster(5, 5);
    // Cancel, refuse to stop, pick an unmarked cell then a marked one, decline the fire, cancel, stop.
    presenter.cellPicks = {{static_cast<i32>(NO_CELL), 0}, {20, 20}, {5, 7}, {static_cast<i32>(NO_CELL), 0}};
    // The three answers go to the first cancel, to the fire at (5, 7) and to the last cancel; the
    // unmarked (20, 20) uses up none.
    presenter.answers = {false, false, true};
    EXPECT_FALSE(CommandFireWall(o));
    EXPECT_EQ(CountFires(), 0u);
    EXPECT_EQ(GetUnitStamina(o), 100u);
    EXPECT_TRUE(AreaCells().empty());
    EXPECT_TRUE(presenter.cellPicks.empty());
    EXPECT_FALSE(ApplyFireWall(o, NO_CELL, 0, false));
}

TEST_F(SpecialTacticsTest, MeteorBurnsADiamondAroundTheCell)
{
    u32 o = AddCaster(2, 2);
    EXPECT_FALSE(ApplyMeteor(o, NO_CELL, NO_CELL, false));
    EXPECT_TRUE(ApplyMeteor(o, 10, 10, false));
    // A diamond of radius 3 has rows of 1, 3, 5, 7, 5, 3 and 1 cells, 25 in all.
    EXPECT_EQ(CountFires(), 25u);
    EXPECT_EQ(GetUnitStamina(o), 20u);
    // Just 20 stamina is left and the call still succeeds: the limit of 80 belongs to
    // CanUseMeteor. At the corner a quarter of the diamond remains, 4 + 3 + 2 + 1 = 10 cells.
    EXPECT_TRUE(ApplyMeteor(o, 24, 23, false));
    EXPECT_EQ(CountFires(), 25u + 10) << "clipped at the corner";
    Check("meteors");
}

TEST_F(SpecialTacticsTest, GreatSerpentBurnsThePickedDirection)
{
    u32 o = AddCaster(12, 12);
    presenter.cellPicks = {{13, 12}};  // the first cell of the eastward path
    EXPECT_TRUE(CommandGreatSerpent(o));
    EXPECT_EQ(CountFires(), SERPENT_PATH_STEPS);
    EXPECT_TRUE(TestCellFlag(13, 12, CELL_FIRE));
    EXPECT_FALSE(TestCellFlag(12, 11, CELL_FIRE)) << "not the northward path";
    EXPECT_EQ(GetUnitStamina(o), 50u);
    // The remaining 50 stamina would pay for another serpent, so it is the cancelled pick that
    // makes the command return false.
    presenter.cellPicks = {{static_cast<i32>(NO_CELL), 0}};
    EXPECT_FALSE(CommandGreatSerpent(o));
    EXPECT_EQ(GetUnitStamina(o), 50u);
    Check("the great serpent");
}

TEST_F(SpecialTacticsTest, LightningStrikesTheEnemiesNearby)
{
    g_battleWeather = 2;
    u32 o = AddCaster(5, 5, {.intelligence = 100});
    // Three cells away is the edge of the reach; the unit at (5, 9) is one cell beyond and is not
    // listed.
    u32 near = AddUnit(3, 5, 8, {.intelligence = 0, .soldiers = 2000, .morale = 50});
    u32 frail = AddUnit(3, 6, 5, {.intelligence = 0, .soldiers = 1});
    AddUnit(3, 5, 9, {.intelligence = 0});  // four cells away
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListLightningTargets(o, targets), 2u);
    presenter.answers = {false};
    EXPECT_FALSE(CommandLightning(o));
    EXPECT_EQ(GetUnitHealthySoldiers(near), 2000u);
    EXPECT_TRUE(ApplyLightning(o, false));
    EXPECT_LE(GetUnitHealthySoldiers(near), 2000u - 1001);
    EXPECT_GE(GetUnitHealthySoldiers(near), 2000u - 1401);
    EXPECT_TRUE(IsUnitConfused(near));
    EXPECT_LE(GetOfficerMorale(near), 45u);
    EXPECT_FALSE(IsUnitOnMap(frail)) << "struck down to nothing: beaten by the caster";
    EXPECT_EQ(GetUnitStamina(o), 20u);
    EXPECT_FALSE(presenter.paletteDimmed) << "the palette is back";
    Check("lightning");
}

TEST_F(SpecialTacticsTest, SpecialTacticsRunQuietAndUnseen)
{
    for (bool unseen : {false, true}) {
        for (u32 pick = 0; pick < SPECIAL_TACTIC_KINDS; ++pick) {
            StartBattle();
            SetBattlePresenter(nullptr);
            g_battleUnseen = unseen ? 1 : 0;
            // Pick 2 is lightning, which needs rain; the others run in dry weather.
            g_battleWeather = pick == 2 ? 2 : 0;
            u32 o = AddCaster(5, 5);
            // Must follow AddCaster, which allows all four tactics; with one bit left the choice
            // is forced.
            g_battle.tactics = 1u << pick;
            AddUnit(3, 6, 6, {.soldiers = 150});
            AddUnit(3, 5, 7);
            EXPECT_TRUE(CommandSpecialTactic(o)) << pick;
            EXPECT_TRUE(AreaCells().empty());
            Check("a special tactic");
            SetBattlePresenter(&presenter);
        }
    }
    EXPECT_TRUE(presenter.messages.empty());
}

}  // namespace
