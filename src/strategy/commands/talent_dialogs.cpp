// The person's search for talent, and recruiting or luring an officer.

#include <algorithm>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/talent.h"
#include "toolkit/number_input.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// The values RunTalentCommand switches on. An item outside these two does nothing there and gives
// 0.
enum TalentItem : u32 { ITEM_SEARCH = 0, ITEM_RECRUIT_OR_LURE };

// The most gold one lure can carry. The entry is also capped by the force's own gold, so a force
// with 400 can offer up to 400 and one with 5000 up to 1000.
constexpr u32 LURE_MAX_GOLD = 1000;
constexpr u32 SCENE_SEARCH_NOTHING = 6;
constexpr u32 SCENE_SEARCH_JOINED = 7;
constexpr u32 SCENE_SEARCH_FOUND = 8;
constexpr u32 SCENE_RECRUITED = 12;
constexpr u32 SCENE_REPORTED = 13;
constexpr u32 SCENE_TURNED = 15;
constexpr u32 SCENE_REFUSED = 18;
constexpr u32 SCENE_LURED = 19;
constexpr u32 TARGET_COLUMNS = Column(OFFICER_COLUMN_WAR) | Column(OFFICER_COLUMN_INTELLIGENCE) |
                               Column(OFFICER_COLUMN_POLITICS) | Column(OFFICER_COLUMN_CHARISMA);

// With a null list this is just a count. COMMAND_SHOW_UNAVAILABLE is not passed, in contrast to
// ListSearchers, so an officer who would be refused for tiredness does not make his city qualify.
bool HasPersonnelOfficer(u32 city)
{
    return ListCityCommandOfficers(city, TALENT_STAMINA, MANAGER_PERSONNEL, nullptr) > 0;
}

// The force's cities connected to `city` through its cities that hold a personnel officer.
bool IsReachedBySearcher(u32 force, u32 city)
{
    for (u32 from : ForceCityChain(force)) {
        // The city itself qualifies without a connection test, so a city with its own ready
        // personnel officer is reached even when it is cut off from the rest of the force.
        if (HasPersonnelOfficer(from) && (from == city || AreCitiesConnectedInForce(from, city))) {
            return true;
        }
    }
    return false;
}

// The personnel officers of the force's cities connected to `city` (every city for a foreign
// target), tired ones shown but refused.
u32 ListSearchers(u32 force, u32 city, bool anyCity, u32* out)
{
    // n is both the running count and the place where the next city's officers are written. Three
    // officers from one city and two from the next give 5, with the terminator at out[5], so the
    // caller's array needs MAX_OFFICERS + 1 entries.
    u32 n = 0;
    for (u32 from : ForceCityChain(force)) {
        if (!anyCity && from != city && !AreCitiesConnectedInForce(from, city)) {
            continue;
        }
        n += ListCityCommandOfficers(from, TALENT_STAMINA | COMMAND_SHOW_UNAVAILABLE, MANAGER_PERSONNEL, out + n);
    }
    out[n] = NO_OFFICER;
    return n;
}

std::string TwoLines(const char* a, const char* b) { return std::string(a) + "\n" + b; }

// Somebody in a city of another force who may be lured. Rulers are left out, so a city whose one
// serving officer is its ruler is no target, and neither is an unowned city. No connection is
// asked for, which matches the anyCity choice of ListSearchers for foreign targets.
bool HasForeignTarget(u32 force, u32 city)
{
    const u32 owner = GetCityOwner(city);
    return owner != NO_FORCE && owner != force && ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, nullptr) > 0;
}

// Free officers can be recruited in the force's own cities alone, and there a ready personnel
// officer must be able to reach them. The officer query comes last because the two tests before it
// already settle many cities.
bool HasFreeTarget(u32 force, u32 city)
{
    return GetCityOwner(city) == force && IsReachedBySearcher(force, city) &&
           ListCityOfficers(QUERY_FREE, city, nullptr) > 0;
}

// The lure's exchange of words, as its outcome goes.
void SpeakLure(u32 executor, u32 target, u32 outcome)
{
    // Lives until the function returns, so every line of the exchange is spoken inside one
    // conversation.
    ConversationScope conversation;
    const u32 hisRuler = GetOfficerRuler(target);
    // The speaker leads the list of officers that fill the text. The order is therefore executor,
    // target here and target, executor in the target's own lines.
    EventSayAt(SPEAKER_UPPER_LEFT, executor, 27000, CommandText(27000, {executor, target, hisRuler}).c_str());
    EventSayAt(SPEAKER_LOWER_RIGHT, target, 0, nullptr);
    EventPause(CONVERSATION_PAUSE);
    const bool accepted =
        outcome == LURE_CITY_JOINED || outcome == LURE_GOVERNOR_JOINED || outcome == LURE_OFFICER_JOINED;
    // The three joining outcomes share one answer. Every other outcome, also a reported or turned
    // recruiter, first gets the refusal 27011.
    const u32 answer = accepted ? 27006 : 27011;
    EventSayAt(SPEAKER_LOWER_RIGHT, target, answer, CommandText(answer, {target, executor, hisRuler}).c_str());
    if (outcome == LURE_REPORTED || outcome == LURE_RECRUITER_TURNED) {
        EventSayAt(SPEAKER_LOWER_RIGHT, target, 27015, CommandText(27015, {target, executor, hisRuler}).c_str());
        // A turned recruiter replies with 27006, the same message a lured officer accepts with.
        // That exchange therefore runs 27000, 27011, 27015, 27006, while a reported one ends with
        // 27018.
        const u32 reply = outcome == LURE_REPORTED ? 27018 : 27006;
        EventSayAt(SPEAKER_UPPER_LEFT, executor, reply, CommandText(reply, {executor, target, hisRuler}).c_str());
    }
}

