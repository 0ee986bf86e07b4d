// Stand-in until the message engine and the message box land: the calls are only recorded.
#include "world/message_calls.h"
#include "world/outside_calls.h"

void ShowWorldMessageTimed(u32 number, u32 officer, const char* text, u32 sound, u32 tenths)
{
    (void)tenths;
    RecordPendingCall({"ShowWorldMessageTimed", number, officer, text != nullptr ? text : "", sound});
}

void ShowWorldNoticeWithOk(const char* text) { RecordPendingCall({"ShowWorldNoticeWithOk", 0, 0xFFFF, text, 0xFFFF}); }
