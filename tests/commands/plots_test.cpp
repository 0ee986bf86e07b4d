/*
 * Checks the chances and effects of sway, incitement, revolt, sabotage and rumour between two
 * forces. One set of functions gives the chance or the expected result, another carries the plot
 * out. Outcomes follow the date seed, and asking and then acting on the same seed agree. A test
 * therefore raises the chance to 100, changes the seed until the wanted result is announced, or
 * compares the act with the answer given before it.
 */
#include <gtest/gtest.h>

#include "strategy/commands/plots.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/yearly_goals.h"

namespace {

constexpr u32 OUR_CITY = 5, THEIR_CITY = 1, THEIR_SECOND = 2;

// One plotter of ours faces a force with two cities, the second of them without officers until
// Target adds one. Hostility and the date seed are fixed so that the worked percentages and
// outcomes hold.
struct PlotWorld {
    WorldFixture world;
    u32 us = NO_FORCE, them = NO_FORCE;
    u32 plotter = NO_OFFICER;
    PlotWorld(u32 intelligence = 90)
    {
        us = world.AddForce(OUR_CITY);
        them = world.AddForce(THEIR_CITY);
        world.GiveCity(them, THEIR_SECOND);
        OfficerSpec spec;
        spec.intelligence = intelligence;
        spec.war = 60;
        plotter = world.AddOfficer(us, OUR_CITY, spec);
        SetOfficerManagerDuties(plotter, MANAGER_PLOT);
        SetForceCommandPoints(us, 5);
        SetForceHostility(them, us, 0);
        SetDateSeed(4321);
    }
    u32 Target(u32 city, u32 loyalty, u32 faith)
    {
        OfficerSpec spec;
        spec.loyalty = loyalty;
        const u32 o = world.AddOfficer(them, city, spec);
        SetTraits(o, faith, 5);
        return o;
    }
    // A free officer serves as the agent: his secret force makes him ours, not the one he openly
    // serves.
    void PlantAgent(u32 city)
    {
        const u32 agent = world.AddFreeOfficer(city);
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, us);
    }
};

TEST(Plots, SwayChanceByLoyaltyFaithAndAgent)
{
    PlotWorld w;
    struct Case {
        u32 loyalty, faith;
        bool never;
    } cases[] = {{95, 10, true}, {100, 0, true}, {95, 9, false}, {60, 3, false}};
    for (const Case& c : cases) {
        const u32 o = w.Target(THEIR_CITY, c.loyalty, c.faith);
        // The distance removes the 12 points that closeness would take off. Loyalty 95 with faith
        // 9 then gives 75 + 8 + 10 - 10 - (9 + 0 + 71) = 3, just enough to tell a low chance from
        // a barred one.
        SetOfficerCompatibility(o, 75);  // far from his ruler
        EXPECT_EQ(SwayPercent(w.plotter, o) == 0, c.never) << "loyalty " << c.loyalty << " faith " << c.faith;
    }
    // 90 x 5 / 6 + 50 / 6 + 10 - 10 - (3 + max(12 - 75 / 6, 0) + 60 x 3 / 4) = 75 + 8 - 48
    const u32 o = w.Target(THEIR_SECOND, 60, 3);
    SetOfficerCompatibility(o, 75);
    EXPECT_EQ(SwayPercent(w.plotter, o), 35u);
    w.PlantAgent(THEIR_SECOND);
    EXPECT_EQ(SwayPercent(w.plotter, o), 55u) << "an agent on the spot: +10 instead of -10";
    // By the terms above the chance would still be 75 + 8 + 10 + 10 - (3 + 12 + 67) = 21, so the
    // zero comes from a separate bar and not from the sum.
    SetOfficerLoyalty(o, 90);
    SetOfficerCompatibility(o, GetOfficerCompatibility(GetForceRuler(w.them)) + 3);
    EXPECT_EQ(SwayPercent(w.plotter, o), 0u) << "loyal and close to his ruler";
}

