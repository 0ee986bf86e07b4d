/*
 * Turns each presentation call into a record and an answer, with no window shown. The presenter's
 * methods pack their arguments into one common form, kind, number, officer, text and position, and
 * pass it to the virtual Record hooks; a question, menu or chooser then takes its reply from a
 * script queue or the fallback. The recorder fills those hooks in and keeps the calls in order for
 * a test to search.
 */
#include "support/recording_presenter.h"

#include <algorithm>

#include "platform/gbk.h"
#include "support/next_answer.h"

void QuietPresenter::Notice(u32 message, const char* text, u32, u32, bool confirm)
{
    Record(confirm ? "ok" : "notice", message, NO_OFFICER, text, NO_SPEAKER_POSITION);
}

bool QuietPresenter::Ask(u32 message, const char* text)
{
    Record("ask", message, NO_OFFICER, text, NO_SPEAKER_POSITION);
    return NextAnswer(answers).value_or(answerWhenOut);
}

u32 QuietPresenter::Menu(u32 count, const char* const* entries)
{
    // An empty menu records an empty string, so entries is not read when count is 0.
    Record("menu", count, NO_OFFICER, count > 0 ? entries[0] : "", NO_SPEAKER_POSITION);
    RecordMenu(count, entries);
    return NextAnswer(menuChoices).value_or(menuWhenOut);
}

void QuietPresenter::Say(u32 officer, u32 message, const char* text)
{
    Record("say", message, officer, text, NO_SPEAKER_POSITION);
}

void QuietPresenter::OpenSpeech(u32 officer, u32 message, const char* text)
{
    Record("speech", message, officer, text, NO_SPEAKER_POSITION);
}

void QuietPresenter::SpeechLine(u32 message, const char* text)
{
    Record("line", message, NO_OFFICER, text, NO_SPEAKER_POSITION);
}

void QuietPresenter::SayAt(u32 position, u32 officer, u32 message, const char* text)
{
    Record("say", message, officer, text, position);
}

u32 QuietPresenter::PickOfficer(u32* officers, u32 message, const char* title)
{
    // A scripted answer wins, then pick, then the first officer offered. officers[0] is read even
    // when a script answers, so the list needs at least its NO_OFFICER terminator; an empty list
    // with no script or pick returns NO_OFFICER.
    const u32 picked = NextAnswer(pickAnswers).value_or(pick.value_or(officers[0]));
    RecordOffered(officers);
    Record("pick", message, picked, title, NO_SPEAKER_POSITION);
    return picked;
}

void QuietPresenter::Picture(u32 picture, const char* text, u32, bool confirm)
{
    Record(confirm ? "picture-ok" : "picture", picture, NO_OFFICER, text, NO_SPEAKER_POSITION);
}

void QuietPresenter::Music(u32 music, bool) { Record("music", music, NO_OFFICER, nullptr, NO_SPEAKER_POSITION); }

void QuietPresenter::Record(const char*, u32, u32, const char*, u32) {}
void QuietPresenter::RecordMenu(u32, const char* const*) {}
void QuietPresenter::RecordOffered(const u32*) {}

EventRecorder::EventRecorder() { SetEventPresenter(this); }
EventRecorder::~EventRecorder() { SetEventPresenter(nullptr); }

void EventRecorder::Record(const char* kind, u32 message, u32 officer, const char* text, u32 position)
{
    // Music passes null text, and a std::string must not be built from null, so it is stored as
    // empty.
    calls.push_back({kind, message, officer, text != nullptr ? GbkToUtf8(text) : std::string(), position});
}

void EventRecorder::RecordOffered(const u32* officers)
{
    lastPickList.clear();
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) lastPickList.push_back(officers[i]);
}

// Compares the number whatever the kind: a menu of 3 entries is recorded with message 3, so
// Showed(3) holds for it too.
bool EventRecorder::Showed(u32 message) const
{
    return std::any_of(calls.begin(), calls.end(), [message](const PresentedCall& c) { return c.message == message; });
}

u32 EventRecorder::CountOf(const std::string& kind) const
{
    return static_cast<u32>(
        std::count_if(calls.begin(), calls.end(), [&kind](const PresentedCall& c) { return c.kind == kind; }));
}

std::vector<u32> EventRecorder::Messages() const
{
    std::vector<u32> numbers;
    for (const PresentedCall& c : calls) numbers.push_back(c.message);
    return numbers;
}
