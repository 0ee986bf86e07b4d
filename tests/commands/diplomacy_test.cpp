/*
 * Checks diplomacy from the first refusal to the consequences of an answer: whether a command may
 * start, how likely the other side is to accept, and what acceptance or refusal changes. The
 * proposal is a global that the tests fill in and the functions under test read, so the envoy, the
 * target and the offer must be set before a percentage is asked or an effect applied. The fixture
 * resets it and builds three forces without hostility, from which each case departs by a few
 * settings. The acceptance tests often undo one setting before trying the next, so that a zero has
 * a single cause.
 */
#include <gtest/gtest.h>

#include "strategy/command_helpers.h"
#include "strategy/commands/diplomacy.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/yearly_goals.h"

namespace {

// Three forces: us in 南皮 (5) with 北平 (2), them alone in 襄平 (1), a third in 北海 (8).
constexpr u32 OUR_CITY = 5, OUR_SECOND = 2, THEIR_CITY = 1, THIRD_CITY = 8;

// Creating another one inside a test also replaces the global proposal, so calls after that point
// concern the newer world.
struct ThreeForces {
    WorldFixture world;
    u32 us = NO_FORCE, them = NO_FORCE, third = NO_FORCE;
    u32 envoy = NO_OFFICER;
    ThreeForces(u32 politics = 90)
    {
        us = world.AddForce(OUR_CITY);
        them = world.AddForce(THEIR_CITY);
        third = world.AddForce(THIRD_CITY);
        world.GiveCity(us, OUR_SECOND);
        OfficerSpec spec;
        spec.politics = politics;
        envoy = world.AddOfficer(us, OUR_CITY, spec);
        SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
        // Hostility is kept per direction, a towards b apart from b towards a, so both orders of
        // each pair are cleared.
        for (u32 a : {us, them, third}) {
            SetForceCommandPoints(a, 5);
            for (u32 b : {us, them, third}) {
                if (a != b) {
                    SetForceHostility(a, b, 0);
                }
            }
        }
        // A fixed seed makes the random parts of the outcomes repeatable.
        SetDateSeed(777);
        // Clears what an earlier test left in the proposal; it has to come before the envoy and
        // target are entered.
        ResetDiplomacyProposal();
        g_diplomacyProposal.envoy = envoy;
        g_diplomacyProposal.targetForce = them;
    }
    void Offer(u32 gold, u32 months = 12)
    {
        g_diplomacyProposal.giftGold = gold;
        g_diplomacyProposal.months = months;
    }
    u32 TheirRuler() const { return GetForceRuler(them); }
};

TEST(DiplomacyAcceptance, AllianceWithAConditionByItsValueAgainstTheDemand)
{
    // Term 12 at hostility 0 asks D = 12 x 1 x 3 + 1950 = 1986; the envoy's politics 50.
    struct Case {
        u32 hostility, gold;
        u32 expected;
    } cases[] = {
        {0, 1986, 100},  // the whole demand: certain
        {0, 5000, 100},  {0, 1000, 10},  // (50 / 2) + 25 - 40
        {0, 397, 0},  // below a fifth of it
        {0, 398, 0},  // a fifth, but the formula stays below 0
        {81, 100000, 0},  // too hostile for any price
    };
    for (const Case& c : cases) {
        ThreeForces w(50);
        // What counts is their hostility towards us, since they are the ones who decide.
        SetForceHostility(w.them, w.us, c.hostility);
        w.Offer(c.gold);
        EXPECT_EQ(AlliancePercent(), c.expected) << "hostility " << c.hostility << " gold " << c.gold;
    }
    ThreeForces w(50);
    w.Offer(0);
    // With no gold offered the item alone makes up the condition; its 10000 is well above the
    // demand of 1986.
    g_diplomacyProposal.giftItem = ITEM_SEAL;
    EXPECT_EQ(ConditionValue(), 10000u);
    EXPECT_EQ(AlliancePercent(), 100u);
    EXPECT_TRUE(AllianceAcceptance());
    // Hostility at this level also makes us their arch-enemy, which the next check confirms, and
    // then even the seal buys nothing.
    SetForceHostility(w.them, w.us, HOSTILITY_ARCH_ENEMY);
    ASSERT_EQ(GetForceArchEnemy(w.them), w.us);
    EXPECT_EQ(AlliancePercent(), 0u);
}

TEST(DiplomacyAcceptance, AllianceWithoutAConditionRestsOnTheEnvoyAndTheBalanceOfStrength)
{
    ThreeForces w(90);
    // These soldiers, fully trained and in high spirits, make us at least twice as strong as they
    // are, which the ASSERT secures before the percentages are read.
    SetOfficerSoldiers(w.envoy, 20000);
    SetOfficerTraining(w.envoy, 100);
    SetOfficerMorale(w.envoy, 100);
    SetForcesBordering(w.us, w.them, 1);
    w.Offer(0, 12);
    ASSERT_GE(SumForceStrength(w.us) / 2, SumForceStrength(w.them));
    // The envoy's politics of 90 appears unchanged as the chance.
    EXPECT_EQ(AlliancePercent(), 90u);
    // One month beyond 12 is enough to rule out an alliance for nothing.
    g_diplomacyProposal.months = 13;
    EXPECT_EQ(AlliancePercent(), 0u);
    g_diplomacyProposal.months = 12;
    // An advisor on their side lowers the chance from 90 to 30. The ruler takes the post himself,
    // so no further officer alters the balance of strength.
    SetForceAdvisor(w.them, w.TheirRuler());
    EXPECT_EQ(AlliancePercent(), 30u);
    // Strength no longer helps once the two forces have no common border.
    SetForcesBordering(w.us, w.them, 0);
    EXPECT_EQ(AlliancePercent(), 0u);
}

TEST(DiplomacyAcceptance, GiftSurrenderDevelopmentAndAidTables)
{
    {
        ThreeForces w(50);
        w.Offer(319);
        EXPECT_EQ(GiftPercent(), 0u);
        w.Offer(400);
        SetForceHostility(w.them, w.us, 20);  // D = 30 x 35 + 525 = 1575
        // In whole numbers 40000 / 1575 = 25, and 50 / 5 = 10 is added for the envoy.
        EXPECT_EQ(GiftPercent(), 35u);  // 400 x 100 / 1575 + 50 / 5
    }
    {
        ThreeForces w(70);
        SetOfficerSoldiers(w.envoy, 20000);
        SetOfficerWar(w.TheirRuler(), 1);
        SetForcesBordering(w.us, w.them, 1);
        // 襄平's only neighbour is ours: nowhere to flee to.
        EXPECT_EQ(SurrenderPercent(), 70u);
        SetForceHostility(w.them, w.us, 60);  // an ambitious ruler (0 is modest) bears up to 69
        EXPECT_EQ(SurrenderPercent(), 70u);
        // The same hostility of 60 that was borne a moment ago now leads to refusal, because the
        // ruler's ambition has risen to 11.
        SetOfficerAmbition(w.TheirRuler(), 11);
        EXPECT_EQ(SurrenderPercent(), 0u);
        // Set back to 0 so that hostility cannot explain the next refusal.
        SetForceHostility(w.them, w.us, 0);
        w.world.GiveCity(w.them, 3);
        EXPECT_EQ(SurrenderPercent(), 0u) << "a force with two cities never surrenders";
    }
    {
        ThreeForces w(60);
        g_diplomacyProposal.technology = TECH_CROSSBOWS;
        SetForceHostility(w.them, w.us, 15);
        SetForceGold(w.them, 20250);  // 1.5 x 13500
        EXPECT_EQ(JointDevelopmentPercent(), 45u);
        EXPECT_EQ(ProposalBlockMessage(DIPLOMACY_JOINT_DEVELOPMENT), 0u);
        SetForceArchEnemy(w.them, w.us);  // sworn, though hardly hostile now
        EXPECT_EQ(JointDevelopmentPercent(), 0u);
        // Lifted again, so that the missing piece of gold is the sole reason for the next zero.
        SetForceArchEnemy(w.them, NO_FORCE);
        SetForceGold(w.them, 20249);
        EXPECT_EQ(JointDevelopmentPercent(), 0u);
        EXPECT_EQ(ProposalBlockMessage(DIPLOMACY_JOINT_DEVELOPMENT), 17067u);
        // Their gold is still one short, yet the message changes: an existing partner is reported
        // ahead of the lack of gold.
        SetJointDevelopmentPartner(w.them, w.third);
        EXPECT_EQ(ProposalBlockMessage(DIPLOMACY_JOINT_DEVELOPMENT), 17068u);
        // Both earlier obstacles remain, and owning the technology already is reported ahead of
        // them.
        GiveForceTechnology(w.them, TECH_CROSSBOWS);
        EXPECT_EQ(ProposalBlockMessage(DIPLOMACY_JOINT_DEVELOPMENT), 17069u);
    }
    {
        ThreeForces w;
        SetForceHostility(w.them, w.us, 25);
        // The giver holds 6000 of each against our 100, so in both goods we are clearly the poorer
        // side.
        SetForceGold(w.them, 6000);
        SetForceFood(w.them, 6000);
        SetForceGold(w.us, 100);
        SetForceFood(w.us, 100);
        EXPECT_EQ(AidPercent(), 75u);
        SetForceArchEnemy(w.them, w.us);
        EXPECT_EQ(AidPercent(), 0u) << "his sworn enemy";
        SetForceArchEnemy(w.them, NO_FORCE);
        MarkAidGiven(w.them, w.us);
        EXPECT_EQ(AidPercent(), 0u) << "an aid not repaid";
        // The debt is removed before the next case, which would otherwise be refused for it and
        // prove nothing about food.
        ClearAidGiven(w.them, w.us);
        // Our 7000 exceeds their 6000. Being poorer in gold does not make up for it.
        SetForceFood(w.us, 7000);
        EXPECT_EQ(AidPercent(), 0u) << "richer in food than the giver";
        // Both stocks lie one below a round figure, 5000 gold and 20000 food, and the proposal is
        // blocked before any chance is weighed.
        SetForceGold(w.them, 4999);
        SetForceFood(w.them, 19999);
        EXPECT_EQ(ProposalBlockMessage(DIPLOMACY_AID), 17071u);
    }
}

TEST(DiplomacyAcceptance, JointOperationPartnerRefusesTheFriendOfHisArchEnemy)
{
    ThreeForces w(50);
    // The target: the third force's 北海, next to our 南皮; they help from 襄平? Too far — give
    // them a city beside it with an officer who has soldiers.
    w.world.GiveCity(w.them, 6);
    OfficerSpec spec;
    spec.soldiers = 3000;
    w.world.AddOfficer(w.them, 6, spec);
    w.world.Ally(w.us, w.them);
    // The routes are rebuilt after the city has changed hands and the alliance stands, before the
    // percentage is asked.
    RebuildCityRoutes();
    g_diplomacyProposal.targetCity = THIRD_CITY;
    w.Offer(3000);
    EXPECT_GT(JointOperationPercent(), 0u) << "an ally asked to fight a common foe";
    // Kept as the yardstick: once the later obstacles are removed, exactly this chance must
    // return.
    const u32 open = JointOperationPercent();

    // Their arch-enemy is the third force: we, its ally, are refused.
    w.world.Ally(w.us, w.third);
    SetForceHostility(w.them, w.third, HOSTILITY_ARCH_ENEMY);
    g_diplomacyProposal.targetCity = THEIR_CITY;  // any other target
    EXPECT_EQ(JointOperationPercent(), 0u);
    // Both the alliance and the enmity are undone, so that the next case rests on their own
    // alliance alone.
    SetAllianceMonths(w.us, w.third, 0);
    SetForceHostility(w.them, w.third, 0);

    // They will not march on their own ally.
    g_diplomacyProposal.targetCity = THIRD_CITY;
    w.world.Ally(w.them, w.third);
    EXPECT_EQ(JointOperationPercent(), 0u);
    EXPECT_EQ(ProposalBlockMessage(DIPLOMACY_JOINT_OPERATION), 17070u);
    SetAllianceMonths(w.them, w.third, 0);
    // The same figure as at the start shows that the alliance with the target's owner was the only
    // thing in the way.
    EXPECT_EQ(JointOperationPercent(), open);

    // Nobody with soldiers: nobody to march.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        if (!IsOfficerDead(o) && GetOfficerForce(o) == w.them) {
            SetOfficerSoldiers(o, 0);
        }
    }
    EXPECT_EQ(JointOperationPercent(), 0u);
}

