/*
 * Checks the rules for rewards, items, titles, releases and rest by calling them directly, without
 * dialogs. A test builds its own AffairsWorld, sets the few values the rule depends on, calls the
 * rule and then reads loyalty, stores, command points and owners. Costs are checked as what
 * remains of the starting stores: 5000 gold less a reward of 400 leaves 4600.
 */
#include <gtest/gtest.h>

#include "strategy/commands/officer_affairs.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 CITY = 5;

// world is declared first, so the fixture stands before the constructor body adds a force to it.
struct AffairsWorld {
    WorldFixture world;
    u32 force = NO_FORCE, ruler = NO_OFFICER;
    AffairsWorld()
    {
        force = world.AddForce(CITY, OfficerSpec{});
        ruler = GetForceRuler(force);
        SetForceGold(force, 5000);
        SetForceFood(force, 50000);
        SetForceCommandPoints(force, 5);
        SetForceStoredFame(force, 100);
    }
    // Compatibility works by its distance from the ruler's. A test that depends on it sets the
    // ruler to 0 first, and the number passed here is then the distance itself.
    u32 Add(u32 loyalty, u32 compatibility = 0)
    {
        OfficerSpec spec;
        spec.loyalty = loyalty;
        spec.compatibility = compatibility;
        return world.AddOfficer(force, CITY, spec);
    }
};

// The divisor is 17 - (75 - distance) / 5: distance 0 gives 2 and a gain of 100, 25 gives 7 and
// 28, 75 gives 17 and 11. The officers start at loyalty 0, so the loyalty read back is the gain.
TEST(Reward, TheDivisorRunsFromTwoToSeventeenWithTheDistance)
{
    struct Case {
        u32 compatibility, gain;
    };
    // Ruler's charisma 100 and 400 gold: sqrt 10 x sqrt 20 = 200.
    const Case cases[] = {{0, 200 / 2}, {75, 200 / 17}, {25, 200 / (17 - 50 / 5)}};
    for (const Case& c : cases) {
        AffairsWorld w;
        SetOfficerCharisma(w.ruler, 100);
        SetOfficerCompatibility(w.ruler, 0);
        const u32 officer = w.Add(0, c.compatibility);
        EXPECT_EQ(DoReward(officer, 400), 1u);
        EXPECT_EQ(GetOfficerLoyalty(officer), c.gain) << "distance " << c.compatibility;
        EXPECT_EQ(GetForceGold(w.force), 4600u);
        EXPECT_EQ(GetForceCommandPoints(w.force), 4u);
    }
    AffairsWorld full;
    EXPECT_EQ(DoReward(full.Add(100), 400), 0u);  // nothing to rise: gold spent all the same
    EXPECT_EQ(GetForceGold(full.force), 4600u);
}

TEST(Items, ASecondItemOfAKindSendsTheFirstBackAndGivesNoLoyalty)
{
    AffairsWorld w;
    u32 first = ITEM_COUNT, second = ITEM_COUNT;
    // Zero masks are passed over, as two of them would compare equal. The break leaves just the
    // inner loop; the outer one stops because second is no longer ITEM_COUNT.
    for (u32 a = 0; a < ITEM_SEAL && second == ITEM_COUNT; ++a) {
        for (u32 b = a + 1; b < ITEM_SEAL; ++b) {
            if (GetItemKindMask(a) != 0 && GetItemKindMask(a) == GetItemKindMask(b)) {
                first = a;
                second = b;
                break;
            }
        }
    }
    ASSERT_NE(second, ITEM_COUNT);
    w.world.GiveItem(w.ruler, first);
    w.world.GiveItem(w.ruler, second);
    const u32 officer = w.Add(50);
    // The first gift returns 0 and lifts loyalty by 15; the second returns 1, because an item went
    // back to the ruler, and adds nothing. Both cost a command point.
    EXPECT_EQ(DoGiveItem(w.force, officer, first), 0u);
    EXPECT_EQ(GetOfficerLoyalty(officer), 65u);
    EXPECT_EQ(DoGiveItem(w.force, officer, second), 1u);
    EXPECT_EQ(GetOfficerLoyalty(officer), 65u);
    EXPECT_EQ(GetItemOwner(first), w.ruler);
    EXPECT_EQ(GetItemOwner(second), officer);
    EXPECT_EQ(GetForceCommandPoints(w.force), 3u);
    EXPECT_TRUE(WorldInvariantsHold());
}

// Taking an item back costs 30 loyalty, so an officer at 30 falls to 0 whether he leaves or not.
// The chance of leaving is made certain, so what the case prepares is the one thing that can keep
// him.
TEST(Items, TakingBackFromALowLoyaltyOfficerDrivesHimOutUnlessHeHoldsAPost)
{
    struct Case {
        const char* who;
        void (*prepare)(u32 force, u32 officer);
        bool leaves;
    };
    const Case cases[] = {
        {"ordinary", [](u32, u32) {}, true},
        {"agent", [](u32, u32 o) { SetOfficerPlantedAgent(o); }, false},
        {"sworn", [](u32, u32 o) { SetOfficerSecretlySworn(o); }, false},
        {"advisor", [](u32 f, u32 o) { SetForceAdvisor(f, o); }, false},
    };
    for (const Case& c : cases) {
        AffairsWorld w;
        SetOfficerCompatibility(w.ruler, 0);
        const u32 officer = w.Add(30, 75);  // leave chance 100 - (0 + 0) = 100
        w.world.GiveItem(officer, 3);
        c.prepare(w.force, officer);
        const u32 outcome = DoTakeBackItem(w.force, officer, 3);
        EXPECT_EQ(GetItemOwner(3), w.ruler) << c.who;
        EXPECT_EQ(outcome, c.leaves ? TAKE_BACK_LEFT : TAKE_BACK_STAYED) << c.who;
        EXPECT_EQ(GetOfficerForce(officer) == NO_FORCE, c.leaves) << c.who;
        EXPECT_EQ(GetOfficerLoyalty(officer), 0u) << c.who;
        EXPECT_EQ(GetForceCommandPoints(w.force), 4u) << c.who;
    }
}

