/*
 * Judges each force's goal for the past year and lets a player force set a new one in council.
 * RunYearlyCouncil reports on the old goal, clears it and calls HoldCouncil, which seats the
 * officers, has the managers propose goals, plays the scene and stores the goal picked. The
 * Council structure carries the data: SeatCouncil fills in the officers, ProposeCouncilGoals the
 * goals, messages and supports, and the scene then only reads it. The seating must succeed and the
 * goals be set before the scene runs, since the speeches are made from them.
 */
#include "flow/yearly_council.h"

#include <algorithm>

#include "flow/event_entry_points.h"
#include "flow/event_messages.h"
#include "flow/monthly_events.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "screens/command_scenes.h"
#include "screens/faces.h"
#include "strategy/command_helpers.h"
#include "strategy/info_screens.h"
#include "world/cities.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/yearly_goals.h"

namespace {

constexpr i32 COUNCIL_HELP_CONTEXT = 1470;
constexpr u32 COUNCIL_MUSIC = 15;
constexpr u32 COUNCIL_PAUSE = 3;
constexpr u32 FAILED_GOAL_FAME = 50;
// One duty bit for each domain, in the order of the Domain enum: entry d is 1 << d.
constexpr u32 DOMAIN_DUTIES[COUNCIL_DOMAINS] = {1, 2, 4, 8, 16, 32};
constexpr u32 QUERY_COUNCIL_CANDIDATES = QUERY_SERVING | QUERY_NO_RULERS;
constexpr u32 MANY_CITIES = 45;

// The order matters. These values index DOMAIN_DUTIES, MSG_LAST_CITIES and the headings in
// OpenSeatSpeech, give the seat as COUNCIL_FIRST_MANAGER + d, and are compared with the officer's
// duty index in ManagerScore.
enum Domain : u32 { MILITARY, PERSONNEL, DOMESTIC, PLOTS, DIPLOMACY, SPECIAL };

// Messages of the report and the council.
constexpr u32 MSG_REACHED = 44057, MSG_REACHED_END = 44050;
constexpr u32 MSG_FAILED = 44058, MSG_FAILED_SAYS = 44031, MSG_FAILED_END = 44051;
constexpr u32 MSG_ADVISOR_OFFERS = 44048, MSG_CONVENE = 44043;
constexpr u32 MSG_SUPPORTS = 44023, MSG_STANDS_ALONE = 44082;
constexpr u32 MSG_ASK_RULER = 44045, MSG_RULER_DECLINES = 44056;
constexpr u32 MSG_ASK_MANAGER = 44046, MSG_RULER_AGREES = 44047;
constexpr u32 MSG_RULER_OPENS = 44055, MSG_RULER_AGAIN = 44059, MSG_ADVISOR_CLOSES = 44044;
constexpr u32 COUNCIL_SCENE = 41;
constexpr u32 COUNCIL_SEATED_MARKER = 1;
constexpr i32 SPEAKER_WIDTH = 32, SPEAKER_HEIGHT = 48;
// The face windows of seats 0..4 stand this far right of the game area's left edge.
constexpr i32 RIGHT_SPEAKER_X = 272;
constexpr u32 LAST_RIGHT_SPEAKER = 4;
// The take-a-city proposal of each domain when the force holds nearly every city.
constexpr u32 MSG_LAST_CITIES[COUNCIL_DOMAINS] = {44024, 44025, 44026, 44028, 44027, 44029};

// Stops at 0 where the plain unsigned difference would wrap: a target of 12 with 15 at hand gives
// 0.
u32 Missing(u32 amount, u32 now) { return amount > now ? amount - now : 0; }

// ---- the domains' proposals ----------------------------------------------------------------------

bool TakeLastCities(u32 force, YearlyGoal& goal)
{
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const u32 owner = GetCityOwner(c);
        if (owner != NO_FORCE && owner != force && !AreForcesAllied(owner, force)) {
            SetGoalTakeCity(goal, c);
            return true;
        }
    }
    return false;  // every other city is unowned or allied: nothing to take
}

