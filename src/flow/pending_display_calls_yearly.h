#pragma once
// Calls of the per-force, yearly, succession and historical events into units that have not
// landed yet, by their own names. Each guarded section gives way to its unit's header as soon
// as that header exists; the weak stand-in bodies are in pending_display_calls_yearly.cpp.

#include <span>

#include "platform/support.h"

#if __has_include("world/messages.h")
#include "world/messages.h"
#else
const char* FormatMessageOfficersCities(u32 number, std::span<const u32> officers,
                                        std::span<const u32> cities);
u32 RunMessageScript(u32 number);
u32 GetMessageResult(u32 index);
#endif

#if __has_include("toolkit/message_box.h")
#include "toolkit/message_box.h"
#else
void ShowMessageWithOk(const char* text, u32 sound, u32 y);
void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y);
int AskYesNo(const char* text);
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
void OfficerSays(u32 officer, const char* text);
void ShowEventPicture(u32 picture, const char* text, u32 soundEffect, u32 confirm);
#endif

// The officer chooser, annexation, a governor's independence and the officer randomisers
// have no header yet.
u32 SelectOneOfficer(u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
void AnnexForce(u32 receiver, u32 submitter);
void DeclareIndependence(u32 city, u32 officer, u32 slot);
void RandomizeOfficerAffinityAndTraits(u32 officer);
