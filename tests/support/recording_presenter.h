// Stand-ins for the game's windows behind the events' presenter: each call is handed to
// Record (which shows nothing unless a test keeps it), and questions, menus and the officer
// chooser are answered from scripts, then from the fallbacks once a script runs out.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "flow/event_presentation.h"
#include "world/ids.h"

inline constexpr u32 NO_SPEAKER_POSITION = 0xFFFF;

struct PresentedCall {
    std::string kind;  // notice, ok, ask, menu, say, speech, line, pick, picture, picture-ok, music
    u32 message = 0;
    u32 officer = NO_OFFICER;
    std::string text;  // UTF-8
    u32 position = NO_SPEAKER_POSITION;  // a line of a conversation: its face window's position
};

// Answers as a player who says no, takes the first entry and the first officer offered.
class QuietPresenter : public EventPresenter {
public:
    void Notice(u32 message, const char* text, u32 sound, u32 tenths, bool confirm) override;
    bool Ask(u32 message, const char* text) override;
    u32 Menu(u32 count, const char* const* entries) override;
    void Say(u32 officer, u32 message, const char* text) override;
    void OpenSpeech(u32 officer, u32 message, const char* text) override;
    void SpeechLine(u32 message, const char* text) override;
    void CloseSpeech() override {}
    void SayAt(u32 position, u32 officer, u32 message, const char* text) override;
    void EndConversation() override {}
    u32 PickOfficer(u32* officers, u32 message, const char* title) override;
    void Picture(u32 picture, const char* text, u32 sound, bool confirm) override;
    void Music(u32 music, bool loop) override;
    void WaitMusic() override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}
    bool ShowsScreen() const override { return false; }

    std::deque<bool> answers;  // questions in order
    bool answerWhenOut = false;
    std::deque<u32> menuChoices;  // menus in order
    u32 menuWhenOut = 0;
    std::deque<u32> pickAnswers;  // officer choosers in order
    std::optional<u32> pick;  // once those run out; none: the first officer offered

protected:
    // `text` is GBK or null; a menu comes as its count and first entry, a chooser with the
    // officer picked in `officer`.
    virtual void Record(const char* kind, u32 message, u32 officer, const char* text, u32 position);
    virtual void RecordMenu(u32 count, const char* const* entries);
    virtual void RecordOffered(const u32* officers);
};

// Keeps every call in `calls`, in order, and the last chooser's officers.
class EventRecorder : public QuietPresenter {
public:
    // Registers itself as the events' presenter for its lifetime.
    EventRecorder();
    ~EventRecorder() override;

    bool Showed(u32 message) const;
    u32 CountOf(const std::string& kind) const;
    std::vector<u32> Messages() const;

    std::vector<PresentedCall> calls;
    std::vector<u32> lastPickList;

protected:
    void Record(const char* kind, u32 message, u32 officer, const char* text, u32 position) override;
    void RecordOffered(const u32* officers) override;
};
