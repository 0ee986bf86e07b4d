// Canvases, their text sink, frames and backgrounds, and the overlay window.
#include "platform/canvas.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/surface.h"

using GC = GraphicsContext;

// Prints text and draws boxes, images, frames and tiled backgrounds inside a canvas rectangle, and
// composes sprites off screen for the overlay window. Drawing goes through shared graphics state,
// so canvas methods set the offset, clip and plane mode again before they draw. Printing copies
// the canvas's cursor and colours into the graphics context, sends the characters through a text
// sink and reads the cursor back. The overlay draws into an image in memory, marks the cells it
// touches and sends only marked cells to the screen on a refresh.
const std::array<std::array<uint8_t, NARROW_GLYPH_BYTES>, 10> CANVAS_DIGIT_GLYPHS = {{
    {0x00, 0x38, 0x44, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0x44, 0x38, 0x00},
    {0x00, 0x18, 0x38, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x3c, 0x00},
    {0x00, 0x38, 0x44, 0x86, 0xc6, 0xc6, 0x04, 0x08, 0x10, 0x20, 0x20, 0x42, 0x42, 0xc6, 0xfe, 0x00},
    {0x00, 0x38, 0x4c, 0xc6, 0xc6, 0x06, 0x0c, 0x38, 0x0c, 0x06, 0xc6, 0xc6, 0x86, 0x4c, 0x38, 0x00},
    {0x00, 0x0c, 0x1c, 0x2c, 0x2c, 0x4c, 0x4c, 0x4c, 0x8c, 0x8c, 0x8c, 0xfe, 0x0c, 0x0c, 0x1e, 0x00},
    {0x00, 0xcc, 0xfc, 0xc0, 0xc0, 0xc0, 0xf8, 0xcc, 0x86, 0x06, 0x06, 0xc6, 0xc6, 0x8c, 0x78, 0x00},
    {0x00, 0x38, 0x44, 0xc2, 0xc6, 0xc6, 0xc0, 0xd8, 0xc4, 0xc6, 0xc6, 0xc6, 0xc6, 0x44, 0x38, 0x00},
    {0x00, 0xfe, 0xfe, 0x82, 0x84, 0x04, 0x0c, 0x08, 0x18, 0x18, 0x38, 0x38, 0x38, 0x38, 0x38, 0x00},
    {0x00, 0x38, 0x44, 0xc6, 0xc6, 0xc6, 0x44, 0x38, 0x44, 0xc6, 0xc6, 0xc6, 0xc6, 0x44, 0x38, 0x00},
    {0x00, 0x38, 0x44, 0xc6, 0xc6, 0xc6, 0xc6, 0x46, 0x3e, 0x06, 0x06, 0xc6, 0xc6, 0x44, 0x38, 0x00},
}};

