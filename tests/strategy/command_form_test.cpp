// The command forms: the step machine as a table of cases, then whole runs on the speech box of
// the free data set with scripted clicks, and the confirmation at twice the size.

#include "strategy/command_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "flow/month.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/main_map_start.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

// The names are indexed by the enum value, so their order has to follow FormAction.
const char* ActionName(FormAction a)
{
    static const char* const names[] = {"none", "start", "close", "show", "show and wait", "wait"};
    return names[a];
}

TEST(CommandFormSteps, TheStepMachine)
{
    ResetCommandForms();
    static const u8 redo[] = {1, 0, 0};
    // A copy, so that the redo flags can be replaced without touching the shared gift form. The
    // flag array is static and outlives it.
    CommandForm redoing = *GetCommandForm(FORM_GIFT);
    redoing.redoFlags = redo;
    const CommandForm& pair = *GetCommandForm(FORM_CITY_AND_OFFICER);
    const CommandForm& recruit = *GetCommandForm(FORM_RECRUIT_OR_LURE);
    const CommandForm& unconfirmed = *GetCommandForm(FORM_RECRUITMENT);
    const CommandForm& alliance = *GetCommandForm(FORM_ALLIANCE);
    constexpr u32 BACK = FORM_EVENT_BACK, NEXT = FORM_EVENT_NEXT, SHOWN = FORM_SHOW_CONFIRMATION;
    struct Case {
        const char* what;
        // A reference, so the edited copy above is the one tested in its rows and must live until
        // the loop ends.
        const CommandForm& form;
        u32 step, event;
        bool confirming;
        u32 result;
        FormAction action;
        bool confirmingAfter;
    };
    // Step, event and confirming go in; result, action and the new confirming state are expected
    // back. The pair has two steps: NEXT on step 0 gives 1, while NEXT on step 1 finds no further
    // step and shows the confirmation. Once confirming is set, NEXT on a step returns straight to
    // the confirmation unless that step's redo flag sends it on to the following one.
    const Case cases[] = {
        {"start", alliance, 3, FORM_EVENT_START, true, 0, FORM_ACTION_START, false},
        {"next step", pair, 0, NEXT, false, 1, FORM_ACTION_NONE, false},
        {"last step: confirm", pair, 1, NEXT, false, SHOWN, FORM_ACTION_SHOW, true},
        {"last step, no confirmation", unconfirmed, 3, NEXT, false, FORM_RESULT_DONE, FORM_ACTION_CLOSE, false},
        {"middle step, no confirmation", unconfirmed, 1, NEXT, false, 2, FORM_ACTION_NONE, false},
        {"redone step: back to the confirmation", recruit, 2, NEXT, true, SHOWN, FORM_ACTION_NONE, true},
        {"redone step with its redo flag: on", redoing, 0, NEXT, true, 1, FORM_ACTION_NONE, true},
        {"redone step without it", redoing, 1, NEXT, true, SHOWN, FORM_ACTION_NONE, true},
        {"redo chain reaching the end", redoing, 2, NEXT, true, SHOWN, FORM_ACTION_NONE, true},
        {"confirming a form without confirmation", unconfirmed, 1, NEXT, true, FORM_RESULT_DONE, FORM_ACTION_CLOSE,
         true},
        {"back on step 0 of the pair", pair, 0, BACK, false, FORM_RESULT_CANCELLED, FORM_ACTION_CLOSE, false},
        {"back on step 1 of the pair", pair, 1, BACK, false, 0, FORM_ACTION_NONE, false},
        {"back on the gold", recruit, 3, BACK, false, 2, FORM_ACTION_NONE, false},
        {"back without a table", alliance, 2, BACK, false, FORM_RESULT_CANCELLED, FORM_ACTION_CLOSE, false},
        {"back past the table", pair, 5, BACK, false, FORM_RESULT_CANCELLED, FORM_ACTION_CLOSE, false},
        {"back while confirming", alliance, 2, BACK, true, SHOWN, FORM_ACTION_WAIT, true},
        {"the confirmation", alliance, SHOWN, NEXT, true, SHOWN, FORM_ACTION_SHOW_AND_WAIT, true},
        {"the confirmation, whatever the event", alliance, SHOWN, BACK, true, SHOWN, FORM_ACTION_SHOW_AND_WAIT, true},
        {"a jump", alliance, 0, 3, false, 3, FORM_ACTION_NONE, false},
    };
    for (const Case& k : cases) {
        const FormDecision d = DecideCommandFormStep(k.form, k.step, k.event, k.confirming);
        EXPECT_EQ(d.result, k.result) << k.what;
        // Compared as text so that a failure prints the action's name and not its number.
        EXPECT_STREQ(ActionName(d.action), ActionName(k.action)) << k.what;
        EXPECT_EQ(d.confirming, k.confirmingAfter) << k.what;
    }
}

