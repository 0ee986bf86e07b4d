// Saved games: the slot image, its checks before a load, the slot list and the save and load
// commands; the season's music and the date-seeded random test.

#include "world/saves.h"

#include <cstring>
#include <memory>

#include "flow/month.h"
#include "flow/startup.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/record_format.h"
#include "world/world.h"
#include "world/world_invariants.h"

SaveSlotHeader g_saveSlotHeaders[SAVE_SLOT_COUNT];

namespace {

constexpr u32 HELP_SAVE_GAME = 510;
constexpr u32 HELP_LOAD_GAME = 520;
constexpr u32 MESSAGE_SLOT_ROW = 13032;
constexpr u32 MESSAGE_LOAD_QUESTION = 13036;
constexpr u32 MESSAGE_SLOT_EMPTY = 13042;
constexpr u32 MESSAGE_SAVE_QUESTION = 18098;
constexpr u32 SOUND_REFUSED = 7;
constexpr u32 NO_SOUND = 0xFFFF;
constexpr u32 DEFAULT_Y = 0xFFFF;
constexpr u32 MAX_SCENARIO = 7;
constexpr u32 MAX_MESSAGE_SPEED = 5;
constexpr u32 MIN_FOOD_BUY_RATE = 1;
constexpr u32 MAX_FOOD_BUY_RATE = 7;
constexpr u32 MIN_FOOD_SELL_RATE = 8;
constexpr u32 MAX_FOOD_SELL_RATE = 14;

SaveProblem s_lastProblem = SAVE_PROBLEM_NONE;

// The whole file, read or about to be written; one save or load at a time.
u8 s_fileImage[SAVE_FILE_SIZE];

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
    header.rulerName[SAVE_RULER_NAME_SIZE - 1] = '\0';
}

// The world's tables at their places in a slot; visit(offset, records, count).
template <typename W, typename Visit>
void ForEachSlotTable(W& w, Visit visit)
{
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
    std::memset(out, 0, SAVE_RULER_NAME_SIZE);
    u32 n = 0;
    while (name[n] != '\0') {
        u32 width = IsGbkLeadByte(static_cast<u8>(name[n])) && name[n + 1] != '\0' ? 2 : 1;
        if (n + width > SAVE_RULER_NAME_SIZE - 1) {
            break;
        }
        n += width;
    }
    std::memcpy(out, name, n);
}

// The turn order: forces 1..21 each at most once, ended by 255 (with all 21 listed, the end
// marker is the byte behind the list), and the turn index within it.
bool IsTurnOrderSound(const GameStateBlock& g)
{
    u32 listed = 0;
    bool seen[MAX_FORCES + 1] = {};
    while (listed < MAX_FORCES && g.forceTurnOrder[listed] != 255) {
        u32 force = g.forceTurnOrder[listed];
        if (force < 1 || force > MAX_FORCES || seen[force]) {
            return false;
        }
        seen[force] = true;
        ++listed;
    }
    if (listed == MAX_FORCES && g.forcePairMatrix[0] != 255) {
        return false;
    }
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

void TellProblem(SaveProblem problem)
{
    s_lastProblem = problem;
    const char* text = nullptr;
    switch (problem) {
        case SAVE_PROBLEM_NONE:
        case SAVE_PROBLEM_SLOT_EMPTY: return;
        case SAVE_PROBLEM_FILE_MISSING: text = "找不到存档文件SAVEDATA.HN，\n还没有保存过游戏。"_gbk; break;
        case SAVE_PROBLEM_FILE_UNREADABLE: text = "无法读取存档文件SAVEDATA.HN。"_gbk; break;
        case SAVE_PROBLEM_FILE_WRONG_SIZE:
            text = "存档文件SAVEDATA.HN的大小不对，\n不是本游戏的存档。\n该文件未作任何改动。"_gbk;
            break;
        case SAVE_PROBLEM_WRITE_FAILED:
            text = "无法写入存档文件SAVEDATA.HN，\n游戏没有保存。\n原有的存档没有变动。"_gbk;
            break;
        case SAVE_PROBLEM_SLOT_DAMAGED: text = "这个存档已经损坏，无法读取。\n当前的游戏继续进行。"_gbk; break;
    }
    ShowMessageWithOk(text, NO_SOUND, DEFAULT_Y);
}

void LoadSlotHeaders(const u8* file)
{
    for (u32 s = 0; s < SAVE_SLOT_COUNT; ++s) {
        DecodeSlotHeader(file + GetSaveSlotOffset(s), g_saveSlotHeaders[s]);
    }
}

const char* FullWidthDigit(u32 n)
{
    static const char* const digits[10] = {"０"_gbk, "１"_gbk, "２"_gbk, "３"_gbk, "４"_gbk,
                                           "５"_gbk, "６"_gbk, "７"_gbk, "８"_gbk, "９"_gbk};
    return n < 10 ? digits[n] : "？"_gbk;
}

}  // namespace

