#pragma once
// The main screen and the computer rulers as the turn engine, the ending and the events call
// them.

#include "platform/support.h"

// The main map screen, the map drawing and the command dispatch.
#include "strategy/commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "strategy/city_list.h"
#include "strategy/formation_dialog.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/troops_list.h"
#include "strategy/speech_box.h"

// Days of march from the officer's city to the city the war is aimed at.
u32 GetMarchDaysToWarCity(u32 officer);

// Computer rulers.
void AssessMilitarySituation();
void RunAiStrategyPhase();
void RunAiCityActions();
void FreeAiWorkspace();