namespace {

// Frame styles from colour profiles across the 4-pixel border, outside to inside, for the top
// and left edges and for the bottom and right edges; the corners are a block of the outer
// colour with an accent in the middle, the same on both sides.
struct FrameColours {
    uint8_t topLeft[4];
    uint8_t bottomRight[4];
    uint8_t accent;
};

// A row's position is the style number that DrawCanvasFrame takes, so moving a row changes the
// look of existing callers. Colours must be 0..15, since PlanarRow keeps four bits.
constexpr FrameColours FRAME_COLOURS[CANVAS_FRAME_STYLES] = {
    // A dark double line: the choosers print their titles across its top edge in colour 15,
    // whose glyphs reach the top row of their cell; on a light edge their tops would vanish.
    {{8, 8, 7, 7}, {8, 8, 7, 7}, 8},  // dark double line
    {{8, 8, 7, 7}, {15, 15, 7, 7}, 8},  // sunken grey
    {{0, 15, 15, 0}, {0, 15, 15, 0}, 0},  // white double line
    {{0, 14, 6, 0}, {0, 6, 14, 0}, 14},  // gold
    {{1, 9, 13, 1}, {1, 13, 9, 1}, 13},  // blue
    {{2, 10, 10, 2}, {2, 10, 10, 2}, 14},  // red
    {{4, 12, 12, 4}, {4, 12, 12, 4}, 14},  // green
    {{5, 13, 13, 5}, {5, 13, 13, 5}, 15},  // cyan
    {{3, 11, 11, 3}, {3, 11, 11, 3}, 15},  // purple
    {{6, 14, 6, 6}, {0, 6, 6, 6}, 14},  // wood
    {{8, 7, 15, 8}, {8, 15, 7, 8}, 15},  // stone
    {{0, 0, 7, 7}, {0, 0, 7, 7}, 7},  // heavy black
    {{15, 0, 0, 15}, {15, 0, 0, 15}, 14},  // black inlay
    {{0, 14, 15, 14}, {0, 14, 6, 14}, 12},  // ornate
};

// One row of 8 pixels as 4 plane bytes.
constexpr void PlanarRow(const uint8_t (&colours)[8], uint8_t* out)
{
    // Pixel x goes to bit 0x80 >> x of each plane. The row 8, 8, 7, 7, 7, 7, 8, 8 becomes 0x3C in
    // planes 0-2 and 0xC3 in plane 3.
    for (int p = 0; p < 4; ++p) {
        uint8_t b = 0;
        for (int x = 0; x < 8; ++x)
            if ((colours[x] >> p) & 1) b = static_cast<uint8_t>(b | (0x80 >> x));
        out[p] = b;
    }
}

// Lays each style out as five pieces of 16 bytes, four rows of one group: sides at 0, top at 16,
// bottom at 32, upper corner at 48 and lower corner at 64. DrawCanvasFrame uses the same offsets,
// so the two must change together.
constexpr std::array<std::array<uint8_t, CANVAS_FRAME_STYLE_BYTES>, CANVAS_FRAME_STYLES> BuildFrameTable()
{
    std::array<std::array<uint8_t, CANVAS_FRAME_STYLE_BYTES>, CANVAS_FRAME_STYLES> table{};
    for (int s = 0; s < CANVAS_FRAME_STYLES; ++s) {
        const FrameColours& c = FRAME_COLOURS[s];
        uint8_t* f = table[static_cast<size_t>(s)].data();
        for (int r = 0; r < 4; ++r) {
            // Left edge in columns 0..3 (outside first), right edge in 4..7 (inside first).
            uint8_t sides[8] = {c.topLeft[0],     c.topLeft[1],     c.topLeft[2],     c.topLeft[3],
                                c.bottomRight[3], c.bottomRight[2], c.bottomRight[1], c.bottomRight[0]};
            PlanarRow(sides, f + r * 4);
            uint8_t top[8], bottom[8];
            for (int x = 0; x < 8; ++x) {
                top[x] = c.topLeft[r];
                // The bottom edge is drawn from the inside outwards, so its first row takes the
                // innermost colour, at index 3.
                bottom[x] = c.bottomRight[3 - r];
            }
            PlanarRow(top, f + 16 + r * 4);
            PlanarRow(bottom, f + 32 + r * 4);
            // Rows 1 and 2 with columns 1 and 2 make a 2 x 2 accent inside the 4 x 4 corner.
            bool middle = r == 1 || r == 2;
            // Columns 4..7 only fill up the group; the corner is drawn 4 pixels wide.
            uint8_t upper[8] = {c.topLeft[0],
                                middle ? c.accent : c.topLeft[0],
                                middle ? c.accent : c.topLeft[0],
                                c.topLeft[0],
                                0,
                                0,
                                0,
                                0};
            uint8_t lower[8] = {c.bottomRight[0],
                                middle ? c.accent : c.bottomRight[0],
                                middle ? c.accent : c.bottomRight[0],
                                c.bottomRight[0],
                                0,
                                0,
                                0,
                                0};
            PlanarRow(upper, f + 48 + r * 4);
            PlanarRow(lower, f + 64 + r * 4);
        }
    }
    return table;
}

// The face frame: a gold border with bracket corners (colour 0 of a corner is transparent).
struct FaceFramePieces {
    uint8_t top[16], bottom[16], sides[16];
    uint8_t corners[4][32];  // top left, top right, bottom left, bottom right; 8 x 8
};

// Builds the edge strips from one colour profile and the four corners from one bracket drawing,
// for DrawCanvasFaceFrame.
constexpr FaceFramePieces BuildFaceFrame()
{
    FaceFramePieces f{};
    const uint8_t profile[4] = {6, 14, 6, 0};  // outside to inside
    for (int r = 0; r < 4; ++r) {
        uint8_t top[8], bottom[8];
        for (int x = 0; x < 8; ++x) {
            top[x] = profile[r];
            bottom[x] = profile[3 - r];
        }
        PlanarRow(top, f.top + r * 4);
        PlanarRow(bottom, f.bottom + r * 4);
        uint8_t sides[8] = {profile[0], profile[1], profile[2], profile[3],
                            profile[3], profile[2], profile[1], profile[0]};
        PlanarRow(sides, f.sides + r * 4);
    }
    // A top-left bracket; the other corners are its mirror images.
    const char* bracket[8] = {"66666666", "6EEEEEE6", "6E6666E6", "6E6DD6E6",
                              "6E6DD6..", "6E66....", "6EE6....", "6666...."};
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the corner number means right and bit 1 bottom, matching the order of the
        // corners array; each mirrors the bracket by reading it backwards.
        bool right = corner & 1, bottom = corner & 2;
        for (int r = 0; r < 8; ++r) {
            uint8_t row[8] = {};
            for (int x = 0; x < 8; ++x) {
                char ch = bracket[bottom ? 7 - r : r][right ? 7 - x : x];
                // The letters are hexadecimal colours: 'E' gives 14 and 'D' gives 13.
                row[x] = ch == '.' ? 0 : static_cast<uint8_t>(ch <= '9' ? ch - '0' : ch - 'A' + 10);
            }
            PlanarRow(row, f.corners[corner] + r * 4);
        }
    }
    return f;
}

constexpr FaceFramePieces FACE_FRAME = BuildFaceFrame();

// How many deferrals are open; the surface hears only of the first opening and the last closing.
int g_canvasDeferCount = 0;

