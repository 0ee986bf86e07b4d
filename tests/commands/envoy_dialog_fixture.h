// The envoys', plotters' and missions' dialogs on the headless backend: the choosers, the number
// pad and the command form answered by scripted clicks, and every text, menu and question of
// the events' presenter recorded and answered from a script.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/event_presentation.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "world/ids.h"

struct Shown {
    u32 message;
    u32 officer;
    std::string text;  // UTF-8
};

class ScriptedPresenter final : public EventPresenter {
public:
    ScriptedPresenter();
    ~ScriptedPresenter() override;
    void Notice(u32 message, const char* text, u32, u32, bool) override { Add(message, NO_OFFICER, text); }
    bool Ask(u32 message, const char* text) override;
    u32 Menu(u32 count, const char* const* entries) override;
    void Say(u32 officer, u32 message, const char* text) override { Add(message, officer, text); }
    void OpenSpeech(u32 officer, u32 message, const char* text) override { Add(message, officer, text); }
    void SpeechLine(u32 message, const char* text) override { Add(message, NO_OFFICER, text); }
    void CloseSpeech() override {}
    void SayAt(u32, u32 officer, u32 message, const char* text) override { Add(message, officer, text); }
    void EndConversation() override {}
    u32 PickOfficer(u32* officers, u32, const char*) override { return officers[0]; }
    void Picture(u32, const char*, u32, bool) override {}
    void Music(u32, bool) override {}
    void WaitMusic() override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}

    std::vector<u32> Messages() const;
    bool Showed(u32 message) const;
    std::deque<bool> answers;  // questions in order; none left: yes
    std::deque<u32> menuChoices;  // menus in order; none left: the first entry
    std::vector<std::vector<std::string>> menus;  // each menu's entries, UTF-8
    std::vector<Shown> shown;

private:
    void Add(u32 message, u32 officer, const char* text);
};

class EnvoyDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each answers the next chooser, number pad or form to open, in the order written.
    static void PickCity(u32 city);
    static void PickOfficer(u32 officer);
    static void PickRuler(u32 force);
    static void CancelList();
    static void EnterNumber(u32 value);  // 0: OK on what the pad shows
    static void ConfirmForm();
    // Runs the command with the script; fails when the script was not used up.
    u32 Run(u32 (*command)());

    // The person's force (in 邺 and 平原) and the computer's (in 濮阳, next to both).
    u32 us = NO_FORCE, them = NO_FORCE;

    HeadlessHarness harness{headless::WatchdogLimits{.pollBudget = 2000000}};
    ScopedGameDirs dirs;
    std::unique_ptr<WorldFixture> world;
    std::unique_ptr<ScriptedPresenter> texts;
};
