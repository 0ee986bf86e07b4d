/*
 * Checks the three updates a yearly goal can receive during the year: plot reached, riot reached
 * and goal voided. One table holds the update function, the goal, its argument and the expected
 * result, and a single loop checks both the return value and the flags.
 */
#include <gtest/gtest.h>

#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/yearly_goals.h"

namespace {

// Sets only the fields the updates are tested with and leaves the three between force and flags at
// 0.
YearlyGoal Goal(i16 kind, i16 city, i16 force, i16 flags) { return YearlyGoal{kind, city, force, 0, 0, 0, flags}; }

}  // namespace

TEST(YearlyGoals, UpdatesDuringTheYear)
{
    WorldFixture world;
    u32 owner = world.AddForce(5);
    u32 other = world.AddForce(9);
    const i16 started = GOAL_FLAG_STARTED, voided = GOAL_FLAG_VOID;
    struct Case {
        const char* what;
        u32 (*update)(YearlyGoal&, u32);
        YearlyGoal goal;
        u32 argument;
        u32 changed;
    };
    // The argument is a force for plots and voiding, and a city for riots. A plot must have been
    // started, while a riot counts with no flag set. The riot city must also still belong to the
    // goal's force: city 9 belongs to other, so a goal naming owner there is not reached.
    const Case cases[] = {
        {"started plot", MarkPlotGoalReached, Goal(GOAL_KIND_PLOT, 0, 2, started), 2, 1},
        {"plot not started", MarkPlotGoalReached, Goal(GOAL_KIND_PLOT, 0, 2, 0), 2, 0},
        {"plot against another force", MarkPlotGoalReached, Goal(GOAL_KIND_PLOT, 0, 3, started), 2, 0},
        {"void plot", MarkPlotGoalReached, Goal(GOAL_KIND_PLOT, 0, 2, started | voided), 2, 0},
        {"riot goal is not a plot", MarkPlotGoalReached, Goal(GOAL_KIND_RIOT, 0, 2, started), 2, 0},
        {"riot in the owner's city", MarkRiotGoalReached, Goal(GOAL_KIND_RIOT, 5, i16(owner), 0), 5, 1},
        {"riot in another city", MarkRiotGoalReached, Goal(GOAL_KIND_RIOT, 5, i16(owner), 0), 9, 0},
        {"the city changed hands", MarkRiotGoalReached, Goal(GOAL_KIND_RIOT, 9, i16(owner), 0), 9, 0},
        {"void riot", MarkRiotGoalReached, Goal(GOAL_KIND_RIOT, 5, i16(owner), voided), 5, 0},
        {"goal aimed at the force", VoidGoalOfForce, Goal(GOAL_KIND_PLOT, 0, i16(other), 0), other, 1},
        {"goal aimed elsewhere", VoidGoalOfForce, Goal(GOAL_KIND_PLOT, 0, i16(owner), 0), other, 0},
        {"no goal", VoidGoalOfForce, Goal(GOAL_NONE, 0, i16(other), 0), other, 0},
    };
    for (const Case& c : cases) {
        // A copy, because the update changes its goal and the original flags are needed for the
        // comparison.
        YearlyGoal goal = c.goal;
        EXPECT_EQ(c.update(goal, c.argument), c.changed) << c.what;
        const i16 mark = c.update == VoidGoalOfForce ? GOAL_FLAG_VOID : GOAL_FLAG_DONE;
        // A change adds one mark and keeps the rest, so the started plot ends as started and done.
        // A goal that is not changed keeps its flags exactly.
        EXPECT_EQ(goal.flags, c.changed != 0 ? c.goal.flags | mark : c.goal.flags) << c.what;
    }
}
