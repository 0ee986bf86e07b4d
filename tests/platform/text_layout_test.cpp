#include "platform/gbk.h"
#include "platform/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScreenTest : ::testing::Test {
    void TearDown() override { ResetScreenRect(); }
};

struct RandomUse : ::testing::Test {
    void SetUp() override { ResetRandom(); }
    void TearDown() override { ResetRandom(); }
};

}  // namespace

TEST(WrapText, Table)
{
    const std::string six = "河川录新编版"_gbk;  // six double-byte characters
    struct Case {
        std::string text;
        i32 width;
        std::string wrapped;
        i32 lines;
    };
    const Case cases[] = {
        {six, 5, six.substr(0, 4) + "\n" + six.substr(4, 4) + "\n" + six.substr(8, 4), 3},
        {six, 4, six.substr(0, 4) + "\n" + six.substr(4, 4) + "\n" + six.substr(8, 4), 3},
        {"abcdef", 3, "abc\ndef", 2},
        {"abcdef", 6, "abcdef", 1},
        {"", 5, "", 1},
        {"ab\ncd", 5, "ab\ncd", 2},
        {"ab\r\ncd", 3, "ab\r\ncd", 2},  // CR takes a column
        {"a" + six.substr(0, 2), 2, "a\n" + six.substr(0, 2), 2},
        {"\x1b"
         "CAab\x1a"
         "A3cd",
         10, "abcd", 1},  // codes are dropped, the letters kept
        {"\x1a"
         "Wxy",
         10, "xy", 1},  // a code takes one byte after it ...
        {"\x1a"
         "W5y",
         10, "y", 1},  // ... and a third when it is 0-9 or A-F
        // Widths too small for a character place one character per line instead of looping.
        {six.substr(0, 4), 1, six.substr(0, 2) + "\n" + six.substr(2, 2), 2},
        {"abc", 0, "a\nb\nc", 3},
        {"abc", -3, "a\nb\nc", 3},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(WrapText(c.text.c_str(), out, sizeof(out), c.width), c.lines) << c.text;
        EXPECT_EQ(std::string(out), c.wrapped) << c.text;
    }
}

TEST(WrapText, TextEndingInsideACodeOrCharacter)
{
    // Each text is copied into a buffer of its own exact size so that ASan sees any read past
    // the terminator.
    struct Case {
        std::string text;
        std::string wrapped;
    };
    const Case cases[] = {
        {"ab\x1b", "ab"},
        {"ab\x1b"
         "C",
         "ab"},
        {"ab\x1a", "ab"},
        {"ab\x1a"
         "A",
         "ab"},
        {"ab\xBA", "ab\xBA"},  // a lone lead byte is one byte
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back(0);
        char out[16];
        EXPECT_EQ(WrapText(text.data(), out, sizeof(out), 10), 1);
        EXPECT_EQ(std::string(out), c.wrapped);
    }
}

TEST(WrapText, StopsAtTheCapacityOnAWholeCharacter)
{
    const std::string two = "河川"_gbk;
    struct Case {
        std::string text;
        std::size_t capacity;
        i32 width;
        std::string wrapped;
        i32 lines;
    };
    const Case cases[] = {
        {"abcdef", 5, 3, "abc\n", 2},
        {"abcdef", 4, 3, "abc", 1},
        {"a" + two, 3, 10, "a", 1},  // the pair needs two bytes, only one is left
        {"a" + two, 4, 10, "a" + two.substr(0, 2), 1},
        {"abc", 1, 10, "", 1},
    };
    for (const Case& c : cases) {
        std::vector<char> out(c.capacity + 1, 'z');
        EXPECT_EQ(WrapText(c.text.c_str(), out.data(), c.capacity, c.width), c.lines);
        EXPECT_EQ(std::string(out.data()), c.wrapped);
        EXPECT_EQ(out[c.capacity], 'z') << "wrote past the capacity";
    }
    char untouched = 'z';
    EXPECT_EQ(WrapText("abc", &untouched, 0, 10), 0);
    EXPECT_EQ(untouched, 'z');
}

