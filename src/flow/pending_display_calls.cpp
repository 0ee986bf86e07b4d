// Stand-ins for the calls of the month's events into units that have not landed yet (see the
// header). Every body is weak, so the real routine takes over as soon as it is linked in.

#include "flow/pending_display_calls.h"

#include <string>

#include "world/cities.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

#define PENDING __attribute__((weak))

namespace {

std::vector<PendingDisplayCall> g_calls;
std::vector<u32> g_yesNo;
std::vector<u32> g_menus;
std::vector<u32> g_choices;
std::vector<u32> g_scriptResults;

void Record(const char* routine, const char* text, u32 a = 0xFFFF, u32 b = 0xFFFF)
{
    g_calls.push_back({routine, text != nullptr ? text : "", a, b});
}

u32 TakeAnswer(std::vector<u32>& queue, u32 otherwise)
{
    if (queue.empty()) {
        return otherwise;
    }
    u32 answer = queue.front();
    queue.erase(queue.begin());
    return answer;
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
std::vector<u32>& PendingYesNoQueue() { return g_yesNo; }
std::vector<u32>& PendingMenuQueue() { return g_menus; }
std::vector<u32>& PendingOfficerChoiceQueue() { return g_choices; }
std::vector<u32>& PendingScriptResultQueue() { return g_scriptResults; }

void ResetPendingDisplayCalls()
{
    g_calls.clear();
    g_yesNo.clear();
    g_menus.clear();
    g_choices.clear();
    g_scriptResults.clear();
    g_nextWindow = 0;
}

// ---- message engine -------------------------------------------------------------------------
#if !__has_include("world/messages.h")
PENDING const char* FormatMessageWithArgs(u32 number, std::span<const u32> officers, std::span<const u32> cities)
{
    static std::string text;
    text = "#" + std::to_string(number);
    for (u32 o : officers) {
        text += " o" + std::to_string(o);
    }
    for (u32 c : cities) {
        text += " c" + std::to_string(c);
    }
    return text.c_str();
}

PENDING u32 GetMessageResult(u32 index) { return index == 0 ? TakeAnswer(g_scriptResults, 0) : 0; }
#endif

// ---- message box ----------------------------------------------------------------------------
#if !__has_include("toolkit/message_box.h")
#if !__has_include("world/pending_script_calls.h")
PENDING void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y)
{
    (void)tenths;
    (void)y;
    Record("ShowMessageTimed", text, 0xFFFF, sound);
}

PENDING void ShowMessageWithOk(const char* text, u32 sound, u32 y)
{
    (void)y;
    Record("ShowMessageWithOk", text, 0xFFFF, sound);
}

PENDING int AskYesNo(const char* text)
{
    Record("AskYesNo", text);
    return TakeAnswer(g_yesNo, 0) != 0 ? 1 : 0;
}
#endif

PENDING void ShowSuccessMessage(const char* text) { ShowMessageTimed(text, 6, 2, 0xFFFF); }
PENDING void ShowFailureMessage(const char* text) { ShowMessageTimed(text, 7, 2, 0xFFFF); }
#endif

// ---- faces, speech windows and pictures -----------------------------------------------------
#if !__has_include("world/faces.h")
#if !__has_include("world/pending_script_calls.h")
PENDING void OfficerSaysAt(u32 x, u32 y, u32 officer, const char* text)
{
    (void)x;
    (void)y;
    Record("OfficerSays", text, officer);
}

PENDING void OfficerSays(u32 officer, const char* text) { OfficerSaysAt(0xFFFF, 0xFFFF, officer, text); }
#endif

PENDING void OpenOfficerSpeech(PanelWindow* window, u32 x, u32 y, u32 officer, const char* text, u32 faceOnLeft)
{
    (void)x;
    (void)y;
    (void)faceOnLeft;
    Record("OpenOfficerSpeech", text, officer, WindowIndex(window));
}

PENDING void ReplaceSpeechText(PanelWindow* window, const char* text)
{
    Record("ReplaceSpeechText", text, 0xFFFF, WindowIndex(window));
}

PENDING void OpenPanelWindow(PanelWindow* window, i32 x, i32 y, i32 w, i32 h, u32 framed, u32 frameStyle)
{
    (void)x;
    (void)y;
    (void)framed;
    (void)frameStyle;
    Record("OpenPanelWindow", "", static_cast<u32>(w), static_cast<u32>(h));
    (void)window;
}

PENDING void ShowEventPicture(u32 picture, const char* text, u32 soundEffect, u32 confirm)
{
    (void)confirm;
    Record("ShowEventPicture", text, picture, soundEffect);
}
#endif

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

PENDING Point g_speakerPositions[2] = {{16, 16}, {256, 256}};

// ---- pop-up menu ----------------------------------------------------------------------------
#if !__has_include("toolkit/popup_menu.h")
PENDING u32 ShowMenuAt(u32 x, u32 y, u32 count, const char* const* strings, u32 cancellable, u32 mostRows, u32 minWidth)
{
    (void)x;
    (void)y;
    (void)strings;
    (void)cancellable;
    (void)mostRows;
    (void)minWidth;
    Record("ShowMenuAt", "", count);
    return TakeAnswer(g_menus, 0);
}
#endif

// ---- date-seeded draws ----------------------------------------------------------------------
#if !__has_include("world/saves.h")
PENDING u32 DateSeededRandom(u32 n, u32 a, u32 b)
{
    if (n < 2) {
        return 0;
    }
    u32 v = GetDateSeed() * GetYear() * GetMonth() * (a + b) * 1103515245u + 12345u;
    return ((v >> 16) & 0x7FFF) % n;
}

PENDING bool DateSeededChance(u32 p, u32 a, u32 b) { return p > 0 && DateSeededRandom(100, p * a, b) < p; }

PENDING void ReseedDateRandom() { SetDateSeed(RandomBelow(0xFFFF) * 1103515245u + 12345u); }
#endif

// ---- strategy screens, yearly goals, tournament ---------------------------------------------

PENDING u32 SelectOneOfficer(const u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title)
{
    (void)columnMask;
    (void)flags;
    (void)sortColumn;
    u32 first = officers != nullptr ? officers[0] : 0xFFFF;
    Record("SelectOneOfficer", title, first);
    return TakeAnswer(g_choices, first);
}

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
            chosen = SelectOneOfficer(g_officerIdList, 1984, 1, 10, GetCityName(city));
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
