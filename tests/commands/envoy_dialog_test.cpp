// The envoys', plotters' and missions' commands driven end to end with scripted answers; the
// envoy's audience played as a scene, each answer from its own part of the script; the forms'
// own menus beside the form.

#include <memory>
#include <vector>
#include "flow/startup.h"
#include "host/headless/headless.h"
#include "host/headless/headless_internal.h"
#include "platform/memory.h"
#include "platform/support.h"
#include "platform/text_layout.h"
#include "toolkit/popup_menu.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/files.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/commands/diplomacy_dialogs.h"
#include "strategy/commands/missions.h"
#include "strategy/commands/plots.h"
#include "support/dialog_watch.h"
#include "support/main_map_start.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// These must agree with SetUp, which founds the two forces in 7 and 9 and gives ours 6 as well.
constexpr u32 OUR_CITY = 7, OUR_SECOND = 6, THEIR_CITY = 9;

// Run is handed a plain function without arguments, so each kind of command needs a wrapper that
// fixes its kind.
u32 AllianceCommand() { return RunDiplomacyCommand(DIPLOMACY_ALLIANCE); }
u32 SurrenderCommand() { return RunDiplomacyCommand(DIPLOMACY_SURRENDER); }
u32 SabotageCommand() { return RunPlotCommand(PLOT_SABOTAGE); }
u32 SwayCommand() { return RunPlotCommand(PLOT_SWAY); }
u32 MarketCommand() { return RunMissionCommand(MISSION_MARKET); }
u32 InspectionCommand() { return RunMissionCommand(MISSION_INSPECTION); }
u32 JourneyCommand() { return RunMissionCommand(MISSION_JOURNEY); }
u32 AgentCommand() { return RunMissionCommand(MISSION_AGENT); }

// Notes where each pop-up menu opened and how many entries it had, looking on every
// millisecond of the virtual clock as the watch that answers them does.
class MenuCorners {
public:
    MenuCorners() { Look(state_); }
    // The pending timer cannot be withdrawn here, so it is told to stop: at its next tick it
    // returns without setting another.
    ~MenuCorners() { state_->stopped = true; }
    const std::vector<Point>& Corners() const { return state_->corners; }
    const std::vector<u32>& Counts() const { return state_->counts; }  // each menu's entries

private:
    // Held by the watcher and by the pending timer together, so a tick that comes after the
    // watcher is destroyed still finds valid memory.
    struct State {
        bool stopped = false;
        // Starts at the present count, so menus opened before this watcher was made are not noted.
        u32 seen = g_popupMenuOpenings;
        std::vector<Point> corners;
        std::vector<u32> counts;
    };
    static void Look(std::shared_ptr<State> state)
    {
        // Each timer fires once and the callback sets the next one by calling Look again, a
        // millisecond later.
        headless::AddTimer(headless::Now() + 1, [state] {
            if (state->stopped) {
                return;
            }
            const Window* front = g_windowManager.front;
            const auto* menu = dynamic_cast<const PopupMenuWindow*>(front);
            // Both conditions are needed. The counter tells a new menu from one that is still
            // open, and the cast makes sure that the menu is in front; if it is not there yet,
            // seen stays as it is and the next tick looks again.
            if (state->seen != g_popupMenuOpenings && menu != nullptr) {
                state->seen = g_popupMenuOpenings;
                // The corner and the count are stored in the same tick, so equal indexes in the
                // two vectors belong to the same menu.
                state->corners.push_back(front->GetScreenOrigin());
                state->counts.push_back(menu->count);
            }
            Look(state);
        });
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

bool AtFormMenuPlace(Point p) { return p.x == g_gameAreaRect.pos.x + 336 && p.y == g_gameAreaRect.pos.y + 200; }

// A small world for whole commands: the person's force with two cities beside a computer's force.
// It starts with 5 command points, so the tests read 4 as a command paid for and 5 as one that
// cost nothing.
class EnvoyCommands : public CommandDialogTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the lines below already use its world.
        CommandDialogTest::SetUp();
        us = world->AddForce(7);
        them = world->AddForce(9);
        world->GiveCity(us, 6);
        world->AddOfficer(us, 6);  // its governor
        PlayAsForce(us);
        SetForceCommandPoints(us, 5);
        RebuildCityRoutes();
        SetDateSeed(99);
    }

