// Stand-ins for the calls of the script vocabulary into units that are not built yet. Each one
// gives way to the real call when its unit lands; until then they answer 0.
#pragma once

#include "platform/support.h"

// The date-seeded draw (saved games) and the war strengths (the march).
u32 ScriptDateSeededRandom(u32 n, u32 a, u32 b);
u32 ScriptWarStrength(u32 side);

// The game area inside the screen (start-up).
Rect ScriptGameArea();
