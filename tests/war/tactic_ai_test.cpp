/*
 * Puts small hand-made situations before the computer's tactic choices and checks which tactic it
 * takes up, which it leaves alone and what the choice costs. A test sets units on the field,
 * searches for a seed or a battle day where a roll has to fall a certain way, calls one estimate
 * or decision, and reads the outcome from stamina, cell flags, unit states or messages. The battle
 * is global state, so tests that need a second situation call StartBattle again and add their
 * units anew. Estimates come first, then whole decisions, plots and the special tactics.
 */
#include <gtest/gtest.h>

#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_commands.h"
#include "war/battle_fixture.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactic_ai.h"
#include "war/tactics_offensive.h"
#include "war/tactics_special.h"
#include "war/tactics_support.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// A seed on which the next RollChance(percent) succeeds.
void SeedToSucceed(u32 percent)
{
    // The search has no upper end, so percent must leave a real chance of success.
    for (i32 seed = 1;; ++seed) {
        SeedRandom(seed);
        if (RollChance(percent)) {
            // The trial roll has used up the number, so the seed is set again. This helps only if
            // the code under test makes its roll before any other random draw.
            SeedRandom(seed);
            return;
        }
    }
}

class TacticAiTest : public BattleTest {
protected:
    // The unit joins side 1, the computer's side in these tests; enemies are added with side 3.
    u32 Tactician(std::initializer_list<u32> skills, u32 x = 5, u32 y = 5, const UnitSpec& spec = {})
    {
        u32 o = AddUnit(1, x, y, spec);
        for (u32 s : skills) {
            GiveOfficerSkill(o, s);
        }
        // Starting from 100 lets the tests read a tactic's cost straight from what is left: 80
        // means it took 20.
        SetUnitStamina(o, 100);
        return o;
    }
    void Burn(u32 x, u32 y) { SetCellFlag(x, y, CELL_FIRE, true); }
};

// ---- estimates --------------------------------------------------------------------------------

TEST_F(TacticAiTest, HealingIsWorthItAboveAThirdOfWounded)
{
    // The share is wounded against soldiers and wounded together, noted in tens of men. 300 of
    // 1300 is 23 per cent and not enough, 450 of 1450 is 31 per cent and enough, so the cases
    // place the threshold between those two.
    struct Case {
        u32 soldiers;
        u32 wounded;
        bool needed;
    } cases[] = {
        {0, 0, true},  // nothing to weigh counts as half wounded
        {1000, 0, false},    {1000, 300, false},  // 30 of 130
        {1000, 450, true},  // 45 of 145
        {10000, 5000, true},  // 500 of 1500
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 a = AddUnit(1, 5, 5, {.soldiers = c.soldiers, .wounded = c.wounded});
        // Unit lists have no length; NO_OFFICER marks their end and must not be left out.
        const u32 list[] = {a, NO_OFFICER};
        EXPECT_EQ(NeedsHealing(list), c.needed) << c.soldiers << " soldiers, " << c.wounded << " wounded";
    }
}

TEST_F(TacticAiTest, FireThreatensTheCampOrACrowdOfFlames)
{
    u32 o = Tactician({}, 5, 5);
    EXPECT_FALSE(IsThreatenedByFire(o));
    AddUnit(1, 4, 4);
    Burn(4, 4);
    EXPECT_TRUE(IsThreatenedByFire(o)) << "an ally in the flames";
    // A new battle removes the burning ally, who alone would already count as a threat and hide
    // the counting of flames.
    StartBattle();
    o = Tactician({}, 5, 5);
    AddUnit(3, 6, 6);
    for (Point p : {Point{4, 4}, Point{5, 4}, Point{6, 4}, Point{4, 5}, Point{6, 6}}) {
        Burn(p.x, p.y);
    }
    EXPECT_FALSE(IsThreatenedByFire(o)) << "four empty cells burn, the fifth holds an enemy";
    // Six cells around him now burn, five of them without an enemy, and that is enough even though
    // no ally is in the fire.
    Burn(4, 6);
    EXPECT_TRUE(IsThreatenedByFire(o));
}

