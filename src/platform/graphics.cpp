// The graphics context, the text stream and the library's start-up and exit.
#include "platform/graphics.h"

#include <new>

#include "host/glyphs.h"
#include "platform/draw.h"
#include "platform/surface.h"

// These are static, so all contexts share one state. The starting values are repeated in
// ResetGraphicsContext and have to be changed in both places.
Rect GraphicsContext::screenRect{};
Point GraphicsContext::drawOffset{};
Rect GraphicsContext::clipRect{};
bool GraphicsContext::clipNonEmpty = true;
int GraphicsContext::textX = 0;
int GraphicsContext::textY = 0;
int GraphicsContext::leftMargin = 0;
int GraphicsContext::lineHeight = 20;
int GraphicsContext::textForeground = 15;
int GraphicsContext::textBackground = 0;
int GraphicsContext::textMode = DRAW_MODE_TRANSPARENT;
int GraphicsContext::bold = 0;
// Holds either a STREAM_ state or, in the middle of a double-byte character, the lead byte itself;
// the STREAM_ values therefore must not coincide with lead bytes.
int GraphicsContext::streamState = STREAM_NORMAL;
int GraphicsContext::savedPlaneMode = 3;

GraphicsContext g_graphicsContext;

namespace {

using GC = GraphicsContext;

bool g_graphicsStarted = false;
bool g_newHandlerInstalled = false;
OutOfMemoryHook g_outOfMemoryHook = nullptr;
std::new_handler g_previousNewHandler = nullptr;

// operator new calls its handler again and again until the allocation succeeds, so a hook that
// returns must have made memory available. A new handler is not told the size, hence the 0.
void StandardNewHandler()
{
    // Without a hook the allocation must fail: with no handler installed, operator new gives up.
    if (!LibraryNewHandler(0)) std::set_new_handler(nullptr);
}

}  // namespace

void GraphicsContext::DrawChar(int x, int y, int code) { DrawScreenChar(x, y, code); }

// Resets only the variables: no surface call is made, and an installed new handler stays
// installed.
void ResetGraphicsContext()
{
    GC::screenRect = Rect{};
    GC::drawOffset = Point{};
    GC::clipRect = Rect{};
    GC::clipNonEmpty = true;
    GC::textX = GC::textY = GC::leftMargin = 0;
    GC::lineHeight = 20;
    GC::textForeground = 15;
    GC::textBackground = 0;
    GC::textMode = DRAW_MODE_TRANSPARENT;
    GC::bold = 0;
    GC::streamState = STREAM_NORMAL;
    GC::savedPlaneMode = 3;
    g_graphicsStarted = false;
    g_outOfMemoryHook = nullptr;
}

// Needs an existing surface, because the screen size is read from it. The offset is set before the
// clip, which SetClipRect converts with the current offset. Text colours, mode, margin and line
// height keep their values.
void InitGraphicsContext()
{
    ResetSurfaceStates();
    int width = 0, height = 0;
    GetSurfaceSize(&width, &height);
    GC::screenRect = Rect{{0, 0}, {width, height}};
    SetDrawOffset(0, 0);
    SetClipRect(GC::screenRect);
    GC::savedPlaneMode = 3;
    SetPlaneMode(3);
    GC::textX = GC::textY = 0;
    GC::bold = 0;
}

// The rectangle is stored as given, while the surface gets inclusive corners relative to the draw
// offset. Position (10, 20) and size (100, 50) with offset (10, 20) become corners (0, 0) and (99,
// 49).
void SetClipRect(const Rect& rect)
{
    GC::clipRect = rect;
    const Point& o = GC::drawOffset;
    SetSurfaceClip(rect.pos.x - o.x, rect.pos.y - o.y, rect.pos.x + rect.size.x - 1 - o.x,
                   rect.pos.y + rect.size.y - 1 - o.y);
    // An empty rectangle has no inclusive corners that describe it, so this flag makes the drawing
    // functions below return early instead.
    GC::clipNonEmpty = rect.size.x != 0 && rect.size.y != 0;
}

// Does not send the clip again; a caller that wants the clip converted with the new offset has to
// call SetClipRect afterwards.
void SetDrawOffset(int x, int y)
{
    GC::drawOffset = Point{x, y};
    SetSurfaceOrigin(x, y);
}

void RestoreDrawOffset(const Point& saved) { SetDrawOffset(saved.x, saved.y); }

void DrawLine(int x1, int y1, int x2, int y2, uint32_t pattern)
{
    if (GC::clipNonEmpty) DrawPatternLine(x1, y1, x2, y2, static_cast<uint16_t>(pattern));
}

void DrawBox(int x1, int y1, int x2, int y2, int kind)
{
    if (GC::clipNonEmpty) SurfaceDrawBox(x1, y1, x2, y2, kind);
}

void DrawBoxRect(const Rect& rect, int kind)
{
    // DrawBox receives corners and has no size left to test, so an empty rectangle must be dropped
    // here.
    if (rect.size.x == 0 || rect.size.y == 0) return;
    CornerRect c;
    RectToCorners(c, rect);
    DrawBox(c.topLeft.x, c.topLeft.y, c.bottomRight.x, c.bottomRight.y, kind);
}

