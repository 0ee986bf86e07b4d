#pragma once
// The system group: settings, save, load and the end menu. A nonzero result leaves the
// person's command loop (a game was loaded, the game restarts, or the force passed to the
// computer).

#include "platform/support.h"

enum SystemItem : u32 {
    SYSTEM_SETTINGS = 0,
    SYSTEM_SAVE = 1,
    SYSTEM_LOAD = 2,
    SYSTEM_END_MENU = 3,
};

enum EndMenuEntry : u32 {
    END_MENU_QUIT = 0,
    END_MENU_RESTART = 1,
    END_MENU_WATCH = 2,
    END_MENU_PLAYER_LEAVES = 3,
};

inline constexpr u32 END_MENU_HELP_CONTEXT = 531;

u32 RunSystemCommand(u32 item);
// The load chooser; after a load the map is hidden, the screen goes black and the markers are
// drawn anew for the loaded world. 1 when a game was loaded.
u32 RunLoadGameInPlay();
u32 RunEndGameMenu();

// The entries the end menu offers now: the player's leave only while two or more forces are
// played by people.
u32 GetEndMenuEntryCount();
// The rules behind the end menu's entries.
void MarkGameForRestart();
// Every force (watch) or the force whose turn it is (leave) passes to the computer; that
// force's cities lose their hand-over marks.
void HandAllForcesToComputer(u32 turnForce);
void HandForceToComputer(u32 force);
