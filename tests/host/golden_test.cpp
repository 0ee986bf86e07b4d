/*
 * Draws a fixed pattern on the headless backend and compares the captured screen with a stored
 * golden image, then alters one pixel or one palette entry to prove that the comparison notices. A
 * second test checks that a region hash depends on the pixels inside its rectangle and not on
 * those beside it.
 */
#include <gtest/gtest.h>

#include "platform/surface.h"
#include "support/golden.h"
#include "support/headless_harness.h"

namespace {

// Sixteen bars of the 16-colour set over a grey ramp of the 256-colour entries.
void DrawTestPattern()
{
    // The upper half uses indices 16 to 31 in bars 40 pixels wide; the lower half climbs from 10
    // at x = 0 to 245 at x = 639.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) *GetRowAddress(x, y) = uint8_t(y < 240 ? 16 + x / 40 : 10 + (x * 236) / 640);
    InvalidateSurfaceRect(0, 0, 640, 480);
}

TEST(GoldenTest, TestPatternMatchesItsGoldenImageAndADifferenceIsFound)
{
    HeadlessHarness h;
    h.StartGraphics();
    DrawTestPattern();
    IndexedImage frame = HeadlessHarness::CaptureScreen();
    EXPECT_TRUE(MatchesGolden(frame, "host_test_pattern"));
    EXPECT_EQ(frame.pixels, HeadlessHarness::CaptureSurface().pixels);

    // In an update run the frames spoiled on purpose below must not reach MatchesGolden.
    if (std::getenv("HESHUAN_UPDATE_GOLDEN")) return;
    // Index 641 is 1 x 640 + 1, the pixel (1, 1) named in the message.
    frame.pixels[641] ^= 1;
    const auto pixel = MatchesGolden(frame, "host_test_pattern");
    ASSERT_FALSE(pixel);
    EXPECT_NE(std::string(pixel.message()).find("1 pixels differ within (1, 1)-(1, 1)"), std::string::npos)
        << pixel.message();
    // The same XOR restores the pixel, so the palette entry is the sole difference left.
    frame.pixels[641] ^= 1;
    frame.palette[200].g ^= 1;
    EXPECT_FALSE(MatchesGolden(frame, "host_test_pattern"));
    EXPECT_FALSE(MatchesGolden(frame, "no_such_golden_image"));
}

TEST(GoldenTest, RegionHashSeesOnlyItsRectangle)
{
    IndexedImage image;
    image.width = 8;
    image.height = 4;
    image.pixels.assign(32, 0);
    const uint64_t before = HeadlessHarness::RegionHash(image, 0, 0, 4, 4);
    image.pixels[7] = 1;  // (7, 0): outside the left half
    EXPECT_EQ(HeadlessHarness::RegionHash(image, 0, 0, 4, 4), before);
    image.pixels[8 + 3] = 1;  // (3, 1)
    EXPECT_NE(HeadlessHarness::RegionHash(image, 0, 0, 4, 4), before);
}

}  // namespace
