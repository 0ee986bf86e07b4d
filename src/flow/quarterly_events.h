#pragma once
// The events of months 1, 4, 7 and 10 (after the per-force events): the gold and food accounts
// of the cities with the unpaid officers, deaths by age with their last acts, a governor's
// independence or an officer's revolt, then the riots, disasters, harvests and the imperial
// court (quarterly_disasters.h). Also the pieces of a force splitting off that the free
// officers' seizure of a city uses too, and the city-list panel shown under an event picture.

#include "platform/support.h"

inline constexpr u32 CITY_LIST_PICTURE_COUNT = 7;
inline constexpr u32 CITY_LIST_RIOTS = 0;
inline constexpr u32 CITY_LIST_PLAGUE = 1;
inline constexpr u32 CITY_LIST_LOCUSTS = 2;
inline constexpr u32 CITY_LIST_TYPHOON = 3;
inline constexpr u32 CITY_LIST_FLOOD = 4;
inline constexpr u32 CITY_LIST_GOOD_HARVEST = 5;
inline constexpr u32 CITY_LIST_BAD_HARVEST = 6;
extern const u32 g_cityListEventSounds[CITY_LIST_PICTURE_COUNT];

// Person numbers with a scripted death, and their scripts.
inline constexpr u32 DEATH_SCRIPT_PERSON_A = 44;
inline constexpr u32 DEATH_SCRIPT_A = 43113;
inline constexpr u32 DEATH_SCRIPT_PERSON_B = 100;
inline constexpr u32 DEATH_SCRIPT_B = 49103;

void RunQuarterlyEvents();

// The names of `count` cities in a framed panel over event picture `index`, text below it.
void ShowCityListEvent(const char* text, const u32* cities, u32 count, u32 index);

void CollectGold();
void CollectFood();
// s: the shortfall unit of the city's account.
void HandleUnpaidOfficer(u32 officer, u32 shortfall);
// 3 x (age - (56 + 3 x lifespan))+, in percent.
u32 CalcDeathChance(u32 officer);
void RunOfficerDeaths();
// True when a script applied (no formations are inherited then).
bool RunDeathScript(u32 officer);
void InheritFormations(u32 officer);
void HandleOfficerDeath(u32 officer);
// True when a governor declared independence.
bool RunGovernorIndependence();
void DeclareIndependence(u32 city, u32 governor, u32 slot);
void SplitTreasuryWithNewForce(u32 city, u32 newForce, u32 oldForce);
void TakeOverRebelCity(u32 city, u32 newRuler, u32 newForce, u32 oldForce);
void JoinRebelForce(u32 newForce, u32 officer, u32 loyalty);
// The soldiers of an officer of a force being founded, with training 80 x war / 100 and morale
// two thirds of it.
void ArmRebelOfficer(u32 officer, u32 soldiers);
void ScatterOfficer(u32 officer, u32 fromCity, u32 formerForce, u32 toCity);
void SetHostilitiesAfterSplit(u32 oldForce, u32 newForce);
// The hostility of force i toward the new force (and back) after a split.
u32 HostilityAfterSplit(u32 i, u32 oldForce, u32 newForce);
void RunOfficerRevolt();
void RevoltSucceeds(u32 leader, u32 city, u32 slot);
void RevoltFails(u32 leader, u32 city);
