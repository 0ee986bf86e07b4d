// Saved games: the slot image, its checks before a load and the install of a loaded world; the
// season's music and the date-seeded random test. The commands that choose a slot and speak to
// the player are flow/save_commands.cpp.

#include "world/saves.h"

#include <cstring>
#include <memory>

#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/music.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/record_format.h"
#include "world/world.h"
#include "world/world_invariants.h"

// Filled by LoadSaveSlotHeaders from a file image. WriteSaveSlot does not touch it, so a list
// shown after a save needs the headers loaded again.
SaveSlotHeader g_saveSlotHeaders[SAVE_SLOT_COUNT];

namespace {

// Limits that AreBlocksSound applies to a decoded slot; each bound is itself accepted.
constexpr u32 MAX_SCENARIO = 7;
constexpr u32 MAX_MESSAGE_SPEED = 5;
// The two food ranges do not meet: buying ends at 7 and selling starts at 8.
constexpr u32 MIN_FOOD_BUY_RATE = 1;
constexpr u32 MAX_FOOD_BUY_RATE = 7;
constexpr u32 MIN_FOOD_SELL_RATE = 8;
constexpr u32 MAX_FOOD_SELL_RATE = 14;

// ReadSaveSlot overwrites this at every call, success included. CheckSaveSlot and the file
// functions only return their result, which NoteSaveProblem can record.
SaveProblem s_lastProblem = SAVE_PROBLEM_NONE;

}  // namespace

template <>
struct RecordFormat<SaveSlotHeader> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(SaveSlotHeader, year),      RECORD_FIELD(SaveSlotHeader, month),
        RECORD_FIELD(SaveSlotHeader, inUse),     RECORD_FIELD(SaveSlotHeader, scenarioNumber),
        RECORD_FIELD(SaveSlotHeader, rulerName),
    };
};

