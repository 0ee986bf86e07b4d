// The plots' forms, scenes and announcements.

#include "strategy/commands/plot_dialogs.h"

#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "strategy/city_list.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/plots.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

// One plot's message and scene numbers. The scene is chosen by the success test made just before
// the plot is carried out, while results is indexed by what the plot's Do function returns, so its
// order must follow those return values.
struct PlotTexts {
    u32 noTarget;
    u32 cityTitle, executorTitle;
    u32 remarkSuccess, remarkFailure;
    u32 sceneSuccess, sceneFailure;
    u32 results[3];
};

// Indexed by the plot's item number, so the rows must stay in the order of the PLOT_ values. The
// last row has no results because RunRumourCommand takes its message from RUMOUR_RESULTS.
constexpr PlotTexts TEXTS[PLOT_ITEMS] = {
    {22003, 22002, 22001, 31015, 31018, 20, 21, {22036, 22052, 22034}},
    {22007, 22006, 22016, 31024, 31028, 22, 23, {22040, 22052, 22038}},
    {22009, 22008, 22010, 31033, 31037, 24, 25, {22044, 22054, 22042}},
    {22012, 22011, 22013, 31041, 31044, 26, 27, {22050, 22046, 22048}},
    {22018, 22019, 22020, 31047, 31050, 28, 29, {0, 0, 0}},
};
// Indexed by the count DoRumour returns, which must therefore lie between 0 and 5; a count of 2
// gives 22023.
constexpr u32 RUMOUR_RESULTS[6] = {22032, 22021, 22023, 22025, 22027, 22029};
constexpr u32 NO_PLOTTER = 18000;
constexpr u32 TARGET_OFFICER_TITLE = 22004;
constexpr u32 ALREADY_SWORN = 22014;
constexpr u32 ALREADY_REVOLTING = 22015;
constexpr u32 DEFENCES_AFTER = 22017;
constexpr u32 RUMOUR_SPREAD = 22031;
constexpr u32 SWAY_SECOND_FAILURE_SCENE = 37;

bool HasOtherServant(u32 city)
{
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, serving);
    return serving[0] != NO_OFFICER;
}

// False for a city without a first officer as well as for one headed by a ruler.
bool IsHeadNotRuler(u32 city)
{
    const u32 head = GetCityFirstOfficer(city);
    return head != NO_OFFICER && !IsOfficerRuler(head);
}

// The cities of other forces the plot can aim at (NO_CITY-terminated).
u32 ListPlotTargets(u32 force, u32 item, u32* out)
{
    u32 count = 0;
    // City numbers start at 1. The output needs room for MAX_CITIES ids and the terminator.
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const u32 owner = GetCityOwner(city);
        if (owner == NO_FORCE || owner == force) {
            continue;
        }
        // The sway needs an officer other than a ruler to win over, and inciting needs a head who
        // is not himself a ruler. The other plots accept any city another force owns.
        if ((item == PLOT_SWAY && !HasOtherServant(city)) || (item == PLOT_INCITE && !IsHeadNotRuler(city))) {
            continue;
        }
        out[count++] = city;
    }
    out[count] = NO_CITY;
    return count;
}

// Filled in by the form's steps and read by the commands once it is confirmed. The officer stays
// NO_OFFICER for plots aimed at a city.
struct PlotChoice {
    u32 city = NO_CITY;
    u32 officer = NO_OFFICER;  // the target officer of the sway
    u32 executor = NO_OFFICER;
};

