// The person's officer affairs: rewards, items, appointments, release, the soldier
// distribution and recuperation.

#include <algorithm>
#include <string>
#include <vector>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "screens/command_scenes.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/officer_affairs.h"
#include "strategy/commands/personnel_commands.h"
#include "strategy/info_screens.h"
#include "strategy/officer_list.h"
#include "strategy/troops_list.h"
#include "toolkit/number_input.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/outside_calls.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// RunPersonnelCommand switches on these values, which count up from 0. Inserting one in the middle
// renumbers those after it, so whatever supplies the item number has to change with it.
enum PersonnelItem : u32 { ITEM_REWARD = 0, ITEM_ITEMS, ITEM_APPOINTMENTS, ITEM_DISTRIBUTION, ITEM_RECUPERATION };

constexpr u32 MENU_ROWS = 10;
constexpr u32 SCENE_RECUPERATION = 31;
// Shared by the reward, give and take-back choosers, so a column added here shows up in all three.
constexpr u32 HOLDER_COLUMNS = ABILITY_COLUMNS | Column(OFFICER_COLUMN_ITEMS);
constexpr u32 RESTER_COLUMNS = ABILITY_COLUMNS | Column(OFFICER_COLUMN_STAMINA) | Column(OFFICER_COLUMN_DUTIES);

// The force's serving officers passing `keep` (NO_OFFICER-terminated); their count.
template <typename Keep>
u32 ListOfficers(u32 force, u32 mask, u32* out, Keep keep)
{
    // The query fills a local array first and only the kept ids are copied, so out never holds a
    // rejected officer. Both arrays need room for MAX_OFFICERS ids and the terminator.
    u32 all[MAX_OFFICERS + 1];
    ListForceOfficers(mask, force, all);
    u32 n = 0;
    for (u32 i = 0; all[i] != NO_OFFICER; ++i) {
        if (keep(all[i])) {
            out[n++] = all[i];
        }
    }
    // Written even when nobody passes, so out is a valid empty list and callers can test either
    // the count or the first entry.
    out[n] = NO_OFFICER;
    return n;
}

// The result owns a copy of both texts. Callers can therefore pass c_str() of a temporary, such as
// Number(gold).c_str(), which lives only until the end of their statement.
std::string Line(const char* a, const char* b) { return std::string(a) + "\n" + b; }

std::string Number(u32 n)
{
    // A u32 has at most ten digits, so 16 bytes hold it with its terminator.
    char text[16];
    FormatStringBounded(text, sizeof text, "%u", n);
    return text;
}

// The message number is used twice: as the event's id and as the source of the text.
void Say(u32 officer, u32 message, std::initializer_list<u32> officers)
{
    EventSay(officer, message, CommandText(message, officers).c_str());
}

// The officer's items (NO_ITEM-terminated) for the item menu.
std::vector<u32> ItemsOf(u32 officer, bool withSeal)
{
    // Prefilled with NO_ITEM, so the list stays terminated and an officer without items has
    // NO_ITEM at index 0. RunGiveItemCommand relies on that to find that the ruler has nothing to
    // give.
    std::vector<u32> items(ITEM_COUNT + 2, NO_ITEM);
    ListOfficerItems(officer, items.data(), withSeal);
    return items;
}

}  // namespace

