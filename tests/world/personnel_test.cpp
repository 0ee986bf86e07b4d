/*
 * Checks how officers enter and leave cities and forces, gain loyalty, skills, titles and posts,
 * die, and are looked up, sorted and shuffled. Nearly all tests build a small world with
 * WorldFixture, drive it through the game's own functions and read the result back from the same
 * global state, so the order of calls within a test is part of what it proves. Many close with
 * WorldInvariantsHold to check the world as a whole. Where random draws matter, a test seeds the
 * generator and either repeats the draws to predict the result or checks its range. The index
 * tests under Lookups set the fast answers against a plain scan of the records.
 */
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "platform/gbk.h"
#include "support/dialog_watch.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/world.h"

namespace {

// Follows the nextOfficer links from the city's head to NO_OFFICER, so the ids come back in list
// order and a comparison checks positions as well as membership. A city where nobody serves gives
// an empty vector.
std::vector<u32> ServingList(u32 city)
{
    std::vector<u32> ids;
    for (u32 o = GetCityFirstOfficer(city); o != NO_OFFICER; o = GetOfficerState(o)->nextOfficer) {
        ids.push_back(o);
    }
    return ids;
}

TEST(ServingList, GovernorsAndRulersTakeTheHead)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    u32 ruler = GetForceRuler(f);
    world.GiveCity(f, 6);
    u32 head6 = world.AddOfficer(f, 6);
    u32 second6 = world.AddOfficer(f, 6);
    // The first officer to enter city 6 became its head and took the governor's mark; the second
    // joined behind him unmarked.
    EXPECT_TRUE(IsOfficerGovernor(head6));
    EXPECT_FALSE(IsOfficerGovernor(second6));

    // A governor entering a city headed by a governor goes to the tail without his mark.
    u32 governor = world.AddOfficer(f, 9);
    EXPECT_EQ(GetCityOwner(9), f);  // the first officer of an unowned city takes it
    EXPECT_TRUE(IsOfficerGovernor(governor));
    MoveOfficerToCity(governor, 6);
    EXPECT_EQ(ServingList(6), (std::vector<u32>{head6, second6, governor}));
    EXPECT_FALSE(IsOfficerGovernor(governor));
    // City 9 stays with the force although its only officer has just left: ownership does not
    // depend on anyone serving there.
    EXPECT_TRUE(IsCityUnowned(9) == false);

    // Into a city whose head is no governor he goes to the head with his mark.
    RemoveServingOfficer(6, governor);
    SetOfficerGovernor(governor);
    ClearOfficerGovernor(head6);
    AddServingOfficer(6, governor);
    EXPECT_EQ(ServingList(6), (std::vector<u32>{governor, head6, second6}));
    EXPECT_TRUE(IsOfficerGovernor(governor));

    // The ruler always heads the city he enters.
    MoveOfficerToCity(ruler, 6);
    // Only the front changes: the ruler goes in before the old head, the others keep their order,
    // and the mark passes from the old head to him.
    EXPECT_EQ(ServingList(6), (std::vector<u32>{ruler, governor, head6, second6}));
    EXPECT_TRUE(IsOfficerGovernor(ruler));
    EXPECT_FALSE(IsOfficerGovernor(governor));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(ServingList, RemovalPassesTheMarkOnUnlessKept)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    u32 ruler = GetForceRuler(f);
    u32 a = world.AddOfficer(f, 5);
    u32 b = world.AddOfficer(f, 5);
    // The ruler stands at the head of his own city, so removing him makes the next officer, a, the
    // head and governor. His own mark and forward link are cleared with him, and the new head's
    // back link becomes 0.
    RemoveServingOfficer(5, ruler);
    EXPECT_EQ(GetCityFirstOfficer(5), a);
    EXPECT_TRUE(IsOfficerGovernor(a));
    EXPECT_FALSE(IsOfficerGovernor(ruler));
    EXPECT_EQ(GetOfficerState(ruler)->nextOfficer, NO_OFFICER);
    EXPECT_EQ(GetOfficerState(a)->prevOfficer, 0);
    RemoveServingOfficerKeepGovernor(5, a);
    EXPECT_EQ(GetCityFirstOfficer(5), b);
    // The order of these three checks matters. The removal left b as an unmarked head, and asking
    // for the city's governor is what gives him the mark, so the first check holds only before
    // GetCityGovernor runs.
    EXPECT_FALSE(IsOfficerGovernor(b));
    EXPECT_EQ(GetCityGovernor(5), b);
    EXPECT_TRUE(IsOfficerGovernor(b));
    // An officer not in the list leaves it alone.
    GetOfficerState(a)->nextOfficer = 77;
    RemoveOfficerFromList(GetCityOfficerListAddress(5), a);
    EXPECT_EQ(GetOfficerState(a)->nextOfficer, 77);
    EXPECT_EQ(ServingList(5), (std::vector<u32>{b}));
}

