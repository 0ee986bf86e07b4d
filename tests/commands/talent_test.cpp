/*
 * Plays out luring, recruiting free officers and searching for talent in a small world of two
 * rival forces, checking the returned outcome first and then its side effects on allegiance, city,
 * gold, experience, hostility and command points. A test builds a fresh TwoForces, shapes the
 * officers through setters and only then runs the command. Exact totals can be compared because
 * gold starts at 5000, command points at 5 and hostility at 0. Where the result is drawn by date
 * seed and may go two ways, a loop tallies both and requires each to occur.
 */
#include <gtest/gtest.h>

#include "strategy/commands/talent.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// City numbers. THIRD belongs to neither side at first: a test hands it to the rival or seats a
// third force there.
constexpr u32 HOME = 5, OTHER = 9, THIRD = 20;

// The fixture is a member, so it is constructed before the constructor body starts adding forces
// and officers to it.
struct TwoForces {
    WorldFixture world;
    u32 us = NO_FORCE, them = NO_FORCE;
    u32 recruiter = NO_OFFICER;
    TwoForces()
    {
        us = world.AddForce(HOME, OfficerSpec{});
        them = world.AddForce(OTHER, OfficerSpec{});
        OfficerSpec spec;
        spec.politics = 90;
        recruiter = world.AddOfficer(us, HOME, spec);
        SetForceGold(us, 5000);
        SetForceCommandPoints(us, 5);
        // Hostility is kept per direction, so both are zeroed; the tests then read exactly what
        // one command added on either side.
        SetForceHostility(us, them, 0);
        SetForceHostility(them, us, 0);
    }
    // The target always serves the rival; apart from city and loyalty he has the default values,
    // so a test changes what it needs afterwards.
    u32 AddTarget(u32 city, u32 loyalty)
    {
        OfficerSpec spec;
        spec.loyalty = loyalty;
        return world.AddOfficer(them, city, spec);
    }
    // The flag alone does not make him ours: the secret force decides whose agent he is, and one
    // planted by somebody else cannot be lured.
    void MakeOurAgent(u32 officer)
    {
        SetOfficerPlantedAgent(officer);
        SetOfficerSecretForce(officer, us);
    }
};

TEST(Lure, LoyaltyOneHundredAKinsmanOrAnotherForcesAgentCannotBeLured)
{
    TwoForces w;
    const u32 loyal = w.AddTarget(OTHER, 100);
    // The same 1000 gold is offered in all the hopeless cases, so a chance of 0 comes from the bar
    // itself and not from a poor offer.
    EXPECT_EQ(GetLureChance(w.recruiter, loyal, 1000), 0u);
    // Loyalty 10 would leave this officer open to an offer, as the last case shows, so the shared
    // kin group is what bars him.
    const u32 kinsman = w.AddTarget(OTHER, 10);
    SetOfficerKinGroup(kinsman, 7);
    SetOfficerKinGroup(GetForceRuler(w.them), 7);
    ASSERT_TRUE(AreKinsmen(kinsman, GetForceRuler(w.them)));
    EXPECT_EQ(GetLureChance(w.recruiter, kinsman, 1000), 0u);
    const u32 third = w.world.AddForce(THIRD, OfficerSpec{});
    const u32 agent = w.AddTarget(OTHER, 10);
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, third);
    EXPECT_EQ(GetLureChance(w.recruiter, agent, 1000), 0u);
    // The counterpart without any bar. The chances are unsigned, so being greater than the one for
    // no gold also proves that 1000 gold gives more than 0.
    const u32 open = w.AddTarget(OTHER, 10);
    EXPECT_GT(GetLureChance(w.recruiter, open, 1000), GetLureChance(w.recruiter, open, 0));
}