// Like the other Propose functions, it fills `goal` and returns the number of the message that
// presents it, or 0 for no proposal. The cases are tried in order and the first that fits wins.
u32 ProposeMilitary(u32 force, YearlyGoal& goal)
{
    u32 linked[MAX_CITIES + 1];
    const u32 n = ListForceCities(CITY_QUERY_OTHER_OWNER | CITY_QUERY_ENEMY_REACHABLE, force, linked);
    ShuffleIdList(linked, n);
    for (u32 i = 0; i < n; ++i) {
        const u32 owner = GetCityOwner(linked[i]);
        // A reachable city qualifies when hostility with its owner is 50 or more, or when the
        // owner's fame is below 200 while this force has at least 200. The shuffle above makes the
        // choice among several such cities random.
        if (GetForceHostility(force, owner) > 49 || (GetForceFame(owner) < 200 && GetForceFame(force) > 199)) {
            SetGoalTakeCity(goal, linked[i]);
            return 44002;
        }
    }
    const u32 soldiers = GetForceSoldiers(force);
    // With few enemy cities in reach, the army should number 10000 for each of them. With 3 such
    // cities and 24000 soldiers, 24000 < 30000 holds and the goal becomes 24000 + 15000 = 39000.
    // With n = 0 the test fails and the cases below decide.
    if (n < 5 && soldiers < 10000 * n) {
        SetGoalSoldiers(goal, soldiers + 5000 * n);
        return 44022;
    }
    // An army of 20000 or more goes for the reachable city with the fewest soldiers, and has
    // nothing to propose when none is in reach. A smaller army grows by 15000 instead.
    if (soldiers >= 20000) {
        if (n == 0) return 0;
        u32 weakest = linked[0];
        for (u32 i = 1; i < n; ++i)
            if (GetCitySoldiers(linked[i]) < GetCitySoldiers(weakest)) weakest = linked[i];
        SetGoalTakeCity(goal, weakest);
        return 44019;
    }
    SetGoalSoldiers(goal, soldiers + 15000);
    return 44022;
}

u32 ProposePersonnel(u32 force, YearlyGoal& goal)
{
    const u32 cities = ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr);
    // Below five cities the aim is three officers a city: 4 cities with 9 officers give a target
    // of 12. DescribeGoal counts with the same GOAL_OFFICER_QUERY, so the number still missing
    // that it tells matches this test.
    if (cities < 5 && ListForceOfficers(GOAL_OFFICER_QUERY, force, nullptr) < 3 * cities) {
        SetGoalOfficerCount(goal, 3 * cities);
        return 44049;
    }
    static u32 officers[MAX_OFFICERS + 1];
    const u32 n = ListAllOfficers(QUERY_COUNCIL_CANDIDATES, officers);
    ShuffleIdList(officers, n);
    for (u32 i = 0; i < n; ++i) {
        const u32 o = officers[i];
        const u32 best = std::max({GetOfficerPolitics(o), GetOfficerIntelligence(o), GetOfficerWar(o)});
        // Looks for someone of another force whose loyalty is below 90 and whose best of politics,
        // intelligence and war is at least 90. The goal is given his person id, not the officer
        // number used in this loop.
        if (GetOfficerForce(o) != force && GetOfficerLoyalty(o) < 90 && best >= 90) {
            SetGoalRecruit(goal, GetOfficerPersonId(o));
            return 44007;
        }
    }
    return 0;
}

u32 ProposeDomestic(u32 force, YearlyGoal& goal)
{
    struct Value {
        u32 index, threshold, message;
    };
    static const Value values[4] = {
        {CITY_VALUE_AGRICULTURE, 400, 44014},
        {CITY_VALUE_FLOOD_CONTROL, 60, 44015},
        {CITY_VALUE_COMMERCE, 400, 44016},
        {CITY_VALUE_DEFENCE, 500, 44017},
    };
    u32 cities[MAX_CITIES + 1];
    const u32 n = ListForceCities(CITY_QUERY_SAME_OWNER, force, cities);
    ShuffleIdList(cities, n);
    // The order of the values is shuffled once and then kept for all cities, so the first city
    // with a fitting value settles the proposal.
    u32 order[4] = {0, 1, 2, 3};
    ShuffleArray(order, 4, 100);
    for (u32 i = 0; i < n; ++i) {
        for (u32 k : order) {
            const Value& v = values[k];
            const u32 now = GetCityValue(cities[i], v.index);
            if (now >= v.threshold) continue;
            const bool flood = v.index == CITY_VALUE_FLOOD_CONTROL;
            // Flood control rises by 30, 35 or 40, the others by 100, 150 or 200. Flood control
            // needs no cap test: it is below 60 here, so the target is at most 59 + 40 = 99.
            const u32 increase = flood ? 30 + 5 * RandomBelow(3) : 100 + 50 * RandomBelow(3);
            // Agriculture and commerce stop at the city's own cap.
            const bool capped = v.index == CITY_VALUE_AGRICULTURE || v.index == CITY_VALUE_COMMERCE;
            // A draw that overshoots the cap drops this value for this city and moves on. Commerce
            // at 350 with a cap of 450 passes with an increase of 100, but is skipped with 150.
            if (capped && now + increase > GetCityValueCap(cities[i], v.index)) continue;
            // The goal holds the level to reach, not the increase; DescribeGoal works out what is
            // still missing from the city's value at the time of telling.
            SetGoalDevelop(goal, cities[i], v.index, now + increase);
            return v.message;
        }
    }
    return 0;
}

