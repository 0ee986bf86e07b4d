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

void Record(const char* routine, const char* text, u32 a = 0xFFFF, u32 b = 0xFFFF)
{
    g_calls.push_back({routine, text != nullptr ? text : "", a, b});
}

// Distinct non-null handles for the windows the stand-ins hand out.
char g_windowHandles[16];
u32 g_nextWindow = 0;

u32 WindowIndex(PanelWindow* window)
{
    return static_cast<u32>(reinterpret_cast<char*>(window) - g_windowHandles);
}

} // namespace

std::vector<PendingDisplayCall>& PendingDisplayCalls() { return g_calls; }

void ResetPendingDisplayCalls()
{
    g_calls.clear();
    g_nextWindow = 0;
}

// ---- the city-list panel --------------------------------------------------------------------

PENDING void OpenPanelWindow(PanelWindow* window, i32 x, i32 y, i32 w, i32 h, u32 framed, u32 frameStyle)
{
    (void)window;
    (void)x;
    (void)y;
    (void)framed;
    (void)frameStyle;
    Record("OpenPanelWindow", "", static_cast<u32>(w), static_cast<u32>(h));
}

PENDING PanelWindow* CreatePanelWindow()
{
    u32 index = g_nextWindow++ % sizeof(g_windowHandles);
    return reinterpret_cast<PanelWindow*>(&g_windowHandles[index]);
}

PENDING void DestroyPanelWindow(PanelWindow* window) { Record("DestroyPanelWindow", "", 0xFFFF, WindowIndex(window)); }

PENDING void PrintPanelText(PanelWindow* window, i32 x, i32 y, u32 colour, const char* text)
{
    (void)window;
    (void)x;
    (void)y;
    Record("PrintPanelText", text, 0xFFFF, colour);
}

// ---- strategy screens, yearly goals, tournament ---------------------------------------------

PENDING void PlayCityEffect(u32 city, u32 kind) { Record("PlayCityEffect", "", city, kind); }

namespace {
u32 GovernorWeight(u32 officer)
{
    u32 w = GetOfficerAbilityAverageWithItems(officer) / 2 + GetOfficerFame(officer) / 100 + GetOfficerLoyalty(officer);
    u32 ruler = GetOfficerRuler(officer);
    return w + (ruler != NONE_ID && AreKinsmen(officer, ruler) ? 1000 : 0) + 1;
}
} // namespace

PENDING u32 ChooseCityGovernor(u32 city)
{
    u32 saved[MAX_OFFICERS + 1];
    CopyBytes(g_officerIdList, saved, sizeof(saved));
    u32 count = ListCityOfficersWeighted(QUERY_SERVING | QUERY_PICK_MAX, city, GovernorWeight, g_officerIdList);
    u32 chosen = 0xFFFF;
    if (count == 1 || (count > 0 && IsOfficerRuler(g_officerIdList[0]))) {
        chosen = g_officerIdList[0];
    } else if (count > 0) {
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
    if (goal.kind != KIND_RIOT || goal.city != static_cast<i16>(city) || (goal.flags & GOAL_FLAG_VOID) ||
        GetCityOwner(city) != static_cast<u32>(static_cast<u16>(goal.force))) {
        return 0;
    }
    goal.flags = static_cast<i16>(goal.flags | DONE);
    return 1;
}

PENDING void RunTournament() { Record("RunTournament", ""); }
