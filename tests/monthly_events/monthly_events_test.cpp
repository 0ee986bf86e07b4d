/*
 * Runs the steps of the month start one at a time on small hand-built worlds and checks the state
 * they leave and the messages they tell. A test builds forces and officers, makes one force a
 * person's where messages or questions matter, calls one step, then reads the world back and the
 * calls recorded by the fixture. Where chance decides, it loops over seeds and either predicts the
 * draw or bounds how often the outcome occurs. Several tests end with the invariant check, which
 * catches lists and owners that no longer agree after an officer has moved.
 */
#include <gtest/gtest.h>

#include "platform/gbk.h"

#include "monthly_events/event_fixture.h"
#include "flow/event_messages.h"
#include "flow/monthly_events.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

using MonthlyEventsTest = EventTest;

// ---- market, cities ---------------------------------------------------------------------------

TEST_F(MonthlyEventsTest, MarketRatesStartAt11And4AndStayInTheirRanges)
{
    // The rates are first put at 14 and 1, away from the starting values, so that 11 and 4 can
    // only come from the new game option. The option must be cleared afterwards, or the walk below
    // would not be that of a running game.
    SetOptionFlags(OPTION_NEW_GAME);
    SetFoodSellRate(14);
    SetFoodBuyRate(1);
    UpdateMarketRates();
    EXPECT_EQ(GetFoodSellRate(), 11u);
    EXPECT_EQ(GetFoodBuyRate(), 4u);
    ClearOptionFlags(OPTION_NEW_GAME);

    // Twenty years of months, 190 to 209. Both rates may move by 3 around their start, 8 to 14 and
    // 1 to 7; the two flags make sure that the ranges are not kept merely by standing still.
    bool sellMoved = false;
    bool buyMoved = false;
    for (u32 m = 0; m < 240; ++m) {
        SetDate(190 + m / 12, m % 12 + 1);
        u32 sell = GetFoodSellRate();
        u32 buy = GetFoodBuyRate();
        UpdateMarketRates();
        sellMoved = sellMoved || GetFoodSellRate() != sell;
        buyMoved = buyMoved || GetFoodBuyRate() != buy;
        ASSERT_GE(GetFoodSellRate(), 8u);
        ASSERT_LE(GetFoodSellRate(), 14u);
        ASSERT_GE(GetFoodBuyRate(), 1u);
        ASSERT_LE(GetFoodBuyRate(), 7u);
    }
    EXPECT_TRUE(sellMoved);
    EXPECT_TRUE(buyMoved);
}

TEST_F(MonthlyEventsTest, CityGrowthFollowsTheTableAndStopsAtTheCap)
{
    // City 1 gets an owner here; the cases then set its value and loyalty directly, so they don't
    // depend on each other's order.
    world().AddForce(1);
    struct Case {
        u32 index;
        u32 value;
        u32 loyalty;
        u32 growth;
    };
    // City 1: agriculture cap 650, commerce cap 510; flood control 100, defence 999.
    const Case cases[] = {
        {CITY_VALUE_AGRICULTURE, 0, 100, 6},   {CITY_VALUE_AGRICULTURE, 325, 100, 2},
        {CITY_VALUE_AGRICULTURE, 650, 100, 0}, {CITY_VALUE_AGRICULTURE, 0, 50, 3},
        {CITY_VALUE_FLOOD_CONTROL, 0, 100, 4}, {CITY_VALUE_FLOOD_CONTROL, 100, 100, 0},
        {CITY_VALUE_COMMERCE, 510, 100, 0},    {CITY_VALUE_COMMERCE, 0, 0, 0},
        {CITY_VALUE_DEFENCE, 0, 100, 8},       {CITY_VALUE_DEFENCE, 999, 100, 0},
        {CITY_VALUE_DEFENCE, 500, 100, 3},
    };
    // The expected growth falls as the value nears its cap and as loyalty drops: agriculture at 0
    // grows by 6 with loyalty 100 but by 3 with loyalty 50, and commerce at 0 with loyalty 0 does
    // not grow. The table is searched by value index because the cases are not in its order.
    for (const Case& c : cases) {
        SetCityValue(1, c.index, c.value);
        SetCityLoyalty(1, c.loyalty);
        for (const CityGrowthRow& row : g_cityGrowthTable) {
            if (row.valueIndex == c.index) {
                EXPECT_EQ(CalcCityGrowth(1, row), c.growth) << "value index " << c.index << " at " << c.value;
            }
        }
    }
    // The monthly pass adds it and never passes the cap.
    SetCityAgriculture(1, 648);
    // Agriculture stands at 648, two below the cap of 650, so a step of more than 2 would pass the
    // cap if it were not cut. The lower bound makes sure that the pass does not take anything
    // away.
    SetCityLoyalty(1, 100);
    RunCityMonthlyPass();
    EXPECT_LE(GetCityAgriculture(1), 650u);
    EXPECT_GE(GetCityAgriculture(1), 648u);
}