u32 SceneOfLure(u32 outcome)
{
    switch (outcome) {
        case LURE_CITY_JOINED:
        case LURE_GOVERNOR_JOINED:
        // Success has two scenes and a toss picks one, so the same outcome may look different from
        // one lure to the next.
        case LURE_OFFICER_JOINED: return RollChance(50) ? SCENE_RECRUITED : SCENE_LURED;
        case LURE_REPORTED: return SCENE_REPORTED;
        case LURE_RECRUITER_TURNED: return SCENE_TURNED;
        default: return SCENE_REFUSED;
    }
}

}  // namespace

// Returns 1 once the search has been carried out, also when it found nobody, and 0 when no command
// point is left or the form is cancelled. The choices are gathered in local variables first, and
// DoSearchForTalent runs after the form is complete.
u32 RunSearchCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    if (ListForceCommandOfficers(force, TALENT_STAMINA, MANAGER_PERSONNEL, nullptr) == 0) {
        return RefuseCommand(18000);
    }
    u32 cities[MAX_CITIES + 1];
    ListForceCitiesWhere(force, cities, [force](u32 city) { return IsReachedBySearcher(force, city); });
    const u32 advisor = GetAvailableForceAdvisor(force);
    u32 city = NO_CITY, searcher = NO_OFFICER;
    // The first function makes one choice per step and answers whether there was one; the second
    // writes the summary and the advisor's remark. Both hold city and searcher by reference, which
    // is how the officer step knows the city picked before it.
    const bool done = RunCommandForm(
        FORM_CITY_AND_OFFICER, advisor,
        [&](u32 step) {
            if (step == 0) {
                city = ChooseCommandCity(cities, 16000);
                return city != NO_CITY;
            }
            u32 officers[MAX_OFFICERS + 1];
            // Built inside the step because it depends on the city just chosen. Passing false
            // limits it to searchers connected to that city, the same rule that put the city on
            // the list.
            ListSearchers(force, city, false, officers);
            searcher = ChooseCommandOfficer(officers, EXECUTOR_COLUMNS, OFFICER_COLUMN_POLITICS, CommandText(16001));
            return searcher != NO_OFFICER;
        },
        [&](CommandForm* form) {
            // The advisor does not simply announce the true result. It goes into PredictSuccess,
            // and what comes back picks the remark: 24000 for an expected success, 24004
            // otherwise.
            const bool finds = FindTalent(city, searcher) != NO_OFFICER;
            const u32 remark = PredictSuccess(advisor, city, finds ? 1 : 0) != 0 ? 24000 : 24004;
            const char* text = FormatCommandRemark(remark, city, advisor, searcher);
            // The remark may come back null, which becomes an empty text.
            SetFormTexts(form, TwoLines(GetCityName(city), GetOfficerName(searcher)) + "\n", text ? text : "");
        });
    if (!done) {
        return 0;
    }
    const u32 ruler = GetForceRuler(force);
    u32 found = NO_OFFICER;
    const u32 outcome = DoSearchForTalent(city, searcher, &found);
    // Tossed once, ahead of the choice of scene, and used for whichever outcome has two scenes.
    const bool even = RollChance(50);
    // Nobody found shows scene 6. Somebody found shows 8 or 9. Any other outcome counts as joined
    // and shows 7 or 10, the second one lying 3 further on because 8 and 9 are taken.
    const u32 scene = outcome == SEARCH_NOTHING ? SCENE_SEARCH_NOTHING
                      : outcome == SEARCH_FOUND ? (even ? SCENE_SEARCH_FOUND : SCENE_SEARCH_FOUND + 1)
                                                : (even ? SCENE_SEARCH_JOINED : SCENE_SEARCH_JOINED + 3);
    ShowCommandScene(scene, searcher, found);
    const u32 message = outcome == SEARCH_NOTHING ? 25008 : outcome == SEARCH_FOUND ? 25000 : 25013;
    EventSay(searcher, message, CommandText(message, {searcher, ruler, found}, {city}).c_str());
    return 1;
}

