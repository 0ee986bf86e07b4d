#pragma once
// The battle's questions: a text list, an icon menu, a prompt while the player points at a cell
// and the facing panel. While one is open the map stays live: the units that can still act
// blink, the map scrolls at its edges and a click on a map cell answers with that cell.

#include "platform/support.h"

struct UnitBlink {
    bool enabled = false;
    u32 phase = 0;
    u32 counter = 0;
};
extern UnitBlink g_unitBlink;

// Placed on the map, not done today and not confused.
bool CanUnitActNow(u32 officer);

// Closes the open battle window for a scroll and opens it again after.
void HideBattleWindows();
void ShowBattleWindows();
