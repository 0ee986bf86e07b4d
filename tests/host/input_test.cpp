/*
 * Scripts keys, presses and moves on the headless backend and checks what the key queue, the
 * button state, the waits and the callbacks make of them. A scripted event reaches the game only
 * when it polls, so the number and order of pumps in a test matter. Time is virtual, which lets
 * waits be checked to the millisecond. The fixture starts graphics before each test; the watchdog
 * test builds its own harness with a low limit.
 */
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/input.h"
#include "platform/surface.h"
#include "support/headless_harness.h"

namespace {

// A click as a player makes it: the button stays down for a few polls.
void HeldClick(int x, int y, uint32_t polls = 10)
{
    headless::Press(x, y);
    headless::IdlePolls(polls);
    headless::Release(x, y);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { h.StartGraphics(); }
    HeadlessHarness h;
};

TEST_F(InputTest, SeventeenthKeyIsLostAndTheFirstSixteenComeInOrder)
{
    for (uint32_t k = 0; k < 17; ++k) headless::Key('a' + k);
    // One pump takes one key. The queue is full after 16, so the last, 'q', is dropped and no
    // older key is overwritten.
    for (int i = 0; i < 17; ++i) PumpMessage();
    EXPECT_EQ(g_keyQueue.count, 16);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(WaitKey(), 'a' + k);
    EXPECT_EQ(TakeKeyIfPending(), 0);
}

TEST_F(InputTest, TypedTextArrivesOneByteAtATime)
{
    headless::Text("\xBA\xD3x");  // a GBK character, then an ASCII one
    headless::Key(KEY_F1 + 9);
    EXPECT_EQ(WaitKey(), 0xBA);
    EXPECT_EQ(WaitKey(), 0xD3);
    EXPECT_EQ(WaitKey(), 'x');
    // A function key is one 16-bit value, not split into bytes as the text is.
    EXPECT_EQ(WaitKey(), 0x3B09);
}

TEST_F(InputTest, PointerOutsideIsClampedAndNotDown)
{
    headless::Press(100, 100);
    headless::MoveTo(700, -3);
    PumpMessage();  // the move to the press
    EXPECT_TRUE(IsLeftButtonDown());  // pumps the press
    EXPECT_FALSE(IsLeftButtonDown());  // pumps the move: outside, so released
    int x, y;
    EXPECT_EQ(ReadMouseState(&x, &y), 0u);
    // Each axis is clamped by itself: 700 becomes the last column, 639, and -3 becomes row 0.
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    headless::MoveTo(5, 6);
    EXPECT_FALSE(IsLeftButtonDown());  // the state was cleared: back inside it stays released
}

TEST_F(InputTest, AQuickClickPumpedBeforeAnyReadIsReportedDownOnce)
{
    headless::Click(10, 10);  // the move, the press and the release
    // Two pumps take the move and the press and leave the release queued. The next button check
    // pumps that release, so the press has to be remembered until it is read, or a quick click
    // would vanish.
    for (int i = 0; i < 2; ++i) PumpMessage();  // as a key read would take them
    EXPECT_TRUE(IsLeftButtonDown());  // pumps the release, still reports the press
    EXPECT_FALSE(IsLeftButtonDown());
    headless::Click(10, 10, HOST_BUTTON_RIGHT);
    // Two events are still queued after the move: the press and the release. The flush must also
    // forget the remembered press, which would otherwise be reported below.
    FlushInput(2);  // a flushed press is meant to be lost
    EXPECT_FALSE(IsRightButtonDown());
}

TEST_F(InputTest, SixtiethWaitsTakeTheirVirtualTime)
{
    struct Case {
        int n;
        uint32_t ms;
    } cases[] = {{1, 16}, {3, 50}, {0, 0}, {60, 1000}};
    // The wait is n x 1000 / 60 ms, rounded down: 1 gives 16, 3 gives 50 and 60 gives 1000. The
    // return value is the time at its end.
    for (const Case& c : cases) {
        const uint32_t t0 = headless::Now();
        EXPECT_EQ(WaitSixtieths(c.n), t0 + c.ms);
        EXPECT_EQ(headless::Now() - t0, c.ms) << c.n;
    }
}

TEST_F(InputTest, ThreeFrameTicksCrossOneTickWithoutPumping)
{
    // Starting at 20, off the 50 ms grid, shows that the wait runs to the next multiple of 50 and
    // not for a full 50 ms. Two calls only count; the third moves the clock to 50, and three
    // frames more move it to 100.
    headless::AdvanceTo(20);
    headless::Key('k');
    const uint64_t polls = headless::PollCount();
    WaitFrameTick();
    WaitFrameTick();
    EXPECT_EQ(headless::Now(), 20u);
    WaitFrameTick();
    EXPECT_EQ(headless::Now(), 50u);
    WaitFrames(3);
    EXPECT_EQ(headless::Now(), 100u);
    // Frame waits do not poll, so the scripted key is still undelivered and the queue stays empty.
    EXPECT_EQ(headless::PollCount(), polls);
    EXPECT_EQ(g_keyQueue.count, 0);
}

TEST_F(InputTest, MessagePauseLastsItsFramesAndEndsOnAClick)
{
    uint32_t t0 = headless::Now();
    EXPECT_EQ(WaitMessagePauseAtSpeed(5, 2), 0);
    const uint32_t full = headless::Now() - t0;
    // 80 ticks are 4000 ms. The pause may begin anywhere within a tick, so one tick either way is
    // allowed.
    EXPECT_GE(full, 240u / 3 * 50 - 50);  // 240 frames: 80 ticks of 50 ms
    EXPECT_LE(full, 240u / 3 * 50 + 50);

    t0 = headless::Now();
    // The script holds the click back until one second into the pause, which must then end within
    // 100 ms and return 1.
    headless::AtTime(t0 + 1000);
    HeldClick(10, 10);
    EXPECT_EQ(WaitMessagePauseAtSpeed(5, 2), 1);
    EXPECT_GE(headless::Now() - t0, 1000u);
    EXPECT_LT(headless::Now() - t0, 1100u);

    t0 = headless::Now();
    // A second argument of 0, like a wait of 0 tenths, returns at once and takes no virtual time.
    EXPECT_EQ(WaitMessagePauseAtSpeed(5, 0), 0);
    EXPECT_EQ(WaitTenthsOrClick(0), 0);
    EXPECT_EQ(headless::Now(), t0);
}

TEST_F(InputTest, PollClickOrKeyDropsKeysTypedWithoutAButton)
{
    // Without a button the poll pumps: 1 flush, 2 drain, 3 left, 4 right, 5 key check, 6 flush.
    // A key counts only when it arrives after the drain and before the last flush.
    struct Case {
        const char* name;
        std::function<void()> script;
        int expected;
    };
    // The key arrives at the poll after the idle ones: keyAfter(3) lands on poll 4, the right
    // button check, and counts; keyAfter(5) lands on poll 6, the last flush, and is lost.
    auto keyAfter = [](uint32_t polls) {
        return [polls] {
            headless::IdlePolls(polls);
            headless::Key('a');
        };
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"key typed before the poll", keyAfter(0), 0},
        {"key during the drain", keyAfter(1), 0},
        {"key during the button checks", keyAfter(3), 1},
        {"key with the key check", keyAfter(4), 1},
        {"key at the last flush", keyAfter(5), 0},
        {"click typed and released before the poll", [] { headless::Click(5, 5); }, 0},
        {"held click", [] { HeldClick(5, 5); }, 1},
        {"both buttons held end the wait at once",
         [] {
             headless::Press(5, 5);
             headless::Press(5, 5, HOST_BUTTON_RIGHT);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, a button still held from one case would decide the next.
        ResetInputState();
        c.script();
        EXPECT_EQ(PollClickOrKey(), c.expected);
        // Whatever the result, no key may be left over for a later read.
        EXPECT_EQ(g_keyQueue.count, 0);
        while (!headless::ScriptDone()) PumpMessage();
    }
}

TEST_F(InputTest, FlushTakesEveryQueuedEventAndPressesReachNoWindow)
{
    static int seen;
    // The window procedure captures nothing, so the counter is static; its value would survive a
    // repeated run of the test, hence the separate assignment.
    seen = 0;
    SetWindowProc([](const HostEvent& e) {
        if (e.kind == HOST_EVENT_BUTTON_DOWN) ++seen;
        LibraryWindowProc(e);
    });
    headless::Press(3, 3);
    headless::Key('q');
    // The flush empties the event queue, not the key queue: the press still sets the button state
    // and 'q' still lands in g_keyQueue, where FlushKeys has to remove it.
    FlushInput(2);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(g_buttonState, BUTTON_LEFT);
    EXPECT_EQ(g_keyQueue.count, 1);
    FlushKeys();
    EXPECT_EQ(g_keyQueue.count, 0);
}

TEST_F(InputTest, CloseCallbackRunsInsideAWaitAndCanEndTheProgram)
{
    static int calls;
    calls = 0;
    SetCloseCallback([] {
        ++calls;
        EXPECT_EQ(GetCloseCallback(), nullptr);  // cleared while it runs
        // The first call returns and lets the game go on; the second ends the program with code 1.
        if (calls == 2) ExitGraphics(1);
    });
    headless::CloseRequest();
    headless::Key('a');
    // The close request comes first, so the callback runs inside WaitKey, which then carries on to
    // the 'a'. No exit code means the program was not ended.
    EXPECT_EQ(h.Run([] { EXPECT_EQ(WaitKey(), 'a'); }), std::nullopt);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(GetCloseCallback(), nullptr);  // back after the callback let the game go on
    headless::CloseRequest();
    EXPECT_EXIT_CODE(h, 1, WaitKey());
    EXPECT_EQ(calls, 2);
}

TEST_F(InputTest, NoticesPostedFromAnotherThreadArriveThroughThePump)
{
    static int notices;
    notices = 0;
    SetWindowProc([](const HostEvent& e) {
        if (e.kind == HOST_EVENT_MUSIC_ENDED && e.flags == 1) ++notices;
        LibraryWindowProc(e);
    });
    std::thread audio([] {
        HostEvent e;
        e.kind = HOST_EVENT_MUSIC_ENDED;
        e.flags = 1;
        for (int i = 0; i < 500; ++i) HostPostEvent(e);
    });
    // Joining before the first pump puts all 500 notices in the queue. The window procedure then
    // runs on this thread, so the plain counter needs no lock.
    audio.join();
    EXPECT_EQ(notices, 0);  // nothing runs until the game pumps
    // Each pump delivers one notice, so 500 pumps must give exactly 500: none lost, none doubled.
    for (int i = 0; i < 500; ++i) PumpMessage();
    EXPECT_EQ(notices, 500);
}

TEST(HarnessTest, WatchdogFailsAWaitThatNeverEndsAndSavesTheFrame)
{
    static HeadlessHarness* harness;
    headless::WatchdogLimits limits;
    // The script is empty, so WaitForClick would never return; a limit of 1000 polls without a
    // scripted event ends it quickly.
    limits.dryPolls = 1000;
    HeadlessHarness h(limits);
    harness = &h;
    h.StartGraphics();
    // The watchdog reports by failing the running test. The macro catches that failure and
    // requires its text, so this test passes only if the watchdog fired.
    EXPECT_NONFATAL_FAILURE(harness->Run([] { WaitForClick(); }), "script ran dry");
    EXPECT_TRUE(h.WatchdogFired());
    EXPECT_TRUE(std::filesystem::exists(h.WatchdogDump()));
    EXPECT_GE(headless::PollCount(), 1000u);
}

}  // namespace
