#include "flow/save_commands.h"

#include <cstring>
#include <string>

#include "flow/startup.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "war/battle_state.h"
#include "world/messages.h"
#include "world/saves.h"

namespace {

constexpr u32 HELP_SAVE_GAME = 510;
constexpr u32 HELP_LOAD_GAME = 520;
constexpr u32 MESSAGE_SLOT_ROW = 13032;
constexpr u32 MESSAGE_LOAD_QUESTION = 13036;
constexpr u32 MESSAGE_SLOT_EMPTY = 13042;
constexpr u32 MESSAGE_SAVE_QUESTION = 18098;
constexpr u32 SOUND_REFUSED = 7;

// The whole file, read or about to be written; one save or load at a time.
u8 s_fileImage[SAVE_FILE_SIZE];

void TellProblem(SaveProblem problem)
{
    NoteSaveProblem(problem);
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
        case SAVE_PROBLEM_FILE_BUSY:
            text = "另一个正在运行的游戏正在保存，\n游戏没有保存。\n原有的存档没有变动。"_gbk;
            break;
        case SAVE_PROBLEM_SLOT_DAMAGED: text = "这个存档已经损坏，无法读取。\n当前的游戏继续进行。"_gbk; break;
    }
    ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
}

void TellMovedAside(const std::string& name)
{
    char text[256];
    FormatStringBounded(text, sizeof text,
                        "存档文件SAVEDATA.HN的大小不对，\n不是本游戏的存档。\n已将它改名为%s，\n另建新的存档文件。"_gbk,
                        MakeFormatArgs(name.c_str()));
    ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
}

// The file as a save finds it, in s_fileImage: read whole, or ten empty slots when there is
// none or a foreign file was just moved aside (*fresh then true). False after telling why not.
bool ReadFileForSaving(bool* fresh)
{
    *fresh = false;
    SaveProblem problem = ReadSaveFile(s_fileImage);
    if (problem == SAVE_PROBLEM_FILE_WRONG_SIZE) {
        std::string aside;
        if (!MoveForeignSaveFileAside(&aside)) {
            TellProblem(SAVE_PROBLEM_WRITE_FAILED);
            return false;
        }
        TellMovedAside(aside);
        problem = SAVE_PROBLEM_FILE_MISSING;
    }
    if (problem == SAVE_PROBLEM_FILE_MISSING) {
        FillFreshSaveFile(s_fileImage);
        *fresh = true;
        return true;
    }
    if (problem != SAVE_PROBLEM_NONE) {
        TellProblem(problem);
        return false;
    }
    return true;
}

// Takes the lock and reads the file for a save; false after telling why not.
bool OpenFileForSaving(SaveFileLock& lock, bool* fresh)
{
    if (!lock.Acquire()) {
        TellProblem(SAVE_PROBLEM_FILE_BUSY);
        return false;
    }
    return ReadFileForSaving(fresh);
}

// Replaces the file by s_fileImage; false after telling why not.
bool WriteFileImage()
{
    if (!ReplaceSaveFile(s_fileImage)) {
        TellProblem(SAVE_PROBLEM_WRITE_FAILED);
        return false;
    }
    return true;
}

// Runs a command with its help page at hand.
template <typename Command>
u32 WithHelp(u32 context, Command command)
{
    PushHelpContext(context);
    u32 result = command();
    PopHelpContext();
    return result;
}

const char* FullWidthDigit(u32 n)
{
    static const char* const digits[10] = {"０"_gbk, "１"_gbk, "２"_gbk, "３"_gbk, "４"_gbk,
                                           "５"_gbk, "６"_gbk, "７"_gbk, "８"_gbk, "９"_gbk};
    return n < 10 ? digits[n] : "？"_gbk;
}

}  // namespace

u32 SaveGameToSlot(u32 slot)
{
    if (slot >= SAVE_SLOT_COUNT) {
        return 0;
    }
    // Read, changed and replaced under the lock, so that a save of another copy of the game
    // can neither come between nor be lost.
    SaveFileLock lock;
    bool fresh = false;
    if (!OpenFileForSaving(lock, &fresh)) {
        return 0;
    }
    u8* at = s_fileImage + GetSaveSlotOffset(slot);
    WriteSaveSlot(at);
    if (!WriteFileImage()) {
        return 0;
    }
    g_saveSlotHeaders[slot] = ReadSaveSlotHeader(at);
    NoteSaveProblem(SAVE_PROBLEM_NONE);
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
    g_saveSlotHeaders[slot] = ReadSaveSlotHeader(at);
    if (!ReadSaveSlot(at, SAVE_SLOT_SIZE)) {
        if (GetLastSaveProblem() == SAVE_PROBLEM_SLOT_EMPTY) {
            ShowMessageTimed(FormatMessageText(MESSAGE_SLOT_EMPTY), SOUND_REFUSED, 2, MESSAGE_BOX_CENTRED);
        } else {
            TellProblem(GetLastSaveProblem());
        }
        return 0;
    }
    // The slot holds the world alone: what the battles keep between them (the moves' order of
    // directions, the computer's plan) starts as in a new game, so a game loaded plays the same
    // whatever was played before.
    ResetBattle();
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
        LoadSaveSlotHeaders(s_fileImage);
    } else if (problem == SAVE_PROBLEM_FILE_MISSING) {
        std::memset(g_saveSlotHeaders, 0, sizeof g_saveSlotHeaders);
    } else {
        TellProblem(problem);
        return NO_SAVE_SLOT;
    }
    for (;;) {
        u32 slot = ShowMenuByCallback(SAVE_SLOT_COUNT, FormatSaveSlotRow, 1, SAVE_SLOT_COUNT, 248);
        if (slot >= SAVE_SLOT_COUNT) {
            return NO_SAVE_SLOT;
        }
        char question[256];
        if (saving) {
            FormatStringBounded(question, sizeof question, "%s",
                                MakeFormatArgs(FormatMessageText(MESSAGE_SAVE_QUESTION)));
        } else if (g_saveSlotHeaders[slot].inUse != 1) {
            ShowMessageTimed(FormatMessageText(MESSAGE_SLOT_EMPTY), SOUND_REFUSED, 2, MESSAGE_BOX_CENTRED);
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
    {
        SaveFileLock lock;
        bool fresh = false;
        if (!OpenFileForSaving(lock, &fresh) || (fresh && !WriteFileImage())) {
            return 0;
        }
    }
    u32 slot = ChooseSaveSlot(true);
    return slot == NO_SAVE_SLOT ? 0 : SaveGameToSlot(slot);
}

u32 RunSaveGameCommand() { return WithHelp(HELP_SAVE_GAME, SaveGame); }

u32 LoadGame()
{
    u32 slot = ChooseSaveSlot(false);
    return slot == NO_SAVE_SLOT ? 0 : LoadGameFromSlot(slot);
}

u32 RunLoadGameCommand()
{
    u32 loaded = WithHelp(HELP_LOAD_GAME, LoadGame);
    if (loaded) {
        MarkGameJustLoaded();
    }
    return loaded;
}
