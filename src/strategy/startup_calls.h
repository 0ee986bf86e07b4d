// The main screen's windows and map pictures as the start-up sequence builds them. The bodies
// in startup_calls.cpp are empty (and weak) until the main map screen, the command forms and
// the map drawing fill them.
#pragma once

#include "platform/support.h"

// The main map window with its command bar, its icon, and the speech box of the command forms.
void CreateCommandBar();
void InitMainMapIconWindow();
void InitSpeechBoxWindow();

// City c (1..47): its background block saved from the map picture, then its castle drawn into
// the picture in the owner's colours (nothing for an unowned city).
void SaveCityBackground(u32 city);
void DrawCityCastle(u32 city);
