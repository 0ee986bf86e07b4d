#pragma once
// A ruler's death: the realm is told, a worthy neighbour may take a computer force over,
// otherwise an heir takes the force (the person picks him for a player force, rank decides for
// a computer force), and a force without officers vanishes.

#include "platform/support.h"

inline constexpr u32 EVENT_FLAG_HOUSE_HEIR = 79;  // person 2 inherits; independence untold
inline constexpr u32 HOUSE_HEIR_PERSON = 2;
inline constexpr u32 TAKE_OVER_ROUNDS = 3;

// onMap: the death happens on the strategy map (the city marker is redrawn).
void HandleRulerDeath(u32 ruler, u32 onMap);
// candidates: F's serving non-ruler officers, NO_OFFICER-terminated (sorted here).
void ChooseHeir(u32 force, u32* candidates, u32 onMap);
u32 FindTakeOverForce(u32 force, u32 firstCandidate);  // NO_FORCE none
u32 OfferTakeOver(u32 taker, u32 force);
u32 NegotiateTakeOver(u32 taker, u32 force);
void CompleteTakeOver(u32 taker, u32 force, u32 retainer1, u32 retainer2, u32 round);

// The heir's rank key against the dying ruler: a child age + 1001, another kinsman ambition +
// 501, anyone else by abilities, charisma and compatibility.
u32 GetHeirKey(u32 ruler, u32 candidate);
