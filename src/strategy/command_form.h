#pragma once
// The wizard every strategic command runs: its form shows the steps as buttons in the speech
// box, the command runs one chooser per step, and when all are done the form is shown once more
// with the choices and the advisor's remark for confirmation.
//
// A command drives its form like this:
//   s = StepCommandForm(form, 0, FORM_EVENT_START);
//   until s is FORM_RESULT_DONE (carry the command out) or FORM_RESULT_CANCELLED (nothing):
//     a step index: run its chooser, then StepCommandForm(form, s, FORM_EVENT_NEXT) on a choice
//       or StepCommandForm(form, s, FORM_EVENT_BACK) when it was cancelled;
//     FORM_SHOW_CONFIRMATION: fill choiceText and remarkText (SetCommandFormTexts), then
//       StepCommandForm(form, FORM_SHOW_CONFIRMATION, FORM_EVENT_NEXT).

#include "platform/support.h"
#include "strategy/speech_box.h"

inline constexpr u32 FORM_EVENT_START = 100;
inline constexpr u32 FORM_RESULT_CANCELLED = FORM_RESULT_CANCEL;  // the box is closed
inline constexpr u32 FORM_RESULT_DONE = FORM_RESULT_OK;  // confirmed; the box is closed
inline constexpr u32 FORM_EVENT_NEXT = 103;  // the current step's choice was made
inline constexpr u32 FORM_SHOW_CONFIRMATION = 104;
inline constexpr u32 FORM_EVENT_BACK = 0xFFFF;  // the current step's chooser was cancelled
inline constexpr u8 FORM_NO_BACK_STEP = 255;  // a cancelled chooser cancels the command
inline constexpr i32 COMMAND_FORM_WIDTH = 320;

// Set from the last step of a form that needs confirmation until the next start; one form runs
// at a time.
extern i32 g_commandFormConfirming;

// What the speech box has to do for a step.
enum FormAction : u32 {
    FORM_ACTION_NONE = 0,
    FORM_ACTION_START,  // the run-time fields of the form are reset
    FORM_ACTION_CLOSE,  // the box is closed; the result stands
    FORM_ACTION_SHOW,  // the form is shown; the result stands
    FORM_ACTION_SHOW_AND_WAIT,  // shown again, then the box's answer is the result
    FORM_ACTION_WAIT,  // the box's answer, without drawing it again
};

struct FormDecision {
    u32 result;  // the step or code; for the two waits, what the box answers
    FormAction action;
    bool confirming;  // g_commandFormConfirming afterwards
};

// The step machine without the box.
FormDecision DecideCommandFormStep(const CommandForm& form, u32 step, u32 event, bool confirming);
// The step machine on the speech box g_infoBox: the next step, FORM_SHOW_CONFIRMATION or a
// result. A wait that answers cancelled or done closes the box first.
u32 StepCommandForm(CommandForm* form, u32 step, u32 event);

// Gives the form copies of its confirmation texts (nullptr: none) that stay while the box is
// shown: a formatted message lies in the shared message buffer only until the next one.
void SetCommandFormTexts(CommandForm* form, const char* choiceText, const char* remarkText);

// The forms of the commands.
enum CommandFormId : u32 {
    FORM_ALLIANCE = 0,
    FORM_JOINT_OPERATION,
    FORM_GIFT,
    FORM_SURRENDER_DEMAND,
    FORM_AID,
    FORM_JOINT_DEVELOPMENT,
    FORM_RECRUITMENT,  // conscription and paid recruitment: four steps, never shown
    FORM_EMERGENCY_LEVY,
    FORM_TRANSFER,
    // Search for talent, the four plots, sending an agent, exploration.
    FORM_CITY_AND_OFFICER,
    FORM_RECRUIT_OR_LURE,
    FORM_SECRET_ALLEGIANCE,
    FORM_REWARD,
    FORM_GIVE_ITEM,
    FORM_TAKE_BACK_ITEM,
    FORM_RELEASE,
    FORM_RECUPERATION,
    FORM_ARMY,  // a defender's or an ally's army: its officers, then a formation button each
    FORM_MARCH,  // target, officers, food, then a formation button each
    FORM_RECALL_AGENT,
    FORM_MARKET_TRADE,
    COMMAND_FORM_COUNT,
};

// The form, with its run-time fields as the last command left them.
CommandForm* GetCommandForm(CommandFormId id);

// The army forms: their captions come first, then up to ten formation buttons; a march sets
// stepCount to its captions + officers and fills the formation labels.
inline constexpr u32 ARMY_FORM_CAPTIONS = 1;
inline constexpr u32 MARCH_FORM_CAPTIONS = 3;
inline constexpr u32 ARMY_FORMATION_BUTTONS = 10;
// The caption and formation labels of an army form (ARMY or MARCH), writable; null otherwise.
const char** GetArmyFormLabels(CommandFormId id);

// The first step count, labels and every run-time field of each form as at start-up.
void ResetCommandForms();
