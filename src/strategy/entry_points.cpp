// The choosers, information screens and computer-ruler routines the turn engine calls, empty
// until those units are filled in (each replaces its own bodies here).

#include "strategy/entry_points.h"

void DestroySpeechBoxButtons() {}

u32 SelectRulers(u32, u32*, u32, u32, u32, const char*) { return 0xFFFF; }
void ShowCityInfoWindow(u32) {}

void AssessMilitarySituation() {}
void RunAiStrategyPhase() {}
void RunAiCityActions() {}
void FreeAiWorkspace() {}
