// The world's notices, formatted by the message engine and shown in the message box.
#include "screens/world_notices.h"

#include "toolkit/message_box.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/outside_calls.h"

namespace {}  // namespace

// Turns message numbers into text through the message engine and hands the result to the message
// box, timed with a given sound or as a failure or success notice.
void ShowWorldMessageTimed(u32 number, u32 officer, const char* text, u32 sound, u32 tenths)
{
    const uint32_t officers[] = {officer};
    const char* const texts[] = {text};
    // NO_OFFICER and a null text become empty argument lists, so neither placeholder reaches the
    // formatter as a value.
    const char* message = FormatMessageWithArgs(number, officer == NO_OFFICER ? std::span<const uint32_t>{} : officers,
                                                {}, {}, text == nullptr ? std::span<const char* const>{} : texts);
    ShowMessageTimed(message, sound, tenths, MESSAGE_BOX_CENTRED);
}

void ShowWorldNoticeWithOk(const char* text) { ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED); }

void ShowFailureMessageNumber(u32 number) { ShowFailureMessage(FormatMessageText(number)); }
void ShowSuccessMessageNumber(u32 number) { ShowSuccessMessage(FormatMessageText(number)); }
