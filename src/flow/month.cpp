// The month start and the forces' turns.

#include "flow/month.h"

#include <cstring>

#include "flow/event_entry_points.h"
#include "flow/main_loop.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "screens/faces.h"
#include "strategy/entry_points.h"
#include "war/entry_points.h"
#include "toolkit/list_window.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "toolkit/popup_menu.h"
#include "world/outside_calls.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/queries.h"
#include "world/saves.h"

// RunForceTurns sets this pair for each turn; ChoosePlayerRulers borrows it briefly and puts it
// back.
u32 g_currentForce = NO_FORCE;
u32 g_currentRuler = NO_OFFICER;

u32 GetTurnEngineForce() { return g_currentForce; }
// Only the ruler is dropped. The force stays in turn, so code that tests g_currentForce carries on
// as before.
void ForgetTurnEngineRuler() { g_currentRuler = NO_OFFICER; }

namespace {

constexpr u32 HELP_MAIN_MAP = 1300;
constexpr u32 HELP_BATTLE = 1800;
constexpr u32 MESSAGE_NEW_YEAR_GREETING = 26050;
constexpr u32 MESSAGE_CITY_REMARK = 16009;
constexpr u32 MESSAGE_REMARK_REPLY = 16010;
constexpr u32 FIRST_REMARKING_PERSON = 403;
constexpr u32 REMARKING_PERSONS = 4;
constexpr u32 REMARK_CHANCE = 8;
constexpr u32 SOUND_TURN_START = 9;
constexpr u32 FIRST_COMMAND_CODE = 256;
constexpr u32 LAST_COMMAND_CODE = 511;
constexpr u32 PANEL_ALL_BUT_ADVISOR_PRESSED = 8;
constexpr u32 PANEL_RULER_PRESSED = 6;
constexpr u32 RULER_LIST_COLUMNS = 478;
constexpr u32 RULER_LIST_REWRITE = 64;
constexpr u32 MAX_PLAYER_MARKS = 8;
// The rectangle where the turn banner stands.
constexpr i32 BANNER_X = 32;
constexpr i32 BANNER_Y = 32;
constexpr i32 BANNER_W = 128;
constexpr i32 BANNER_H = 64;
// A list longer than the table it indexes has a loop; the walk stops there.
constexpr u32 MAX_LIST_STEPS = MAX_OFFICERS;

TurnStepObserver s_observer = nullptr;

// Ids count from 1, so a list walk stops at 0 as well as at an id above MAX_OFFICERS, before
// either is used to look up an officer.
bool IsOfficer(u32 id) { return id >= 1 && id <= MAX_OFFICERS; }

u32 NextInList(u32 officer) { return GetOfficerState(officer)->nextOfficer; }

// Serves the lists of officers outside the city's main list: it adds to their marks and corrects
// their city, but leaves force and governor fields alone. If an officer stands in two lists, his
// mark becomes 2 and the list walked last decides his city.
void CountAndPlaceList(u32 first, u32 city)
{
    u32 steps = 0;
    for (u32 x = first; IsOfficer(x) && steps < MAX_LIST_STEPS; x = NextInList(x), ++steps) {
        ++g_officerMarks[x];
        if (GetOfficerCity(x) != city) {
            SetOfficerCity(x, city);
        }
    }
}

void RedrawUnderBanner() { RedrawMainMapArea(BANNER_X, BANNER_Y, BANNER_W, BANNER_H); }

void GreetNewYear(u32 ruler)
{
    PanelWindow window;
    OpenOfficerSpeechCentred(&window, ruler, FormatMessageOfficerArgs(MESSAGE_NEW_YEAR_GREETING, ruler), 1);
    WaitForClickOrKey();
    window.Close();
}

void RemarkOnCity(u32 ruler, u32 force)
{
    // The person is drawn before the cities are listed, so a random number is used up even when
    // the force has none and nothing is said. The draw 0..3 gives persons 403..406.
    u32 person = FIRST_REMARKING_PERSON + RandomBelow(REMARKING_PERSONS);
    u32 count = ListForceCities(CITY_QUERY_SAME_OWNER, force, g_cityIdList);
    if (count == 0) {
        return;
    }
    u32 city = g_cityIdList[RandomBelow(count)];
    const u32 officers[] = {ruler};
    const u32 cities[] = {city};
    ShowMessageTimed(FormatMessageOfficersCities(MESSAGE_CITY_REMARK, officers, cities), MESSAGE_BOX_NO_SOUND, 2,
                     MESSAGE_BOX_CENTRED);
    OfficerSays(person, FormatMessageOfficerArgs(MESSAGE_REMARK_REPLY, ruler));
}

// The caller clears GAME_STATE_BATTLE_PENDING afterwards; both branches settle the war as well as
// the fight.
void ResolvePendingBattleOfComputer()
{
    if (ShouldShowBattle()) {
        ShowBattleAndResolve();
    } else {
        ResolveBattleUnseen();
    }
}

// "玩家继续游戏": true when persons took over, false to show the menu again.
bool ChoosePlayerRulers()
{
    // With no force to choose from, true closes the menu instead of showing it again without end.
    u32 listed = ListAllForces(0, g_forceIdList);
    if (listed == 0) {
        return true;
    }
    // Twelve forces allow 8 marks, five allow 5.
    u32 limit = listed < MAX_PLAYER_MARKS ? listed : MAX_PLAYER_MARKS;
    u32 marked = SelectRulers(g_currentForce, g_forceIdList, limit, RULER_LIST_COLUMNS, RULER_LIST_REWRITE,
                              "由谁任玩家君主？"_gbk);
    if (marked == NO_EVENT_ID || marked == 0) {
        return false;
    }
    // The chooser rewrote the list to the marked forces.
    u32 turnForce = g_currentForce;
    // The globals follow each force while it is marked, so the pair of the turn in progress is
    // saved here and restored after the loop.
    u32 turnRuler = g_currentRuler;
    for (u32 i = 0; i < MAX_FORCES && g_forceIdList[i] != NO_FORCE; ++i) {
        g_currentForce = g_forceIdList[i];
        g_currentRuler = GetForceRuler(g_currentForce);
        // This takes effect the next time RunForceTurns asks IsPlayerForce. The computer turn that
        // has just ended is not played again.
        SetForcePlayerControlled(g_currentForce);
    }
    g_currentForce = turnForce;
    g_currentRuler = turnRuler;
    return true;
}

}  // namespace

