// Temporary: the graphics-context, canvas and planar-bitmap calls the toolkit makes, declared as
// their units declare them, until those units are in place. Nothing else includes this.
#pragma once

#include <cstdint>

#include "platform/support.h"

// DrawTextLimited takes this class by reference, so a derived class can receive the characters by
// overriding DrawChar. The position and clip members are static: changing them through one object
// changes them for all.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    virtual void DrawChar(int x, int y, int code);
    static Rect screenRect;
    static Point drawOffset;
    static Rect clipRect;
    static int textX, textY;
    static int leftMargin;
};
extern GraphicsContext g_graphicsContext;

void SetClipRect(const Rect& rect);
void SetDrawOffset(int x, int y);
void DrawLine(int x1, int y1, int x2, int y2, uint32_t pattern);
void DrawBox(int x1, int y1, int x2, int y2, int kind);
void DrawBoxRect(const Rect& rect, int kind);
void PutPlanarImage(int x, int y, int w, int h, int extraFlag, uint8_t pattern, const uint8_t* data);
void SetTextColours(int foreground, int background, int mode);
void DrawTextLimited(GraphicsContext& sink, const char* text, int n);
void SetTilePattern(int rows, const uint8_t* planar);

// Holds plain values and owns nothing, so it can be copied or reset by assignment. The origin and
// size describe its rectangle; the default covers 640 x 480.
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
    void SetCanvasRect(const Rect& rect);
    Rect GetCanvasRect() const;
    // The const calls cannot move the cursor or change the colours. DrawCanvasBackground is the
    // one drawing call here without that promise.
    void DrawCanvasBox(int x, int y, int w, int h, int kind, uint32_t style) const;
    void PutCanvasImage(int x, int y, int w, int h, int mode, const uint8_t* data) const;
    void PutCanvasPixelImage(int x, int y, int w, int h, int mode, const uint8_t* data) const;
    // No buffer size is passed to the read and swap calls, so the caller must provide enough room
    // for w x h pixels.
    void GetCanvasImage(int x, int y, int w, int h, uint8_t* buffer) const;
    void GetCanvasImage256(int x, int y, int w, int h, uint8_t* buffer) const;
    void SwapCanvasImage(int x, int y, int w, int h, uint8_t* buffer) const;
    void SwapCanvasImage256(int x, int y, int w, int h, uint8_t* buffer) const;
    void DrawCanvasBackground(int x, int y, int w, int h, uint32_t style, int back, int tile);
    void DrawCanvasFrame(int x, int y, int w, int h, int style) const;
};
// Callers use it in pairs, 0 before a group of drawings and 1 after it, so no path may return
// between the two.
void DeferCanvasUpdate(int end);

class CanvasTextSink : public GraphicsContext {
public:
    void DrawChar(int x, int y, int code) override;
    void Reset();
};
extern CanvasTextSink g_canvasTextSink;

// The destination comes first here but last in ShiftPlanarRowsRight. With two writable buffers the
// compiler does not notice a mix-up.
void BlitPlanarRect(uint8_t* dst, int dstWidth, int dstHeight, int x, int y, int w, int h,
                    int transparent, const uint8_t* src);
void ShiftPlanarRowsRight(int shift, const uint8_t* src, uint8_t* dst);
