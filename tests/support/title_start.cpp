/*
 * Brings the program up to its title inside a test and puts the global state back afterwards.
 * SetUp has to run before StartUp, because it makes the temporary directories and the data set
 * that the start reads. ClickUnder only adds steps to the headless script, which play when the
 * program polls for input.
 */
#include "support/title_start.h"

#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "setup/settings_dialog.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "support/toolkit_fixture.h"

namespace {

constexpr uint32_t FADE_IN_MS = 1500;

}  // namespace

void TitleStartTest::SetUp()
{
    ResetStartup();
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    dirs.emplace();
    SetDataDirectory(FreeDataSetDirectory().c_str());
}

void TitleStartTest::TearDown()
{
    SetTurnStepObserver(nullptr);
    // The dialog watch goes first and the directories near the end, after the resets of the state
    // that was built on them.
    dialogs.reset();
    ResetMainMapScreen();
    ResetMainMapState();
    ResetMapDrawing();
    ResetSettingsDialogs();
    ResetStartup();
    ResetHelpContextStack();
    dirs.reset();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
}

void TitleStartTest::StartUp()
{
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{0}, 0);
    headless::SetUsableDisplaySize(1024, 768);
    ASSERT_EQ(InitInstance(1, 0), 1);
    LoadGameCursors();
    SetCloseCallback(ProgramCloseCallback);
    ASSERT_FALSE(harness.Run([] { InitGame(); }).has_value());
    // The watch covers only the start-up, so later dialogs are left to the test.
    dialogs.reset();
}

Point TitleStartTest::OnGameArea(i32 x, i32 y) { return {g_gameAreaRect.pos.x + x, g_gameAreaRect.pos.y + y}; }

void TitleStartTest::ClickUnder(i32 help, Point at)
{
    // The screen fades in after its help context is pushed.
    static uint32_t since = 0;
    headless::When([help] { return GetCurrentHelpContext() == help; });
    headless::Do([] { since = headless::Now(); });
    headless::When([] { return headless::Now() > since + FADE_IN_MS; });
    ScriptHeldClick(at.x, at.y);
}