TEST(Plots, SwaySuccessSwearsTheOfficerToUs)
{
    PlotWorld w(100);
    SetOfficerCharisma(GetForceRuler(w.us), 100);
    const u32 o = w.Target(THEIR_CITY, 10, 0);
    SetOfficerCompatibility(o, 75);
    w.PlantAgent(THEIR_CITY);
    // Loyalty 10 and faith 0 take off just 7 and the agent adds 10, so the success does not hang
    // on the seed.
    ASSERT_GE(SwayPercent(w.plotter, o), 100u);
    EXPECT_EQ(DoSway(w.plotter, o), PLOT_SUCCEEDED);
    EXPECT_TRUE(IsOfficerSwornTo(o, w.us));
    EXPECT_GE(GetOfficerLoyalty(o), 7u);
    EXPECT_LE(GetOfficerLoyalty(o), 9u);
    EXPECT_EQ(GetOfficerExperience(w.plotter), 400u);
    EXPECT_EQ(GetOfficerStamina(w.plotter), 60u);
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u);
    EXPECT_EQ(SwayPercent(w.plotter, o), 0u) << "sworn already";
}

TEST(Plots, InciteNeedsAWaveringGovernorAndStartsThePlotGoal)
{
    PlotWorld w(100);
    const u32 g = w.Target(THEIR_SECOND, 40, 2);
    AppointCityGovernor(THEIR_SECOND, g);
    SetOfficerAmbition(g, 15);
    // 66 + 5 + 15 + 10 - 10 - (26 + 4)
    EXPECT_EQ(IncitePercent(w.plotter, THEIR_SECOND), 56u);
    EXPECT_EQ(IncitePercent(w.plotter, THEIR_CITY), 0u) << "the ruler is governor of his own city";
    SetOfficerFaithfulness(g, 13);
    EXPECT_EQ(IncitePercent(w.plotter, THEIR_SECOND), 0u);
    // With nothing left to take off and an agent in place, the sum becomes 66 + 5 + 15 + 10 + 10 =
    // 106.
    SetOfficerFaithfulness(g, 0);
    SetOfficerLoyalty(g, 0);
    YearlyGoal goal = GetForceYearlyGoal(w.us);
    goal.kind = GOAL_KIND_PLOT;
    goal.force = static_cast<i16>(w.them);
    // The flags start at 0, so the started flag found at the end was set by DoIncite.
    goal.flags = 0;
    SetForceYearlyGoal(w.us, goal);
    w.PlantAgent(THEIR_SECOND);
    ASSERT_GE(IncitePercent(w.plotter, THEIR_SECOND), 100u);
    EXPECT_EQ(DoIncite(w.plotter, THEIR_SECOND), PLOT_SUCCEEDED);
    EXPECT_TRUE(IsOfficerRebellious(g));
    EXPECT_EQ(GetForceYearlyGoal(w.us).flags & GOAL_FLAG_STARTED, GOAL_FLAG_STARTED);
}

TEST(Plots, RevoltNeedsFameAndRestlessPeople)
{
    PlotWorld w(90);
    SetCityLoyalty(THEIR_CITY, 20);
    SetForceStoredFame(w.us, 0);
    EXPECT_EQ(RevoltPercent(w.plotter, THEIR_CITY), 0u) << "fame below 200";
    SetForceStoredFame(w.us, 1000);
    ASSERT_GE(GetForceFame(w.us), 200u);
    EXPECT_EQ(RevoltPercent(w.plotter, THEIR_CITY), 60u - 20 + 5);  // 60 + 5 + 10 - 10 - 20
    // 60 + 5 + 10 - 10 - 70 is below zero and has to come out as 0, not as a wrapped unsigned
    // number.
    SetCityLoyalty(THEIR_CITY, 70);
    EXPECT_EQ(RevoltPercent(w.plotter, THEIR_CITY), 0u);
    SetCityLoyalty(THEIR_CITY, 0);
    // Even at loyalty 0 the chance is 65, so seeds are tried until the revolt is announced;
    // DoRevolt then works on that same seed.
    for (u32 seed = 1; !RevoltChance(w.plotter, THEIR_CITY) && seed < 100; ++seed) {
        SetDateSeed(seed);
    }
    ASSERT_TRUE(RevoltChance(w.plotter, THEIR_CITY));
    EXPECT_EQ(DoRevolt(w.plotter, THEIR_CITY), PLOT_SUCCEEDED);
    EXPECT_EQ(GetCityRevoltMonths(THEIR_CITY), 3u);
    EXPECT_TRUE(IsCityRevoltingToward(THEIR_CITY, w.us));
    EXPECT_EQ(RevoltPercent(w.plotter, THEIR_CITY), 0u) << "already revolting";
}

