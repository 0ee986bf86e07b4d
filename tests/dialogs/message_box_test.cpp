// The message box: its geometry, questions under the pointer, notices confirmed or timed, the
// modal state kept for the loop it was opened from, and one box at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/surface.h"
#include "support/dialog_watch.h"
#include "support/toolkit_fixture.h"
#include "toolkit/message_box.h"
#include "dialogs_fixture.h"
#include "world/game_state.h"

namespace {

class MessageBoxTest : public DialogTest {};

// Ten double-byte characters: twenty columns.
const std::string TEN_WIDE = "天下大势，分久必合呀";

TEST(MessageBoxLayout, SizeAndButtonsFollowTheTextAndTheMode)
{
    std::string text = Utf8ToGbk(TEN_WIDE);
    MessageBoxLayout ask = GetMessageBoxLayout(text.c_str(), MESSAGE_BOX_YES_NO);
    EXPECT_EQ(ask.width, 192);
    EXPECT_EQ(ask.height, 96);
    EXPECT_EQ(ask.buttonX, 32);
    EXPECT_EQ(ask.firstY, 40);
    EXPECT_EQ(ask.secondY, 64);
    MessageBoxLayout confirm = GetMessageBoxLayout("ab\ncd\nef", MESSAGE_BOX_CONFIRM);
    EXPECT_EQ(confirm.width, 160);  // never narrower
    EXPECT_EQ(confirm.height, 3 * 20 + 52);
    EXPECT_EQ(confirm.firstY, confirm.height - 32);
    EXPECT_EQ(confirm.secondY, -1);
    MessageBoxLayout timed = GetMessageBoxLayout(
        "\x1B"
        "CAab",
        MESSAGE_BOX_TIMED);  // codes take no room
    EXPECT_EQ(timed.columns, 2);
    EXPECT_EQ(timed.height, 52);
    EXPECT_EQ(timed.firstY, -1);
}

TEST_F(MessageBoxTest, AQuestionOpensWithYesUnderThePointer)
{
    std::string text = Utf8ToGbk(TEN_WIDE);
    headless::SetPointer(300, 200);
    DialogWatch watch({1});
    EXPECT_EQ(AskYesNo(text.c_str()), 1);
    ASSERT_EQ(watch.Boxes().size(), 1u);
    // 可 spans (x + 32, y + 40) to (x + 160, y + 60): its middle is the pointer.
    EXPECT_EQ(watch.Boxes()[0], (Rect{{200, 150}, {192, 96}}));
    // Near the bottom edge the box moves up, and the pointer is no longer on 可.
    headless::SetPointer(300, 470);
    DialogWatch low;
    EXPECT_EQ(AskYesNo(text.c_str()), 0);
    ASSERT_EQ(low.Boxes().size(), 1u);
    EXPECT_EQ(low.Boxes()[0].pos.y, 480 - 96);
    EXPECT_FALSE(IsMessageBoxOpen());
}

TEST_F(MessageBoxTest, ARightClickAnswersNo)
{
    headless::When([] { return IsMessageBoxOpen(); });
    ScriptHeldClick(10, 10, 4, HOST_BUTTON_RIGHT);
    EXPECT_EQ(AskYesNo("right?"), 0);
    headless::When([] { return IsMessageBoxOpen(); });
    ScriptHeldClick(10, 10, 4, HOST_BUTTON_RIGHT);
    ShowMessageWithOk("also closes a notice", MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
    EXPECT_FALSE(IsMessageBoxOpen());
}

TEST_F(MessageBoxTest, ATimedNoticeEndsOnItsTimeOrOnAClick)
{
    SetMessageSpeed(1);  // 2 tenths x speed 1 x 4: 800 ms
    uint32_t start = headless::Now();
    ShowMessageTimed("timed", MESSAGE_BOX_NO_SOUND, 2, MESSAGE_BOX_CENTRED);
    EXPECT_GE(headless::Now() - start, 800u);
    EXPECT_LT(headless::Now() - start, 900u);
    EXPECT_FALSE(IsMessageBoxOpen());
    headless::When([] { return IsMessageBoxOpen(); });
    headless::IdlePolls(20);
    ScriptHeldClick(10, 10);
    start = headless::Now();
    ShowMessageTimed("clicked", MESSAGE_BOX_NO_SOUND, 2, MESSAGE_BOX_CENTRED);
    EXPECT_LT(headless::Now() - start, 200u);
}

TEST_F(MessageBoxTest, TheOuterLoopKeepsItsStateAndASecondBoxIsRefused)
{
    g_modalResult = 7;
    g_modalDone = 0;
    {
        DialogWatch watch;
        ShowMessageWithOk("inner", MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
        EXPECT_EQ(watch.Lines().size(), 1u);
    }
    EXPECT_EQ(g_modalResult, 7u);
    EXPECT_EQ(g_modalDone, 0u);
    EXPECT_EQ(g_modalDepth, 0u);
    // While a box is open no second one is laid over it. That is a caller's fault: a debug build
    // stops on it, and either build says so on standard error.
    OpenMessageBox("outer", MESSAGE_BOX_TIMED, MESSAGE_BOX_CENTRED);
    Rect outer = g_messageBox.GetScreenRect();
    const auto polls = headless::PollCount();
    const char* const refused = "message box refused while one is open: \"nested\" over \"outer\"";
    for (const auto& nested : std::vector<std::function<void()>>{
             [] { EXPECT_EQ(AskYesNo("nested"), 0); },
             [] { ShowMessageWithOk("nested", MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED); },
             [] { ShowMessageTimed("nested", MESSAGE_BOX_NO_SOUND, 2, MESSAGE_BOX_CENTRED); },
         }) {
#ifdef NDEBUG
        testing::internal::CaptureStderr();
        nested();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(refused), std::string::npos) << said;
#else
        EXPECT_DEATH(nested(), refused);
#endif
    }
    EXPECT_EQ(headless::PollCount(), polls);  // nothing waited for an answer
    EXPECT_EQ(g_messageBox.text, "outer");
    EXPECT_EQ(g_messageBox.GetScreenRect(), outer);
    CloseMessageBox();
    EXPECT_FALSE(IsMessageBoxOpen());
    EXPECT_EQ(g_modalDepth, 0u);
}

// The program can end inside any wait: a process exit with the box open (and its screen area
// saved) must not reach, from the box's destructor, what the exit has torn down already. The
// sanitizer build sees such a use as an error and ends with its own code.
TEST_F(MessageBoxTest, TheProcessCanEndWhileTheBoxIsOpen)
{
    EXPECT_EXIT(
        {
            headless::When(IsMessageBoxOpen);
            headless::Do([] { std::exit(7); });
            AskYesNo("leave the game?");
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(MessageBoxTest, TheScreenUnderTheBoxComesBack)
{
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; ++x) *GetRowAddress(x, y) = static_cast<uint8_t>(16 + (x / 9) % 16);
    IndexedImage before = HeadlessHarness::CaptureSurface();
    DialogWatch watch({1});
    EXPECT_EQ(AskYesNo("a question\nof two lines"), 1);
    EXPECT_EQ(HeadlessHarness::CaptureSurface().pixels, before.pixels);
}

}  // namespace
