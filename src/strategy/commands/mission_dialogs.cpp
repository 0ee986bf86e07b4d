// The missions' forms and the inspection tour's local situations.

#include "strategy/commands/mission_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/gbk.h"
#include "strategy/city_list.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/missions.h"
#include "platform/text_layout.h"
#include "toolkit/number_input.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// Plays the missions a person can order: planting an agent, a journey, the food market and the
// inspection tour. Each command checks the command points, refuses when nobody or no city
// qualifies, gathers the choices in a command form and then calls the rule that changes the world.
// An inspection goes further: DoInspection picks a local situation and passes it to one of the Run
// functions, which plays the talk, asks for a decision, applies it and returns a bonus for
// FinishInspection. The rules hand back an outcome with message numbers, and the functions here
// decide who speaks them.
constexpr u32 ELDER = 403;  // the special persons who speak for the local people
constexpr u32 PETITIONER = 406;
constexpr u32 SPOKESMAN = 405;
constexpr u32 MAX_ALMS_GOLD = 10000;
constexpr u32 MAX_GIVEN_FOOD = 50000;

std::string Format(const char* gbkFormat, auto... args)
{
    char buffer[256];
    // Text beyond 255 bytes is cut. The arguments go through a C variadic call, so each must have
    // exactly the type its format names, which is why callers cast to unsigned long for %lu.
    std::snprintf(buffer, sizeof buffer, gbkFormat, args...);
    return buffer;
}

// A two-character menu entry spread over three columns, as the tour's menus show them.
std::string Spread(const char* twoCharacters)
{
    const std::string s = twoCharacters;
    // The text is GBK with two bytes to a character, so bytes 0-1 and 2-3 are the two characters
    // and a two-byte filler goes between them. Anything after the fourth byte would be lost, which
    // is why the longer entries are passed to the menus unspread.
    return s.substr(0, 2) + "\xA1\x40" + s.substr(2, 2);
}

u32 Menu(const std::vector<std::string>& entries)
{
    // The pointers borrow the strings' storage, so entries must stay unchanged until EventMenu
    // returns.
    std::vector<const char*> pointers;
    for (const std::string& e : entries) {
        pointers.push_back(e.c_str());
    }
    const u32 count = static_cast<u32>(pointers.size());
    // An answer past the end counts as the last entry, so the order of entries also decides what
    // such an answer means. The list must not be empty, or count - 1 would wrap.
    return std::min(EventMenu(count, pointers.data()), count - 1);
}

void Say(u32 speaker, u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities = {},
         std::initializer_list<u32> numbers = {})
{
    EventSay(speaker, message, CommandText(message, officers, cities, numbers).c_str());
}

void Tell(u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities = {},
          std::initializer_list<u32> numbers = {}, u32 sound = EVENT_NO_SOUND)
{
    EventNotice(message, CommandText(message, officers, cities, numbers).c_str(), sound);
}

void Notify(const InspectionOutcome& out, u32 officer, u32 city)
{
    // A follow-up number of 0 means the outcome has no second message.
    if (out.followUp != 0) {
        Tell(out.followUp, {officer}, {city}, {out.amount});
    }
}

u32 RunRelief(u32 city, u32 officer, u32 s)
{
    const u32 force = GetCityOwner(city);
    u32 description = s == INSPECT_LOCUSTS ? 36003 : s == INSPECT_PLAGUE ? 36010 : 36013;
    // A flood situation can come from either mark on the city: both give 36050, a typhoon alone
    // 36007, otherwise 36014. This replaces the default chosen above.
    if (s == INSPECT_FLOOD) {
        const bool typhoon = HasCityTyphoon(city), flood = HasCityFlood(city);
        description = typhoon && flood ? 36050 : typhoon ? 36007 : 36014;
    }
    Say(ELDER, description, {officer, GetCityOwnerRuler(city)}, {city});
    std::vector<std::string> entries;
    // Runs parallel to entries, because entries the force cannot pay for are left out and the menu
    // index alone no longer tells the choice. In a plague with enough food but too little gold,
    // index 0 is RELIEF_FOOD and index 1 RELIEF_ENCOURAGE. Every push to one list needs its
    // partner in the other.
    std::vector<u32> choices;
    if (GetForceGold(force) >= ReliefGold(city)) {
        entries.push_back(Format("施舍黄金(%lu)"_gbk, static_cast<unsigned long>(ReliefGold(city))));
        choices.push_back(RELIEF_GOLD);
    }
    if (GetForceFood(force) >= ReliefFood(city)) {
        entries.push_back(Format("施舍军粮(%lu)"_gbk, static_cast<unsigned long>(ReliefFood(city))));
        choices.push_back(RELIEF_FOOD);
    }
    if (s == INSPECT_FLOOD) {
        entries.push_back(Spread("治水"_gbk));
        choices.push_back(RELIEF_FLOOD_CONTROL);
    }
    // Encouragement costs no stores and is added unconditionally, so the menu is never empty, and
    // being last it is also what an answer past the end selects.
    entries.push_back(Spread("鼓励"_gbk));
    choices.push_back(RELIEF_ENCOURAGE);
    const u32 choice = choices[Menu(entries)];
    const InspectionOutcome out = DoDisasterRelief(city, officer, s, choice);
    Say(choice == RELIEF_ENCOURAGE ? officer : ELDER, out.message, {officer, GetCityOwnerRuler(city)}, {city});
    return out.bonus;
}

