/*
 * Follows a battle from one day to the next: weather and wind, fire, desertion, reinforcements,
 * provisions, healing, damage to the city, and the check that ends the battle and announces the
 * result. The weather rules are plain functions of a state and a draw, so they are tested value by
 * value. The other steps act on the shared battle state and roll dice, so they are run under fixed
 * seeds or checked against a range. Units placed at NO_CELL belong to a side but are not on the
 * map.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/gbk_text.h"
#include "platform/gbk.h"
#include "platform/support.h"
#include "war/battle_days.h"
#include "war/battle_fixture.h"
#include "war/battle_loop.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// Gives these tests a suite name of their own while keeping the battle set-up. The BattleWeather
// tests go without it, because they need no battle.
class BattleDaysTest : public BattleTest {};

TEST(BattleWeather, FollowsTheRegionsTables)
{
    struct Row {
        u32 region;
        u32 weather;
        const char* byDraw;  // the next weather for draws 0..9
    };
    const Row rows[] = {
        {WEATHER_REGION_NORTHWEST, 0, "0000000011"}, {WEATHER_REGION_NORTHWEST, 1, "0000011112"},
        {WEATHER_REGION_NORTHWEST, 2, "0000111112"}, {WEATHER_REGION_NORTHWEST, 3, "0000000011"},
        {WEATHER_REGION_FAR_SOUTH, 0, "0000111122"}, {WEATHER_REGION_FAR_SOUTH, 1, "0011112223"},
        {WEATHER_REGION_FAR_SOUTH, 2, "1122222233"}, {WEATHER_REGION_FAR_SOUTH, 3, "2223333333"},
        {WEATHER_REGION_OTHER, 0, "0000011112"},     {WEATHER_REGION_OTHER, 1, "0001111223"},
        {WEATHER_REGION_OTHER, 2, "0111222233"},     {WEATHER_REGION_OTHER, 3, "1122222333"},
    };
    // The draw is the position in the string: in the northwest, weather 0 stays 0 for draws 0 to 7
    // and turns to 1 for 8 and 9.
    for (const Row& row : rows) {
        for (u32 r = 0; r < 10; ++r) {
            EXPECT_EQ(NextWeather(row.region, row.weather, r), static_cast<u32>(row.byDraw[r] - '0'))
                << "region " << row.region << " weather " << row.weather << " draw " << r;
        }
    }
    // The region goes by city number, and these calls sit on both sides of the borders, where a
    // slip of one would show: 13 and 17 lie just outside the northwest, 46 just past the far
    // south.
    EXPECT_EQ(GetWeatherRegion(13), WEATHER_REGION_OTHER);
    EXPECT_EQ(GetWeatherRegion(14), WEATHER_REGION_NORTHWEST);
    EXPECT_EQ(GetWeatherRegion(16), WEATHER_REGION_NORTHWEST);
    EXPECT_EQ(GetWeatherRegion(17), WEATHER_REGION_OTHER);
    EXPECT_EQ(GetWeatherRegion(44), WEATHER_REGION_FAR_SOUTH);
    EXPECT_EQ(GetWeatherRegion(45), WEATHER_REGION_FAR_SOUTH);
    EXPECT_EQ(GetWeatherRegion(46), WEATHER_REGION_OTHER);
}

TEST(BattleWeather, WindTurnsStepByStepThroughEightDirections)
{
    for (u32 r = 0; r < 9; ++r) {
        EXPECT_EQ(NextWind(0, r), r) << "a calm day takes the draw as it is";
    }
    struct Row {
        u32 wind;
        u32 byDraw[10];
    };
    // Draws 0 to 8 shift the wind by -2, -1, -1, 0, 0, 0, +1, +1 and +2, and draw 9 brings calm.
    // Directions run from 1 to 8 and wrap without touching 0, which means no wind: from 1 two
    // steps back is 7, from 8 one step on is 1.
    const Row rows[] = {
        {1, {7, 8, 8, 1, 1, 1, 2, 2, 3, 0}},
        {4, {2, 3, 3, 4, 4, 4, 5, 5, 6, 0}},
        {8, {6, 7, 7, 8, 8, 8, 1, 1, 2, 0}},
    };
    for (const Row& row : rows) {
        for (u32 r = 0; r < 10; ++r) {
            EXPECT_EQ(NextWind(row.wind, r), row.byDraw[r]) << "wind " << row.wind << " draw " << r;
        }
    }
}

TEST_F(BattleDaysTest, TheFirstDayKeepsTheWeatherDrawnAtSetUpAndLaterDaysFollowTheTables)
{
    for (u32 seed = 1; seed <= 20; ++seed) {
        SeedRandom(static_cast<i32>(seed));
        ResetBattleGlobals();
        u32 weather = g_battleWeather;
        u32 wind = g_battleWind;
        SetDayWeather();
        EXPECT_EQ(g_battleWeather, weather);
        EXPECT_EQ(g_battleWind, wind);
        // Seeding twice with the same number lets the test take the very draws that SetDayWeather
        // will use. Weather has to be drawn before wind, and a calm day draws from 9 values
        // instead of 10, because its draw is the new wind itself.
        SeedRandom(static_cast<i32>(seed * 31));
        u32 r = RandomBelow(10);
        u32 v = RandomBelow(wind == 0 ? 9 : 10);
        SeedRandom(static_cast<i32>(seed * 31));
        SetDayWeather();
        EXPECT_EQ(g_battleWeather, NextWeather(GetWeatherRegion(g_targetCity), weather, r));
        EXPECT_EQ(g_battleWind, NextWind(wind, v));
    }
}

TEST_F(BattleDaysTest, FireSpreadsDownwindOnlyOntoGroundThatCanCatch)
{
    // The fire at the centre; hills catch most readily, water never.
    DrawMap({"", "", "^^^^^", "^^^^^", "^^^^^"});
    for (u32 wind = 1; wind <= 8; ++wind) {
        std::set<u32> expected;
        for (u32 i = 0; i < 3; ++i) {
            u32 x = 2;
            u32 y = 3;
            u32 d = GetFireSpreadDirections(wind)[i];
            // Indexed by direction: 1 to 4 are north, east, south and west, 5 to 8 the diagonals
            // from northeast round to northwest. Entry 0 only fills the place of no direction.
            static const int DX[9] = {0, 0, 1, 0, -1, 1, 1, -1, -1};
            static const int DY[9] = {0, -1, 0, 1, 0, -1, 1, 1, -1};
            expected.insert(CellIndex(x + DX[d], y + DY[d]));
        }
        std::set<u32> seen;
        // Catching fire is a matter of chance, so one run may miss a cell. Over forty seeds the
        // cells that burned are collected, and the set must match exactly: all three downwind
        // cells and no other.
        for (u32 seed = 1; seed <= 40; ++seed) {
            SeedRandom(static_cast<i32>(seed));
            ClearAllCellFlags();
            SetCellFlag(2, 3, CELL_FIRE, true);
            g_battleWeather = 0;
            g_battleWind = wind;
            RunFirePhase();
            EXPECT_FALSE(TestCellFlag(2, 3, CELL_FIRE)) << "yesterday's fire goes out with the wind";
            for (u32 i = 0; i < BATTLE_CELLS; ++i) {
                if (g_cellFlags[i] & CELL_FIRE) {
                    EXPECT_TRUE(expected.count(i)) << "wind " << wind << " cell " << i;
                    seen.insert(i);
                }
            }
        }
        EXPECT_EQ(seen, expected) << "wind " << wind;
    }
    // Without wind a fire stays where it is; water and the grid's edge never catch.
    ClearAllCellFlags();
    SetCellFlag(2, 3, CELL_FIRE, true);
    g_battleWind = 0;
    RunFirePhase();
    EXPECT_TRUE(TestCellFlag(2, 3, CELL_FIRE));
    EXPECT_EQ(GetFireCatchChance(TERRAIN_CELL_WATER), 0u);
    EXPECT_EQ(GetFireCatchChance(TERRAIN_CELL_HILL_A), 80u);
    // Calm has no directions at all, so a caller has to test for null before reading the three
    // entries.
    EXPECT_EQ(GetFireSpreadDirections(0), nullptr);
}

TEST_F(BattleDaysTest, AStormPutsOutEveryFire)
{
    // Five fires make the check stricter than one, since a storm that put each out only by chance
    // would probably leave one burning.
    for (u32 x = 0; x < 5; ++x) {
        SetCellFlag(x, 0, CELL_FIRE, true);
    }
    g_battleWeather = 3;
    RainPutsOutFires();
    for (u32 x = 0; x < 5; ++x) {
        EXPECT_FALSE(TestCellFlag(x, 0, CELL_FIRE));
    }
}

TEST_F(BattleDaysTest, AUnitBurnsHarderOnACellThatBurnedYesterday)
{
    UnitSpec spec;
    spec.soldiers = 3000;
    spec.morale = 50;
    u32 fresh = AddUnit(1, 0, 0, spec);
    u32 old = AddUnit(1, 1, 0, spec);
    // A fresh fire only wounds: 200 of the 3000 move from healthy to wounded and the total stays.
    // On a cell that burned before, 450 to 750 healthy men are lost, which is 15 to 25 percent,
    // some of them for good, and morale drops by 15.
    BurnUnitInFire(fresh, false);
    EXPECT_EQ(GetOfficerSoldiers(fresh), 3000u) << "a fresh fire kills nobody";
    EXPECT_EQ(GetUnitWounded(fresh), 200u);
    EXPECT_EQ(GetOfficerMorale(fresh), 50u);
    BurnUnitInFire(old, true);
    u32 lost = 3000 - GetUnitHealthySoldiers(old);
    EXPECT_GE(lost, 450u);
    EXPECT_LE(lost, 750u);
    EXPECT_LT(GetOfficerSoldiers(old), 3000u);
    EXPECT_EQ(GetOfficerMorale(old), 35u);
    Check("burning");
}

TEST_F(BattleDaysTest, UnitsDesertWhenMoraleFallsBelowTwenty)
{
    struct Case {
        u32 morale;
        u32 least;
        u32 most;
    };
    // Twenty is the first morale at which nobody leaves. Below it the loss grows as morale sinks,
    // from 60 to 150 men in a thousand at 19 up to 250 to 340 at 0. The message must appear
    // exactly when someone has gone.
    for (const Case& c : {Case{20, 0, 0}, Case{19, 60, 150}, Case{0, 250, 340}}) {
        UnitSpec spec;
        spec.morale = c.morale;
        u32 o = AddUnit(1, NO_CELL, 0, spec);
        RunDesertion(o);
        u32 gone = 1000 - GetOfficerSoldiers(o);
        EXPECT_GE(gone, c.least) << "morale " << c.morale;
        EXPECT_LE(gone, c.most) << "morale " << c.morale;
        EXPECT_EQ(presenter.Said(21022), gone > 0);
        presenter.messages.clear();
    }
}

TEST_F(BattleDaysTest, AFamousArrivalLiftsTheWelcomingCampsMorale)
{
    // The digits are deploy zones, and 6 is the one where this camp's arrivals appear. Two of its
    // four cells are taken, which leaves one for each of the two officers still to come.
    DrawMap({"6666", "0000"});
    UnitSpec plain;
    plain.morale = 50;
    u32 ruler = AddRulerUnit(1, 0, 0, plain);
    u32 other = AddUnit(1, 1, 0, plain);
    u32 enemy = AddUnit(3, 0, 1, plain);
    UnitSpec famous = plain;
    famous.fame = 6000;
    famous.soldiers = 14000;
    famous.war = 80;
    u32 arrival = AddUnit(1, NO_CELL, 0, famous);
    SetUnitArrivalDelay(arrival, 1);
    u32 later = AddUnit(1, NO_CELL, 0, famous);
    SetUnitArrivalDelay(later, 3);
    g_battleDay = 5;
    RunReinforcements(CAMP_DEFENDER);
    EXPECT_TRUE(IsUnitOnMap(arrival));
    EXPECT_EQ(GetZone(GetUnitColumn(arrival), GetUnitRow(arrival)), 6u);
    EXPECT_EQ(GetUnitArrivalDelay(later), 2u);
    EXPECT_FALSE(IsUnitOnMap(later));
    // war / 10 + fame / 600 for an officer who is not a ruler.
    for (u32 o : {ruler, other, arrival}) {
        // War 80 gives 8 and fame 6000 gives 10, so morale goes from 50 to 68, for the newcomer
        // himself as well. The enemy stays at 50.
        EXPECT_EQ(GetOfficerMorale(o), 50u + 8 + 10) << o;
    }
    EXPECT_EQ(GetOfficerMorale(enemy), 50u);
    EXPECT_TRUE(presenter.Said(21009));
    EXPECT_TRUE(presenter.Said(35067));
    EXPECT_EQ(presenter.texts.back(), std::string("防御方的士气上升了。"_gbk));
    Check("reinforcements");

    // From the twentieth day nobody welcomes, and the lift is gone.
    SetUnitArrivalDelay(later, 1);
    g_battleDay = 20;
    RunReinforcements(CAMP_DEFENDER);
    EXPECT_TRUE(IsUnitOnMap(later));
    // The second officer has the same fame and war as the first, so only the day can explain why
    // the ruler stays at 68.
    EXPECT_EQ(GetOfficerMorale(ruler), 68u);
}

TEST_F(BattleDaysTest, APersonPlacesHisArrivalsOnAFreeDeployCellOfHisChoice)
{
    // Asked again after a cell that was not offered.
    struct Picker : RecordingPresenter {
        Point PickArrivalCell(u32, u32, std::initializer_list<u32>, const Point* cells, u32 count) override
        {
            offered = count;
            // The first answer is the ruler's own cell, which is not on offer and must be turned
            // down. The second is the last of the three free cells, (3, 0).
            return asked++ == 0 ? Point{0, 0} : cells[count - 1];
        }
        u32 asked = 0;
        u32 offered = 0;
    } picker;
    SetBattlePresenter(&picker);
    DrawMap({"6666"});
    SetForcePlayerControlled(forces[1]);
    AddRulerUnit(1, 0, 0);
    u32 arrival = AddUnit(1, NO_CELL, 0);
    SetUnitArrivalDelay(arrival, 1);
    g_battleDay = 2;
    RunReinforcements(CAMP_DEFENDER);
    EXPECT_EQ(picker.offered, 3u);
    EXPECT_EQ(picker.asked, 2u);
    EXPECT_EQ(GetUnitPosition(arrival), (Point{3, 0}));
    // The picker is a local object, so the fixture's presenter has to be put back before it goes
    // out of scope.
    SetBattlePresenter(&presenter);
}

TEST_F(BattleDaysTest, AnArrivalWithNoFreeDeployCellKeepsWaiting)
{
    DrawMap({"6"});
    AddRulerUnit(1, 0, 0);
    u32 waiting = AddUnit(1, NO_CELL, 0);
    SetUnitArrivalDelay(waiting, 1);
    g_battleDay = 3;
    RunReinforcements(CAMP_DEFENDER);
    // The delay stays at 1 and does not reach 0, so the unit is still counted as on its way and
    // can try again another day.
    EXPECT_EQ(GetUnitArrivalDelay(waiting), 1u);
    EXPECT_FALSE(IsUnitOnMap(waiting));
}

TEST_F(BattleDaysTest, TheEveningEatsProvisionsAndHealsOnCastleAndFortCells)
{
    DrawMap({"##F"});
    UnitSpec spec;
    spec.soldiers = 10000;
    spec.wounded = 2000;
    u32 onCastle = AddRulerUnit(1, 0, 0, spec);
    u32 onFort = AddUnit(1, 2, 0, spec);
    spec.soldiers = 5000;
    u32 attacker = AddRulerUnit(3, 1, 0, spec);
    SetSideProvisions(1, 1000);
    SetSideProvisions(3, 20);
    SetCellFlag(5, 5, CELL_FOOD_STORE, true);
    g_battle.foodStoreCell = Point{5, 5};
    EndBattleDay();
    // The defenders' 20000 soldiers eat 20000 / 200 + 1 = 101, which leaves 899. By the same
    // reckoning 5000 attackers need 26 but have only 20, so their stock must stop at 0.
    EXPECT_EQ(GetSideProvisions(1), 1000u - (20000 / 200 + 1));
    EXPECT_EQ(GetSideProvisions(3), 0u);
    EXPECT_FALSE(TestCellFlag(5, 5, CELL_FOOD_STORE)) << "an empty store is given up";
    EXPECT_EQ(g_battle.foodStoreCell.x, static_cast<i32>(NO_CELL));

    SetCityLoyalty(DEFENDER_CITY, 64);
    for (u32 o : {onCastle, onFort, attacker}) {
        // The evening may already have healed some of them, so the wounded are set again to give
        // the sums a known start.
        SetUnitWounded(o, 2000);
        RecoverUnit(o);
    }
    // loyalty 64: 64 x 64 x 2000 / 16384 + 500 on the castle, 36 x 36 x 2000 / 16384 + 500 on the fort.
    EXPECT_EQ(GetUnitWounded(onCastle), 1000u);
    EXPECT_EQ(GetUnitWounded(onFort), 1342u);
    EXPECT_EQ(GetUnitWounded(attacker), 2000u) << "an attacker heals only on a castle cell he took";
    // The second castle cell is the one under the attacker. Once it counts as taken he heals
    // there, but at the fort's rate: 158 + 500 = 658, which leaves 1342.
    MarkCastleCellTaken(2);
    RecoverUnit(attacker);
    EXPECT_EQ(GetUnitWounded(attacker), 2000u - (36 * 36 * 2000 / 16384 + 500));
    Check("the evening");
}

TEST_F(BattleDaysTest, TheCitySuffersEachOfItsThreeLossesByChance)
{
    SetCityPopulation(DEFENDER_CITY, 900);
    SetCityLoyalty(DEFENDER_CITY, 51);
    SetCityFloodControl(DEFENDER_CITY, 50);
    SetCityAgriculture(DEFENDER_CITY, 500);
    SetCityCommerce(DEFENDER_CITY, 500);
    u32 counts[3] = {};
    for (u32 seed = 1; seed <= 200; ++seed) {
        SeedRandom(static_cast<i32>(seed));
        u32 population = GetCityPopulation(DEFENDER_CITY);
        u32 loyalty = GetCityLoyalty(DEFENDER_CITY);
        u32 flood = GetCityFloodControl(DEFENDER_CITY);
        u32 agriculture = GetCityAgriculture(DEFENDER_CITY);
        u32 commerce = GetCityCommerce(DEFENDER_CITY);
        EndBattleDay();
        u32 lost = population - GetCityPopulation(DEFENDER_CITY);
        // For 900 people and loyalty 51 this is 2 x 30 x 50 / 1000 = 3. Population is not put back
        // between runs, so the loss is worked out anew from the current figure each time.
        u32 expected = 2 * IntSqrt(population) * (101 - loyalty) / 1000;
        EXPECT_TRUE(lost == 0 || lost == expected) << lost;
        u32 loyal = loyalty - GetCityLoyalty(DEFENDER_CITY);
        // Loyalty and flood control share one roll and fall together by 1, and so do agriculture
        // and commerce by 2. A difference within a pair would mean that they were rolled apart.
        EXPECT_EQ(loyal, flood - GetCityFloodControl(DEFENDER_CITY));
        EXPECT_LE(loyal, 1u);
        u32 fields = agriculture - GetCityAgriculture(DEFENDER_CITY);
        EXPECT_EQ(fields, commerce - GetCityCommerce(DEFENDER_CITY));
        EXPECT_TRUE(fields == 0 || fields == 2);
        counts[0] += lost > 0;
        counts[1] += loyal > 0;
        counts[2] += fields > 0;
        // Loyalty feeds the population formula, so it is put back after each run to keep the loss
        // from drifting.
        SetCityLoyalty(DEFENDER_CITY, 51);
        SetCityFloodControl(DEFENDER_CITY, 50);
    }
    for (u32 n : counts) {
        // In 200 evenings each loss must strike more than 30 and fewer than 90 times. Fixed seeds
        // make the counts the same on every run.
        EXPECT_GT(n, 30u);
        EXPECT_LT(n, 90u);
    }
}

TEST_F(BattleDaysTest, ConfusionAndDisorderPassWithMoraleAndTraining)
{
    UnitSpec steady;
    steady.morale = 100;
    steady.training = 100;
    u32 a = AddUnit(1, 0, 0, steady);
    UnitSpec shaken;
    shaken.morale = 10;
    shaken.training = 0;
    u32 b = AddUnit(1, 1, 0, shaken);
    SetUnitConfused(a);
    SetUnitConfused(b);
    SetUnitDisordered(a);
    RecoverUnit(a);
    RecoverUnit(b);
    EXPECT_FALSE(IsUnitConfused(a));
    EXPECT_FALSE(IsUnitDisordered(a)) << "off marsh disorder always passes";
    EXPECT_TRUE(presenter.Said(21023));
    // The shaken unit may recover by luck, so both outcomes are allowed: either it is over its
    // confusion with morale still 10, or it stays confused and pays one point.
    EXPECT_TRUE(IsUnitConfused(b) || GetOfficerMorale(b) == 10);
    if (IsUnitConfused(b)) {
        EXPECT_EQ(GetOfficerMorale(b), 9u);
    }
}

TEST_F(BattleDaysTest, HungerCostsTheWholeCampMorale)
{
    UnitSpec spec;
    spec.morale = 80;
    u32 d = AddRulerUnit(1, 0, 0, spec);
    // Hunger reaches this unit although it has not arrived yet. The loss is rolled between 15 and
    // 30, while the other camp, which still has food, keeps its 80.
    u32 waiting = AddUnit(1, NO_CELL, 0, spec);
    u32 a = AddRulerUnit(3, 1, 0, spec);
    SetSideProvisions(1, 0);
    ApplyHunger();
    for (u32 o : {d, waiting}) {
        EXPECT_GE(GetOfficerMorale(o), 80u - 30);
        EXPECT_LE(GetOfficerMorale(o), 80u - 15);
    }
    EXPECT_EQ(GetOfficerMorale(a), 80u);
}

TEST_F(BattleDaysTest, TheEndCheckDecidesByItsRulesInOrder)
{
    DrawMap({"#"});
    // Both main sides empty: the defenders are looked at second and win.
    EXPECT_TRUE(CheckBattleEnd());
    EXPECT_EQ(GetBattleWinner(), CAMP_DEFENDER);
    EXPECT_EQ(GetBattleResult(), BATTLE_RESULT_ANNIHILATED);

    // Attackers all still to arrive lose; defenders all still to arrive do not.
    StartBattle();
    DrawMap({"#"});
    u32 late = AddUnit(1, NO_CELL, 0);
    SetUnitArrivalDelay(late, 3);
    AddUnit(3, 3, 3);
    EXPECT_FALSE(CheckBattleEnd());
    // Every castle cell taken.
    MarkCastleCellTaken(1);
    EXPECT_TRUE(CheckBattleEnd());
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    EXPECT_EQ(GetBattleResult(), BATTLE_RESULT_CASTLES_TAKEN);

    // A camp that gave up loses before anything else, keeping a result set earlier.
    StartBattle();
    AddUnit(1, 0, 0);
    AddUnit(3, 3, 3);
    SetCampWithdrawn(CAMP_ATTACKER, true);
    // The result is set before the check, which must fill in the winner but leave this reason
    // alone.
    SetBattleResult(BATTLE_RESULT_RETREATED);
    EXPECT_TRUE(CheckBattleEnd());
    EXPECT_EQ(GetBattleWinner(), CAMP_DEFENDER);
    EXPECT_EQ(GetBattleResult(), BATTLE_RESULT_RETREATED);

    // A field without castle cells never ends with every castle taken.
    StartBattle();
    AddUnit(1, 0, 0);
    AddUnit(3, 3, 3);
    // None taken out of none must not count as all taken, or a battle in the open would end at
    // once.
    EXPECT_FALSE(CheckBattleEnd());
}

TEST_F(BattleDaysTest, TheResultSentenceNamesTheLosingRuler)
{
    struct Case {
        u32 winner;
        u32 result;
        const char* text;  // after the loser's ruler's name, or the whole text
        bool whole;
    };
    const Case cases[] = {
        {CAMP_DEFENDER, BATTLE_RESULT_RULER_DEFEATED, "军的君主被打倒了。", false},
        {CAMP_ATTACKER, BATTLE_RESULT_ANNIHILATED, "军全军覆没。", false},
        {CAMP_DEFENDER, BATTLE_RESULT_RETREATED, "军从战场撤退。", false},
        {CAMP_ATTACKER, BATTLE_RESULT_CASTLES_TAKEN, "全部城池都被攻陷。", true},
    };
    for (const Case& c : cases) {
        presenter.texts.clear();
        SetBattleWinner(c.winner);
        SetBattleResult(c.result);
        ShowBattleResult();
        ASSERT_EQ(presenter.texts.size(), 1u);
        // The two camps' numbers differ only in the lowest bit, so flipping it turns the winner
        // into the loser.
        u32 loserForce = GetCampMainForce(c.winner ^ 1);
        std::string expected = c.whole ? "" : GetForceRulerName(loserForce);
        // The expected text is written in UTF-8 here while the presenter receives GBK, so it has
        // to be converted before the bytes can be compared.
        expected += Utf8ToGbk(c.text);
        EXPECT_EQ(presenter.texts[0], expected);
    }
    // Held out for thirty days: the computer's defenders get their own message.
    SetBattleWinner(CAMP_DEFENDER);
    SetBattleResult(BATTLE_RESULT_HELD_OUT);
    presenter.messages.clear();
    ShowBattleResult();
    EXPECT_EQ(presenter.messages, std::vector<u32>{21015});
    // The same result is shown again, now with a person leading the defenders, and comes as a text
    // instead of the message.
    SetForcePlayerControlled(forces[1]);
    presenter.texts.clear();
    ShowBattleResult();
    EXPECT_EQ(presenter.texts.back(), std::string("坚守城池。"_gbk));
}

}  // namespace
