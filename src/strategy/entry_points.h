#pragma once
// The main screen and the computer rulers as the turn engine and the ending call them. The
// bodies in entry_points.cpp are empty until the main map screen, the map drawing, the command
// dispatch, the choosers, the information screens and the computer rulers fill them.

#include "platform/support.h"

// Main map screen and command bar.
extern i32 g_mapCursorTracking;  // nonzero while the map follows the pointer for edge scrolling
void ShowMainMapWindow();
void HideMainMapWindow();
bool IsMainMapWindowOpen();
void CollapseMainMapWindow();  // the main map window becomes its icon
bool IsMainMapCollapsed();  // the icon is shown instead of the main map window
void HideMainMapIcon();
void UpdateMainMapCursor();
void DrawStatusPanel();
void DrawPanelButtons(u32 pressed);
// Shutdown: the buttons of the command bar, the map icon and the speech box.
void DestroyCommandBar();
void DestroyMainMapIconButton();
void DestroySpeechBoxButtons();

// Strategy map drawing.
extern i32 g_turnBannerShown;
void DrawTurnBanner(u32 part);
void DrawTurnBannerCity(u32 city);
void SetSeasonMapPalette();  // with the map drawing; a stand-in of the drawing routines until then
void RedrawMainMapArea(i32 x, i32 y, i32 w, i32 h);
void ResetMainMapScroll();
u32 ScrollMainMapToCity(u32 city, u32 scroll);

// Command dispatch: code - 256; nonzero when the command was carried out.
u32 ExecuteMainCommand(u32 n);

// Choosers and information screens.
u32 SelectRulers(u32 referenceForce, u32* forces, u32 markLimit, u32 columnMask, u32 flags, const char* title);
void ShowCityInfoWindow(u32 city);

// Computer rulers.
void AssessMilitarySituation();
void RunAiStrategyPhase();
void RunAiCityActions();
void FreeAiWorkspace();
