// Empty until the main map screen, the command forms and the map drawing are built.
#include "strategy/startup_calls.h"

__attribute__((weak)) void CreateCommandBar() {}
__attribute__((weak)) void InitMainMapIconWindow() {}
__attribute__((weak)) void InitSpeechBoxWindow() {}
__attribute__((weak)) void SaveCityBackground(u32) {}
__attribute__((weak)) void DrawCityCastle(u32) {}