u32 RunFestival(u32 city, u32 officer, bool* success)
{
    Tell(15005, {officer}, {city});
    Say(ELDER, 15012, {officer}, {city});
    // The index is used directly as the festival choice, so the entries must stay in the order of
    // the FESTIVAL values.
    const u32 choice = Menu({Spread("结束"_gbk), Spread("参加"_gbk), Spread("参观"_gbk)});
    if (choice == FESTIVAL_END) {
        Say(officer, 15006, {officer}, {city});
        Say(ELDER, 15007, {officer}, {city});
    } else if (choice == FESTIVAL_JOIN) {
        Say(officer, 15009, {officer}, {city});
    }
    const InspectionOutcome out = DoHarvestFestival(city, officer, choice);
    // An officer who only watches takes no part in the talk, so the result is a notice instead of
    // speech.
    if (choice == FESTIVAL_WATCH) {
        Tell(out.message, {officer}, {city});
    } else {
        Say(choice == FESTIVAL_END ? officer : ELDER, out.message, {officer}, {city}, {out.amount});
    }
    *success = out.success;
    return out.bonus;
}

u32 RunBandits(u32 city, u32 officer, bool* success)
{
    Tell(36022, {officer}, {city});
    Say(ELDER, 36023, {officer}, {city});
    std::vector<std::string> entries = {Spread("谈判"_gbk), Spread("讨伐"_gbk), "置之不理"_gbk};
    // The index goes straight to DoBandits, so the optional payment must come last: leaving it out
    // then shifts no other entry.
    if (GetForceGold(GetCityOwner(city)) >= BANDIT_PAYMENT) {
        entries.push_back("给黄金1000"_gbk);
    }
    const u32 choice = Menu(entries);
    const InspectionOutcome out = DoBandits(city, officer, choice);
    // Only talks and fighting are answered by the officer and can bring a follow-up notice; the
    // other choices end with a plain notice.
    if (choice <= BANDITS_SUBDUE) {
        Say(officer, out.message, {officer}, {city}, {out.amount});
        Notify(out, officer, city);
    } else {
        Tell(out.message, {officer}, {city});
    }
    *success = out.success;
    return out.bonus;
}

u32 RunVolunteers(u32 city, u32 officer, bool* success)
{
    Say(ELDER, 36021, {officer, GetCityOwnerRuler(city)}, {city});
    const bool accept = Menu({Spread("接受"_gbk), Spread("拒绝"_gbk)}) == 0;
    if (accept) {
        Say(ELDER, 36016, {officer}, {city});
    }
    const InspectionOutcome out = DoVolunteers(city, officer, accept);
    // This one message is spoken by the elder; every other outcome is told as a notice with its
    // amount.
    if (out.message == 36020) {
        Say(ELDER, out.message, {officer}, {city});
    } else {
        Tell(out.message, {officer}, {city}, {out.amount});
    }
    *success = out.success;
    return out.bonus;
}

