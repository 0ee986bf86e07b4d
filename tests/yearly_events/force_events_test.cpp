/*
 * Checks the yearly events that befall a single force: a matter brought by the ruler's advisor, a
 * visit by a special person and the fame a computer force gains. A Court supplies a person's force
 * in which the advisor's matters can arise, and a scripted presenter gives the menu choices and
 * records what was shown. Since the kind of matter is drawn at random, a test seeds the generator
 * after building its Court and right before the event, or runs many seeds and keeps the fitting
 * ones. The results are then read from fame, loyalty, stores and the officers' state.
 */
#include <gtest/gtest.h>

#include "yearly_fixture.h"
#include "flow/force_events.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// A person's force of high fame whose advisor stays with the ruler, one disloyal officer and a
// free officer in the ruler's city.
struct Court {
    WorldFixture world;
    YearlyPresenter ui;
    u32 force = 0, ruler = 0, advisor = 0, disloyal = 0, free = 0;

    // The numbers here feed the expected results below: charisma 70 makes a loyalty loss of (150 -
    // 70) / 10 = 8, and the 800 soldiers are what a beheading returns to the city. The fame of
    // 1000 is also the ceiling that further gains cannot pass.
    Court()
    {
        force = world.AddForce(5, {.charisma = 70});
        ruler = GetForceRuler(force);
        advisor = world.AddOfficer(force, 5, {.loyalty = 100});
        disloyal = world.AddOfficer(force, 5, {.soldiers = 800, .loyalty = 40});
        free = world.AddFreeOfficer(5);
        SetForceAdvisor(force, advisor);
        SetForcePlayerControlled(force);
        SetForceStoredFame(force, 1000);
        SetCityLoyalty(5, 100);
    }

    // Seeds the generator with the seed when its kind draw (RandomBelow(10)) gives that kind.
    static bool SeedsKind(i32 seed, u32 kind)
    {
        // The trial draw uses up the first random number, so the generator is seeded again for the
        // event to draw the same value. Draws 0 to 3 give kind 0, 4 to 7 kind 1, and 8 and 9 kind
        // 2.
        SeedRandom(seed);
        const bool gives = RandomBelow(10) / 4 == kind;
        SeedRandom(seed);
        return gives;
    }
    // The first seed whose kind draw gives a value of that kind.
    void SeedForKind(u32 kind)
    {
        // The loop has no body because SeedsKind leaves the generator seeded when it succeeds.
        // Nothing that draws a random number may come between this call and the event.
        for (i32 seed = 1; !SeedsKind(seed, kind); ++seed) {}
    }
};

TEST(AdvisorMatter, NeedsFameAnAdvisorAndHisPresence)
{
    const char* cases[] = {"fame", "advisor", "away"};
    for (const char* what : cases) {
        // A new Court for each case keeps the conditions apart: one is broken while the other two
        // still hold.
        Court c;
        if (what == std::string("fame")) {
            SetForceStoredFame(c.force, 100);
        } else if (what == std::string("advisor")) {
            SetForceAdvisor(c.force, NO_OFFICER);
        } else {
            // The force must own a second city before the advisor can be sent away without leaving
            // its service.
            c.world.GiveCity(c.force, 6);
            MoveOfficerToCity(c.advisor, 6);
        }
        RunAdvisorMatter(c.force);
        EXPECT_TRUE(c.ui.calls.empty()) << what;
    }
}

TEST(AdvisorMatter, SummoningTheDisloyalOfficerCostsFameAndLoyalty)
{
    Court c;
    c.SeedForKind(ADVISOR_MATTER_DISLOYAL);
    c.ui.menuChoices = {ADVISOR_CHOICE_SUMMON};
    u32 fame = GetForceStoredFame(c.force);
    RunAdvisorMatter(c.force);
    EXPECT_EQ(GetForceStoredFame(c.force), fame - 15);
    // The loss is (150 - 70) / 10 = 8, from the ruler's charisma of 70, so the officer's loyalty
    // goes from 40 to 32 while fame falls from 1000 to 985.
    EXPECT_EQ(GetOfficerLoyalty(c.disloyal), 40u - (150 - 70) / 10);
    EXPECT_TRUE(c.ui.Showed(29036));
}

