#pragma once
// The computer ruler's strategy for its turn: the advisor, the war decision, the alliances and
// joint ventures, the generals' titles and the food trade. RunAiStrategyPhase is the entry
// (strategy/entry_points.h).

#include "platform/support.h"

// Advisor, war, and when at peace the joint operation, joint development or, in danger, the
// search for allies. 1 when a war was started.
u32 RunAiWarPlan(u32 force);
// The target that scores best, when it reaches the tension (or the elite's own threshold) and
// the force is ready: its army marches. 1 when a war was started.
u32 AiDecideWar(u32 force);
// In the first month of the year the titled officers' titles go to those who deserve them more;
// every month a promotable officer gets the best free title that gives him more soldiers.
void AiGrantTitles(u32 force);
// How much the ruler thinks of the officer when handing out titles.
u32 GetAiTitleMerit(u32 officer);
