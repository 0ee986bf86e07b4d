#include "war/battle_loop.h"

#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"

namespace {

void Decide(u32 winner, u32 result)
{
    g_battleWinner = winner;
    if (g_battleResult == UNDECIDED) {
        g_battleResult = result;
    }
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
        Decide(CAMP_DEFENDER, BATTLE_RESULT_ANNIHILATED);
        return true;
    }
    if (GetSideUnitListHead(1) == NO_OFFICER) {
        Decide(CAMP_ATTACKER, BATTLE_RESULT_ANNIHILATED);
        return true;
    }
    if (g_battle.castleCellCount > 0 && CountUntakenCastleCells() == 0) {
        Decide(CAMP_ATTACKER, BATTLE_RESULT_CASTLES_TAKEN);
        return true;
    }
    return false;
}