TEST_F(MonthlyEventsTest, ComputerCitiesRecoverTheirPeopleButAPersonsCitiesDoNot)
{
    u32 computer = world().AddForce(1);
    u32 player = world().AddForce(16);
    MakePlayer(player);
    // Both rulers get the same character, which leaves who controls the force as the difference
    // between the two cities.
    SetOfficerCharacter(GetForceRuler(computer), 3);
    SetOfficerCharacter(GetForceRuler(player), 3);
    bool recovered = false;
    for (u32 m = 0; m < 60; ++m) {
        // Loyalty is put back to 50 before each pass, so gains don't add up over the 60 months and
        // the bound below holds for a single month.
        SetCityLoyalty(1, 50);
        SetCityLoyalty(16, 50);
        RunCityMonthlyPass();
        EXPECT_EQ(GetCityLoyalty(16), 50u);
        recovered = recovered || GetCityLoyalty(1) > 50;
        // The most one month may give at loyalty 50 is 50 / 20 + 3 = 2 + 3, so 55 is the ceiling.
        EXPECT_LE(GetCityLoyalty(1), 50u + 50 / 20 + 3);
    }
    EXPECT_TRUE(recovered);
}

TEST_F(MonthlyEventsTest, RevoltCountdownCostsTheInstigatorFameAndTellsHisAdvisor)
{
    u32 owner = world().AddForce(1);
    u32 instigator = world().AddForce(16);
    MakePlayer(instigator);
    SetDifficulty(0);
    u32 advisor = world().AddOfficer(instigator, 16);
    SetForceAdvisor(instigator, advisor);
    SetForceStoredFame(instigator, 100);
    // The countdown belongs to the city that is to revolt, while the force stored beside it is the
    // one that stirred it up. With 2 months left, the first pass only counts down and the second
    // ends the affair.
    SetCityRevoltMonths(1, 2);
    SetCityRevoltForce(1, instigator);

    RunCityMonthlyPass();
    EXPECT_EQ(GetCityRevoltMonths(1), 1u);
    EXPECT_EQ(GetCityRevoltForce(1), instigator);
    EXPECT_FALSE(Told(20024));

    RunCityMonthlyPass();
    EXPECT_EQ(GetCityRevoltMonths(1), 0u);
    // 255 stands for no force. When the months reach 0 the instigator is cleared too, and his
    // stored fame falls by 10, from 100 to 90.
    EXPECT_EQ(GetCityRevoltForce(1), 255u);
    EXPECT_EQ(GetForceStoredFame(instigator), 90u);
    ASSERT_TRUE(Told(20024));
    EXPECT_EQ(FindTold(20024)->speaker, advisor);

    // Without an advisor there is nobody to speak, and the news comes as a different message,
    // 20025 instead of 20024.
    SetForceAdvisor(instigator, NO_OFFICER);
    SetCityRevoltMonths(1, 1);
    SetCityRevoltForce(1, instigator);
    RunCityMonthlyPass();
    EXPECT_TRUE(Told(20025));
    (void)owner;
}

TEST_F(MonthlyEventsTest, RevoltCountdownOfAVanishedForceWritesNothing)
{
    world().AddForce(1);
    SetCityRevoltMonths(1, 1);
    SetCityRevoltForce(1, 7);  // an empty slot
    RunCityMonthlyPass();
    // The city's entry is cleared as usual, but the fame of the empty slot must stay 0: the loss
    // of 10 may not be charged to a force that does not exist.
    EXPECT_EQ(GetCityRevoltForce(1), 255u);
    EXPECT_EQ(GetForceStoredFame(7), 0u);
}

// ---- departures -----------------------------------------------------------------------------

TEST_F(MonthlyEventsTest, SpecialPersonsLeaveWithChance17AtFame0AndGoToAnotherForce)
{
    // The chance in percent falls as fame rises but does not reach 0: even at fame 1000 it is
    // still 3.
    EXPECT_EQ(CalcSpecialPersonDepartureChance(0), 17u);
    EXPECT_EQ(CalcSpecialPersonDepartureChance(700), 7u);
    EXPECT_EQ(CalcSpecialPersonDepartureChance(1000), 3u);

    u32 departures = 0;
    for (i32 seed = 1; seed <= 300; ++seed) {
        // A fresh world for each seed, since a special person who has left would not be there for
        // the next try.
        Restart();
        u32 force = world().AddForce(1);
        world().AddForce(16);
        MakePlayer(force);
        u32 special = world().AddOfficer(force, 1);
        MakeSpecialPerson(special);
        SetFame(force, 0);
        // The seed is used twice: first to draw the number the step will see, then to run the step
        // on the same draw. This works only while the departure roll is the first draw the step
        // makes; another draw before it would break the prediction.
        SeedRandom(seed);
        bool expected = RandomBelow(100) < 17;
        SeedRandom(seed);
        RunSpecialPersonDepartures();
        ASSERT_EQ(IsOfficerFree(special), expected) << "seed " << seed;
        if (expected) {
            ++departures;
            // He must turn up in a city that his old force does not own, which is why a second
            // force was added.
            EXPECT_NE(GetCityOwner(GetOfficerCity(special)), force);
            EXPECT_TRUE(Told(20009));
            ASSERT_TRUE(WorldInvariantsHold());
        }
    }
    // At 17 percent, 300 seeds give about 51 departures; the bounds leave room on both sides.
    EXPECT_GT(departures, 30u);
    EXPECT_LT(departures, 80u);
}

