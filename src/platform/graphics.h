// The graphics context through which the game draws on the current surface, the text stream
// with its GBK pairs and ESC codes, the glyphs, and the library's start-up and exit.
//
// The context's fields are module state (static members): there is one context. Its one
// virtual operation, DrawChar, is what the text sinks (the canvas and overlay sinks) override;
// the context's own draws on the screen (DrawScreenChar). Every drawing operation does nothing
// while the clip is empty.
//
// Text-stream codes: a GBK lead byte and the next byte form one 16-pixel character; TAB moves to
// the next multiple of 64 pixels; LF goes down lineHeight to leftMargin; CR back to leftMargin;
// ESC "C" h, ESC "B" h and ESC "M" h set the text colour, background and mode to the hex digit
// h; ESC and another byte draw both bytes without moving; any other byte is one 8-pixel
// character. Every print call starts with a clean stream, so a text cut after a lead byte or an
// ESC does not garble the next one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/format.h"
#include "platform/support.h"

constexpr int GLYPH_HEIGHT = 16;
constexpr int WIDE_GLYPH_BYTES = 32;  // 16 rows of 2 bytes, MSB = leftmost pixel
constexpr int NARROW_GLYPH_BYTES = 16;  // 16 rows of 1 byte
constexpr int TEXT_TAB_PIXELS = 64;
constexpr int TEXT_ESC = 27;

// streamState values; a GBK lead byte (0x81..0xFE) is kept as the state while its trail byte
// is awaited.
constexpr int STREAM_NORMAL = 0;
constexpr int STREAM_AFTER_ESC = 1;
constexpr int STREAM_TEXT_COLOUR = 2;
constexpr int STREAM_BACK_COLOUR = 3;
constexpr int STREAM_TEXT_MODE = 4;

class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    // Draws one visible character of the text stream at (x, y), relative to the drawing offset.
    virtual void DrawChar(int x, int y, int code);

    static Rect screenRect;
    static Point drawOffset;  // added to drawing coordinates (the surface origin)
    static Rect clipRect;  // in screen coordinates
    static bool clipNonEmpty;
    static int textX, textY;  // relative to the drawing offset
    static int leftMargin;
    static int lineHeight;
    static int textForeground, textBackground;
    static int textMode;  // the fill mode of glyphs
    static int bold;
    static int streamState;
    static int savedPlaneMode;
};

// The context's own sink: characters go to the screen.
extern GraphicsContext g_graphicsContext;

// Every field back to its initial value, without touching the surfaces (tests).
void ResetGraphicsContext();

void InitGraphicsContext();
void SetClipRect(const Rect& rect);
void SetDrawOffset(int x, int y);
void RestoreDrawOffset(const Point& saved);
void DrawLine(int x1, int y1, int x2, int y2, uint32_t pattern);
void DrawBox(int x1, int y1, int x2, int y2, int kind);
void DrawBoxRect(const Rect& rect, int kind);
void PutPlanarImage(int x, int y, int w, int h, int extraFlag, uint8_t pattern, const uint8_t* data);
void PutPlanarImageRect(const Rect& rect, int extraFlag, uint8_t pattern, const uint8_t* data);
void GetPlanarImage(int x, int y, int w, int h, uint8_t* buffer);
void PutMonoBitmap(int x, int y, int w, int h, const uint8_t* bits);
void CopyArea(int sx, int sy, int w, int h, int dx, int dy);
// False when the picture's data end early (the rows decoded are drawn) or it cannot be drawn.
bool PutCompressedImage(int x, int y, int w, int h, const uint8_t* data, size_t size);
void PutPixelImage(int x, int y, int w, int h, const uint8_t* buffer);
void GetPixelImage(int x, int y, int w, int h, uint8_t* buffer);
void SwapImage(int x, int y, int w, int h, uint8_t* buffer);
void SetTextColours(int foreground, int background, int mode);

// Text.
void DrawScreenChar(int x, int y, int code);
void PutTextStreamChar(GraphicsContext& sink, int byte);
// Feeds the text until its end or until n columns are used (a byte is a column; a TAB counts
// up to the next multiple of 8; a double-byte character that would pass n is not begun).
void DrawTextLimited(GraphicsContext& sink, const char* text, int n);
i32 PrintContextFormat(GraphicsContext& sink, const char* format, FormatArgList args);
template <typename... A>
requires FormatArgs<A...> i32 PrintContextFormat(GraphicsContext& sink, const char* format, const A&... args)
{
    return PrintContextFormat(sink, format, FormatArgList(MakeFormatArgs(args...)));
}
// A fresh stream: no pending lead byte or ESC code.
void ResetTextStream();
int HexDigitValue(int c);
// When bold is on, every row ORed with itself shifted one pixel left (wide: across both bytes).
void EmboldenGlyph(uint8_t* glyph, int wide);
// Starts opening the system font while start-up goes on.
void BeginLoadingGlyphs();
void RenderGbkGlyph(uint16_t code, uint8_t out[WIDE_GLYPH_BYTES]);
void RenderAsciiGlyph(uint8_t code, uint8_t out[NARROW_GLYPH_BYTES]);

// Start-up and exit of the library.
using OutOfMemoryHook = void (*)(size_t size);
void SetOutOfMemoryHook(OutOfMemoryHook hook);
// 1 when the graphics started.
int InitSystem();
// Called when a heap allocation fails: 1 after calling the hook (the allocation is retried),
// 0 when no hook is installed (the allocation fails).
int LibraryNewHandler(size_t size);
void ShutdownSystem(int exitCode, int freeFlag);
