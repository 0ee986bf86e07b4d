#include "war/battle_loop.h"

#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"

namespace {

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
