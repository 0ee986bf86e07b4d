#pragma once
// The war routines the turn engine calls: the shown battle, the battle resolved unseen
// (war/battle_unseen.cpp) and the war aftermath (war/war_aftermath.h).

#include "platform/support.h"
#include "war/battle_state.h"
#include "war/battle_units.h"

void RunBattle();
void RunAutoBattle();
void ResolveWarOutcome();

// Inciting the battle city's people against its defenders, the battle menu's command, which a
// computer attacker also gives while the city's revolt countdown runs.
void InciteCityPeople(u32 officer);
