/*
 * Keeps the live game state and world header, two packed blocks inside g_world, and gives the rest
 * of the game its way to read, change, save and load them. Sound, music, message speed and season
 * are also held by the platform, so the paths that change them end in ApplyGameSettings. A month's
 * turns start with BuildForceTurnOrder, after which SetTurnIndex, GetTurnForce and
 * AdvanceTurnIndex walk the order up to its end marker. AdvanceDate drives month, year and season
 * together. Loading decodes an image straight into the live block, and only once its size has been
 * checked.
 */
#include "world/game_state.h"

#include <cstring>

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/music.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/id_faults.h"
#include "world/record_bytes.h"
#include "world/record_format.h"
#include "world/world.h"

// Both names are references into g_world, not copies, so a write through either changes the world
// itself.
GameStateBlock& g_gameState = g_world.gameState;
WorldHeaderBlock& g_worldHeader = g_world.worldHeader;

namespace {

// The buy range 1..7 ends just below the sell range 8..14. Rates moved by the Raise and Lower
// functions therefore keep the sell rate above the buy rate.
constexpr u32 FOOD_BUY_RATE_MIN = 1;
constexpr u32 FOOD_BUY_RATE_MAX = 7;
constexpr u32 FOOD_SELL_RATE_MIN = 8;
constexpr u32 FOOD_SELL_RATE_MAX = 14;
// Measured in hundreds of soldiers, like the sum it limits, so 50000 stands for 5,000,000 men.
constexpr u32 TROOP_STRENGTH_CAP = 50000;
constexpr int TURN_ORDER_SLOTS = 22;  // 21 forces and the end marker

// The turn order runs on into the first byte of the relation matrix (the end marker of a
// full order), so it is addressed through the block's bytes.
u8* TurnOrderSlot(u32 i) { return reinterpret_cast<u8*>(&g_gameState) + 13 + i; }

// Row 0 of the matrix, indexed by force id, holds the control flags. Id 0 is refused because that
// byte may hold the turn order's end marker. For a bad id the caller gets a scratch byte, so a
// write through it reaches no force.
u8* PlayerControlledSlot(u32 force)
{
    static u8 scratch;
    if (force < 1 || force > MAX_FORCES) {
        ReportWorldIdFault("player-controlled force", force);
        // Cleared at every fault, since an earlier write through a bad id may have left a 1 here.
        scratch = 0;
        return &scratch;
    }
    return &g_gameState.forcePairMatrix[force];
}

}  // namespace

// Zeroes both blocks first and then sets just the fields whose starting value is not zero.
void ResetGameState()
{
    std::memset(&g_gameState, 0, sizeof(g_gameState));
    g_gameState.reserved0 = 100;
    // Sound and music on (0x0003), the new-game bit (0x0040), and 3 in the bits of
    // OPTION_FIELD_MASK (0x3000).
    g_gameState.optionFlags = 0x3043;
    g_gameState.setupFlags = 0xFFFF;
    g_gameState.messageSpeed = 3;
    g_gameState.scenarioNumber = 1;
    // Filled with the end marker, so GetTurnForce answers NO_FORCE at turn index 0 until an order
    // is built.
    std::memset(g_gameState.forceTurnOrder, NO_FORCE, sizeof(g_gameState.forceTurnOrder));
    g_gameState.reserved497[7] = 255;  // byte 504
    g_gameState.foodBuyRate = 4;
    g_gameState.foodSellRate = 11;

    std::memset(&g_worldHeader, 0, sizeof(g_worldHeader));
    // Month 12 and winter must agree, because AdvanceDate steps the season and does not work it
    // out from the month. The first call from here gives month 1, year 184 and spring.
    g_worldHeader.year = 183;
    g_worldHeader.month = 12;
    g_worldHeader.season = SEASON_WINTER;
    g_worldHeader.officerCount = 148;
    g_worldHeader.appearingOfficerCount = 352;
    g_worldHeader.forceCount = 14;
    // Last, because it reads the options and speed from one block and the season from the other.
    ApplyGameSettings();
}

