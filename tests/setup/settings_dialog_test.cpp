// The settings dialog and the fictional-mode switches, driven by their buttons.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "datakit/interface_pictures.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/music.h"
#include "setup/settings_dialog.h"
#include "support/golden.h"
#include "support/temp_dirs.h"
#include "support/toolkit_fixture.h"
#include "toolkit/button.h"
#include "toolkit/view.h"
#include "world/game_state.h"

namespace {

// Presses the settings dialog's buttons and compares the stored options, message speed, setup
// flags and playing music with what cancelling or confirming should leave. The fixture gives each
// test the same starting options and an open CD device. Buttons of the settings dialog are pressed
// directly through Press, while the switches dialog, which runs a loop of its own, is worked by a
// script. That script has to be queued before harness.Run, because the call inside returns only
// after a scripted click has closed the switches.
class SettingsDialogTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ResetGameState();
        ResetSettingsDialogs();
        StartDialogDrawing(dirs);
        // The tests compare against these values: battles shown and speed 3 must survive a cancel,
        // and a confirm has to replace them.
        StoreOptionFlags(OPTION_MUSIC | OPTION_SOUND | OPTION_SHOW_BATTLES);
        SetMessageSpeed(3);
        // Every track is there (the headless device plays any file).
        std::filesystem::create_directories(dirs.DataPath("music"));
        for (int n = 1; n <= 30; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "music/track%02d.ogg", n);
            ASSERT_TRUE(WriteTestFile(dirs.DataPath(name), {0}));
        }
        ResetMusic();
        // A failed ASSERT here makes gtest skip the test body, though TearDown still runs. The
        // settings are applied last, when the options are stored and the device is open.
        ASSERT_EQ(OpenCdAudio(), 1);
        ApplyGameSettings();
    }
    void TearDown() override
    {
        ResetMusic();
        ResetGameState();
        ResetMemory();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        ToolkitTest::TearDown();
    }
    // The centre of a button of the open dialog, on the screen.
    static Point Centre(Window* w, u32 id)
    {
        for (View* v = w->firstChild; v != nullptr; v = v->next)
            if (v->id == id)
                return {w->screenPosition.x + v->rect.pos.x + v->rect.size.x / 2,
                        w->screenPosition.y + v->rect.pos.y + v->rect.size.y / 2};
        ADD_FAILURE() << "no button " << id;
        return {};
    }
    // Works out where a switch will be from the dialog's fixed layout, so clicks can be queued
    // before the dialog exists.
    static Point SwitchButton(u32 id)
    {
        Point at = GetFictionalModeDialogPosition();
        // Two ids share a row, the even one for off and the odd one for on. Id 101 gives k = 0 and
        // the offset (172, 42); id 114 gives k = 7 and (124, 182). Confirm and cancel return below
        // without using k.
        i32 k = static_cast<i32>(id - 100) / 2;
        if (id == DIALOG_CONFIRM_ID) return {at.x + 136, at.y + 16};
        if (id == DIALOG_CANCEL_ID) return {at.x + 176, at.y + 16};
        return {at.x + (id % 2 == 1 ? 172 : 124), at.y + 42 + 20 * k};
    }

    ScopedGameDirs dirs;
};

// The option field, the device flag and the music are set before the dialog is built, since those
// are the values Cancel has to bring back.
TEST_F(SettingsDialogTest, CancelGivesBackMusicSoundAndTheOptionFieldAndPlaysTheMusicAgain)
{
    StoreOptionField(5);
    SetOptionFlags(OPTION_MUSIC_DEVICE);
    PlayMusic(7);
    SettingsDialog d;
    BuildSettingsDialog(&d, true);
    d.Open();
    // Music and sound act as soon as they are pressed, so Cancel has something to undo. The
    // battles and speed rows only change marks until Confirm.
    d.Press(SETTINGS_MUSIC_OFF_ID);
    EXPECT_FALSE(TestOptionFlag(OPTION_MUSIC));
    EXPECT_EQ(g_musicPlayer.currentMusic, NO_MUSIC);
    d.Press(SETTINGS_SOUND_OFF_ID);
    EXPECT_FALSE(TestOptionFlag(OPTION_SOUND));
    // Changed behind the dialog's back, not by a button: Cancel must restore the whole field and
    // the device flag too.
    StoreOptionField(2);
    ClearOptionFlags(OPTION_MUSIC_DEVICE);
    d.Press(SETTINGS_BATTLES_OFF_ID);
    d.Press(SETTINGS_SPEED_ID);
    d.Press(DIALOG_CANCEL_ID);
    // Cancel leaves NO_EVENT_ID as the modal result, where Confirm leaves 1.
    EXPECT_EQ(g_modalResult, u32{NO_EVENT_ID});
    EXPECT_TRUE(TestOptionFlag(OPTION_MUSIC));
    EXPECT_TRUE(TestOptionFlag(OPTION_SOUND));
    EXPECT_TRUE(TestOptionFlag(OPTION_MUSIC_DEVICE));
    EXPECT_EQ(GetOptionField(), 5u);
    EXPECT_TRUE(TestOptionFlag(OPTION_SHOW_BATTLES)) << "the other rows were never stored";
    EXPECT_EQ(GetMessageSpeed(), 3u);
    EXPECT_EQ(g_musicPlayer.currentMusic, 7u);
    CloseSettingsDialog(&d);
}