TEST(Personnel, FreeTravellingAndUndiscoveredMoves)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    world.GiveCity(f, 6);
    // An intelligence of 95 and politics of 85 make him talented enough to be a counsellor, which
    // decides his status when he returns from travelling further down.
    u32 o =
        world.AddOfficer(f, 6, {.intelligence = 95, .politics = 85, .soldiers = 1000, .training = 60, .morale = 40});
    // Everything tied to serving a force is set to something other than its default first, so that
    // the checks after the dismissal show each value being reset and not merely being untouched.
    SetOfficerTitle(o, 30);
    SetOfficerSecretlySworn(o);
    SetOfficerSecretForce(o, 3);
    SetOfficerRebellious(o);
    SetOfficerInjury(o, 3);
    SetForceAdvisor(f, o);
    // Dismissal takes the city where he is to live as a free officer. It need not be the one he
    // served in: he leaves 6 and appears at the head of the free list of 8.
    DismissOfficer(o, 8);
    EXPECT_TRUE(IsOfficerFree(o));
    EXPECT_EQ(GetOfficerCity(o), 8u);
    EXPECT_EQ(GetCityFirstFreeOfficer(8), o);
    EXPECT_EQ(GetCityReserveSoldiers(6), 1000u);  // his soldiers stay in the city he left
    EXPECT_EQ(GetCityReserveTraining(6), 60u);
    EXPECT_EQ(GetOfficerSoldiers(o), 0u);
    EXPECT_EQ(GetForceAdvisor(f), NO_OFFICER);
    EXPECT_EQ(GetOfficerTitle(o), NO_TITLE);
    EXPECT_EQ(GetOfficerForce(o), 255u);
    EXPECT_FALSE(IsOfficerSecretlySworn(o));
    EXPECT_EQ(GetOfficerSecretForce(o), 255u);
    EXPECT_FALSE(IsOfficerRebellious(o));
    EXPECT_EQ(GetOfficerStamina(o), 100u);
    EXPECT_EQ(GetOfficerInjury(o), 0u);
    EXPECT_TRUE(HasOfficerManagerDuty(o, MANAGER_SPECIAL));
    EXPECT_FALSE(HasOfficerManagerDuty(o, MANAGER_MILITARY));

    EnlistFreeOfficer(o, 5);
    // Enlisting gives him the ordinary status in spite of his abilities; the return from
    // travelling below is what makes him a counsellor.
    EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_ORDINARY);
    EXPECT_EQ(GetOfficerForce(o), f);
    SendOfficerTravelling(o, 5);
    EXPECT_TRUE(IsOfficerTravelling(o));
    EXPECT_EQ(GetCityFirstTravellingOfficer(5), o);
    // Moving a travelling officer puts him on the new city's travelling list and not on its
    // serving list, so his status decides which list he enters.
    MoveOfficerToCity(o, 20);
    EXPECT_EQ(GetCityFirstTravellingOfficer(20), o);
    // A low loyalty is set so that the 100 after his return can only come from the return itself.
    SetOfficerLoyalty(o, 10);
    ReturnTravellingOfficer(o, 6);
    EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_COUNSELLOR);  // talented
    EXPECT_EQ(GetOfficerLoyalty(o), 100u);
    // He is alone in city 6 because he was its only serving officer when he was dismissed.
    EXPECT_EQ(ServingList(6), (std::vector<u32>{o}));
    SendOfficerTravelling(o, 6);
    // Months are left on the journey to show that the release clears them along with the
    // travelling status.
    SetOfficerTravelMonths(o, 5);
    ReleaseTravellingOfficer(o);
    EXPECT_TRUE(IsOfficerFree(o));
    EXPECT_EQ(GetOfficerTravelMonths(o), 0u);
    EXPECT_EQ(GetCityFirstFreeOfficer(6), o);

    u32 hidden = world.AddUndiscoveredOfficer(30);
    EXPECT_EQ(GetOfficerStatus(hidden), OFFICER_STATUS_UNDISCOVERED);
    DiscoverOfficer(hidden);
    EXPECT_TRUE(IsOfficerFree(hidden));
    EXPECT_EQ(GetCityFirstFreeOfficer(30), hidden);
    // Discovery takes him off the undiscovered list of the city as well as adding him to the free
    // one, so he is not on both.
    EXPECT_EQ(GetCityFirstUndiscoveredOfficer(30), NO_OFFICER);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(JoinLoyalty, ByTheWayOfJoining)
{
    WorldFixture world;
    u32 f = world.AddForce(5, {.compatibility = 0});
    u32 o = world.AddFreeOfficer(5, {.loyalty = 40, .compatibility = 50});
    std::set<u32> seen;
    // The result for a free officer has a random part of three values, 88 to 90. Sixty seeds are
    // tried so that the set can collect all three, which the size check below relies on.
    for (i32 seed = 1; seed <= 60; ++seed) {
        SeedRandom(seed);
        u32 loyalty = ComputeJoinLoyalty(o, f, JOIN_FREE_OFFICER);
        EXPECT_TRUE(loyalty >= 88 && loyalty <= 90) << loyalty;
        seen.insert(loyalty);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(ComputeJoinLoyalty(o, f, JOIN_IN_BATTLE), 95u);
    // The old loyalty counts here: (40 - 25 + 100) / 2 is 115 / 2, which integer division makes
    // 57.
    EXPECT_EQ(ComputeJoinLoyalty(o, f, JOIN_NEW_RULER), (40u - 25 + 100) / 2);
    // Seeding twice with the same number lets the test take the draw first and then have the
    // function make the same one. The expected loyalty is 91 plus a draw of 0 to 9, so a captive
    // gets 91 to 100.
    SeedRandom(3);
    u32 draw = RandomBelow(10);
    SeedRandom(3);
    EXPECT_EQ(ComputeJoinLoyalty(o, f, JOIN_CAPTIVE), 100u - 9 + draw);
    EXPECT_EQ(ComputeJoinLoyalty(o, f, 2), 100u);
    // A lower old loyalty gives a higher new one when he joins in battle: 40 gave 95 above, 0
    // gives 99.
    SetOfficerLoyalty(o, 0);
    EXPECT_EQ(ComputeJoinLoyalty(o, f, JOIN_IN_BATTLE), 99u);
}

TEST(JoinForce, PlantedAgentsComeHomeOrKeepTheirMark)
{
    WorldFixture world;
    u32 five = world.AddForce(5);
    u32 seven = world.AddForce(7);
    u32 agent = world.AddFreeOfficer(5, {.loyalty = 30});
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, five);
    SetOfficerAgentMonths(agent, 4);
    SetOfficerFormerForce(agent, seven);
    // Here he joins the very force that planted him. His mission is over, so the mark, the secret
    // force, the months and the former force are all cleared, and his loyalty goes from 30 to 100.
    JoinOfficerToForce(agent, five, 5, JOIN_FREE_OFFICER);
    EXPECT_EQ(GetOfficerLoyalty(agent), 100u);
    EXPECT_FALSE(IsOfficerPlantedAgent(agent));
    EXPECT_EQ(GetOfficerSecretForce(agent), 255u);
    EXPECT_EQ(GetOfficerAgentMonths(agent), 0u);
    EXPECT_EQ(GetOfficerFormerForce(agent), 255u);
    EXPECT_TRUE(HasOfficerActed(agent));

    // The second agent was planted by five but joins seven. He still works for five, so the mark
    // and secret force have to survive the join; only the count of months starts again from 0.
    u32 other = world.AddFreeOfficer(7);
    SetOfficerPlantedAgent(other);
    SetOfficerSecretForce(other, five);
    SetOfficerAgentMonths(other, 4);
    JoinOfficerToForce(other, seven, 7, JOIN_FREE_OFFICER);
    EXPECT_TRUE(IsOfficerPlantedAgent(other));
    EXPECT_EQ(GetOfficerSecretForce(other), five);
    EXPECT_EQ(GetOfficerAgentMonths(other), 0u);
    EXPECT_EQ(GetOfficerForce(other), seven);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(JoinForce, SoldiersStayBehindUnlessHeGovernsUpToHisMaximum)
{
    WorldFixture world;
    u32 a = world.AddForce(5);
    u32 b = world.AddForce(8);
    u32 plain = world.AddOfficer(a, 5, {.soldiers = 4000, .training = 50, .morale = 30});
    // City 8 already has its ruler at the head, so he cannot govern there. All 4,000 soldiers go
    // to the reserve of the city he left, with their training of 50.
    JoinOfficerToForce(plain, b, 8, JOIN_CHANGES_SIDES);
    EXPECT_EQ(GetOfficerSoldiers(plain), 0u);
    EXPECT_EQ(GetCityReserveSoldiers(5), 4000u);
    EXPECT_EQ(GetCityReserveTraining(5), 50u);

    // Alone in a new city he governs it and keeps soldiers up to his maximum (12,000 untitled).
    world.GiveCity(b, 17);
    u32 governor = world.AddOfficer(a, 5, {.soldiers = 15000, .training = 90, .morale = 90});
    // The title is lost when he changes sides, and the limit that applies is the one for an
    // officer without a title.
    SetOfficerTitle(governor, 3);
    JoinOfficerToForce(governor, b, 17, JOIN_CHANGES_SIDES);
    EXPECT_TRUE(IsOfficerGovernor(governor));
    EXPECT_EQ(GetOfficerTitle(governor), NO_TITLE);
    EXPECT_EQ(GetOfficerSoldiers(governor), 12000u);
    EXPECT_EQ(GetCityReserveSoldiers(5), 7000u);
    // The reserve's training is averaged by head count. His excess of 3,000 at 90 joins the 4,000
    // at 50 already there: 470,000 / 7,000 is 67 after integer division.
    EXPECT_EQ(GetCityReserveTraining(5), (50u * 4000 + 90 * 3000) / 7000);

    // A captive joins without entering a list; the excess goes to the city given.
    u32 captive = world.AddOfficer(a, 5, {.soldiers = 13000});
    // A captive is on no serving list, so he is taken off before he joins. Joining sets his force
    // and city only; the caller has to put him on the list, as the AddServingOfficer call below
    // does before the invariants are checked.
    RemoveServingOfficer(5, captive);
    JoinOfficerToForce(captive, b, 8, JOIN_CAPTIVE);
    EXPECT_EQ(GetOfficerCity(captive), 8u);
    EXPECT_EQ(GetOfficerSoldiers(captive), 12000u);
    // Of his 13,000 soldiers 12,000 stay with him, and the other 1,000 go to city 8, not to the
    // city he came from.
    EXPECT_EQ(GetCityReserveSoldiers(8), 1000u);
    AddServingOfficer(8, captive);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Skills, LearnedByExperienceAlongThePlan)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    u32 o = world.AddOfficer(f, 5, {.experience = 2500, .skillPlan = 0});
    // Each slot of the plan gets its own skill, 10 to 15, so the bits set in the skill mask show
    // which slots have been reached.
    for (u32 slot = 0; slot < 6; ++slot) {
        SetOfficerPlannedSkill(o, slot, 10 + slot);
    }
    LearnSkillsByExperience(o);
    // An experience of 2,500 reaches two slots of the plan, which are learned in slot order:
    // skills 10 and 11.
    EXPECT_EQ(GetOfficerLearnedSkillCount(o), 2u);
    EXPECT_EQ(GetOfficerSkillMask(o), (1u << 10) | (1u << 11));
    SetOfficerExperience(o, 5200);
    // The announcements are wanted only from here on, so the force becomes a player's, and the
    // messages, the graphics and the dialog watch are set up before the second call.
    SetForcePlayerControlled(f);
    UseFreeSetMessages();
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch watch;
    LearnSkillsByExperience(o);
    EXPECT_EQ(GetOfficerLearnedSkillCount(o), 4u);
    // The count rises from 2 to 4 in one call, and each newly learned skill is announced by a
    // dialog of its own.
    ASSERT_EQ(watch.Lines().size(), 2u);
    EXPECT_EQ(watch.Utf8Lines()[0], "timed " + GbkToUtf8(GetOfficerName(o)) + "勤于磨练，掌握了新的本领：伏兵。");
    // The count alone is set to 6, without giving the skills of the last two slots. The mask then
    // stays at bits 10 to 13 despite the huge experience, which shows that the count decides when
    // the plan is finished.
    SetOfficerLearnedSkillCount(o, 6);
    SetOfficerExperience(o, 60000);
    LearnSkillsByExperience(o);
    EXPECT_EQ(GetOfficerSkillMask(o), 0xFu << 10);
}

