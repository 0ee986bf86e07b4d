#include "war/battle_windows.h"

#include "war/battle_units.h"

UnitBlink g_unitBlink;

bool CanUnitActNow(u32 officer) { return IsUnitOnMap(officer) && !IsUnitDone(officer) && !IsUnitConfused(officer); }

void HideBattleWindows() {}
void ShowBattleWindows() {}