u32 ProposePlots(u32 force, YearlyGoal& goal)
{
    u32 forces[MAX_FORCES + 1];
    const u32 n = ListForces(0, force, forces);
    ShuffleIdList(forces, n);
    u32 strongest = NO_FORCE, strength = 0;
    for (u32 i = 0; i < n; ++i) {
        const u32 q = forces[i];
        // A force with a single city or an alliance with this one is no target for a plot.
        if (ListForceCities(CITY_QUERY_SAME_OWNER, q, nullptr) <= 1 || AreForcesAllied(q, force)) continue;
        const u32 s = SumForceStrength(q);
        // Equal strengths keep the force found first, and the shuffle makes that a random one.
        if (strongest == NO_FORCE || s > strength) {
            strongest = q;
            strength = s;
        }
    }
    // A plot is proposed only against a force stronger than this one. Otherwise the domain turns
    // to stirring up a riot in a city below.
    if (strongest != NO_FORCE && strength > SumForceStrength(force)) {
        SetGoalPlot(goal, strongest);
        return 44012;
    }
    u32 cities[MAX_CITIES + 1];
    const u32 m = ListForceCities(CITY_QUERY_OTHER_OWNER, force, cities);
    ShuffleIdList(cities, m);
    for (u32 i = 0; i < m; ++i) {
        const u32 owner = GetCityOwner(cities[i]), loyalty = GetCityLoyalty(cities[i]);
        // Riot suits a city of middling loyalty, 50 to 69 inclusive, whose owner is not allied and
        // has fame below 500.
        if (!AreForcesAllied(owner, force) && loyalty >= 50 && loyalty <= 69 && GetForceFame(owner) < 500) {
            SetGoalRiot(goal, cities[i], owner);
            return 44013;
        }
    }
    return 0;
}

u32 ProposeDiplomacy(u32 force, u32 manager, YearlyGoal& goal)
{
    u32 forces[MAX_FORCES + 1];
    const u32 n = ListForces(0, force, forces);
    ShuffleIdList(forces, n);
    for (u32 i = 0; i < n; ++i) {
        if (!AreForcesAllied(forces[i], force) && GetForceHostility(forces[i], force) <= 50) {
            // The manager's calmness widens the range of the drawn amount: calmness 50 gives 12 to
            // 161.
            SetGoalAlliance(goal, forces[i], 12 + RandomBelow(3 * GetOfficerCalmness(manager)));
            return 44000;
        }
    }
    // Joint development is proposed only while no partner is at work with this force, and for a
    // technology that both sides lack and that the force is not developing already. The two
    // technologies are shuffled anew for each possible partner.
    if (GetJointDevelopmentPartner(force) == NO_FORCE) {
        for (u32 i = 0; i < n; ++i) {
            u32 technologies[2] = {1, 2};
            ShuffleArray(technologies, 2, 10);
            for (u32 t : technologies) {
                if (!HasForceTechnology(force, t) && !HasForceTechnology(forces[i], t) &&
                    GetJointDevelopmentTechnology(force) != t) {
                    SetGoalTechnology(goal, forces[i], t);
                    return 44001;
                }
            }
        }
    }
    // This is reached only when every force not allied stands above 50, since the first loop would
    // have taken one at 50 or below. Those from 51 to 59 give no proposal; from 60 up the goal is
    // a hostility of 30.
    for (u32 i = 0; i < n; ++i) {
        if (!AreForcesAllied(forces[i], force) && GetForceHostility(forces[i], force) >= 60) {
            SetGoalHostility(goal, forces[i], 30);
            return 44018;
        }
    }
    return 0;
}