TEST_F(MonthlyEventsTest, AtMostOneDisloyalOfficerLeavesAForceAMonthAndNoneFromAFamousOne)
{
    u32 total = 0;
    for (i32 seed = 1; seed <= 150; ++seed) {
        Restart();
        u32 force = world().AddForce(1, {.compatibility = 0});
        u32 officers[6];
        for (u32& o : officers) {
            // Loyalty 0 and a compatibility 75 away from the ruler's 0 make all six likely to go,
            // so a month in which two leave would show up quickly without the limit of one.
            o = world().AddOfficer(force, 1, {.loyalty = 0, .compatibility = 75});
        }
        SetFame(force, 0);
        SeedRandom(seed);
        RunDisloyalDepartures();
        u32 left = 0;
        for (u32 o : officers) {
            left += IsOfficerFree(o) ? 1 : 0;
        }
        ASSERT_LE(left, 1u) << "seed " << seed;
        total += left;
    }
    // Guards against the limit being kept because nobody leaves at all.
    EXPECT_GT(total, 30u);

    // The same kind of officer under a ruler of fame 500: the fame alone must hold him, in all 50
    // seeds.
    for (i32 seed = 1; seed <= 50; ++seed) {
        Restart();
        u32 force = world().AddForce(1, {.compatibility = 0});
        u32 o = world().AddOfficer(force, 1, {.loyalty = 0, .compatibility = 75});
        SetFame(force, 500);
        SeedRandom(seed);
        RunDisloyalDepartures();
        ASSERT_FALSE(IsOfficerFree(o));
    }
}

TEST_F(MonthlyEventsTest, AgentsSwornOfficersAndCloseFriendsOfTheRulerNeverLeaveDisloyally)
{
    for (i32 seed = 1; seed <= 60; ++seed) {
        Restart();
        u32 force = world().AddForce(1, {.compatibility = 0});
        // The agent and the sworn officer have the loyalty and compatibility that make others
        // leave, so only their marks keep them. The third has no mark and is held by being just 14
        // away from the ruler.
        u32 agent = world().AddOfficer(force, 1, {.loyalty = 0, .compatibility = 75});
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, 5);
        u32 sworn = world().AddOfficer(force, 1, {.loyalty = 0, .compatibility = 75});
        SetOfficerSecretlySworn(sworn);
        u32 friendly = world().AddOfficer(force, 1, {.loyalty = 0, .compatibility = 14});
        SetFame(force, 0);
        SeedRandom(seed);
        RunDisloyalDepartures();
        ASSERT_FALSE(IsOfficerFree(agent) || IsOfficerFree(sworn) || IsOfficerFree(friendly));
    }
}

// ---- joining --------------------------------------------------------------------------------

TEST_F(MonthlyEventsTest, APersonIsAskedBeforeAFreeOfficerJoins)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    u32 a = world().AddFreeOfficer(1);
    u32 b = world().AddFreeOfficer(1);

    // The answer must be queued, as a question with an empty queue is answered no. The exact list
    // of messages also fixes their order.
    QueueAnswers({1});
    EXPECT_TRUE(OfferOfficerToForce(a, force));
    EXPECT_EQ(GetOfficerForce(a), force);
    EXPECT_EQ(GetOfficerCity(a), 1u);
    EXPECT_EQ(ToldNumbers(), (std::vector<u32>{20043, 20000, 20049}));

    // The record is emptied first, so that 26037 can only come from the refusal. A refused officer
    // stays free.
    ForgetTold();
    QueueAnswers({0});
    EXPECT_FALSE(OfferOfficerToForce(b, force));
    EXPECT_TRUE(IsOfficerFree(b));
    EXPECT_TRUE(Told(26037));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(MonthlyEventsTest, FreeOfficersWantToJoinOnlyCloseRulersWhoseForceTheyDidNotLeave)
{
    // The limit lies at a distance of 10: the ruler has 10, so an officer with 0 is just close
    // enough and one with 21, a distance of 11, is not. The former follower matches the ruler
    // exactly and is turned away only because of the force he left.
    u32 force = world().AddForce(1, {.compatibility = 10});
    u32 close = world().AddFreeOfficer(1, {.compatibility = 0});
    u32 distant = world().AddFreeOfficer(1, {.compatibility = 21});
    u32 former = world().AddFreeOfficer(1, {.compatibility = 10});
    SetOfficerFormerForce(former, force);
    u32 wanted = 0;
    for (i32 seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        // The draw is predicted by seeding twice. The calls for the other two officers come after
        // it and may draw as they like, since the next round seeds again.
        bool expected = RandomBelow(100) >= 50;
        SeedRandom(seed);
        ASSERT_EQ(WantsToJoin(close, force), expected);
        wanted += expected ? 1 : 0;
        ASSERT_FALSE(WantsToJoin(distant, force));
        ASSERT_FALSE(WantsToJoin(former, force));
    }
    EXPECT_GT(wanted, 60u);
}

