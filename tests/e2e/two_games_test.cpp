// Games played one after another in one process, as a person who goes back to the title and
// starts again: a game after another starts from the same world and plays the same months, turn
// by turn and on the same clock, as the same game played first.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flow/month.h"
#include "host/headless/headless.h"
#include "platform/support.h"
#include "support/person_game.h"
#include "support/world_snapshot.h"
#include "war/battle_presenter.h"
#include "world/game_state.h"

namespace {

constexpr i32 SEED = 4711;
constexpr u32 MONTHS = 12;
constexpr u32 PERSON_FORCE = 1;

struct Played {
    World start{};
    // A line at the start of every force's turn: the date, the force, the random state, the
    // virtual clock and a digest of the world.
    std::vector<std::string> turns;
};

u64 WorldDigest()
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&g_world);
    u64 h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof g_world; ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

// The person rests every month; his battles are fought by the battle's own defaults.
Played Play(u32 scenario)
{
    Played played;
    QuietBattlePresenter battles;
    SetBattlePresenter(&battles);
    {
        PersonGame game(scenario, SEED, [] { return PERSON_FORCE; });
        EXPECT_TRUE(game.Started()) << "scenario " << scenario;
        played.start = SnapshotWorld();
        game.betweenTurns = [&played] {
            char line[160];
            std::snprintf(line, sizeof line, "%u/%u force %u: random %d, clock %u, world %016llx", GetYear(),
                          GetMonth(), g_currentForce, GetRandomSeed(), headless::Now(),
                          static_cast<unsigned long long>(WorldDigest()));
            played.turns.push_back(line);
        };
        game.Play(
            MONTHS, [] { return PersonAct::REST; }, [] { return true; });
    }
    SetBattlePresenter(nullptr);
    return played;
}

TEST(TwoGamesTest, AGameAfterAnotherPlaysAsTheSameGamePlayedFirst)
{
    const Played first = Play(2);
    Play(5);
    const Played again = Play(2);
    EXPECT_TRUE(first.start == again.start) << "the second start-up left a world of its own";
    ASSERT_FALSE(first.turns.empty());
    for (size_t i = 0; i < std::min(first.turns.size(), again.turns.size()); ++i) {
        ASSERT_EQ(first.turns[i], again.turns[i]) << "at turn " << i;
    }
    EXPECT_EQ(first.turns.size(), again.turns.size());
}

}  // namespace