TEST(CommandFormSteps, EveryFormFitsTheBoxAndGoesBackInsideItself)
{
    ResetCommandForms();
    for (u32 id = 0; id < COMMAND_FORM_COUNT; ++id) {
        const CommandForm& form = *GetCommandForm(static_cast<CommandFormId>(id));
        EXPECT_LE(form.stepCount, MAX_FORM_STEPS) << id;
        EXPECT_EQ(form.width, COMMAND_FORM_WIDTH) << id;
        // Forms without a table of back steps skip this loop. Where there is one, an entry must
        // point to an earlier step, so going back repeatedly always comes to an end.
        for (u32 s = 0; form.backSteps != nullptr && s < form.stepCount; ++s) {
            EXPECT_TRUE(form.backSteps[s] == FORM_NO_BACK_STEP || form.backSteps[s] < s) << id << " step " << s;
        }
    }
    // The march's buttons: captions at x 12, formations in two columns from 24 below the last.
    const CommandForm& march = *GetCommandForm(FORM_MARCH);
    // Formations begin at index 3, one row of 24 below y 84, at 108. Index 12 is the tenth of
    // them: row 4 and the right column, so x is 260 and y is 108 + 4 x 24 = 204.
    EXPECT_EQ(march.positions[2], (Point{12, 84}));
    EXPECT_EQ(march.positions[3], (Point{104, 108}));
    EXPECT_EQ(march.positions[4], (Point{260, 108}));
    EXPECT_EQ(march.positions[12], (Point{260, 204}));
    EXPECT_EQ(march.sizes[12], (Point{36, 16}));
    EXPECT_EQ(GetCommandForm(FORM_ARMY)->positions[1], (Point{104, 60}));
    EXPECT_EQ(GetCommandForm(COMMAND_FORM_COUNT), nullptr);
}

// Forms run on the speech box after the start-up on the free data set.
class CommandFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start-up and forms are reset first, because both are global and may carry state from an
        // earlier test. The world is created after the game has started, and the player's force is
        // chosen once it exists in that world.
        ResetStartup();
        ResetCommandForms();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        ASSERT_TRUE(StartFreeDataSetGame(harness, 0, dialogs));
        // Held in an optional so that it can be built here, after the start-up, and not together
        // with the fixture object.
        world.emplace();
        person = world->AddForce(20);
        PlayAsForce(person);
        LoadButtonAndGraphImages();
        LoadStandardPalette();
    }
    void TearDown() override
    {
        // A test that stops half way can leave the box open, so it is closed here before the forms
        // and the map are torn down.
        CloseSpeechBoxWindow(&g_infoBox);
        ResetCommandForms();
        EndMainMap();
        g_currentForce = NO_FORCE;
    }
    static bool BoxOpen() { return (g_infoBox.flags & WINDOW_OPEN) != 0; }
    // A click on the box at (x, y) of its own, answered by the step that waits for it.
    u32 StepWithClick(CommandForm* form, u32 step, u32 event, Point at, u32 button = HOST_BUTTON_LEFT)
    {
        // The box must already be open, since its position on the screen turns the box's own point
        // into a screen point.
        const Rect box = g_infoBox.GetScreenRect();
        // The click is scripted before the step runs, because the step does not return until it
        // has an answer.
        ScriptHeldClick(box.pos.x + at.x, box.pos.y + at.y, 4, button);
        u32 result = 0;
        EXPECT_FALSE(harness.Run([&] { result = StepCommandForm(form, step, event); }).has_value());
        return result;
    }

    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    std::optional<WorldFixture> world;
    u32 person = 0;
};

// The box's own points, 96 lower with a speaker.
constexpr i32 TOP = SPEECH_BOX_SPEAKER_TOP;
constexpr Point OK_BUTTON{184 + 20, TOP + 18};
// The buttons are 28 apart, and the point lies inside the button and not on its corner. Button 2
// gives x 104 and y TOP + 36 + 56 + 10 = TOP + 102.
Point StepButton(u32 k) { return {64 + 40, TOP + 36 + 28 * static_cast<i32>(k) + 10}; }