TEST_F(TacticAiTest, RousingIsWorthNothingWithoutSoldiers)
{
    // Two enemies stand beside him, so the 0 comes from his missing soldiers and not from a lack
    // of targets.
    u32 o = Tactician({SKILL_VIGOUR}, 5, 5, {.soldiers = 0});
    u32 a = AddUnit(3, 5, 4, {.soldiers = 2000});
    u32 b = AddUnit(3, 5, 6, {.soldiers = 2000});
    const u32 enemies[] = {a, b, NO_OFFICER};
    EXPECT_EQ(RouseAdvantage(o, enemies), 0u);
}

TEST_F(TacticAiTest, RousingWeighsTheBlowsAgainstTheStrikesBack)
{
    u32 o = Tactician({SKILL_VIGOUR}, 5, 5, {.war = 90, .soldiers = 8000, .training = 90, .morale = 90});
    u32 e = AddUnit(3, 5, 4, {.war = 30, .soldiers = 3000});
    const u32 one[] = {e, NO_OFFICER};
    // Repeats the estimate's own sums: his blow first, then the answer of the survivors. If s were
    // 1000 and d 250, the share would be 1000 * 100 / 1250 = 80. Both calls must use the same
    // arguments as RouseAdvantage, or the equality fails.
    u32 s = CalcDamage(o, e, 8000, 3000, 8, 0, true, false);
    u32 d = CalcDamage(e, o, 3000 - s, 8000, 8, 0, true, false);
    EXPECT_EQ(RouseAdvantage(o, one), s * 100 / (s + d)) << "the enemy strikes back with what is left";
    EXPECT_GT(RouseAdvantage(o, one), 50u);

    u32 strong = AddUnit(3, 6, 5, {.war = 100, .soldiers = 30000, .training = 100, .morale = 100});
    // Only the direction is checked here: a second enemy who strikes back harder must lower the
    // share.
    const u32 two[] = {strong, e, NO_OFFICER};
    EXPECT_LT(RouseAdvantage(o, two), RouseAdvantage(o, one));
}

TEST_F(TacticAiTest, AVolleyWantsTwoEnemiesInItsPath)
{
    u32 o = Tactician({SKILL_VOLLEY}, 5, 5, {.soldiers = 10000});
    u32 a = AddUnit(3, 5, 3, {.soldiers = 5000});
    u32 rattan = AddUnit(3, 6, 4, {.soldiers = 5000});
    GiveOfficerSkill(rattan, SKILL_RATTAN_ARMOUR);
    // Two enemies are listed, but the one in rattan armour is left out of the count, and the
    // single one remaining is not worth a volley.
    const u32 withRattan[] = {a, rattan, NO_OFFICER};
    EXPECT_EQ(VolleyAdvantage(o, withRattan), 0u) << "rattan armour does not count";
    u32 b = AddUnit(3, 4, 4, {.soldiers = 5000});
    const u32 enemies[] = {a, b, NO_OFFICER};
    EXPECT_EQ(VolleyAdvantage(o, enemies), 100u) << "no friend in the way";
    u32 friendUnit = AddUnit(1, 5, 4, {.soldiers = 5000, .training = 0});
    // The list mixes both sides, so the estimate has to tell friend from enemy itself. The exact
    // share depends on the damage sums; the test holds it only to 1 to 100.
    const u32 mixed[] = {a, b, friendUnit, NO_OFFICER};
    u32 share = VolleyAdvantage(o, mixed);
    EXPECT_LE(share, 100u);
    EXPECT_GT(share, 0u);
}

// ---- decisions --------------------------------------------------------------------------------

