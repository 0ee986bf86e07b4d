#pragma once
// The game settings the game-state block carries, as one value: what the settings dialog shows
// and stores, and what a new game without screens is given.

#include "platform/support.h"

struct GameSettings {
    bool fictional = false;  // option 16
    u32 difficulty = 0;  // 0..2
    bool registeredOfficers = true;  // state 8: registered officers take part
    bool showBattles = true;  // option 8: the computer rulers' battles are shown
    bool music = true;  // option 2
    bool sound = true;  // option 1
    u32 messageSpeed = 0;  // 0..5
    u32 setupFlags = 0;  // the eight fictional-mode switches
};

GameSettings ReadGameSettings();
// At the start of a game every field; in play only the battles, music, sound and message
// speed (the rest of the settings are the game's own from then on).
void StoreGameSettings(const GameSettings& settings, bool inGame);
// Option bits, or state bits with isState.
void SetOrClearGameFlag(u32 mask, bool on, bool isState);
