// The one message box: a question answered with "可" or "否", a notice closed with "确认", and a
// timed notice without a button. Its size follows the text; questions open under the pointer so
// that it rests on "可". Every form keeps the modal state of the loop it was opened from.
#pragma once

#include <string>

#include "toolkit/button.h"

constexpr u32 MESSAGE_BOX_YES_NO = 0;
constexpr u32 MESSAGE_BOX_CONFIRM = 1;
constexpr u32 MESSAGE_BOX_TIMED = 2;
constexpr u32 MESSAGE_BOX_FIRST_ID = 256;
constexpr u32 MESSAGE_BOX_SECOND_ID = 257;
constexpr u32 MESSAGE_BOX_CENTRED = 0xFFFF;  // y of the centred forms
constexpr u32 MESSAGE_BOX_NO_SOUND = 0xFFFF;
constexpr u32 FAILURE_SOUND = 7;
constexpr u32 SUCCESS_SOUND = 6;

class MessageBoxWindow : public PopupWindow {
public:
    int HandleRightButton(InputEvent* event) override;  // CancelOnRightButton
    void HandleEvent(InputEvent* event) override;  // HandleMessageBoxEvent
    void Paint() override;  // PaintMessageBox

    PushButton* first = nullptr;  // 256
    PushButton* second = nullptr;  // 257
    // What the box shows now: its mode, a copy of the text, and how many times it was laid out.
    u32 mode = MESSAGE_BOX_TIMED;
    std::string text;
    u32 openings = 0;
};
extern MessageBoxWindow g_messageBox;

// Where the box and its buttons go for a text, before the screen moves it.
struct MessageBoxLayout {
    i32 width, height;
    i32 lines, columns;
    i32 buttonX, firstY, secondY;  // a y of -1: the button is hidden
};
MessageBoxLayout GetMessageBoxLayout(const char* text, u32 mode);

void BuildMessageBox();
void DestroyMessageBoxButtons();
// Text colour 15 on 0, mode 4, 20 pixels a line.
void ResetMessageTextStyle(Canvas* canvas);
void LayoutMessageBox(i32 x, i32 y, const char* text, u32 mode);
void OpenMessageBox(const char* text, u32 mode, u32 y);
void CloseMessageBox();
bool IsMessageBoxOpen();
// Forgets an open box without touching the screen (the window manager is reset with it).
void ResetMessageBox();

void ShowMessageWithOk(const char* text, u32 sound, u32 y);
void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y);
void ShowFailureMessage(const char* text);
void ShowSuccessMessage(const char* text);
// 1 when "可" was pressed.
int AskYesNo(const char* text);
