// The number input box: the keypad's rules, the slider's formulas, and the pad on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "datakit/number_pad_pictures.h"
#include "flow/startup.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "platform/input.h"
#include "support/toolkit_fixture.h"
#include "toolkit/number_input.h"
#include "dialogs_fixture.h"

namespace {

TEST(NumberPad, KeysTypeUpToFiveDigits)
{
    struct Step {
        u32 key, value;
    } steps[] = {
        {NUMBER_KEY_0, 0},
        {NUMBER_KEY_00, 0},  // no leading zeros
        {513, 1},
        {514, 12},
        {515, 123},
        {NUMBER_KEY_000, 123},  // needs a value below 100
        {NUMBER_KEY_00, 12300},  // below 1,000
        {NUMBER_KEY_DELETE, 1230},
        {NUMBER_KEY_0, 12300},
        {519, 12300},  // typing stops at five digits
        {NUMBER_KEY_0, 12300},  // so do the zero keys
        {NUMBER_KEY_CLEAR, 0},
        {521, 9},
        {NUMBER_KEY_000, 9000},
        {NUMBER_KEY_MAXIMUM, 50000},
    };
    u32 value = 0;
    for (const Step& s : steps) {
        value = ApplyNumberKey(value, s.key, 50000);
        EXPECT_EQ(value, s.value) << "key " << s.key;
    }
}

TEST(NumberPad, TheSliderFormulas)
{
    // After a key the position is (value - min) x 176 / (max - min); painting rounds through
    // percent and never shows an empty bar above the minimum. The two can differ by a pixel.
    EXPECT_EQ(SliderPosAfterChange(1, 0, 300), 0u);
    EXPECT_EQ(SliderPosFromValue(1, 0, 300), 1u);
    EXPECT_EQ(SliderPosAfterChange(150, 0, 300), 88u);
    EXPECT_EQ(SliderPosFromValue(150, 0, 300), 88u);
    EXPECT_EQ(SliderPosAfterChange(7, 0, 9), 136u);
    EXPECT_EQ(SliderPosFromValue(7, 0, 9), 135u);
    EXPECT_EQ(SliderPosAfterChange(400, 0, 300), 176u);
    EXPECT_EQ(SliderPosFromValue(10, 10, 300), 0u);
    // From the slider: the minimum at 0, at most the maximum.
    EXPECT_EQ(ValueFromSliderPos(0, 10, 110), 10u);
    EXPECT_EQ(ValueFromSliderPos(88, 10, 110), 61u);
    EXPECT_EQ(ValueFromSliderPos(176, 10, 110), 110u);
    // Wide ranges do not overflow 32 bits.
    EXPECT_EQ(SliderPosAfterChange(3000000000u, 0, 4000000000u), 132u);
    EXPECT_EQ(SliderPosFromValue(3000000000u, 0, 4000000000u), 132u);
    EXPECT_EQ(ValueFromSliderPos(88, 0, 4000000000u), 2000000001u);
    EXPECT_EQ(ValueFromSliderPos(176, 0, 4000000000u), 4000000000u);
}

class NumberInputTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("CALC.HN"), BuildNumberPadFile()));
    }
    static bool BoxOpen() { return (g_numberInput.flags & WINDOW_OPEN) != 0; }
    // A held click on a key or button of the open box.
    static void Press(u32 id)
    {
        for (BitmapButton* b : g_numberInput.buttons) {
            if (b == nullptr || b->id != id) continue;
            Point o = g_numberInput.GetScreenOrigin();
            ScriptHeldClick(o.x + b->rect.pos.x + b->rect.size.x / 2, o.y + b->rect.pos.y + b->rect.size.y / 2);
            headless::IdlePolls(3);
        }
    }
    static void WhenBoxWaits()
    {
        headless::When(BoxOpen);
        headless::IdlePolls(5);
    }
};

TEST_F(NumberInputTest, NoChoiceNoBox)
{
    EXPECT_EQ(InputNumber(5, 5, "none", 0, 1), 5u);
    EXPECT_EQ(InputNumber(9, 3, "none", 0, 1), 3u);
    EXPECT_TRUE(WindowOrder().empty());
    EXPECT_EQ(headless::PollCount(), 0u);
}