void SetTurnStepObserver(TurnStepObserver observer) { s_observer = observer; }

// The turn index is read at the moment of the call, so an observer sees the position at which the
// step began.
void ReportTurnStep(TurnStep step, u32 value, u32 resumed)
{
    if (s_observer != nullptr) {
        s_observer(TurnStepInfo{step, value, resumed, g_gameState.turnIndex});
    }
}

void ResetTurnEngine()
{
    g_currentForce = NO_FORCE;
    g_currentRuler = NO_OFFICER;
    s_observer = nullptr;
}

// ---- Month start ----------------------------------------------------------------------------

void RunMonthStart()
{
    // The flag is left set here: RunForceTurns needs it to keep the loaded turn index, and clears
    // it.
    if (TestOptionFlag(OPTION_JUST_LOADED)) {
        return;  // the loaded game resumes inside its month
    }
    RunMonthStartEvents();
    BuildForceTurnOrder();
    u32 listed = 0;
    while (listed < MAX_FORCES && g_gameState.forceTurnOrder[listed] != NO_FORCE) {
        ++listed;
    }
    ReportTurnStep(TURN_STEP_TURN_ORDER_BUILT, listed);
    ReseedDateRandom();
    // Left set, this flag would send RunMainLoop back to the title sequence on its next pass.
    ClearOptionFlags(OPTION_NEW_GAME);
    RebuildCityOfficerLinks();
}

void RunMonthStartEvents()
{
    // The date moves first, so every month test below sees the new month.
    AdvanceDate();
    ReportTurnStep(TURN_STEP_MONTH_START, GetMonth());
    DrawTurnBanner(1);
    SetSeasonMapPalette();
    PlaySeasonMusic();

    ReportTurnStep(TURN_STEP_MONTHLY_EVENTS);
    RunMonthlyEvents();
    ReportTurnStep(TURN_STEP_FORCE_MONTHLY_EVENTS);
    RunForceMonthlyEvents();
    u32 month = GetMonth();
    // True in months 1, 4, 7 and 10 (10 % 3 = 1, while 12 % 3 = 0). January therefore runs the
    // quarterly events and then the yearly ones.
    if (month % 3 == 1) {
        ReportTurnStep(TURN_STEP_QUARTERLY_EVENTS);
        RunQuarterlyEvents();
    }
    if (month == 1) {
        ReportTurnStep(TURN_STEP_YEARLY_EVENTS);
        RunYearlyEvents();
        ReportTurnStep(TURN_STEP_YEARLY_COUNCIL);
        RunYearlyCouncil();
    }
    ReportTurnStep(TURN_STEP_HISTORICAL_EVENTS);
    RunHistoricalEvents();
}

