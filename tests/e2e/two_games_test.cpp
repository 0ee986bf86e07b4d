// Games played one after another in one process, as a person who goes back to the title and
// starts again: a game after another starts from the same world and plays the same months, turn
// by turn and on the same clock, as the same game played first.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/month.h"
#include "host/headless/headless.h"
#include "platform/support.h"
#include "support/person_game.h"
#include "support/world_snapshot.h"
#include "war/battle_movement.h"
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

// The clock is left out where the games compared were not played from the same moment.
std::string TurnLine(bool withClock)
{
    char line[160];
    std::snprintf(line, sizeof line, "%u/%u force %u: random %d, clock %u, world %016llx", GetYear(), GetMonth(),
                  g_currentForce, GetRandomSeed(), withClock ? headless::Now() : 0u,
                  static_cast<unsigned long long>(WorldDigest()));
    return line;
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
        game.betweenTurns = [&played] { played.turns.push_back(TurnLine(true)); };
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

// A save holds the world alone: what the battles keep between them (the moves' order of
// directions, the computer's plan) must not carry into the game loaded.
TEST(TwoGamesTest, ASavedGamePlaysTheSameWhateverWasPlayedBeforeItsLoad)
{
    QuietBattlePresenter battles;
    SetBattlePresenter(&battles);
    PersonGame game(2, SEED, [] { return PERSON_FORCE; });
    ASSERT_TRUE(game.Started());
    SetOptionFlags(OPTION_SHOW_BATTLES);  // the computers' battles too are fought on the field
    // He saves in his first month and loads that save in his second, then again a year on.
    std::vector<std::string> loaded[2];
    u32 loads = 0, monthsSinceLoad = 0;
    game.betweenTurns = [&] {
        if (loads == 0) return;
        std::vector<std::string>& turns = loaded[loads - 1];
        if (turns.empty()) {
            // The order the next battle's first move will try the directions in.
            const std::array<u32, 4> order = ShuffleStepDirections();
            turns.push_back("directions " + std::to_string(order[0]) + std::to_string(order[1]) +
                            std::to_string(order[2]) + std::to_string(order[3]));
        }
        turns.push_back(TurnLine(false));
    };
    u32 battlesBetween = 0;
    game.onTurnStep = [&](const TurnStepInfo& i) {
        if (loads == 1 && i.step == TURN_STEP_BATTLE_SHOWN) ++battlesBetween;
    };
    game.Play(
        3 * MONTHS,
        [&] {
            if (game.Turn() == 1) return PersonAct::SAVE;
            if (loads == 0 || (loads == 1 && monthsSinceLoad >= MONTHS)) {
                ++loads;
                monthsSinceLoad = 0;
                return PersonAct::LOAD;
            }
            return PersonAct::REST;
        },
        [&] { return ++monthsSinceLoad <= MONTHS || loads < 2; });
    SetBattlePresenter(nullptr);
    ASSERT_GT(battlesBetween, 0u) << "no battle was fought between the loads";
    ASSERT_EQ(loads, 2u);
    ASSERT_FALSE(loaded[0].empty());
    ASSERT_GE(loaded[1].size(), loaded[0].size());
    for (size_t i = 0; i < loaded[0].size(); ++i) {
        ASSERT_EQ(loaded[0][i], loaded[1][i]) << "at turn " << i << " after the load";
    }
}

}  // namespace