TEST_F(MonthlyEventsTest, AgentJoinChanceFollowsAbilityAgentCountAndKinship)
{
    u32 force = world().AddForce(1);
    u32 secret = world().AddForce(16, {.kinGroup = 4});
    u32 plain = world().AddFreeOfficer(1);
    // An officer who is not an agent has no chance to work out: he gets 100.
    EXPECT_EQ(AgentJoinChance(plain, force), 100u);

    struct Case {
        u32 best;
        u32 chance;
    };
    // The chance falls with the best ability and breaks off at the top: 95 still gives 11, but 96
    // gives 0. All three abilities are set alike, so it does not matter here which one is the
    // best.
    const Case cases[] = {{20, 97}, {80, 44}, {95, 11}, {96, 0}, {100, 0}};
    for (const Case& c : cases) {
        u32 agent = world().AddFreeOfficer(1, {.war = c.best, .intelligence = c.best, .politics = c.best});
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, secret);
        EXPECT_EQ(AgentJoinChance(agent, force), c.chance) << "best ability " << c.best;
    }
    // Abilities of 10 would not keep him out by the table above; he shares kin group 4 with the
    // ruler of the force he secretly serves, and that alone brings the chance to 0.
    u32 kinsman = world().AddFreeOfficer(1, {.war = 10, .intelligence = 10, .politics = 10, .kinGroup = 4});
    SetOfficerPlantedAgent(kinsman);
    SetOfficerSecretForce(kinsman, secret);
    EXPECT_EQ(AgentJoinChance(kinsman, force), 0u);

    u32 low = world().AddFreeOfficer(1, {.war = 10, .intelligence = 10, .politics = 10});
    SetOfficerPlantedAgent(low);
    SetOfficerSecretForce(low, secret);
    // The same weak abilities without the kinship. Three agents of the same secret force already
    // serve here, and that is enough to shut out another.
    for (u32 i = 0; i < 3; ++i) {
        u32 present = world().AddOfficer(force, 1);
        SetOfficerPlantedAgent(present);
        SetOfficerSecretForce(present, secret);
    }
    EXPECT_EQ(AgentJoinChance(low, force), 0u);
}

TEST_F(MonthlyEventsTest, PlantedAgentsAmongTheFreeOfficersGoHome)
{
    u32 owner = world().AddForce(1);
    u32 secret = world().AddForce(16);
    MakePlayer(secret);
    // The second city makes the two ways home distinguishable: city 16 is the ruler's, city 15
    // merely belongs to the force.
    world().GiveCity(secret, 15);

    // In an unowned city: home to the city of his force's ruler.
    u32 stray = world().AddFreeOfficer(35);
    SetOfficerPlantedAgent(stray);
    SetOfficerSecretForce(stray, secret);
    // In a city of his own force: he joins there.
    u32 local = world().AddFreeOfficer(15);
    SetOfficerPlantedAgent(local);
    SetOfficerSecretForce(local, secret);
    // In a city of another force that will not take him (abilities too high): home again.
    u32 refused = world().AddFreeOfficer(1, {.war = 100, .intelligence = 100, .politics = 100});
    SetOfficerPlantedAgent(refused);
    SetOfficerSecretForce(refused, secret);

    // No seed is needed for the one in the foreign city: with a best ability of 100 his chance to
    // be taken in is 0.
    RunFreeOfficerJoining();
    EXPECT_EQ(GetOfficerForce(stray), secret);
    EXPECT_EQ(GetOfficerCity(stray), 16u);
    // Once home he is an ordinary officer: the agent mark goes and his loyalty is 100. Each of the
    // three ways back has its own message.
    EXPECT_FALSE(IsOfficerPlantedAgent(stray));
    EXPECT_EQ(GetOfficerLoyalty(stray), 100u);
    EXPECT_TRUE(Told(20005));
    EXPECT_EQ(GetOfficerForce(local), secret);
    EXPECT_EQ(GetOfficerCity(local), 15u);
    EXPECT_TRUE(Told(20002));
    EXPECT_EQ(GetOfficerForce(refused), secret);
    EXPECT_EQ(GetOfficerCity(refused), 16u);
    EXPECT_TRUE(Told(20003));
    EXPECT_TRUE(WorldInvariantsHold());
    (void)owner;
}

TEST_F(MonthlyEventsTest, AnAgentWhoseForceIsGoneStopsBeingOneInsteadOfGoingHome)
{
    u32 stray = world().AddFreeOfficer(35);
    SetOfficerPlantedAgent(stray);
    SetOfficerSecretForce(stray, 9);  // an empty slot
    RunFreeOfficerJoining();
    // With no force to return to, he stays where he is as a free officer. Both the mark and the
    // secret force have to go, or he would remain bound to slot 9 when a new force takes it.
    EXPECT_TRUE(IsOfficerFree(stray));
    EXPECT_FALSE(IsOfficerPlantedAgent(stray));
    EXPECT_EQ(GetOfficerSecretForce(stray), 255u);
    EXPECT_TRUE(WorldInvariantsHold());
}

// ---- healers, agents ------------------------------------------------------------------------

TEST_F(MonthlyEventsTest, HealersCureTheInjuredOfTheirCity)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    u32 healer = world().AddOfficer(force, 1);
    // The person number 492 makes this officer a healer; nothing else about him is special.
    GetOfficerProfile(healer)->personId = 492;
    u32 injured = world().AddOfficer(force, 1);
    SetOfficerInjury(injured, 4);
    u32 elsewhere = world().AddOfficer(force, 2);
    SetOfficerInjury(elsewhere, 4);
    RunHealers();
    EXPECT_EQ(GetOfficerInjury(injured), 0u);
    EXPECT_EQ(GetOfficerInjury(elsewhere), 4u);
    // One healer's message and one for the cured officer; the injured man in city 2 causes none,
    // since a healer works only where he is.
    EXPECT_EQ(ToldNumbers(), (std::vector<u32>{20032, 20035}));

    // The owner of item 10 heals in his city; a free owner of item 11 heals nobody.
    ForgetTold();
    u32 doctor = world().AddOfficer(force, 2);
    world().GiveItem(doctor, 10);
    u32 wanderer = world().AddFreeOfficer(3);
    world().GiveItem(wanderer, 11);
    u32 far = world().AddOfficer(force, 3);
    SetOfficerInjury(far, 2);
    // The healer of city 1 is still there but has nobody left to cure, and the list shows that he
    // then says nothing. Only the owner of item 10 reports.
    RunHealers();
    EXPECT_EQ(GetOfficerInjury(elsewhere), 0u);
    EXPECT_EQ(GetOfficerInjury(far), 2u);
    EXPECT_EQ(ToldNumbers(), (std::vector<u32>{20038, 20035}));
}