u32 GetSaveSlotSize() { return SAVE_SLOT_SIZE; }

u32 GetSaveSlotOffset(u32 slot) { return SAVE_FILE_HEADER_SIZE + slot * SAVE_SLOT_SIZE; }

SaveProblem GetLastSaveProblem() { return s_lastProblem; }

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
    CopyRulerName(header.rulerName, GetForceRulerName(g_currentForce));

    FlushKeys();
    SetSavedRandomSeed(static_cast<u32>(GetRandomSeed()));

    EncodeRecord(header, slot);
    EncodeSlotTables(g_world, slot);
    FlushKeys();
}

namespace {

// The slot decoded into a candidate world and checked; the game in play is left as it was.
SaveProblem DecodeAndCheckSlot(const u8* slot, std::size_t size, World& candidate)
{
    if (size != SAVE_SLOT_SIZE) {
        return SAVE_PROBLEM_SLOT_DAMAGED;
    }
    if (slot[3] != 1) {
        return SAVE_PROBLEM_SLOT_EMPTY;
    }
    DecodeSlotTables(slot, candidate);
    if (!AreBlocksSound(candidate) || !DoesWorldKeepItsRules(candidate)) {
        return SAVE_PROBLEM_SLOT_DAMAGED;
    }
    return SAVE_PROBLEM_NONE;
}

}  // namespace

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
    g_world = *candidate;
    ApplyGameSettings();
    SeedRandom(static_cast<i32>(GetSavedRandomSeed()));
    RebuildCityRoutes();
    g_currentRuler = 0xFFFF;
    return 1;
}

// ---- Save and load --------------------------------------------------------------------------

u32 SaveGameToSlot(u32 slot)
{
    if (slot >= SAVE_SLOT_COUNT) {
        return 0;
    }
    SaveProblem problem = ReadSaveFile(s_fileImage);
    if (problem == SAVE_PROBLEM_FILE_MISSING) {
        FillFreshSaveFile(s_fileImage);
    } else if (problem != SAVE_PROBLEM_NONE) {
        TellProblem(problem);
        return 0;
    }
    u8* at = s_fileImage + GetSaveSlotOffset(slot);
    WriteSaveSlot(at);
    if (!ReplaceSaveFile(s_fileImage)) {
        TellProblem(SAVE_PROBLEM_WRITE_FAILED);
        return 0;
    }
    DecodeSlotHeader(at, g_saveSlotHeaders[slot]);
    s_lastProblem = SAVE_PROBLEM_NONE;
    return 1;
}

u32 LoadGameFromSlot(u32 slot)
{
    if (slot >= SAVE_SLOT_COUNT) {
        return 0;
    }
    SaveProblem problem = ReadSaveFile(s_fileImage);
    if (problem != SAVE_PROBLEM_NONE) {
        TellProblem(problem);
        return 0;
    }
    const u8* at = s_fileImage + GetSaveSlotOffset(slot);
    DecodeSlotHeader(at, g_saveSlotHeaders[slot]);
    if (!ReadSaveSlot(at, SAVE_SLOT_SIZE)) {
        if (s_lastProblem == SAVE_PROBLEM_SLOT_EMPTY) {
            ShowMessageTimed(FormatMessageText(MESSAGE_SLOT_EMPTY), SOUND_REFUSED, 2, DEFAULT_Y);
        } else {
            TellProblem(s_lastProblem);
        }
        return 0;
    }
    // The map picture shows the castles of the loaded game's owners.
    LoadMapAndMainWindowImages();
    return 1;
}

