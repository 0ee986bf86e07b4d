/*
 * Pins down the integer, geometry, random, text and byte helpers by comparing their results with
 * values worked out by hand. Larger groups of inputs sit in local tables that a loop runs through,
 * with the failing row usually named in the message. The geometry helpers write to an output
 * argument and also return the result, so a single comparison can check a call. The random tests
 * are the ones that share state: they all step one global seed, so they use a fixture that resets
 * it before and after.
 */
#include "platform/support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

Rect R(i32 x, i32 y, i32 w, i32 h) { return Rect{{x, y}, {w, h}}; }

// Resetting on both sides keeps a test independent of draws made earlier and leaves the starting
// seed for whatever runs next in the process.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRandom(); }
    void TearDown() override { ResetRandom(); }
};

}  // namespace

TEST(Geometry, PointOperations)
{
    Point p{};
    EXPECT_EQ(SetPointBoth(p, 7), (Point{7, 7}));
    // The last argument is a scalar added to both coordinates: 1 + 3 and 2 + 3.
    EXPECT_EQ(OffsetPointBy(p, Point{1, 2}, 3), (Point{4, 5}));
    EXPECT_EQ(SubtractFromPoint(p, Point{1, 2}, 3), (Point{-2, -1}));
    EXPECT_EQ(AddPoints(p, Point{1, 2}, Point{10, 20}), (Point{11, 22}));
    EXPECT_EQ(SubtractPoints(p, Point{1, 2}, Point{10, 20}), (Point{-9, -18}));
    // Division truncates toward zero, so -7 / 2 gives -3 and not -4.
    EXPECT_EQ(DividePoint(p, Point{-7, 7}, 2), (Point{-3, 3}));
    // The output may be one of the inputs.
    p = {1, 2};
    EXPECT_EQ(AddPoints(p, p, p), (Point{2, 4}));
}

TEST(Geometry, RectOperations)
{
    Rect r{};
    EXPECT_EQ(SetRectAll(r, 3), R(3, 3, 3, 3));
    EXPECT_EQ(SetRectXYWH(r, 32, 32, 128, 64), R(32, 32, 128, 64));
    // Only the position moves (32 - 2, 32 + 8) and the size stays; input and output are the same
    // rectangle here. AddRects below also adds the sizes.
    EXPECT_EQ(OffsetRectBy(r, r, Point{-2, 8}), R(30, 40, 128, 64));
    EXPECT_EQ(AddRects(r, R(1, 2, 3, 4), R(10, 20, 30, 40)), R(11, 22, 33, 44));
}

TEST(Geometry, Intersection)
{
    struct Case {
        Rect a, b, expected;
    };
    // Rectangles cover pos up to but not including pos + size, and an empty overlap comes back as
    // all zeros instead of keeping a position. In the last row the right edge of a, INT_MAX - 1 +
    // 10, does not fit in 32 bits, yet the one shared column must still be found.
    const Case cases[] = {
        {R(0, 0, 10, 10), R(10, 0, 5, 5), R(0, 0, 0, 0)},  // touching edges only
        {R(0, 0, 10, 10), R(9, 9, 5, 5), R(9, 9, 1, 1)},
        {R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5)},  // inside
        {R(5, 5, 10, 10), R(0, 0, 8, 20), R(5, 5, 3, 10)},
        {R(0, 0, 0, 10), R(0, 0, 10, 10), R(0, 0, 0, 0)},  // empty a
        {R(0, 0, 10, 10), R(3, 3, 5, 0), R(0, 0, 0, 0)},  // empty b
        {R(-5, -5, 10, 10), R(0, 0, 10, 10), R(0, 0, 5, 5)},
        {R(INT_MAX - 1, 0, 10, 10), R(0, 0, INT_MAX, 10), R(INT_MAX - 1, 0, 1, 10)},
    };
    for (const Case& c : cases) {
        Rect out{};
        EXPECT_EQ(IntersectRects(out, c.a, c.b), c.expected);
        Rect inPlace = c.a;
        EXPECT_EQ(IntersectRectInPlace(inPlace, c.b), c.expected);
    }
}