    // Gives one value to all four abilities. Loyalty starts at 100, so a test that needs a
    // wavering officer must lower it afterwards.
    u32 Officer(u32 force, u32 city, u32 duty, u32 ability = 50)
    {
        OfficerSpec spec;
        spec.war = spec.intelligence = spec.politics = spec.charisma = ability;
        spec.loyalty = 100;
        const u32 o = world->AddOfficer(force, city, spec);
        SetOfficerManagerDuties(o, duty);
        return o;
    }

    // The pop-up menus answered by these rows, in order, and every question with yes.
    void AnswerMenus(std::vector<u32> rows)
    {
        // The old watch must be gone before the new one is built; a bare assignment would
        // construct the new one while the old one was still at work.
        boxes.reset();
        boxes = std::make_unique<DialogWatch>(std::vector<int>(100, 1), std::move(rows));
    }

    // The person's force (in 邺 and 平原) and the computer's (in 濮阳, next to both).
    u32 us = NO_FORCE, them = NO_FORCE;
};

TEST_F(EnvoyCommands, AnAllianceBoughtWithGoldIsAcceptedAndReported)
{
    const u32 envoy = Officer(us, OUR_CITY, MANAGER_DIPLOMACY, 90);
    SetOfficerStamina(GetForceRuler(us), 0);  // the ruler stays home
    SetForceGold(us, 5000);
    // Without food, gold is the one thing left to offer, so no menu of kinds has to be answered.
    SetForceFood(us, 0);
    SetForceHostility(them, us, 0);
    const u32 advisor = Officer(us, OUR_CITY, 0, 90);
    SetForceAdvisor(us, advisor);
    // The clicks follow the order of the dialogs: the partner, the months, the envoy, the gold and
    // at last the form. The yes to offering something is not a click and waits in the presenter's
    // own queue.
    PickRuler(them);
    EnterNumber(12);
    PickOfficer(envoy);
    texts->answers = {true};  // offer something: gold, the only kind, 1986 of it is all D asks
    EnterNumber(2000);
    ConfirmForm();
    EXPECT_EQ(Run(AllianceCommand), 1u);
    EXPECT_EQ(GetAllianceMonths(us, them), 12u);
    // 5000 less the 2000 offered: the whole offer is paid, not just the 1986 that would have been
    // enough.
    EXPECT_EQ(GetForceGold(us), 3000u);
    EXPECT_TRUE(texts->Showed(33073)) << "the audience: a person's force is one side";
    EXPECT_TRUE(texts->Showed(33002));
    EXPECT_TRUE(texts->Showed(17043)) << "the envoy's report";
    EXPECT_EQ(GetForceCommandPoints(us), 4u);
    // 12 months at 8 each and 400 on top: 96 + 400 = 496.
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
    // Filled in by hand because the proposal is called directly, without the command's choosers
    // and form.
    g_diplomacyProposal.technology = TECH_CHARIOTS;
    SetForceGold(them, 100);
    SetForceAdvisor(them, NO_OFFICER);
    const u32 hostility = GetForceHostility(us, them);
    AnswerMenus({2, 0, 1});  // behead, agree, refuse
    const MenuCorners menus;
    bool accepted = true;
    EXPECT_FALSE(harness.Run([&] { accepted = ProposeJointDevelopment(them); }).has_value());
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(texts->Showed(34044));
    EXPECT_TRUE(texts->Showed(34045));
    EXPECT_TRUE(texts->Showed(17067)) << "too little gold to develop";
    EXPECT_TRUE(texts->Showed(33059));
    // Three menus for three answers: each choice that is turned down brings the menu back. Each
    // has the three entries behave as answered by rows 0 to 2, with none added for advice.
    ASSERT_EQ(menus.Counts(), (std::vector<u32>{3, 3, 3})) << "no advisor: no advice";
    for (Point corner : menus.Corners()) {
        EXPECT_TRUE(AtFormMenuPlace(corner)) << "beside the scene, like the commands' menus";
    }
    EXPECT_FALSE(IsOfficerDead(envoy));
    // Exactly 5 for the refusal, so the two choices that were turned down before it left no mark
    // on the hostility.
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
    // The plot may succeed or fail, so the outcome is read from the defences, and the texts are
    // then checked against it. Stamina and command points must come out the same in both cases.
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
    // The flag and the force are set separately; together they make him an officer of theirs who
    // is secretly ours.
    SetOfficerSecretlySworn(sworn);
    SetOfficerSecretForce(sworn, us);
    const u32 other = Officer(them, THEIR_CITY, MANAGER_SPECIAL);
    SetOfficerLoyalty(other, 30);
    PickCity(THEIR_CITY);
    PickOfficer(sworn);
    CancelList();  // back at the city
    EXPECT_EQ(Run(SwayCommand), 0u);
    EXPECT_TRUE(texts->Showed(22014));
    // The first Run used up its script, so the second needs a complete one of its own, from the
    // city to the form.
    PickCity(THEIR_CITY);
    PickOfficer(other);
    PickOfficer(plotter);
    ConfirmForm();
    EXPECT_EQ(Run(SwayCommand), 1u);
    EXPECT_TRUE(texts->Showed(22034) || texts->Showed(22036) || texts->Showed(22052));
    // The total after both runs: 400 if he was won over and 50 if not, so the first, cancelled run
    // gave no experience.
    EXPECT_EQ(GetOfficerExperience(plotter), IsOfficerSwornTo(other, us) ? 400u : 50u);
}

