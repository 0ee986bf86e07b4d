// The all-computer game of the long replay test: a free scenario played by the computer rulers
// alone for a hundred years, young officers coming of age each year, without its invariant
// checks. Reported as simulated months per CPU second; each iteration is one seed's hundred
// years (or up to the unification, or until no force is left).
#include <benchmark/benchmark.h>

#include <optional>

#include "flow/month.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "world/game_state.h"

namespace {

void BM_HundredYearsAllComputer(benchmark::State& state)
{
    HeadlessHarness harness;
    harness.StartGraphics();
    ScopedGameDirs dirs;
    u32 seed = 0;
    u64 months = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<WorldFixture> world;
        world.emplace();
        seed = seed % 10 + 1;
        if (!StartAllComputerGame(dirs, ALL_COMPUTER_SCENARIO, static_cast<i32>(1000 + 7919 * seed))) {
            state.SkipWithError("the free scenario cannot be set up");
            break;
        }
        SetMessageSpeed(0);  // nobody watches: the notices do not wait
        ScriptNoticeClosers(100);
        state.ResumeTiming();
        harness.Run([&] {
            for (u32 month = 0; month < 12 * ALL_COMPUTER_YEARS; ++month) {
                if (GetMonth() == 12) {
                    WelcomeYoungOfficers(*world);
                }
                PlayAllComputerMonth();
                ++months;
                if (TestStateFlag(GAME_STATE_UNIFIED)) {
                    return;
                }
            }
        });
    }
    state.counters["months_per_cpu_s"] = benchmark::Counter(static_cast<double>(months), benchmark::Counter::kIsRate);
    ResetTurnEngine();
}
BENCHMARK(BM_HundredYearsAllComputer)->Unit(benchmark::kMillisecond);

}  // namespace