TEST(Lure, OurOwnAgentComesBackWhateverHisLoyaltyForNoGold)
{
    TwoForces w;
    // Loyalty 100 would rule out an ordinary officer; being our agent overrides it and gives a
    // certain 100 even for no gold.
    const u32 agent = w.AddTarget(OTHER, 100);
    w.MakeOurAgent(agent);
    EXPECT_EQ(GetLureChance(w.recruiter, agent, 0), 100u);
    EXPECT_EQ(DoLure(w.recruiter, agent, 0), LURE_OFFICER_JOINED);
    EXPECT_EQ(GetOfficerForce(agent), w.us);
    EXPECT_EQ(GetOfficerCity(agent), HOME);
    // His mission ends with the return, so the agent flag has to be gone once he serves us openly.
    EXPECT_FALSE(IsOfficerPlantedAgent(agent));
    EXPECT_EQ(GetForceGold(w.us), 5000u);
    EXPECT_EQ(GetOfficerExperience(w.recruiter), 700u);
    // The rival resents us for it, 0 + 10, while the command itself costs one point, 5 - 1 = 4.
    EXPECT_EQ(GetForceHostility(w.them, w.us), 10u);
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Lure, AGovernorWithOthersMovesAndOneAloneBringsHisCity)
{
    TwoForces w;
    w.world.GiveCity(w.them, THIRD);
    // The first officer placed in the rival's new city becomes its governor, and with nobody
    // beside him the city follows him.
    const u32 alone = w.AddTarget(THIRD, 50);
    ASSERT_TRUE(IsOfficerGovernor(alone));
    w.MakeOurAgent(alone);
    u32 left = 0;
    EXPECT_EQ(DoLure(w.recruiter, alone, 300, &left), LURE_CITY_JOINED);
    // No city was left behind, since he stays in THIRD and only its owner changes.
    EXPECT_EQ(left, NO_CITY);
    EXPECT_EQ(GetCityOwner(THIRD), w.us);
    EXPECT_EQ(GetOfficerCity(alone), THIRD);
    EXPECT_TRUE(IsOfficerGovernor(alone));
    // The offer is paid on success: 5000 - 300 = 4700. Bringing a city also earns 150 more
    // experience and 5 more hostility than the plain agent above.
    EXPECT_EQ(GetForceGold(w.us), 4700u);
    EXPECT_EQ(GetOfficerExperience(w.recruiter), 850u);
    EXPECT_EQ(GetForceHostility(w.them, w.us), 15u);

    TwoForces v;
    const u32 third = v.world.AddForce(THIRD, OfficerSpec{});
    v.world.GiveCity(v.them, 30);
    const u32 governor = v.AddTarget(30, 50);
    // This second officer is what changes the outcome: he keeps city 30 for the rival, so the
    // governor travels to HOME alone and left names the city he gave up.
    v.AddTarget(30, 50);
    v.MakeOurAgent(governor);
    EXPECT_EQ(DoLure(v.recruiter, governor, 0, &left), LURE_GOVERNOR_JOINED);
    EXPECT_EQ(left, 30u);
    EXPECT_EQ(GetOfficerCity(governor), HOME);
    EXPECT_EQ(GetCityOwner(30), v.them);
    EXPECT_NE(third, NO_FORCE);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Lure, ARefusalSometimesTurnsTheRecruiterAndOtherwiseOnlyAngers)
{
    // The other side's attempt on the recruiter is drawn by month; over many months both a quiet
    // refusal and a turned recruiter occur, and each leaves the world as it should.
    u32 refused = 0, turned = 0;
    for (u32 seed = 1; seed <= 60; ++seed) {
        TwoForces w;
        SetDateSeed(seed * 7919);
        // Loyalty 100 makes the lure itself hopeless, so what varies between seeds is only whether
        // the other side wins over the recruiter.
        const u32 target = w.AddTarget(OTHER, 100);
        SetOfficerPolitics(target, 100);
        SetOfficerCharisma(GetForceRuler(w.them), 100);
        // These settings leave the recruiter as easy to win as possible; at loyalty 100 he could
        // not be turned at all, as the next test shows.
        SetOfficerLoyalty(w.recruiter, 0);
        SetOfficerCompatibility(w.recruiter, 75);  // as far from his ruler as can be
        SetTraits(w.recruiter, 0, 0);
        const u32 outcome = DoLure(w.recruiter, target, 400);
        if (outcome == LURE_REFUSED) {
            ++refused;
            EXPECT_EQ(GetOfficerForce(w.recruiter), w.us);
            // A plain refusal returns the offer, but the approach still angers the rival by 5.
            EXPECT_EQ(GetForceGold(w.us), 5000u);
            EXPECT_EQ(GetForceHostility(w.them, w.us), 5u);
        } else {
            ASSERT_EQ(outcome, LURE_RECRUITER_TURNED);
            ++turned;
            EXPECT_EQ(GetOfficerForce(w.recruiter), w.them);
            EXPECT_EQ(GetOfficerCity(w.recruiter), OTHER);
            // A turned recruiter takes the offered gold with him, 5000 - 400 = 4600. The roles are
            // swapped: the target earns the experience and it is our hostility that rises.
            EXPECT_EQ(GetForceGold(w.us), 4600u);
            EXPECT_EQ(GetOfficerExperience(target), 200u);
            EXPECT_EQ(GetForceHostility(w.us, w.them), 10u);
        }
        EXPECT_EQ(GetForceCommandPoints(w.us), 4u);
    }
    // Without these two checks the loop would also pass if one of the branches never ran.
    EXPECT_GT(refused, 0u);
    EXPECT_GT(turned, 0u);
}

