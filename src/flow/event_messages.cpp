/*
 * Turns a message number and its officer and city ids into text and hands both number and text to
 * the event presentation. MessageArgs holds the ids in fixed arrays, FormatEventText puts them
 * into the message, and the telling, asking and speaking calls add a sound, a pause or a speaker.
 * The forms ending in Text skip the formatting for callers that have already built the line.
 * Formatted text lives in shared buffers, so it has to be shown or copied before the next message
 * is formatted.
 */
#include "flow/event_messages.h"

#include <span>

#include "world/messages.h"

namespace {
constexpr std::size_t FORMATTED_TEXT_SIZE = 512;
}

MessageArgs::MessageArgs(OfficerIds officerIds, CityIds cityIds)
{
    for (u32 o : officerIds.ids) {
        // Ids beyond the array are dropped without notice: five officers leave the first four and
        // officerCount 4. Order and duplicates are kept, since a message refers to its officers by
        // position.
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

const char* FormatEventText(u32 number, const MessageArgs& args)
{
    return FormatMessageOfficersCities(number, std::span<const u32>(args.officers, args.officerCount),
                                       std::span<const u32>(args.cities, args.cityCount));
}

const char* FormatEventTextWithArgs(u32 number, const MessageArgs& args, FormatArgList formatArgs)
{
    // The result stays valid until the next call overwrites it, so two results cannot be held side
    // by side.
    static char text[FORMATTED_TEXT_SIZE];
    static char format[FORMATTED_TEXT_SIZE];
    // The message buffer is shared: the format is copied out before the arguments go in.
    const char* message = FormatEventText(number, args);
    std::size_t n = 0;
    // A null message leaves the format empty, and a long one stops after 511 bytes so that the
    // terminator still fits.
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
    EventNotice(number, FormatEventText(number, args), sound, tenths);
}

void TellTimedText(u32 number, const char* text, u32 sound) { EventNotice(number, text, sound); }

void TellWithOk(u32 number, const MessageArgs& args, u32 sound)
{
    EventNoticeWithOk(number, FormatEventText(number, args), sound);
}

void TellWithOkText(u32 number, const char* text, u32 sound) { EventNoticeWithOk(number, text, sound); }

void TellSuccess(u32 number, const MessageArgs& args) { TellSuccessText(number, FormatEventText(number, args)); }

void TellSuccessText(u32 number, const char* text) { EventNotice(number, text, EVENT_SUCCESS_SOUND); }

void TellFailure(u32 number, const MessageArgs& args)
{
    EventNotice(number, FormatEventText(number, args), EVENT_FAILURE_SOUND);
}

bool AskEventQuestion(u32 number, const MessageArgs& args) { return EventAsk(number, FormatEventText(number, args)); }

bool AskEventQuestionText(u32 number, const char* text) { return EventAsk(number, text); }

void OfficerTells(u32 officer, u32 number, const MessageArgs& args)
{
    EventSay(officer, number, FormatEventText(number, args));
}

void OfficerTellsText(u32 officer, u32 number, const char* text) { EventSay(officer, number, text); }

void OfficerTellsAt(u32 position, u32 officer, u32 number, const MessageArgs& args)
{
    EventSayAt(position, officer, number, FormatEventText(number, args));
}

void OfficerTellsAtText(u32 position, u32 officer, u32 number, const char* text)
{
    EventSayAt(position, officer, number, text);
}

void TellUnderPicture(u32 picture, u32 number, const MessageArgs& args, u32 sound, bool confirm)
{
    EventPicture(picture, FormatEventText(number, args), sound, confirm);
}

void TellUnderPictureText(u32 picture, const char* text, u32 sound, bool confirm)
{
    EventPicture(picture, text, sound, confirm);
}
