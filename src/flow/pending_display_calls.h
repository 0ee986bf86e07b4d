#pragma once
// Calls of the month's events into units that have not landed yet: the message engine, the
// message box, faces and pictures, the pop-up menu, the officer chooser, the map's city effect,
// the yearly goals, the tournament, the choice of a governor and the date-seeded draws. Each
// group gives way to its own header as soon as that header exists; the stand-in bodies are
// weak definitions in pending_display_calls.cpp that record what they were asked, so tests can
// see the calls and script the answers. Delete a group once its unit is in place.

#include <span>
#include <string>
#include <vector>

#include "platform/support.h"
#include "world/forces.h"

class PanelWindow;

// ---- message engine -------------------------------------------------------------------------
#if __has_include("world/messages.h")
#include "world/messages.h"
#else
// Message `number` with officer variables 1.. and city variables 1..; the text lies in one
// shared buffer until the next message is formatted.
const char* FormatMessageWithArgs(u32 number, std::span<const u32> officers, std::span<const u32> cities = {});
u32 GetMessageResult(u32 index);
#endif

// ---- message box ----------------------------------------------------------------------------
#if __has_include("toolkit/message_box.h")
#include "toolkit/message_box.h"
#else
#if __has_include("world/pending_script_calls.h")
#include "world/pending_script_calls.h"
#else
// y 0xFFFF centres; sound 0xFFFF plays none.
void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y);
void ShowMessageWithOk(const char* text, u32 sound, u32 y);
int AskYesNo(const char* text);
#endif
void ShowSuccessMessage(const char* text); // sound 6, pause 2
void ShowFailureMessage(const char* text); // sound 7, pause 2
#endif

// ---- faces, speech windows and pictures -----------------------------------------------------
#if __has_include("world/faces.h")
#include "world/faces.h"
#else
#if !__has_include("world/pending_script_calls.h")
void OfficerSaysAt(u32 x, u32 y, u32 officer, const char* text);
void OfficerSays(u32 officer, const char* text);
#endif
void OpenOfficerSpeech(PanelWindow* window, u32 x, u32 y, u32 officer, const char* text, u32 faceOnLeft);
void ReplaceSpeechText(PanelWindow* window, const char* text);
void OpenPanelWindow(PanelWindow* window, i32 x, i32 y, i32 w, i32 h, u32 framed, u32 frameStyle);
void ShowEventPicture(u32 picture, const char* text, u32 soundEffect, u32 confirm);
#endif

// Window objects and the canvas text of a panel (toolkit and canvas).
PanelWindow* CreatePanelWindow();
void DestroyPanelWindow(PanelWindow* window); // closes it first when open
void PrintPanelText(PanelWindow* window, i32 x, i32 y, u32 colour, const char* text);

// The two face-window positions of a conversation (start-up): upper left and lower right.
extern Point g_speakerPositions[2];

// ---- pop-up menu ----------------------------------------------------------------------------
#if __has_include("toolkit/popup_menu.h")
#include "toolkit/popup_menu.h"
#else
// The chosen index, 0xFFFF when cancelled; x 0xFFFF centres.
u32 ShowMenuAt(u32 x, u32 y, u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth);
#endif

// ---- date-seeded draws ----------------------------------------------------------------------
#if __has_include("world/saves.h")
#include "world/saves.h"
#else
u32 DateSeededRandom(u32 n, u32 a, u32 b); // 0..n-1, the same all month for the same key
bool DateSeededChance(u32 p, u32 a, u32 b);
void ReseedDateRandom();
#endif

// ---- strategy screens, yearly goals, tournament ---------------------------------------------
// The marked officer of a single-choice officer list, 0xFFFF when cancelled.
u32 SelectOneOfficer(const u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
// Centres the map on the city and plays the effect (0 events, 1 plots and fire, 2 war).
void PlayCityEffect(u32 city, u32 kind);
// The governor chosen for a city (the person picks in his own cities), 0xFFFF when none.
u32 ChooseCityGovernor(u32 city);
// Each returns 1 when it changed the goal; the caller stores it back.
u32 MarkPlotGoalReached(YearlyGoal& goal, u32 force);
u32 MarkRiotGoalReached(YearlyGoal& goal, u32 city);
void RunTournament();

// ---- what the stand-ins were asked ----------------------------------------------------------
struct PendingDisplayCall {
    std::string routine;
    std::string text; // GBK as given
    u32 a = 0xFFFF;   // officer, picture, city or count, as the routine has it
    u32 b = 0xFFFF;   // sound, kind or flags
};
std::vector<PendingDisplayCall>& PendingDisplayCalls();
// Answers of the next questions (yes/no: nonzero is yes), menus and officer choices; when
// none is queued a question answers no, a menu its first entry, a chooser its first officer.
std::vector<u32>& PendingYesNoQueue();
std::vector<u32>& PendingMenuQueue();
std::vector<u32>& PendingOfficerChoiceQueue();
// The scripted result of the next message scripts (0 when none is queued).
std::vector<u32>& PendingScriptResultQueue();
void ResetPendingDisplayCalls();
