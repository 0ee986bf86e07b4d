// The system group: settings, save, load and the end menu.

#include "strategy/commands/system_commands.h"

#include "flow/main_loop.h"
#include "flow/month.h"
#include "flow/save_commands.h"
#include "platform/bitmap.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "setup/settings_dialog.h"
#include "strategy/commands.h"
#include "strategy/main_map_screen.h"
#include "strategy/map_drawing.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

// Carries out the system menu's choices and reports whether the person's command loop should end.
// RunSystemCommand passes on the results of saving, loading and the end menu, while the settings
// keep the loop going. The end menu either leaves the program, flags a restart or gives forces to
// the computer, and the last two return 1.
constexpr u32 END_MENU_ROWS = 10;
constexpr u32 NOTICE_PAUSE = 2;

void ClearHandoverMarks(u32 force)
{
    for (u32 city : ForceCityChain(force)) {
        ClearCityStatusBits(city, CITY_STATUS_HANDOVER_MARKS);
    }
}

u32 CountPersonForces()
{
    u32 count = 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        // The slot is tested first, so an empty one is not counted whatever its control setting.
        if (!IsForceSlotEmpty(force) && IsForcePlayerControlled(force)) {
            ++count;
        }
    }
    return count;
}

u32 QuitGame()
{
    // The map window is hidden while the question stands and must be shown again when the answer
    // is no, because play then goes on.
    HideMainMapWindow();
    if (!AskYesNo("结束游戏吗？"_gbk)) {
        ShowMainMapWindow();
        return 0;
    }
    ShowMessageWithOk("辛苦了。"_gbk, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
    StopMusic();
    ExitProgram(1);
    return 0;
}

}  // namespace

u32 RunSystemCommand(u32 item)
{
    switch (item) {
        case SYSTEM_SETTINGS: RunSettingsDialog(true); return 0;
        case SYSTEM_SAVE: return RunSaveGameCommand();
        case SYSTEM_LOAD: return RunLoadGameInPlay();
        case SYSTEM_END_MENU: return RunEndGameMenu();
        default: return 0;
    }
}

u32 RunLoadGameInPlay()
{
    // Without a load the function returns before it touches the map or the screen.
    if (RunLoadGameCommand() == 0) {
        return 0;
    }
    HideMainMapWindow();
    FadeToBlack();
    ClearScreen();
    RedrawAllCityMarkers();
    return 1;
}

// The player's leave is the last entry, so a count of 3 hides just that one and the other indices
// keep their meaning.
u32 GetEndMenuEntryCount() { return CountPersonForces() > 1 ? 4 : 3; }

void MarkGameForRestart()
{
    SetStateFlags(GAME_STATE_RESTART);
    ClearOptionFlags(OPTION_RESTART_MARK);
}

void HandAllForcesToComputer(u32 turnForce)
{
    // All forces change hands, but only the cities of the force whose turn it is are cleared of
    // marks.
    SetAllForcesComputerControlled();
    ClearHandoverMarks(turnForce);
}

void HandForceToComputer(u32 force)
{
    SetForceComputerControlled(force);
    ClearHandoverMarks(force);
}

u32 RunEndGameMenu()
{
    // The order must match EndMenuEntry, because the chosen row is compared with those values.
    static const char* const entries[] = {"结 束 游 戏"_gbk, "重 新 开 始"_gbk, "观看剧情发展"_gbk, "玩 家 退 出"_gbk};
    // The push and the pop must stay paired around the menu, or its help context would remain in
    // force afterwards.
    PushHelpContext(END_MENU_HELP_CONTEXT);
    const u32 choice = ShowMenu(GetEndMenuEntryCount(), entries, 1, END_MENU_ROWS, 0);
    PopHelpContext();
    switch (choice) {
        case END_MENU_QUIT: return QuitGame();
        case END_MENU_RESTART:
            FadeToBlack();
            HideMainMapWindow();
            MarkGameForRestart();
            return 1;
        case END_MENU_WATCH:
            HandAllForcesToComputer(g_currentForce);
            ShowMessageTimed("由电脑担任全部君主。"_gbk, MESSAGE_BOX_NO_SOUND, NOTICE_PAUSE, MESSAGE_BOX_CENTRED);
            return 1;
        case END_MENU_PLAYER_LEAVES: {
            HandForceToComputer(g_currentForce);
            char text[64];
            FormatStringBounded(text, sizeof text, "%s由电脑担任。"_gbk, GetForceRulerName(g_currentForce));
            ShowMessageTimed(text, MESSAGE_BOX_NO_SOUND, NOTICE_PAUSE, MESSAGE_BOX_CENTRED);
            return 1;
        }
        // Any other result of the menu changes nothing and keeps the person in the command loop.
        default: return 0;
    }
}
