// The envoys', plotters' and missions' commands driven end to end with scripted answers.

#include <filesystem>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "platform/files.h"
#include "strategy/commands.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/commands/diplomacy_dialogs.h"
#include "strategy/commands/missions.h"
#include "strategy/commands/plots.h"
#include "support/dialog_watch.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

constexpr u32 OUR_CITY = 7, OUR_SECOND = 6, THEIR_CITY = 9;

u32 AllianceCommand() { return RunDiplomacyCommand(DIPLOMACY_ALLIANCE); }
u32 SurrenderCommand() { return RunDiplomacyCommand(DIPLOMACY_SURRENDER); }
u32 SabotageCommand() { return RunPlotCommand(PLOT_SABOTAGE); }
u32 SwayCommand() { return RunPlotCommand(PLOT_SWAY); }
u32 MarketCommand() { return RunMissionCommand(MISSION_MARKET); }
u32 InspectionCommand() { return RunMissionCommand(MISSION_INSPECTION); }
u32 JourneyCommand() { return RunMissionCommand(MISSION_JOURNEY); }
u32 AgentCommand() { return RunMissionCommand(MISSION_AGENT); }

class EnvoyCommands : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        // The free set's scenes, so that the audience plays through its markers.
        for (const char* name : {"CANMA.HN", "CANMB.HN", "CANMD.HN"}) {
            std::filesystem::copy_file(FreeDataSetDirectory() + "/" + name, dirs.DataPath(name));
        }
        us = world->AddForce(7);
        them = world->AddForce(9);
        world->GiveCity(us, 6);
        world->AddOfficer(us, 6);  // its governor
        SetForcePlayerControlled(us);
        g_currentForce = us;
        g_currentRuler = GetForceRuler(us);
        SetForceCommandPoints(us, 5);
        RebuildCityRoutes();
        SetDateSeed(99);
    }

    u32 Officer(u32 force, u32 city, u32 duty, u32 ability = 50)
    {
        OfficerSpec spec;
        spec.war = spec.intelligence = spec.politics = spec.charisma = ability;
        spec.loyalty = 100;
        const u32 o = world->AddOfficer(force, city, spec);
        SetOfficerManagerDuties(o, duty);
        return o;
    }

    // The person's force (in 邺 and 平原) and the computer's (in 濮阳, next to both).
    u32 us = NO_FORCE, them = NO_FORCE;
};

TEST_F(EnvoyCommands, AnAllianceBoughtWithGoldIsAcceptedAndReported)
{
    const u32 envoy = Officer(us, OUR_CITY, MANAGER_DIPLOMACY, 90);
    SetOfficerStamina(GetForceRuler(us), 0);  // the ruler stays home
    SetForceGold(us, 5000);
    SetForceFood(us, 0);
    SetForceHostility(them, us, 0);
    const u32 advisor = Officer(us, OUR_CITY, 0, 90);
    SetForceAdvisor(us, advisor);
    PickRuler(them);
    EnterNumber(12);
    PickOfficer(envoy);
    texts->answers = {true};  // offer something: gold, the only kind, 1986 of it is all D asks
    EnterNumber(2000);
    ConfirmForm();
    EXPECT_EQ(Run(AllianceCommand), 1u);
    EXPECT_EQ(GetAllianceMonths(us, them), 12u);
    EXPECT_EQ(GetForceGold(us), 3000u);
    EXPECT_TRUE(texts->Showed(33073)) << "the audience: a person's force is one side";
    EXPECT_TRUE(texts->Showed(33002));
    EXPECT_TRUE(texts->Showed(17043)) << "the envoy's report";
    EXPECT_EQ(GetForceCommandPoints(us), 4u);
    EXPECT_EQ(GetOfficerExperience(envoy), 12u * 8 + 400);
}

TEST_F(EnvoyCommands, CancelledAtTheFirstChooserCostsNothing)
{
    Officer(us, OUR_CITY, MANAGER_DIPLOMACY);
    CancelList();
    EXPECT_EQ(Run(SurrenderCommand), 0u);
    EXPECT_EQ(GetForceCommandPoints(us), 5u);
}

TEST_F(EnvoyCommands, APersonAnsweringAnAlliedEnvoyMayNotBeheadHimNorAgreeToWhatIsBlocked)
{
    // The computer's envoy before the person: beheading an ally's envoy is refused, then an
    // agreement the person's force cannot keep is refused, and he refuses.
    SetForcePlayerControlled(them);
    const u32 envoy = Officer(us, OUR_CITY, MANAGER_DIPLOMACY, 80);
    world->Ally(us, them, 30);
    ResetDiplomacyProposal();
    g_diplomacyProposal.envoy = envoy;
    g_diplomacyProposal.technology = TECH_CHARIOTS;
    SetForceGold(them, 100);
    SetForceAdvisor(them, NO_OFFICER);
    const u32 hostility = GetForceHostility(us, them);
    texts->menuChoices = {2, 0, 1};  // behead, agree, refuse
    bool accepted = true;
    EXPECT_FALSE(harness.Run([&] { accepted = ProposeJointDevelopment(them); }).has_value());
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(texts->Showed(34044));
    EXPECT_TRUE(texts->Showed(34045));
    EXPECT_TRUE(texts->Showed(17067)) << "too little gold to develop";
    EXPECT_TRUE(texts->Showed(33059));
    ASSERT_EQ(texts->menus.size(), 3u);
    EXPECT_EQ(texts->menus[0].size(), 3u) << "no advisor: no advice";
    EXPECT_FALSE(IsOfficerDead(envoy));
    EXPECT_EQ(GetForceHostility(us, them), hostility + 5);
}