// Whether an attempt follows is a matter of chance, so sixty seeds are run and those that draw
// another kind are skipped. Message 29037 tells the two outcomes apart.
TEST(AdvisorMatter, IgnoringRaisesFameAndSometimesBringsAnAttempt)
{
    u32 attempts = 0;
    for (i32 seed = 1; seed <= 60; ++seed) {
        Court c;
        if (!Court::SeedsKind(seed, ADVISOR_MATTER_DISLOYAL)) {
            continue;
        }
        c.ui.menuChoices = {ADVISOR_CHOICE_IGNORE};
        SetOfficerInjury(c.ruler, 5);
        u32 fame = GetForceStoredFame(c.force);
        RunAdvisorMatter(c.force);
        // Fame already stands at its ceiling: 1000 + 15 would be 1015, and the cap brings it back
        // to 1000.
        EXPECT_EQ(GetForceStoredFame(c.force), std::min(fame + 15, 1000u));
        if (!c.ui.Showed(29037)) {
            EXPECT_FALSE(IsOfficerFree(c.disloyal));
            continue;
        }
        ++attempts;
        // The ruler starts with an injury of 5, so an attempt has to leave him with 6 or 7, hurt
        // further but by a bounded amount.
        EXPECT_LE(GetOfficerInjury(c.ruler), 7u);
        EXPECT_GT(GetOfficerInjury(c.ruler), 5u);
        EXPECT_EQ(GetOfficerStamina(c.ruler), 0u);
        EXPECT_TRUE(IsOfficerFree(c.disloyal));
        EXPECT_EQ(GetOfficerSoldiers(c.disloyal), 0u);
        EXPECT_EQ(GetOfficerFormerForce(c.disloyal), c.force);
        EXPECT_TRUE(WorldInvariantsHold());
    }
    // Without this the test would also pass if no seed led to an attempt and the checks above had
    // not run.
    EXPECT_GT(attempts, 0u);
}

TEST(AdvisorMatter, BeheadingKillsTheFreeOfficerToo)
{
    Court c;
    c.SeedForKind(ADVISOR_MATTER_FREE_OFFICER);
    c.ui.menuChoices = {ADVISOR_CHOICE_BEHEAD};
    u32 fame = GetForceStoredFame(c.force);
    RunAdvisorMatter(c.force);
    EXPECT_TRUE(IsOfficerDead(c.free));
    EXPECT_EQ(GetForceStoredFame(c.force), fame - 30);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AdvisorMatter, BeheadingTheDisloyalOfficerReturnsHisSoldiers)
{
    Court c;
    c.SeedForKind(ADVISOR_MATTER_DISLOYAL);
    c.ui.menuChoices = {ADVISOR_CHOICE_BEHEAD};
    u32 reserve = GetCityReserveSoldiers(5);
    RunAdvisorMatter(c.force);
    EXPECT_TRUE(IsOfficerDead(c.disloyal));
    // The dead officer's 800 soldiers are not lost with him; they join the reserve of the city he
    // stood in.
    EXPECT_EQ(GetCityReserveSoldiers(5), reserve + 800);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(SpecialVisitor, ComesOnlyWhereAVisitorStays)
{
    // Chance 8: the first draw must not fall below 92.
    auto seedVisit = [] {
        // Draws 92 to 99 are the 8 in 100 that bring a visit. The seed is set again after the
        // trial draw so that the event meets the same number.
        for (i32 seed = 1;; ++seed) {
            SeedRandom(seed);
            if (RandomBelow(100) >= 92) {
                SeedRandom(seed);
                return;
            }
        }
    };
    {
        Court c;
        seedVisit();
        u32 fame = GetForceStoredFame(c.force);
        RunSpecialVisitor(c.force);
        EXPECT_EQ(GetForceStoredFame(c.force), fame);
        EXPECT_TRUE(c.ui.calls.empty());
    }
    {
        Court c;
        // The person number is what turns the Court's ordinary free officer into a visitor; in the
        // block above the same draw brought nobody.
        GetOfficerProfile(c.free)->personId = 497;
        // From 500 the change of 30 to 50 shows in either direction: 530 to 550 for a good
        // outcome, 450 to 470 for a bad one, with the ceiling of 1000 far off.
        SetForceStoredFame(c.force, 500);
        c.ui.answers = {true};
        seedVisit();
        RunSpecialVisitor(c.force);
        u32 fame = GetForceStoredFame(c.force);
        EXPECT_TRUE((fame >= 530 && fame <= 550) || (fame >= 450 && fame <= 470)) << fame;
        EXPECT_TRUE(c.ui.Showed(26071));
        EXPECT_TRUE(c.ui.Showed(26077));
        EXPECT_EQ(c.ui.CountOf("line"), 3u);
    }
}

TEST(ComputerFortune, FameGrowsByTheRulersCharacter)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    SetOfficerCharacter(GetForceRuler(f), 3);
    SetForceStoredFame(f, 100);
    RunComputerFortune(f);
    EXPECT_GE(GetForceStoredFame(f), 112u);
    EXPECT_LE(GetForceStoredFame(f), 115u);
}

