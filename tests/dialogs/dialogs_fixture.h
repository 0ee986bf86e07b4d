// A 640 x 480 headless screen with the pools the dialogs, faces and pictures use, synthetic
// glyphs, and a temporary data directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "toolkit/list_window.h"

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static uint8_t Pixel(int x, int y);
    // The presented frame, compared with a golden picture.
    static ::testing::AssertionResult ScreenMatches(const std::string& golden);

    HeadlessHarness harness_;
    ScopedGameDirs dirs_;
};

// Screen points of a list: the fixed cell of a row, and the centre of one of its controls.
Point ListRowPoint(const ListWindow& list, u32 row);
Point ListControlCentre(const ListWindow& list, const View& control);