namespace {

void DecodeSlotHeader(const u8* in, SaveSlotHeader& header)
{
    DecodeRecord(in, header);
    // Without this a damaged name lacking its NUL would let string functions run past the array.
    header.rulerName[SAVE_RULER_NAME_SIZE - 1] = '\0';
}

// The world's tables at their places in a slot; visit(offset, records, count).
template <typename W, typename Visit>
void ForEachSlotTable(W& w, Visit visit)
{
    // Encoding and decoding share this one list, with W const or not, so their offsets and counts
    // cannot drift apart.
    visit(SLOT_GAME_STATE_OFFSET, &w.gameState, 1);
    visit(SLOT_WORLD_HEADER_OFFSET, &w.worldHeader, 1);
    visit(SLOT_CITY_STATES_OFFSET, w.cityStates, MAX_CITIES);
    visit(SLOT_CITY_INFOS_OFFSET, w.cityInfos, MAX_CITIES);
    visit(SLOT_FORCES_OFFSET, w.forces, MAX_FORCES);
    visit(SLOT_OFFICER_STATES_OFFSET, w.officerStates, MAX_OFFICERS);
    visit(SLOT_OFFICER_PROFILES_OFFSET, w.officerProfiles, MAX_OFFICERS);
    visit(SLOT_OFFICER_EXTRAS_OFFSET, w.officerExtras, MAX_OFFICERS);
    visit(SLOT_ITEM_OWNERS_OFFSET, w.itemOwners, ITEM_COUNT);
}

void EncodeSlotTables(const World& w, u8* slot)
{
    ForEachSlotTable(w, [slot](u32 at, const auto* records, u32 count) { EncodeRecords(records, count, slot + at); });
}

void DecodeSlotTables(const u8* slot, World& w)
{
    ForEachSlotTable(w, [slot](u32 at, auto* records, u32 count) { DecodeRecords(slot + at, count, records); });
}

// Copies at most 8 bytes of the name, never half of a double-byte character.
void CopyRulerName(char* out, const char* name)
{
    // Clears all nine bytes, which supplies the terminator and leaves no stray bytes to be saved.
    std::memset(out, 0, SAVE_RULER_NAME_SIZE);
    u32 n = 0;
    while (name[n] != '\0') {
        // A lead byte right before the NUL counts as one byte; taking two would step over the
        // terminator and read on.
        u32 width = IsGbkLeadByte(static_cast<u8>(name[n])) && name[n + 1] != '\0' ? 2 : 1;
        // After seven single bytes a double-byte character would need 7 + 2 = 9, more than 8, so
        // the name ends at seven.
        if (n + width > SAVE_RULER_NAME_SIZE - 1) {
            break;
        }
        n += width;
    }
    std::memcpy(out, name, n);
}

// The turn order: forces 1..21 each at most once, ended by NO_FORCE (with all 21 listed, the end
// marker is the byte behind the list), and the turn index within it.
bool IsTurnOrderSound(const GameStateBlock& g)
{
    u32 listed = 0;
    bool seen[MAX_FORCES + 1] = {};
    while (listed < MAX_FORCES && g.forceTurnOrder[listed] != NO_FORCE) {
        u32 force = g.forceTurnOrder[listed];
        // The range test comes first because force then indexes seen.
        if (force < 1 || force > MAX_FORCES || seen[force]) {
            return false;
        }
        seen[force] = true;
        ++listed;
    }
    // A full list has no room for its own end marker, so the next byte in the block must hold it.
    if (listed == MAX_FORCES && g.forcePairMatrix[0] != NO_FORCE) {
        return false;
    }
    // The index may stand on the end marker: with three forces listed, 0 to 3 pass.
    return g.turnIndex <= listed;
}

bool AreBlocksSound(const World& world)
{
    const GameStateBlock& g = world.gameState;
    const WorldHeaderBlock& w = world.worldHeader;
    if (g.scenarioNumber < 1 || g.scenarioNumber > MAX_SCENARIO || g.messageSpeed > MAX_MESSAGE_SPEED ||
        g.foodBuyRate < MIN_FOOD_BUY_RATE || g.foodBuyRate > MAX_FOOD_BUY_RATE || g.foodSellRate < MIN_FOOD_SELL_RATE ||
        g.foodSellRate > MAX_FOOD_SELL_RATE || !IsTurnOrderSound(g)) {
        return false;
    }
    // nextAppearingOfficer may equal the count, one past the last record.
    if (w.officerCount > MAX_OFFICERS || w.appearingOfficerCount > APPEARING_OFFICER_RECORDS ||
        g.nextAppearingOfficer > w.appearingOfficerCount || w.month < 1 || w.month > 12 || w.season > SEASON_WINTER ||
        w.forceCount > MAX_FORCES) {
        return false;
    }
    for (u8 colour : w.forceFlagColour) {
        if (colour > NO_FORCE_COLOUR) {
            return false;
        }
    }
    return true;
}

}  // namespace

u32 GetSaveSlotSize() { return SAVE_SLOT_SIZE; }

// The slot number is not checked. Slot 2 starts at 12 + 2 x 35,996 = 72,004.
u32 GetSaveSlotOffset(u32 slot) { return SAVE_FILE_HEADER_SIZE + slot * SAVE_SLOT_SIZE; }

SaveProblem GetLastSaveProblem() { return s_lastProblem; }

void NoteSaveProblem(SaveProblem problem) { s_lastProblem = problem; }

// Reads just the first 14 bytes and does not test inUse, so callers must look at it before using
// the other members.
SaveSlotHeader ReadSaveSlotHeader(const u8* slot)
{
    SaveSlotHeader header;
    DecodeSlotHeader(slot, header);
    return header;
}

// file must be a whole image of SAVE_FILE_SIZE bytes, as ReadSaveFile delivers.
void LoadSaveSlotHeaders(const u8* file)
{
    for (u32 s = 0; s < SAVE_SLOT_COUNT; ++s) {
        g_saveSlotHeaders[s] = ReadSaveSlotHeader(file + GetSaveSlotOffset(s));
    }
}

void ResetSaves()
{
    std::memset(g_saveSlotHeaders, 0, sizeof g_saveSlotHeaders);
    s_lastProblem = SAVE_PROBLEM_NONE;
    SetSaveWriteFaultHook(nullptr);
}

// ---- Slot images ----------------------------------------------------------------------------

