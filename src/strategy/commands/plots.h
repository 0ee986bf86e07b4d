#pragma once
// The five plots against other forces as rules on the world: each chance is date-seeded by the
// plotter and his target, so it holds all month; a planted agent of the plotter's force in the
// target city adds 10, none takes 10 away. Each effect rewards the plotter and spends one
// command point of his force.

#include "platform/support.h"

inline constexpr u32 PLOT_STAMINA = 40;

enum PlotItem : u32 {
    PLOT_SWAY = 0,  // win an officer's secret allegiance
    PLOT_INCITE = 1,  // incite a governor
    PLOT_REVOLT = 2,  // stir up the people
    PLOT_SABOTAGE = 3,
    PLOT_RUMOUR = 4,
    PLOT_ITEMS = 5,
};

// Results of the first four effects.
enum PlotResult : u32 {
    PLOT_FAILED = 0,
    PLOT_FAILED_WITH_EFFECT = 1,  // a loyalty fell or rose all the same
    PLOT_SUCCEEDED = 2,
};
// Sabotage: 0 failed, 1 success, 2 great success.
inline constexpr u32 SABOTAGE_GREAT_SUCCESS = 2;

// +10 with a planted agent of the force in the city, -10 without.
i32 PlotAgentBonus(u32 force, u32 city);

u32 SwayPercent(u32 executor, u32 officer);
bool SwayChance(u32 executor, u32 officer);
u32 InciteKeeper(u32 city);  // the governor an incitement works on, or NO_OFFICER
u32 IncitePercent(u32 executor, u32 city);
bool InciteChance(u32 executor, u32 city);
u32 RevoltPercent(u32 executor, u32 city);
bool RevoltChance(u32 executor, u32 city);
// The defence a sabotage must beat.
u32 SabotageDefence(u32 city);
u32 SabotageResult(u32 executor, u32 city);
u32 RumourStrength(u32 executor, u32 city);
// What sabotage and rumour weigh of the city itself, measured once when many plotters of one
// force try the city in a row (nothing about it changes until one of them acts).
struct PlotTarget {
    u32 city = 0;
    u32 ownerFame = 0;  // GetForceFame of the city's owner
    bool forSabotage = false;  // the two below are measured only for a sabotage
    i32 agentBonus = 0;  // PlotAgentBonus for the plotters' force
    u32 sabotageDefence = 0;
};
// With the owner's fame when the caller already knows it.
PlotTarget MeasurePlotTarget(u32 force, u32 city, bool forSabotage, u32 ownerFame);
u32 SabotageResult(u32 executor, const PlotTarget& target);
u32 RumourStrength(u32 executor, const PlotTarget& target);
// The officer a rumour works on: the least loyal serving non-ruler who is neither sworn, nor an
// agent, nor a special person; ties drawn at random. NO_OFFICER when none.
u32 FindRumourTarget(u32 city);

u32 DoSway(u32 executor, u32 officer);
u32 DoIncite(u32 executor, u32 city);
u32 DoRevolt(u32 executor, u32 city);
u32 DoSabotage(u32 executor, u32 city);
// The count 0..5 of what the rumour hit; *outOfficer (optional) the officer it worked on.
u32 DoRumour(u32 executor, u32 city, u32* outOfficer);
