// Calls of the start-up sequence into units that have not landed yet. Each section gives way to
// its unit's header as soon as that exists; the weak stand-in bodies are in
// pending_startup_calls.cpp. Delete a section once its header is in place.
#pragma once

#include <string>
#include <vector>

#include "platform/support.h"

// The message box.
#if __has_include("toolkit/message_box.h")
#include "toolkit/message_box.h"
#else
void BuildMessageBox();
#endif

// The pop-up menu and the number input box.
#if __has_include("toolkit/popup_menu.h")
#include "toolkit/popup_menu.h"
#else
// ShowMenuAt centred: the chosen index, 0xFFFF when cancelled.
u32 ShowMenu(u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth);
void BuildNumberInputBox();
#endif

// Faces.
#if __has_include("world/faces.h")
#include "world/faces.h"
#else
void ResetFaceCache();
#endif

// What the stand-ins were asked, one line per call ("ShowMenu 2 <first entry>", "ResetFaceCache",
// ...). The menus answer from PendingMenuAnswers (flow/pending_calls.h).
std::vector<std::string>& PendingStartupCallLog();
void ResetPendingStartupCalls();