TEST_F(MonthlyEventsTest, ExposedAgentsFleeHomeFromAComputerForce)
{
    u32 exposed = 0;
    for (i32 seed = 1; seed <= 80; ++seed) {
        Restart();
        u32 force = world().AddForce(1);
        u32 secret = world().AddForce(16);
        u32 detector = world().AddOfficer(force, 1, {.intelligence = 100, .politics = 90});
        // Detection needs a counsellor in the force, so the test first makes sure that these
        // abilities qualify him; otherwise a count of 0 would be hard to explain.
        ASSERT_TRUE(IsOfficerCounsellor(detector));
        u32 agent = world().AddOfficer(force, 1, {.soldiers = 1000});
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, secret);
        SetOfficerAgentMonths(agent, 6);
        SeedRandom(seed);
        RunAgentDetection();
        // Exposure shows as a change of force. The agent gains 100 experience and goes without his
        // troops: the 1000 soldiers stay behind in the reserve of city 1.
        if (GetOfficerForce(agent) == secret) {
            ++exposed;
            EXPECT_EQ(GetOfficerCity(agent), 16u);
            EXPECT_EQ(GetOfficerExperience(agent), 100u);
            EXPECT_EQ(GetOfficerSoldiers(agent), 0u);
            EXPECT_EQ(GetCityReserveSoldiers(1), 1000u);
            ASSERT_TRUE(WorldInvariantsHold());
        }
    }
    // Neither nearly none nor nearly all may be exposed; both bounds are wide, because only the
    // number over 80 seeds is known.
    EXPECT_GT(exposed, 20u);
    EXPECT_LT(exposed, 60u);
}

TEST_F(MonthlyEventsTest, DullSwornOrAbsentDetectorsUncoverNobodyAndAPersonIsOnlyTold)
{
    enum Detector { NONE, SWORN, DULL };
    // Without a detector only the ruler and the agent are in the force, so this also shows that
    // this ruler uncovers nobody himself.
    for (Detector kind : {NONE, SWORN, DULL}) {
        for (i32 seed = 1; seed <= 40; ++seed) {
            Restart();
            u32 force = world().AddForce(1);
            u32 secret = world().AddForce(16);
            if (kind != NONE) {
                u32 detector = world().AddOfficer(force, 1, {.intelligence = 100, .politics = 90});
                if (kind == SWORN) {
                    // His abilities are those of the able detector above; only being secretly
                    // sworn makes him useless.
                    SetOfficerSecretlySworn(detector);
                } else {
                    SetOfficerIntelligence(detector, 60);  // 60 / 2 - 30: chance 0
                }
            }
            u32 agent = world().AddOfficer(force, 1);
            SetOfficerPlantedAgent(agent);
            SetOfficerSecretForce(agent, secret);
            SeedRandom(seed);
            RunAgentDetection();
            ASSERT_EQ(GetOfficerForce(agent), force) << "detector kind " << kind;
        }
    }

    Restart();
    u32 player = world().AddForce(1);
    MakePlayer(player);
    u32 secret = world().AddForce(16);
    u32 detector = world().AddOfficer(player, 1, {.intelligence = 100, .politics = 90});
    u32 agent = world().AddOfficer(player, 1);
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, secret);
    SetOfficerAgentMonths(agent, 6);
    // No restart between seeds is needed: a person is merely told, so the agent stays in place and
    // can be tried again until the message appears.
    for (i32 seed = 1; seed <= 40 && !Told(20036); ++seed) {
        SeedRandom(seed);
        RunAgentDetection();
    }
    ASSERT_TRUE(Told(20036));
    EXPECT_EQ(FindTold(20036)->speaker, detector);
    EXPECT_EQ(GetOfficerForce(agent), player);
}

// ---- countdowns -----------------------------------------------------------------------------

TEST_F(MonthlyEventsTest, JointOperationsAndAlliancesRunOut)
{
    u32 a = world().AddForce(1);
    u32 b = world().AddForce(16);
    MakePlayer(a);
    SetJointOperationPartner(a, b);
    // One month left, so a single pass ends the operation and clears the partner as well.
    SetJointOperationMonths(a, 1);
    RunJointOperationCountdown();
    EXPECT_EQ(GetJointOperationMonths(a), 0u);
    EXPECT_EQ(GetJointOperationPartner(a), 255u);
    EXPECT_TRUE(Told(20027));  // no advisor

    world().Ally(a, b, 2);
    // A joint operation between the two allies, with 3 months still to run. It must end with the
    // alliance, though its own time is not up.
    SetJointOperationPartner(b, a);
    SetJointOperationMonths(b, 3);
    RunAllianceCountdown();
    EXPECT_EQ(GetAllianceMonths(a, b), 1u);
    EXPECT_FALSE(Told(20001));
    RunAllianceCountdown();
    EXPECT_FALSE(AreForcesAllied(a, b));
    // The alliance concerns two forces but its end is told once, not once for each.
    EXPECT_EQ(TimesTold(20001), 1u);
    EXPECT_EQ(GetJointOperationPartner(b), 255u);
}

