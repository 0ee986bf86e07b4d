/*
 * Checks the quarterly accounts, officer deaths and their scripted effects, the ways a force can
 * split, and the picture that lists struck cities. Each test builds a small world, runs one
 * routine and compares treasuries, loyalties, owners and recorded messages. Tests that move or
 * remove officers mostly finish with WorldInvariantsHold, since a wrong unlinking may leave the
 * individual values looking right. Where chance decides, a test either counts outcomes over many
 * seeds or makes the routine's first draw itself and then seeds again. The second way depends on
 * the order of draws, so a new draw placed ahead of it in the routine would break the prediction.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "monthly_events/event_fixture.h"
#include "flow/quarterly_events.h"
#include "support/recording_presenter.h"
#include "support/world_invariants.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

using QuarterlyEventsTest = EventTest;

// ---- accounts -------------------------------------------------------------------------------

// City 2 pays well and costs nothing; city 1 yields nothing and keeps a large reserve.
class AccountsTest : public EventTest {
protected:
    // The reserve of 600000 makes the upkeep of city 1 large, and its commerce of 0 leaves it
    // without income. The treasury starts empty, so whether that upkeep can be paid depends on
    // city 2 having been settled before it.
    AccountsTest()
    {
        force = world().AddForce(2);
        world().GiveCity(force, 1);
        poor = world().AddOfficer(force, 1, {.loyalty = 90});
        SetCityCommerce(2, 420);
        SetCityPopulation(2, 10000);
        SetCityLoyalty(2, 90);
        SetCityCommerce(1, 0);
        SetCityReserveSoldiers(1, 600000);
        SetForceGold(force, 0);
    }
    u32 force = 255;
    u32 poor = NO_OFFICER;
};

TEST_F(AccountsTest, InSpringTheBestPayingCitiesAreSettledFirst)
{
    SetDate(191, 1);
    // Income and upkeep are worked out before the run, while the world is still in the state that
    // CollectGold will see.
    u32 income = CalcCityGoldIncome(2);
    u32 upkeep = CalcCityGoldUpkeep(1);
    ASSERT_GT(income, upkeep);
    ASSERT_EQ(CalcCityGoldIncome(1), 0u);
    CollectGold();
    EXPECT_EQ(GetForceGold(force), income - upkeep);
    // In order of city number, city 1 would meet an empty treasury and its officer would lose
    // loyalty. An unchanged 90 and the missing message 19000 prove the order, as well as the final
    // sum.
    EXPECT_EQ(GetOfficerLoyalty(poor), 90u) << "city 1 was settled after city 2 and paid";
    EXPECT_FALSE(Told(19000));
}

TEST_F(AccountsTest, OutsideSpringACityOnlyYieldsItsIncome)
{
    for (u32 month : {4u, 7u, 10u}) {
        SetDate(191, month);
        // The treasury is reset for each month, so every quarter is judged alone. City 1 still has
        // its large reserve, and the result shows that no upkeep is taken for it.
        SetForceGold(force, 100);
        u32 income = CalcCityGoldIncome(2);
        CollectGold();
        EXPECT_EQ(GetForceGold(force), 100 + income) << "month " << month;
    }
}

TEST_F(AccountsTest, AnUnpaidSpringCostsTheOfficersLoyalty)
{
    SetDate(191, 1);
    MakePlayer(force);
    // Without commerce in city 2 there is no income at all, so the whole upkeep of city 1 stays
    // unpaid.
    SetCityCommerce(2, 0);
    u32 upkeep = CalcCityGoldUpkeep(1);
    CollectGold();
    EXPECT_EQ(GetForceGold(force), 0u);
    u32 shortfall = upkeep / 50;
    u32 distance = GetCompatibilityDistance(poor, GetForceRuler(force));
    // The officer forgives part of the shortfall, more if he suits his ruler: 10 points at
    // distance 0 and one less for each 8 of distance. A shortfall of 20 at distance 16 would cost
    // 20 - (10 - 2) = 12, taking loyalty from 90 to 78.
    EXPECT_EQ(GetOfficerLoyalty(poor), 90 - (shortfall - (10 - distance / 8)));
    EXPECT_TRUE(Told(19000));
}

TEST_F(AccountsTest, GoldStopsAtThreeMillion)
{
    SetDate(191, 1);
    SetCityReserveSoldiers(1, 0);
    // Only 10 more fit into the treasury, so the income of city 2 is cut off at the cap. The cap
    // applies as each income arrives; if it were applied once at the end, the surplus could hide
    // the upkeep of city 1.
    SetForceGold(force, FORCE_STORE_CAP - 10);
    CollectGold();
    // City 2 fills the treasury to the cap, then city 1's upkeep is paid from it.
    EXPECT_EQ(GetForceGold(force), FORCE_STORE_CAP - CalcCityGoldUpkeep(1));
}

TEST_F(AccountsTest, FoodUpkeepIsPaidInAutumnOnly)
{
    SetForceFood(force, 0);
    SetCityAgriculture(2, 100);
    for (u32 month : {1u, 4u, 10u}) {
        SetDate(191, month);
        CollectFood();
        // The store stays at 0, so these months bring no food income either.
        EXPECT_EQ(GetForceFood(force), 0u) << "month " << month;
    }
    SetDate(191, 7);
    u32 income = CalcCityFoodIncome(2) + CalcCityFoodIncome(1);
    u32 upkeep = CalcCityFoodUpkeep(1) + CalcCityFoodUpkeep(2);
    // The store starts with exactly the upkeep of both cities. It can cover either city first, so
    // the result is the income whatever the order of settlement.
    SetForceFood(force, upkeep);
    CollectFood();
    EXPECT_EQ(GetForceFood(force), income);
}

TEST_F(QuarterlyEventsTest, UnpaidOfficersMayLeaveAndFaithlessGovernorsTurnRebellious)
{
    u32 left = 0;
    for (i32 seed = 1; seed <= 100; ++seed) {
        Restart();
        u32 force = world().AddForce(1);
        u32 governor = world().AddOfficer(force, 2, {.loyalty = 40});
        SetTraits(governor, 5, 10);
        u32 officer = world().AddOfficer(force, 2, {.loyalty = 40});
        u32 agent = world().AddOfficer(force, 2, {.loyalty = 40});
        // A planted agent with a secret force gets the same treatment as the others but must stay
        // in service for all seeds.
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, 9);
        SeedRandom(seed);
        // Makes the draw that will decide the governor's rebellion and then seeds again, so
        // HandleUnpaidOfficer repeats it. A result of 0 to 39 turns him rebellious.
        bool first = RandomBelow(100) < 40;
        SeedRandom(seed);
        HandleUnpaidOfficer(governor, 20);  // loses 10: 30
        ASSERT_EQ(GetOfficerLoyalty(governor), 30u);
        ASSERT_EQ(IsOfficerRebellious(governor), first);
        // This call continues the same random sequence after the governor's. The officer who does
        // not head the city may leave instead of rebelling; he then stays in city 2 as a free man
        // who remembers his old force.
        HandleUnpaidOfficer(officer, 20);
        if (IsOfficerFree(officer)) {
            ++left;
            EXPECT_EQ(GetOfficerFormerForce(officer), force);
            EXPECT_EQ(GetOfficerCity(officer), 2u);
        }
        HandleUnpaidOfficer(agent, 20);
        ASSERT_FALSE(IsOfficerFree(agent));
        ASSERT_TRUE(WorldInvariantsHold());
    }
    // The accepted number of departures is 21 to 59 in 100 rounds.
    EXPECT_GT(left, 20u);
    EXPECT_LT(left, 60u);
}

// ---- deaths ---------------------------------------------------------------------------------

TEST_F(QuarterlyEventsTest, DeathChanceIsZeroUpTo56PlusThreeLifespansThenThreePointsAYear)
{
    world().AddForce(1);
    u32 o = world().AddOfficer(1, 1);
    // Each row is lifespan, age and chance. For lifespan 3 and age 70 the limit is 56 + 3 x 3 =
    // 65, and five years beyond it give 15. Lifespan 0 at age 90 gives 34 x 3 = 102, so the result
    // is not cut at 100.
    const u32 cases[][3] = {{0, 56, 0}, {0, 57, 3}, {0, 66, 30}, {0, 90, 102}, {7, 77, 0}, {7, 78, 3}, {3, 70, 15}};
    for (const auto& [lifespan, age, chance] : cases) {
        SetOfficerLifespan(o, lifespan);
        SetAge(o, age);
        EXPECT_EQ(CalcDeathChance(o), chance) << "lifespan " << lifespan << ", age " << age;
    }
}

TEST_F(QuarterlyEventsTest, EveryOfficerOfAListCanDieInOneQuarter)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    u32 old[6];
    // Six officers who are sure to die stand next to each other in the list of city 2. Taking one
    // out while the list is being walked must not make the walk skip the next.
    for (u32& o : old) {
        o = world().AddOfficer(force, 2, {.soldiers = 100});
        SetAge(o, 90);
    }
    u32 young = world().AddOfficer(force, 2);
    SetAge(young, 30);
    u32 traveller = world().AddTravellingOfficer(force, 20, {.soldiers = 300});
    SetAge(traveller, 90);
    u32 free = world().AddFreeOfficer(3);
    SetAge(free, 90);
    RunOfficerDeaths();
    for (u32 o : old) {
        EXPECT_TRUE(IsOfficerDead(o));
    }
    EXPECT_TRUE(IsOfficerDead(traveller));
    EXPECT_TRUE(IsOfficerDead(free));
    EXPECT_FALSE(IsOfficerDead(young));
    // The young officer was added last and becomes first in the city, and so governor, once the
    // six before him are gone.
    EXPECT_EQ(GetCityFirstOfficer(2), young);
    EXPECT_TRUE(IsOfficerGovernor(young));
    // The six dead officers leave 100 soldiers each to the city they served in.
    EXPECT_EQ(GetCityReserveSoldiers(2), 600u);
    EXPECT_EQ(GetCityReserveSoldiers(1), 300u) << "a traveller's soldiers go to his ruler's city";
    EXPECT_EQ(TimesTold(19021), 6u);
    EXPECT_EQ(TimesTold(19024), 1u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(QuarterlyEventsTest, ADyingRulerLeavesHisSoldiersAndHisForceToAnHeir)
{
    u32 force = world().AddForce(1, {.soldiers = 500});
    world().AddForce(16);
    u32 ruler = GetForceRuler(force);
    u32 heir = world().AddOfficer(force, 1);
    SetAge(ruler, 90);
    RunOfficerDeaths();
    EXPECT_TRUE(IsOfficerDead(ruler));
    // The ruler's own 500 soldiers go to the reserve of his city, and the one other officer of the
    // force succeeds him.
    EXPECT_EQ(GetCityReserveSoldiers(1), 500u);
    EXPECT_EQ(GetForceRuler(force), heir);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(QuarterlyEventsTest, AScriptedDeathSkipsEffectsOfMissingPersons)
{
    u32 force = world().AddForce(1);
    u32 dying = world().AddOfficer(force, 1);
    GetOfficerProfile(dying)->personId = DEATH_SCRIPT_PERSON_A;
    world().GiveItem(dying, 1);
    u32 loyal = world().AddOfficer(force, 1, {.loyalty = 30});
    GetOfficerProfile(loyal)->personId = 91;
    // Persons 109 and 83 do not exist: nothing is written for them, and item 1 stays.
    u32 before = GetOfficerLoyalty(400);
    // The message text is replaced by one that sets the script's result directly, so the test
    // chooses the branch without playing the scene.
    OverrideMessages("@43113\n{result 1}");
    // The script is called by itself, not through RunOfficerDeaths, so the officer stays in place
    // and can be used for the later runs.
    EXPECT_TRUE(RunDeathScript(dying));
    EXPECT_EQ(GetOfficerLoyalty(loyal), 100u);
    EXPECT_EQ(GetItemOwner(1), dying);
    EXPECT_EQ(GetOfficerLoyalty(400), before);
    // No officer or item was looked up with an invalid number along the way, even though two of
    // the persons were not found.
    EXPECT_EQ(WorldFixture::IdFaultCount(), 0u);

    u32 heir = world().AddOfficer(force, 1);
    // Once person 83 exists, the same script with the same result hands him item 1. Its earlier
    // staying with the dying officer was therefore due to the missing receiver.
    GetOfficerProfile(heir)->personId = 83;
    EXPECT_TRUE(RunDeathScript(dying));
    EXPECT_EQ(GetItemOwner(1), heir);

    OverrideMessages("@43113\n{result 0}");
    // With result 0 the function returns false, which tells its caller that the step did not end
    // here.
    EXPECT_FALSE(RunDeathScript(dying));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(QuarterlyEventsTest, TheSecondScriptedDeathMovesOnlyWhoCanGoToItsCity)
{
    u32 force = world().AddForce(34);
    world().GiveCity(force, 33);
    SetCityLoyalty(33, 50);
    SetForceStoredFame(force, 100);
    u32 dying = world().AddOfficer(force, 34);
    GetOfficerProfile(dying)->personId = DEATH_SCRIPT_PERSON_B;
    u32 first = world().AddOfficer(force, 34);
    GetOfficerProfile(first)->personId = 63;
    // Person 101 serves another force: he cannot be moved into city 33.
    u32 other = world().AddForce(1);
    u32 second = world().AddOfficer(other, 1, {.loyalty = 50});
    GetOfficerProfile(second)->personId = 101;

    // Result 2 is tried first, while all values are still as set up, so any effect would show
    // against loyalty 50.
    OverrideMessages("@49103\n{result 2}");
    EXPECT_TRUE(RunDeathScript(dying)) << "any result but 0 ends the step";
    EXPECT_EQ(GetCityLoyalty(33), 50u) << "only result 1 has effects";

    OverrideMessages("@49103\n{result 1}");
    EXPECT_TRUE(RunDeathScript(dying));
    // Result 1 adds 10 to the loyalty of city 33 and 50 to the force's stored fame, and moves
    // person 63 there. The effects are independent: the refused move of person 101 does not stop
    // the others, and he keeps his own loyalty.
    EXPECT_EQ(GetCityLoyalty(33), 60u);
    EXPECT_EQ(GetOfficerCity(first), 33u);
    EXPECT_EQ(GetForceStoredFame(force), 150u);
    EXPECT_EQ(GetOfficerCity(second), 1u);
    EXPECT_EQ(GetOfficerLoyalty(second), 50u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(QuarterlyEventsTest, AChildLearnsTheFormationsOfADyingParent)
{
    u32 inherited = 0;
    for (i32 seed = 1; seed <= 60; ++seed) {
        Restart();
        u32 force = world().AddForce(1);
        MakePlayer(force);
        u32 parent = world().AddOfficer(force, 1);
        TeachOfficerFormation(parent, 3);
        TeachOfficerFormation(parent, 5);
        u32 child = world().AddOfficer(force, 2, {.war = 80});
        // The tie is made through the parent's person number, not his officer number.
        SetOfficerParentId(child, GetOfficerPersonId(parent));
        // The stranger has more war than the child but no such parent, so he must learn nothing.
        u32 stranger = world().AddOfficer(force, 2, {.war = 90});
        SeedRandom(seed);
        // Predicts the draw by making it before seeding again: 30 to 99 passes the formations on,
        // 0 to 29 does not. One draw covers both formations, which is why the child is expected to
        // know both or neither of them.
        bool expected = RandomBelow(100) >= 30;
        SeedRandom(seed);
        InheritFormations(parent);
        ASSERT_EQ(KnowsFormation(child, 3) && KnowsFormation(child, 5), expected);
        ASSERT_FALSE(KnowsFormation(stranger, 3));
        if (expected) {
            ++inherited;
            EXPECT_TRUE(Told(26051));
            EXPECT_TRUE(Told(26068));
            using Seats = std::map<u32, std::set<u32>>;
            EXPECT_EQ(SpeakerPositions(), (Seats{{parent, {SPEAKER_UPPER_LEFT}}, {child, {SPEAKER_LOWER_RIGHT}}}));
        }
    }
    // Seven rounds in ten are expected to succeed, about 42 of 60.
    EXPECT_GT(inherited, 30u);
}

// ---- independence and revolt ----------------------------------------------------------------

TEST_F(QuarterlyEventsTest, HostilitiesAfterASplit)
{
    u32 old = world().AddForce(1);
    u32 ally = world().AddForce(16);
    u32 stranger = world().AddForce(35);
    world().Ally(old, ally);
    // The three forces above take the numbers 1 to 3, so 4 stands for the new force. It is never
    // created, and the function answers from the numbers and the alliance alone.
    const u32 fresh = 4;
    EXPECT_EQ(HostilityAfterSplit(old, old, fresh), 100u);
    EXPECT_EQ(HostilityAfterSplit(ally, old, fresh), 50u);
    EXPECT_EQ(HostilityAfterSplit(fresh, old, fresh), 0u);
    EXPECT_EQ(HostilityAfterSplit(stranger, old, fresh), 20u);
}

TEST_F(QuarterlyEventsTest, ARebelliousGovernorDeclaresIndependenceAndTakesTheDisloyalAlong)
{
    u32 old = world().AddForce(10);
    world().GiveCity(old, 9);
    world().GiveCity(old, 7);
    SetForceGold(old, 9000);
    u32 governor = world().AddOfficer(old, 9, {.charisma = 70, .fame = 1000});
    SetOfficerRebellious(governor);
    // Loyalty 69 and 70 lie on either side of the limit: the first officer follows the governor,
    // the second stays with the old force and has to leave the city.
    u32 disloyal = world().AddOfficer(old, 9, {.loyalty = 69});
    u32 loyal = world().AddOfficer(old, 9, {.loyalty = 70});
    ASSERT_EQ(GetCityFirstOfficer(9), governor);

    ASSERT_TRUE(RunGovernorIndependence());
    u32 slot = GetOfficerForce(governor);
    // The new force takes the first free slot after force 1.
    ASSERT_EQ(slot, 2u);
    EXPECT_EQ(GetForceRuler(slot), governor);
    EXPECT_EQ(GetCityOwner(9), slot);
    EXPECT_FALSE(IsOfficerRebellious(governor));
    // The old force held three cities, so a third of its gold, 9000 / 3 = 3000, goes with the
    // governor.
    EXPECT_EQ(GetForceGold(slot), 3000u);
    EXPECT_EQ(GetForceGold(old), 6000u);
    // In whole numbers this is 300 x 80 / 100 + 300 = 540.
    EXPECT_EQ(GetForceStoredFame(slot), 300u * (10 + 70) / 100 + 300);
    EXPECT_EQ(GetOfficerForce(disloyal), slot);
    // The lower limit is 90 - 48 = 42, since 69 x 70 / 100 rounds down to 48.
    EXPECT_GE(GetOfficerLoyalty(disloyal), 90u - 69 * 70 / 100);
    EXPECT_EQ(GetOfficerForce(loyal), old);
    EXPECT_EQ(GetOfficerCity(loyal), 10u) << "to the ruler's city, the fallback of weight 200";
    EXPECT_EQ(GetForceHostility(old, slot), 100u);
    EXPECT_TRUE(Told(20042));
    EXPECT_EQ(PicturesShown(), std::vector<u32>{8});
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(QuarterlyEventsTest, AnOfficerWhoDoesNotHeadTheCityMayBeMadeToDeclareIndependence)
{
    u32 old = world().AddForce(10);
    u32 governor = world().AddOfficer(old, 9, {.loyalty = 90});
    // He is added after the governor and so does not head the city. DeclareIndependence has to put
    // him first before he can rule from there, and the loyal governor goes to city 10.
    u32 officer = world().AddOfficer(old, 9);
    SetEventFlag(79);  // without the scenes
    DeclareIndependence(9, officer, 2);
    EXPECT_EQ(GetForceRuler(2), officer);
    EXPECT_EQ(GetCityFirstOfficer(9), officer);
    EXPECT_EQ(GetOfficerCity(governor), 10u);
    EXPECT_TRUE(PicturesShown().empty());
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(QuarterlyEventsTest, NoIndependenceOrRevoltWithAllTwentyOneForces)
{
    // Each force takes a slot until none is free. City 30 then holds one rebel who heads it and
    // one who does not, so both ways of founding a force are tried and both must leave the
    // officers in force 1.
    for (u32 city = 1; city <= MAX_FORCES; ++city) {
        world().AddForce(city);
    }
    world().GiveCity(1, 30);
    u32 governor = world().AddOfficer(1, 30);
    SetOfficerRebellious(governor);
    u32 rebel = world().AddOfficer(1, 30);
    SetOfficerRebellious(rebel);
    EXPECT_FALSE(RunGovernorIndependence());
    RunOfficerRevolt();
    EXPECT_EQ(GetOfficerForce(governor), 1u);
    EXPECT_EQ(GetOfficerForce(rebel), 1u);
    EXPECT_EQ(GetForceCount(), MAX_FORCES);
}

TEST_F(QuarterlyEventsTest, LoyalOfficersWithoutAFallbackScatterOrJoin)
{
    for (i32 seed = 1; seed <= 30; ++seed) {
        Restart();
        u32 old = world().AddForce(10);
        world().GiveCity(old, 1);  // city 1 touches only city 2, which is unowned
        u32 governor = world().AddOfficer(old, 1);
        u32 loyal = world().AddOfficer(old, 1, {.loyalty = 90});
        SeedRandom(seed);
        DeclareIndependence(1, governor, 2);
        // The loyal officer has no way back to city 10. Either he joins the new force 2, or he
        // becomes free in the neighbouring city 2; the seed decides, and both results are
        // accepted.
        ASSERT_TRUE(GetOfficerForce(loyal) == 2 || (IsOfficerFree(loyal) && GetOfficerCity(loyal) == 2));
        if (IsOfficerFree(loyal)) {
            EXPECT_EQ(GetOfficerFormerForce(loyal), old);
        }
        ASSERT_TRUE(WorldInvariantsHold());
    }
}

TEST_F(QuarterlyEventsTest, SplitTreasuryDividesByTheOldForcesCities)
{
    u32 old = world().AddForce(1);
    world().GiveCity(old, 2);
    world().GiveCity(old, 3);
    SetForceGold(old, 900);
    SetForceFood(old, 301);
    SplitTreasuryWithNewForce(2, 5, old);
    // Three cities give 900 / 3 = 300 gold. Food does not divide evenly: 301 / 3 = 100 goes to the
    // new force and the remainder stays, leaving 201.
    EXPECT_EQ(GetForceGold(5), 300u);
    EXPECT_EQ(GetForceFood(5), 100u);
    EXPECT_EQ(GetForceGold(old), 600u);
    EXPECT_EQ(GetForceFood(old), 201u);
    // An unowned city counts as one.
    SetForceGold(old, 900);
    // Force 1 still has three cities here, yet all 900 gold is handed over. The divisor therefore
    // follows the owner of the city that is passed in, not the old force given as the last
    // argument.
    SplitTreasuryWithNewForce(40, 6, old);
    EXPECT_EQ(GetForceGold(6), 900u);
}

TEST_F(QuarterlyEventsTest, ARevoltSucceedsWithChanceHalfTheLeadersWarAndFailsIntoScattering)
{
    u32 successes = 0;
    for (i32 seed = 1; seed <= 60; ++seed) {
        Restart();
        u32 old = world().AddForce(10);
        world().GiveCity(old, 9);
        u32 governor = world().AddOfficer(old, 9, {.soldiers = 1000, .loyalty = 95});
        u32 rebels[2] = {world().AddOfficer(old, 9, {.war = 80, .soldiers = 1000}), world().AddOfficer(old, 9)};
        for (u32 r : rebels) {
            SetOfficerRebellious(r);
        }
        SetCityLoyalty(9, 60);
        SeedRandom(seed);
        RunOfficerRevolt();
        // The governor loses a tenth of his soldiers whether the revolt succeeds or fails, so this
        // is checked before the two outcomes part.
        EXPECT_EQ(GetOfficerSoldiers(governor), 900u);
        // Slot 2 is free until a revolt succeeds, so a force in it marks success.
        if (!IsForceSlotEmpty(2)) {
            ++successes;
            u32 leader = GetForceRuler(2);
            EXPECT_TRUE(leader == rebels[0] || leader == rebels[1]);
            EXPECT_EQ(GetCityOwner(9), 2u);
            EXPECT_EQ(GetCityFirstOfficer(9), leader);
            for (u32 r : rebels) {
                EXPECT_EQ(GetOfficerForce(r), 2u);
                EXPECT_FALSE(IsOfficerRebellious(r));
            }
            EXPECT_EQ(GetOfficerCity(governor), 10u) << "the loyal governor goes to his ruler";
        } else {
            for (u32 r : rebels) {
                EXPECT_TRUE(IsOfficerFree(r));
                EXPECT_FALSE(IsOfficerRebellious(r));
                EXPECT_EQ(GetOfficerFormerForce(r), old);
            }
            // A failed revolt lowers the city's loyalty from 60 to 51, and the city stays under
            // its governor.
            EXPECT_EQ(GetCityLoyalty(9), 51u);
            EXPECT_EQ(GetOfficerForce(governor), old);
        }
        ASSERT_TRUE(WorldInvariantsHold()) << "seed " << seed;
    }
    // Chance 40 for the first rebel, 25 for the second, each picked about half the time.
    EXPECT_GT(successes, 8u);
    EXPECT_LT(successes, 35u);
}

TEST_F(QuarterlyEventsTest, TheCityListPanelGrowsByLinesOfFiveAndMarksAPersonsCities)
{
    u32 player = world().AddForce(1);
    MakePlayer(player);
    const u32 one[] = {5};
    ShowCityListEvent("", one, 1, CITY_LIST_GOOD_HARVEST);
    const u32 six[] = {1, 2, 3, 4, 5, 6};
    ShowCityListEvent("", six, 6, CITY_LIST_BAD_HARVEST);
    // The panel stands in front while its picture is shown, then it is gone.
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].panel, (Rect{{216, 348}, {208, 32}}));
    // Six cities need a second line, which makes the panel 20 higher: 32 becomes 52.
    EXPECT_EQ(Calls()[1].panel, (Rect{{216, 348}, {208, 52}}));
    // Names of other cities in colour 15, a person's in colour 10.
    EXPECT_GT(Calls()[0].panelColourPixels[15], 0u);
    // City 5 does not belong to the player, so no pixel of the first panel has his colour. City 1
    // in the second list does, and it also brings the sound and the wait for confirmation.
    EXPECT_EQ(Calls()[0].panelColourPixels[10], 0u);
    EXPECT_GT(Calls()[1].panelColourPixels[10], 0u);
    EXPECT_TRUE(g_windowManager.front == nullptr);
    EXPECT_EQ(PicturesShown(), (std::vector<u32>{5, 6}));
    EXPECT_EQ(Calls()[0].sound, 0u);
    EXPECT_FALSE(Calls()[0].confirm);
    EXPECT_EQ(Calls()[1].sound, 1u);
    EXPECT_TRUE(Calls()[1].confirm) << "a person's city is among them";
}

// A presenter for runs nobody watches: the pictures it is shown, and whether a window stood in
// front of any of them.
class UnwatchedPictures : public QuietPresenter {
public:
    void Picture(u32 picture, const char*, u32 sound, bool confirm) override
    {
        shown.push_back({picture, sound, confirm});
        // Once a window has been seen in front, the flag stays set, so a later picture without one
        // cannot hide it.
        windowInFront = windowInFront || g_windowManager.front != nullptr;
    }
    struct Shown {
        u32 picture;
        u32 sound;
        bool confirm;
        // The comparison covers picture, sound and confirm, and lets whole lists be compared in
        // one check.
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    bool windowInFront = false;
};

TEST_F(QuarterlyEventsTest, TheCityListOfARunNobodyWatchesShowsThePictureWithoutItsPanel)
{
    u32 player = world().AddForce(1);
    MakePlayer(player);
    UnwatchedPictures unwatched;
    // The presenter is a local object, so it is taken out again with nullptr before the test
    // returns; otherwise a pointer to a destroyed object would remain.
    SetEventPresenter(&unwatched);
    const u32 other[] = {5};
    ShowCityListEvent("", other, 1, CITY_LIST_GOOD_HARVEST);
    const u32 six[] = {1, 2, 3, 4, 5, 6};
    ShowCityListEvent("", six, 6, CITY_LIST_BAD_HARVEST);
    SetEventPresenter(nullptr);
    // The pictures, sounds and waits of the drawn list above: only the panel is left out.
    const std::vector<UnwatchedPictures::Shown> expected = {{CITY_LIST_GOOD_HARVEST, 0, false},
                                                            {CITY_LIST_BAD_HARVEST, 1, true}};
    EXPECT_EQ(unwatched.shown, expected);
    EXPECT_FALSE(unwatched.windowInFront);
}

}  // namespace
