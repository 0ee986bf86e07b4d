// The all-computer game of the long replay test: a free scenario played by the computer rulers
// alone for a hundred years, young officers coming of age each year, without its invariant
// checks. Reported as simulated months per CPU second; each iteration is one seed's hundred
// years (or up to the unification, or until no force is left).
#include <benchmark/benchmark.h>

#include <string>

#include "flow/month.h"
#include "month_runs.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/city_actions.h"
#include "support/long_run_world.h"
#include "world/game_state.h"
#include "world/personnel.h"

namespace {

void BM_HundredYearsAllComputer(benchmark::State& state)
{
    const auto prepare = [](WorldFixture&, const ScopedGameDirs& dirs, u32 seed, std::string* error) {
        if (!StartAllComputerGame(dirs, ALL_COMPUTER_SCENARIO, static_cast<i32>(1000 + 7919 * seed))) {
            *error = "the free scenario cannot be set up";
            return false;
        }
        SetMessageSpeed(0);  // nobody watches: the notices do not wait
        SetLureCandidateCheck(false);  // the tests' cross-checks are not what is measured
        SetAssessmentCheck(false);
        SetOfficerPersonIndexCheck(false);
        ScriptNoticeClosers(100);
        return true;
    };
    RunSeededMonths(state, prepare, [](HeadlessHarness& harness, WorldFixture& world) -> u64 {
        u64 months = 0;
        harness.Run([&] {
            for (u32 month = 0; month < 12 * ALL_COMPUTER_YEARS; ++month) {
                if (GetMonth() == 12) {
                    WelcomeYoungOfficers(world);
                }
                PlayAllComputerMonth();
                ++months;
                if (TestStateFlag(GAME_STATE_UNIFIED)) {
                    return;
                }
            }
        });
        return months;
    });
    ResetTurnEngine();
}
BENCHMARK(BM_HundredYearsAllComputer)->Unit(benchmark::kMillisecond);

}  // namespace
