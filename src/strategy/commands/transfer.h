#pragma once
// Transfer: officers move to another city of their force, or into an unowned city reachable
// through its cities, which then passes to the force.

#include "platform/support.h"

inline constexpr u32 TRANSFER_STAMINA = 25;
inline constexpr u32 TRANSFER_EXPERIENCE = 200;

// Cities reachable from the city through its owner's cities that are unowned or the owner's
// own, the city itself left out (NO_CITY-terminated). Returns their count.
u32 ListTransferDestinations(u32 city, u32* out);

// Each officer of the NO_OFFICER-terminated list moves to the destination. An unowned destination
// passes to the force with its first officer; a city a governor left, and a formerly unowned
// city two or more officers entered without the ruler, get a governor chosen.
void DoTransfer(u32 destination, const u32* officers);
