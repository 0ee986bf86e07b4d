// The actions of statement 'F' and the built-ins that ask: what the scripts ask of music, waits,
// message boxes, speech windows and pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "message_fixture.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/music.h"
#include "world/game_state.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "world/messages.h"
#include "datakit/event_pictures.h"
#include "datakit/face_pictures.h"
#include "datakit/item_pictures.h"
#include "platform/memory.h"
#include "platform/surface.h"
#include "support/dialog_watch.h"
#include "platform/text_layout.h"
#include "support/toolkit_fixture.h"
#include "toolkit/message_box.h"
#include "screens/faces.h"
#include "world/script_presentation.h"
#include "world/script_vocab.h"

namespace {

class ScriptActionTest : public MessageTest {
protected:
    void SetUp() override
    {
        // Graphics come up first, and the message engine is ready before any block is installed at
        // the end. The toolkit, music and game state are global, so they are put back here to keep
        // one test from leaking into the next.
        harness_.StartGraphics();
        MessageTest::SetUp();
        ResetToolkit();
        ResetMusic();
        ResetGameState();
        SetOptionFlags(OPTION_MUSIC);
        std::filesystem::create_directories(dirs_.DataPath("music"));
        // Creates a one-byte file for each track number in MUSIC_TRACKS. The tests look at which
        // music the player holds as current, not at sound.
        for (uint32_t music = 0; music < MUSIC_COUNT; ++music) {
            char name[32];
            std::snprintf(name, sizeof name, "music/track%02u.ogg", static_cast<unsigned>(MUSIC_TRACKS[music]));
            std::ofstream(dirs_.DataPath(name)).put('\0');
        }
        ASSERT_EQ(OpenCdAudio(), 1);
        ASSERT_EQ(AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
        // The three picture packs must be in place before ResetFaces and before a script opens a
        // speech window, picture or item.
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("KAODATA.HN"), BuildFaceFile({})));
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("ESTL.HN"), BuildEventPictureFile()));
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("ITEM.HN"), BuildItemFile()));
        ResetFaces();
        // The game area where the start-up puts it on this screen.
        savedArea_ = g_gameAreaRect;
        g_gameAreaRect = GameAreaOfScreen(g_screenRect);
        // Message 3000 is the text most tests show, and 3001 is empty. 3002 asks 3000 and returns
        // 1 when the answer is nonzero; otherwise the bracketed part is skipped and it returns 2.
        Block(3, R"(
@3000
你好{end}
@3001
{end}
@3002
{if ask(3000)}{open}{result 1}{close}{result 2}
)");
    }
    // The base class runs its reset of the script vocabulary first, which closes windows left in
    // the slots. That has to happen while the toolkit and the memory blocks still exist.
    void TearDown() override
    {
        g_gameAreaRect = savedArea_;
        MessageTest::TearDown();
        ResetMusic();
        ResetToolkit();
        ResetMemory();
    }

    Rect savedArea_;

    // Runs a script body as message 31000.
    void Script(const std::string& body)
    {
        // Each call replaces block 31 and resets the message engine, yet the window slots and the
        // remembered music survive. Tests rely on this to open something in one script and close
        // it in the next.
        Block(31, "@31000\n" + body + "{end}");
        RunMessageScript(31000);
    }
    static PanelWindow* Slot(uint32_t slot) { return g_messageWindowSlots[slot]; }
    // A null window counts as not open, so an empty slot can be passed straight in.
    static bool IsOpenAt(const PanelWindow* w, int x, int y, int width, int height)
    {
        return w != nullptr && (w->flags & WINDOW_OPEN) != 0 && w->screenPosition == Point{x, y} &&
               w->rect.size == Point{width, height};
    }
    // A face window at (x, y) came to the front at some poll.
    static void ExpectSpeechWindowAt(int x, int y, bool* seen)
    {
        // The condition is checked while the script runs, because a short speech has already
        // closed when Script returns. Position is captured by value as the lambda outlives this
        // call; the flag behind seen must live until the script is done.
        headless::When([=] {
            Window* front = g_windowManager.front;
            return front != nullptr && front->screenPosition == Point{x, y} && front->rect.size == Point{368, 128};
        });
        headless::Do([seen] { *seen = true; });
    }

    HeadlessHarness harness_;
    ScopedGameDirs dirs_;
};

const std::string HELLO = "你好";

}  // namespace

TEST_F(ScriptActionTest, MusicIsRememberedBeforeTheFirstChange)
{
    ASSERT_EQ(PlayMusic(4), 1);
    // Two changes in a row: the saved number must stay 4, the music before the first, and not
    // become 7.
    Script("{music 7}{music 9}");
    EXPECT_EQ(g_musicPlayer.currentMusic, 9u);
    EXPECT_EQ(g_scriptSavedMusic, 4u);
    Script("{restore_music}");
    EXPECT_EQ(g_musicPlayer.currentMusic, 4u);
    EXPECT_EQ(g_scriptSavedMusic, SCRIPT_NO_MUSIC);
    Script("{restore_music}{music 99}");  // nothing remembered, no music 99: harmless
    EXPECT_EQ(g_musicPlayer.currentMusic, 4u);
}

