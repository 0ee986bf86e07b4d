#include "flow/event_messages.h"

#include "flow/pending_display_calls.h"
#include "platform/input.h"

namespace {

constexpr u32 CENTRED = 0xFFFF;
constexpr std::size_t FORMATTED_TEXT_SIZE = 512;

EventMessageObserver g_eventMessageObserver = nullptr;

void Report(EventShowing how, u32 number, const MessageArgs& args = {}, u32 speaker = 0xFFFF, u32 sound = NO_SOUND,
    u32 window = 0, u32 picture = 0)
{
    if (g_eventMessageObserver != nullptr) {
        g_eventMessageObserver({how, number, args, speaker, sound, window, picture});
    }
}

// The report of a text shown from message `number`: its arguments are not known any more.
void ReportText(EventShowing how, u32 number, u32 speaker = 0xFFFF, u32 sound = NO_SOUND)
{
    Report(how, number, {}, speaker, sound);
}

} // namespace

MessageArgs::MessageArgs(OfficerIds officerIds, CityIds cityIds)
{
    for (u32 o : officerIds.ids) {
        if (officerCount < MAX_OFFICERS_NAMED) {
            officers[officerCount++] = o;
        }
    }
    for (u32 c : cityIds.ids) {
        if (cityCount < MAX_CITIES_NAMED) {
            cities[cityCount++] = c;
        }
    }
}

void SetEventMessageObserver(EventMessageObserver observer) { g_eventMessageObserver = observer; }

const char* FormatEventText(u32 number, const MessageArgs& args)
{
    return FormatMessageWithArgs(number, std::span<const u32>(args.officers, args.officerCount),
        std::span<const u32>(args.cities, args.cityCount));
}

const char* FormatEventTextWithArgs(u32 number, const MessageArgs& args, FormatArgList formatArgs)
{
    static char text[FORMATTED_TEXT_SIZE];
    static char format[FORMATTED_TEXT_SIZE];
    // The message buffer is shared: the format is copied out before the arguments (which may be
    // names in rotating buffers, never messages) are put in.
    const char* message = FormatEventText(number, args);
    std::size_t n = 0;
    while (message != nullptr && message[n] != 0 && n + 1 < sizeof(format)) {
        format[n] = message[n];
        ++n;
    }
    format[n] = 0;
    FormatStringBounded(text, sizeof(text), format, formatArgs);
    return text;
}

void TellTimed(u32 number, const MessageArgs& args, u32 sound, u32 tenths)
{
    Report(EventShowing::TIMED, number, args, 0xFFFF, sound);
    ShowMessageTimed(FormatEventText(number, args), sound, tenths, CENTRED);
}

void TellTimedText(u32 number, const char* text, u32 sound, u32 tenths)
{
    ReportText(EventShowing::TIMED, number, 0xFFFF, sound);
    ShowMessageTimed(text, sound, tenths, CENTRED);
}

void TellWithOk(u32 number, const MessageArgs& args, u32 sound)
{
    Report(EventShowing::WITH_OK, number, args, 0xFFFF, sound);
    ShowMessageWithOk(FormatEventText(number, args), sound, CENTRED);
}

void TellWithOkText(u32 number, const char* text, u32 sound)
{
    ReportText(EventShowing::WITH_OK, number, 0xFFFF, sound);
    ShowMessageWithOk(text, sound, CENTRED);
}

void TellSuccess(u32 number, const MessageArgs& args)
{
    Report(EventShowing::SUCCESS, number, args, 0xFFFF, SOUND_SUCCESS);
    ShowSuccessMessage(FormatEventText(number, args));
}

void TellSuccessText(u32 number, const char* text)
{
    ReportText(EventShowing::SUCCESS, number, 0xFFFF, SOUND_SUCCESS);
    ShowSuccessMessage(text);
}

void TellFailure(u32 number, const MessageArgs& args)
{
    Report(EventShowing::FAILURE, number, args, 0xFFFF, SOUND_FAILURE);
    ShowFailureMessage(FormatEventText(number, args));
}

bool AskEventQuestion(u32 number, const MessageArgs& args)
{
    Report(EventShowing::QUESTION, number, args);
    return AskYesNo(FormatEventText(number, args)) != 0;
}

bool AskEventQuestionText(u32 number, const char* text)
{
    ReportText(EventShowing::QUESTION, number);
    return AskYesNo(text) != 0;
}

void OfficerTells(u32 officer, u32 number, const MessageArgs& args)
{
    Report(EventShowing::SAYS, number, args, officer);
    OfficerSays(officer, FormatEventText(number, args));
}

void TellUnderPicture(u32 picture, u32 number, const MessageArgs& args, u32 sound, bool confirm)
{
    Report(EventShowing::PICTURE, number, args, 0xFFFF, sound, 0, picture);
    ShowEventPicture(picture, FormatEventText(number, args), sound, confirm ? 1 : 0);
}

void TellUnderPictureText(u32 picture, u32 number, const char* text, u32 sound, bool confirm)
{
    Report(EventShowing::PICTURE, number, {}, 0xFFFF, sound, 0, picture);
    ShowEventPicture(picture, text, sound, confirm ? 1 : 0);
}

u32 RunEventScript(u32 number, const MessageArgs& args)
{
    Report(EventShowing::SCRIPT, number, args);
    FormatEventText(number, args);
    return GetMessageResult(0);
}

void ReportComposedMessage(u32 number, const MessageArgs& args) { Report(EventShowing::REPORT, number, args); }

// ---- conversations --------------------------------------------------------------------------

EventConversation::~EventConversation() { CloseAll(); }

void EventConversation::Open(u32 slot, u32 speaker, const char* text)
{
    Close(slot);
    windows_[slot] = CreatePanelWindow();
    speakers_[slot] = speaker;
    const Point& at = g_speakerPositions[slot];
    u32 x = centred_[slot] ? CENTRED : static_cast<u32>(at.x);
    u32 y = centred_[slot] ? CENTRED : static_cast<u32>(at.y);
    OpenOfficerSpeech(windows_[slot], x, y, speaker, text, slot == 0 ? 1 : 0);
}

void EventConversation::Line(u32 slot, u32 speaker, const char* text)
{
    if (windows_[slot] != nullptr && speakers_[slot] == speaker) {
        ReplaceSpeechText(windows_[slot], text);
    } else {
        Open(slot, speaker, text);
    }
    WaitMessagePause(static_cast<int>(CONVERSATION_PAUSE));
}

void EventConversation::SayText(u32 slot, u32 speaker, u32 number, const char* text)
{
    Report(EventShowing::SPEECH, number, {}, speaker, NO_SOUND, slot & 1);
    Line(slot & 1, speaker, text);
}

void EventConversation::Say(u32 slot, u32 speaker, u32 number, const MessageArgs& args)
{
    Report(EventShowing::SPEECH, number, args, speaker, NO_SOUND, slot & 1);
    Line(slot & 1, speaker, FormatEventText(number, args));
}

void EventConversation::Show(u32 slot, u32 speaker)
{
    slot &= 1;
    if (windows_[slot] == nullptr || speakers_[slot] != speaker) {
        Open(slot, speaker, nullptr);
    }
}

void EventConversation::Close(u32 slot)
{
    slot &= 1;
    if (windows_[slot] != nullptr) {
        DestroyPanelWindow(windows_[slot]);
        windows_[slot] = nullptr;
        speakers_[slot] = 0xFFFF;
    }
}

void EventConversation::CloseAll()
{
    Close(0);
    Close(1);
}