TEST(DiplomacyCommand, RefusalsBeforeTheForm)
{
    ThreeForces w;
    // 0 means that the command may go on; other values are the number of the message that explains
    // the refusal.
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_ALLIANCE), 0u);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_AID), 17007u);
    SetOfficerStamina(w.envoy, 59);
    // The ruler is tired too, because a rested one would leave us with somebody to send.
    SetOfficerStamina(GetForceRuler(w.us), 59);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_ALLIANCE), 17000u);
    // Surrender can still be proposed at a stamina that is too low for an alliance.
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_SURRENDER), 0u);
    // One rested envoy is enough; the ruler stays at 59.
    SetOfficerStamina(w.envoy, 100);

    // Joint development: we own the first two technologies, the third costs 13500.
    w.world.Ally(w.us, w.them, 12);
    GiveForceTechnology(w.us, TECH_CHARIOTS);
    GiveForceTechnology(w.us, TECH_ARMOUR);
    // The alliance of 12 months is too short as well, but the lack of gold is reported first.
    SetForceGold(w.us, 12000);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_JOINT_DEVELOPMENT), 17022u);
    // Exactly the price is enough, so the check moves on to the length of the alliance.
    SetForceGold(w.us, 13500);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_JOINT_DEVELOPMENT), 17021u) << "18 months needed";
    w.world.Ally(w.us, w.them, 18);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_JOINT_DEVELOPMENT), 0u);
    u32 techs[TECHNOLOGY_COUNT + 1];
    EXPECT_EQ(ListDevelopableTechnologies(w.us, w.them, techs), 1u);
    EXPECT_EQ(techs[0], TECH_CROSSBOWS);
    // Gold in plenty leaves the length of the alliance as the limit on what is listed.
    SetForceGold(w.us, 1000000);
    w.world.Ally(w.us, w.them, 30);
    EXPECT_EQ(ListDevelopableTechnologies(w.us, w.them, techs), 3u) << "up to 30 months: 3, 4 and 5";
    SetJointDevelopmentPartner(w.us, w.them);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_JOINT_DEVELOPMENT), 17023u);

    // Nothing to give.
    SetForceGold(w.us, 0);
    SetForceFood(w.us, 0);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_GIFT), 17013u);
    // An item in the ruler's hands counts as something to give, even with gold and food at 0.
    w.world.GiveItem(GetForceRuler(w.us), 3);
    EXPECT_EQ(CheckDiplomacyCommand(w.us, DIPLOMACY_GIFT), 0u);
}

