// Temporary stand-ins for the graphics-context and canvas calls (drawing does nothing).
#include "toolkit/pending_platform_calls.h"

GraphicsContext g_graphicsContext;

void SetDrawOffset(i32 x, i32 y) { g_graphicsContext.drawOffset = {x, y}; }
void SetClipRect(const Rect& rect) { g_graphicsContext.clipRect = rect; }
void DrawBoxRect(const Rect&, i32) {}
void SetTilePattern(int, const uint8_t*) {}
void InitCanvas(Canvas* canvas) { *canvas = Canvas{0, 0, 0, 15, 20, 0, 0, 0, 640, 480, 0}; }
void SetCanvasRect(Canvas* canvas, const Rect& rect)
{
    canvas->originX = rect.pos.x;
    canvas->originY = rect.pos.y;
    canvas->width = rect.size.x;
    canvas->height = rect.size.y;
}
Rect GetCanvasRect(const Canvas* c) { return {{c->originX, c->originY}, {c->width, c->height}}; }
void DeferCanvasUpdate(int) {}
void GetCanvasImage(Canvas*, i32, i32, i32, i32, u8*) {}
void GetCanvasImage256(Canvas*, i32, i32, i32, i32, u8*) {}
void PutCanvasImage(Canvas*, i32, i32, i32, i32, i32, const u8*) {}
void PutCanvasPixelImage(Canvas*, i32, i32, i32, i32, i32, const u8*) {}
void SwapCanvasImage(Canvas*, i32, i32, i32, i32, u8*) {}
void SwapCanvasImage256(Canvas*, i32, i32, i32, i32, u8*) {}
void DrawCanvasBox(Canvas*, i32, i32, i32, i32, i32, u32) {}
void DrawBox(i32, i32, i32, i32, i32) {}
void DrawLine(i32, i32, i32, i32, u32) {}
void PutPlanarImage(i32, i32, i32, i32, i32, u8, const u8*) {}
void SetTextColours(i32, i32, i32) {}
void PrintTextAt(i32, i32, const char*, bool) {}
void BlitPlanarRect(uint8_t*, int, int, int, int, int, int, int, const uint8_t*) {}
void ShiftPlanarRowsRight(int, const uint8_t*, uint8_t*) {}
void DrawCanvasBackground(Canvas*, i32, i32, i32, i32, u32, u32, u32) {}
void DrawCanvasFrame(Canvas*, i32, i32, i32, i32, u32) {}
