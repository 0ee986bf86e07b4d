// The commands' dialogs on the headless backend: the drawing the choosers and the speech box
// need, the free set's messages, a world, a record of every text and menu shown through the
// events' presenter with scripted answers to its questions and menus, and scripted answers to
// the choosers, the number input and the command form (support/scripted_answers.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/recording_presenter.h"
#include "support/scripted_answers.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "world/ids.h"

// Keeps the texts shown in `calls` (a line of a conversation as "at"), each menu's entries and
// the officer choosers apart; questions answered yes unless scripted.
class TextRecorder final : public EventRecorder {
public:
    TextRecorder() { answerWhenOut = true; }

    std::vector<std::vector<std::string>> menus;  // UTF-8
    std::vector<PresentedCall> picks;  // with the officer picked

private:
    void Record(const char* kind, u32 message, u32 officer, const char* text, u32 position) override;
    void RecordMenu(u32 count, const char* const* entries) override;
};

class CommandDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A hash of how the officer's row of the officer table looks on the screen.
    static uint64_t OfficerRowLook(u32 officer);
    // Runs the command with the script; fails when the script was not used up.
    u32 Run(u32 (*command)());

    HeadlessHarness harness{headless::WatchdogLimits{.pollBudget = 2000000}};
    ScopedGameDirs dirs;
    std::unique_ptr<WorldFixture> world;
    std::unique_ptr<TextRecorder> texts;
    std::unique_ptr<DialogWatch> boxes;  // message boxes: every question answered yes
};