const char* FormatSaveSlotRow(u32 row)
{
    static char text[96];
    if (row >= SAVE_SLOT_COUNT || g_saveSlotHeaders[row].inUse != 1) {
        return "---";
    }
    const SaveSlotHeader& h = g_saveSlotHeaders[row];
    auto args = MakeFormatArgs(h.year, h.month, FullWidthDigit(h.scenarioNumber), h.rulerName);
    FormatStringBounded(text, sizeof text, FormatMessageText(MESSAGE_SLOT_ROW), args);
    return text;
}

u32 ChooseSaveSlot(bool saving)
{
    SaveProblem problem = ReadSaveFile(s_fileImage);
    if (problem == SAVE_PROBLEM_NONE) {
        LoadSlotHeaders(s_fileImage);
    } else if (problem == SAVE_PROBLEM_FILE_MISSING) {
        std::memset(g_saveSlotHeaders, 0, sizeof g_saveSlotHeaders);
    } else {
        TellProblem(problem);
        return 0xFFFF;
    }
    for (;;) {
        u32 slot = ShowMenuByCallback(SAVE_SLOT_COUNT, FormatSaveSlotRow, 1, SAVE_SLOT_COUNT, 248);
        if (slot >= SAVE_SLOT_COUNT) {
            return 0xFFFF;
        }
        char question[256];
        if (saving) {
            FormatStringBounded(question, sizeof question, "%s",
                                MakeFormatArgs(FormatMessageText(MESSAGE_SAVE_QUESTION)));
        } else if (g_saveSlotHeaders[slot].inUse != 1) {
            ShowMessageTimed(FormatMessageText(MESSAGE_SLOT_EMPTY), SOUND_REFUSED, 2, DEFAULT_Y);
            continue;
        } else {
            char row[96];
            FormatStringBounded(row, sizeof row, "%s", MakeFormatArgs(FormatSaveSlotRow(slot)));
            FormatStringBounded(question, sizeof question, "「%s」\n%s"_gbk,
                                MakeFormatArgs(row, FormatMessageText(MESSAGE_LOAD_QUESTION)));
        }
        if (AskYesNo(question)) {
            return slot;
        }
    }
}

u32 SaveGame()
{
    // A first save makes the file with ten empty slots before the list is shown.
    SaveProblem problem = ReadSaveFile(s_fileImage);
    if (problem == SAVE_PROBLEM_FILE_MISSING) {
        FillFreshSaveFile(s_fileImage);
        if (!ReplaceSaveFile(s_fileImage)) {
            TellProblem(SAVE_PROBLEM_WRITE_FAILED);
            return 0;
        }
    }
    u32 slot = ChooseSaveSlot(true);
    if (slot == 0xFFFF) {
        return 0;
    }
    return SaveGameToSlot(slot);
}

u32 RunSaveGameCommand()
{
    PushHelpContext(HELP_SAVE_GAME);
    u32 saved = SaveGame();
    PopHelpContext();
    return saved;
}

u32 LoadGame()
{
    u32 slot = ChooseSaveSlot(false);
    if (slot == 0xFFFF) {
        return 0;
    }
    return LoadGameFromSlot(slot);
}

u32 RunLoadGameCommand()
{
    PushHelpContext(HELP_LOAD_GAME);
    u32 loaded = LoadGame();
    PopHelpContext();
    if (!loaded) {
        return 0;
    }
    MarkGameJustLoaded();
    return 1;
}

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
    if (n < 2) {
        return 0;
    }
    u32 v = GetDateSeed() * GetYear() * GetMonth() * (a + b) * 1103515245u + 12345u;
    return ((v >> 16) & 0x7FFF) % n;
}

bool DateSeededChance(u32 p, u32 a, u32 b) { return p > 0 && DateSeededRandom(100, p * a, b) < p; }

void ReseedDateRandom() { SetDateSeed(RandomBelow(0xFFFF) * 1103515245u + 12345u); }