TEST_F(CommandFormTest, ARecruitingIsConfirmedAfterAStepRedone)
{
    CommandForm* form = GetCommandForm(FORM_RECRUIT_OR_LURE);
    form->speaker = static_cast<i32>(g_currentRuler);
    // Leftovers from an earlier run are planted in the text and the confirming flag, to show that
    // the start event clears them.
    form->choiceText = "stale";
    g_commandFormConfirming = 1;
    u32 s = StepCommandForm(form, 0, FORM_EVENT_START);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(form->choiceText, nullptr);
    EXPECT_EQ(form->cancellable, 1);
    EXPECT_EQ(g_commandFormConfirming, 0);
    for (u32 step = 0; step < 3; ++step) {
        s = StepCommandForm(form, step, FORM_EVENT_NEXT);
        EXPECT_EQ(s, step + 1);
        EXPECT_FALSE(BoxOpen());  // the box waits for the confirmation
    }
    // The form has four steps, so NEXT on step 3 is the one that opens the box.
    s = StepCommandForm(form, 3, FORM_EVENT_NEXT);
    EXPECT_EQ(s, FORM_SHOW_CONFIRMATION);
    EXPECT_EQ(g_commandFormConfirming, 1);
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(g_infoBox.GetScreenRect().size, (Point{336, 148 + TOP}));

    // The box keeps its own copies: the message buffer the remark came from is soon reused.
    std::string remark = "此计可成。"_gbk;
    SetCommandFormTexts(form, "东城\n甲\n乙\n  500"_gbk, remark.c_str());
    // Overwriting with the same length changes the characters in place, so a form that had merely
    // kept the pointer would now show a row of x.
    remark.assign(remark.size(), 'x');
    EXPECT_STREQ(form->remarkText, "此计可成。"_gbk);
    // Step button 2 in the confirmation: its chooser again, then back to the confirmation.
    s = StepWithClick(form, FORM_SHOW_CONFIRMATION, FORM_EVENT_NEXT, StepButton(2));
    EXPECT_EQ(s, 2u);
    EXPECT_TRUE(BoxOpen());
    // No click is needed here: a redone step returns to the confirmation without waiting for
    // input.
    s = StepCommandForm(form, 2, FORM_EVENT_NEXT);
    EXPECT_EQ(s, FORM_SHOW_CONFIRMATION);
    // A chooser cancelled in the confirmation: the box answers again as it stands.
    s = StepWithClick(form, 1, FORM_EVENT_BACK, OK_BUTTON);
    EXPECT_EQ(s, FORM_RESULT_DONE);
    EXPECT_FALSE(BoxOpen());
}

TEST_F(CommandFormTest, CancelledByTheRightButtonOrByTheFirstChooser)
{
    CommandForm* form = GetCommandForm(FORM_CITY_AND_OFFICER);
    EXPECT_EQ(StepCommandForm(form, 0, FORM_EVENT_START), 0u);
    EXPECT_EQ(StepCommandForm(form, 0, FORM_EVENT_NEXT), 1u);
    EXPECT_EQ(StepCommandForm(form, 1, FORM_EVENT_BACK), 0u);
    EXPECT_EQ(StepCommandForm(form, 0, FORM_EVENT_BACK), FORM_RESULT_CANCELLED);

    // A cancelled form can be started again from step 0; this second run goes as far as the
    // confirmation.
    StepCommandForm(form, 0, FORM_EVENT_START);
    StepCommandForm(form, 0, FORM_EVENT_NEXT);
    ASSERT_EQ(StepCommandForm(form, 1, FORM_EVENT_NEXT), FORM_SHOW_CONFIRMATION);
    ASSERT_TRUE(BoxOpen());
    // The point is an ordinary place inside the box, away from the OK button, so it is the right
    // button that cancels.
    EXPECT_EQ(StepWithClick(form, FORM_SHOW_CONFIRMATION, FORM_EVENT_NEXT, {20, 60}, HOST_BUTTON_RIGHT),
              FORM_RESULT_CANCELLED);
    EXPECT_FALSE(BoxOpen());
}

TEST_F(CommandFormTest, GoldenConfirmationWithTheAdvisorsRemark)
{
    // The stored picture was drawn with a real font, so without one the comparison would mean
    // nothing.
    if (std::string(HostWideGlyphFontFile()).empty()) {
        GTEST_SKIP() << "no real font";
    }
    CommandForm* form = GetCommandForm(FORM_ALLIANCE);
    form->speaker = static_cast<i32>(g_currentRuler);
    StepCommandForm(form, 0, FORM_EVENT_START);
    // Three steps pass without a box, and the texts are set before the fourth opens it, so they
    // are there when it is drawn.
    for (u32 step = 0; step < 3; ++step) {
        StepCommandForm(form, step, FORM_EVENT_NEXT);
    }
    SetCommandFormTexts(form, "北国\n 12个月\n甲\n无条件"_gbk, "对方多半会答应。"_gbk);
    ASSERT_EQ(StepCommandForm(form, 3, FORM_EVENT_NEXT), FORM_SHOW_CONFIRMATION);
    headless::Do([] {
        // Just the box's own rectangle is enlarged and compared, so the map around it has no
        // influence on the result.
        const Rect shown = g_infoBox.GetScreenRect();
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), shown.pos.x, shown.pos.y, shown.size.x, shown.size.y),
            "command_form_2x", "command_form_2x"));
    });
    // The confirmation is still open after the picture is taken, and the click on OK finishes the
    // form.
    EXPECT_EQ(StepWithClick(form, FORM_SHOW_CONFIRMATION, FORM_EVENT_NEXT, OK_BUTTON), FORM_RESULT_DONE);
}

}  // namespace
