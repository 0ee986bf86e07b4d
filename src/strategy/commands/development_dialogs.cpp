// The person's development of several cities at once, and the managers' duties.

#include <algorithm>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/gbk.h"
#include "strategy/city_list.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/development.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

// Takes two commands of the current force from their first checks to the change in the world.
// Development lets the person pick cities, applies the rules to each and then shows a report for
// each; the managers' command picks officers and gives them one duty domain. The choosers rewrite
// the list they receive, so one array holds the candidates before the call and the choice after
// it. Both commands return 1 once the change is made and 0 when the person cancels.
constexpr u32 MANAGER_COLUMNS = Column(OFFICER_COLUMN_WAR) | Column(OFFICER_COLUMN_INTELLIGENCE) |
                                Column(OFFICER_COLUMN_POLITICS) | Column(OFFICER_COLUMN_CHARISMA) |
                                Column(OFFICER_COLUMN_DUTIES);

const char* DomainName(u32 domain)
{
    static const char* const names[DOMAIN_SPECIAL] = {"军事"_gbk, "人事"_gbk, "内政"_gbk, "外交"_gbk, "计谋"_gbk};
    // The table ends before DOMAIN_SPECIAL, so that domain gets an empty name and its messages
    // must do without one.
    return domain < DOMAIN_SPECIAL ? names[domain] : "";
}

std::string DomainText(u32 message, u32 domain)
{
    const char* texts[] = {DomainName(domain)};
    return FormatMessageWithArgs(message, {}, {}, {}, texts);
}

}  // namespace

u32 RunDevelopCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    if (GetForceGold(force) < DEVELOP_GOLD) {
        return RefuseCommand(15000);
    }
    u32 cities[MAX_CITIES + 1];
    const u32 n = ListForceCitiesWhere(
        force, cities, [](u32 city) { return CanCityBeDeveloped(city) && ListDevelopingOfficers(city, nullptr) > 0; });
    if (n == 0) {
        return RefuseCommand(15001);
    }
    // Gold may allow fewer cities than qualify: 350 gold and 5 cities give a limit of 3. The gold
    // check above keeps the limit at 1 or more.
    const u32 limit = std::min(n, GetForceGold(force) / DEVELOP_GOLD);
    const std::string title = CommandText(15002);
    if (SelectCities(cities, limit, CITY_COMMAND_COLUMNS, CHOOSER_REWRITE, LIST_NO_SORT, title.c_str()) ==
            NO_EVENT_ID ||
        cities[0] == NO_CITY) {
        return 0;
    }
    const u32 chosen = CountIds(cities, NO_CITY);
    // Row i belongs to cities[i], so the list must keep its order until the reports are shown.
    u32 before[MAX_CITIES][DEVELOPED_VALUE_COUNT];
    for (u32 i = 0; i < chosen; ++i) {
        const u32 city = cities[i];
        for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
            before[i][value] = GetCityValue(city, GetDevelopedCityValue(value));
        }
        u32 officers[MAX_OFFICERS + 1];
        // Listed before ApplyDevelopment, since officers who have acted may no longer qualify and
        // the speaker is drawn from them.
        const u32 count = ListDevelopingOfficers(city, officers);
        const u32 result = ApplyDevelopment(force, city);
        if (result != DEVELOPMENT_NORMAL && count > 0) {
            const u32 speaker = officers[RandomBelow(count)];
            const u32 message = result == DEVELOPMENT_POOR ? 15004 : 15003;
            EventSay(speaker, message, CommandText(message, {speaker}, {city}).c_str());
        }
    }
    // One point pays for the whole command, however many cities were chosen.
    SpendForceCommandPoints(force, 1);
    for (u32 i = 0; i < chosen; ++i) {
        ShowDevelopmentReport(cities[i], before[i]);
    }
    return 1;
}

u32 RunManagerCommand(u32 item)
{
    const u32 force = g_currentForce;
    const u32 domain = item;
    if (domain >= DOMAIN_COUNT) {
        return 0;
    }
    const u32 mask = ManagerQueryMask(domain);
    u32 officers[MAX_OFFICERS + 1];
    // For the military and domestic domains this list only decides the refusal; the chosen city's
    // officers replace it below.
    if (ListForceOfficers(mask, force, officers) == 0) {
        return RefuseCommand(domain == DOMAIN_SPECIAL ? 18035 : 18030);
    }
    if (domain == DOMAIN_MILITARY || domain == DOMAIN_DOMESTIC) {
        u32 cities[MAX_CITIES + 1];
        ListForceCitiesWhere(force, cities, [mask](u32 city) { return ListCityOfficers(mask, city, nullptr) > 0; });
        const std::string title = DomainText(18032, domain);
        const u32 city = SelectOneCity(cities, CITY_COMMAND_COLUMNS, 0, title.c_str());
        if (city == NO_CITY) {
            return 0;
        }
        ListCityOfficers(mask, city, officers);
    }
    const std::string title = domain == DOMAIN_SPECIAL ? CommandText(18034) : DomainText(18033, domain);
    const u32 count = CountIds(officers, NO_OFFICER);
    if (SelectOfficers(officers, count, MANAGER_COLUMNS, OFFICER_LIST_REWRITE, OFFICER_COLUMN_DUTIES, title.c_str()) ==
            NO_EVENT_ID ||
        officers[0] == NO_OFFICER) {
        return 0;
    }
    AssignManagerDomain(officers, domain);
    return 1;
}