// The refusals come before the form opens, so a person who gets to choose has a command point,
// some gold and somebody whose loyalty can still rise. Nothing is paid until the form returns
// true. Once DoReward has run the answer is 1, whether or not the loyalty rose.
u32 RunRewardCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    // The smaller of the treasury and the fixed maximum: 3500 gold allows 2000, 800 gold allows
    // 800. It is at least 1 past the next test, which the input's lower bound of 1 needs.
    const u32 most = std::min(GetForceGold(force), REWARD_MAX_GOLD);
    if (most == 0) {
        return RefuseCommand(18041);
    }
    u32 officers[MAX_OFFICERS + 1];
    // Officers already at the cap are left out, since their loyalty could not rise.
    if (ListOfficers(force, QUERY_SERVING | QUERY_NO_RULERS, officers,
                     [](u32 o) { return GetOfficerLoyalty(o) < OFFICER_VALUE_CAP; }) == 0) {
        return RefuseCommand(18042);
    }
    u32 officer = NO_OFFICER, gold = 0;
    // The first callback runs one choice per step and returns false when it is cancelled; the
    // second writes the chosen values into the form. Both work on officer and gold by reference,
    // so redoing one step keeps the other's value, and the code after the form reads the final
    // pair.
    const bool done = RunCommandForm(
        FORM_REWARD, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                officer = ChooseCommandOfficer(officers, HOLDER_COLUMNS, OFFICER_COLUMN_LOYALTY, CommandText(18039));
                return officer != NO_OFFICER;
            }
            gold = InputNumber(1, most, CommandText(18040).c_str(), NUMBER_START_AT_MINIMUM, 1);
            // NO_EVENT_ID is the input's answer for a cancel, not an amount.
            return gold != NO_EVENT_ID;
        },
        [&](CommandForm* form) { SetFormTexts(form, Line(GetOfficerName(officer), Number(gold).c_str()), ""); });
    if (!done) {
        return 0;
    }
    const u32 ruler = GetForceRuler(force);
    if (DoReward(officer, gold) != 0) {
        Say(officer, 18099, {officer, ruler});
        const u32 officerIds[] = {officer};
        // Read after DoReward, so the notice gives the new loyalty.
        const u32 numbers[] = {GetOfficerLoyalty(officer)};
        EventNotice(18043, FormatMessageWithArgs(18043, officerIds, {}, {}, {}, numbers), EVENT_SUCCESS_SOUND);
    } else {
        Say(officer, 18113, {officer, ruler});
        // Called here only to show the message. Its return value is dropped because the reward has
        // been carried out and the command still returns 1.
        RefuseCommand(18045);
    }
    return 1;
}

u32 RunGiveItemCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    const u32 ruler = GetForceRuler(force);
    // The seal is left out of the gifts by passing false, while the take-back lists pass true. The
    // two commands can therefore offer different items for the same holder.
    std::vector<u32> items = ItemsOf(ruler, false);
    if (items[0] == NO_ITEM) {
        return RefuseCommand(18046);
    }
    u32 officers[MAX_OFFICERS + 1];
    // Special persons are left out here and in RunTakeBackItemCommand alike, so they neither
    // receive items nor lose them through these commands.
    if (ListOfficers(force, QUERY_SERVING | QUERY_NO_RULERS, officers, [](u32 o) { return !IsSpecialPerson(o); }) ==
        0) {
        return RefuseCommand(18047);
    }
    u32 officer = NO_OFFICER, item = NO_ITEM;
    const bool done = RunCommandForm(
        FORM_GIVE_ITEM, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                officer = ChooseCommandOfficer(officers, HOLDER_COLUMNS, OFFICER_COLUMN_LOYALTY, CommandText(18049));
                return officer != NO_OFFICER;
            }
            item = ChooseItemFromList(items.data());
            return item != NO_ITEM;
        },
        [&](CommandForm* form) { SetFormTexts(form, Line(GetOfficerName(officer), GetItemName(item)), ""); });
    if (!done) {
        return 0;
    }
    // A nonzero answer means he already held an item of this kind and gained no loyalty; what he
    // says then depends on the item number. Items up to 11 give 18052, 12 to 26 give 18051, and 27
    // onwards give 18053. A plain gift gives 18050 whatever the item.
    const bool sameKind = DoGiveItem(force, officer, item) != 0;
    const u32 message = !sameKind ? 18050 : item <= 11 ? 18052 : item <= 26 ? 18051 : 18053;
    const u32 officerIds[] = {officer, ruler};
    const char* names[] = {GetItemName(item)};
    EventSay(officer, message, FormatMessageWithArgs(message, officerIds, {}, {}, names));
    return 1;
}

