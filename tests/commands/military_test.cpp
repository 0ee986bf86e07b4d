/*
 * Checks the rules behind conscription, paid recruitment, training and the emergency levy by
 * calling them directly, without dialogs. A small world with one city, a ruler and one officer is
 * built for each case, and the costs, gains and marks are read back after a command. Where a rule
 * draws a random part the tests check its range, elsewhere the exact integer result. Commands mark
 * the city and tire the officer, so a second try needs a new world or a cleared mark.
 */
#include <gtest/gtest.h>

#include "strategy/commands/military.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 CITY = 5;

// The accessors take only a force, city or officer number, so the world itself is global and this
// struct keeps the numbers the tests need. Charisma is 0 so that it adds nothing to paid
// recruitment, and war 80 sets the ranges for training and morale.
struct RecruitWorld {
    WorldFixture world;
    u32 force = NO_FORCE;
    u32 officer = NO_OFFICER;
    RecruitWorld()
    {
        force = world.AddForce(CITY, OfficerSpec{});
        OfficerSpec spec;
        spec.war = 80;
        spec.charisma = 0;
        officer = world.AddOfficer(force, CITY, spec);
        SetForceGold(force, 5000);
        SetForceFood(force, 20000);
        SetForceStoredFame(force, 500);
        SetForceCommandPoints(force, 3);
        SetCityPopulation(CITY, 10000);
        SetCityLoyalty(CITY, 60);
        SetOfficerStamina(officer, 100);
    }
};

TEST(Conscription, ThousandSoldiersCostTheirPriceAndTheCommandPoint)
{
    RecruitWorld w;
    const u32 fame = GetForceStoredFame(w.force);
    DoConscription(w.force, CITY, w.officer, 1000);
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 1000u);
    // Gold fits n / 10 + 1 and food n / 5 + 2, so 1000 soldiers cost 101 and 202.
    EXPECT_EQ(GetForceGold(w.force), 5000u - 101);
    EXPECT_EQ(GetForceFood(w.force), 20000u - 202);
    // One of the city's people goes for every 100 soldiers.
    EXPECT_EQ(GetCityPopulation(CITY), 10000u - 10);
    EXPECT_EQ(GetCityLoyalty(CITY), 60u - 3);
    // The loss is drawn from 50 to 79. The subtraction is unsigned, so a fame that rose would wrap
    // to a huge number and fail the upper bound.
    EXPECT_GE(fame - GetForceStoredFame(w.force), 50u);
    EXPECT_LE(fame - GetForceStoredFame(w.force), 79u);
    // War 80: training 20..30, morale 16..21.
    EXPECT_GE(GetCityReserveTraining(CITY), 20u);
    EXPECT_LE(GetCityReserveTraining(CITY), 30u);
    EXPECT_GE(GetCityReserveMorale(CITY), 16u);
    EXPECT_LE(GetCityReserveMorale(CITY), 21u);
    EXPECT_TRUE(HasCityRaisedSoldiers(CITY));
    EXPECT_EQ(GetForceCommandPoints(w.force), 2u);
    EXPECT_TRUE(HasOfficerActed(w.officer));
    EXPECT_EQ(GetOfficerStamina(w.officer), 70u);
    EXPECT_EQ(GetOfficerExperience(w.officer), 200u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Conscription, TheMaximumIsWhatTheStoresCanPay)
{
    struct Case {
        u32 gold, food, expectedMax;  // 0xFFFF: limited by the city, only checked to be payable
    };
    // Food works the same way: 99 soldiers cost 99 / 5 + 2 = 21, and 100 would cost 22. One food
    // pays for nobody, because even the smallest levy costs 2.
    const Case cases[] = {
        {10, 100000, 99},  // 99 soldiers cost 10 gold; 100 would cost 11
        {1, 100000, 9},   {0, 100000, 0},   {100000, 2, 4},  // 4 soldiers cost 2 food
        {100000, 1, 0},   {100000, 21, 99}, {100000, 100000, 0xFFFF},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the population and the raised mark the same, so only the
        // stores differ.
        RecruitWorld w;
        SetForceGold(w.force, c.gold);
        SetForceFood(w.force, c.food);
        u32 maximum = 0, room = 0;
        GetRecruitLimits(CITY, false, &maximum, &room);
        if (c.expectedMax != 0xFFFF) {
            EXPECT_EQ(maximum, c.expectedMax) << c.gold << " gold, " << c.food << " food";
        } else {
            // sqrt(10000) x 170 + a draw below 1000.
            EXPECT_GE(maximum, 17000u);
            EXPECT_LT(maximum, 18000u);
        }
        // With a maximum of 0 there is no levy whose price could be compared with the stores.
        if (maximum > 0) {
            EXPECT_LE(GetConscriptionGoldCost(maximum), c.gold);
            EXPECT_LE(GetConscriptionFoodCost(maximum), c.food);
        }
    }
}

