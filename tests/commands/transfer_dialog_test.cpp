/*
 * Runs the transfer, development and manager commands through their dialogs with scripted answers.
 * The answers are queued before Run, in the order in which the dialogs will ask for them, and Run
 * then gives 0 for an abandoned command and 1 for one carried out. After a cancel the tests check
 * that nothing was spent or changed, and after a confirmation they check the world and the command
 * points.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "strategy/commands.h"
#include "strategy/commands/development.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// Transfer, development and managers: the commands that mark several rows.
class MarkingDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        force = world->AddForce(5, {.name = "赤王"});
        g_currentForce = force;
        a = world->AddOfficer(force, 5, {.name = "甲"});
        b = world->AddOfficer(force, 5, {.name = "乙"});
        for (u32 o : {a, b}) SetOfficerManagerDuties(o, MANAGER_SPECIAL);  // as a newcomer has
        // Enough for two developments and no third: at 100 gold per city, 250 - 200 leaves 50.
        SetForceGold(force, 250);
        SetForceCommandPoints(force, 5);
    }
    u32 force = 0, a = 0, b = 0;
};

TEST_F(MarkingDialogTest, OfficersMoveIntoAnUnownedCityAfterTheirConfirmation)
{
    // The command is abandoned one step later each time: at the city list, at the officer list and
    // at the final form. Only after all three are the city and the points checked, so a change
    // made too early at any step shows up.
    CancelCityList();
    EXPECT_EQ(Run(RunTransferCommand), 0u);
    PickCity(6);
    CancelOfficerList();
    EXPECT_EQ(Run(RunTransferCommand), 0u);
    PickCity(6);
    MarkOfficers({a, b});
    CancelForm();
    EXPECT_EQ(Run(RunTransferCommand), 0u);
    EXPECT_TRUE(IsCityUnowned(6));
    EXPECT_EQ(GetForceCommandPoints(force), 5u);

    PickCity(6);
    MarkOfficers({a, b});
    ConfirmForm();
    EXPECT_EQ(Run(RunTransferCommand), 1u);
    EXPECT_EQ(GetCityOwner(6), force);
    EXPECT_EQ(GetOfficerCity(a), 6u);
    EXPECT_EQ(GetOfficerCity(b), 6u);
    // Two officers moved, yet the order costs one point.
    EXPECT_EQ(GetForceCommandPoints(force), 4u);
}

TEST_F(MarkingDialogTest, TwoHundredAndFiftyGoldDevelopTwoCitiesForOneCommand)
{
    world->GiveCity(force, 6);
    const u32 c = world->AddOfficer(force, 6, {.name = "丙"});
    // Each city gets one domestic manager, and these two are the officers who must have acted
    // afterwards; b keeps his special duty.
    for (u32 o : {a, c}) SetOfficerManagerDuties(o, MANAGER_DOMESTIC);
    for (u32 city : {5u, 6u}) SetCityAgriculture(city, 0);
    // Cancelling the city list must cost no gold.
    CancelCityList();
    EXPECT_EQ(Run(RunDevelopCommand), 0u);
    EXPECT_EQ(GetForceGold(force), 250u);

    MarkCities({5, 6});
    EXPECT_EQ(Run(RunDevelopCommand), 1u);
    EXPECT_GT(GetCityAgriculture(5), 0u);
    EXPECT_GT(GetCityAgriculture(6), 0u);
    EXPECT_EQ(GetForceGold(force), 50u);
    EXPECT_EQ(GetForceCommandPoints(force), 4u);
    EXPECT_TRUE(HasOfficerActed(a));
    EXPECT_TRUE(HasOfficerActed(c));
}

TEST_F(MarkingDialogTest, APoorOrExcellentDevelopmentIsToldByTheCitysOfficer)
{
    SetOfficerManagerDuties(a, MANAGER_DOMESTIC);
    // Pairs a city loyalty with the message it can lead to: 0 with 15004 and 100 with 15003.
    struct Case {
        u32 loyalty, message;
    };
    for (const Case& c : {Case{0, 15004}, Case{100, 15003}}) {
        SCOPED_TRACE(c.message);
        bool told = false;
        // How well a development goes depends on the random seed, so up to 299 seeds are tried
        // until the message appears. Each round first restores the officer, gold, points and city,
        // or the command would soon run out of means.
        for (i32 seed = 1; seed < 300 && !told; ++seed) {
            ClearOfficerActed(a);
            SetOfficerStamina(a, 100);
            SetForceGold(force, 250);
            SetForceCommandPoints(force, 5);
            SetCityLoyalty(5, c.loyalty);
            SetCityAgriculture(5, 0);
            // Messages of the previous seed must not count for this one.
            texts->calls.clear();
            SeedRandom(seed);
            MarkCities({5});
            ASSERT_EQ(Run(RunDevelopCommand), 1u);
            for (const PresentedCall& t : texts->calls) {
                // The message of the opposite case must not turn up at this loyalty, whatever the
                // seed.
                EXPECT_NE(t.message, c.message == 15003 ? 15004u : 15003u);
                if (t.message == c.message) {
                    told = true;
                    EXPECT_EQ(t.officer, a);
                    EXPECT_EQ(t.kind, "say");
                }
            }
        }
        EXPECT_TRUE(told);
    }
}

// Run is given functions without parameters, so these two fix the domain beforehand.
u32 PlotManagers() { return RunManagerCommand(DOMAIN_PLOTS); }
u32 MilitaryManagers() { return RunManagerCommand(DOMAIN_MILITARY); }

TEST_F(MarkingDialogTest, ManagersGetTheirOneDomain)
{
    while (GetMonth() != 5) {
        AdvanceMonth();
    }
    // He starts with two duties to show that an appointment replaces the whole set: plots stay and
    // military goes, while a cancelled list keeps both.
    SetOfficerManagerDuties(a, MANAGER_MILITARY | MANAGER_PLOT);
    CancelOfficerList();
    EXPECT_EQ(Run(PlotManagers), 0u);
    EXPECT_TRUE(HasOfficerManagerDuty(a, MANAGER_MILITARY));
    MarkOfficers({a});
    EXPECT_EQ(Run(PlotManagers), 1u);
    EXPECT_FALSE(HasOfficerManagerDuty(a, MANAGER_MILITARY));
    EXPECT_TRUE(HasOfficerManagerDuty(a, MANAGER_PLOT));

    PickCity(5);  // military and domestic duties go city by city
    MarkOfficers({b});
    EXPECT_EQ(Run(MilitaryManagers), 1u);
    EXPECT_TRUE(HasOfficerManagerDuty(b, MANAGER_MILITARY));
    EXPECT_FALSE(HasOfficerManagerDuty(b, MANAGER_SPECIAL));
    // Appointing managers is free, so all 5 points remain after both appointments.
    EXPECT_EQ(GetForceCommandPoints(force), 5u);
}

}  // namespace
