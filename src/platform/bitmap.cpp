// Planar-bitmap routines, the standard palettes and the sine table.
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/surface.h"
#include "platform/text_layout.h"

namespace {

// Copies, cuts, masks and recolours 16-colour images held as plane bytes, builds the standard
// palettes and scales sines and cosines. The rectangle routines share ClipGroups, which turns
// pixel coordinates into whole groups, and then walk the cut rows with one pitch for the image and
// another for the rectangle's own data. The tile and glyph routines work without clipping, so
// their buffers must have the full size. Where the screen mode decides the palette, ApplyModeTable
// picks the table and puts the palette shift back to 4 after loading 8-bit components.
constexpr std::array<uint8_t, 16 * PALETTE_TRIPLE_BYTES> PALETTE_16 = {
    0, 0, 0, 0, 3, 4, 2, 8,  5, 4, 11, 8, 1, 6, 6, 6, 0, 2, 6, 6,  6,  4,  9,  8,
    1, 2, 2, 7, 1, 4, 0, 11, 3, 4, 11, 7, 1, 2, 6, 9, 6, 8, 8, 14, 10, 12, 14, 13,
};

// Triples 16..227 are the game's own colours: three given ones, a ramp of greys, then a colour
// cube of 6 reds x 6 greens x 5 blues. 228..255 repeat the 16 colours from colour 4.
constexpr std::array<uint8_t, 256 * PALETTE_TRIPLE_BYTES> BuildStandardPalette256()
{
    std::array<uint8_t, 256 * PALETTE_TRIPLE_BYTES> t{};
    auto set = [&](int i, int b, int r, int g) {
        t[static_cast<size_t>(i * 3)] = static_cast<uint8_t>(b);
        t[static_cast<size_t>(i * 3 + 1)] = static_cast<uint8_t>(r);
        t[static_cast<size_t>(i * 3 + 2)] = static_cast<uint8_t>(g);
    };
    // Scales a 4-bit component to 8 bits by 16, so the largest one in the table, 14, becomes 224.
    auto setColour16 = [&](int i, int c) {
        set(i, PALETTE_16[static_cast<size_t>(c * 3)] * 16, PALETTE_16[static_cast<size_t>(c * 3 + 1)] * 16,
            PALETTE_16[static_cast<size_t>(c * 3 + 2)] * 16);
    };
    for (int c = 0; c < 16; ++c) setColour16(c, c);
    set(16, 228, 228, 228);
    set(17, 227, 225, 225);
    set(18, 137, 122, 130);
    // The index runs on through the loops below and must end at 256: 19 + 29 greys = 48, + 180
    // cube colours = 228, + 12 = 240, + 16 = 256.
    int i = 19;
    for (int k = 0; k < 29; ++k, ++i) set(i, 8 + k * 8, 8 + k * 8, 8 + k * 8);
    // Blue varies fastest, so a cube colour sits at 48 + 30r + 5g + b. Red and green step by 51;
    // blue takes 0, 63, 127, 191 and 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 5; ++b, ++i) set(i, b * 255 / 4, r * 51, g * 51);
    for (int c = 4; c < 16; ++c, ++i) setColour16(i, c);
    // Entries 240..255 are colours 0..15 once more, so a 16-colour value v is also found at 240 +
    // v.
    for (int c = 0; c < 16; ++c, ++i) setColour16(i, c);
    return t;
}

// Swaps the nibbles, then the bit pairs, then the neighbouring bits: 0x01 becomes 0x10, 0x40 and
// finally 0x80.
uint8_t ReverseBits(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// A rectangle of whole groups cut to an image of imageWidth x imageHeight pixels.
struct GroupClip {
    int dstGroup = 0, dstRow = 0;  // first group and row in the image
    int srcGroup = 0, srcRow = 0;  // first group and row in the rectangle's own data
    int groups = 0, rows = 0;  // size of the cut part
    int srcPitchGroups = 0;  // groups a row of the rectangle's own data
};

// Fills c and returns true when some whole group is left to draw; on false c may be half filled
// and must not be used. With x = -16 and w = 48, gx is -2 and gw is 6, so the cut starts at source
// group 2 and is 4 groups wide.
bool ClipGroups(int imageWidth, int imageHeight, int x, int y, int w, int h, GroupClip& c)
{
    if (x >= imageWidth || y >= imageHeight || x + w - 8 < 0 || y + h - 1 < 0) return false;
    int imageGroups = imageWidth / 8;
    int gx = x / 8, gw = w / 8;
    // Taken before the cut: the rectangle's data keeps its full row length however little of it is
    // drawn.
    c.srcPitchGroups = gw;
    c.srcGroup = 0;
    c.srcRow = 0;
    // The skipped groups must be noted before gx is set to 0. The division truncates toward zero,
    // so an x of -7..-1 counts as group 0 and skips nothing.
    if (gx < 0) {
        c.srcGroup = -gx;
        gw += gx;
        gx = 0;
    }
    if (y < 0) {
        c.srcRow = -y;
        h += y;
        y = 0;
    }
    // The far edges are cut last, when gx and y are already inside the image.
    gw = std::min(gw, imageGroups - gx);
    h = std::min(h, imageHeight - y);
    if (gw <= 0 || h <= 0) return false;
    c.dstGroup = gx;
    c.dstRow = y;
    c.groups = gw;
    c.rows = h;
    return true;
}

// Transparent copy of one group: source pixels of colour 0 keep the destination.
void OverlayGroup(const uint8_t* src, uint8_t* dst)
{
    // A bit is set here where any plane has it, that is, where the pixel's colour is not 0.
    uint8_t opaque = static_cast<uint8_t>(src[0] | src[1] | src[2] | src[3]);
    // Clearing under the opaque bits first keeps old plane bits from mixing with the new colour;
    // the source has no bits outside them.
    for (int p = 0; p < 4; ++p) dst[p] = static_cast<uint8_t>((dst[p] & ~opaque) | src[p]);
}

// Replaces the pixels whose mask bit is 1 and keeps the others. Each colours byte holds one
// plane's bits for all 8 pixels, so a solid colour needs 0x00 or 0xFF in each.
void PaintMaskByte(uint8_t* planes, uint8_t m, const uint8_t* colours)
{
    for (int j = 0; j < 4; ++j) planes[j] = static_cast<uint8_t>((planes[j] & ~m) | (colours[j] & m));
}

}  // namespace

// A quarter wave with both ends included; SinScaled folds other angles into it, and the 91st entry
// lets 90 degrees give exactly 16384.
const std::array<int16_t, 91> SINE_TABLE = {
    0,     286,   572,   857,   1143,  1428,  1713,  1997,  2280,  2563,  2845,  3126,  3406,  3686,  3964,  4240,
    4516,  4790,  5063,  5334,  5604,  5872,  6138,  6402,  6664,  6924,  7182,  7438,  7692,  7943,  8192,  8438,
    8682,  8923,  9162,  9397,  9630,  9860,  10087, 10311, 10531, 10749, 10963, 11174, 11381, 11585, 11786, 11982,
    12176, 12365, 12551, 12733, 12911, 13085, 13255, 13421, 13583, 13741, 13894, 14044, 14189, 14330, 14466, 14598,
    14726, 14849, 14968, 15082, 15191, 15296, 15396, 15491, 15582, 15668, 15749, 15826, 15897, 15964, 16026, 16083,
    16135, 16182, 16225, 16262, 16294, 16322, 16344, 16362, 16374, 16382, 16384,
};

// The extern declaration in the header gives these constants external linkage, which a const at
// namespace scope would otherwise lack.
const std::array<uint8_t, 16 * PALETTE_TRIPLE_BYTES> STANDARD_PALETTE_16 = PALETTE_16;
const std::array<uint8_t, 256 * PALETTE_TRIPLE_BYTES> STANDARD_PALETTE_256 = BuildStandardPalette256();

// The source rows are w / 8 groups long. Without transparent, whole rows are copied, colour 0
// included; with it, each group goes through OverlayGroup.
void BlitPlanarRect(uint8_t* dst, int dstWidth, int dstHeight, int x, int y, int w, int h, int transparent,
                    const uint8_t* src)
{
    GroupClip c;
    if (!ClipGroups(dstWidth, dstHeight, x, y, w, h, c)) return;
    size_t dstPitch = static_cast<size_t>(dstWidth / 8) * 4;
    size_t srcPitch = static_cast<size_t>(c.srcPitchGroups) * 4;
    for (int r = 0; r < c.rows; ++r) {
        const uint8_t* s = src + static_cast<size_t>(c.srcRow + r) * srcPitch + static_cast<size_t>(c.srcGroup) * 4;
        uint8_t* d = dst + static_cast<size_t>(c.dstRow + r) * dstPitch + static_cast<size_t>(c.dstGroup) * 4;
        if (!transparent) {
            std::memcpy(d, s, static_cast<size_t>(c.groups) * 4);
            continue;
        }
        for (int g = 0; g < c.groups; ++g) OverlayGroup(s + g * 4, d + g * 4);
    }
}

// The reverse of BlitPlanarRect: here the clip's dst fields index the image being read and its src
// fields index the output. Output bytes for parts outside the image are left as they were, so a
// caller that needs them defined must fill the buffer first.
void ExtractPlanarRect(const uint8_t* src, int srcWidth, int srcHeight, int x, int y, int w, int h, uint8_t* dst)
{
    GroupClip c;
    if (!ClipGroups(srcWidth, srcHeight, x, y, w, h, c)) return;
    size_t imagePitch = static_cast<size_t>(srcWidth / 8) * 4;
    size_t outPitch = static_cast<size_t>(c.srcPitchGroups) * 4;
    for (int r = 0; r < c.rows; ++r)
        std::memcpy(dst + static_cast<size_t>(c.srcRow + r) * outPitch + static_cast<size_t>(c.srcGroup) * 4,
                    src + static_cast<size_t>(c.dstRow + r) * imagePitch + static_cast<size_t>(c.dstGroup) * 4,
                    static_cast<size_t>(c.groups) * 4);
}

void BlitMaskRect(uint8_t* dst, int dstWidth, int dstHeight, int x, int y, int w, int h, int style, const uint8_t* mask)
{
    GroupClip c;
    if (!ClipGroups(dstWidth, dstHeight, x, y, w, h, c)) return;
    // A style with any other value in bits 8-11 draws nothing.
    int kind = style & 0xF00;
    if (kind != MASK_STYLE_SET && kind != MASK_STYLE_CLEAR && kind != MASK_STYLE_COLOUR) return;
    size_t dstPitch = static_cast<size_t>(dstWidth / 8) * 4;
    for (int r = 0; r < c.rows; ++r) {
        // The mask has one byte for a group where the image has four, so its pitch and offset are
        // not multiplied by 4.
        const uint8_t* m = mask + static_cast<size_t>(c.srcRow + r) * static_cast<size_t>(c.srcPitchGroups) +
                           static_cast<size_t>(c.srcGroup);
        uint8_t* d = dst + static_cast<size_t>(c.dstRow + r) * dstPitch + static_cast<size_t>(c.dstGroup) * 4;
        for (int g = 0; g < c.groups; ++g, d += 4) {
            for (int p = 0; p < 4; ++p) {
                // SET overwrites all four planes with the mask, giving colour 15 on 1 bits and 0
                // on 0 bits. The other kinds touch only 1 bits: MASK_STYLE_COLOUR | 5 sets planes
                // 0 and 2 there and clears planes 1 and 3.
                if (kind == MASK_STYLE_SET)
                    d[p] = m[g];
                else if (kind == MASK_STYLE_CLEAR || !((style >> p) & 1))
                    d[p] = static_cast<uint8_t>(d[p] & ~m[g]);
                else
                    d[p] = static_cast<uint8_t>(d[p] | m[g]);
            }
        }
    }
}

// Cuts a rectangle out of an image with one byte for 8 pixels, such as a mask. As in
// ExtractPlanarRect, the clip is against the source, and output outside it stays untouched.
void BlitByteRect(const uint8_t* src, int srcWidth, int srcHeight, int x, int y, int w, int h, uint8_t* dst)
{
    GroupClip c;
    if (!ClipGroups(srcWidth, srcHeight, x, y, w, h, c)) return;
    size_t imagePitch = static_cast<size_t>(srcWidth / 8);
    size_t outPitch = static_cast<size_t>(c.srcPitchGroups);
    for (int r = 0; r < c.rows; ++r)
        std::memcpy(dst + static_cast<size_t>(c.srcRow + r) * outPitch + static_cast<size_t>(c.srcGroup),
                    src + static_cast<size_t>(c.dstRow + r) * imagePitch + static_cast<size_t>(c.dstGroup),
                    static_cast<size_t>(c.groups));
}

void OverlayPlaneRows(int w, int h, const uint8_t* src, uint8_t* dst)
{
    // Both images have the same row length, so all their groups can be taken as one run; a
    // negative size counts as 0.
    size_t groups = static_cast<size_t>(std::max(w / 8, 0)) * static_cast<size_t>(std::max(h, 0));
    for (size_t g = 0; g < groups; ++g) OverlayGroup(src + g * 4, dst + g * 4);
}

void OverlayTilePlanes(const uint8_t* srcTile, uint8_t* dstTile)
{
    for (int i = 0; i < TILE_PLANE_BYTES; ++i) {
        // In plane-major form the four bytes of the same 8 pixels lie 32 bytes apart.
        uint8_t opaque = static_cast<uint8_t>(srcTile[i] | srcTile[32 + i] | srcTile[64 + i] | srcTile[96 + i]);
        for (int p = 0; p < 4; ++p) {
            uint8_t& d = dstTile[p * TILE_PLANE_BYTES + i];
            d = static_cast<uint8_t>((d & ~opaque) | srcTile[p * TILE_PLANE_BYTES + i]);
        }
    }
}

void OverlayTilePlanesHighlight(const uint8_t* srcTile, uint8_t* dstTile)
{
    // The change is made in a copy because the source tile is read-only.
    uint8_t lifted[TILE_BYTES];
    std::memcpy(lifted, srcTile, TILE_BYTES);
    for (int i = 0; i < TILE_PLANE_BYTES; ++i) {
        // Picks the pixels with plane 3 set and planes 0-2 clear, exactly colour 8. Setting the
        // three lower planes there makes 15, while colours 9..14 stay as they are.
        uint8_t eight = static_cast<uint8_t>(srcTile[96 + i] & ~(srcTile[i] | srcTile[32 + i] | srcTile[64 + i]));
        for (int p = 0; p < 3; ++p) lifted[p * TILE_PLANE_BYTES + i] |= eight;
    }
    OverlayTilePlanes(lifted, dstTile);
}

// Reverses the order of the groups in a row and the bits in each byte. The buffers must be
// different, since a mirrored group would overwrite one still to be read.
void MirrorPlanarRows(const uint8_t* src, int w, int rows, uint8_t* dst)
{
    int groups = w / 8;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* s = src + static_cast<size_t>(r) * static_cast<size_t>(groups) * 4;
        uint8_t* d = dst + static_cast<size_t>(r) * static_cast<size_t>(groups) * 4;
        for (int g = 0; g < groups; ++g)
            for (int p = 0; p < 4; ++p) d[g * 4 + p] = ReverseBits(s[(groups - 1 - g) * 4 + p]);
    }
}

