#pragma once
// What the world asks of the layers above it: the turn engine, the main map, the commands'
// choosers, the battles, the face buffer and the notices of the screens.

#include "platform/support.h"

// A ruler died on the strategy map: the succession settles his force.
void HandleWorldRulerDeath(u32 ruler);
// A city changed hands: its marker on the main map is drawn again.
void RedrawCityMarker(u32 city);
// No force or no person's force is left: fade to black, clear the canvas, end with code 1.
void EndProgramAfterLastForce();
// The force whose turn it is (NO_FORCE: none): a saved slot names its ruler.
u32 GetTurnEngineForce();
// A loaded game resumes with no ruler chosen yet.
void ForgetTurnEngineRuler();
// The officer sorts overwrite the memory that also holds the last face shown (screens/faces.h).
void MarkFaceBufferEmpty();

// Shown by the screens (screens/world_notices.cpp). Message `number` formatted with `officer` as
// officer variable 1 (NO_OFFICER: none) and `text` as text variable 1 (nullptr: none), shown as a
// timed notice without buttons: wave effect `sound` (0xFFFF: silent), `tenths` of the message
// pause, centred on the screen.
void ShowWorldMessageTimed(u32 number, u32 officer, const char* text, u32 sound, u32 tenths);
// A GBK text shown in a box closed by its OK button, centred, silent.
void ShowWorldNoticeWithOk(const char* text);
// A person picks the governor of his city among the listed officers (NO_OFFICER-terminated);
// NO_OFFICER when he cancels.
u32 PickCityGovernor(u32 city, u32* officers);
// The strength of side 0 or 1 of the war in progress, for the scripts.
u32 ScriptWarStrength(u32 side);
