// Ten years of a world through the month start and the force turns, with a save and a load in
// the middle of a month.

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "flow_test_support.h"
#include "support/world_invariants.h"
#include "support/world_snapshot.h"
#include "flow/save_commands.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/saves.h"

namespace {

constexpr int MONTHS = 120;
constexpr int SAVE_MONTH = 61;
// Counted from zero, so the save is made in the third force's turn; with four forces alive, two
// turns are left to replay after the load.
constexpr u32 SAVE_TURN_INDEX = 2;
constexpr u32 SAVE_SLOT = 3;

// The order the month should have drawn from the generator's state just before: the living
// forces ascending, then 100 swaps of two drawn positions.
std::vector<u32> ExpectedOrder(i32 seedBefore)
{
    std::vector<u32> order;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (!IsForceSlotEmpty(f)) {
            order.push_back(f);
        }
    }
    // The generator is rewound to repeat the draw and then put back, so that this check does not
    // change the random course of the run it watches.
    i32 seedNow = GetRandomSeed();
    SeedRandom(seedBefore);
    u32 n = static_cast<u32>(order.size());
    for (int i = 0; i < 100; ++i) {
        u32 a = RandomBelow(n);
        u32 b = RandomBelow(n);
        std::swap(order[a], order[b]);
    }
    SeedRandom(seedNow);
    return order;
}

std::vector<u32> DrawnOrder()
{
    std::vector<u32> order;
    // An entry of 255 ends the order; the bound on i stops the walk when no such entry is found.
    for (u32 i = 0; i < MAX_FORCES && g_gameState.forceTurnOrder[i] != 255; ++i) {
        order.push_back(g_gameState.forceTurnOrder[i]);
    }
    return order;
}

class LongRunTest : public FlowTest {
protected:
    LongRunTest() : four(world) {}
    FourForces four;
};

TEST_F(LongRunTest, TenYearsOfMonthsWithASaveAndALoadInsideAMonth)
{
    u32 month = GetMonth();
    u32 year = GetYear();
    int monthNumber = 0;
    i32 seedBeforeOrder = 0;
    std::vector<TurnStepInfo> turns;
    std::optional<World> worldAtSave;
    std::optional<World> worldAtResume;

    recorder.OnStep([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_HISTORICAL_EVENTS) {
            // The last step before the order is drawn. The comparison works only as long as
            // nothing draws a random number between this step and the shuffle.
            seedBeforeOrder = GetRandomSeed();
        } else if (s.step == TURN_STEP_TURN_ORDER_BUILT) {
            EXPECT_EQ(DrawnOrder(), ExpectedOrder(seedBeforeOrder)) << "month " << monthNumber;
        } else if (s.step == TURN_STEP_COMPUTER_TURN) {
            turns.push_back(s);
            if (s.resumed) {
                // After the load monthNumber is still 61 and the index is 2 again; this branch and
                // the test for an empty worldAtSave keep the replayed turn from saving a second
                // time.
                worldAtResume = SnapshotWorld();
            } else if (monthNumber == SAVE_MONTH && !worldAtSave && s.turnIndex == SAVE_TURN_INDEX) {
                // A failed assertion leaves only this callback. worldAtSave then stays empty, and
                // the check after the turns ends the test.
                ASSERT_EQ(SaveGameToSlot(SAVE_SLOT), 1u);
                worldAtSave = SnapshotWorld();
            }
        }
    });

    for (monthNumber = 1; monthNumber <= MONTHS; ++monthNumber) {
        SCOPED_TRACE(monthNumber);
        RunMonthStart();
        // The calendar is worked out apart from the game's: 12 % 12 + 1 gives 1, and only then
        // does the year go up. Months 1 to 3 are season 0.
        month = month % 12 + 1;
        year += month == 1 ? 1 : 0;
        ASSERT_EQ(GetMonth(), month);
        ASSERT_EQ(GetYear(), year);
        ASSERT_EQ(GetSeason(), (month - 1) / 3);
        ASSERT_EQ(GetElapsedMonths(), static_cast<u32>(monthNumber));

        const std::vector<u32> order = DrawnOrder();
        turns.clear();
        RunForceTurns();
        // A skipped force is reported as another kind of step, so equal counts mean that each
        // force in the order really took a computer turn.
        ASSERT_EQ(turns.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(turns[i].value, order[i]);
        }
        ASSERT_TRUE(WorldInvariantsHold());
        if (monthNumber != SAVE_MONTH) {
            continue;
        }

        // The month ended; the load goes back to the saved force's turn, without a month start.
        ASSERT_TRUE(worldAtSave.has_value());
        ASSERT_EQ(LoadGameFromSlot(SAVE_SLOT), 1u);
        MarkGameJustLoaded();
        std::size_t stepsBefore = recorder.Steps().size();
        RunMonthStart();
        EXPECT_EQ(recorder.Steps().size(), stepsBefore);
        turns.clear();
        RunForceTurns();
        // Of four forces only order[2] and order[3] play again, and just the first of them is
        // marked as resumed.
        ASSERT_EQ(turns.size(), order.size() - SAVE_TURN_INDEX);
        for (std::size_t i = 0; i < turns.size(); ++i) {
            EXPECT_EQ(turns[i].value, order[SAVE_TURN_INDEX + i]);
            EXPECT_EQ(turns[i].resumed, i == 0 ? 1u : 0u);
        }
        EXPECT_EQ(turns[0].turnIndex, SAVE_TURN_INDEX);
        EXPECT_TRUE(worldAtResume == worldAtSave);
        ASSERT_TRUE(WorldInvariantsHold());
    }
    // 120 months are ten full years whatever the first month was, so a start in 190 ends in 200.
    EXPECT_EQ(GetYear(), 200u);
}

}  // namespace
