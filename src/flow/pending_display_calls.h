#pragma once
// Calls of the monthly and quarterly events into units that have not landed yet: the map's city
// effect, the choice of a governor, the yearly goals and the tournament. The stand-in bodies are weak definitions in pending_display_calls.cpp
// that record what they were asked (and do the little the world needs meanwhile); delete each
// once its unit is in place. Texts, questions, menus, speech and pictures go through the event
// presentation (flow/event_presentation.h).

#include <string>
#include <vector>

#include "platform/support.h"
#include "screens/faces.h"
#include "world/forces.h"
#include "strategy/map_drawing.h"

// The governor chosen for a city (the person picks in his own cities), 0xFFFF when none.
u32 ChooseCityGovernor(u32 city);
// Each returns 1 when it changed the goal; the caller stores it back.
u32 MarkPlotGoalReached(YearlyGoal& goal, u32 force);
u32 MarkRiotGoalReached(YearlyGoal& goal, u32 city);
void RunTournament();

// What the stand-ins were asked, in order.
struct PendingDisplayCall {
    std::string routine;
    std::string text;  // GBK as given
    u32 a = 0xFFFF;  // city, width or officer, as the routine has it
    u32 b = 0xFFFF;  // kind, height, colour or the chosen governor
};
std::vector<PendingDisplayCall>& PendingDisplayCalls();
void ResetPendingDisplayCalls();
