#pragma once
// The frame of the long-run benchmarks: a headless program with its graphics, a game folder, and
// for each iteration a fresh world of the next of ten seeds, set up untimed and played timed,
// reported as simulated months per CPU second.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"

// prepare(world, dirs, seed, error) sets the game up and says whether it could; play(harness,
// world) plays it and answers the months it played.
template <typename Prepare, typename Play>
void RunSeededMonths(benchmark::State& state, Prepare prepare, Play play)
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
        std::string error;
        if (!prepare(*world, dirs, seed, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
        months += play(harness, *world);
    }
    state.counters["months_per_cpu_s"] = benchmark::Counter(static_cast<double>(months), benchmark::Counter::kIsRate);
}