TEST_F(EnvoyCommands, FoodSoldAtTheMarket)
{
    const u32 trader = Officer(us, OUR_CITY, MANAGER_SPECIAL);
    SetFoodSellRate(11);
    SetForceGold(us, 100);
    SetForceFood(us, 5);
    // Set once for both runs below, so the two rows have to last for the pair of them.
    AnswerMenus({0, 0});
    EXPECT_EQ(Run(MarketCommand), 0u);
    EXPECT_TRUE(texts->Showed(22068)) << "less food than one unit of the rate";

    SetForceFood(us, 1000);
    PickOfficer(trader);
    EnterNumber(222);
    // Must be queued before ConfirmForm, which closes the form whose captions are checked here.
    WhileFormOpen([] { EXPECT_EQ(GetCommandForm(FORM_MARKET_TRADE)->captions, GoldAndFoodCaptions()); });
    ConfirmForm();
    EXPECT_EQ(Run(MarketCommand), 1u);
    // At 11 food for one gold, 222 food brings 222 / 11 = 20 and the remainder of 2 earns nothing:
    // 100 + 20 = 120. All 222 leave the store, 1000 - 222 = 778.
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
    // The festival's menu comes through the presenter and not as a pop-up, so it is answered here
    // and not by AnswerMenus. Row 2 is the last of its three entries.
    texts->menuChoices = {2};  // watch
    EXPECT_EQ(Run(InspectionCommand), 1u);
    ASSERT_FALSE(texts->menus.empty());
    EXPECT_EQ(texts->menus.back().size(), 3u);
    EXPECT_GE(GetCityLoyalty(OUR_CITY), 52u);
    EXPECT_TRUE(texts->Showed(15011));
    EXPECT_TRUE(texts->Showed(22077));
    EXPECT_TRUE(HasCitySearched(OUR_CITY));
    EXPECT_EQ(GetOfficerExperience(inspector), 300u);
    // No answers are queued for this run: the command must refuse before it opens a chooser.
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

    // A second officer, as the first is travelling by now. He starts from our other city, so the
    // checks below also show that he moved.
    const u32 agent = Officer(us, OUR_SECOND, MANAGER_SPECIAL, 10);
    PickCity(THEIR_CITY);
    PickOfficer(agent);
    ConfirmForm();
    EXPECT_EQ(Run(AgentCommand), 1u);
    EXPECT_TRUE(IsOfficerAgentOf(agent, us));
    EXPECT_EQ(GetOfficerCity(agent), THEIR_CITY);
    EXPECT_TRUE(texts->Showed(22061));
    // Both missions take officers out of their cities, so the state of the world as a whole is
    // checked at the end.
    EXPECT_TRUE(WorldInvariantsHold());
}

