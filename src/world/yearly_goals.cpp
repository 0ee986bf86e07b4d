#include "world/yearly_goals.h"

#include "world/cities.h"

namespace {

u32 MarkDone(YearlyGoal& goal)
{
    goal.flags = static_cast<i16>(goal.flags | GOAL_FLAG_DONE);
    return 1;
}

bool IsVoid(const YearlyGoal& goal) { return (goal.flags & GOAL_FLAG_VOID) != 0; }

}  // namespace

u32 VoidGoalOfForce(YearlyGoal& goal, u32 force)
{
    if (goal.kind == GOAL_NONE || goal.force != static_cast<i16>(force)) {
        return 0;
    }
    goal.flags = static_cast<i16>(goal.flags | GOAL_FLAG_VOID);
    return 1;
}

u32 MarkAllianceGoalReached(YearlyGoal& goal, u32 force, u32 months)
{
    if (goal.kind != GOAL_KIND_ALLIANCE || goal.force != static_cast<i16>(force) || IsVoid(goal) ||
        months < static_cast<u32>(static_cast<u16>(goal.amount))) {
        return 0;
    }
    goal.amount = static_cast<i16>(months);
    return MarkDone(goal);
}

u32 MarkTechnologyGoalReached(YearlyGoal& goal, u32 force, u32 technology)
{
    if (goal.kind != GOAL_KIND_TECHNOLOGY || goal.force != static_cast<i16>(force) || IsVoid(goal) ||
        goal.amount != static_cast<i16>(technology)) {
        return 0;
    }
    return MarkDone(goal);
}

u32 MarkPlotGoalStarted(YearlyGoal& goal, u32 force)
{
    if (goal.kind != GOAL_KIND_PLOT || goal.force != static_cast<i16>(force) || IsVoid(goal)) {
        return 0;
    }
    goal.flags = static_cast<i16>(goal.flags | GOAL_FLAG_STARTED);
    return 1;
}

u32 MarkPlotGoalReached(YearlyGoal& goal, u32 force)
{
    if (goal.kind != GOAL_KIND_PLOT || goal.force != static_cast<i16>(force) || IsVoid(goal) ||
        (goal.flags & GOAL_FLAG_STARTED) == 0) {
        return 0;
    }
    return MarkDone(goal);
}

u32 MarkRiotGoalReached(YearlyGoal& goal, u32 city)
{
    if (goal.kind != GOAL_KIND_RIOT || goal.city != static_cast<i16>(city) || IsVoid(goal) ||
        GetCityOwner(city) != static_cast<u32>(static_cast<u16>(goal.force))) {
        return 0;
    }
    return MarkDone(goal);
}
