/*
 * Drives the recruiting, training and levy commands through their dialogs and checks both the
 * world and the messages shown. Each test first prepares the player's answers, then lets Run play
 * the command against them. A result of 1 means the command was carried out and its point spent, 0
 * that it was refused or cancelled. The recorded messages pile up over a whole test, so expected
 * lists cover all its runs in order.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "strategy/commands/military.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 CITY = 5;

class MilitaryDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        force = world->AddForce(CITY, {.name = "赤王"});
        g_currentForce = force;
        officer = world->AddOfficer(force, CITY, {.name = "甲", .war = 80});
        tired = world->AddOfficer(force, CITY, {.name = "乙"});
        // Both officers get the military duty, the post whose officers these commands are given
        // to.
        for (u32 o : {officer, tired}) SetOfficerManagerDuties(o, MANAGER_MILITARY);
        SetOfficerStamina(tired, 10);
        SetForceGold(force, 5000);
        SetForceFood(force, 20000);
        SetForceCommandPoints(force, 3);
        SetCityPopulation(CITY, 10000);
    }
    u32 force = 0, officer = 0, tired = 0;
};

// Run takes a command without arguments, so these two wrappers fix the argument that separates
// conscription from paid recruitment.
u32 Conscription() { return RunRecruitCommand(0); }
u32 PaidRecruitment() { return RunRecruitCommand(1); }

TEST_F(MilitaryDialogTest, ConscriptionThroughItsThreeChoicesAndTheDistribution)
{
    PickCity(CITY);
    PickOfficer(officer);
    EnterNumber(1000);
    // The distribution is confirmed without handing soldiers to anyone, so all 1000 end up in the
    // city's reserve.
    ConfirmDistribution();
    EXPECT_EQ(Run(Conscription), 1u);
    EXPECT_EQ(GetCityReserveSoldiers(CITY), 1000u);
    // The price fits n / 10 + 1, here 1000 / 10 + 1 = 101.
    EXPECT_EQ(GetForceGold(force), 5000u - 101);
    EXPECT_TRUE(HasOfficerActed(officer));
    EXPECT_EQ(GetForceCommandPoints(force), 2u);
}

TEST_F(MilitaryDialogTest, ACancelAtAnyStepOfRecruitingChangesNothing)
{
    using Script = void (*)(u32 officer);
    const Script scripts[] = {
        [](u32) { CancelCityList(); },
        [](u32 o) {
            PickCity(CITY);
            (void)o;
            // The officer is not needed here, because the script stops before one is picked.
            CancelOfficerList();
        },
        [](u32 o) {
            PickCity(CITY);
            PickOfficer(o);
            CancelNumber();
        },
    };
    // Six runs share one world, so no cancel may leave a trace that the next run would meet.
    for (u32 paid : {0u, 1u}) {
        for (Script script : scripts) {
            script(officer);
            EXPECT_EQ(Run(paid != 0 ? PaidRecruitment : Conscription), 0u);
            EXPECT_EQ(GetForceGold(force), 5000u);
            EXPECT_EQ(GetCityReserveSoldiers(CITY), 0u);
            EXPECT_FALSE(HasOfficerActed(officer));
            EXPECT_EQ(GetForceCommandPoints(force), 3u);
        }
    }
}

TEST_F(MilitaryDialogTest, PaidRecruitmentTellsWhatTheGoldBought)
{
    PickCity(CITY);
    PickOfficer(officer);
    EnterNumber(2000);
    ConfirmDistribution();
    EXPECT_EQ(Run(PaidRecruitment), 1u);
    // The number is read back from the city rather than fixed here; the message must then name the
    // same number.
    const u32 recruits = GetCityReserveSoldiers(CITY);
    EXPECT_GE(recruits, 100u);
    EXPECT_EQ(GetForceGold(force), 3000u);
    // This has to be an ASSERT: the next line reads the first recorded call, which does not exist
    // when nothing was shown.
    ASSERT_EQ(texts->Messages(), std::vector<u32>{14014});
    EXPECT_NE(texts->calls[0].text.find(std::to_string(recruits)), std::string::npos) << texts->calls[0].text;

    // Too little gold: no recruits, nothing paid, but the month's command is spent.
    SetForceCommandPoints(force, 3);
    // The first recruitment marked the city as having raised soldiers, which would refuse a second
    // one. The officer who went has acted too, so another takes his place.
    ClearCityRaisedSoldiers(CITY);
    const u32 other = world->AddOfficer(force, CITY, {.name = "丙"});
    SetOfficerManagerDuties(other, MANAGER_MILITARY);
    PickCity(CITY);
    PickOfficer(other);
    EnterNumber(10);
    // No distribution is prepared, since without recruits there is nothing to hand out. The result
    // is still 1, because the command was used up.
    EXPECT_EQ(Run(PaidRecruitment), 1u);
    EXPECT_EQ(GetForceGold(force), 3000u);
    EXPECT_EQ(texts->Messages().back(), 14015u);
    EXPECT_EQ(GetForceCommandPoints(force), 2u);
}

TEST_F(MilitaryDialogTest, RefusalsBeforeAnyChoice)
{
    SetForceGold(force, 0);
    EXPECT_EQ(Run(Conscription), 0u);
    // Every refusal is lifted before the next is set up: gold first, then food, then the city's
    // mark, so each run meets its own reason.
    SetForceGold(force, 10);
    SetForceFood(force, 0);
    EXPECT_EQ(Run(Conscription), 0u);
    SetForceFood(force, 10);
    SetCityRaisedSoldiers(CITY);
    EXPECT_EQ(Run(Conscription), 0u);
    EXPECT_EQ(Run(PaidRecruitment), 0u);
    EXPECT_EQ(Run(RunTrainingCommand), 0u);  // nobody has soldiers to train
    // Both values sit one below the 100 that a levy needs from at least one of them.
    SetCityCommerce(CITY, 99);
    SetCityAgriculture(CITY, 99);
    EXPECT_EQ(Run(RunEmergencyLevyCommand), 0u);
    // The two kinds of recruiting answer the raised mark with different messages, 14003 for
    // conscription and 14002 for paid recruitment.
    EXPECT_EQ(texts->Messages(), (std::vector<u32>{14000, 14001, 14003, 14002, 14016, 14021}));
}

TEST_F(MilitaryDialogTest, TrainingAndItsCancels)
{
    // Training needs someone with soldiers in the city; without this the command would be refused
    // before the city list.
    SetOfficerSoldiers(tired, 1000);
    CancelCityList();
    EXPECT_EQ(Run(RunTrainingCommand), 0u);
    PickCity(CITY);
    CancelOfficerList();
    EXPECT_EQ(Run(RunTrainingCommand), 0u);
    EXPECT_EQ(GetOfficerTraining(tired), 0u);

    PickCity(CITY);
    PickOfficer(officer);
    EXPECT_EQ(Run(RunTrainingCommand), 1u);
    EXPECT_GT(GetOfficerTraining(tired), 0u);
    // One message over three runs: the two cancels showed nothing.
    EXPECT_EQ(texts->Messages(), std::vector<u32>{14019});
}

TEST_F(MilitaryDialogTest, TheLevyIsConfirmedWithTheAdvisorsRemark)
{
    SetCityCommerce(CITY, 300);
    SetCityAgriculture(CITY, 300);
    const u32 advisor = world->AddOfficer(force, CITY, {.name = "丁", .intelligence = 90});
    SetForceAdvisor(force, advisor);
    // Cancelled at each step, then at the confirmation.
    CancelCityList();
    EXPECT_EQ(Run(RunEmergencyLevyCommand), 0u);
    PickCity(CITY);
    CancelOfficerList();
    EXPECT_EQ(Run(RunEmergencyLevyCommand), 0u);
    PickCity(CITY);
    PickOfficer(officer);
    // City and officer are already chosen here, yet gold and the levied mark must stay as they
    // were until the form is confirmed.
    CancelForm();
    EXPECT_EQ(Run(RunEmergencyLevyCommand), 0u);
    EXPECT_EQ(GetForceGold(force), 5000u);
    EXPECT_FALSE(HasCityLevied(CITY));

    PickCity(CITY);
    PickOfficer(officer);
    ConfirmForm();
    EXPECT_EQ(Run(RunEmergencyLevyCommand), 1u);
    EXPECT_GT(GetForceGold(force), 5000u);
    EXPECT_GT(GetForceFood(force), 20000u);
    EXPECT_TRUE(HasCityLevied(CITY));
    // Two messages in all, counted over the three cancelled runs and the confirmed one.
    EXPECT_EQ(texts->Messages(), (std::vector<u32>{14025, 14039}));
    EXPECT_EQ(texts->calls[0].officer, officer);
}

}  // namespace
