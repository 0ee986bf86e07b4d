// Lines, boxes, tiles, images and bitmaps on the current surface.
#include "platform/draw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/surface.h"

namespace {

// Draws into the current surface's pixel bytes and reads areas back from them. The drawing calls
// add the surface origin to their coordinates, cut the result to the clip, combine source and
// screen by the surface's line or fill mode, and invalidate the touched rectangle. Images are
// first unpacked to one byte a pixel, a row at a time, so planar, packed and tiled sources share
// one blending step. In the sixteen-colour modes a pixel byte is 16 plus the colour. The tile
// pattern is the one state kept here between calls: SetTilePattern must fill it before a tiled box
// can show anything.
constexpr int MAX_TILE_ROWS = 16;

// The pattern is held as finished pixel bytes, so a tiled box needs no unpacking. With rows at 0
// there is no pattern, and a tiled box draws nothing.
struct TilePattern {
    int rows = 0;
    uint8_t pixels[MAX_TILE_ROWS][8] = {};
};
TilePattern g_tilePattern;

// An inclusive rectangle in surface coordinates.
struct Box {
    int x1, y1, x2, y2;
    int Width() const { return x2 - x1 + 1; }
    int Height() const { return y2 - y1 + 1; }
};

// Shrinks b in place and returns false when nothing is left. After false, b may have its ends
// crossed, so callers must not use its width or height.
bool CutToClip(Box& b, const SurfaceClip& c)
{
    b.x1 = std::max(b.x1, c.x1);
    b.y1 = std::max(b.y1, c.y1);
    b.x2 = std::min(b.x2, c.x2);
    b.y2 = std::min(b.y2, c.y2);
    return b.x1 <= b.x2 && b.y1 <= b.y2;
}

void Show(const Box& b) { InvalidateSurfaceRect(b.x1, b.y1, b.Width(), b.Height()); }

// These are the modes with planar images of planeMode + 1 planes: three for mode 2, four for mode
// 3.
bool IsSixteenColour(const SurfaceState& s) { return s.planeMode == 2 || s.planeMode == 3; }

// The value written when v is combined with the pixel p by modes 0..3 (4 and 5 copy; their
// callers decide what is drawn and with which colour).
uint8_t Combine(uint8_t p, uint8_t v, int mode, bool sixteen)
{
    switch (mode) {
        case DRAW_MODE_XOR: {
            // Both operands carry the 16 of the sixteen-colour range, and XOR cancels it, so it is
            // put back: 21 ^ 19 is 6, stored as 22. AND and OR keep the 16 by themselves.
            uint8_t r = static_cast<uint8_t>(p ^ v);
            return sixteen ? static_cast<uint8_t>(16 + (r & 15)) : r;
        }
        case DRAW_MODE_AND: return static_cast<uint8_t>(p & v);
        case DRAW_MODE_OR: return static_cast<uint8_t>(p | v);
        default: return v;
    }
}

// Whether an image pixel counts as empty for the transparent mode.
bool IsTransparentValue(uint8_t v, bool sixteen) { return sixteen ? (v & 15) == 0 : v == 0; }

// The part of a w x h image at absolute (x, y) that lies inside the clip.
bool VisiblePart(const SurfaceState& s, int x, int y, int w, int h, Box& out)
{
    if (w <= 0 || h <= 0) return false;
    out = Box{x, y, x + w - 1, y + h - 1};
    // The box can only shrink, so for the callers row - y stays within 0..h - 1 and column - x
    // within 0..w - 1, which makes both usable as indexes into the image.
    return CutToClip(out, s.clip);
}

// A row of source values combined into the surface: values[i] goes to (x + i, y).
void BlendRow(const SurfaceState& s, int x, int y, const uint8_t* values, int n, int mode)
{
    bool sixteen = IsSixteenColour(s);
    uint8_t* row = GetRowAddress(x, y);
    // Inverse copies here just like copy, because swapping foreground and background has no
    // meaning for an image that brings its own colours.
    if (mode == DRAW_MODE_COPY || mode == DRAW_MODE_INVERSE) {
        std::memcpy(row, values, static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (mode == DRAW_MODE_TRANSPARENT) {
            if (!IsTransparentValue(values[i], sixteen)) row[i] = values[i];
        } else {
            row[i] = Combine(row[i], values[i], mode, sixteen);
        }
    }
}

// Solid or patterned line in absolute coordinates, in the line style.
void DrawLineAbsolute(int x1, int y1, int x2, int y2, uint16_t pattern)
{
    const SurfaceState& s = CurrentSurfaceState();
    const SurfaceClip& c = s.clip;
    bool sixteen = IsSixteenColour(s);
    int mode = s.lineMode;
    uint8_t fg = static_cast<uint8_t>(s.lineForeground), bg = static_cast<uint8_t>(s.lineBackground);
    if (mode == DRAW_MODE_INVERSE) std::swap(fg, bg);
    uint8_t values[16];
    bool drawn[16];
    // The dash is worked out once for 16 pixels, highest bit first. In transparent mode the clear
    // bits are left undrawn; in the other modes they take the background colour.
    for (int i = 0; i < 16; ++i) {
        bool bit = (pattern >> (15 - i)) & 1;
        values[i] = bit ? fg : bg;
        drawn[i] = bit || mode != DRAW_MODE_TRANSPARENT;
    }
    // Does no clipping of its own, so the caller must pass a point inside the clip. The index k
    // wraps after 16 pixels, which repeats the dash.
    auto plot = [&](int x, int y, int k) {
        if (!drawn[k & 15]) return;
        uint8_t* p = GetRowAddress(x, y);
        *p = Combine(*p, values[k & 15], mode, sixteen);
    };

    if (x1 == x2 || y1 == y2) {
        Box b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        if (!CutToClip(b, c)) return;
        // The dash starts at the first visible pixel here, while a slanted line counts it from its
        // unclipped end.
        int k = 0;
        if (x1 == x2) {
            for (int y = b.y1; y <= b.y2; ++y) plot(b.x1, y, k++);
        } else {
            for (int x = b.x1; x <= b.x2; ++x) plot(x, b.y1, k++);
        }
        Show(b);
        return;
    }

    // For a slanted line the cut box serves only as an early way out and as the area to show. The
    // end points stay uncut, because moving them would change the slope; each point is tested
    // instead.
    Box bounds{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (!CutToClip(bounds, c)) return;
    auto inside = [&](int x, int y) { return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2; };
    // Along the major axis a from the smaller end, b stepping toward the other end whenever the
    // error term turns negative.
    auto run = [&](int a1, int b1, int a2, int b2, bool xMajor) {
        if (a1 > a2) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        int da = a2 - a1, db = std::abs(b2 - b1), step = b2 > b1 ? 1 : -1;
        // Starting from half of da centres the steps. With da 4 and db 2, err runs 2, 0, -2 and is
        // lifted to 2 again, so b moves by 0, 0, 1, 1, 2 along the line. As db is never above da,
        // one step a pixel is enough.
        int err = da / 2;
        for (int a = a1, b = b1, k = 0; a <= a2; ++a, ++k) {
            int x = xMajor ? a : b, y = xMajor ? b : a;
            if (inside(x, y)) plot(x, y, k);
            err -= db;
            if (err < 0) {
                b += step;
                err += da;
            }
        }
    };
    if (std::abs(x2 - x1) > std::abs(y2 - y1))
        run(x1, y1, x2, y2, true);
    else
        run(y1, x1, y2, x2, false);
    Show(bounds);
}

// The pixel values of one row of a planar image (`planes` bytes a group).
// A plane byte spread over eight pixel bytes, its leftmost pixel (bit 7) first in memory.
struct PlaneSpread {
    uint64_t lanes[256];
    constexpr PlaneSpread() : lanes()
    {
        // Byte i of an entry holds bit 7 - i of b as 0 or 1. For example, 0x80 gives 1 in the
        // lowest byte and 0 in the rest.
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if ((b >> (7 - i)) & 1) lanes[b] |= uint64_t{1} << (8 * i);
    }
};
constexpr PlaneSpread PLANE_SPREAD;

void PlanarRowToPixels(const uint8_t* row, int w, int planes, uint8_t* out)
{
    // The lowest byte of the 64-bit value has to be the leftmost pixel when it is copied to
    // memory, which holds only for little-endian order.
    static_assert(std::endian::native == std::endian::little);
    // Eight pixels at a time: each plane adds its bit to every pixel byte (16 + 0..15 fits a byte).
    for (int x = 0; x < w; x += 8) {
        const uint8_t* group = row + (x / 8) * planes;
        uint64_t v = 0x1010101010101010u;
        // Shifting by the plane number gives the plane its weight. With four planes, the group 80
        // 00 80 00 makes the first pixel 16 + 1 + 4 = 21 and the other seven 16.
        for (int p = 0; p < planes; ++p) v += PLANE_SPREAD.lanes[group[p]] << p;
        // The last group may be partial: for w = 12 the second copy writes 4 bytes, so out needs
        // room for just w bytes.
        std::memcpy(out + x, &v, static_cast<size_t>(std::min(8, w - x)));
    }
}

// The pixel values of one row of a pixel image.
void PixelRowToPixels(const uint8_t* row, int w, bool sixteen, uint8_t* out)
{
    if (!sixteen) {
        std::memcpy(out, row, static_cast<size_t>(w));
        return;
    }
    for (int x = 0; x < w; ++x) {
        // Two pixels share a byte, the left one in the high half: 0x5A gives 21 and then 26.
        uint8_t b = row[x / 2];
        out[x] = static_cast<uint8_t>(16 + ((x & 1) ? (b & 15) : (b >> 4)));
    }
}

// An odd width takes a padded half byte in the sixteen-colour modes, so w = 5 needs 3 bytes a row.
size_t PixelRowBytes(int w, bool sixteen)
{
    return sixteen ? static_cast<size_t>((w + 1) / 2) : static_cast<size_t>(w);
}

// Draws a pixel image (in its surface-mode layout) at absolute (x, y) by `mode`.
void PutPixelImageAbsolute(int x, int y, int w, int h, const uint8_t* data, int mode)
{
    const SurfaceState& s = CurrentSurfaceState();
    Box v;
    if (!VisiblePart(s, x, y, w, h, v)) return;
    bool sixteen = IsSixteenColour(s);
    size_t pitch = PixelRowBytes(w, sixteen);
    std::vector<uint8_t> values(static_cast<size_t>(w));
    for (int row = v.y1; row <= v.y2; ++row) {
        PixelRowToPixels(data + static_cast<size_t>(row - y) * pitch, w, sixteen, values.data());
        // The whole row is unpacked and the cut-off left part skipped afterwards. With x = -3 and
        // a clip starting at 0, blending starts at values[3].
        BlendRow(s, v.x1, row, values.data() + (v.x1 - x), v.Width(), mode);
    }
    Show(v);
}

// Reads a w x h area at absolute (x, y) into an image of `pitch` bytes a row: zeros, then
// store(row, i, pixels, n) with the n pixels from index i of each row inside the read rectangle.
template <typename F>
void ReadAreaRows(int x, int y, int w, int h, uint8_t* out, size_t pitch, F store)
{
    const SurfaceState& s = CurrentSurfaceState();
    // Clearing comes before the cut so that parts outside the read rectangle come out as 0, even
    // when nothing is readable. The stores that OR bits in also rely on it. Both w and h must be
    // positive here, which the callers test.
    std::memset(out, 0, pitch * static_cast<size_t>(h));
    Box v{x, y, x + w - 1, y + h - 1};
    if (!CutToClip(v, s.readRect)) return;
    for (int row = v.y1; row <= v.y2; ++row) {
        store(out + static_cast<size_t>(row - y) * pitch, v.x1 - x, GetRowAddress(v.x1, row), v.x2 - v.x1 + 1);
    }
}

// The same, store(row, i, pixel) for every pixel i of a row inside the read rectangle.
template <typename F>
void ReadArea(int x, int y, int w, int h, uint8_t* out, size_t pitch, F store)
{
    ReadAreaRows(x, y, w, h, out, pitch, [&store](uint8_t* dst, int first, const uint8_t* src, int n) {
        for (int i = 0; i < n; ++i) store(dst, first + i, src[i]);
    });
}

// Reads an area into pixel-image form; 0 outside the read rectangle.
void GetPixelImageAbsolute(int x, int y, int w, int h, uint8_t* out)
{
    if (w <= 0 || h <= 0) return;
    bool sixteen = IsSixteenColour(CurrentSurfaceState());
    if (!sixteen) {
        // A byte a pixel: whole rows at once (every popup saves what it covers this way).
        ReadAreaRows(x, y, w, h, out, PixelRowBytes(w, false), [](uint8_t* dst, int first, const uint8_t* src, int n) {
            std::memcpy(dst + first, src, static_cast<size_t>(n));
        });
        return;
    }
    ReadArea(x, y, w, h, out, PixelRowBytes(w, true), [](uint8_t* dst, int i, uint8_t p) {
        // The 16 of the pixel value is masked off, so the result has the same packed form that
        // PixelRowToPixels unpacks.
        dst[i / 2] |= static_cast<uint8_t>((i & 1) ? (p & 15) : (p & 15) << 4);
    });
}

}  // namespace

void ResetDrawState() { g_tilePattern = TilePattern{}; }

void DrawPatternLine(int x1, int y1, int x2, int y2, uint16_t pattern)
{
    if (g_surfacePixels == nullptr) return;
    const SurfaceState& s = CurrentSurfaceState();
    DrawLineAbsolute(x1 + s.originX, y1 + s.originY, x2 + s.originX, y2 + s.originY, pattern);
}

void SurfaceDrawBox(int x1, int y1, int x2, int y2, int kind)
{
    if (g_surfacePixels == nullptr) return;
    const SurfaceState& s = CurrentSurfaceState();
    // The corners may come in any order; both ends belong to the box.
    Box box{std::min(x1, x2) + s.originX, std::min(y1, y2) + s.originY, std::max(x1, x2) + s.originX,
            std::max(y1, y2) + s.originY};
    Box v = box;
    if (!CutToClip(v, s.clip)) return;
    bool sixteen = IsSixteenColour(s);
    int mode = s.lineMode;

    if (kind == BOX_FRAME) {
        const SurfaceClip& c = s.clip;
        // The lines clip and invalidate themselves, so the frame returns without a Show of its
        // own. They get the uncut box, or a side cut off by the clip would appear as a false edge
        // along it.
        if (box.y1 >= c.y1 && box.y1 <= c.y2) DrawLineAbsolute(box.x1, box.y1, box.x2, box.y1, 0xFFFF);
        if (box.x1 >= c.x1 && box.x1 <= c.x2) DrawLineAbsolute(box.x1, box.y1, box.x1, box.y2, 0xFFFF);
        if (box.y2 >= c.y1 && box.y2 <= c.y2) DrawLineAbsolute(box.x1, box.y2, box.x2, box.y2, 0xFFFF);
        if (box.x2 >= c.x1 && box.x2 <= c.x2) DrawLineAbsolute(box.x2, box.y1, box.x2, box.y2, 0xFFFF);
        return;
    }

    std::vector<uint8_t> values(static_cast<size_t>(v.Width()));
    if (kind == BOX_TILE) {
        if (g_tilePattern.rows == 0) return;
        for (int y = v.y1; y <= v.y2; ++y) {
            // The pattern is anchored to the surface and not to the box, so neighbouring tiled
            // boxes join without a seam and a clipped redraw matches what is around it.
            const uint8_t* pattern = g_tilePattern.pixels[y % g_tilePattern.rows];
            for (int x = v.x1; x <= v.x2; ++x) values[static_cast<size_t>(x - v.x1)] = pattern[x % 8];
            BlendRow(s, v.x1, y, values.data(), v.Width(), mode);
        }
    } else {
        uint8_t colour = static_cast<uint8_t>(mode == DRAW_MODE_INVERSE ? s.lineBackground : s.lineForeground);
        // A solid fill has no empty pixels to leave out, so transparent mode fills like copy.
        int fillMode = mode == DRAW_MODE_TRANSPARENT ? DRAW_MODE_COPY : mode;
        std::fill(values.begin(), values.end(), colour);
        for (int y = v.y1; y <= v.y2; ++y) {
            uint8_t* row = GetRowAddress(v.x1, y);
            if (fillMode == DRAW_MODE_COPY || fillMode == DRAW_MODE_INVERSE)
                std::memset(row, colour, static_cast<size_t>(v.Width()));
            else
                for (int i = 0; i < v.Width(); ++i) row[i] = Combine(row[i], colour, fillMode, sixteen);
        }
    }
    Show(v);
}

void SetTilePattern(int rows, const uint8_t* planar)
{
    const SurfaceState& s = CurrentSurfaceState();
    // In other modes the previous pattern is left as it was.
    if (!IsSixteenColour(s)) return;
    int planes = s.planeMode + 1;
    // Rows beyond 16 are ignored and a negative count becomes 0. The data must hold planes bytes
    // for each row kept.
    g_tilePattern.rows = std::clamp(rows, 0, MAX_TILE_ROWS);
    for (int r = 0; r < g_tilePattern.rows; ++r)
        PlanarRowToPixels(planar + r * planes, 8, planes, g_tilePattern.pixels[r]);
}

void SurfacePutPlanarImage(int x, int y, int w, int h, int extraFlag, uint8_t patternByte, const uint8_t* data)
{
    if (g_surfacePixels == nullptr) return;
    const SurfaceState& s = CurrentSurfaceState();
    if (!IsSixteenColour(s)) return;
    x += s.originX;
    y += s.originY;
    Box v;
    if (!VisiblePart(s, x, y, w, h, v)) return;
    int planes = s.planeMode + 1;
    size_t pitch = static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(planes);
    // Only three-plane images lack the bit worth 8, so extraFlag has no effect with four planes.
    bool brighten = extraFlag != 0 && s.planeMode == 2;
    std::vector<uint8_t> values(static_cast<size_t>(w));
    for (int row = v.y1; row <= v.y2; ++row) {
        PlanarRowToPixels(data + static_cast<size_t>(row - y) * pitch, w, planes, values.data());
        BlendRow(s, v.x1, row, values.data() + (v.x1 - x), v.Width(), s.lineMode);
        if (!brighten) continue;
        uint8_t* dst = GetRowAddress(v.x1, row);
        for (int col = v.x1; col <= v.x2; ++col) {
            int i = col - x;
            // Transparent images get the bit on their non-empty pixels. Otherwise patternByte
            // chooses columns, counted from the image's left edge: 0xF0 picks the first four of
            // every eight. The bit is ORed in after blending, so 21 becomes 29 and a bit already
            // set stays.
            bool set = s.lineMode == DRAW_MODE_TRANSPARENT ? (values[static_cast<size_t>(i)] & 15) != 0
                                                           : ((patternByte >> (7 - (i & 7))) & 1) != 0;
            if (set) dst[col - v.x1] |= 8;
        }
    }
    Show(v);
}

void SurfacePutPixelImage(int x, int y, int w, int h, const uint8_t* data)
{
    if (g_surfacePixels == nullptr) return;
    const SurfaceState& s = CurrentSurfaceState();
    PutPixelImageAbsolute(x + s.originX, y + s.originY, w, h, data, s.lineMode);
}

void SurfaceGetPlanarImage(int x, int y, int w, int h, uint8_t* out)
{
    if (g_surfacePixels == nullptr || w <= 0 || h <= 0) return;
    const SurfaceState& s = CurrentSurfaceState();
    if (!IsSixteenColour(s)) return;
    x += s.originX;
    y += s.originY;
    int planes = s.planeMode + 1;
    size_t pitch = static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(planes);
    ReadArea(x, y, w, h, out, pitch, [planes](uint8_t* dst, int i, uint8_t p) {
        // Reverses PlanarRowToPixels: with four planes, pixel 21 at i = 9 sets 0x40 in bytes 4 and
        // 6 of the row.
        uint8_t* group = dst + (i / 8) * planes;
        for (int plane = 0; plane < planes; ++plane)
            if ((p >> plane) & 1) group[plane] |= static_cast<uint8_t>(0x80 >> (i & 7));
    });
}

void SurfaceGetPixelImage(int x, int y, int w, int h, uint8_t* out)
{
    if (g_surfacePixels == nullptr) return;
    const SurfaceState& s = CurrentSurfaceState();
    GetPixelImageAbsolute(x + s.originX, y + s.originY, w, h, out);
}

void SurfaceCopyArea(int sx, int sy, int w, int h, int dx, int dy)
{
    if (g_surfacePixels == nullptr || w <= 0 || h <= 0) return;
    const SurfaceState& s = CurrentSurfaceState();
    sx += s.originX;
    sy += s.originY;
    dx += s.originX;
    dy += s.originY;
    // Cut the destination to the clip and the source to the surface, moving the other with it.
    auto cut = [](int& d, int& src, int& n, int low, int high) {
        // Moving the start by the same amount on both sides keeps the pixels paired: d = -3, n =
        // 10 and low = 0 give d = 0, n = 7 and a source 3 further on.
        if (d < low) {
            n -= low - d;
            src += low - d;
            d = low;
        }
        if (d + n - 1 > high) n = high - d + 1;
    };
    cut(dx, sx, w, s.clip.x1, s.clip.x2);
    cut(dy, sy, h, s.clip.y1, s.clip.y2);
    // The roles are swapped for the source. This can only shrink the destination further, so it
    // stays inside the clip.
    cut(sx, dx, w, 0, s.width - 1);
    cut(sy, dy, h, 0, s.height - 1);
    if (w <= 0 || h <= 0) return;
    // When the areas overlap, a row must be read before it is overwritten. Moving rows 10..14 to
    // 12..16 therefore starts with 14 to 16. Overlap within a row is left to memmove.
    bool upwards = dy > sy;  // copy from the bottom row up when moving down
    for (int i = 0; i < h; ++i) {
        int r = upwards ? h - 1 - i : i;
        std::memmove(GetRowAddress(dx, dy + r), GetRowAddress(sx, sy + r), static_cast<size_t>(w));
    }
    Show(Box{dx, dy, dx + w - 1, dy + h - 1});
}

void SurfaceSwapImage(int x, int y, int w, int h, uint8_t* buffer)
{
    if (g_surfacePixels == nullptr || w <= 0 || h <= 0) return;
    const SurfaceState& s = CurrentSurfaceState();
    x += s.originX;
    y += s.originY;
    size_t size = PixelImageSize(w, h, s.planeMode);
    std::vector<uint8_t> saved(size);
    // The screen has to be read before the image is put over it, and buffer can be overwritten
    // only once it has been drawn, hence the separate copy.
    GetPixelImageAbsolute(x, y, w, h, saved.data());
    PutPixelImageAbsolute(x, y, w, h, buffer, DRAW_MODE_COPY);
    std::memcpy(buffer, saved.data(), size);
}

void SurfacePutMonoBitmap(int x, int y, int w, int h, const uint8_t* bits)
{
    if (g_surfacePixels == nullptr) return;
    const SurfaceState& s = CurrentSurfaceState();
    x += s.originX;
    y += s.originY;
    Box v;
    if (!VisiblePart(s, x, y, w, h, v)) return;
    bool sixteen = IsSixteenColour(s);
    // Bitmaps follow the fill mode and fill colours, not the line state that the image calls use.
    int mode = s.fillMode;
    uint8_t fg = static_cast<uint8_t>(s.fillForeground), bg = static_cast<uint8_t>(s.fillBackground);
    if (mode == DRAW_MODE_INVERSE) std::swap(fg, bg);
    size_t pitch = static_cast<size_t>((w + 7) / 8);
    for (int row = v.y1; row <= v.y2; ++row) {
        const uint8_t* src = bits + static_cast<size_t>(row - y) * pitch;
        uint8_t* dst = GetRowAddress(v.x1, row);
        for (int col = v.x1; col <= v.x2; ++col) {
            int i = col - x;
            bool bit = (src[i / 8] >> (7 - (i & 7))) & 1;
            if (!bit && mode == DRAW_MODE_TRANSPARENT) continue;
            uint8_t& p = dst[col - v.x1];
            p = Combine(p, bit ? fg : bg, mode, sixteen);
        }
    }
    Show(v);
}

bool SurfacePutCompressedImage(int x, int y, int w, int h, const uint8_t* data, size_t size)
{
    if (g_surfacePixels == nullptr) return false;
    const SurfaceState& s = CurrentSurfaceState();
    x += s.originX;
    y += s.originY;
    PixelTarget target;
    target.row0 = GetRowAddress(0, 0);
    target.rowStep = s.rowStep;
    target.width = s.width;
    target.height = s.height;
    target.clipX1 = s.clip.x1;
    target.clipY1 = s.clip.y1;
    target.clipX2 = s.clip.x2;
    target.clipY2 = s.clip.y2;
    // The decoder gets the clip in the target, so the position and size passed are those of the
    // whole picture.
    bool ok = DecodeCompressedPicture(s.planeMode, target, x, y, w, h, data, size, s.width);
    Box v;
    // The area is shown whatever the result, so anything drawn before a failure also reaches the
    // screen.
    if (VisiblePart(s, x, y, w, h, v)) Show(v);
    return ok;
}
