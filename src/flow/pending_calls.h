#pragma once
// Calls of the turn engine, the saved games and the ending into units that have not landed yet.
// Each section stands for one header and gives way to it as soon as that header exists; the
// stand-in bodies are in pending_calls.cpp. Delete a section once its header is in place.

#include <vector>

#include "platform/support.h"

#if __has_include("toolkit/modal.h")
#include "toolkit/modal.h"
#else
u32 RunModalLoop();
class PanelWindow {
public:
    int Close() { return 1; }
};
#endif

#if __has_include("toolkit/message_box.h")
#include "toolkit/message_box.h"
#else
// ShowMessageWithOk, ShowMessageTimed and AskYesNo stand in with the script vocabulary's calls.
#include "world/pending_script_calls.h"
void DestroyMessageBoxButtons();
#endif

#if __has_include("toolkit/popup_menu.h")
#include "toolkit/popup_menu.h"
#else
u32 ShowMenuAt(u32 x, u32 y, u32 count, const char* const* strings, u32 cancellable,
               u32 mostRows, u32 minWidth);
u32 ShowMenuByCallback(u32 count, const char* (*textRoutine)(u32 index), u32 cancellable,
                       u32 mostRows, u32 minWidth);
void DestroyNumberInputBox();
// The rows the next menus choose, first to last; cancelled when none is left.
std::vector<u32>& PendingMenuAnswers();
#endif

#if __has_include("toolkit/list_window.h")
#include "toolkit/list_window.h"
#else
extern u32 g_officerMarks[401];
#endif

#if __has_include("world/faces.h")
#include "world/faces.h"
#else
// OfficerSays stands in with the script vocabulary's calls.
#include "world/pending_script_calls.h"
void OpenOfficerSpeechCentred(PanelWindow* window, u32 officer, const char* text, u32 faceOnLeft);
#endif
