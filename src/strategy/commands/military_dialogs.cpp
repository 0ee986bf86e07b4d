// The person's military preparation: conscription, paid recruitment, training and the levy.

#include <algorithm>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/military.h"
#include "strategy/troops_list.h"
#include "toolkit/number_input.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// Leads a person through the military commands and hands the choices to the rules in military.h.
// Each command tests the command point and the stores, lists the cities that pass a predicate,
// lets the person choose, and only then changes the world and reports the result. A refusal or a
// cancelled choice returns before any rule has run. The predicates repeat the conditions the Do
// functions leave to their callers, so a new condition belongs in them. RunMilitaryCommand maps
// the menu item to its command by these enum values, so their order must match the menu.
enum MilitaryItem : u32 { ITEM_CONSCRIPTION = 0, ITEM_PAID_RECRUITMENT, ITEM_TRAINING, ITEM_EMERGENCY_LEVY };

constexpr u32 SCENE_RECRUITING = 1;
constexpr u32 SCENE_CONSCRIPTION = 3;
constexpr u32 SCENE_LEVY = 5;

bool CanRecruitIn(u32 city)
{
    // Passing null asks only for the count: without COMMAND_SHOW_UNAVAILABLE, one officer able to
    // pay the stamina is enough to offer the city.
    return CanCityRaiseSoldiers(city) && ListCityCommandOfficers(city, RECRUIT_STAMINA, MANAGER_MILITARY, nullptr) > 0;
}

bool CanTrainIn(u32 city)
{
    return ListCityCommandOfficers(city, TRAINING_STAMINA, MANAGER_MILITARY, nullptr) > 0 &&
           ListTrainableOfficers(city, nullptr) > 0;
}

bool CanLevyIn(u32 city)
{
    // The month's mark is tested here because CanCityBeLevied looks only at commerce and
    // agriculture.
    return !HasCityLevied(city) && CanCityBeLevied(city) &&
           ListCityCommandOfficers(city, LEVY_STAMINA, MANAGER_MILITARY, nullptr) > 0;
}

// The city's military officers for the chooser, the tired ones shown but refused.
u32 ChooseMilitaryOfficer(u32 city, u32 stamina, u32 sortColumn, u32 titleMessage)
{
    u32 officers[MAX_OFFICERS + 1];
    // The flag travels in the same argument as the stamina, so a stamina cost must not reach into
    // its bit.
    ListCityCommandOfficers(city, stamina | COMMAND_SHOW_UNAVAILABLE, MANAGER_MILITARY, officers);
    return ChooseCommandOfficer(officers, EXECUTOR_COLUMNS, sortColumn, titleMessage);
}

// Puts a line break between entries and none at the end, as in "A\nB". The break depends on the
// text so far, so an empty first entry leaves no blank line.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines) {
        text += text.empty() ? "" : "\n";
        text += line;
    }
    return text;
}

}  // namespace

u32 RunRecruitCommand(u32 paid)
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    // Without gold neither form of recruitment can go on, and refusing here keeps the upper bound
    // of the gold entry below at 1 or more.
    if (GetForceGold(force) == 0) {
        return RefuseCommand(14000);
    }
    if (paid == 0 && GetForceFood(force) == 0) {
        return RefuseCommand(14001);
    }
    u32 cities[MAX_CITIES + 1];
    if (ListForceCitiesWhere(force, cities, CanRecruitIn) == 0) {
        return RefuseCommand(paid != 0 ? 14002 : 14003);
    }
    // The steps share these by reference: the officer list depends on the city chosen before it,
    // and the amount holds gold or soldiers according to paid.
    u32 city = NO_CITY, officer = NO_OFFICER, amount = 0;
    // Four steps without display: the city, the officer, the gold (paid) or the soldiers.
    const bool done = RunCommandForm(
        FORM_RECRUITMENT, NO_OFFICER,
        [&](u32 step) {
            switch (step) {
                case 0: city = ChooseCommandCity(cities, paid != 0 ? 14011 : 14006); return city != NO_CITY;
                case 1:
                    officer = ChooseMilitaryOfficer(city, RECRUIT_STAMINA,
                                                    paid != 0 ? OFFICER_COLUMN_CHARISMA : OFFICER_COLUMN_WAR,
                                                    paid != 0 ? 14012 : 14007);
                    return officer != NO_OFFICER;
                case 2:
                    // Conscription has no gold to enter, so this step passes at once and the last
                    // step asks for the soldiers; paid recruitment does the reverse.
                    if (paid == 0) {
                        return true;
                    }
                    amount = InputNumber(1, std::min(GetForceGold(force), PAID_RECRUIT_MAX_GOLD),
                                         CommandText(14013).c_str(), NUMBER_START_AT_MINIMUM, 1);
                    return amount != NO_EVENT_ID;
                default: {
                    if (paid != 0) {
                        return true;
                    }
                    u32 maximum = 0;
                    // The limit has a random part, so it is asked once and serves as both the
                    // upper bound and the starting value of the entry.
                    GetRecruitLimits(city, false, &maximum, nullptr);
                    // A store of 1 food passes the test at the top, yet even the smallest
                    // conscription costs 2, so the limit can still be 0 here.
                    if (maximum == 0) {
                        return false;
                    }
                    amount = InputNumber(1, maximum, CommandText(14008).c_str(), maximum, 1);
                    return amount != NO_EVENT_ID;
                }
            }
        },
        [](CommandForm*) {});
    if (!done) {
        return 0;
    }
    if (paid == 0) {
        ShowCommandScene(SCENE_CONSCRIPTION, officer);
        DoConscription(force, city, officer, amount);
        // The soldiers have only reached the city's reserve; this screen is where the person can
        // hand them on to officers.
        OpenSoldierDistribution(city, DISTRIBUTE_AFTER_RAISING);
        return 1;
    }
    ShowCommandScene(SCENE_RECRUITING, officer);
    const u32 recruits = DoPaidRecruitment(force, city, officer, amount);
    if (recruits == 0) {
        RefuseCommand(14015);  // too few came: the attempt still counts as the month's command
        return 1;
    }
    const u32 numbers[] = {recruits};
    const u32 officers[] = {officer};
    EventNotice(14014, FormatMessageWithArgs(14014, officers, {}, {}, {}, numbers), EVENT_SUCCESS_SOUND);
    OpenSoldierDistribution(city, DISTRIBUTE_AFTER_RAISING);
    return 1;
}