TEST_F(TacticAiTest, FireTacticsOnlyWhenFireIsNear)
{
    u32 o = Tactician({SKILL_FIRE_FIGHTING, SKILL_RAIN_PRAYER, SKILL_WEATHER_CHANGE});
    EXPECT_FALSE(AiFireTactics(o)) << "no fire at all";
    Burn(4, 4);
    EXPECT_FALSE(AiFireTactics(o)) << "one fire beside him, nobody of his in it";
    // Full stamina shows that nothing was even tried, not that a tactic was tried and failed.
    EXPECT_EQ(GetUnitStamina(o), 100u);
    Burn(5, 5);
    EXPECT_TRUE(AiFireTactics(o));
    EXPECT_FALSE(TestCellFlag(5, 5, CELL_FIRE)) << "extinguishing comes first";
    EXPECT_FALSE(TestCellFlag(4, 4, CELL_FIRE));
    // He also knows the prayer and the weather change; an unchanged sky shows that one call
    // carries out one tactic and stops.
    EXPECT_EQ(g_battleWeather, WEATHER_CLEAR);
}

TEST_F(TacticAiTest, AnAllyInFlamesFarAwayBringsRainOrAStorm)
{
    u32 o = Tactician({SKILL_RAIN_PRAYER, SKILL_WEATHER_CHANGE});
    AddUnit(1, 15, 15);
    Burn(15, 15);
    EXPECT_FALSE(AiExtinguish(o));
    EXPECT_TRUE(AiPrayForRain(o));
    EXPECT_EQ(GetUnitStamina(o), 80u);
    // Set by hand, so that the next two checks do not depend on what weather the prayer brought.
    g_battleWeather = WEATHER_RAIN;
    EXPECT_FALSE(AiPrayForRain(o)) << "not in rain";
    SeedToSucceed(90);
    EXPECT_TRUE(AiWeatherChange(o));
    EXPECT_EQ(g_battleWeather, WEATHER_STORM);
}

TEST_F(TacticAiTest, SupportTacticsInTheirOrder)
{
    u32 o = Tactician({SKILL_HEALING, SKILL_AWAKENING}, 5, 5, {.soldiers = 1000, .wounded = 600});
    u32 ally = AddUnit(1, 5, 4);
    SetUnitConfused(ally);
    // Each call spends one tactic, so the order can be read from which trouble is gone after it:
    // the wounded first while the ally stays confused, then the confusion.
    EXPECT_TRUE(AiSupportTactics(o));
    EXPECT_LT(GetUnitWounded(o), 600u) << "healing first";
    EXPECT_TRUE(IsUnitConfused(ally));
    EXPECT_TRUE(AiSupportTactics(o));
    EXPECT_FALSE(IsUnitConfused(ally)) << "then calming";
    EXPECT_FALSE(AiSupportTactics(o)) << "nothing left to do";
    Check("support tactics");
}

TEST_F(TacticAiTest, InspiringHighSpiritsOnlyForTheConfused)
{
    u32 o = Tactician({SKILL_ENCOURAGEMENT}, 5, 5, {.morale = 60});
    u32 ally = AddUnit(1, 4, 5, {.morale = 40});
    // The highest morale among them decides: 60 is too good for a speech, while 45 in the second
    // battle is low enough. A confused ally overrides this, and the speech then lifts him from 40
    // to 55.
    EXPECT_FALSE(AiInspire(o)) << "the best of them has 60";
    SetUnitConfused(ally);
    EXPECT_TRUE(AiInspire(o));
    EXPECT_EQ(GetOfficerMorale(ally), 55u);
    StartBattle();
    o = Tactician({SKILL_ENCOURAGEMENT}, 5, 5, {.morale = 45});
    AddUnit(1, 4, 5, {.morale = 30});
    EXPECT_TRUE(AiInspire(o)) << "low spirits everywhere";
}

