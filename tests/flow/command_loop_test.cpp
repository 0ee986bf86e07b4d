// A person's turn on the main map: a window stands in for the main map screen and answers each
// key with the next scripted result, as the map, the command bar and a right click would.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "flow/month.h"
#include "flow_test_support.h"
#include "platform/shell.h"
#include "toolkit/modal.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

// A result that leaves a pending battle waiting, as the first test checks.
constexpr u32 RIGHT_CLICK = 0xFFFF;

class ScriptedMainMap : public Window {
public:
    // Each answer brings the key of the next; a city answered opens its window, which a press
    // outside closes first.
    int HandleKey(InputEvent*) override
    {
        // Once the answers run out, a key is still taken but g_modalResult stays as it was.
        if (next < answers.size()) {
            // The index moves on before the answer runs, so next already counts the answer being
            // given.
            g_modalResult = answers[next++]();
            if (g_modalResult >= 1 && g_modalResult <= MAX_CITIES) {
                // The closing click is scripted ahead of the next key, which would otherwise
                // arrive while the city's window is still open.
                headless::IdlePolls(5);
                headless::Click(4, 4);
            }
            // No key is scripted after the last answer, so none is left over for whatever runs
            // next.
            if (next < answers.size()) {
                headless::IdlePolls(5);
                headless::Key(' ');
            }
        }
        return 1;
    }
    std::vector<std::function<u32()>> answers;
    std::size_t next = 0;
};

class CommandLoopTest : public FlowTest {
protected:
    CommandLoopTest() : four(world)
    {
        harness.StartGraphics();
        InitWindow(&map, 1, WINDOW_SCREEN_FLAGS, 0, 0, 640, 480);
        map.Open();
        person = four.forces[0];
        SetForcePlayerControlled(person);
        g_worldHeader.month = 2;  // no new year's greeting
    }
    // The map is a member, so it is closed here while it still exists.
    ~CommandLoopTest() override { map.Close(); }

    // One key a result.
    void Answer(std::vector<std::function<u32()>> answers)
    {
        // Only the first key is scripted here; HandleKey() scripts each later one as it answers.
        headless::Key(' ');
        map.answers = std::move(answers);
    }
    // The ruler is removed when the answer is called, not when the list is built, so the force
    // lasts until that key and the command loop then ends.
    std::function<u32()> DestroyThePersonsForce(u32 result)
    {
        return [this, result] {
            SetForceRuler(person, 0xFFFF);
            return result;
        };
    }

    FourForces four;
    ScriptedMainMap map;
    u32 person = 0;
};

TEST_F(CommandLoopTest, APendingBattleIsFoughtAfterEveryInputButARightClick)
{
    // The loop is entered directly here, without RunForceTurns(), so the test sets the current
    // force and ruler itself.
    g_currentForce = person;
    g_currentRuler = GetForceRuler(person);
    SetStateFlags(GAME_STATE_BATTLE_PENDING);
    std::vector<std::size_t> battlesAfter;
    recorder.OnStep([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_BATTLE_SHOWN) {
            // The value of map.next tells which answer the battle followed.
            battlesAfter.push_back(map.next);
        }
    });
    // The right clicks bring next to 1 and 2 without a battle. City 12 brings it to 3 and the
    // battle is fought, which clears the flag, so the fourth answer, 384, ends the loop without
    // another.
    Answer({[] { return RIGHT_CLICK; }, [] { return RIGHT_CLICK; }, [] { return 12u; },
            DestroyThePersonsForce(256 + 16 * 8)});
    RunPlayerCommandLoop(0);

    EXPECT_EQ(map.next, 4u) << "the loop ends when the force is gone";
    EXPECT_EQ(battlesAfter, std::vector<std::size_t>{3}) << "fought after the city click only";
    EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
}

TEST_F(CommandLoopTest, APersonsTurnRunsOnTheMainMapUnderItsHelpContext)
{
    const u32 computer = four.forces[1];
    // Slots without a force hold 255, leaving just the person and the computer to take turns, in
    // that order.
    std::fill(std::begin(g_gameState.forceTurnOrder), std::end(g_gameState.forceTurnOrder), 255);
    g_gameState.forceTurnOrder[0] = static_cast<u8>(person);
    g_gameState.forceTurnOrder[1] = static_cast<u8>(computer);
    i32 helpDuringTurn = 0;
    Answer({[&] {
                // Read inside an answer because the context is in force only while the turn runs.
                helpDuringTurn = GetCurrentHelpContext();
                return RIGHT_CLICK;
            },
            DestroyThePersonsForce(5)});
    RunForceTurns();

    EXPECT_EQ(helpDuringTurn, 1300);
    // Other recorded steps are dropped, so the comparison covers only whose turn came and in what
    // order.
    std::vector<TurnStep> turns;
    for (const TurnStepInfo& s : recorder.Steps()) {
        if (s.step == TURN_STEP_PLAYER_TURN || s.step == TURN_STEP_COMPUTER_TURN) {
            turns.push_back(s.step);
        }
    }
    EXPECT_EQ(turns, (std::vector<TurnStep>{TURN_STEP_PLAYER_TURN, TURN_STEP_COMPUTER_TURN}));
    EXPECT_NE(GetCurrentHelpContext(), 1300) << "the context is popped after the turn";
}

}  // namespace