u32 RunTakeBackItemCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    const u32 ruler = GetForceRuler(force);
    u32 officers[MAX_OFFICERS + 1];
    // With a null output ListOfficerItems serves only as a count. The seal is counted, as it is in
    // the item lists below, so a holder offered here has something to pick.
    if (ListOfficers(force, QUERY_SERVING | QUERY_NO_RULERS, officers,
                     [](u32 o) { return !IsSpecialPerson(o) && ListOfficerItems(o, nullptr, true) > 0; }) == 0) {
        return RefuseCommand(18054);
    }
    u32 officer = NO_OFFICER, item = NO_ITEM;
    CommandForm* form = GetCommandForm(FORM_TAKE_BACK_ITEM);
    const bool done = RunCommandForm(
        FORM_TAKE_BACK_ITEM, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                const u32 chosen =
                    ChooseCommandOfficer(officers, HOLDER_COLUMNS, OFFICER_COLUMN_LOYALTY, CommandText(18055));
                if (chosen == NO_OFFICER) {
                    return false;
                }
                // On the first pass item is still NO_ITEM, so this step asks only for the officer
                // and the next step for the item. When the person comes back with an item already
                // chosen and picks somebody else, that item belongs to the earlier officer and
                // must be replaced before the form is shown again. Picking the same officer keeps
                // it.
                if (item != NO_ITEM && chosen != officer) {
                    // Redone with another holder: his own item is asked for at once.
                    const std::vector<u32> his = ItemsOf(chosen, true);
                    const u32 picked = ChooseItemFromList(his.data());
                    if (picked == NO_ITEM) {
                        return false;
                    }
                    item = picked;
                }
                // Assigned only after the new item is picked, so cancelling the item list leaves
                // the earlier officer and item paired.
                officer = chosen;
                // The form is opened with NO_OFFICER because its speaker is the chosen holder, who
                // is known only now.
                form->speaker = static_cast<i32>(officer);
                return true;
            }
            const std::vector<u32> his = ItemsOf(officer, true);
            item = ChooseItemFromList(his.data());
            return item != NO_ITEM;
        },
        [&](CommandForm* f) {
            const std::string remark = CommandText(18057, {officer, ruler});
            SetFormTexts(f, Line(GetOfficerName(officer), GetItemName(item)), remark);
        });
    if (!done) {
        return 0;
    }
    // He speaks before the item is taken, while he still serves the force: DoTakeBackItem may
    // release him. Notice 19001 follows only when he left.
    Say(officer, 18058, {officer, ruler});
    RefuseCommand(18059);
    if (DoTakeBackItem(force, officer, item) == TAKE_BACK_LEFT) {
        EventNotice(19001, CommandText(19001, {officer}).c_str());
    }
    return 1;
}

u32 RunItemsCommand()
{
    static const char* const entries[] = {"授予"_gbk, "没收"_gbk};
    // The entry's index is the case number, so the order of entries and the cases must change
    // together. An answer outside them counts as a cancel.
    switch (ShowMenu(2, entries, 1, MENU_ROWS, 0)) {
        case 0: return RunGiveItemCommand();
        case 1: return RunTakeBackItemCommand();
        default: return 0;
    }
}

// Works without a command point, like the title, governor and release commands: none of them tests
// for one here.
u32 RunAdvisorCommand()
{
    const u32 force = g_currentForce;
    u32 officers[MAX_OFFICERS + 1];
    if (ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS, force, officers) == 0) {
        return RefuseCommand(18061);
    }
    const u32 officer =
        ChooseCommandOfficer(officers, ABILITY_COLUMNS, OFFICER_COLUMN_INTELLIGENCE, CommandText(18062));
    if (officer == NO_OFFICER) {
        return 0;
    }
    const u32 present = GetForceAdvisor(force);
    // The question is put only when another officer would lose the post. A vacant post, or picking
    // the present advisor again, goes straight through.
    if (present != NO_OFFICER && present != officer && !EventAsk(18063, CommandText(18063, {officer}).c_str())) {
        return 0;
    }
    Say(officer, 18064, {officer, GetForceRuler(force)});
    SetForceAdvisor(force, officer);
    return 1;
}

