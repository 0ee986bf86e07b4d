#pragma once
// The yearly events of every January: grown children and the scenario's later officers come
// into the world, people leave unhappy cities, the year's typhoons, floods and harvests are
// marked (their damage comes in summer and autumn), and the cities' population grows.

#include "platform/support.h"

// How a new officer comes to a force, which selects his welcome text.
inline constexpr u32 WELCOME_BY_LINEAGE = 0;
inline constexpr u32 WELCOME_BY_PARENT = 1;
inline constexpr u32 WELCOME_BY_SECRET_FORCE = 2;
inline constexpr u32 WELCOME_BY_TRAVELLING_PARENT = 3;

inline constexpr u32 COMING_OF_AGE = 15;
inline constexpr u32 MOST_TYPHOON_CITIES = 15;
inline constexpr u32 MOST_GOOD_HARVESTS = 15;
inline constexpr u32 MOST_BAD_HARVESTS = 10;
inline constexpr u32 RIVER_BASIN_COUNT = 10;

void RunYearlyEvents();
void RunComingOfAge();
void BringChildOfAge(u32 officer);
void PlaceAppearingOfficer(u32 officer);
void JoinByRelative(u32 officer, u32 relative, u32 welcome);
void JoinByLineage(u32 officer);
void MakeAppear(u32 officer);
void JoinNewOfficer(u32 officer, u32 force, u32 city, u32 welcome);
void RunMigration();
bool MarkTyphoons();
void MarkFloods(u32 chance);
bool MarkGoodHarvests();
void MarkBadHarvests();
void GrowPopulation();

// The cities of river basin 0..9, NO_CITY-terminated.
const u8* GetRiverBasinCities(u32 basin);
