// Stand-ins for the calls of the monthly and quarterly events into units that have not landed
// yet (see the header). Every body is weak, so the real routine takes over as soon as it is
// linked in.

#include "flow/pending_display_calls.h"

#include "flow/event_presentation.h"

#include "world/cities.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

#define PENDING __attribute__((weak))

namespace {

std::vector<PendingDisplayCall> g_calls;

// A null text is stored as an empty string, because a std::string must not be built from a null
// pointer.
void Record(const char* routine, const char* text, u32 a = 0xFFFF, u32 b = 0xFFFF)
{
    g_calls.push_back({routine, text != nullptr ? text : "", a, b});
}

}  // namespace

std::vector<PendingDisplayCall>& PendingDisplayCalls() { return g_calls; }

void ResetPendingDisplayCalls() { g_calls.clear(); }

// ---- strategy screens, yearly goals, tournament ---------------------------------------------

namespace {
u32 GovernorWeight(u32 officer)
{
    // An average of 80, fame 5000 and loyalty 90 weigh 40 + 50 + 90 + 1 = 181. A kinsman of the
    // ruler gets 1000 more, which normally puts him ahead of the rest. The final 1 keeps every
    // weight above zero.
    u32 w = GetOfficerAbilityAverageWithItems(officer) / 2 + GetOfficerFame(officer) / 100 + GetOfficerLoyalty(officer);
    u32 ruler = GetOfficerRuler(officer);
    return w + (ruler != NONE_ID && AreKinsmen(officer, ruler) ? 1000 : 0) + 1;
}
}  // namespace

PENDING u32 ChooseCityGovernor(u32 city)
{
    u32 saved[MAX_OFFICERS + 1];
    // The query below overwrites the shared officer list, so the caller's contents are kept here
    // and put back before returning.
    CopyBytes(g_officerIdList, saved, sizeof(saved));
    u32 count = ListCityOfficersWeighted(QUERY_SERVING | QUERY_PICK_MAX, city, GovernorWeight, g_officerIdList);
    u32 chosen = 0xFFFF;
    // A lone officer, or a ruler at the head of the list, is taken without a question and without
    // AppointCityGovernor.
    if (count == 1 || (count > 0 && IsOfficerRuler(g_officerIdList[0]))) {
        chosen = g_officerIdList[0];
    } else if (count > 0) {
        // The heaviest officer stands for a computer city. In a person's city the answer replaces
        // him, and an answer of 0xFFFF appoints nobody.
        chosen = g_queryPicks.officerMax;
        if (IsPlayerCity(city)) {
            chosen = EventPickOfficer(g_officerIdList, 19026, EventText(19026, {}, {city}));
        }
        if (chosen != 0xFFFF) {
            AppointCityGovernor(city, chosen);
        }
    }
    CopyBytes(saved, g_officerIdList, sizeof(saved));
    Record("ChooseCityGovernor", "", city, chosen);
    return chosen;
}

PENDING u32 MarkPlotGoalReached(YearlyGoal& goal, u32 force)
{
    constexpr i16 KIND_PLOT = 8;
    constexpr i16 STARTED = 4;
    constexpr i16 DONE = 2;
    if (goal.kind != KIND_PLOT || goal.force != static_cast<i16>(force) || (goal.flags & GOAL_FLAG_VOID) ||
        !(goal.flags & STARTED)) {
        return 0;
    }
    goal.flags = static_cast<i16>(goal.flags | DONE);
    return 1;
}

PENDING u32 MarkRiotGoalReached(YearlyGoal& goal, u32 city)
{
    constexpr i16 KIND_RIOT = 10;
    constexpr i16 DONE = 2;
    // The goal's force is a signed 16-bit field. Going through u16 turns -1 into 0xFFFF instead of
    // 0xFFFFFFFF, so it compares properly with an owner id.
    if (goal.kind != KIND_RIOT || goal.city != static_cast<i16>(city) || (goal.flags & GOAL_FLAG_VOID) ||
        GetCityOwner(city) != static_cast<u32>(static_cast<u16>(goal.force))) {
        return 0;
    }
    goal.flags = static_cast<i16>(goal.flags | DONE);
    return 1;
}

PENDING void RunTournament() { Record("RunTournament", ""); }