u32 RunGovernorCommand()
{
    const u32 force = g_currentForce;
    u32 cities[MAX_CITIES + 1];
    if (ListForceCitiesWhere(force, cities, [](u32 city) {
            // A city led by a ruler is not offered, and with a single serving officer there would
            // be nobody else to appoint.
            return !IsOfficerRuler(GetCityGovernor(city)) && ListCityOfficers(QUERY_SERVING, city, nullptr) > 1;
        }) == 0) {
        return RefuseCommand(18074);
    }
    // Cancelling the officer list comes back to the city list. Cancelling the city list or
    // declining the question ends the command with 0 and leaves the governor as he was.
    for (;;) {
        const u32 city = ChooseCommandCity(cities, 18075);
        if (city == NO_CITY) {
            return 0;
        }
        u32 officers[MAX_OFFICERS + 1];
        ListCityOfficers(QUERY_SERVING, city, officers);
        const u32 officer =
            ChooseCommandOfficer(officers, ABILITY_COLUMNS, OFFICER_COLUMN_LOYALTY, CommandText(18076, {}, {city}));
        if (officer == NO_OFFICER) {
            continue;
        }
        if (!EventAsk(EVENT_NO_MESSAGE, "可以吗？"_gbk)) {
            return 0;
        }
        AppointCityGovernor(city, officer);
        return 1;
    }
}

// The person's pick when his city needs a new governor. It comes in the middle of events and
// wars as well as commands, so it goes through the events' officer chooser.
u32 PickCityGovernor(u32 city, u32* officers)
{
    constexpr u32 GOVERNOR_CHOOSER_TITLE = 19026;
    const std::string title = CommandText(GOVERNOR_CHOOSER_TITLE, {}, {city});
    return EventPickOfficer(officers, GOVERNOR_CHOOSER_TITLE, title.c_str());
}

u32 RunReleaseCommand()
{
    const u32 force = g_currentForce;
    u32 officers[MAX_OFFICERS + 1];
    // Governors are left out, so a release never takes away a city's governor; one has to lose the
    // post before he can be let go.
    if (ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS | QUERY_NO_GOVERNORS, force, officers) == 0) {
        return RefuseCommand(18077);
    }
    const u32 ruler = GetForceRuler(force);
    u32 officer = NO_OFFICER;
    const bool done = RunCommandForm(
        FORM_RELEASE, NO_OFFICER,
        [&](u32) {
            // The form has a single choice, so the step number is ignored.
            officer = ChooseCommandOfficer(officers, ABILITY_COLUMNS, OFFICER_COLUMN_LOYALTY, CommandText(18078));
            GetCommandForm(FORM_RELEASE)->speaker = static_cast<i32>(officer);
            return officer != NO_OFFICER;
        },
        [&](CommandForm* form) {
            SetFormTexts(form, GetOfficerName(officer), CommandText(18079, {officer, ruler}));
        });
    if (!done) {
        return 0;
    }
    // ReleaseOfficer tells the two endings apart. An agent's return to his own force is reported
    // by a notice, while an officer who was truly released speaks for himself.
    if (ReleaseOfficer(force, officer) == RELEASE_AGENT_WENT_HOME) {
        EventNotice(18081, CommandText(18081, {officer, ruler}).c_str());
    } else {
        Say(officer, 18080, {officer, ruler});
    }
    return 1;
}