// No time for speeches with the main target close: within 5 cells, not at 6 or off the map.
TEST_F(TacticAiTest, NoSpeechesWithTheMainTargetNear)
{
    // The speaker stands in column 4, so columns 10, 9 and 6 put the target 6, 5 and 2 cells away.
    struct Case {
        u32 x;
        bool speech;
    } cases[] = {{10, true}, {9, false}, {6, false}};
    for (const Case& c : cases) {
        StartBattle();
        u32 o = Tactician({SKILL_ENCOURAGEMENT, SKILL_RALLY}, 4, 5, {.morale = 30});
        g_battleAiAssessment.nearestEnemy = AddUnit(3, c.x, 5);
        EXPECT_EQ(AiInspire(o), c.speech) << c.x;
        // Asked in the same battle as the speech before it, so where speeches are allowed the
        // first must leave enough stamina and low enough spirits for the second.
        EXPECT_EQ(AiEncourage(o), c.speech) << c.x;
    }
    StartBattle();
    u32 o = Tactician({SKILL_ENCOURAGEMENT}, 4, 5, {.morale = 30});
    g_battleAiAssessment.nearestEnemy = AddUnit(3, NO_CELL, NO_CELL);
    EXPECT_TRUE(AiInspire(o)) << "a target still on its way is no threat";
    // The assessment is global, so the officer of this battle is taken out again before the test
    // ends.
    g_battleAiAssessment.nearestEnemy = NO_OFFICER;
}

TEST_F(TacticAiTest, DivinationOneTimeInTen)
{
    u32 o = Tactician({SKILL_DIVINATION});
    for (bool taken : {false, true}) {
        SetUnitStamina(o, 100);
        for (i32 seed = 1;; ++seed) {
            SeedRandom(seed);
            // The divination happens when the roll of 90 fails. With taken true the search
            // therefore stops at a seed whose roll is false, and with taken false at one whose
            // roll is true.
            if (RollChance(90) != taken) {
                SeedRandom(seed);
                break;
            }
        }
        u32 experience = GetOfficerExperience(o);
        EXPECT_EQ(AiFallbackTactics(o), taken);
        // Carried out, it costs 50 stamina and brings 300 experience; passed over, it leaves both
        // as they were.
        EXPECT_EQ(GetUnitStamina(o), taken ? 50u : 100u);
        EXPECT_EQ(GetOfficerExperience(o), experience + (taken ? 300 : 0));
    }
}

TEST_F(TacticAiTest, EncouragingHighSpiritsOnlyWhenSomeoneIsConfused)
{
    u32 o = Tactician({SKILL_RALLY}, 5, 5, {.morale = 100});
    u32 far = AddUnit(1, 20, 20, {.morale = 70});
    EXPECT_FALSE(AiEncourage(o));
    SetUnitConfused(far);
    EXPECT_TRUE(AiEncourage(o));
    // Encouraging adds 20 and reaches an ally fifteen columns and rows away.
    EXPECT_EQ(GetOfficerMorale(far), 90u);
}

TEST_F(TacticAiTest, TheImmortalArtWhenTheCampNeedsIt)
{
    u32 o = Tactician({SKILL_IMMORTAL_ARTS}, 5, 5, {.intelligence = 100});
    AddUnit(1, 9, 9, {.soldiers = 5000});
    EXPECT_FALSE(AiImmortalArt(o)) << "a healthy camp with nothing to restore";
    // This unit is nowhere near the caster, so a check of his neighbours alone would miss it.
    AddUnit(1, 12, 12, {.soldiers = 5000, .wounded = 5000});
    EXPECT_TRUE(AiImmortalArt(o)) << "the camp counts wounded over the whole field";
    EXPECT_EQ(GetUnitStamina(o), 50u);
}

TEST_F(TacticAiTest, RousingWantsTwoEnemiesAndTheUpperHand)
{
    u32 o = Tactician({SKILL_VIGOUR}, 5, 5, {.war = 100, .soldiers = 15000, .training = 100, .morale = 100});
    AddUnit(3, 5, 4, {.war = 10, .soldiers = 500, .training = 10, .morale = 10});
    // However weak the enemy, one is not enough; the same unit becomes part of a worthwhile pair
    // below.
    EXPECT_FALSE(AiRouse(o)) << "one enemy is a plain attack";
    AddUnit(3, 5, 6, {.war = 10, .soldiers = 500, .training = 10, .morale = 10});
    u32 enemies[UNIT_LIST_SIZE];
    ListRouseTargets(o, enemies);
    // The advantage serves as the percentage of the computer's roll, so the seed is searched for
    // exactly this number. It must come from the same target list the computer will use.
    u32 a = RouseAdvantage(o, enemies);
    ASSERT_GT(a, 95u);
    SeedToSucceed(a);
    EXPECT_TRUE(AiAttackTactics(o));
    // A true result does not say which tactic was used; the 30 stamina spent does.
    EXPECT_EQ(GetUnitStamina(o), 70u) << "he roused";
    Check("a computer's rousing");
}

