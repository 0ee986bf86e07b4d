// Canvases: rectangular text and drawing areas in screen coordinates with their own cursor,
// colours, line height and text mode, handed to the graphics context for each operation. And the
// overlay window, a canvas-based sprite layer on 8 x 8 cells.
//
// Printing goes through the canvas text sink, which adds the shade and pause codes of the game's
// texts (0x1A "A" d: shade level d; 0x1A "W": a message pause; 0x1A and another byte: dropped)
// and draws digits with its own glyphs.
//
// Style words of the drawing operations:
//   boxes:       bits 8-15 line mode, bits 0-7 colour; mode 1 also works in plane mode 7 (XOR on
//                palette indexes)
//   lines:       bits 4-7 line mode, bits 0-3 colour, bits 8-15 a dash byte b used as b x 257
//                (a style below 256 draws solid)
//   bitmaps:     bits 8-15 fill mode, bits 0-3 colour; the background is the canvas's backColour
//   three-plane images: bits 0-7 line mode; bit 15 clear: the fourth plane is all set, set: clear
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/format.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/support.h"

constexpr int CANVAS_FRAME_STYLES = 14;
constexpr int CANVAS_FRAME_STYLE_BYTES = 80;
constexpr int CANVAS_PICTURE_PALETTE_BYTES = 48;
constexpr uint32_t SEASON_TILE_OFFSET = 60080;  // in "GraphMem"
constexpr uint32_t SEASON_TILE_BYTES = 1024;  // 128 x 64, one bit a pixel
constexpr int SEASON_TILE_COUNT = 4;
constexpr int SHADE_CODE = 0x1A;

// The season whose tile a background of tile 0 shows; the game state hands it down.
extern u32 g_canvasSeason;
void SetCanvasSeason(u32 season);
constexpr int OVERLAY_CELL = 8;

// The fields start as InitCanvas sets them.
struct Canvas {
    i32 cursorX = 0;
    i32 cursorY = 0;
    i32 reserved = 0;
    i32 textColour = 15;
    i32 lineHeight = 20;
    i32 textMode = 0;
    i32 originX = 0;
    i32 originY = 0;
    i32 width = 640;
    i32 height = 480;
    i32 backColour = 0;

    void InitCanvas();
    void SetCanvasBounds(int x, int y, int w, int h);
    void SetCanvasBoundsWithin(const Canvas& other, int x, int y, int w, int h);
    void SetCanvasRect(const Rect& rect);
    Rect GetCanvasRect() const;
    void SetCanvasCursor(int x, int y);
    void SetCanvasCursorX(int x);
    void SetCanvasTextColour(int colour);
    void SetCanvasColours(int text, int back);
    void SetCanvasLineHeight(int h);
    void SetCanvasTextMode(int mode);
    void ApplyCanvasClip() const;
    void ApplyCanvasTextState() const;
    void StoreCanvasCursor();

    // Printing: inside a deferred update, with the canvas's clip and text state; the cursor is
    // taken back afterwards.
    void PrintCanvasText(const char* text);
    void PrintCanvasTextAt(int x, int y, const char* text);
    i32 PrintCanvasFormat(const char* format, FormatArgList args);
    i32 PrintCanvasFormatAt(int x, int y, const char* format, FormatArgList args);
    template <typename... A>
    requires FormatArgs<A...> i32 PrintCanvasFormat(const char* format, const A&... args)
    {
        return PrintCanvasFormat(format, FormatArgList(MakeFormatArgs(args...)));
    }
    template <typename... A>
    requires FormatArgs<A...> i32 PrintCanvasFormatAt(int x, int y, const char* format, const A&... args)
    {
        return PrintCanvasFormatAt(x, y, format, FormatArgList(MakeFormatArgs(args...)));
    }

