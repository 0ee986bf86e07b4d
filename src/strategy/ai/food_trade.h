#pragma once
// The computer ruler's food trade at its markets, through the same sale and purchase as a
// person's. Each returns 1 when it traded.

#include "platform/support.h"

// Sells what lies above the food reserve and a margin of 10,000 when gold is the scarcer store.
u32 AiSellFood(u32 force);
// Buys up to the food reserve, or 10,000 more after a shortage while food is cheap enough.
u32 AiBuyFood(u32 force);
