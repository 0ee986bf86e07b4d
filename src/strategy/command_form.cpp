// The command forms and their step machine on the speech box.

#include "strategy/command_form.h"

#include <array>
#include <string>

#include "platform/gbk.h"
#include "toolkit/modal.h"

// Runs a command's form as a small state machine: DecideCommandFormStep works out the next step
// without touching the screen, and StepCommandForm stores the new confirming state and then shows,
// closes or waits on g_infoBox as told. The forms live in one table, built on first use and handed
// out by pointer, so what a command writes into a form stays there until it is overwritten or
// ResetCommandForms rebuilds the table. A command sends FORM_EVENT_START first, because that
// clears the confirming state which changes how later next and back events are answered.
i32 g_commandFormConfirming = 0;

namespace {

// Back tables are indexed by the step whose chooser was cancelled and hold the step to return to.
// Here cancelling step 1 reopens step 0, and cancelling step 0 ends the command.
constexpr u8 CITY_AND_OFFICER_BACK[] = {FORM_NO_BACK_STEP, 0};
constexpr u8 RECRUIT_BACK[] = {FORM_NO_BACK_STEP, 0, 1, 2};
constexpr u8 SECRET_ALLEGIANCE_BACK[] = {FORM_NO_BACK_STEP, 0, 1};

constexpr u32 ARMY_STEPS = ARMY_FORM_CAPTIONS + ARMY_FORMATION_BUTTONS;
constexpr u32 MARCH_STEPS = MARCH_FORM_CAPTIONS + ARMY_FORMATION_BUTTONS;
static_assert(MARCH_STEPS <= MAX_FORM_STEPS);

// Captions in a column at x 12 from y 36, 24 apart; the formation buttons in two columns from
// 24 below the last caption.
template <u32 CAPTIONS>
struct ArmyLayout {
    // Room for the captions and the full set of formation buttons, although a form starts with
    // stepCount at its captions alone; a march that raises stepCount finds the extra places
    // already laid out.
    Point positions[CAPTIONS + ARMY_FORMATION_BUTTONS];
    Point sizes[CAPTIONS + ARMY_FORMATION_BUTTONS];
    constexpr ArmyLayout() : positions(), sizes()
    {
        for (u32 i = 0; i < CAPTIONS; ++i) {
            positions[i] = {12, 36 + 24 * static_cast<i32>(i)};
            sizes[i] = {80, 16};
        }
        // For the march form, 3 captions put the first button row at 36 + 24 * 3 = 108. Ten
        // buttons make five rows, the last at 204 and ending at 220, inside the form's height of
        // 232.
        const i32 top = 36 + 24 * static_cast<i32>(CAPTIONS);
        for (u32 k = 0; k < ARMY_FORMATION_BUTTONS; ++k) {
            positions[CAPTIONS + k] = {k % 2 == 0 ? 104 : 260, top + 24 * static_cast<i32>(k / 2)};
            sizes[CAPTIONS + k] = {36, 16};
        }
    }
};
constexpr ArmyLayout<ARMY_FORM_CAPTIONS> ARMY_LAYOUT;
constexpr ArmyLayout<MARCH_FORM_CAPTIONS> MARCH_LAYOUT;

// The forms point into the label arrays beside them, so this table must stay in one place; a copy
// would still point at the labels of the original.
struct FormTable {
    std::array<CommandForm, COMMAND_FORM_COUNT> forms;
    const char* armyLabels[ARMY_STEPS];
    const char* marchLabels[MARCH_STEPS];
};

CommandForm Form(u8 steps, const char* const* labels, i32 height, const u8* backSteps = nullptr, bool confirm = true)
{
    CommandForm form;
    form.stepCount = steps;
    form.labels = labels;
    form.backSteps = backSteps;
    form.width = COMMAND_FORM_WIDTH;
    form.height = height;
    form.needsConfirmation = confirm ? 1 : 0;
    return form;
}

// Also serves as the reset, so it assigns each form as a whole and blanks the formation labels
// again. The caption arrays are static because the forms keep pointers to them after the call.
void BuildForms(FormTable& t)
{
    // The captions as the buttons show them (GBK, converted once).
    static const char* const alliance[] = {"对象君主"_gbk, "同盟期限"_gbk, "使者武将"_gbk, "  条件  "_gbk};
    static const char* const jointOperation[] = {"对象城市"_gbk, "协同君主"_gbk, "使者武将"_gbk, "  条件  "_gbk};
    static const char* const gift[] = {"对象君主"_gbk, "使者武将"_gbk, " 贡物名 "_gbk};
    static const char* const rulerAndEnvoy[] = {"对象君主"_gbk, "使者武将"_gbk};
    static const char* const jointDevelopment[] = {"对象君主"_gbk, "兵器种类"_gbk, "使者武将"_gbk};
    static const char* const cityAndOfficer[] = {"对象城市"_gbk, "执行武将"_gbk};
    static const char* const transfer[] = {"移动目标"_gbk, "移动武将"_gbk};
    static const char* const recruit[] = {"对象城市"_gbk, "对象武将"_gbk, "执行武将"_gbk, "  黄金  "_gbk};
    static const char* const officerAndGold[] = {"对象武将"_gbk, "  黄金  "_gbk};
    static const char* const officerAndItem[] = {"对象武将"_gbk, "  宝物  "_gbk};
    static const char* const officer[] = {"对象武将"_gbk};
    static const char* const recuperation[] = {"对象城市"_gbk, "参加武将"_gbk};
    static const char* const actingOfficer[] = {"执行武将"_gbk};
    static const char* const trade[] = {"执行武将"_gbk, " 交易量 "_gbk};

    auto& f = t.forms;
    // Heights here mostly follow 36 + 28 per step: 92 for two steps, 120 for three, 148 for four.
    // Release, recuperation and the market trade are taller than that.
    f[FORM_ALLIANCE] = Form(4, alliance, 148);
    f[FORM_JOINT_OPERATION] = Form(4, jointOperation, 148);
    f[FORM_GIFT] = Form(3, gift, 120);
    f[FORM_SURRENDER_DEMAND] = Form(2, rulerAndEnvoy, 92);
    f[FORM_AID] = Form(2, rulerAndEnvoy, 92);
    f[FORM_JOINT_DEVELOPMENT] = Form(3, jointDevelopment, 120);
    // With no confirmation, the next event of the fourth step answers FORM_RESULT_DONE at once, so
    // the missing labels are not needed for a confirmation.
    f[FORM_RECRUITMENT] = Form(4, nullptr, 92, nullptr, false);
    f[FORM_EMERGENCY_LEVY] = Form(2, cityAndOfficer, 92);
    f[FORM_TRANSFER] = Form(2, transfer, 92);
    f[FORM_CITY_AND_OFFICER] = Form(2, cityAndOfficer, 92, CITY_AND_OFFICER_BACK);
    f[FORM_RECRUIT_OR_LURE] = Form(4, recruit, 148, RECRUIT_BACK);
    // Shares the recruit captions but stops after three steps, which leaves the gold caption out.
    f[FORM_SECRET_ALLEGIANCE] = Form(3, recruit, 120, SECRET_ALLEGIANCE_BACK);
    f[FORM_REWARD] = Form(2, officerAndGold, 92);
    f[FORM_GIVE_ITEM] = Form(2, officerAndItem, 92);
    f[FORM_TAKE_BACK_ITEM] = Form(2, officerAndItem, 92);
    f[FORM_RELEASE] = Form(1, officer, 92);
    f[FORM_RECUPERATION] = Form(2, recuperation, 148);
    f[FORM_RECALL_AGENT] = Form(1, actingOfficer, 64);
    f[FORM_MARKET_TRADE] = Form(2, trade, 148);

    // Labels start as empty strings rather than null, so a button that was not filled in still has
    // a text to point to.
    for (const char*& label : t.armyLabels) {
        label = "";
    }
    for (const char*& label : t.marchLabels) {
        label = "";
    }
    t.armyLabels[0] = "出阵武将"_gbk;
    t.marchLabels[0] = "进攻城市"_gbk;
    t.marchLabels[1] = "出阵武将"_gbk;
    t.marchLabels[2] = "  军粮  "_gbk;
    // The march sets the army's height with its officers; 64 holds the caption alone.
    f[FORM_ARMY] = Form(ARMY_FORM_CAPTIONS, t.armyLabels, 64);
    f[FORM_ARMY].positions = ARMY_LAYOUT.positions;
    f[FORM_ARMY].sizes = ARMY_LAYOUT.sizes;
    f[FORM_MARCH] = Form(MARCH_FORM_CAPTIONS, t.marchLabels, 232);
    f[FORM_MARCH].positions = MARCH_LAYOUT.positions;
    f[FORM_MARCH].sizes = MARCH_LAYOUT.sizes;
}

FormTable& Table()
{
    // Static storage keeps the pointers given out by GetCommandForm and GetArmyFormLabels valid
    // across a reset, which rewrites the table in place.
    static FormTable table;
    static bool built = false;
    if (!built) {
        BuildForms(table);
        built = true;
    }
    return table;
}

// The texts of the one form that runs at a time.
std::string g_keptChoiceText, g_keptRemarkText;

// The returned pointer lasts until the next text is kept in the same string. Null passes through
// as no text and leaves the old copy unused.
const char* Keep(std::string& kept, const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    kept = text;
    return kept.c_str();
}

FormDecision Result(u32 result, FormAction action, bool confirming) { return {result, action, confirming}; }

}  // namespace

