#pragma once
// The speech box in which a command's form runs: the form's steps as a column (or a layout) of
// buttons, the column of the choices made beside them, and, when the form has a speaker, his
// face, his name and his remark in a balloon above. OK leaves 102 in g_modalResult, Cancel (and
// a right click on a form that may be cancelled) ends the loop with 101, step button i leaves i.

#include "toolkit/button.h"
#include "toolkit/modal.h"

constexpr u32 SPEECH_BOX_OK_BUTTON = 2456;
constexpr u32 SPEECH_BOX_CANCEL_BUTTON = 2457;
constexpr u32 SPEECH_BOX_STEP_FIRST = 256;
constexpr u32 FORM_RESULT_CANCEL = 101;
constexpr u32 FORM_RESULT_OK = 102;
constexpr u32 MAX_FORM_STEPS = 13;
constexpr i32 SPEECH_BOX_MIN_WIDTH = 336;
constexpr i32 SPEECH_BOX_SPEAKER_TOP = 96;
constexpr u32 NO_SPEAKER = 0xFFFF;

// Fixed captions a confirmation lays beside its lower choice lines, on a panel of their own that
// is cleared and drawn again with the choices whenever the box repaints.
struct FormCaption {
    Point at;  // in the body, below the speaker
    const char* text;  // GBK
};
struct FormCaptions {
    Rect panel;  // in the body: the backdrop under the extra choice lines
    u32 count;
    const FormCaption* items;
};

// One command's form; the fields below `needsConfirmation` are rewritten by the command as it runs.
struct CommandForm {
    u8 stepCount = 0;
    const u8* backSteps = nullptr;  // per step: the step a cancelled chooser goes back to (255: none)
    const u8* redoFlags = nullptr;
    const char* const* labels = nullptr;  // per step: the button's caption (GBK)
    const Point* positions = nullptr;  // per step, or null: the buttons' corners in the box
    const Point* sizes = nullptr;  // per step, or null
    i32 width = 0, height = 0;
    i32 needsConfirmation = 0;
    i32 speaker = static_cast<i32>(NO_SPEAKER);
    const char* choiceText = nullptr;  // one line per step
    const char* remarkText = nullptr;
    i32 cancellable = 0;
    // Draws the choices where the form's own layout has them instead of the column of choice
    // text; top is the body's first line below the speaker.
    void (*drawChoices)(Canvas& canvas, i32 top) = nullptr;
    const FormCaptions* captions = nullptr;  // set by the confirmation; cleared at the start
};

class SpeechBoxWindow : public PopupWindow {
public:
    int HandleLeftButton(InputEvent* event) override;
    int HandleRightButton(InputEvent* event) override;  // HandleSpeechBoxRightButton
    int Close() override;  // CloseSpeechBoxWindow
    void HandleEvent(InputEvent* event) override;  // HandleSpeechBoxEvent
    void Paint() override;  // PaintSpeechBox

    BitmapButton* ok = nullptr;
    BitmapButton* cancel = nullptr;
    PushButton* steps[MAX_FORM_STEPS] = {};
    CommandForm* form = nullptr;
    i32 top = 0;
    u32 stepCount = 0;
};

extern SpeechBoxWindow g_infoBox;

void InitSpeechBoxWindow();
void DestroySpeechBoxButtons();

// Lays the box out for the form and opens it; an open box only has its speaker, remark and
// choices drawn again.
void ShowCommandForm(SpeechBoxWindow* box, CommandForm* form);
void CreateFormChoiceButtons(SpeechBoxWindow* box, CommandForm* form);
void PaintSpeechBox(SpeechBoxWindow* box);
void DrawFormBodyText(SpeechBoxWindow* box);
void DrawFormPreviewLine(SpeechBoxWindow* box);
// Step button index again, after its caption changed.
void RedrawSpeechBoxChoice(SpeechBoxWindow* box, u32 index);
void CloseSpeechBoxWindow(SpeechBoxWindow* box);
