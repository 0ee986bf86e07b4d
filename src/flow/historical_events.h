#pragma once
// The history of the setting: every month a fixed list of message scripts runs in a fixed
// order; each tests its own conditions and tells its story, and its result selects one of the
// effect routines below, which change the world. People are named by person number.

#include "platform/support.h"

inline constexpr u32 HISTORICAL_GROUP_COUNT = 7;
inline constexpr u32 SEAL_ITEM = 31;

void RunHistoricalEvents();
// Group 1..7 alone (the month runs them in their order; group 3 runs in the fictional mode too).
void RunHistoricalGroup(u32 group);
void ReportHistoricalEventError(u32 n);

// Shared effects; each does nothing when the person is missing or (for force effects) has no
// force.
void AdjustPersonLoyalty(u32 person, u32 n, bool up);
void AdjustForceLoyaltyOfPerson(u32 person, u32 n, bool up);
void RaiseCityLoyaltyOfPerson(u32 person, u32 n);
void ProclaimEmperor(u32 person);
void KillIfAlive(u32 officer);

void RewardSwornBrothers(u32 k);
void SecedeCity1(u32 k);
void Proclaim(u32 index);
void FallOfHouse(u32 k);
void FormCoalition();
void BurnCapital(u32 k);

// The force of the living officer with that person number; NO_FORCE when he is missing or has none.
u32 GetForceOfPerson(u32 person);