// Reads both blocks and writes neither, so repeating it with unchanged blocks hands over the same
// values.
void ApplyGameSettings()
{
    SetSoundEnabled(TestOptionFlag(OPTION_SOUND));
    SetMusicEnabled(TestOptionFlag(OPTION_MUSIC));
    SetMessagePauseSpeed(g_gameState.messageSpeed);
    SetCanvasSeason(g_worldHeader.season);
}

// ---- options, state, set-up -----------------------------------------------------------------

u32 GetOptionFlags() { return g_gameState.optionFlags; }
// Keeps the low 16 bits. SetOptionFlags and ClearOptionFlags come through here too, so a changed
// sound or music bit reaches the platform at once.
void StoreOptionFlags(u32 word)
{
    g_gameState.optionFlags = static_cast<u16>(word);
    ApplyGameSettings();
}
// True when at least one bit of mask is set, not only when all are; the state and set-up tests
// work the same way.
bool TestOptionFlag(u32 mask) { return (g_gameState.optionFlags & mask) != 0; }
void SetOptionFlags(u32 mask) { StoreOptionFlags(g_gameState.optionFlags | mask); }
void ClearOptionFlags(u32 mask) { StoreOptionFlags(g_gameState.optionFlags & ~mask); }
u32 GetOptionField() { return GetWordField(g_gameState.optionFlags, OPTION_FIELD_MASK); }
// Leaves out ApplyGameSettings, since the field's bits 0x7000 hold neither the sound nor the music
// option. Only the low three bits of value are used: 9 is stored as 1.
void StoreOptionField(u32 value)
{
    g_gameState.optionFlags = SetWordField(g_gameState.optionFlags, value & 7, OPTION_FIELD_MASK);
}

// The music player takes the device option and does nothing with it.
void NotifyMusicDeviceOption(u32 value) { (void)value; }

u32 GetStateFlags() { return g_gameState.stateFlags; }
// Unlike the options, state bits have no copy in the platform, so plain stores are enough here and
// in the functions below.
void StoreStateFlags(u32 word) { g_gameState.stateFlags = static_cast<u16>(word); }
bool TestStateFlag(u32 mask) { return (g_gameState.stateFlags & mask) != 0; }
void SetStateFlags(u32 mask) { g_gameState.stateFlags = static_cast<u16>(g_gameState.stateFlags | mask); }
void ClearStateFlags(u32 mask) { g_gameState.stateFlags = static_cast<u16>(g_gameState.stateFlags & ~mask); }
u32 GetDifficulty() { return GetWordField(g_gameState.stateFlags, GAME_STATE_DIFFICULTY_MASK); }
// Only the two low bits of difficulty are kept; MAX_DIFFICULTY is not checked here.
void SetDifficulty(u32 difficulty)
{
    g_gameState.stateFlags = SetWordField(g_gameState.stateFlags, difficulty & 3, GAME_STATE_DIFFICULTY_MASK);
}

u32 GetSetupFlags() { return g_gameState.setupFlags; }
void StoreSetupFlags(u32 word) { g_gameState.setupFlags = static_cast<u16>(word); }
bool TestSetupFlag(u32 mask) { return (g_gameState.setupFlags & mask) != 0; }
void SetSetupFlags(u32 mask) { g_gameState.setupFlags = static_cast<u16>(g_gameState.setupFlags | mask); }
void ClearSetupFlags(u32 mask) { g_gameState.setupFlags = static_cast<u16>(g_gameState.setupFlags & ~mask); }

u32 GetNextAppearingOfficer() { return g_gameState.nextAppearingOfficer; }
void AdvanceNextAppearingOfficer() { ++g_gameState.nextAppearingOfficer; }
u32 GetMessageSpeed() { return g_gameState.messageSpeed; }
void SetMessageSpeed(u32 speed)
{
    g_gameState.messageSpeed = static_cast<u8>(speed);
    ApplyGameSettings();
}
u32 GetScenarioNumber() { return g_gameState.scenarioNumber; }
void SetScenarioNumber(u32 scenario) { g_gameState.scenarioNumber = static_cast<u8>(scenario); }

