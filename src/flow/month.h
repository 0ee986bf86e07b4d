#pragma once
// The month: the calendar turns, the month's event groups run in a fixed order, the forces'
// turn order is drawn and the officers' city and force fields are rebuilt from the city lists.
// Then every force takes its turn in that order: a person's force on the main map until the
// person rests, a computer force in one step; wars started during a turn are fought at once,
// shown or unseen.

#include "platform/support.h"

// The force in turn (NO_FORCE none) and its ruler (NO_OFFICER none); reset when the month's turns end.
extern u32 g_currentForce;
extern u32 g_currentRuler;

void RunMonthStart();
void RunMonthStartEvents();
void RebuildCityOfficerLinks();

void RunForceTurnsEntry();
void RunForceTurns();
// city: the ruler's city when his force owns it, else NO_CITY. resumed: the first force after a
// load (no greeting).
void StartPlayerTurn(u32 city, u32 resumed);
void RunPlayerCommandLoop(u32 resumed);
void RunComputerTurn();
u32 ShouldShowBattle();  // 1 shown, 0 unseen
void ShowBattleAndResolve();
void ResolveBattleUnseen();
void RunWatchModeMenu();

// The steps of the turn engine, the main loop and the shutdown, reported as they begin to an
// observer (tests, diagnostics).
enum TurnStep : u32 {
    TURN_STEP_MONTH_START = 0,  // the calendar has turned; value: the month
    TURN_STEP_MONTHLY_EVENTS,
    TURN_STEP_FORCE_MONTHLY_EVENTS,
    TURN_STEP_QUARTERLY_EVENTS,
    TURN_STEP_YEARLY_EVENTS,
    TURN_STEP_YEARLY_COUNCIL,
    TURN_STEP_HISTORICAL_EVENTS,
    TURN_STEP_TURN_ORDER_BUILT,  // value: the number of forces listed
    TURN_STEP_PLAYER_TURN,  // value: the force; resumed in TurnStepInfo
    TURN_STEP_COMPUTER_TURN,  // value: the force
    TURN_STEP_FORCE_SKIPPED,  // value: the force (no ruler or no city)
    TURN_STEP_BATTLE_SHOWN,
    TURN_STEP_BATTLE_UNSEEN,
    TURN_STEP_BATTLE_DECIDED,  // the battle is over, its captives not yet settled
    TURN_STEP_WAR_SETTLED,  // the war's aftermath is done
    TURN_STEP_TURNS_STOPPED,  // the month's turns stopped early (load, restart, unification)
    TURN_STEP_TURNS_ENDED,  // every force had its turn
    TURN_STEP_TITLE_SEQUENCE,  // the main loop runs the title
    TURN_STEP_ENDING,  // the main loop runs the ending
    TURN_STEP_END_MOVIE,
    TURN_STEP_CLOSING_LOGO,
    TURN_STEP_DESTROY_WINDOWS,
    TURN_STEP_CLOSE_DATA_FILES,
    TURN_STEP_RESTORE_GLYPHS,
    TURN_STEP_CLOSE_CD_AUDIO,
    TURN_STEP_FREE_POOLS,
};

struct TurnStepInfo {
    TurnStep step;
    u32 value;
    u32 resumed;  // TURN_STEP_PLAYER_TURN, TURN_STEP_COMPUTER_TURN: the first force after a load
    u32 turnIndex;
};

using TurnStepObserver = void (*)(const TurnStepInfo& info);
// nullptr: nobody is told.
void SetTurnStepObserver(TurnStepObserver observer);
void ReportTurnStep(TurnStep step, u32 value = 0, u32 resumed = 0);

// No force in turn, no observer.
void ResetTurnEngine();
