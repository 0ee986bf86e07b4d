#pragma once
// The war's aftermath as the battle needs it.

#include "platform/support.h"

// The cities an officer may escape to from the battle city, NO_CITY-terminated; the count.
u32 ListEscapeCities(u32 officer, u32* out);