void PutPlanarImage(int x, int y, int w, int h, int extraFlag, uint8_t pattern, const uint8_t* data)
{
    if (GC::clipNonEmpty) SurfacePutPlanarImage(x, y, w, h, extraFlag, pattern, data);
}

void PutPlanarImageRect(const Rect& rect, int extraFlag, uint8_t pattern, const uint8_t* data)
{
    PutPlanarImage(rect.pos.x, rect.pos.y, rect.size.x, rect.size.y, extraFlag, pattern, data);
}

void GetPlanarImage(int x, int y, int w, int h, uint8_t* buffer)
{
    // With an empty clip the buffer is left as it was, so the caller must not count on it being
    // filled. GetPixelImage and SwapImage behave the same way.
    if (GC::clipNonEmpty) SurfaceGetPlanarImage(x, y, w, h, buffer);
}

void PutMonoBitmap(int x, int y, int w, int h, const uint8_t* bits)
{
    if (GC::clipNonEmpty) SurfacePutMonoBitmap(x, y, w, h, bits);
}

void CopyArea(int sx, int sy, int w, int h, int dx, int dy)
{
    if (GC::clipNonEmpty) SurfaceCopyArea(sx, sy, w, h, dx, dy);
}

bool PutCompressedImage(int x, int y, int w, int h, const uint8_t* data, size_t size)
{
    // Having nothing to draw counts as success, and the data is not looked at.
    if (!GC::clipNonEmpty) return true;
    return SurfacePutCompressedImage(x, y, w, h, data, size);
}

void PutPixelImage(int x, int y, int w, int h, const uint8_t* buffer)
{
    if (GC::clipNonEmpty) SurfacePutPixelImage(x, y, w, h, buffer);
}

void GetPixelImage(int x, int y, int w, int h, uint8_t* buffer)
{
    if (GC::clipNonEmpty) SurfaceGetPixelImage(x, y, w, h, buffer);
}

void SwapImage(int x, int y, int w, int h, uint8_t* buffer)
{
    if (GC::clipNonEmpty) SurfaceSwapImage(x, y, w, h, buffer);
}

void SetTextColours(int foreground, int background, int mode)
{
    GC::textForeground = foreground;
    GC::textBackground = background;
    GC::textMode = mode;
}

void DrawScreenChar(int x, int y, int code)
{
    if (!GC::clipNonEmpty) return;
    uint8_t glyph[WIDE_GLYPH_BYTES];
    int width = 8;
    // A code with a lead byte in its high half is a 16-pixel character, such as 0xB0A1; otherwise
    // the low byte is drawn 8 pixels wide. The buffer has the wide size and serves both.
    if (IsGbkLeadByte(static_cast<u8>(code >> 8))) {
        RenderGbkGlyph(static_cast<uint16_t>(code), glyph);
        EmboldenGlyph(glyph, 1);
        width = 16;
    } else {
        RenderAsciiGlyph(static_cast<uint8_t>(code), glyph);
        EmboldenGlyph(glyph, 0);
    }
    // Set for each character, so a colour or mode changed by an escape code applies from the next
    // one on.
    SetFillStyle(GC::textMode, GC::textForeground, GC::textBackground);
    PutMonoBitmap(x, y, width, GLYPH_HEIGHT, glyph);
}

// Takes one byte per call and keeps its place in streamState between calls, so pairs and escape
// codes may arrive in pieces. Only drawing and cursor moves happen in the normal state or at the
// end of a pair; the colour and mode codes draw nothing.
void PutTextStreamChar(GraphicsContext& sink, int byte)
{
    byte &= 0xFF;
    switch (GC::streamState) {
        case STREAM_NORMAL:
            if (IsGbkLeadByte(static_cast<u8>(byte))) {
                GC::streamState = byte;
            } else if (byte == '\t') {
                // Moves to the next tab stop; a position already on a stop advances by a whole
                // tab.
                GC::textX = (GC::textX + TEXT_TAB_PIXELS) / TEXT_TAB_PIXELS * TEXT_TAB_PIXELS;
            } else if (byte == '\n') {
                GC::textY += GC::lineHeight;
                GC::textX = GC::leftMargin;
            } else if (byte == '\r') {
                GC::textX = GC::leftMargin;
            } else if (byte == TEXT_ESC) {
                GC::streamState = STREAM_AFTER_ESC;
            } else {
                sink.DrawChar(GC::textX, GC::textY, byte);
                GC::textX += 8;
            }
            return;
        case STREAM_AFTER_ESC:
            if (byte == 'C') {
                GC::streamState = STREAM_TEXT_COLOUR;
            } else if (byte == 'B') {
                GC::streamState = STREAM_BACK_COLOUR;
            } else if (byte == 'M') {
                GC::streamState = STREAM_TEXT_MODE;
            } else {
                sink.DrawChar(GC::textX, GC::textY, TEXT_ESC);
                sink.DrawChar(GC::textX, GC::textY, byte);
                GC::streamState = STREAM_NORMAL;
            }
            return;
        // The single digit after the code letter is hexadecimal, so "A" selects 10. The states
        // that take it fall out of the switch, back to normal.
        case STREAM_TEXT_COLOUR: GC::textForeground = HexDigitValue(byte); break;
        case STREAM_BACK_COLOUR: GC::textBackground = HexDigitValue(byte); break;
        case STREAM_TEXT_MODE: GC::textMode = HexDigitValue(byte); break;
        default:
            // The state is the stored lead byte: 0xB0 followed by 0xA1 draws code 0xB0A1.
            sink.DrawChar(GC::textX, GC::textY, GC::streamState << 8 | byte);
            GC::textX += 16;
            break;
    }
    GC::streamState = STREAM_NORMAL;
}