TEST_F(MonthlyEventsTest, AJointDevelopmentGivesTheTechnologyToBothForcesWhenThePartnersMonthsRunOut)
{
    u32 a = world().AddForce(1);
    u32 b = world().AddForce(16);
    MakePlayer(b);
    for (u32 f : {a, b}) {
        SetJointDevelopmentTechnology(f, TECH_TOWER_SHIPS);
    }
    // Both sides store partner, technology and months. If a pass counted down for a force and
    // again for its partner, 2 months would be gone after one call; the check for 1 excludes that.
    SetJointDevelopmentPartner(a, b);
    SetJointDevelopmentPartner(b, a);
    SetJointDevelopmentMonthsLeft(a, 2);
    SetJointDevelopmentMonthsLeft(b, 2);
    RunJointDevelopment();
    EXPECT_EQ(GetJointDevelopmentMonthsLeft(a), 1u);
    EXPECT_EQ(GetJointDevelopmentMonthsLeft(b), 1u) << "each force counts down once a month";
    EXPECT_FALSE(HasForceTechnology(a, TECH_TOWER_SHIPS));
    RunJointDevelopment();
    // The second pass brings both forces to the end together. Both get the technology and have
    // partner and technology reset, yet the message comes once.
    for (u32 f : {a, b}) {
        EXPECT_TRUE(HasForceTechnology(f, TECH_TOWER_SHIPS));
        EXPECT_EQ(GetJointDevelopmentPartner(f), 255u);
        EXPECT_EQ(GetJointDevelopmentTechnology(f), 0u);
    }
    EXPECT_EQ(TimesTold(20075), 1u);
    // The name is compared in GBK, hence the suffix. A number without a name gives an empty string
    // and not a null pointer, which this comparison would tell apart.
    EXPECT_STREQ(GetTechnologyName(TECH_TOWER_SHIPS), "楼船"_gbk);
    EXPECT_STREQ(GetTechnologyName(7), "");
}

// ---- free officers seize a city -------------------------------------------------------------

TEST_F(MonthlyEventsTest, FreeOfficersSeizeAnUngarrisonedUnhappyCityIntoANewForce)
{
    // The old force has two cities and nobody stationed in the second, whose loyalty is only 40.
    // Its ally is there to show how a third force regards the rebels.
    u32 old = world().AddForce(1, {.compatibility = 0});
    world().GiveCity(old, 2);
    SetForceGold(old, 9000);
    SetForceFood(old, 4000);
    u32 other = world().AddForce(16);
    world().Ally(old, other);
    SetCityLoyalty(2, 40);
    u32 leader = world().AddFreeOfficer(2, {.war = 90, .charisma = 80, .fame = 500, .compatibility = 10});
    SetOfficerAmbition(leader, 9);
    u32 follower = world().AddFreeOfficer(2, {.war = 60, .charisma = 50, .compatibility = 40});
    u32 third = world().AddFreeOfficer(2, {.charisma = 60});
    // The agent has the highest charisma of the four, so he would stand out as a leader if agents
    // were not passed over; he must not even follow.
    u32 agent = world().AddFreeOfficer(2, {.charisma = 100});
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, other);

    RunFreeOfficerRebellion();
    u32 slot = GetOfficerForce(leader);
    // Slots 1 and 2 are taken, so the new force gets slot 3.
    ASSERT_EQ(slot, 3u);
    EXPECT_EQ(GetForceRuler(slot), leader);
    EXPECT_EQ(GetCityOwner(2), slot);
    // The new force takes half of the treasury and half of the food: 4500 of 9000 gold and 2000 of
    // 4000 food.
    EXPECT_EQ(GetForceGold(slot), 4500u);
    EXPECT_EQ(GetForceGold(old), 4500u);
    EXPECT_EQ(GetForceFood(slot), 2000u);
    // The leader's charisma of 80 gives 300 * 85 / 100 = 255, and with the fixed 300 the force
    // starts at a fame of 555.
    EXPECT_EQ(GetForceStoredFame(slot), 300u * (80 + 5) / 100 + 300);
    EXPECT_EQ(GetOfficerSoldiers(leader), 16000u);
    EXPECT_EQ(GetOfficerTraining(leader), 72u);
    EXPECT_EQ(GetOfficerMorale(leader), 48u);
    EXPECT_EQ(GetOfficerForce(follower), slot);
    // The follower's loyalty drops by a third of his distance from the new ruler: 40 - 10 = 30
    // gives 90. His troops follow his charisma of 50: half of 12000, or 6000.
    EXPECT_EQ(GetOfficerLoyalty(follower), 100u - 30 / 3);
    EXPECT_EQ(GetOfficerSoldiers(follower), 12000u * 50 / 100);
    EXPECT_EQ(GetOfficerForce(third), slot);
    EXPECT_TRUE(IsOfficerFree(agent));
    // The new force and the one it robbed hate each other fully, the ally of the old force by
    // half, and the entry of a force for itself must stay 0.
    EXPECT_EQ(GetForceHostility(slot, old), 100u);
    EXPECT_EQ(GetForceHostility(old, slot), 100u);
    EXPECT_EQ(GetForceHostility(other, slot), 50u);
    EXPECT_EQ(GetForceHostility(slot, slot), 0u);
    EXPECT_TRUE(Told(20041));
    EXPECT_EQ(PicturesShown(), std::vector<u32>{9});
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(MonthlyEventsTest, NoSeizureWithoutAFreeForceSlotOrWithAGarrison)
{
    // Fills all force slots. City 30 is then as ripe as can be, with loyalty 10, four free
    // officers and no garrison, so the lack of a slot is what prevents the seizure.
    for (u32 city = 1; city <= MAX_FORCES; ++city) {
        world().AddForce(city);
    }
    world().GiveCity(1, 30);
    SetCityLoyalty(30, 10);
    for (u32 i = 0; i < 4; ++i) {
        world().AddFreeOfficer(30);
    }
    RunFreeOfficerRebellion();
    EXPECT_EQ(GetCityOwner(30), 1u);

    Restart();
    u32 f = world().AddForce(1);
    // Now slots are free, but a single officer in city 2 counts as a garrison and is enough to
    // prevent the seizure.
    world().AddOfficer(f, 2);
    SetCityLoyalty(2, 10);
    for (u32 i = 0; i < 4; ++i) {
        world().AddFreeOfficer(2);
    }
    RunFreeOfficerRebellion();
    EXPECT_EQ(GetCityOwner(2), f);
}

