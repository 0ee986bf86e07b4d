// The set-up of the media tests: a fresh headless backend with the main window, the players
// reset with both options on, the CD device open, and a data directory of empty media files
// (the fake devices never read them; a file that is not there is missing as in the game).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "host/headless/media_fake.h"
#include "support/headless_harness.h"

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates empty files (relative paths) in the data directory.
    void AddDataFiles(std::initializer_list<const char*> names);
    // Pumps for about `ms` of virtual time, so due notices reach the handlers.
    static void PumpFor(int ms);
    // How many times the fake played the file (any device).
    static int PlaysOf(const std::string& file);
    static bool LogHas(const std::string& line);

    HeadlessHarness harness_;
    std::string dataDir_;
};
