#pragma once
// The updates of a force's yearly goal that happen during the year; the yearly council judges
// and renews the goal. Each returns 1 when it changed the goal, which the caller then stores
// back with SetForceYearlyGoal.

#include "platform/support.h"
#include "world/forces.h"

inline constexpr i16 GOAL_NONE = -1;
inline constexpr i16 GOAL_KIND_ALLIANCE = 5;  // keep an alliance for some months
inline constexpr i16 GOAL_KIND_TECHNOLOGY = 6;  // develop a technology jointly
inline constexpr i16 GOAL_KIND_PLOT = 8;  // plot against a force
inline constexpr i16 GOAL_KIND_RIOT = 10;  // cause a riot in a city
inline constexpr i16 GOAL_FLAG_DONE = 2;
inline constexpr i16 GOAL_FLAG_STARTED = 4;

// A goal aimed at the force becomes void (the force was destroyed).
u32 VoidGoalOfForce(YearlyGoal& goal, u32 force);
// An alliance of at least the goal's months with the goal's force is done; the months are kept.
u32 MarkAllianceGoalReached(YearlyGoal& goal, u32 force, u32 months);
// A joint development of the goal's technology with the goal's force has begun.
u32 MarkTechnologyGoalReached(YearlyGoal& goal, u32 force, u32 technology);
// A plot against the goal's force has been set going.
u32 MarkPlotGoalStarted(YearlyGoal& goal, u32 force);
// A started plot against the force is done (an independence broke the force up).
u32 MarkPlotGoalReached(YearlyGoal& goal, u32 force);
// A riot goal in the city is done while its owner is still the goal's force.
u32 MarkRiotGoalReached(YearlyGoal& goal, u32 city);