// The audience played as a scene; a refused surrender demand.
class EnvoyAudience : public EnvoyCommands {
protected:
    // A refused surrender demand; how many frames the audience showed and whether a hot head
    // chased the envoy away.
    struct Played {
        size_t frames;
        bool chased;
    };
    // Calls the proposal directly, without choosers or form. The seed decides the ending, and the
    // presents are cleared just before the run, so the count covers this one audience.
    Played RefusedDemand(i32 seed)
    {
        ResetDiplomacyProposal();
        g_diplomacyProposal.envoy = envoy;
        g_diplomacyProposal.targetForce = them;
        SeedRandom(seed);
        headless::ClearPresents();
        // Starts as true, so that a proposal that never ran to its end fails the check below.
        bool accepted = true;
        EXPECT_FALSE(harness.Run([&] { accepted = ProposeSurrender(); }).has_value());
        EXPECT_FALSE(accepted);
        return {headless::Presents().size(), g_envoyChasedAway};
    }

    void SetUp() override
    {
        EnvoyCommands::SetUp();
        envoy = world->AddOfficer(us, OUR_CITY);
        world->GiveCity(them, 8);  // two cities: the demand is always refused
        OfficerSpec spec;
        spec.war = 90;
        // Strong in war and with hardly any calmness, he may chase the envoy away but does not
        // always do so; hence the tests choose the ending by seed.
        const u32 hotHead = world->AddOfficer(them, THEIR_CITY, spec);
        SetOfficerCalmness(hotHead, 1);
        SetForceAdvisor(them, NO_OFFICER);
    }

    u32 envoy = NO_OFFICER;
};

TEST_F(EnvoyAudience, AHotHeadChasingTheEnvoyAwayPlaysOnlyHisOwnPart)
{
    // One seed of each ending; the chase skips the greeting and the answers silently.
    size_t refusedFrames = 0, chasedFrames = 0;
    // Tries at most 199 seeds and stops once both endings have been seen. An ending that comes up
    // again overwrites its earlier count.
    for (i32 seed = 1; seed < 200 && (refusedFrames == 0 || chasedFrames == 0); ++seed) {
        const Played played = RefusedDemand(seed);
        (played.chased ? chasedFrames : refusedFrames) = played.frames;
    }
    // Checked first, because a chase that never happened would leave 0 and pass the comparison
    // below without proving anything.
    ASSERT_NE(chasedFrames, 0u);
    ASSERT_NE(refusedFrames, 0u);
    EXPECT_TRUE(texts->Showed(32011));
    EXPECT_LT(chasedFrames, refusedFrames);
}

TEST_F(EnvoyAudience, TheProposalStaysOverTheSceneInAPanelAsWideAsItsText)
{
    RefusedDemand(1);
    const i32 x = g_gameAreaRect.pos.x + 112, y = g_gameAreaRect.pos.y + 24;
    // Eight pixels for each GBK byte and 16 more for the panel: 88 + 16 = 104. A Chinese character
    // takes two bytes, so the text has 4 + 3 + 4 = 11.
    const i32 width = 11 * 8 + 16;  // "内容 : 劝降": 11 bytes
    bool shown = false;
    for (const headless::PresentRecord& p : headless::Presents()) {
        // One present with exactly this rectangle is enough; a larger one that merely covers the
        // panel does not count.
        shown = shown || (p.x == x && p.y == y && p.w == width && p.h == 32);
    }
    EXPECT_TRUE(shown);
}

