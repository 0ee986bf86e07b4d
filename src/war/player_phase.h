#pragma once
// The person's phase of the shown battle: his orders to his units, and the moment in which he
// may take back the units he delegated to the computer.

#include "platform/support.h"

// True when the battle ended.
bool RunPlayerPhase(u32 side);
// Every unit of the side is delegated: a short window in which the person may open the
// delegation menu and lift it.
void OfferToTakeBackDelegation(u32 side);