TEST_F(ScriptActionTest, MessageBoxesGetTheNestedText)
{
    DialogWatch watch;
    // The third box is given y 100 and appears at 140, as the game area's top lies 40 pixels down
    // the screen.
    Script("{notice 3000}{confirm 3000}{notice_at 3000, 100}");
    EXPECT_EQ(watch.Utf8Lines(), (std::vector<std::string>{"timed " + HELLO, "confirm " + HELLO, "timed " + HELLO}));
    ASSERT_EQ(watch.Boxes().size(), 3u);
    EXPECT_EQ(watch.Boxes()[2].pos.y, 140);  // below the game area's top
    EXPECT_FALSE(IsMessageBoxOpen());
}

TEST_F(ScriptActionTest, AskGivesTheAnswer)
{
    // The answers are used in order: 1 takes the branch that returns 1, and 0 falls through to the
    // result 2.
    DialogWatch watch({1, 0});
    EXPECT_EQ(RunMessageScript(3002), 1u);
    EXPECT_EQ(RunMessageScript(3002), 2u);
    EXPECT_EQ(watch.Utf8Lines(), (std::vector<std::string>{"ask " + HELLO, "ask " + HELLO}));
}

TEST_F(ScriptActionTest, SpeechWindowsLiveInTheirSlots)
{
    bool saidAt = false, said = false;
    // The script's y of 16 becomes 56 on the screen, 40 lower. The other window has no position of
    // its own and is centred at (320, 240): 136 + 368 / 2 and 176 + 128 / 2.
    ExpectSpeechWindowAt(16, 56, &saidAt);
    ExpectSpeechWindowAt(136, 176, &said);
    Script(
        "{say_at 3000, 16, %16, o1}{say 3000, 5}"
        "{open_speech 1, %7}{open_speech_at 3, %8, %16, %9}{speak 3000, 1}{clear_text 3}");
    EXPECT_TRUE(saidAt);
    EXPECT_TRUE(said);
    // The two short speeches closed after their pause; the slots' windows stay open.
    EXPECT_EQ(WindowOrder().size(), 2u);
    EXPECT_TRUE(IsOpenAt(Slot(1), 136, 176, 368, 128));
    EXPECT_TRUE(IsOpenAt(Slot(3), 8, 56, 368, 128));
    // The balloon of slot 1: white, its tail on the left at (80, 40).
    EXPECT_EQ(*GetRowAddress(136 + 104, 176 + 50), 16 + 15);
    // Surface bytes hold a colour number plus 16, so colour 15 reads as 31. This second point lies
    // further left and lower than the first, towards the tail.
    EXPECT_EQ(*GetRowAddress(136 + 90, 176 + 63), 16 + 15);
    // A later script closes them, the last opened first; closing again, or a slot outside
    // 0..3, does nothing.
    Script(
        "{close_window 3}{close_window 3}{speak 3000, 3}{clear_text 3}{close_window 1}"
        "{open_speech 4, %7}{close_window 4}{clear_text 99}{close_window 0 - 1}");
    // Speaking to slot 3 and clearing it after it was closed must not bring a window back. The
    // rejected slot 4 leaves no window either, which the empty window order below confirms.
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_EQ(Slot(3), nullptr);
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(ScriptActionTest, OpeningAnOccupiedSlotClosesItsWindowFirst)
{
    // One window after two openings shows that the first was closed and not merely dropped from
    // the slot.
    Script("{open_speech 0, %1}{open_speech 0, %2}");
    EXPECT_EQ(WindowOrder().size(), 1u);
    // Items share slot 0 with speech windows, so showing one closes the speech left there by the
    // earlier script.
    Script("{show_item 4}");
    EXPECT_EQ(WindowOrder().size(), 1u);
    EXPECT_TRUE(IsOpenAt(Slot(0), 272, 192, 96, 96));
    Script("{close_item}{close_item}");
    EXPECT_EQ(Slot(0), nullptr);
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(ScriptActionTest, PicturesAndEventFlags)
{
    // Pictures use slot 2. At 200 with a width of 240 the window is centred on x 320, like the
    // speech windows.
    Script("{show_picture 12}");
    EXPECT_TRUE(IsOpenAt(Slot(2), 200, 64, 240, 160));
    Script("{close_picture}{close_picture}{set_flag 5}");
    EXPECT_EQ(Slot(2), nullptr);
    EXPECT_TRUE(WindowOrder().empty());
    // Run without Script, which would drop the return value. Flag 6 was not set and gives 0, flag
    // 5 gives 1, so the result is 0 + 10 * 1 = 10; a mix-up of the two would give 1.
    Block(31, "@31000\n{set r1 = event_flag(6)}{result r1 + 10 * event_flag(5)}");
    EXPECT_EQ(RunMessageScript(31000), 10u);
}

TEST_F(ScriptActionTest, ResetClosesWhatScriptsLeftOpen)
{
    Script("{open_speech 2, %1}{music 3}");
    EXPECT_EQ(WindowOrder().size(), 1u);
    // Resetting the vocabulary must both close the open slots and forget the remembered music, or
    // the next script would start with leftovers.
    ResetScriptVocab();
    EXPECT_TRUE(WindowOrder().empty());
    EXPECT_EQ(Slot(2), nullptr);
    EXPECT_EQ(g_scriptSavedMusic, SCRIPT_NO_MUSIC);
}

TEST_F(ScriptActionTest, UnknownSubOperationDoesNothing)
{
    DialogWatch watch;
    Script("{action 3}{action 200}");
    EXPECT_TRUE(watch.Lines().empty());
    EXPECT_TRUE(WindowOrder().empty());
}

// The scripts reach their windows only through the presenter: a recording one sees every call in
// order, with the positions moved into the game area, and the slots hold what it opened.
TEST_F(ScriptActionTest, APresenterSeesEveryWindowCallInOrder)
{
    // Writes each call down as its name, the text in UTF-8 and then the numbers, parted by spaces.
    // Windows are handed out from a fixed array of three, which matches the three openings in the
    // script below; a script that opens more needs a larger array.
    class Recorder final : public ScriptPresenter {
    public:
        std::vector<std::string> calls;
        PanelWindow windows[3];
        uint32_t opened = 0;

        void Notice(const char* text, uint32_t y) override { Log("notice " + GbkToUtf8(text), {y}); }
        void Confirm(const char* text) override { Log("confirm " + GbkToUtf8(text), {}); }
        bool Ask(const char* text) override
        {
            Log("ask " + GbkToUtf8(text), {});
            return true;
        }
        void SayAt(uint32_t x, uint32_t y, uint32_t officer, const char* text) override
        {
            Log("say_at " + GbkToUtf8(text), {x, y, officer});
        }
        void Say(uint32_t officer, const char* text) override { Log("say " + GbkToUtf8(text), {officer}); }
        PanelWindow* OpenSpeech(uint32_t x, uint32_t y, uint32_t officer) override
        {
            Log("open_speech", {x, y, officer});
            return &windows[opened++];
        }
        void ClearText(PanelWindow* window) override { Log("clear", {Index(window)}); }
        void Speak(PanelWindow* window, const char* text) override { Log("speak " + GbkToUtf8(text), {Index(window)}); }
        PanelWindow* OpenPicture(uint32_t picture) override
        {
            Log("picture", {picture});
            return &windows[opened++];
        }
        PanelWindow* OpenItem(int32_t x, int32_t y, uint32_t item) override
        {
            Log("item", {uint32_t(x), uint32_t(y), item});
            return &windows[opened++];
        }
        void Close(PanelWindow* window) override { Log("close", {Index(window)}); }

    private:
        // Windows are logged by the order they were opened in, not by slot: the speech window of
        // slot 3 is number 0. The pointer must come from this array.
        uint32_t Index(const PanelWindow* window) const { return uint32_t(window - windows); }
        void Log(std::string call, std::initializer_list<uint32_t> values)
        {
            for (uint32_t v : values) call += " " + std::to_string(v);
            calls.push_back(call);
        }
    } recorder;

    DialogWatch watch;
    SetScriptPresenter(&recorder);
    // All script positions gain 40 in y on the way to the presenter: 100 arrives as 140, 24 as 64
    // and 16 as 56. Clearing slot 1, which is empty, must not reach the presenter, so the expected
    // list has a single clear.
    Script(
        "{notice 3000}{notice_at 3000, 100}{confirm 3000}{say_at 3000, 16, %24, %7}{say 3000, 5}"
        "{open_speech_at 3, %8, %16, %9}{speak 3000, 3}{clear_text 3}{clear_text 1}{show_picture 12}"
        "{show_item 4}");
    EXPECT_EQ(Slot(3), &recorder.windows[0]);
    EXPECT_EQ(Slot(2), &recorder.windows[1]);
    EXPECT_EQ(Slot(0), &recorder.windows[2]);
    EXPECT_EQ(RunMessageScript(3002), 1u);
    // The slots still point at the recorder's windows, so they are closed while it is installed.
    // In the other order the default presenter would be asked to close windows it never opened,
    // and the list would lack its last three entries.
    ResetScriptVocab();
    SetScriptPresenter(nullptr);

    // A notice without a position arrives with y 65535. The final closes run 2, 1, 0, the last
    // opened first.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "notice " + HELLO + " 65535",
                                  "notice " + HELLO + " 140",
                                  "confirm " + HELLO,
                                  "say_at " + HELLO + " 16 64 7",
                                  "say " + HELLO + " 5",
                                  "open_speech 8 56 9",
                                  "speak " + HELLO + " 0",
                                  "clear 0",
                                  "picture 12",
                                  "item 272 192 4",
                                  "ask " + HELLO,
                                  "close 2",
                                  "close 1",
                                  "close 0",
                              }));
    // Nothing reached the game's own windows.
    EXPECT_TRUE(watch.Lines().empty());
    EXPECT_TRUE(WindowOrder().empty());
}