void WriteSaveSlot(u8* slot)
{
    SaveSlotHeader header{};
    header.year = static_cast<u16>(GetYear());
    header.month = static_cast<u8>(GetMonth());
    header.inUse = 1;
    header.scenarioNumber = static_cast<u8>(GetScenarioNumber());
    CopyRulerName(header.rulerName, GetForceRulerName(GetTurnEngineForce()));

    FlushKeys();
    // The seed is part of the game state block, so it has to be stored before EncodeSlotTables
    // copies that block.
    SetSavedRandomSeed(static_cast<u32>(GetRandomSeed()));

    EncodeRecord(header, slot);
    EncodeSlotTables(g_world, slot);
    FlushKeys();
}

namespace {

// The slot decoded into a candidate world and checked; the game in play is left as it was.
SaveProblem DecodeAndCheckSlot(const u8* slot, std::size_t size, World& candidate)
{
    // Comes first because everything below reads at fixed offsets up to SAVE_SLOT_SIZE.
    if (size != SAVE_SLOT_SIZE) {
        return SAVE_PROBLEM_SLOT_DAMAGED;
    }
    // Byte 3 is inUse, after the two-byte year and the month. Any value but 1 counts as empty.
    if (slot[3] != 1) {
        return SAVE_PROBLEM_SLOT_EMPTY;
    }
    DecodeSlotTables(slot, candidate);
    // The blocks are tested first, so the world's own rules are run only on counts already in
    // range.
    if (!AreBlocksSound(candidate) || !DoesWorldKeepItsRules(candidate)) {
        return SAVE_PROBLEM_SLOT_DAMAGED;
    }
    return SAVE_PROBLEM_NONE;
}

}  // namespace

// The candidate is dropped on return, and the last recorded problem stays as it was.
SaveProblem CheckSaveSlot(const u8* slot, std::size_t size)
{
    auto candidate = std::make_unique<World>();
    return DecodeAndCheckSlot(slot, size, *candidate);
}

u32 ReadSaveSlot(const u8* slot, std::size_t size)
{
    FlushKeys();
    auto candidate = std::make_unique<World>();
    s_lastProblem = DecodeAndCheckSlot(slot, size, *candidate);
    if (s_lastProblem != SAVE_PROBLEM_NONE) {
        return 0;
    }
    // Everything that can refuse the slot lies above this line. The install precedes the steps
    // below because the settings and the seed come with the loaded world.
    InstallWorld(*candidate);
    ApplyGameSettings();
    SeedRandom(static_cast<i32>(GetSavedRandomSeed()));
    RebuildCityRoutes();
    ForgetTurnEngineRuler();
    return 1;
}

// ---- After a load ------------------------------------------------------------------------

void MarkGameJustLoaded()
{
    SetOptionFlags(OPTION_JUST_LOADED);
    ClearStateFlags(GAME_STATE_UNIFIED);
    StoreOptionField(GetOptionField());
    NotifyMusicDeviceOption(GetOptionFlags() & OPTION_MUSIC_DEVICE);
    if (!TestOptionFlag(OPTION_MUSIC)) {
        StopMusic();
    }
}

// ---- Small services -------------------------------------------------------------------------

void PlaySeasonMusic() { PlayMusic(GetSeason()); }

// Also true when every force slot is empty.
bool IsNoPlayerForceLeft()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (!IsForceSlotEmpty(force) && IsForcePlayerControlled(force)) {
            return false;
        }
    }
    return true;
}

u32 DateSeededRandom(u32 n, u32 a, u32 b)
{
    // Covers n = 0 as well, which would otherwise divide by zero below.
    if (n < 2) {
        return 0;
    }
    // The keys enter only as a sum, so (3, 5) and (5, 3) draw alike.
    u32 v = GetDateSeed() * GetYear() * GetMonth() * (a + b) * 1103515245u + 12345u;
    // Keeps 15 bits from above the low 16. Were the product before the constants 1, v would be
    // 1103527590, the kept part 16838, and n = 100 would give 38.
    return ((v >> 16) & 0x7FFF) % n;
}

// Draws run from 0 to 99, so p = 0 never succeeds and p of 100 or more always does. A draw of 38
// passes for p = 40 but not for p = 38.
bool DateSeededChance(u32 p, u32 a, u32 b) { return p > 0 && DateSeededRandom(100, p * a, b) < p; }

// Until the next call, equal arguments repeat their draw while year and month stand.
void ReseedDateRandom() { SetDateSeed(RandomBelow(0xFFFF) * 1103515245u + 12345u); }