// ---- turn order -----------------------------------------------------------------------------

void BuildForceTurnOrder()
{
    // Ends as the number of living forces, at most 21, so the marker goes no further than slot 21.
    u32 n = 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (IsForceSlotEmpty(force)) {
            continue;
        }
        *TurnOrderSlot(n++) = static_cast<u8>(force);
        // City figures are summed before the cap is applied: 20000, 20000 and 15000 make 55000,
        // stored as 50000.
        u32 hundreds = 0;
        for (u32 city : ForceCityChain(force)) {
            hundreds += GetCitySoldiersHundreds(city);
        }
        SetForceTroopStrength(force, hundreds < TROOP_STRENGTH_CAP ? hundreds : TROOP_STRENGTH_CAP);
    }
    *TurnOrderSlot(n) = NO_FORCE;
    // Both picks lie among the n forces, so the marker in slot n stays last. When p equals q the
    // step changes nothing.
    for (int i = 0; i < 100; ++i) {
        u32 p = RandomBelow(n);
        u32 q = RandomBelow(n);
        u8 t = *TurnOrderSlot(p);
        *TurnOrderSlot(p) = *TurnOrderSlot(q);
        *TurnOrderSlot(q) = t;
    }
}

void SetTurnIndex(u32 index) { g_gameState.turnIndex = static_cast<u8>(index); }
// Does not stop at the end marker; NO_FORCE from GetTurnForce is the caller's signal to stop
// advancing.
void AdvanceTurnIndex() { ++g_gameState.turnIndex; }

// Index 21 is still valid, as a full order has its marker there. Slot 22 would be byte 35 of the
// block, the control flag of force 1, and would be taken for a force id.
u32 GetTurnForce()
{
    if (g_gameState.turnIndex >= TURN_ORDER_SLOTS) {
        ReportWorldIdFault("turn index", g_gameState.turnIndex);
        return NO_FORCE;
    }
    return *TurnOrderSlot(g_gameState.turnIndex);
}

bool IsForcePlayerControlled(u32 force) { return *PlayerControlledSlot(force) == 1; }
void SetForcePlayerControlled(u32 force) { *PlayerControlledSlot(force) = 1; }
void SetForceComputerControlled(u32 force) { *PlayerControlledSlot(force) = 0; }
// Starts at 1, leaving byte 0 of the row alone because a full turn order keeps its end marker
// there.
void SetAllForcesComputerControlled()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        SetForceComputerControlled(force);
    }
}

// ---- market rates ---------------------------------------------------------------------------

void SetFoodBuyRate(u32 rate) { g_gameState.foodBuyRate = static_cast<u8>(rate); }
u32 GetFoodBuyRate() { return g_gameState.foodBuyRate; }
// Returns the rate as stored, not as asked for: 6 raised by 3 gives 9 and is stored as 7.
u32 RaiseFoodBuyRate(u32 n)
{
    u32 rate = g_gameState.foodBuyRate + n;
    SetFoodBuyRate(rate > FOOD_BUY_RATE_MAX ? FOOD_BUY_RATE_MAX : rate);
    return g_gameState.foodBuyRate;
}
// The minimum is 1, so 0 is the one result that needs lifting: 3 lowered by 3 is stored as 1.
u32 LowerFoodBuyRate(u32 n)
{
    u32 rate = SubtractClamped(g_gameState.foodBuyRate, n);
    SetFoodBuyRate(rate == 0 ? FOOD_BUY_RATE_MIN : rate);
    return g_gameState.foodBuyRate;
}
void SetFoodSellRate(u32 rate) { g_gameState.foodSellRate = static_cast<u8>(rate); }
u32 GetFoodSellRate() { return g_gameState.foodSellRate; }
u32 RaiseFoodSellRate(u32 n)
{
    u32 rate = g_gameState.foodSellRate + n;
    SetFoodSellRate(rate > FOOD_SELL_RATE_MAX ? FOOD_SELL_RATE_MAX : rate);
    return g_gameState.foodSellRate;
}
// Here the floor is well above zero, so the result is compared with it: 10 lowered by 4 gives 6,
// stored as 8.
u32 LowerFoodSellRate(u32 n)
{
    u32 rate = SubtractClamped(g_gameState.foodSellRate, n);
    SetFoodSellRate(rate < FOOD_SELL_RATE_MIN ? FOOD_SELL_RATE_MIN : rate);
    return g_gameState.foodSellRate;
}