void ShiftPlanarRowsRight(int shift, const uint8_t* src, uint8_t* dst)
{
    shift &= 7;
    for (int r = 0; r < 16; ++r) {
        const uint8_t* s = src + r * 16;
        uint8_t* d = dst + r * 20;
        for (int p = 0; p < 4; ++p) {
            // Holds the whole previous byte of the plane, whose low bits move into the next group.
            // With shift 3, 0xFF followed by 0x00 gives 0x1F and 0xE0.
            unsigned carry = 0;
            for (int g = 0; g < 5; ++g) {
                // The source has four groups; the fifth output group takes only what is pushed out
                // of the fourth.
                unsigned byte = g < 4 ? s[g * 4 + p] : 0;
                // With shift 0 the carry moves up by 8 bits and the cast drops it, so the row is
                // copied unchanged.
                d[g * 4 + p] = static_cast<uint8_t>((byte >> shift) | (carry << (8 - shift)));
                carry = byte;
            }
        }
    }
}

void DitherTileHalf(uint8_t* tile)
{
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 16; ++r) {
            // The masks run 0xAA, 0x55, 0x55, 0xAA and repeat every four rows; the pixels they
            // clear turn to colour 0.
            uint8_t m = ((r + 1) / 2) % 2 == 0 ? 0xAA : 0x55;
            tile[p * TILE_PLANE_BYTES + r * 2] &= m;
            tile[p * TILE_PLANE_BYTES + r * 2 + 1] &= m;
        }
}

