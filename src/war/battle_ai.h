#pragma once
// The computer's planning of its units.

#include "platform/support.h"

// The target and attack kind planned for a unit run by the computer, handed over once (the
// plan is cleared); false without a plan.
bool TakeUnitAttackPlan(u32 officer, u32* target, u32* kind);

// The enemy the computer has chosen as the acting unit's main target, NO_OFFICER when none.
u32 GetAiTarget();
