#pragma once
// Setting up a shown battle and putting the armies on the field: the battle globals, the battle
// city's map and picture, the battle graphics, and each side's units on their deploy cells, by
// the person's hand or by the computer, with the attackers' food store.

#include "platform/support.h"

// Globals, map and graphics; a damaged battle file stops the program naming the file.
void SetUpBattle();
// Sides 1..4 in order, each that has a force: a person's side by hand, any other by the computer.
void DeployArmies();
void DeployByHand(u32 side);
void DeployByComputer(u32 side);
// The cell of zone `zone` where the attackers keep their food: deploy cells, taken or burning
// ones too, weighing most on ground with a unit on it; (NO_CELL, NO_CELL) when the zone has none.
Point FindBestStoreCell(u32 zone);
