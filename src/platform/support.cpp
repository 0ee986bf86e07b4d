/*
 * Does the rectangle arithmetic, 32-bit integer maths, random draws, number conversion and byte
 * copying that other code builds on. Signed sums and products go through u32 and Wrap, so overflow
 * wraps round instead of being undefined, while the Rect tests take their last row and column in
 * i64. The geometry functions write into their first argument and lean on SetPoint, SetRectXYWH
 * and SetCornersFromPoints. Only the random functions keep state: they share g_randomSeed, so the
 * number and order of draws decide what every later draw gives until the next seeding.
 */
#include "platform/support.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

i32 Wrap(u32 v) { return static_cast<i32>(v); }

// Signed division that wraps instead of trapping on INT_MIN / -1; d must not be 0.
i32 DivideWrapping(i32 n, i32 d)
{
    // Negating in u32 gives the wrapped quotient for every n; INT_MIN comes back as INT_MIN.
    if (d == -1) {
        return Wrap(0u - static_cast<u32>(n));
    }
    return n / d;
}

// Widened before adding, so a Rect near the end of the 32-bit range still has a true last column.
// A size of 0 or less gives a column left of pos.x.
i64 LastColumn(const Rect& r) { return i64{r.pos.x} + r.size.x - 1; }
i64 LastRow(const Rect& r) { return i64{r.pos.y} + r.size.y - 1; }

}  // namespace

// ---- Geometry -------------------------------------------------------------------------------

Point& SetPointBoth(Point& p, i32 v) { return SetPoint(p, v, v); }

Point& SetPoint(Point& p, i32 x, i32 y)
{
    p.x = x;
    p.y = y;
    return p;
}

Point& CopyPoint(Point& dst, const Point& src) { return SetPoint(dst, src.x, src.y); }

Point& OffsetPointBy(Point& out, const Point& p, i32 d)
{
    return SetPoint(out, Wrap(u32(p.x) + u32(d)), Wrap(u32(p.y) + u32(d)));
}

Point& SubtractFromPoint(Point& out, const Point& p, i32 d)
{
    return SetPoint(out, Wrap(u32(p.x) - u32(d)), Wrap(u32(p.y) - u32(d)));
}

Point& AddPoints(Point& out, const Point& a, const Point& b)
{
    return SetPoint(out, Wrap(u32(a.x) + u32(b.x)), Wrap(u32(a.y) + u32(b.y)));
}

Point& SubtractPoints(Point& out, const Point& a, const Point& b)
{
    return SetPoint(out, Wrap(u32(a.x) - u32(b.x)), Wrap(u32(a.y) - u32(b.y)));
}

Point& DividePoint(Point& out, const Point& p, i32 d)
{
    return SetPoint(out, DivideWrapping(p.x, d), DivideWrapping(p.y, d));
}

Rect& SetRectAll(Rect& r, i32 v) { return SetRectXYWH(r, v, v, v, v); }

Rect& SetRectFromPoints(Rect& r, const Point& pos, const Point& size)
{
    r.pos = pos;
    r.size = size;
    return r;
}

Rect& SetRectXYWH(Rect& r, i32 x, i32 y, i32 w, i32 h)
{
    SetPoint(r.pos, x, y);
    SetPoint(r.size, w, h);
    return r;
}

Rect& CopyRect(Rect& dst, const Rect& src) { return SetRectFromPoints(dst, src.pos, src.size); }

Rect& OffsetRectBy(Rect& out, const Rect& r, const Point& d)
{
    Point size = r.size;
    AddPoints(out.pos, r.pos, d);
    out.size = size;
    return out;
}

Rect& AddRects(Rect& out, const Rect& a, const Rect& b)
{
    // Both sums are finished before out is written, so out may be a or b.
    Point pos;
    Point size;
    AddPoints(pos, a.pos, b.pos);
    AddPoints(size, a.size, b.size);
    return SetRectFromPoints(out, pos, size);
}

Rect& IntersectRects(Rect& out, const Rect& a, const Rect& b)
{
    if (IsRectEmpty(a) || IsRectEmpty(b)) {
        return SetRectAll(out, 0);
    }
    // Edges are inclusive: x 0 width 10 and x 5 width 10 give left 5, right min(9, 14) = 9 and so
    // width 9 - 5 + 1 = 5. Everything is read before out is written, which IntersectRectInPlace
    // relies on.
    i64 left = std::max(a.pos.x, b.pos.x);
    i64 top = std::max(a.pos.y, b.pos.y);
    i64 right = std::min(LastColumn(a), LastColumn(b));
    i64 bottom = std::min(LastRow(a), LastRow(b));
    if (left > right || top > bottom) {
        return SetRectAll(out, 0);
    }
    return SetRectXYWH(out, i32(left), i32(top), i32(right - left + 1), i32(bottom - top + 1));
}

Rect& IntersectRectInPlace(Rect& r, const Rect& other) { return IntersectRects(r, r, other); }

// Only a size of exactly 0 counts here. A negative size passes, but its last column or row lies
// before pos, so the point and overlap tests still find nothing in it.
bool IsRectEmpty(const Rect& r) { return r.size.x == 0 || r.size.y == 0; }

