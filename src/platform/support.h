#pragma once
// The lowest layer: positions and rectangles, the game's integer arithmetic (32-bit, C
// truncation), the one random generator, number/text conversion, byte and string routines and
// masked bit fields of packed records. Nothing here allocates or fails loudly.

#include <bit>
#include <cstddef>
#include <cstdint>

using i8 = std::int8_t;
using u8 = std::uint8_t;
using i16 = std::int16_t;
using u16 = std::uint16_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

// ---- Geometry -------------------------------------------------------------------------------

// A position, or a size (width, height).
struct Point {
    i32 x;
    i32 y;
    bool operator==(const Point&) const = default;
};
static_assert(sizeof(Point) == 8);

// Top-left corner and size; empty when the width or the height is 0. The last pixel of a
// non-empty Rect is pos + size - 1.
struct Rect {
    Point pos;
    Point size;
    bool operator==(const Rect&) const = default;
};
static_assert(sizeof(Rect) == 16);

// Two inclusive corners, kept ordered by the operations that build it.
struct CornerRect {
    Point topLeft;
    Point bottomRight;
    bool operator==(const CornerRect&) const = default;
};
static_assert(sizeof(CornerRect) == 16);

// Each writes its result into the first argument and returns it.
Point& SetPointBoth(Point& p, i32 v);
Point& SetPoint(Point& p, i32 x, i32 y);
Point& CopyPoint(Point& dst, const Point& src);
Point& OffsetPointBy(Point& out, const Point& p, i32 d);
Point& SubtractFromPoint(Point& out, const Point& p, i32 d);
Point& AddPoints(Point& out, const Point& a, const Point& b);
Point& SubtractPoints(Point& out, const Point& a, const Point& b);
Point& DividePoint(Point& out, const Point& p, i32 d);  // d must not be 0

Rect& SetRectAll(Rect& r, i32 v);
Rect& SetRectFromPoints(Rect& r, const Point& pos, const Point& size);
Rect& SetRectXYWH(Rect& r, i32 x, i32 y, i32 w, i32 h);
Rect& CopyRect(Rect& dst, const Rect& src);
Rect& OffsetRectBy(Rect& out, const Rect& r, const Point& d);
Rect& AddRects(Rect& out, const Rect& a, const Rect& b);
// The overlap of a and b, or the all-zero Rect when they do not overlap or either is empty.
Rect& IntersectRects(Rect& out, const Rect& a, const Rect& b);
Rect& IntersectRectInPlace(Rect& r, const Rect& other);
bool IsRectEmpty(const Rect& r);
bool PointInRect(const Point& p, const Rect& r);  // edges included; false for an empty Rect
bool RectContainsPoint(const Rect& r, const Point& p);
bool PointOutsideRect(const Point& p, const Rect& r);
bool PointInRectInterior(const Point& p, const Rect& r);  // border excluded
bool PointNotInRectInterior(const Point& p, const Rect& r);

CornerRect& SetCornersFromPoints(CornerRect& c, const Point& a, const Point& b);
CornerRect& RectToCorners(CornerRect& c, const Rect& r);
bool CornersContainPoint(const CornerRect& c, const Point& p);
bool PointInCorners(const Point& p, const CornerRect& c);
bool PointOutsideCorners(const Point& p, const CornerRect& c);
bool CornersContainCorners(const CornerRect& inner, const CornerRect& outer);
// All four values 0 when a and b do not overlap.
CornerRect& IntersectCorners(CornerRect& out, const CornerRect& a, const CornerRect& b);

// ---- Arithmetic -----------------------------------------------------------------------------

// a x b / c with the product wrapping at 32 bits (as the game computes it); -1 when c is 0.
i32 MulDivSafe(i32 a, i32 b, i32 c);
i32 PercentOf(i32 a, i32 b);
// a + b, or limit when the sum is above limit (the sum is compared unwrapped).
i32 AddClamped(i32 a, i32 b, i32 limit);
u32 SubtractClamped(u32 a, u32 b);  // a - b when a > b, else 0
u8 SubtractClampedByte(u32 a, u32 b);  // the same on the low bytes
i32 WeightedMean(i32 a, i32 wa, i32 b, i32 wb);  // 0 when the weights add up to 0
u32 CalcSharePercent(u32 a, u32 b);  // a x 100 / (a + b); 50 when both are 0
u32 IntSqrt(u32 n);  // floor of the square root

// ---- Random numbers -------------------------------------------------------------------------

// The state of the one generator; 1 at start, saved in every saved game.
extern i32 g_randomSeed;

void ResetRandom();  // back to the start-up state (seed 1)
i32 NextRandom();  // 0..32767
void SeedRandom(i32 seed);
i32 GetRandomSeed();
u32 RandomBelow(u32 n);  // 0..n-1; 0 without drawing when n < 2
bool RollChance(u32 percent);  // always draws one number

// ---- Numbers to text and back ---------------------------------------------------------------

// Digits 0-9 then a-z, most significant first, zero-terminated; returns the terminator.
// A base outside 2..36 is taken as 10.
char* UnsignedToString(u32 v, char* buf, u32 base);
// Signed only for base 10; every other base writes the bits as unsigned. Returns buf.
char* IntToString(i32 v, char* buf, u32 base);
char* LongToString(i32 v, char* buf, u32 base);
// Leading "+", "-", "0" (octal) or "0x"/"0X" (hex), then digits up to the end of the text.
// Nothing is validated: callers pass clean digit strings. A null text gives 0.
i32 ParseInteger(const char* text);

// ---- Bytes and strings ----------------------------------------------------------------------

bool IsGbkLeadByte(u8 c);  // 0x81..0xFE
i32 StringLength(const char* s);  // 0 for a null pointer
char* CopyString(char* dst, const char* src);
char* AppendString(char* dst, const char* src);
void CopyBytes(const void* src, void* dst, std::size_t n);  // source first; overlap is fine
void FillBytes(void* dst, std::size_t n, i32 value);
void SwapBytes(void* a, void* b, std::size_t n);

// ---- Bit fields -----------------------------------------------------------------------------
// A field of a packed record is named by its mask; its unit is the lowest set bit of the mask.
// The setters return the new value of the whole field (packed members cannot be bound to
// references): flags = SetWordField(flags, 3, 0x00F0). They do not mask v.

// Inline, as shifts: the records' accessors read fields on every query of the month.
namespace bit_fields {
template <typename T>
constexpr T Get(T x, T mask)
{
    return mask == 0 ? T(0) : T((x & mask) >> std::countr_zero(mask));
}
template <typename T>
constexpr T Set(T field, u32 v, T mask)
{
    return mask == 0 ? field : T((field & T(~mask)) | T(v << std::countr_zero(mask)));
}
}  // namespace bit_fields

constexpr u8 GetByteField(u8 x, u8 mask) { return bit_fields::Get(x, mask); }
constexpr u16 GetWordField(u16 x, u16 mask) { return bit_fields::Get(x, mask); }
constexpr u32 GetDwordField(u32 x, u32 mask) { return bit_fields::Get(x, mask); }
[[nodiscard]] constexpr u8 SetByteField(u8 field, u32 v, u8 mask) { return bit_fields::Set(field, v, mask); }
[[nodiscard]] constexpr u16 SetWordField(u16 field, u32 v, u16 mask) { return bit_fields::Set(field, v, mask); }
[[nodiscard]] constexpr u32 SetDwordField(u32 field, u32 v, u32 mask) { return bit_fields::Set(field, v, mask); }
