#include "war/battle_loop.h"

#include "platform/bitmap.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/surface.h"
#include "war/battle_days.h"
#include "war/battle_defeat.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_screen_presenter.h"
#include "war/battle_setup.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/entry_points.h"
#include "world/cities.h"

namespace {

constexpr int DAY_PAUSE_TENTHS = 5;

// A camp that gave up keeps a result set before (a ruler who fled); the field decides outright.
void Decide(u32 winner, u32 result)
{
    g_battleWinner = winner;
    if (g_battleResult == UNDECIDED) {
        g_battleResult = result;
    }
}

void DecideOnField(u32 winner, u32 result)
{
    g_battleWinner = winner;
    g_battleResult = result;
}

}  // namespace

bool CheckBattleEnd()
{
    if (IsCampWithdrawn(CAMP_ATTACKER)) {
        Decide(CAMP_DEFENDER, BATTLE_RESULT_RULER_DEFEATED);
        return true;
    }
    if (IsCampWithdrawn(CAMP_DEFENDER)) {
        Decide(CAMP_ATTACKER, BATTLE_RESULT_RULER_DEFEATED);
        return true;
    }
    if (g_battleWinner != UNDECIDED) {
        return true;
    }
    if (!AnySideUnit(3, IsUnitOnMap)) {
        DecideOnField(CAMP_DEFENDER, BATTLE_RESULT_ANNIHILATED);
        return true;
    }
    if (GetSideUnitListHead(1) == NO_OFFICER) {
        DecideOnField(CAMP_ATTACKER, BATTLE_RESULT_ANNIHILATED);
        return true;
    }
    if (g_battle.castleCellCount > 0 && CountUntakenCastleCells() == 0) {
        DecideOnField(CAMP_ATTACKER, BATTLE_RESULT_CASTLES_TAKEN);
        return true;
    }
    return false;
}

bool RunBattleDays()
{
    for (; g_battleDay < BATTLE_DAYS; ++g_battleDay) {
        StartBattleDay();
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideForce(side) == NO_FORCE) {
                continue;
            }
            g_battleActingSide = side;
            u32 first = NO_OFFICER;
            ForEachSideUnit(side, [&first](u32 o) {
                if (first == NO_OFFICER && IsUnitOnMap(o)) {
                    first = o;
                }
            });
            if (first != NO_OFFICER) {
                CentreViewOnUnit(first);
            }
            if (RunSidePhase(side) || CheckBattleEnd()) {
                return true;
            }
        }
        WaitTenthsOrClick(DAY_PAUSE_TENTHS);
        EndBattleDay();
    }
    if (GetBattleWinner() == UNDECIDED) {
        SetBattleWinner(CAMP_DEFENDER);
        SetBattleResult(BATTLE_RESULT_HELD_OUT);
    }
    return true;
}

void RunBattle()
{
    // Only a war's march names a city to fight over; without one there is no field.
    if (!IsCityIdValid(g_targetCity)) {
        return;
    }
    g_battleUnseen = 0;
    // The person watches and commands on the battle screen, unless someone else already
    // presents the battle (a scripted one); the presenter before it comes back after, also
    // when the program is left in the middle of the battle.
    struct PresenterScope {
        BattlePresenter& before = GetBattlePresenter();
        PresenterScope()
        {
            if (IsBattlePresenterQuiet()) SetBattlePresenter(&GetBattleScreenPresenter());
        }
        ~PresenterScope() { SetBattlePresenter(&before); }
    } presenterScope;
    int width = 0;
    int height = 0;
    GetSurfaceSize(&width, &height);
    SetUpBattleView(width, height);
    FadeToBlack();
    ClearScreen();
    SetUpBattle();
    PlayMusic(g_battle.music);
    DrawStatusBar();
    RedrawBattleMap();
    RestoreBattlePalette();
    DeployArmies();
    RunBattleDays();
    ShowBattleResult();
    RetreatLosingCamp(GetBattleWinner() ^ 1);
    FadeToBlack();
    ClearScreen();
}
