#pragma once
// Pieces of the computer ruler's war plan that need no battle: the advisor it listens to and
// the rest of an exhausted army.

#include "platform/support.h"

// The most intelligent officer who is not a ruler becomes the force's advisor and, when he
// can, joins the ruler's city.
void AiChooseAdvisor(u32 force);
// The exhausted among the officers (NO_OFFICER-terminated) get a feast when the stores allow it
// above the reserves.
void AiRestArmy(u32 force, const u32* officers);
