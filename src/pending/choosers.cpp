// Stand-ins of the information screens: each shows nothing. Delete each when its screen lands.

#include "pending/stand_ins.h"

#include "strategy/entry_points.h"

STAND_IN void ShowCityInfoWindow(u32 city) { LogPendingCall("ShowCityInfoWindow", city); }
STAND_IN void ShowYearlyGoalWindow(u32) {}
