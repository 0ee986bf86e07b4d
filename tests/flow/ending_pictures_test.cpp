// The free data set's ending pictures as the game shows them: the unification scene through the
// ending sequence and the closing logo through its own routine, each against a golden frame
// (doubled, so the picture can be read as the player sees it in a window scaled twice).

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "datakit/ending_pictures.h"
#include "flow/main_loop.h"
#include "flow/startup.h"
#include "flow_test_support.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "world/game_state.h"

namespace {

bool SameColour(HostRgb a, HostRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class EndingPicturesTest : public FlowTest {
protected:
    EndingPicturesTest() : four(world), savedArea(g_gameAreaRect)
    {
        harness.StartGraphics();
        g_gameAreaRect = {{0, 40}, {640, 400}};
    }
    ~EndingPicturesTest() override { g_gameAreaRect = savedArea; }

    FourForces four;
    Rect savedArea;
};

TEST_F(EndingPicturesTest, TheUnificationSceneShowsInTheColoursItWasDrawnFor)
{
    const std::vector<u8> picture = BuildEndingPicture();
    ASSERT_EQ(picture.size(), ENDING_PICTURE_SIZE);
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("PRE_END.HN"), picture));

    // The frame once the palette has faded in (the cube's white is reached on the last step),
    // before the message box covers part of it.
    IndexedImage shown;
    headless::When([] { return SameColour(headless::ScreenPalette()[16 + 215], {255, 255, 255}); });
    headless::Do([&] { shown = HeadlessHarness::CaptureScreen(); });
    DialogWatch dialogs;  // acknowledges the unification message
    RunEndingSequence();
    EXPECT_EQ(dialogs.Lines().size(), 1u);
    ASSERT_TRUE(headless::ScriptDone());
    EXPECT_TRUE(TestStateFlag(GAME_STATE_RESTART)) << "a computer's victory goes back to the title";

    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    std::set<u8> used;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const u8 v = picture[static_cast<size_t>(y) * 640 + x];
            ASSERT_EQ(shown.pixels[static_cast<size_t>(40 + y) * 640 + x], v) << x << "," << y;
            used.insert(v);
        }
    }
    EXPECT_GT(used.size(), 40u) << "a scene, not a few flat colours";
    for (u8 v : used) {
        const std::array<u8, 3> meant = EndingPictureColour(v);
        EXPECT_TRUE(SameColour(shown.palette[v], {meant[0], meant[1], meant[2]})) << "value " << int(v);
    }
    EXPECT_TRUE(MatchesGolden(DoubleArea(shown, 0, 0, shown.width, shown.height), "ending_picture_2x"));
}

TEST_F(EndingPicturesTest, TheClosingLogoDecodesToItsPaintingWithItsOwnColours)
{
    const std::vector<u8> logo = BuildClosingLogo();
    ASSERT_EQ(logo.size(), LOGO_FILE_BYTES) << "the compressed picture fits the file";
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("LOGO.HN"), logo));

    // Components 0..15 become 0..240 on the screen.
    auto headerColour = [&logo](int c) {
        return HostRgb{u8(logo[c * 3 + 1] * 16), u8(logo[c * 3 + 2] * 16), u8(logo[c * 3] * 16)};
    };
    IndexedImage shown;
    headless::When([&] { return SameColour(headless::ScreenPalette()[16 + 15], headerColour(15)); });
    uint32_t shownAt = 0;
    headless::Do([&] {
        shown = HeadlessHarness::CaptureScreen();
        shownAt = headless::Now();
    });
    // A click during the fade would be lost; the logo's wait begins after it.
    headless::When([&] { return headless::Now() > shownAt + 1000; });
    headless::Click(5, 5);
    ShowClosingLogo();
    ASSERT_TRUE(headless::ScriptDone()) << "the logo waits for a click";

    ASSERT_EQ(shown.width, 640);
    const std::vector<u8> colours = PaintClosingLogo();
    for (int y = 0; y < LOGO_HEIGHT; ++y) {
        for (int x = 0; x < LOGO_WIDTH; ++x) {
            ASSERT_EQ(shown.pixels[static_cast<size_t>(50 + y) * 640 + x],
                      16 + colours[static_cast<size_t>(y) * 640 + x])
                << x << "," << y;
        }
    }
    // The header names the colours the game shows the logo in.
    for (int c = 0; c < 16; ++c) {
        EXPECT_TRUE(SameColour(shown.palette[16 + c], headerColour(c))) << "colour " << c;
    }
    EXPECT_TRUE(MatchesGolden(DoubleArea(shown, 0, 0, shown.width, shown.height), "closing_logo_2x"));
}

}  // namespace
