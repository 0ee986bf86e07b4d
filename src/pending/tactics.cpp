// Stand-ins of the battle tactics: no tactic can be used and none is carried out. Delete each
// block when its unit lands.

#include "pending/stand_ins.h"

#include "war/tactics_special.h"
#include "war/tactics_support.h"

// ---- special tactics and divination ----
STAND_IN bool CanUseSpecialTactic(u32) { return false; }
STAND_IN bool CommandSpecialTactic(u32) { return false; }
STAND_IN bool CanUseDivination(u32) { return false; }
STAND_IN bool CommandDivination(u32) { return false; }

// ---- supporting and weather tactics ----
STAND_IN bool CanUseCalm(u32) { return false; }
STAND_IN bool CommandCalm(u32) { return false; }
STAND_IN bool CanUseImmortalArt(u32) { return false; }
STAND_IN bool CommandImmortalArt(u32) { return false; }
STAND_IN bool CanUseInspire(u32) { return false; }
STAND_IN bool CommandInspire(u32) { return false; }
STAND_IN bool CanUseHealing(u32) { return false; }
STAND_IN bool CommandHealing(u32) { return false; }
STAND_IN bool CanUsePrayForRain(u32) { return false; }
STAND_IN bool CommandPrayForRain(u32) { return false; }
STAND_IN bool CanUseWeatherChange(u32) { return false; }
STAND_IN bool CommandWeatherChange(u32) { return false; }
STAND_IN bool CanUseExtinguish(u32) { return false; }
STAND_IN bool CommandExtinguish(u32) { return false; }
STAND_IN bool CanUseEncourage(u32) { return false; }
STAND_IN bool CommandEncourage(u32) { return false; }
STAND_IN bool CanUseRouse(u32) { return false; }
STAND_IN bool CommandRouse(u32) { return false; }
STAND_IN bool CanUseRapidAttack(u32) { return false; }
STAND_IN bool CommandRapidAttack(u32) { return false; }