TEST(AdvisorMatter, SearchingTheCityForUnrestCostsThePeoplesLoyaltyAndFame)
{
    Court c;
    c.SeedForKind(ADVISOR_MATTER_UNREST);
    c.ui.menuChoices = {ADVISOR_CHOICE_SUMMON};
    u32 fame = GetForceStoredFame(c.force);
    RunAdvisorMatter(c.force);
    EXPECT_TRUE(c.ui.Showed(29002));
    EXPECT_TRUE(c.ui.Showed(29033));
    EXPECT_TRUE(c.ui.Showed(29034));
    // The people's loyalty falls by the same (150 - 70) / 10 = 8 as an officer's would, from 100
    // to 92.
    EXPECT_EQ(GetCityLoyalty(5), 100u - (150 - 70) / 10);
    EXPECT_EQ(GetForceStoredFame(c.force), fame - 15);
}

TEST(AdvisorMatter, IgnoredUnrestSometimesTakesAThirdOfTheStoresButNotTheLastCrumbs)
{
    struct Case {
        u32 gold, food, goldAfterLoss, foodAfterLoss;
    };
    // At most 3 gold and less than 4 food is too little to lose.
    const Case cases[] = {{1000, 2000, 700, 1400}, {3, 3, 3, 3}, {3, 10, 3, 7}};
    // The loss is 300 of 1000 gold, 600 of 2000 food and 3 of 10 food. In the last row the gold is
    // too little to touch while the food still shrinks, so the two stores are judged separately.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gold);
        u32 losses = 0;
        for (i32 seed = 1; seed <= 100; ++seed) {
            Court c;
            if (!Court::SeedsKind(seed, ADVISOR_MATTER_UNREST)) {
                continue;
            }
            c.ui.menuChoices = {ADVISOR_CHOICE_IGNORE};
            SetForceGold(c.force, k.gold);
            SetForceFood(c.force, k.food);
            SetForceStoredFame(c.force, 900);
            RunAdvisorMatter(c.force);
            EXPECT_EQ(GetForceStoredFame(c.force), 915u);
            bool lost = c.ui.Showed(29035);
            losses += lost;
            EXPECT_EQ(GetForceGold(c.force), lost ? k.goldAfterLoss : k.gold);
            EXPECT_EQ(GetForceFood(c.force), lost ? k.foodAfterLoss : k.food);
        }
        // A row whose stores must not change may not show the loss message at all; the other rows
        // must show it for at least one seed, or their amounts after a loss went untested.
        if (k.goldAfterLoss == k.gold && k.foodAfterLoss == k.food) {
            EXPECT_EQ(losses, 0u);
        } else {
            EXPECT_GT(losses, 0u);
        }
    }
}

TEST(AdvisorMatter, ASummonedFreeOfficerLeavesForAnotherOwnersCity)
{
    // With unowned cities about, and with every city but one of another force in the force's hands.
    for (bool crowded : {false, true}) {
        SCOPED_TRACE(crowded);
        Court c;
        u32 rival = c.world.AddForce(30);
        // In the crowded case city 30 is the sole place not held by the force, so the officer has
        // to land there. Otherwise the force gets city 6 as well, and the test can tell that he
        // does not merely move to its other city.
        if (crowded) {
            for (u32 city = 1; city <= MAX_CITIES; ++city) {
                if (GetCityOwner(city) == NO_FORCE) {
                    c.world.GiveCity(c.force, city);
                }
            }
        } else {
            c.world.GiveCity(c.force, 6);
        }
        c.SeedForKind(ADVISOR_MATTER_FREE_OFFICER);
        c.ui.menuChoices = {ADVISOR_CHOICE_SUMMON};
        u32 fame = GetForceStoredFame(c.force);
        RunAdvisorMatter(c.force);
        EXPECT_TRUE(c.ui.Showed(29039));
        EXPECT_EQ(GetForceStoredFame(c.force), fame - 15);
        u32 city = GetOfficerCity(c.free);
        EXPECT_NE(GetCityOwner(city), c.force);
        if (crowded) {
            EXPECT_EQ(GetCityOwner(city), rival);
        }
        EXPECT_TRUE(IsOfficerFree(c.free));
        EXPECT_EQ(GetOfficerFormerForce(c.free), c.force);
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

}  // namespace
