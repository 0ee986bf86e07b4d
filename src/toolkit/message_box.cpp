/*
 * Sizes one shared box to a text, opens it over the screen and waits there for a button, a right
 * click or a timed pause. The blocking calls take the same path: refuse if a box is open, push the
 * modal state, lay out and open, wait, then CloseMessageBox, which puts the screen and the outer
 * modal state back. HandleEvent and HandleRightButton end the wait through g_modalResult or
 * g_modalDone, and AskYesNo turns that into its answer. The buttons are built at the first layout
 * and kept for later boxes.
 */
#include "toolkit/message_box.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/canvas.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/text_layout.h"

MessageBoxWindow g_messageBox;

namespace {

constexpr i32 MESSAGE_BUTTON_WIDTH = 128;
constexpr i32 MESSAGE_BUTTON_HEIGHT = 20;
constexpr u32 MESSAGE_BOX_FRAME_STYLE = 7;
constexpr u32 STANDARD_PAUSE = 2;

void PlayBoxSound(u32 sound)
{
    if (sound != MESSAGE_BOX_NO_SOUND) PlaySoundEffectDefault(sound);
}

// A negative y hides the button but leaves its old place and label; the next layout with a real y
// shows it again.
void PlaceButton(PushButton* button, i32 x, i32 y, const char* label)
{
    if (button == nullptr) return;
    if (y < 0) {
        button->flags &= ~BUTTON_VISIBLE;
        return;
    }
    button->SetViewRect(x, y, MESSAGE_BUTTON_WIDTH, MESSAGE_BUTTON_HEIGHT);
    button->SetLabel(label);
    button->flags |= BUTTON_VISIBLE;
}

// There is one box: a second use while it is open would save the screen under it twice and lose
// the outer text. Such a use is a caller's fault: it is refused (the outer box stays as it is,
// a question answers "no"), said on standard error, and stops a debug build.
bool RefuseWhileOpen(const char* text)
{
    if (!IsMessageBoxOpen()) return false;
    std::fprintf(stderr, "heshuan: message box refused while one is open: \"%s\" over \"%s\"\n",
                 GbkToUtf8(text != nullptr ? text : "").c_str(), GbkToUtf8(g_messageBox.text).c_str());
    assert(!"a message box was asked for while one is open");
    return true;
}

}  // namespace

int MessageBoxWindow::HandleRightButton(InputEvent* event) { return CancelOnRightButton(event); }

// The first button ends the loop with result 1. The second sets only g_modalDone, so the result
// stays NO_EVENT_ID, just as after a right click. A press elsewhere drags the box and the loop
// goes on.
void MessageBoxWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) return;
    if (event->id == MESSAGE_BOX_FIRST_ID)
        g_modalResult = 1;
    else if (event->id == MESSAGE_BOX_SECOND_ID)
        g_modalDone = 1;
    else
        DragPopupWindow();
}

void MessageBoxWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1],
                  MESSAGE_BOX_FRAME_STYLE, 0);
}

// The text has 16 pixels of margin, 8 pixels a column and 20 a line. Two lines of 10 columns as a
// question give width max(160, 112) = 160, height 40 + 76 = 116, and buttons at x 16, y 60 and 84.
// In both modes with buttons the first one sits at 20 * lines + 20, which AskYesNo counts on.
MessageBoxLayout GetMessageBoxLayout(const char* text, u32 mode)
{
    MessageBoxLayout l{};
    l.columns = MeasureText(&l.lines, text != nullptr ? text : "");
    l.width = std::max(160, 8 * l.columns + 32);
    l.height = 20 * l.lines + (mode == MESSAGE_BOX_YES_NO ? 76 : mode == MESSAGE_BOX_CONFIRM ? 52 : 32);
    l.buttonX = (l.width - MESSAGE_BUTTON_WIDTH) / 2;
    l.firstY = mode == MESSAGE_BOX_YES_NO ? l.height - 56 : mode == MESSAGE_BOX_CONFIRM ? l.height - 32 : -1;
    l.secondY = mode == MESSAGE_BOX_YES_NO ? l.height - 32 : -1;
    return l;
}

// The pointer first doubles as the "already built" mark, so later calls do nothing until
// DestroyMessageBoxButtons clears it. The 144 x 64 size is only a start: MoveTo replaces it when
// the box opens.
void BuildMessageBox()
{
    if (g_messageBox.first != nullptr) return;
    InitPopupWindowDefault(&g_messageBox, 0, 0, 0, 144, 64);
    g_messageBox.first =
        new PushButton(MESSAGE_BOX_FIRST_ID, 0, 0, MESSAGE_BUTTON_WIDTH, MESSAGE_BUTTON_HEIGHT, nullptr);
    g_messageBox.second =
        new PushButton(MESSAGE_BOX_SECOND_ID, 0, 0, MESSAGE_BUTTON_WIDTH, MESSAGE_BUTTON_HEIGHT, nullptr);
    g_messageBox.first->fillColour = 0x87;
    g_messageBox.second->fillColour = 0x88;
    g_messageBox.first->labelColour = 15;
    g_messageBox.second->labelColour = 15;
    g_messageBox.AddChildView(g_messageBox.first);
    g_messageBox.AddChildView(g_messageBox.second);
    g_messageBox.canvas.SetCanvasColours(15, static_cast<int>(g_panelColours[1]));
}

