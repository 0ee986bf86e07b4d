#pragma once
// How the message scripts talk to the person: notices, questions, officers' speech and the
// windows and pictures a script keeps open in its slots. By default each goes to the game's own
// windows (screens/script_windows.cpp); a test installs its own presenter and sees every call.

#include "platform/support.h"

class PanelWindow;

class ScriptPresenter {
public:
    virtual ~ScriptPresenter() = default;
    // A notice without a button for the standard pause, at y (0xFFFF: centred).
    virtual void Notice(const char* text, u32 y) = 0;
    // A centred notice closed by its OK button.
    virtual void Confirm(const char* text) = 0;
    virtual bool Ask(const char* text) = 0;
    // One line in a short-lived face window at (x, y) (0xFFFF centres), closed after its pause.
    virtual void SayAt(u32 x, u32 y, u32 officer, const char* text) = 0;
    virtual void Say(u32 officer, const char* text) = 0;
    // The windows of the slots: each stays open until Close, which also frees it.
    virtual PanelWindow* OpenSpeech(u32 x, u32 y, u32 officer) = 0;
    virtual void ClearText(PanelWindow* window) = 0;
    // The text cleared, then the new one in a balloon.
    virtual void Speak(PanelWindow* window, const char* text) = 0;
    virtual PanelWindow* OpenPicture(u32 picture) = 0;
    // A 96 x 96 window at (x, y) with the item's picture.
    virtual PanelWindow* OpenItem(i32 x, i32 y, u32 item) = 0;
    virtual void Close(PanelWindow* window) = 0;
};

// nullptr: the game's own windows.
void SetScriptPresenter(ScriptPresenter* presenter);

// The game's own windows, defined by the screens above the world.
ScriptPresenter& GameScriptWindows();