// Records the mode in the graphics context as well, so that the two agree; plane mode changes here
// should go through it.
void UsePlaneMode(int mode)
{
    SetPlaneMode(mode);
    GC::savedPlaneMode = mode;
}

// The glyph of a sink character (the digits from the sinks' own table), emboldened; returns its
// width.
int RenderSinkGlyph(int code, uint8_t* glyph)
{
    // A two-byte character has its lead byte in the high half of the code. Its glyph is 16 pixels
    // wide, so the buffer must hold WIDE_GLYPH_BYTES.
    if (IsGbkLeadByte(static_cast<u8>(code >> 8))) {
        RenderGbkGlyph(static_cast<uint16_t>(code), glyph);
        EmboldenGlyph(glyph, 1);
        return 16;
    }
    if (code >= '0' && code <= '9')
        std::memcpy(glyph, CANVAS_DIGIT_GLYPHS[static_cast<size_t>(code - '0')].data(), NARROW_GLYPH_BYTES);
    else
        RenderAsciiGlyph(static_cast<uint8_t>(code), glyph);
    EmboldenGlyph(glyph, 0);
    return 8;
}

// Prints into the composed image of the overlay being printed to.
class OverlayTextSink : public GraphicsContext {
public:
    void DrawChar(int x, int y, int code) override
    {
        if (target == nullptr) return;
        uint8_t glyph[WIDE_GLYPH_BYTES];
        int width = RenderSinkGlyph(code, glyph);
        // Must come before the drawing: the first mark after a refresh restores the background,
        // which would wipe out a glyph drawn earlier. It also turns away characters outside the
        // overlay.
        if (!target->MarkOverlayDirty(x, y, width, GLYPH_HEIGHT)) return;
        uint8_t* image = target->ComposedImage();
        if (image == nullptr) return;
        BlitMaskRect(image, target->width, target->height, x, y, width, GLYPH_HEIGHT,
                     MASK_STYLE_COLOUR | (GC::textForeground & 15), glyph);
    }
    // Set only while PrintToOverlay runs; with null, characters are dropped.
    OverlayWindow* target = nullptr;
};

OverlayTextSink g_overlayTextSink;

// Bytes of an interleaved image: 320 x 200 takes 40 x 4 x 200 = 32000. Negative sizes count as 0.
size_t PlanarBytes(int w, int h)
{
    return static_cast<size_t>(std::max(w, 0) / 8) * 4 * static_cast<size_t>(std::max(h, 0));
}

// A planar image of `bytes` bytes at offset of a block, or null when it does not fit.
uint8_t* ImageInBlock(MemoryBlock* block, i32 offset, size_t bytes)
{
    if (block == nullptr || offset < 0 || block->data == nullptr) return nullptr;
    // Added in 64 bits so that the sum cannot wrap; an image may end exactly at the end of the
    // block.
    if (static_cast<uint64_t>(offset) + bytes > block->size) return nullptr;
    return GetBlockPointer(block, static_cast<uint32_t>(offset));
}

}  // namespace

const std::array<std::array<uint8_t, CANVAS_FRAME_STYLE_BYTES>, CANVAS_FRAME_STYLES> CANVAS_FRAME_TABLE =
    BuildFrameTable();

CanvasTextSink g_canvasTextSink;

// The shade level is cleared separately because Reset on the sink ends only a half-read code.
void ResetCanvasModule()
{
    g_canvasDeferCount = 0;
    g_canvasTextSink.Reset();
    g_canvasTextSink.shadeLevel = 0;
    g_overlayTextSink.target = nullptr;
}

Point GetContextTextCursor() { return Point{GC::textX, GC::textY}; }

// Only the cursor moves: moving the margin with it would send every later line feed of the
// text to the column where a shade or pause code stood.
void BackUpTextCursor(int n) { GC::textX -= 8 * n; }

// Pass 1 to close a deferral and any other value to open one. Calls nest: a frame drawn inside
// another deferred section opens a second level, and the update is released when the outer one
// closes. A close without an open is ignored.
void DeferCanvasUpdate(int end)
{
    if (end != 1) {
        if (g_canvasDeferCount++ == 0) DeferSurfaceUpdate(0);
        return;
    }
    if (g_canvasDeferCount > 0 && --g_canvasDeferCount == 0) DeferSurfaceUpdate(1);
}

// ---- The canvas text sink

void CanvasTextSink::Reset() { codeState = 0; }

