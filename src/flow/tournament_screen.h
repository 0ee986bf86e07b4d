#pragma once
// The tournament's bracket picture from BUDOUKAI.HN: the eight names down the left, the lines
// of the bouts won lit towards the middle, and the champion's name once there is one.

#include <string>
#include <vector>

#include "flow/tournament.h"
#include "platform/canvas.h"

inline constexpr u32 BRACKET_FILE_BYTES = 52704;
inline constexpr i32 BRACKET_WIDTH = 328;
inline constexpr i32 BRACKET_HEIGHT = 312;

// A line piece of the bracket: its picture's offset in BUDOUKAI.HN, its place in the window.
struct BracketPiece {
    u32 at;
    i32 x, y, w, h;
};

// The pieces the progress lights, in drawing order.
std::vector<BracketPiece> LitBracketPieces(const TournamentBracket& bracket);

// The whole file into `out`; false with the reason in `problem` when it is missing or has a size
// other than the bracket's.
bool ReadBracketPicture(std::vector<u8>* out, std::string* problem);

// Draws the bracket on a canvas whose origin is the picture's top left.
void PaintTournamentBracket(Canvas& canvas, const std::vector<u8>& picture, const TournamentBracket& bracket);

// The bracket in a window of its own until the person has looked (a key or click when one of
// the eight serves him, else a pause), then closed.
void ShowTournamentBracket(const TournamentBracket& bracket);
