#pragma once
// How the monthly and quarterly events speak: a numbered message formatted with the officers
// and cities named in its brackets, handed to the event presentation (flow/event_presentation.h)
// as a timed notice, a notice with OK, a success or failure notice, a question, an officer's
// line or the text under an event picture.

#include <initializer_list>

#include "flow/event_presentation.h"
#include "platform/format.h"
#include "platform/support.h"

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

// The *Text forms take a text already made from message `number`.
void TellTimed(u32 number, const MessageArgs& args, u32 sound = EVENT_NO_SOUND, u32 tenths = EVENT_STANDARD_PAUSE);
void TellTimedText(u32 number, const char* text, u32 sound = EVENT_NO_SOUND);
void TellWithOk(u32 number, const MessageArgs& args, u32 sound = EVENT_NO_SOUND);
void TellWithOkText(u32 number, const char* text, u32 sound = EVENT_NO_SOUND);
void TellSuccess(u32 number, const MessageArgs& args);
void TellSuccessText(u32 number, const char* text);
void TellFailure(u32 number, const MessageArgs& args);
bool AskEventQuestion(u32 number, const MessageArgs& args);
bool AskEventQuestionText(u32 number, const char* text);
// One line of an officer (or a special person 401..414) in a face window.
void OfficerTells(u32 officer, u32 number, const MessageArgs& args);
void OfficerTellsText(u32 officer, u32 number, const char* text);
// One line of a conversation in the face window at a speaker position (SPEAKER_UPPER_LEFT,
// SPEAKER_LOWER_RIGHT); the windows close with the scene's ConversationScope.
void OfficerTellsAt(u32 position, u32 officer, u32 number, const MessageArgs& args);
void OfficerTellsAtText(u32 position, u32 officer, u32 number, const char* text);
void TellUnderPicture(u32 picture, u32 number, const MessageArgs& args, u32 sound, bool confirm);
void TellUnderPictureText(u32 picture, const char* text, u32 sound, bool confirm);
