#pragma once
// The save and load commands of the system menu and the title: the slot list, the questions,
// and the messages that tell the player why a save or a load did not happen. The file's
// format, its checks and the install of a loaded world are world/saves.h.

#include "platform/support.h"

u32 SaveGame();  // 1 saved, 0 cancelled or failed
u32 RunSaveGameCommand();  // with help context 510
u32 LoadGame();  // 1 loaded, 0 cancelled or refused
// With help context 520, then MarkGameJustLoaded after a load. 1 after a load.
u32 RunLoadGameCommand();

// Reads the ten headers into g_saveSlotHeaders (kept when the file cannot be read), then lets
// the player pick a slot and confirm. The slot, or NO_SAVE_SLOT when cancelled.
inline constexpr u32 NO_SAVE_SLOT = 0xFFFF;
u32 ChooseSaveSlot(bool saving);
// "---" for an empty slot, else message 13032 with the date, scenario and ruler (one static
// buffer).
const char* FormatSaveSlotRow(u32 row);

// The save and the load after the choice. 1 on success; 0 after telling the player why not.
// A save over a file that is not a saved-games file moves it aside (SAVEDATA.HN.bad, .bad.1,
// ...), says so and starts a fresh file; a save while another copy of the game saves waits a
// moment, then is refused.
u32 SaveGameToSlot(u32 slot);
u32 LoadGameFromSlot(u32 slot);
