// A recording stand-in for the game's windows, and message blocks assembled from source, for
// the tests of the per-force, yearly, succession and historical events.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "flow/event_presentation.h"

struct PresentedCall {
    std::string kind;  // notice, ok, ask, menu, say, speech, line, pick, picture, music
    u32 message = 0;
    u32 officer = 0xFFFF;
    std::string text;  // UTF-8
    u32 position = 0xFFFF;  // a line of a conversation: the speaker position of its face window
};

class RecordingPresenter final : public EventPresenter {
public:
    RecordingPresenter();
    ~RecordingPresenter() override;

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

    bool Showed(u32 message) const;
    u32 CountOf(const std::string& kind) const;

    std::vector<PresentedCall> calls;
    std::deque<bool> answers;  // questions; empty: no
    std::deque<u32> menuPicks;  // menus; empty: 0xFFFF
    u32 pick = 0xFFFF;  // the officer chooser's answer
    std::vector<u32> lastPickList;

private:
    void Add(const char* kind, u32 message, u32 officer, const char* text);
};

// Message blocks served from memory; assembled from source (UTF-8), every block missing from
// the map is empty. Restores the message file on destruction.
class ScriptBlocks {
public:
    ScriptBlocks();
    ~ScriptBlocks();
    void Add(std::string_view source);  // "@N" lines; a block per first message
    void Clear();
};