u32 RunAlms(u32 city, u32 officer, bool* success)
{
    const u32 force = GetCityOwner(city);
    Tell(36069, {officer}, {city});
    // Asked once and kept, so that the request, the menu, the limit and the rule all speak of the
    // same goods.
    const bool food = AlmsAskFood(officer);
    // Puts the officer in place without words, so that he is there while the elder speaks from the
    // opposite corner.
    EventSayAt(SPEAKER_UPPER_LEFT, officer, EVENT_NO_MESSAGE, nullptr);
    EventSayAt(SPEAKER_LOWER_RIGHT, ELDER, food ? 36062 : 36056,
               CommandText(food ? 36062 : 36056, {officer}, {city}).c_str());
    EventEndConversation();
    const bool give = Menu({food ? "施舍军粮"_gbk : "施舍黄金"_gbk, "置之不理"_gbk}) == 0;
    u32 amount = 0;
    if (give) {
        const u32 most =
            food ? std::min(GetForceFood(force), MAX_GIVEN_FOOD) : std::min(GetForceGold(force), MAX_ALMS_GOLD);
        const std::string prompt = CommandText(36070);
        // With an empty store the bound is raised to 1, so the range never has its maximum below
        // its minimum.
        const u32 entered = InputNumber(1, std::max(most, 1u), prompt.c_str(), 1, 0);
        amount = entered == NO_EVENT_ID ? 0 : entered;
    }
    // Zero stands both for ignoring the request and for leaving the number entry, so the two are
    // answered alike.
    if (amount != 0) {
        Say(officer, food ? 36053 : 36051, {officer}, {city});
    } else {
        Say(officer, 36052, {officer}, {city});
    }
    const InspectionOutcome out = DoAlms(city, officer, food, amount);
    Say(ELDER, out.message, {officer}, {city});
    Notify(out, officer, city);
    *success = out.success;
    return out.bonus;
}

u32 RunPetition(u32 city, u32 officer, bool* success)
{
    const u32 force = GetCityOwner(city);
    Say(PETITIONER, 36043, {officer, GetCityOwnerRuler(city)}, {city});
    Say(SPOKESMAN, 36078, {officer}, {city});
    // Without a request for food no decision is asked and DoPetition is skipped; the bonus is 0
    // and success keeps the value the caller gave it.
    if (!PetitionAsksFood(city, officer)) {
        Say(officer, 15013, {officer, GetCityOwnerRuler(city)}, {city});
        return 0;
    }
    const u32 question = GetCityLoyalty(city) < 60 ? 36041 : 36042;
    const bool give = EventAsk(question, CommandText(question, {officer}, {city}).c_str());
    u32 amount = 0;
    if (give) {
        const std::string prompt = CommandText(36070);
        const u32 entered = InputNumber(1, std::min(GetForceFood(force), MAX_GIVEN_FOOD), prompt.c_str(), 1, 0);
        amount = entered == NO_EVENT_ID ? 0 : entered;
    }
    // Agreeing and then leaving the number entry counts as a refusal, so the rule is not told of a
    // gift of 0.
    const InspectionOutcome out = DoPetition(city, officer, give && amount != 0, amount);
    Say(SPOKESMAN, out.message, {officer}, {city});
    *success = out.success;
    return out.bonus;
}

u32 Prepare() { return CheckForceCommandPoints(g_currentForce) ? 1 : 0; }

}  // namespace

void DoInspection(u32 city, u32 officer)
{
    const InspectionSituation s = ChooseInspectionSituation(city, officer);
    // Starts true because RunRelief reports no success and RunPetition may return without setting
    // it; both then end with the success sound.
    bool success = true;
    u32 bonus = 0;
    switch (s) {
        case INSPECT_LOCUSTS:
        case INSPECT_PLAGUE:
        case INSPECT_BAD_HARVEST:
        case INSPECT_FLOOD: bonus = RunRelief(city, officer, s); break;
        case INSPECT_HARVEST_FESTIVAL: bonus = RunFestival(city, officer, &success); break;
        case INSPECT_BANDITS: bonus = RunBandits(city, officer, &success); break;
        case INSPECT_VOLUNTEERS: bonus = RunVolunteers(city, officer, &success); break;
        case INSPECT_ALMS: bonus = RunAlms(city, officer, &success); break;
        default: bonus = RunPetition(city, officer, &success); break;
    }
    // Must come before the closing notice, which reads the city's loyalty afresh and so shows it
    // as the finished inspection leaves it.
    FinishInspection(city, officer, bonus);
    Tell(22077, {officer}, {city}, {GetCityLoyalty(city)}, success ? EVENT_SUCCESS_SOUND : EVENT_FAILURE_SOUND);
}

u32 RunMissionCommand(u32 item)
{
    switch (item) {
        case MISSION_AGENT: return RunAgentCommand();
        case MISSION_JOURNEY: return RunJourneyCommand();
        case MISSION_MARKET: return RunMarketCommand();
        case MISSION_INSPECTION: return RunInspectionCommand();
        default: return 0;
    }
}

