// The message scripts' windows: the message box, the face windows and the pictures.
#include "platform/canvas.h"
#include "screens/faces.h"
#include "toolkit/message_box.h"
#include "world/script_presentation.h"

namespace {

// Forwards the scripts' presenter calls to the message box, the face windows and the picture
// windows, keeping no state of its own. OpenSpeech, OpenPicture and OpenItem hand back a heap
// window that the caller holds, may clear or write in, and has to give to Close, which frees it.
constexpr u32 STANDARD_PAUSE = 2;

class ScriptWindows final : public ScriptPresenter {
public:
    // The script chooses the height of a timed notice only; Confirm passes the centred position
    // itself.
    void Notice(const char* text, u32 y) override { ShowMessageTimed(text, MESSAGE_BOX_NO_SOUND, STANDARD_PAUSE, y); }
    void Confirm(const char* text) override { ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED); }
    bool Ask(const char* text) override { return AskYesNo(text) != 0; }
    void SayAt(u32 x, u32 y, u32 officer, const char* text) override { OfficerSaysAt(x, y, officer, text); }
    void Say(u32 officer, const char* text) override { OfficerSays(officer, text); }
    PanelWindow* OpenSpeech(u32 x, u32 y, u32 officer) override { return OpenScriptSpeechWindow(x, y, officer); }
    void ClearText(PanelWindow* window) override { ClearScriptWindowText(window); }
    void Speak(PanelWindow* window, const char* text) override
    {
        ClearScriptWindowText(window);
        DrawScriptWindowBalloon(window, text);
    }
    PanelWindow* OpenPicture(u32 picture) override { return OpenScriptEventPicture(picture); }
    PanelWindow* OpenItem(i32 x, i32 y, u32 item) override { return OpenScriptItemWindow(x, y, item); }
    void Close(PanelWindow* window) override { CloseScriptWindow(window); }
};

}  // namespace

ScriptPresenter& GameScriptWindows()
{
    // Built on the first call and shared by later ones, so callers must not delete it.
    static ScriptWindows windows;
    return windows;
}