// The city lists are the authority and the officers' own fields are made to agree with them.
// Afterwards g_officerMarks holds how often each officer was met, so 0 means he is in no city's
// list.
void RebuildCityOfficerLinks()
{
    std::memset(g_officerMarks, 0, sizeof g_officerMarks);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        u32 owner = GetCityOwner(city);
        u32 head = GetCityFirstOfficer(city);
        if (IsOfficer(head)) {
            // A city without an owner takes the force of its first officer, and the walk below
            // then gives that force to the rest of the list.
            if (owner == NO_FORCE) {
                // The owner byte only: no city chain or route is updated here.
                owner = GetOfficerForce(head);
                SetCityOwnerField(city, owner);
            }
            // The first officer of the list is the governor. He is set here and the walk clears
            // the others, which leaves one governor in the list.
            if (!IsOfficerGovernor(head)) {
                SetOfficerGovernor(head);
            }
        }
        u32 steps = 0;
        for (u32 x = head; IsOfficer(x) && steps < MAX_LIST_STEPS; x = NextInList(x), ++steps) {
            ++g_officerMarks[x];
            if (x != head && IsOfficerGovernor(x)) {
                ClearOfficerGovernor(x);
            }
            if (GetOfficerCity(x) != city) {
                SetOfficerCity(x, city);
            }
            if (GetOfficerForce(x) != owner) {
                SetOfficerForce(x, owner);
            }
        }
        CountAndPlaceList(GetCityFirstFreeOfficer(city), city);
        CountAndPlaceList(GetCityFirstUndiscoveredOfficer(city), city);
        CountAndPlaceList(GetCityFirstTravellingOfficer(city), city);
    }
}

// ---- Force turns ----------------------------------------------------------------------------

void RunForceTurnsEntry() { RunForceTurns(); }

// Plays the forces in turn order until the order runs out, a load or restart happens, or the realm
// is unified. A stop leaves its flag set, and RunMainLoop and RunMonthStart act on it.
void RunForceTurns()
{
    u32 resumed = 0;
    if (TestOptionFlag(OPTION_JUST_LOADED)) {
        // Cleared before the first turn, so finding it set after a turn means that another game
        // was loaded during that turn. The turn index is not reset on this path, which lets the
        // loaded month go on where it stood.
        ClearOptionFlags(OPTION_JUST_LOADED);
        resumed = 1;
    } else {
        SetTurnIndex(0);
    }
    PlaySeasonMusic();
    bool stopped = false;
    for (;;) {
        u32 force = GetTurnForce();
        g_currentForce = force;
        if (force == NO_FORCE) {
            break;
        }
        g_currentRuler = GetForceRuler(force);
        u32 firstCity = GetForceFirstCity(force);
        // The order was drawn at the month's start, so a force that has since lost its ruler or
        // its last city can still come up; it is passed over.
        if (g_currentRuler != NO_OFFICER && firstCity != NO_CITY) {
            DrawTurnBanner(2);
            DrawTurnBannerCity(firstCity);
            if (IsPlayerForce(force)) {
                ReportTurnStep(TURN_STEP_PLAYER_TURN, force, resumed);
                StartPlayerTurn(GetForceRulerCity(force), resumed);
                PushHelpContext(HELP_MAIN_MAP);
                RunPlayerCommandLoop(resumed);
                PopHelpContext();
            } else {
                ReportTurnStep(TURN_STEP_COMPUTER_TURN, force, resumed);
                RunComputerTurn();
                RunWatchModeMenu();
            }
            // Leaves before AdvanceTurnIndex, so the index of a game just loaded is not moved on.
            // The load test also comes before the unification test.
            if (TestOptionFlag(OPTION_JUST_LOADED) || TestStateFlag(GAME_STATE_RESTART)) {
                stopped = true;
                break;
            }
            if (IsWorldUnified()) {
                SetStateFlags(GAME_STATE_UNIFIED);
                stopped = true;
                break;
            }
            // Reached only after a turn was played. If the first force after a load is skipped,
            // the next one still counts as resumed.
            resumed = 0;
        } else {
            ReportTurnStep(TURN_STEP_FORCE_SKIPPED, force);
        }
        AdvanceTurnIndex();
    }
    ReportTurnStep(stopped ? TURN_STEP_TURNS_STOPPED : TURN_STEP_TURNS_ENDED);
    g_currentForce = NO_FORCE;
    g_currentRuler = NO_OFFICER;
}

