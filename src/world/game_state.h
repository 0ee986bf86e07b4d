#pragma once
// The two game-wide blocks saved first in every save slot and scenario record: the game state
// (options, state and set-up bits, the month's force turn order, the force relation matrix,
// market rates, seeds, event flags) and the world header (date, counts, force colours, the
// appearance years of later officers).

#include <cstddef>

#include "platform/support.h"

struct DiskFile;

inline constexpr std::size_t GAME_STATE_BLOCK_SIZE = 577;
inline constexpr std::size_t WORLD_HEADER_BLOCK_SIZE = 410;
inline constexpr int FORCE_PAIR_MATRIX_SIZE = 463;  // byte [21a + b], a, b = 0..21
inline constexpr int EVENT_FLAG_COUNT = 80;
inline constexpr int APPEARING_OFFICER_RECORDS = 380;

// optionFlags
inline constexpr u16 OPTION_SOUND = 0x0001;
inline constexpr u16 OPTION_MUSIC = 0x0002;
inline constexpr u16 OPTION_RESTART_MARK = 0x0004;  // cleared by the restart, read by nothing
inline constexpr u16 OPTION_SHOW_BATTLES = 0x0008;
inline constexpr u16 OPTION_FICTIONAL = 0x0010;
inline constexpr u16 OPTION_JUST_LOADED = 0x0020;
inline constexpr u16 OPTION_NEW_GAME = 0x0040;
inline constexpr u16 OPTION_MUSIC_DEVICE = 0x0100;
inline constexpr u16 OPTION_FIELD_MASK = 0x7000;

// stateFlags
inline constexpr u16 GAME_STATE_BATTLE_PENDING = 0x0002;
inline constexpr u16 GAME_STATE_UNIFIED = 0x0004;
inline constexpr u16 GAME_STATE_REGISTERED_OFFICERS = 0x0008;
inline constexpr u16 GAME_STATE_RESTART = 0x0010;
inline constexpr u16 GAME_STATE_DIFFICULTY_MASK = 0x0060;
inline constexpr u32 MAX_DIFFICULTY = 2;

// setupFlags: the fictional-mode switches
inline constexpr u16 SETUP_BLOOD_RELATIONS = 0x0001;
inline constexpr u16 SETUP_COMPATIBILITY = 0x0002;
inline constexpr u16 SETUP_PERSONALITY = 0x0004;
inline constexpr u16 SETUP_CHARACTER = 0x0008;
inline constexpr u16 SETUP_SPECIAL_SKILLS = 0x0010;
inline constexpr u16 SETUP_TREASURES = 0x0020;
inline constexpr u16 SETUP_HOSTILITY = 0x0040;
inline constexpr u16 SETUP_TOURNAMENT = 0x0080;

// Seasons
inline constexpr u8 SEASON_SPRING = 0;
inline constexpr u8 SEASON_SUMMER = 1;
inline constexpr u8 SEASON_AUTUMN = 2;
inline constexpr u8 SEASON_WINTER = 3;

struct __attribute__((packed)) GameStateBlock {
    u16 reserved0;
    u16 optionFlags;
    u16 stateFlags;
    u16 setupFlags;
    u16 nextAppearingOfficer;
    u8 messageSpeed;
    u8 scenarioNumber;
    u8 turnIndex;
    // With all 21 forces listed the end marker NO_FORCE falls on forcePairMatrix[0], which is unused.
    u8 forceTurnOrder[21];
    // Row 0: playerControlled of force b; rows 1..21: the force relations.
    u8 forcePairMatrix[FORCE_PAIR_MATRIX_SIZE];
    u8 reserved497[8];
    u8 foodBuyRate;
    u8 foodSellRate;
    u32 savedRandomSeed;
    u32 dateSeed;
    u8 eventFlags[10];
    u16 elapsedMonths;
    u8 reserved527[50];
};
static_assert(sizeof(GameStateBlock) == GAME_STATE_BLOCK_SIZE);
static_assert(offsetof(GameStateBlock, forceTurnOrder) == 13);
static_assert(offsetof(GameStateBlock, forcePairMatrix) == 34);
static_assert(offsetof(GameStateBlock, foodBuyRate) == 505);
static_assert(offsetof(GameStateBlock, savedRandomSeed) == 507);
static_assert(offsetof(GameStateBlock, eventFlags) == 515);
static_assert(offsetof(GameStateBlock, elapsedMonths) == 525);

struct __attribute__((packed)) WorldHeaderBlock {
    u16 year;
    u16 officerCount;
    u16 appearingOfficerCount;
    u8 month;
    u8 season;
    u8 forceCount;
    u8 forceFlagColour[21];
    u8 appearingOfficerYear[APPEARING_OFFICER_RECORDS];  // year - 100
};
static_assert(sizeof(WorldHeaderBlock) == WORLD_HEADER_BLOCK_SIZE);
static_assert(offsetof(WorldHeaderBlock, forceFlagColour) == 9);
static_assert(offsetof(WorldHeaderBlock, appearingOfficerYear) == 30);

