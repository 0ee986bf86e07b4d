// The speech box of the command forms.

#include "strategy/speech_box.h"

#include <algorithm>

#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "world/officers.h"

// The one box that InitSpeechBoxWindow and DestroySpeechBoxButtons work on; the drawing and layout
// functions take whichever box they are given.
SpeechBoxWindow g_infoBox;

namespace {

constexpr u32 SPEECH_BOX_ID = 0;
constexpr i32 BOX_W = 336, BOX_H = 160;
constexpr i32 OK_X = 184, CANCEL_X = 248, BUTTON_Y = 8, BUTTON_W = 40, BUTTON_H = 20;
constexpr u32 OK_PICTURES[2] = {13952, 14352}, CANCEL_PICTURES[2] = {14752, 15152};
constexpr i32 STEP_X = 64, STEP_Y = 36, STEP_PITCH = 28, STEP_W = 84, STEP_H = 20;
constexpr u32 STEP_LABEL_COLOURS = 9 | (15 << 8);  // 9, and 15 while pressed
constexpr i32 FACE_X = 12, FACE_Y = 12;
constexpr i32 NAME_X = 88, NAME_Y = 8, NAME_W = 104, NAME_H = 16;
constexpr i32 CHOICE_X = 168, CHOICE_W = 104, CHOICE_LINE = 28;
constexpr u32 TEXT_MODE_TRANSPARENT = 4;

bool IsOpen(const SpeechBoxWindow& box) { return (box.flags & WINDOW_OPEN) != 0; }

// A null form counts as having no speaker, so callers need no null check before asking.
bool HasSpeaker(const CommandForm* form) { return form != nullptr && static_cast<u32>(form->speaker) != NO_SPEAKER; }

// Wipes an area back to the panel pattern. Text here is printed in transparent mode, which leaves
// the old pixels standing, so an area must be cleared before new text goes over it.
void ClearToBackdrop(SpeechBoxWindow* box, i32 x, i32 y, i32 w, i32 h)
{
    DrawTiledBackdrop(&box->canvas, x, y, w, h, g_panelColours, 0);
}

// Reads box->form without a check: the form must be set and have a speaker.
void DrawSpeaker(SpeechBoxWindow* box)
{
    Canvas& c = box->canvas;
    DrawOfficerFace(&c, FACE_X, FACE_Y, static_cast<u32>(box->form->speaker), 1);
    c.SetCanvasTextMode(TEXT_MODE_TRANSPARENT);
    // The literal is broken after \x1b because C and A are hex digits, and the escape would
    // otherwise swallow them.
    c.PrintCanvasFormatAt(NAME_X, NAME_Y,
                          "\x1b"
                          "CA%s \x1b"
                          "CF说"_gbk,
                          GetOfficerName(static_cast<u32>(box->form->speaker)));
}

void DeleteStepButtons(SpeechBoxWindow* box)
{
    // The loop variable is a reference to the array slot, so the null is stored in the box and a
    // second call finds nothing to delete. Each button leaves the child list before it is deleted,
    // or the box would keep a dangling pointer.
    for (PushButton*& b : box->steps) {
        if (b != nullptr) {
            box->RemoveChildView(b);
            delete b;
            b = nullptr;
        }
    }
}

}  // namespace

void InitSpeechBoxWindow()
{
    // Frees the buttons of an earlier call first; the new ones below would otherwise overwrite the
    // only pointers to them.
    DestroySpeechBoxButtons();
    SpeechBoxWindow& box = g_infoBox;
    InitPopupWindowDefault(&box, SPEECH_BOX_ID, 0, 0, BOX_W, BOX_H);
    box.ok =
        new BitmapButton(SPEECH_BOX_OK_BUTTON, OK_X, BUTTON_Y, BUTTON_W, BUTTON_H, OK_PICTURES[0], OK_PICTURES[1], 0);
    box.cancel = new BitmapButton(SPEECH_BOX_CANCEL_BUTTON, CANCEL_X, BUTTON_Y, BUTTON_W, BUTTON_H, CANCEL_PICTURES[0],
                                  CANCEL_PICTURES[1], 0);
    box.ok->flags |= BUTTON_VISIBLE;
    box.cancel->flags |= BUTTON_VISIBLE;
    box.AddChildView(box.ok);
    box.AddChildView(box.cancel);
}

void DestroySpeechBoxButtons()
{
    SpeechBoxWindow& box = g_infoBox;
    DeleteStepButtons(&box);
    for (BitmapButton** b : {&box.ok, &box.cancel}) {
        if (*b != nullptr) {
            box.RemoveChildView(*b);
            delete *b;
            *b = nullptr;
        }
    }
    // With no form and no steps, a right click goes to the base class and no step id matches in
    // HandleEvent.
    box.form = nullptr;
    box.stepCount = 0;
    box.top = 0;
}

