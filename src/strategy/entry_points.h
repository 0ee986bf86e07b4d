#pragma once
// The main screen and the computer rulers as the turn engine and the ending call them. The
// bodies of the choosers, the information screens and the computer rulers are empty until
// those units fill them.

#include "platform/support.h"

// The main map screen, the map drawing and the command dispatch.
#include "strategy/commands.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"

void DestroySpeechBoxButtons();

// Choosers and information screens.
u32 SelectRulers(u32 referenceForce, u32* forces, u32 markLimit, u32 columnMask, u32 flags, const char* title);
void ShowCityInfoWindow(u32 city);
// Single choice without an initial sort: the officer, or 0xFFFF when cancelled.
u32 SelectOneOfficerUnsorted(u32* officers, u32 columnMask, u32 flags, const char* title);
void ShowOfficerInfo(u32 officer);
void ShowYearlyGoalWindow(u32 force);

// Computer rulers.
void AssessMilitarySituation();
void RunAiStrategyPhase();
void RunAiCityActions();
void FreeAiWorkspace();
