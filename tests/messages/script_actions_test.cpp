// The actions of statement 'F' and the built-ins that ask: what the scripts ask of music, waits,
// message boxes, speech windows and pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "message_fixture.h"
#include "platform/files.h"
#include "platform/music.h"
#include "world/game_state.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "world/messages.h"
#include "world/pending_script_calls.h"
#include "world/script_vocab.h"

namespace {

class ScriptActionTest : public MessageTest {
protected:
    void SetUp() override {
        harness_.StartGraphics();
        MessageTest::SetUp();
        ResetMusic();
        ResetGameState();
        SetOptionFlags(OPTION_MUSIC);
        std::filesystem::create_directories(dirs_.DataPath("music"));
        for (uint32_t music = 0; music < MUSIC_COUNT; ++music) {
            char name[32];
            std::snprintf(name, sizeof name, "music/track%02u.ogg", static_cast<unsigned>(MUSIC_TRACKS[music]));
            std::ofstream(dirs_.DataPath(name)).put('\0');
        }
        ASSERT_EQ(OpenCdAudio(), 1);
        Block(3, R"(
@3000
你好{end}
@3001
{end}
@3002
{if ask(3000)}{open}{result 1}{close}{result 2}
)");
    }
    void TearDown() override {
        MessageTest::TearDown();
        ResetMusic();
    }

    // Runs a script body as message 31000 and returns the calls it made.
    std::vector<std::string> Script(const std::string& body) {
        Block(31, "@31000\n" + body + "{end}");
        PendingScriptCallLog().clear();
        RunMessageScript(31000);
        return PendingScriptCallLog();
    }

    HeadlessHarness harness_;
    ScopedGameDirs dirs_;
};

using Log = std::vector<std::string>;

const std::string HELLO = "你好";

}  // namespace

TEST_F(ScriptActionTest, MusicIsRememberedBeforeTheFirstChange) {
    ASSERT_EQ(PlayMusic(4), 1);
    Script("{music 7}{music 9}");
    EXPECT_EQ(g_musicPlayer.currentMusic, 9u);
    EXPECT_EQ(g_scriptSavedMusic, 4u);
    Script("{restore_music}");
    EXPECT_EQ(g_musicPlayer.currentMusic, 4u);
    EXPECT_EQ(g_scriptSavedMusic, SCRIPT_NO_MUSIC);
    Script("{restore_music}{music 99}");  // nothing remembered, no music 99: harmless
    EXPECT_EQ(g_musicPlayer.currentMusic, 4u);
}

TEST_F(ScriptActionTest, MessageBoxesGetTheNestedText) {
    Log log = Script("{notice 3000}{confirm 3000}{notice_at 3000, 100}");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(Utf8(log[0].c_str()), "ShowMessageTimed 65535 2 65535 " + HELLO);
    EXPECT_EQ(Utf8(log[1].c_str()), "ShowMessageWithOk 65535 65535 " + HELLO);
    EXPECT_EQ(Utf8(log[2].c_str()), "ShowMessageTimed 65535 2 140 " + HELLO);  // below the game area's top
}

TEST_F(ScriptActionTest, AskGivesTheAnswer) {
    PendingYesNoAnswers() = {1, 0};
    EXPECT_EQ(RunMessageScript(3002), 1u);
    EXPECT_EQ(RunMessageScript(3002), 2u);
    EXPECT_EQ(Utf8(PendingScriptCallLog().back().c_str()), "AskYesNo " + HELLO);
}

TEST_F(ScriptActionTest, SpeechWindowsLiveInTheirSlots) {
    Log log = Script("{say_at 3000, 16, %16, o1}{say 3000, 5}"
                     "{open_speech 1, %7}{open_speech_at 3, %8, %16, %9}{speak 3000, 1}{clear_text 3}");
    Log expected = {"OfficerSaysAt 16 56 0 " + HELLO, "OfficerSays 5 " + HELLO, "OpenSpeech 65535 65535 7 -> w0",
                    "OpenSpeech 8 56 9 -> w1", "ClearText w0", "Balloon w0 " + HELLO, "ClearText w1"};
    for (std::string& line : log) line = Utf8(line.c_str());
    EXPECT_EQ(log, expected);
    // A later script closes them; closing again, or a slot outside 0..3, does nothing.
    log = Script("{close_window 1}{close_window 1}{speak 3000, 1}{clear_text 1}{close_window 3}"
                 "{open_speech 4, %7}{close_window 4}{clear_text 99}{close_window 0 - 1}");
    EXPECT_EQ(log, (Log{"Close w0", "Close w1"}));
}

TEST_F(ScriptActionTest, OpeningAnOccupiedSlotClosesItsWindowFirst) {
    Log log = Script("{open_speech 0, %1}{open_speech 0, %2}{show_item 4}");
    EXPECT_EQ(log, (Log{"OpenSpeech 65535 65535 1 -> w0", "OpenSpeech 65535 65535 2 -> w1", "Close w0",
                        "OpenItem 272 192 4 -> w2", "Close w1"}));
    EXPECT_EQ(Script("{close_item}{close_item}"), (Log{"Close w2"}));
}

TEST_F(ScriptActionTest, PicturesAndEventFlags) {
    Log log = Script("{show_picture 12}{close_picture}{close_picture}{set_flag 5}");
    EXPECT_EQ(log, (Log{"OpenEventPicture 12 -> w0", "Close w0"}));
    Block(31, "@31000\n{set r1 = event_flag(6)}{result r1 + 10 * event_flag(5)}");
    EXPECT_EQ(RunMessageScript(31000), 10u);
}

TEST_F(ScriptActionTest, ResetClosesWhatScriptsLeftOpen) {
    Script("{open_speech 2, %1}{music 3}");
    PendingScriptCallLog().clear();
    ResetScriptVocab();
    EXPECT_EQ(PendingScriptCallLog(), (Log{"Close w0"}));
    EXPECT_EQ(g_scriptSavedMusic, SCRIPT_NO_MUSIC);
}

TEST_F(ScriptActionTest, UnknownSubOperationDoesNothing) {
    EXPECT_TRUE(Script("{action 3}{action 200}").empty());
}
