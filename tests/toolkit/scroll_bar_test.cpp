/*
 * Checks the vertical scroll bar in two ways: the value tests call its conversions and its layout
 * directly, while the fixture tests drive it with a scripted pointer inside RunModalLoop. The bar
 * tells its dialog about a step as a left-button event with a scroll id, and the dialog keeps the
 * position, repeat count and tick it sees at that moment. Position runs from minimum to maximum
 * minus page and never below minimum. Input must be queued before RunScript, which adds the step
 * that ends the loop.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/toolkit_fixture.h"
#include "toolkit/scroll_bar.h"

namespace {

struct ScrollRecord {
    u32 id;
    i32 position;
    u32 repeatCount;
    u32 tick;
};

// A dialog at (100, 100) with a vertical bar at (200, 20) of 16 x 160 (screen x 300..315, up arrow
// y 120..135, track 136..263, down arrow 264..279) that records what the bar tells it.
class ScrollDialog : public RecordingPopup {
public:
    ScrollDialog() : RecordingPopup("scroll")
    {
        InitPopupWindowDefault(this, 0, 100, 100, 240, 200);
        bar.SetViewRect(200, 20, 16, 160);
        AddChildView(&bar);
        onEvent = [this](InputEvent* e) {
            // The id range keeps other presses, such as one on the dialog's body, out of the list;
            // it relies on the scroll ids lying between these two.
            if (e->type == EVENT_LEFT_BUTTON && e->id >= SCROLL_DOWN_ARROW && e->id <= SCROLL_ARROW_RELEASED) {
                scrolls.push_back({e->id, bar.position.y, bar.repeatCount, GetTick50ms()});
            }
        };
    }
    ~ScrollDialog() override { RemoveChildView(&bar); }

    void SetRange(i32 minimum, i32 maximum, i32 page, i32 position)
    {
        bar.minimum = {0, minimum};
        bar.maximum = {0, maximum};
        bar.page = {0, page};
        bar.position = {0, position};
        // The fields are written directly, so the parts keep their old rectangles until Layout
        // works them out again.
        bar.Layout(200, 20, 16, 160);
    }
    std::vector<u32> Ids() const
    {
        std::vector<u32> ids;
        for (const ScrollRecord& r : scrolls) {
            ids.push_back(r.id);
        }
        return ids;
    }

    VerticalScrollBar bar;
    std::vector<ScrollRecord> scrolls;
};

class ScrollBarTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // With a page of 4 the highest position is 10 - 4 = 6.
        dialog.SetRange(0, 10, 4, 0);
        dialog.Open();
    }
    void TearDown() override
    {
        dialog.Close();
        ToolkitTest::TearDown();
    }
    // Runs the dialog's loop until the script has run out.
    void RunScript()
    {
        headless::IdlePolls(2);
        // Scrolling sets no modal result, so only this flag lets the loop return.
        headless::Do([] { g_modalDone = 1; });
        RunModalLoop();
    }
    void Click(i32 x, i32 y)
    {
        headless::IdlePolls(1);
        ScriptHeldClick(x, y);
    }
    Point ThumbCentre() const
    {
        // Part rectangles count from the dialog's corner, so its position of 100 is added; x comes
        // to 100 + 200 + 8 = 308.
        const Rect& r = dialog.bar.thumb->rect;
        return {100 + r.pos.x + r.size.x / 2, 100 + r.pos.y + r.size.y / 2};
    }

    ScrollDialog dialog;
};

TEST(ScrollBarValues, ThumbOffsetsAndValuesConvertBothWays)
{
    VerticalScrollBar bar;
    bar.minimum = {0, 0};
    bar.maximum = {0, 100};
    // The offset is (value - minimum) * track / range, cut to a whole pixel and held to the track:
    // 33 * 200 / 100 = 66, 1 * 3 / 100 = 0, and 130 stops at 200.
    struct ToOffset {
        i32 value, track, offset;
    } toOffset[] = {{50, 200, 100},  {0, 200, 0},   {-5, 200, 0}, {100, 200, 200},
                    {130, 200, 200}, {33, 200, 66}, {1, 3, 0},    {50, 0, 0}};
    for (const ToOffset& c : toOffset) {
        EXPECT_EQ(bar.ThumbOffsetFromValue({0, c.value}, {0, c.track}).y, c.offset) << c.value << "/" << c.track;
    }
    // The way back is offset * range / track, held between minimum and maximum minus page: 200 of
    // 200 is 100, cut to 90. A thumb drawn longer than its share takes the excess off the track,
    // 200 - 12 = 188, so 94 gives 94 * 100 / 188 = 50.
    struct ToValue {
        i32 minimum, maximum, page, offset, track, value;
    } toValue[] = {
        {0, 100, 10, 100, 200, 50}, {0, 100, 10, 200, 200, 90},
        {0, 100, 10, 0, 200, 0},    {0, 100, 2, 94, 200, 50},  // a thumb drawn 16 long for its 4: 188 pixels of travel
        {10, 20, 2, -3, 100, 10},   {0, 3, 4, 50, 100, 0},  // page beyond the range: never below 0
        {0, 3, 4, 100, 100, 0},
    };
    for (const ToValue& c : toValue) {
        bar.minimum = {0, c.minimum};
        bar.maximum = {0, c.maximum};
        bar.page = {0, c.page};
        EXPECT_EQ(bar.ValueFromThumbOffset({0, c.offset}, {0, c.track}).y, c.value)
            << c.minimum << ".." << c.maximum << " page " << c.page << " at " << c.offset;
    }
    bar.minimum = bar.maximum = {0, 5};
    EXPECT_EQ(bar.ThumbOffsetFromValue({0, 7}, {0, 100}).y, 0);  // a range of 0: at the start
}

TEST(ScrollBarValues, LayoutKeepsAShortThumbCentredInsideTheTrack)
{
    VerticalScrollBar bar;
    bar.minimum = {0, 0};
    bar.maximum = {0, 100};
    bar.page = {0, 10};
    // A page of 10 in 100 is 12 of the 128 track pixels, less than the 16 of the drawn thumb. The
    // longer thumb may still not run into the arrows, so at 90 it starts at 144 - 16 = 128.
    struct Case {
        i32 position;
        Rect thumb;
    } cases[] = {{0, {{0, 16}, {16, 16}}}, {50, {{0, 79}, {16, 16}}}, {90, {{0, 128}, {16, 16}}}};
    for (const Case& c : cases) {
        bar.position = {0, c.position};
        bar.Layout(0, 0, 16, 160);
        EXPECT_EQ(bar.up.rect, (Rect{{0, 0}, {16, 16}}));
        EXPECT_EQ(bar.down.rect, (Rect{{0, 144}, {16, 16}}));
        EXPECT_EQ(bar.trackPart.rect, (Rect{{0, 16}, {16, 128}}));
        EXPECT_EQ(bar.thumbPart.rect, c.thumb) << c.position;
    }
    bar.page = {0, 50};
    bar.position = {0, 25};
    bar.Layout(0, 0, 16, 160);
    // Here the page's share, 50 * 128 / 100 = 64, is long enough to be drawn as it is, at offset
    // 25 * 128 / 100 = 32.
    EXPECT_EQ(bar.thumbPart.rect, (Rect{{0, 16 + 32}, {16, 64}}));

    // Too short for a step of track: no track, the arrows stay inside the bar.
    bar.Layout(0, 0, 16, 40);
    EXPECT_EQ(bar.trackPart.rect, Rect{});
    EXPECT_EQ(bar.thumbPart.rect, Rect{});
    EXPECT_EQ(bar.down.rect, (Rect{{0, 24}, {16, 16}}));
    // Two arrows of 16 do not fit in 20, so each gets half.
    bar.Layout(0, 0, 16, 20);
    EXPECT_EQ(bar.up.rect, (Rect{{0, 0}, {16, 10}}));
    EXPECT_EQ(bar.down.rect, (Rect{{0, 10}, {16, 10}}));
}

TEST_F(ScrollBarTest, HeldArrowStepsAtOnceAfterThreeTicksThenEveryTick)
{
    dialog.SetRange(0, 100, 10, 0);
    headless::IdlePolls(1);
    headless::Press(308, 270);
    // The release follows as soon as tick 6 is reached, before a step of that tick, so the steps
    // are those at 0, 3, 4 and 5.
    headless::When([&] { return !dialog.scrolls.empty() && GetTick50ms() >= dialog.scrolls[0].tick + 6; });
    headless::Release(308, 270);
    RunScript();
    ASSERT_GE(dialog.scrolls.size(), 5u);
    const u32 t = dialog.scrolls[0].tick;
    std::vector<u32> ticks;
    std::vector<i32> positions;
    std::vector<u32> repeats;
    for (size_t i = 0; i + 1 < dialog.scrolls.size(); ++i) {
        EXPECT_EQ(dialog.scrolls[i].id, SCROLL_DOWN_ARROW);
        ticks.push_back(dialog.scrolls[i].tick - t);
        positions.push_back(dialog.scrolls[i].position);
        repeats.push_back(dialog.scrolls[i].repeatCount);
    }
    EXPECT_EQ(ticks, (std::vector<u32>{0, 3, 4, 5}));
    EXPECT_EQ(positions, (std::vector<i32>{1, 2, 3, 4}));
    EXPECT_EQ(repeats, (std::vector<u32>{0, 1, 2, 3}));
    EXPECT_EQ(dialog.scrolls.back().id, SCROLL_ARROW_RELEASED);  // once, on release
    EXPECT_EQ(dialog.bar.down.pressed, 0u);
}

TEST_F(ScrollBarTest, MovingOffAHeldArrowStopsTheSteppingAndBackResumesIt)
{
    dialog.SetRange(0, 100, 10, 50);
    headless::IdlePolls(1);
    headless::Press(308, 125);  // the up arrow
    headless::When([&] { return dialog.scrolls.size() == 2; });
    headless::MoveTo(250, 125);
    // 2000 ms, counted from the queueing of the script, are forty ticks and would bring many steps
    // if the arrow still ran.
    headless::AtTime(headless::Now() + 2000);
    headless::Do([&] {
        EXPECT_EQ(dialog.bar.up.pressed, 0u);  // drawn raised
        EXPECT_EQ(dialog.scrolls.size(), 2u);  // no steps meanwhile
    });
    headless::MoveTo(308, 125);
    headless::When([&] { return dialog.scrolls.size() == 4; });
    headless::Release(308, 125);
    RunScript();
    EXPECT_EQ(dialog.Ids(), (std::vector<u32>{SCROLL_UP_ARROW, SCROLL_UP_ARROW, SCROLL_UP_ARROW, SCROLL_UP_ARROW,
                                              SCROLL_ARROW_RELEASED}));
    EXPECT_EQ(dialog.bar.position.y, 46);
}

TEST_F(ScrollBarTest, PositionNeverPassesMaximumMinusPageByArrowPageOrThumb)
{
    // minimum 0, maximum 10, page 4
    Click(308, 250);  // the track below the thumb
    // The position goes 0, 4, then 8 cut to 6. The thumb, about 51 pixels long, then covers y 250,
    // so the third click presses the thumb and leaves the position alone.
    Click(308, 250);
    Click(308, 250);  // the thumb now reaches the track's end
    RunScript();
    EXPECT_EQ(dialog.Ids(), (std::vector<u32>{SCROLL_PAGE_DOWN, SCROLL_PAGE_DOWN, SCROLL_THUMB_VERTICAL}));
    std::vector<i32> positions;
    for (const ScrollRecord& r : dialog.scrolls) {
        positions.push_back(r.position);
    }
    EXPECT_EQ(positions, (std::vector<i32>{4, 6, 6}));

    dialog.scrolls.clear();
    headless::IdlePolls(1);
    headless::Press(308, 270);
    // Held at the limit the arrow still reports its steps, so the count is reached though the
    // position stays at 6.
    headless::When([&] { return dialog.scrolls.size() >= 3; });
    headless::Release(308, 270);
    RunScript();
    EXPECT_EQ(dialog.bar.position.y, 6);

    Click(308, 140);  // above the thumb
    RunScript();
    EXPECT_EQ(dialog.scrolls.back().id, SCROLL_PAGE_UP);
    EXPECT_EQ(dialog.bar.position.y, 2);
}

TEST_F(ScrollBarTest, ThumbDroppedAtTheEndGivesMaximumMinusPage)
{
    dialog.SetRange(0, 10, 4, 0);
    const Point from = ThumbCentre();
    headless::IdlePolls(1);
    headless::Press(from.x, from.y);
    headless::IdlePolls(2);
    headless::MoveTo(from.x + 3, 400);  // far below: the thumb stops at the track's end
    headless::IdlePolls(2);
    headless::Release(from.x + 3, 400);
    RunScript();
    EXPECT_EQ(dialog.Ids(), (std::vector<u32>{SCROLL_THUMB_VERTICAL}));
    EXPECT_EQ(dialog.bar.position.y, 6);

    // The thumb has moved, so its centre is taken again.
    const Point back = ThumbCentre();
    headless::IdlePolls(1);
    headless::Press(back.x, back.y);
    headless::IdlePolls(2);
    headless::MoveTo(back.x, 0);
    headless::IdlePolls(2);
    headless::Release(back.x, 0);
    RunScript();
    EXPECT_EQ(dialog.bar.position.y, 0);
}

TEST_F(ScrollBarTest, APageLargerThanTheRangeNeverGoesBelowTheMinimum)
{
    // The limit 3 - 4 = -1 lies below the minimum, and the minimum wins: 0 is the only position.
    dialog.SetRange(0, 3, 4, 0);
    Click(308, 250);
    const Point thumb = ThumbCentre();
    Click(thumb.x, thumb.y);  // press and release of a full-length thumb
    headless::IdlePolls(1);
    headless::Press(308, 270);
    headless::When([&] { return dialog.scrolls.size() >= 4; });
    headless::Release(308, 270);
    RunScript();
    for (const ScrollRecord& r : dialog.scrolls) {
        EXPECT_EQ(r.position, 0) << std::hex << r.id;
    }
    EXPECT_EQ(dialog.bar.position.y, 0);
}

}  // namespace