void ShowCommandForm(SpeechBoxWindow* box, CommandForm* form)
{
    // An open box keeps its position, size and buttons; only its contents are drawn again, and the
    // layout below is skipped.
    if (IsOpen(*box)) {
        if (HasSpeaker(form)) {
            DrawOfficerFace(&box->canvas, FACE_X, FACE_Y, static_cast<u32>(form->speaker), 1);
            ClearToBackdrop(box, NAME_X, NAME_Y, NAME_W, NAME_H);
            DrawSpeaker(box);
        }
        DrawFormBodyText(box);
        DrawFormPreviewLine(box);
        return;
    }
    box->form = form;
    // box->steps has MAX_FORM_STEPS slots, so a form that asks for 20 steps gets 13.
    box->stepCount = std::min<u32>(form->stepCount, MAX_FORM_STEPS);
    const i32 width = std::max(form->width, SPEECH_BOX_MIN_WIDTH);
    // The speaker takes a strip at the top, and top is the offset that moves the body below it. A
    // form 100 high becomes a box 196 high with a speaker and stays at 100 without one.
    box->top = HasSpeaker(form) ? SPEECH_BOX_SPEAKER_TOP : 0;
    const i32 height = form->height + box->top;
    const i32 w = MapScreenWidth(), h = MapScreenHeight();
    Point at = g_speechBoxPosition;
    // An x of 0xFFFF means that no position is stored, and then both axes are centred. HandleEvent
    // stores one after the box has been dragged.
    if (at.x == 0xFFFF) {
        at = {CentredWindowStart(width, w), CentredWindowStart(height, h)};
    }
    if (box->ok != nullptr && box->cancel != nullptr) {
        // A form that can't be cancelled hides Cancel and puts OK in its place at the right. The
        // flag is set again in the other case because the same two buttons serve one form after
        // another.
        if (form->cancellable) {
            box->ok->rect.pos = {OK_X, box->top + BUTTON_Y};
            box->cancel->rect.pos = {CANCEL_X, box->top + BUTTON_Y};
            box->cancel->flags |= BUTTON_VISIBLE;
        } else {
            box->ok->rect.pos = {CANCEL_X, box->top + BUTTON_Y};
            box->cancel->flags &= ~BUTTON_VISIBLE;
        }
    }
    // Needs stepCount and top, so it comes after both are set.
    CreateFormChoiceButtons(box, form);
    // Keeps the box on the screen: with a screen 640 wide and a box 336 wide, a stored x of 400
    // becomes 304. The outer max wins when the box is larger than the screen, which pins it to 0.
    box->MovePopupWindow(std::max(0, std::min(at.x, w - width)), std::max(0, std::min(at.y, h - height)), width,
                         height);
}

void CreateFormChoiceButtons(SpeechBoxWindow* box, CommandForm* form)
{
    DeleteStepButtons(box);
    for (u32 i = 0; i < box->stepCount; ++i) {
        const i32 row = static_cast<i32>(i);
        // The default column: step 2 under a speaker lands at y 96 + 36 + 2 * 28 = 188.
        Point at{STEP_X, box->top + STEP_Y + STEP_PITCH * row};
        Point size{STEP_W, STEP_H};
        if (form->positions != nullptr || form->sizes != nullptr) {
            at = form->positions != nullptr ? Point{form->positions[i].x, form->positions[i].y + box->top}
                                            : Point{STEP_X, STEP_Y + STEP_PITCH * row};
            size = form->sizes != nullptr ? Point{form->sizes[i].x + 4, form->sizes[i].y + 4} : size;
        }
        // The id carries the step's index, which HandleEvent gets back by subtracting
        // SPEECH_BOX_STEP_FIRST.
        PushButton* b = new PushButton(SPEECH_BOX_STEP_FIRST + i, at.x, at.y, size.x, size.y,
                                       form->labels != nullptr ? form->labels[i] : nullptr);
        b->labelColour = STEP_LABEL_COLOURS;
        box->steps[i] = b;
        box->AddChildView(b);
    }
}

