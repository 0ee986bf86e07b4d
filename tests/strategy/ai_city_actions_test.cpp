/*
 * Runs the steps by which a computer force manages its cities, first one by one and then together
 * through RunAiCityActions. They include giving duties, rewards and items, moving officers,
 * raising and handing out soldiers, calming, developing, plotting and recruiting. CityWorld
 * provides a force with gold, food, command points and an assessed workspace, and the tests then
 * set just what the step under test depends on. The steps read that workspace and share the
 * force's limited gold and command points, so the tests check both the direct result and what was
 * spent or left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow/month.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/city_actions.h"
#include "strategy/commands/development.h"
#include "strategy/commands/talent.h"
#include "strategy/entry_points.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

constexpr u32 CITY = 5;

// The field also holds the officer's character, so it is masked before the duties are compared.
u32 Duties(u32 officer) { return GetOfficerState(officer)->dutiesAndCharacter & MANAGER_DUTIES_MASK; }

// The constructor assesses the force while it has only its ruler. Officers, cities or soldiers
// added later are not in the workspace until AssessMilitarySituation runs again, which is why the
// worlds derived from this one call it a second time.
struct CityWorld {
    WorldFixture world;
    u32 force = NO_FORCE;
    CityWorld()
    {
        force = world.AddForce(CITY);
        g_currentForce = force;
        SetForceGold(force, 10000);
        SetForceFood(force, 20000);
        SetForceCommandPoints(force, 5);
        AssessMilitarySituation();
    }
    // The destructor body runs before the members are destroyed, so the workspace is released
    // while the world still exists.
    ~CityWorld() { FreeAiWorkspace(); }
    u32 Officer(u32 war, u32 intelligence, u32 politics, u32 charisma)
    {
        OfficerSpec spec;
        spec.war = war;
        spec.intelligence = intelligence;
        spec.politics = politics;
        spec.charisma = charisma;
        const u32 o = world.AddOfficer(force, CITY, spec);
        // Full stamina keeps tiredness from being the reason why an officer does not act.
        SetOfficerStamina(o, 100);
        return o;
    }
};

TEST(AiCities, SortedByThreatWithTiesInCityOrder)
{
    CityWorld w;
    for (u32 city : {2u, 3u, 9u}) {
        w.world.GiveCity(w.force, city);
    }
    const i32 threats[][2] = {{2, 150}, {3, 900}, {5, 199}, {9, 0}};
    for (const auto& t : threats) {
        g_aiWorkspace->slots[AI_THREAT + t[0]] = t[1];
    }
    // The list ends with NO_CITY, which is not part of the returned count, so there must be room
    // for one entry more than there are cities.
    u32 cities[MAX_CITIES + 1];
    ASSERT_EQ(AiSortCitiesByThreat(w.force, cities), 4u);
    // 150 and 199 share the key 1: city 2 stays ahead of city 5.
    EXPECT_EQ(std::vector<u32>(cities, cities + 5), (std::vector<u32>{3, 2, 5, 9, NO_CITY}));
}

TEST(AiManagerDuty, BestScoreAboveThresholdElseDomestic)
{
    CityWorld w;
    g_worldHeader.month = 1;
    struct Case {
        const char* what;
        u32 war, intelligence, politics, charisma;
        u32 duty;
    };
    // All the cases share one world and their order matters: the first statesman must already be
    // counted as a diplomat for the second, with the same abilities, to score half and fall back
    // to domestic duty.
    const Case cases[] = {
        {"a warrior", 95, 10, 10, 10, MANAGER_MILITARY},
        {"a schemer", 10, 95, 20, 10, MANAGER_PLOT},
        {"a statesman", 10, 10, 60, 10, MANAGER_DIPLOMACY},
        {"the second statesman scores half", 10, 10, 60, 10, MANAGER_DOMESTIC},
        {"nobody scores above 99", 40, 40, 40, 40, MANAGER_DOMESTIC},
    };
    for (const Case& c : cases) {
        const u32 o = w.Officer(c.war, c.intelligence, c.politics, c.charisma);
        AiAssignManagerDuty(o);
        EXPECT_EQ(Duties(o), c.duty) << c.what;
    }
    // Only the first statesman is counted. The one who ended up with domestic duty must not raise
    // the number.
    EXPECT_EQ(g_aiWorkspace->slots[AI_DIPLOMAT_COUNT], 1);

    // Outside the first month an officer keeps the duty he has.
    g_worldHeader.month = 2;
    const u32 keeper = w.Officer(95, 10, 10, 10);
    SetOfficerManagerDuties(keeper, MANAGER_PERSONNEL);
    AiAssignManagerDuty(keeper);
    EXPECT_EQ(Duties(keeper), MANAGER_PERSONNEL);
    // An officer without a duty is given one in any month; only an existing duty is protected
    // outside the first.
    SetOfficerManagerDuties(keeper, 0);
    AiAssignManagerDuty(keeper);
    EXPECT_EQ(Duties(keeper), MANAGER_MILITARY);
}

TEST(AiDistributeSoldiers, PoolsAndHandsOutBestFirstKeepingEverySoldier)
{
    CityWorld w;
    const u32 strong = w.Officer(90, 50, 50, 50);
    const u32 weak = w.Officer(20, 50, 50, 50);
    SetOfficerSoldiers(weak, 1000);
    SetCityReserveSoldiers(CITY, 500);
    const u32 ruler = GetForceRuler(w.force);
    // The total is taken before anything moves, because soldiers pass through a common pool and
    // may end up with someone else. Only the sum over the reserve and the three officers has to
    // stay the same.
    const u32 total = GetCityReserveSoldiers(CITY) + GetOfficerSoldiers(strong) + GetOfficerSoldiers(weak) +
                      GetOfficerSoldiers(ruler);

    EXPECT_EQ(AiDistributeSoldiers(CITY, 0), 0u);  // no room: nothing moves
    EXPECT_EQ(GetOfficerSoldiers(weak), 1000u);

    ASSERT_EQ(AiDistributeSoldiers(CITY, 1), 1u);
    const u32 after = GetCityReserveSoldiers(CITY) + GetOfficerSoldiers(strong) + GetOfficerSoldiers(weak) +
                      GetOfficerSoldiers(ruler);
    EXPECT_EQ(after, total);
    // The ruler is served first, then the better warrior.
    EXPECT_EQ(GetOfficerSoldiers(ruler), std::min(total, GetOfficerMaxSoldiers(ruler)));
    EXPECT_GE(GetOfficerSoldiers(strong), GetOfficerSoldiers(weak));
    EXPECT_TRUE(WorldInvariantsHold());

    // An empty reserve means that nothing is handed out, even when there is room.
    SetCityReserveSoldiers(CITY, 0);
    EXPECT_EQ(AiDistributeSoldiers(CITY, 1), 0u);
}

TEST(AiCalmPeople, SpendsFoodAndRaisesLoyaltyOnlyBelowTheTarget)
{
    CityWorld w;
    const u32 calmer = w.Officer(30, 30, 30, 30);  // the least able acts
    SetOfficerManagerDuties(calmer, MANAGER_SPECIAL);
    SetOfficerFaithfulness(GetForceRuler(w.force), 12);
    SetOfficerCharacter(GetForceRuler(w.force), 2);
    const u32 target = GetAiLoyaltyTarget(w.force);
    // This keeps target - 10 from wrapping below zero and makes sure that the loyalty of 5 used
    // later lies more than 15 under the target.
    ASSERT_GT(target, 20u);
    // Ten points under the target is not yet enough to make the force act.
    SetCityLoyalty(CITY, target - 10);
    EXPECT_EQ(AiCalmPeople(w.force, CITY), 0u);

    SetCityLoyalty(CITY, 5);
    SetCityPopulation(CITY, 10000);
    const u32 food = GetForceFood(w.force);
    ASSERT_EQ(AiCalmPeople(w.force, CITY), 1u);
    // The gain shrinks as loyalty rises: 10000 / (105 * 10) is 9 in whole numbers, so loyalty goes
    // from 5 to 14.
    EXPECT_EQ(GetCityLoyalty(CITY), 5u + 10000 / ((100 + 5) * 10));
    EXPECT_EQ(GetForceFood(w.force), food - 2500);
    EXPECT_TRUE(HasOfficerActed(calmer));
}

TEST(AiRewardOfficers, StopForTheWholeForceWhenGoldFallsBelowTheReserve)
{
    CityWorld w;
    const u32 a = w.Officer(50, 50, 50, 50);
    const u32 b = w.Officer(50, 50, 50, 50);
    for (u32 o : {a, b}) {
        SetOfficerLoyalty(o, 40);
        SetOfficerFaithfulness(o, 0);
    }
    // The list has no separate length, so it must end with NO_OFFICER.
    const u32 list[] = {a, b, NO_OFFICER};
    const u32 reserve = static_cast<u32>(GetAiGoldReserve());
    // Gold for one reward above the reserve.
    SetForceGold(w.force, reserve + 50);
    EXPECT_EQ(AiRewardOfficers(list), 0u);
    EXPECT_LT(GetForceGold(w.force), reserve);
    EXPECT_EQ(GetOfficerLoyalty(b), 40u);

    // Gold is now plentiful, so the next 0 can only come from the command points. With five points
    // the same list runs to its end and returns 1.
    SetForceGold(w.force, reserve + 5000);
    SetForceCommandPoints(w.force, 1);
    EXPECT_EQ(AiRewardOfficers(list), 0u);  // the one command point is spent on the first
    SetForceCommandPoints(w.force, 5);
    EXPECT_EQ(AiRewardOfficers(list), 1u);
}

// A quiet force in CITY with `officers` officers ready to march, past the opening months.
struct MoveWorld : CityWorld {
    explicit MoveWorld(u32 officers)
    {
        g_gameState.elapsedMonths = 24;
        // Starting at 1 leaves a place for the ruler, so `officers` is the whole number present.
        for (u32 i = 1; i < officers; ++i) {
            const u32 o = Officer(70, 50, 50, 50);
            SetOfficerManagerDuties(o, MANAGER_MILITARY);
        }
        OfficerIdList serving;
        ListCityOfficers(QUERY_SERVING, CITY, serving);
        for (u32 o : serving) {
            SetOfficerSoldiers(o, GetOfficerMaxSoldiers(o));
            SetOfficerTraining(o, 100);
            SetOfficerMorale(o, 100);
        }
        AssessMilitarySituation();
    }
    // A null list only counts the officers, which is all that the checks need.
    u32 Present() { return ListCityOfficers(QUERY_SERVING, CITY, nullptr); }
};

TEST(AiMoveOfficers, OneCityAnOwnerlessNeighbourATurnAndNeverTheNoneCity)
{
    MoveWorld w(10);
    // These checks settle the starting point: the force may make war, has no staging city and has
    // an ownerless neighbour. If one failed, the move below would prove nothing.
    ASSERT_TRUE(AiReadyForWar(w.force, NO_CITY));
    ASSERT_EQ(GetAiStagingCity(), NO_CITY);
    const u32 unowned = AiFindUnownedNeighbour(CITY);
    ASSERT_NE(unowned, NO_CITY);

    ASSERT_EQ(AiMoveOfficers(w.force, CITY), 1u);
    EXPECT_EQ(GetCityOwner(unowned), w.force);
    // A move never strips the city; at least three officers stay behind.
    EXPECT_GE(w.Present(), 3u);
    EXPECT_EQ(g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN], 1);
    EXPECT_EQ(GetForceCommandPoints(w.force), 4u);

    // The expansion of this turn is spent and there is no staging city: nobody else moves.
    AssessMilitarySituation();
    // The flag must be set after the assessment, which clears it.
    g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN] = 1;
    const u32 before = w.Present();
    EXPECT_EQ(AiMoveOfficers(w.force, CITY), 0u);
    EXPECT_EQ(w.Present(), before);
    // With no staging city the target would be NO_CITY, so this makes sure that no officer was
    // sent there.
    EXPECT_EQ(ListCityOfficers(QUERY_SERVING, NO_CITY, nullptr), 0u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiMoveOfficers, SmallCityOrEarlyMonthsSendNobody)
{
    {
        // Three officers are exactly the number that has to stay, so there is nobody to spare.
        // Each block ends its world before the next one is built.
        MoveWorld w(3);
        EXPECT_EQ(AiMoveOfficers(w.force, CITY), 0u);
        EXPECT_EQ(w.Present(), 3u);
    }
    {
        MoveWorld w(10);
        g_gameState.elapsedMonths = 1;  // not ready for war: nowhere to go
        EXPECT_EQ(AiMoveOfficers(w.force, CITY), 0u);
        EXPECT_EQ(w.Present(), 10u);
    }
}

TEST(AiMoveOfficers, StagingCityGathersOfficersOnceTheExpansionIsSpent)
{
    MoveWorld w(10);
    const u32 staging = AiFindUnownedNeighbour(CITY);
    w.world.GiveCity(w.force, staging);
    AssessMilitarySituation();
    // Both slots are written after the assessment, which would wipe them. With the expansion
    // spent, the staging city is the only destination left.
    g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN] = 1;
    g_aiWorkspace->slots[AI_STAGING_CITY] = static_cast<i32>(staging);
    ASSERT_EQ(AiMoveOfficers(w.force, CITY), 1u);
    EXPECT_GT(ListCityOfficers(QUERY_SERVING, staging, nullptr), 0u);
    EXPECT_GE(w.Present(), 3u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiDevelop, NeedsGoldAboveAThousandForEachDeveloper)
{
    CityWorld w;
    for (u32 i = 0; i < 3; ++i) {
        SetOfficerManagerDuties(w.Officer(50, 80, 80, 50), MANAGER_DOMESTIC);
    }
    // This shows that there is work for more than one developer, so the 0 below comes from the
    // lack of gold. At 1099 only 99 lies above the thousand that is kept, and that does not pay
    // for one.
    ASSERT_GT(EvaluateDevelopment(w.force, CITY), 1u);
    SetForceGold(w.force, 1099);  // not one developer's worth
    EXPECT_EQ(AiDevelop(w.force, CITY), 0u);
    SetForceGold(w.force, 5000);
    EXPECT_EQ(AiDevelop(w.force, CITY), 1u);
    EXPECT_LT(GetForceGold(w.force), 5000u);
}

TEST(AiRaiseSoldiers, SpareReserveGoesToTheRoomiestCitiesFirst)
{
    CityWorld w;
    for (u32 city : {2u, 3u}) {
        w.world.GiveCity(w.force, city);
    }
    SetOfficerSoldiers(GetForceRuler(w.force), GetOfficerMaxSoldiers(GetForceRuler(w.force)));  // no room at home
    SetCityReserveSoldiers(CITY, 1500);
    g_aiWorkspace->slots[AI_SOLDIER_ROOM + 2] = 400;
    g_aiWorkspace->slots[AI_SOLDIER_ROOM + 3] = 1000;
    // 77 is a marker: the call must overwrite it with the real room, here 0. The result 0 means
    // that no soldiers were raised, although the reserve was moved.
    u32 room = 77;
    EXPECT_EQ(AiRaiseSoldiers(w.force, CITY, &room), 0u);
    EXPECT_EQ(room, 0u);
    // The 1500 soldiers are shared out as 1000 to city 3 and 400 to city 2, which fills both, and
    // the remaining 100 stay at home.
    EXPECT_EQ(GetCityReserveSoldiers(3), 1000u);
    EXPECT_EQ(GetCityReserveSoldiers(2), 400u);
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 100u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiRaiseSoldiers, ConscriptsForTheRoomAndLeavesTheRoomAloneWithoutCommandPoints)
{
    CityWorld w;
    const u32 recruiter = w.Officer(80, 50, 50, 50);
    SetOfficerManagerDuties(recruiter, MANAGER_MILITARY);
    SetCityPopulation(CITY, 100000);
    SetCityLoyalty(CITY, 100);  // content people: no pay needed
    SetForceGold(w.force, 5000);
    // With no reserve to hold back, all 5000 gold can be spent on soldiers.
    g_aiWorkspace->slots[AI_GOLD_RESERVE] = 0;

    u32 room = 77;
    SetForceCommandPoints(w.force, 0);
    EXPECT_EQ(AiRaiseSoldiers(w.force, CITY, &room), 0u);
    // Without command points the call returns before it writes the room. A caller must therefore
    // give the variable a value itself, or it would use the one left from another city.
    EXPECT_EQ(room, 77u);

    SetForceCommandPoints(w.force, 5);
    ASSERT_EQ(AiRaiseSoldiers(w.force, CITY, &room), 1u);
    EXPECT_GT(room, 0u);
    EXPECT_GT(GetCityReserveSoldiers(CITY), 0u);
    EXPECT_TRUE(HasOfficerActed(recruiter));
}

TEST(AiCityPersonnel, GivesEveryOfficerButTheRulerADutyAndTheCityAGovernor)
{
    CityWorld w;
    g_worldHeader.month = 1;
    const u32 a = w.Officer(95, 10, 10, 10);
    const u32 b = w.Officer(10, 95, 20, 10);
    EXPECT_EQ(AiCityPersonnel(w.force, CITY), 1u);
    EXPECT_EQ(Duties(a), MANAGER_MILITARY);
    EXPECT_EQ(Duties(b), MANAGER_PLOT);
    EXPECT_NE(GetCityGovernor(CITY), NO_OFFICER);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiItems, SignatureOwnersFirstThenOfficersWithoutAnItemTheRulerKeepingOne)
{
    CityWorld w;
    const u32 ruler = GetForceRuler(w.force);
    const u32 owner = w.Officer(40, 50, 50, 50);
    GetOfficerProfile(owner)->personId = 8;  // item 13 is his
    const u32 warrior = w.Officer(90, 50, 50, 50);
    // He is the better warrior with 95 against 90, but he already has an item, so the spare one
    // must pass him by.
    const u32 armed = w.Officer(95, 50, 50, 50);
    w.world.GiveItem(armed, 3);
    for (u32 item : {13u, 20u, 21u}) {
        w.world.GiveItem(ruler, item);
    }
    // The person and the item both have to match: the right person with another item, or another
    // person with item 13, is refused.
    EXPECT_TRUE(IsSignatureItem(owner, 13));
    EXPECT_FALSE(IsSignatureItem(owner, 12));
    EXPECT_FALSE(IsSignatureItem(warrior, 13));

    AiManageItemsAndRewards(w.force);
    EXPECT_EQ(GetItemOwner(13), owner);
    // Of 20 and 21 the ruler keeps one; the other goes to the best warrior without an item.
    EXPECT_EQ(ListOfficerItems(ruler, nullptr, false), 1u);
    EXPECT_EQ(ListOfficerItems(warrior, nullptr, false), 1u);
    EXPECT_EQ(ListOfficerItems(armed, nullptr, false), 1u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(RateAgent, WarOverDistanceButNeverKinsmenOrTheTooAble)
{
    CityWorld w;
    constexpr u32 FAR_CITY = 40;
    const u32 steps = GetCityDistance(CITY, FAR_CITY, DISTANCE_ALL_CITIES);
    // More than two steps keeps steps - 1 well above zero, so the rating below cannot be 0 by
    // accident. At five steps it would be 50 * 4 / 10 = 20.
    ASSERT_GT(steps, 2u);
    ASSERT_NE(steps, DISTANCE_UNREACHABLE);
    SetOfficerKinGroup(GetForceRuler(w.force), 7);

    const u32 plain = w.Officer(60, 50, 50, 50);
    SetOfficerFame(plain, 1000);
    EXPECT_EQ(RateAgent(plain, FAR_CITY), (60u - 10) * (steps - 1) / 10);
    const u32 kinsman = w.Officer(60, 50, 50, 50);
    SetOfficerKinGroup(kinsman, 7);
    EXPECT_EQ(RateAgent(kinsman, FAR_CITY), 0u);
    // Intelligence 90 is the only ability that differs from the plain officer, and it is enough to
    // make him too valuable to send.
    EXPECT_EQ(RateAgent(w.Officer(60, 90, 50, 50), FAR_CITY), 0u);
    // The formula must not be applied at distance 0, where steps - 1 would wrap round to a huge
    // unsigned number.
    EXPECT_EQ(RateAgent(plain, CITY), 0u);  // no distance, no worth
}

TEST(AiPlotForeign, OnlyHatedComputerNeighboursAreWorthARumour)
{
    CityWorld w;
    const u32 neighbour = GetCityInfo(CITY)->neighbours[0];
    const u32 other = w.world.AddForce(neighbour);
    for (u32 i = 0; i < 3; ++i) {
        w.world.AddOfficer(other, neighbour);
    }
    const u32 plotter = w.Officer(50, 95, 80, 50);
    SetOfficerManagerDuties(plotter, MANAGER_PLOT);
    g_gameState.elapsedMonths = 12;
    SetForceCommandPoints(w.force, 100);

    // Plotting depends partly on chance, so it is tried many times. Stamina and the acted mark are
    // reset before each try; otherwise the first plot would block the later ones.
    auto plotsIn = [&](u32 tries) {
        u32 done = 0;
        for (u32 i = 0; i < tries; ++i) {
            SetOfficerStamina(plotter, 100);
            ClearOfficerActed(plotter);
            done += AiPlotForeign(w.force, CITY);
        }
        return done;
    };
    SetForceHostility(w.force, other, 0);
    // The same 40 tries are made with no hostility and then with full hostility, so the difference
    // comes from the hatred alone.
    EXPECT_EQ(plotsIn(40), 0u);
    SetForceHostility(w.force, other, 100);
    EXPECT_GT(plotsIn(40), 0u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiRecruitOfficers, AFreeOfficerWhoWouldJoinIsTakenUnlessOnlyPersonsAreSought)
{
    CityWorld w;
    g_gameState.elapsedMonths = 12;
    const u32 recruiter = w.Officer(50, 50, 50, 100);
    SetOfficerManagerDuties(recruiter, MANAGER_PERSONNEL);
    u32 candidate = NO_OFFICER;
    // Joining is not certain even with the ruler's own compatibility, so up to 20 officers are
    // created until one is willing. Those who refuse stay in the city as free officers.
    for (u32 i = 0; i < 20 && candidate == NO_OFFICER; ++i) {
        OfficerSpec spec;
        spec.war = 80;
        spec.compatibility = GetOfficerCompatibility(GetForceRuler(w.force));
        const u32 m = w.world.AddFreeOfficer(CITY, spec);
        if (WillFreeOfficerJoin(recruiter, m)) {
            candidate = m;
        }
    }
    ASSERT_NE(candidate, NO_OFFICER);
    const u32 serving = ListForceOfficers(QUERY_SERVING, w.force, nullptr);
    // The restricted call goes first, while the willing candidate is still free. It must leave him
    // there for the second call, which may take exactly one officer.
    AiRecruitOfficers(w.force, CITY, true);
    EXPECT_EQ(ListForceOfficers(QUERY_SERVING, w.force, nullptr), serving);
    AiRecruitOfficers(w.force, CITY, false);
    EXPECT_EQ(ListForceOfficers(QUERY_SERVING, w.force, nullptr), serving + 1);
    EXPECT_TRUE(WorldInvariantsHold());
}

}  // namespace

namespace {

constexpr u32 FULL_CITY = 9;

// Two cities of one force with reserves: the officers of CITY have room, those of FULL_CITY none.
struct TwoReserves : CityWorld {
    u32 roomy = NO_OFFICER;
    u32 full = NO_OFFICER;
    TwoReserves()
    {
        roomy = Officer(60, 50, 50, 50);
        full = world.AddOfficer(force, FULL_CITY);
        const u32 ruler = GetForceRuler(force);
        // With the ruler full, the only room in CITY belongs to the officer `roomy`, so the whole
        // reserve of 700 must reach him.
        SetOfficerSoldiers(ruler, GetOfficerMaxSoldiers(ruler));
        SetOfficerSoldiers(full, GetOfficerMaxSoldiers(full));
        SetCityReserveSoldiers(CITY, 700);
        SetCityReserveSoldiers(FULL_CITY, 900);
        // The base constructor assessed the force before these officers and soldiers existed, so
        // the workspace has to be filled again.
        AssessMilitarySituation();
    }
};

}  // namespace

TEST(RunAiCityActions, EachCitysOwnRoomGatesItsSoldiersEvenWhenNothingWasRaised)
{
    // At level 0 the first pass is skipped in many turns, yet the soldiers must be handed out
    // either way.
    for (const u32 difficulty : {0u, 2u}) {
        SCOPED_TRACE(difficulty);
        TwoReserves w;
        SetDifficulty(difficulty);
        SetForceCommandPoints(w.force, 0);  // nothing is raised, so no room is written by the first pass
        RunAiCityActions();
        EXPECT_EQ(GetOfficerSoldiers(w.roomy), 700u);
        EXPECT_EQ(GetCityReserveSoldiers(CITY), 0u);
        // If the room found for CITY were carried over to this city, its soldiers would be handled
        // as if its officers had space.
        EXPECT_EQ(GetCityReserveSoldiers(FULL_CITY), 900u);
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

TEST(RunAiCityActions, APersonsForceIsLeftAlone)
{
    TwoReserves w;
    SetForcePlayerControlled(w.force);
    RunAiCityActions();
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 700u);
    // The officer starts without a duty, so a duty here would mean that the personnel step had run
    // for a person's force.
    EXPECT_EQ(Duties(w.roomy), 0u);
}

TEST(RunAiCityActions, AtTheEasiestLevelTheFirstPassRunsInAboutAThirdOfTheTurns)
{
    const u32 turns = 200;
    for (const u32 difficulty : {0u, 1u}) {
        SCOPED_TRACE(difficulty);
        CityWorld w;
        SetDifficulty(difficulty);
        g_worldHeader.month = 1;
        const u32 o = w.Officer(95, 10, 10, 10);
        u32 firstPasses = 0;
        for (u32 turn = 0; turn < turns; ++turn) {
            // Clearing the duty each turn makes it a signal: if it is set afterwards, the first
            // pass ran in this very turn.
            SetOfficerManagerDuties(o, 0);
            RunAiCityActions();
            firstPasses += Duties(o) != 0 ? 1 : 0;  // duties are given only in the first pass
        }
        if (difficulty == 0) {
            // The skipping is random, so the limits are wide: of 200 turns about 67 are expected,
            // and anything from 41 to 79 passes. At level 1 no turn may be skipped.
            EXPECT_GT(firstPasses, turns / 5);
            EXPECT_LT(firstPasses, turns * 2 / 5);
        } else {
            EXPECT_EQ(firstPasses, turns);
        }
    }
}