// Reads control codes out of the text through codeState: 0 is plain text, 1 follows SHADE_CODE, 2
// waits for the level. SHADE_CODE, 'A', '5' sets level 5 and moves the cursor back 24 pixels, the
// width of three narrow characters; SHADE_CODE, 'W' pauses and moves it back 16.
void CanvasTextSink::DrawChar(int x, int y, int code)
{
    switch (codeState) {
        case 0:
            if (code == SHADE_CODE) {
                codeState = 1;
                return;
            }
            break;
        case 1:
            // Any letter other than 'A' or 'W' ends the code; it is not printed, and the cursor is
            // not moved back.
            codeState = 0;
            if (code == 'A') {
                codeState = 2;
            } else if (code == 'W') {
                WaitMessagePause(1);
                BackUpTextCursor(2);
            }
            return;
        default:
            // A character that is not a digit turns shading off.
            shadeLevel = code >= '0' && code <= '9' ? code - '0' : 0;
            BackUpTextCursor(3);
            codeState = 0;
            return;
    }
    // Tested after the codes, so that shades and pauses still take effect when the clip is empty.
    if (!GC::clipNonEmpty) return;
    uint8_t glyph[WIDE_GLYPH_BYTES];
    int width = RenderSinkGlyph(code, glyph);
    // Every level but 0 gives the same pattern: alternate pixels are dropped, offset by one on odd
    // rows.
    if (shadeLevel != 0) {
        int bytesPerRow = width / 8;
        for (int r = 0; r < GLYPH_HEIGHT; ++r)
            for (int b = 0; b < bytesPerRow; ++b) glyph[r * bytesPerRow + b] &= r % 2 == 0 ? 0xAA : 0x55;
    }
    SetFillStyle(GC::textMode, GC::textForeground, GC::textBackground);
    PutMonoBitmap(x, y, width, GLYPH_HEIGHT, glyph);
}

// ---- Canvas state

void Canvas::InitCanvas() { *this = Canvas{}; }

// Takes surface coordinates and moves the cursor home. The graphics context is not touched until a
// later call applies the canvas.
void Canvas::SetCanvasBounds(int x, int y, int w, int h)
{
    originX = x;
    originY = y;
    width = w;
    height = h;
    cursorX = cursorY = 0;
}

// x and y count from the other canvas's origin; the new rectangle is not cut to that canvas.
void Canvas::SetCanvasBoundsWithin(const Canvas& other, int x, int y, int w, int h)
{
    SetCanvasBounds(other.originX + x, other.originY + y, w, h);
}

void Canvas::SetCanvasRect(const Rect& rect) { SetCanvasBounds(rect.pos.x, rect.pos.y, rect.size.x, rect.size.y); }

Rect Canvas::GetCanvasRect() const { return Rect{{originX, originY}, {width, height}}; }

// Like the other cursor and text setters, writes the state through to the graphics context at
// once, so text printed directly through the context follows it.
void Canvas::SetCanvasCursor(int x, int y)
{
    cursorX = x;
    cursorY = y;
    ApplyCanvasTextState();
}

void Canvas::SetCanvasCursorX(int x)
{
    cursorX = x;
    ApplyCanvasTextState();
}

void Canvas::SetCanvasTextColour(int colour)
{
    textColour = colour;
    ApplyCanvasTextState();
}

void Canvas::SetCanvasColours(int text, int back)
{
    textColour = text;
    backColour = back;
    ApplyCanvasTextState();
}

void Canvas::SetCanvasLineHeight(int h)
{
    lineHeight = h;
    ApplyCanvasTextState();
}

void Canvas::SetCanvasTextMode(int mode)
{
    textMode = mode;
    ApplyCanvasTextState();
}

// The offset makes drawing coordinates relative to the canvas, while the clip rectangle is given
// in surface coordinates.
void Canvas::ApplyCanvasClip() const
{
    SetDrawOffset(originX, originY);
    SetClipRect(GetCanvasRect());
}

// Sets the left margin to the cursor too, so a line feed returns to the column where the print
// began.
void Canvas::ApplyCanvasTextState() const
{
    GC::textX = GC::leftMargin = cursorX;
    GC::textY = cursorY;
    SetTextColours(textColour, backColour, textMode);
    GC::lineHeight = lineHeight;
}

// The counterpart of ApplyCanvasTextState: without it the next print would start again at the old
// cursor.
void Canvas::StoreCanvasCursor()
{
    cursorX = GC::textX;
    cursorY = GC::textY;
}

// ---- Printing

void (*g_canvasTextObserver)(const char* text, int x, int y) = nullptr;

// The observer sees the text and its starting cursor before anything is drawn. The canvas state
// must be applied before the text runs and the cursor stored after it, as the drawing moves only
// the context's cursor.
void Canvas::PrintCanvasText(const char* text)
{
    if (g_canvasTextObserver != nullptr) g_canvasTextObserver(text, cursorX, cursorY);
    DeferCanvasUpdate(0);
    ApplyCanvasClip();
    ApplyCanvasTextState();
    g_canvasTextSink.Reset();
    DrawTextLimited(g_canvasTextSink, text, INT_MAX);
    StoreCanvasCursor();
    DeferCanvasUpdate(1);
}

void Canvas::PrintCanvasTextAt(int x, int y, const char* text)
{
    cursorX = x;
    cursorY = y;
    PrintCanvasText(text);
}

i32 Canvas::PrintCanvasFormat(const char* format, FormatArgList args)
{
    if (g_canvasTextObserver != nullptr) {
        // Only the observer's copy is bounded by this buffer; the print below formats the text
        // again for itself.
        char text[512];
        FormatStringBounded(text, sizeof text, format, args);
        g_canvasTextObserver(text, cursorX, cursorY);
    }
    DeferCanvasUpdate(0);
    ApplyCanvasClip();
    ApplyCanvasTextState();
    g_canvasTextSink.Reset();
    i32 count = PrintContextFormat(g_canvasTextSink, format, args);
    StoreCanvasCursor();
    DeferCanvasUpdate(1);
    return count;
}

