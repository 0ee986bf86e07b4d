// Months: the fifty-year run of the long-run test (eight computer forces, every monthly,
// quarterly, yearly and historical event, the free data set's messages), without its
// invariant checks. Reported as months per CPU second; each iteration is one seed's fifty years.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/personnel.h"
#include "world/script_vocab.h"

namespace {

void BM_FiftyYearsOfMonths(benchmark::State& state)
{
    HeadlessHarness harness;
    harness.StartGraphics();
    ScopedGameDirs dirs;
    QuietPresenter presenter;
    u32 seed = 0;
    u64 months = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<WorldFixture> world;
        world.emplace();
        SetMessageSpeed(0);
        SetDateSeed(0x1234567u);
        SetScenarioNumber(1);
        SetEventPresenter(&presenter);
        UseFreeSetMessages();
        ResetScriptVocab();
        seed = seed % 10 + 1;
        SeedRandom(static_cast<i32>(seed * 7777));
        SetYear(LONG_RUN_START_YEAR - 1);
        g_worldHeader.month = 12;
        g_worldHeader.season = SEASON_WINTER;
        BuildLongRunWorld(*world);
        SetOfficerPersonIndexCheck(false);  // the tests' comparison with a scan is not timed
        std::string error;
        if (!WriteLongRunLaterOfficers(dirs.DataPath("TAIKI.HN"), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
        for (u32 month = 0; month < 12 * LONG_RUN_YEARS; ++month) {
            RunMonthStart();
            StandInForTheSearchForTalent();
        }
        months += 12 * LONG_RUN_YEARS;
    }
    state.counters["months_per_cpu_s"] = benchmark::Counter(static_cast<double>(months), benchmark::Counter::kIsRate);
    SetEventPresenter(nullptr);
    ResetScriptVocab();
    SetMessageBlockReader(nullptr);
}
BENCHMARK(BM_FiftyYearsOfMonths)->Unit(benchmark::kMillisecond);

}  // namespace