TEST_F(EnvoyAudience, TheScreenUnderTheAudienceIsPutBackAsItWas)
{
    // The two speakers' boxes stand over the scene until the end: closed in the wrong order,
    // they would put back what lay under them before the scene took their memory.
    SetEventPresenter(nullptr);  // the game's own speech boxes
    const std::vector<uint8_t> before = headless::ScreenPixels();
    RefusedDemand(1);
    const std::vector<uint8_t> after = headless::ScreenPixels();
    // Put back before the assertion, which may leave the test early.
    SetEventPresenter(texts.get());
    ASSERT_EQ(after.size(), before.size());
    // Counting the differences keeps a failure readable: it reports one number and not two whole
    // screens.
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ(changed, 0u);
}

u32 GiftCommand() { return RunDiplomacyCommand(DIPLOMACY_GIFT); }
u32 DevelopmentCommand() { return RunDiplomacyCommand(DIPLOMACY_JOINT_DEVELOPMENT); }

using FormMenus = EnvoyAudience;

TEST_F(FormMenus, ACancelledTradeOrGiftKindEndsTheCommandForFree)
{
    SetOfficerManagerDuties(world->AddOfficer(us, OUR_CITY), MANAGER_SPECIAL);
    SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
    SetForceGold(us, 3000);
    SetForceFood(us, 3000);
    struct Case {
        const char* name;
        u32 (*command)();
        bool choosesFirst;  // the ruler and the envoy come before the menu
    };
    // Both cases share one world without a reset. That works because a cancelled command leaves
    // the gold, the food and the command points as they were, which the checks at the end of each
    // round confirm.
    for (const Case& c : {Case{"market", MarketCommand, false}, Case{"gift", GiftCommand, true}}) {
        SCOPED_TRACE(c.name);
        if (c.choosesFirst) {
            PickRuler(them);
            PickOfficer(envoy);
        }
        AnswerMenus({NO_EVENT_ID});
        // Made anew in each round, so it counts from the menus already opened and expects exactly
        // one more.
        const MenuCorners menus;
        EXPECT_EQ(Run(c.command), 0u);
        ASSERT_EQ(menus.Corners().size(), 1u);
        EXPECT_TRUE(AtFormMenuPlace(menus.Corners()[0]));
        EXPECT_EQ(GetForceCommandPoints(us), 5u);
        EXPECT_EQ(GetForceGold(us), 3000u);
        EXPECT_EQ(GetForceFood(us), 3000u);
    }
}

TEST_F(FormMenus, ACancelledTechnologyGoesBackToThePartner)
{
    SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
    world->Ally(us, them, 30);
    SetForceGold(us, 20000);
    SetForceGold(them, 20000);
    PickRuler(them);
    // The script names the partner twice, since cancelling the menu leads back to that chooser and
    // not out of the command.
    PickRuler(them);  // after the cancelled technology
    PickOfficer(envoy);
    ConfirmForm();
    // The first menu is cancelled and the second answered with row 1. Rows count from 0 and the
    // first is TECH_CHARIOTS, so the proposal must hold TECH_CHARIOTS + 1.
    AnswerMenus({NO_EVENT_ID, 1});
    const MenuCorners menus;
    EXPECT_EQ(Run(DevelopmentCommand), 1u);
    ASSERT_EQ(menus.Corners().size(), 2u);
    EXPECT_TRUE(AtFormMenuPlace(menus.Corners()[1]));
    EXPECT_EQ(g_diplomacyProposal.technology, TECH_CHARIOTS + 1) << "the second row";
}

}  // namespace