// ---- plots ------------------------------------------------------------------------------------

// A clever plotter with a small, poor army beside a large, fierce one: a plain attack would
// hardly scratch it, and the plots' chances are near one half.
constexpr UnitSpec WEAK_PLOTTER = {.war = 1, .intelligence = 80, .soldiers = 100, .training = 1, .morale = 1};
constexpr UnitSpec STRONG_TARGET = {.war = 100, .intelligence = 60, .soldiers = 10000, .training = 100, .morale = 100};

TEST_F(TacticAiTest, APlainAttackOnlyWhereItReaches)
{
    u32 o = Tactician({}, 5, 5, {.soldiers = 5000});
    u32 near = AddUnit(3, 5, 4, {.soldiers = 5000});
    u32 far = AddUnit(3, 12, 12, {.soldiers = 5000});
    // The last argument is the damage a plain attack has to beat: 0 is beaten by an ordinary blow,
    // 65535 is out of its range.
    EXPECT_TRUE(IsPlainAttackBetter(o, near, 0));
    EXPECT_FALSE(IsPlainAttackBetter(o, near, 65535));
    EXPECT_FALSE(IsPlainAttackBetter(o, far, 0)) << "out of reach";
    // The enemy stands to the north, so an estimate that turns him towards the target and forgets
    // to turn him back would show here.
    SetOfficerFacing(o, FACING_SOUTH);
    IsPlainAttackBetter(o, near, 0);
    EXPECT_EQ(GetOfficerFacing(o), FACING_SOUTH) << "the estimate turns him back";
}

// At difficulty 1 and 2 the computer's roll is the plot's own, so what it tries works; at
// difficulty 0 it may try and fail. Each day of the battle rolls afresh.
TEST_F(TacticAiTest, AboveTheLowestDifficultyAPlotTriedAlwaysWorks)
{
    // A true answer from AiConfusion means the plot was tried; whether it worked is read from the
    // target. Sixty days give enough rolls for both outcomes at difficulty 0.
    for (u32 difficulty : {0u, 1u, 2u}) {
        SetDifficulty(difficulty);
        u32 failed = 0;
        u32 worked = 0;
        for (u32 day = 0; day < 60; ++day) {
            StartBattle();
            g_battleDay = day;
            u32 o = Tactician({SKILL_CONFUSION}, 5, 5, WEAK_PLOTTER);
            u32 t = AddUnit(3, 5, 4, STRONG_TARGET);
            presenter.messages.clear();
            SeedRandom(static_cast<i32>(day + 1));
            if (AiConfusion(o)) {
                (IsUnitConfused(t) ? worked : failed) += 1;
            }
        }
        // Without this, a computer that never tried anything would pass the check for no failures.
        EXPECT_GT(worked, 0u) << difficulty;
        if (difficulty == 0) {
            EXPECT_GT(failed, 0u) << "the computer sometimes misjudges";
        } else {
            EXPECT_EQ(failed, 0u) << difficulty;
        }
    }
}

TEST_F(TacticAiTest, NoPlotAgainstACounterThatWouldWork)
{
    SetDifficulty(1);
    u32 tried = 0;
    for (u32 day = 0; day < 60; ++day) {
        StartBattle();
        g_battleDay = day;
        u32 o = Tactician({SKILL_CONFUSION}, 5, 5, WEAK_PLOTTER);
        u32 t = AddUnit(3, 5, 4, STRONG_TARGET);
        GiveOfficerSkill(t, SKILL_COUNTER_PLOT);
        // Asked before the plot, while nothing has changed: the roll belongs to the day, so the
        // computer meets the same answer when it weighs the counter.
        bool counters = CounterPlotSucceeds(t);
        if (AiConfusion(o)) {
            ++tried;
            EXPECT_FALSE(counters) << day;
            // A counter that worked would throw the confusion back on the plotter.
            EXPECT_FALSE(IsUnitConfused(o));
        }
    }
    EXPECT_GT(tried, 0u);
}

