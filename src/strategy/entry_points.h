#pragma once
// The main screen and the computer rulers as the turn engine, the ending and the events call
// them. The choosers, the information screens, the command forms' speech box and the computer
// rulers answer through the stand-ins of src/pending/ until they are built.

#include "platform/support.h"

// The main map screen, the map drawing and the command dispatch.
#include "strategy/commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"

void DestroySpeechBoxButtons();

// Choosers and information screens; a chooser answers 0xFFFF when cancelled.
u32 SelectOneOfficer(u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
u32 SelectRulers(u32 referenceForce, u32* forces, u32 markLimit, u32 columnMask, u32 flags, const char* title);
void ShowCityInfoWindow(u32 city);
// Single choice without an initial sort: the officer, or 0xFFFF when cancelled.
u32 SelectOneOfficerUnsorted(u32* officers, u32 columnMask, u32 flags, const char* title);
void ShowYearlyGoalWindow(u32 force);

// Computer rulers.
void AssessMilitarySituation();
void RunAiStrategyPhase();
void RunAiCityActions();
void FreeAiWorkspace();