// In g_world (world/world.h).
extern GameStateBlock& g_gameState;
extern WorldHeaderBlock& g_worldHeader;

// The program's initial blocks (before any game).
void ResetGameState();

// ---- GameStateBlock -------------------------------------------------------------------------

u32 GetOptionFlags();
void StoreOptionFlags(u32 word);
// The platform keeps its own copy of the sound, music and message-speed options and of the
// season the panels are tiled with; every setter here hands them on, and so must anything that
// writes the blocks as a whole.
void ApplyGameSettings();
bool TestOptionFlag(u32 mask);
void SetOptionFlags(u32 mask);
void ClearOptionFlags(u32 mask);
u32 GetOptionField();
void StoreOptionField(u32 value);
void NotifyMusicDeviceOption(u32 value);

u32 GetStateFlags();
void StoreStateFlags(u32 word);
bool TestStateFlag(u32 mask);
void SetStateFlags(u32 mask);
void ClearStateFlags(u32 mask);
u32 GetDifficulty();
void SetDifficulty(u32 difficulty);

u32 GetSetupFlags();
void StoreSetupFlags(u32 word);
bool TestSetupFlag(u32 mask);
void SetSetupFlags(u32 mask);
void ClearSetupFlags(u32 mask);

u32 GetNextAppearingOfficer();
void AdvanceNextAppearingOfficer();
u32 GetMessageSpeed();
void SetMessageSpeed(u32 speed);
u32 GetScenarioNumber();
void SetScenarioNumber(u32 scenario);

// Lists the living forces with their troop strength, then 100 random transpositions.
void BuildForceTurnOrder();
void SetTurnIndex(u32 index);
void AdvanceTurnIndex();
u32 GetTurnForce();  // NO_FORCE: the month's turns are over

bool IsForcePlayerControlled(u32 force);
void SetForcePlayerControlled(u32 force);
void SetForceComputerControlled(u32 force);
void SetAllForcesComputerControlled();

void SetFoodBuyRate(u32 rate);
u32 GetFoodBuyRate();
u32 RaiseFoodBuyRate(u32 n);  // at most 7
u32 LowerFoodBuyRate(u32 n);  // at least 1
void SetFoodSellRate(u32 rate);
u32 GetFoodSellRate();
u32 RaiseFoodSellRate(u32 n);  // at most 14
u32 LowerFoodSellRate(u32 n);  // at least 8

void SetSavedRandomSeed(u32 seed);
u32 GetSavedRandomSeed();
void SetDateSeed(u32 seed);
u32 GetDateSeed();

void SetEventFlag(u32 n);  // n = 0..79
bool TestEventFlag(u32 n);
void ClearEventFlag(u32 n);

u32 GetElapsedMonths();
void IncrementElapsedMonths();

// ---- WorldHeaderBlock -----------------------------------------------------------------------

u32 GetYear();
void SetYear(u32 year);
void IncrementYear();
u32 GetMonth();
u32 AdvanceMonth();  // month mod 12 + 1
u32 GetSeason();
u32 AdvanceSeason();  // (season + 1) mod 4
u32 GetScenarioOfficerCount();
u32 GetAppearingOfficerCount();
u32 GetForceCount();
void SetForceCount(u32 n);
u32 GetForceFlagColourIndex(u32 force);
u32 GetAppearingOfficerYear(u32 index);

// The month start's date advance: months played, month, year in January, season each quarter.
void AdvanceDate();

// ---- Block images (saved games and scenario records) ---------------------------------------
// Field by field, little-endian. Each returns false, touching nothing, when the buffer is
// shorter than the block.

bool EncodeGameStateBlock(const GameStateBlock& block, u8* out, std::size_t capacity);
bool DecodeGameStateBlock(const u8* image, std::size_t size, GameStateBlock& block);
bool EncodeWorldHeaderBlock(const WorldHeaderBlock& block, u8* out, std::size_t capacity);
bool DecodeWorldHeaderBlock(const u8* image, std::size_t size, WorldHeaderBlock& block);
bool LoadGameStateBlock(const u8* image, std::size_t size);
bool LoadWorldHeaderBlock(const u8* image, std::size_t size);
// At the file's position; a short read changes nothing.
bool ReadGameStateBlock(DiskFile* file);
bool WriteGameStateBlock(DiskFile* file);
bool ReadWorldHeaderBlock(DiskFile* file);
bool WriteWorldHeaderBlock(DiskFile* file);
