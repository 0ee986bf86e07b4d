// Temporary stand-ins for the graphics-context and canvas calls (drawing does nothing).
#include "toolkit/pending_platform_calls.h"

// These statics are one state shared by every context, derived sinks included. Screen and clip
// rectangle both start as the full 640 x 480.
Rect GraphicsContext::screenRect{{0, 0}, {640, 480}};
Point GraphicsContext::drawOffset{};
Rect GraphicsContext::clipRect{{0, 0}, {640, 480}};
int GraphicsContext::textX = 0;
int GraphicsContext::textY = 0;
int GraphicsContext::leftMargin = 0;
GraphicsContext g_graphicsContext;
CanvasTextSink g_canvasTextSink;

void GraphicsContext::DrawChar(int, int, int) {}
void CanvasTextSink::DrawChar(int, int, int) {}
void CanvasTextSink::Reset() {}
// Replaces the previous offset instead of adding to it, so a nested view has to pass its total
// offset.
void SetDrawOffset(int x, int y) { GraphicsContext::drawOffset = {x, y}; }
// Stored as given, without being cut to screenRect.
void SetClipRect(const Rect& rect) { GraphicsContext::clipRect = rect; }
void DrawLine(int, int, int, int, uint32_t) {}
void DrawBox(int, int, int, int, int) {}
void DrawBoxRect(const Rect&, int) {}
void PutPlanarImage(int, int, int, int, int, uint8_t, const uint8_t*) {}
void SetTextColours(int, int, int) {}
void DrawTextLimited(GraphicsContext&, const char*, int) {}
void SetTilePattern(int, const uint8_t*) {}
// Assigns a fresh object, so the initialisers in the struct are the one place that sets the
// starting values.
void Canvas::InitCanvas() { *this = Canvas{}; }
// Changes only origin and size. Cursor, colours and text mode survive, which lets callers set the
// rectangle before each drawing.
void Canvas::SetCanvasRect(const Rect& rect)
{
    originX = rect.pos.x;
    originY = rect.pos.y;
    width = rect.size.x;
    height = rect.size.y;
}
Rect Canvas::GetCanvasRect() const { return {{originX, originY}, {width, height}}; }
void Canvas::DrawCanvasBox(int, int, int, int, int, uint32_t) const {}
void Canvas::PutCanvasImage(int, int, int, int, int, const uint8_t*) const {}
void Canvas::PutCanvasPixelImage(int, int, int, int, int, const uint8_t*) const {}
// This call and the three after it leave the buffer untouched, so its contents must not be taken
// for screen pixels.
void Canvas::GetCanvasImage(int, int, int, int, uint8_t*) const {}
void Canvas::GetCanvasImage256(int, int, int, int, uint8_t*) const {}
void Canvas::SwapCanvasImage(int, int, int, int, uint8_t*) const {}
void Canvas::SwapCanvasImage256(int, int, int, int, uint8_t*) const {}
void Canvas::DrawCanvasBackground(int, int, int, int, uint32_t, int, int) {}
void Canvas::DrawCanvasFrame(int, int, int, int, int) const {}
void DeferCanvasUpdate(int) {}
void BlitPlanarRect(uint8_t*, int, int, int, int, int, int, int, const uint8_t*) {}
void ShiftPlanarRowsRight(int, const uint8_t*, uint8_t*) {}
