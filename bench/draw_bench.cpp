// Drawing rates on the headless backend: full-screen compressed pictures decoded onto the surface,
// and GBK text printed through a canvas.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "datakit/picture_writer.h"
#include "host/glyphs.h"
#include "host/headless/headless.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/graphics.h"
#include "platform/surface.h"

namespace {

// Encodes a made-up scene before the timed loop, then decodes the same bytes onto the surface
// again and again, so the picture rates leave encoding out. The text runs share one routine and
// differ in the glyph source handed to it. Every run first sets the screen up afresh through
// StartScreen, because the surface, graphics and canvas state is global and would otherwise carry
// over from the run before.
constexpr int SCREEN_W = 640, SCREEN_H = 480;

void StartScreen()
{
    headless::Reset();
    ResetSurfaceModule();
    HostOpenWindow("bench", SCREEN_W, SCREEN_H);
    CreateSurface(MAIN_SURFACE_WINDOW, SCREEN_W, SCREEN_H, 1);
    CreateGraphics();
    ResetGraphicsContext();
    InitGraphicsContext();
    ResetCanvasModule();
}

// A picture like the game's: flat areas, gradients, repeated texture and some noise.
std::vector<uint8_t> MakeScene(int colours)
{
    std::vector<uint8_t> p(static_cast<size_t>(SCREEN_W * SCREEN_H));
    unsigned seed = 7;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            // The generator steps at every pixel, though only the ground uses it, and starts from
            // a fixed seed, so each run gets the same picture. The ground takes bits 16 and up
            // because the low bits of such a generator repeat in short cycles.
            seed = seed * 1103515245u + 12345u;
            unsigned v;
            if (y < 160)
                v = 40 + y / 8;  // sky gradient
            else if (y < 320)
                v = 100 + ((x / 16 + y / 16) % 2) * 8 + (x % 16) / 4;  // fields
            else
                v = 160 + ((seed >> 16) % 24);  // rough ground
            // With 256 colours the modulo changes nothing, since v stays within 40 to 183. With 16
            // it folds the bands together: the sky's 40 to 59 become 8 to 15 and then 0 to 11, the
            // fields' 100 to 111 become 4 to 15.
            p[static_cast<size_t>(y * SCREEN_W + x)] = static_cast<uint8_t>(v % static_cast<unsigned>(colours));
        }
    return p;
}

void BM_Picture256FullScreen(benchmark::State& state)
{
    StartScreen();
    SetPlaneMode(7);
    std::vector<uint8_t> data = EncodePicture256Colour(MakeScene(256).data(), SCREEN_W, SCREEN_H);
    for (auto _ : state)
        benchmark::DoNotOptimize(SurfacePutCompressedImage(0, 0, SCREEN_W, SCREEN_H, data.data(), data.size()));
    state.counters["pictures_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["data_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_Picture256FullScreen)->Unit(benchmark::kMillisecond);

void BM_Picture16FullScreen(benchmark::State& state)
{
    StartScreen();
    std::vector<uint8_t> data = EncodePicture16Colour(MakeScene(16).data(), SCREEN_W, SCREEN_H);
    for (auto _ : state)
        benchmark::DoNotOptimize(SurfacePutCompressedImage(0, 0, SCREEN_W, SCREEN_H, data.data(), data.size()));
    state.counters["pictures_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Picture16FullScreen)->Unit(benchmark::kMillisecond);

// 1,000 GBK characters, 40 to a line, printed through a canvas with the given glyph source.
void PrintThousandCharacters(benchmark::State& state, HostGlyphSource source)
{
    StartScreen();
    HostSelectGlyphSource(source);
    GraphicsContext::bold = 1;
    const std::string half("河川流经群山之间，城池与田野相连绵不断。"_gbk);
    std::string text;
    for (int i = 0; i < 25; ++i) text += half + half + "\n";
    // Each half is 20 two-byte characters, so 25 lines of 80 bytes and a newline make 2,025 bytes;
    // less the newlines and halved, that is 1,000.
    const double characters = static_cast<double>(text.size() - 25) / 2;  // 1,000
    Canvas canvas;
    canvas.SetCanvasBounds(0, 0, SCREEN_W, SCREEN_H);
    canvas.SetCanvasLineHeight(18);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    for (auto _ : state) canvas.PrintCanvasTextAt(0, 0, text.c_str());
    state.counters["characters_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * characters, benchmark::Counter::kIsRate);
    // Glyph source and bold are global, so both are set back for whichever benchmark follows.
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    GraphicsContext::bold = 0;
}

void BM_Print1000GbkCharacters(benchmark::State& state) { PrintThousandCharacters(state, HOST_GLYPHS_SYSTEM_FONT); }
BENCHMARK(BM_Print1000GbkCharacters)->Unit(benchmark::kMicrosecond);

void BM_Print1000GbkCharactersSynthetic(benchmark::State& state)
{
    PrintThousandCharacters(state, HOST_GLYPHS_SYNTHETIC);
}
BENCHMARK(BM_Print1000GbkCharactersSynthetic)->Unit(benchmark::kMicrosecond);

}  // namespace
