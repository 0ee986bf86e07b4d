// The person's transfer of officers.

#include <string>

#include "flow/month.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/transfer.h"
#include "strategy/officer_list.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

// Asks for officers of any duty with stamina for a transfer, without those who would be shown but
// refused.
bool HasMover(u32 city) { return ListCityCommandOfficers(city, TRANSFER_STAMINA, MANAGER_DUTIES_MASK, nullptr) > 0; }

// The same distance test as in ListTransferDestinations. The owner is not tested again, because
// the target was picked from that function's results.
bool Reaches(u32 from, u32 to)
{
    return from != to && GetCityDistance(from, to, DISTANCE_OWN_CITIES) != DISTANCE_UNREACHABLE;
}

}  // namespace

u32 RunTransferCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    // A set indexed by city number. Several source cities may reach the same destination, and
    // marking it here keeps it from being listed twice; the later walk from 1 to MAX_CITIES puts
    // the list in number order.
    bool destination[MAX_CITIES + 1] = {}, anySource = false;
    for (u32 from : ForceCityChain(force)) {
        if (!HasMover(from)) {
            continue;
        }
        anySource = true;
        u32 reached[MAX_CITIES + 1];
        ListTransferDestinations(from, reached);
        for (u32 i = 0; reached[i] != NO_CITY; ++i) {
            destination[reached[i]] = true;
        }
    }
    if (!anySource) {
        return RefuseCommand(18000);
    }
    u32 cities[MAX_CITIES + 1], n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (destination[city]) {
            cities[n++] = city;
        }
    }
    cities[n] = NO_CITY;
    if (n == 0) {
        return RefuseCommand(18036);
    }
    u32 target = NO_CITY, count = 0;
    u32 movers[MAX_OFFICERS + 1] = {NO_OFFICER};
    constexpr u32 columns = EXECUTOR_COLUMNS | Column(OFFICER_COLUMN_LOCATION);
    const bool done = RunCommandForm(
        FORM_TRANSFER, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                target = ChooseCommandCity(cities, 18037);
                return target != NO_CITY;
            }
            // Counted from zero on each run of the step, since the officers who can move depend on
            // the target chosen before.
            count = 0;
            for (u32 from : ForceCityChain(force)) {
                // Movers come from every city that reaches the target, so one transfer can gather
                // officers from several cities. The location column tells them apart.
                if (Reaches(from, target)) {
                    count += ListCityCommandOfficers(from, TRANSFER_STAMINA | COMMAND_SHOW_UNAVAILABLE,
                                                     MANAGER_DUTIES_MASK, movers + count);
                }
            }
            movers[count] = NO_OFFICER;
            const std::string title = CommandText(18038);
            // The list is rewritten in place: it goes in with all candidates and comes back with
            // the chosen ones. That is why the officers are counted again afterwards, and why the
            // count before it is of no further use.
            if (SelectOfficers(movers, count, columns, OFFICER_LIST_REWRITE, OFFICER_COLUMN_STAMINA, title.c_str()) ==
                NO_EVENT_ID) {
                return false;
            }
            count = CountIds(movers, NO_OFFICER);
            // Confirming with nobody marked is treated like a cancelled choice, so DoTransfer gets
            // at least one officer.
            return count > 0;
        },
        [&](CommandForm* form) {
            char text[64];
            FormatStringBounded(text, sizeof text, "%s\n%u人"_gbk, GetCityName(target), count);
            SetFormTexts(form, text, "");
        });
    if (!done) {
        return 0;
    }
    DoTransfer(target, movers);
    return 1;
}
