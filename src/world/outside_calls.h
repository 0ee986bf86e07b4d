#pragma once
// What the world asks of the layers above it: the turn engine, the main map, the face buffer and
// the notices of the screens. Until the first two land, their calls are recorded
// (pending_*_calls.cpp) so tests can see them.

#include <string>
#include <vector>

#include "platform/support.h"

// A ruler died on the strategy map: the succession settles his force.
void HandleWorldRulerDeath(u32 ruler);
// A city changed hands: its marker on the main map is drawn again.
void RedrawCityMarker(u32 city);
// No force or no person's force is left: fade to black, clear the canvas, end with code 1.
void EndProgramAfterLastForce();
// The officer sorts overwrite the memory that also holds the last face shown (world/faces.h).
void MarkFaceBufferEmpty();

// Shown by the screens (screens/world_notices.cpp). Message `number` formatted with `officer` as
// officer variable 1 (0xFFFF: none) and `text` as text variable 1 (nullptr: none), shown as a
// timed notice without buttons: wave effect `sound` (0xFFFF: silent), `tenths` of the message
// pause, centred on the screen.
void ShowWorldMessageTimed(u32 number, u32 officer, const char* text, u32 sound, u32 tenths);
// A GBK text shown in a box closed by its OK button, centred, silent.
void ShowWorldNoticeWithOk(const char* text);

// The record of calls that reached a stand-in instead of the real routine.
struct PendingCall {
    std::string routine;
    u32 number = 0;
    u32 argument = 0xFFFF;
    std::string text;
    u32 sound = 0xFFFF;
};
const std::vector<PendingCall>& GetPendingCalls();
void RecordPendingCall(PendingCall call);
void ClearPendingCalls();
