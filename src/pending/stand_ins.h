#pragma once
// Stand-ins answer for the units still to be built: one file here per unit, each stand-in a
// strong definition marked STAND_IN (./check counts them). A stand-in holds no game rule: it
// shows nothing and answers "none", "no" or "cancelled". When a unit lands, delete its file (or
// its stand-ins) here; one that is left behind is a duplicate definition the linker names.

#include <string>
#include <vector>

#include "platform/support.h"

#define STAND_IN

// What the stand-ins were asked, in order. The log keeps calls only while a test has switched it
// on; the program never does, so it does not grow month by month.
struct PendingCall {
    std::string routine;
    u32 first = 0xFFFF;  // the city or officer, as the routine has it
    u32 second = 0xFFFF;  // its kind, or what the stand-in answered
};
void StartPendingCallLog();  // empties the log and keeps the calls from now on
void StopPendingCallLog();  // empties the log and keeps nothing more
const std::vector<PendingCall>& GetPendingCalls();
void LogPendingCall(const char* routine, u32 first = 0xFFFF, u32 second = 0xFFFF);
