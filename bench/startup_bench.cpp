// Start-up: from the main window to the main loop (InitGame) on the free data set, without
// movies, on the headless backend. Reported beside the time: the peak resident memory while it
// ran, and the virtual time its fades and pauses take (wall time in the real program), in all,
// up to the first frame and up to the size menu (bench/sdl_startup.sh measures the real program
// between the same two moments).
//
// The data set is the one built beside the benchmark (build/data), or HESHUAN_BENCH_DATA.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/startup.h"
#include "host/headless/headless.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "toolkit/popup_menu.h"

namespace {

void ResetProgram()
{
    headless::Reset();
    ResetSurfaceModule();
    ResetInputModule();
    ResetShellState();
    ResetStartup();
}

// When the size menu came up, on the virtual clock.
uint32_t g_menuShownAt = 0;

// The player takes the 640 x 480 window in the size menu a large display brings up.
void ScriptTheSizeChoice()
{
    headless::When([] {
        if (dynamic_cast<PopupMenuWindow*>(g_windowManager.front) == nullptr) return false;
        g_menuShownAt = headless::Now();
        return true;
    });
    headless::IdlePolls(5);
    headless::Do([] {
        auto* menu = dynamic_cast<PopupMenuWindow*>(g_windowManager.front);
        Point o = menu->GetScreenOrigin();
        int x = o.x + 4 + static_cast<int>(menu->textWidth) / 2, y = o.y + 16 + 10;
        headless::Press(x, y);
        headless::IdlePolls(10);
        headless::Release(x, y);
    });
}

// The peak resident set since the last ResetPeakResident, in bytes (0 when unknown).
void ResetPeakResident()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double PeakResidentBytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtod(line + 6, nullptr);
    std::fclose(f);
    return kb * 1024;
}

void BM_StartUpToTheMainLoop(benchmark::State& state)
{
    const char* override = std::getenv("HESHUAN_BENCH_DATA");
    const std::string dataDir = override != nullptr && override[0] ? override : FreeDataSetDirectory();
    std::string found;
    if (!FindFileInDirectory(dataDir, "MESSAGE.HN", &found)) {
        state.SkipWithError(("no free data set in " + dataDir).c_str());
        return;
    }
    const std::string userDir = "/tmp/heshuan-startup-bench";
    double virtualMs = 0, virtualFirstFrameMs = 0;
    ResetProgram();
    ResetPeakResident();
    for (auto _ : state) {
        state.PauseTiming();
        ResetProgram();
        SetDataDirectory(dataDir.c_str());
        SetUserDirectory(userDir.c_str());
        headless::SetUsableDisplaySize(1024, 768);
        ScriptTheSizeChoice();
        state.ResumeTiming();
        try {
            InitInstance(1, 0);
            InitGame();
        } catch (const headless::ExitRequest& exit) {
            state.SkipWithError(("start-up ended with code " + std::to_string(exit.code)).c_str());
            break;
        }
        virtualMs = headless::Now();
        virtualFirstFrameMs = headless::Presents().empty() ? 0 : headless::Presents().front().atMs;
    }
    state.counters["peak_rss_MB"] = PeakResidentBytes() / (1024.0 * 1024.0);
    state.counters["virtual_ms"] = virtualMs;
    state.counters["virtual_ms_to_first_frame"] = virtualFirstFrameMs;
    state.counters["virtual_ms_to_menu"] = g_menuShownAt;
    ResetProgram();
    ResetFiles();
}
BENCHMARK(BM_StartUpToTheMainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