// A resumed turn only restores the map: no turn sound, greeting or remark. A new turn first
// redraws the area the banner covered, then shows the map and lets the ruler's messages follow.
void StartPlayerTurn(u32 city, u32 resumed)
{
    if (resumed) {
        g_turnBannerShown = 0;
        ResetMainMapScroll();
        if (city != NO_CITY) {
            ScrollMainMapToCity(city, 1);
        }
        ShowMainMapWindow();
        return;
    }
    RedrawUnderBanner();
    g_turnBannerShown = 0;
    if (city != NO_CITY) {
        ScrollMainMapToCity(city, 1);
    }
    ShowMainMapWindow();
    PlaySoundEffectDefault(SOUND_TURN_START);
    // The force's own ruler speaks; a ruler away from his cities has no city to take him from.
    u32 ruler = g_currentRuler;
    if (!IsOfficer(ruler)) {
        return;
    }
    // January has the greeting and never the city remark; the other months leave the remark to
    // chance.
    if (GetMonth() == 1) {
        GreetNewYear(ruler);
    } else if (RollChance(REMARK_CHANCE)) {
        RemarkOnCity(ruler, g_currentForce);
    }
}

// Each pass handles one result of the modal loop: a right click, a city number or a command code.
// The turn ends when a rest or system command succeeds, or when the force no longer exists.
void RunPlayerCommandLoop(u32)
{
    DrawTurnBanner(3);
    for (;;) {
        // Tracking is on while the modal loop waits and off while its result is handled, except
        // during the city window below.
        g_mapCursorTracking = 1;
        UpdateMainMapCursor();
        u32 n = RunModalLoop();
        g_mapCursorTracking = 0;
        UpdateMainMapCursor();

        if (n == NO_EVENT_ID) {
            if (IsMainMapCollapsed()) {
                HideMainMapIcon();
                ShowMainMapWindow();
            } else {
                CollapseMainMapWindow();
            }
            continue;  // no battle check after a right click
        }
        if (n >= 1 && n <= MAX_CITIES) {
            g_mapCursorTracking = 1;
            ShowCityInfoWindow(n);
            g_mapCursorTracking = 0;
        } else if (n >= FIRST_COMMAND_CODE && n <= LAST_COMMAND_CODE) {
            // Codes 256..511 become 0..255, with 16 commands to a group: 291 gives code 35, group
            // 35 / 16 = 2.
            u32 code = n - FIRST_COMMAND_CODE;
            // A command that returns false changes nothing here: the turn goes on, but the battle
            // and force checks below still run.
            if (ExecuteMainCommand(code)) {
                u32 group = code / 16;
                if (group == COMMAND_GROUP_REST) {
                    DrawPanelButtons(PANEL_ALL_BUT_ADVISOR_PRESSED);
                    WaitMessagePause(1);
                    DrawPanelButtons(PANEL_RULER_PRESSED);
                    WaitMessagePause(1);
                    HideMainMapWindow();
                    return;
                }
                // RunForceTurns looks for a load or restart as soon as this returns.
                if (group == COMMAND_GROUP_SYSTEM) {
                    HideMainMapWindow();
                    return;
                }
                if (IsMainMapWindowOpen()) {
                    DrawStatusPanel();
                }
            }
        }
        if (TestStateFlag(GAME_STATE_BATTLE_PENDING)) {
            ShowBattleAndResolve();
            PlaySeasonMusic();
            // Left set, the flag would bring the same battle up again on the next pass.
            ClearStateFlags(GAME_STATE_BATTLE_PENDING);
            RedrawUnderBanner();
            g_turnBannerShown = 0;
            ShowMainMapWindow();
        }
        // A battle or a command may have wiped out the force in turn, and then no further commands
        // can be taken for it.
        if (IsForceSlotEmpty(g_currentForce)) {
            HideMainMapWindow();
            return;
        }
    }
}