TEST(Governors, ChosenAmongTheCitysServingOfficers)
{
    // Force 1 rules from city 9; city 5 has a capable officer and a weaker kinsman of the ruler.
    struct GovernorWorld {
        WorldFixture world;
        u32 force, capable, kinsman;
        GovernorWorld()
        {
            force = world.AddForce(9, {.kinGroup = 4});
            capable = world.AddOfficer(force, 5, {.war = 90, .intelligence = 90, .politics = 90, .charisma = 90});
            kinsman = world.AddOfficer(force, 5, {.loyalty = 40, .kinGroup = 4});
        }
    };
    {
        GovernorWorld w;
        // The weight is half the ability average plus the loyalty plus 1, and kinship with the
        // ruler adds 1,000. The capable officer gets 45 + 80 + 1 = 126, the kinsman 25 + 40 + 1000
        // + 1 = 1066, so kinship outweighs both ability and loyalty.
        EXPECT_EQ(GetGovernorWeight(w.capable), 90 / 2 + 80 + 1);
        EXPECT_EQ(GetGovernorWeight(w.kinsman), 50 / 2 + 40 + 1000 + 1);
        // The choice borrows this shared id list as working space. A marker in its first entry
        // shows whether the former contents are restored afterwards for a caller that is using the
        // list.
        g_officerIdList[0] = 77;
        EXPECT_EQ(ChooseCityGovernor(5), w.kinsman);
        EXPECT_EQ(GetCityGovernor(5), w.kinsman);
        EXPECT_EQ(g_officerIdList[0], 77u) << "the shared list is given back";
    }
    {
        GovernorWorld w;
        w.world.GiveCity(w.force, 6);
        EXPECT_EQ(ChooseCityGovernor(6), NO_OFFICER) << "nobody serves there";
        EXPECT_EQ(ChooseCityGovernor(9), GetForceRuler(w.force)) << "the ruler heads his city";
        u32 leaving = w.world.AddOfficer(w.force, 7);
        u32 staying = w.world.AddOfficer(w.force, 7);
        RemoveServingOfficerKeepGovernor(7, leaving);  // the head left: the one behind him is unmarked
        // He is given a place in city 9 at once so that he is not left outside every list when the
        // invariants are checked.
        AddServingOfficer(9, leaving);
        // This must be checked before the choice is made, since otherwise the mark found
        // afterwards could have been there already.
        ASSERT_FALSE(IsOfficerGovernor(staying));
        EXPECT_EQ(ChooseCityGovernor(7), staying);
        EXPECT_TRUE(IsOfficerGovernor(staying)) << "the only one is appointed too";
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

TEST(Randomisers, CompatibilityThenTheTraitsInTheirOrder)
{
    WorldFixture world;
    u32 o = world.AddOfficer(world.AddForce(5), 5);
    SeedRandom(99);
    // These draws mirror those of the function under test. Declarators are evaluated from left to
    // right, so their order here is the order of the draws; swapping two of them would change the
    // expected values. The lifespan comes out as 3 to 7.
    const u32 compatibility = RandomBelow(COMPATIBILITY_CIRCLE), lifespan = RandomBelow(5) + 3,
              ambition = RandomBelow(16), faithfulness = RandomBelow(16), calmness = RandomBelow(8),
              bravery = RandomBelow(8);
    SeedRandom(99);
    RandomizeOfficerAffinityAndTraits(o);
    EXPECT_EQ(GetOfficerCompatibility(o), compatibility);
    EXPECT_EQ(GetOfficerLifespan(o), lifespan);
    EXPECT_EQ(GetOfficerAmbition(o), ambition);
    EXPECT_EQ(GetOfficerFaithfulness(o), faithfulness);
    EXPECT_EQ(GetOfficerCalmness(o), calmness);
    EXPECT_EQ(GetOfficerBravery(o), bravery);
}

// A drawn compatibility stays on the circle: a world holding 150 is refused on load, so a
// fictional game could not load its own saves.
TEST(Randomisers, CompatibilityStaysOnTheCircle)
{
    WorldFixture world;
    u32 o = world.AddOfficer(world.AddForce(5), 5);
    SeedRandom(7);
    // One draw would seldom meet the upper edge of the range, so many are made, and the first one
    // off the circle stops the test with its number.
    for (u32 i = 0; i < 3000; ++i) {
        RandomizeOfficerCompatibility(o);
        ASSERT_LT(GetOfficerCompatibility(o), COMPATIBILITY_CIRCLE) << "draw " << i;
    }
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Titles, ReachableTitlesAreUniqueWithinAForce)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    u32 g = world.AddForce(8);
    u32 a = world.AddOfficer(f, 5, {.fame = 3200});
    u32 b = world.AddOfficer(f, 5, {.fame = 3100});
    u32 c = world.AddOfficer(g, 8, {.fame = 3100});
    EXPECT_EQ(FindReachableTitle(a, false), 39u);
    SetOfficerTitle(a, 39);
    // The two calls for b differ only in the flag. With false, title 39 is passed over because a
    // holds it in the same force, leaving 40; with true, holders are ignored and 39 is returned.
    EXPECT_EQ(FindReachableTitle(b, false), 40u);
    EXPECT_EQ(FindReachableTitle(b, true), 39u);
    EXPECT_EQ(FindReachableTitle(c, false), 39u);  // held in another force only
    SetOfficerTitle(b, 40);
    u32 d = world.AddOfficer(f, 5, {.fame = 3000});
    // With 39 held by a and 40 by b, the next title left for d is 41.
    EXPECT_EQ(FindReachableTitle(d, false), 41u);
    EXPECT_EQ(FindReachableTitle(world.AddOfficer(f, 5, {.fame = 299}), false), NO_TITLE);

    // The limit depends on both title and status: 14,400 with title 39, 12,000 without a title,
    // 20,000 for a ruler.
    EXPECT_EQ(GetOfficerMaxSoldiers(a), 14400u);
    EXPECT_EQ(GetOfficerMaxSoldiers(d), 12000u);
    EXPECT_EQ(GetOfficerMaxSoldiers(GetForceRuler(f)), 20000u);
    EXPECT_TRUE(CanOfficerHoldTitle(d));
    EXPECT_TRUE(CanOfficerBePromoted(d));
    EXPECT_FALSE(CanOfficerBePromoted(a));  // his title is already the best his fame reaches
    // Intelligence and politics of 95 make him a counsellor on entry. However great his fame, that
    // status bars him from titles, but it gives him the ruler's limit of 20,000 soldiers.
    u32 counsellor = world.AddOfficer(f, 5, {.intelligence = 95, .politics = 95, .fame = 9000});
    EXPECT_FALSE(CanOfficerHoldTitle(counsellor));
    EXPECT_EQ(GetOfficerMaxSoldiers(counsellor), 20000u);
    u32 free = world.AddFreeOfficer(5, {.fame = 9000});
    // A free officer could hold a title but cannot be promoted, so promotion asks for more than
    // CanOfficerHoldTitle does.
    EXPECT_TRUE(CanOfficerHoldTitle(free));
    EXPECT_FALSE(CanOfficerBePromoted(free));
}

TEST(Founding, MakeOfficerRulerSetsHostilityBothWays)
{
    WorldFixture world;
    world.AddForce(5);
    u32 founder = world.AddFreeOfficer(30);
    // Leftover relations are put on the still empty slot 4, one of them written from the other
    // side, so that the founding has something to overwrite in both directions.
    SetForceArchEnemy(4, 9);
    SetForceHostility(1, 4, 90);
    // MakeOfficerRuler changes the force and the status but does not move him between lists. He is
    // therefore taken off the free list while he is still free and put on the serving list once he
    // is ruler; that last step also gives his force the city.
    RemoveFreeOfficer(30, founder);
    MakeOfficerRuler(4, founder);
    AddServingOfficer(30, founder);
    EXPECT_EQ(GetForceRuler(4), founder);
    EXPECT_EQ(GetOfficerStatus(founder), OFFICER_STATUS_RULER);
    EXPECT_EQ(GetOfficerForce(founder), 4u);
    EXPECT_EQ(GetOfficerState(founder)->dutiesAndCharacter & MANAGER_DUTIES_MASK, RULER_DUTIES);
    EXPECT_EQ(GetForceCount(), 2u);
    // The loop runs over all slots, empty ones and slot 4 itself included, because 40 is written
    // for every pair and not only for forces that exist.
    for (u32 other = 1; other <= MAX_FORCES; ++other) {
        EXPECT_EQ(GetForceHostility(4, other), 40u) << other;
        EXPECT_EQ(GetForceHostility(other, 4), 40u) << other;
    }
    EXPECT_EQ(GetForceArchEnemy(4), 9u);  // 40 leaves arch-enemies alone
    EXPECT_EQ(GetForceArchEnemy(1), 255u);  // the slot was dissolved first
    EXPECT_EQ(GetCityOwner(30), 4u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Death, KillOfficerSettlesListsItemsAndPosts)
{
    WorldFixture world;
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch dialogs;  // confirms the last force's message
    u32 f = world.AddForce(5);
    u32 ruler = GetForceRuler(f);
    u32 advisor = world.AddOfficer(f, 5);
    SetForceAdvisor(f, advisor);
    world.GiveItem(advisor, 13);
    u32 free = world.AddFreeOfficer(9);
    world.GiveItem(free, 27);
    KillOfficer(advisor);
    EXPECT_TRUE(IsOfficerDead(advisor));
    EXPECT_EQ(GetForceAdvisor(f), NO_OFFICER);
    // The item of an officer in service passes to his ruler; the free officer below has no ruler,
    // and his item ends up with nobody.
    EXPECT_EQ(GetItemOwner(13), ruler);
    KillOfficer(free);
    EXPECT_EQ(GetItemOwner(27), NO_OFFICER);
    EXPECT_EQ(GetCityFirstFreeOfficer(9), NO_OFFICER);
    EXPECT_TRUE(WorldInvariantsHold());
    // A lone ruler's death ends his force through the succession, and the last force's end
    // ends the program.
    bool ended = false;
    // In the headless host the end of the program arrives as an exception, so it has to be caught
    // here for the test to go on and look at the emptied force slot.
    try {
        KillOfficer(ruler);
    } catch (const headless::ExitRequest&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(IsForceSlotEmpty(f));
}

// The lookup by person number follows every change of the records: statuses, person numbers
// written through the profile, and whole tables put back by a writer that says so. The index is
// tested on its own, without the fixture's comparison with a scan.
TEST(Lookups, PersonIdsFollowTheRecords)
{
    WorldFixture world;
    // The comparison answers with the scan's result when the two differ, which would hide a wrong
    // answer from the index.
    SetOfficerPersonIndexCheck(false);
    u32 f = world.AddForce(5);
    u32 a = world.AddOfficer(f, 5);
    u32 b = world.AddOfficer(f, 5);
    GetOfficerProfile(a)->personId = 700;
    GetOfficerProfile(b)->personId = 700;
    EXPECT_EQ(FindOfficerByPersonId(700), a);  // the first of two
    // A waiting officer is passed over like a dead one, so the lookup moves on to b, then to
    // nobody once b is dead, and back to a when he is free again.
    SetOfficerStatus(a, OFFICER_STATUS_WAITING);
    EXPECT_EQ(FindOfficerByPersonId(700), b);
    SetOfficerStatus(b, OFFICER_STATUS_DEAD);
    EXPECT_EQ(FindOfficerByPersonId(700), NO_OFFICER);
    SetOfficerStatus(a, OFFICER_STATUS_FREE);
    EXPECT_EQ(FindOfficerByPersonId(700), a);

    EXPECT_EQ(FindOfficerByPersonId(701), NO_OFFICER);  // absent, asked twice
    EXPECT_EQ(FindOfficerByPersonId(701), NO_OFFICER);
    // The number was asked for and not found just above. A miss that was remembered must be
    // forgotten once a record takes that number.
    GetOfficerProfile(b)->personId = 701;
    SetOfficerStatus(b, OFFICER_STATUS_ORDINARY);
    EXPECT_EQ(FindOfficerByPersonId(701), b);
    // Person numbers are stored in 16 bits. If the argument were cut to that width, 66,237 would
    // turn into 701 and wrongly find b.
    EXPECT_EQ(FindOfficerByPersonId(0x10000 + 701), NO_OFFICER);

    // A whole profile table put back, as a loaded game or a copied world does.
    OfficerProfile saved[MAX_OFFICERS];
    std::memcpy(saved, g_officerProfiles, sizeof saved);
    GetOfficerProfile(a)->personId = 702;
    EXPECT_EQ(FindOfficerByPersonId(702), a);
    EXPECT_EQ(FindOfficerByPersonId(700), NO_OFFICER);
    // A raw copy goes past every accessor, so nothing can notice it. NoteOfficerRecordsChanged has
    // to follow before the next lookup, or the index would still describe the records with 702 in
    // them.
    std::memcpy(g_officerProfiles, saved, sizeof saved);
    NoteOfficerRecordsChanged();
    EXPECT_EQ(FindOfficerByPersonId(700), a);
    EXPECT_EQ(FindOfficerByPersonId(702), NO_OFFICER);
}

// The lookup against a plain scan in random worlds: few person numbers, so that many records
// share one, every status, numbers and statuses written in place, and whole tables installed
// from another world (including two present records with the same number below the one found
// before).
TEST(Lookups, PersonIdsMatchAPlainScan)
{
    WorldFixture world;
    SetOfficerPersonIndexCheck(false);
    // A fixed seed makes a failing round come up again in the next run.
    std::mt19937 rng(20261219);
    // The reference answer: the lowest officer id with the number who is neither dead nor waiting.
    // Ids start at 1, and the order of the scan settles which of several officers sharing a number
    // is found.
    auto scan = [](u32 person) -> u32 {
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            if (GetOfficerPersonId(o) == person && !IsOfficerDead(o) && !IsOfficerWaiting(o)) return o;
        }
        return NO_OFFICER;
    };
    auto randomize = [&](u32 persons) {
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            GetOfficerProfile(o)->personId = static_cast<u16>(rng() % persons);
            SetOfficerStatus(o, rng() % 8);
        }
    };
    auto expectScan = [&](u32 round) {
        // The numbers cover both kinds of round: with four persons only 0 to 3 occur, with 64 also
        // those up to 63. 64 and 0xFFFF are not given to anyone, and 0x10003 would match person 3
        // if it were cut to 16 bits.
        for (u32 person : {0u, 1u, 2u, 3u, 5u, 17u, 40u, 63u, 64u, 0xFFFFu, 0x10000u + 3u}) {
            ASSERT_EQ(FindOfficerByPersonId(person), scan(person)) << "round " << round << ", person " << person;
        }
    };
    OfficerProfile profiles[MAX_OFFICERS];
    OfficerState states[MAX_OFFICERS];
    for (u32 round = 0; round < 200; ++round) {
        const u32 persons = round % 2 ? 64 : 4;
        randomize(persons);
        std::memcpy(profiles, g_officerProfiles, sizeof profiles);
        std::memcpy(states, g_officerStates, sizeof states);
        expectScan(round);
        for (u32 edit = 0; edit < 20; ++edit) {
            u32 o = rng() % MAX_OFFICERS + 1;
            if (rng() % 2) {
                GetOfficerProfile(o)->personId = static_cast<u16>(rng() % persons);
            } else {
                SetOfficerStatus(o, rng() % 8);
            }
            // Asking after each single edit means that the index is already built when the next
            // change comes, so following a change is tested and not just building from scratch.
            expectScan(round);
        }
        // Back to the world as it was, whole, then one lower record given a number already found.
        std::memcpy(g_officerProfiles, profiles, sizeof profiles);
        std::memcpy(g_officerStates, states, sizeof states);
        NoteOfficerRecordsChanged();
        expectScan(round);
        u32 found = FindOfficerByPersonId(1);
        // The case needs somebody other than officer 1 to be the present answer, since the number
        // is now to appear in a lower record.
        if (found != NO_OFFICER && found > 1) {
            std::memcpy(profiles, g_officerProfiles, sizeof profiles);
            // The tables count from 0 and officers from 1, so entry 0 is officer 1. He gets the
            // number and, with his other state bits kept, the free status, because a dead or
            // waiting officer would not be found.
            profiles[0].personId = 1;
            states[0].stateFlags = static_cast<u16>((states[0].stateFlags & ~STATE_STATUS_MASK) | OFFICER_STATUS_FREE);
            std::memcpy(g_officerProfiles, profiles, sizeof profiles);
            std::memcpy(g_officerStates, states, sizeof states);
            NoteOfficerRecordsChanged();
            ASSERT_EQ(FindOfficerByPersonId(1), 1u);
        }
    }
}

// The officers of a force against a plain scan of the force bytes, in random worlds: forces
// changed one at a time, changed by a loop while it walks the force (each visited officer sent
// to another force, a later one brought in), whole tables put back, and a whole world installed.
TEST(Lookups, ForceOfficersMatchAPlainScan)
{
    WorldFixture world;
    SetOfficerPersonIndexCheck(false);
    std::mt19937 rng(20261220);
    // Gives the first officer of the force behind the given one. Passing 0 starts at officer 1, so
    // the same function serves for both the first and the next officer.
    auto scanFrom = [](u32 force, u32 after) -> u32 {
        for (u32 o = after + 1; o <= MAX_OFFICERS; ++o) {
            if (GetOfficerForce(o) == force) return o;
        }
        return NO_OFFICER;
    };
    auto expectScan = [&](u32 round) {
        // NO_FORCE is asked for too, since officers without a force must be found the same way.
        // Force 7 is not given to anybody here, and 257 would match force 1 if it were cut to a
        // byte.
        for (u32 force : {0u, 1u, 2u, 3u, 7u, MAX_FORCES, NO_FORCE, 256u + 1u}) {
            u32 expected = scanFrom(force, 0);
            ASSERT_EQ(FirstOfficerOfForce(force), expected) << "round " << round << ", force " << force;
            // The variable expected plays two parts: the body sets it to the officer who should
            // follow o, and the loop then steps to him. The walk thus goes by the scan, and a
            // wrong answer from the index cannot lead it astray.
            for (u32 o = expected; o != NO_OFFICER; o = expected) {
                expected = scanFrom(force, o);
                ASSERT_EQ(NextOfficerOfForce(force, o), expected) << "round " << round << ", after " << o;
            }
        }
    };
    // About a quarter of the officers get no force; the rest are spread over forces 0 to 3.
    auto randomForce = [&] { return rng() % 4 == 0 ? NO_FORCE : rng() % 4; };
    OfficerState states[MAX_OFFICERS];
    for (u32 round = 0; round < 100; ++round) {
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            SetOfficerForce(o, randomForce());
        }
        std::memcpy(states, g_officerStates, sizeof states);
        expectScan(round);
        for (u32 edit = 0; edit < 20; ++edit) {
            SetOfficerForce(rng() % MAX_OFFICERS + 1, randomForce());
        }
        expectScan(round);

        // A walk that moves officers as it goes meets what a scan at each step would meet.
        const u32 force = rng() % 4;
        std::vector<u32> walked;
        std::vector<u32> scanned;
        std::memcpy(states, g_officerStates, sizeof states);
        const World before = g_world;
        // Sends the visited officer away and brings in one who stands 1 to 13 places later. For
        // officer 3, 21 % 13 is 8, so officer 12 joins the force. The choice depends only on o, so
        // both passes make the same moves, and the newcomer is always ahead of the walk.
        auto move = [&](u32 o) {
            SetOfficerForce(o, (force + 1) % 4);
            const u32 later = o + 1 + (o * 7) % 13;
            if (later <= MAX_OFFICERS) SetOfficerForce(later, force);
        };
        // When the next officer is asked for, o has already left the force. The step must
        // therefore go by his number and not by a place he still holds among the force's officers.
        for (u32 o = FirstOfficerOfForce(force); o != NO_OFFICER; o = NextOfficerOfForce(force, o)) {
            walked.push_back(o);
            move(o);
        }
        // The second pass has to start from the same world as the first. This also tests that the
        // index follows the installation of a whole world.
        InstallWorld(before);
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            if (GetOfficerForce(o) == force) {
                scanned.push_back(o);
                move(o);
            }
        }
        ASSERT_EQ(walked, scanned) << "round " << round;
        expectScan(round);

        // The tables as they were, put back in place.
        std::memcpy(g_officerStates, states, sizeof states);
        NoteOfficerRecordsChanged();
        expectScan(round);
    }
}

