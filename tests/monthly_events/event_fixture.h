#pragma once
// A test of the monthly and quarterly events: a fresh world (WorldFixture), the message blocks
// of the free data set (data/messages) served from memory, a fixed date seed, and a presenter
// that records every text, question, menu, speech and picture the events show and answers from
// queues. Restart() begins again from a fresh world (tests that replay a seed).

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "flow/event_presentation.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"

enum class Shown { NOTICE, WITH_OK, QUESTION, MENU, SAYS, PICK, PICTURE };

struct ShownCall {
    Shown how;
    u32 number = 0;  // the message; 0 for menus and pictures
    u32 speaker = 0xFFFF;  // SAYS
    u32 position = 0xFFFF;  // SAYS in a conversation: the speaker position of its face window
    u32 sound = EVENT_NO_SOUND;
    u32 picture = 0xFFFF;  // PICTURE
    u32 entries = 0;  // MENU
    bool confirm = false;
    std::string text = {};  // UTF-8
    Rect panel = {};  // PICTURE: the window in front of the picture (a city list)
    u32 panelColourPixels[16] = {};  // ... and its pixels by colour
};

class EventTest : public ::testing::Test, private EventPresenter {
protected:
    EventTest();
    ~EventTest() override;

    WorldFixture& world() { return *world_; }
    void Restart();

    // The calendar: the season follows the month (1-3 spring ...).
    static void SetDate(u32 year, u32 month);
    static void MakePlayer(u32 force);
    // Answers of the next questions (nonzero: yes; none queued: no), menus (none queued: the
    // first entry) and officer choices (none queued: the first officer offered).
    void QueueAnswers(std::initializer_list<u32> yesNo) { answers_.insert(answers_.end(), yesNo); }
    void QueueMenuChoices(std::initializer_list<u32> c) { menus_.insert(menus_.end(), c); }
    void QueueOfficerChoices(std::initializer_list<u32> c) { picks_.insert(picks_.end(), c); }
    // Answers every question, menu and officer choice that finds its queue empty: given how it
    // is asked and how many choices it offers (2 for a question), the index chosen; for an
    // officer choice an index past the list picks none. nullptr: the defaults above.
    using Responder = std::function<u32(Shown how, u32 choices)>;
    void SetResponder(Responder responder) { responder_ = std::move(responder); }
    // Replaces the block of the messages given ("@N" and their lines) with them alone.
    static void OverrideMessages(std::string_view source);

    u32 TimesTold(u32 number) const;
    bool Told(u32 number) const { return TimesTold(number) != 0; }
    const ShownCall* FindTold(u32 number) const;
    std::vector<u32> ToldNumbers() const;
    std::vector<u32> ToldNumbers(Shown how) const;
    std::vector<u32> PicturesShown() const;
    const std::vector<ShownCall>& Calls() const { return calls_; }
    // The face windows each speaker of a conversation spoke in, by speaker position.
    std::map<u32, std::set<u32>> SpeakerPositions() const;
    void ForgetTold() { calls_.clear(); }

private:
    void Prepare();
    void Notice(u32 message, const char* text, u32 sound, u32 tenths, bool confirm) override;
    bool Ask(u32 message, const char* text) override;
    u32 Menu(u32 count, const char* const* entries) override;
    void Say(u32 officer, u32 message, const char* text) override;
    void OpenSpeech(u32 officer, u32 message, const char* text) override;
    void SpeechLine(u32 message, const char* text) override;
    void CloseSpeech() override { speaker_ = 0xFFFF; }
    void SayAt(u32 position, u32 officer, u32 message, const char* text) override;
    void EndConversation() override {}
    u32 PickOfficer(u32* officers, u32 message, const char* title) override;
    void Picture(u32 picture, const char* text, u32 sound, bool confirm) override;
    void Music(u32, bool) override {}
    void WaitMusic() override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}
    void Add(ShownCall call, const char* text);

    HeadlessHarness harness_;
    std::optional<WorldFixture> world_;
    std::vector<ShownCall> calls_;
    std::deque<u32> answers_;
    std::deque<u32> menus_;
    std::deque<u32> picks_;
    u32 speaker_ = 0xFFFF;
    Responder responder_;
};

// Effective fame f (0..700) for a force: its cities' loyalty 60 and the stored fame to match.
void SetFame(u32 force, u32 fame);
// The person number of a special person (492..499).
void MakeSpecialPerson(u32 officer, u32 person = 493);
// Born so that he is `age` in the current year.
void SetAge(u32 officer, u32 age);