bool PointInRect(const Point& p, const Rect& r)
{
    return !IsRectEmpty(r) && r.pos.x <= p.x && p.x <= LastColumn(r) && r.pos.y <= p.y && p.y <= LastRow(r);
}

bool RectContainsPoint(const Rect& r, const Point& p) { return PointInRect(p, r); }

bool PointOutsideRect(const Point& p, const Rect& r) { return !PointInRect(p, r); }

bool PointInRectInterior(const Point& p, const Rect& r)
{
    // Both edge columns and rows are excluded, so a width or height of 1 or 2 has no interior; x
    // 10 width 3 leaves only column 11.
    return !IsRectEmpty(r) && r.pos.x < p.x && p.x < LastColumn(r) && r.pos.y < p.y && p.y < LastRow(r);
}

bool PointNotInRectInterior(const Point& p, const Rect& r) { return !PointInRectInterior(p, r); }

CornerRect& SetCornersFromPoints(CornerRect& c, const Point& a, const Point& b)
{
    // Built in locals first, because a and b may be the corners of c itself.
    Point topLeft{std::min(a.x, b.x), std::min(a.y, b.y)};
    Point bottomRight{std::max(a.x, b.x), std::max(a.y, b.y)};
    c.topLeft = topLeft;
    c.bottomRight = bottomRight;
    return c;
}

CornerRect& RectToCorners(CornerRect& c, const Rect& r)
{
    Point end;
    AddPoints(end, r.pos, r.size);
    // pos + size is one past the end, so x 10 width 5 ends at column 14. A zero size skips the
    // step back; otherwise the end would fall before the start and the ordering below would swap
    // them.
    if (r.size.x != 0) {
        end.x = Wrap(u32(end.x) - 1);
    }
    if (r.size.y != 0) {
        end.y = Wrap(u32(end.y) - 1);
    }
    return SetCornersFromPoints(c, r.pos, end);
}

bool CornersContainPoint(const CornerRect& c, const Point& p)
{
    return c.topLeft.x <= p.x && p.x <= c.bottomRight.x && c.topLeft.y <= p.y && p.y <= c.bottomRight.y;
}

bool PointInCorners(const Point& p, const CornerRect& c) { return CornersContainPoint(c, p); }

bool PointOutsideCorners(const Point& p, const CornerRect& c) { return !CornersContainPoint(c, p); }

bool CornersContainCorners(const CornerRect& inner, const CornerRect& outer)
{
    // Two corners are enough, since both rectangles are ordered and their edges are inclusive.
    return CornersContainPoint(outer, inner.topLeft) && CornersContainPoint(outer, inner.bottomRight);
}

CornerRect& IntersectCorners(CornerRect& out, const CornerRect& a, const CornerRect& b)
{
    Point topLeft{std::max(a.topLeft.x, b.topLeft.x), std::max(a.topLeft.y, b.topLeft.y)};
    Point bottomRight{std::min(a.bottomRight.x, b.bottomRight.x), std::min(a.bottomRight.y, b.bottomRight.y)};
    if (topLeft.x > bottomRight.x || topLeft.y > bottomRight.y) {
        SetPointBoth(out.topLeft, 0);
        SetPointBoth(out.bottomRight, 0);
        return out;
    }
    return SetCornersFromPoints(out, topLeft, bottomRight);
}

// ---- Arithmetic -----------------------------------------------------------------------------

i32 MulDivSafe(i32 a, i32 b, i32 c)
{
    if (c == 0) {
        return -1;
    }
    // The product wraps before the division: 100000 x 100000 / 100000 becomes 1410065408 / 100000
    // = 14100.
    return DivideWrapping(Wrap(u32(a) * u32(b)), c);
}

i32 PercentOf(i32 a, i32 b) { return MulDivSafe(a, b, 100); }

i32 AddClamped(i32 a, i32 b, i32 limit)
{
    i64 sum = i64{a} + b;
    if (sum > limit) {
        return limit;
    }
    return Wrap(u32(a) + u32(b));
}

u32 SubtractClamped(u32 a, u32 b) { return a > b ? a - b : 0; }

// Bits above the low byte are dropped before comparing: 0x105 and 3 give 5 - 3 = 2.
u8 SubtractClampedByte(u32 a, u32 b) { return u8(SubtractClamped(a & 0xFF, b & 0xFF)); }

i32 WeightedMean(i32 a, i32 wa, i32 b, i32 wb)
{
    i32 weights = Wrap(u32(wa) + u32(wb));
    if (weights == 0) {
        return 0;
    }
    // Truncates toward zero: 10 with weight 1 and 20 with weight 3 give 70 / 4 = 17. Both products
    // and their sum wrap at 32 bits.
    return DivideWrapping(Wrap(u32(a) * u32(wa) + u32(b) * u32(wb)), weights);
}