TEST(Conscription, LimitsCountTheOfficersWithRoomAndRefuseACityThatCannotRaise)
{
    RecruitWorld w;
    const u32 full = w.world.AddOfficer(w.force, CITY);
    // An officer at his own maximum has no room, so he adds neither to the count nor to the sum.
    SetOfficerSoldiers(full, GetOfficerMaxSoldiers(full));
    SetOfficerSoldiers(w.officer, 2000);
    u32 maximum = 0, room = 0;
    // The ruler (20000) and the officer with 2000 of 12000 have room.
    EXPECT_EQ(GetRecruitLimits(CITY, false, &maximum, &room), 2u);
    EXPECT_EQ(room, 20000u + 10000u);
    EXPECT_GT(maximum, 0u);
    // The room may be left out by passing null.
    GetRecruitLimits(CITY, true, &maximum, nullptr);
    EXPECT_EQ(maximum, 2000u);  // paid recruitment offers at most 2000 gold

    // Each refusal that follows is checked on its own, so the mark is cleared again before the
    // population is lowered.
    SetCityRaisedSoldiers(CITY);
    GetRecruitLimits(CITY, false, &maximum, nullptr);
    EXPECT_EQ(maximum, 0u);
    ClearCityRaisedSoldiers(CITY);
    SetCityPopulation(CITY, 499);
    GetRecruitLimits(CITY, false, &maximum, nullptr);
    EXPECT_EQ(maximum, 0u);
    // The population is raised from 499 before the reserve is filled, so that the full reserve is
    // what this case is about.
    SetCityPopulation(CITY, 500);
    SetCityReserveSoldiers(CITY, CITY_RESERVE_CAP);
    GetRecruitLimits(CITY, true, &maximum, nullptr);
    EXPECT_EQ(maximum, 0u);
}

TEST(PaidRecruitment, RecruitsFollowPeopleFameAndGold)
{
    // Charisma and fame 0 leave no date-seeded bonus, so the results are exact.
    struct Case {
        u32 population, fame, gold, recruits;
    };
    // Shares are whole numbers: 2000 / 55 = 36, so the first case gives 120 x 36 = 4320 and the
    // second 88 x 36 = 3168. In the last case 54 gold does not reach the price of one share.
    const Case cases[] = {
        {6600, 0, 2000, 120 * (2000 / 55)},  // more than 82 x 66 people: 120 a share
        {3300, 0, 2000, 88 * (2000 / 55)},  // 3300 / 66 + 38
        {6600, 1000, 2000, 0},  // fame lowers the price of a share (0: from the effective fame)
        {6600, 0, 54, 0},
    };
    for (const Case& c : cases) {
        RecruitWorld w;
        SetCityPopulation(CITY, c.population);
        SetForceStoredFame(w.force, c.fame);
        // A 0 in the table means the result is worked out here. The price falls by one gold for
        // every 32 points of effective fame, which is read from the world because it is not the
        // stored value. The 54 gold case also passes through here and gives 120 x 0 = 0.
        const u32 expected = c.recruits != 0 ? c.recruits : 120 * (c.gold / (55 - GetForceFame(w.force) / 32));
        EXPECT_EQ(ComputePaidRecruits(w.force, w.officer, c.gold), expected)
            << c.population << " people, fame " << c.fame << ", " << c.gold << " gold";
    }
}

TEST(PaidRecruitment, TooFewRecruitsCostNoGoldButTheActAndThePoint)
{
    RecruitWorld w;
    // The result is the number of recruits. At 0 the gold stays, but the city is still marked, so
    // a failed try uses up its chance to raise soldiers.
    EXPECT_EQ(DoPaidRecruitment(w.force, CITY, w.officer, 10), 0u);
    EXPECT_EQ(GetForceGold(w.force), 5000u);
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 0u);
    EXPECT_TRUE(HasCityRaisedSoldiers(CITY));
    EXPECT_EQ(GetForceCommandPoints(w.force), 2u);
    EXPECT_EQ(GetOfficerStamina(w.officer), 70u);

    // The first world's city is already marked, so the successful case starts from a new one.
    RecruitWorld paid;
    const u32 n = DoPaidRecruitment(paid.force, CITY, paid.officer, 2000);
    // The number is computed again after people have left the city and still agrees, since far
    // more than 82 x 66 = 5412 remain and a share stays at 120.
    EXPECT_EQ(n, ComputePaidRecruits(paid.force, paid.officer, 2000));
    EXPECT_GE(n, 100u);
    EXPECT_EQ(GetForceGold(paid.force), 3000u);
    EXPECT_EQ(GetCityReserveSoldiers(CITY), n);
    EXPECT_EQ(GetCityPopulation(CITY), 10000 - n / 100);
    // War 80: training 60..69, morale 53..62.
    EXPECT_GE(GetCityReserveTraining(CITY), 60u);
    EXPECT_LE(GetCityReserveTraining(CITY), 69u);
}