// Gives the masked pixels a colour by setting or clearing each plane under the mask: colour 8 sets
// plane 3 and clears planes 0-2. Only bits 0-3 of colour count.
void SetTilePlanesByColour(uint8_t* tile, const uint8_t* mask, int colour)
{
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < TILE_PLANE_BYTES; ++i) {
            uint8_t& b = tile[p * TILE_PLANE_BYTES + i];
            b = ((colour >> p) & 1) ? static_cast<uint8_t>(b | mask[i]) : static_cast<uint8_t>(b & ~mask[i]);
        }
}

void ColourMaskIntoPlanes(const uint8_t* colours, const uint8_t* mask, uint8_t* dst)
{
    // The image is two groups wide, so a row takes 8 bytes and the right half starts 4 bytes in.
    for (int r = 0; r < 16; ++r) {
        PaintMaskByte(dst + r * 8, mask[r * 2], colours);
        PaintMaskByte(dst + r * 8 + 4, mask[r * 2 + 1], colours + 4);
    }
}

void ColourMaskIntoPlanesByRow(const uint8_t* colours, const uint8_t* mask, uint8_t* dst)
{
    for (int r = 0; r < 16; ++r) {
        const uint8_t* c = colours + (r % 2) * 4;
        PaintMaskByte(dst + r * 8, mask[r * 2], c);
        PaintMaskByte(dst + r * 8 + 4, mask[r * 2 + 1], c);
    }
}

