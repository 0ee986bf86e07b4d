// Off-screen 16-colour images in four-plane form, the palette helpers of the screen modes, and
// scaled sines and cosines in whole degrees.
//
// Interleaved four-plane image: rows of width / 8 groups of 4 bytes (plane 0 first, MSB = the
// leftmost pixel); colour = plane0 + 2 plane1 + 4 plane2 + 8 plane3, colour 0 is transparent
// where an operation says so. Tile: 16 x 16 in plane-major form, 4 planes of 32 bytes (16 rows
// of 2 bytes). Mask: one bit a pixel, rows of width / 8 bytes (32 bytes for a tile).
// Rectangle x coordinates and widths are pixels used in whole groups (x / 8, w / 8).
#pragma once

#include <array>
#include <cstdint>

#include "platform/support.h"

constexpr int TILE_PLANE_BYTES = 32;
constexpr int TILE_BYTES = 4 * TILE_PLANE_BYTES;
constexpr int PALETTE_TRIPLE_BYTES = 3;

// Mask styles of BlitMaskRect (bits 8-11; MASK_STYLE_COLOUR takes the colour in bits 0-3).
constexpr int MASK_STYLE_SET = 0x000;
constexpr int MASK_STYLE_CLEAR = 0x200;
constexpr int MASK_STYLE_COLOUR = 0x400;

// The standard palettes as (blue, red, green) triples: 16 colours with 4-bit components and 256
// colours with 8-bit components.
extern const std::array<uint8_t, 16 * PALETTE_TRIPLE_BYTES> STANDARD_PALETTE_16;
extern const std::array<uint8_t, 256 * PALETTE_TRIPLE_BYTES> STANDARD_PALETTE_256;
// round(sin(d degrees) x 16384) for d = 0..90.
extern const std::array<int16_t, 91> SINE_TABLE;

// Planar-bitmap routines. The clipped ones skip a rectangle wholly outside the image and cut
// the rest to it, moving the source start by as much.
void BlitPlanarRect(uint8_t* dst, int dstWidth, int dstHeight, int x, int y, int w, int h, int transparent,
                    const uint8_t* src);
void ExtractPlanarRect(const uint8_t* src, int srcWidth, int srcHeight, int x, int y, int w, int h, uint8_t* dst);
void BlitMaskRect(uint8_t* dst, int dstWidth, int dstHeight, int x, int y, int w, int h, int style,
                  const uint8_t* mask);
void BlitByteRect(const uint8_t* src, int srcWidth, int srcHeight, int x, int y, int w, int h, uint8_t* dst);
void OverlayPlaneRows(int w, int h, const uint8_t* src, uint8_t* dst);
void OverlayTilePlanes(const uint8_t* srcTile, uint8_t* dstTile);
// As OverlayTilePlanes, colour 8 of the source becoming 15.
void OverlayTilePlanesHighlight(const uint8_t* srcTile, uint8_t* dstTile);
void MirrorPlanarRows(const uint8_t* src, int w, int rows, uint8_t* dst);
// A 32 x 16 interleaved image shifted right by 0..7 pixels into a 40 x 16 one.
void ShiftPlanarRowsRight(int shift, const uint8_t* src, uint8_t* dst);
void DitherTileHalf(uint8_t* tile);
void SetTilePlanesByColour(uint8_t* tile, const uint8_t* mask, int colour);
// Paints a 16 x 16 mask into a 16-wide interleaved image: plane j takes colours[j] on the left
// 8 pixels and colours[4 + j] on the right 8 (ByRow: colours[0..3] on even rows, [4..7] on odd).
void ColourMaskIntoPlanes(const uint8_t* colours, const uint8_t* mask, uint8_t* dst);
void ColourMaskIntoPlanesByRow(const uint8_t* colours, const uint8_t* mask, uint8_t* dst);
// Copies a tile into cell n of a 32-wide interleaved image (two cells a row of cells).
void PlaceGlyphInCell(int n, const uint8_t* tile, uint8_t* dst);
// An 8 x 32 strip of 32 groups into the left or right half of a 16-wide byte-per-pixel buffer;
// colour v becomes 16 + v, colour 0 leaves the pixel.
void ConvertPlanesToPixels(const uint8_t* src, uint8_t* dst, int rightHalf);
void OffsetNonZeroPixels(int w, int h, const uint8_t* src, uint8_t* dst);
void CopyTileRows(int x, int y, int rows, const uint8_t* src, int pitch, uint8_t* dst);

// Palette helpers for the current screen mode: the compact 640 x 400 mode uses the 16 colours,
// the others the 256-colour table in plane mode 3. Fades take 16 steps of 1/60 s.
void ApplyPaletteEntries(int start, int count, const uint8_t* triples);
void FadeToPalette(int start, int count, const uint8_t* triples);
void LoadStandardPalette();
void SetBlackPalette();
void FadeInPalette(const uint8_t* triples, int compact);
void FadeToBlack();
void FadeInSeasonMapPalette();
void ClearScreen();

// a x sin(angle) and a x cos(angle), angle in whole degrees, truncated toward zero.
int SinScaled(int a, int angle);
int CosScaled(int a, int angle);
Point MakeVectorFromAngle(int length, int angle);