u32 ProposeSpecial(u32 force, YearlyGoal& goal)
{
    // A merchant city is wanted only while the force has none. Among the hostile ones in reach,
    // the one with the fewest soldiers is chosen.
    if (ListForceCities(CITY_QUERY_SAME_OWNER | CITY_QUERY_MERCHANT, force, nullptr) == 0) {
        u32 cities[MAX_CITIES + 1];
        const u32 n = ListHostileCitiesInReach(force, cities);
        u32 best = NO_CITY;
        for (u32 i = 0; i < n; ++i)
            if (HasCityMerchant(cities[i]) && (best == NO_CITY || GetCitySoldiers(cities[i]) < GetCitySoldiers(best)))
                best = cities[i];
        if (best != NO_CITY) {
            SetGoalTakeCity(goal, best);
            return 44006;
        }
        // No merchant city in reach: the items are the domain's other business.
    }
    u32 items[ITEM_COUNT];
    u32 count = 0;
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        const u32 owner = GetItemOwner(item);
        // Left out are items nobody owns, those already within the force, and those held by a
        // planted agent or by someone secretly serving this force.
        if (owner == NO_OFFICER || GetOfficerForce(owner) == force || IsOfficerPlantedAgent(owner) ||
            GetOfficerSecretForce(owner) == force)
            continue;
        items[count++] = item;
    }
    // The 30 percent roll is drawn only when there is an item to seek, and a failed roll leaves
    // the domain without a proposal.
    if (count > 0 && RollChance(30)) {
        SetGoalItem(goal, items[RandomBelow(count)]);
        return 44053;
    }
    return 0;
}

// The officer's worth as a domain's manager, by his first duty.
u32 ManagerScore(u32 officer)
{
    switch (GetOfficerManagerDutyIndex(officer)) {
        case MILITARY: return GetOfficerWar(officer) + GetOfficerFame(officer) / 100;
        case DOMESTIC:
            return GetOfficerPolitics(officer) + GetOfficerIntelligence(officer) + GetOfficerCharisma(officer) +
                   GetOfficerWar(officer);
        case PLOTS: return 2 * GetOfficerLoyalty(officer);
        case SPECIAL: return RandomBelow(100) + 1;
        default: return GetOfficerLoyalty(officer) + GetOfficerPolitics(officer);
    }
}

// The ruler's own city is accepted outright, so the connection test matters only for officers
// elsewhere.
bool InReachOf(u32 city, u32 rulerCity) { return city == rulerCity || AreCitiesConnectedInForce(city, rulerCity); }

}  // namespace

// ---- describing and judging ------------------------------------------------------------------------

const char* DescribeGoal(const YearlyGoal& goal, u32 message, u32 officer)
{
    const u32 city = GetGoalCity(goal), amount = GetGoalAmount(goal);
    const u32 ruler = GetForceRuler(GetGoalForce(goal));
    switch (goal.kind) {
        case GOAL_KIND_TAKE_CITY: return FormatEventText(message, {{officer, GetCityOwnerRuler(city)}, {city}});
        case GOAL_KIND_SOLDIERS:
            return FormatEventTextWith(message, {{officer}},
                                       Missing(amount, GetForceSoldiers(GetOfficerForce(officer))));
        case GOAL_KIND_OFFICERS:
            return FormatEventTextWith(
                message, {{officer}},
                Missing(amount, ListForceOfficers(GOAL_OFFICER_QUERY, GetOfficerForce(officer), nullptr)));
        case GOAL_KIND_RECRUIT: {
            const u32 wanted = GetGoalOfficer(goal);
            return FormatEventText(message, {{officer, wanted}, {GetOfficerCity(wanted)}});
        }
        case GOAL_KIND_DEVELOP: {
            // Read as u16, a negative index becomes a large one and fails the range test, so no
            // city value is looked up for it.
            const u32 index = static_cast<u16>(goal.valueIndex);
            const u32 now = city != NO_CITY && index <= CITY_VALUE_DEFENCE ? GetCityValue(city, index) : 0;
            return FormatEventTextWith(message, {{officer}, {city}}, Missing(amount, now));
        }
        case GOAL_KIND_ALLIANCE:
        case GOAL_KIND_HOSTILITY: return FormatEventTextWith(message, {{officer, ruler}}, amount);
        case GOAL_KIND_TECHNOLOGY: return FormatEventTextWith(message, {{officer, ruler}}, GetTechnologyName(amount));
        case GOAL_KIND_PLOT: return FormatEventText(message, {{officer, ruler}});
        case GOAL_KIND_ITEM:
            return FormatEventTextWith(message, {{officer}}, amount < ITEM_COUNT ? GetItemName(amount) : "");
        case GOAL_KIND_RIOT: return FormatEventText(message, {{ruler}, {city}});
        default: return FormatEventText(message, {{officer, NO_OFFICER}});
    }
}

