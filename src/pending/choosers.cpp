// Stand-ins of the choosers and the information screens: a chooser answers as cancelled and a
// screen shows nothing. Delete each when its screen lands.

#include "pending/stand_ins.h"

#include "strategy/entry_points.h"

STAND_IN u32 SelectOneOfficer(u32*, u32, u32, u32, const char*) { return 0xFFFF; }
STAND_IN u32 SelectOneOfficerUnsorted(u32*, u32, u32, const char*) { return 0xFFFF; }
STAND_IN u32 SelectRulers(u32, u32*, u32, u32, u32, const char*) { return 0xFFFF; }
STAND_IN void ShowCityInfoWindow(u32) {}
STAND_IN void ShowYearlyGoalWindow(u32) {}
