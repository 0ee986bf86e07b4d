/*
 * Narrows the serving officers of a list of cities to those who may march on a target.
 * CollectMarchableOfficers walks the cities and keeps whoever MayMarch accepts; soldiers and
 * distance are always tested, the rest only when the mask asks. The test also rewrites each
 * officer's list-unavailable mark, so collecting changes officer state.
 */
#include "war/march.h"

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

constexpr u32 STRONG_SOLDIERS = 2000;
constexpr u32 STRONG_RULER_SOLDIERS = 10000;

bool MayMarch(u32 mask, u32 officer, u32 target)
{
    ClearOfficerExtraFlags(officer, EXTRA_FLAG_LIST_UNAVAILABLE);
    const u32 soldiers = GetOfficerSoldiers(officer);
    if (soldiers == 0) {
        return false;
    }
    if ((mask & MARCH_READY) != 0) {
        if (HasOfficerActed(officer)) {
            return false;
        }
        if (GetOfficerStamina(officer) < MARCH_STAMINA) {
            if ((mask & MARCH_SHOW_TIRED) == 0) {
                return false;
            }
            // Marked but not yet accepted: the tests below can still turn him down.
            SetOfficerExtraFlags(officer, EXTRA_FLAG_LIST_UNAVAILABLE);
        }
    }
    if ((mask & MARCH_NO_GOVERNORS) != 0 && IsOfficerGovernor(officer)) {
        return false;
    }
    // With 5000 soldiers a ruler fails and another officer passes; exactly 2000 is enough for the
    // latter.
    if ((mask & MARCH_STRONG_ONLY) != 0 &&
        soldiers < (IsOfficerRuler(officer) ? STRONG_RULER_SOLDIERS : STRONG_SOLDIERS)) {
        return false;
    }
    if (GetMarchDays(officer, target) > MAX_MARCH_DAYS) {
        // Takes back the mark a tired officer may have got above.
        ClearOfficerExtraFlags(officer, EXTRA_FLAG_LIST_UNAVAILABLE);
        return false;
    }
    return true;
}

}  // namespace

u32 CollectMarchableOfficers(u32 mask, u32 target, const u32* cities, u32* out)
{
    IdListWriter ids(out, NO_OFFICER);
    // The index is tested first, so a full list needs no terminator.
    for (u32 i = 0; i < MAX_CITIES && cities[i] != NO_CITY; ++i) {
        OfficerIdList serving;
        ListCityOfficers(QUERY_SERVING, cities[i], serving);
        for (u32 officer : serving) {
            if (MayMarch(mask, officer, target)) {
                ids.Add(officer);
            }
        }
    }
    return ids.Finish();
}
