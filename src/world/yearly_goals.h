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

// ---- Kinds, fields and setters -----------------------------------------------------------------

inline constexpr i16 GOAL_KIND_TAKE_CITY = 0;
inline constexpr i16 GOAL_KIND_SOLDIERS = 1;
inline constexpr i16 GOAL_KIND_OFFICERS = 2;
inline constexpr i16 GOAL_KIND_RECRUIT = 3;
inline constexpr i16 GOAL_KIND_DEVELOP = 4;
inline constexpr i16 GOAL_KIND_HOSTILITY = 7;
inline constexpr i16 GOAL_KIND_ITEM = 9;
inline constexpr u32 GOAL_KIND_COUNT = 11;
// The officers a goal of kind 2 counts: serving and travelling.
inline constexpr u32 GOAL_OFFICER_QUERY = 0x041F;

// Kind none, no city, force, person, amount or value, no flags.
void ResetGoal(YearlyGoal& goal);
u32 GetGoalCity(const YearlyGoal& goal);  // NO_CITY for none
u32 GetGoalForce(const YearlyGoal& goal);  // NO_FORCE for none
u32 GetGoalOfficer(const YearlyGoal& goal);  // the officer of the person number; NO_OFFICER when absent
u32 GetGoalAmount(const YearlyGoal& goal);  // 0xFFFF for none

// Each starts the goal afresh with its kind and fields.
void SetGoalTakeCity(YearlyGoal& goal, u32 city);
void SetGoalSoldiers(YearlyGoal& goal, u32 soldiers);
void SetGoalOfficerCount(YearlyGoal& goal, u32 officers);
void SetGoalRecruit(YearlyGoal& goal, u32 person);
void SetGoalDevelop(YearlyGoal& goal, u32 city, u32 valueIndex, u32 value);
void SetGoalAlliance(YearlyGoal& goal, u32 force, u32 months);
void SetGoalTechnology(YearlyGoal& goal, u32 force, u32 technology);
void SetGoalHostility(YearlyGoal& goal, u32 force, u32 hostility);
void SetGoalPlot(YearlyGoal& goal, u32 force);
void SetGoalItem(YearlyGoal& goal, u32 item);
void SetGoalRiot(YearlyGoal& goal, u32 city, u32 force);

// The officer serves the force (not free, travelling or waiting).
bool DoesOfficerServeForce(u32 officer, u32 force);
// Whether the force has fulfilled the goal, judged at the year's end.
bool IsGoalFulfilled(u32 force, const YearlyGoal& goal);
// The fame a fulfilled goal of the kind brings.
u32 GetGoalFame(i16 kind);