TEST(Lure, ARecruiterWhoCannotBeTurnedIsOnlyRefused)
{
    for (u32 seed = 1; seed <= 30; ++seed) {
        TwoForces w;
        SetDateSeed(seed * 104729);
        // Owning THIRD makes the target its governor, which raises the anger at a refusal from 5
        // to 8.
        w.world.GiveCity(w.them, THIRD);
        const u32 governor = w.AddTarget(THIRD, 100);
        SetOfficerLoyalty(w.recruiter, 100);  // cannot be lured himself
        const u32 outcome = DoLure(w.recruiter, governor, 0);
        EXPECT_EQ(outcome, LURE_REFUSED);
        EXPECT_EQ(GetOfficerForce(w.recruiter), w.us);
        EXPECT_EQ(GetForceHostility(w.them, w.us), 8u);  // a governor was approached
        // Even a failed attempt teaches the recruiter something, 100 against the 700 for winning
        // an agent.
        EXPECT_EQ(GetOfficerExperience(w.recruiter), 100u);
    }
}

TEST(FreeOfficers, AgentsAlwaysJoinAndTheirFormerForceNever)
{
    TwoForces w;
    const u32 agent = w.world.AddFreeOfficer(HOME);
    SetOfficerPlantedAgent(agent);
    EXPECT_TRUE(WillFreeOfficerJoin(w.recruiter, agent));
    const u32 former = w.world.AddFreeOfficer(HOME);
    SetOfficerFormerForce(former, w.us);
    // Full politics shows that the refusal comes from the former force and not from a weak
    // recruiter.
    SetOfficerPolitics(w.recruiter, 100);
    EXPECT_FALSE(WillFreeOfficerJoin(w.recruiter, former));
    EXPECT_FALSE(DoRecruitFreeOfficer(w.recruiter, former));
    EXPECT_EQ(GetOfficerExperience(w.recruiter), 100u);
    EXPECT_TRUE(IsOfficerFree(former));

    TwoForces v;
    // He is found in the rival's city, so joining must also move him to the recruiter's.
    const u32 joins = v.world.AddFreeOfficer(OTHER);
    SetOfficerPlantedAgent(joins);
    EXPECT_TRUE(DoRecruitFreeOfficer(v.recruiter, joins));
    EXPECT_EQ(GetOfficerForce(joins), v.us);
    EXPECT_EQ(GetOfficerCity(joins), HOME);
    EXPECT_EQ(GetOfficerExperience(v.recruiter), 400u);
    EXPECT_EQ(GetForceCommandPoints(v.us), 4u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Search, NothingToFindGivesLittleExperience)
{
    TwoForces w;
    EXPECT_EQ(FindTalent(HOME, w.recruiter), NO_OFFICER);
    u32 found = 0;
    EXPECT_EQ(DoSearchForTalent(HOME, w.recruiter, &found), SEARCH_NOTHING);
    EXPECT_EQ(found, NO_OFFICER);
    // A search without result still uses up the officer's turn and a command point.
    EXPECT_EQ(GetOfficerExperience(w.recruiter), 50u);
    EXPECT_TRUE(HasOfficerActed(w.recruiter));
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u);
}

TEST(Search, AFoundOfficerIsDiscoveredAndJoinsSomeMonthsOnly)
{
    // The join is drawn by searcher and found officer, so it varies with the month.
    u32 joined = 0, stayedFree = 0;
    for (u32 seed = 1; seed <= 60; ++seed) {
        TwoForces w;
        SetDateSeed(seed * 7919);
        OfficerSpec spec;
        spec.compatibility = 40;
        const u32 hidden = w.world.AddUndiscoveredOfficer(OTHER, spec);
        SetOfficerPolitics(w.recruiter, 100);
        SetOfficerExperience(w.recruiter, 60000);  // (50 + 100) / 3 = 50 % to find
        u32 found = 0;
        const u32 outcome = DoSearchForTalent(OTHER, w.recruiter, &found);
        // A miss must leave the officer hidden. It counts for neither tally, because both concern
        // only what happens after a find.
        if (outcome == SEARCH_NOTHING) {
            EXPECT_EQ(GetOfficerStatus(hidden), OFFICER_STATUS_UNDISCOVERED);
            continue;
        }
        EXPECT_EQ(found, hidden);
        if (outcome == SEARCH_JOINED) {
            ++joined;
            EXPECT_EQ(GetOfficerForce(hidden), w.us);
            EXPECT_EQ(GetOfficerCity(hidden), HOME);
            // At 60000 even a successful search adds nothing, so the total stays where the test
            // put it.
            EXPECT_EQ(GetOfficerExperience(w.recruiter), 60000u);
        } else {
            ++stayedFree;
            // Being found is enough to make him a free officer; he then waits in the city where he
            // was discovered.
            EXPECT_TRUE(IsOfficerFree(hidden));
            EXPECT_EQ(GetOfficerCity(hidden), OTHER);
        }
        EXPECT_TRUE(WorldInvariantsHold());
    }
    EXPECT_GT(joined, 0u);
    EXPECT_GT(stayedFree, 0u);
}

}  // namespace