void PlaceGlyphInCell(int n, const uint8_t* tile, uint8_t* dst)
{
    // A cell is two groups wide and 16 rows high, and an image row has 16 bytes. Cell 3 starts at
    // group 2 of row 16, byte 264. Colour 0 is copied too.
    int firstGroup = (n % 2) * 2;
    int firstRow = (n / 2) * 16;
    for (int r = 0; r < 16; ++r)
        for (int half = 0; half < 2; ++half)
            for (int p = 0; p < 4; ++p)
                dst[(firstRow + r) * 16 + (firstGroup + half) * 4 + p] = tile[p * TILE_PLANE_BYTES + r * 2 + half];
}

void ConvertPlanesToPixels(const uint8_t* src, uint8_t* dst, int rightHalf)
{
    for (int r = 0; r < 32; ++r) {
        const uint8_t* g = src + r * 4;
        uint8_t* d = dst + r * 16 + (rightHalf ? 8 : 0);
        for (int i = 0; i < 8; ++i) {
            // The top bit is the leftmost pixel.
            int bit = 7 - i;
            int v =
                ((g[0] >> bit) & 1) | ((g[1] >> bit) & 1) << 1 | ((g[2] >> bit) & 1) << 2 | ((g[3] >> bit) & 1) << 3;
            if (v != 0) d[i] = static_cast<uint8_t>(16 + v);
        }
    }
}

