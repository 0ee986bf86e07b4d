/*
 * Holds small helpers for text, capped arithmetic, screen geometry and arrays; the state kept here
 * is the two screen rectangles. The two text scanners walk a zero-terminated byte string once,
 * take a null pointer as an empty text and keep a running column that a line end sets back to 0.
 * The sort knows nothing of key types: it hands neighbouring pairs to a compare-and-exchange
 * routine and repeats its exchanges in the parallel arrays. The screen tests read g_screenRect
 * when called, so their answers follow a change of mode.
 */
#include "platform/text_layout.h"

#include <algorithm>
#include <utility>

namespace {

constexpr u8 CODE_ESC = 27;
constexpr u8 CODE_SHADE = 26;

bool IsCodeArgument(u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Bounded writer that keeps one byte for the terminator.
struct Output {
    char* cursor;
    char* last;
    bool Fits(std::size_t n) const { return std::size_t(last - cursor) >= n; }
    void Put(u8 c) { *cursor++ = char(c); }
};

}  // namespace

// ---- Text -----------------------------------------------------------------------------------

i32 WrapText(const char* text, char* out, std::size_t capacity, i32 width)
{
    if (capacity == 0) {
        return 0;
    }
    // last lies one byte before the end of the buffer, so Fits leaves the terminator's byte out;
    // with capacity 1 just the terminator is written.
    Output o{out, out + capacity - 1};
    i32 lines = 1;
    i32 column = 0;
    const auto* s = reinterpret_cast<const u8*>(text != nullptr ? text : "");
    while (*s != 0) {
        u8 c = *s;
        if (c == CODE_ESC || c == CODE_SHADE) {
            // The code and its argument are dropped; a text may end inside a code.
            ++s;
            if (*s == 0) {
                break;
            }
            ++s;
            if (IsCodeArgument(*s)) {
                ++s;
            }
            continue;
        }
        if (c == '\n') {
            if (!o.Fits(1)) {
                break;
            }
            o.Put(c);
            ++lines;
            column = 0;
            ++s;
            continue;
        }
        // A lead byte at the very end has no trail and is taken as a single byte.
        i32 columns = IsGbkLeadByte(c) && s[1] != 0 ? 2 : 1;
        // With width 5 and column 4 a double-byte character gives 4 + 2 > 5 and moves to a new
        // line. Without the test for column > 0, a width of 1 would break before that character
        // again and again.
        if (column > 0 && column + columns > width) {
            if (!o.Fits(1)) {
                break;
            }
            o.Put('\n');
            ++lines;
            column = 0;
            continue;  // the same character again, now at the start of a line
        }
        if (!o.Fits(std::size_t(columns))) {
            break;
        }
        for (i32 i = 0; i < columns; ++i) {
            o.Put(*s++);
        }
        column += columns;
    }
    *o.cursor = 0;
    return lines;
}

// "AB\nCDE" gives 2 lines and width 3; "AB\n" gives 1 line, and an empty text gives 0 for both.
i32 MeasureText(i32* lines, const char* text)
{
    i32 widest = 0;
    i32 count = 0;
    i32 column = 0;
    auto endLine = [&] {
        widest = column > widest ? column : widest;
        ++count;
        column = 0;
    };
    const auto* s = reinterpret_cast<const u8*>(text != nullptr ? text : "");
    while (*s != 0) {
        u8 c = *s++;
        if (c == '\n') {
            endLine();
        } else if (c == '\r') {
            // The LF of a CR LF pair is taken along, or the pair would count as two lines.
            if (*s == '\n') {
                ++s;
            }
            endLine();
        } else if (c == CODE_SHADE || c == CODE_ESC) {
            // Skips one more byte after 0x1A, two after ESC, but never the terminator.
            for (int skip = c == CODE_SHADE ? 1 : 2; skip > 0 && *s != 0; --skip) {
                ++s;
            }
        } else {
            ++column;
        }
    }
    if (column > 0) {
        endLine();
    }
    if (lines != nullptr) {
        *lines = count;
    }
    return widest;
}

// ---- Unsigned arithmetic --------------------------------------------------------------------

u32 CalcWeightedAverage(u32 a, u32 wa, u32 b, u32 wb)
{
    // Products and sums are 32-bit, so they must stay below 2^32. The quotient is cut off: (10 * 1
    // + 20 * 2) / 3 = 16.
    u32 weights = wa + wb;
    if (weights == 0) {
        return 0;
    }
    return (a * wa + b * wb) / weights;
}

u32 AddWithCap(u32 a, u32 b, u32 cap)
{
    // Added in 64 bits: 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and slip under the cap.
    u64 sum = u64{a} + b;
    return sum > cap ? cap : u32(sum);
}

u32 SubtractFloorZero(u32 a, u32 b) { return a > b ? a - b : 0; }

// ---- Screen modes ---------------------------------------------------------------------------

Rect g_screenRect{{0, 0}, {640, 480}};
Rect g_gameAreaRect{{0, 0}, {640, 400}};

void ResetScreenRect() { SetRectXYWH(g_screenRect, 0, 0, 640, 480); }

Rect GameAreaOfScreen(const Rect& screen)
{
    // A screen of 800 x 600 gives 640 x 400 at (80, 100).
    const i32 height = std::min<i32>(screen.size.y, 400);
    return Rect{{(screen.size.x - 640) / 2, (screen.size.y - height) / 2}, {640, height}};
}

// Size 410 in a span of 640 leaves 230, half of it is 115, and (115 + 7) / 8 * 8 = 120.
i32 CentredWindowStart(i32 size, i32 span) { return ((span - size) / 2 + 7) / 8 * 8; }

Point KeepWindowOnScreen(Point at, Point size)
{
    // std::clamp needs an upper bound not below the lower one, hence the inner max; a window
    // larger than the screen lands at 0. A 404 wide window at x = 300 on a 640 wide screen is held
    // to 236, then drops to 232.
    return {std::clamp(at.x, 0, std::max(0, g_screenRect.size.x - size.x)) / 8 * 8,
            std::clamp(at.y, 0, std::max(0, g_screenRect.size.y - size.y))};
}

bool IsCompactScreen() { return g_screenRect.size.y == 400; }

bool IsWideScreen() { return g_screenRect.size.x == 800; }

bool IsStandardScreen() { return !IsCompactScreen() && !IsWideScreen(); }

// ---- Sorting and shuffling ------------------------------------------------------------------

namespace {

template <typename T>
bool OrderPair(bool ascending, i32 i, i32 j, u32* keys)
{
    // The cast decides the order: 0xFFFFFFFF is the largest u32 key but -1 as i32. Equal keys
    // answer false, which keeps the sort stable.
    T a = T(keys[i]);
    T b = T(keys[j]);
    if (ascending ? b < a : a < b) {
        std::swap(keys[i], keys[j]);
        return true;
    }
    return false;
}

}  // namespace

bool OrderPairUnsigned(bool ascending, i32 i, i32 j, u32* keys) { return OrderPair<u32>(ascending, i, j, keys); }

bool OrderPairUnsigned2(bool ascending, i32 i, i32 j, u32* keys) { return OrderPair<u32>(ascending, i, j, keys); }

bool OrderPairSigned(bool ascending, i32 i, i32 j, u32* keys) { return OrderPair<i32>(ascending, i, j, keys); }

bool BubbleSortByKeys(i32 n, bool ascending, OrderPairRoutine order, u32* keys, u32* parallel1, u32* parallel2)
{
    bool movedAny = false;
    bool moved = true;
    while (n >= 2 && moved) {
        moved = false;
        for (i32 i = 1; i < n; ++i) {
            if (!order(ascending, i - 1, i, keys)) {
                continue;
            }
            moved = true;
            if (parallel1 != nullptr) {
                std::swap(parallel1[i - 1], parallel1[i]);
            }
            if (parallel2 != nullptr) {
                std::swap(parallel2[i - 1], parallel2[i]);
            }
        }
        movedAny = movedAny || moved;
        // The pass has put the last of the n keys in its final place, so the next one is shorter.
        // Keys 3, 1, 2 ascending become 1, 2, 3 in one pass, and a second pass without exchanges
        // ends the loop.
        --n;
    }
    return movedAny;
}

void ShuffleArray(u32* values, u32 n, u32 k)
{
    // Fewer than two values draw no numbers anyway; with none there is nothing to touch.
    if (n < 2) {
        return;
    }
    for (u32 t = 0; t < k; ++t) {
        // Both positions are drawn even when they turn out equal and the exchange changes nothing.
        u32 p = RandomBelow(n);
        u32 q = RandomBelow(n);
        std::swap(values[p], values[q]);
    }
}
