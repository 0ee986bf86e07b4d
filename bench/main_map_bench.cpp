// The main map screen on the free data set, 640 x 480: one step of edge scrolling (the screen
// copied over by 16 pixels and the new column or row drawn, the main map window lifted as the
// scroll loop has it) and a full redraw of the screen (the map, the main map window with its
// status panel and command bar, the turn banner). Both are meant to stay well under 1 ms.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "toolkit/view.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/main_map_start.h"
#include "support/world_fixture.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

struct MainScreen {
    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    std::optional<WorldFixture> world;

    MainScreen()
    {
        StartMainMap(harness, 0, dialogs, world);
        ResetMainMapScroll();
        ShowMainMapWindow();
        DrawTurnBanner(0);
    }
    ~MainScreen() { EndMainMap(); }
};

// Back and forth across the whole map, right then down then left then up.
void BM_EdgeScrollStep(benchmark::State& state)
{
    MainScreen screen;
    MainMapWindow* lifted = LiftMainMapWindow();
    u32 direction = MAP_EDGE_RIGHT;
    for (auto _ : state) {
        ScrollMainMap(direction);
        if (GetMainMapScroll() == StepMapScroll(GetMainMapScroll(), direction)) {
            direction = direction == MAP_EDGE_RIGHT  ? MAP_EDGE_DOWN
                        : direction == MAP_EDGE_DOWN ? MAP_EDGE_LEFT
                        : direction == MAP_EDGE_LEFT ? MAP_EDGE_UP
                                                     : MAP_EDGE_RIGHT;
        }
    }
    PutBackMainMapWindow(lifted);
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EdgeScrollStep);

void BM_MainScreenRedraw(benchmark::State& state)
{
    MainScreen screen;
    for (auto _ : state) {
        ScopedDraw draw;
        DrawVisibleMap();
        PaintMainMapWindow();
        g_turnBannerShown = 0;
        DrawTurnBanner(0);
    }
    state.counters["redraws_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainScreenRedraw);

}  // namespace
