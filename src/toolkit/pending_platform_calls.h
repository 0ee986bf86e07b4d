// Temporary: the platform calls the toolkit makes, until the surface, input and graphics units
// are in place. Replaced by their own headers; nothing else includes this.
#pragma once

#include <cstdint>

#include "platform/support.h"

struct GraphicsContext {
    Rect screenRect{{0, 0}, {640, 480}};
    Point drawOffset{};
    Rect clipRect{{0, 0}, {640, 480}};
};
extern GraphicsContext g_graphicsContext;

void SetDrawOffset(i32 x, i32 y);
void SetClipRect(const Rect& rect);
void DrawBoxRect(const Rect& rect, i32 kind);
void SetTilePattern(int rows, const uint8_t* planar);

struct Canvas {
    i32 cursorX, cursorY, reserved, textColour, lineHeight, textMode, originX, originY, width,
        height, backColour;
};
void InitCanvas(Canvas* canvas);
void SetCanvasRect(Canvas* canvas, const Rect& rect);
Rect GetCanvasRect(const Canvas* canvas);
void DeferCanvasUpdate(int end);
void GetCanvasImage(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u8* out);
void GetCanvasImage256(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u8* out);
void PutCanvasImage(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, i32 mode, const u8* data);
void PutCanvasPixelImage(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, i32 mode, const u8* data);
void SwapCanvasImage(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u8* buffer);
void SwapCanvasImage256(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u8* buffer);
void DrawCanvasBox(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, i32 kind, u32 style);

void DrawBox(i32 x1, i32 y1, i32 x2, i32 y2, i32 kind);
void DrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u32 pattern);
void PutPlanarImage(i32 x, i32 y, i32 w, i32 h, i32 extraFlag, u8 pattern, const u8* data);
void SetTextColours(i32 foreground, i32 background, i32 mode);
// Prints a GBK text at (x, y) relative to the drawing offset; shaded through the canvas sink.
void PrintTextAt(i32 x, i32 y, const char* text, bool shaded);
void BlitPlanarRect(uint8_t* dst, int dstWidth, int dstHeight, int x, int y, int w, int h,
                    int transparent, const uint8_t* src);
void ShiftPlanarRowsRight(int shift, const uint8_t* src, uint8_t* dst);
void DrawCanvasBackground(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u32 style, u32 back, u32 tile);
void DrawCanvasFrame(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u32 style);
