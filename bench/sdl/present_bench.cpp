// Presenting the game's 640 x 480 8-bit frame through its palette into the window's texture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "host/sdl/sdl_internal.h"

namespace {

struct Frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    HostRgb palette[256];
    Frame()
    {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 640);
        for (int n = 0; n < 256; ++n) palette[n] = {uint8_t(n), uint8_t(255 - n), uint8_t(n * 3)};
    }
    HostFrame View() const { return {pixels.data(), 640, 640, 480, palette}; }
};

bool Open()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    static const bool open = HostOpenWindow("bench", 640, 480);
    return open;
}

// The whole frame through the palette, palette unchanged (a full redraw).
void BM_PresentFullFrame(benchmark::State& state)
{
    if (!Open()) return state.SkipWithError("no window");
    Frame f;
    for (auto _ : state) HostPresent(f.View(), 0, 0, 640, 480);
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMicrosecond);

// The same, and the result uploaded into the window's texture and drawn into the back buffer.
void BM_PresentIntoTexture(benchmark::State& state)
{
    if (!Open()) return state.SkipWithError("no window");
    Frame f;
    for (auto _ : state) {
        HostPresent(f.View(), 0, 0, 640, 480);
        SdlHostDrawFrame();
    }
}
BENCHMARK(BM_PresentIntoTexture)->Unit(benchmark::kMicrosecond);

// A fade step: only the palette changes, which converts the whole frame again.
void BM_PresentPaletteChange(benchmark::State& state)
{
    if (!Open()) return state.SkipWithError("no window");
    Frame f;
    uint8_t step = 0;
    for (auto _ : state) {
        f.palette[17].r = ++step;
        HostPresent(f.View(), 0, 0, 1, 1);
    }
}
BENCHMARK(BM_PresentPaletteChange)->Unit(benchmark::kMicrosecond);

// A full frame put on the screen as well (texture to the window, letterboxed).
void BM_PresentAndShow(benchmark::State& state)
{
    if (!Open()) return state.SkipWithError("no window");
    Frame f;
    for (auto _ : state) {
        HostPresent(f.View(), 0, 0, 640, 480);
        SdlHostDrawFrame();
        SDL_RenderPresent(SdlHostRenderer());
    }
}
BENCHMARK(BM_PresentAndShow)->Unit(benchmark::kMicrosecond);

}  // namespace
