// The main screen and computer-ruler routines the turn engine calls, empty until the main map
// screen, the map drawing, the command dispatch, the choosers, the information screens and the
// computer rulers are filled in (each replaces its own bodies here).

#include "strategy/entry_points.h"

i32 g_mapCursorTracking = 0;
i32 g_turnBannerShown = 0;

void ShowMainMapWindow() {}
void HideMainMapWindow() {}
bool IsMainMapWindowOpen() { return false; }
void CollapseMainMapWindow() {}
bool IsMainMapCollapsed() { return false; }
void HideMainMapIcon() {}
void UpdateMainMapCursor() {}
void DrawStatusPanel() {}
void DrawPanelButtons(u32) {}
void DestroyCommandBar() {}
void DestroyMainMapIconButton() {}
void DestroySpeechBoxButtons() {}

void DrawTurnBanner(u32) {}
void DrawTurnBannerCity(u32) {}
void RedrawMainMapArea(i32, i32, i32, i32) {}
void ResetMainMapScroll() {}
u32 ScrollMainMapToCity(u32, u32) { return 0; }

u32 ExecuteMainCommand(u32) { return 0; }

u32 SelectRulers(u32, u32*, u32, u32, u32, const char*) { return 0xFFFF; }
void ShowCityInfoWindow(u32) {}

void AssessMilitarySituation() {}
void RunAiStrategyPhase() {}
void RunAiCityActions() {}
void FreeAiWorkspace() {}
