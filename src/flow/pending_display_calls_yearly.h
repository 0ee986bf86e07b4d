#pragma once
// Calls of the per-force, yearly, succession and historical events into units that have not
// landed yet, by their own names. Each guarded section gives way to its unit's header as soon
// as that header exists; the weak stand-in bodies are in pending_display_calls_yearly.cpp.

#include <span>

#include "platform/support.h"

#include "world/messages.h"

// The message box and the short speech: the script vocabulary's stand-ins serve until the
// toolkit and the faces land.
#if __has_include("toolkit/message_box.h")
#include "toolkit/message_box.h"
#else
#include "world/pending_script_calls.h"
#endif

#if __has_include("toolkit/popup_menu.h")
#include "toolkit/popup_menu.h"
#else
u32 ShowMenuAt(u32 x, u32 y, u32 count, const char* const* strings, u32 cancellable,
               u32 mostRows, u32 minWidth);
#endif

#if __has_include("world/faces.h")
#include "world/faces.h"
#else
#include "world/pending_script_calls.h"
void ShowEventPicture(u32 picture, const char* text, u32 soundEffect, u32 confirm);
#endif

// The officer chooser, annexation and the officer randomisers have no header yet.
u32 SelectOneOfficer(u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
void AnnexForce(u32 receiver, u32 submitter);
void RandomizeOfficerAffinityAndTraits(u32 officer);