u32 CalcSharePercent(u32 a, u32 b)
{
    u32 sum = a + b;
    if (sum == 0) {
        return 50;
    }
    // Rounded down, so shares of 1 and 2 give 33 and 66, not 100 together. The product stays
    // within 32 bits for a up to 42949672.
    return a * 100 / sum;
}

u32 IntSqrt(u32 n)
{
    // Newton's method from a power of two at or above the root; the first step of n = 0 would
    // otherwise end in a division by zero.
    if (n == 0) {
        return 0;
    }
    // r doubles while m halves until they meet, which puts r at or above the root. For n = 10 that
    // gives r = 4.
    u32 r = 1;
    u32 m = n;
    if (n > 1) {
        do {
            r <<= 1;
            m >>= 1;
        } while (r < m);
    }
    u32 prev;
    // From above, the estimates fall until they reach the floor of the root; the first one that
    // does not fall ends the loop, and the value before it is the answer. For n = 8 they run 4, 3,
    // 2, 3 and the result is 2.
    do {
        prev = r;
        r = (n / r + r) >> 1;
    } while (r < prev);
    return prev;
}

// ---- Random numbers -------------------------------------------------------------------------

i32 g_randomSeed = 1;

void ResetRandom() { g_randomSeed = 1; }

i32 NextRandom()
{
    g_randomSeed = Wrap(u32(g_randomSeed) * 1103515245u + 12345u);
    // Takes bits 16 to 30 of the state; the mask also removes the sign bits that the shift copies
    // down. From seed 1 the first result is 16838.
    return (g_randomSeed >> 16) & 0x7FFF;
}

void SeedRandom(i32 seed) { g_randomSeed = seed; }

i32 GetRandomSeed() { return g_randomSeed; }

u32 RandomBelow(u32 n)
{
    if (n < 2) {
        return 0;
    }
    // A draw never exceeds 32767, so a larger n does not widen the range.
    return u32(NextRandom()) % n;
}

// Draws run from 0 to 99, so 0 percent never succeeds and 100 or more always does.
bool RollChance(u32 percent) { return RandomBelow(100) < percent; }

// ---- Numbers to text and back ---------------------------------------------------------------

char* UnsignedToString(u32 v, char* buf, u32 base)
{
    if (base < 2 || base > 36) {
        base = 10;
    }
    // The higher digits are written first by recursion, and each level's terminator is overwritten
    // by the next digit. The buffer needs up to 33 bytes for base 2.
    if (v >= base) {
        buf = UnsignedToString(v / base, buf, base);
    }
    u32 digit = v % base;
    *buf++ = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
    *buf = 0;
    return buf;
}

char* IntToString(i32 v, char* buf, u32 base)
{
    if (v < 0 && base == 10) {
        buf[0] = '-';
        // Negating in u32 also handles INT_MIN, which prints as -2147483648.
        UnsignedToString(0u - u32(v), buf + 1, base);
    } else {
        UnsignedToString(u32(v), buf, base);
    }
    return buf;
}

char* LongToString(i32 v, char* buf, u32 base) { return IntToString(v, buf, base); }

i32 ParseInteger(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    u32 base = 10;
    bool negative = false;
    // A sign and a base prefix exclude each other: "010" is octal 8, but "-010" is decimal -10.
    if (*s == '+') {
        ++s;
    } else if (*s == '-') {
        negative = true;
        ++s;
    } else if (*s == '0') {
        base = 8;
        ++s;
        if (*s == 'x' || *s == 'X') {
            base = 16;
            ++s;
        }
    }
    u32 result = 0;
    for (; *s != 0; ++s) {
        // Maps letters of either case: 'F' is 22, less 7 is 15; 'f' is 54, less 7 is 47, less 32
        // is 15. The signed comparison leaves characters below '0' unadjusted.
        u32 value = u32(*s) - '0';
        if (i32(value) > 9) {
            value -= 7;
            if (i32(value) > 15) {
                value -= 32;
            }
        }
        result = result * base + value;
    }
    return Wrap(negative ? 0u - result : result);
}

// ---- Bytes and strings ----------------------------------------------------------------------

bool IsGbkLeadByte(u8 c) { return c >= 0x81 && c <= 0xFE; }

i32 StringLength(const char* s) { return s == nullptr ? 0 : i32(std::strlen(s)); }

char* CopyString(char* dst, const char* src)
{
    // The extra byte carries the terminator. Overlapping strings are allowed, but neither pointer
    // may be null.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

char* AppendString(char* dst, const char* src)
{
    CopyString(dst + std::strlen(dst), src);
    return dst;
}

void CopyBytes(const void* src, void* dst, std::size_t n)
{
    // The C library calls need valid pointers even for a zero length, so n = 0 returns before they
    // are looked at.
    if (n != 0) {
        std::memmove(dst, src, n);
    }
}

void FillBytes(void* dst, std::size_t n, i32 value)
{
    if (n != 0) {
        std::memset(dst, value & 0xFF, n);
    }
}

void SwapBytes(void* a, void* b, std::size_t n)
{
    auto* p = static_cast<unsigned char*>(a);
    auto* q = static_cast<unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i) {
        std::swap(p[i], q[i]);
    }
}
