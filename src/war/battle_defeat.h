#pragma once
// How units leave a battle: beaten or caught they become captives of the victor's side (a
// ruler taken makes his camp give up), retreating they go back to a city of their force unless
// an enemy catches them, and at the end the losing camp leaves the field. Also the duel
// challenge with its acceptance and rewards, and persuasion, by which an enemy unit changes
// sides.

#include "platform/support.h"

// How a unit was beaten.
inline constexpr u32 DEFEAT_IN_COMBAT = 0;
inline constexpr u32 DEFEAT_CAUGHT_RETREATING = 1;
inline constexpr u32 DEFEAT_AT_BATTLE_END = 2;

// Every officer of a captured ruler's side loses this much morale.
inline constexpr u32 RULER_CAPTURED_MORALE_LOSS = 10;

void DefeatUnit(u32 loser, u32 winner);  // nothing between allies
void DefeatUnitBy(u32 loser, u32 winner, u32 how);
void CaptureUnit(u32 officer, u32 side);
void RewardVictor(u32 winner, u32 loser, u32 how);
void TryLearnFormationFrom(u32 learner, u32 teacher);
u32 FindPursuer(u32 officer, bool random);  // NO_OFFICER when he gets away

void LeaveBattleToCity(u32 officer, u32 city);
u32 RetreatUnit(u32 officer, u32 city);  // the result code it set (1), or 0
u32 ListRetreatCities(u32 officer, u32* out);
bool RetreatOfficer(u32 officer, bool waiting);  // true when he went (or was caught)
bool FleeWaitingOfficer(u32 officer, u32 city);  // true when he escaped
bool RetreatWholeArmy(u32 side);
bool RetreatWaitingOfficers(bool atBattleEnd);
void RetreatLosingCamp(u32 camp);

u32 ChallengeToDuel(u32 challenger, u32 target);  // the acceptor, or NO_OFFICER
bool WillAcceptDuel(u32 challenger, u32 target);
void FightDuel(u32 challenger, u32 acceptor);

u32 CalcPersuasionChance(u32 persuader, u32 target);
u32 RollPersuasion(u32 persuader, u32 target);  // 0 refused, else the way won 1..3
void PersuadeUnit(u32 persuader, u32 target);
void DefectUnit(u32 persuader, u32 target);
bool CommandPersuade(u32 persuader);