namespace {

std::vector<u32> TitlesWithinFame(u32 officer)
{
    std::vector<u32> titles;
    for (u32 t = 0; t < TITLE_COUNT; ++t) {
        // A title asking for exactly his fame is within reach.
        if (GetTitleRequiredFame(t) <= GetOfficerFame(officer)) {
            titles.push_back(t);
        }
    }
    // SelectTitle gets only a pointer, so this entry marks the end. For an officer whose fame
    // reaches no title it is the whole list.
    titles.push_back(NO_TITLE);
    return titles;
}

// The title the person picks for the officer, asked again while he refuses its cost in
// soldiers; NO_TITLE when he cancels.
u32 PickTitleFor(u32 force, u32 officer)
{
    const std::vector<u32> titles = TitlesWithinFame(officer);
    for (;;) {
        const std::string heading = CommandText(18071, {officer});
        const u32 title = SelectTitle(force, titles.data(), 0, heading.c_str());
        // The order of the tests matters: NO_TITLE returns before the soldier loss is computed for
        // it, and a title that costs no soldiers returns without a question. Only a refused loss
        // goes round again.
        if (title == NO_TITLE || GetTitleSoldierLoss(officer, title) == 0 ||
            EventAsk(EVENT_NO_MESSAGE, "会失去一些士兵，\n执行吗？"_gbk)) {
            return title;
        }
    }
}

// The officer's row in the officer table kept open beneath the title list, drawn marked or not.
// The title list shares the tables' marks, so the row is drawn at once and unmarked by hand.
void ShowRowMarked(u32 officer, bool marked)
{
    // Without an open table there is nothing to mark, and the titles are settled all the same.
    OfficerListWindow* list = g_openOfficerList;
    if (list == nullptr) {
        return;
    }
    ScopedDraw section;
    for (u32 row = 0; row < list->rowCount; ++row) {
        if (list->IdAt(row) == officer) {
            list->SetMark(row, marked);
            list->RedrawListRow(row);
        }
    }
}

// The officer takes the title; whoever held it in the force loses it only now, and the person
// picks his next one in turn (cancelling leaves him without), his row marked meanwhile. The
// title taken never goes back.
void GiveTitleAndSettleHolders(u32 force, u32 officer, u32 title)
{
    // Has to be read before ApplyTitle, after which the officer himself holds the title.
    u32 displaced = GetTitleHolder(force, title);
    ApplyTitle(officer, title);
    // Each pass settles one displaced holder. If A takes B's title, B picks again; if B then takes
    // C's, C picks next; once somebody picks a free title or cancels, holder is NO_OFFICER and the
    // loop ends. An officer given the title he already holds displaces nobody, which the second
    // test catches.
    while (displaced != NO_OFFICER && displaced != officer) {
        // Cleared before he picks, so he no longer counts as the holder while the title list is
        // open, nor when the next holder is looked up.
        SetOfficerTitle(displaced, NO_TITLE);
        ShowRowMarked(displaced, true);
        const u32 next = PickTitleFor(force, displaced);
        ShowRowMarked(displaced, false);
        // Looked up before ApplyTitle for the same reason as above. The test keeps NO_TITLE out of
        // the lookup, since many officers can be without a title.
        const u32 holder = next == NO_TITLE ? NO_OFFICER : GetTitleHolder(force, next);
        // Runs for NO_TITLE too, because this is the step that sends soldiers above the new
        // maximum back to the city's reserve.
        ApplyTitle(displaced, next);
        officer = displaced;
        displaced = holder;
    }
}

}  // namespace