i32 Canvas::PrintCanvasFormatAt(int x, int y, const char* format, FormatArgList args)
{
    cursorX = x;
    cursorY = y;
    return PrintCanvasFormat(format, args);
}

// ---- Drawing

void Canvas::DrawCanvasBox(int x, int y, int w, int h, int kind, uint32_t style) const
{
    // An empty size has to stop here, because the far corner passed below is inclusive and would
    // fall before the near one.
    if (w <= 0 || h <= 0) return;
    ApplyCanvasClip();
    // The style holds the drawing mode in bits 8-15 and the colour in bits 0-7.
    int mode = static_cast<int>((style >> 8) & 0xFF);
    bool palette = mode == DRAW_MODE_XOR;
    // XOR boxes are drawn in plane mode 7, then mode 3 is put back, the mode the other drawing
    // methods leave behind.
    UsePlaneMode(palette ? 7 : 3);
    SetDrawStyle(mode, static_cast<int>(style & 0xFF), backColour);
    DrawBox(x, y, x + w - 1, y + h - 1, kind);
    if (palette) UsePlaneMode(3);
}

void Canvas::FillCanvasRect(int x, int y, int w, int h, uint32_t style) const
{
    DrawCanvasBox(x, y, w, h, BOX_FILL, style);
}

void Canvas::ClearCanvas(uint32_t style)
{
    FillCanvasRect(0, 0, width, height, style);
    SetCanvasCursor(0, 0);
}

// Its style is packed differently from a box's: colour in bits 0-3, mode in bits 4-7 and a dash
// pattern in bits 8-15.
void Canvas::DrawCanvasLine(int x1, int y1, int x2, int y2, uint32_t style) const
{
    ApplyCanvasClip();
    UsePlaneMode(3);
    SetDrawStyle(static_cast<int>((style >> 4) & 15), static_cast<int>(style & 15), 0);
    // Multiplying by 257 repeats the byte in both halves, so 0xAA becomes 0xAAAA. A style without
    // a pattern byte draws a solid line.
    uint32_t pattern = style < 256 ? 0xFFFF : ((style >> 8) & 0xFF) * 257;
    DrawLine(x1, y1, x2, y2, pattern);
}

// Turns the pattern's rows so that its first row falls on canvas row y wherever the canvas stands.
// With rows = 4 and first = 6, buffer row 2 takes data row 0, and surface row 6 has remainder 2.
void Canvas::SetCanvasTilePattern(int y, int rows, const uint8_t* data) const
{
    UsePlaneMode(3);
    rows = std::clamp(rows, 0, 16);
    uint8_t rotated[16 * 4];
    int first = originY + y;  // the surface row that takes pattern row 0
    for (int r = 0; r < rows; ++r) {
        // The second remainder keeps the index in range when r - first is negative. With no rows
        // the loop is skipped, so there is no division by 0.
        int from = ((r - first) % rows + rows) % rows;
        std::memcpy(rotated + r * 4, data + from * 4, 4);
    }
    SetTilePattern(rows, rotated);
}

void Canvas::FillCanvasPatternRect(int x, int y, int w, int h, const uint8_t* data, int rows) const
{
    SetCanvasTilePattern(y, rows, data);
    DrawCanvasBox(x, y, w, h, BOX_TILE, 0);
}

void Canvas::PutCanvasImage(int x, int y, int w, int h, int mode, const uint8_t* data) const
{
    ApplyCanvasClip();
    UsePlaneMode(3);
    // SetDrawStyle takes the mode and both colours together, so the current colours are read and
    // passed back to change only the mode.
    const SurfaceState& s = CurrentSurfaceState();
    SetDrawStyle(mode, s.lineForeground, s.lineBackground);
    PutPlanarImage(x, y, w, h, 0, 0, data);
}

// The style's low byte is the drawing mode, and bit 15 makes the last byte argument 0x00 instead
// of 0xFF. Plane mode 2 holds only for this call.
void Canvas::PutCanvasImage3Plane(int x, int y, int w, int h, uint32_t style, const uint8_t* data) const
{
    ApplyCanvasClip();
    UsePlaneMode(2);
    const SurfaceState& s = CurrentSurfaceState();
    SetDrawStyle(static_cast<int>(style & 0xFF), s.lineForeground, s.lineBackground);
    PutPlanarImage(x, y, w, h, 1, (style & 0x8000) ? 0x00 : 0xFF, data);
    UsePlaneMode(3);
}

void Canvas::PutCanvasPixelImage(int x, int y, int w, int h, int mode, const uint8_t* data) const
{
    ApplyCanvasClip();
    UsePlaneMode(7);
    const SurfaceState& s = CurrentSurfaceState();
    SetDrawStyle(mode, s.lineForeground, s.lineBackground);
    PutPixelImage(x, y, w, h, data);
    UsePlaneMode(3);
}