TEST_F(TacticAiTest, TheFirePlotOnlyOnAnEnemyBesideHim)
{
    SetDifficulty(1);
    u32 o = Tactician({SKILL_FIRE_ATTACK}, 5, 5, WEAK_PLOTTER);
    u32 t = AddUnit(3, 5, 3, STRONG_TARGET);
    // Shows that the refusals below are the computer's choice and not a tactic he is unable to
    // use.
    EXPECT_TRUE(CanUseFirePlot(o)) << "a person could burn the empty cells around";
    for (g_battleDay = 0; g_battleDay < 30; ++g_battleDay) {
        EXPECT_FALSE(AiFirePlot(o)) << "the computer does not aim at cells or at two steps";
    }
    PlaceUnitAt(t, 5, 4, NO_DIRECTION);
    bool burnt = false;
    // The roll changes with the day, so the loop waits for one on which the computer dares the
    // plot. At difficulty 1 what it tries also works, so the first attempt must burn the target.
    for (g_battleDay = 0; g_battleDay < 30 && !burnt; ++g_battleDay) {
        burnt = AiFirePlot(o);
    }
    ASSERT_TRUE(burnt);
    EXPECT_TRUE(IsUnitInFire(t));
    EXPECT_FALSE(TestCellFlag(5, 3, CELL_FIRE));
    Check("a computer's fire plot");
}

TEST_F(TacticAiTest, TheTargetWithTheMostSoldiersComesFirst)
{
    u32 o = Tactician({});
    u32 a = AddUnit(3, 5, 4, {.soldiers = 1000});
    u32 b = AddUnit(3, 6, 5, {.soldiers = 3000});
    u32 c = AddUnit(3, 5, 6, {.soldiers = 3000});
    // Not const, because ChooseTacticTarget sorts the caller's list in place by soldiers, most
    // first. The end mark has to stay last, which is why the comparison below covers four entries.
    u32 list[] = {a, b, c, NO_OFFICER};
    EXPECT_EQ(ChooseTacticTarget(
                  o, list, [](u32, u32) { return 100u; }, false),
              b);
    const u32 sorted[] = {b, c, a, NO_OFFICER};
    EXPECT_TRUE(std::equal(list, list + 4, sorted)) << "ties keep their order";
    // With no chance against anyone the answer is NO_OFFICER, however large the targets are.
    EXPECT_EQ(ChooseTacticTarget(
                  o, list, [](u32, u32) { return 0u; }, false),
              NO_OFFICER);
}

// One likely victim of a flood is worth it only when a plain attack would do less; two always.
TEST_F(TacticAiTest, AFloodOnOneUnitAgainstAPlainAttack)
{
    DrawMap({"~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~~~"});
    u32 o = Tactician({SKILL_FLOOD_ATTACK}, 5, 4, {.war = 100, .soldiers = 30000, .training = 100, .morale = 100});
    u32 t = AddUnit(3, 5, 2, {.war = 1, .soldiers = 20000, .training = 1, .morale = 1});
    ASSERT_TRUE(CanUseWaterPlot(o));
    // Either answer is accepted here as long as the flood follows it; the weak unit in the second
    // battle settles the case where the flood must happen.
    bool strong = IsPlainAttackBetter(o, t, 2000);
    EXPECT_EQ(AiWaterPlot(o), !strong);
    StartBattle();
    DrawMap({"~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~~~"});
    o = Tactician({SKILL_FLOOD_ATTACK}, 5, 4, {.soldiers = 100});
    t = AddUnit(3, 5, 2, {.soldiers = 20000});
    ASSERT_FALSE(IsPlainAttackBetter(o, t, 2000));
    EXPECT_TRUE(AiWaterPlot(o)) << "a weak unit floods its lone enemy";
    EXPECT_LT(GetUnitHealthySoldiers(t), 20000u);
    GiveOfficerSkill(t, SKILL_RIVER_GOD);
    // Refilled after the first flood, so the refusal comes from the target's skill and not from
    // tiredness.
    SetUnitStamina(o, 100);
    EXPECT_FALSE(AiWaterPlot(o)) << "the water god fears no flood";
}

