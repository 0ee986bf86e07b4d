// Stand-ins for the calls of the script vocabulary into units that are not built yet. Each one
// gives way to the real call when its unit lands; until then they answer 0 (or nothing) and
// record what the scripts asked for, so the vocabulary can be tested.
#pragma once

#include <string>
#include <vector>

#include "platform/support.h"

class PanelWindow;

// The war strengths (the march).
u32 ScriptWarStrength(u32 side);

// The game area inside the screen (start-up).
Rect ScriptGameArea();

// Message boxes (y 0xFFFF centres; sound 0xFFFF plays none).
void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y);
void ShowMessageWithOk(const char* text, u32 sound, u32 y);
int AskYesNo(const char* text);

// Faces, speech windows and pictures (x 0xFFFF centres). The script's windows: a speech window
// with the officer's face on the left and his name; its text area cleared; a balloon with its
// tail on the left at (80, 40); an event picture; a framed 96 x 96 item window at (x, y).
void OfficerSaysAt(u32 x, u32 y, u32 officer, const char* text);
void OfficerSays(u32 officer, const char* text);
PanelWindow* OpenScriptSpeechWindow(u32 x, u32 y, u32 officer);
void ClearScriptWindowText(PanelWindow* window);
void DrawScriptWindowBalloon(PanelWindow* window, const char* text);
PanelWindow* OpenScriptEventPicture(u32 picture);
PanelWindow* OpenScriptItemWindow(i32 x, i32 y, u32 item);
void CloseScriptWindow(PanelWindow* window);

// What the stand-ins were asked, one line per call (texts as given, GBK), and the answers the
// next questions get (empty: no).
std::vector<std::string>& PendingScriptCallLog();
std::vector<int>& PendingYesNoAnswers();
void ResetPendingScriptCalls();