// The dialog is built but never opened; Press works on it all the same.
TEST_F(SettingsDialogTest, InPlayOnlyFourRowsExistAndOnlyTheyAreStored)
{
    SettingsDialog d;
    BuildSettingsDialog(&d, true);
    EXPECT_EQ(d.rect.size.y, SETTINGS_HEIGHT_IN_PLAY);
    EXPECT_EQ(d.FindButton(SETTINGS_FICTIONAL_ID), nullptr);
    EXPECT_EQ(d.FindButton(SETTINGS_LEVEL_ID), nullptr);
    // An ASSERT, because the next line dereferences the button and FindButton gives null for a row
    // that was not built.
    ASSERT_NE(d.FindButton(SETTINGS_BATTLES_ON_ID), nullptr);
    EXPECT_EQ(d.FindButton(SETTINGS_BATTLES_ON_ID)->rect.pos.y, 36);
    EXPECT_EQ(d.FindButton(SETTINGS_SPEED_ID)->rect.pos.y, 96);
    // These rows have no buttons in play, so their marks are set by hand. Confirm must ignore
    // them, leaving the difficulty at 0 and the fictional flag clear.
    d.marks.fictional = true;
    d.marks.difficulty = 2;
    d.Press(SETTINGS_BATTLES_OFF_ID);
    d.Press(SETTINGS_SPEED_ID);  // "０"
    d.Press(DIALOG_CONFIRM_ID);
    EXPECT_EQ(g_modalResult, 1u);
    EXPECT_FALSE(TestOptionFlag(OPTION_SHOW_BATTLES));
    EXPECT_EQ(GetMessageSpeed(), 0u);
    EXPECT_FALSE(TestOptionFlag(OPTION_FICTIONAL));
    EXPECT_EQ(GetDifficulty(), 0u);
}

TEST_F(SettingsDialogTest, AtTheStartEveryRowIsStoredOnConfirming)
{
    SettingsDialog d;
    BuildSettingsDialog(&d, false);
    EXPECT_EQ(d.rect.size.y, SETTINGS_HEIGHT_AT_START);
    EXPECT_EQ(d.screenPosition.x, 168);
    // The speed row lies 60 lower than the 96 it has in play, to make room for the rows that exist
    // only at the start. Button SETTINGS_SPEED_ID + n stands for speed n.
    EXPECT_EQ(d.FindButton(SETTINGS_SPEED_ID + 5)->rect.pos.y, 156);
    EXPECT_EQ(d.FindButton(SETTINGS_SWITCHES_ID)->enabled, 0u) << "设定 waits for the fictional mode";
    d.Press(SETTINGS_LEVEL_ID + 2);
    d.Press(SETTINGS_REGISTERED_OFF_ID);
    d.Press(SETTINGS_SPEED_ID + 5);
    d.Press(DIALOG_CONFIRM_ID);
    EXPECT_EQ(GetDifficulty(), 2u);
    EXPECT_FALSE(TestStateFlag(GAME_STATE_REGISTERED_OFFICERS));
    EXPECT_EQ(GetMessageSpeed(), 5u);
}

