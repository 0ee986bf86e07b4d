/*
 * Checks how the modal loop ends, nests and hands back its state, by running scripted pointer
 * input against small dialogs. Tests that run the loop queue their input first, because
 * RunModalLoop returns only once a handler has given a result or the done flag is set. Handlers
 * report through the globals g_modalResult and g_modalDone, so a nested loop is wrapped in
 * PushModalState and PopModalState to keep the enclosing loop's values.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/toolkit_fixture.h"

namespace {

using ModalTest = ToolkitTest;

constexpr u32 OK_ID = 1;

// A dialog with one push button at (10, 10) of its window; a click on it runs onOk.
class Dialog : public RecordingPopup {
public:
    Dialog(const char* dialogName, i32 x, i32 y, std::function<void()> ok)
        : RecordingPopup(dialogName), button(OK_ID, 10, 10, 60, 20, "OK"), onOk(std::move(ok))
    {
        InitPopupWindowDefault(this, 0, x, y, 100, 60);
        AddChildView(&button);
        // onOk is looked up at the moment of the click, so a test can replace it after
        // construction, and an empty one leaves the click without effect.
        onEvent = [this](InputEvent* e) {
            if (e->type == EVENT_LEFT_BUTTON && e->id == OK_ID && onOk) {
                onOk();
            }
        };
    }
    // Screen position of the button's middle.
    Point ButtonPoint() const { return {screenPosition.x + 40, screenPosition.y + 20}; }

    PushButton button;
    std::function<void()> onOk;
};

// Opens the dialog, runs its loop inside a pushed modal state and closes it again.
u32 RunNested(Dialog* dialog)
{
    // The push keeps the enclosing loop's result and done flag aside; without it the nested result
    // would still stand when the outer handler returns and would end that loop too.
    PushModalState();
    dialog->Open();
    const u32 result = RunModalLoop();
    dialog->Close();
    PopModalState();
    return result;
}

TEST_F(ModalTest, AResultOfZeroEndsTheLoop)
{
    // Zero counts as a result because the value for no result is NO_EVENT_ID.
    Dialog d("d", 100, 100, [] { g_modalResult = 0; });
    d.Open();
    headless::IdlePolls(1);
    const Point p = d.ButtonPoint();
    ScriptHeldClick(p.x, p.y);
    EXPECT_EQ(RunModalLoop(), 0u);
    d.Close();
    EXPECT_EQ(g_buttonState, 0u);  // the loop waited for the release
}

TEST_F(ModalTest, CancelOnRightButtonEndsTheLoopWithNoResult)
{
    struct Cancelling : Dialog {
        using Dialog::Dialog;
        int HandleRightButton(InputEvent* e) override { return CancelOnRightButton(e); }
    } d("d", 100, 100, nullptr);
    d.Open();
    headless::IdlePolls(1);
    ScriptHeldClick(300, 300, 4, HOST_BUTTON_RIGHT);  // anywhere: the dialog is modal
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    EXPECT_EQ(g_modalDone, 1u);
    d.Close();
}

TEST_F(ModalTest, NestedLoopsEachReturnTheirOwnResultThreeLevelsDeep)
{
    std::vector<u32> inner;
    std::vector<std::pair<u32, u32>> restored;
    Dialog third("third", 400, 300, [] { g_modalResult = 30; });
    Dialog second("second", 250, 200, [&] {
        inner.push_back(RunNested(&third));
        restored.emplace_back(g_modalResult, g_modalDone);
        g_modalResult = 20;
    });
    Dialog first("first", 100, 100, [&] {
        inner.push_back(RunNested(&second));
        // No result is set here, so the first dialog's loop keeps running until its second click
        // gives 10.
        restored.emplace_back(g_modalResult, g_modalDone);
    });
    Dialog outer("outer", 0, 0, [&] {
        inner.push_back(RunNested(&first));
        restored.emplace_back(g_modalResult, g_modalDone);
        g_modalResult = 5;
    });
    // A click on each dialog's button once it runs its loop; the first dialog needs a second
    // click after its nested loop has returned.
    headless::IdlePolls(1);
    for (Dialog* d : {&outer, &first, &second, &third}) {
        // d is captured by value because the condition is tested later, inside the modal loop,
        // when the loop variable here is gone.
        headless::When([d] { return g_windowManager.front == d; });
        headless::IdlePolls(2);
        ScriptHeldClick(d->ButtonPoint().x, d->ButtonPoint().y);
    }
    // The capture copies the old handler before the assignment replaces it. The first call opens
    // the nested dialog, the second ends the loop with 10.
    first.onOk = [&, nested = first.onOk, calls = 0]() mutable {
        if (++calls == 1) {
            nested();
        } else {
            g_modalResult = 10;
        }
    };
    // The first dialog is in front twice; two entries in inner, 30 and 20, mark the second time,
    // when the nested loop has returned.
    headless::When([&] { return g_windowManager.front == &first && inner.size() == 2; });
    headless::IdlePolls(2);
    ScriptHeldClick(first.ButtonPoint().x, first.ButtonPoint().y);

    outer.Open();
    EXPECT_EQ(RunModalLoop(), 5u);
    outer.Close();
    EXPECT_EQ(inner, (std::vector<u32>{30, 20, 10}));
    // After every nested loop the enclosing loop's state is back: no result, not done.
    for (const auto& [result, done] : restored) {
        EXPECT_EQ(result, NO_EVENT_ID);
        EXPECT_EQ(done, 0u);
    }
    EXPECT_EQ(g_modalDepth, 0u);
}

TEST_F(ModalTest, ModalStateIsRestoredExactlyAtAnyDepth)
{
    // Results 100 to 104 with done flags 0, 1, 0, 1, 0 differ from level to level, so a pop that
    // brings back a neighbouring level's values shows up.
    for (u32 level = 0; level < 5; ++level) {
        g_modalResult = 100 + level;
        g_modalDone = level & 1;
        PushModalState();
    }
    EXPECT_EQ(g_modalDepth, 5u);
    for (u32 level = 5; level-- > 0;) {
        PopModalState();
        EXPECT_EQ(g_modalResult, 100 + level);
        EXPECT_EQ(g_modalDone, level & 1);
    }
    EXPECT_EQ(g_modalDepth, 0u);
    EXPECT_DEBUG_DEATH(PopModalState(), "without a push");
}

TEST_F(ModalTest, SkippingTheReleaseWaitLeavesThePressToTheNextLoop)
{
    struct BodyPress : RecordingPopup {
        explicit BodyPress(u32 r) : RecordingPopup("b"), result(r) {}
        void HandleEvent(InputEvent* e) override
        {
            RecordingPopup::HandleEvent(e);
            if (e->type == EVENT_LEFT_BUTTON && e->id == id) {
                SkipModalReleaseWait();
                g_modalResult = result;
            }
        }
        u32 result;
    };
    BodyPress first(1), second(2);
    InitPopupWindowDefault(&first, 0, 100, 100, 100, 100);
    InitPopupWindowDefault(&second, 0, 100, 100, 100, 100);
    first.Open();
    headless::IdlePolls(1);
    headless::Press(150, 150);
    // The button stays down for 50 polls so that it is still held when the second loop starts.
    headless::IdlePolls(50);
    headless::Release(150, 150);
    EXPECT_EQ(RunModalLoop(), 1u);
    EXPECT_EQ(g_buttonState & BUTTON_LEFT, BUTTON_LEFT);  // still held
    EXPECT_EQ(g_modalReleaseWait, 1u);  // for this loop only
    first.Close();
    second.Open();
    EXPECT_EQ(RunModalLoop(), 2u);  // the same press
    second.Close();
}

TEST_F(ModalTest, AModalDialogBlocksClicksBehindItButNotTicks)
{
    RecordingWindow back("back");
    InitWindow(&back, 1, 0, 0, 0, 300, 300);
    back.Open();
    Dialog d("d", 400, 300, [] { g_modalResult = 1; });
    d.Open();
    headless::IdlePolls(1);
    ScriptHeldClick(50, 50);
    // 500 ms are ten ticks of 50 ms, hence the lower bound of 10 below.
    headless::AtTime(headless::Now() + 500);
    ScriptHeldClick(d.ButtonPoint().x, d.ButtonPoint().y);
    const int backTicks = back.ticks;
    EXPECT_EQ(RunModalLoop(), 1u);
    d.Close();
    EXPECT_TRUE(back.Of(EVENT_LEFT_BUTTON).empty());
    EXPECT_GE(back.ticks - backTicks, 10);
    EXPECT_GE(d.ticks, 10);
}

}  // namespace
