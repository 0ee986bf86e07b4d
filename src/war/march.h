#pragma once
// Who of a force may march against a city.

#include "platform/support.h"

inline constexpr u32 MARCH_STAMINA = 40;  // what an officer needs to march, and what the march costs him
inline constexpr u32 MARCH_READY = 0x01;  // not acted this month, stamina MARCH_STAMINA or more
inline constexpr u32 MARCH_NO_GOVERNORS = 0x02;
inline constexpr u32 MARCH_STRONG_ONLY = 0x04;  // 2000 soldiers, a ruler 10000
inline constexpr u32 MARCH_SHOW_TIRED = 0x08;  // with MARCH_READY: the tired stay, marked unavailable
inline constexpr u32 MAX_MARCH_DAYS = 28;  // an officer farther from the target cannot join

// The serving officers of the NO_CITY-terminated city list with soldiers who could reach the target
// in at most MAX_MARCH_DAYS days, city by city; out (optional, room for 401) is NO_OFFICER-terminated. Each
// one's list-unavailable mark is cleared first. Returns the count.
u32 CollectMarchableOfficers(u32 mask, u32 target, const u32* cities, u32* out);