TEST_F(SettingsDialogTest, ChoosingFictionalOpensTheSwitchesAllOnAndCancellingThemGivesHistorical)
{
    // Starts from 0 so that the 0xFF read later can only come from opening the switches.
    StoreSetupFlags(0);
    SettingsDialog d;
    BuildSettingsDialog(&d, false);
    d.Open();
    u32 seen = 0;
    headless::IdlePolls(3);
    // Runs while the switches dialog is open, before the cancel click; afterwards it would be too
    // late to see the flags all on.
    headless::Do([&] { seen = GetSetupFlags(); });
    Point cancel = SwitchButton(DIALOG_CANCEL_ID);
    ScriptHeldClick(cancel.x, cancel.y);
    // Press does not return until the scripted cancel has closed the switches.
    harness.Run([&] { d.Press(SETTINGS_FICTIONAL_ID); });
    EXPECT_EQ(seen, 0xFFu);
    EXPECT_FALSE(d.marks.fictional);
    EXPECT_NE(d.FindButton(SETTINGS_HISTORICAL_ID)->flags & BUTTON_PRESSED, 0u);
    EXPECT_EQ(d.FindButton(SETTINGS_SWITCHES_ID)->enabled, 0u);

    // Chosen and confirmed: 设定 is enabled, and opening it, changing and cancelling keeps the
    // switches as they were.
    Point off = SwitchButton(100);  // 血缘: 史实
    Point confirm = SwitchButton(DIALOG_CONFIRM_ID);
    ScriptHeldClick(off.x, off.y);
    ScriptHeldClick(confirm.x, confirm.y);
    harness.Run([&] { d.Press(SETTINGS_FICTIONAL_ID); });
    EXPECT_TRUE(d.marks.fictional);
    // Row 0 is bit 0: the switches open at 0xFF, and turning that row off leaves 0xFE.
    EXPECT_EQ(GetSetupFlags(), 0xFEu);
    EXPECT_EQ(d.FindButton(SETTINGS_SWITCHES_ID)->enabled, 1u);

    Point on = SwitchButton(101);
    Point off7 = SwitchButton(114);
    ScriptHeldClick(on.x, on.y);
    ScriptHeldClick(off7.x, off7.y);
    ScriptHeldClick(cancel.x, cancel.y);
    // Row 0 is turned on and row 7 off before the cancel, so an unchanged 0xFE shows that both
    // edits were dropped.
    harness.Run([&] { d.Press(SETTINGS_SWITCHES_ID); });
    EXPECT_EQ(GetSetupFlags(), 0xFEu);
    EXPECT_TRUE(d.marks.fictional);
    CloseSettingsDialog(&d);
}

// A row laid over the window's inner frame hides the frame's edge under it.
TEST_F(SettingsDialogTest, EveryRowStandsInsideTheFrame)
{
    constexpr i32 FRAME_EDGE = 4;  // how wide the inner frame is; it lies the border width inside
    const auto expectInside = [](FramedWindow* w, const char* name) {
        // The border's width depends on the frame style held in the low part of frameFlags, so it
        // is looked up for each window. A button may end exactly at the window's size less this
        // inset, but not beyond it.
        const i32 inner = g_frameBorderWidths[w->frameFlags & FRAME_STYLE_MASK] + FRAME_EDGE;
        for (View* v = w->firstChild; v != nullptr; v = v->next) {
            if (v->id == DIALOG_CONFIRM_ID || v->id == DIALOG_CANCEL_ID) continue;  // they sit on the top edge
            EXPECT_LE(v->rect.pos.y + v->rect.size.y, w->rect.size.y - inner) << name << ", button " << v->id;
            EXPECT_LE(v->rect.pos.x + v->rect.size.x, w->rect.size.x - inner) << name << ", button " << v->id;
        }
    };
    for (bool inGame : {false, true}) {
        SettingsDialog d;
        BuildSettingsDialog(&d, inGame);
        expectInside(&d, inGame ? "settings in play" : "settings at the start");
        CloseSettingsDialog(&d);
    }
    headless::IdlePolls(3);
    // The front window at this moment is the switches dialog that the Run below has opened.
    headless::Do([&] { expectInside(static_cast<FramedWindow*>(g_windowManager.front), "switches"); });
    Point confirm = SwitchButton(DIALOG_CONFIRM_ID);
    ScriptHeldClick(confirm.x, confirm.y);
    harness.Run([] { EXPECT_EQ(RunFictionalModeDialog(false), 1u); });
}

TEST_F(SettingsDialogTest, TheDialogsAsTheyLook)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    if (std::string(HostWideGlyphFontFile()).empty()) GTEST_SKIP() << "no CJK bitmap font installed";
    SettingsDialog d;
    BuildSettingsDialog(&d, false);
    d.marks.fictional = true;
    // The mark was set without pressing a button, so the rows have to be marked again before Open
    // draws them.
    d.MarkRows();
    d.Open();
    Rect r = d.GetScreenRect();
    EXPECT_TRUE(
        MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), r.pos.x, r.pos.y, r.size.x, r.size.y),
                              "settings_dialog_2x", "setup_2x"));
    // The switches as the fictional mode opens them, over the settings.
    Point at = GetFictionalModeDialogPosition();
    headless::IdlePolls(3);
    headless::Do([&] {
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), at.x, at.y, SWITCHES_WIDTH, SWITCHES_HEIGHT),
            "fictional_mode_2x", "setup_2x"));
    });
    Point confirm = SwitchButton(DIALOG_CONFIRM_ID);
    ScriptHeldClick(confirm.x, confirm.y);
    // The picture is taken inside this press; the confirm click queued after it ends the nested
    // dialog.
    harness.Run([&] { d.Press(SETTINGS_FICTIONAL_ID); });
    CloseSettingsDialog(&d);
}

}  // namespace