u32 GetGoalDescriptionMessage(const YearlyGoal& goal)
{
    static const u32 messages[GOAL_KIND_COUNT] = {44033, 44042, 44052, 44035, 44037, 44030,
                                                  44032, 44041, 44036, 44054, 44061};
    if (goal.kind == GOAL_KIND_DEVELOP) {
        const u32 index = static_cast<u16>(goal.valueIndex);
        // The messages for city values run on from 44037 in index order, so the value indices from
        // agriculture to defence must stay consecutive.
        return index >= CITY_VALUE_AGRICULTURE && index <= CITY_VALUE_DEFENCE ? 44037 + index - CITY_VALUE_AGRICULTURE
                                                                              : 44037;
    }
    // A kind outside the table, such as that of an empty goal, gives message 0.
    return goal.kind >= 0 && goal.kind < static_cast<i16>(GOAL_KIND_COUNT) ? messages[goal.kind] : 0;
}

void ReportYearlyGoal(u32 force)
{
    const YearlyGoal goal = GetForceYearlyGoal(force);
    if (!IsPlayerForce(force) || goal.kind == GOAL_NONE) return;
    const u32 ruler = GetForceRuler(force);
    if (IsGoalFulfilled(force, goal)) {
        TellWithOk(MSG_REACHED, {{ruler}});
        // The fame gained depends on the kind of goal, while a failure costs a fixed
        // FAILED_GOAL_FAME whatever the goal was.
        AddForceFame(force, GetGoalFame(goal.kind));
        const u32 message = GetGoalDescriptionMessage(goal);
        OfficerTellsText(ruler, message, DescribeGoal(goal, message, ruler));
        TellTimed(MSG_REACHED_END, {{ruler}});
    } else {
        TellWithOk(MSG_FAILED, {{ruler}});
        SubForceFame(force, FAILED_GOAL_FAME);
        OfficerTells(ruler, MSG_FAILED_SAYS, {{ruler}});
        TellTimed(MSG_FAILED_END, {{ruler}});
    }
}

// ---- the council -------------------------------------------------------------------------------------

bool SeatCouncil(u32 force, Council* council)
{
    *council = Council{};
    council->force = force;
    const u32 ruler = GetForceRuler(force), advisor = GetForceAdvisor(force);
    for (CouncilSeat& seat : council->seats) ResetGoal(seat.goal);
    council->seats[COUNCIL_RULER].officer = ruler;
    council->seats[COUNCIL_ADVISOR].officer = advisor;
    const u32 rulerCity = GetOfficerCity(ruler);
    if (advisor == NO_OFFICER || !InReachOf(GetOfficerCity(advisor), rulerCity)) return false;
    // A static buffer shared by all calls, so this function must not be entered again while it
    // runs. It is refilled for each domain.
    static u32 officers[MAX_OFFICERS + 1];
    u32 filled = 0;
    for (u32 d = 0; d < COUNCIL_DOMAINS; ++d) {
        const u32 n = ListForceOfficers(QUERY_COUNCIL_CANDIDATES, force, officers);
        u32 best = NO_OFFICER, bestScore = 0;
        for (u32 i = 0; i < n; ++i) {
            const u32 o = officers[i];
            if (o == advisor || !HasOfficerManagerDuty(o, DOMAIN_DUTIES[d]) || !InReachOf(GetOfficerCity(o), rulerCity))
                continue;
            // The factor 10 leaves the random digit to decide ties only: a worth of 85 gives 850
            // to 859 and stays below the 860 of a worth of 86.
            const u32 score = ManagerScore(o) * 10 + RandomBelow(10);
            if (best == NO_OFFICER || score > bestScore) {
                best = o;
                bestScore = score;
            }
        }
        council->seats[COUNCIL_FIRST_MANAGER + d].officer = best;
        if (best != NO_OFFICER) ++filled;
    }
    return filled >= COUNCIL_MIN_MANAGERS;
}