// Recruits a free officer in one of the force's own cities or lures a serving one from another
// force; who owns the chosen city decides which. Returns 1 once the attempt was made, whether or
// not the officer came, and 0 when the form is cancelled.
u32 RunRecruitOrLureCommand()
{
    const u32 force = g_currentForce;
    if (!HasCommandPoint(force)) {
        return 0;
    }
    bool anyPersonnelCity = false;
    for (u32 city : ForceCityChain(force)) {
        anyPersonnelCity = anyPersonnelCity || HasPersonnelOfficer(city);
    }
    // HasForeignTarget does not look for anyone to send, so without this test a foreign city could
    // be offered with nobody ready to go.
    if (!anyPersonnelCity) {
        return RefuseCommand(18000);
    }
    u32 cities[MAX_CITIES + 1], n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (HasForeignTarget(force, city) || HasFreeTarget(force, city)) {
            cities[n++] = city;
        }
    }
    cities[n] = NO_CITY;
    if (n == 0) {
        return RefuseCommand(16004);
    }
    const u32 advisor = GetAvailableForceAdvisor(force);
    u32 city = NO_CITY, target = NO_OFFICER, executor = NO_OFFICER, gold = 0;
    // Reads the owner anew at each call, so it follows the city chosen in the first step. The last
    // call comes before DoLure, which may change the world the answer rests on.
    auto foreign = [&] { return GetCityOwner(city) != force; };
    const bool done = RunCommandForm(
        FORM_RECRUIT_OR_LURE, advisor,
        [&](u32 step) {
            u32 officers[MAX_OFFICERS + 1];
            switch (step) {
                case 0: city = ChooseCommandCity(cities, 16003); return city != NO_CITY;
                case 1:
                    // Loyalty is shown for officers who serve another force. The free officers of
                    // the other branch are listed without that column.
                    if (foreign()) {
                        ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, officers);
                        target = ChooseCommandOfficer(officers, TARGET_COLUMNS | Column(OFFICER_COLUMN_LOYALTY),
                                                      OFFICER_COLUMN_LOYALTY, CommandText(16005));
                    } else {
                        ListCityOfficers(QUERY_FREE, city, officers);
                        target = ChooseCommandOfficer(officers, TARGET_COLUMNS, OFFICER_COLUMN_WAR, CommandText(16005));
                    }
                    return target != NO_OFFICER;
                case 2:
                    // A lure may be carried out from any city of the force, while a free officer
                    // needs a recruiter connected to his city.
                    ListSearchers(force, city, foreign(), officers);
                    executor =
                        ChooseCommandOfficer(officers, EXECUTOR_COLUMNS, OFFICER_COLUMN_POLITICS, CommandText(16006));
                    return executor != NO_OFFICER;
                default:
                    // Cleared first so that an amount entered for an earlier target cannot stay
                    // behind when this one needs none. Free officers and the force's own agents
                    // pass the step without a question, with gold at 0.
                    gold = 0;
                    if (!foreign() || IsOfficerAgentOf(target, force)) {
                        return true;
                    }
                    gold = InputNumber(0, std::min(GetForceGold(force), LURE_MAX_GOLD), CommandText(16007).c_str(),
                                       NUMBER_START_AT_MINIMUM, 1);
                    // Zero is a valid offer, so cancelling is told apart by NO_EVENT_ID and not by
                    // an empty amount.
                    return gold != NO_EVENT_ID;
            }
        },
        [&](CommandForm* form) {
            const bool succeeds =
                foreign() ? WillLureSucceed(executor, target, gold) : WillFreeOfficerJoin(executor, target);
            const u32 remark = PredictSuccess(advisor, target, succeeds ? 1 : 0) != 0 ? 24009 : 24012;
            const char* text = FormatCommandRemarkThree(remark, city, advisor, executor, target);
            char amount[16];
            FormatStringBounded(amount, sizeof amount, "%u", gold);
            // Four lines in the order of the steps: city, target, executor, gold. An amount of 0
            // is shown as a word instead of a digit.
            const std::string choices = TwoLines(GetCityName(city), GetOfficerName(target)) + "\n" +
                                        TwoLines(GetOfficerName(executor), gold > 0 ? amount : "无"_gbk);
            SetFormTexts(form, choices, text ? text : "");
        });
    if (!done) {
        return 0;
    }
    if (!foreign()) {
        const bool joined = DoRecruitFreeOfficer(executor, target);
        ShowCommandScene(joined ? SCENE_RECRUITED : SCENE_REFUSED, executor, target);
        return 1;
    }
    u32 leftCity = NO_CITY;
    const u32 outcome = DoLure(executor, target, gold, &leftCity);
    ShowCommandScene(SceneOfLure(outcome), executor, target);
    SpeakLure(executor, target, outcome);
    // DoLure fills leftCity when the lure leaves a city in need of a governor. The choice waits
    // until the scene and the talk are over.
    if (leftCity != NO_CITY) {
        ChooseCityGovernor(leftCity);
    }
    return 1;
}

u32 RunTalentCommand(u32 item)
{
    switch (item) {
        case ITEM_SEARCH: return RunSearchCommand();
        case ITEM_RECRUIT_OR_LURE: return RunRecruitOrLureCommand();
        default: return 0;
    }
}