// A force written into a record behind the accessors' back is caught by the tests' comparison
// with a scan, and the scan's answer is given.
TEST(Lookups, AForceWrittenInPlaceIsReported)
{
    WorldFixture world;
    // The mismatch below is provoked on purpose, so the fixture is told beforehand to allow it.
    world.AllowIdFaults();
    u32 f = world.AddForce(5);
    u32 a = world.AddOfficer(f, 5);
    // Asking once before the write shows that the lookup finds him, so the changed answer
    // afterwards comes from the write alone.
    EXPECT_EQ(NextOfficerOfForce(f, GetForceRuler(f)), a);
    GetOfficerState(a)->force = NO_FORCE;
    EXPECT_EQ(NextOfficerOfForce(f, GetForceRuler(f)), NO_OFFICER);
    EXPECT_GT(WorldFixture::IdFaultCount(), 0u);
}

TEST(Lookups, PersonIdsStatusesAndSortKeys)
{
    WorldFixture world;
    u32 f = world.AddForce(5, {.kinGroup = 3});
    u32 ruler = GetForceRuler(f);
    u32 kin = world.AddOfficer(f, 5, {.kinGroup = 3});
    u32 plain = world.AddOfficer(f, 5);
    u32 governor = world.AddOfficer(f, 6);
    GetOfficerProfile(plain)->personId = 495;
    EXPECT_EQ(FindOfficerByPersonId(495), plain);
    EXPECT_TRUE(IsSpecialPerson(plain));
    EXPECT_TRUE(IsHistoricalOfficer(plain));
    GetOfficerProfile(kin)->personId = 600;
    EXPECT_FALSE(IsHistoricalOfficer(kin));
    EXPECT_EQ(FindOfficerByPersonId(9999), NO_OFFICER);

    EXPECT_EQ(GetOfficerDisplayStatus(governor), DISPLAY_STATUS_GOVERNOR);
    EXPECT_EQ(std::string(GetOfficerStatusName(governor)), Utf8ToGbk("太守"));
    // The keys follow rank, and kinship with the ruler adds one: kin has 13 where plain has 12,
    // and the ruler's 21 includes the one for himself. The emperor's title later lifts him by two
    // to 23.
    EXPECT_EQ(GetOfficerStatusSortKey(ruler), 21u);  // his own kinsman
    EXPECT_EQ(GetOfficerStatusSortKey(kin), 13u);
    EXPECT_EQ(GetOfficerStatusSortKey(plain), 12u);
    EXPECT_EQ(GetOfficerStatusSortKey(governor), 18u);
    SetForceEmperorTitle(f);
    EXPECT_EQ(std::string(GetOfficerStatusName(ruler)), Utf8ToGbk("皇帝"));
    EXPECT_EQ(GetOfficerStatusSortKey(ruler), 23u);

    OfficerAbilities a = GetOfficerAbilities(plain, false);
    EXPECT_EQ(a.war + a.intelligence + a.politics + a.charisma, 200u);
    world.GiveItem(plain, ITEM_SEAL);
    // Items count only in the forms that say so. Four abilities of 50 average 50 with or without
    // the seal in hand, while the form with items gives 62.
    EXPECT_EQ(GetOfficerAbilityAverage(plain, false), 50u);
    EXPECT_EQ(GetOfficerAbilityAverageWithItems(plain), 62u);
    world.GiveItem(plain, 12);
    EXPECT_EQ(GetOfficerBestAbility(plain, false), 50u);
    EXPECT_EQ(GetOfficerBestAbilityWithItems(plain), 62u);

    // The special persons are 492..499, both ends included.
    const std::pair<u16, bool> edges[] = {{0, false}, {491, false}, {492, true}, {499, true}, {500, false}};
    for (const auto& [person, special] : edges) {
        GetOfficerProfile(kin)->personId = person;
        EXPECT_EQ(IsSpecialPerson(kin), special) << person;
    }
}

