#pragma once
// The second half of the quarterly events: riots of discontented people, illness, plague and
// locusts that spread from city to city, summer typhoons and river floods in the cities marked
// in January, the autumn harvests and the food market, the people's tribute to a popular ruler,
// the invitation of a neighbouring ruler by unhappy people, the imperial court of July and the
// October review of the emperor's commission. Run in this order by RunQuarterlyEvents.

#include "platform/support.h"

// Chances by season (spring, summer, autumn, winter).
extern const u32 g_plagueEndChances[4];
extern const u32 g_newPlagueChances[4];
extern const u32 g_newLocustChances[4];

inline constexpr u32 RIVER_BASIN_COUNT = 10;
inline constexpr u32 RIVER_BASIN_MAX_CITIES = 7;
// The cities of each basin in order, ended by 0.
extern const u8 g_riverBasinCities[RIVER_BASIN_COUNT][RIVER_BASIN_MAX_CITIES + 1];
// The first basin listing the city; the first basin when none does.
u32 FindRiverBasin(u32 city);
const char* GetRiverBasinName(u32 basin);

inline constexpr u32 RIOT_PERSUADE = 0;
inline constexpr u32 RIOT_SUPPRESS = 1;
inline constexpr u32 RIOT_GIVE_GOLD = 2;

void RunRiots();
// True when the riot was prevented.
bool HandlePlayerRiot(u32 city);
bool HandleComputerRiot(u32 city);
void ApplyRiotDamage(u32 city);
// The gold that calms a riot: 10000 - 100 x loyalty + a draw below 100.
u32 DrawRiotPrice(u32 city);
void RunIllness();
void RunPlague();
void StrikeWithPlague(u32 city);
void RunLocusts();
void StrikeWithLocusts(u32 city);
void RunTyphoons();
void RunRiverFloods();
void RunGoodHarvest();
void RunBadHarvest();
void RunPeoplesTribute();
void RunInvitations();
void RunImperialCourt();
void RunCommissionReview();
