// A data directory holding every file the start-up reads, at its least size, and the set-up of
// a test that runs the start-up sequence on the headless backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"

// The byte at offset i of a fixture file: distinct per file, so a test can tell where a read put
// what.
uint8_t FixtureByte(const std::string& name, uint32_t i);

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh backend and start-up state, and the data files written anew: for tables of cases.
    void Restart();

    // Writes every start-up file (names without prefix) at its least size into the data
    // directory, archives and packs of two entries; MESSAGE.HN is the free set's message file.
    void WriteDataFiles();
    std::string DataPath(const char* prefixedName) const;
    // The main window and surface 0 on a display of this usable size, as the shell makes them.
    void OpenWindow(int displayWidth, int displayHeight);
    // OpenWindow, then InitGame; the exit code when it ended the program.
    std::optional<int> RunInitGame(int displayWidth = 1024, int displayHeight = 768);
    // Every box shown, as UTF-8 text.
    std::vector<std::string> BoxTexts() const;

    HeadlessHarness& H() { return *harness; }
    std::optional<int> Run(const std::function<void()>& body) { return harness->Run(body); }

    // The size menu and the dialogs are answered as a player would: the size menu with the given
    // rows, then 640 x 480.
    void AnswerMenus(std::vector<u32> rows);

    ScopedGameDirs dirs;
    std::unique_ptr<HeadlessHarness> harness = std::make_unique<HeadlessHarness>();
    std::optional<DialogWatch> dialogs;
};