void PaintSpeechBox(SpeechBoxWindow* box)
{
    // The frame covers the whole box, so it has to be drawn before the contents.
    DrawFramedBox(&box->canvas, 0, 0, box->rect.size.x, box->rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    if (HasSpeaker(box->form)) {
        DrawSpeaker(box);
    }
    DrawFormBodyText(box);
    DrawFormPreviewLine(box);
}

void DrawFormBodyText(SpeechBoxWindow* box)
{
    const CommandForm* form = box->form;
    // The balloon belongs to the speaker's strip, so a remark without a speaker is not drawn.
    if (!HasSpeaker(form) || form->remarkText == nullptr) {
        return;
    }
    // Rows 24 to 95 are cleared, which ends exactly where the body starts at
    // SPEECH_BOX_SPEAKER_TOP, so the step buttons are left alone.
    ClearToBackdrop(box, 80, 24, 248, 72);
    DrawSpeechBalloonLeft(&box->canvas, 80, 48, form->remarkText);
}

void DrawFormPreviewLine(SpeechBoxWindow* box)
{
    const CommandForm* form = box->form;
    // A form with its own drawing function takes over completely: neither the captions nor
    // choiceText are used.
    if (form != nullptr && form->drawChoices != nullptr) {
        form->drawChoices(box->canvas, box->top);
        return;
    }
    // Captions go with the choice text, so without that text they are left out too.
    if (form == nullptr || form->choiceText == nullptr) {
        return;
    }
    Canvas& c = box->canvas;
    if (const FormCaptions* captions = form->captions) {
        const Rect& panel = captions->panel;
        // Panel and caption positions are relative to the body, hence the added top.
        ClearToBackdrop(box, panel.pos.x, box->top + panel.pos.y, panel.size.x, panel.size.y);
        c.SetCanvasTextMode(TEXT_MODE_TRANSPARENT);
        for (u32 i = 0; i < captions->count; ++i) {
            const FormCaption& caption = captions->items[i];
            c.PrintCanvasFormatAt(caption.at.x, box->top + caption.at.y,
                                  "\x1b"
                                  "CF%s",
                                  caption.text);
        }
    }
    // Clears one line of 28 for each step, so 4 steps clear 112. The line height equals
    // STEP_PITCH, which keeps each line of text level with its button in the default column.
    ClearToBackdrop(box, CHOICE_X, box->top + 32, CHOICE_W, static_cast<i32>(box->stepCount) * CHOICE_LINE);
    c.SetCanvasTextMode(TEXT_MODE_TRANSPARENT);
    c.SetCanvasLineHeight(CHOICE_LINE);
    c.PrintCanvasFormatAt(176, box->top + 38,
                          "\x1b"
                          "CF%s",
                          form->choiceText);
}

void RedrawSpeechBoxChoice(SpeechBoxWindow* box, u32 index)
{
    // The range test must come first, since it guards the array access after it.
    if (index < MAX_FORM_STEPS && box->steps[index] != nullptr && IsOpen(*box)) {
        box->steps[index]->Draw();
    }
}

void CloseSpeechBoxWindow(SpeechBoxWindow* box)
{
    if (IsOpen(*box)) {
        box->ClosePopupWindow();
        // The step buttons belong to one showing of a form and go with it; OK and Cancel stay
        // until DestroySpeechBoxButtons.
        DeleteStepButtons(box);
    }
}

int SpeechBoxWindow::HandleLeftButton(InputEvent* event) { return DispatchLeftButtonToChildren(event); }

int SpeechBoxWindow::HandleRightButton(InputEvent* event)
{
    // Has the same effect as the Cancel button, and only for forms that allow it.
    if (form != nullptr && form->cancellable) {
        g_modalDone = 1;
        g_modalResult = FORM_RESULT_CANCEL;
        return 1;
    }
    return Window::HandleRightButton(event);
}

int SpeechBoxWindow::Close()
{
    CloseSpeechBoxWindow(this);
    return 1;
}

void SpeechBoxWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    // OK and the step buttons only set g_modalResult; Cancel raises g_modalDone as well. With
    // three steps, id 258 gives result 2 and id 259 matches no step.
    if (event->id == SPEECH_BOX_OK_BUTTON) {
        g_modalResult = FORM_RESULT_OK;
    } else if (event->id == SPEECH_BOX_CANCEL_BUTTON) {
        g_modalDone = 1;
        g_modalResult = FORM_RESULT_CANCEL;
    } else if (event->id >= SPEECH_BOX_STEP_FIRST && event->id < SPEECH_BOX_STEP_FIRST + stepCount) {
        g_modalResult = event->id - SPEECH_BOX_STEP_FIRST;
    } else if (event->id == id) {
        // A press on the box itself drags it, and the place where it ends up is kept for the next
        // ShowCommandForm.
        DragPopupWindow();
        g_speechBoxPosition = screenPosition;
    }
}

void SpeechBoxWindow::Paint() { PaintSpeechBox(this); }