void SetSavedRandomSeed(u32 seed) { g_gameState.savedRandomSeed = seed; }
u32 GetSavedRandomSeed() { return g_gameState.savedRandomSeed; }
void SetDateSeed(u32 seed) { g_gameState.dateSeed = seed; }
u32 GetDateSeed() { return g_gameState.dateSeed; }

// ---- event flags ----------------------------------------------------------------------------

namespace {
// Flags 0..79 fill the ten bytes exactly. Flag 80 would fall on the first byte of elapsedMonths,
// which follows them in the packed block.
bool IsEventFlagInRange(u32 n)
{
    if (n < EVENT_FLAG_COUNT) {
        return true;
    }
    ReportWorldIdFault("event flag", n);
    return false;
}
}  // namespace

void SetEventFlag(u32 n)
{
    if (IsEventFlagInRange(n)) {
        // Eight flags to a byte, lowest bit first: flag 13 is bit 5 of byte 1, mask 0x20.
        g_gameState.eventFlags[n / 8] = static_cast<u8>(g_gameState.eventFlags[n / 8] | (1u << (n % 8)));
    }
}
// The range check comes first and stops the expression, so a bad number is reported, answers false
// and indexes nothing.
bool TestEventFlag(u32 n) { return IsEventFlagInRange(n) && (g_gameState.eventFlags[n / 8] >> (n % 8) & 1) != 0; }
void ClearEventFlag(u32 n)
{
    if (IsEventFlagInRange(n)) {
        g_gameState.eventFlags[n / 8] = static_cast<u8>(g_gameState.eventFlags[n / 8] & ~(1u << (n % 8)));
    }
}

u32 GetElapsedMonths() { return g_gameState.elapsedMonths; }
void IncrementElapsedMonths() { ++g_gameState.elapsedMonths; }

// ---- world header ---------------------------------------------------------------------------

u32 GetYear() { return g_worldHeader.year; }
void SetYear(u32 year) { g_worldHeader.year = static_cast<u16>(year); }
void IncrementYear() { ++g_worldHeader.year; }
u32 GetMonth() { return g_worldHeader.month; }
// December's 12 % 12 + 1 gives 1. The year is not touched; AdvanceDate does that when it sees the
// 1 returned.
u32 AdvanceMonth()
{
    g_worldHeader.month = static_cast<u8>(g_worldHeader.month % 12 + 1);
    return g_worldHeader.month;
}
u32 GetSeason() { return g_worldHeader.season; }
// Winter (3) wraps to spring (0), and the platform is told so that the panels follow.
u32 AdvanceSeason()
{
    g_worldHeader.season = static_cast<u8>((g_worldHeader.season + 1) % 4);
    ApplyGameSettings();
    return g_worldHeader.season;
}
u32 GetScenarioOfficerCount() { return g_worldHeader.officerCount; }
u32 GetAppearingOfficerCount() { return g_worldHeader.appearingOfficerCount; }
u32 GetForceCount() { return g_worldHeader.forceCount; }
void SetForceCount(u32 n) { g_worldHeader.forceCount = static_cast<u8>(n); }

// Force ids start at 1 and the table at 0, hence the - 1. A bad id gets colour index 0 once it has
// been reported.
u32 GetForceFlagColourIndex(u32 force)
{
    if (force < 1 || force > MAX_FORCES) {
        ReportWorldIdFault("force flag colour", force);
        return 0;
    }
    return g_worldHeader.forceFlagColour[force - 1];
}