TEST(DiplomacyEffects, ConditionPaysNoMoreThanTheForceHolds)
{
    ThreeForces w;
    SetForceGold(w.us, 300);
    SetForceGold(w.them, 1000);
    w.Offer(5000);
    // The payment is cut to the 300 we have: we end at 0 and they at 1000 + 300.
    PayCondition(w.us);
    EXPECT_EQ(GetForceGold(w.us), 0u);
    EXPECT_EQ(GetForceGold(w.them), 1300u);

    // An item goes only while the ruler still has it.
    ResetDiplomacyProposal();
    // The reset dropped the offer of 5000 gold, but also the envoy and target, which must be
    // entered again.
    g_diplomacyProposal.envoy = w.envoy;
    g_diplomacyProposal.targetForce = w.them;
    g_diplomacyProposal.giftItem = 3;
    // The item belongs to the envoy and not the ruler, so the first payment leaves it where it is.
    w.world.GiveItem(w.envoy, 3);
    PayCondition(w.us);
    EXPECT_EQ(GetItemOwner(3), w.envoy);
    TransferItem(3, GetForceRuler(w.us));
    PayCondition(w.us);
    EXPECT_EQ(GetItemOwner(3), w.TheirRuler());
}

TEST(DiplomacyEffects, AllianceAcceptedOrRefused)
{
    ThreeForces w;
    SetForceHostility(w.us, w.them, 40);
    SetForceHostility(w.them, w.us, 50);
    SetForceGold(w.us, 5000);
    w.Offer(2000, 12);
    // The goal is read, changed and written back whole, so the fields not named here keep their
    // values.
    YearlyGoal goal = GetForceYearlyGoal(w.them);
    goal.kind = GOAL_KIND_ALLIANCE;
    goal.force = static_cast<i16>(w.us);
    // They were aiming at 6 months; the 12 agreed on fulfil the goal and are then stored as its
    // amount.
    goal.amount = 6;
    goal.flags = 0;
    SetForceYearlyGoal(w.them, goal);
    ApplyAlliance(w.them, true);
    EXPECT_EQ(GetAllianceMonths(w.us, w.them), 12u);
    // 12 / 3 + 10 = 14 comes off in both directions: 40 becomes 26 and 50 becomes 36.
    EXPECT_EQ(GetForceHostility(w.us, w.them), 26u);  // - (12 / 3 + 10)
    EXPECT_EQ(GetForceHostility(w.them, w.us), 36u);
    EXPECT_EQ(GetForceGold(w.us), 3000u);
    EXPECT_EQ(GetForceGold(w.them), 3000u);
    EXPECT_EQ(GetForceYearlyGoal(w.them).flags & GOAL_FLAG_DONE, GOAL_FLAG_DONE);
    EXPECT_EQ(GetForceYearlyGoal(w.them).amount, 12);
    // 96 for the twelve months and 400 for the success, 496 together.
    EXPECT_EQ(GetOfficerExperience(w.envoy), 12u * 8 + 400);
    EXPECT_EQ(GetOfficerStamina(w.envoy), 40u);
    EXPECT_EQ(GetForceCommandPoints(w.us), 4u);

    ThreeForces r;
    r.Offer(0, 6);
    ApplyAlliance(r.them, false);
    EXPECT_FALSE(AreForcesAllied(r.us, r.them));
    // A refusal raises our hostility from 0 to 10, and the envoy still earns 100 experience for
    // the attempt.
    EXPECT_EQ(GetForceHostility(r.us, r.them), 10u);
    EXPECT_EQ(GetOfficerExperience(r.envoy), 100u);
}

