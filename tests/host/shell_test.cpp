/*
 * Checks the program's shell against a headless host: the help context stack, cursors, the display
 * size check, the close confirmation, menu commands and error boxes. Tests script the host first,
 * queueing answers, keys or close requests, then let the shell pump messages or wait for a key,
 * and finally read what the host recorded. Boxes accumulate in one list within a test, so later
 * counts include earlier boxes. The shell's state is global, so the fixture resets it before and
 * after each test; tests that need a window and graphics call Start first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "support/headless_harness.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { ResetShellState(); }
    void TearDown() override { ResetShellState(); }

    // InitInstance on a display of the given usable size, then the graphics as start-up makes them.
    int Start(int width = 1024, int height = 768)
    {
        // The display size has to be in place before InitInstance, which decides from it whether
        // to open the window at all.
        headless::SetUsableDisplaySize(width, height);
        const int ok = InitInstance(1, 0);
        // Graphics, cursors and the close callback are set up only after an accepted start; a
        // refused one just returns 0.
        if (ok) {
            EXPECT_EQ(CreateGraphics(), 0);
            ResetSurfaceStates();
            LoadGameCursors();
            SetCloseCallback(ProgramCloseCallback);
        }
        return ok;
    }

    // As a member, the harness exists before SetUp runs and is destroyed only after TearDown, so
    // both resets happen while it is alive.
    HeadlessHarness h;
};

std::string Utf8(const std::string& gbk) { return GbkToUtf8(gbk); }

TEST_F(ShellTest, HelpContextStackLimits)
{
    ResetHelpContextStack();
    EXPECT_EQ(g_helpContextStack.depth, 1);
    EXPECT_EQ(GetCurrentHelpContext(), 380);
    // The reset leaves 380 as the only entry, so 28 pushes bring the depth to the limit of 29,
    // with 1000 + 27 = 1027 on top.
    for (int i = 0; i < 28; ++i) PushHelpContext(1000 + i);
    EXPECT_EQ(g_helpContextStack.depth, 29);
    EXPECT_EQ(GetCurrentHelpContext(), 1027);
    PushHelpContext(5000);  // full: ignored
    EXPECT_EQ(g_helpContextStack.depth, 29);
    EXPECT_EQ(GetCurrentHelpContext(), 1027);
    // Pop returns the new depth, not the context it removed.
    EXPECT_EQ(PopHelpContext(), 28);
    EXPECT_EQ(GetCurrentHelpContext(), 1026);

    ResetHelpContextStack();
    // Popping the only entry brings the depth to 0, and a further pop stays at 0 instead of going
    // negative.
    EXPECT_EQ(PopHelpContext(), 0);
    EXPECT_EQ(GetCurrentHelpContext(), 0);  // slot 0 is never written
    EXPECT_EQ(PopHelpContext(), 0);
    ResetHelpContextStack();
    EXPECT_EQ(GetCurrentHelpContext(), 380);
}

TEST_F(ShellTest, ScrollCodesSelectTheirCursor)
{
    // A valid code has at most one of the bits 1 and 2 and at most one of 4 and 8, such as 5 = 4 +
    // 1. Codes with both bits of a pair (3, 7, 12), no bits, or bits beyond these select entry 0.
    const struct {
        uint32_t code;
        int entry;
    } cases[] = {{1, 1},  {2, 2},      {4, 3}, {5, 4}, {6, 5}, {8, 6},  {9, 7},
                 {10, 8}, {0xFFFF, 0}, {0, 0}, {3, 0}, {7, 0}, {12, 0}, {400, 0}};
    for (const auto& c : cases) EXPECT_EQ(CursorEntryForScrollCode(c.code), c.entry) << c.code;

    ASSERT_TRUE(Start());
    ShowGameCursor(5);
    EXPECT_EQ(headless::CurrentCursor(), 117);
    ShowGameCursor(99);
    EXPECT_EQ(headless::CurrentCursor(), 0);
    ShowGameCursor(8);
    headless::MoveTo(10, 10);  // no main map yet: the arrow
    PumpMessage();
    EXPECT_EQ(headless::CurrentCursor(), 0);
    // The eight game cursors and one more, which is still alive after the exit in
    // CloseConfirmation.
    EXPECT_EQ(headless::LiveCursorCount(), 9);
}

TEST_F(ShellTest, DisplaySizeCheck)
{
    // The height must exceed 400, so 401 is the smallest accepted, and the width must reach 640.
    // The surface takes the display's height only up to 480: 401 stays 401, but 1080 becomes 480.
    const struct {
        int width, height;
        int accepted, surfaceHeight;
    } cases[] = {{640, 400, 0, 0}, {639, 768, 0, 0}, {640, 401, 1, 401}, {640, 480, 1, 480}, {1920, 1080, 1, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // Each size needs a fresh surface module and host, or the window and boxes of the previous
        // case would spoil the checks.
        ResetSurfaceModule();
        headless::Reset();
        headless::SetUsableDisplaySize(c.width, c.height);
        EXPECT_EQ(InitInstance(1, 0), c.accepted);
        if (c.accepted) {
            int w, hgt;
            GetSurfaceSize(&w, &hgt);
            EXPECT_EQ(w, 640);
            EXPECT_EQ(hgt, c.surfaceHeight);
            EXPECT_TRUE(headless::IsWindowOpen());
            EXPECT_EQ(Utf8(headless::WindowTitle()), "『河川录』新编版");
            EXPECT_TRUE(headless::Boxes().empty());
        } else {
            ASSERT_EQ(headless::Boxes().size(), 1u);
            EXPECT_EQ(Utf8(headless::Boxes()[0].text), "必须有６４０ × ４８０ 以上的显示能力。");
            EXPECT_EQ(Utf8(headless::Boxes()[0].title), "『河川录』新编版执行错误。");
            EXPECT_EQ(headless::Boxes()[0].icon, HOST_ICON_WARNING);
            EXPECT_FALSE(headless::IsWindowOpen());
        }
        EXPECT_EQ(GetCurrentHelpContext(), 380);
    }
}

TEST_F(ShellTest, CloseConfirmation)
{
    ASSERT_TRUE(Start());
    // Busy: no box at all.
    g_busyFlag = 1;
    headless::CloseRequest();
    PumpMessage();
    EXPECT_TRUE(headless::Boxes().empty());
    g_busyFlag = 0;

    // Cancel: the game goes on where it was, and the next close asks again.
    headless::QueueBoxAnswer(HOST_CHOICE_CANCEL);
    headless::CloseRequest();
    // Queued behind the close request, so WaitKey has to deal with the confirmation first and then
    // still deliver this key. Run gives nullopt because the program did not end.
    headless::Key('k');
    EXPECT_EQ(h.Run([] { EXPECT_EQ(WaitKey(), 'k'); }), std::nullopt);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(Utf8(headless::Boxes()[0].text), "结束『河川录』新编版。");
    EXPECT_EQ(Utf8(headless::Boxes()[0].title), "『河川录』新编版结束");
    EXPECT_EQ(headless::Boxes()[0].buttons, HOST_BOX_OK_CANCEL);

    // OK: the program ends with code 1, once; the eight game cursors are gone.
    headless::QueueBoxAnswer(HOST_CHOICE_OK);
    headless::MenuCommand(1);  // the menu's end command asks the same way
    EXPECT_EXIT_CODE(h, 1, WaitKey());
    EXPECT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::LiveCursorCount(), 1);
    EXPECT_EQ(GetCloseCallback(), nullptr);
}

TEST_F(ShellTest, AboutAndHelpCommands)
{
    ASSERT_TRUE(Start());
    headless::MenuCommand(2);
    PumpMessage();
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(Utf8(headless::Boxes()[0].title), "『河川录』新编版");
    // rfind with position 0 can match only at the start, so this checks how the text begins and
    // leaves the rest open.
    EXPECT_EQ(Utf8(headless::Boxes()[0].text).rfind("『河川录』新编版\n版本  １．６\n", 0), 0u);

    PushHelpContext(1300);
    HandleMenuCommand(g_mainWindow, 107);
    HandleMenuCommand(g_mainWindow, 102);
    ASSERT_EQ(headless::HelpRequests().size(), 2u);
    EXPECT_EQ(headless::HelpRequests()[0].command, HOST_HELP_CONTEXT);
    EXPECT_EQ(headless::HelpRequests()[0].context, 1300);
    EXPECT_EQ(headless::HelpRequests()[0].file, "ROZE95.VUR");
    EXPECT_EQ(headless::HelpRequests()[1].command, HOST_HELP_CONTENTS);
    // The about box from the start of the test plus one for each of the two help commands.
    EXPECT_EQ(headless::Boxes().size(), 3u);  // each told that there is no viewer
    EXPECT_TRUE(headless::ScriptDone());
}

TEST_F(ShellTest, ErrorBoxesAreCutToTheirBuffer)
{
    const std::string longText(300, 'x');
    // The text is cut to 127 bytes, so the exclamation mark after the 300 letters is lost too.
    ShowErrorBox("%s!", longText.c_str());
    // A double-byte character that does not fit whole is left out.
    std::string gbk(126, 'y');
    // This makes 128 bytes, one more than fits. A plain cut at 127 would keep half of the last
    // character, so the result has to stop at 126.
    gbk += "\xBA\xD3";
    ShowErrorBox(gbk.c_str());
    headless::QueueBoxAnswer(HOST_CHOICE_RETRY);
    EXPECT_EQ(ShowRetryErrorBox("%d %s", 42, "z"), 1);
    // No answer is queued for this box: it is recorded as cancelled, and the function returns 0
    // where Retry gave 1.
    EXPECT_EQ(ShowRetryErrorBox("again"), 0);
    const auto& boxes = headless::Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, std::string(127, 'x'));
    EXPECT_EQ(boxes[1].text, std::string(126, 'y'));
    EXPECT_EQ(boxes[2].text, "42 z");
    EXPECT_EQ(boxes[2].buttons, HOST_BOX_RETRY_CANCEL);
    EXPECT_EQ(boxes[3].answer, HOST_CHOICE_CANCEL);
}

}  // namespace