// The mode is in bits 8-15 as for a box, but only bits 0-3 give the colour; the canvas's own back
// colour completes the fill style.
void Canvas::PutCanvasMonoBitmap(int x, int y, int w, int h, uint32_t style, const uint8_t* bits) const
{
    ApplyCanvasClip();
    UsePlaneMode(3);
    SetFillStyle(static_cast<int>((style >> 8) & 0xFF), static_cast<int>(style & 15), backColour);
    PutMonoBitmap(x, y, w, h, bits);
}

void Canvas::GetCanvasImage(int x, int y, int w, int h, uint8_t* buffer) const
{
    ApplyCanvasClip();
    UsePlaneMode(3);
    GetPlanarImage(x, y, w, h, buffer);
}

void Canvas::GetCanvasImage256(int x, int y, int w, int h, uint8_t* buffer) const
{
    ApplyCanvasClip();
    UsePlaneMode(7);
    GetPixelImage(x, y, w, h, buffer);
    UsePlaneMode(3);
}

void Canvas::SwapCanvasImage(int x, int y, int w, int h, uint8_t* buffer) const
{
    ApplyCanvasClip();
    UsePlaneMode(3);
    SwapImage(x, y, w, h, buffer);
}

void Canvas::SwapCanvasImage256(int x, int y, int w, int h, uint8_t* buffer) const
{
    ApplyCanvasClip();
    UsePlaneMode(7);
    SwapImage(x, y, w, h, buffer);
    UsePlaneMode(3);
}

void Canvas::CopyCanvasArea(int sx, int sy, int w, int h, int dx, int dy) const
{
    ApplyCanvasClip();
    UsePlaneMode(3);
    CopyArea(sx, sy, w, h, dx, dy);
}

bool Canvas::PutCanvasCompressedImage(int x, int y, int w, int h, const uint8_t* data, size_t size) const
{
    // The data starts with a palette, which is skipped here and not applied; a caller that wants
    // those colours must load them itself.
    if (data == nullptr || size < CANVAS_PICTURE_PALETTE_BYTES) return false;
    ApplyCanvasClip();
    UsePlaneMode(3);
    return PutCompressedImage(x, y, w, h, data + CANVAS_PICTURE_PALETTE_BYTES, size - CANVAS_PICTURE_PALETTE_BYTES);
}

// The tile DrawCanvasBackground uses when its tile argument is 0; other values choose tile - 1.
u32 g_canvasSeason = 0;

void SetCanvasSeason(u32 season) { g_canvasSeason = season; }

void Canvas::DrawCanvasBackground(int x, int y, int w, int h, uint32_t style, int back, int tile)
{
    DeferCanvasUpdate(0);
    // The colours are changed only for this drawing and put back at the end, together with the
    // full canvas clip.
    int savedText = textColour, savedBack = backColour;
    SetCanvasColours(static_cast<int>(style), back);
    ApplyCanvasClip();
    Rect area{{originX + x, originY + y}, {w, h}};
    Rect clip;
    // Restricts drawing to the part of the area inside the canvas.
    IntersectRects(clip, area, GetCanvasRect());
    SetClipRect(clip);
    UsePlaneMode(3);
    SetFillStyle(static_cast<int>((style >> 8) & 0xFF), static_cast<int>(style & 15), backColour);
    // Only four tiles exist in the pool; a larger index would read past them.
    int index = tile == 0 ? static_cast<int>(g_canvasSeason) : tile - 1;
    index = std::clamp(index, 0, SEASON_TILE_COUNT - 1);
    const uint8_t* bits =
        ImageInBlock(&g_graphMem, static_cast<i32>(SEASON_TILE_OFFSET + SEASON_TILE_BYTES * index), SEASON_TILE_BYTES);
    // Tiles are laid from the canvas's corner, not the area's, and the clip trims them. Areas
    // painted separately therefore join without a seam. When the tile data is not there, nothing
    // is drawn.
    if (bits != nullptr)
        for (int ty = 0; ty < height; ty += 64)
            for (int tx = 0; tx < width; tx += 128) PutMonoBitmap(tx, ty, 128, 64, bits);
    SetCanvasColours(savedText, savedBack);
    ApplyCanvasClip();
    DeferCanvasUpdate(1);
}

void Canvas::DrawCanvasFrame(int x, int y, int w, int h, int style) const
{
    // A style out of range is drawn as the nearest existing one.
    const uint8_t* f = CANVAS_FRAME_TABLE[static_cast<size_t>(std::clamp(style, 0, CANVAS_FRAME_STYLES - 1))].data();
    DeferCanvasUpdate(0);
    FillCanvasPatternRect(x, y, 4, h, f, 4);
    FillCanvasPatternRect(x + w - 4, y, 4, h, f, 4);
    FillCanvasPatternRect(x, y, w, 4, f + 16, 4);
    FillCanvasPatternRect(x, y + h - 4, w, 4, f + 32, 4);
    // The corners come last, since the edge strips run the full length and cover each other there.
    PutCanvasImage(x, y, 4, 4, DRAW_MODE_COPY, f + 48);
    PutCanvasImage(x + w - 4, y, 4, 4, DRAW_MODE_COPY, f + 48);
    PutCanvasImage(x, y + h - 4, 4, 4, DRAW_MODE_COPY, f + 64);
    PutCanvasImage(x + w - 4, y + h - 4, 4, 4, DRAW_MODE_COPY, f + 64);
    DeferCanvasUpdate(1);
}

