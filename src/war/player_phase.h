#pragma once
// The person's phase of the shown battle: he picks his units one after another and gives each
// an order through the unit menu, or opens the battle menu on empty ground; and the moment in
// which he may take back the units he delegated to the computer.

#include "platform/support.h"

// How long the person has to ask for delegated units back before the computer moves them.
inline constexpr u32 TAKE_BACK_WINDOW_MS = 400;

// True when the battle ended.
bool RunPlayerPhase(u32 side);
// No unit of the side is commanded by a person, or none of his undelegated units on the map is
// left to act.
bool IsPlayerPhaseOver(u32 side);
// Of the acting side, neither confused nor done.
bool CanUnitTakeOrders(u32 officer);
// The unit the person gives orders to next; NO_OFFICER when the phase is over.
u32 PickUnitToCommand(u32 side);
// True when the battle ended.
bool RunUnitMenu(u32 officer);
// Every unit of the side is delegated: a short window in which the person may open the
// delegation menu and lift it.
void OfferToTakeBackDelegation(u32 side);
// The lift-delegation menu, offered again until delegation is lifted or the person confirms
// he keeps it.
void TakeBackDelegation(u32 side);
// Polls keyboard and mouse for `milliseconds`: true as soon as ESC is pressed or both buttons
// are down.
bool PollTakeBackRequest(u32 milliseconds);