u32 RunAgentCommand()
{
    if (Prepare() == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    u32 cities[MAX_CITIES + 1], targets[MAX_CITIES + 1];
    // The two refusals differ: first no city can send an agent, then no target can be reached from
    // those that can. Both are settled before the form opens.
    if (ListAgentCities(force, false, nullptr) == 0) {
        return RefuseCommand(22059);
    }
    ListAgentCities(force, true, cities);
    if (ListAgentTargets(force, cities, targets) == 0) {
        return RefuseCommand(22057);
    }
    u32 target = NO_CITY, officer = NO_OFFICER;
    const bool done = RunCommandForm(
        FORM_CITY_AND_OFFICER, advisor,
        [&](u32 step) {
            if (step == 0) {
                target = ChooseCommandCity(targets, 22056);
                return target != NO_CITY;
            }
            u32 candidates[MAX_OFFICERS + 1];
            // The target is chosen first, so the candidates come from all the sending cities; the
            // officer's own city becomes the starting point later on.
            ListAgentCandidates(target, cities, true, candidates);
            officer = ChooseCommandOfficer(candidates, EXECUTOR_COLUMNS, OFFICER_COLUMN_STAMINA, 22058);
            return officer != NO_OFFICER;
        },
        [&](CommandForm* form) {
            const std::string lines = std::string(GetCityName(target)) + "\n" + GetOfficerName(officer) + "\n";
            std::string remark;
            if (advisor != NO_OFFICER) {
                // The advisor's forecast only selects the wording of the remark. The outcome is
                // decided by DoPlantAgent after the form closes.
                const bool success = PredictSuccess(advisor, officer + target, AgentChance(officer));
                remark = FormatCommandRemark(success ? 31011 : 31013, target, advisor, officer);
            }
            SetCommandFormTexts(form, lines.c_str(), remark.empty() ? nullptr : remark.c_str());
        });
    if (!done) {
        return 0;
    }
    // Read before DoPlantAgent runs: should the mission change whom the officer serves, the
    // messages still name the ruler who sent him.
    const u32 ruler = GetOfficerRuler(officer), master = GetOfficerSecretForce(officer);
    const bool chance = AgentChance(officer);
    if (!IsOfficerPlantedAgent(officer)) {
        // The scene is shown before the outcome exists, so AgentChance picks the pair, 34 and 35
        // or 32 and 33, and a random draw picks one of the two. An officer who is already a
        // planted agent gets no scene.
        ShowCommandScene(chance ? (RandomBelow(2) ? 35 : 34) : (RandomBelow(2) ? 33 : 32), officer);
    }
    const u32 outcome = DoPlantAgent(GetOfficerCity(officer), target, officer);
    switch (outcome) {
        case AGENT_PLANTED: Tell(22061, {officer, ruler}, {target}, {}, EVENT_SUCCESS_SOUND); break;
        case AGENT_FAILED: Tell(22062, {officer, ruler}, {target}, {}, EVENT_FAILURE_SOUND); break;
        default:
            // Both kinds of defection also name the ruler of the force the officer secretly
            // served, which the other messages have no use for.
            Tell(outcome == AGENT_DEFECTED_THERE ? 22063 : 22064, {officer, ruler, GetForceRuler(master)}, {target}, {},
                 EVENT_FAILURE_SOUND);
            break;
    }
    return 1;
}

u32 RunJourneyCommand()
{
    if (Prepare() == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    if (ListJourneyCandidates(force, false, nullptr) == 0) {
        return RefuseCommand(18000);
    }
    u32 officer = NO_OFFICER;
    const bool done = RunCommandForm(
        FORM_RECALL_AGENT, advisor,
        [&](u32) {
            u32 candidates[MAX_OFFICERS + 1];
            ListJourneyCandidates(force, true, candidates);
            officer = ChooseCommandOfficer(candidates, EXECUTOR_COLUMNS, OFFICER_COLUMN_STAMINA, 22065);
            return officer != NO_OFFICER;
        },
        [&](CommandForm* form) {
            const std::string remark =
                advisor != NO_OFFICER
                    ? std::string(FormatCommandRemarkThree(31006, NO_CITY, advisor, GetOfficerRuler(officer), officer))
                    : std::string();
            SetCommandFormTexts(form, GetOfficerName(officer), remark.empty() ? nullptr : remark.c_str());
        });
    if (!done) {
        return 0;
    }
    // Taken before the officer leaves, since the message has to name the ruler who sent him even
    // if he turns out to be an agent going home.
    const u32 ruler = GetOfficerRuler(officer);
    if (SendOnJourney(officer) == JOURNEY_AGENT_WENT_HOME) {
        Tell(18081, {officer, ruler}, {}, {}, EVENT_FAILURE_SOUND);
    } else {
        Tell(22066, {officer, ruler}, {}, {}, EVENT_SUCCESS_SOUND);
    }
    return 1;
}

u32 RunMarketCommand()
{
    if (Prepare() == 0) {
        return 0;
    }
    const u32 force = g_currentForce;
    u32 cities[MAX_CITIES + 1];
    if (ListMarketCities(force, cities) == 0) {
        return RefuseCommand(22078);
    }
    if (ListTraders(cities, false, nullptr) == 0) {
        return RefuseCommand(22079);
    }
    // Sell or buy, beside where the form will open; cancelling ends the command.
    const char* const trades[2] = {"卖  粮"_gbk, "买  粮"_gbk};
    const u32 trade = CommandMenu(2, trades);
    if (trade >= 2) {
        return 0;
    }
    const bool selling = trade == 0;
    // The check returns the number of the message to refuse with, or 0 when the trade may go
    // ahead.
    if (const u32 refusal = selling ? CheckSellFood(force) : CheckBuyFood(force)) {
        return RefuseCommand(refusal);
    }
    // Fixed once before the form. They stay right while it is open because the preview below puts
    // the stores back each time.
    u32 most = 0, least = 0;
    (selling ? GetSellLimits : GetBuyLimits)(force, &most, &least);
    u32 trader = NO_OFFICER, amount = 0;
    const bool done = RunCommandForm(
        FORM_MARKET_TRADE, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                u32 traders[MAX_OFFICERS + 1];
                ListTraders(cities, true, traders);
                trader = ChooseCommandOfficer(traders, EXECUTOR_COLUMNS, OFFICER_COLUMN_STAMINA, 22069);
                return trader != NO_OFFICER;
            }
            amount = InputNumber(least, most, "交易量∶"_gbk, most, 1);
            return amount != NO_EVENT_ID;
        },
        [&](CommandForm* form) {
            // What the stores would come to: the trade made and taken back.
            const u32 gold = GetForceGold(force), food = GetForceFood(force);
            (selling ? DoSellFood : DoBuyFood)(force, trader, amount, false);
            const std::string lines = Format("%s\n%u\n%lu\n%lu", GetOfficerName(trader), amount,
                                             static_cast<unsigned long>(GetForceGold(force)),
                                             static_cast<unsigned long>(GetForceFood(force)));
            // Only gold and food are put back, so a trade called with false must change nothing
            // else; the call with true after the form is the real one.
            SetForceGold(force, gold);
            SetForceFood(force, food);
            SetCommandFormTexts(form, lines.c_str(), nullptr);
            form->captions = GoldAndFoodCaptions();
        });
    if (!done) {
        return 0;
    }
    (selling ? DoSellFood : DoBuyFood)(force, trader, amount, true);
    Tell(22071, {trader}, {}, {GetForceGold(force), GetForceFood(force)}, EVENT_SUCCESS_SOUND);
    return 1;
}