TEST(DiplomacyEffects, JointOperationAndJointDevelopmentRecords)
{
    ThreeForces w;
    g_diplomacyProposal.targetCity = THIRD_CITY;
    g_diplomacyProposal.giftFood = 8000;
    ApplyJointOperation(w.them, true);
    EXPECT_EQ(GetJointOperationPartner(w.us), w.them);
    EXPECT_EQ(GetJointOperationTargetCity(w.us), THIRD_CITY);
    // The target force is not part of the proposal set here; it is the owner of the target city.
    EXPECT_EQ(GetJointOperationTargetForce(w.us), w.third);
    EXPECT_EQ(GetJointOperationMonths(w.us), 3u);
    EXPECT_EQ(GetJointOperationPaymentKind(w.us), PAYMENT_FOOD);
    EXPECT_EQ(GetJointOperationPayment(w.us), 8000u);
    // Applied to the same world, a refusal leaves no partner on record and adds 5 to our
    // hostility.
    ApplyJointOperation(w.them, false);
    EXPECT_EQ(GetJointOperationPartner(w.us), NO_FORCE);
    EXPECT_EQ(GetForceHostility(w.us, w.them), 5u);

    ThreeForces d;
    g_diplomacyProposal.technology = TECH_ARMOUR;
    SetForceGold(d.us, 10000);
    SetForceGold(d.them, 20000);
    ApplyJointDevelopment(d.them, true);
    // The record is kept on both sides, each naming the other as partner.
    for (auto [side, other] : {std::pair{d.us, d.them}, std::pair{d.them, d.us}}) {
        EXPECT_EQ(GetJointDevelopmentTechnology(side), TECH_ARMOUR);
        EXPECT_EQ(GetJointDevelopmentMonthsLeft(side), 12u);
        EXPECT_EQ(GetJointDevelopmentPartner(side), other);
    }
    // Each side pays 9000: 10000 falls to 1000 and 20000 to 11000.
    EXPECT_EQ(GetForceGold(d.us), 1000u);
    EXPECT_EQ(GetForceGold(d.them), 11000u);
}