// ---- items, petitions -----------------------------------------------------------------------

TEST_F(MonthlyEventsTest, TheMerchantSellsAPersonAnItemForThreeToFiveThousandGold)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    SetForceGold(force, 20000);
    u32 ruler = GetForceRuler(force);
    for (i32 seed = 1; seed <= 400 && !Told(26042); ++seed) {
        SeedRandom(seed);
        // A yes is queued for each try, as an empty queue would refuse the offer. Those left over
        // from tries without a merchant do no harm: all of them say yes.
        QueueAnswers({1});
        OfferMerchantItem();
    }
    ASSERT_TRUE(Told(26042));
    // The price is read off the treasury and must be at least 3000 and below 5000.
    u32 paid = 20000 - GetForceGold(force);
    EXPECT_GE(paid, 3000u);
    EXPECT_LT(paid, 5000u);
    EXPECT_EQ(ListOfficerItems(ruler, nullptr, true), 1u);
    EXPECT_FALSE(IsItemOwnedBy(ruler, ITEM_SEAL));
    EXPECT_TRUE(Told(26040));

    // No merchant for a force below 10,000 gold.
    ForgetTold();
    // 9999 is one below the limit. Message 26041 must be absent, so the offer is not made at all
    // rather than made and refused.
    SetForceGold(force, 9999);
    for (i32 seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        OfferMerchantItem();
    }
    EXPECT_FALSE(Told(26041));
}

TEST_F(MonthlyEventsTest, PickFreeItemSkipsOwnedItemsAndTheSealUnlessAsked)
{
    world().AddForce(1);
    u32 holder = world().AddOfficer(1, 1);
    // All items but the last, which is the seal, get an owner. With at most one item left to pick,
    // the result does not depend on chance.
    for (u32 item = 0; item < ITEM_COUNT - 1; ++item) {
        world().GiveItem(holder, item);
    }
    // 255 means that there is no item to pick; the seal is free but was not asked for.
    EXPECT_EQ(PickFreeItem(false), 255u);
    EXPECT_EQ(PickFreeItem(true), ITEM_SEAL);
    TransferItem(7, NO_OFFICER);
    EXPECT_EQ(PickFreeItem(false), 7u);
}

TEST_F(MonthlyEventsTest, AnItemIsFoundForAForceNowAndThen)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    bool found = false;
    for (i32 seed = 1; seed <= 300 && !found; ++seed) {
        SeedRandom(seed);
        found = FindItemForForce();
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(ListOfficerItems(GetForceRuler(force), nullptr, true), 1u);
    // The record was not cleared between the seeds, so the exact list also shows that tries
    // without a find tell nothing.
    EXPECT_EQ(ToldNumbers(), (std::vector<u32>{26038, 26039, 26040}));
    EXPECT_EQ(FindTold(26039)->speaker, MERCHANT_PERSON);
}

// Builds a force that meets the conditions for a petition: fame, several cities, and one unhappy
// city without a governor. The tests call the petition itself or the monthly check that leads to
// it.
class PetitionTest : public EventTest {
protected:
    // A person's force in cities 7, 9, 10, 19 and 20; city 10 in the middle without officers,
    // five officers around it in four cities.
    PetitionTest()
    {
        force = world().AddForce(7);
        MakePlayer(force);
        world().GiveCity(force, 10);
        world().GiveCity(force, 20);
        // He shares city 9 with another officer, so sending him away does not leave that city
        // empty.
        candidate = world().AddOfficer(force, 9);
        world().AddOfficer(force, 9);
        world().AddOfficer(force, 19);
        world().AddOfficer(force, 20);
        SetForceStoredFame(force, 1000);
        for (u32 city : {7u, 9u, 19u, 20u}) {
            SetCityLoyalty(city, 60);
        }
        SetCityLoyalty(10, 30);
    }
    u32 force = 255;
    u32 candidate = NO_OFFICER;
};