YearlyGoal ProposeDomainGoal(u32 force, u32 domain, u32 manager, u32* message)
{
    YearlyGoal goal;
    ResetGoal(goal);
    *message = 0;
    // From 46 cities on, the usual proposals give way to taking one of the last cities, and the
    // domain merely chooses the wording. If nothing is left to take, the empty goal and message 0
    // are returned.
    if (ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr) > MANY_CITIES) {
        if (TakeLastCities(force, goal)) *message = MSG_LAST_CITIES[domain];
        return goal;
    }
    switch (domain) {
        case MILITARY: *message = ProposeMilitary(force, goal); break;
        case PERSONNEL: *message = ProposePersonnel(force, goal); break;
        case DOMESTIC: *message = ProposeDomestic(force, goal); break;
        case PLOTS: *message = ProposePlots(force, goal); break;
        case DIPLOMACY: *message = ProposeDiplomacy(force, manager, goal); break;
        default: *message = ProposeSpecial(force, goal); break;
    }
    // Message 0 means no proposal, so the goal is emptied too; ProposeCouncilGoals tells proposing
    // seats from supporting ones by the goal's kind.
    if (*message == 0) ResetGoal(goal);
    return goal;
}

void ProposeCouncilGoals(Council* council)
{
    for (u32 d = 0; d < COUNCIL_DOMAINS; ++d) {
        CouncilSeat& seat = council->seats[COUNCIL_FIRST_MANAGER + d];
        if (seat.officer == NO_OFFICER) continue;
        seat.goal = ProposeDomainGoal(council->force, d, seat.officer, &seat.message);
    }
    u32 proposing[COUNCIL_DOMAINS];
    u32 count = 0;
    // The proposing seats can be listed only after every domain has had its turn, because a
    // manager may support a seat that comes after his own.
    for (u32 s = COUNCIL_FIRST_MANAGER; s < COUNCIL_SEATS; ++s)
        if (council->seats[s].officer != NO_OFFICER && council->seats[s].goal.kind != GOAL_NONE) proposing[count++] = s;
    for (u32 s = COUNCIL_FIRST_MANAGER; s < COUNCIL_SEATS; ++s) {
        CouncilSeat& seat = council->seats[s];
        if (seat.officer == NO_OFFICER || seat.goal.kind != GOAL_NONE) continue;
        if (count == 0) {
            seat.message = MSG_STANDS_ALONE;
            continue;
        }
        // The support points straight at a seat with a goal, never at another supporter, so
        // ResolveCouncilSeat needs to follow it just once.
        seat.supports = proposing[RandomBelow(count)];
        seat.message = MSG_SUPPORTS;
    }
}

// Choosing a supporter means choosing the goal he backs. An index past the seats gives
// COUNCIL_NO_SEAT, so the caller has one value to test.
u32 ResolveCouncilSeat(const Council& council, u32 seat)
{
    if (seat >= COUNCIL_SEATS) return COUNCIL_NO_SEAT;
    return council.seats[seat].supports != COUNCIL_NO_SEAT ? council.seats[seat].supports : seat;
}

// COUNCIL_NO_SEAT means that nothing is decided and the scene goes on waiting. Picking the ruler
// and confirming ends the council without a goal, picking the advisor opens the information
// command, and a confirmed manager returns his own seat, even if he merely supports another.
u32 AnswerCouncilPick(const Council& council, u32 seat)
{
    const u32 ruler = council.seats[COUNCIL_RULER].officer;
    if (seat == COUNCIL_RULER) {
        if (!AskEventQuestion(MSG_ASK_RULER, {{ruler}})) return COUNCIL_NO_SEAT;
        OfficerTells(ruler, MSG_RULER_DECLINES, {{ruler}});
        return COUNCIL_ENDED_WITHOUT_GOAL;
    }
    if (seat == COUNCIL_ADVISOR) {
        RunInformationCommand(NO_EVENT_ID);
        return COUNCIL_NO_SEAT;
    }
    if (seat >= COUNCIL_SEATS || council.seats[seat].officer == NO_OFFICER) return COUNCIL_NO_SEAT;
    const u32 officer = council.seats[seat].officer;
    if (!AskEventQuestion(MSG_ASK_MANAGER, {{officer}})) return COUNCIL_NO_SEAT;
    OfficerTells(ruler, MSG_RULER_AGREES, {{officer}});
    return seat;
}