TEST(MeasureText, Table)
{
    struct Case {
        std::string text;
        i32 width;
        i32 lines;
    };
    const Case cases[] = {
        {"ab\r\ncde", 3, 2},
        {"ab\n", 2, 1},
        {"", 0, 0},
        {"abc\n\nde", 3, 3},
        {"a\rbcd\r", 3, 2},
        {"\x1b"
         "CAab",
         2, 1},  // ESC and two more bytes take no columns
        {"\x1a"
         "Wab",
         2, 1},  // 0x1A and one more
        {"河川"_gbk, 4, 1},
        // Texts that end inside a code stop at their end.
        {"ab\x1b", 2, 1},
        {"ab\x1b"
         "C",
         2, 1},
        {"ab\x1a", 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back(0);
        i32 lines = -1;
        EXPECT_EQ(MeasureText(&lines, text.data()), c.width) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    EXPECT_EQ(MeasureText(nullptr, "abc"), 3);
}

TEST(UnsignedArithmetic, Table)
{
    EXPECT_EQ(CalcWeightedAverage(10, 1, 20, 3), 17u);
    EXPECT_EQ(CalcWeightedAverage(10, 0, 20, 0), 0u);
    EXPECT_EQ(CalcWeightedAverage(10, 0xFFFFFFFFu, 20, 1), 0u);  // the weights wrap to 0
    EXPECT_EQ(AddWithCap(5, 6, 20), 11u);
    EXPECT_EQ(AddWithCap(5, 16, 20), 20u);
    EXPECT_EQ(AddWithCap(0xFFFFFFFFu, 2, 100), 100u);  // the sum is compared unwrapped
    EXPECT_EQ(SubtractFloorZero(5, 3), 2u);
    EXPECT_EQ(SubtractFloorZero(3, 5), 0u);
}

TEST_F(ScreenTest, Modes)
{
    struct Case {
        i32 w, h;
        bool compact, wide, standard;
    };
    const Case cases[] = {
        {640, 480, false, false, true},
        {640, 400, true, false, false},
        {800, 592, false, true, false},
        {800, 480, false, true, false},
    };
    for (const Case& c : cases) {
        SetRectXYWH(g_screenRect, 0, 0, c.w, c.h);
        EXPECT_EQ(IsCompactScreen(), c.compact) << c.w << "x" << c.h;
        EXPECT_EQ(IsWideScreen(), c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(IsStandardScreen(), c.standard) << c.w << "x" << c.h;
    }
    ResetScreenRect();
    EXPECT_TRUE(IsStandardScreen());
}

TEST(ScreenModes, TheGameAreaIsCentredAndAtMost400High)
{
    struct Case {
        i32 w, h;
        i32 x, y, areaH;
    };
    const Case cases[] = {
        {640, 480, 0, 40, 400},  {640, 400, 0, 0, 400},
        {800, 592, 80, 96, 400}, {640, 368, 0, 0, 368},  // a screen lower than the area
        {720, 416, 40, 8, 400},
    };
    for (const Case& c : cases) {
        Rect area = GameAreaOfScreen(Rect{{16, 16}, {c.w, c.h}});
        EXPECT_EQ(area.pos.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(area.pos.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(area.size.x, 640) << c.w << "x" << c.h;
        EXPECT_EQ(area.size.y, c.areaH) << c.w << "x" << c.h;
    }
}

// Centred windows land on the 8-pixel grid, the odd pixels of the room left going to the right.
TEST(ScreenModes, ACentredWindowStartsOnAMultipleOfEight)
{
    const struct {
        i32 size, span, start;
    } cases[] = {
        {264, 640, 192},  // the room splits evenly on the grid
        {100, 640, 272},  // 270 rounds up
        {99, 400, 152},  // 150 rounds up
        {320, 592, 136},  // an 800 x 592 screen's height
        {640, 640, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CentredWindowStart(c.size, c.span), c.start) << c.size << " in " << c.span;
}

TEST(ScreenModes, AWindowIsKeptOnTheScreenItsLeftEdgeOnTheGrid)
{
    ResetScreenRect();  // 640 x 480
    const struct {
        Point at, size, kept;
    } cases[] = {
        {{101, 37}, {200, 100}, {96, 37}},  // inside: only x goes down to the grid
        {{600, 450}, {200, 100}, {440, 380}},  // past the right and bottom edges
        {{-20, -5}, {200, 100}, {0, 0}},
        {{50, 50}, {700, 500}, {0, 0}},  // larger than the screen: at its corner
    };
    for (const auto& c : cases) {
        const Point kept = KeepWindowOnScreen(c.at, c.size);
        EXPECT_EQ(kept.x, c.kept.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(kept.y, c.kept.y) << c.at.x << "," << c.at.y;
    }
}

TEST(Sorting, OrderPairs)
{
    u32 keys[2] = {u32(-1), u32(-5)};
    EXPECT_TRUE(OrderPairSigned(true, 0, 1, keys));
    EXPECT_EQ(keys[0], u32(-5));
    EXPECT_FALSE(OrderPairSigned(true, 0, 1, keys));

    u32 mixed[2] = {u32(-1), 7};
    EXPECT_TRUE(OrderPairUnsigned(true, 0, 1, mixed));  // -1 is the largest unsigned value
    EXPECT_EQ(mixed[1], u32(-1));
    EXPECT_FALSE(OrderPairUnsigned2(true, 0, 1, mixed));
    EXPECT_TRUE(OrderPairUnsigned2(false, 0, 1, mixed));
    EXPECT_EQ(mixed[0], u32(-1));
}

TEST(Sorting, BubbleSortCarriesParallelArrays)
{
    u32 keys[] = {3, 1, 2};
    u32 first[] = {30, 10, 20};
    u32 second[] = {300, 100, 200};
    EXPECT_TRUE(BubbleSortByKeys(3, true, OrderPairUnsigned, keys, first, second));
    EXPECT_EQ(std::vector<u32>(keys, keys + 3), (std::vector<u32>{1, 2, 3}));
    EXPECT_EQ(std::vector<u32>(first, first + 3), (std::vector<u32>{10, 20, 30}));
    EXPECT_EQ(std::vector<u32>(second, second + 3), (std::vector<u32>{100, 200, 300}));
    EXPECT_FALSE(BubbleSortByKeys(3, true, OrderPairUnsigned, keys, first, nullptr));

    // Descending, signed, stable for equal keys (their parallel entries keep their order).
    u32 signedKeys[] = {u32(-2), 5, 5, u32(-7), 0};
    u32 ids[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(BubbleSortByKeys(5, false, OrderPairSigned, signedKeys, ids, nullptr));
    EXPECT_EQ(std::vector<u32>(ids, ids + 5), (std::vector<u32>{2, 3, 5, 1, 4}));

    u32 one[] = {9};
    EXPECT_FALSE(BubbleSortByKeys(1, true, OrderPairUnsigned, one, nullptr, nullptr));
    EXPECT_FALSE(BubbleSortByKeys(0, true, OrderPairUnsigned, nullptr, nullptr, nullptr));
}

TEST_F(RandomUse, ShuffleDrawsTwoNumbersPerTransposition)
{
    u32 values[] = {0, 1, 2, 3, 4, 5, 6, 7};
    ShuffleArray(values, 8, 0);
    EXPECT_EQ(GetRandomSeed(), 1);
    EXPECT_EQ(std::vector<u32>(values, values + 8), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7}));

    // The same transpositions by hand from the same seed.
    std::vector<u32> expected(values, values + 8);
    for (int t = 0; t < 100; ++t) {
        u32 p = RandomBelow(8);
        u32 q = RandomBelow(8);
        std::swap(expected[p], expected[q]);
    }
    i32 after = GetRandomSeed();
    ResetRandom();
    ShuffleArray(values, 8, 100);
    EXPECT_EQ(std::vector<u32>(values, values + 8), expected);
    EXPECT_EQ(GetRandomSeed(), after);

    ShuffleArray(nullptr, 0, 10);  // nothing to touch, nothing drawn
    ShuffleArray(values, 1, 10);
    EXPECT_EQ(GetRandomSeed(), after);
}
