// Tests that start the program on the free data set as a person does, up to the title, and then
// script the title's screens: the start-up with the size menu answered, a click on a screen once
// it has faded in, and everything put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/support.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "toolkit/view.h"

class TitleStartTest : public ::testing::Test {
protected:
    explicit TitleStartTest(const headless::WatchdogLimits& limits = {}) : harness(limits) {}
    void SetUp() override;
    void TearDown() override;

    // The program's own start (window, cursors, close box, start-up) with the size menu answered
    // 640 x 480, up to the title being due.
    void StartUp();
    static Point OnGameArea(i32 x, i32 y);
    // Waits for the screen under a help context to fade in, then clicks there.
    static void ClickUnder(i32 help, Point at);

    HeadlessHarness harness;
    std::optional<ScopedGameDirs> dirs;
    std::optional<DialogWatch> dialogs;
};