TEST(DiplomacyEffects, AidComesInGoldOrFoodAndIsRepaidOnce)
{
    ThreeForces w;
    SetForceGold(w.them, 10000);
    SetForceFood(w.them, 1000);
    SetForceHostility(w.them, w.us, 50);
    SetForceHostility(w.us, w.them, 60);
    // Starts as food, so finding gold afterwards shows that the call wrote the kind itself.
    u32 kind = PAYMENT_FOOD;
    const u32 amount = GiveAid(w.us, w.them, &kind);
    EXPECT_EQ(kind, PAYMENT_GOLD) << "rich in gold, short of food";
    EXPECT_GE(amount, 1000u);  // 2000 x 50 / 100, plus up to 999
    EXPECT_LT(amount, 2000u);
    EXPECT_EQ(GetForceGold(w.them), 10000u - amount);
    EXPECT_EQ(GetForceGold(w.us), 1000u + amount);
    // The relief grows with the amount, in whole steps of 220: 1000 gold takes off 4, 1999 takes
    // off 9.
    EXPECT_EQ(GetForceHostility(w.us, w.them), 60u - amount / 220);
    // The debt is stored under giver and receiver in that order, the reverse of GiveAid, which
    // names the receiver first.
    EXPECT_NE(HasGivenAid(w.them, w.us), 0u);
    // Aid back the other way repays it instead of marking a new debt.
    GiveAid(w.them, w.us, &kind);
    EXPECT_EQ(HasGivenAid(w.them, w.us), 0u);
    EXPECT_EQ(HasGivenAid(w.us, w.them), 0u);

    ThreeForces poor;
    SetForceGold(poor.them, 0);
    SetForceFood(poor.them, 10);
    GiveAid(poor.us, poor.them, &kind);
    EXPECT_EQ(kind, PAYMENT_FOOD);
    // The giver has just 10 food, so 10 is what arrives on top of our 1000.
    EXPECT_EQ(GetForceFood(poor.us), 1010u) << "never more than the giver holds";
}

