// The officer chooser and the information screens the main map opens, until they are built:
// the chooser answers as cancelled and the screens show nothing.

#include "strategy/entry_points.h"

u32 SelectOneOfficerUnsorted(u32*, u32, u32, const char*) { return 0xFFFF; }
void ShowOfficerInfo(u32) {}
void ShowYearlyGoalWindow(u32) {}