void HoldCouncil(u32 force)
{
    if (!IsPlayerForce(force)) return;
    Council council;
    if (!SeatCouncil(force, &council)) return;
    const u32 ruler = council.seats[COUNCIL_RULER].officer, advisor = council.seats[COUNCIL_ADVISOR].officer;
    OfficerTells(advisor, MSG_ADVISOR_OFFERS, {{advisor, ruler}});
    EventPause(COUNCIL_PAUSE);
    if (!AskEventQuestion(MSG_CONVENE, {{ruler}})) return;
    // Every early return lies before this point, so the season's music is restored exactly when
    // the council's music was started.
    EventMusic(COUNCIL_MUSIC, true);
    ProposeCouncilGoals(&council);
    const u32 chosen = ResolveCouncilSeat(council, RunCouncilScene(council));
    // A manager who stands alone can be picked too, but has no goal; the force then keeps the
    // empty goal RunYearlyCouncil gave it.
    if (chosen != COUNCIL_NO_SEAT && council.seats[chosen].goal.kind != GOAL_NONE)
        SetForceYearlyGoal(force, council.seats[chosen].goal);
    PlaySeasonMusic();
}

// ---- the council scene -------------------------------------------------------------------------------

namespace {

// Only the ruler's words depend on `again`. The others repeat their speech, with its amounts
// worked out anew.
const char* SeatText(const Council& council, u32 seat, bool again)
{
    const CouncilSeat& s = council.seats[seat];
    if (seat == COUNCIL_RULER) return FormatEventText(again ? MSG_RULER_AGAIN : MSG_RULER_OPENS, {{s.officer}});
    if (seat == COUNCIL_ADVISOR)
        return FormatEventText(MSG_ADVISOR_CLOSES, {{s.officer, council.seats[COUNCIL_RULER].officer}});
    return DescribeGoal(s.goal, s.message, s.officer);
}

// The speaker's face window, headed with his rank and name, at his side of the game area.
void OpenSeatSpeech(PanelWindow* window, const Council& council, u32 seat, bool again)
{
    static const char* const domains[COUNCIL_DOMAINS] = {"军事"_gbk, "人事"_gbk, "内政"_gbk,
                                                         "计谋"_gbk, "外交"_gbk, "特殊"_gbk};
    const u32 officer = council.seats[seat].officer;
    char heading[48];
    if (seat == COUNCIL_RULER)
        FormatStringBounded(heading, sizeof heading, "%s %s", GetOfficerStatusName(officer), GetOfficerName(officer));
    else if (seat == COUNCIL_ADVISOR)
        FormatStringBounded(heading, sizeof heading, "参谋%s"_gbk, GetOfficerName(officer));
    else
        FormatStringBounded(heading, sizeof heading, "%s主管%s"_gbk, domains[seat - COUNCIL_FIRST_MANAGER],
                            GetOfficerName(officer));
    // The text is formatted before the heading's names can be overwritten by it.
    char text[512];
    FormatStringBounded(text, sizeof text, "%s", SeatText(council, seat, again));
    const i32 x = g_screenRect.pos.x + (seat <= LAST_RIGHT_SPEAKER ? RIGHT_SPEAKER_X : 0);
    OpenFaceSpeech(window, static_cast<u32>(x), static_cast<u32>(g_screenRect.pos.y), GetOfficerPersonId(officer), text,
                   heading, FACE_ON_LEFT);
}

void SpeakAtSeat(const Council& council, u32 seat)
{
    PanelWindow window;
    OpenSeatSpeech(&window, council, seat, false);
    WaitMessagePause(COUNCIL_PAUSE);
    window.Close();
}

// Sprite numbers match seat numbers because RunCouncilScene hands the officers over in seat order.
// The box is 32 by 48 from the sprite's position, right and bottom edges excluded, and the lowest
// seat wins where two overlap.
u32 SeatUnderPointer(const Council& council, SceneSprite* sprites, Point p)
{
    for (u32 seat = 0; seat < COUNCIL_SEATS; ++seat) {
        if (council.seats[seat].officer == NO_OFFICER) continue;
        const Point at = GetAnimationSpritePosition(sprites, seat);
        if (p.x >= at.x && p.x < at.x + SPEAKER_WIDTH && p.y >= at.y && p.y < at.y + SPEAKER_HEIGHT) return seat;
    }
    return COUNCIL_NO_SEAT;
}

}  // namespace