// Writes the bytes as they are, without any conversion, so a test can choose exact GBK codes. The
// field is cleared first so that no tail of the former name is left to take part in the
// comparison. The bytes given must fit in the field.
void SetRawName(u32 officer, std::initializer_list<u8> bytes)
{
    OfficerProfile* p = GetOfficerProfile(officer);
    std::memset(p->name, 0, sizeof(p->name));
    std::copy(bytes.begin(), bytes.end(), p->name);
}

TEST(Sorting, NamesCollateByTheSortCodeOfTheFirstDifference)
{
    WorldFixture world;
    u32 a = world.AddFreeOfficer(1);
    u32 b = world.AddFreeOfficer(1);
    u32 c = world.AddFreeOfficer(1);
    SetRawName(a, {0xB0, 0xA6, 0xC1, 0xA1});  // second byte A6: code 0x8392
    SetRawName(b, {0xB0, 0xA7});  // second byte A7: code 0x8340
    SetRawName(c, {0xA7, 0xA1});  // first byte A7 (0x8340) sorts behind B0 (0x8300)
    EXPECT_EQ(GetNameSortCode(0xA6, 0), 0x8392u);
    EXPECT_EQ(GetNameSortCode(0xDD, 0), 0x8393u);
    // An ASCII letter gets a code starting with 0xFF, far above the 0x83 codes of the GBK bytes,
    // so Latin names sort behind Chinese ones.
    EXPECT_EQ(GetNameSortCode(0x41, 0), 0xFF41u);
    EXPECT_EQ(GetNameSortCode(0, 0x41), 0u);
    u32 list[] = {a, b, c, NO_OFFICER};
    // Tags travel with their officers: b moves to the front and takes tag 2 along. A caller that
    // has none passes nullptr, as the next sort does.
    u32 tags[] = {1, 2, 3};
    SortOfficerListByName(3, list, false, tags, nullptr);
    EXPECT_EQ(std::vector<u32>(list, list + 3), (std::vector<u32>{b, a, c}));
    EXPECT_EQ(std::vector<u32>(tags, tags + 3), (std::vector<u32>{2, 1, 3}));
    SortOfficerListByName(3, list, true, nullptr, nullptr);
    EXPECT_EQ(std::vector<u32>(list, list + 3), (std::vector<u32>{c, a, b}));

    // An empty entry reads as ten blanks: before a Latin name, behind a GBK one.
    SetRawName(a, {'A', 'b'});
    // The gap stands in the middle on purpose. This sort goes by the count it is given, so
    // NO_OFFICER is an entry to be placed and not the end of the list.
    u32 mixed[] = {a, NO_OFFICER, b};
    SortOfficerListByName(3, mixed, false, nullptr, nullptr);
    EXPECT_EQ(std::vector<u32>(mixed, mixed + 3), (std::vector<u32>{b, NO_OFFICER, a}));
}

