// The person's march through its form: the target, the officers, the food and the
// confirmation, and a cancel that leaves the world untouched.

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "host/glyphs.h"
#include "strategy/command_form.h"
#include "strategy/speech_box.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "strategy/commands.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

// The person's force holds 2; the computer's force holds 3 next to it.
class MarchDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because every line below already works on its world.
        CommandDialogTest::SetUp();
        UnlinkAllCities();
        // The links are set in both directions once the map is cleared, so 2 and 3 are each
        // other's only neighbours.
        LinkCity(2, {3});
        LinkCity(3, {2});
        person = world->AddForce(2, {.name = "赤王", .soldiers = 12000});
        enemy = world->AddForce(3, {.name = "青王", .soldiers = 3000});
        // Routes are built after the links are in place; a test that changes the links has to
        // build them again.
        BuildCityRoutes();
        SetForcePlayerControlled(person);
        g_currentForce = person;
        marcher = world->AddOfficer(person, 2, {.name = "甲", .soldiers = 5000});
        for (u32 o : {GetForceRuler(person), marcher, GetForceRuler(enemy)}) {
            SetOfficerStamina(o, 100);
        }
        SetForceFood(person, 8000);
        SetForceCommandPoints(person, 3);
        ResetBattle();
    }
    void TearDown() override
    {
        // The current force is a global and would outlast this fixture, so it is put back along
        // with the battle before the base tears down.
        g_currentForce = NO_FORCE;
        ResetBattle();
        CommandDialogTest::TearDown();
    }
    u32 person = 0, enemy = 0, marcher = 0;
};

TEST_F(MarchDialogTest, MarchThroughTheFormOpensTheWar)
{
    // The answers are given before Run starts the command, in the order the form asks: city,
    // officers, food, confirmation.
    PickCity(3);
    MarkOfficers({marcher});
    EnterNumber(3000);
    ConfirmForm();
    // A march that goes ahead returns 0 just as a cancelled one does, so only the pending battle
    // and the changed world tell them apart.
    EXPECT_EQ(Run(RunMarchCommand), 0u);
    EXPECT_TRUE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    EXPECT_EQ(g_targetCity, 3u);
    EXPECT_EQ(GetUnitSide(marcher), SIDE_ATTACKER);
    EXPECT_EQ(GetSideProvisions(SIDE_ATTACKER), 3000u);
    // The food moves rather than being copied: 8000 - 3000 = 5000 stays with the force.
    EXPECT_EQ(GetForceFood(person), 5000u);
    // Only the marcher's 5000 count for the attack; the ruler's 12000 stay at home. The defence is
    // the enemy ruler's 3000.
    EXPECT_EQ(g_warStrengths[0], 5000u);
    EXPECT_EQ(g_warStrengths[1], 3000u);
    EXPECT_EQ(GetForceCommandPoints(person), 2u);
}

// The confirmation shows the target, the army and its food beside the formation buttons, under
// the advisor's view of both strengths; a formation button changes that officer's formation.
TEST_F(MarchDialogTest, ConfirmationShowsTheArmyAndAFormationButtonChangesIt)
{
    // The golden image is drawn with real font glyphs, so the source is chosen before the form
    // opens.
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    const u32 advisor = world->AddOfficer(person, 2, {.name = "军师", .intelligence = 90});
    SetForceAdvisor(person, advisor);
    const u32 second = world->AddOfficer(person, 2, {.name = "乙", .soldiers = 2500});
    const u32 third = world->AddOfficer(person, 2, {.name = "丙", .soldiers = 1500});
    for (u32 o : {marcher, second, third}) {
        SetOfficerStamina(o, 100);
        // All three know formation 5 but start in 1, so a change can be traced to the button that
        // caused it.
        for (u32 f : {1u, 2u, 5u}) {
            TeachOfficerFormation(o, f);
        }
        SetOfficerFormation(o, 1);
    }
    PickCity(3);
    MarkOfficers({marcher, second, third});
    EnterNumber(0);  // the need shown first: 9000 soldiers, 60 x 30 + 30
    // The lambda captures nothing and therefore reaches the form and the info box through globals.
    WhileFormOpen([] {
        const CommandForm* form = GetCommandForm(FORM_MARCH);
        // Three choices and one button for each of the three officers; counting from 0, the food
        // is step 2 and the second officer's button step 4.
        EXPECT_EQ(form->stepCount, 6u);
        EXPECT_EQ(form->height, 48 + 112);  // two rows of formation buttons
        EXPECT_EQ(form->positions[2].y, 48 + 84);  // the food below them
        EXPECT_EQ(form->positions[4].x, 260);
        const Rect shown = g_infoBox.GetScreenRect();
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), shown.pos.x, shown.pos.y, shown.size.x, shown.size.y),
            "march_confirmation_2x", "march_2x"));
    });
    ClickFormStep(4);  // the second officer's button
    PickFormation(5);
    ConfirmForm();
    EXPECT_EQ(Run(RunMarchCommand), 0u);
    EXPECT_EQ(GetOfficerFormation(second), 5u);
    // The first officer keeps his formation, which shows that the button acted on its own officer
    // alone.
    EXPECT_EQ(GetOfficerFormation(marcher), 1u);
    // Entering 0 left the computed need in place: 60 x 30 + 30 = 1830.
    EXPECT_EQ(GetSideProvisions(SIDE_ATTACKER), 1830u);
    // 5000 + 2500 + 1500, the soldiers of the three marked officers.
    EXPECT_EQ(g_warStrengths[0], 9000u);
    EXPECT_TRUE(texts->Showed(18006));
}

TEST_F(MarchDialogTest, ACancelAtAnyStepLeavesTheWorldAlone)
{
    using Script = void (*)(u32 officer);
    // Each script goes one step further than the one before it, the last up to the confirmation.
    const Script scripts[] = {
        [](u32) { CancelCityList(); },
        [](u32) {
            PickCity(3);
            CancelOfficerList();
        },
        [](u32 o) {
            PickCity(3);
            MarkOfficers({o});
            CancelNumber();
        },
        [](u32 o) {
            PickCity(3);
            MarkOfficers({o});
            EnterNumber(100);
            CancelForm();
        },
    };
    // All four scripts run in the same world, so anything a cancel left behind would also fail the
    // scripts after it.
    for (Script script : scripts) {
        script(marcher);
        EXPECT_EQ(Run(RunMarchCommand), 0u);
        EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
        EXPECT_EQ(g_targetCity, NO_CITY);
        EXPECT_FALSE(HasBattleUnit(marcher));
        // The last script had already entered 100 food, which would leave 7900 if it were paid
        // before the confirmation.
        EXPECT_EQ(GetForceFood(person), 8000u);
        EXPECT_EQ(GetForceCommandPoints(person), 3u);
    }
}

TEST_F(MarchDialogTest, NoHostileCityInReachIsRefused)
{
    // With both links gone and the routes rebuilt, city 3 is out of reach. No answers are
    // prepared, as the refusal comes before the first choice.
    LinkCity(2, {});
    LinkCity(3, {});
    BuildCityRoutes();
    EXPECT_EQ(Run(RunMarchCommand), 0u);
    EXPECT_TRUE(texts->Showed(18003));
    EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
}

}  // namespace