TEST_F(TacticAiTest, AttackTacticsInTheirOrder)
{
    SetDifficulty(1);
    DrawMap({"", "", "", "", "^^^^^^^^^^"});
    u32 o = Tactician({SKILL_VIGOUR, SKILL_AMBUSH}, 5, 5, {.war = 100, .soldiers = 15000, .training = 100});
    u32 a = AddUnit(3, 5, 4, {.war = 10, .intelligence = 10, .soldiers = 500, .training = 10, .morale = 10});
    AddUnit(3, 6, 5, {.war = 10, .soldiers = 500, .training = 10, .morale = 10});
    // Both tactics must be possible and the rousing promising, or the test would prove nothing
    // about their order.
    ASSERT_TRUE(CanUseAmbush(o));
    ASSERT_TRUE(CanUseRouse(o));
    u32 enemies[UNIT_LIST_SIZE];
    ListRouseTargets(o, enemies);
    ASSERT_GT(RouseAdvantage(o, enemies), 50u);
    // Leaves the battle on the first day whose roll lets the ambush succeed; AiAttackTactics then
    // meets that same roll. The limit inside stops the search if no such day turns up.
    for (g_battleDay = 0; !RollBattleChance(CalcAmbushChance(o, a), o, a); ++g_battleDay) {
        ASSERT_LT(g_battleDay, 100u);
    }
    EXPECT_TRUE(AiAttackTactics(o));
    EXPECT_TRUE(presenter.Said(40016)) << "the ambush comes before the rousing";
    EXPECT_FALSE(presenter.Said(35046));
}

// ---- special tactics ------------------------------------------------------------------------

// Enemies without a formation catch fire on every roll, so only the choice rule decides.
constexpr UnitSpec TINDER = {.intelligence = 1, .soldiers = 5000, .training = 1, .formation = 0};