u32 RunCouncilScene(const Council& council)
{
    std::array<u32, COUNCIL_SEATS> officers{};
    for (u32 seat = 0; seat < COUNCIL_SEATS; ++seat) officers[seat] = council.seats[seat].officer;
    SceneSprite* sprites = OpenCommandScene(
        COUNCIL_SCENE, 0,
        {officers[0], officers[1], officers[2], officers[3], officers[4], officers[5], officers[6], officers[7]});
    // An empty seat stays empty in the hall.
    for (u32 seat = 0; seat < COUNCIL_SEATS; ++seat)
        if (officers[seat] == NO_OFFICER) sprites[seat].figure = SPRITE_SWITCHED_OFF;
    // If the marker is not reached, the scene is left without a choice and no one speaks.
    if (!WaitForSceneMarker(COUNCIL_SEATED_MARKER)) return COUNCIL_NO_SEAT;

    SpeakAtSeat(council, COUNCIL_RULER);
    u32 order[COUNCIL_DOMAINS];
    for (u32 d = 0; d < COUNCIL_DOMAINS; ++d) order[d] = COUNCIL_FIRST_MANAGER + d;
    ShuffleArray(order, COUNCIL_DOMAINS, 100);
    // Two passes over the same shuffled order let the managers with a goal speak first, so a
    // supporter is heard after the proposal he backs.
    for (const bool proposing : {true, false})
        for (u32 seat : order)
            if (officers[seat] != NO_OFFICER && (council.seats[seat].goal.kind != GOAL_NONE) == proposing)
                SpeakAtSeat(council, seat);
    SpeakAtSeat(council, COUNCIL_ADVISOR);

    // Pointing at a speaker shows what he said again; a press chooses him.
    u32 chosen = COUNCIL_NO_SEAT, hovered = COUNCIL_NO_SEAT;
    bool spokenOnce[COUNCIL_SEATS] = {};
    PanelWindow shown;
    for (;;) {
        WaitFrameTick();
        int x = 0, y = 0;
        const u32 buttons = ReadMouseState(&x, &y);
        const u32 seat = SeatUnderPointer(council, sprites, {x, y});
        // The window changes only when the pointer moves to another seat or off them all. While
        // `hovered` names a seat, `shown` is open, and the old window is closed before the next
        // one opens in the same object.
        if (seat != hovered) {
            if (hovered != COUNCIL_NO_SEAT) shown.Close();
            hovered = seat;
            if (seat != COUNCIL_NO_SEAT) {
                // The ruler has already opened the council, so even the first pointing at him
                // brings his repeated wording.
                OpenSeatSpeech(&shown, council, seat, spokenOnce[seat] || seat == COUNCIL_RULER);
                spokenOnce[seat] = true;
            }
        }
        if ((buttons & BUTTON_LEFT) == 0 || seat == COUNCIL_NO_SEAT) continue;
        // The press is on a seat, so the block above has made it the hovered one and its window is
        // open. Forgetting the hovered seat makes the speech open again if the answer leaves the
        // council running.
        shown.Close();
        hovered = COUNCIL_NO_SEAT;
        // The button is read as a state, not as an event, so without this wait one long press
        // could count again after the question.
        WaitButtonsReleased();
        const u32 answer = AnswerCouncilPick(council, seat);
        // `chosen` is still COUNCIL_NO_SEAT here, so HoldCouncil sees an ended council as one
        // without a choice.
        if (answer == COUNCIL_ENDED_WITHOUT_GOAL) break;
        if (answer != COUNCIL_NO_SEAT) {
            chosen = answer;
            break;
        }
    }
    PlaySceneToEnd();
    return chosen;
}

void RunYearlyCouncil()
{
    PushHelpContext(COUNCIL_HELP_CONTEXT);
    u32 forces[MAX_FORCES + 1];
    ListAllForces(0, forces);
    for (u32 i = 0; forces[i] != NO_FORCE; ++i) {
        // The old goal must be judged before it is cleared, and cleared before the council, which
        // may store a new one or return without touching it. For a computer force both calls
        // return at once, so its goal is simply emptied.
        ReportYearlyGoal(forces[i]);
        YearlyGoal none;
        ResetGoal(none);
        SetForceYearlyGoal(forces[i], none);
        HoldCouncil(forces[i]);
    }
    PopHelpContext();
}