// The index counts from 0, unlike a force id. The answer is the stored byte, which is the year
// less 100: 90 means the year 190.
u32 GetAppearingOfficerYear(u32 index)
{
    if (index >= APPEARING_OFFICER_RECORDS) {
        ReportWorldIdFault("appearing officer", index);
        return 0;
    }
    return g_worldHeader.appearingOfficerYear[index];
}

// The month moves first because the year and the season are both decided by its new value.
void AdvanceDate()
{
    IncrementElapsedMonths();
    u32 month = AdvanceMonth();
    if (month == 1) {
        IncrementYear();
    }
    // True for months 1, 4, 7 and 10, the first of each quarter.
    if (month % 3 == 1) {
        AdvanceSeason();
    }
}

// ---- block images ---------------------------------------------------------------------------

namespace {

// A block to or from an image of at least its size; false, with nothing copied, on a short one.
template <typename Block>
bool EncodeBlock(const Block& b, u8* out, std::size_t capacity)
{
    if (out == nullptr || capacity < sizeof(Block)) {
        return false;
    }
    EncodeRecord(b, out);
    return true;
}

template <typename Block>
bool DecodeBlock(const u8* image, std::size_t size, Block& b)
{
    if (image == nullptr || size < sizeof(Block)) {
        return false;
    }
    DecodeRecord(image, b);
    return true;
}

// The image is made exactly as large as the block, so the size check in EncodeBlock passes and the
// outcome rests on the file write.
template <typename Block>
bool WriteBlock(DiskFile* file, const Block& b)
{
    std::vector<u8> image(sizeof(Block));
    return EncodeBlock(b, image.data(), image.size()) && WriteRecordImage(file, image);
}

}  // namespace

bool EncodeGameStateBlock(const GameStateBlock& b, u8* out, std::size_t capacity)
{
    return EncodeBlock(b, out, capacity);
}
bool DecodeGameStateBlock(const u8* image, std::size_t size, GameStateBlock& b) { return DecodeBlock(image, size, b); }
bool EncodeWorldHeaderBlock(const WorldHeaderBlock& b, u8* out, std::size_t capacity)
{
    return EncodeBlock(b, out, capacity);
}
bool DecodeWorldHeaderBlock(const u8* image, std::size_t size, WorldHeaderBlock& b)
{
    return DecodeBlock(image, size, b);
}

// Settings are applied even after a failed decode. The block is then unchanged, so the platform
// receives the values it should already have.
bool LoadGameStateBlock(const u8* image, std::size_t size)
{
    const bool loaded = DecodeGameStateBlock(image, size, g_gameState);
    ApplyGameSettings();
    return loaded;
}

// A failed read ends the expression before the load, leaving both the block and the platform's
// settings as they were.
bool ReadGameStateBlock(DiskFile* file)
{
    std::vector<u8> image;
    return ReadRecordImage(file, image, GAME_STATE_BLOCK_SIZE) && LoadGameStateBlock(image.data(), image.size());
}

bool WriteGameStateBlock(DiskFile* file) { return WriteBlock(file, g_gameState); }

bool ReadWorldHeaderBlock(DiskFile* file)
{
    std::vector<u8> image;
    return ReadRecordImage(file, image, WORLD_HEADER_BLOCK_SIZE) && LoadWorldHeaderBlock(image.data(), image.size());
}

bool WriteWorldHeaderBlock(DiskFile* file) { return WriteBlock(file, g_worldHeader); }
// The header carries the season, so it needs its own ApplyGameSettings. When the game state is
// loaded first, that load still hands over the old season, and this one replaces it.
bool LoadWorldHeaderBlock(const u8* image, std::size_t size)
{
    const bool loaded = DecodeWorldHeaderBlock(image, size, g_worldHeader);
    ApplyGameSettings();
    return loaded;
}
