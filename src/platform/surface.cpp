/*
 * Keeps a table of 8-bit drawing surfaces with their drawing settings and one shared palette, and
 * copies changed areas to the host window. Surfaces are registered first, then CreateGraphics
 * allocates pixels for all of them together; a surface registered later gets none until the
 * buffers are freed and created again. Drawing settings go to the current surface, whose buffer is
 * mirrored in g_surfacePixels. Changes pass through InvalidateSurfaceRect, which either blits at
 * once or gathers them into a dirty rectangle until the outermost deferral ends. Pixels are turned
 * into colours only while blitting, so a palette change shows after a new blit.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/input.h"

SurfaceState g_surfaceStates[MAX_SURFACES];
int g_surfaceCount = 0;
int g_currentSurface = 0;
// Mirrors the current surface's pixels pointer; whatever selects, allocates or frees a surface
// must update both.
uint8_t* g_surfacePixels = nullptr;
// Nesting depth of DeferSurfaceUpdate, shared by all surfaces, although each surface has its own
// dirty rectangle.
int g_surfaceDeferCount = 0;
int g_surfaceMinimized = 0;
int g_surfaceExiting = 0;
// Both tables hold the same 256 colours in different layouts, and only the second carries flags.
// Code that changes one changes the other.
ColourTableEntry g_colourTable[256];
PaletteEntry g_paletteEntries[256];
int g_paletteRangeStart = 0, g_paletteRangeCount = 0;

namespace {

// What FitWindowToClient was last asked, for the restore from minimised.
int g_fitWidth = 0, g_fitHeight = 0, g_fitFlags = 0;
// The number of buffer allocations in CreateGraphics still to be failed on purpose.
int g_allocationFailures = 0;

// The spare rows belong to the buffer but are not shown. Each size is converted before
// multiplying, so the product is not limited to int.
size_t BufferSize(const SurfaceState& s) { return size_t(s.width) * size_t(s.height + SURFACE_SPARE_ROWS); }

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Outside plane mode 7 a colour is reduced to 4 bits and moved to entries 16 to 31: 5 becomes 21,
// and 31 stays 31.
int ReduceColour(int planeMode, int c) { return planeMode == 7 ? c : 16 + (c & 15); }

void SetDefaultState(SurfaceState& s)
{
    s.originX = s.originY = 0;
    // The clip is inclusive and comes from width and height, so those must be set before this is
    // called. Window, size and pixels are left alone.
    s.clip = {0, 0, s.width - 1, s.height - 1};
    s.readRect = s.clip;
    s.dirty = {0, 0, 0, 0};
    s.planeMode = 3;
    s.planeMask = 15;
    s.lineMode = 0;
    s.lineForeground = 31;
    s.lineBackground = 16;
    s.fillMode = 0;
    s.fillForeground = 31;
    s.fillBackground = 16;
    s.paletteShift = 4;
}

// Builds the display palette the way the display does: the colour table inside the range
// [max(start, s), min(start + count - 1, 255 - s)], the system palette outside it (the fixed
// colours at the ends, black between them, as the system palette was cleared first); the colour
// table then reads the result back.
void BuildDisplayPalette(int start, int count, bool fromDefault)
{
    const int low = std::max(start, STATIC_PALETTE_HALF);
    const int high = std::min(start + count - 1, 255 - STATIC_PALETTE_HALF);
    for (int n = 0; n < 256; ++n) {
        HostRgb c;
        uint8_t flags = 0;
        if (n < STATIC_PALETTE_HALF || n > 255 - STATIC_PALETTE_HALF) {
            c = SystemPaletteColour(n);
        } else if (n < low || n > high) {
            c = {0, 0, 0};
        } else if (fromDefault) {
            c = DefaultPaletteColour(n);
            flags = PALETTE_RESERVED;
        } else {
            // Read before entry n is overwritten below, so the table can be rebuilt in place.
            // Entries outside the range turn black, and their former colours are lost.
            c = {g_colourTable[n].red, g_colourTable[n].green, g_colourTable[n].blue};
            flags = PALETTE_RESERVED;
        }
        g_paletteEntries[n] = {c.r, c.g, c.b, flags};
        g_colourTable[n] = {c.b, c.g, c.r, 0};
    }
    g_paletteRangeStart = start;
    g_paletteRangeCount = count;
}

// Surface 0 can stand for all, because CreateGraphics allocates every registered surface or none.
bool GraphicsCreated() { return g_surfaceCount > 0 && g_surfaceStates[0].pixels != nullptr; }

}  // namespace

HostRgb DefaultPaletteColour(int n)
{
    n &= 255;
    if (n >= 16 && n <= 31) {
        // Bit 0 is blue, bit 1 red and bit 2 green, at 0xA0 in the lower half and 0xFF in the
        // upper. Entry 20 gives c = 4, a green of 0xA0; entry 31 is white.
        const int c = n - 16;
        if (c == 0) return {0, 0, 0};
        if (c == 8) return {0x80, 0x80, 0x80};
        const uint8_t v = c < 8 ? 0xA0 : 0xFF;
        return {uint8_t(c & 2 ? v : 0), uint8_t(c & 4 ? v : 0), uint8_t(c & 1 ? v : 0)};
    }
    // Multiples of 8 are greys of their own value. The rest use the same three colour bits at the
    // brightness of the top of their group of eight: 41 gives 41 | 7 = 47 in blue only.
    if (n % 8 == 0) return {uint8_t(n), uint8_t(n), uint8_t(n)};
    const uint8_t v = uint8_t(n | 7);
    return {uint8_t(n & 2 ? v : 0), uint8_t(n & 4 ? v : 0), uint8_t(n & 1 ? v : 0)};
}

HostRgb SystemPaletteColour(int n) { return DefaultPaletteColour(n); }

SurfaceState& CurrentSurfaceState() { return g_surfaceStates[g_currentSurface]; }

int CreateSurface(SurfaceWindow window, int width, int height, int centre)
{
    // Slots are handed out in order and are not released singly. The new surface becomes current
    // but has no pixels yet.
    if (g_surfaceCount >= MAX_SURFACES) return -1;
    const int n = g_surfaceCount++;
    SurfaceState& s = g_surfaceStates[n];
    s = SurfaceState{};
    s.window = window;
    s.width = width;
    s.height = height;
    s.rowStep = -width;
    SetDefaultState(s);
    g_currentSurface = n;
    g_surfacePixels = s.pixels;
    // Must follow the selection above, because the window size is limited to that of the current
    // surface.
    FitWindowToClient(width, height, centre ? 1 : 0x8000);
    return n;
}

void SelectSurface(int n)
{
    if (n < 0 || n >= g_surfaceCount) return;
    g_currentSurface = n;
    g_surfacePixels = g_surfaceStates[n].pixels;
}

int SetSurfaceSize(int width, int height)
{
    SurfaceState& s = CurrentSurfaceState();
    const bool hadSize = s.width > 0 && s.height > 0;
    s.width = width;
    s.height = height;
    s.rowStep = -width;
    if (!hadSize || !GraphicsCreated()) return 1;
    // Resizing frees and reallocates every surface, so all pictures are lost and the palette
    // returns to its default. If that fails, 0 is returned and no surface has pixels.
    FreeGraphics();
    return CreateGraphics() == 0 ? 1 : 0;
}

void GetSurfaceSize(int* width, int* height)
{
    *width = CurrentSurfaceState().width;
    *height = CurrentSurfaceState().height;
}

void SetSurfaceOrigin(int x, int y)
{
    CurrentSurfaceState().originX = x;
    CurrentSurfaceState().originY = y;
}

void SetSurfaceClip(int x1, int y1, int x2, int y2)
{
    SurfaceState& s = CurrentSurfaceState();
    // The corners are given relative to the origin but stored in surface coordinates, so moving
    // the origin later does not move the clip. With origin 100 and width 640, x 0 to 600 becomes
    // 100 to 639.
    s.clip.x1 = ClampInt(x1 + s.originX, 0, s.width - 1);
    s.clip.y1 = ClampInt(y1 + s.originY, 0, s.height - 1);
    s.clip.x2 = ClampInt(x2 + s.originX, 0, s.width - 1);
    s.clip.y2 = ClampInt(y2 + s.originY, 0, s.height - 1);
}

void SetPlaneMode(int mode)
{
    SurfaceState& s = CurrentSurfaceState();
    s.planeMode = mode;
    // Mode 3 gives mask 15 and mode 2 gives 7; other modes keep the mask they find.
    if (mode == 2 || mode == 3) s.planeMask = 15 >> (3 - mode);
}

int GetPlaneMode() { return CurrentSurfaceState().planeMode; }

void SetPaletteShift(int bits)
{
    // Four-bit components are shifted up to fill a byte (15 becomes 240) and eight-bit ones are
    // taken as they are. Other widths change nothing.
    if (bits == 4)
        CurrentSurfaceState().paletteShift = 4;
    else if (bits == 8)
        CurrentSurfaceState().paletteShift = 0;
}

void SetDrawStyle(int mode, int foreground, int background)
{
    SurfaceState& s = CurrentSurfaceState();
    s.lineMode = mode;
    // Reduced by the plane mode in force now, so the mode must be set before the colours.
    s.lineForeground = ReduceColour(s.planeMode, foreground);
    s.lineBackground = ReduceColour(s.planeMode, background);
}

void SetFillStyle(int mode, int foreground, int background)
{
    SurfaceState& s = CurrentSurfaceState();
    s.fillMode = mode;
    s.fillForeground = ReduceColour(s.planeMode, foreground);
    s.fillBackground = ReduceColour(s.planeMode, background);
}

uint8_t* GetRowAddress(int x, int y)
{
    const SurfaceState& s = CurrentSurfaceState();
    // Rows are stored bottom-up: row 0 is the last in memory and the spare rows come first, as y =
    // height onwards. Neither the origin nor the clip is applied, x and y are not checked, and the
    // buffer must exist.
    return g_surfacePixels + ptrdiff_t(s.height + SURFACE_SPARE_ROWS - 1 - y) * s.width + x;
}

void ClearCurrentSurface()
{
    SurfaceState& s = CurrentSurfaceState();
    if (!s.pixels) return;
    std::memset(s.pixels, s.planeMode == 7 ? 0 : 16, BufferSize(s));
    InvalidateSurfaceRect(0, 0, s.width, s.height);
}

void InvalidateSurfaceRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    if (g_surfaceDeferCount == 0) {
        BlitSurfaceRect(g_currentSurface, x, y, width, height);
        return;
    }
    SurfaceDirty& d = CurrentSurfaceState().dirty;
    if (d.width <= 0 || d.height <= 0) {
        d = {x, y, width, height};
        return;
    }
    // The dirty area grows to the box around both, so it may cover untouched pixels. The far edges
    // are taken before d.x and d.y move: {10, 10, 20, 20} with {50, 0, 10, 10} gives {10, 0, 50,
    // 30}.
    const int x2 = std::max(d.x + d.width, x + width), y2 = std::max(d.y + d.height, y + height);
    d.x = std::min(d.x, x);
    d.y = std::min(d.y, y);
    d.width = x2 - d.x;
    d.height = y2 - d.y;
}

void BlitSurfaceRect(int surface, int x, int y, int width, int height)
{
    if (g_surfaceMinimized || surface < 0 || surface >= g_surfaceCount) return;
    const SurfaceState& s = g_surfaceStates[surface];
    if (!s.pixels || s.window != MAIN_SURFACE_WINDOW) return;
    // Only the part inside the surface is copied.
    if (x < 0) width += x, x = 0;
    if (y < 0) height += y, y = 0;
    // An overhang on the left or top has already shortened the size: x = -5 with width 20 is now x
    // = 0 with width 15.
    width = std::min(width, s.width - x);
    height = std::min(height, s.height - y);
    if (width <= 0 || height <= 0) return;
    HostRgb palette[256];
    for (int n = 0; n < 256; ++n) palette[n] = {g_colourTable[n].red, g_colourTable[n].green, g_colourTable[n].blue};
    HostFrame frame;
    // Points at the last stored row, which is row 0 of the picture; the negative step then walks
    // down the picture and back through memory.
    frame.pixels = s.pixels + ptrdiff_t(s.height + SURFACE_SPARE_ROWS - 1) * s.width;
    frame.rowStep = -ptrdiff_t(s.width);
    frame.width = s.width;
    frame.height = s.height;
    frame.palette = palette;
    HostPresent(frame, x, y, width, height);
}

int DeferSurfaceUpdate(int end)
{
    // Any value but 1 opens a deferral. Calls nest, and only the outermost end draws.
    if (end != 1) {
        ++g_surfaceDeferCount;
        return 1;
    }
    // An unmatched end must not leave the counter below zero, or later updates would never be
    // deferred again.
    if (g_surfaceDeferCount > 0 && --g_surfaceDeferCount == 0) {
        // Only the current surface's area is flushed, so the surface that was drawn on must be
        // current again at the last end.
        SurfaceDirty& d = CurrentSurfaceState().dirty;
        const SurfaceDirty area = d;
        d = {0, 0, 0, 0};
        if (area.width > 0 && area.height > 0)
            BlitSurfaceRect(g_currentSurface, area.x, area.y, area.width, area.height);
    }
    return g_surfaceDeferCount > 0 ? 1 : 0;
}

int CreateGraphics()
{
    if (GraphicsCreated()) return 0;
    for (int n = 0; n < g_surfaceCount; ++n) {
        SurfaceState& s = g_surfaceStates[n];
        s.rowStep = -s.width;
        uint8_t* buffer = nullptr;
        // Each failure ends the whole call, so a count of 2 makes the next two attempts at
        // allocation fail.
        if (g_allocationFailures > 0) {
            --g_allocationFailures;
        } else if (s.width > 0 && s.height >= 0) {
            buffer = static_cast<uint8_t*>(std::calloc(BufferSize(s), 1));
        }
        if (!buffer) {
            // Buffers already given to earlier surfaces are released too, which keeps the rule of
            // all or none.
            FreeGraphics();
            return -1;
        }
        s.pixels = buffer;
    }
    BuildDisplayPalette(0, 256, true);
    g_surfacePixels = g_surfaceCount > 0 ? CurrentSurfaceState().pixels : nullptr;
    return 0;
}

void FreeGraphics()
{
    // Pointers are cleared as they are freed, so calling this again, or after a partial
    // allocation, does no harm.
    for (int n = 0; n < g_surfaceCount; ++n) {
        std::free(g_surfaceStates[n].pixels);
        g_surfaceStates[n].pixels = nullptr;
    }
    g_surfacePixels = nullptr;
}

void ResetSurfaceStates()
{
    for (int n = 0; n < g_surfaceCount; ++n) SetDefaultState(g_surfaceStates[n]);
    g_surfaceDeferCount = 0;
    ResetInputState();
    for (int n = 0; n < g_surfaceCount; ++n) {
        SurfaceState& s = g_surfaceStates[n];
        // The loop above has put every surface back in plane mode 3, so the fill is 16, the black
        // of the default palette.
        if (s.pixels) std::memset(s.pixels, s.planeMode == 7 ? 0 : 16, BufferSize(s));
    }
    RepaintSurfaces();
}

namespace {

// The game's entries that SetGamePaletteEntries(start, count, triples) changes: false when none.
bool GameEntryRange(int* start, int* count, const uint8_t** triples)
{
    // In plane modes 2 and 3 the caller counts from 0 and the entries start at 16. Both ends are
    // then trimmed to leave the fixed colours alone; trimming the front also moves the data on by
    // three bytes an entry, so that colours stay with their entries.
    const SurfaceState& s = CurrentSurfaceState();
    if (s.planeMode == 2 || s.planeMode == 3) *start += 16;
    if (*start < STATIC_PALETTE_HALF) {
        const int skip = STATIC_PALETTE_HALF - *start;
        *triples += 3 * skip;
        *count -= skip;
        *start = STATIC_PALETTE_HALF;
    }
    if (*start + *count > 256 - STATIC_PALETTE_HALF) *count = 256 - STATIC_PALETTE_HALF - *start;
    // A start at or past the last game entry leaves no range at all (the count is 0 or less).
    return *count > 0;
}

// Whether SetGamePaletteEntries(start, count, triples) would leave both tables as they are.
bool PaletteAlreadyHolds(int start, int count, const uint8_t* triples)
{
    // A range with nothing to change counts as already held, so a fade over it returns at once.
    if (!GameEntryRange(&start, &count, &triples)) return true;
    const int shift = CurrentSurfaceState().paletteShift;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = uint8_t(triples[3 * i] << shift);
        const uint8_t r = uint8_t(triples[3 * i + 1] << shift);
        const uint8_t g = uint8_t(triples[3 * i + 2] << shift);
        const ColourTableEntry& c = g_colourTable[start + i];
        const PaletteEntry& p = g_paletteEntries[start + i];
        if (c.blue != b || c.green != g || c.red != r || c.reserved != 0 || p.red != r || p.green != g || p.blue != b ||
            p.flags != PALETTE_RESERVED)
            return false;
    }
    return true;
}

}  // namespace

void SetGamePaletteEntries(int start, int count, const uint8_t* triples)
{
    if (!GameEntryRange(&start, &count, &triples)) return;
    const SurfaceState& s = CurrentSurfaceState();
    const int shift = s.paletteShift;
    for (int i = 0; i < count; ++i) {
        // The three bytes come as blue, red, green, an order that neither table uses.
        const uint8_t b = uint8_t(triples[3 * i] << shift);
        const uint8_t r = uint8_t(triples[3 * i + 1] << shift);
        const uint8_t g = uint8_t(triples[3 * i + 2] << shift);
        g_colourTable[start + i] = {b, g, r, 0};
        g_paletteEntries[start + i] = {r, g, b, PALETTE_RESERVED};
    }
    // Changing the palette alters every pixel's colour, so the whole surface is sent again,
    // without regard to a deferral.
    BlitSurfaceRect(g_currentSurface, 0, 0, s.width, s.height);
}

void FadePaletteTo(int start, int count, const uint8_t* target, int steps, int delay)
{
    const SurfaceState& s = CurrentSurfaceState();
    const int first = (s.planeMode == 2 || s.planeMode == 3) ? start + 16 : start;
    // The range read from the colour table stays inside its 256 entries.
    if (first < 0 || first >= 256) return;
    // Keeps count within 256, the number of entries that the two local buffers hold.
    count = std::min(count, 256 - first);
    if (count <= 0 || steps <= 0) return;
    // A fade to the colours already shown would only pass the time.
    if (PaletteAlreadyHolds(start, count, target)) return;
    const int shift = s.paletteShift;
    uint8_t current[256 * 3];
    // Shifts the shown colours back down to the units of target, in its blue, red, green order, so
    // the two can be blended directly.
    for (int i = 0; i < count; ++i) {
        const ColourTableEntry& e = g_colourTable[first + i];
        current[3 * i] = uint8_t(e.blue >> shift);
        current[3 * i + 1] = uint8_t(e.red >> shift);
        current[3 * i + 2] = uint8_t(e.green >> shift);
    }
    uint8_t step[256 * 3];
    // Each step's wait ends a whole step after the last one's, so the time spent putting the
    // colours on the screen does not lengthen the fade.
    uint32_t deadline = HostMilliseconds();
    for (int i = 1; i <= steps; ++i) {
        for (int k = 0; k < 3 * count; ++k)
            step[k] = uint8_t((int(current[k]) * (steps - i) + int(target[k]) * i) / steps);
        // Passes start and not first, as the callee adds the 16 itself. The last step, i = steps,
        // gives exactly target; with 15 going to 0 in 5 steps, step 2 gives 15 x 3 / 5 = 9.
        SetGamePaletteEntries(start, count, step);
        deadline += SixtiethsToMs(delay);
        WaitUntilTime(deadline);
    }
}

void RecreatePalette(int start, int count)
{
    ColourTableEntry before[256];
    std::memcpy(before, g_colourTable, sizeof before);
    BuildDisplayPalette(start, count, false);
    if (std::memcmp(before, g_colourTable, sizeof before) != 0) RepaintSurfaces();
}

void FitWindowToClient(int width, int height, int flags)
{
    // The request is stored before the early return, so one made while minimised is carried out on
    // restore.
    g_fitWidth = width;
    g_fitHeight = height;
    g_fitFlags = flags;
    if (g_surfaceMinimized || g_surfaceCount == 0) return;
    const SurfaceState& s = CurrentSurfaceState();
    width = std::min(width, s.width);
    height = std::min(height, s.height);
    // Bit 0 wins when both flags are set.
    const HostPlacement placement =
        (flags & 1) ? HOST_PLACE_CENTRE : ((flags & 0x8000) ? HOST_PLACE_INSIDE : HOST_PLACE_KEEP);
    HostSetWindowSize(width, height, placement);
}

void ExitGraphics(int exitCode)
{
    // The flag is set before any work, so a nested or repeated call returns here.
    if (g_surfaceExiting) return;
    g_surfaceExiting = 1;
    SetCloseCallback(nullptr);
    FreeGraphics();
    HostExitProcess(exitCode);
}

void RepaintSurfaces()
{
    for (int n = 0; n < g_surfaceCount; ++n)
        BlitSurfaceRect(n, 0, 0, g_surfaceStates[n].width, g_surfaceStates[n].height);
}

void SetSurfaceMinimized(int minimized)
{
    if (minimized) {
        g_surfaceMinimized = 1;
        return;
    }
    // Must be cleared first: both calls below do nothing while it is set.
    g_surfaceMinimized = 0;
    FitWindowToClient(g_fitWidth, g_fitHeight, g_fitFlags);
    RepaintSurfaces();
}

void ResetSurfaceModule()
{
    // Has to come before the states and the count are cleared, since it finds the buffers through
    // them.
    FreeGraphics();
    for (auto& s : g_surfaceStates) s = SurfaceState{};
    g_surfaceCount = 0;
    g_currentSurface = 0;
    g_surfaceDeferCount = 0;
    g_surfaceMinimized = 0;
    g_surfaceExiting = 0;
    std::memset(g_colourTable, 0, sizeof g_colourTable);
    std::memset(g_paletteEntries, 0, sizeof g_paletteEntries);
    g_paletteRangeStart = g_paletteRangeCount = 0;
    g_fitWidth = g_fitHeight = g_fitFlags = 0;
    g_allocationFailures = 0;
}

void SetSurfaceAllocationFailures(int count) { g_allocationFailures = count; }