TEST(Geometry, PointInRectTests)
{
    struct Case {
        Point p;
        Rect r;
        bool in, interior;
    };
    // The interior leaves out the one-pixel border: in a 10 x 10 rectangle, coordinates 0 and 9
    // are inside but only 1 to 8 are interior.
    const Case cases[] = {
        {{0, 0}, R(0, 0, 10, 10), true, false},   {{9, 9}, R(0, 0, 10, 10), true, false},
        {{10, 5}, R(0, 0, 10, 10), false, false}, {{1, 1}, R(0, 0, 10, 10), true, true},
        {{8, 8}, R(0, 0, 10, 10), true, true},    {{0, 0}, R(0, 0, 0, 10), false, false},  // width 0: empty
        {{0, 0}, R(0, 0, 10, 0), false, false},   {{-1, 0}, R(0, 0, 10, 10), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(PointInRect(c.p, c.r), c.in);
        EXPECT_EQ(RectContainsPoint(c.r, c.p), c.in);
        EXPECT_EQ(PointOutsideRect(c.p, c.r), !c.in);
        EXPECT_EQ(PointInRectInterior(c.p, c.r), c.interior);
        EXPECT_EQ(PointNotInRectInterior(c.p, c.r), !c.interior);
    }
}

TEST(Geometry, Corners)
{
    CornerRect c{};
    EXPECT_EQ(SetCornersFromPoints(c, Point{5, 1}, Point{2, 8}), (CornerRect{{2, 1}, {5, 8}}));
    // Corners are inclusive, so height 3 from 5 ends at 5 + 3 - 1 = 7. A width of 0 still gives
    // one column, 5 to 5. A negative width is measured the same way and then ordered: 10 - 3 - 1 =
    // 6, giving 6 to 10.
    EXPECT_EQ(RectToCorners(c, R(5, 5, 0, 3)), (CornerRect{{5, 5}, {5, 7}}));
    EXPECT_EQ(RectToCorners(c, R(0, 0, 10, 10)), (CornerRect{{0, 0}, {9, 9}}));
    EXPECT_EQ(RectToCorners(c, R(10, 10, -3, 2)), (CornerRect{{6, 10}, {10, 11}}));

    CornerRect outer{{0, 0}, {9, 9}};
    EXPECT_TRUE(CornersContainPoint(outer, Point{9, 0}));
    EXPECT_TRUE(PointInCorners(Point{0, 9}, outer));
    EXPECT_TRUE(PointOutsideCorners(Point{10, 0}, outer));
    // The inner rectangle comes first here, whereas CornersContainPoint takes the container first.
    EXPECT_TRUE(CornersContainCorners(CornerRect{{1, 1}, {9, 9}}, outer));
    EXPECT_FALSE(CornersContainCorners(CornerRect{{1, 1}, {10, 9}}, outer));

    EXPECT_EQ(IntersectCorners(c, outer, CornerRect{{5, -3}, {20, 4}}), (CornerRect{{5, 0}, {9, 4}}));
    // Sharing a single corner pixel counts as an overlap, because both ends are inclusive.
    EXPECT_EQ(IntersectCorners(c, outer, CornerRect{{9, 9}, {12, 12}}), (CornerRect{{9, 9}, {9, 9}}));
    // Non-zero contents beforehand prove that a miss overwrites the output with zeros.
    c = {{1, 2}, {3, 4}};
    EXPECT_EQ(IntersectCorners(c, outer, CornerRect{{10, 0}, {12, 4}}), (CornerRect{{0, 0}, {0, 0}}));
}

TEST(Arithmetic, SignedHelpers)
{
    struct Case {
        const char* what;
        i32 got, expected;
    };
    // The helpers run while the table is built, so a row holds a finished result. Quotients drop
    // the fraction toward zero: -7 * 3 / 2 is -10, and (10 * 1 + 20 * 3) / 4 is 17. Zero divisors
    // have fixed answers: -1 for MulDivSafe, 0 for WeightedMean. AddClamped must compare the
    // unwrapped sum, or INT_MAX + 1 would turn negative and slip under the cap.
    const Case cases[] = {
        {"MulDivSafe by zero", MulDivSafe(5, 7, 0), -1},
        {"MulDivSafe truncates", MulDivSafe(-7, 3, 2), -10},
        {"MulDivSafe plain", MulDivSafe(1000, 300, 7), 42857},
        // The product wraps at 32 bits: 0x10000 * 0x10000 is 0.
        {"MulDivSafe wraps", MulDivSafe(0x10000, 0x10000, 1), 0},
        {"MulDivSafe wraps sign", MulDivSafe(0x40000000, 2, 1), INT_MIN},
        {"MulDivSafe INT_MIN / -1", MulDivSafe(INT_MIN, 1, -1), INT_MIN},
        {"PercentOf", PercentOf(250, 30), 75},
        {"AddClamped below", AddClamped(5, 6, 20), 11},
        {"AddClamped at", AddClamped(5, 15, 20), 20},
        {"AddClamped above", AddClamped(5, 16, 20), 20},
        {"AddClamped negative", AddClamped(-5, -6, 20), -11},
        {"AddClamped past INT_MAX", AddClamped(INT_MAX, 1, 100), 100},
        {"WeightedMean", WeightedMean(10, 1, 20, 3), 17},
        {"WeightedMean signed", WeightedMean(-10, 1, -20, 1), -15},
        {"WeightedMean no weights", WeightedMean(10, 0, 20, 0), 0},
        {"WeightedMean weights cancel", WeightedMean(10, 5, 20, -5), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(Arithmetic, UnsignedHelpers)
{
    EXPECT_EQ(SubtractClamped(5, 3), 2u);
    EXPECT_EQ(SubtractClamped(3, 5), 0u);
    EXPECT_EQ(SubtractClamped(0xFFFFFFFF, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SubtractClampedByte(0x1FF, 0x0F), 0xF0);
    // The first argument is cut to its low byte before the comparison: 0x05 - 0x06 clamps to 0,
    // while the full 0x105 would have left 0xFF.
    EXPECT_EQ(SubtractClampedByte(0x105, 0x06), 0);
    // With nothing on either side the share is an even 50, which also avoids dividing by zero.
    EXPECT_EQ(CalcSharePercent(0, 0), 50u);
    EXPECT_EQ(CalcSharePercent(1, 2), 33u);
    EXPECT_EQ(CalcSharePercent(5, 0), 100u);
    EXPECT_EQ(CalcSharePercent(0x80000000u, 0x80000000u), 50u);  // the sum wraps to 0
}

TEST(Arithmetic, IntSqrt)
{
    struct Case {
        u32 n, root;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {2, 1},
        {3, 1},
        {4, 2},
        {15, 3},
        {16, 4},
        {17, 4},
        {65535u * 65535u, 65535},
        {65535u * 65535u - 1, 65534},
        {0xFFFFFFFFu, 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntSqrt(c.n), c.root) << c.n;
    }
    // The root is the largest r with r * r <= n. The products are 64-bit so that they cannot wrap.
    for (u32 n = 0; n < 100000; n += 7) {
        u32 r = IntSqrt(n);
        ASSERT_TRUE(u64{r} * r <= n && u64{r + 1} * (r + 1) > n) << n;
    }
}

TEST_F(RandomTest, SequenceFromSeedOne)
{
    EXPECT_EQ(GetRandomSeed(), 1);
    EXPECT_EQ(NextRandom(), 16838);
    // One step from seed 1 is 1 * 1103515245 + 12345; the result above is that seed / 65536, kept
    // to 15 bits.
    EXPECT_EQ(GetRandomSeed(), 1103527590);
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 16838);
    // The seed goes negative and back; the result stays 0..32767.
    for (int i = 0; i < 1000; ++i) {
        i32 v = NextRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST_F(RandomTest, DrawsOnlyWhenThereIsAChoice)
{
    struct Case {
        u32 n;
        bool draws;
    };
    // Limits 0 and 1 leave the seed alone, so such a call does not shift the numbers that later
    // callers get.
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {100, true}, {70000, true}};
    for (const Case& c : cases) {
        SeedRandom(12345);
        u32 v = RandomBelow(c.n);
        EXPECT_EQ(GetRandomSeed() != 12345, c.draws) << c.n;
        if (c.n < 2) {
            EXPECT_EQ(v, 0u);
        } else {
            EXPECT_LT(v, c.n);
        }
    }
    // One draw yields at most 32767, so a limit of 70000 never produces the values above that.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_LT(RandomBelow(70000), 32768u);
    }
}

TEST_F(RandomTest, RollChanceDrawsOnceAlways)
{
    struct Case {
        u32 percent;
        bool always, never;
    };
    const Case cases[] = {{0, false, true}, {100, true, false}, {250, true, false}};
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            i32 before = GetRandomSeed();
            bool hit = RollChance(c.percent);
            // Unlike RandomBelow, the seed advances even when the outcome is certain, so the
            // percentage does not affect later draws.
            ASSERT_NE(GetRandomSeed(), before);
            if (c.always) {
                ASSERT_TRUE(hit);
            }
            if (c.never) {
                ASSERT_FALSE(hit);
            }
        }
    }
}

TEST(NumberText, ToString)
{
    struct Case {
        i32 v;
        u32 base;
        const char* text;
    };
    // A minus sign appears only in base 10; other bases print the 32-bit pattern, so -255 is
    // ffffff01. Base 0 is taken as decimal.
    const Case cases[] = {
        {-255, 16, "ffffff01"}, {-5, 10, "-5"}, {0, 10, "0"},           {INT_MIN, 10, "-2147483648"},
        {255, 2, "11111111"},   {35, 36, "z"},  {-1, 8, "37777777777"}, {123, 0, "123"},
    };
    for (const Case& c : cases) {
        // Base 2 can need 32 digits and a terminator.
        char buf[40];
        EXPECT_EQ(IntToString(c.v, buf, c.base), buf);
        EXPECT_STREQ(buf, c.text);
        EXPECT_STREQ(LongToString(c.v, buf, c.base), c.text);
    }
    char buf[16];
    char* end = UnsignedToString(4000000000u, buf, 10);
    EXPECT_STREQ(buf, "4000000000");
    // This one returns the position of the terminator, not the start of the buffer, so a caller
    // can go on writing there.
    EXPECT_EQ(end, buf + 10);
    EXPECT_EQ(*end, 0);
}

TEST(NumberText, ParseInteger)
{
    struct Case {
        const char* text;
        i32 value;
    };
    // The prefix picks the base: 017 is octal, 1 * 8 + 7 = 15. 4294967295 wraps to -1, and text
    // without digits gives 0, as does null.
    const Case cases[] = {
        {"0x1F", 31}, {"0X1f", 31}, {"017", 15},        {"-12", -12},       {"+7", 7},    {"0", 0},
        {"", 0},      {"0x", 0},    {"123456", 123456}, {"4294967295", -1}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInteger(c.text), c.value) << (c.text ? c.text : "(null)");
    }
}

TEST(Bytes, GbkLeadByte)
{
    EXPECT_FALSE(IsGbkLeadByte(0x80));
    EXPECT_TRUE(IsGbkLeadByte(0x81));
    EXPECT_TRUE(IsGbkLeadByte(0xFE));
    EXPECT_FALSE(IsGbkLeadByte(0xFF));
    EXPECT_FALSE(IsGbkLeadByte('a'));
    EXPECT_TRUE(IsGbkLeadByte(static_cast<u8>("\xC7\xEB"[0])));
}

TEST(Bytes, Strings)
{
    EXPECT_EQ(StringLength(nullptr), 0);
    EXPECT_EQ(StringLength("abc"), 3);
    char buf[16];
    EXPECT_EQ(CopyString(buf, "ab"), buf);
    EXPECT_EQ(AppendString(buf, "cd"), buf);
    EXPECT_STREQ(buf, "abcd");
}

TEST(Bytes, CopyFillSwap)
{
    // Overlapping copies in both directions; the source comes first.
    char forward[] = "abcdefgh";
    // A plain ascending copy would reread bytes it had just written and give "abababah".
    CopyBytes(forward, forward + 2, 5);
    EXPECT_STREQ(forward, "ababcdeh");
    char backward[] = "abcdefgh";
    CopyBytes(backward + 2, backward, 5);
    EXPECT_STREQ(backward, "cdefgfgh");

    unsigned char fill[4] = {1, 2, 3, 4};
    // Only the low byte of the value is stored, and the bytes on either side must survive.
    FillBytes(fill + 1, 2, 0x1AB);
    EXPECT_EQ(std::memcmp(fill, "\x01\xAB\xAB\x04", 4), 0);

    char a[] = "123";
    char b[] = "xyz";
    SwapBytes(a, b, 2);
    EXPECT_STREQ(a, "xy3");
    EXPECT_STREQ(b, "12z");
}

TEST(BitFields, GetAndSet)
{
    // The masked bits are shifted down by the position of the mask's lowest set bit: 0x1234 &
    // 0x00F0 is 0x30, which becomes 3. An empty mask has no such bit and gives 0.
    EXPECT_EQ(GetWordField(0x1234, 0x00F0), 3);
    EXPECT_EQ(GetByteField(0xFF, 0x00), 0);
    EXPECT_EQ(GetByteField(0xB4, 0x30), 3);
    EXPECT_EQ(GetDwordField(0x80000000u, 0x80000000u), 1u);
    EXPECT_EQ(GetDwordField(0x12345678u, 0x0FF00000u), 0x23u);
    // The field is cleared first, 0xFF to 0xF3, then 2 << 2 is merged in: 0xFB.
    EXPECT_EQ(SetByteField(0xFF, 2, 0x0C), 0xFB);
    EXPECT_EQ(SetWordField(0x0000, 5, 0x0700), 0x0500);
    EXPECT_EQ(SetDwordField(0xFFFFFFFFu, 0, 0xF0000000u), 0x0FFFFFFFu);
    // A value wider than the field spills into the bits above it, within the width.
    EXPECT_EQ(SetByteField(0x00, 5, 0x60), 0x20 | 0x80);
    // 5 << 6 is 0x140; the top bit falls outside the byte and 0x40 remains.
    EXPECT_EQ(SetByteField(0x00, 5, 0xC0), 0x40);
}