void DestroyMessageBoxButtons()
{
    if (IsMessageBoxOpen()) g_messageBox.ClosePopupWindow();
    for (PushButton** button : {&g_messageBox.first, &g_messageBox.second}) {
        if (*button == nullptr) continue;
        // Detached before the delete, so that the box keeps no pointer to a freed child.
        g_messageBox.RemoveChildView(*button);
        delete *button;
        *button = nullptr;
    }
}

bool IsMessageBoxOpen() { return (g_messageBox.flags & WINDOW_OPEN) != 0; }

// Drops only the box's own record of its saved area; the shared save order and the stack counters
// are emptied by ResetScreenSaveStack.
void ResetMessageBox()
{
    g_messageBox.flags &= ~(WINDOW_OPEN | WINDOW_FRONT);
    g_messageBox.saveOffset = -1;
    g_messageBox.ownSave.clear();
    g_messageBox.text.clear();
}

void ResetMessageTextStyle(Canvas* canvas)
{
    canvas->SetCanvasColours(15, 0);
    canvas->SetCanvasTextMode(4);
    // Must agree with the 20 pixels a line in GetMessageBoxLayout, or the text would run into the
    // buttons.
    canvas->SetCanvasLineHeight(20);
}

void LayoutMessageBox(i32 x, i32 y, const char* text, u32 mode)
{
    BuildMessageBox();
    if (text == nullptr) text = "";
    MessageBoxLayout l = GetMessageBoxLayout(text, mode);
    g_messageBox.mode = mode;
    g_messageBox.text = text;
    ++g_messageBox.openings;
    PlaceButton(g_messageBox.first, l.buttonX, l.firstY, mode == MESSAGE_BOX_YES_NO ? "可"_gbk : "确认"_gbk);
    PlaceButton(g_messageBox.second, l.buttonX, l.secondY, "否"_gbk);
    DeferCanvasUpdate(0);
    ResetMessageTextStyle(&g_messageBox.canvas);
    // The far edges are pulled in first and zero is applied last, so a box larger than the screen
    // still shows its top left corner.
    if (y + l.height > g_screenRect.size.y) y = g_screenRect.size.y - l.height;
    if (x + l.width > g_screenRect.size.x) x = g_screenRect.size.x - l.width;
    x = x / 8 * 8;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // This also opens the box, so the buttons need their places and labels by now.
    g_messageBox.MoveTo(x, y, l.width, l.height);
    {
        ScopedDraw section;
        g_messageBox.canvas.SetCanvasRect(g_messageBox.GetScreenRect());
        ResetMessageTextStyle(&g_messageBox.canvas);
        // The text goes in as an argument, not as the format, so a percent sign in it is printed
        // as it is.
        g_messageBox.canvas.PrintCanvasFormatAt(16, 16, "%s", text);
    }
    DeferCanvasUpdate(1);
}

void OpenMessageBox(const char* text, u32 mode, u32 y)
{
    PushModalState();
    MessageBoxLayout l = GetMessageBoxLayout(text, mode);
    // Half the free width, rounded down to a multiple of 8: 640 - 168 = 472 gives 232 rather than
    // 236.
    i32 x = (g_screenRect.size.x - l.width) / 16 * 8;
    i32 top = static_cast<i32>(y);
    if (y == MESSAGE_BOX_CENTRED)
        top = (g_screenRect.size.y - 20 * (l.lines + (mode == MESSAGE_BOX_CONFIRM ? 1 : 0)) - 32) / 2;
    LayoutMessageBox(x, top, text, mode);
}

void CloseMessageBox()
{
    g_messageBox.ClosePopupWindow();
    PopModalState();
}

void ShowMessageWithOk(const char* text, u32 sound, u32 y)
{
    // Tested before anything is pushed, so a refused call leaves the modal stack as it was.
    if (RefuseWhileOpen(text)) return;
    OpenMessageBox(text, MESSAGE_BOX_CONFIRM, y);
    PlayBoxSound(sound);
    RunModalLoop();
    CloseMessageBox();
}

void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y)
{
    if (RefuseWhileOpen(text)) return;
    OpenMessageBox(text, MESSAGE_BOX_TIMED, y);
    PlayBoxSound(sound);
    WaitMessagePause(static_cast<int>(tenths));
    CloseMessageBox();
}

void ShowFailureMessage(const char* text)
{
    ShowMessageTimed(text, FAILURE_SOUND, STANDARD_PAUSE, MESSAGE_BOX_CENTRED);
}
void ShowSuccessMessage(const char* text)
{
    ShowMessageTimed(text, SUCCESS_SOUND, STANDARD_PAUSE, MESSAGE_BOX_CENTRED);
}

int AskYesNo(const char* text)
{
    if (RefuseWhileOpen(text)) return 0;
    PushModalState();
    Point m = GetMousePosOnScreen();
    MessageBoxLayout l = GetMessageBoxLayout(text, MESSAGE_BOX_YES_NO);
    // The first button's middle lies 20 * lines + 30 below the box's top, so this puts it under
    // the pointer. Near a screen edge LayoutMessageBox shifts the box and the two may part.
    LayoutMessageBox((m.x - l.width / 2) / 8 * 8, m.y - 20 * l.lines - 30, text, MESSAGE_BOX_YES_NO);
    // Kept in a local, because CloseMessageBox puts the outer loop's result back into
    // g_modalResult.
    u32 r = RunModalLoop();
    CloseMessageBox();
    return r == 1 ? 1 : 0;
}