u32 RunTrainingCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    u32 cities[MAX_CITIES + 1];
    if (ListForceCitiesWhere(force, cities, CanTrainIn) == 0) {
        return RefuseCommand(14016);
    }
    const u32 city = ChooseCommandCity(cities, 14017);
    if (city == NO_CITY) {
        return 0;
    }
    const u32 trainer = ChooseMilitaryOfficer(city, TRAINING_STAMINA, OFFICER_COLUMN_WAR, 14018);
    if (trainer == NO_OFFICER) {
        return 0;
    }
    // The trainer needs only the stamina; the officers who gain are all those
    // ListTrainableOfficers finds in the city, himself included if he qualifies.
    DoTraining(city, trainer);
    EventNotice(14019, CommandText(14019, {trainer}, {city}).c_str(), EVENT_SUCCESS_SOUND);
    return 1;
}

u32 RunEmergencyLevyCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    // Refused only when both stores are full, since a levy may still fill the other one.
    if (GetForceGold(force) >= FORCE_STORE_CAP && GetForceFood(force) >= FORCE_STORE_CAP) {
        return RefuseCommand(14024);
    }
    u32 cities[MAX_CITIES + 1];
    if (ListForceCitiesWhere(force, cities, CanLevyIn) == 0) {
        return RefuseCommand(14021);
    }
    const u32 advisor = GetAvailableForceAdvisor(force);
    u32 city = NO_CITY, officer = NO_OFFICER;
    const bool done = RunCommandForm(
        FORM_EMERGENCY_LEVY, advisor,
        [&](u32 step) {
            if (step == 0) {
                city = ChooseCommandCity(cities, 14022);
                return city != NO_CITY;
            }
            officer = ChooseMilitaryOfficer(city, LEVY_STAMINA, OFFICER_COLUMN_WAR, 14023);
            return officer != NO_OFFICER;
        },
        [&](CommandForm* form) {
            // The remark can be null, for which the form is given an empty text instead.
            const char* remark = FormatCommandRemarkThree(24059, city, advisor, officer, GetForceRuler(force));
            SetFormTexts(form, Lines({GetCityName(city), GetOfficerName(officer)}), remark != nullptr ? remark : "");
        });
    if (!done) {
        return 0;
    }
    ShowCommandScene(SCENE_LEVY, officer);
    const LevyYield yield = DoEmergencyLevy(city, officer);
    EventSay(officer, 14025, CommandText(14025, {officer, GetForceRuler(force)}, {city}).c_str());
    const u32 officers[] = {GetForceRuler(force)};
    if (yield.gold > 0 && yield.food > 0) {
        const u32 numbers[] = {yield.gold, yield.food};
        EventNoticeWithOk(14039, FormatMessageWithArgs(14039, officers, {}, {}, {}, numbers), EVENT_SUCCESS_SOUND);
    } else {
        // Exactly one kind came in here. CanLevyIn requires commerce or agriculture of at least
        // 100, and at that value the smallest yield is already 400 gold or 1000 food, so both
        // cannot be 0. Commerce 80 with agriculture 300, for example, reports food alone.
        const char* kind[] = {yield.gold > 0 ? "黄金"_gbk : "军粮"_gbk};
        const u32 numbers[] = {yield.gold > 0 ? yield.gold : yield.food};
        EventNoticeWithOk(14040, FormatMessageWithArgs(14040, officers, {}, {}, kind, numbers), EVENT_SUCCESS_SOUND);
    }
    return 1;
}

u32 RunMilitaryCommand(u32 item)
{
    switch (item) {
        case ITEM_CONSCRIPTION: return RunRecruitCommand(0);
        case ITEM_PAID_RECRUITMENT: return RunRecruitCommand(1);
        case ITEM_TRAINING: return RunTrainingCommand();
        case ITEM_EMERGENCY_LEVY: return RunEmergencyLevyCommand();
        default: return 0;
    }
}
