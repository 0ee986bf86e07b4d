/*
 * Checks the missions given to single officers: planting agents, journeys, trading food and
 * inspecting a city. Each test builds a map of three forces, places an officer with the special
 * duty in one of our cities, calls the rule and reads the world back. The list functions feed one
 * another, cities first and then the officers or targets found from them. Inspection acts return
 * an outcome whose bonus is handed on to the call that ends the inspection. Many results draw on
 * the date seed, so they are checked as ranges or against the outcome's own success flag.
 */
#include <gtest/gtest.h>

#include "strategy/commands/missions.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/saves.h"

namespace {

// We hold 邺 (7, a market town) and 平原 (6); they hold 濮阳 (9) next to both; a third force
// holds 襄平 (1), far away.
constexpr u32 MARKET_CITY = 7, OUR_SECOND = 6, THEIR_CITY = 9, FAR_CITY = 1;

// Owners and governor are settled before the routes are rebuilt, and a fixed date seed makes the
// draws repeatable from run to run.
struct MissionWorld {
    WorldFixture world;
    u32 us = NO_FORCE, them = NO_FORCE, far = NO_FORCE;
    MissionWorld()
    {
        us = world.AddForce(MARKET_CITY);
        them = world.AddForce(THEIR_CITY);
        far = world.AddForce(FAR_CITY);
        world.GiveCity(us, OUR_SECOND);
        world.AddOfficer(us, OUR_SECOND);  // its governor
        SetForceCommandPoints(us, 5);
        RebuildCityRoutes();
        SetDateSeed(99);
    }
    // Adds an officer with the special duty to the force that owns the city. All four abilities
    // get the same value, low by default, so that a test can raise one of them and see its effect
    // alone.
    u32 Special(u32 city, u32 loyalty = 100, u32 ability = 10)
    {
        OfficerSpec spec;
        spec.loyalty = loyalty;
        spec.war = spec.intelligence = spec.politics = spec.charisma = ability;
        const u32 o = world.AddOfficer(GetCityOwner(city), city, spec);
        SetOfficerManagerDuties(o, MANAGER_SPECIAL);
        return o;
    }
};

TEST(Agents, OnlyTheWhollyLoyalAndUnnoticedGo)
{
    MissionWorld w;
    const u32 loyal = w.Special(OUR_SECOND);
    w.Special(OUR_SECOND, 99);
    u32 cities[MAX_CITIES + 1], candidates[MAX_OFFICERS + 1];
    // The list of cities filled here is the input for the candidates and targets below, so this
    // call has to come first.
    EXPECT_EQ(ListAgentCities(w.us, false, cities), 1u);
    EXPECT_EQ(cities[0], OUR_SECOND);
    EXPECT_EQ(ListAgentCandidates(THEIR_CITY, cities, false, candidates), 1u) << "loyalty 99 stays home";
    EXPECT_EQ(candidates[0], loyal);
    // Journeys follow the same loyalty rule: the officer with 99 is left out again.
    EXPECT_EQ(ListJourneyCandidates(w.us, false, candidates), 1u);
    u32 targets[MAX_CITIES + 1];
    EXPECT_EQ(ListAgentTargets(w.us, cities, targets), 1u) << "襄平 is out of reach";
    EXPECT_EQ(targets[0], THEIR_CITY);

    // Roots are cut to whole numbers: 12000 - 1250 = 10750 gives 103, and 12000 - 6250 = 5750
    // gives 75. At 96 the difference is exactly 0; at 100 it would be negative, so the result must
    // stop at 0 instead of wrapping.
    struct Case {
        u32 ability, percent;
    } cases[] = {{10, 103}, {50, 75}, {96, 0}, {100, 0}};  // sqrt(12000 - 125 x ability)
    for (const Case& c : cases) {
        // Only war changes while the other three abilities stay at 10, and the percentage follows
        // it.
        SetOfficerWar(loyal, c.ability);
        EXPECT_EQ(AgentPercent(loyal), c.percent) << "ability " << c.ability;
    }
}

TEST(Agents, PlantedAgentBecomesFreeInTheTargetCity)
{
    MissionWorld w;
    const u32 agent = w.Special(OUR_SECOND);
    // Soldiers and a secret oath are given to him first, so the test can see that he takes neither
    // along.
    SetOfficerSoldiers(agent, 1000);
    SetOfficerSecretlySworn(agent);
    const u32 reserve = GetCityReserveSoldiers(OUR_SECOND);
    EXPECT_EQ(DoPlantAgent(OUR_SECOND, THEIR_CITY, agent), AGENT_PLANTED);
    EXPECT_TRUE(IsOfficerFree(agent));
    EXPECT_EQ(GetOfficerCity(agent), THEIR_CITY);
    EXPECT_TRUE(IsOfficerAgentOf(agent, w.us));
    EXPECT_FALSE(IsOfficerSecretlySworn(agent));
    // His soldiers stay behind in the city he left, not in the one he went to.
    EXPECT_EQ(GetCityReserveSoldiers(OUR_SECOND), reserve + 1000);
    EXPECT_EQ(GetOfficerExperience(agent), 150u);
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Agents, AnotherForcesAgentDefectsInstead)
{
    // The spy's real master owns the target city in the first round and a distant one in the
    // second.
    for (bool targetIsHis : {true, false}) {
        MissionWorld w;
        const u32 spy = w.Special(OUR_SECOND);
        SetOfficerPlantedAgent(spy);
        SetOfficerSecretForce(spy, targetIsHis ? w.them : w.far);
        const u32 outcome = DoPlantAgent(OUR_SECOND, THEIR_CITY, spy);
        EXPECT_EQ(outcome, targetIsHis ? AGENT_DEFECTED_THERE : AGENT_DEFECTED_HOME);
        // He always ends up with his real master: in the target city if that force holds it,
        // otherwise in the master's own city.
        EXPECT_EQ(GetOfficerForce(spy), targetIsHis ? w.them : w.far);
        EXPECT_EQ(GetOfficerCity(spy), targetIsHis ? THEIR_CITY : FAR_CITY);
        // The point is paid by the force that gave the order, although the officer belongs to
        // another one by now.
        EXPECT_EQ(GetForceCommandPoints(w.us), 4u) << "the command was ours";
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

TEST(Journeys, AnOfficerTravelsForAYearOrASpyGoesHome)
{
    MissionWorld w;
    const u32 o = w.Special(OUR_SECOND);
    // Both the soldiers and the rebellious mark must be gone once he has set out.
    SetOfficerSoldiers(o, 500);
    SetOfficerRebellious(o);
    EXPECT_EQ(SendOnJourney(o), JOURNEY_SET_OUT);
    EXPECT_TRUE(IsOfficerTravelling(o));
    EXPECT_EQ(GetOfficerTravelMonths(o), 12u);
    EXPECT_EQ(GetOfficerStamina(o), 20u);
    EXPECT_EQ(GetOfficerSoldiers(o), 0u);
    EXPECT_FALSE(IsOfficerRebellious(o));
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u);

    const u32 spy = w.Special(OUR_SECOND);
    SetOfficerPlantedAgent(spy);
    SetOfficerSecretForce(spy, w.far);
    // A journey has no target city, so a planted agent simply returns to his master and joins that
    // force.
    EXPECT_EQ(SendOnJourney(spy), JOURNEY_AGENT_WENT_HOME);
    EXPECT_EQ(GetOfficerForce(spy), w.far);
    EXPECT_EQ(GetOfficerCity(spy), FAR_CITY);
    EXPECT_EQ(GetOfficerExperience(spy), 100u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Market, LimitsAndRounding)
{
    MissionWorld w;
    // Rates are food for one gold: 11 must be sold to earn one, and one buys 4.
    SetFoodSellRate(11);
    SetFoodBuyRate(4);
    struct Case {
        u32 gold, food;
        u32 sellMax, buyMax, sellRefusal, buyRefusal;
    } cases[] = {
        {1000, 80000, 50000, 4000, 0, 0},      {2999999, 20000, 11, 50000, 0, 0},  // one gold of room: r at the least
        {3000000, 20000, 11, 50000, 22067, 0}, {0, 10, 11, 0, 22068, 22073},  // less food than one unit of the rate
        {100, 3000000, 50000, 0, 0, 22072},
    };
    // A trade moves at most 50000 food. Within that, 1000 gold buys 1000 x 4 = 4000, and a store
    // of 3000000 has no room left. The selling maximum never falls below the rate, even when a
    // sale is refused, so the check functions decide whether a trade may start.
    for (const Case& c : cases) {
        SetForceGold(w.us, c.gold);
        SetForceFood(w.us, c.food);
        u32 most = 0, least = 0;
        GetSellLimits(w.us, &most, &least);
        EXPECT_EQ(least, 11u);
        EXPECT_EQ(most, c.sellMax) << "gold " << c.gold << " food " << c.food;
        GetBuyLimits(w.us, &most, &least);
        EXPECT_EQ(least, 1u);
        EXPECT_EQ(most, c.buyMax) << "gold " << c.gold << " food " << c.food;
        EXPECT_EQ(CheckSellFood(w.us), c.sellRefusal);
        EXPECT_EQ(CheckBuyFood(w.us), c.buyRefusal);
    }
    const u32 trader = w.Special(MARKET_CITY);
    SetForceGold(w.us, 100);
    SetForceFood(w.us, 100);
    // Rounding goes against the trader both ways: 21 food earns one gold although 22 would earn
    // two, and 9 food costs three although 9 / 4 is little more than two.
    DoSellFood(w.us, trader, 21, true);  // 21 / 11: one gold, rounded down
    EXPECT_EQ(GetForceGold(w.us), 101u);
    EXPECT_EQ(GetForceFood(w.us), 79u);
    DoBuyFood(w.us, trader, 9, false);  // 9 / 4: three gold, rounded up
    EXPECT_EQ(GetForceGold(w.us), 98u);
    EXPECT_EQ(GetForceFood(w.us), 88u);
    // The 100 comes from the sale alone; the purchase was made with the reward switched off.
    EXPECT_EQ(GetOfficerExperience(trader), 100u);
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u) << "only the rewarded trade spends a command";

    u32 cities[MAX_CITIES + 1], traders[MAX_OFFICERS + 1];
    EXPECT_EQ(ListMarketCities(w.us, cities), 1u);
    EXPECT_EQ(ListTraders(cities, true, traders), 1u);
}

TEST(Inspection, SituationByMonthAndCityStatus)
{
    struct Case {
        u32 month;
        u16 status;
        InspectionSituation expected;
    } cases[] = {
        {7, CITY_STATUS_GOOD_HARVEST, INSPECT_HARVEST_FESTIVAL},
        {7, CITY_STATUS_GOOD_HARVEST | CITY_STATUS_PLAGUE, INSPECT_HARVEST_FESTIVAL},
        {10, CITY_STATUS_PLAGUE, INSPECT_PLAGUE},
        {4, CITY_STATUS_LOCUSTS, INSPECT_LOCUSTS},
        {7, CITY_STATUS_BAD_HARVEST, INSPECT_BAD_HARVEST},
        {4, CITY_STATUS_TYPHOON, INSPECT_FLOOD},
        {4, CITY_STATUS_FLOOD, INSPECT_FLOOD},
    };
    for (const Case& c : cases) {
        // Every case gets a new world, so status bits from one case cannot reach the next.
        MissionWorld w;
        const u32 o = w.Special(MARKET_CITY);
        g_worldHeader.month = static_cast<u8>(c.month);
        SetCityStatusBits(MARKET_CITY, c.status);
        EXPECT_EQ(ChooseInspectionSituation(MARKET_CITY, o), c.expected) << "month " << c.month;
    }
}

TEST(Inspection, ThePoorAskForAlmsOnSomeDays)
{
    MissionWorld w;
    const u32 o = w.Special(MARKET_CITY);
    g_worldHeader.month = 2;
    // No loyalty and modest stores put the city in the state where bandits, alms and petitions can
    // all come up.
    SetCityLoyalty(MARKET_CITY, 0);
    SetForceGold(w.us, 1000);
    SetForceFood(w.us, 1000);
    u32 seen[9] = {};
    // The situation depends on the date seed, so 400 seeds are tried and only whether each one
    // turns up is checked, not how often.
    for (u32 seed = 1; seed <= 400; ++seed) {
        SetDateSeed(seed);
        ++seen[ChooseInspectionSituation(MARKET_CITY, o)];
    }
    EXPECT_GT(seen[INSPECT_BANDITS], 0u);
    EXPECT_GT(seen[INSPECT_ALMS], 0u) << "alms drawn on their own, not on the bandits' failed draw";
    EXPECT_GT(seen[INSPECT_PETITION], 0u);
    EXPECT_EQ(seen[INSPECT_VOLUNTEERS], 0u) << "fame below 400";
}

TEST(Inspection, AlmsAndPetitionsInAnEmptyCityWithNoLoyalty)
{
    MissionWorld w;
    const u32 o = w.Special(MARKET_CITY);
    SetCityPopulation(MARKET_CITY, 0);
    SetCityLoyalty(MARKET_CITY, 0);
    SetForceGold(w.us, 5000);
    SetForceFood(w.us, 5000);
    // With no people and no loyalty the divisor would be 0, so it is held at 1. Gold counts four
    // times, giving v = 400.
    const InspectionOutcome gold = DoAlms(MARKET_CITY, o, false, 100);
    EXPECT_EQ(GetForceGold(w.us), 4900u);
    EXPECT_EQ(gold.message, 36060u) << "v = 100 / 1 x 4: the largest thanks";
    EXPECT_EQ(GetCityLoyalty(MARKET_CITY), 41u);

    // The alms just raised loyalty to 41, so it goes back to 0 to bring the divisor of the
    // petition down to its floor as well.
    SetCityLoyalty(MARKET_CITY, 0);
    const InspectionOutcome petition = DoPetition(MARKET_CITY, o, true, 30);
    EXPECT_EQ(petition.amount, 30u);  // 30 / max((0 + 0) x 10, 1)
    EXPECT_EQ(GetForceFood(w.us), 4970u);

    SetCityPopulation(MARKET_CITY, 100);  // q = 10
    SetCityLoyalty(MARKET_CITY, 40);
    // Food counts once, and the divisor is q + loyalty = 10 + 40 = 50. A v of 2 is too little, and
    // loyalty drops by 78 / 10 = 7, from 40 to 33.
    const InspectionOutcome stingy = DoAlms(MARKET_CITY, o, true, 100);  // v = 100 / 50 = 2
    EXPECT_EQ(stingy.message, 36063u);
    EXPECT_FALSE(stingy.success);
    EXPECT_EQ(GetCityLoyalty(MARKET_CITY), 33u);  // - (80 - 2) / 10
}

TEST(Inspection, ReliefFestivalAndTheInspectedMark)
{
    MissionWorld w;
    const u32 o = w.Special(MARKET_CITY);
    SetCityPopulation(MARKET_CITY, 400);  // q = 20
    SetCityLoyalty(MARKET_CITY, 50);
    SetForceGold(w.us, 5000);
    const u32 fame = GetForceStoredFame(w.us);
    const InspectionOutcome relief = DoDisasterRelief(MARKET_CITY, o, INSPECT_PLAGUE, RELIEF_GOLD);
    EXPECT_EQ(GetForceGold(w.us), 5000u - 1200);
    EXPECT_GE(GetCityLoyalty(MARKET_CITY), 58u);  // + 8 + up to 4
    EXPECT_LE(GetCityLoyalty(MARKET_CITY), 62u);
    EXPECT_EQ(GetForceStoredFame(w.us), fame + 5);
    EXPECT_EQ(relief.message, 36008u);
    EXPECT_EQ(relief.bonus, 75u);

    SetCityAgriculture(MARKET_CITY, 100);
    const u32 food = GetForceFood(w.us);
    // Ending the festival brings in food but does not count as a success; joining costs all his
    // stamina and earns a bonus.
    const InspectionOutcome ended = DoHarvestFestival(MARKET_CITY, o, FESTIVAL_END);
    EXPECT_GE(GetForceFood(w.us), food + 3000);
    EXPECT_FALSE(ended.success);
    const InspectionOutcome joined = DoHarvestFestival(MARKET_CITY, o, FESTIVAL_JOIN);
    EXPECT_EQ(GetOfficerStamina(o), 0u);
    EXPECT_EQ(joined.bonus, 100u);

    u32 cities[MAX_CITIES + 1];
    // Joining left him with no stamina, so it is restored before asking which cities can still be
    // inspected.
    SetOfficerStamina(o, 100);
    EXPECT_EQ(ListInspectionCities(w.us, cities), 1u);
    // The city was still listed after three acts; it is this closing call that marks it as
    // inspected and takes the bonus.
    FinishInspection(MARKET_CITY, o, joined.bonus);
    EXPECT_EQ(GetOfficerExperience(o), 350u);
    EXPECT_EQ(ListInspectionCities(w.us, cities), 0u) << "inspected this month";
}

}  // namespace

namespace {

TEST(Inspection, BanditsAndVolunteers)
{
    MissionWorld w;
    const u32 o = w.Special(MARKET_CITY);
    SetCityLoyalty(MARKET_CITY, 50);
    SetForceStoredFame(w.us, 500);
    SetForceGold(w.us, 3000);
    // The three answers to the bandits are tried in one world, so each starts from the loyalty,
    // fame and gold the last one left.
    const InspectionOutcome ignored = DoBandits(MARKET_CITY, o, BANDITS_IGNORE);
    EXPECT_EQ(ignored.message, 36034u);
    EXPECT_FALSE(ignored.success);
    EXPECT_GE(GetCityLoyalty(MARKET_CITY), 41u);  // - (5 + up to 4)
    EXPECT_LE(GetCityLoyalty(MARKET_CITY), 45u);
    EXPECT_GE(GetForceStoredFame(w.us), 481u);  // - (15 + up to 4)
    EXPECT_LE(GetForceStoredFame(w.us), 485u);

    const InspectionOutcome paid = DoBandits(MARKET_CITY, o, BANDITS_PAY);
    EXPECT_EQ(GetForceGold(w.us), 2000u);
    // Whether paying works is drawn, so the message is checked against the reported success. The
    // 1000 gold is gone either way.
    EXPECT_EQ(paid.message, paid.success ? 36032u : 36033u);
    EXPECT_EQ(paid.bonus, 0u);

    const InspectionOutcome fought = DoBandits(MARKET_CITY, o, BANDITS_SUBDUE);
    // A lost fight still earns half the bonus of a won one.
    EXPECT_EQ(fought.bonus, fought.success ? 100u : 50u);
    EXPECT_EQ(fought.followUp, fought.success ? 36037u : 36039u);

    // Fame is read only now, because ignoring the bandits lowered it, and the number of volunteers
    // depends on it.
    const u32 fame = GetForceFame(w.us), reserve = GetCityReserveSoldiers(MARKET_CITY);
    const InspectionOutcome joined = DoVolunteers(MARKET_CITY, o, true);
    EXPECT_EQ(joined.message, 36017u);
    // Ten volunteers for each point of fame and a draw below 1000: a fame of 480 would bring 4800
    // to 5799.
    EXPECT_GE(GetCityReserveSoldiers(MARKET_CITY), reserve + 10 * fame);
    EXPECT_LT(GetCityReserveSoldiers(MARKET_CITY), reserve + 10 * fame + 1000);
    EXPECT_EQ(joined.amount, GetCityReserveSoldiers(MARKET_CITY));
}

}  // namespace
