#pragma once
// The supporting and weather tactics: calming, the immortal art, inspiring, healing, praying for
// rain, changing the weather, putting out fires, encouraging, rousing and the rapid attack.

#include "platform/support.h"

// ---- the battle command table's entries ----
bool CanUseCalm(u32 officer);
bool CommandCalm(u32 officer);
bool CanUseImmortalArt(u32 officer);
bool CommandImmortalArt(u32 officer);
bool CanUseInspire(u32 officer);
bool CommandInspire(u32 officer);
bool CanUseHealing(u32 officer);
bool CommandHealing(u32 officer);
bool CanUsePrayForRain(u32 officer);
bool CommandPrayForRain(u32 officer);
bool CanUseWeatherChange(u32 officer);
bool CommandWeatherChange(u32 officer);
bool CanUseExtinguish(u32 officer);
bool CommandExtinguish(u32 officer);
bool CanUseEncourage(u32 officer);
bool CommandEncourage(u32 officer);
// Offered by the unit menu, not the tactic list.
bool CanUseRouse(u32 officer);
bool CommandRouse(u32 officer);
bool CanUseRapidAttack(u32 officer);
bool CommandRapidAttack(u32 officer);