u32 RunTitleCommand()
{
    const u32 force = g_currentForce;
    u32 officers[MAX_OFFICERS + 1];
    if (ListOfficers(force, QUERY_SERVING | QUERY_NO_RULERS, officers, CanOfficerHoldTitle) == 0) {
        return RefuseCommand(18069);
    }
    constexpr u32 columns =
        ABILITY_COLUMNS | Column(OFFICER_COLUMN_FAME) | Column(OFFICER_COLUMN_TITLE) | Column(OFFICER_COLUMN_PROMOTION);
    const std::string heading = CommandText(18070);
    // Stays 1 once a title has been given, so closing the table afterwards still reports the
    // command as carried out.
    u32 given = 0;
    for (;;) {
        // The table stays open under the title list until the person cancels it.
        const u32 officer = SelectOneOfficer(officers, columns, LIST_END_ON_MARK, OFFICER_COLUMN_WAR, heading.c_str());
        if (officer == NO_OFFICER) {
            return given;
        }
        // Cancelling the title list returns to the officer table instead of ending the command.
        const u32 title = PickTitleFor(force, officer);
        if (title != NO_TITLE) {
            GiveTitleAndSettleHolders(force, officer, title);
            given = 1;
        }
    }
}

u32 RunAppointmentCommand()
{
    static const char* const entries[] = {"参 谋"_gbk, "将 军"_gbk, "太 守"_gbk, "免 职"_gbk};
    // Same rule as the items menu: the entry's index is the case number, and the chosen command's
    // answer is passed on unchanged.
    switch (ShowMenu(4, entries, 1, MENU_ROWS, 0)) {
        case 0: return RunAdvisorCommand();
        case 1: return RunTitleCommand();
        case 2: return RunGovernorCommand();
        case 3: return RunReleaseCommand();
        default: return 0;
    }
}

u32 RunSoldierDistributionCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    u32 cities[MAX_CITIES + 1];
    // A city qualifies when there is something to move: soldiers in reserve or with at least one
    // serving officer. The loop stops at the first officer who has any.
    if (ListForceCitiesWhere(force, cities, [](u32 city) {
            u32 officers[MAX_OFFICERS + 1];
            ListCityOfficers(QUERY_SERVING, city, officers);
            bool soldiers = GetCityReserveSoldiers(city) > 0;
            for (u32 i = 0; officers[i] != NO_OFFICER && !soldiers; ++i) {
                soldiers = GetOfficerSoldiers(officers[i]) > 0;
            }
            return soldiers;
        }) == 0) {
        return RefuseCommand(18087);
    }
    const u32 city = ChooseCommandCity(cities, 18088);
    if (city == NO_CITY) {
        return 0;
    }
    bool changed = false;
    // Only a distribution that moved soldiers costs the month's command.
    if (OpenSoldierDistribution(city, DISTRIBUTE_PERSONNEL, &changed) == 0 || !changed) {
        return 0;
    }
    SpendForceCommandPoints(force, 1);
    return 1;
}

