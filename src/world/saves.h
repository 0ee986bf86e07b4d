#pragma once
// Saved games: SAVEDATA.HN in the user directory holds ten slots. A slot is a small header for
// the slot list, then every world table in a fixed order, so that a load restores the game
// exactly, the random generator included. Also here: the season's music, the test whether any
// person still plays, and the date-seeded random test whose draws repeat within a month.
//
// Safety: a save writes the whole file anew beside the old one, flushes it and renames it over
// SAVEDATA.HN, so a failed or interrupted save leaves the earlier saves as they were. A load
// reads the slot with checked sizes and validates all of it before any world table changes; a
// bad slot is refused with a message and the game goes on as it was.

#include <cstddef>
#include <string>

#include "platform/support.h"
#include "world/world.h"

inline constexpr u32 SAVE_SLOT_COUNT = 10;
inline constexpr u32 SAVE_FILE_HEADER_SIZE = 12;  // zero bytes, never read
inline constexpr const char* SAVE_FILE_NAME = "A:SAVEDATA.HN";
inline constexpr u32 SAVE_LOCK_WAIT_MS = 1000;

// A slot: its header, then the world's tables one after the other, each as many records long
// as the world holds.
inline constexpr u32 SLOT_HEADER_SIZE = 14;
inline constexpr u32 SLOT_GAME_STATE_OFFSET = SLOT_HEADER_SIZE;
inline constexpr u32 SLOT_WORLD_HEADER_OFFSET = SLOT_GAME_STATE_OFFSET + GAME_STATE_BLOCK_SIZE;
inline constexpr u32 SLOT_CITY_STATES_OFFSET = SLOT_WORLD_HEADER_OFFSET + WORLD_HEADER_BLOCK_SIZE;
inline constexpr u32 SLOT_CITY_INFOS_OFFSET = SLOT_CITY_STATES_OFFSET + CITY_STATE_TABLE_SIZE;
inline constexpr u32 SLOT_FORCES_OFFSET = SLOT_CITY_INFOS_OFFSET + CITY_INFO_TABLE_SIZE;
inline constexpr u32 SLOT_OFFICER_STATES_OFFSET = SLOT_FORCES_OFFSET + FORCE_TABLE_SIZE;
inline constexpr u32 SLOT_OFFICER_PROFILES_OFFSET = SLOT_OFFICER_STATES_OFFSET + MAX_OFFICERS * OFFICER_STATE_SIZE;
inline constexpr u32 SLOT_OFFICER_EXTRAS_OFFSET = SLOT_OFFICER_PROFILES_OFFSET + MAX_OFFICERS * OFFICER_PROFILE_SIZE;
inline constexpr u32 SLOT_ITEM_OWNERS_OFFSET = SLOT_OFFICER_EXTRAS_OFFSET + MAX_OFFICERS * OFFICER_EXTRA_SIZE;
inline constexpr u32 SAVE_SLOT_SIZE = SLOT_ITEM_OWNERS_OFFSET + ITEM_OWNER_TABLE_SIZE;
inline constexpr u32 SAVE_FILE_SIZE = SAVE_FILE_HEADER_SIZE + SAVE_SLOT_COUNT * SAVE_SLOT_SIZE;

inline constexpr u32 SAVE_RULER_NAME_SIZE = 9;

struct __attribute__((packed)) SaveSlotHeader {
    u16 year;
    u8 month;
    u8 inUse;  // 1: the slot holds a game
    u8 scenarioNumber;
    char rulerName[SAVE_RULER_NAME_SIZE];  // NUL-terminated (byte 8 is forced to NUL on reading)
};
static_assert(sizeof(SaveSlotHeader) == SLOT_HEADER_SIZE);

// The headers the slot list shows; kept between list displays.
extern SaveSlotHeader g_saveSlotHeaders[SAVE_SLOT_COUNT];

u32 GetSaveSlotSize();
u32 GetSaveSlotOffset(u32 slot);  // 12 + slot x 35,996

// What a load leaves for the main loop: option 32 set (the month start returns at once, the
// turns resume at the loaded turn index), state 4 cleared, the option-256 value handed to the
// music player, the music stopped when music is off.
void MarkGameJustLoaded();

// The header of the slot image at slot (its ruler name always ends in NUL), and the ten of a
// whole file image into g_saveSlotHeaders.
SaveSlotHeader ReadSaveSlotHeader(const u8* slot);
void LoadSaveSlotHeaders(const u8* file);

// ---- Slot images ----------------------------------------------------------------------------

