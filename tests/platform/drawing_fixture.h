// A headless screen with the drawing modules reset, for the drawing, text and canvas tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/glyphs.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/surface.h"
#include "support/golden.h"
#include "support/headless_harness.h"

// Starts headless graphics at a chosen size before each test, resets the drawing state, and gives
// the tests ways to read pixels back or compare the screen with a golden picture. Pixel, Row and
// FillBars go straight to surface memory, past clip and origin, so their coordinates must lie on
// the surface.
class DrawingTest : public ::testing::Test {
protected:
    explicit DrawingTest(int width = 320, int height = 240) : width_(width), height_(height) {}

    void SetUp() override
    {
        harness_.StartGraphics(width_, height_);
        ResetDrawState();
        ResetGraphicsContext();
        InitGraphicsContext();
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    }
    // The glyph source is set through a global call and outlives the fixture object, so it is put
    // back here.
    void TearDown() override { HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT); }

    static uint8_t Pixel(int x, int y) { return *GetRowAddress(x, y); }
    static std::vector<uint8_t> Row(int x, int y, int n)
    {
        std::vector<uint8_t> row;
        for (int i = 0; i < n; ++i) row.push_back(Pixel(x + i, y));
        return row;
    }
    static IndexedImage Surface() { return HeadlessHarness::CaptureSurface(); }
    static ::testing::AssertionResult ScreenMatches(const std::string& golden)
    {
        return MatchesGolden(HeadlessHarness::CaptureScreen(), golden);
    }
    // Fills the whole surface with vertical bars of the 16 colours (or palette indexes in mode 7).
    static void FillBars(int barWidth)
    {
        const SurfaceState& s = CurrentSurfaceState();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                *GetRowAddress(x, y) = static_cast<uint8_t>(s.planeMode == 7 ? x / barWidth : 16 + (x / barWidth) % 16);
        // The bars were written directly to memory, so the changed area has to be reported by
        // hand.
        InvalidateSurfaceRect(0, 0, s.width, s.height);
    }

    HeadlessHarness harness_;
    int width_, height_;
};