// The form up to its confirmation; false when cancelled.
bool RunPlotForm(u32 force, u32 item, PlotChoice& c, bool (*chance)(const PlotChoice& c))
{
    u32 cities[MAX_CITIES + 1];
    ListPlotTargets(force, item, cities);
    // May be NO_OFFICER; the form then has no speaker and shows no remark.
    const u32 advisor = GetAvailableForceAdvisor(force);
    const PlotTexts& texts = TEXTS[item];
    const bool sway = item == PLOT_SWAY;
    auto pickCity = [&]() {
        const std::string title = CommandText(texts.cityTitle);
        // Only the revolt can go round again: a city already revolting toward this force brings a
        // notice and a new choice. Cancelling the list leaves the loop.
        for (;;) {
            c.city = SelectOneCitySorted(cities, CITY_COMMAND_COLUMNS | Column(CITY_NEIGHBOUR_COLUMN), 0,
                                         CITY_NEIGHBOUR_COLUMN, title.c_str());
            if (c.city == NO_CITY) {
                return false;
            }
            if (item != PLOT_REVOLT || !IsCityRevoltingToward(c.city, force)) {
                return true;
            }
            EventNotice(ALREADY_REVOLTING, CommandText(ALREADY_REVOLTING, {}, {c.city}).c_str(), EVENT_FAILURE_SOUND);
        }
    };
    auto pickTarget = [&]() {
        OfficerIdList serving;
        ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, c.city, serving);
        c.officer = ChooseCommandOfficer(serving, ABILITY_COLUMNS, OFFICER_COLUMN_LOYALTY, TARGET_OFFICER_TITLE);
        // Unlike the city step, this does not ask again by itself: after the notice the step
        // answers false, just as for a cancel.
        if (c.officer != NO_OFFICER && IsOfficerSwornTo(c.officer, force)) {
            EventNotice(ALREADY_SWORN, CommandText(ALREADY_SWORN, {c.officer}, {c.city}).c_str(), EVENT_FAILURE_SOUND);
            return false;
        }
        return c.officer != NO_OFFICER;
    };
    auto pickExecutor = [&]() {
        u32 plotters[MAX_OFFICERS + 1];
        // The flag is passed here but not in Prepare, whose count decides whether the plot can
        // start at all.
        ListForceCommandOfficers(force, PLOT_STAMINA | COMMAND_SHOW_UNAVAILABLE, MANAGER_PLOT, plotters);
        c.executor = ChooseCommandOfficer(plotters, EXECUTOR_COLUMNS, OFFICER_COLUMN_INTELLIGENCE, texts.executorTitle);
        return c.executor != NO_OFFICER;
    };
    return RunCommandForm(
        sway ? FORM_SECRET_ALLEGIANCE : FORM_CITY_AND_OFFICER, advisor,
        [&](u32 step) {
            if (step == 0) {
                return pickCity();
            }
            // The sway has three steps: city, target officer, executor. The others go from the
            // city straight to the executor.
            return sway && step == 1 ? pickTarget() : pickExecutor();
        },
        [&](CommandForm* form) {
            std::string lines = GetCityName(c.city);
            if (sway) {
                lines += "\n";
                lines += GetOfficerName(c.officer);
            }
            lines += "\n";
            lines += GetOfficerName(c.executor);
            std::string remark;
            if (advisor != NO_OFFICER) {
                const u32 target = sway ? c.officer : c.city;
                // The prediction is keyed by the executor's number plus the target's, the target
                // being the officer for a sway and the city otherwise: executor 10 against city 25
                // gives 35. The chance goes through the advisor, so the remark is his opinion and
                // not the outcome itself.
                const bool success = PredictSuccess(advisor, c.executor + target, chance(c));
                remark = FormatCommandRemark(success ? texts.remarkSuccess : texts.remarkFailure, c.city, advisor,
                                             c.executor);
            }
            // Without an advisor a null is passed in place of an empty remark.
            SetCommandFormTexts(form, lines.c_str(), remark.empty() ? nullptr : remark.c_str());
        });
}

// Returns 1 when the form may open. Each plot calls it on the left of ||, so a refusal here keeps
// the form from running at all.
u32 Prepare(u32 item)
{
    const u32 force = g_currentForce;
    if (!CheckForceCommandPoints(force)) {
        return 0;
    }
    if (ListForceCommandOfficers(force, PLOT_STAMINA, MANAGER_PLOT, nullptr) == 0) {
        return RefuseCommand(NO_PLOTTER);
    }
    u32 cities[MAX_CITIES + 1];
    if (ListPlotTargets(force, item, cities) == 0) {
        return RefuseCommand(TEXTS[item].noTarget);
    }
    return 1;
}

}  // namespace

// The officer may be NO_OFFICER for plots without a personal target. The city owner's ruler is
// looked up at this moment, which in these commands is after the plot has been carried out.
void AnnouncePlotResult(u32 executor, u32 officer, u32 city, u32 message)
{
    const std::string text =
        CommandText(message, {executor, GetOfficerRuler(executor), officer, GetCityOwnerRuler(city)}, {city});
    EventSay(executor, message, text.c_str());
}

u32 RunPlotCommand(u32 item)
{
    switch (item) {
        case PLOT_SWAY: return RunSwayCommand();
        case PLOT_INCITE: return RunInciteCommand();
        case PLOT_REVOLT: return RunRevoltCommand();
        case PLOT_SABOTAGE: return RunSabotageCommand();
        case PLOT_RUMOUR: return RunRumourCommand();
        default: return 0;
    }
}

u32 RunSwayCommand()
{
    PlotChoice c;
    // RunPlotForm takes a plain function pointer, so this lambda cannot capture; what it needs
    // comes through the choice it is handed.
    if (Prepare(PLOT_SWAY) == 0 || !RunPlotForm(g_currentForce, PLOT_SWAY, c, [](const PlotChoice& p) {
            return SwayChance(p.executor, p.officer);
        })) {
        return 0;
    }
    const bool success = SwayChance(c.executor, c.officer);
    // A failed sway has two scenes with even odds: RandomBelow(2) gives 37 for 1 and the table's
    // 21 for 0.
    const u32 scene = success          ? TEXTS[PLOT_SWAY].sceneSuccess
                      : RandomBelow(2) ? SWAY_SECOND_FAILURE_SCENE
                                       : TEXTS[PLOT_SWAY].sceneFailure;
    ShowCommandScene(scene, c.officer, c.executor);
    const u32 result = DoSway(c.executor, c.officer);
    AnnouncePlotResult(c.executor, c.officer, c.city, TEXTS[PLOT_SWAY].results[result]);
    return 1;
}