void OffsetNonZeroPixels(int w, int h, const uint8_t* src, uint8_t* dst)
{
    size_t n = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    // The sum is kept to 8 bits, so source values from 240 up wrap round to 0 and on.
    for (size_t i = 0; i < n; ++i)
        if (src[i] != 0) dst[i] = static_cast<uint8_t>(src[i] + 16);
}

void CopyTileRows(int x, int y, int rows, const uint8_t* src, int pitch, uint8_t* dst)
{
    // Source rows are 16 bytes apart and destination rows pitch bytes; nothing is clipped, so the
    // rows must fit the destination.
    for (int r = 0; r < rows; ++r) std::memcpy(dst + x + static_cast<ptrdiff_t>(y + r) * pitch, src + r * 16, 16);
}

// Folds the angle into 0..90 and tracks the sign apart. For a = 100 and 210 degrees, t becomes 150
// with flipped set, then 30, and 100 x 8192 / 16384 = 50 is returned as -50.
int SinScaled(int a, int angle)
{
    // The remainder keeps the sign of the angle, so it lies in -359..359.
    int t = angle % 360;
    bool negative = t < 0;
    if (negative) t = -t;
    bool flipped = false;
    if (t > 180) {
        t = 360 - t;
        flipped = true;
    }
    if (t > 90) t = 180 - t;
    // The product is taken in 64 bits, as a large a times 16384 would not fit in an int.
    int result = static_cast<int>(static_cast<int64_t>(a) * SINE_TABLE[static_cast<size_t>(t)] / 16384);
    // Two sign changes cancel: -210 degrees is both negative and flipped, and gives a positive
    // result.
    return negative != flipped ? -result : result;
}