TEST(Plots, SabotageDefenceAndLoss)
{
    PlotWorld w(100);
    const u32 ruler = GetForceRuler(w.them);
    // Half the war of 40 plus the intelligence of 30 makes 50, which counts as 100 for a ruler
    // standing in. A governor with the same values gives 50 x 7 / 15 = 23.
    SetOfficerWar(ruler, 40);
    SetOfficerIntelligence(ruler, 30);
    // 北平 has no governor: the ruler at twice the weight.
    EXPECT_EQ(SabotageDefence(THEIR_SECOND), 2u * (20 + 30));
    const u32 g = w.Target(THEIR_SECOND, 80, 5);
    SetOfficerWar(g, 40);
    SetOfficerIntelligence(g, 30);
    AppointCityGovernor(THEIR_SECOND, g);
    EXPECT_EQ(SabotageDefence(THEIR_SECOND), 50u * 7 / 15);
    SetOfficerManagerDuties(g, MANAGER_PLOT);
    EXPECT_EQ(SabotageDefence(THEIR_SECOND), 50u * 7 / 15 + 6) << "their best plotter watches too";

    SetCityDefence(THEIR_SECOND, 600);
    // Asked before acting, because the loss depends on the result. With r = 1 it is (12 + 2) x (4
    // + 1) = 70, which leaves a defence of 530; with r = 2 it is (16 + 2) x (6 + 1) = 126.
    const u32 r = SabotageResult(w.plotter, THEIR_SECOND);
    ASSERT_NE(r, PLOT_FAILED) << "90 - 29 is a sure success on this seed";
    EXPECT_EQ(DoSabotage(w.plotter, THEIR_SECOND), r);
    const u32 loss = (600 / (64 - 14 * r) + 2) * (100 / (33 - 9 * r) + 1);
    EXPECT_EQ(GetCityDefence(THEIR_SECOND), 600 - loss);
    EXPECT_EQ(GetOfficerExperience(w.plotter), 350 + 50 * r);
}

TEST(Plots, RumourOfFullStrengthWithoutAnOfficerHitsPeopleAndFame)
{
    PlotWorld w(100);
    SetCityLoyalty(THEIR_SECOND, 0);
    SetForceStoredFame(w.them, 0);
    SetOfficerCharisma(GetForceRuler(w.them), 0);
    u32 seed = 1;
    while (RumourStrength(w.plotter, THEIR_SECOND) != 3 && seed < 500) {
        SetDateSeed(++seed);
    }
    ASSERT_EQ(RumourStrength(w.plotter, THEIR_SECOND), 3u);
    SetCityLoyalty(THEIR_SECOND, 0);
    ASSERT_EQ(FindRumourTarget(THEIR_SECOND), NO_OFFICER);
    // Raised from 0 so that the loss of 1 to 5 points can show.
    SetForceStoredFame(w.them, 500);
    u32 officer = 0;
    // Strength 3 with nobody to work on counts as the people and the fame, not as all three.
    EXPECT_EQ(DoRumour(w.plotter, THEIR_SECOND, &officer), 4u);
    EXPECT_EQ(officer, NO_OFFICER);
    EXPECT_LT(GetForceStoredFame(w.them), 500u);
    EXPECT_GE(GetForceStoredFame(w.them), 500u - 5);
    EXPECT_EQ(GetOfficerExperience(w.plotter), 400u);
}

TEST(Plots, RumourOfFullStrengthWithAnOfficerHitsAllThree)
{
    PlotWorld w(100);
    SetCityLoyalty(THEIR_SECOND, 0);
    SetForceStoredFame(w.them, 0);
    SetOfficerCharisma(GetForceRuler(w.them), 0);
    // Of the two officers the less loyal one has to be found. His loyalty of 30 then drops by 3 to
    // 6.
    const u32 weak = w.Target(THEIR_SECOND, 30, 5);
    w.Target(THEIR_SECOND, 70, 5);
    u32 seed = 1;
    while (RumourStrength(w.plotter, THEIR_SECOND) != 3 && seed < 500) {
        SetDateSeed(++seed);
    }
    ASSERT_EQ(RumourStrength(w.plotter, THEIR_SECOND), 3u);
    EXPECT_EQ(FindRumourTarget(THEIR_SECOND), weak);
    u32 officer = 0;
    EXPECT_EQ(DoRumour(w.plotter, THEIR_SECOND, &officer), 5u);
    EXPECT_EQ(officer, weak);
    EXPECT_LE(GetOfficerLoyalty(weak), 27u);
    EXPECT_GE(GetOfficerLoyalty(weak), 24u);
    EXPECT_TRUE(WorldInvariantsHold());
}

}  // namespace
