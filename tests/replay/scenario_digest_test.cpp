// Each scenario of the free data set, read into the world and played for ten years of months
// (the month start and every force's turn) from a fixed seed, must leave the same saved slot as
// before: its digest is kept in scenario_digests.txt beside this file. A change of the game's
// rules that is meant changes the digests; HESHUAN_REWRITE_DIGESTS=1 writes the new ones (see
// the README). Any other change that moves a digest changed what the game does.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flow/month.h"
#include "flow/later_officers.h"
#include "support/free_messages.h"
#include "support/free_scenarios.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "support/world_invariants.h"
#include "world/game_state.h"
#include "world/saves.h"

namespace {

constexpr u32 YEARS = 10;
constexpr i32 SEED = 20250;
const std::string DIGEST_FILE = std::string(HESHUAN_SOURCE_DIR) + "/tests/replay/scenario_digests.txt";

u64 Fnv1a(const std::vector<u8>& bytes)
{
    u64 h = 0xcbf29ce484222325ull;
    for (u8 b : bytes) {
        h = (h ^ b) * 0x100000001b3ull;
    }
    return h;
}

// scenario -> digest, from the lines "N 0123456789abcdef" (# begins a comment).
std::map<u32, u64> ReadDigests()
{
    std::map<u32, u64> digests;
    std::ifstream in(DIGEST_FILE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        u32 scenario = 0;
        std::string hex;
        if (fields >> scenario >> hex) {
            digests[scenario] = std::strtoull(hex.c_str(), nullptr, 16);
        }
    }
    return digests;
}

void WriteDigests(const std::map<u32, u64>& digests)
{
    std::ofstream out(DIGEST_FILE, std::ios::trunc);
    out << "# scenario, then FNV-1a (64 bits) of its save slot after ten years from a fixed seed.\n"
        << "# Written by test_replay with HESHUAN_REWRITE_DIGESTS=1; see the README.\n";
    for (const auto& [scenario, digest] : digests) {
        char hex[17];
        std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(digest));
        out << scenario << " " << hex << "\n";
    }
}

bool Rewriting()
{
    const char* flag = std::getenv("HESHUAN_REWRITE_DIGESTS");
    return flag != nullptr && flag[0] == '1';
}

// The whole run of one scenario in a fresh game: every module the month touches starts anew,
// so the result does not depend on what ran before in the same process.
u64 PlayTenYears(u32 scenario)
{
    HeadlessHarness harness;
    harness.StartGraphics();
    ScopedGameDirs dirs;
    EXPECT_TRUE(StartAllComputerGame(dirs, scenario, SEED));
    for (u32 month = 0; month < 12 * YEARS; ++month) {
        PlayAllComputerMonth();
        EXPECT_TRUE(WorldInvariantsHold()) << "month " << month + 1;
        if (TestStateFlag(GAME_STATE_UNIFIED)) {
            break;
        }
    }
    std::vector<u8> slot(SAVE_SLOT_SIZE);
    WriteSaveSlot(slot.data());
    ResetTurnEngine();
    return Fnv1a(slot);
}

TEST(ScenarioDigests, TenYearsOfEveryFreeScenarioLeaveTheRecordedWorld)
{
    const std::map<u32, u64> recorded = ReadDigests();
    std::map<u32, u64> digests;
    for (u32 scenario = 1; scenario <= FreeScenarios().size(); ++scenario) {
        SCOPED_TRACE(scenario);
        digests[scenario] = PlayTenYears(scenario);
        if (Rewriting()) {
            continue;
        }
        auto it = recorded.find(scenario);
        ASSERT_NE(it, recorded.end()) << "no digest recorded for scenario " << scenario << " in " << DIGEST_FILE;
        EXPECT_EQ(digests[scenario], it->second)
            << "scenario " << scenario << " played differently; when the rules were changed on purpose, run "
            << "HESHUAN_REWRITE_DIGESTS=1 build/test_replay and commit " << DIGEST_FILE;
    }
    if (Rewriting()) {
        WriteDigests(digests);
    }
}

// The same scenario twice in one process gives the same digest: nothing of the first run
// leaks into the second.
TEST(ScenarioDigests, ARunDoesNotDependOnTheRunBefore)
{
    u64 first = PlayTenYears(2);
    PlayTenYears(1);
    EXPECT_EQ(PlayTenYears(2), first);
}

}  // namespace
