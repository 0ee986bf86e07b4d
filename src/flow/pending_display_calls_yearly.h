#pragma once
// Calls of the per-force, yearly, succession and historical events into units that have not
// landed yet, by their own names. Each guarded section gives way to its unit's header as soon
// as that header exists; the weak stand-in bodies are in pending_display_calls_yearly.cpp.

#include <span>

#include "platform/support.h"

#include "world/messages.h"

#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "screens/faces.h"

// The officer chooser, annexation and the officer randomisers have no header yet.
u32 SelectOneOfficer(u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
void AnnexForce(u32 receiver, u32 submitter);
void RandomizeOfficerAffinityAndTraits(u32 officer);
