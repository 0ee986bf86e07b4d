// Months: the fifty-year run of the long-run test (eight computer forces, every monthly,
// quarterly, yearly and historical event, the free data set's messages), without its
// invariant checks. Reported as months per CPU second; each iteration is one seed's fifty years.
#include <benchmark/benchmark.h>

#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "month_runs.h"
#include "support/free_messages.h"
#include "support/long_run_world.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/personnel.h"
#include "world/script_vocab.h"

namespace {

void BM_FiftyYearsOfMonths(benchmark::State& state)
{
    QuietPresenter presenter;
    const auto prepare = [&](WorldFixture& world, const ScopedGameDirs& dirs, u32 seed, std::string* error) {
        SetMessageSpeed(0);
        SetDateSeed(0x1234567u);
        SetScenarioNumber(1);
        SetEventPresenter(&presenter);
        UseFreeSetMessages();
        ResetScriptVocab();
        SeedRandom(static_cast<i32>(seed * 7777));
        SetYear(LONG_RUN_START_YEAR - 1);
        g_worldHeader.month = 12;
        g_worldHeader.season = SEASON_WINTER;
        BuildLongRunWorld(world);
        SetOfficerPersonIndexCheck(false);  // the tests' comparison with a scan is not timed
        return WriteLongRunLaterOfficers(dirs.DataPath("TAIKI.HN"), error);
    };
    RunSeededMonths(state, prepare, [](HeadlessHarness&, WorldFixture&) -> u64 {
        for (u32 month = 0; month < 12 * LONG_RUN_YEARS; ++month) {
            RunMonthStart();
            StandInForTheSearchForTalent();
        }
        return 12 * LONG_RUN_YEARS;
    });
    SetEventPresenter(nullptr);
    ResetScriptVocab();
    SetMessageBlockReader(nullptr);
}
BENCHMARK(BM_FiftyYearsOfMonths)->Unit(benchmark::kMillisecond);

}  // namespace
