// Fuzz target: texts of any bytes through the text stream and the canvas sink (message texts
// come from the data files), printed into a canvas that reaches past the surface's edges.
#include <string>

#include "fuzz_host.h"
#include "platform/canvas.h"
#include "world/game_state.h"

namespace {

bool StartScreen()
{
    StartFuzzScreen(320, 240);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t length)
{
    static bool started = StartScreen();
    (void)started;
    if (length < 2) return 0;
    SetMessageSpeed(0);
    GraphicsContext::bold = input[0] & 1;
    Canvas canvas;
    canvas.SetCanvasBounds(static_cast<int8_t>(input[1]), static_cast<int8_t>(input[0]) * 2, 400, 300);
    std::string text(reinterpret_cast<const char*>(input + 2), length - 2);
    canvas.PrintCanvasText(text.c_str());
    canvas.PrintCanvasFormat("%s%d", text.c_str(), 7);
    DrawTextLimited(g_graphicsContext, text.c_str(), input[1]);
    return 0;
}