TEST_F(PetitionTest, TheChosenOfficerGovernsThePetitioningCity)
{
    QueueAnswers({1});
    QueueOfficerChoices({candidate});
    PetitionForGovernor(10);
    EXPECT_EQ(GetOfficerCity(candidate), 10u);
    EXPECT_TRUE(IsOfficerGovernor(candidate));
    // Granting the petition raises the loyalty by 7, from 30 to 37.
    EXPECT_EQ(GetCityLoyalty(10), 37u);
    EXPECT_EQ(ToldNumbers(), (std::vector<u32>{26043, 26048, 26044, 26045, 26049, 26046}));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(PetitionTest, ACancelledChoiceSendsNobodyButThePeopleAreThankedAsForYes)
{
    QueueAnswers({1});
    // Choosing nobody has to be queued explicitly, because an empty queue would pick the first
    // officer offered.
    QueueOfficerChoices({NO_OFFICER});
    PetitionForGovernor(10);
    EXPECT_EQ(GetCityFirstOfficer(10), NO_OFFICER);
    // The gain of 7 follows the answer yes, not the arrival of a governor.
    EXPECT_EQ(GetCityLoyalty(10), 37u);
    EXPECT_TRUE(Told(26046));
}

TEST_F(PetitionTest, RefusingThePetitionAngersThePeople)
{
    QueueAnswers({0});
    PetitionForGovernor(10);
    // A refusal costs as much as consent gives: 30 - 7 = 23.
    EXPECT_EQ(GetCityLoyalty(10), 23u);
    EXPECT_TRUE(Told(26047));
    EXPECT_FALSE(Told(26049));
}

TEST_F(PetitionTest, OnlyAnUngovernedUnhappyCityOfAFamousLargeForcePetitions)
{
    bool petitioned = false;
    for (u32 seed = 1; seed <= 200 && !petitioned; ++seed) {
        // The loop varies the date seed and not the general generator, and stops at the first
        // petition. No answer is queued, so that petition is refused.
        SetDateSeed(seed * 7919);
        RunPetitions();
        petitioned = Told(26043);
    }
    ASSERT_TRUE(petitioned);

    ForgetTold();
    // The earlier refusal left the people no happier, so the new officer in the city is what must
    // stop the petitions for all 200 seeds.
    world().AddOfficer(force, 10);  // a governor now
    for (u32 seed = 1; seed <= 200; ++seed) {
        SetDateSeed(seed * 7919);
        RunPetitions();
    }
    EXPECT_FALSE(Told(26043));
}

// ---- January, command points, fame ----------------------------------------------------------

TEST_F(MonthlyEventsTest, JanuaryClearsLastYearsDisasterMarksButNotThePlague)
{
    const u16 marks = CITY_STATUS_TYPHOON | CITY_STATUS_FLOOD | CITY_STATUS_LOCUSTS | CITY_STATUS_GOOD_HARVEST |
                      CITY_STATUS_BAD_HARVEST;
    // The marks are set again for each month. In February they must all stay and in January go,
    // while the plague outlasts both.
    for (u32 month : {2u, 1u}) {
        SetDate(191, month);
        SetCityStatusBits(5, marks | CITY_STATUS_PLAGUE);
        ClearYearlyDisasterFlags();
        EXPECT_EQ(TestCityStatus(5, marks), month != 1) << "month " << month;
        EXPECT_TRUE(HasCityPlague(5));
    }
}

TEST_F(MonthlyEventsTest, CommandPointsGrowWithTheSquareOfFame)
{
    // The values fit 5 + fame * fame / 100000 in whole numbers: 316 gives 99856 and adds nothing,
    // 317 gives 100489 and adds 1, and 1000 adds 10 for 15.
    const u32 cases[][2] = {{0, 5}, {316, 5}, {317, 6}, {500, 7}, {700, 9}, {1000, 15}};
    for (const auto& [fame, points] : cases) {
        EXPECT_EQ(CalcCommandPoints(fame), points) << "fame " << fame;
    }
    u32 force = world().AddForce(1);
    SetFame(force, 700);
    SetMonthlyCommandPoints();
    EXPECT_EQ(GetForceCommandPoints(force), 9u);
}

TEST_F(MonthlyEventsTest, FameDriftsLoyaltyDownBelow200UpFrom500AndNotBetween)
{
    struct Case {
        u32 fame;
        int direction;  // -1 down, 0 none, +1 up
    };
    // Pairs on both sides of 200 fix the lower limit: 199 still drifts down and 200 does not. 499
    // is the last fame without a drift.
    const Case cases[] = {{0, -1}, {199, -1}, {200, 0}, {499, 0}, {700, +1}};
    for (const Case& c : cases) {
        Restart();
        u32 force = world().AddForce(1);
        MakePlayer(force);
        u32 officers[8];
        for (u32& o : officers) {
            o = world().AddOfficer(force, 1, {.loyalty = 50});
            SetOfficerCharacter(o, 3);
        }
        u32 plain = world().AddOfficer(force, 1, {.loyalty = 50});  // grade 0 never drifts
        bool moved = false;
        for (i32 seed = 1; seed <= 60; ++seed) {
            // Fame is set anew for each seed and loyalty put back to 50 afterwards, so each round
            // starts from the same point.
            SetFame(force, c.fame);
            SeedRandom(seed);
            RunFameDrift();
            for (u32 o : officers) {
                // The loyalty is unsigned, so it is converted before the subtraction; otherwise 49
                // - 50 would not give -1.
                int d = static_cast<int>(GetOfficerLoyalty(o)) - 50;
                // Drift is a matter of chance, so an unchanged loyalty is allowed here and only a
                // step in the wrong direction fails. That steps happen at all is checked after the
                // loop.
                ASSERT_TRUE(c.direction == 0 ? d == 0 : d * c.direction >= 0) << "fame " << c.fame;
                moved = moved || d != 0;
                SetOfficerLoyalty(o, 50);
            }
            ASSERT_EQ(GetOfficerLoyalty(plain), 50u);
        }
        EXPECT_EQ(moved, c.direction != 0) << "fame " << c.fame;
    }
}

}  // namespace
