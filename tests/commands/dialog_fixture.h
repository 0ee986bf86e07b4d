// The commands' dialogs on the headless backend: the drawing the choosers and the speech box
// need, the free set's messages, a world, a record of every text and menu shown through the
// events' presenter with scripted answers to its questions and menus, and scripted answers to
// the choosers, the number input and the command form.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/event_presentation.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "world/ids.h"

struct ShownText {
    std::string kind;  // notice, ok, ask, say, speech, line, at
    u32 message;
    u32 officer;
    std::string text;  // UTF-8
};

class TextRecorder final : public EventPresenter {
public:
    TextRecorder();
    ~TextRecorder() override;
    void Notice(u32 message, const char* text, u32, u32, bool confirm) override;
    bool Ask(u32 message, const char* text) override;
    u32 Menu(u32 count, const char* const* entries) override;
    void Say(u32 officer, u32 message, const char* text) override;
    void OpenSpeech(u32 officer, u32 message, const char* text) override;
    void SpeechLine(u32 message, const char* text) override;
    void CloseSpeech() override {}
    void SayAt(u32 position, u32 officer, u32 message, const char* text) override;
    void EndConversation() override {}
    u32 PickOfficer(u32* officers, u32 message, const char* title) override;
    void Picture(u32, const char*, u32, bool) override {}
    void Music(u32, bool) override {}
    void WaitMusic() override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}

    std::vector<u32> Messages() const;
    bool Showed(u32 message) const;
    std::vector<ShownText> shown;
    std::deque<bool> answers;  // questions in order; none left: yes
    std::deque<u32> menuChoices;  // menus in order; none left: the first entry
    std::vector<std::vector<std::string>> menus;  // each menu's entries, UTF-8
    std::vector<ShownText> picks;  // the officer choosers, with the officer picked
    std::deque<u32> pickAnswers;  // officers picked in order; none left: the first listed

private:
    void Add(const char* kind, u32 message, u32 officer, const char* text);
};

class CommandDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each answers the next chooser, number input or form to open, in the order written.
    static void PickCity(u32 city);
    static void PickOfficer(u32 officer);
    static void PickRuler(u32 force);
    static void PickTitle(u32 title);
    static void CancelTitleList();
    static void CancelList();  // whichever chooser opens next
    // Marks the officers of a multiple choice, then OK.
    static void MarkOfficers(std::vector<u32> officers);
    static void MarkCities(std::vector<u32> cities);
    static void CancelCityList();
    static void CancelOfficerList();
    static void EnterNumber(u32 value);  // the digits then OK; 0: OK on what is shown
    static void CancelNumber();
    static void ConfirmDistribution();  // the soldier distribution closed with OK
    static void ConfirmForm();
    static void CancelForm();
    // Clicks step button `step` of the open form; the next answer answers what it opens.
    static void ClickFormStep(u32 step);
    // Does `act` (a look, a capture) while the form waits, then the next answer starts.
    static void WhileFormOpen(std::function<void()> act);
    // The same while a title list or an officer table waits.
    static void WhileTitleListOpen(std::function<void()> act);
    static void WhileOfficerListOpen(std::function<void()> act);
    // A hash of how the officer's row of the officer table looks on the screen.
    static uint64_t OfficerRowLook(u32 officer);
    // Takes the formation in the formation dialog, then Done.
    static void PickFormation(u32 formation);
    // Runs the command with the script; fails when the script was not used up.
    u32 Run(u32 (*command)());

    HeadlessHarness harness{headless::WatchdogLimits{.pollBudget = 2000000}};
    ScopedGameDirs dirs;
    std::unique_ptr<WorldFixture> world;
    std::unique_ptr<TextRecorder> texts;
    std::unique_ptr<DialogWatch> boxes;  // message boxes: every question answered yes
};
