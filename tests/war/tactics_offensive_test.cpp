/*
 * Puts small hand-built battles before the offensive tactics and checks their odds, target lists,
 * damage, costs and rewards. Calc functions are compared with tables of exact chances, List and
 * CanUse functions with drawn maps, and Apply and Command functions by their effect on the units.
 * A battle roll is settled by the day and the officers involved, so a test that needs a certain
 * outcome moves g_battleDay until the roll gives it and only then runs the tactic. Apply functions
 * return true when a tactic was carried out, even if it failed or was turned on the plotter, and
 * false when there was nothing to carry out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "war/battle_commands.h"
#include "war/battle_fixture.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_offensive.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

// A target without a formation is easier to trick: it adds 30 to the fire plot and ambush chances
// below.
constexpr u32 NO_FORMATION = 0;
constexpr u32 LANCE = 1;  // 锥行, flat ground

class TacticsTest : public BattleTest {
protected:
    // The first battle day on which the test holds; fails the test when none of 100 does.
    void DayWhere(const std::function<bool()>& test)
    {
        for (g_battleDay = 0; g_battleDay < 100; ++g_battleDay) {
            if (test()) {
                return;
            }
        }
        ADD_FAILURE() << "no day found";
    }
    // A computer unit that has seen through the tactic.
    void Learn(u32 officer, u32 mark) { NoteOfficerTactic(officer, mark); }
    // Matters for the marks set by Learn: a player's unit gets no immunity from them.
    void MakePerson(u32 side) { SetForcePlayerControlled(forces[side]); }
    // Cells still marked as targets or as the tactic's area.
    static u32 CountAreaMarks()
    {
        u32 n = 0;
        for (u8 f : g_cellFlags) {
            // A cell carrying both flags counts once. The tests only compare the sum with 0, to
            // show that a tactic has cleaned up after itself.
            n += (f & (CELL_TACTIC_AREA | CELL_ATTACK_RANGE)) ? 1 : 0;
        }
        return n;
    }
};

// ---- fire plot ------------------------------------------------------------------------------

TEST_F(TacticsTest, FirePlotChance)
{
    struct Case {
        u32 plotterTraining, plotterIntelligence, targetTraining, targetIntelligence, fireValue;
        bool rattan;
        u32 targetFormation;
        u32 chance;
    } cases[] = {
        {50, 50, 50, 50, 13, false, LANCE, 100 - 53},
        {50, 50, 50, 50, 13, true, LANCE, 77},
        {50, 50, 50, 50, 13, true, NO_FORMATION, 100},  // capped
        {0, 0, 0, 0, 16, false, LANCE, 12},  // the target's side is -12: it adds to the chance
        {50, 50, 100, 100, 6, false, LANCE, 0},  // the target outwits the plotter
        {50, 50, 100, 100, 6, false, NO_FORMATION, 30},
        {100, 100, 0, 0, NO_FIRE, false, NO_FORMATION, 0},  // the cell cannot burn
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 p = AddUnit(1, 5, 5, {.intelligence = c.plotterIntelligence, .training = c.plotterTraining});
        u32 t = AddUnit(
            3, 5, 6,
            {.intelligence = c.targetIntelligence, .training = c.targetTraining, .formation = c.targetFormation});
        if (c.rattan) {
            GiveOfficerSkill(t, SKILL_RATTAN_ARMOUR);
        }
        EXPECT_EQ(CalcFirePlotChance(p, t, c.fireValue), c.chance)
            << c.plotterTraining << "/" << c.plotterIntelligence << " against " << c.targetTraining << "/"
            << c.targetIntelligence << " on " << c.fireValue;
    }
}

TEST_F(TacticsTest, FirePlotCellsAreTheBurnableOnesWithinTwo)
{
    DrawMap({
        "     ",
        "  ~  ",
        " .., ",
        "  #  ",
        "  .  ",
    });
    // The plotter stands in the middle of a 5 by 5 map. (1, 2) and (2, 3) are one step away and
    // (2, 4) is two. Spaces in the drawing are cells without ground.
    u32 p = AddUnit(1, 2, 2);
    AddUnit(1, 3, 2);  // his own camp's cell is no target
    u32 enemy = AddUnit(3, 2, 3);
    GiveOfficerSkill(p, SKILL_FIRE_ATTACK);
    Point cells[FIRE_PLOT_CELLS];
    u32 n = ListFirePlotCells(p, cells);
    // (1, 2) flat, (2, 3) the enemy's castle cell, (2, 4) flat; water, marsh and no ground never burn.
    ASSERT_EQ(n, 3u) << Dump();
    EXPECT_TRUE(IsFirePlotTarget(p, 2, 3));
    EXPECT_FALSE(IsFirePlotTarget(p, 3, 2));
    EXPECT_FALSE(IsFirePlotTarget(p, 2, 1));
    EXPECT_TRUE(CanUseFirePlot(p));
    // Weather 2 is rain. The cells and the skill are unchanged, so the refusal comes from the
    // weather alone.
    g_battleWeather = 2;
    EXPECT_FALSE(CanUseFirePlot(p)) << "not in rain";
    (void)enemy;
}

TEST_F(TacticsTest, FirePlotOnACell)
{
    DrawMap({"..~"});
    u32 p = AddUnit(1, 0, 0, {.intelligence = 100, .training = 100});
    u32 exp = GetOfficerExperience(p);
    // Either coordinate being NO_CELL is enough to cancel. The call must then return false before
    // any reward or effect.
    EXPECT_FALSE(ApplyFirePlot(p, NO_CELL, NO_CELL)) << "a cancelled pick";
    EXPECT_FALSE(ApplyFirePlot(p, NO_CELL, 0));
    EXPECT_EQ(GetOfficerExperience(p), exp);
    EXPECT_TRUE(presenter.effects.empty()) << "nothing is played for a cancel";

    EXPECT_TRUE(ApplyFirePlot(p, 1, 0));
    EXPECT_TRUE(TestCellFlag(1, 0, CELL_FIRE)) << "an empty cell always catches";
    EXPECT_FALSE(TestCellFlag(1, 0, CELL_SCRATCH)) << "no fresh-fire mark without a roll";
    EXPECT_EQ(GetOfficerExperience(p), exp + 25);
    EXPECT_TRUE(presenter.Said(21125));

    // A plot on water lights nothing, yet it counts as carried out: it returns true and pays the
    // same 25 experience as a fire that caught, so the total rises to 50.
    EXPECT_TRUE(ApplyFirePlot(p, 2, 0));
    EXPECT_FALSE(TestCellFlag(2, 0, CELL_FIRE)) << "water";
    EXPECT_TRUE(presenter.Said(21126));
    EXPECT_EQ(GetOfficerExperience(p), exp + 50);
    Check("fire plots on empty cells");
}

TEST_F(TacticsTest, FirePlotOnAUnit)
{
    struct Case {
        bool rattan;
        u32 soldiers;
        bool defeated;
    } cases[] = {{false, 3000, false}, {true, 3000, false}, {false, 80, true}};
    for (const Case& c : cases) {
        StartBattle();
        presenter.messages.clear();
        u32 p = AddUnit(1, 5, 5, {.intelligence = 100, .training = 100});
        // Wits of 100 against 0 and no formation make the plot certain, so no day has to be
        // searched for. The distance of two cells is the farthest a fire plot reaches.
        u32 t = AddUnit(3, 5, 7, {.intelligence = 0, .soldiers = c.soldiers, .training = 0, .formation = NO_FORMATION});
        if (c.rattan) {
            GiveOfficerSkill(t, SKILL_RATTAN_ARMOUR);
        }
        u32 exp = GetOfficerExperience(p);
        EXPECT_TRUE(ApplyFirePlot(p, 5, 7));
        EXPECT_TRUE(TestCellFlag(5, 7, CELL_FIRE));
        EXPECT_TRUE(TestCellFlag(5, 7, CELL_SCRATCH)) << "lit on a roll: fresh fire";
        EXPECT_GE(GetOfficerExperience(p), exp + 100) << "and the victor's reward when he beat the unit";
        EXPECT_EQ(presenter.Said(35051), c.rattan);
        if (c.defeated) {
            EXPECT_FALSE(IsUnitOnMap(t)) << "burnt to the last healthy soldier: beaten by the plotter";
        } else {
            // The fire wounds 200, doubled to 400 by rattan armour. The unit of 80 in the last
            // case has fewer soldiers than that and is beaten outright.
            EXPECT_EQ(GetUnitWounded(t), c.rattan ? 400u : 200u);
        }
        Check("a fire plot on a unit");
    }
}

// A successful counter turns the fire back on the plotter's own cell. On flat ground he takes the
// usual 200 wounded, on water nothing burns and he is unhurt, and with only 60 soldiers he is
// beaten by his own plot.
TEST_F(TacticsTest, CounteredFirePlotBurnsThePlotterWhereHisCellBurns)
{
    struct Case {
        const char* map;
        u32 soldiers;
        bool burns, defeated;
    } cases[] = {{"..", 3000, true, false}, {"~.", 3000, false, false}, {"..", 60, true, true}};
    for (const Case& c : cases) {
        StartBattle();
        DrawMap({c.map});
        u32 p = AddUnit(1, 0, 0, {.soldiers = c.soldiers});
        u32 t = AddUnit(3, 1, 0, {.intelligence = 100});
        GiveOfficerSkill(t, SKILL_COUNTER_PLOT);
        // The skill has to be given before the search, because it is the target's counter that the
        // predicate tests.
        DayWhere([&] { return CounterPlotSucceeds(t); });
        EXPECT_TRUE(ApplyFirePlot(p, 1, 0));
        EXPECT_FALSE(TestCellFlag(1, 0, CELL_FIRE)) << "the target's cell is spared";
        EXPECT_TRUE(presenter.Said(COUNTER_PLOT_LINE));
        EXPECT_EQ(TestCellFlag(0, 0, CELL_FIRE), c.burns);
        EXPECT_EQ(!IsUnitOnMap(p), c.defeated) << c.map;
        if (!c.defeated) {
            EXPECT_EQ(GetUnitWounded(p), c.burns ? 200u : 0u);
        }
        Check("a countered fire plot");
    }
}

// ---- confusion ------------------------------------------------------------------------------

TEST_F(TacticsTest, ConfusionChanceWithImmunityAndComposure)
{
    struct Case {
        bool burning, learned, composure, person;
        u32 chance;
    } cases[] = {
        {false, false, false, false, 31}, {true, false, false, false, 61},
        {false, true, false, false, 0},  // seen through
        {true, true, false, false, 61},  // the fire's bonus skips the immunity test
        {false, true, false, true, 31},  // a person's own unit is never immune
        {false, false, true, false, 15},
    };
    for (const Case& c : cases) {
        StartBattle();
        if (c.person) {
            MakePerson(3);
        }
        u32 p = AddUnit(1, 5, 5);
        u32 t = AddUnit(3, 5, 6);
        if (c.burning) {
            SetCellFlag(5, 6, CELL_FIRE, true);
        }
        if (c.learned) {
            Learn(t, TACTIC_MARK_CONFUSION);
        }
        if (c.composure) {
            GiveOfficerSkill(t, SKILL_COMPOSURE);
        }
        EXPECT_EQ(CalcConfusionChance(p, t), c.chance) << c.burning << c.learned << c.composure << c.person;
    }
}

TEST_F(TacticsTest, ConfusionOnTheTargetOrCounteredOnThePlotter)
{
    u32 p = AddUnit(1, 5, 5, {.intelligence = 100, .morale = 80});
    u32 t = AddUnit(3, 5, 6, {.intelligence = 0, .morale = 80});
    AddUnit(3, 9, 9);  // not adjacent
    GiveOfficerSkill(p, SKILL_CONFUSION);
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListConfusionTargets(p, targets), 1u);
    EXPECT_EQ(targets[0], t);
    EXPECT_TRUE(CommandConfusion(p));
    EXPECT_TRUE(IsUnitConfused(t));
    // Confusion costs 5 to 9 morale, so 80 must end between 71 and 75.
    EXPECT_GE(GetOfficerMorale(t), 71u);
    EXPECT_LE(GetOfficerMorale(t), 75u);
    EXPECT_EQ(GetUnitMovePoints(t), GetUnitFullMovePoints(t));
    EXPECT_TRUE(presenter.Said(21127));
    // The only other enemy is far away at (9, 9), so once the neighbour is confused the target
    // list is empty and the command has nothing to do.
    EXPECT_FALSE(CanUseConfusion(p)) << "a confused unit is no target";
    EXPECT_FALSE(CommandConfusion(p)) << "silently nothing";
    Check("confusion");

    StartBattle();
    p = AddUnit(1, 5, 5, {.morale = 80});
    t = AddUnit(3, 5, 6, {.intelligence = 100});
    GiveOfficerSkill(t, SKILL_COUNTER_PLOT);
    // In this second battle the same roles meet a target who counters. The plotter takes both the
    // confusion and the morale loss, and the target is left alone.
    DayWhere([&] { return CounterPlotSucceeds(t); });
    EXPECT_TRUE(ApplyConfusion(p, t));
    EXPECT_TRUE(IsUnitConfused(p));
    EXPECT_FALSE(IsUnitConfused(t));
    EXPECT_LE(GetOfficerMorale(p), 75u);
    EXPECT_FALSE(ApplyConfusion(p, NO_OFFICER));
    Check("a countered confusion");
}

TEST_F(TacticsTest, AFailedPlotFailsAgainTheSameDay)
{
    u32 p = AddUnit(1, 5, 5, {.intelligence = 40});
    u32 t = AddUnit(3, 5, 6, {.intelligence = 40});
    // The chance has to lie strictly between 0 and 100. At either end the outcome would be fixed
    // anyway, and the repeated failures would prove nothing about the roll being kept for the day.
    ASSERT_GT(CalcConfusionChance(p, t), 0u);
    ASSERT_LT(CalcConfusionChance(p, t), 100u);
    DayWhere([&] { return !RollBattleChance(CalcConfusionChance(p, t), p, t); });
    // The same pair on the same day gets the same roll, so trying again cannot improve the result:
    // three attempts give three failure lines.
    for (int i = 0; i < 3; ++i) {
        ApplyConfusion(p, t);
        EXPECT_FALSE(IsUnitConfused(t));
    }
    EXPECT_EQ(presenter.messages, (std::vector<u32>{21129, 21129, 21129}));
}

// ---- infighting -----------------------------------------------------------------------------

TEST_F(TacticsTest, InfightingNeedsAnAllyBesideTheTarget)
{
    u32 p = AddUnit(1, 5, 5, {.intelligence = 100, .training = 100});
    // The lone enemy touches the plotter but stands diagonally to the target at (5, 6), and a
    // diagonal neighbour does not count as beside it. The ally at (5, 7) does, though it is two
    // cells from the plotter.
    u32 lone = AddUnit(3, 4, 5);
    u32 t = AddUnit(3, 5, 6, {.intelligence = 0, .training = 0, .morale = 50, .formation = NO_FORMATION});
    u32 ally = AddUnit(3, 5, 7, {.morale = 50});
    GiveOfficerSkill(p, SKILL_DISCORD);
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListInfightingTargets(p, targets), 1u) << "the lone enemy has nobody to fight";
    EXPECT_EQ(targets[0], t);
    // The losses are summed over both units, because how the fight divides them is not fixed here;
    // only the loss of 10 morale each is.
    u32 before = GetUnitHealthySoldiers(t) + GetUnitHealthySoldiers(ally);
    EXPECT_EQ(CalcInfightingChance(p, t), 100u);
    EXPECT_TRUE(ApplyInfighting(p, t));
    EXPECT_LT(GetUnitHealthySoldiers(t) + GetUnitHealthySoldiers(ally), before);
    EXPECT_EQ(GetOfficerMorale(t), 40u);
    EXPECT_EQ(GetOfficerMorale(ally), 40u);
    EXPECT_EQ(GetOfficerExperience(p) > 0, true);
    EXPECT_TRUE(presenter.Said(21130));
    ASSERT_FALSE(presenter.between.empty());
    EXPECT_EQ(presenter.between[0], (RecordingPresenter::EffectBetweenUnits{EFFECT_MELEE, t, ally}))
        << "the two fight each other on the screen";
    (void)lone;
    Check("infighting");
}

TEST_F(TacticsTest, InfightingThatWipesOutAUnitCreditsThePlotter)
{
    u32 p = AddUnit(1, 5, 5, {.intelligence = 100, .training = 100});
    // 20 soldiers against 9000 with war, training and morale at 100 leaves no doubt that the fight
    // ends with the target gone.
    u32 t = AddUnit(3, 5, 6, {.intelligence = 0, .soldiers = 20, .training = 0, .formation = NO_FORMATION});
    AddUnit(3, 5, 7, {.war = 100, .soldiers = 9000, .training = 100, .morale = 100});
    EXPECT_TRUE(ApplyInfighting(p, t));
    EXPECT_FALSE(IsUnitOnMap(t)) << Dump();
    Check("infighting to the end");
}

// A counter makes the plotter fight a neighbour of his own, so it needs one. In the first pass he
// has none, and the counter line stays unsaid even on a day when the counter would succeed. In the
// second the ally at (4, 5) makes it possible, and his morale drops from 50 to 40.
TEST_F(TacticsTest, CounteredInfightingNeedsAnAllyOfThePlotter)
{
    for (bool withAlly : {false, true}) {
        StartBattle();
        u32 p = AddUnit(1, 5, 5, {.morale = 50});
        u32 t = AddUnit(3, 5, 6, {.intelligence = 100});
        AddUnit(3, 6, 6);
        if (withAlly) {
            AddUnit(1, 4, 5, {.morale = 50});
        }
        GiveOfficerSkill(t, SKILL_COUNTER_PLOT);
        DayWhere([&] { return CounterPlotSucceeds(t); });
        ApplyInfighting(p, t);
        EXPECT_EQ(presenter.Said(COUNTER_PLOT_LINE), withAlly);
        if (withAlly) {
            EXPECT_EQ(GetOfficerMorale(p), 40u) << "the plotter fights his own";
        }
        presenter.messages.clear();
        Check("a countered infighting");
    }
}

// ---- ambush, falling rocks ------------------------------------------------------------------

TEST_F(TacticsTest, AmbushChance)
{
    struct Case {
        u32 plotterIntelligence, plotterTraining, targetIntelligence, targetFormation;
        bool burning, learned;
        u32 chance;
    } cases[] = {
        {60, 44, 50, LANCE, false, false, 20 * 144 / 72 + 1}, {60, 44, 50, NO_FORMATION, false, false, 71},
        {60, 44, 50, NO_FORMATION, true, false, 100},         {60, 44, 50, LANCE, false, true, 0},
        {60, 44, 50, NO_FORMATION, false, true, 71},          {20, 100, 50, LANCE, false, false, 1},
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 p = AddUnit(1, 5, 5, {.intelligence = c.plotterIntelligence, .training = c.plotterTraining});
        u32 t = AddUnit(3, 5, 8, {.intelligence = c.targetIntelligence, .formation = c.targetFormation});
        if (c.burning) {
            SetCellFlag(5, 8, CELL_FIRE, true);
        }
        if (c.learned) {
            Learn(t, TACTIC_MARK_AMBUSH);
        }
        EXPECT_EQ(CalcAmbushChance(p, t), c.chance) << c.plotterIntelligence << " " << c.targetFormation;
    }
}

TEST_F(TacticsTest, AmbushFromTheHills)
{
    // Targets must stand on hills within four cells. (4, 0) is just in reach, (5, 0) one too far,
    // and (4, 1) is the one flat cell in the lower row.
    DrawMap({
        "^^^^^^^^^",
        "^^^^.^^^^",
    });
    u32 p = AddUnit(1, 0, 0, {.intelligence = 100, .soldiers = 2500, .training = 100});
    u32 near = AddUnit(3, 4, 0, {.intelligence = 0, .soldiers = 5000, .formation = NO_FORMATION});
    AddUnit(3, 4, 1);  // on flat ground
    AddUnit(3, 5, 0);  // five cells away
    u32 weak = AddUnit(3, 1, 0, {.intelligence = 0, .soldiers = 100, .formation = NO_FORMATION});
    SetUnitStamina(p, 100);
    GiveOfficerSkill(p, SKILL_AMBUSH);
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListAmbushTargets(p, targets), 2u) << Dump();
    EXPECT_TRUE(CanUseAmbush(p));
    EXPECT_TRUE(ApplyAmbush(p, near));
    EXPECT_LT(GetUnitHealthySoldiers(near), 5000u - 1000u);  // at least 20 x 50 + 1
    EXPECT_TRUE(IsUnitConfused(near));
    EXPECT_TRUE(presenter.Said(21083));
    // An ambush costs 30 stamina: 100 falls to 70 and then to 40. 29 is the highest value that is
    // refused.
    EXPECT_EQ(GetUnitStamina(p), 70u);
    // The weak unit has 100 soldiers, far below the smallest loss of 1001, so it cannot survive.
    EXPECT_TRUE(ApplyAmbush(p, weak));
    EXPECT_FALSE(IsUnitOnMap(weak)) << "wiped out: beaten by the plotter";
    EXPECT_EQ(GetUnitStamina(p), 40u);
    SetUnitStamina(p, 29);
    EXPECT_FALSE(CanUseAmbush(p));
    Check("ambushes");
}

TEST_F(TacticsTest, FallingRocksFromACastle)
{
    DrawMap({"#F."});
    SetCityDefence(DEFENDER_CITY, 1500);
    u32 p = AddUnit(1, 0, 0, {.soldiers = 2000});
    u32 t = AddUnit(3, 0, 1, {.soldiers = 3000});
    SetUnitStamina(p, 30);
    GiveOfficerSkill(p, SKILL_FALLING_ROCKS);
    // 20 percent of 2000 soldiers is 400, and 200 more makes 600. The command takes exactly this
    // amount, and the 30 stamina given above is exactly its price.
    EXPECT_EQ(CalcFallingRocksDamage(p, t), 2000u * 20 / 100 + 200);
    EXPECT_TRUE(CanUseFallingRocks(p));
    u32 before = GetUnitHealthySoldiers(t);
    EXPECT_TRUE(CommandFallingRocks(p));
    EXPECT_EQ(GetUnitHealthySoldiers(t), before - 600);
    EXPECT_EQ(GetUnitStamina(p), 0u);
    EXPECT_EQ(GetOfficerExperience(p), 200u);

    // This unit has the skill, ample stamina and an enemy beside it, so the flat ground is the
    // only thing left to refuse it.
    u32 flat = AddUnit(1, 2, 0);
    AddUnit(3, 2, 1);
    SetUnitStamina(flat, 100);
    GiveOfficerSkill(flat, SKILL_FALLING_ROCKS);
    EXPECT_FALSE(CanUseFallingRocks(flat)) << "only from a castle or a fort";
    Check("falling rocks");
}

// ---- illusion, sorcery, water plot, sandfall ------------------------------------------------

TEST_F(TacticsTest, CursesStrikeEveryAdjacentEnemy)
{
    struct Case {
        bool sorcery;
        bool learned;
        u32 hits;
    } cases[] = {{false, false, 2}, {true, false, 2}, {false, true, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        StartBattle();
        u32 p = AddUnit(1, 5, 5);
        u32 a = AddUnit(3, 5, 6, {.intelligence = 0, .soldiers = 5000});
        u32 b = AddUnit(3, 4, 5, {.intelligence = 0, .soldiers = 1500});
        AddUnit(3, 7, 5);  // two cells away
        SetUnitStamina(p, 60);
        GiveOfficerSkill(p, c.sorcery ? SKILL_SORCERY : SKILL_ILLUSION);
        if (c.learned) {
            Learn(a, c.sorcery ? TACTIC_MARK_SORCERY : TACTIC_MARK_ILLUSION);
            Learn(b, c.sorcery ? TACTIC_MARK_SORCERY : TACTIC_MARK_ILLUSION);
        }
        EXPECT_TRUE(c.sorcery ? CanUseSorcery(p) : CanUseIllusion(p));
        EXPECT_TRUE(c.sorcery ? CommandSorcery(p) : CommandIllusion(p));
        EXPECT_TRUE(presenter.Said(c.sorcery ? 35039 : 35038));
        if (c.hits == 2) {
            // A hit takes 2000 to 2999 soldiers, so 5000 must end between 2001 and 3000, and the
            // unit of 1500 is always wiped out.
            EXPECT_LE(GetUnitHealthySoldiers(a), 3000u);
            EXPECT_GE(GetUnitHealthySoldiers(a), 2001u);
            EXPECT_FALSE(IsUnitOnMap(b)) << "wiped out";
            EXPECT_GE(GetOfficerExperience(p), 250u) << "100 a unit hit, 50 more, and the victor's reward";
        } else {
            EXPECT_EQ(GetUnitHealthySoldiers(a), 5000u);
            EXPECT_EQ(GetOfficerExperience(p), 0u);
        }
        EXPECT_EQ(GetUnitStamina(p), 0u);
        EXPECT_EQ(CountAreaMarks(), 0u) << "the area is cleared";
        presenter.messages.clear();
        Check("a curse");
    }
}

TEST_F(TacticsTest, ADeclinedTacticChangesNothing)
{
    DrawMap({"~~~~~", "....."});
    u32 p = AddUnit(1, 0, 1);
    u32 t = AddUnit(3, 2, 0);
    SetUnitStamina(p, 100);
    GiveOfficerSkill(p, SKILL_FLOOD_ATTACK);
    // Everything the tactic needs is in place, so only the queued refusal stops it. No loss, no
    // stamina cost and no area mark may remain.
    presenter.answers = {false};
    EXPECT_FALSE(CommandWaterPlot(p));
    EXPECT_EQ(GetUnitHealthySoldiers(t), 1000u);
    EXPECT_EQ(GetUnitStamina(p), 100u);
    EXPECT_EQ(CountAreaMarks(), 0u);
}

// Even a target with intelligence 100 is hit. The water god is listed as a target but loses
// nothing, and a water formation limits the loss to 1500 where the plain unit loses at least 2000.
// The unit of 900 is washed away.
TEST_F(TacticsTest, WaterPlotNeverMissesButSparesTheWaterGod)
{
    DrawMap({"~~~~~~", "......"});
    u32 p = AddUnit(1, 0, 1, {.soldiers = 1000});
    u32 plain = AddUnit(3, 1, 0, {.intelligence = 100, .soldiers = 4000});
    u32 god = AddUnit(3, 2, 0, {.soldiers = 4000});
    u32 swimmer = AddUnit(3, 3, 0, {.soldiers = 4000, .formation = FORMATION_WATER});
    u32 small = AddUnit(3, 0, 0, {.soldiers = 900});
    AddUnit(3, 5, 0);  // six cells away
    // Checked first because the swimmer's milder loss below depends on the formation really
    // counting as one for water.
    ASSERT_EQ(GetOfficerFormationTerrain(swimmer), 2u) << "a water formation";
    GiveOfficerSkill(god, SKILL_RIVER_GOD);
    SetUnitStamina(p, 50);
    GiveOfficerSkill(p, SKILL_FLOOD_ATTACK);
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListWaterPlotTargets(p, targets), 4u);
    EXPECT_TRUE(CommandWaterPlot(p));
    EXPECT_LE(GetUnitHealthySoldiers(plain), 2000u);
    EXPECT_EQ(GetUnitHealthySoldiers(god), 4000u);
    EXPECT_GE(GetUnitHealthySoldiers(swimmer), 4000u - 1500);
    EXPECT_FALSE(IsUnitOnMap(small));
    EXPECT_TRUE(presenter.Said(35055));
    // Three units are hit at 100 each, with 50 more on top, which gives the 350; beating the small
    // unit may add to it.
    EXPECT_GE(GetOfficerExperience(p), 350u);
    EXPECT_EQ(GetUnitStamina(p), 0u);
    Check("a water plot");
}

TEST_F(TacticsTest, SandfallChanceAndStrike)
{
    DrawMap({"nnnnn", "....."});
    u32 p = AddUnit(1, 0, 1);
    u32 loose = AddUnit(3, 1, 0, {.intelligence = 90, .soldiers = 5000, .formation = NO_FORMATION});
    u32 tight = AddUnit(3, 2, 0, {.intelligence = 90});
    u32 seen = AddUnit(3, 3, 0, {.intelligence = 90});
    Learn(seen, TACTIC_MARK_SANDFALL);
    GiveOfficerSkill(tight, SKILL_COMPOSURE);
    EXPECT_EQ(CalcSandfallChance(p, loose), 100u);
    EXPECT_EQ(CalcSandfallChance(p, tight), 35u);
    EXPECT_EQ(CalcSandfallChance(p, seen), 0u);
    // Target lists end with NO_OFFICER. Passing one by hand leaves out the unit with composure, so
    // the result does not hang on its chance of 35: the loose unit is certain to be hit and the
    // one that has seen the tactic is certain to be spared. One hit pays 100 and 50 more.
    u32 only[] = {loose, seen, NO_OFFICER};
    EXPECT_TRUE(ApplySandfall(p, only));
    EXPECT_LT(GetUnitHealthySoldiers(loose), 5000u);
    EXPECT_EQ(GetUnitHealthySoldiers(seen), 1000u);
    EXPECT_EQ(GetOfficerExperience(p), 150u);
    Check("a sandfall");
}

// ---- volley ---------------------------------------------------------------------------------

TEST_F(TacticsTest, VolleyHitsEnemiesAndAlliesOnlyByFriendlyFire)
{
    // Training 90 gives a friendly fire chance of 21, and formation 3 gives the range to shoot at
    // all.
    u32 s = AddUnit(1, 5, 5, {.soldiers = 3000, .training = 120 - 30, .formation = 3});
    EXPECT_EQ(CalcFriendlyFireChance(s), 21u);
    ASSERT_GE(GetUnitRange(s), 1u);
    u32 enemy = AddUnit(3, 5, 6);
    u32 friendA = AddUnit(1, 4, 5);
    u32 friendB = AddUnit(1, 6, 5);
    Learn(friendB, TACTIC_MARK_VOLLEY);
    GiveOfficerSkill(s, SKILL_VOLLEY);
    SetUnitStamina(s, 50);
    EXPECT_TRUE(CanUseVolley(s));
    // A day on which friendly fire misses the first ally.
    DayWhere([&] { return !RollBattleChance(CalcFriendlyFireChance(s), s, friendA); });
    EXPECT_TRUE(CommandVolley(s));
    EXPECT_LT(GetUnitHealthySoldiers(enemy), 1000u);
    ASSERT_FALSE(presenter.between.empty());
    EXPECT_EQ(presenter.between[0].from, s) << "the arrows fly from the shooter";
    EXPECT_EQ(presenter.between[0].to, enemy);
    EXPECT_EQ(GetUnitHealthySoldiers(friendA), 1000u);
    EXPECT_EQ(GetUnitHealthySoldiers(friendB), 1000u) << "an ally who has seen volleys keeps away";
    EXPECT_EQ(GetUnitStamina(s), 0u);
    EXPECT_EQ(GetOfficerExperience(s), 100u);
    Check("a volley");
}

TEST_F(TacticsTest, AShooterShotDownByReturnFireGainsNothing)
{
    // 60 soldiers facing return fire from 9000 cannot last. The volley still counts as carried
    // out, but the shooter is gone before the 100 experience could be paid.
    u32 s = AddUnit(1, 5, 5, {.soldiers = 60, .formation = 3});
    u32 archer = AddUnit(3, 5, 6, {.war = 100, .soldiers = 9000, .training = 100, .morale = 100, .formation = 3});
    GiveOfficerSkill(archer, SKILL_RETURN_FIRE);
    u32 list[] = {archer, NO_OFFICER};
    EXPECT_TRUE(ApplyVolley(s, list));
    EXPECT_FALSE(IsUnitOnMap(s)) << Dump();
    EXPECT_EQ(GetOfficerExperience(s), 0u);
    Check("return fire");
}

// ---- every command, quiet and unseen --------------------------------------------------------

TEST_F(TacticsTest, CommandsRunQuietAndUnseen)
{
    struct Case {
        u32 skill;
        bool (*command)(u32);
    } cases[] = {
        {SKILL_FIRE_ATTACK, CommandFirePlot},       {SKILL_CONFUSION, CommandConfusion},
        {SKILL_DISCORD, CommandInfighting},         {SKILL_AMBUSH, CommandAmbush},
        {SKILL_ILLUSION, CommandIllusion},          {SKILL_SORCERY, CommandSorcery},
        {SKILL_FLOOD_ATTACK, CommandWaterPlot},     {SKILL_SANDSTORM, CommandSandfall},
        {SKILL_FALLING_ROCKS, CommandFallingRocks}, {SKILL_VOLLEY, CommandVolley},
    };
    for (bool unseen : {false, true}) {
        for (const Case& c : cases) {
            StartBattle();
            SetBattlePresenter(nullptr);
            // One map serves all ten tactics. The plotter holds a castle cell for the falling
            // rocks, enemies stand on water, sand and hills for the tactics tied to ground, and
            // the neighbours at (1, 0) and (0, 1) serve those that need contact. The two enemies
            // on water touch each other, so infighting finds its pair.
            DrawMap({"#~n^", ".~n^", "...."});
            g_battleUnseen = unseen ? 1 : 0;
            u32 p = AddUnit(1, 0, 0, {.intelligence = 100, .training = 100});
            AddUnit(1, 0, 2);
            AddUnit(3, 1, 0, {.soldiers = 3000});
            AddUnit(3, 1, 1, {.soldiers = 3000});
            AddUnit(3, 2, 0, {.soldiers = 3000});
            AddUnit(3, 3, 0, {.soldiers = 3000});
            AddUnit(3, 0, 1, {.soldiers = 3000});
            SetUnitStamina(p, 100);
            GiveOfficerSkill(p, c.skill);
            EXPECT_TRUE(RunBattleCommand(c.skill, p)) << c.skill << (unseen ? " unseen" : "");
            EXPECT_EQ(CountAreaMarks(), 0u);
            Check("a command");
            SetBattlePresenter(&presenter);
        }
    }
    // The recorder was detached during every command, so anything in it would have come by a way
    // round the null presenter.
    EXPECT_TRUE(presenter.messages.empty());
}

}  // namespace