FormDecision DecideCommandFormStep(const CommandForm& form, u32 step, u32 event, bool confirming)
{
    // The step outranks the event here: a caller that sits at the confirmation and sends
    // FORM_EVENT_NEXT gets the form shown and waited on, not a step after 104.
    if (step == FORM_SHOW_CONFIRMATION) {
        event = FORM_SHOW_CONFIRMATION;
    }
    switch (event) {
        case FORM_EVENT_START: return Result(0, FORM_ACTION_START, false);
        case FORM_EVENT_NEXT: {
            if (confirming) {
                if (!form.needsConfirmation) {
                    return Result(FORM_RESULT_DONE, FORM_ACTION_CLOSE, confirming);
                }
                // Without a redo flag a redone step goes back to the confirmation, not on to the next.
                if (form.redoFlags == nullptr || step >= form.stepCount || form.redoFlags[step] == 0) {
                    return Result(FORM_SHOW_CONFIRMATION, FORM_ACTION_NONE, confirming);
                }
            }
            if (step + 1 != form.stepCount) {
                return Result(step + 1, FORM_ACTION_NONE, confirming);
            }
            if (!form.needsConfirmation) {
                return Result(FORM_RESULT_DONE, FORM_ACTION_CLOSE, confirming);
            }
            // This only shows the form and turns confirming on. The caller then fills in the texts
            // and steps again with FORM_SHOW_CONFIRMATION, which draws them and waits.
            return Result(FORM_SHOW_CONFIRMATION, FORM_ACTION_SHOW, true);
        }
        case FORM_SHOW_CONFIRMATION: return Result(FORM_SHOW_CONFIRMATION, FORM_ACTION_SHOW_AND_WAIT, confirming);
        case FORM_EVENT_BACK: {
            // Cancelling a chooser reopened from the confirmation keeps the earlier choice and
            // returns to the wait, so the back table does not apply here.
            if (confirming) {
                return Result(FORM_SHOW_CONFIRMATION, FORM_ACTION_WAIT, confirming);
            }
            const u8 back =
                form.backSteps != nullptr && step < form.stepCount ? form.backSteps[step] : FORM_NO_BACK_STEP;
            if (back == FORM_NO_BACK_STEP) {
                return Result(FORM_RESULT_CANCELLED, FORM_ACTION_CLOSE, confirming);
            }
            return Result(back, FORM_ACTION_NONE, confirming);
        }
        // A code without a case of its own is handed back as the next step, with the confirming
        // state unchanged.
        default: return Result(event, FORM_ACTION_NONE, confirming);
    }
}

