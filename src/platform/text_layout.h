#pragma once
// Wrapping and measuring GBK text that may hold text-stream codes, the unsigned twins of the
// clamped arithmetic, the screen-mode tests, the bubble sort that carries parallel arrays, and
// the shuffle.

#include "platform/support.h"

#include <cstddef>

// ---- Text -----------------------------------------------------------------------------------
// A column is one byte: a double-byte character (lead byte 0x81..0xFE) takes two. ESC (27) and
// 0x1A (26) start text-stream codes, which take no columns.

// Copies text into out (capacity bytes, terminator included), dropping the stream codes and
// inserting LF so that no line is wider than width columns. A line always takes at least one
// character, so a width too small for a character still ends (the character overhangs). When
// out is full the copy stops at a whole character. Returns the number of lines, 1 + the LFs
// written.
i32 WrapText(const char* text, char* out, std::size_t capacity, i32 width);

// Returns the width in columns of the widest line and stores the number of lines (LF, CR or
// CR LF end a line; a last line without columns is not counted). lines may be null.
i32 MeasureText(i32* lines, const char* text);

// ---- Unsigned arithmetic --------------------------------------------------------------------

u32 CalcWeightedAverage(u32 a, u32 wa, u32 b, u32 wb);  // 0 when the weights add up to 0
u32 AddWithCap(u32 a, u32 b, u32 cap);  // a + b, or cap when the (unwrapped) sum is above it
u32 SubtractFloorZero(u32 a, u32 b);  // a - b when a > b, else 0

// ---- Screen modes ---------------------------------------------------------------------------

// The whole drawing surface, set by the start-up's screen geometry; 640 x 480 until then.
extern Rect g_screenRect;
void ResetScreenRect();
// The game's 640 x min(screen height, 400) area, centred on the screen by the start-up; every
// reader of the game area, the scripts' window positions too, reads it here.
extern Rect g_gameAreaRect;

bool IsCompactScreen();  // 400 high: the 640 x 400 16-colour mode
bool IsWideScreen();  // 800 wide
bool IsStandardScreen();  // neither (640 x 480)

// The game area of a screen: 640 x min(height, 400), centred (positions round down).
Rect GameAreaOfScreen(const Rect& screen);
// Where a window `size` long starts when centred in `span` (a screen's width or height): half of
// what is left, rounded up to a multiple of 8, as the game places the windows it centres.
i32 CentredWindowStart(i32 size, i32 span);
// A window's place `at` moved as little as it takes to keep a window of `size` on the screen,
// its left edge then down to the 8-pixel grid.
Point KeepWindowOnScreen(Point at, Point size);

// ---- Sorting and shuffling ------------------------------------------------------------------

// Compares keys[i] and keys[j] (j = i + 1); when they are out of order for the direction it
// exchanges them and answers true.
using OrderPairRoutine = bool (*)(bool ascending, i32 i, i32 j, u32* keys);
bool OrderPairUnsigned(bool ascending, i32 i, i32 j, u32* keys);
bool OrderPairUnsigned2(bool ascending, i32 i, i32 j, u32* keys);
bool OrderPairSigned(bool ascending, i32 i, i32 j, u32* keys);

// A stable bubble sort of n keys; every exchange also moves the entries of the parallel arrays
// that are given (null = none). Answers true when anything moved.
bool BubbleSortByKeys(i32 n, bool ascending, OrderPairRoutine order, u32* keys, u32* parallel1, u32* parallel2);

// k random transpositions of the n values, each drawing two positions with RandomBelow(n).
void ShuffleArray(u32* values, u32 n, u32 k);
