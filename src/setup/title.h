#pragma once
// The title: its four-entry menu (new game, load, registration, music room) and the new game's
// steps with their screens: the scenario menu, the rulers' choice and the settings, then the
// placing of the new rulers and the fictional-mode switches.

#include <string>

#include "platform/support.h"

inline constexpr u32 TITLE_NEW_GAME = 0;
inline constexpr u32 TITLE_LOAD_GAME = 1;
inline constexpr u32 TITLE_REGISTRATION = 2;
inline constexpr u32 TITLE_MUSIC_ROOM = 3;
inline constexpr u32 TITLE_MENU_ENTRIES = 4;

inline constexpr u32 MESSAGE_TITLE_FIRST_ENTRY = 13006;  // .. 13008
inline constexpr u32 MESSAGE_SCENARIO_TITLES = 13020;  // + n for scenario n
// The ruler screen shows a title without its numbering, the first bytes of the text.
inline constexpr u32 SCENARIO_TITLE_PREFIX_BYTES = 11;

inline constexpr u32 HELP_TITLE = 390;
inline constexpr u32 HELP_CHOOSE_SCENARIO = 410;
inline constexpr u32 HELP_CHOOSE_RULERS = 490;
inline constexpr u32 HELP_MUSIC_ROOM = 540;
inline constexpr u32 REGISTRATION_YEAR = 183;

// Until a game starts or is loaded.
void RunTitleMenu();
// The menu's row (0..3), or NO_EVENT_ID.
u32 RunTitleChoiceList();
// 1 when a new game was set up, 0 when a step was cancelled or the scenario refused.
u32 StartNewGame();
// 1..7, 0 cancelled.
u32 ChooseScenario();
// The menu text of scenario n (GBK).
std::string GetScenarioTitle(u32 n);
// The title as the ruler screen shows it: without its numbering; empty for a shorter text.
const char* SkipScenarioNumbering(const char* title);
// The registered officers brought in, or message 13000 when NBDATA.HN cannot be read.
bool EnableRegisteredOfficersOrTell();
void ShowRegisteredOfficersMissing();