void RunComputerTurn()
{
    u32 force = g_currentForce;
    AssessMilitarySituation();
    // RunForceTurns sends persons' forces elsewhere, but the question is asked again here: a
    // person's force would skip the strategy phase and its battle, yet still run the city actions.
    if (!IsPlayerForce(force)) {
        RunAiStrategyPhase();
        if (TestStateFlag(GAME_STATE_BATTLE_PENDING)) {
            ResolvePendingBattleOfComputer();
            PlaySeasonMusic();
            ClearStateFlags(GAME_STATE_BATTLE_PENDING);
            // The battle can change who holds what, so the situation is assessed anew, unless the
            // force was destroyed in it.
            if (!IsForceSlotEmpty(force)) {
                AssessMilitarySituation();
            }
        }
    }
    if (!IsForceSlotEmpty(force)) {
        RunAiCityActions();
        DrawTurnBanner(3);
    }
    // No path returns early, so the workspace is freed even when the force is gone.
    FreeAiWorkspace();
}

u32 ShouldShowBattle()
{
    if (TestOptionFlag(OPTION_SHOW_BATTLES)) {
        return 1;
    }
    // One person's force on any of the four sides is enough; sides without a force are passed over
    // before the player test.
    for (u32 side = 1; side <= 4; ++side) {
        u32 force = GetSideForce(side);
        if (force != NO_FORCE && IsPlayerForce(force)) {
            return 1;
        }
    }
    return 0;
}

void ShowBattleAndResolve()
{
    ReportTurnStep(TURN_STEP_BATTLE_SHOWN);
    PushHelpContext(HELP_BATTLE);
    g_battleUnseen = 0;
    // A war whose winner is already known skips the fight and goes straight to its settlement.
    if (GetBattleWinner() == UNDECIDED) {
        RunBattle();
    }
    ReportTurnStep(TURN_STEP_BATTLE_DECIDED);
    ResolveWarOutcome();
    ReportTurnStep(TURN_STEP_WAR_SETTLED);
    PopHelpContext();
}

void ResolveBattleUnseen()
{
    ReportTurnStep(TURN_STEP_BATTLE_UNSEEN);
    // Set before the fight and the settlement, so both run with it; ShowBattleAndResolve sets it
    // to 0 at the same point.
    g_battleUnseen = 1;
    if (GetBattleWinner() == UNDECIDED) {
        RunAutoBattle();
    }
    ReportTurnStep(TURN_STEP_BATTLE_DECIDED);
    ResolveWarOutcome();
    ReportTurnStep(TURN_STEP_WAR_SETTLED);
}

void RunWatchModeMenu()
{
    // Called after every computer turn, but the menu opens only if no person is left in the game
    // and both buttons are held at that moment.
    if (!IsNoPlayerForceLeft() || !AreBothButtonsDown()) {
        return;
    }
    static const char* entries[3];
    entries[0] = "玩家继续游戏"_gbk;
    entries[1] = "继续观看剧情"_gbk;
    entries[2] = "结束游戏"_gbk;
    int mx = 0;
    int my = 0;
    // Read once, so the menu comes back at the same place after a refusal. A pointer at (100, 50)
    // puts it at (108, 50).
    ReadMouseState(&mx, &my);
    for (;;) {
        // Choices count from 0 in the order of the entries. Any other result matches no branch and
        // shows the menu again.
        u32 choice = ShowMenuAt(static_cast<u32>(mx + 8), static_cast<u32>(my), 3, entries, 0, 10, 0);
        if (choice == 1) {
            return;  // the game goes on without a person
        }
        if (choice == 2) {
            if (AskYesNo("可以结束吗？"_gbk)) {
                ShowMessageWithOk("辛苦了。"_gbk, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
                StopMusic();
                // Mode 1 ends the process, so control does not come back to the turn loop.
                ExitProgram(1);
                return;
            }
            continue;
        }
        if (choice == 0 && ChoosePlayerRulers()) {
            return;
        }
    }
}