TEST_F(NumberInputTest, TypingOneTwoThreeAndDoubleZeroGivesTwelveThousandThreeHundred)
{
    BuildNumberInputBox();
    WhenBoxWaits();
    headless::Do([] {
        Press(513);
        Press(514);
        Press(515);
        Press(NUMBER_KEY_00);
        headless::Do([] {
            EXPECT_EQ(g_numberInput.value, 12300u);
            EXPECT_EQ(g_numberInput.digits, (std::array<u8, 5>{1, 2, 3, 0, 0}));
        });
        Press(NUMBER_OK_ID);
    });
    EXPECT_EQ(InputNumber(0, 50000, "how many?", NUMBER_START_AT_MINIMUM, 1), 12300u);
    EXPECT_FALSE(BoxOpen());
}

TEST_F(NumberInputTest, OkOutsideTheRangeDoesNothingAndTheMaximumKeyFills)
{
    BuildNumberInputBox();
    WhenBoxWaits();
    headless::Do([] {
        Press(NUMBER_KEY_CLEAR);
        Press(513);
        Press(NUMBER_KEY_000);  // 1,000 > 500
        Press(NUMBER_OK_ID);
        headless::Do([] { EXPECT_TRUE(BoxOpen()); });
        Press(NUMBER_KEY_CLEAR);
        Press(NUMBER_OK_ID);  // 0 < 10
        headless::Do([] { EXPECT_TRUE(BoxOpen()); });
        Press(NUMBER_KEY_MAXIMUM);
        headless::Do([] { EXPECT_EQ(g_numberInput.sliderPosition, 176u); });
        Press(NUMBER_OK_ID);
    });
    EXPECT_EQ(InputNumber(10, 500, nullptr, 20, 1), 500u);
}

TEST_F(NumberInputTest, TheSliderStripSetsTheLimitsAndCancelNeedsPermission)
{
    BuildNumberInputBox();
    WhenBoxWaits();
    headless::Do([] {
        Point o = g_numberInput.GetScreenOrigin();
        ScriptHeldClick(o.x + 190, o.y + 8);  // right of the slider: the maximum
        headless::Do([] { EXPECT_EQ(g_numberInput.value, 300u); });
        ScriptHeldClick(o.x + 2, o.y + 8);  // left of it: the minimum
        headless::Do([] { EXPECT_EQ(g_numberInput.value, 100u); });
        ScriptHeldClick(o.x + 8 + 88, o.y + 8);  // the middle
        headless::Do([] { EXPECT_EQ(g_numberInput.value, 201u); });
        ScriptHeldClick(o.x + 100, o.y + 100, 4, HOST_BUTTON_RIGHT);  // not cancellable
        Press(NUMBER_CANCEL_ID);  // disabled
        headless::IdlePolls(5);
        headless::Do([] { EXPECT_TRUE(BoxOpen()); });
        Press(NUMBER_OK_ID);
    });
    EXPECT_EQ(InputNumber(100, 300, nullptr, NUMBER_START_AT_MINIMUM, 0), 201u);
    WhenBoxWaits();
    headless::Do([] { Press(NUMBER_CANCEL_ID); });
    EXPECT_EQ(InputNumber(100, 300, nullptr, 150, 1), NO_EVENT_ID);
}

// The pad's pictures are read whenever the box opens: a missing or short CALC.HN is named, as at
// start-up, instead of drawing whatever the pool held.
TEST_F(NumberInputTest, AMissingOrShortPadFileIsNamed)
{
    struct Case {
        int keep;  // bytes kept, -1: no file
        const char* message;
    } cases[] = {
        {-1, "找不到数据文件 CALC.HN。"},
        {1000, "数据文件 CALC.HN 不完整：只有 1000 字节，至少要 28096 字节。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        // The stop of the case before released the pools and left its modal state pushed.
        if (g_graphMem.data == nullptr) {
            ASSERT_EQ(AllocMemoryBlock(&g_graphMem, GRAPH_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
        }
        ResetModalState();
        std::vector<uint8_t> pad = BuildNumberPadFile();
        if (c.keep < 0)
            std::remove(dirs_.DataPath("CALC.HN").c_str());
        else
            ASSERT_TRUE(WriteTestFile(dirs_.DataPath("CALC.HN"), {pad.begin(), pad.begin() + c.keep}));
        size_t before = headless::Boxes().size();
        EXPECT_EXIT_CODE(harness_, EXIT_BAD_DATA_FILE, InputNumber(0, 100, nullptr, 0, 1));
        ASSERT_EQ(headless::Boxes().size(), before + 1);
        EXPECT_EQ(GbkToUtf8(headless::Boxes().back().text).rfind(c.message, 0), 0u)
            << GbkToUtf8(headless::Boxes().back().text);
        EXPECT_FALSE(BoxOpen());
    }
}

}  // namespace
