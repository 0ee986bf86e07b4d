/*
 * Tries the support tactics: calming, healing, raising morale, changing the weather, fighting
 * fires, the rapid attack and rousing. Three layers are covered: checks that say whether a unit
 * may use a tactic, apply functions that carry out its rules, and commands that deal with the
 * person's answer. Units, cell flags, weather and random numbers are global, so tests set them
 * before a call and read them back after it. Where a roll decides, a fitting seed or day is often
 * searched for beforehand, which makes the outcome certain. Texts are checked by message number
 * through a recording presenter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "war/battle_fixture.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_support.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

// Also sees the palette flashes and answers the list menu.
class TacticPresenter : public RecordingPresenter {
public:
    // Keeps the levels in the order they came, so a test can compare the whole sequence of
    // flashes.
    void FlashPalette(u32 level) override { palette.push_back(level); }
    // Ignores the title and the items; their number is kept, and listPick is the answer until a
    // test changes it.
    u32 PickListItem(u32, const char* const*, u32 count) override
    {
        listSizes.push_back(count);
        return listPick;
    }
    std::vector<u32> palette;
    std::vector<u32> listSizes;
    u32 listPick = 0;
};

// The seed after which RandomBelow(n) draws `value`.
i32 SeedDrawing(u32 n, u32 value)
{
    // Tries seeds from 1 upwards and ends only if the value can come up, so it must be below n.
    // The search has used up the draw when it returns: the caller must seed again with the result,
    // and the draw in question must be the first one after that.
    for (i32 seed = 1;; ++seed) {
        SeedRandom(seed);
        if (RandomBelow(n) == value) {
            return seed;
        }
    }
}

class SupportTacticTest : public BattleTest {
protected:
    // Runs after the base is set up and the member is built, so battle calls from here on reach
    // this presenter and not the base's.
    SupportTacticTest() { SetBattlePresenter(&tactics); }

    // Adds a unit on side 1 with the given skill and full stamina, so a cost shows as the distance
    // from 100.
    u32 Tactician(u32 skill, u32 x = 5, u32 y = 5, const UnitSpec& spec = {})
    {
        u32 o = AddUnit(1, x, y, spec);
        GiveOfficerSkill(o, skill);
        SetUnitStamina(o, 100);
        return o;
    }

    void Burn(u32 x, u32 y) { SetCellFlag(x, y, CELL_FIRE, true); }

    TacticPresenter tactics;
};

// ---- checks -----------------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    bool (*check)(u32);
    u32 skill;
    u32 stamina;  // the least it needs
};

// A field where every tactic has what it needs: a confused, wounded, shaken ally next to the
// tactician, an enemy next to him and a fire beside him in fine weather.
TEST_F(SupportTacticTest, EachCheckWantsItsSkillAndItsStamina)
{
    // The last column is the exact threshold, tried at the value itself and at one less.
    const CheckCase cases[] = {
        {"calm", CanUseCalm, SKILL_AWAKENING, 0},
        {"immortal art", CanUseImmortalArt, SKILL_IMMORTAL_ARTS, 50},
        {"inspire", CanUseInspire, SKILL_ENCOURAGEMENT, 25},
        {"healing", CanUseHealing, SKILL_HEALING, 35},
        {"pray for rain", CanUsePrayForRain, SKILL_RAIN_PRAYER, 20},
        {"weather change", CanUseWeatherChange, SKILL_WEATHER_CHANGE, 30},
        {"extinguish", CanUseExtinguish, SKILL_FIRE_FIGHTING, 0},
        {"encourage", CanUseEncourage, SKILL_RALLY, 60},
        {"rouse", CanUseRouse, SKILL_VIGOUR, 30},
        {"rapid attack", CanUseRapidAttack, SKILL_SWIFT_ATTACK, 25},
    };
    u32 o = AddUnit(1, 5, 5);
    u32 ally = AddUnit(1, 5, 6, {.wounded = 300, .morale = 40});
    SetUnitConfused(ally);
    AddUnit(3, 6, 5);
    Burn(4, 4);
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stamina is full first, so that the refusal can only come from the missing skill.
        SetUnitStamina(o, 100);
        EXPECT_FALSE(c.check(o)) << "without the skill";
        GiveOfficerSkill(o, c.skill);
        EXPECT_TRUE(c.check(o));
        SetUnitStamina(o, c.stamina);
        EXPECT_TRUE(c.check(o)) << "with just enough stamina";
        // Stamina is unsigned, so 0 - 1 would wrap to a huge value; tactics with no threshold skip
        // this step.
        if (c.stamina > 0) {
            SetUnitStamina(o, c.stamina - 1);
            EXPECT_FALSE(c.check(o)) << "one short";
        }
        // The skill goes again, so one row cannot lend it to the next.
        TakeOfficerSkill(o, c.skill);
    }
}

TEST_F(SupportTacticTest, ChecksThatWantATarget)
{
    u32 o = Tactician(SKILL_AWAKENING);
    // With six skills and full stamina, the place or state of the target is the one reason left
    // for a refusal.
    for (u32 s : {SKILL_ENCOURAGEMENT, SKILL_HEALING, SKILL_FIRE_FIGHTING, SKILL_RALLY, SKILL_VIGOUR}) {
        GiveOfficerSkill(o, s);
    }
    // At 100 his own unit cannot be raised further and drops out as a target for the morale
    // tactics.
    SetOfficerMorale(o, 100);
    u32 far = AddUnit(1, 7, 7, {.wounded = 100, .morale = 30});
    SetUnitConfused(far);
    u32 diagonal = AddUnit(1, 6, 6, {.wounded = 100, .morale = 30});
    SetUnitConfused(diagonal);
    AddUnit(3, 4, 6);  // an enemy on a diagonal
    Burn(3, 5);  // two cells away
    EXPECT_FALSE(CanUseCalm(o)) << "only the four cells beside him";
    EXPECT_FALSE(CanUseInspire(o));
    EXPECT_FALSE(CanUseHealing(o));
    EXPECT_FALSE(CanUseExtinguish(o)) << "only the 3 x 3 cells around him";
    EXPECT_FALSE(CanUseRouse(o));
    EXPECT_TRUE(CanUseEncourage(o)) << "the whole field";
    SetOfficerMorale(far, 100);
    SetOfficerMorale(diagonal, 100);
    EXPECT_FALSE(CanUseEncourage(o)) << "everyone in high spirits";

    // Nobody moves closer: from here his own unit supplies the target, and a morale of 99 is
    // already low enough to be raised.
    SetUnitWounded(o, 50);
    SetOfficerMorale(o, 99);
    EXPECT_TRUE(CanUseHealing(o)) << "his own unit counts";
    EXPECT_TRUE(CanUseInspire(o));
    Burn(4, 6);
    EXPECT_TRUE(CanUseExtinguish(o)) << "a diagonal neighbour burns";
}

TEST_F(SupportTacticTest, ChecksThatDependOnTheWeatherOrAPastUse)
{
    u32 o = Tactician(SKILL_RAIN_PRAYER);
    GiveOfficerSkill(o, SKILL_WEATHER_CHANGE);
    GiveOfficerSkill(o, SKILL_SWIFT_ATTACK);
    // Indexed by weather: the prayer is open in the first two kinds and closed in the last two.
    const bool prayer[WEATHER_KINDS] = {true, true, false, false};
    for (u32 w = 0; w < WEATHER_KINDS; ++w) {
        g_battleWeather = w;
        EXPECT_EQ(CanUsePrayForRain(o), prayer[w]) << GetWeatherName(w);
        EXPECT_TRUE(CanUseWeatherChange(o)) << "any weather can be changed";
    }
    // The attack costs 25 of 100 stamina, so the refusal that follows comes from the use itself
    // and not from exhaustion.
    ApplyRapidAttack(o);
    EXPECT_FALSE(CanUseRapidAttack(o)) << "not again before the unit has moved";
}

TEST_F(SupportTacticTest, TheFireCheckStaysOnTheFieldAtItsEdge)
{
    u32 o = Tactician(SKILL_FIRE_FIGHTING, 0, 0);
    EXPECT_EQ(CountBurningCellsAround(o), 0u);
    Burn(1, 1);
    // By flat index (-1, 1) is BATTLE_COLUMNS - 1, the same as this cell, so a neighbour test
    // without a column limit would count it.
    Burn(BATTLE_COLUMNS - 1, 0);  // would be the left neighbour if the column wrapped
    EXPECT_EQ(CountBurningCellsAround(o), 1u);
    ApplyExtinguish(o);
    EXPECT_FALSE(TestCellFlag(1, 1, CELL_FIRE));
    EXPECT_TRUE(TestCellFlag(BATTLE_COLUMNS - 1, 0, CELL_FIRE));
}

// ---- rules ------------------------------------------------------------------------------------

TEST_F(SupportTacticTest, HealingTakesAFifthAndFiveHundredOfTheWounded)
{
    // The healed are a fifth of the wounded plus 500, at most all of them: 5000 gives 1000 + 500
    // and leaves 3500, while 400 gives 580 and leaves none.
    struct Case {
        u32 wounded;
        u32 left;
    } cases[] = {{400, 0}, {500, 0}, {5000, 3500}, {10000, 7500}};
    for (const Case& c : cases) {
        StartBattle();
        u32 o = Tactician(SKILL_HEALING, 5, 5, {.soldiers = 12000, .wounded = c.wounded});
        u32 ally = AddUnit(1, 5, 4, {.soldiers = 12000, .wounded = c.wounded});
        AddUnit(1, 9, 9, {.wounded = 1000});  // too far
        u32 targets[UNIT_LIST_SIZE];
        ASSERT_EQ(ListHealingTargets(o, targets), 2u);
        u32 experience = GetOfficerExperience(o);
        EXPECT_TRUE(ApplyHealing(o, targets));
        EXPECT_EQ(GetUnitWounded(o), c.left) << c.wounded;
        EXPECT_EQ(GetUnitWounded(ally), c.left) << c.wounded;
        // The total stays at 12000 because it includes the wounded; healing shifts men from
        // wounded to fit.
        EXPECT_EQ(GetOfficerSoldiers(ally), 12000u) << "the healed return to the ranks";
        EXPECT_EQ(GetUnitStamina(o), 65u);
        EXPECT_EQ(GetOfficerExperience(o), experience + 150);
        Check("healing");
    }
}

TEST_F(SupportTacticTest, CalmingEndsConfusionWithoutARoll)
{
    // With intelligence 1 a roll based on it would hardly succeed twice, so two recoveries point
    // to there being none.
    u32 o = Tactician(SKILL_AWAKENING, 5, 5, {.intelligence = 1});
    u32 a = AddUnit(1, 5, 4);
    u32 b = AddUnit(1, 4, 5);
    u32 steady = AddUnit(1, 6, 5);
    SetUnitConfused(a);
    SetUnitConfused(b);
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListCalmTargets(o, targets), 2u);
    u32 experience = GetOfficerExperience(o);
    ApplyCalm(o, targets);
    for (u32 u : {a, b}) {
        EXPECT_FALSE(IsUnitConfused(u));
        EXPECT_EQ(GetUnitMovePoints(u), GetUnitFullMovePoints(u));
        // Keeps the comparison above from passing on a trivially small full value.
        EXPECT_GT(GetUnitMovePoints(u), 1u);
    }
    // The unit that was not confused is left alone: it gets no move points from the calming.
    EXPECT_EQ(GetUnitMovePoints(steady), 0u);
    EXPECT_EQ(GetOfficerExperience(o), experience + 200);
    EXPECT_EQ(GetUnitStamina(o), 100u) << "calming costs nothing";
    EXPECT_TRUE(tactics.Said(21136));
}

TEST_F(SupportTacticTest, InspiringRaisesMoraleToAtMostAHundred)
{
    u32 o = Tactician(SKILL_ENCOURAGEMENT, 5, 5, {.morale = 90});
    u32 a = AddUnit(1, 5, 4, {.morale = 30});
    u32 full = AddUnit(1, 5, 6, {.morale = 100});
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListInspireTargets(o, targets), 2u) << "the full-spirited unit is not among them";
    u32 experience = GetOfficerExperience(o);
    ApplyInspire(o, targets);
    EXPECT_EQ(GetOfficerMorale(o), 100u);
    // Morale of 30 rises by 15; the same gain on 90 would give 105, so the officer is the one who
    // meets the limit.
    EXPECT_EQ(GetOfficerMorale(a), 45u);
    EXPECT_EQ(GetOfficerMorale(full), 100u);
    EXPECT_EQ(GetUnitStamina(o), 75u);
    EXPECT_EQ(GetOfficerExperience(o), experience + 75 * 2 + 75);
}

TEST_F(SupportTacticTest, InspiringMayBringAConfusedUnitRound)
{
    u32 o = Tactician(SKILL_ENCOURAGEMENT, 5, 5, {.intelligence = 99});
    u32 a = AddUnit(1, 5, 4);
    SetUnitConfused(a);
    bool recovered = false;
    bool stayed = false;
    // Runs until one recovery and one failure have been seen, and gives up before seed 200.
    for (i32 seed = 1; seed < 200 && !(recovered && stayed); ++seed) {
        SeedRandom(seed);
        // The chance is a third of the intelligence, 99 / 3 = 33. Rolling it here and then setting
        // the same seed again foretells what InspireUnit will draw, as long as that roll is its
        // first.
        bool expected = RollChance(99 / 3);
        SeedRandom(seed);
        SetUnitConfused(a);
        InspireUnit(o, a, 1);
        EXPECT_EQ(!IsUnitConfused(a), expected) << seed;
        (expected ? recovered : stayed) = true;
    }
    // Without both outcomes the comparison in the loop would prove little.
    EXPECT_TRUE(recovered && stayed);
}

TEST_F(SupportTacticTest, EncouragingFailsWhenEveryoneIsInHighSpirits)
{
    u32 o = Tactician(SKILL_RALLY, 5, 5, {.morale = 100});
    // Far across the field yet listed: encouraging has no such limit as the four cells beside him,
    // and the officer at 100 is left out himself.
    u32 a = AddUnit(1, 15, 15, {.morale = 90});
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListEncourageTargets(o, targets), 1u);
    u32 experience = GetOfficerExperience(o);
    ApplyEncourage(o, targets);
    EXPECT_EQ(GetOfficerMorale(a), 100u);
    EXPECT_TRUE(tactics.Said(35040));
    EXPECT_EQ(GetUnitStamina(o), 40u);
    EXPECT_EQ(GetOfficerExperience(o), experience + 200);

    tactics.messages.clear();
    // The same list is passed again though its unit now stands at 100, so nobody can gain and the
    // failure text is due. The call runs on 40 stamina: the threshold of 60 is kept by the check,
    // not here.
    ApplyEncourage(o, targets);
    EXPECT_TRUE(tactics.Said(BATTLE_OWN_TEXT)) << "失败了。";
    EXPECT_EQ(GetOfficerExperience(o), experience + 400) << "the experience comes all the same";
}

// The chance of a second action is the battle's roll on the day, so a day is found on which it
// comes and one on which it does not.
TEST_F(SupportTacticTest, TheImmortalArtCanGiveAUnitASecondAction)
{
    u32 o = Tactician(SKILL_IMMORTAL_ARTS, 5, 5, {.intelligence = 90});
    u32 acted = AddUnit(1, 12, 12);
    u32 days[2] = {NO_CELL, NO_CELL};  // a day without, a day with
    for (u32 day = 0; day < 200 && (days[0] == NO_CELL || days[1] == NO_CELL); ++day) {
        g_battleDay = day;
        // Slot 1 gets a day on which the roll at 90 / 10 + 1 = 10 succeeds, slot 0 a day on which
        // it fails. The same day and units give the same answer, so asking here foretells what the
        // tactic will get.
        days[RollBattleChance(90 / 10 + 1, o, acted) ? 1 : 0] = day;
    }
    // NO_CELL marks a day not found; without both days the loop below would have nothing to show.
    ASSERT_NE(days[0], NO_CELL);
    ASSERT_NE(days[1], NO_CELL);
    for (u32 second = 0; second < 2; ++second) {
        g_battleDay = days[second];
        SetUnitStamina(o, 100);
        // The unit begins done and without move points, so both must change for a second action
        // and neither may change without it.
        SetUnitDone(acted);
        SetUnitMovePoints(acted, 0);
        u32 experience = GetOfficerExperience(o);
        u32 targets[UNIT_LIST_SIZE];
        ASSERT_EQ(ListCampUnits(o, targets), 2u) << "the whole camp, the caster too";
        ApplyImmortalArt(o, targets);
        EXPECT_EQ(IsUnitDone(acted), second == 0);
        EXPECT_EQ(GetUnitMovePoints(acted), second ? GetUnitFullMovePoints(acted) : 0);
        EXPECT_EQ(GetOfficerExperience(o), experience + 100 * second);
        EXPECT_EQ(GetUnitStamina(o), 50u);
    }
}

TEST_F(SupportTacticTest, TheImmortalArtHealsAndHelpsTheCasterToo)
{
    // Alone in his camp, the caster is the one target, so the gains below come from his own unit.
    u32 o = Tactician(SKILL_IMMORTAL_ARTS, 5, 5, {.wounded = 400, .morale = 99});
    u32 targets[UNIT_LIST_SIZE];
    ASSERT_EQ(ListCampUnits(o, targets), 1u);
    u32 experience = GetOfficerExperience(o);
    ApplyImmortalArt(o, targets);
    EXPECT_EQ(GetUnitWounded(o), 0u);
    EXPECT_EQ(GetOfficerMorale(o), 100u);
    EXPECT_EQ(GetOfficerExperience(o), experience + 100);
}

TEST_F(SupportTacticTest, PrayingForRainByTheDraw)
{
    // Draws 0 to 3 fail, 4 to 7 bring rain, and 8 or 9 a storm; the rows sit on the edges of these
    // bands. A failure still costs 20 stamina and earns 25 experience instead of 150.
    struct Case {
        u32 draw;
        u32 weather;
        u32 line;
        u32 experience;
    } cases[] = {
        {0, WEATHER_CLEAR, 21144, 25}, {3, WEATHER_CLEAR, 21144, 25},  {4, WEATHER_RAIN, 21143, 150},
        {7, WEATHER_RAIN, 21143, 150}, {8, WEATHER_STORM, 21142, 150}, {9, WEATHER_STORM, 21142, 150},
    };
    u32 o = Tactician(SKILL_RAIN_PRAYER);
    for (const Case& c : cases) {
        g_battleWeather = WEATHER_CLEAR;
        SetUnitStamina(o, 100);
        tactics.messages.clear();
        u32 experience = GetOfficerExperience(o);
        // Lit again for each row, because a storm in an earlier row has put it out.
        SetCellFlag(0, 0, CELL_FIRE, true);
        // SeedDrawing has consumed the draw, so the seed is set afresh for ApplyPrayForRain to
        // meet it.
        SeedRandom(SeedDrawing(10, c.draw));
        EXPECT_TRUE(ApplyPrayForRain(o));
        EXPECT_EQ(g_battleWeather, c.weather) << c.draw;
        EXPECT_TRUE(tactics.Said(c.line)) << c.draw;
        EXPECT_EQ(GetOfficerExperience(o), experience + c.experience) << c.draw;
        EXPECT_EQ(GetUnitStamina(o), 80u);
        if (c.weather == WEATHER_STORM) {
            EXPECT_FALSE(TestCellFlag(0, 0, CELL_FIRE)) << "a storm brought puts out every fire";
        } else if (c.weather == WEATHER_CLEAR) {
            EXPECT_TRUE(TestCellFlag(0, 0, CELL_FIRE)) << c.draw;
        }
    }
}

TEST_F(SupportTacticTest, AStormPrayedForPutsOutEveryFire)
{
    u32 o = Tactician(SKILL_RAIN_PRAYER);
    // A full row from edge to edge, 15 rows from the officer, shows that the storm is not bound to
    // his surroundings as fire fighting is.
    for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
        Burn(x, 20);
    }
    SeedRandom(SeedDrawing(10, 9));
    ApplyPrayForRain(o);
    ASSERT_EQ(g_battleWeather, WEATHER_STORM);
    for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
        EXPECT_FALSE(TestCellFlag(x, 20, CELL_FIRE)) << x;
    }
}

TEST_F(SupportTacticTest, TheWeatherChangeSetsAnyWeatherNineTimesInTen)
{
    u32 o = Tactician(SKILL_WEATHER_CHANGE);
    for (u32 from = 0; from < WEATHER_KINDS; ++from) {
        // Includes a change to the weather already there, which is paid and rewarded like the
        // others.
        for (u32 to = 0; to < WEATHER_KINDS; ++to) {
            for (bool success : {true, false}) {
                g_battleWeather = from;
                SetUnitStamina(o, 100);
                u32 experience = GetOfficerExperience(o);
                // 89 is the last draw that succeeds and 90 the first that fails. Both cost 30
                // stamina; success earns 200 experience and failure 50.
                SeedRandom(SeedDrawing(100, success ? 89 : 90));
                ApplyWeatherChange(o, to);
                EXPECT_EQ(g_battleWeather, success ? to : from) << from << " to " << to;
                EXPECT_EQ(GetOfficerExperience(o), experience + (success ? 200 : 50));
                EXPECT_EQ(GetUnitStamina(o), 70u);
            }
        }
    }
}

TEST_F(SupportTacticTest, TheSkyFlashesFiveTimesBrighter)
{
    FlashLightning();
    // The flash numbered k has level 3 * k, and the normal palette comes back after each one, the
    // last included.
    const std::vector<u32> expected = {3,  BATTLE_PALETTE_NORMAL, 6,  BATTLE_PALETTE_NORMAL, 9, BATTLE_PALETTE_NORMAL,
                                       12, BATTLE_PALETTE_NORMAL, 15, BATTLE_PALETTE_NORMAL};
    EXPECT_EQ(tactics.palette, expected);
    tactics.palette.clear();
    g_battleUnseen = 1;
    FlashLightning();
    EXPECT_TRUE(tactics.palette.empty()) << "nobody watches";
}

TEST_F(SupportTacticTest, TheRapidAttackAddsItsMovePoints)
{
    u32 o = Tactician(SKILL_SWIFT_ATTACK);
    // Taken before the attack, so the 10 is measured against the figure of the unit as it was.
    u32 plain = GetUnitFullMovePoints(o);
    u32 experience = GetOfficerExperience(o);
    ApplyRapidAttack(o);
    EXPECT_TRUE(IsUnitEnhanced(o));
    EXPECT_EQ(GetUnitMovePoints(o), plain + 10);
    EXPECT_EQ(GetUnitStamina(o), 75u);
    EXPECT_EQ(GetOfficerExperience(o), experience + 50);
}

// ---- rousing ------------------------------------------------------------------------------------

TEST_F(SupportTacticTest, RousingStrikesEveryNeighbouringEnemy)
{
    // He starts facing the ally in the west while his enemies stand north and east, so ending west
    // again means the facing was put back after the blows.
    u32 o = Tactician(SKILL_VIGOUR, 5, 5, {.war = 100, .soldiers = 10000, .morale = 50, .facing = FACING_WEST});
    u32 a = AddUnit(3, 5, 4, {.soldiers = 3000});
    u32 b = AddUnit(3, 6, 5, {.soldiers = 3000});
    AddUnit(1, 4, 5);  // an ally beside him is not struck
    u32 experience = GetOfficerExperience(o);
    EXPECT_TRUE(ApplyRouse(o));
    EXPECT_LT(GetUnitHealthySoldiers(a), 3000u);
    EXPECT_LT(GetUnitHealthySoldiers(b), 3000u);
    EXPECT_LT(GetUnitHealthySoldiers(o), 10000u) << "the enemies strike back";
    EXPECT_EQ(GetOfficerFacing(o), FACING_WEST) << "he turns back";
    EXPECT_EQ(GetOfficerMorale(o), 55u);
    EXPECT_EQ(GetOfficerExperience(o), experience + 200) << "100 for each enemy struck";
    EXPECT_EQ(GetUnitStamina(o), 70u);
    Check("rousing");
}

TEST_F(SupportTacticTest, RousingTakesTheEnemiesItBeat)
{
    u32 o = Tactician(SKILL_VIGOUR, 5, 5, {.war = 100, .soldiers = 10000});
    u32 weak = AddUnit(3, 5, 4, {.soldiers = 10});
    u32 other = AddUnit(3, 6, 5, {.soldiers = 3000});
    ApplyRouse(o);
    EXPECT_FALSE(IsUnitOnMap(weak));
    // A beaten enemy officer is captured: he heads the captive list of side 1, the side of the
    // officer who struck.
    EXPECT_EQ(GetSideCaptiveListHead(1), weak);
    EXPECT_TRUE(IsUnitOnMap(other));
    Check("rousing");
}

// The officer falls to the second enemy's strike: the third does not strike, and the enemy his
// own blow emptied is still his.
TEST_F(SupportTacticTest, ARousingThatFailsStillTakesTheEnemiesItBeat)
{
    // The outcome hangs on the order north, east, south: his 200 men get past the single soldier
    // in the north, then fall to the 30000 in the east.
    u32 o = Tactician(SKILL_VIGOUR, 5, 5, {.war = 100, .soldiers = 200});
    u32 beaten = AddUnit(3, 5, 4, {.soldiers = 1});
    u32 victor = AddUnit(3, 6, 5, {.war = 100, .soldiers = 30000, .training = 100, .morale = 100});
    u32 third = AddUnit(3, 5, 6, {.soldiers = 30000});
    // The result is true although the officer is lost: it tells that the tactic was carried out,
    // not that he survived.
    EXPECT_TRUE(ApplyRouse(o));
    EXPECT_FALSE(IsUnitOnMap(o));
    EXPECT_FALSE(IsUnitOnMap(beaten)) << "defeated, credited to the officer";
    EXPECT_EQ(GetSideCaptiveListHead(1), beaten);
    EXPECT_EQ(GetSideCaptiveListHead(3), o);
    EXPECT_TRUE(IsUnitOnMap(victor));
    EXPECT_TRUE(IsUnitOnMap(third));
    Check("a failed rousing");
}

TEST_F(SupportTacticTest, RousingWithoutAnEnemyBesideHimDoesNothing)
{
    u32 o = Tactician(SKILL_VIGOUR);
    // A diagonal neighbour is no target. The command then ends before it takes stamina or shows a
    // text, unlike those that report a missing target.
    AddUnit(3, 6, 6);
    EXPECT_FALSE(CommandRouse(o));
    EXPECT_EQ(GetUnitStamina(o), 100u);
    EXPECT_TRUE(tactics.messages.empty()) << "silently";
}

// ---- the person's commands --------------------------------------------------------------------

struct CommandCase {
    const char* name;
    bool (*command)(u32);
    u32 skill;
    // Number of the message that asks for confirmation.
    u32 question;
};

TEST_F(SupportTacticTest, ACommandDeclinedChangesNothing)
{
    const CommandCase cases[] = {
        {"calm", CommandCalm, SKILL_AWAKENING, 21074},
        {"immortal art", CommandImmortalArt, SKILL_IMMORTAL_ARTS, 21084},
        {"inspire", CommandInspire, SKILL_ENCOURAGEMENT, 21077},
        {"healing", CommandHealing, SKILL_HEALING, 21075},
        {"pray for rain", CommandPrayForRain, SKILL_RAIN_PRAYER, 21078},
        {"extinguish", CommandExtinguish, SKILL_FIRE_FIGHTING, 21079},
        {"encourage", CommandEncourage, SKILL_RALLY, 21067},
        {"rapid attack", CommandRapidAttack, SKILL_SWIFT_ATTACK, 21050},
    };
    // Wounded and at half morale, with a confused ally and a fire next to him, the officer gives
    // the rows that need a target something to work on.
    u32 o = AddUnit(1, 5, 5, {.wounded = 100, .morale = 50});
    u32 ally = AddUnit(1, 5, 6);
    SetUnitConfused(ally);
    Burn(6, 6);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        GiveOfficerSkill(o, c.skill);
        SetUnitStamina(o, 100);
        tactics.messages.clear();
        tactics.answers = {false};
        u32 experience = GetOfficerExperience(o);
        EXPECT_FALSE(c.command(o));
        // The braces make a list of one element, so the question must be the only text shown.
        EXPECT_EQ(tactics.messages, std::vector<u32>{c.question});
        EXPECT_EQ(GetUnitStamina(o), 100u);
        EXPECT_EQ(GetOfficerExperience(o), experience);
        EXPECT_TRUE(IsUnitConfused(ally));
        EXPECT_TRUE(TestCellFlag(6, 6, CELL_FIRE));

        // The same setup now goes through, which shows that the refusal above came from the answer
        // and not from a missing condition.
        tactics.answers = {true};
        EXPECT_TRUE(c.command(o)) << "confirmed";
        EXPECT_GT(GetOfficerExperience(o), experience);
        // Undoes what a confirmed tactic may have changed, so the next row again finds a confused
        // ally, wounds, low morale, clear weather and a fire. The enhanced state goes too, since
        // it would bar a rapid attack.
        SetUnitConfused(ally);
        SetUnitWounded(o, 100);
        SetOfficerMorale(o, 50);
        ClearUnitEnhanced(o);
        g_battleWeather = WEATHER_CLEAR;
        Burn(6, 6);
    }
}

TEST_F(SupportTacticTest, ACommandWithoutATargetSaysSo)
{
    const CommandCase cases[] = {
        {"calm", CommandCalm, SKILL_AWAKENING, 21074},
        {"inspire", CommandInspire, SKILL_ENCOURAGEMENT, 21077},
        {"healing", CommandHealing, SKILL_HEALING, 21075},
        {"encourage", CommandEncourage, SKILL_RALLY, 21067},
    };
    // Unhurt, in full spirits and without an ally, he leaves the four tactics with no target at
    // all.
    u32 o = AddUnit(1, 5, 5, {.morale = 100});
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        GiveOfficerSkill(o, c.skill);
        SetUnitStamina(o, 100);
        tactics.messages.clear();
        EXPECT_FALSE(c.command(o));
        EXPECT_EQ(tactics.messages, std::vector<u32>{BATTLE_OWN_TEXT}) << "不能执行。, and no question";
        EXPECT_EQ(GetUnitStamina(o), 100u);
    }
}

TEST_F(SupportTacticTest, TheWeatherIsChosenFromTheFourNames)
{
    u32 o = Tactician(SKILL_WEATHER_CHANGE);
    // Stands for leaving the menu without a choice: the command returns false and no stamina is
    // paid.
    tactics.listPick = NO_CHOICE;
    EXPECT_FALSE(CommandWeatherChange(o));
    EXPECT_EQ(tactics.listSizes, std::vector<u32>{WEATHER_KINDS});
    EXPECT_EQ(GetUnitStamina(o), 100u);
    tactics.listPick = WEATHER_STORM;
    // A draw of 0 is below the limit of 90, so the change is sure to succeed.
    SeedRandom(SeedDrawing(100, 0));
    EXPECT_TRUE(CommandWeatherChange(o));
    EXPECT_EQ(g_battleWeather, WEATHER_STORM);
}

TEST_F(SupportTacticTest, UnseenTheRulesHoldAndNothingIsShown)
{
    // A fifth of 1000 plus 500 makes 700 healed, which leaves the 300 expected below.
    u32 o = Tactician(SKILL_HEALING, 5, 5, {.wounded = 1000});
    g_battleUnseen = 1;
    tactics.answers = {true};
    EXPECT_TRUE(CommandHealing(o)) << "the question is still asked";
    EXPECT_EQ(GetUnitWounded(o), 300u);
    EXPECT_EQ(tactics.messages, std::vector<u32>{21075});
    EXPECT_TRUE(tactics.effects.empty());
}

}  // namespace
