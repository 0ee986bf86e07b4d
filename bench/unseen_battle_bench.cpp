// One battle resolved unseen: ten defenders against ten attackers with a few battle skills,
// from set-up to the losing camp's retreat, quiet. Reported as battles per CPU second.
#include <benchmark/benchmark.h>

#include <optional>

#include "support/world_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/world.h"

namespace {

// Sets up one battle between two forces, saves the world and battle state, and then fights it
// repeatedly from that saved start. MarchIn turns each officer into a battle unit on one side.
// Only the battle itself is timed, not the set-up or the restoring of the state.
constexpr u32 DEFENDING_CITY = 10;
constexpr u32 ATTACKING_CITY = 11;

// Takes the officer out of his city's service, links officer and unit in both directions, and
// lists him with the side once his strength is set. The formation follows the side: 2 for side 1,
// 4 for side 3.
void MarchIn(u32 side, u32 officer, u32 soldiers, u32 delay)
{
    RemoveServingOfficer(GetOfficerCity(officer), officer);
    u32 unit = FindFreeBattleUnit();
    SetUnitOfficer(unit, officer);
    SetOfficerBattleUnit(officer, unit);
    BattleUnit& u = GetBattleUnit(unit);
    u.side = side;
    u.arrivalDelay = delay;
    SetOfficerSoldiers(officer, soldiers);
    SetOfficerTraining(officer, 60);
    SetOfficerMorale(officer, 60);
    SetOfficerFormation(officer, 1 + side);
    AddSideUnit(side, officer);
}

void BM_UnseenBattle(benchmark::State& state)
{
    std::optional<WorldFixture> fixture;
    fixture.emplace();
    ResetBattle();
    ResetBattleRecords();
    u32 forces[2] = {fixture->AddForce(DEFENDING_CITY), fixture->AddForce(ATTACKING_CITY)};
    for (u32 camp = 0; camp < 2; ++camp) {
        u32 side = camp == 0 ? 1 : 3;
        SetSideForce(side, forces[camp]);
        SetSideCamp(side, camp == 0 ? CAMP_DEFENDER : CAMP_ATTACKER);
        SetSideProvisions(side, 20000);
        MarchIn(side, GetForceRuler(forces[camp]), 8000, 0);
        // Nine officers join the ruler, with 2,700 to 8,300 soldiers, which makes 57,500 a side
        // with the ruler's 8,000. Numbers 3 and 7 arrive with a delay of 2.
        for (u32 i = 1; i < 10; ++i) {
            u32 o = fixture->AddOfficer(forces[camp], camp == 0 ? DEFENDING_CITY : ATTACKING_CITY);
            MarchIn(side, o, 2000 + 700 * i, i % 4 == 3 ? 2 : 0);
            static const u32 SKILLS[] = {SKILL_ILLUSION, SKILL_FLOOD_ATTACK, SKILL_AMBUSH, SKILL_RATTAN_ARMOUR};
            GiveOfficerSkill(o, SKILLS[i % 4]);
        }
    }
    g_targetCity = DEFENDING_CITY;
    g_defendingForce = forces[0];
    g_attackingForce = forces[1];
    g_battleUnseen = 1;
    // Copied after the whole set-up, since each battle alters these globals and the next must
    // begin from the same state.
    const World world = g_world;
    const Battle battle = g_battle;
    i32 seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InstallWorld(world);
        g_battle = battle;
        // Seeds run 1, 2, 3 and so on, so the battles vary within a run but the sequence is the
        // same in every run.
        SeedRandom(++seed);
        state.ResumeTiming();
        RunAutoBattle();
        benchmark::DoNotOptimize(GetBattleResult());
    }
    state.counters["battles_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    g_battleUnseen = 0;
}
BENCHMARK(BM_UnseenBattle);

}  // namespace