// The frame is 72 x 88 pixels in all. The strips stop 8 pixels short of each corner, and the
// middle is not drawn on.
void Canvas::DrawCanvasFaceFrame(int x, int y) const
{
    DeferCanvasUpdate(0);
    FillCanvasPatternRect(x + 8, y, 56, 4, FACE_FRAME.top, 4);
    FillCanvasPatternRect(x + 8, y + 84, 56, 4, FACE_FRAME.bottom, 4);
    FillCanvasPatternRect(x, y + 8, 4, 72, FACE_FRAME.sides, 4);
    FillCanvasPatternRect(x + 68, y + 8, 4, 72, FACE_FRAME.sides, 4);
    PutCanvasImage(x, y, 8, 8, DRAW_MODE_TRANSPARENT, FACE_FRAME.corners[0]);
    PutCanvasImage(x + 64, y, 8, 8, DRAW_MODE_TRANSPARENT, FACE_FRAME.corners[1]);
    PutCanvasImage(x, y + 80, 8, 8, DRAW_MODE_TRANSPARENT, FACE_FRAME.corners[2]);
    PutCanvasImage(x + 64, y + 80, 8, 8, DRAW_MODE_TRANSPARENT, FACE_FRAME.corners[3]);
    DeferCanvasUpdate(1);
}

// ---- Overlay window

void OverlayWindow::InitOverlay()
{
    // Resets just the Canvas part; the overlay's own fields follow one by one.
    InitCanvas();
    FreeOverlayBuffers();
    composedBlock = backgroundBlock = nullptr;
    // A negative offset makes ImageInBlock return null, so nothing is drawn until CreateOverlay
    // sets real ones.
    composedOffset = backgroundOffset = -1;
    restoredFlag = 1;
    refreshInterval = 0;
    lastRefreshTick = 0;
}

// The blocks are borrowed: the overlay keeps their pointers and offsets, and they must outlive its
// use. Only the dirty map and the row buffer are its own.
void OverlayWindow::CreateOverlay(int x, int y, int w, int h, MemoryBlock* image, i32 imageOffset,
                                  MemoryBlock* background, i32 backOffset, int markAll)
{
    // Moves x left to a cell boundary, for negative values too: with cells of 8, -3 becomes -8.
    // The sizes below are rounded up, so 20 becomes 24.
    x -= ((x % OVERLAY_CELL) + OVERLAY_CELL) % OVERLAY_CELL;
    w = std::max(0, (w + OVERLAY_CELL - 1) / OVERLAY_CELL * OVERLAY_CELL);
    h = std::max(0, (h + OVERLAY_CELL - 1) / OVERLAY_CELL * OVERLAY_CELL);
    SetCanvasBounds(x, y, w, h);
    cellsWide = w / OVERLAY_CELL;
    cellsHigh = h / OVERLAY_CELL;
    // One spare column and row take the marks that MarkOverlayDirty may set just past the last
    // cell.
    dirtyMap.assign(static_cast<size_t>((cellsWide + 1) * (cellsHigh + 1)), 0);
    // Holds one full row of cells, 8 lines of 4 bytes for each cell, the longest run a copy can
    // have.
    rowBuffer.assign(static_cast<size_t>(cellsWide) * 32, 0);
    composedBlock = image;
    composedOffset = imageOffset;
    backgroundBlock = background;
    backgroundOffset = backOffset;
    // Has to wait until the map and the sizes are set.
    if (markAll) MarkOverlayDirty(0, 0, w, h);
}

// Assigning new vectors gives up the storage. With no cells the refresh loops do nothing, and an
// empty map makes MarkOverlayDirty refuse.
void OverlayWindow::FreeOverlayBuffers()
{
    dirtyMap = std::vector<uint8_t>{};
    rowBuffer = std::vector<uint8_t>{};
    cellsWide = cellsHigh = 0;
}

void OverlayWindow::DestroyOverlay() { FreeOverlayBuffers(); }

uint8_t* OverlayWindow::ComposedImage() const
{
    return ImageInBlock(composedBlock, composedOffset, PlanarBytes(width, height));
}

uint8_t* OverlayWindow::BackgroundImage() const
{
    return ImageInBlock(backgroundBlock, backgroundOffset, PlanarBytes(width, height));
}

