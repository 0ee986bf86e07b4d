/*
 * Plays the personnel commands through their dialogs and checks what they leave in the world. A
 * test first queues the answers in the order in which the command will ask, then Run plays the
 * command against that script and returns 1 if it was carried out or 0 if it was cancelled. Checks
 * queued with WhileFormOpen and its like run at their place in the script. Spoken messages gather
 * in texts, and menu answers come from boxes where a test sets them.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "host/glyphs.h"
#include "host/headless/headless.h"
#include "strategy/command_form.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/speech_box.h"
#include "support/golden.h"
#include "strategy/commands.h"
#include "strategy/commands/officer_affairs.h"
#include "strategy/commands/personnel_commands.h"
#include "strategy/officer_list.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 CITY = 5;

class PersonnelDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        force = world->AddForce(CITY, {.name = "赤王", .charisma = 100});
        ruler = GetForceRuler(force);
        g_currentForce = force;
        officer = world->AddOfficer(force, CITY, {.name = "甲", .loyalty = 40});
        SetForceGold(force, 5000);
        SetForceFood(force, 50000);
        SetForceCommandPoints(force, 5);
    }
    u32 force = 0, ruler = 0, officer = 0;
};

// The message list at the end covers the four runs together, so it also shows that the cancelled
// ones said nothing.
TEST_F(PersonnelDialogTest, ARewardCancelledAtEachStepThenGiven)
{
    CancelOfficerList();
    EXPECT_EQ(Run(RunRewardCommand), 0u);
    PickOfficer(officer);
    CancelNumber();
    EXPECT_EQ(Run(RunRewardCommand), 0u);
    PickOfficer(officer);
    EnterNumber(400);
    CancelForm();
    EXPECT_EQ(Run(RunRewardCommand), 0u);
    EXPECT_EQ(GetForceGold(force), 5000u);
    EXPECT_EQ(GetOfficerLoyalty(officer), 40u);

    PickOfficer(officer);
    EnterNumber(400);
    ConfirmForm();
    EXPECT_EQ(Run(RunRewardCommand), 1u);
    EXPECT_GT(GetOfficerLoyalty(officer), 40u);
    EXPECT_EQ(GetForceGold(force), 4600u);
    EXPECT_EQ(GetForceCommandPoints(force), 4u);
    EXPECT_EQ(texts->Messages(), (std::vector<u32>{18099, 18043}));
}

TEST_F(PersonnelDialogTest, AnItemIsGivenFromTheRulersAndTakenBack)
{
    world->GiveItem(ruler, 3);
    // There are no answers to questions, then three menu answers in order: NO_EVENT_ID cancels the
    // first gift, 0 picks the first entry for the second gift, and 0 again for the taking back.
    boxes = std::make_unique<DialogWatch>(std::vector<int>{}, std::vector<u32>{NO_EVENT_ID, 0, 0});
    PickOfficer(officer);  // the item menu is cancelled: the command with it
    EXPECT_EQ(Run(RunGiveItemCommand), 0u);
    PickOfficer(officer);
    ConfirmForm();
    EXPECT_EQ(Run(RunGiveItemCommand), 1u);
    EXPECT_EQ(GetItemOwner(3), officer);
    // The gift adds 15 loyalty, 40 to 55; taking the item back costs 30, 100 to 70.
    EXPECT_EQ(GetOfficerLoyalty(officer), 55u);

    SetOfficerLoyalty(officer, 100);  // he will not leave over it
    PickOfficer(officer);
    ConfirmForm();
    EXPECT_EQ(Run(RunTakeBackItemCommand), 1u);
    EXPECT_EQ(GetItemOwner(3), ruler);
    EXPECT_EQ(GetOfficerLoyalty(officer), 70u);
    EXPECT_EQ(GetForceCommandPoints(force), 3u);
    EXPECT_EQ(texts->Messages(), (std::vector<u32>{18050, 18058, 18059}));
}

// Advisor, governor and release run one after another in the same world, so the 5 points checked
// at the end show that none of the three was charged.
TEST_F(PersonnelDialogTest, AppointmentsCostNoCommand)
{
    const u32 second = world->AddOfficer(force, CITY, {.name = "乙"});
    PickOfficer(second);
    EXPECT_EQ(Run(RunAdvisorCommand), 1u);
    EXPECT_EQ(GetForceAdvisor(force), second);

    world->GiveCity(force, 6);
    const u32 head = world->AddOfficer(force, 6, {.name = "丙"});
    const u32 other = world->AddOfficer(force, 6, {.name = "丁"});
    PickCity(6);
    CancelOfficerList();  // back to the cities
    CancelCityList();
    EXPECT_EQ(Run(RunGovernorCommand), 0u);
    // The officer added to city 6 first is governor already, and backing out leaves him so.
    EXPECT_EQ(GetCityGovernor(6), head);
    PickCity(6);
    PickOfficer(other);
    EXPECT_EQ(Run(RunGovernorCommand), 1u);
    EXPECT_EQ(GetCityGovernor(6), other);

    PickOfficer(officer);
    CancelForm();
    EXPECT_EQ(Run(RunReleaseCommand), 0u);
    PickOfficer(officer);
    ConfirmForm();
    EXPECT_EQ(Run(RunReleaseCommand), 1u);
    EXPECT_TRUE(IsOfficerFree(officer));
    EXPECT_EQ(GetForceCommandPoints(force), 5u);
    EXPECT_EQ(texts->Messages().back(), 18080u);
}

// Giving out a title that someone holds opens the title list again for the former holder, within
// the same command. The first title answer is therefore the taker's, and the pick or cancel after
// it belongs to the one who lost his title.
TEST_F(PersonnelDialogTest, ATakenTitlePassesOnAndItsFormerHolderPicksAnother)
{
    SetOfficerFame(officer, 9000);
    const u32 holder = world->AddOfficer(force, CITY, {.name = "乙", .fame = 9000});
    SetOfficerTitle(holder, 1);
    // The officer table stays open beneath the title list; its mark column shows beside it.
    uint64_t plain = 0;
    // The check is queued here but runs inside Run, so plain has to stay in scope until then. It
    // is filled before the later checks compare with it.
    WhileOfficerListOpen([&] { plain = OfficerRowLook(holder); });
    PickOfficer(officer);
    PickTitle(1);
    WhileTitleListOpen([&] { EXPECT_NE(OfficerRowLook(holder), plain) << "the one who lost his title is marked"; });
    PickTitle(2);  // the former holder's new title
    WhileOfficerListOpen([&] { EXPECT_EQ(OfficerRowLook(holder), plain) << "and unmarked once he has another"; });
    CancelOfficerList();
    EXPECT_EQ(Run(RunTitleCommand), 1u);
    EXPECT_EQ(GetOfficerTitle(officer), 1u);
    EXPECT_EQ(GetOfficerTitle(holder), 2u);

    // Cancelled for the one who lost his title: he stays without one, the taker keeps it.
    PickOfficer(holder);
    PickTitle(1);
    CancelTitleList();
    CancelOfficerList();
    // The command counts as carried out although its last lists were cancelled, because a title
    // has changed hands.
    EXPECT_EQ(Run(RunTitleCommand), 1u);
    EXPECT_EQ(GetOfficerTitle(holder), 1u);
    EXPECT_EQ(GetOfficerTitle(officer), NO_TITLE);
}

// Since an officer may still miss the rest, stamina is not checked. The marks as acted and the
// costs, 2 x 100 gold and 2 x 500 food, come out the same either way.
TEST_F(PersonnelDialogTest, RecuperationRestsTheMarkedOfficers)
{
    const u32 second = world->AddOfficer(force, CITY, {.name = "乙"});
    for (u32 o : {officer, second}) {
        SetOfficerStamina(o, 20);
        SetTraits(o, 5, 5, 3, 7);  // bravery 7: 1 % each to miss the rest
    }
    PickCity(CITY);
    CancelOfficerList();
    EXPECT_EQ(Run(RunRecuperationCommand), 0u);
    PickCity(CITY);
    MarkOfficers({officer, second});
    ConfirmForm();
    EXPECT_EQ(Run(RunRecuperationCommand), 1u);
    EXPECT_TRUE(HasOfficerActed(officer));
    EXPECT_TRUE(HasOfficerActed(second));
    EXPECT_EQ(GetForceGold(force), 5000u - 200);
    EXPECT_EQ(GetForceFood(force), 50000u - 1000);
    EXPECT_EQ(GetForceCommandPoints(force), 4u);
}

TEST_F(PersonnelDialogTest, OfficersSetAsideFromTheRestSpeakInTurnDuringTheScene)
{
    // Ten resting officers of bravery 0: each misses the rest with 8 %, three at most.
    std::vector<u32> resting = {officer};
    while (resting.size() < 10) {
        resting.push_back(world->AddOfficer(force, CITY));
    }
    // A run spends gold, food, a command point and the officers' turn, so the search and the
    // played command both have to start from this state again.
    const auto reset = [&] {
        for (u32 o : resting) {
            SetOfficerStamina(o, 20);
            ClearOfficerActed(o);
            SetTraits(o, 5, 5, 3, 0);
        }
        SetForceGold(force, 5000);
        SetForceFood(force, 50000);
        SetForceCommandPoints(force, 5);
    };
    // Seeds that set one, two and three aside, found on the rule alone.
    i32 seeds[RECUPERATION_MAX_SET_ASIDE + 1] = {};
    // Zero in seeds means not found yet, which is why the search starts at 1. The first seed for a
    // count is kept, and the loop ends early once one, two and three have theirs.
    for (i32 seed = 1; seed < 5000 && !(seeds[1] && seeds[2] && seeds[3]); ++seed) {
        reset();
        SeedRandom(seed);
        std::vector<u32> ids = resting;
        ids.push_back(NO_OFFICER);
        const u32 missed = DoRecuperation(force, ids.data(), 10);
        if (missed > 0 && seeds[missed] == 0) {
            seeds[missed] = seed;
        }
    }
    const std::vector<u32> lines[] = {{}, {18103}, {18105, 18106}, {18110, 18111, 18112}};
    size_t frames = 0;
    for (u32 k = 1; k <= RECUPERATION_MAX_SET_ASIDE; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(seeds[k], 0);
        reset();
        texts->calls.clear();
        PickCity(CITY);
        MarkOfficers(resting);
        ConfirmForm();
        // Seeded last, just before the command. The dialog repeats the result of the search as
        // long as the officers are marked in the same order and no random number is drawn before
        // the rule draws its own.
        SeedRandom(seeds[k]);
        headless::ClearPresents();
        EXPECT_EQ(Run(RunRecuperationCommand), 1u);
        // The scene plays on to one more stop for each one set aside.
        EXPECT_GT(headless::Presents().size(), frames);
        frames = headless::Presents().size();
        EXPECT_EQ(texts->Messages(), lines[k]);
        std::vector<u32> speakers;
        for (const PresentedCall& t : texts->calls) {
            EXPECT_EQ(GetOfficerStamina(t.officer), 20u) << "only those who missed the rest speak";
            speakers.push_back(t.officer);
        }
        std::sort(speakers.begin(), speakers.end());
        EXPECT_EQ(std::unique(speakers.begin(), speakers.end()), speakers.end()) << "each once";
    }
}

TEST_F(PersonnelDialogTest, RecuperationConfirmationCaptionsTheCostsThroughARepaint)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    const u32 second = world->AddOfficer(force, CITY, {.name = "乙"});
    PickCity(CITY);
    MarkOfficers({officer, second});
    WhileFormOpen([] {
        // Runs while the confirmation stands open, before the queued CancelForm closes it. The
        // captions are checked first as data and then, after a redraw of the box, as pixels of the
        // box's own area against the stored picture.
        EXPECT_EQ(GetCommandForm(FORM_RECUPERATION)->captions, GoldAndFoodCaptions());
        g_infoBox.Draw();  // the captions come back with the box
        const Rect shown = g_infoBox.GetScreenRect();
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), shown.pos.x, shown.pos.y, shown.size.x, shown.size.y),
            "recuperation_confirmation_2x", "recuperation_2x"));
    });
    CancelForm();
    EXPECT_EQ(Run(RunRecuperationCommand), 0u);
    EXPECT_EQ(GetForceGold(force), 5000u);
}

TEST_F(PersonnelDialogTest, TheItemsAndAppointmentsMenusLeadToTheirCommands)
{
    // The first menu is cancelled; in the second, 0 leads to the advisor's officer list. The lines
    // compared below would also show a menu that opened unasked.
    boxes = std::make_unique<DialogWatch>(std::vector<int>{}, std::vector<u32>{NO_EVENT_ID, 0});
    EXPECT_EQ(Run([] { return RunPersonnelCommand(1); }), 0u);  // the menu cancelled
    CancelOfficerList();
    EXPECT_EQ(Run([] { return RunPersonnelCommand(2); }), 0u);  // the advisor's list cancelled
    EXPECT_EQ(boxes->Utf8Lines(), (std::vector<std::string>{"menu 授予", "menu 参 谋"}));
    EXPECT_EQ(GetForceAdvisor(force), NO_OFFICER);
}

}  // namespace
