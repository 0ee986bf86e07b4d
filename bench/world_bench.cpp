// World: rebuilding the three city distance matrices, and a full selection query over 400
// officers (mask, weight routine and both picks).
#include <benchmark/benchmark.h>

#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/world.h"

namespace {

// 21 forces holding 42 of the 47 cities, a few alliances, and all 400 officer records in use:
// serving officers spread over the owned cities, the rest free.
void BuildBusyWorld()
{
    ResetWorld();
    StoreSetupFlags(0);
    SetForceCount(0);
    SeedRandom(42);
    for (u32 officer = 1; officer <= MAX_OFFICERS; ++officer) {
        OfficerState& s = *GetOfficerState(officer);
        s.stateFlags = OFFICER_STATUS_ORDINARY;
        s.war = static_cast<u8>(RandomBelow(101));
        s.intelligence = static_cast<u8>(RandomBelow(101));
        s.soldiers = static_cast<u16>(RandomBelow(10000));
    }
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        MakeOfficerRuler(force, force);
        AddServingOfficer(force, force);
        AddServingOfficer(force + MAX_FORCES, force);  // a second city
    }
    for (u32 officer = MAX_FORCES + 1; officer <= MAX_OFFICERS; ++officer) {
        u32 city = 1 + officer % (2 * MAX_FORCES);
        if (officer % 5 == 0) {
            SetOfficerCity(officer, city);
            MakeOfficerFree(city, officer);
        } else {
            SetOfficerForce(officer, GetCityOwner(city));
            AddServingOfficer(city, officer);
        }
    }
    for (u32 force = 1; force + 1 <= MAX_FORCES; force += 4) {
        SetAllianceMonths(force, force + 1, 6);
    }
}

u32 WarWeight(u32 officer) { return GetOfficerBaseWar(officer) + 1; }

void BM_RebuildThreeDistanceMatrices(benchmark::State& state)
{
    BuildBusyWorld();
    for (auto _ : state) {
        BuildCityDistanceMatrix(DISTANCE_ALL_CITIES);
        BuildCityDistanceMatrix(DISTANCE_OWN_CITIES);
        BuildCityDistanceMatrix(DISTANCE_OWN_AND_ALLIED);
        benchmark::DoNotOptimize(g_cityDistances[2][100]);
    }
}
BENCHMARK(BM_RebuildThreeDistanceMatrices)->Unit(benchmark::kMicrosecond);

void BM_RebuildCityRoutes(benchmark::State& state)
{
    BuildBusyWorld();
    for (auto _ : state) {
        RebuildCityRoutes();  // types 1 and 2 and the border bits
        benchmark::DoNotOptimize(g_cityDistances[1][100]);
    }
}
BENCHMARK(BM_RebuildCityRoutes)->Unit(benchmark::kMicrosecond);

void BM_QueryAllOfficersWeighted(benchmark::State& state)
{
    BuildBusyWorld();
    u32 count = 0;
    for (auto _ : state) {
        count = ListAllOfficersWeighted(QUERY_SERVING_AND_FREE | QUERY_PICK_MIN | QUERY_PICK_MAX, WarWeight,
                                        g_officerIdList);
        benchmark::DoNotOptimize(g_queryPicks.officerMax);
    }
    state.counters["officers"] = count;
}
BENCHMARK(BM_QueryAllOfficersWeighted)->Unit(benchmark::kMicrosecond);

}  // namespace