u32 RunInciteCommand()
{
    PlotChoice c;
    if (Prepare(PLOT_INCITE) == 0 || !RunPlotForm(g_currentForce, PLOT_INCITE, c, [](const PlotChoice& p) {
            return InciteChance(p.executor, p.city);
        })) {
        return 0;
    }
    // Read before DoIncite, so the announcement names the man who was governor when the plot
    // began, whatever it does to the post.
    const u32 governor = GetCityGovernor(c.city);
    const bool success = InciteChance(c.executor, c.city);
    ShowCommandScene(success ? TEXTS[PLOT_INCITE].sceneSuccess : TEXTS[PLOT_INCITE].sceneFailure,
                     GetForceRuler(g_currentForce), c.executor);
    const u32 result = DoIncite(c.executor, c.city);
    AnnouncePlotResult(c.executor, governor, c.city, TEXTS[PLOT_INCITE].results[result]);
    return 1;
}

u32 RunRevoltCommand()
{
    PlotChoice c;
    if (Prepare(PLOT_REVOLT) == 0 || !RunPlotForm(g_currentForce, PLOT_REVOLT, c, [](const PlotChoice& p) {
            return RevoltChance(p.executor, p.city);
        })) {
        return 0;
    }
    const bool success = RevoltChance(c.executor, c.city);
    ShowCommandScene(success ? TEXTS[PLOT_REVOLT].sceneSuccess : TEXTS[PLOT_REVOLT].sceneFailure, c.executor);
    const u32 result = DoRevolt(c.executor, c.city);
    // The revolt is aimed at a city, so there is no target officer to name.
    AnnouncePlotResult(c.executor, NO_OFFICER, c.city, TEXTS[PLOT_REVOLT].results[result]);
    return 1;
}

u32 RunSabotageCommand()
{
    PlotChoice c;
    if (Prepare(PLOT_SABOTAGE) == 0 || !RunPlotForm(g_currentForce, PLOT_SABOTAGE, c, [](const PlotChoice& p) {
            // SabotageResult has more than two answers, so it is compared with PLOT_FAILED to give
            // the yes or no the form's prediction needs.
            return SabotageResult(p.executor, p.city) != PLOT_FAILED;
        })) {
        return 0;
    }
    const bool success = SabotageResult(c.executor, c.city) != PLOT_FAILED;
    ShowCommandScene(success ? TEXTS[PLOT_SABOTAGE].sceneSuccess : TEXTS[PLOT_SABOTAGE].sceneFailure, c.executor);
    const u32 result = DoSabotage(c.executor, c.city);
    AnnouncePlotResult(c.executor, NO_OFFICER, c.city, TEXTS[PLOT_SABOTAGE].results[result]);
    // The defence is read after DoSabotage, so the notice shows what is left of it; a failed plot
    // shows no figure.
    if (result != PLOT_FAILED) {
        const std::string text = CommandText(DEFENCES_AFTER, {c.executor}, {c.city}, {GetCityDefence(c.city)});
        EventNotice(DEFENCES_AFTER, text.c_str());
    }
    return 1;
}

u32 RunRumourCommand()
{
    PlotChoice c;
    if (Prepare(PLOT_RUMOUR) == 0 || !RunPlotForm(g_currentForce, PLOT_RUMOUR, c, [](const PlotChoice& p) {
            // The strength is a number, and 0 stands for failure.
            return RumourStrength(p.executor, p.city) != 0;
        })) {
        return 0;
    }
    const bool success = RumourStrength(c.executor, c.city) != 0;
    ShowCommandScene(success ? TEXTS[PLOT_RUMOUR].sceneSuccess : TEXTS[PLOT_RUMOUR].sceneFailure, c.executor);
    if (success) {
        EventNotice(RUMOUR_SPREAD, CommandText(RUMOUR_SPREAD, {GetCityOwnerRuler(c.city)}, {c.city}).c_str());
    }
    u32 officer = NO_OFFICER;
    // DoRumour reports an officer through the pointer and its count picks the message. The officer
    // starts as NO_OFFICER, which is what the announcement gets if none is set.
    const u32 count = DoRumour(c.executor, c.city, &officer);
    AnnouncePlotResult(c.executor, officer, c.city, RUMOUR_RESULTS[count]);
    return 1;
}
