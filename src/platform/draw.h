// Pixel operations on the current surface: patterned lines, boxes, tiles, planar, pixel and
// one-bit images, area copies, and the three compressed picture formats of the game.
//
// Every Surface* operation takes coordinates relative to the surface origin, clips to the
// surface's clip rectangle (the reading ones to its read rectangle) and reports what it changed
// to InvalidateSurfaceRect. The picture decoders also work on any block of pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// Line and fill modes: how a source value v combines with a pixel p.
constexpr int DRAW_MODE_COPY = 0;  // p = v
constexpr int DRAW_MODE_XOR = 1;  // p ^= v (16-colour modes stay within 16..31)
constexpr int DRAW_MODE_AND = 2;  // p &= v
constexpr int DRAW_MODE_OR = 3;  // p |= v
constexpr int DRAW_MODE_TRANSPARENT = 4;  // p = v where v is not 0
constexpr int DRAW_MODE_INVERSE = 5;  // colours exchanged, then copy

// Kinds of SurfaceDrawBox.
constexpr int BOX_FILL = 0;
constexpr int BOX_FRAME = 1;
constexpr int BOX_TILE = 2;

constexpr int PICTURE_WINDOW_SIZE = 2048;  // LZSS window of the 256-colour format
constexpr int PICTURE_WINDOW_START = 2014;  // its first write position
constexpr int PICTURE_RING_ROWS = 5;  // rows kept by the 16-colour formats
constexpr int PICTURE_MAX_SIDE = 32767;  // larger pictures are refused

// A block of 8-bit pixels: row y starts at row0 + y * rowStep (rowStep may be negative for a
// bottom-up block). Only pixels inside the inclusive clip are written.
struct PixelTarget {
    uint8_t* row0 = nullptr;
    ptrdiff_t rowStep = 0;
    int width = 0;
    int height = 0;
    int clipX1 = 0;
    int clipY1 = 0;
    int clipX2 = -1;
    int clipY2 = -1;
};

// A top-down block of width x height bytes, clipped to the whole of it.
PixelTarget MakePixelTarget(uint8_t* pixels, int width, int height);

// The compressed picture decoders. Each draws a w x h picture with its top-left corner at (x, y)
// of the target, only rows and columns inside the clip, from size bytes of data. They return
// false when the data end before the picture does or the picture cannot be drawn; the rows
// completed until then are drawn.
//
// The two 16-colour formats decode through a ring of five rows of ringWidth pixels (the surface
// width when drawn on a surface; rows are never narrower than the picture): a copy "from the
// left" that reaches back across the start of a row lands in the previous ring row at that
// distance. The ring starts as colour 0 (pixel 16).
bool DecodePicture16Colour(const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data, size_t size,
                           int ringWidth);
bool DecodePicture8Colour(const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data, size_t size,
                          int ringWidth);
// Pictures wider than the 2,048-byte window are refused.
bool DecodePicture256Colour(const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data, size_t size);
// The decoder of plane mode 2 (8 colours), 3 (16 colours) or 7 (256 colours); false otherwise.
bool DecodeCompressedPicture(int planeMode, const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data,
                             size_t size, int ringWidth);

// Image layouts (sizes in bytes).
// Planar image: rows of ceil(w / 8) groups of `planes` bytes, plane 0 first, MSB leftmost.
size_t PlanarImageSize(int w, int h, int planes);
// Pixel image: one byte a pixel in plane mode 7, else two pixels a byte (high nibble first).
size_t PixelImageSize(int w, int h, int planeMode);
// One-bit bitmap: rows of ceil(w / 8) bytes, MSB leftmost.
size_t MonoBitmapSize(int w, int h);

// Surface operations. Coordinates are relative to the surface origin.
void DrawPatternLine(int x1, int y1, int x2, int y2, uint16_t pattern);
void SurfaceDrawBox(int x1, int y1, int x2, int y2, int kind);
// Up to 16 rows of an 8-pixel pattern, planeMode + 1 bytes a row (one a plane).
void SetTilePattern(int rows, const uint8_t* planar);
void SurfacePutPlanarImage(int x, int y, int w, int h, int extraFlag, uint8_t patternByte, const uint8_t* data);
void SurfacePutPixelImage(int x, int y, int w, int h, const uint8_t* data);
void SurfaceGetPlanarImage(int x, int y, int w, int h, uint8_t* out);
void SurfaceGetPixelImage(int x, int y, int w, int h, uint8_t* out);
void SurfaceCopyArea(int sx, int sy, int w, int h, int dx, int dy);
void SurfaceSwapImage(int x, int y, int w, int h, uint8_t* buffer);
void SurfacePutMonoBitmap(int x, int y, int w, int h, const uint8_t* bits);
// Decodes size bytes with the decoder of the current plane mode; false as the decoders above.
bool SurfacePutCompressedImage(int x, int y, int w, int h, const uint8_t* data, size_t size);

// Forgets the tile pattern.
void ResetDrawState();
