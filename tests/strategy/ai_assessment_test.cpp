/*
 * Checks how a computer-controlled force sizes up the war before it acts: city strengths, threats
 * and margins, gold and food reserves, target scores, readiness for war and the tension level.
 * Most tests build a small world, call AssessMilitarySituation to fill the shared g_aiWorkspace,
 * and then read it through the GetAi functions or write its slots directly to force a state. A new
 * assessment wipes such hand-written slots, so they have to be set after it. Difficulty, the
 * current force, the target city and the tension are globals too, so the order of the setters
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/month.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai_fixture.h"
#include "strategy/command_helpers.h"
#include "support/world_fixture.h"
#include "war/battle_state.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

constexpr u32 HOME = 2;  // three neighbours

constexpr u32 DRILL = 60;

OfficerSpec Soldier(u32 war, u32 soldiers) { return DrilledOfficer(war, soldiers, DRILL); }

// Two forces face each other across the border of HOME and its first neighbour.
struct BorderWorld : BorderForces {
    // The second force has the larger number in each pair that differs. The strength test relies
    // on this when it expects the front city to be stronger than HOME.
    BorderWorld() : BorderForces(HOME, DRILL, {70, 3000, 1, 60, 2000}, {90, 6000, 1, 80, 5000}) {}
};

// The officer ratings kept from turn to turn follow every change of what they are made of; the
// fixture's comparison is off, so a kept rating that misses a change shows here.
TEST(AiAssessment, KeptCityStrengthsFollowEveryChangeOfTheirOfficers)
{
    constexpr u32 SWORD = 12;  // the first weapon
    // The shift binds tighter than the mask, so this tests bit 12 of the weapon mask. If item 12
    // stopped being a weapon the build would fail, instead of the "weapon" case quietly testing
    // something else.
    static_assert((ITEM_KIND_WEAPONS >> SWORD & 1) != 0);
    struct Change {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; what they
        // need comes in as arguments.
        void (*apply)(WorldFixture& world, u32 officer);
    };
    const Change changes[] = {
        {"soldiers", [](WorldFixture&, u32 o) { SetOfficerSoldiers(o, 9000); }},
        {"war", [](WorldFixture&, u32 o) { SetOfficerWar(o, 95); }},
        {"injury", [](WorldFixture&, u32 o) { SetOfficerInjury(o, 4); }},
        {"weapon", [](WorldFixture& world, u32 o) { world.GiveItem(o, SWORD); }},
        {"training", [](WorldFixture&, u32 o) { SetOfficerTraining(o, 100); }},
        {"morale", [](WorldFixture&, u32 o) { SetOfficerMorale(o, 100); }},
        {"fame", [](WorldFixture&, u32 o) { SetOfficerFame(o, 9000); }},
        {"skills", [](WorldFixture&, u32 o) { SetOfficerLearnedSkillCount(o, 5); }},
    };
    for (const Change& change : changes) {
        // Each change gets a new world, so that the changes do not add up and a failure names the
        // one field that was missed.
        BorderWorld w;
        SetAssessmentCheck(false);
        OfficerIdList serving;
        ASSERT_GT(ListCityOfficers(QUERY_SERVING, HOME, serving), 0u);
        // This call also leaves the officer ratings stored. Without it the later call would have
        // no old value to return, and a missed change could not show.
        const u32 before = RateAiCityStrength(HOME);
        change.apply(w.world, serving[0]);
        u32 fresh = 0;
        for (u32 officer : serving) {
            fresh += RateOfficerStrength(officer, false);
        }
        // This proves that the change moves the rating at all. If it did not, a stale kept value
        // would equal the new one and the next check would pass for nothing.
        EXPECT_NE(fresh, before) << change.what;
        EXPECT_EQ(RateAiCityStrength(HOME), fresh) << change.what;
    }
}

TEST(AiAssessment, FillsStrengthsThreatsAndMarginsOfBothSides)
{
    BorderWorld w;
    AssessMilitarySituation();
    ASSERT_NE(g_aiWorkspace, nullptr);

    const i32 home = GetAiCityStrength(HOME);
    const i32 front = GetAiCityStrength(w.front);
    EXPECT_EQ(home, static_cast<i32>(RateAiCityStrength(HOME)));
    EXPECT_GT(front, home);
    EXPECT_EQ(GetAiForceStrength(w.own), home);
    EXPECT_EQ(GetAiForceStrength(w.enemy), front);

    // The front city threatens HOME, one step away: halved twice.
    g_targetCity = HOME;
    // With one step the shift is 2, so a front strength of 4000 would arrive as a threat of 1000.
    const i32 carried = front >> (GetRouteSteps(w.front, HOME) + 1);
    EXPECT_EQ(GetAiThreat(HOME), carried);
    EXPECT_GT(GetAiThreat(HOME), 0);
    EXPECT_GT(GetAiAvailableStrength(HOME), 0);
    // The margin sets two thirds of the threat against the available strength, in whole numbers:
    // 3000 available against a threat of 1000 gives 3000 - 666 = 2334.
    EXPECT_EQ(GetAiCityMargin(HOME), GetAiAvailableStrength(HOME) - 2 * GetAiThreat(HOME) / 3);
    // HOME is the only city of this force, so the total has to equal its single margin.
    EXPECT_EQ(GetAiTotalMargin(), GetAiCityMargin(HOME));

    // The hostile city is in reach: our attack and its defence.
    EXPECT_GT(GetAiAvailableStrength(w.front), 0);
    EXPECT_GT(GetAiThreat(w.front), 0);
    EXPECT_EQ(GetAiCityMargin(w.front), 0);  // margins are kept for own cities only

    EXPECT_EQ(GetAiTargetCity(), NO_CITY);
    EXPECT_EQ(GetAiStagingCity(), NO_CITY);
    EXPECT_EQ(GetAiDefendingAlly(HOME), NO_FORCE);
    EXPECT_EQ(GetAiAttackingAlly(w.front), NO_FORCE);
}

TEST(AiAssessment, IsRebuiltFromNothingAndGoneWhenFreed)
{
    BorderWorld w;
    AssessMilitarySituation();
    // Three kinds of slot are dirtied: a flag, a city number and an entry of a per-city table,
    // which is addressed as the table's base plus the city number. The second assessment must
    // reset all three.
    g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN] = 1;
    g_aiWorkspace->slots[AI_TARGET_CITY] = static_cast<i32>(w.front);
    g_aiWorkspace->slots[AI_SOLDIER_ROOM + w.front] = 77;
    AssessMilitarySituation();
    EXPECT_EQ(g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN], 0);
    EXPECT_EQ(GetAiTargetCity(), NO_CITY);
    EXPECT_EQ(GetAiSoldierRoom(w.front), 0);

    FreeAiWorkspace();
    EXPECT_EQ(g_aiWorkspace, nullptr);
    // With the workspace gone the getters must still answer, giving zero or NO_CITY instead of
    // reading through the null pointer.
    EXPECT_EQ(GetAiThreat(HOME), 0);
    EXPECT_EQ(GetAiTargetCity(), NO_CITY);
    EXPECT_EQ(GetAiGoldReserve(), 0);
}

TEST(AiAssessment, AllyWhoHelpsDefendIsNamed)
{
    BorderWorld w;
    const u32 far = NeighbourCity(HOME, 1);
    // The ally needs a neighbour of its own; if the second neighbour were the enemy's front city
    // the setup would mean something else.
    ASSERT_NE(far, NO_CITY);
    ASSERT_NE(far, w.front);
    const u32 ally = w.world.AddForce(far, Soldier(80, 4000));
    w.world.Ally(w.own, ally);
    AssessMilitarySituation();
    EXPECT_EQ(GetAiDefendingAlly(HOME), ally);
    g_targetCity = HOME;
    // This is what HOME adds to its own defence under the distance rule. The available strength
    // must be strictly greater, which shows that the ally's share was counted.
    const i32 own = GetAiCityStrength(HOME) >> (GetRouteSteps(HOME, HOME) + 1);
    EXPECT_GT(GetAiAvailableStrength(HOME), own);
}

TEST(AiAssessment, ReservesFollowUpkeepCharismaAndDifficulty)
{
    BorderWorld w;
    const u32 ruler = GetForceRuler(w.own);
    SetOfficerCharisma(ruler, 80);
    SetOfficerCalmness(ruler, 2);
    for (u32 d : {0u, 2u}) {
        SetDifficulty(d);
        AssessMilitarySituation();
        // The upkeep is first held between 3000 and 50000 and then scaled by charisma and
        // difficulty. At the floor of 3000, charisma 80 gives 50 percent at level 0, or 1500, and
        // 130 percent at level 2, or 3900.
        const u32 gold = std::clamp(CalcCityGoldUpkeep(HOME), 3000u, 50000u);
        // The food floor is 2 * 1234 + 6886 = 9354. Scaled by 70 percent at level 0 it becomes
        // 6547, and by 150 percent at level 2 it becomes 14031.
        const u32 food = std::min(std::max(CalcCityFoodUpkeep(HOME), 1u * (2 * 1234 + 6886)), 50000u);
        EXPECT_EQ(GetAiGoldReserve(), static_cast<i32>(gold * (80 * d / 2 + 50) / 100)) << d;
        EXPECT_EQ(GetAiFoodReserve(), static_cast<i32>(food * (80 * d / 2 + 70) / 100)) << d;
    }
    // The largest upkeep and a charismatic ruler at the hardest level stop at the cap.
    SetOfficerCharisma(ruler, 100);
    // The difficulty is still 2 from the last pass of the loop. A base of 50000 at charisma 100
    // would give 170 percent, or 85000, so the 65000 expected below is a second cap, applied after
    // the scaling.
    SetOfficerCalmness(ruler, 15);
    for (u32 c = 2; c <= 12; ++c) {
        if (GetCityOwner(c) == NO_FORCE) {
            w.world.GiveCity(w.own, c);
        }
    }
    AssessMilitarySituation();
    EXPECT_EQ(GetAiFoodReserve(), 65000);
}

TEST(AiTargetScore, FactorAttackAndDefenceWithBonusesAndCap)
{
    BorderWorld w;
    const u32 ruler = GetForceRuler(w.own);
    // Each drive that could raise the factor is put to zero and both fames are made equal, so that
    // the scores below can be worked out by hand.
    SetOfficerAmbition(ruler, 0);
    SetOfficerCalmness(ruler, 7);
    SetOfficerBravery(ruler, 0);
    SetForceHostility(w.own, w.enemy, 0);
    SetForceStoredFame(w.own, 0);
    SetForceStoredFame(w.enemy, 0);
    ASSERT_EQ(GetForceFame(w.own), GetForceFame(w.enemy));
    SetDifficulty(1);

    // No drive at all: the factor is the base 500.
    EXPECT_EQ(AiTargetScore(w.own, w.front, 1000, 99), 500u * 1000 / 100);
    // An arch-enemy is worth 300 more.
    SetForceArchEnemy(w.own, w.enemy);
    EXPECT_EQ(AiTargetScore(w.own, w.front, 1000, 99), 800u * 1000 / 100);
    // A huge attack over a huge defence: the product passes 32 bits but the score does not.
    EXPECT_EQ(AiTargetScore(w.own, w.front, 8'000'000, 999'999), 800u * 8);
    // The cap.
    EXPECT_EQ(AiTargetScore(w.own, w.front, 8'000'000, 0), 50000u);
    // A person's city counts the attack (d + 5) / 5 times.
    SetForceArchEnemy(w.own, NO_FORCE);
    SetForcePlayerControlled(w.enemy);
    EXPECT_EQ(AiTargetScore(w.own, w.front, 1000, 99), 500u * 1200 / 100);
}

TEST(AiReadyForWar, OfficersNeededGrowWithTheCities)
{
    struct Case {
        u32 cities;
        u32 officers;
        bool ready;
    };
    // The cases sit on both sides of each limit: 10 cities need 34 officers and 30 cities need 63,
    // so the need grows more slowly than the number of cities at this rate.
    for (const Case& c : {Case{10, 33, false}, Case{10, 34, true}, Case{30, 62, false}, Case{30, 63, true}}) {
        WorldFixture world;
        SetDifficulty(2);
        // Twelve months at level 2 are well past the opening period, so only the number of
        // officers can decide the result.
        for (u32 i = 0; i < 12; ++i) {
            IncrementElapsedMonths();
        }
        const u32 force = world.AddForce(1);
        for (u32 city = 2; city <= c.cities; ++city) {
            world.GiveCity(force, city);
        }
        // The count starts at 1 because the ruler who came with the force is already one of the
        // officers. The remainder spreads the rest over cities 1 to c.cities.
        for (u32 i = 1; i < c.officers; ++i) {
            world.AddOfficer(force, 1 + i % c.cities);
        }
        g_currentForce = force;
        AssessMilitarySituation();
        ASSERT_GE(GetAiTotalMargin(), 0);
        EXPECT_EQ(AiReadyForWar(force, NO_CITY), c.ready) << c.cities << " cities, " << c.officers << " officers";
        FreeAiWorkspace();
    }
}

TEST(AiReadyForWar, NoWarInTheOpeningMonthsOrWhileACityIsInDanger)
{
    BorderWorld w;
    for (u32 i = 1; i < 12; ++i) {
        w.world.AddOfficer(w.own, HOME, Soldier(70, 3000));
    }
    struct Case {
        u32 difficulty;
        u32 months;
        bool tooEarly;
    };
    // The waiting time shrinks with the level: war is first allowed after 6, 4 and 2 months at
    // levels 0, 1 and 2. Each pair tests the last month that is too early and the first that is
    // not.
    for (const Case& c : {Case{0, 5, true}, Case{0, 6, false}, Case{1, 3, true}, Case{1, 4, false}, Case{2, 1, true},
                          Case{2, 2, false}}) {
        SetDifficulty(c.difficulty);
        g_gameState.elapsedMonths = static_cast<u16>(c.months);
        EXPECT_EQ(IsAiTooEarlyForWar(), c.tooEarly) << c.difficulty << "/" << c.months;
    }
    AssessMilitarySituation();
    // The loop ends at level 2 with two months gone, so the opening period no longer forbids war
    // here. One own city with a margin below zero must be enough to refuse it.
    g_aiWorkspace->slots[AI_CITY_MARGIN + HOME] = -1;
    EXPECT_FALSE(AiReadyForWar(w.own, w.front));
}

TEST(AiHelpers, LoyaltyTargetAndEliteLeadership)
{
    BorderWorld w;
    const u32 ruler = GetForceRuler(w.own);
    SetOfficerFaithfulness(ruler, 8);
    SetOfficerCharacter(ruler, 1);
    EXPECT_EQ(GetAiLoyaltyTarget(w.own), 5u * (2 + 4 + 4));
    SetOfficerFaithfulness(ruler, 15);
    SetOfficerCharacter(ruler, 3);
    EXPECT_EQ(GetAiLoyaltyTarget(w.own), 95u);

    EXPECT_FALSE(HasEliteLeadership(w.own));
    const u32 advisor = w.world.AddOfficer(w.own, HOME);
    GetOfficerProfile(advisor)->personId = 44;
    EXPECT_TRUE(IsElitePerson(advisor));
    // An elite person who merely serves does not count; he must hold the advisor's post. The
    // checks below also show that changing his personId takes effect at once.
    EXPECT_FALSE(HasEliteLeadership(w.own));
    SetForceAdvisor(w.own, advisor);
    EXPECT_TRUE(HasEliteLeadership(w.own));
    GetOfficerProfile(advisor)->personId = 45;
    EXPECT_FALSE(HasEliteLeadership(w.own));
    EXPECT_FALSE(HasEliteLeadership(NO_FORCE));
}

TEST(AiTension, WarRaisesItToTheCeilingPeaceLowersItByLevelAndForces)
{
    BorderWorld w;  // two living forces
    struct Case {
        u32 difficulty;
        i32 before;
        bool war;
        i32 after;
    };
    // With two living forces a peaceful update takes off 60 at level 0 and 20 at level 2, and
    // stops at 0 rather than turning negative. War adds 1000 but stops at 2500, so 2000 rises by
    // only 500.
    for (const Case& c : {Case{0, 2500, false, 2440}, Case{2, 2500, false, 2480}, Case{0, 30, false, 0},
                          Case{1, 1200, true, 2200}, Case{1, 2000, true, 2500}}) {
        SetDifficulty(c.difficulty);
        g_aiTension = c.before;
        UpdateAiTension(c.war);
        EXPECT_EQ(g_aiTension, c.after) << c.difficulty << " " << c.before << " " << c.war;
    }
    // The tension is a global that the cases overwrite, so the start value is put back for
    // whatever test runs next.
    g_aiTension = AI_TENSION_START;
}

}  // namespace