TEST(DiplomacyEffects, SurrenderAnnexesTheWholeForce)
{
    ThreeForces w;
    const u32 theirOfficer = w.world.AddOfficer(w.them, THEIR_CITY);
    // Noted before the surrender, for comparison with the governor under the new owner.
    const u32 governor = GetCityGovernor(THEIR_CITY);
    ASSERT_NE(governor, NO_OFFICER);
    w.world.GiveItem(w.TheirRuler(), 5);
    SetForceStoredFame(w.us, 300);
    SetForceGold(w.them, 4000);
    // No force is passed: the one that surrenders is taken from the proposal.
    ApplySurrender(true);
    EXPECT_TRUE(IsForceSlotEmpty(w.them));
    EXPECT_EQ(GetCityOwner(THEIR_CITY), w.us);
    EXPECT_EQ(GetOfficerForce(theirOfficer), w.us);
    EXPECT_EQ(GetCityGovernor(THEIR_CITY), governor) << "the governor keeps his post";
    EXPECT_EQ(GetItemOwner(5), GetForceRuler(w.us));
    EXPECT_EQ(GetForceGold(w.us), 5000u);
    EXPECT_EQ(GetForceStoredFame(w.us), 290u);
    EXPECT_EQ(GetOfficerExperience(w.envoy), 400u);
    // The transfer touches cities, officers, items and the emptied force, so the links between
    // them are checked as a whole.
    EXPECT_TRUE(WorldInvariantsHold());

    ThreeForces r;
    ApplySurrender(false);
    // A refusal hurts both directions unequally: ours rises by 15, theirs by 35.
    EXPECT_EQ(GetForceHostility(r.us, r.them), 15u);
    EXPECT_EQ(GetForceHostility(r.them, r.us), 35u);
}

TEST(DiplomacyAudience, EnvoysDeathChanceAndTheComputersAnswer)
{
    ThreeForces w;
    struct Case {
        u32 war;
        u32 chance;
    } cases[] = {{0, 19}, {5, 19}, {50, 10}, {100, 0}, {120, 0}};  // effective war is at least 1
    for (const Case& c : cases) {
        SetOfficerWar(w.envoy, c.war);
        EXPECT_EQ(EnvoyDeathChance(w.envoy), c.chance) << "war " << c.war;
    }
    EXPECT_EQ(EnvoyDeathChance(GetForceRuler(w.us)), 0u);

    // A strong envoy ordered beheaded always gets away.
    SetOfficerWar(w.envoy, 100);
    // At war 100 the chance of death is 0, so the escape does not hang on the random numbers.
    EXPECT_EQ(OrderEnvoyBeheaded(), AUDIENCE_ENVOY_ESCAPED);
    EXPECT_EQ(GetForceHostility(w.us, w.them), 30u);
    EXPECT_FALSE(IsOfficerDead(w.envoy));

    EXPECT_EQ(DecideComputerAnswer(true), AUDIENCE_ACCEPTED);
    SetForceHostility(w.them, w.us, 60);  // a subject envoy is safe up to 60
    EXPECT_EQ(DecideComputerAnswer(false), AUDIENCE_REFUSED);

    ChaseEnvoyAway();
    EXPECT_TRUE(g_envoyChasedAway);
    // Our hostility stood at 30 after the ordered beheading; the chase brings it to 60.
    EXPECT_EQ(GetForceHostility(w.us, w.them), 60u);
    ResetDiplomacyProposal();
    EXPECT_FALSE(g_envoyChasedAway) << "a chase is forgotten with the next proposal";
}

}  // namespace
