// The title sequence, its menu and the new game's steps with their screens.

#include "setup/title.h"

#include <cstring>

#include "flow/save_commands.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/gbk.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "setup/entry_points.h"
#include "setup/new_game.h"
#include "setup/ruler_choice.h"
#include "setup/settings_dialog.h"
#include "strategy/map_drawing.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "world/game_state.h"
#include "world/messages.h"

namespace {

// Keeps the player at the title until a game is running. The sequence sets up music, backdrop and
// palette, then hands over to a menu loop that returns only after a new game was set up or a save
// was loaded. A new game is a chain of steps in fixed order, from reset and scenario through
// rulers and settings to the finish, where an answer of 0 from a step drops back to the menu.
// Registered officers that cannot be brought in cause a notice but do not stop the chain.
constexpr u32 MENU_ROWS = 10;
constexpr u32 NEW_GAME_NOTICE_TENTHS = 2;

}  // namespace

void ShowRegisteredOfficersMissing()
{
    ShowMessageWithOk(FormatMessageText(REGISTERED_OFFICERS_MISSING_MESSAGE), MESSAGE_BOX_NO_SOUND,
                      MESSAGE_BOX_CENTRED);
}

bool EnableRegisteredOfficersOrTell()
{
    if (EnableRegisteredOfficers()) {
        return true;
    }
    ShowRegisteredOfficersMissing();
    return false;
}

std::string GetScenarioTitle(u32 n) { return FormatMessageText(MESSAGE_SCENARIO_TITLES + n); }

// The result points into the caller's own text, so that text has to outlive it. A title of exactly
// 11 bytes also gives an empty string.
const char* SkipScenarioNumbering(const char* title)
{
    return std::strlen(title) > SCENARIO_TITLE_PREFIX_BYTES ? title + SCENARIO_TITLE_PREFIX_BYTES : "";
}

u32 ChooseScenario()
{
    PushHelpContext(HELP_CHOOSE_SCENARIO);
    // These strings own the text and the rows only point into them, so they must stay unchanged
    // until the menu has returned.
    std::string titles[SCENARIO_COUNT];
    const char* rows[SCENARIO_COUNT];
    for (u32 i = 0; i < SCENARIO_COUNT; ++i) {
        titles[i] = GetScenarioTitle(i + 1);
        rows[i] = titles[i].c_str();
    }
    const u32 row = ShowMenu(SCENARIO_COUNT, rows, 1, MENU_ROWS, 0);
    PopHelpContext();
    // Row 0 is scenario 1. An answer past the last row, as on cancelling, becomes 0.
    return row < SCENARIO_COUNT ? row + 1 : 0;
}

u32 StartNewGame()
{
    if (!ResetNewGameState()) {
        ShowRegisteredOfficersMissing();
    }
    const u32 n = ChooseScenario();
    if (n == 0) {
        return 0;
    }
    const ScenarioStatus status = LoadScenario(n);
    if (status != ScenarioStatus::OK) {
        char text[160];
        FormatScenarioStatus(status, n, text, sizeof text);
        ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
        return 0;
    }
    // The map picture shows the scenario's castles.
    LoadMapAndMainWindowImages();
    EnableRegisteredOfficersOrTell();
    if (ChooseRulers() == 0) {
        FillScreenWithBackdrop();
        SetSeasonMapPalette();
        return 0;
    }
    FillScreenWithBackdrop();
    SetSeasonMapPalette();
    // Cancelling here needs no redraw, since backdrop and palette were put back just before.
    if (RunNewGameSettings() == 0) {
        return 0;
    }
    FadeToBlack();
    FinishNewGame();
    FillScreenWithBackdrop();
    return 1;
}

u32 RunTitleChoiceList()
{
    std::string texts[TITLE_MENU_ENTRIES - 1];
    const char* rows[TITLE_MENU_ENTRIES];
    for (u32 i = 0; i + 1 < TITLE_MENU_ENTRIES; ++i) {
        texts[i] = FormatMessageText(MESSAGE_TITLE_FIRST_ENTRY + i);
        rows[i] = texts[i].c_str();
    }
    // The loop above fills only the first three rows from the message table; the fourth has its
    // label here.
    rows[TITLE_MUSIC_ROOM] = "音乐模式"_gbk;
    return ShowMenu(TITLE_MENU_ENTRIES, rows, 0, MENU_ROWS, 0);
}

void RunTitleMenu()
{
    for (;;) {
        switch (RunTitleChoiceList()) {
            case TITLE_NEW_GAME:
                if (StartNewGame()) {
                    FadeInSeasonMapPalette();
                    ShowMessageTimed("  开始新游戏"_gbk, MESSAGE_BOX_NO_SOUND, NEW_GAME_NOTICE_TENTHS,
                                     MESSAGE_BOX_CENTRED);
                    SetOptionFlags(OPTION_NEW_GAME);
                    return;
                }
                FillScreenWithBackdrop();
                SetSeasonMapPalette();
                break;
            case TITLE_LOAD_GAME:
                if (RunLoadGameCommand()) {
                    LoadMapAndMainWindowImages();
                    return;
                }
                break;
            case TITLE_REGISTRATION:
                SetYear(REGISTRATION_YEAR);
                RunOfficerRegistration();
                break;
            case TITLE_MUSIC_ROOM:
                PushHelpContext(HELP_MUSIC_ROOM);
                RunMusicRoom();
                PopHelpContext();
                break;
            // A menu closed without a choice is simply shown again, so cancelling cannot leave the
            // title.
            default: break;
        }
    }
}

void RunTitleSequence()
{
    PushHelpContext(HELP_TITLE);
    StoreOptionField(GetOptionField());
    PlayMusic(MUSIC_TITLE);
    EnableRegisteredOfficersOrTell();
    FadeToBlack();
    FillScreenWithBackdrop();
    FadeInSeasonMapPalette();
    RunTitleMenu();
    FadeToBlack();
    // Only a game that was not just loaded has its map scroll reset.
    if (!TestOptionFlag(OPTION_JUST_LOADED)) {
        ResetMainMapScroll();
    }
    ClearStateFlags(GAME_STATE_RESTART);
    PopHelpContext();
}
