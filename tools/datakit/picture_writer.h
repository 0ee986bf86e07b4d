// Writers for the game's picture layouts: the three compressed formats (with real copies and
// runs, not literals only), planar images and tiles, one-bit bitmaps and pixel images.
//
// Inputs are rows of w bytes, one a pixel: a colour 0..15 (only its low 4 bits, or 3 for the
// 8-colour format, are used) or, for the 256-colour format and 256-colour pixel images, the
// palette index.
#pragma once

#include <cstdint>
#include <vector>

constexpr int CANVAS_PICTURE_HEADER_SIZE = 48;  // 16 (blue, red, green) triples

// Flag-bit LZ in 4-pixel units (plane mode 3). Copies never reach back across the start of a
// row or above the first row, so the result draws the same on a surface of any width.
std::vector<uint8_t> EncodePicture16Colour(const uint8_t* colours, int w, int h);
// Run-length coding with copies in 4-pixel units (plane mode 2); same copy rules.
std::vector<uint8_t> EncodePicture8Colour(const uint8_t* colours, int w, int h);
// LZSS with the 2,048-byte window (plane mode 7). w must not exceed 2,048.
std::vector<uint8_t> EncodePicture256Colour(const uint8_t* pixels, int w, int h);
// A canvas picture: the 48-byte palette header, then the 16-colour data.
std::vector<uint8_t> EncodeCanvasPicture(const uint8_t palette[CANVAS_PICTURE_HEADER_SIZE], const uint8_t* colours,
                                         int w, int h);

// Planar image: rows of ceil(w / 8) groups of `planes` bytes (3 or 4), plane 0 first; with 4
// planes and w a multiple of 8 this is also the interleaved four-plane image.
std::vector<uint8_t> EncodePlanarImage(const uint8_t* colours, int w, int h, int planes);
// A 16 x 16 tile in plane-major form: 4 planes of 16 rows of 2 bytes.
std::vector<uint8_t> EncodeTilePlanes(const uint8_t* colours);
// One-bit bitmap: a pixel that is not 0 is a 1 bit.
std::vector<uint8_t> EncodeMonoBitmap(const uint8_t* pixels, int w, int h);
// Pixel image: plane mode 7 one byte a pixel, else two colours a byte, high nibble first.
std::vector<uint8_t> EncodePixelImage(const uint8_t* colours, int w, int h, int planeMode);
