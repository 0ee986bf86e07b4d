// The computer ruler's war plan: advisor and rest.

#include "strategy/ai/war_plan.h"

#include "strategy/ai/assessment.h"
#include "strategy/commands/officer_affairs.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

constexpr u32 ADVISOR_TRAVEL_STAMINA = 24;
constexpr u32 EXHAUSTED_STAMINA = 10;

}  // namespace

void AiChooseAdvisor(u32 force)
{
    // No array is passed because only the pick counts: QUERY_PICK_MAX leaves the officer with the
    // highest intelligence in g_queryPicks, which is read straight afterwards.
    ListForceOfficersWeighted(QUERY_SERVING | QUERY_NO_RULERS | QUERY_PICK_MAX, force, GetOfficerIntelligence, nullptr);
    const u32 advisor = g_queryPicks.officerMax;
    // An unchanged advisor ends the call here, so the move to the ruler's city is tried only in
    // the call that appoints him.
    if (advisor == NO_OFFICER || advisor == GetForceAdvisor(force)) {
        return;
    }
    SetForceAdvisor(force, advisor);
    const u32 rulerCity = GetForceRulerCity(force);
    if (rulerCity != NO_CITY && GetOfficerCity(advisor) != rulerCity &&
        GetOfficerStamina(advisor) > ADVISOR_TRAVEL_STAMINA && !HasOfficerActed(advisor)) {
        MoveOfficerToCity(advisor, rulerCity);
    }
}

void AiRestArmy(u32 force, const u32* officers)
{
    u32 exhausted[MAX_OFFICERS + 1];
    u32 n = 0;
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        if (GetOfficerStamina(officers[i]) < EXHAUSTED_STAMINA) {
            exhausted[n++] = officers[i];
        }
    }
    exhausted[n] = NO_OFFICER;
    // The feast is for all or none: with three exhausted officers the stores must hold the reserve
    // plus three times the price of one, in gold and in food alike.
    if (n == 0 || GetForceGold(force) < AiGoldReserve() + RECUPERATION_GOLD * n ||
        GetForceFood(force) < AiFoodReserve() + RECUPERATION_FOOD * n) {
        return;
    }
    DoRecuperation(force, exhausted, n);
}