TEST(Sorting, ByKeyAndByAttribute)
{
    WorldFixture world;
    u32 f = world.AddForce(5, {.war = 70});
    u32 ruler = GetForceRuler(f);
    u32 a = world.AddOfficer(f, 5, {.war = 90});
    u32 b = world.AddOfficer(f, 5, {.war = 70});
    // These sorts take no count; the list ends at NO_OFFICER, which has to stay last.
    u32 list[] = {ruler, a, b, NO_OFFICER};
    SortOfficerListByAttribute(list, OFFICER_ATTRIBUTE_WAR, nullptr);
    // The highest value comes first, and equal values keep their order: the ruler and b both have
    // 70, and he stays in front of b. With the flag set below, the lowest comes first and the two
    // still keep their order.
    EXPECT_EQ(std::vector<u32>(list, list + 4), (std::vector<u32>{a, ruler, b, NO_OFFICER}));
    SortOfficerListByAttributeWithOrder(list, OFFICER_ATTRIBUTE_WAR, true, nullptr);
    EXPECT_EQ(std::vector<u32>(list, list + 3), (std::vector<u32>{ruler, b, a}));
    SortOfficerListByKey(list, GetOfficerStatusSortKey, nullptr);
    EXPECT_EQ(list[0], ruler);
}

// The number of draws is fixed because it moves the shared generator on, and with it every random
// result that follows a shuffle.
TEST(Sorting, ShuffleDrawsTwoNumbersPerTransposition)
{
    struct Case {
        u32 n;
        u32 transpositions;
    };
    // The number of transpositions does not grow evenly with the length: 10 ids get four each, 200
    // get three each. Even a single id, where nothing can change, uses up 4 transpositions and so
    // 8 draws.
    for (const Case& c : {Case{10, 40}, Case{200, 600}, Case{1, 4}}) {
        std::vector<u32> ids(c.n);
        for (u32 i = 0; i < c.n; ++i) {
            ids[i] = i;
        }
        SeedRandom(5);
        ShuffleIdList(ids.data(), c.n);
        i32 after = GetRandomSeed();
        SeedRandom(5);
        // Replays the expected number of draws from the same seed. For 10 ids that is 80, and if
        // the shuffle made one more or one fewer, the two seeds would differ.
        for (u32 i = 0; i < 2 * c.transpositions; ++i) {
            RandomBelow(c.n);
        }
        EXPECT_EQ(GetRandomSeed(), after) << c.n;
        EXPECT_TRUE(std::is_permutation(ids.begin(), ids.end(), std::vector<u32>(ids).begin()));
    }
}

}  // namespace
