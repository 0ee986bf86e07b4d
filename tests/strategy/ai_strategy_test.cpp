/*
 * Runs the computer's war decision, war plan, gift offers and title grants on small worlds and
 * checks the state they leave. WarWorld gives the force in turn a target it can beat, and
 * DangerWorld gives it neighbours it cannot match. Both finish their setup before running the
 * assessment, and the tests then change a single condition or a few and call the decision under
 * test. Much of the state is global, so the destructors put it back for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/month.h"
#include "strategy/ai/alliances.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/strategy_phase.h"
#include "strategy/ai_fixture.h"
#include "strategy/commands/diplomacy.h"
#include "support/free_messages.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "war/battle_state.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

constexpr u32 HOME = 2;

constexpr u32 DRILL = 80;

OfficerSpec Warrior(u32 war, u32 soldiers) { return DrilledOfficer(war, soldiers, DRILL); }

// A strong force at HOME with eight officers fit to march, and a weak enemy next door.
struct WarWorld : BorderForces {
    // The own side is a ruler and seven followers, eight officers with 8000 + 7 x 5000 = 43000
    // soldiers, against 5000 + 3 x 4000 = 17000 for the enemy.
    WarWorld() : BorderForces(HOME, DRILL, {90, 8000, 7, 85, 5000}, {80, 5000, 3, 75, 4000})
    {
        OfficerIdList serving;
        ListForceOfficers(QUERY_SERVING, own, serving);
        for (u32 o : serving) {
            SetOfficerStamina(o, 100);
        }
        SetOfficerStamina(GetForceRuler(enemy), 100);
        SetForceFood(own, 60000);
        SetForceGold(own, 20000);
        // Twelve months lie beyond the longest opening peace, which is six months at difficulty 0,
        // so the date does not hold back a war.
        g_gameState.elapsedMonths = 12;
        // With the threshold at zero the target's score is enough for an attack; tests that need a
        // higher bar raise it after construction.
        g_aiTension = 0;
        // Neighbours and assessment come last, when armies, stamina and stores are in place.
        // Values that a test changes later are not part of this assessment.
        RecomputeForceNeighbours();
        AssessMilitarySituation();
        UseFreeSetMessages();  // the war's opening speaks
    }
    // This body runs before the base destructor, so the battle and its pending flag are cleared
    // while the world and the computer's workspace still exist.
    ~WarWorld()
    {
        SetMessageBlockReader(nullptr);
        ResetBattle();
        ClearStateFlags(GAME_STATE_BATTLE_PENDING);
        g_aiTension = AI_TENSION_START;
    }
    // Counts the own serving officers marked as having acted; zero means that no officer was used.
    u32 Acted()
    {
        OfficerIdList serving;
        ListForceOfficers(QUERY_SERVING, own, serving);
        u32 acted = 0;
        for (u32 o : serving) {
            acted += HasOfficerActed(o) ? 1 : 0;
        }
        return acted;
    }
};

TEST(AiDecideWar, TheBestTargetIsAttackedOnceItScoresAndTheForceIsReady)
{
    WarWorld w;
    ASSERT_EQ(AiDecideWar(w.own), 1u);
    EXPECT_TRUE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    EXPECT_EQ(GetAiTargetCity(), w.front);
    EXPECT_EQ(GetAiStagingCity(), HOME);
    EXPECT_EQ(GetSideForce(3), w.own);
    EXPECT_GT(w.Acted(), 0u);
    EXPECT_LT(GetForceFood(w.own), 60000u);  // the army carries its food
}

TEST(AiDecideWar, NoWarInTheOpeningMonthsTheFewerTheHarderTheLevel)
{
    for (const u32 difficulty : {0u, 1u, 2u}) {
        // Gives 6, 4 and 2 months for difficulties 0, 1 and 2. The inner loop takes the last
        // peaceful month and the first one open to war, for example 5 and 6 at difficulty 0.
        const u32 opening = 6 - 2 * difficulty;
        for (const u32 elapsed : {opening - 1, opening}) {
            SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << ", month " << elapsed);
            // A new world for every pair, because a declared war leaves a pending battle and
            // officers who have acted. The difficulty and the month are set after the constructor,
            // which writes its own month.
            WarWorld w;
            SetDifficulty(difficulty);
            g_gameState.elapsedMonths = static_cast<u16>(elapsed);
            EXPECT_EQ(AiDecideWar(w.own), elapsed >= opening ? 1u : 0u);
        }
    }
}

TEST(AiDecideWar, NothingMarchesBelowTheThresholdOrWithoutFood)
{
    {
        WarWorld w;
        g_aiTension = 50000;  // no target scores that high
        EXPECT_EQ(AiDecideWar(w.own), 0u);
        EXPECT_EQ(GetAiTargetCity(), w.front);  // chosen, but not attacked
        EXPECT_EQ(w.Acted(), 0u);
        EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    }
    {
        WarWorld w;
        // The stock is cut after the assessment, so it is the decision itself that meets the empty
        // store and raises the shortage flag.
        SetForceFood(w.own, 100);
        EXPECT_EQ(AiDecideWar(w.own), 0u);
        EXPECT_EQ(g_aiWorkspace->slots[AI_FOOD_SHORTAGE], 1);
        EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
        EXPECT_EQ(GetForceFood(w.own), 100u);
    }
}

TEST(AiDecideWar, AnArmyTooWeakWithoutItsTiredRestsInstead)
{
    WarWorld w;
    OfficerIdList serving;
    const u32 count = ListForceOfficers(QUERY_SERVING, w.own, serving);
    // One officer is fit, one exhausted, the rest tired.
    for (u32 i = 0; i < count; ++i) {
        // The officer at index 2 keeps the 100 stamina from the fixture. Index 1 drops to 5, and
        // the rest, with the first entry, to 30.
        if (i != 2) {
            SetOfficerStamina(serving[i], i == 1 ? 5 : 30);
        }
    }
    // The target is set just while its score is computed and cleared afterwards, so AiDecideWar
    // has to choose the city itself. Using that score as the tension puts the threshold exactly at
    // the target's score: the decision gets past it and stops at the tired army instead.
    g_targetCity = w.front;
    g_aiTension = static_cast<i32>(AiTargetScore(w.own, w.front, static_cast<u32>(GetAiAvailableStrength(w.front)),
                                                 static_cast<u32>(GetAiThreat(w.front))));
    g_targetCity = NO_CITY;
    const u32 gold = GetForceGold(w.own);
    EXPECT_EQ(AiDecideWar(w.own), 0u);
    EXPECT_EQ(g_aiWorkspace->slots[AI_ARMY_TIRED], 1);
    EXPECT_EQ(w.Acted(), count - 1);  // the whole army: all but the ruler, short of the soldiers to march
    EXPECT_GT(GetOfficerStamina(serving[1]), 5u);  // the exhausted one had a feast
    EXPECT_LT(GetForceGold(w.own), gold);
    EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
}

TEST(AiDecideWar, AnEliteLeaderWaitsForAHighScoreAgainstAComputer)
{
    WarWorld w;
    // This person id is what makes HasEliteLeadership true for the ruler, as the assertion
    // confirms.
    GetOfficerProfile(GetForceRuler(w.own))->personId = 35;
    ASSERT_TRUE(HasEliteLeadership(w.own));
    g_targetCity = w.front;
    const u32 best = AiTargetScore(w.own, w.front, static_cast<u32>(GetAiAvailableStrength(w.front)),
                                   static_cast<u32>(GetAiThreat(w.front)));
    g_targetCity = NO_CITY;
    // An ordinary leader attacks this same target in the first test, since the tension is zero. A
    // score below 2500 therefore ties the refusal to the elite leader's higher bar.
    ASSERT_LT(best, 2500u) << "the fixture's target must score below the elite's threshold";
    EXPECT_EQ(AiDecideWar(w.own), 0u);
}

// A weak force between a strong neighbour and a middling one that borders both.
struct DangerWorld {
    WorldFixture world;
    u32 weak = NO_FORCE;
    u32 strong = NO_FORCE;
    u32 middling = NO_FORCE;
    DangerWorld()
    {
        // Three cities each next to the other two.
        u32 a = NO_CITY, b = NO_CITY, c = NO_CITY;
        // Looks for the first city with two neighbours that also border each other. Starting j at
        // i + 1 tries each pair of slots once, empty slots are passed over, and the checks on c
        // end all three loops as soon as a triangle is found.
        for (u32 x = 1; x <= MAX_CITIES && c == NO_CITY; ++x) {
            for (u32 i = 0; i < 6 && c == NO_CITY; ++i) {
                for (u32 j = i + 1; j < 6 && c == NO_CITY; ++j) {
                    const u32 y = GetNeighbourCity(x, i), z = GetNeighbourCity(x, j);
                    if (y != NO_CITY && z != NO_CITY && AreCitiesAdjacent(y, z)) {
                        a = x, b = y, c = z;
                    }
                }
            }
        }
        // The soldiers set the balance: 500 for the weak force, 9000 + 6 x 8000 = 57000 for the
        // strong one and 6000 + 2 x 4000 = 14000 for the middling one.
        weak = world.AddForce(a, Warrior(30, 500));
        strong = world.AddForce(b, Warrior(95, 9000));
        for (u32 i = 0; i < 6; ++i) {
            world.AddOfficer(strong, b, Warrior(90, 8000));
        }
        middling = world.AddForce(c, Warrior(80, 6000));
        for (u32 i = 0; i < 2; ++i) {
            world.AddOfficer(middling, c, Warrior(70, 4000));
        }
        // The envoy brings no soldiers, so the weak force stays weak. His duty, his stamina and
        // the command points below equip the force to send him out.
        const u32 envoy = world.AddOfficer(weak, a, Warrior(30, 0));
        SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
        SetOfficerStamina(envoy, 100);
        SetForceCommandPoints(weak, 5);
        // The grudge is held against the very force that makes the best ally, so the plan has to
        // drop it before the alliance can be made.
        SetForceArchEnemy(weak, middling);
        g_currentForce = weak;
        RecomputeForceNeighbours();
        AssessMilitarySituation();
    }
    ~DangerWorld() { FreeAiWorkspace(); }
};

TEST(AiWarPlan, AForceInDangerForgetsItsGrudgeAndAlliesWithItsStrongNeighboursRival)
{
    DangerWorld w;
    // A negative margin is the danger that this test depends on; without it the plan would have no
    // reason to look for help.
    ASSERT_LT(GetAiTotalMargin(), 0);
    EXPECT_EQ(RunAiWarPlan(w.weak), 0u);
    EXPECT_EQ(GetForceArchEnemy(w.weak), NO_FORCE);
    EXPECT_TRUE(AreForcesAllied(w.weak, w.middling));
    EXPECT_FALSE(AreForcesAllied(w.weak, w.strong));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiWarPlan, TheSearchForAlliesStopsWithoutAnEnvoy)
{
    DangerWorld w;
    OfficerIdList serving;
    ListForceOfficers(QUERY_SERVING, w.weak, serving);
    // The ruler is in this list too, so no serving officer is left with the diplomacy duty.
    for (u32 o : serving) {
        SetOfficerManagerDuties(o, MANAGER_DOMESTIC);
    }
    EXPECT_EQ(RunAiWarPlan(w.weak), 0u);
    EXPECT_FALSE(AreForcesAllied(w.weak, w.middling));
}

TEST(AiFindWinningOffer, AFoodOfferCarriesNoGold)
{
    WarWorld w;
    SetForcePlayerControlled(w.enemy);
    SetForceGold(w.own, 0);  // every step must be food
    SetFoodBuyRate(1);  // food is worth much: the offer wins soon
    ResetDiplomacyProposal();
    OfficerIdList serving;
    // Leaving out rulers makes the first entry a follower who can serve as envoy.
    ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS, w.own, serving);
    g_diplomacyProposal.envoy = serving[0];
    g_diplomacyProposal.targetForce = w.enemy;
    g_diplomacyProposal.months = 3;
    SetForceHostility(w.enemy, w.own, 0);
    ASSERT_TRUE(AiFindWinningOffer(w.own, AllianceAcceptance));
    EXPECT_GT(g_diplomacyProposal.giftFood, 0u);
    EXPECT_EQ(g_diplomacyProposal.giftGold, 0u);

    // The second call starts from the same proposal with both stores empty, so it has to report
    // failure.
    SetForceFood(w.own, 0);  // nothing left to give
    EXPECT_FALSE(AiFindWinningOffer(w.own, AllianceAcceptance));
}

TEST(AiGrantTitles, TheWorthierTakesATitleAndFreeTitlesGoToThoseTheyStrengthen)
{
    WarWorld w;
    OfficerIdList serving;
    ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS, w.own, serving);
    const u32 worthy = serving[0];
    const u32 holder = serving[1];
    const u32 climber = serving[2];
    // Both men have the same fame, so the holder's low loyalty is what makes him the less worthy
    // of the two.
    SetOfficerFame(worthy, 10000);
    SetOfficerFame(holder, 10000);
    SetOfficerLoyalty(holder, 10);  // little merit
    const u32 high = FindReachableTitle(worthy, true);
    ASSERT_NE(high, NO_TITLE);
    SetOfficerTitle(holder, high);
    // Filled to the limit of the high title, the holder has too many soldiers once he loses it.
    // The surplus must move to the other man, which the sum taken below checks.
    SetOfficerSoldiers(holder, GetOfficerMaxSoldiers(holder));
    SetOfficerFame(climber, 3000);
    g_worldHeader.month = 1;
    const u32 soldiers = GetOfficerSoldiers(worthy) + GetOfficerSoldiers(holder);

    AiGrantTitles(w.own);
    EXPECT_EQ(GetOfficerTitle(worthy), high);
    EXPECT_NE(GetOfficerTitle(holder), high);
    EXPECT_EQ(GetOfficerSoldiers(worthy) + GetOfficerSoldiers(holder), soldiers);  // nobody's soldiers lost
    EXPECT_LE(GetOfficerSoldiers(holder), GetOfficerMaxSoldiers(holder));
    EXPECT_NE(GetOfficerTitle(climber), NO_TITLE);
    EXPECT_TRUE(WorldInvariantsHold());
}

}  // namespace