// Marks the cells under a rectangle as changed in the frame being composed (bit 2). Returns false
// when nothing was marked, which tells the callers to skip drawing.
bool OverlayWindow::MarkOverlayDirty(int x, int y, int w, int h)
{
    // Comes first so that the last frame's sprites are removed before anything of the new frame is
    // drawn.
    RestoreOverlayBackground();
    if (dirtyMap.empty()) return false;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // A sprite wholly left of or above the overlay leaves nothing to mark.
    if (w <= 0 || h <= 0) return false;
    if (x > width || y > height) return false;
    // An unaligned start adds a cell, sometimes one more than needed: in a 64-wide overlay, x = 60
    // leaves 4 pixels, which gives 1 + 1 cells, and the second is the spare column.
    int across = (std::min(w, width - x) + 7) / 8 + (x % 8 != 0 ? 1 : 0);
    int down = (std::min(h, height - y) + 7) / 8 + (y % 8 != 0 ? 1 : 0);
    bool marked = false;
    for (int cy = y / 8; cy < y / 8 + down && cy <= cellsHigh; ++cy)
        for (int cx = x / 8; cx < x / 8 + across && cx <= cellsWide; ++cx) {
            Cell(cx, cy) |= 2;
            marked = true;
        }
    return marked;
}

void OverlayWindow::DrawOverlayImage(int x, int y, int w, int h, int mode, MemoryBlock* block, i32 offset)
{
    // The background is restored inside this call, so the composed image must not be drawn on
    // before it.
    if (!MarkOverlayDirty(x, y, w, h)) return;
    uint8_t* composed = ComposedImage();
    const uint8_t* sprite = ImageInBlock(block, offset, PlanarBytes(w, h));
    if (composed != nullptr && sprite != nullptr) BlitPlanarRect(composed, width, height, x, y, w, h, mode, sprite);
}

// Prints from the overlay's cursor into the composed image; the screen changes only at the next
// RefreshOverlay.
i32 OverlayWindow::PrintToOverlay(const char* format, FormatArgList args)
{
    ApplyCanvasTextState();
    g_overlayTextSink.target = this;
    i32 count = PrintContextFormat(g_overlayTextSink, format, args);
    g_overlayTextSink.target = nullptr;
    StoreCanvasCursor();
    return count;
}

namespace {

// Calls copy(first cell, cell count) for every run of cells in row cy with any of `bits`: a run
// ends at the first cell without them, or at the row's last cell, and takes that cell with it.
template <typename F>
void ForEachRun(OverlayWindow& o, int cy, uint8_t bits, F copy)
{
    int cx = 0;
    while (cx < o.cellsWide) {
        if ((o.Cell(cx, cy) & bits) == 0) {
            ++cx;
            continue;
        }
        // With cells 2 and 3 marked in a row of six, cx stops at 4 and copy gets first = 2 and
        // count = 3; the scan goes on at cell 5.
        int first = cx;
        while (cx < o.cellsWide - 1 && (o.Cell(cx, cy) & bits) != 0) ++cx;
        copy(first, cx - first + 1);
        ++cx;
    }
}

}  // namespace

// Puts the background back under the cells changed in the last frame shown (bit 1). The flag lets
// it run once after each refresh, so later drawing calls of the same frame do not erase earlier
// ones.
void OverlayWindow::RestoreOverlayBackground()
{
    if (restoredFlag) return;
    restoredFlag = 1;
    uint8_t* composed = ComposedImage();
    const uint8_t* background = BackgroundImage();
    if (composed == nullptr || background == nullptr) return;
    for (int cy = 0; cy < cellsHigh; ++cy)
        ForEachRun(*this, cy, 1, [&](int first, int count) {
            // The run passes through the row buffer because the copy routines join a whole image
            // to a tightly packed rectangle.
            ExtractPlanarRect(background, width, height, first * 8, cy * 8, count * 8, 8, rowBuffer.data());
            BlitPlanarRect(composed, width, height, first * 8, cy * 8, count * 8, 8, 0, rowBuffer.data());
        });
}

bool OverlayWindow::IsOverlayRefreshDue() const
{
    // An interval of 0 is due at once; otherwise a quarter of it plus one is counted in ticks, so
    // 8 means 3 ticks.
    return refreshInterval == 0 || GetTick50ms() - lastRefreshTick >= static_cast<u32>(refreshInterval / 4 + 1);
}

void OverlayWindow::RefreshOverlay(int noWait)
{
    // Needed even when nothing new was drawn, so that sprites from the last frame disappear.
    RestoreOverlayBackground();
    if (!noWait)
        while (!IsOverlayRefreshDue()) WaitFrameTick();
    // From here the composed image counts as shown, and the next mark or refresh restores its
    // background.
    restoredFlag = 0;
    DeferCanvasUpdate(0);
    const uint8_t* composed = ComposedImage();
    for (int cy = 0; cy < cellsHigh; ++cy) {
        if (composed != nullptr)
            ForEachRun(*this, cy, 3, [&](int first, int count) {
                ExtractPlanarRect(composed, width, height, first * 8, cy * 8, count * 8, 8, rowBuffer.data());
                PutCanvasImage(first * 8, cy * 8, count * 8, 8, DRAW_MODE_COPY, rowBuffer.data());
            });
    }
    // Ages the marks: new cells (2) become last frame's cells (1), older ones drop to 0, and cells
    // in both frames (3) become 1.
    for (uint8_t& cell : dirtyMap) cell = static_cast<uint8_t>(cell >> 1);
    DeferCanvasUpdate(1);
    // Taken after the drawing, so the wait before the next refresh counts from the end of this
    // one.
    lastRefreshTick = GetTick50ms();
}