    // Drawing, in canvas coordinates, clipped to the canvas.
    void DrawCanvasBox(int x, int y, int w, int h, int kind, uint32_t style) const;
    void FillCanvasRect(int x, int y, int w, int h, uint32_t style) const;
    void ClearCanvas(uint32_t style);
    void DrawCanvasLine(int x1, int y1, int x2, int y2, uint32_t style) const;
    // Up to 16 rows of 4 bytes (one a plane), rotated so that row 0 falls on canvas row y.
    void SetCanvasTilePattern(int y, int rows, const uint8_t* data) const;
    void FillCanvasPatternRect(int x, int y, int w, int h, const uint8_t* data, int rows) const;
    void PutCanvasImage(int x, int y, int w, int h, int mode, const uint8_t* data) const;
    void PutCanvasImage3Plane(int x, int y, int w, int h, uint32_t style, const uint8_t* data) const;
    void PutCanvasPixelImage(int x, int y, int w, int h, int mode, const uint8_t* data) const;
    void PutCanvasMonoBitmap(int x, int y, int w, int h, uint32_t style, const uint8_t* bits) const;
    void GetCanvasImage(int x, int y, int w, int h, uint8_t* buffer) const;
    void GetCanvasImage256(int x, int y, int w, int h, uint8_t* buffer) const;
    void SwapCanvasImage(int x, int y, int w, int h, uint8_t* buffer) const;
    void SwapCanvasImage256(int x, int y, int w, int h, uint8_t* buffer) const;
    void CopyCanvasArea(int sx, int sy, int w, int h, int dx, int dy) const;
    // A 16-colour compressed picture behind its 48-byte palette header; false as
    // PutCompressedImage, and for data shorter than the header.
    bool PutCanvasCompressedImage(int x, int y, int w, int h, const uint8_t* data, size_t size) const;
    // Tiles a season background (tile 1..4, or 0 for the current season) over the canvas,
    // clipped to (x, y, w, h).
    void DrawCanvasBackground(int x, int y, int w, int h, uint32_t style, int back, int tile);
    void DrawCanvasFrame(int x, int y, int w, int h, int style) const;
    // The 72 x 88 frame round a face picture.
    void DrawCanvasFaceFrame(int x, int y) const;
};
static_assert(sizeof(Canvas) == 44);

// Called with every text a canvas prints and where it starts (canvas coordinates), so that a
// watcher (a test) can read a screen; null when nobody watches.
extern void (*g_canvasTextObserver)(const char* text, int x, int y);

// The graphics context's text cursor.
Point GetContextTextCursor();
// Moves the graphics context's text cursor back by n characters of 8 pixels (the codes of the
// canvas sink take no room); the margin stays.
void BackUpTextCursor(int n);
// 0 begin, 1 end; a nesting counter of its own around DeferSurfaceUpdate.
void DeferCanvasUpdate(int end);

// The sink through which canvases print.
class CanvasTextSink : public GraphicsContext {
public:
    void DrawChar(int x, int y, int code) override;
    // A fresh parser and plain glyphs.
    void Reset();

    int shadeLevel = 0;
    int codeState = 0;  // 0 normal, 1 after 0x1A, 2 after 0x1A "A"
};
extern CanvasTextSink g_canvasTextSink;

// The digit glyphs of the canvas sink, 8 x 16.
extern const std::array<std::array<uint8_t, NARROW_GLYPH_BYTES>, 10> CANVAS_DIGIT_GLYPHS;
// The frame styles: a 4-row pattern for the left and right edges, one for the top and one for
// the bottom edge (4 bytes a row), then the 4 x 4 four-plane image of both top corners and of
// both bottom corners.
extern const std::array<std::array<uint8_t, CANVAS_FRAME_STYLE_BYTES>, CANVAS_FRAME_STYLES> CANVAS_FRAME_TABLE;

// A sprite layer: sprites are composed into an off-screen four-plane image over a clean
// background image; 8 x 8 cells drawn this frame (bit 1) or the last (bit 0) are restored and
// copied to the screen at a fixed pace.
struct OverlayWindow : Canvas {
    i32 cellsWide = 0;
    i32 cellsHigh = 0;
    std::vector<uint8_t> dirtyMap;  // (cellsWide + 1) x (cellsHigh + 1)
    std::vector<uint8_t> rowBuffer;  // one band of 8 rows, cellsWide x 32 bytes
    MemoryBlock* composedBlock = nullptr;
    i32 composedOffset = -1;
    MemoryBlock* backgroundBlock = nullptr;
    i32 backgroundOffset = -1;
    i32 restoredFlag = 1;
    i32 refreshInterval = 0;
    u32 lastRefreshTick = 0;

    void InitOverlay();
    // x is rounded down and w and h up to multiples of 8.
    void CreateOverlay(int x, int y, int w, int h, MemoryBlock* image, i32 imageOffset, MemoryBlock* background,
                       i32 backOffset, int markAll);
    void FreeOverlayBuffers();
    void DestroyOverlay();
    // True when any cell was marked.
    bool MarkOverlayDirty(int x, int y, int w, int h);
    void DrawOverlayImage(int x, int y, int w, int h, int mode, MemoryBlock* block, i32 offset);
    i32 PrintToOverlay(const char* format, FormatArgList args);
    template <typename... A>
    requires FormatArgs<A...> i32 PrintToOverlay(const char* format, const A&... args)
    {
        return PrintToOverlay(format, FormatArgList(MakeFormatArgs(args...)));
    }
    void RestoreOverlayBackground();
    bool IsOverlayRefreshDue() const;
    void RefreshOverlay(int noWait);

    // The composed and background images; null when not set or too small for the overlay.
    uint8_t* ComposedImage() const;
    uint8_t* BackgroundImage() const;
    uint8_t& Cell(int cx, int cy) { return dirtyMap[static_cast<size_t>(cy * (cellsWide + 1) + cx)]; }
};

// Module state back to the start (the canvas deferral counter and the sinks).
void ResetCanvasModule();