TEST_F(EnvoyCommands, SabotageFromTheFormToTheNewDefences)
{
    const u32 plotter = Officer(us, OUR_CITY, MANAGER_PLOT, 100);
    SetCityDefence(THEIR_CITY, 500);
    PickCity(THEIR_CITY);
    PickOfficer(plotter);
    ConfirmForm();
    EXPECT_EQ(Run(SabotageCommand), 1u);
    const bool succeeded = GetCityDefence(THEIR_CITY) < 500;
    EXPECT_EQ(texts->Showed(22017), succeeded);
    EXPECT_TRUE(texts->Showed(succeeded ? 22046 : 22050) || texts->Showed(22048));
    EXPECT_EQ(GetOfficerStamina(plotter), 60u);
    EXPECT_EQ(GetForceCommandPoints(us), 4u);
}

TEST_F(EnvoyCommands, SwayingAnOfficerSwornToUsAlreadyGoesBackToTheCity)
{
    const u32 plotter = Officer(us, OUR_CITY, MANAGER_PLOT, 100);
    const u32 sworn = Officer(them, THEIR_CITY, MANAGER_SPECIAL);
    SetOfficerSecretlySworn(sworn);
    SetOfficerSecretForce(sworn, us);
    const u32 other = Officer(them, THEIR_CITY, MANAGER_SPECIAL);
    SetOfficerLoyalty(other, 30);
    PickCity(THEIR_CITY);
    PickOfficer(sworn);
    CancelList();  // back at the city
    EXPECT_EQ(Run(SwayCommand), 0u);
    EXPECT_TRUE(texts->Showed(22014));
    PickCity(THEIR_CITY);
    PickOfficer(other);
    PickOfficer(plotter);
    ConfirmForm();
    EXPECT_EQ(Run(SwayCommand), 1u);
    EXPECT_TRUE(texts->Showed(22034) || texts->Showed(22036) || texts->Showed(22052));
    EXPECT_EQ(GetOfficerExperience(plotter), IsOfficerSwornTo(other, us) ? 400u : 50u);
}

TEST_F(EnvoyCommands, FoodSoldAtTheMarket)
{
    const u32 trader = Officer(us, OUR_CITY, MANAGER_SPECIAL);
    SetFoodSellRate(11);
    SetForceGold(us, 100);
    SetForceFood(us, 5);
    DialogWatch sell({}, {0, 0});
    EXPECT_EQ(Run(MarketCommand), 0u);
    EXPECT_TRUE(texts->Showed(22068)) << "less food than one unit of the rate";

    SetForceFood(us, 1000);
    PickOfficer(trader);
    EnterNumber(222);
    ConfirmForm();
    EXPECT_EQ(Run(MarketCommand), 1u);
    EXPECT_EQ(GetForceGold(us), 120u);
    EXPECT_EQ(GetForceFood(us), 778u);
    EXPECT_TRUE(texts->Showed(22071));
    EXPECT_EQ(GetOfficerExperience(trader), 100u);
}

TEST_F(EnvoyCommands, AnInspectionAtTheHarvestFestival)
{
    const u32 inspector = Officer(us, OUR_CITY, MANAGER_SPECIAL);
    g_worldHeader.month = 7;
    SetCityGoodHarvest(OUR_CITY);
    SetCityLoyalty(OUR_CITY, 50);
    PickCity(OUR_CITY);
    PickOfficer(inspector);
    ConfirmForm();
    texts->menuChoices = {2};  // watch
    EXPECT_EQ(Run(InspectionCommand), 1u);
    ASSERT_FALSE(texts->menus.empty());
    EXPECT_EQ(texts->menus.back().size(), 3u);
    EXPECT_GE(GetCityLoyalty(OUR_CITY), 52u);
    EXPECT_TRUE(texts->Showed(15011));
    EXPECT_TRUE(texts->Showed(22077));
    EXPECT_TRUE(HasCitySearched(OUR_CITY));
    EXPECT_EQ(GetOfficerExperience(inspector), 300u);
    EXPECT_EQ(Run(InspectionCommand), 0u);
    EXPECT_TRUE(texts->Showed(36000)) << "inspected this month";
}

TEST_F(EnvoyCommands, AJourneyAndAnAgent)
{
    const u32 traveller = Officer(us, OUR_CITY, MANAGER_SPECIAL);
    PickOfficer(traveller);
    ConfirmForm();
    EXPECT_EQ(Run(JourneyCommand), 1u);
    EXPECT_TRUE(IsOfficerTravelling(traveller));
    EXPECT_TRUE(texts->Showed(22066));

    const u32 agent = Officer(us, OUR_SECOND, MANAGER_SPECIAL, 10);
    PickCity(THEIR_CITY);
    PickOfficer(agent);
    ConfirmForm();
    EXPECT_EQ(Run(AgentCommand), 1u);
    EXPECT_TRUE(IsOfficerAgentOf(agent, us));
    EXPECT_EQ(GetOfficerCity(agent), THEIR_CITY);
    EXPECT_TRUE(texts->Showed(22061));
    EXPECT_TRUE(WorldInvariantsHold());
}

}  // namespace
