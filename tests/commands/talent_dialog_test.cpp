/*
 * Plays the search, recruiting and luring commands through their dialogs, cancels included. For
 * recruiting and luring the answers are queued as city, officer sought, executor, then gold where
 * it is asked for, and the form. Cancelling a list leads one step back, and from the city list out
 * of the command, while cancelling the form ends it at once. A finished run is checked by the
 * officer's force, the points, the experience and the messages in texts.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "host/gbk_text.h"
#include "strategy/commands/talent.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 HOME = 5, OTHER = 9;

class TalentDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        us = world->AddForce(HOME, {.name = "赤王"});
        them = world->AddForce(OTHER, {.name = "蓝王"});
        g_currentForce = us;
        searcher = world->AddOfficer(us, HOME, {.name = "甲", .politics = 90});
        SetOfficerManagerDuties(searcher, MANAGER_PERSONNEL);
        SetForceGold(us, 5000);
        SetForceCommandPoints(us, 5);
    }
    // A cancelled command must cost neither the officer's turn nor a command point nor gold; the
    // numbers are those given in SetUp.
    void ExpectNothingDone()
    {
        EXPECT_FALSE(HasOfficerActed(searcher));
        EXPECT_EQ(GetForceCommandPoints(us), 5u);
        EXPECT_EQ(GetForceGold(us), 5000u);
    }
    u32 us = 0, them = 0, searcher = 0;
};

TEST_F(TalentDialogTest, SearchBacksUpFromTheOfficerToTheCityAndCancelsAnywhere)
{
    CancelCityList();
    EXPECT_EQ(Run(RunSearchCommand), 0u);
    PickCity(HOME);
    CancelOfficerList();  // back to the city
    CancelCityList();
    EXPECT_EQ(Run(RunSearchCommand), 0u);
    PickCity(HOME);
    PickOfficer(searcher);
    CancelForm();
    EXPECT_EQ(Run(RunSearchCommand), 0u);
    ExpectNothingDone();

    PickCity(HOME);
    PickOfficer(searcher);
    ConfirmForm();
    EXPECT_EQ(Run(RunSearchCommand), 1u);
    EXPECT_EQ(GetOfficerExperience(searcher), 50u);  // nobody hides in the city
    EXPECT_EQ(texts->Messages(), std::vector<u32>{25008});
    EXPECT_EQ(texts->calls[0].officer, searcher);
}

TEST_F(TalentDialogTest, AFreeOfficerIsRecruitedWithoutGold)
{
    const u32 free = world->AddFreeOfficer(HOME, {.name = "乙"});
    SetOfficerPlantedAgent(free);  // such a one always joins
    PickCity(HOME);
    CancelOfficerList();  // back to the city
    PickCity(HOME);
    PickOfficer(free);
    CancelOfficerList();  // back to the officer sought
    CancelOfficerList();
    CancelCityList();
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 0u);
    ExpectNothingDone();

    PickCity(HOME);
    PickOfficer(free);
    // No amount is queued after the executor, because a free officer is won without the gold step
    // that luring has.
    PickOfficer(searcher);
    ConfirmForm();
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 1u);
    EXPECT_EQ(GetOfficerForce(free), us);
    EXPECT_EQ(GetOfficerExperience(searcher), 400u);
    EXPECT_EQ(GetForceCommandPoints(us), 4u);
}

TEST_F(TalentDialogTest, LuringAsksForGoldAndCancelsStepByStep)
{
    const u32 target = world->AddOfficer(them, OTHER, {.name = "丙", .loyalty = 100});
    PickCity(OTHER);
    PickOfficer(target);
    PickOfficer(searcher);
    EnterNumber(300);
    CancelForm();
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 0u);
    PickCity(OTHER);
    PickOfficer(target);
    PickOfficer(searcher);
    CancelNumber();  // back to the executor, the officer sought, the city
    CancelOfficerList();
    CancelOfficerList();
    CancelCityList();
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 0u);
    ExpectNothingDone();

    // Loyalty 100 never goes over: the gold stays, the point is spent, the exchange is heard.
    PickCity(OTHER);
    PickOfficer(target);
    PickOfficer(searcher);
    EnterNumber(300);
    ConfirmForm();
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 1u);
    EXPECT_EQ(GetOfficerForce(target), them);
    EXPECT_EQ(GetForceCommandPoints(us), 4u);
    // The size is asserted first, since an empty list has no first or last element. The closing
    // line varies from run to run of the rule, so three are accepted.
    ASSERT_GE(texts->Messages().size(), 2u);
    EXPECT_EQ(texts->Messages()[0], 27000u);
    const u32 last = texts->Messages().back();
    EXPECT_TRUE(last == 27011u || last == 27018u || last == 27006u) << last;
}

TEST_F(TalentDialogTest, OurAgentIsCalledBackWithoutTheGoldStep)
{
    // Loyalty 100 would rule out luring him, but an agent whose secret force is ours comes home
    // regardless. The script holds no amount, and the gold stays at 5000.
    const u32 agent = world->AddOfficer(them, OTHER, {.name = "丁", .loyalty = 100});
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, us);
    PickCity(OTHER);
    PickOfficer(agent);
    PickOfficer(searcher);
    ConfirmForm();
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 1u);
    EXPECT_EQ(GetOfficerForce(agent), us);
    EXPECT_EQ(GetForceGold(us), 5000u);
    const std::vector<u32> said = {27000, 0, 27006};
    EXPECT_EQ(texts->Messages(), said);
}

TEST_F(TalentDialogTest, AnAgentGoverningAPersonsCityLeavesItToTheGovernorThatPersonPicks)
{
    constexpr u32 THEIR_SECOND = 8;
    world->GiveCity(them, THEIR_SECOND);
    // Because a person plays this force, the vacancy the agent leaves is put to that person, and
    // pickAnswers has to hold the reply before Run.
    SetForcePlayerControlled(them);
    const u32 agent = world->AddOfficer(them, THEIR_SECOND, {.name = "丁", .loyalty = 100});
    world->AddOfficer(them, THEIR_SECOND, {.name = "戊"});
    // The later of two candidates is chosen, so a successor simply taken from the front would not
    // pass.
    const u32 chosen = world->AddOfficer(them, THEIR_SECOND, {.name = "己"});
    AppointCityGovernor(THEIR_SECOND, agent);
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, us);
    PickCity(THEIR_SECOND);
    PickOfficer(agent);
    PickOfficer(searcher);
    ConfirmForm();
    texts->pickAnswers = {chosen};
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 1u);
    EXPECT_EQ(GetOfficerForce(agent), us);
    ASSERT_EQ(texts->picks.size(), 1u);
    EXPECT_EQ(texts->picks[0].message, 19026u);
    // The city name is converted from GBK because the text it is looked up in is UTF-8.
    EXPECT_NE(texts->picks[0].text.find(GbkToUtf8(GetCityName(THEIR_SECOND))), std::string::npos) << "titled with it";
    EXPECT_EQ(GetCityGovernor(THEIR_SECOND), chosen);
    EXPECT_TRUE(IsOfficerGovernor(chosen));
}

TEST_F(TalentDialogTest, RefusedWithoutPersonnelOfficersOrTargets)
{
    // At first an officer is ready but nobody can be approached, which gives 16004. Once searcher
    // and ruler have acted, both commands answer 18000. Luring does so although targets are still
    // lacking, so the officers are checked before the targets.
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 0u);  // the other force has only its ruler
    SetOfficerActed(searcher);
    SetOfficerActed(GetForceRuler(us));  // a ruler holds the personnel duty too
    EXPECT_EQ(Run(RunSearchCommand), 0u);
    EXPECT_EQ(Run(RunRecruitOrLureCommand), 0u);
    EXPECT_EQ(texts->Messages(), (std::vector<u32>{16004, 18000, 18000}));
}

}  // namespace
