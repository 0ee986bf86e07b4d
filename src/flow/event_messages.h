#pragma once
// How the month's events speak: a numbered message formatted with the officers and cities named
// in its brackets, shown in the message box (timed, with OK, as success or failure, as a
// question), spoken by one officer, told line by line in the two face windows of a
// conversation, or shown under an event picture. Every showing is first reported to an
// observer (tests, diagnostics) with its message number, so what an event told does not depend
// on the message file or the windows behind it.

#include <initializer_list>

#include "platform/format.h"
#include "platform/support.h"

class PanelWindow;

inline constexpr u32 NO_SOUND = 0xFFFF;
inline constexpr u32 SOUND_SUCCESS = 6;
inline constexpr u32 SOUND_FAILURE = 7;
inline constexpr u32 STANDARD_PAUSE = 2;
inline constexpr u32 CONVERSATION_PAUSE = 3;
inline constexpr u32 NARRATOR_PERSON = 403;
inline constexpr u32 EMPEROR_PERSON = 401;
inline constexpr u32 COURT_OFFICIAL_PERSON = 407;
inline constexpr u32 MERCHANT_PERSON = 405;

// The officer and city variables of one message (its brackets [officers; cities]), written
// {{a, b}, {c}}. The two lists have types of their own so that {{a}, {c}} cannot be read as one
// list of two officers.
struct OfficerIds {
    OfficerIds(std::initializer_list<u32> ids) : ids(ids) {}
    std::initializer_list<u32> ids;
};
struct CityIds {
    CityIds() = default;
    CityIds(std::initializer_list<u32> ids) : ids(ids) {}
    std::initializer_list<u32> ids;
};

struct MessageArgs {
    static constexpr u32 MAX_OFFICERS_NAMED = 4;
    static constexpr u32 MAX_CITIES_NAMED = 2;
    u32 officers[MAX_OFFICERS_NAMED] = {};
    u32 officerCount = 0;
    u32 cities[MAX_CITIES_NAMED] = {};
    u32 cityCount = 0;

    MessageArgs() = default;
    MessageArgs(OfficerIds officerIds, CityIds cityIds = {});
};

enum class EventShowing : u32 {
    TIMED,
    WITH_OK,
    SUCCESS,
    FAILURE,
    QUESTION,
    SAYS,         // one line in a short speech window
    SPEECH,       // a line in a conversation window (slot in `window`)
    PICTURE,      // under an event picture (`picture`)
    REPORT,       // appended to a composed report
    SCRIPT,       // run as a message script
};

struct EventMessageReport {
    EventShowing how;
    u32 number;
    MessageArgs args;
    u32 speaker = 0xFFFF; // SAYS, SPEECH
    u32 sound = NO_SOUND;
    u32 window = 0;       // SPEECH
    u32 picture = 0;      // PICTURE
};

using EventMessageObserver = void (*)(const EventMessageReport& report);
void SetEventMessageObserver(EventMessageObserver observer); // nullptr: nobody is told

// The text of message `number` (in the message engine's shared buffer).
const char* FormatEventText(u32 number, const MessageArgs& args);
// The text of message `number` used as a format for further arguments; one static buffer of
// 512 bytes, cut at a whole character when the result is longer.
const char* FormatEventTextWithArgs(u32 number, const MessageArgs& args, FormatArgList formatArgs);
template <typename... A>
    requires FormatArgs<A...>
const char* FormatEventTextWith(u32 number, const MessageArgs& args, const A&... formatArgs)
{
    return FormatEventTextWithArgs(number, args, FormatArgList(MakeFormatArgs(formatArgs...)));
}

// Shows a message; the *Text forms take a text already formatted from message `number`.
void TellTimed(u32 number, const MessageArgs& args, u32 sound = NO_SOUND, u32 tenths = STANDARD_PAUSE);
void TellTimedText(u32 number, const char* text, u32 sound = NO_SOUND, u32 tenths = STANDARD_PAUSE);
void TellWithOk(u32 number, const MessageArgs& args, u32 sound = NO_SOUND);
void TellWithOkText(u32 number, const char* text, u32 sound = NO_SOUND);
void TellSuccess(u32 number, const MessageArgs& args);
void TellSuccessText(u32 number, const char* text);
void TellFailure(u32 number, const MessageArgs& args);
bool AskEventQuestion(u32 number, const MessageArgs& args);
bool AskEventQuestionText(u32 number, const char* text);
void OfficerTells(u32 officer, u32 number, const MessageArgs& args);
void TellUnderPicture(u32 picture, u32 number, const MessageArgs& args, u32 sound, bool confirm);
void TellUnderPictureText(u32 picture, u32 number, const char* text, u32 sound, bool confirm);
// Runs message `number` as a script with the officers and cities given; its result 0.
u32 RunEventScript(u32 number, const MessageArgs& args);
// For composed texts: reports message `number` as appended to one.
void ReportComposedMessage(u32 number, const MessageArgs& args);

// Two face windows at the speaker positions: slot 0 at the upper left (face on the left),
// slot 1 at the lower right (face on the right). A line opens the slot's window for its speaker
// (closing one that shows somebody else) or replaces the text, then pauses. The destructor
// closes what is open.
class EventConversation {
public:
    EventConversation() = default;
    ~EventConversation();
    EventConversation(const EventConversation&) = delete;
    EventConversation& operator=(const EventConversation&) = delete;

    void Say(u32 slot, u32 speaker, u32 number, const MessageArgs& args);
    void SayText(u32 slot, u32 speaker, u32 number, const char* text);
    // The speaker's face in the slot's window, without a line.
    void Show(u32 slot, u32 speaker);
    void Close(u32 slot);
    void CloseAll();
    // The slot's window opens in the middle of the screen from now on.
    void Centre(u32 slot) { centred_[slot & 1] = true; }

private:
    void Open(u32 slot, u32 speaker, const char* text);
    void Line(u32 slot, u32 speaker, const char* text);
    PanelWindow* windows_[2] = {nullptr, nullptr};
    u32 speakers_[2] = {0xFFFF, 0xFFFF};
    bool centred_[2] = {false, false};
};