u32 StepCommandForm(CommandForm* form, u32 step, u32 event)
{
    const FormDecision d = DecideCommandFormStep(*form, step, event, g_commandFormConfirming != 0);
    // Stored before the box runs, so the state is already the new one while the modal loop is
    // active.
    g_commandFormConfirming = d.confirming ? 1 : 0;
    u32 result = d.result;
    switch (d.action) {
        case FORM_ACTION_NONE: break;
        case FORM_ACTION_START:
            form->choiceText = nullptr;
            form->remarkText = nullptr;
            form->captions = nullptr;
            form->cancellable = 1;
            break;
        case FORM_ACTION_CLOSE: CloseSpeechBoxWindow(&g_infoBox); break;
        case FORM_ACTION_SHOW: ShowCommandForm(&g_infoBox, form); break;
        case FORM_ACTION_SHOW_AND_WAIT:
        case FORM_ACTION_WAIT:
            if (d.action == FORM_ACTION_SHOW_AND_WAIT) {
                ShowCommandForm(&g_infoBox, form);
            }
            // An answer other than cancelled or done, such as a step to redo, leaves the box open
            // and confirming set; that is what brings the redone step back here.
            result = RunModalLoop();
            if (result == FORM_RESULT_CANCELLED || result == FORM_RESULT_DONE) {
                CloseSpeechBoxWindow(&g_infoBox);
            }
            break;
    }
    return result;
}

void SetCommandFormTexts(CommandForm* form, const char* choiceText, const char* remarkText)
{
    form->choiceText = Keep(g_keptChoiceText, choiceText);
    form->remarkText = Keep(g_keptRemarkText, remarkText);
}

// Returns the shared form, not a copy, and null for an id outside the table.
CommandForm* GetCommandForm(CommandFormId id) { return id < COMMAND_FORM_COUNT ? &Table().forms[id] : nullptr; }

const char** GetArmyFormLabels(CommandFormId id)
{
    FormTable& t = Table();
    return id == FORM_ARMY ? t.armyLabels : id == FORM_MARCH ? t.marchLabels : nullptr;
}

void ResetCommandForms()
{
    // If nothing has used the table yet, it is built twice here, which gives the same result.
    BuildForms(Table());
    g_commandFormConfirming = 0;
}
