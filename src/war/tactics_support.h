#pragma once
// The tactics that help an officer's own camp or change the field: calming, the immortal art,
// inspiring, healing, praying for rain, changing the weather, putting out fires, encouraging,
// rousing and the rapid attack. Each has its check, its targets, the rule itself (Apply...,
// also used by the computer) and the person's command, which asks and then applies. Target
// lists are NO_OFFICER-terminated and hold at most 30 units; `out` may be nullptr when only the
// count is wanted. A command that returns true ends the unit's action.

#include "platform/support.h"

inline constexpr u32 IMMORTAL_ART_STAMINA = 50;

inline constexpr u32 WEATHER_CLEAR = 0;
inline constexpr u32 WEATHER_CLOUDY = 1;
inline constexpr u32 WEATHER_RAIN = 2;
inline constexpr u32 WEATHER_STORM = 3;
inline constexpr u32 WEATHER_KINDS = 4;

const char* GetWeatherName(u32 weather);  // g_weatherNames: 晴 阴 雨 暴雨

// ---- shared -----------------------------------------------------------------------------------

// Morale up by `amount` (at most 100); a confused unit may come to its senses.
void InspireUnit(u32 officer, u32 unit, u32 amount);
// Five flashes of the first 16 colours, then the battle palette again.
void FlashLightning();
// Burning cells among the 3 x 3 cells around the officer.
u32 CountBurningCellsAround(u32 officer);

// ---- targets ----------------------------------------------------------------------------------

u32 ListCalmTargets(u32 officer, u32* out);  // confused units of the camp next to him
u32 ListCampUnits(u32 officer, u32* out);  // every placed unit of his camp, his own included
u32 ListInspireTargets(u32 officer, u32* out);  // his camp on and next to his cell, morale below 100
u32 ListHealingTargets(u32 officer, u32* out);  // his camp on and next to his cell, with wounded
u32 ListEncourageTargets(u32 officer, u32* out);  // his camp anywhere, morale below 100
u32 ListRouseTargets(u32 officer, u32* out);  // enemies next to him

// ---- checks -----------------------------------------------------------------------------------

bool CanUseCalm(u32 officer);
bool CanUseImmortalArt(u32 officer);
bool CanUseInspire(u32 officer);
bool CanUseHealing(u32 officer);
bool CanUsePrayForRain(u32 officer);
bool CanUseWeatherChange(u32 officer);
bool CanUseExtinguish(u32 officer);
bool CanUseEncourage(u32 officer);
bool CanUseRouse(u32 officer);
bool CanUseRapidAttack(u32 officer);

// ---- rules: true when carried out ----------------------------------------------------------------

bool ApplyCalm(u32 officer, const u32* targets);
bool ApplyImmortalArt(u32 officer, const u32* targets);
bool ApplyInspire(u32 officer, const u32* targets);
bool ApplyHealing(u32 officer, const u32* targets);
bool ApplyPrayForRain(u32 officer);
bool ApplyWeatherChange(u32 officer, u32 weather);
bool ApplyExtinguish(u32 officer);
bool ApplyEncourage(u32 officer, const u32* targets);
bool ApplyRouse(u32 officer);  // 0 when no enemy stands next to him
bool ApplyRapidAttack(u32 officer);

// ---- the person's commands --------------------------------------------------------------------

bool CommandCalm(u32 officer);
bool CommandImmortalArt(u32 officer);
bool CommandInspire(u32 officer);
bool CommandHealing(u32 officer);
bool CommandPrayForRain(u32 officer);
bool CommandWeatherChange(u32 officer);
bool CommandExtinguish(u32 officer);
bool CommandEncourage(u32 officer);
bool CommandRouse(u32 officer);
bool CommandRapidAttack(u32 officer);