TEST(Titles, ATitleWithALowerMaximumSendsTheExcessToTheReserve)
{
    AffairsWorld w;
    u32 title = 0;
    for (u32 t = 0; t < TITLE_COUNT; ++t) {
        if (GetTitleMaxSoldiers(t) < GetTitleMaxSoldiers(title)) {
            title = t;
        }
    }
    const u32 officer = w.Add(80);
    SetOfficerTitle(officer, 0);
    const u32 soldiers = GetTitleMaxSoldiers(title) + 700;
    // Title 0 must allow at least 700 soldiers more than the lowest title, or the excess the test
    // needs could not exist.
    ASSERT_LE(soldiers, GetTitleMaxSoldiers(0));
    SetOfficerSoldiers(officer, soldiers);
    EXPECT_EQ(GetTitleSoldierLoss(officer, title), 700u);
    EXPECT_EQ(GetOfficerTitle(officer), 0u);  // asking changes nothing
    EXPECT_EQ(GetTitleSoldierLoss(officer, 0), 0u);
    ApplyTitle(officer, title);
    EXPECT_EQ(GetOfficerTitle(officer), title);
    EXPECT_EQ(GetOfficerSoldiers(officer), soldiers - 700);
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 700u);
}

TEST(Release, AnAgentGoesHomeAndAnyoneElseBecomesFreeNearby)
{
    AffairsWorld w;
    const u32 home = w.world.AddForce(30, OfficerSpec{});
    const u32 agent = w.Add(80);
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, home);
    EXPECT_EQ(ReleaseOfficer(w.force, agent), RELEASE_AGENT_WENT_HOME);
    EXPECT_EQ(GetOfficerForce(agent), home);
    EXPECT_EQ(GetOfficerCity(agent), 30u);
    EXPECT_EQ(GetForceStoredFame(w.force), 100u);

    // Unlike the agent, he costs the force 6 fame. His soldiers stay behind in the city's reserve
    // and his secret oath ends with his service.
    const u32 officer = w.Add(80);
    SetOfficerSoldiers(officer, 3000);
    SetOfficerSecretlySworn(officer);
    EXPECT_EQ(ReleaseOfficer(w.force, officer), RELEASE_RELEASED);
    EXPECT_TRUE(IsOfficerFree(officer));
    EXPECT_TRUE(AreCitiesAdjacent(CITY, GetOfficerCity(officer)));
    EXPECT_EQ(GetOfficerFormerForce(officer), w.force);
    EXPECT_FALSE(IsOfficerSecretlySworn(officer));
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 3000u);
    EXPECT_EQ(GetForceStoredFame(w.force), 94u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Recuperation, TheStoresLimitTheRestersAndAtMostThreeMissIt)
{
    AffairsWorld w;
    // A rester costs 100 gold and 500 food, and the scarcer store sets the limit: 150 gold pays
    // for one although 5000 food would feed ten. Below, gold decides again, 50 against 100.
    SetForceGold(w.force, 150);
    SetForceFood(w.force, 5000);
    EXPECT_EQ(GetRecuperationLimit(w.force), 1u);
    SetForceGold(w.force, 5000);
    SetForceFood(w.force, 50000);
    EXPECT_EQ(GetRecuperationLimit(w.force), 50u);

    u32 officers[12];
    for (u32& o : officers) {
        o = w.Add(80);
        SetTraits(o, 5, 5, 3, 0);  // bravery 0: 8 % each to miss the rest
        SetOfficerStamina(o, 10);
    }
    // Room for three officers and the NO_OFFICER that ends the list.
    u32 setAside[4];
    const u32 missed = DoRecuperation(w.force, officers, 12, setAside);
    EXPECT_LE(missed, 3u);
    EXPECT_EQ(setAside[missed], NO_OFFICER);
    u32 rested = 0;
    for (u32 o : officers) {
        EXPECT_TRUE(HasOfficerActed(o));
        rested += GetOfficerStamina(o) == 100 ? 1 : 0;
    }
    EXPECT_EQ(rested, 12 - missed);
    for (u32 i = 0; i < missed; ++i) {
        EXPECT_EQ(GetOfficerStamina(setAside[i]), 10u);
    }
    // Those who missed the rest are paid for too: 12 x 100 gold and 12 x 500 food.
    EXPECT_EQ(GetForceGold(w.force), 5000u - 1200);
    EXPECT_EQ(GetForceFood(w.force), 50000u - 6000);
    EXPECT_EQ(GetForceCommandPoints(w.force), 4u);
}

}  // namespace