// Forgets a half-received pair or escape code, which would otherwise swallow the first byte of the
// next text. Position and colours stay.
void ResetTextStream() { GC::streamState = STREAM_NORMAL; }

void DrawTextLimited(GraphicsContext& sink, const char* text, int n)
{
    // Leaves before the first DeferSurfaceUpdate call, so that the calls with 0 and 1 stay paired.
    if (text == nullptr) return;
    DeferSurfaceUpdate(0);
    ResetTextStream();
    int columns = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0 && columns < n) {
        int width = 1;
        if (*p == '\t') {
            // Tab stops are counted from the start of this text: at column 3 the width is 5. A tab
            // may carry columns past n, which just ends the loop.
            width = (columns / 8 + 1) * 8 - columns;
        } else if (IsGbkLeadByte(*p) && p[1] != 0) {
            // A pair needs both columns: with n = 5 and 4 used, it is left out whole.
            if (columns + 2 > n) break;
            PutTextStreamChar(sink, *p++);
            width = 2;
        }
        PutTextStreamChar(sink, *p++);
        columns += width;
    }
    DeferSurfaceUpdate(1);
}

i32 PrintContextFormat(GraphicsContext& sink, const char* format, FormatArgList args)
{
    DeferSurfaceUpdate(0);
    ResetTextStream();
    // The sink keeps only a pointer to this function object, so it needs a name and must live
    // through the call.
    auto feed = [&sink](int c) { PutTextStreamChar(sink, c); };
    i32 count = FormatToSink(MakeCharSink(feed), format, args);
    DeferSurfaceUpdate(1);
    return count;
}

int HexDigitValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

void EmboldenGlyph(uint8_t* glyph, int wide)
{
    if (GC::bold != 1) return;
    for (int r = 0; r < GLYPH_HEIGHT; ++r) {
        if (wide) {
            unsigned row = static_cast<unsigned>(glyph[r * 2] << 8 | glyph[r * 2 + 1]);
            // Both bytes are joined first so that a bit can cross between them: 0x00 0x80 becomes
            // 0x01 0x80. In a narrow row 0x18 becomes 0x38. A bit shifted out at the top is lost.
            row |= row << 1;
            glyph[r * 2] = static_cast<uint8_t>(row >> 8);
            glyph[r * 2 + 1] = static_cast<uint8_t>(row);
        } else {
            glyph[r] = static_cast<uint8_t>(glyph[r] | glyph[r] << 1);
        }
    }
}

void BeginLoadingGlyphs() { HostBeginLoadingGlyphs(); }

void RenderGbkGlyph(uint16_t code, uint8_t out[WIDE_GLYPH_BYTES]) { HostRenderWideGlyph(code, out); }

void RenderAsciiGlyph(uint8_t code, uint8_t out[NARROW_GLYPH_BYTES]) { HostRenderNarrowGlyph(code, out); }

void SetOutOfMemoryHook(OutOfMemoryHook hook)
{
    g_outOfMemoryHook = hook;
    // StandardNewHandler removes itself when it runs without a hook, so setting a hook has to
    // install it again.
    if (hook != nullptr && g_newHandlerInstalled) std::set_new_handler(StandardNewHandler);
}

int InitSystem()
{
    g_graphicsStarted = CreateGraphics() == 0;
    if (g_graphicsStarted) InitGraphicsContext();
    // A hook set before this call is dropped, so hooks must be set after it. The handler is
    // installed even when the graphics failed to start.
    g_outOfMemoryHook = nullptr;
    g_previousNewHandler = std::set_new_handler(StandardNewHandler);
    g_newHandlerInstalled = true;
    return g_graphicsStarted ? 1 : 0;
}

int LibraryNewHandler(size_t size)
{
    if (g_outOfMemoryHook == nullptr) return 0;
    g_outOfMemoryHook(size);
    return 1;
}

// Gives back the earlier new handler first and clears the flag, so a later SetOutOfMemoryHook will
// not reinstall ours. The surface is cleared before it may be freed, and ExitGraphics comes last,
// whether or not the graphics started.
void ShutdownSystem(int exitCode, int freeFlag)
{
    if (g_newHandlerInstalled) std::set_new_handler(g_previousNewHandler);
    g_newHandlerInstalled = false;
    if (g_graphicsStarted) {
        ClearCurrentSurface();
        if (freeFlag) FreeGraphics();
    }
    ExitGraphics(exitCode);
}