class SpecialTacticAiTest : public TacticAiTest {
protected:
    // Call it after StartBattle, as it writes to the current battle. The caster has no skills of
    // his own: what he may cast comes from the allowed bits, and the castle cell is put under him.
    u32 Caster(u32 allowed, u32 x = 12, u32 y = 12)
    {
        g_battle.tactics = allowed;
        g_terrainGrid[CellIndex(x, y)] = TERRAIN_CELL_CASTLE;
        u32 o = Tactician({}, x, y, {.intelligence = 100, .soldiers = 3000, .training = 100});
        SetOfficerCharisma(o, 100);
        return o;
    }
    // Counts cells still marked as a tactic's area. Such marks belong to the weighing and casting
    // of a tactic, so the tests expect 0 once the decision is over.
    static u32 AreaMarks()
    {
        u32 n = 0;
        for (u8 f : g_cellFlags) {
            n += (f & CELL_TACTIC_AREA) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(SpecialTacticAiTest, NothingWithoutAnAllowedTactic)
{
    u32 o = Caster(0);
    AddUnit(3, 12, 10, TINDER);
    AddUnit(3, 13, 10, TINDER);
    EXPECT_FALSE(AiSpecialTactics(o));
    EXPECT_EQ(GetUnitStamina(o), 100u);
}

TEST_F(SpecialTacticAiTest, LightningCountsTheEnemiesInReachInTheRain)
{
    g_battleWeather = WEATHER_RAIN;
    u32 o = Caster(TACTIC_BIT_LIGHTNING | TACTIC_BIT_METEOR | TACTIC_BIT_FIRE_WALL);
    for (Point p : {Point{12, 10}, Point{14, 12}, Point{12, 15}}) {
        AddUnit(3, p.x, p.y, TINDER);
    }
    AddUnit(3, 12, 20, TINDER);  // too far
    SeedToSucceed(90);
    EXPECT_TRUE(AiSpecialTactics(o));
    // The three enemies at 2, 2 and 3 cells count; the fourth, 8 cells away, does not.
    EXPECT_EQ(g_specialTacticCounts[SPECIAL_LIGHTNING], 3u);
    EXPECT_EQ(g_specialTacticCounts[SPECIAL_METEOR], 0u) << "the meteor wants fine weather";
    EXPECT_EQ(GetUnitStamina(o), 20u);
    Check("a computer's lightning");
}

TEST_F(SpecialTacticAiTest, TheSerpentTakesTheDirectionWithMostVictims)
{
    u32 o = Caster(TACTIC_BIT_GREAT_SERPENT);
    u32 a = AddUnit(3, 12, 10, TINDER);  // on the path to the north
    u32 b = AddUnit(3, 14, 8, TINDER);
    AddUnit(3, 14, 12, TINDER);  // on the path to the east, alone
    SeedToSucceed(90);
    EXPECT_TRUE(AiSpecialTactics(o));
    // North catches two and east only one, so the count kept is that of the better direction.
    EXPECT_EQ(g_specialTacticCounts[SPECIAL_GREAT_SERPENT], 2u);
    EXPECT_GT(GetUnitWounded(a), 0u);
    EXPECT_GT(GetUnitWounded(b), 0u);
    EXPECT_EQ(AreaMarks(), 0u);
    Check("a computer's great serpent");
}

TEST_F(SpecialTacticAiTest, ALoneVictimWeakerOrBesideHimIsLeftAlone)
{
    struct Case {
        Point at;
        u32 soldiers;
        bool used;
    } cases[] = {
        {{12, 8}, 5000, true},
        {{12, 8}, 1000, false},  // fewer soldiers than the caster's 3000
        {{12, 11}, 5000, false},  // beside him: a plain attack
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 o = Caster(TACTIC_BIT_FIRE_WALL);
        // TINDER is a constant shared by the tests, so each case changes a copy.
        UnitSpec spec = TINDER;
        spec.soldiers = c.soldiers;
        AddUnit(3, c.at.x, c.at.y, spec);
        // With the roll sure to succeed, a refusal can come only from the rule about lone victims.
        SeedToSucceed(90);
        EXPECT_EQ(AiSpecialTactics(o), c.used) << c.at.x << "," << c.at.y << " " << c.soldiers;
        EXPECT_EQ(AreaMarks(), 0u);
    }
}

TEST_F(SpecialTacticAiTest, TheMeteorOnAClusterOfEnemies)
{
    u32 o = Caster(TACTIC_BIT_METEOR);
    u32 a = AddUnit(3, 12, 6, TINDER);
    u32 b = AddUnit(3, 13, 6, TINDER);
    u32 c = AddUnit(3, 12, 5, TINDER);
    SeedToSucceed(90);
    EXPECT_TRUE(AiSpecialTactics(o));
    // The three stand close enough together for one strike to take them all.
    EXPECT_EQ(g_specialTacticCounts[SPECIAL_METEOR], 3u);
    for (u32 u : {a, b, c}) {
        EXPECT_GT(GetUnitWounded(u), 0u);
    }
    EXPECT_EQ(GetUnitStamina(o), 20u);
    Check("a computer's meteor");
}

TEST_F(SpecialTacticAiTest, NineTimesInTenTheChoiceIsCarriedOut)
{
    u32 o = Caster(TACTIC_BIT_LIGHTNING);
    g_battleWeather = WEATHER_STORM;
    AddUnit(3, 12, 10, TINDER);
    // The reverse of SeedToSucceed: it looks for a seed on which the roll of 90 fails.
    for (i32 seed = 1;; ++seed) {
        SeedRandom(seed);
        if (!RollChance(90)) {
            SeedRandom(seed);
            break;
        }
    }
    EXPECT_FALSE(AiSpecialTactics(o));
    // The count is written while the choice is weighed, before the roll, so it does not prove a
    // casting; the untouched stamina shows there was none.
    EXPECT_EQ(g_specialTacticCounts[SPECIAL_LIGHTNING], 1u) << "evaluated all the same";
    EXPECT_EQ(GetUnitStamina(o), 100u);
}

}  // namespace
