// The duel's pictures and the tournament bracket, all 16-colour planar images.
//
// IKKIHAI.HN (309,184 bytes): the duel backgrounds in the duel palette (colours 0-7 its own,
// 8-15 the shared ones): the four 80 x 296 side pieces and the two 640 x 56 bars of the
// 800-pixel screen, the 640 x 40 top and bottom strips, the two 320 x 400 halves of the field and
// the two 624 x 116 stage strips of a tournament bout, at the offsets below.
// IKKI1.HN and IKKI2.HN (109,536 bytes each): 61 fighter poses of 64 x 56, colour 0 clear; the
// first file faces left (the fighter on the right), the second is its mirror in the other
// fighter's colours. The bytes after the last pose are zero.
// BUDOUKAI.HN (52,704 bytes): the 328 x 312 bracket in the standard colours, then its line
// pieces: horizontal 48, 40 and 24 wide, 8 high; vertical pairs (upper, lower) 8 wide and 24,
// 40 and 72 high.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> BuildDuelBackgroundFile();
// mirrored false: IKKI1.HN, true: IKKI2.HN.
std::vector<uint8_t> BuildDuelPoseFile(bool mirrored);
std::vector<uint8_t> BuildBracketFile();