u32 RunRecuperationCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    // Gold and food must cover at least one officer; GetRecuperationLimit then says how many they
    // cover at most.
    if (GetForceGold(force) < RECUPERATION_GOLD) {
        return RefuseCommand(18092);
    }
    if (GetForceFood(force) < RECUPERATION_FOOD) {
        return RefuseCommand(18093);
    }
    // True for an officer whose injury is 0. The city list and the officer list below use the same
    // test and the same query, so an offered city has at least one officer to pick.
    auto resting = [](u32 o) { return GetOfficerInjury(o) == 0; };
    u32 cities[MAX_CITIES + 1];
    if (ListForceCitiesWhere(force, cities, [&](u32 city) {
            u32 officers[MAX_OFFICERS + 1];
            ListCityOfficers(QUERY_SERVING | QUERY_NOT_ACTED, city, officers);
            // CountIds gives the end of the filled part; the array beyond the terminator is
            // uninitialised and must not be read.
            return std::any_of(officers, officers + CountIds(officers, NO_OFFICER), resting);
        }) == 0) {
        return RefuseCommand(18083);
    }
    const u32 limit = GetRecuperationLimit(force);
    u32 city = NO_CITY, count = 0;
    u32 officers[MAX_OFFICERS + 1];
    const bool done = RunCommandForm(
        FORM_RECUPERATION, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                city = ChooseCommandCity(cities, 18084);
                return city != NO_CITY;
            }
            u32 all[MAX_OFFICERS + 1];
            ListCityOfficers(QUERY_SERVING | QUERY_NOT_ACTED, city, all);
            u32 k = 0;
            for (u32 i = 0; all[i] != NO_OFFICER; ++i) {
                if (resting(all[i])) {
                    officers[k++] = all[i];
                }
            }
            officers[k] = NO_OFFICER;
            const std::string title = CommandText(18085);
            // The array goes in with the candidates and comes back holding only those chosen,
            // which CountIds and DoRecuperation then use. That is why each run of this step
            // rebuilds it from the city's list first.
            if (SelectOfficers(officers, limit, RESTER_COLUMNS, OFFICER_LIST_REWRITE, OFFICER_COLUMN_STAMINA,
                               title.c_str()) == NO_EVENT_ID) {
                return false;
            }
            count = CountIds(officers, NO_OFFICER);
            // Closing the list with nobody marked counts as a cancel.
            return count > 0;
        },
        [&](CommandForm* form) {
            // The lines are the city, the head count, then the gold and the food. Three officers
            // show 3, 300 and 1500.
            SetFormTexts(
                form,
                Line(GetCityName(city), Number(count).c_str()) + "\n" +
                    Line(Number(count * RECUPERATION_GOLD).c_str(), Number(count * RECUPERATION_FOOD).c_str()) + "\n",
                "");
            form->captions = GoldAndFoodCaptions();
        });
    if (!done) {
        return 0;
    }
    u32 setAside[RECUPERATION_MAX_SET_ASIDE + 1];
    // Carried out before the scene opens, because the scene's first figures depend on who missed
    // the rest.
    const u32 missed = DoRecuperation(force, officers, count, setAside);
    // Those set aside stand for the scene's first figures, which stop once for each of them.
    const auto aside = [&](u32 i) { return i < missed ? setAside[i] : NO_OFFICER; };
    OpenCommandScene(SCENE_RECUPERATION, 1, {aside(0), aside(1), aside(2)});
    if (missed == 0) {
        PlaySceneToEnd();
        EventNotice(18086, CommandText(18086, {}, {city}).c_str(), EVENT_SUCCESS_SOUND);
        return 1;
    }
    // Each one who missed the rest speaks, naming those from him on.
    static constexpr u32 LINES[RECUPERATION_MAX_SET_ASIDE][RECUPERATION_MAX_SET_ASIDE] = {
        {18103, 0, 0}, {18105, 18106, 0}, {18110, 18111, 18112}};
    for (u32 i = 0; i < missed; ++i) {
        WaitForSceneMarker(i + 1);  // a click may have ended the scene: he speaks all the same
        // The row is the number who missed the rest less one, the column the speaker's turn. With
        // two of them, the second speaks LINES[1][1], 18106. The zeros are never reached, as i
        // stays below missed.
        const u32 message = LINES[missed - 1][i];
        // With three set aside, the second speaker names himself, the third and NO_OFFICER.
        const u32 named[] = {aside(i), aside(i + 1), aside(i + 2)};
        EventSay(setAside[i], message, FormatMessageOfficers(message, named));
    }
    FinishSceneSilently();
    return 1;
}

// Passes on the chosen command's answer; an unknown item gives 0, the same as a cancelled command.
u32 RunPersonnelCommand(u32 item)
{
    switch (item) {
        case ITEM_REWARD: return RunRewardCommand();
        case ITEM_ITEMS: return RunItemsCommand();
        case ITEM_APPOINTMENTS: return RunAppointmentCommand();
        case ITEM_DISTRIBUTION: return RunSoldierDistributionCommand();
        case ITEM_RECUPERATION: return RunRecuperationCommand();
        default: return 0;
    }
}