TEST(Training, OfficersWithSoldiersGainByTheirWarAndTheTrainers)
{
    RecruitWorld w;
    // This officer's war is the 70 in the formula below.
    const u32 trainer = w.world.AddOfficer(w.force, CITY, {.war = 70});
    const u32 trainee = w.world.AddOfficer(w.force, CITY, {.war = 60, .soldiers = 1100, .training = 50, .morale = 40});
    // Training is already at 100, so he is not listed and his morale must not move either.
    const u32 trained = w.world.AddOfficer(w.force, CITY, {.soldiers = 1000, .training = 100, .morale = 40});
    const u32 idle = w.world.AddOfficer(w.force, CITY, {.training = 10});
    // Six officers stand in the city, counting the ruler, so eight entries are enough.
    u32 list[8];
    EXPECT_EQ(ListTrainableOfficers(CITY, list), 1u);
    EXPECT_EQ(list[0], trainee);
    DoTraining(CITY, trainer);
    // d = (90 / (1100 / 550 + 2)) x (70 + 10) / 100 = 22 x 80 / 100 = 17.
    EXPECT_EQ(GetOfficerTraining(trainee), 50u + 18);
    EXPECT_EQ(GetOfficerMorale(trainee), 40u + 18 * 3 / 4);
    EXPECT_EQ(GetOfficerMorale(trained), 40u);
    EXPECT_EQ(GetOfficerTraining(idle), 10u);  // no soldiers: nothing to train
    EXPECT_TRUE(HasOfficerActed(trainer));
    EXPECT_EQ(GetForceCommandPoints(w.force), 2u);
}

TEST(EmergencyLevy, GoldFromCommerceFoodFromAgricultureAtTheirCost)
{
    RecruitWorld w;
    const u32 officer = w.world.AddOfficer(w.force, CITY, {.war = 40});  // counts as 50
    SetCityCommerce(CITY, 200);
    SetCityAgriculture(CITY, 300);
    SetCityFloodControl(CITY, 50);
    SetCityLoyalty(CITY, 61);
    SetForceStoredFame(w.force, 300);
    const LevyYield yield = DoEmergencyLevy(CITY, officer);
    // q = sqrt(10000) = 100.
    EXPECT_EQ(yield.gold, (100u * 100 / 15 + 400) * 4 * 50 / 100);
    EXPECT_EQ(yield.food, (150u * 150 / 15 + 1500) * 4 * 50 / 100);
    EXPECT_EQ(GetForceGold(w.force), 5000 + yield.gold);
    EXPECT_EQ(GetForceFood(w.force), 20000 + yield.food);
    // The bounds fit a loss of one eighth plus a draw up to 29: 200 / 8 = 25 to 54, and 300 / 8 =
    // 37 to 66.
    EXPECT_GE(200 - GetCityCommerce(CITY), 25u);
    EXPECT_LE(200 - GetCityCommerce(CITY), 54u);
    EXPECT_GE(300 - GetCityAgriculture(CITY), 37u);
    EXPECT_LE(300 - GetCityAgriculture(CITY), 66u);
    // Loyalty is halved and then loses 2 more: 61 / 2 - 2 = 28.
    EXPECT_EQ(GetCityLoyalty(CITY), 28u);
    EXPECT_TRUE(HasCityLevied(CITY));
    EXPECT_GE(300 - GetForceStoredFame(w.force), 150u);
    EXPECT_LE(300 - GetForceStoredFame(w.force), 199u);
    EXPECT_EQ(GetOfficerStamina(officer), 60u);
    EXPECT_EQ(GetForceCommandPoints(w.force), 2u);
}

TEST(EmergencyLevy, ValuesBelowAHundredYieldNothing)
{
    RecruitWorld w;
    SetCityCommerce(CITY, 99);
    SetCityAgriculture(CITY, 99);
    EXPECT_FALSE(CanCityBeLevied(CITY));
    // One of the two values at 100 is enough to allow the levy.
    SetCityCommerce(CITY, 100);
    EXPECT_TRUE(CanCityBeLevied(CITY));
    SetCityLoyalty(CITY, 3);
    const LevyYield yield = DoEmergencyLevy(CITY, w.officer);
    EXPECT_GT(yield.gold, 0u);
    // Agriculture is still at 99, so that half of the levy is passed over: it gives no food and
    // loses nothing.
    EXPECT_EQ(yield.food, 0u);
    EXPECT_EQ(GetCityAgriculture(CITY), 99u);
    EXPECT_EQ(GetCityLoyalty(CITY), 0u);  // 3 / 2 - 2 floors at 0
}

}  // namespace
