/*
 * Runs the quarterly disaster, tribute, invitation and court routines on small hand-built worlds
 * and checks what they change in cities, officers and treasuries. A test creates forces and
 * cities, sets the date and a seed, queues menu choices or answers where a player must decide, and
 * then runs a routine. Afterwards it reads the world back and looks at the recorded messages,
 * menus and pictures. There are two sources of chance, one seeded by SeedRandom and one by
 * SetDateSeed, and a test varies whichever its routine draws from. Random outcomes are tried over
 * a fixed run of seeds, either counting hits against a wide band or stopping at the first hit.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <algorithm>
#include <vector>

#include "monthly_events/event_fixture.h"
#include "flow/event_messages.h"
#include "flow/quarterly_disasters.h"
#include "flow/quarterly_events.h"
#include "platform/gbk.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/saves.h"

namespace {

using DisastersTest = EventTest;

// City numbers start at 1, so the loop runs up to and including MAX_CITIES. A city counts once
// however many bits the mask has.
u32 CountCitiesWith(u16 mask)
{
    u32 n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        n += TestCityStatus(city, mask) ? 1 : 0;
    }
    return n;
}

// Looks at the first recorded menu and ignores later ones, so a menu that is shown twice is judged
// by its first showing. The result 0 means that no menu was recorded, which is how a test tells
// that the player was given no choice.
u32 MenuEntriesShown(const std::vector<ShownCall>& calls)
{
    for (const ShownCall& call : calls) {
        if (call.how == Shown::MENU) {
            return call.entries;
        }
    }
    return 0;
}

// ---- riots ----------------------------------------------------------------------------------

class RiotTest : public EventTest {
protected:
    // Gives the player's force its home city 1 and also city 2, where one officer with 1000
    // soldiers stands. The tests take their expected results from these round numbers, for example
    // loyalty 40 and stored fame 300, so a change here shifts the figures in the tests below.
    RiotTest()
    {
        force = world().AddForce(1);
        MakePlayer(force);
        world().GiveCity(force, 2);
        officer = world().AddOfficer(force, 2, {.soldiers = 1000});
        SetCityLoyalty(2, 40);
        SetCityPopulation(2, 1000);
        SetCityReserveSoldiers(2, 2000);
        SetCityAgriculture(2, 200);
        SetCityCommerce(2, 200);
        SetForceStoredFame(force, 300);
        SetDifficulty(0);
    }
    u32 force = 255;
    u32 officer = NO_OFFICER;
};

TEST_F(RiotTest, ThePriceDependsOnTheLoyaltyAndGoldIsOfferedOnlyWhenThereIsEnough)
{
    SeedRandom(5);
    // At loyalty 40 the price lies from 6000 to 6099. The two treasuries used below, 5000 and
    // 20000, lie on either side of that range, so whether gold can be offered does not hang on the
    // exact draw.
    u32 price = DrawRiotPrice(2);
    EXPECT_GE(price, 6000u);
    EXPECT_LT(price, 6100u);

    SetForceGold(force, 5000);
    QueueMenuChoices({RIOT_SUPPRESS});
    EXPECT_TRUE(HandlePlayerRiot(2));
    // With 5000 gold the riot cannot be bought off, and the menu has two entries instead of three.
    EXPECT_EQ(MenuEntriesShown(Calls()), 2u);
    // Suppression stops the riot at a cost: loyalty 40 falls by 12 to 28, the officer's 1000
    // soldiers fall by 50, and stored fame 300 falls by 15.
    EXPECT_EQ(GetCityLoyalty(2), 28u);
    EXPECT_EQ(GetOfficerSoldiers(officer), 950u);
    EXPECT_EQ(GetForceStoredFame(force), 285u);
    EXPECT_TRUE(Told(19052));

    // The earlier menu with two entries has to be gone from the records, because MenuEntriesShown
    // returns the first one it finds and three are expected next. Loyalty is put back to 40 so
    // that the same price range applies.
    ForgetTold();
    SetCityLoyalty(2, 40);
    SetForceGold(force, 20000);
    QueueMenuChoices({RIOT_GIVE_GOLD, RIOT_GIVE_GOLD});
    QueueAnswers({0, 1});  // the first offer is taken back: the menu again
    EXPECT_TRUE(HandlePlayerRiot(2));
    EXPECT_EQ(MenuEntriesShown(Calls()), 3u);
    // The offer is told once for each time gold is chosen, so the one taken back counts as well.
    EXPECT_EQ(TimesTold(19050), 2u);
    // The handler settles on the price itself, so the amount is read from the drop in the treasury
    // and held to the same range as the price drawn above. A payment for both offers would come to
    // at least 12000 and fail.
    u32 paid = 20000 - GetForceGold(force);
    EXPECT_GE(paid, 6000u);
    EXPECT_LT(paid, 6100u);
    EXPECT_EQ(GetCityLoyalty(2), 55u);
    EXPECT_TRUE(Told(19051));
}

TEST_F(RiotTest, PersuasionDependsOnTheRulersFameAndPolitics)
{
    u32 ruler = GetForceRuler(force);
    SetOfficerPolitics(ruler, 100);
    SetOfficerFame(ruler, 10000);  // (100 + 200) / 5 = 60
    u32 prevented = 0;
    for (i32 seed = 1; seed <= 100; ++seed) {
        // A success raises loyalty to 45, so it is put back before each seed to keep the rounds
        // alike.
        SetCityLoyalty(2, 40);
        SeedRandom(seed);
        QueueMenuChoices({RIOT_PERSUADE});
        bool stopped = HandlePlayerRiot(2);
        prevented += stopped ? 1 : 0;
        // Success adds 5 to loyalty. On failure the handler returns false and loyalty is still 40,
        // so the loss of loyalty by riot is not part of HandlePlayerRiot; ApplyRiotDamage makes
        // it.
        ASSERT_EQ(GetCityLoyalty(2), stopped ? 45u : 40u);
    }
    // A chance of 60 gives about 60 successes in 100 seeds. The band from 46 to 74 leaves room for
    // ordinary scatter but would catch a chance that ignores the ruler.
    EXPECT_GT(prevented, 45u);
    EXPECT_LT(prevented, 75u);
    EXPECT_TRUE(Told(19048));
    EXPECT_FALSE(PicturesShown().empty()) << "a failed persuasion under the riot picture";
}

TEST_F(RiotTest, APersonsCityWithoutOfficersAlwaysSuffersTheRiot)
{
    SetCityLoyalty(3, 20);
    // The city is handed over without posting an officer there. Nobody can carry out a choice, so
    // the handler shows the picture, offers no menu and reports the riot as not prevented.
    world().GiveCity(force, 3);
    EXPECT_FALSE(HandlePlayerRiot(3));
    EXPECT_EQ(PicturesShown(), std::vector<u32>{0});
    EXPECT_EQ(MenuEntriesShown(Calls()), 0u);
}

TEST_F(RiotTest, RiotDamageHitsPeopleFieldsSoldiersAndFame)
{
    SetDifficulty(2);  // a person's city: 80 - 20
    SeedRandom(9);
    ApplyRiotDamage(2);
    EXPECT_EQ(GetCityLoyalty(2), 28u);
    EXPECT_EQ(GetOfficerSoldiers(officer), 950u);
    EXPECT_EQ(GetCityReserveSoldiers(2), 1900u);
    EXPECT_EQ(GetCityPopulation(2), 981u);
    // The base of 60 percent gives 200 x 60 / 100 = 120 as the lowest result. The upper limit 140
    // stands for 70 percent and is itself excluded, so the draw may add up to 9 points: 200 x 69 /
    // 100 = 138.
    EXPECT_GE(GetCityAgriculture(2), 120u);
    EXPECT_LT(GetCityAgriculture(2), 140u);
    EXPECT_GE(GetCityCommerce(2), 120u);
    EXPECT_LT(GetCityCommerce(2), 140u);
    EXPECT_EQ(GetForceStoredFame(force), 280u);
}

TEST_F(RiotTest, ARiotGoalInTheCityIsReached)
{
    u32 rival = world().AddForce(16);
    // The goal is read, changed and written back, so fields not set here keep the values they had.
    // The flags start at 0, which means that the bit tested at the end can come from the riot
    // alone.
    YearlyGoal goal = GetForceYearlyGoal(rival);
    goal.kind = 10;
    goal.city = 2;
    goal.force = static_cast<i16>(force);
    goal.flags = 0;
    SetForceYearlyGoal(rival, goal);
    ApplyRiotDamage(2);
    EXPECT_EQ(GetForceYearlyGoal(rival).flags & 2, 2);
}

TEST_F(DisastersTest, ComputerRiotsAreMetSilentlyAndTheUnpreventedOnesListed)
{
    u32 force = world().AddForce(1);
    // City 1 comes with the force itself, so the other six are added here and the loyalty of city
    // 1 is set separately below.
    for (u32 city : {2u, 3u, 4u, 5u, 6u, 7u}) {
        world().GiveCity(force, city);
        SetCityLoyalty(city, 0);
    }
    SetCityLoyalty(1, 0);
    SetForceStoredFame(force, 0);
    SetOfficerFaithfulness(GetForceRuler(force), 15);  // g = 0: suppression with chance 1
    SetForceGold(force, 0);  // so persuasion, which needs charm
    RunRiots();
    EXPECT_FALSE(Told(19048));
    // All unprevented riots share one list message, so seven cities at risk still give at most one
    // telling. None is told if every riot was prevented.
    u32 listed = TimesTold(19035);
    EXPECT_LE(listed, 1u);
    for (u32 city = 1; city <= 7; ++city) {
        // Loyalty starts at 0. A prevented riot can lift it by the 5 points of a persuasion, and a
        // suffered one cannot push it below 0, so both outcomes fit under the same limit.
        EXPECT_LE(GetCityLoyalty(city), 5u);
    }
}

// ---- illness, plague, locusts ---------------------------------------------------------------

TEST_F(DisastersTest, OnlyOfficersOfFortyOrMoreFallIll)
{
    SetDate(230, 1);
    u32 force = world().AddForce(1);
    MakePlayer(force);
    u32 young = world().AddOfficer(force, 1);
    SetAge(young, 39);
    u32 old = world().AddOfficer(force, 1);
    SetAge(old, 90);  // (90 - 20) / 4 = 17
    u32 ill = 0;
    // The same two officers go through all seeds. The old one is healed after each illness, so the
    // next round can again tell a new illness from an earlier one, while the young one is never
    // reset and must stay at 0 throughout.
    for (i32 seed = 1; seed <= 100; ++seed) {
        SeedRandom(seed);
        RunIllness();
        ASSERT_EQ(GetOfficerInjury(young), 0u);
        if (GetOfficerInjury(old) != 0) {
            ++ill;
            EXPECT_EQ(GetOfficerStamina(old), 0u);
            SetOfficerInjury(old, 0);
        }
    }
    // A chance of 17 gives about 17 illnesses in 100 seeds, and the accepted counts run from 6 to
    // 34.
    EXPECT_GT(ill, 5u);
    EXPECT_LT(ill, 35u);
    EXPECT_TRUE(Told(19036));
}

TEST_F(DisastersTest, SpringAlwaysEndsThePlague)
{
    for (u32 month : {1u, 4u, 7u, 10u}) {
        u32 ended = 0;
        for (i32 seed = 1; seed <= 100; ++seed) {
            Restart();
            SetDate(191, month);
            SetCityPlague(20);
            // Seeding comes after the world is rebuilt, so draws made during setup cannot shift
            // the ones RunPlague makes.
            SeedRandom(seed);
            RunPlague();
            // A round counts as ended when the message was told and no city is plagued any more.
            // The && binds before the conditional, so both parts are needed for the 1.
            ended += Told(19038) && CountCitiesWith(CITY_STATUS_PLAGUE) == 0 ? 1 : 0;
        }
        // The first months of the quarters, 1, 4, 7 and 10, map to the indexes 0, 1, 2 and 3. A
        // chance of 100 must hold in all 100 rounds, while a smaller one is checked loosely,
        // between a third and three times its value.
        u32 chance = g_plagueEndChances[(month - 1) / 3];
        if (chance == 100) {
            EXPECT_EQ(ended, 100u) << "month " << month;
        } else {
            EXPECT_GT(ended, chance / 3) << "month " << month;
            EXPECT_LT(ended, chance * 3) << "month " << month;
        }
    }
}

TEST_F(DisastersTest, APlagueThatDoesNotEndMovesToANeighbour)
{
    SetDate(191, 10);
    u32 force = world().AddForce(16);
    MakePlayer(force);
    u32 o = world().AddOfficer(force, 16, {.soldiers = 1000});
    SetCityPopulation(15, 1000);
    SetCityPlague(16);  // city 16 touches only city 15
    bool spread = false;
    for (i32 seed = 1; seed <= 40 && !spread; ++seed) {
        SeedRandom(seed);
        RunPlague();
        spread = HasCityPlague(15);
        // If city 15 was not struck, the plague has ended in this round, so city 16 is infected
        // again to give the next seed something to spread.
        if (!spread) {
            SetCityPlague(16);
        }
    }
    ASSERT_TRUE(spread);
    EXPECT_FALSE(HasCityPlague(16));
    // Rounds in which the plague ended leave no picture behind, so the list holds the one entry
    // from the round that spread.
    EXPECT_EQ(PicturesShown(), std::vector<u32>{CITY_LIST_PLAGUE});
    // City 15 loses at least 1 and at most 49 of its 1000 people.
    EXPECT_LT(GetCityPopulation(15), 1000u);
    EXPECT_GE(GetCityPopulation(15), 951u);
    EXPECT_EQ(GetOfficerSoldiers(o), 1000u) << "the officers of the city left behind keep theirs";
}

TEST_F(DisastersTest, APlagueSpreadsToItsHeaviestNeighbour)
{
    // Each neighbour weighs by its own governor: the date-seeded draw keyed by him, plus 1.
    constexpr u32 PLAGUED = 20;
    SetDate(191, 10);
    std::vector<u32> neighbours;
    for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
        u32 n = GetNeighbourCity(PLAGUED, i);
        if (n != 255) {
            neighbours.push_back(n);
            // A force in each neighbouring city gives it a governor of its own, and so a key of
            // its own for the weight. The value 255 marks an unused neighbour slot and is skipped.
            world().AddForce(n);
        }
    }
    ASSERT_GE(neighbours.size(), 3u);
    u32 checked = 0;
    for (u32 seed = 1; seed <= 40; ++seed) {
        // The plague may have moved in the round before, so all cities are cleared first.
        // Otherwise an old infection among the neighbours would be taken for a new one.
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            ClearCityPlague(city);
        }
        SetCityPlague(PLAGUED);
        // The date seed fixes the weights and the ordinary seed drives the other draws, such as
        // whether the plague ends. Both change with each round, so the heaviest neighbour varies
        // too.
        SetDateSeed(seed * 7919);
        SeedRandom(static_cast<i32>(seed));
        std::vector<u32> weights;
        for (u32 n : neighbours) {
            // The weights are worked out with the same call and key before the run. This relies on
            // DateSeededRandom giving the same value again for the same seed and key, however
            // often it is called.
            weights.push_back(DateSeededRandom(MAX_CITIES, GetCityFirstOfficer(n), 0xFFFF) + 1);
        }
        auto top = std::max_element(weights.begin(), weights.end());
        u32 heaviest = neighbours[static_cast<std::size_t>(top - weights.begin())];
        // max_element returns the first of several equal maxima, so a tie must be recognised
        // separately. Weights of 12, 40 and 7 name the second neighbour, while 40, 12 and 40 are a
        // tie and the round is left out.
        bool tie = std::count(weights.begin(), weights.end(), *top) > 1;
        RunPlague();
        std::vector<u32> struck;
        for (u32 n : neighbours) {
            if (HasCityPlague(n)) {
                struck.push_back(n);
            }
        }
        if (tie || struck.empty()) {
            continue;  // the plague ended, or a tie that a coin decides
        }
        ++checked;
        // Comparing the whole list also proves that just one neighbour was struck.
        EXPECT_EQ(struck, std::vector<u32>{heaviest}) << "date seed " << seed * 7919;
    }
    // Rounds may be skipped, so a minimum number of real comparisons is required; without it the
    // test could pass having compared nothing.
    EXPECT_GE(checked, 10u);
}

TEST_F(DisastersTest, AStruckCityLosesPeopleSoldiersCommerceAndLoyalty)
{
    u32 force = world().AddForce(2);
    MakePlayer(force);
    SetDifficulty(1);
    u32 o = world().AddOfficer(force, 2, {.soldiers = 1000});
    SetCityPopulation(2, 600);
    SetCityReserveSoldiers(2, 1000);
    SetCityCommerce(2, 400);
    SetCityLoyalty(2, 80);
    StrikeWithPlague(2);
    EXPECT_TRUE(HasCityPlague(2));
    // The limits allow a loss of 5 to 29 out of 600 people, and of 10 to 100 out of the officer's
    // 1000 soldiers.
    EXPECT_GE(GetCityPopulation(2), 571u);
    EXPECT_LE(GetCityPopulation(2), 595u);
    EXPECT_GE(GetOfficerSoldiers(o), 900u);
    EXPECT_LE(GetOfficerSoldiers(o), 990u);
    EXPECT_GE(GetCityCommerce(2), 320u);  // 80 .. 89 percent
    EXPECT_LT(GetCityCommerce(2), 360u);
    // Loyalty keeps 80 to 89 percent like commerce: 80 x 80 / 100 = 64 and 80 x 89 / 100 = 71.
    EXPECT_GE(GetCityLoyalty(2), 64u);
    EXPECT_LT(GetCityLoyalty(2), 72u);
}

TEST_F(DisastersTest, WinterHasNoNewLocustsAndLeavesExistingSwarmsAlone)
{
    SetDate(191, 10);
    SetCityLocusts(20);
    for (i32 seed = 1; seed <= 50; ++seed) {
        SeedRandom(seed);
        RunLocusts();
    }
    EXPECT_EQ(CountCitiesWith(CITY_STATUS_LOCUSTS), 1u);
    EXPECT_TRUE(HasCityLocusts(20));
    EXPECT_EQ(g_newLocustChances[SEASON_WINTER], 0u);

    // In July the same swarm leaves city 20. The count must stay at 1, since the swarm moves
    // instead of multiplying, and the single picture shows that the 50 winter runs displayed none.
    SetDate(191, 7);
    SetCityGoodHarvest(21);
    RunLocusts();  // the swarm moves on
    EXPECT_FALSE(HasCityLocusts(20));
    EXPECT_EQ(CountCitiesWith(CITY_STATUS_LOCUSTS), 1u);
    EXPECT_EQ(PicturesShown(), std::vector<u32>{CITY_LIST_LOCUSTS});
}

TEST_F(DisastersTest, NewLocustsStrikeAtMostFiveCities)
{
    SetDate(191, 7);
    bool struck = false;
    // The loop stops at the first outbreak, so the limit of five is checked on fresh swarms and
    // not on a number built up over several quarters.
    for (i32 seed = 1; seed <= 300 && !struck; ++seed) {
        SeedRandom(seed);
        RunLocusts();
        u32 n = CountCitiesWith(CITY_STATUS_LOCUSTS);
        ASSERT_LE(n, 5u);
        struck = n != 0;
    }
    ASSERT_TRUE(struck);
    EXPECT_EQ(PicturesShown(), std::vector<u32>{CITY_LIST_LOCUSTS});
}

// ---- typhoons, floods, harvests -------------------------------------------------------------

TEST_F(DisastersTest, TyphoonsAndFloodsStrikeTheMarkedCitiesInSummerOnly)
{
    u32 force = world().AddForce(11);
    u32 o = world().AddOfficer(force, 11, {.soldiers = 1000});
    SetCityTyphoon(11);
    SetCityFloodControl(11, 60);
    SetCityAgriculture(11, 300);
    SetCityCommerce(11, 300);
    SetCityReserveSoldiers(11, 1000);
    SetCityPopulation(11, 1000);
    // The typhoon mark is already set in these months, so an unchanged flood control of 60 shows
    // that the season holds the disaster back, not a lack of marked cities.
    for (u32 month : {1u, 7u, 10u}) {
        SetDate(191, month);
        RunTyphoons();
        RunRiverFloods();
        ASSERT_EQ(GetCityFloodControl(11), 60u) << "month " << month;
    }
    SetDate(191, 4);  // summer
    RunTyphoons();
    // Flood control drops by a fifth, 60 to 48. Agriculture keeps 86 percent, 300 x 86 / 100 =
    // 258, and the officer keeps 960 of his 1000 soldiers.
    EXPECT_EQ(GetCityFloodControl(11), 48u);
    EXPECT_EQ(GetCityAgriculture(11), 258u);  // x (20 + 66) / 100
    EXPECT_EQ(GetCityReserveSoldiers(11), 950u);
    EXPECT_EQ(GetCityPopulation(11), 951u);
    EXPECT_EQ(GetOfficerSoldiers(o), 960u);
    EXPECT_EQ(PicturesShown(), std::vector<u32>{CITY_LIST_TYPHOON});

    ClearCityTyphoon(11);
    // City 15 is marked before city 11, yet the message must name the basin of city 11. The order
    // of marking therefore does not decide which city comes first.
    SetCityFlood(15);
    SetCityFlood(11);
    SetCityFloodControl(11, 100);
    RunRiverFloods();
    EXPECT_GE(GetCityFloodControl(11), 90u);
    EXPECT_LE(GetCityFloodControl(11), 94u);
    // The flood takes one percent of what the typhoon left: 960 x 99 / 100 = 950 in whole numbers.
    EXPECT_EQ(GetOfficerSoldiers(o), 960u * 99 / 100);
    EXPECT_EQ(PicturesShown(), (std::vector<u32>{CITY_LIST_TYPHOON, CITY_LIST_FLOOD}));
    EXPECT_NE(Calls().back().text.find("黄河中游"), std::string::npos) << "city 11 is flooded first";
}

TEST_F(DisastersTest, TheFloodIsNamedAfterTheBasinOfTheFirstFloodedCity)
{
    // Each pair is a city and the basin expected for it, with one city for each index from 0 to 9.
    const u32 cases[][2] = {{15, 0}, {11, 1}, {3, 2}, {25, 3}, {26, 4}, {46, 5}, {32, 6}, {31, 7}, {2, 8}, {45, 9}};
    for (const auto& [city, basin] : cases) {
        EXPECT_EQ(FindRiverBasin(city), basin) << "city " << city;
    }
    // The name is compared as GBK bytes, whereas the recorded message in the test above is
    // searched with a plain literal.
    EXPECT_STREQ(GetRiverBasinName(7), "湘·沅江流域"_gbk);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // The city is looked up again in the list of the basin it was given. A basin returned
        // merely as a default for an unlisted city would fail here.
        u32 basin = FindRiverBasin(city);
        bool listed = false;
        for (u8 c : g_riverBasinCities[basin]) {
            listed = listed || c == city;
        }
        EXPECT_TRUE(listed) << "every city lies in a basin; city " << city;
    }
}

TEST_F(DisastersTest, HarvestRatesStayInTheirRanges)
{
    SetDate(191, 7);
    SetCityGoodHarvest(5);
    for (i32 seed = 1; seed <= 60; ++seed) {
        SeedRandom(seed);
        RunGoodHarvest();
        ASSERT_GE(GetFoodSellRate(), 12u);
        ASSERT_LE(GetFoodSellRate(), 14u);
        ASSERT_GE(GetFoodBuyRate(), 5u);
        ASSERT_LE(GetFoodBuyRate(), 7u);
    }
    SetCityBadHarvest(6);
    for (i32 seed = 1; seed <= 60; ++seed) {
        SeedRandom(seed);
        RunGoodHarvest();
        // The bad harvest runs after the good one in each round, and the resulting limits lie 3
        // lower for selling and 4 lower for buying than those of a good harvest alone.
        RunBadHarvest();
        ASSERT_GE(GetFoodSellRate(), 9u);
        ASSERT_LE(GetFoodSellRate(), 11u);
        ASSERT_GE(GetFoodBuyRate(), 1u);
        ASSERT_LE(GetFoodBuyRate(), 3u);
    }
    SetDate(191, 10);
    // The rate 8 lies outside both selling ranges above, so a harvest taking effect in October
    // would show.
    SetFoodSellRate(8);
    RunGoodHarvest();
    RunBadHarvest();
    EXPECT_EQ(GetFoodSellRate(), 8u) << "harvests come in autumn only";
}

// ---- tribute, invitations, court ------------------------------------------------------------

TEST_F(DisastersTest, ThePeoplesTributeFollowsFameAndTheRulersCity)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    SetCityLoyalty(1, 100);
    SetCityPopulation(1, 10000);
    SetCityAgriculture(1, 400);
    SetCityCommerce(1, 400);
    SetForceStoredFame(force, 800);  // 560 + 25 - 15 = 570
    // Both tribute amounts are multiplied by the force's fame, so it is pinned down before the
    // run.
    ASSERT_EQ(GetForceFame(force), 570u);
    SetForceGold(force, 0);
    SetForceFood(force, 0);
    bool paid = false;
    // Only the date seed changes between rounds. The loop ends at the first payment, so the
    // treasury holds exactly one tribute.
    for (u32 seed = 1; seed <= 200 && !paid; ++seed) {
        SetDateSeed(seed * 31);
        RunPeoplesTribute();
        paid = GetForceGold(force) != 0;
    }
    ASSERT_TRUE(paid);
    u32 d = IntSqrt(IntSqrt(10000)) * 570 / 100;  // 10 x 570 / 100 = 57
    // With d = 57 and a square root of 20, the gold is 3 x 57 x 20 = 3420 and the food 12 x 57 x
    // 20 = 13680.
    EXPECT_EQ(GetForceGold(force), 3 * d * IntSqrt(400));
    EXPECT_EQ(GetForceFood(force), 12 * d * IntSqrt(400));
    EXPECT_TRUE(Told(20058));
    using Seats = std::map<u32, std::set<u32>>;
    // The whole map is compared, so an extra speaker or a second position for either of the two
    // would fail as well.
    EXPECT_EQ(SpeakerPositions(),
              (Seats{{GetForceRuler(force), {SPEAKER_UPPER_LEFT}}, {NARRATOR_PERSON, {SPEAKER_LOWER_RIGHT}}}));
}

TEST_F(DisastersTest, UnhappyPeopleInviteAFamousNeighbour)
{
    u32 weak = world().AddForce(1);
    u32 strong = world().AddForce(2);
    SetCityLoyalty(1, 20);
    SetCityLoyalty(2, 70);
    SetForceStoredFame(weak, 0);
    SetForceStoredFame(strong, 1000);
    bool invited = false;
    for (u32 seed = 1; seed <= 400 && !invited; ++seed) {
        SetDateSeed(seed * 13);
        RunInvitations();
        invited = GetCityRevoltMonths(1) != 0;
    }
    ASSERT_TRUE(invited);
    EXPECT_EQ(GetCityRevoltMonths(1), 3u);
    EXPECT_EQ(GetCityRevoltForce(1), strong);

    // Without a neighbour that qualifies, nothing happens.
    SetCityRevoltMonths(1, 0);
    SetCityRevoltForce(1, 255);
    // The neighbour's loyalty of 70 was enough before and 59 is not, although its fame is
    // unchanged. The earlier revolt was cleared first, so months left at 0 mean that no new
    // invitation was taken up.
    SetCityLoyalty(2, 59);
    for (u32 seed = 1; seed <= 200; ++seed) {
        SetDateSeed(seed * 13);
        RunInvitations();
    }
    EXPECT_EQ(GetCityRevoltMonths(1), 0u);
}

TEST_F(DisastersTest, APersonInvitedMayDecline)
{
    u32 weak = world().AddForce(1);
    u32 strong = world().AddForce(2);
    MakePlayer(strong);
    SetCityLoyalty(1, 20);
    SetCityLoyalty(2, 70);
    SetForceStoredFame(weak, 0);
    SetForceStoredFame(strong, 1000);
    for (u32 seed = 1; seed <= 400 && !Told(20059); ++seed) {
        SetDateSeed(seed * 13);
        // It is not known beforehand which seed brings the invitation, so the two answers are
        // queued before each run. The message 20059 shows that the player was asked, and the
        // revolt months at 0 show that nothing came of it.
        QueueAnswers({1, 0});
        RunInvitations();
    }
    ASSERT_TRUE(Told(20059));
    EXPECT_TRUE(Told(20065));
    EXPECT_EQ(GetCityRevoltMonths(1), 0u);
}

// Sets up a July in which the court can call: a target force with cities 11, 12 and 13 and no
// stored fame, and a caller in city 4 with stored fame 600. The caller belongs to the computer
// until a test makes it the player's.
class CourtTest : public EventTest {
protected:
    CourtTest()
    {
        SetDate(195, 7);
        // The force holding city 11 is weak, ambitious and has three cities.
        target = world().AddForce(11);
        world().GiveCity(target, 12);
        world().GiveCity(target, 13);
        SetOfficerAmbition(GetForceRuler(target), 10);
        SetForceStoredFame(target, 0);
        caller = world().AddForce(4);
        SetForceStoredFame(caller, 600);
    }
    u32 target = 255;
    u32 caller = 255;
};

TEST_F(CourtTest, AComputerCalledToTheCoalitionAlwaysAcceptsWithoutACommissionCity)
{
    u32 officer = world().AddOfficer(caller, 4, {.soldiers = 100, .morale = 50});
    bool called = false;
    for (i32 seed = 1; seed <= 100 && !called; ++seed) {
        SeedRandom(seed);
        RunImperialCourt();
        called = Told(38007);
    }
    ASSERT_TRUE(called);
    // 255 stands for no commission city. The computer's force still gains from the call, with its
    // officer's morale rising from 50 to 70.
    EXPECT_EQ(GetForceCommissionCity(caller), 255u);
    EXPECT_EQ(GetOfficerMorale(officer), 70u);
    EXPECT_EQ(GetForceHostility(caller, target), 40u + 20);
    EXPECT_FALSE(Told(38012)) << "the first audience that takes place ends the court";
}

TEST_F(CourtTest, APersonWhoAnswersTheCallIsCommissionedAndReviewedInOctober)
{
    MakePlayer(caller);
    bool called = false;
    for (i32 seed = 1; seed <= 100 && !called; ++seed) {
        SeedRandom(seed);
        QueueAnswers({1});
        RunImperialCourt();
        called = Told(38004);
    }
    ASSERT_TRUE(called);
    // The emperor at the upper left, the ruler at the lower right; the official on his own.
    using Seats = std::map<u32, std::set<u32>>;
    EXPECT_EQ(SpeakerPositions(),
              (Seats{{EMPEROR_PERSON, {SPEAKER_UPPER_LEFT}}, {GetForceRuler(caller), {SPEAKER_LOWER_RIGHT}}}));
    u32 city = GetForceCommissionCity(caller);
    EXPECT_EQ(city, 11u) << "the only city of the target within reach of city 4";
    // Fame is read after the audience, so the loss of 80 is measured for the review alone. The
    // caller still does not hold city 11 in October, which makes the commission a failed one.
    u32 fame = GetForceStoredFame(caller);
    SetDate(195, 10);
    RunCommissionReview();
    EXPECT_EQ(GetForceCommissionCity(caller), 255u);
    EXPECT_EQ(GetForceStoredFame(caller), fame - 80);
    EXPECT_TRUE(Told(38011));
}

TEST_F(CourtTest, TheCourtSitsOnlyInJulyOfItsYearsAndScenarios)
{
    struct Case {
        u32 year, month, scenario;
    };
    // Each case departs from July 195 in scenario 1 by a single value: the month, a year too
    // early, a year too late, or a scenario without a court.
    const Case quiet[] = {{195, 6, 1}, {189, 7, 1}, {234, 7, 1}, {195, 7, 7}, {195, 7, 0}};
    for (const Case& c : quiet) {
        SetDate(c.year, c.month);
        SetScenarioNumber(c.scenario);
        for (i32 seed = 1; seed <= 30; ++seed) {
            SeedRandom(seed);
            RunImperialCourt();
        }
        EXPECT_FALSE(Told(38007)) << c.year << "/" << c.month << " scenario " << c.scenario;
    }
}

TEST_F(DisastersTest, APoorFamousPersonIsOfferedAGrantWhenNoContributionIsAsked)
{
    SetDate(195, 7);
    u32 force = world().AddForce(1);
    MakePlayer(force);
    SetOfficerFaithfulness(GetForceRuler(force), 15);
    SetForceStoredFame(force, 700);  // 490 + loyalty / 4 - 15
    SetCityLoyalty(1, 100);
    SetForceGold(force, 1000);
    // The grant grows with fame, so fame is read before the court can change it. Here it is 490 +
    // 25 - 15 = 500, which makes the grant 5 x 500 + 2000 = 4500 and the treasury 5500.
    u32 fame = GetForceFame(force);
    bool granted = false;
    for (i32 seed = 1; seed <= 100 && !granted; ++seed) {
        SeedRandom(seed);
        QueueAnswers({1});
        RunImperialCourt();
        granted = Told(38020);
    }
    ASSERT_TRUE(granted);
    EXPECT_FALSE(Told(38014));
    EXPECT_EQ(GetForceGold(force), 1000 + 5 * fame + 2000);
}

TEST_F(DisastersTest, TheCommissionReviewRewardsAHeldCity)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    // The force already holds the city it is commissioned to take. The July review must leave the
    // commission standing, and the October one adds 100 to the stored fame.
    SetForceCommissionCity(force, 1);
    SetForceStoredFame(force, 100);
    SetDate(191, 7);
    RunCommissionReview();
    EXPECT_EQ(GetForceCommissionCity(force), 1u) << "only in October";
    SetDate(191, 10);
    RunCommissionReview();
    EXPECT_EQ(GetForceStoredFame(force), 200u);
    EXPECT_TRUE(Told(38009));
    EXPECT_EQ(FindTold(38008)->speaker, EMPEROR_PERSON);
}

}  // namespace