u32 RunInspectionCommand()
{
    if (Prepare() == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    u32 cities[MAX_CITIES + 1];
    if (ListInspectionCities(force, cities) == 0) {
        return RefuseCommand(36000);
    }
    u32 city = NO_CITY, officer = NO_OFFICER;
    const bool done = RunCommandForm(
        FORM_CITY_AND_OFFICER, advisor,
        [&](u32 step) {
            if (step == 0) {
                city = ChooseCommandCity(cities, 22075);
                return city != NO_CITY;
            }
            u32 inspectors[MAX_OFFICERS + 1];
            // The list is made anew from the city chosen in the first step, so an inspector always
            // belongs to the current choice.
            ListInspectors(city, true, inspectors);
            officer = ChooseCommandOfficer(inspectors, EXECUTOR_COLUMNS, OFFICER_COLUMN_CHARISMA, 22076);
            return officer != NO_OFFICER;
        },
        [&](CommandForm* form) {
            const std::string lines = std::string(GetCityName(city)) + "\n" + GetOfficerName(officer) + "\n";
            const std::string remark =
                advisor != NO_OFFICER ? std::string(FormatCommandRemark(24066, city, advisor, officer)) : std::string();
            // Without an advisor the remark is empty, and the form is given null in its place.
            SetCommandFormTexts(form, lines.c_str(), remark.empty() ? nullptr : remark.c_str());
        });
    if (!done) {
        return 0;
    }
    ShowCommandScene(RandomBelow(2) ? 39 : 38, officer);
    DoInspection(city, officer);
    return 1;
}