int CosScaled(int a, int angle) { return SinScaled(a, 90 - angle); }

// Angle 0 gives {length, 0} and angle 90 gives {0, length}.
Point MakeVectorFromAngle(int length, int angle) { return Point{CosScaled(length, angle), SinScaled(length, angle)}; }

// The strategy map's season palette (the map drawing unit, strategy/entry_points.h).
void SetSeasonMapPalette();

namespace {

constexpr int FADE_STEPS = 16;
constexpr int FADE_DELAY = 1;  // sixtieths of a second a step
// Covers entries 0..254; the tables have 256, but the last one is not sent.
constexpr int GAME_PALETTE_COUNT = 255;

// Large enough for both modes; the compact one uses just the first 16 triples.
const std::array<uint8_t, 256 * PALETTE_TRIPLE_BYTES> BLACK_TRIPLES{};

// Sets (or fades to) a 16-entry table in the compact mode, else 255 entries of 8-bit components.
void ApplyModeTable(const uint8_t* compact, const uint8_t* full, bool fade)
{
    if (IsCompactScreen()) {
        if (fade)
            FadePaletteTo(0, 16, compact, FADE_STEPS, FADE_DELAY);
        else
            SetGamePaletteEntries(0, 16, compact);
        return;
    }
    // The full table has 8-bit components, so the shift is 8 during the load and must go back to 4
    // afterwards for later palette calls.
    SetPaletteShift(8);
    if (fade)
        FadePaletteTo(0, GAME_PALETTE_COUNT, full, FADE_STEPS, FADE_DELAY);
    else
        SetGamePaletteEntries(0, GAME_PALETTE_COUNT, full);
    SetPaletteShift(4);
}

}  // namespace

// Runs under whatever palette shift is in force, so the components must suit it.
void ApplyPaletteEntries(int start, int count, const uint8_t* triples) { SetGamePaletteEntries(start, count, triples); }

void FadeToPalette(int start, int count, const uint8_t* triples)
{
    FadePaletteTo(start, count, triples, FADE_STEPS, FADE_DELAY);
}

void LoadStandardPalette() { ApplyModeTable(STANDARD_PALETTE_16.data(), STANDARD_PALETTE_256.data(), false); }

void SetBlackPalette() { ApplyModeTable(BLACK_TRIPLES.data(), BLACK_TRIPLES.data(), false); }

// Here the caller names the table's form instead of the screen mode deciding it: 16 triples when
// compact is set, otherwise at least 255 with 8-bit components.
void FadeInPalette(const uint8_t* triples, int compact)
{
    if (compact) {
        FadePaletteTo(0, 16, triples, FADE_STEPS, FADE_DELAY);
        return;
    }
    SetPaletteShift(8);
    FadePaletteTo(0, GAME_PALETTE_COUNT, triples, FADE_STEPS, FADE_DELAY);
    SetPaletteShift(4);
}

void FadeToBlack() { ApplyModeTable(BLACK_TRIPLES.data(), BLACK_TRIPLES.data(), true); }

void FadeInSeasonMapPalette() { SetSeasonMapPalette(); }

void ClearScreen() { ClearCurrentSurface(); }
