// The two pictures of the game's end: the unification scene PRE_END.HN and the closing logo
// LOGO.HN.
//
// PRE_END.HN: 640 x 400, one byte a pixel, 256,000 bytes, a banner over a walled city at
// sunrise. Its colours are those of the ending palette: the game fades pixel value v to palette
// triple v - 16, a 6 x 6 x 6 cube in which triple 36 b + 6 r + g has the components blue b,
// red r and green g times 51. The picture uses values 16..231 only.
//
// LOGO.HN: 30,356 bytes: a 48-byte header with the 16 (blue, red, green) colours the picture is
// drawn for (components 0..15, the logo palette the game shows it with), the compressed
// 16-colour picture of 640 x 400, and zeros up to the size the game reads.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr uint32_t ENDING_PICTURE_SIZE = 256000;
constexpr int ENDING_PICTURE_WIDTH = 640;
constexpr int ENDING_PICTURE_HEIGHT = 400;
constexpr int ENDING_FIRST_VALUE = 16;
constexpr int ENDING_CUBE_LEVELS = 6;
constexpr uint32_t LOGO_FILE_BYTES = 30356;
constexpr int LOGO_WIDTH = 640;
constexpr int LOGO_HEIGHT = 400;

// The (red, green, blue) colour, 0..255, the ending picture means by value v (16..231).
std::array<uint8_t, 3> EndingPictureColour(uint8_t v);

std::vector<uint8_t> BuildEndingPicture();
// The logo's colours 0..15 before compression, row by row.
std::vector<uint8_t> PaintClosingLogo();
// Empty when the compressed picture would not fit the file.
std::vector<uint8_t> BuildClosingLogo();