// Fills SAVE_SLOT_SIZE bytes with the live world (header, blocks, tables), storing the random
// generator's state into the game state first.
void WriteSaveSlot(u8* slot);

enum SaveProblem : u32 {
    SAVE_PROBLEM_NONE = 0,
    SAVE_PROBLEM_FILE_MISSING,  // no SAVEDATA.HN (or an empty one)
    SAVE_PROBLEM_FILE_UNREADABLE,  // it could not be opened or read whole
    SAVE_PROBLEM_FILE_WRONG_SIZE,  // not a save file of this layout: left alone
    SAVE_PROBLEM_WRITE_FAILED,  // the new file could not be written; the old one stands
    SAVE_PROBLEM_SLOT_EMPTY,
    SAVE_PROBLEM_SLOT_DAMAGED,  // a value of the slot is out of range or breaks the world's rules
    SAVE_PROBLEM_FILE_BUSY,  // another copy of the game is saving
};

// Checks a slot image without changing anything: its size, the header, the blocks' counts and
// the turn order, and every table through the world's own validation.
SaveProblem CheckSaveSlot(const u8* slot, std::size_t size);
// CheckSaveSlot, then the world is replaced by the slot, the random generator reseeded, the
// city routes rebuilt and the current ruler cleared. 1 loaded; 0 with nothing changed.
u32 ReadSaveSlot(const u8* slot, std::size_t size);

// What went wrong last (SAVE_PROBLEM_NONE after a success); the player was told already.
SaveProblem GetLastSaveProblem();
void NoteSaveProblem(SaveProblem problem);

// ---- The file -------------------------------------------------------------------------------

// Reads the whole file into out (SAVE_FILE_SIZE bytes). SAVE_PROBLEM_NONE when it is there
// whole and of the right size.
SaveProblem ReadSaveFile(u8* out);
// Writes a whole file (SAVE_FILE_SIZE bytes) to a new temporary name beside the old one
// (SAVEDATA.HN.tmp + six characters), flushes it and renames it over SAVEDATA.HN. False leaves
// the old file as it was.
bool ReplaceSaveFile(const u8* image);
// The same for any file the game writes into the user directory ("A:NBDATA.HN"): size bytes
// written to a new file beside it, flushed and renamed over it.
bool ReplaceUserFile(const char* name, const u8* image, std::size_t size);
// Renames a file that is not a saved-games file out of the way: SAVEDATA.HN.bad, or .bad.1,
// .bad.2 ... when that name is taken, never over an earlier one. *name: the new file name.
bool MoveForeignSaveFileAside(std::string* name);

// Held while a save reads, changes and replaces the file, so that two running copies of the
// game never save at once: an advisory lock (flock) on SAVEDATA.HN.lock beside the file, which
// stays in place (the file itself is replaced at every save, so it cannot carry the lock).
// Once held, temporaries of a save that died midway are removed.
class SaveFileLock {
public:
    SaveFileLock() = default;
    SaveFileLock(const SaveFileLock&) = delete;
    SaveFileLock& operator=(const SaveFileLock&) = delete;
    ~SaveFileLock();
    // Waits up to waitMs for another copy's save to end. False: still busy or no lock file.
    bool Acquire(u32 waitMs = SAVE_LOCK_WAIT_MS);

private:
    int fd_ = -1;
};
// A file with ten empty slots.
void FillFreshSaveFile(u8* image);

// Tests simulate failures: the hook is asked before each stage and false makes it fail there
// (the stage's work not done). nullptr: no faults.
enum SaveWriteStage : u32 {
    SAVE_WRITE_CREATE = 0,  // opening the new file
    SAVE_WRITE_DATA,  // writing its bytes
    SAVE_WRITE_FLUSH,  // flushing them to the disk
    SAVE_WRITE_RENAME,  // renaming it over the old file (a refusal here stands for a kill)
};
using SaveWriteFaultHook = bool (*)(SaveWriteStage stage);
void SetSaveWriteFaultHook(SaveWriteFaultHook hook);

// ---- Small services of the month and the scripts -------------------------------------------

void PlaySeasonMusic();  // music 0..3 for spring..winter
bool IsNoPlayerForceLeft();
inline constexpr u32 NO_DATE_KEY = 0xFFFF;  // a key part left unused
u32 DateSeededRandom(u32 n, u32 a, u32 b);  // 0..n-1, the same all month for the same key
bool DateSeededChance(u32 p, u32 a, u32 b);
void ReseedDateRandom();

// Slot headers empty, no problem recorded, no fault hook.
void ResetSaves();
