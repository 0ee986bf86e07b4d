// The computer ruler's actions in its cities.

#include "strategy/ai/city_actions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "flow/month.h"
#include "strategy/ai/ai_sort.h"
#include "strategy/ai/assessment.h"
#include "strategy/command_helpers.h"
#include "strategy/commands/military.h"
#include "strategy/commands/development.h"
#include "strategy/commands/missions.h"
#include "strategy/commands/officer_affairs.h"
#include "strategy/commands/plots.h"
#include "strategy/commands/talent.h"
#include "strategy/commands/transfer.h"
#include "strategy/entry_points.h"
#include "strategy/map_drawing.h"
#include "toolkit/message_box.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// The sort key is the threat in hundreds, so threats of 5,000,000 and more all rank alike.
constexpr u32 THREAT_KEY_CAP = 50000;
constexpr u32 DUTY_SCORE_THRESHOLD = 99;
constexpr u32 STAMINA_TRAIN = 30;
constexpr u32 STAMINA_MOVE = 25;
constexpr u32 STAMINA_SEARCH = 30;
constexpr u32 STAMINA_DEVELOP = 30;
constexpr u32 MOVE_EXPERIENCE = 200;
// SendOfficersOut stops as soon as the city is down to this many serving officers. ThinOut does
// not look at it, but goes by the difference in officers between two cities.
constexpr u32 MIN_OFFICERS_KEPT = 3;
constexpr u32 NEED_KEY_CAP = 50000;
constexpr u32 DEVELOP_GOLD_KEPT = 1000;
constexpr u32 STAMINA_RECRUIT = 30;
constexpr u32 PAID_RECRUIT_GOLD = 2000;
constexpr u32 PAID_RECRUIT_MIN_SOLDIERS = 3000;
constexpr u32 RICH_GOLD = 7999;
constexpr u32 STAMINA_PLOT = 40;
constexpr u32 SABOTAGE_MIN_HOSTILITY = 79;  // sabotage is dared above it
constexpr u32 LURE_MIN_VALUE = 120;
constexpr u32 LURE_MIN_AGE_FIRST_MONTH = 20;
constexpr u32 RECRUIT_MIN_MONTHS = 2;
constexpr u32 AGENT_MAX_TARGET_OFFICERS = 10;
constexpr u32 AGENT_TOO_ABLE = 90;
constexpr u32 DEVELOP_GOLD_PER_OFFICER = 100;
constexpr u32 STAMINA_CALM = 30;
constexpr u32 CALM_FOOD_COST = 2500;
constexpr u32 RULER_SHARE_KEY = 1000;
constexpr u32 FIRST_PASS_CHANCE_EASIEST = 30;
// Room 0 is a real result that stops the distribution of soldiers, so a city that was not measured
// needs a value of its own.
constexpr u32 ROOM_NOT_MEASURED = 0xFFFFFFFF;

// What a person is told of the computer's moves against him (and a few it makes in the open).
constexpr u32 MESSAGE_OFFICER_LEFT_PERSON = 34018;
constexpr u32 MESSAGE_SCHEME_AGAINST_PERSON = 34019;
constexpr u32 MESSAGE_OFFICER_CHANGED_SIDES = 34020;
constexpr u32 MESSAGE_LURER_WON_OVER = 34021;
constexpr u32 MESSAGE_SABOTAGED = 34024;
constexpr u32 MESSAGE_RUMOURED = 34025;
constexpr u32 MESSAGE_CONSCRIPTED = 34027;
constexpr u32 SCHEME_SOUND = 9;
constexpr u32 NOTICE_TIME = 3;
constexpr u32 CONSCRIPTION_NOTICE_TIME = 2;
constexpr u32 CONSCRIPTION_NOTICE_CHANCE = 5;
constexpr u32 FIRE_EFFECT = 1;

// The order must match the scores array in AiAssignManagerDuty: the index of the best score picks
// the duty here.
constexpr u8 DUTY_BY_INDEX[6] = {MANAGER_MILITARY,  MANAGER_PERSONNEL, MANAGER_PLOT,
                                 MANAGER_DIPLOMACY, MANAGER_DOMESTIC,  MANAGER_SPECIAL};
// Officers at this index are given a duty in whatever month they are looked at; those at the other
// indexes keep theirs until month 1.
constexpr u32 DUTY_INDEX_NONE_OR_SPECIAL = 5;

struct SignatureItems {
    u32 person;
    u32 items[2];
};
// Keyed by person id, not officer id, and searched from the top until the person matches. One item
// may stand under several persons, as item 18 does, and NO_ITEM fills the second place of a person
// with one item.
constexpr SignatureItems SIGNATURE_ITEMS[] = {
    {0, {16, NO_ITEM}},   {1, {15, 27}},       {2, {14, 27}},       {8, {13, NO_ITEM}},  {35, {19, NO_ITEM}},
    {59, {12, 29}},       {61, {18, NO_ITEM}}, {62, {18, NO_ITEM}}, {63, {18, NO_ITEM}}, {492, {11, NO_ITEM}},
    {495, {10, NO_ITEM}}, {496, {4, NO_ITEM}}, {499, {5, NO_ITEM}},
};

bool HasCommandPoints(u32 force) { return GetForceCommandPoints(force) > 0; }

// Message `number` with the officers and the city (NO_CITY: none), timed or closed by its button.
void ShowAiMessage(u32 number, std::span<const u32> officers, u32 city, u32 sound, u32 time, bool confirm = false)
{
    const u32 cities[] = {city};
    // NO_CITY must not reach the formatter as a city, so an empty span goes in its place.
    const char* text = FormatMessageOfficersCities(number, officers, city == NO_CITY ? std::span<const u32>{} : cities);
    if (confirm) {
        ShowMessageWithOk(text, sound, MESSAGE_BOX_CENTRED);
    } else {
        ShowMessageTimed(text, sound, time, MESSAGE_BOX_CENTRED);
    }
}

// How much more a city is threatened than it can answer, in hundreds.
u32 CityNeed(u32 city)
{
    // The gap is taken in signed numbers because the available strength is often the larger.
    // Threat 12500 against 9000 available leaves 3500, a need of 35; a gap below 100 rounds down
    // to 0 and counts as no need.
    const i32 gap = GetAiThreat(city) - GetAiAvailableStrength(city);
    return gap > 0 ? std::min(static_cast<u32>(gap) / 100, NEED_KEY_CAP) : 0;
}

// The weight by which ThinOut looks for the emptiest city. The one added lets a city without
// officers weigh 1 instead of 0.
u32 OfficersPlusOne(u32 city) { return ListCityOfficers(QUERY_SERVING, city, nullptr) + 1; }

constexpr u32 CONNECTED_OWN_CITIES = CITY_QUERY_SAME_OWNER | CITY_QUERY_CONNECTED;

// Returns the connected own city with the largest or smallest weight. The listing itself is thrown
// away; the answer comes out of the shared g_queryPicks, so it has to be read before another query
// overwrites it. Any mask but CITY_QUERY_PICK_MAX reads the minimum.
u32 PickConnectedCity(u32 city, u32 pickMask, QueryWeight weight)
{
    u32 cities[MAX_CITIES + 1];
    ListCitiesAroundCityWeighted(CONNECTED_OWN_CITIES | pickMask, city, weight, cities);
    return pickMask == CITY_QUERY_PICK_MAX ? g_queryPicks.cityMax : g_queryPicks.cityMin;
}

// Officers with stamina for a move, whatever their duty. With nullptr for out it only counts them.
u32 ListMovers(u32 city, u32* out) { return ListCityCommandOfficers(city, STAMINA_MOVE, COMMAND_DUTIES_ANY, out); }

void SortByHalvedStrength(u32* officers, u32 count, bool largestFirst)
{
    SortIdsBy(officers, count, RateOfficerStrengthHalved, largestFirst);
}

// Moves one officer and charges his stamina. The force's command point is not taken here:
// AiMoveOfficers pays one for all the moves out of a city.
void MoveOfficer(u32 officer, u32 destination)
{
    // Read before the move, because the arrival of an officer can end the city's being unowned,
    // and the marker on the map then needs drawing again.
    const bool wasUnowned = GetCityOwner(destination) == NO_FORCE;
    MoveOfficerToCity(officer, destination);
    RewardActingOfficer(officer, STAMINA_MOVE, MOVE_EXPERIENCE);
    if (wasUnowned) {
        RedrawCityMarker(destination);
    }
}

// Where a city that can spare officers sends them; NO_CITY for nowhere.
u32 ChooseSendingDestination(u32 force, u32 city)
{
    // Help for the neediest connected city comes before any expansion or gathering for war.
    const u32 needy = PickConnectedCity(city, CITY_QUERY_PICK_MAX, CityNeed);
    if (needy != NO_CITY) {
        return needy;
    }
    // NO_CITY asks about any war at all. A force that is not ready keeps its spare officers at
    // home, and does not settle unowned cities either.
    if (!AiReadyForWar(force, NO_CITY)) {
        return NO_CITY;
    }
    const u32 unowned = AiFindUnownedNeighbour(city);
    // One unowned city a turn is chosen for the whole force. After that, or with none next door,
    // the spare officers gather at the staging city.
    if (unowned == NO_CITY || g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN] != 0) {
        return GetAiStagingCity();  // may be none
    }
    // Set on the choice of the city, so the force's other cities worked later in the turn go to
    // the staging city instead.
    g_aiWorkspace->slots[AI_EXPANDED_THIS_TURN] = 1;
    return unowned;
}

// Sends the strongest officers away while what stays still covers the threat. Spare strength is
// counted down in a local copy; the assessment's figure is left alone, so ThinOut afterwards still
// reads the value from the start of the turn.
bool SendOfficersOut(u32 force, u32 city)
{
    i32 spare = GetAiAvailableStrength(city);
    const i32 threat = GetAiThreat(city);
    // The staging city gathers officers and never sends them out here. Without an assessment both
    // figures are 0 and the city stops here as well.
    if (city == GetAiStagingCity() || spare <= threat) {
        return false;
    }
    const u32 destination = ChooseSendingDestination(force, city);
    if (destination == NO_CITY || destination == city) {
        return false;
    }
    u32 movers[MAX_OFFICERS + 1];
    const u32 count = ListMovers(city, movers);
    SortByHalvedStrength(movers, count, true);
    u32 present = ListCityOfficers(QUERY_SERVING, city, nullptr);
    bool moved = false;
    // With 10000 available and a threat of 6000, an officer of 3000 may go (9000 fits), leaving
    // 7000. One of 1500 is then passed over (7500 does not fit), but a weaker one of 800 still
    // goes, leaving 6200. That is why a misfit is skipped and does not end the loop.
    for (u32 i = 0; i < count && present > MIN_OFFICERS_KEPT && spare > threat; ++i) {
        const u32 o = movers[i];
        const i32 strength = static_cast<i32>(RateOfficerStrengthHalved(o));
        // Only officers with full ranks leave, and the training decides by chance: the better
        // drilled the soldiers, the likelier the move.
        if (GetOfficerSoldiers(o) < GetOfficerMaxSoldiers(o) || !RollChance(GetOfficerTraining(o)) ||
            threat + strength > spare) {
            continue;
        }
        MoveOfficer(o, destination);
        spare = std::max(spare - strength, 0);
        --present;
        moved = true;
    }
    return moved;
}

// Evens out the number of officers between connected own cities by moving the weakest, whose going
// hardly changes the city's strength.
bool ThinOut(u32 city)
{
    u32 movers[MAX_OFFICERS + 1];
    const u32 count = ListMovers(city, movers);
    SortByHalvedStrength(movers, count, false);
    bool moved = false;
    for (u32 i = 0; i < count; ++i) {
        // An officer may go while his strength is at most a fiftieth of the city's: with 10000
        // available, up to 200. The movers are sorted weakest first, so the first one too strong
        // ends the loop. The product is taken in 64 bits so it cannot overflow, and a negative
        // strength counts as 0.
        if (u64{RateOfficerStrengthHalved(movers[i])} * 50 >
            static_cast<u64>(std::max(GetAiAvailableStrength(city), 0))) {
            break;
        }
        // Picked anew for each officer, because the move before has changed the counts.
        const u32 destination = PickConnectedCity(city, CITY_QUERY_PICK_MIN, OfficersPlusOne);
        // The city must have at least two officers more than the destination. Five against three
        // moves one and makes it four each; five against four stops, since a move would only swap
        // the two counts and the officers would wander back and forth.
        if (destination == NO_CITY || destination == city ||
            ListCityOfficers(QUERY_SERVING, city, nullptr) <=
                ListCityOfficers(QUERY_SERVING, destination, nullptr) + 1) {
            break;
        }
        MoveOfficer(movers[i], destination);
        moved = true;
    }
    return moved;
}

}  // namespace

// Takes the first unowned city in the order of the transfer listing, with no weighing of one
// against another.
u32 AiFindUnownedNeighbour(u32 city)
{
    u32 cities[MAX_CITIES + 1];
    ListTransferDestinations(city, cities);
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        if (GetCityOwner(cities[i]) == NO_FORCE) {
            return cities[i];
        }
    }
    return NO_CITY;
}

u32 AiMoveOfficers(u32 force, u32 city)
{
    // The workspace must exist because ChooseSendingDestination reads and sets its slots directly,
    // not through the getters that allow for its absence.
    if (!HasCommandPoints(force) || !g_aiWorkspace || ListMovers(city, nullptr) == 0) {
        return 0;
    }
    // Both steps run whatever the other did, so their results are kept apart and joined only
    // afterwards; together they cost one command point.
    const bool sent = SendOfficersOut(force, city);
    const bool thinned = ThinOut(city);
    if (sent || thinned) {
        SpendForceCommandPoints(force, 1);
        return 1;
    }
    return 0;
}

namespace {

// Hires soldiers for gold through the recruiter who brings in the most. Returns 0, with nothing
// spent, when the city has nobody to give, the gold is short or the yield is too small.
u32 RaiseByPay(u32 force, u32 city, const u32* recruiters)
{
    u32 most = 0;
    GetRecruitLimits(city, true, &most, nullptr);
    const u32 gold = GetForceGold(force);
    // A poor force offers all it has, but the reserve must remain on top of the pay. With a
    // reserve of 1000, gold 3500 passes for a pay of 2000, and gold 2500 does not.
    const u32 pay = std::min(gold, PAID_RECRUIT_GOLD);
    if (most == 0 || gold < pay + AiGoldReserve()) {
        return 0;
    }
    u32 recruiter = NO_OFFICER;
    u32 best = 0;
    for (u32 i = 0; recruiters[i] != NO_OFFICER; ++i) {
        // Only a larger yield replaces the pick, so the earlier of two equal recruiters stays, and
        // recruiters who would bring nobody leave it at NO_OFFICER.
        const u32 v = ComputePaidRecruits(force, recruiters[i], pay);
        if (v > best) {
            best = v;
            recruiter = recruiters[i];
        }
    }
    if (recruiter == NO_OFFICER || best < PAID_RECRUIT_MIN_SOLDIERS) {
        return 0;
    }
    DoPaidRecruitment(force, city, recruiter, pay);
    return 1;
}

// Takes the largest number the city can give by force, under the recruiter with the highest war
// ability.
u32 RaiseByConscription(u32 force, u32 city, const u32* recruiters)
{
    u32 most = 0;
    GetRecruitLimits(city, false, &most, nullptr);
    if (most == 0) {
        return 0;
    }
    FindOfficerWithMaxValue(recruiters, GetOfficerWar);
    if (g_queryPicks.officerMax == NO_OFFICER) {
        return 0;
    }
    DoConscription(force, city, g_queryPicks.officerMax, most);
    // The notice is shown for about one conscription in twenty; the conscription itself has
    // already happened.
    if (RollChance(CONSCRIPTION_NOTICE_CHANCE)) {
        const u32 ruler[] = {GetForceRuler(force)};
        ShowAiMessage(MESSAGE_CONSCRIPTED, ruler, NO_CITY, MESSAGE_BOX_NO_SOUND, CONSCRIPTION_NOTICE_TIME);
    }
    return 1;
}

// The part of the city's reserve its officers cannot take goes where room is waiting.
void PassOnSpareReserve(u32 force, u32 city, u32 spare)
{
    u32 cities[MAX_CITIES + 1];
    u32 count = 0;
    std::array<u32, MAX_CITIES + 1> keys{};
    for (u32 c : ForceCityChain(force)) {
        // Room here is what the assessment found for each city, not a fresh measurement.
        if (c != city && GetAiSoldierRoom(c) > 0) {
            // Rooms are compared in steps of 200, so 950 gives key 5 and shares it with 800; the
            // one added keeps even the smallest room above 0.
            keys[count] = static_cast<u32>(GetAiSoldierRoom(c)) / 200 + 1;
            cities[count++] = c;
        }
    }
    SortByKeyDescending(cities, count, keys);
    for (u32 i = 0; i < count && spare > 0; ++i) {
        const u32 m = std::min(spare, static_cast<u32>(GetAiSoldierRoom(cities[i])));
        // The soldiers join the other reserve with the training and morale of the one they leave,
        // which must be read before they are taken out of it. The caller passes only the excess
        // over the city's own room, so the subtraction stays within the reserve.
        MergeIntoCityReserve(cities[i], m, GetCityReserveTraining(city), GetCityReserveMorale(city));
        SubCityReserveSoldiers(city, m);
        spare -= m;
    }
}

}  // namespace

// Fills the city's reserve up to what its officers can take, or passes on the excess. outRoom is
// written only once the force is known to have command points; before that the caller's value
// stays, which RunAiCityActions relies on to tell an unmeasured city.
u32 AiRaiseSoldiers(u32 force, u32 city, u32* outRoom)
{
    if (!HasCommandPoints(force)) {
        return 0;
    }
    u32 room = 0;
    GetRecruitLimits(city, true, nullptr, &room);
    *outRoom = room;
    const u32 reserve = GetCityReserveSoldiers(city);
    // Nothing is raised while the reserve already covers the room. With room for 4000 and a
    // reserve of 5500, 1500 go to other cities.
    if (room == 0 || reserve >= room) {
        if (reserve > room) {
            PassOnSpareReserve(force, city, reserve - room);
        }
        return 0;
    }
    u32 recruiters[MAX_OFFICERS + 1];
    if (ListCityCommandOfficers(city, STAMINA_RECRUIT, MANAGER_MILITARY, recruiters) == 0) {
        return 0;
    }
    // Conscription is kept for cities whose people can bear it. With a loyalty target of 60,
    // loyalty up to 69 means paying and from 70 on conscription, unless the force holds more than
    // 7999 gold, when it pays in any case.
    const bool paid = GetCityLoyalty(city) < GetAiLoyaltyTarget(force) + 10 || GetForceGold(force) > RICH_GOLD;
    if ((paid ? RaiseByPay(force, city, recruiters) : RaiseByConscription(force, city, recruiters)) == 0) {
        return 0;
    }
    // On the harder levels half of the successful recruitments give the force a command point, so
    // it can act more often in the turn.
    if (GetDifficulty() > 1 && RollChance(50)) {
        SetForceCommandPoints(force, GetForceCommandPoints(force) + 1);
    }
    return 1;
}

// Sets the governor and the duties of a city. It has to run before the city's other actions, which
// draw their officers from the lists by duty.
u32 AiCityPersonnel(u32 force, u32 city)
{
    ChooseCityGovernor(city);
    OfficerIdList officers;
    const u32 count = ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, officers);
    for (u32 o : officers) {
        AiAssignManagerDuty(o);
    }
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING, city, serving);
    const u32 ruler = GetForceRuler(force);
    // In the first month a wealthy force on the harder levels makes sure of a military manager.
    // Wealth means more than three times the gold reserve and five times the food reserve: 6000
    // gold passes against a reserve of 1500, as a third of it is 2000.
    const bool eliteTurn = GetDifficulty() >= 2 && GetMonth() == 1 && HasEliteLeadership(force) &&
                           GetForceGold(force) / 3 > AiGoldReserve() && GetForceFood(force) / 5 > AiFoodReserve();
    bool hasMilitaryManager = false;
    // Looked up after the duties were dealt out above, so it sees this turn's result and not last
    // turn's.
    for (u32 o : serving) {
        hasMilitaryManager = hasMilitaryManager || HasOfficerManagerDuty(o, MANAGER_MILITARY);
    }
    // The first entry also tells whether the list is empty. The duty set here replaces the one
    // AiAssignManagerDuty has just given to that officer.
    if (eliteTurn && serving[0] != NO_OFFICER && serving[0] != ruler && !hasMilitaryManager) {
        FindOfficerWithMaxValue(serving, GetOfficerWar);
        if (g_queryPicks.officerMax != NO_OFFICER) {
            SetOfficerManagerDuties(g_queryPicks.officerMax, MANAGER_MILITARY);
        }
    }
    return count > 0 ? 1 : 0;
}

// The officer with the highest politics looks through the connected own cities, and the first city
// where he would find someone is searched. One call makes one search at most.
u32 AiSearch(u32 force, u32 city)
{
    u32 searchers[MAX_OFFICERS + 1];
    if (!HasCommandPoints(force) || ListCityCommandOfficers(city, STAMINA_SEARCH, MANAGER_PERSONNEL, searchers) == 0) {
        return 0;
    }
    FindOfficerWithMaxValue(searchers, GetOfficerPolitics);
    const u32 searcher = g_queryPicks.officerMax;
    if (searcher == NO_OFFICER) {
        return 0;
    }
    u32 cities[MAX_CITIES + 1];
    ListCitiesAroundCity(CONNECTED_OWN_CITIES, city, cities);
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        // FindTalent only asks whether there is someone to find; the search itself is made by the
        // next call.
        if (FindTalent(cities[i], searcher) != NO_OFFICER) {
            DoSearchForTalent(cities[i], searcher);
            return 1;
        }
    }
    return 0;
}

u32 AiDevelop(u32 force, u32 city)
{
    const u32 gold = GetForceGold(force);
    // How many officers the gold pays for: 1350 gold leaves 350 above the sum kept back, enough
    // for three. The test comes first because the unsigned subtraction would wrap round below
    // 1000.
    const u32 affordable = gold > DEVELOP_GOLD_KEPT ? (gold - DEVELOP_GOLD_KEPT) / DEVELOP_GOLD_PER_OFFICER : 0;
    const u32 n = std::min(ListCityCommandOfficers(city, STAMINA_DEVELOP, MANAGER_DOMESTIC, nullptr), affordable);
    // The value of developing has to exceed the number of officers who would work on it, otherwise
    // the city is left as it is.
    if (n == 0 || EvaluateDevelopment(force, city) <= n) {
        return 0;
    }
    ApplyDevelopment(force, city);
    return 1;
}

// Lists the force's cities, the most threatened first, and ends the list with NO_CITY, so out
// needs MAX_CITIES + 1 places. It also works without an assessment, when all threats read as 0.
u32 AiSortCitiesByThreat(u32 force, u32* out)
{
    u32 count = 0;
    std::array<u32, MAX_CITIES + 1> keys{};
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == force) {
            // A negative threat is raised to 0 before the cast, or it would become a huge key and
            // put the city first. Threats within the same hundred, such as 12300 and 12399, rank
            // alike.
            keys[count] = std::min(static_cast<u32>(std::max(GetAiThreat(city), 0)) / 100, THREAT_KEY_CAP);
            out[count++] = city;
        }
    }
    SortByKeyDescending(out, count, keys);
    out[count] = NO_CITY;
    return count;
}

void AiAssignManagerDuty(u32 officer)
{
    // A duty once given holds for the year; in month 1 all officers handed in are weighed again.
    if (GetMonth() != 1 && GetOfficerManagerDutyIndex(officer) != DUTY_INDEX_NONE_OR_SPECIAL) {
        return;
    }
    const i32 diplomats = g_aiWorkspace ? g_aiWorkspace->slots[AI_DIPLOMAT_COUNT] : 0;
    // Six scores in the order of DUTY_BY_INDEX. War 70 with fame 2000 gives 70 + 10 + 30 = 110 for
    // the military. Diplomacy is divided by the diplomats already named: politics 80 scores 160
    // for the first, 80 for the second. The one added keeps the divisor above 0. A merchant in the
    // city is worth a flat 120.
    const u32 scores[6] = {
        GetOfficerWar(officer) + GetOfficerFame(officer) / 200 + 30,
        GetOfficerCharisma(officer) / 2 + GetOfficerPolitics(officer) + 20,
        GetOfficerIntelligence(officer) + GetOfficerPolitics(officer) / 2 + 10,
        GetOfficerPolitics(officer) * 2 / static_cast<u32>(diplomats + 1),
        GetOfficerAbilityAverageWithItems(officer) * 5 / 3,
        HasCityMerchant(GetOfficerCity(officer)) ? 120u : 0u,
    };
    // The first of equal scores wins, as in the table's order.
    const u32 best = static_cast<u32>(std::max_element(std::begin(scores), std::end(scores)) - std::begin(scores));
    // Below 100 no score is good enough and the officer works on domestic affairs.
    const u8 duty = scores[best] > DUTY_SCORE_THRESHOLD ? DUTY_BY_INDEX[best] : MANAGER_DOMESTIC;
    SetOfficerManagerDuties(officer, duty);
    // Counted at once, so the next officer weighed finds diplomacy less attractive.
    if (duty == MANAGER_DIPLOMACY && g_aiWorkspace) {
        ++g_aiWorkspace->slots[AI_DIPLOMAT_COUNT];
    }
}

// Pools the soldiers of all serving officers with the reserve and deals them out again, filling
// the first officer before the next gets any. The gate is the room measured for the city: at 0 the
// ranks are full and a new deal would gain nothing.
u32 AiDistributeSoldiers(u32 city, u32 gate)
{
    if (gate == 0 || GetCityReserveSoldiers(city) == 0) {
        return 0;
    }
    OfficerIdList serving;
    const u32 count = ListCityOfficers(QUERY_SERVING, city, serving);
    std::array<u32, MAX_OFFICERS + 1> keys{};
    for (u32 i = 0; i < count; ++i) {
        const u32 o = serving[i];
        // The merge needs the officer's soldiers, training and morale, so his ranks are emptied
        // only afterwards. Pooling blends the training and morale of everyone's soldiers.
        MergeIntoCityReserve(city, GetOfficerSoldiers(o), GetOfficerTraining(o), GetOfficerMorale(o));
        SetOfficerSoldiers(o, 0);
        // The ruler is served before his officers. War 90 with room for 10000 soldiers gives 108 +
        // 50 = 158, well below the ruler's key of 1000.
        keys[i] = IsOfficerRuler(o) ? RULER_SHARE_KEY : GetOfficerWar(o) * 6 / 5 + GetOfficerMaxSoldiers(o) / 200;
    }
    SortByKeyDescending(static_cast<u32*>(serving), count, keys);
    // Officers at the end of the order may be left without soldiers when the pool runs dry; what
    // is too much for all of them stays in the reserve.
    for (u32 i = 0; i < count && GetCityReserveSoldiers(city) > 0; ++i) {
        const u32 n = std::min(GetOfficerMaxSoldiers(serving[i]), GetCityReserveSoldiers(city));
        // Given before the reserve is reduced, so that its training and morale are read while the
        // soldiers still stand in it.
        AddOfficerSoldiers(serving[i], n, GetCityReserveTraining(city), GetCityReserveMorale(city));
        SubCityReserveSoldiers(city, n);
    }
    return 1;
}

// One training a call, led by the best warrior among the military managers with stamina. It is not
// tried when the city has nobody to train, so no manager tires for nothing.
u32 AiTrain(u32 force, u32 city)
{
    if (!HasCommandPoints(force) || ListTrainableOfficers(city, nullptr) == 0) {
        return 0;
    }
    u32 trainers[MAX_OFFICERS + 1];
    if (ListCityCommandOfficers(city, STAMINA_TRAIN, MANAGER_MILITARY, trainers) == 0) {
        return 0;
    }
    FindOfficerWithMaxValue(trainers, GetOfficerWar);
    if (g_queryPicks.officerMax == NO_OFFICER) {
        return 0;
    }
    DoTraining(city, g_queryPicks.officerMax);
    return 1;
}

u32 AiCalmPeople(u32 force, u32 city)
{
    const u32 target = GetAiLoyaltyTarget(force);
    const u32 loyalty = GetCityLoyalty(city);
    // Loyalty has to be more than 10 below the target: with a target of 60 the people are calmed
    // only under 50. A target of 10 or less never calls for it.
    if (!HasCommandPoints(force) || GetForceFood(force) < AiFoodReserve() ||
        loyalty >= (target > 10 ? target - 10 : 0)) {
        return 0;
    }
    // Large or already loyal cities gain less. With 90000 people and loyalty 40 the divisor is
    // (300 + 40) * 10 = 3400, a gain of 2. Once root and loyalty together pass 1000 the gain is 0
    // and nothing is spent. The one added to the population keeps the divisor above 0 in an empty
    // city.
    const u32 gain = 10000 / ((IntSqrt(GetCityPopulation(city) + 1) + loyalty) * 10);
    if (gain == 0) {
        return 0;
    }
    u32 calmers[MAX_OFFICERS + 1];
    const u32 count = ListCityCommandOfficers(city, STAMINA_CALM, MANAGER_SPECIAL, calmers);
    if (count == 0) {
        return 0;
    }
    // The least able of the special managers does it, since the gain does not depend on his
    // abilities.
    u32 calmer = calmers[0];
    for (u32 i = 1; i < count; ++i) {
        if (GetOfficerAbilityAverageWithItems(calmers[i]) < GetOfficerAbilityAverageWithItems(calmer)) {
            calmer = calmers[i];
        }
    }
    // The food is unsigned, so a store smaller than the cost goes to 0 instead of wrapping round.
    SetForceFood(force, GetForceFood(force) > CALM_FOOD_COST ? GetForceFood(force) - CALM_FOOD_COST : 0);
    RewardActingOfficer(calmer, 30, 250);
    SetCityLoyalty(city, std::min(loyalty + gain, 100u));
    return 1;
}

namespace {

// Asked again before each gift, so an officer who has just received an item drops out of the
// search.
bool HoldsNoItem(u32 officer) { return ListOfficerItems(officer, nullptr, false) == 0; }

// Hands out the ruler's items in two rounds: first to the officers they belong to by the table,
// then the rest to the best warriors who hold none. The ruler's own signature items stay with him
// in both. The second round sorts the caller's officers in place.
void HandOutRulerItems(u32 force, u32* officers, u32 count)
{
    const u32 ruler = GetForceRuler(force);
    u32 items[ITEM_COUNT + 2];
    u32 n = ListOfficerItems(ruler, items, false);
    ShuffleIdsFixed(items, n);
    for (u32 i = 0; i < n; ++i) {
        if (IsSignatureItem(ruler, items[i])) {
            continue;
        }
        for (u32 j = 0; j < count; ++j) {
            // The rightful holder gets his item even if he already carries others.
            if (IsSignatureItem(officers[j], items[i])) {
                DoGiveItem(force, officers[j], items[i]);
                break;
            }
        }
    }
    // Listed again because the first round may have taken items away. A ruler with one item left
    // keeps it.
    n = ListOfficerItems(ruler, items, false);
    if (n <= 1) {
        return;
    }
    ShuffleIdsFixed(items, n);
    SortIdsBy(officers, count, GetOfficerWar);
    // The ruler keeps one item for himself.
    for (u32 i = 1; i < n; ++i) {
        // Starting at 1 leaves him the first item of the shuffled list. His signature items found
        // further on stay too, so he may keep more than one.
        if (IsSignatureItem(ruler, items[i])) {
            continue;
        }
        for (u32 j = 0; j < count; ++j) {
            if (HoldsNoItem(officers[j])) {
                DoGiveItem(force, officers[j], items[i]);
                break;
            }
        }
    }
}

// The force's officers of the mask, best by value first; false when there are none.
bool RewardGroup(u32 force, u32 mask, OfficerValue value, bool* finished)
{
    OfficerIdList group;
    const u32 count = ListForceOfficers(mask, force, group);
    if (count == 0) {
        // An empty group leaves the caller's flag as it was, so it does not count as having run
        // out of gold or points.
        return false;
    }
    SortIdsBy(group, count, value);
    *finished = AiRewardOfficers(group) != 0;
    return true;
}

}  // namespace

// How suitable an officer is to be planted in the target city; 0 rules him out. Wanted are good
// warriors of little fame who live far from the target.
u32 RateAgent(u32 officer, u32 target)
{
    // The ruler's kin and officers with an ability of 90 or more are too valuable to give away.
    if (AreKinsmen(officer, GetOfficerRuler(officer)) || GetOfficerBestAbilityWithItems(officer) >= AGENT_TOO_ABLE) {
        return 0;
    }
    const u32 fame = GetOfficerFame(officer) / 100;
    const u32 war = GetOfficerWar(officer);
    // The first step of distance does not count, so an officer in a neighbouring city rates 0, as
    // does one with no way there. War 80, fame 3000 and four steps give (80 - 30) * 3 / 10 = 15.
    const u32 steps = GetCityDistance(GetOfficerCity(officer), target, DISTANCE_ALL_CITIES);
    const u32 far = steps == DISTANCE_UNREACHABLE ? 0 : (steps > 1 ? steps - 1 : 0);
    return (war > fame ? war - fame : 0) * far / 10;
}

u32 AiSendAgent(u32 force, u32 target)
{
    // A city that already has ten or more serving officers is not given another.
    if (!HasCommandPoints(force) || target == NO_CITY ||
        ListCityOfficers(QUERY_SERVING, target, nullptr) >= AGENT_MAX_TARGET_OFFICERS) {
        return 0;
    }
    u32 cities[MAX_CITIES + 1];
    if (ListAgentCities(force, false, cities) == 0) {
        return 0;
    }
    u32 candidates[MAX_OFFICERS + 1];
    const u32 count = ListAgentCandidates(target, cities, false, candidates);
    std::array<u32, MAX_OFFICERS + 1> keys{};
    for (u32 i = 0; i < count; ++i) {
        keys[i] = RateAgent(candidates[i], target);
    }
    SortByKeyDescending(candidates, count, keys);
    // The best candidates try first, and the first one whose chance comes up is planted. The list
    // runs from high to low, so a rating of 0 means that no usable candidate follows.
    for (u32 i = 0; i < count; ++i) {
        if (RateAgent(candidates[i], target) == 0) {
            return 0;
        }
        if (AgentChance(candidates[i])) {
            DoPlantAgent(GetOfficerCity(candidates[i]), target, candidates[i]);
            return 1;
        }
    }
    return 0;
}

// Plots against the war target from one city: each plotter tries a revolt, then goes through the
// target's officers for one to sway. The first plot made ends the call.
u32 AiPlotTarget(u32 force, u32 city, u32 target)
{
    u32 plotters[MAX_OFFICERS + 1];
    if (!HasCommandPoints(force) || target == NO_CITY ||
        ListCityCommandOfficers(city, STAMINA_PLOT, MANAGER_PLOT, plotters) == 0) {
        return 0;
    }
    for (u32 i = 0; plotters[i] != NO_OFFICER; ++i) {
        const u32 p = plotters[i];
        // A city already in revolt is not stirred up again; the plotter goes straight on to its
        // officers.
        if (GetCityRevoltMonths(target) == 0 && RevoltChance(p, target)) {
            DoRevolt(p, target);
            return 0;
        }
        OfficerIdList officers;
        ListCityOfficers(QUERY_SERVING, target, officers);
        for (u32 f : officers) {
            // Officers already won over in secret are passed by, so no plot is wasted on them.
            if (!IsOfficerSecretlySworn(f) && SwayChance(p, f)) {
                const u32 owner = GetCityOwner(target);
                DoSway(p, f);
                if (IsPlayerForce(owner)) {
                    const u32 told[] = {f, GetForceRuler(owner)};
                    ShowAiMessage(MESSAGE_SCHEME_AGAINST_PERSON, told, target, SCHEME_SOUND, NOTICE_TIME);
                }
                return 1;
            }
        }
    }
    return 0;
}

namespace {

// Makes both turn caches below measure again at each reuse and compare. It costs the work the
// caches save, so it is off unless a test asks for it.
bool s_turnListingCheck = false;

// A neighbour city as the plots against it see it; nothing of it changes until a plot is made.
struct ForeignTarget {
    u32 owner = NO_FORCE;
    u32 ownerRuler = NO_OFFICER;
    u32 hostility = 0;
    bool person = false;
    PlotTarget plot;
};

// Compares field by field, so a new measure must be added here too, or the check will not notice
// when it goes out of date.
bool SameForeignTarget(const ForeignTarget& a, const ForeignTarget& b)
{
    return a.owner == b.owner && a.ownerRuler == b.ownerRuler && a.hostility == b.hostility && a.person == b.person &&
           a.plot.city == b.plot.city && a.plot.ownerFame == b.plot.ownerFame &&
           a.plot.forSabotage == b.plot.forSabotage && a.plot.agentBonus == b.plot.agentBonus &&
           a.plot.sabotageDefence == b.plot.sabotageDefence;
}

// A force's fame sums its cities: asked once per neighbour force while no plot has been made.
using ForceFames = std::array<u32, MAX_FORCES + 1>;
// A fame of 0 would be a possible measurement, so it cannot stand for one not yet taken.
constexpr u32 FAME_NOT_MEASURED = 0xFFFFFFFF;

ForeignTarget MeasureForeignTarget(u32 force, u32 q, ForceFames& fames)
{
    ForeignTarget t;
    t.owner = GetCityOwner(q);
    t.ownerRuler = GetForceRuler(t.owner);
    t.hostility = GetForceHostility(force, t.owner);
    t.person = IsPlayerForce(t.owner);
    // The cities around are other forces' own.
    u32& fame = fames[std::min(t.owner, MAX_FORCES)];
    if (fame == FAME_NOT_MEASURED) {
        fame = GetForceFame(t.owner);
    }
    // The flag says whether hostility is high enough for sabotage. TryForeignPlot asks for the
    // sabotage result behind the same test, and the two must stay alike.
    t.plot = MeasurePlotTarget(force, q, t.hostility > SABOTAGE_MIN_HOSTILITY, fame);
    return t;
}

// Every city of the force plots against the same foreign cities: each is measured once in the
// turn. A plot changes the city it was made against and its owner's fame; a lure that moves an
// officer, or a recruiter turned, the cities of the force it was made against (their fame, or
// the hostility towards it).
class ForeignTargetCache {
public:
    explicit ForeignTargetCache(u32 force) : force_(force) { fames_.fill(FAME_NOT_MEASURED); }

    // The reference points into the cache. A later call for the same city may rewrite it, so it is
    // meant to be used at once, as PlotForeign does.
    const ForeignTarget& ForCity(u32 city)
    {
        ForeignTarget& kept = byCity_[city];
        if (!known_[city]) {
            kept = MeasureForeignTarget(force_, city, fames_);
            known_[city] = true;
        } else {
            // The owner's fame may have been measured again since.
            u32& fame = fames_[std::min(kept.owner, MAX_FORCES)];
            // Fame is kept per force, apart from the cities. After ForgetFame the first city asked
            // about measures it, and the force's other cities take up the new value when their
            // turn comes.
            if (fame == FAME_NOT_MEASURED) {
                fame = GetForceFame(kept.owner);
            }
            kept.plot.ownerFame = fame;
        }
        if (s_turnListingCheck) {
            ForceFames fames;
            // Measured with an empty set of fames, so that the kept fame is put to the test as
            // well.
            fames.fill(FAME_NOT_MEASURED);
            const ForeignTarget fresh = MeasureForeignTarget(force_, city, fames);
            if (!SameForeignTarget(fresh, kept)) {
                std::fprintf(stderr, "heshuan: the plot target city %u was out of step\n", static_cast<unsigned>(city));
                ReportWorldIdFault("plot target", city);
                kept = fresh;
            }
        }
        return kept;
    }
    // The cities measured as the force's, and its fame.
    void ForgetForce(u32 owner)
    {
        // Goes by the owner noted at the time of measuring. The entries stay in place and are only
        // marked, to be measured again when next asked for.
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            if (known_[city] && byCity_[city].owner == owner) {
                known_[city] = false;
            }
        }
        ForgetFame(owner);
    }
    void ForgetCity(u32 city) { known_[city] = false; }
    // Its cities keep the rest of their measures.
    void ForgetFame(u32 owner) { fames_[std::min(owner, MAX_FORCES)] = FAME_NOT_MEASURED; }

private:
    u32 force_;
    ForceFames fames_;
    std::array<bool, MAX_CITIES + 1> known_{};
    // An entry means something only where known_ is true for the same city.
    std::array<ForeignTarget, MAX_CITIES + 1> byCity_;
};

// The first plot of p against q that the computer dares and that would work.
bool TryForeignPlot(u32 force, u32 p, const ForeignTarget& t)
{
    const u32 q = t.plot.city;
    const u32 hostility = t.hostility;
    // Incitement is tried only against a player's city. The tests run from left to right and the
    // roll comes late, so chance is drawn only for plots that could work.
    if (t.person && InciteChance(p, q) && AiRollAgainstOwner(q)) {
        // The governor is noted before the plot, which may change who governs; the message names
        // the one it was aimed at.
        const u32 told[] = {GetCityGovernor(q), t.ownerRuler};
        DoIncite(p, q);
        ShowAiMessage(MESSAGE_SCHEME_AGAINST_PERSON, told, q, SCHEME_SOUND, NOTICE_TIME);
        return true;
    }
    const u32 rulers[] = {t.ownerRuler, t.ownerRuler};
    // Sabotage stays rare: the chance is a tenth of the hostility above 90, so 100 gives 1 and
    // anything from 80 to 99 gives 0.
    if (hostility > SABOTAGE_MIN_HOSTILITY && SabotageResult(p, t.plot) != 0 && AiRollAgainstOwner(q) &&
        DoesForceBorderCity(force, q) && RollChance((hostility > 90 ? hostility - 90 : 0) / 10)) {
        DoSabotage(p, q);
        if (t.person) {
            ShowAiMessage(MESSAGE_SABOTAGED, rulers, q, SCHEME_SOUND, NOTICE_TIME);
        }
        PlayCityEffect(q, FIRE_EFFECT);
        return true;
    }
    // The mildest plot comes last and needs less hatred: hostility 80 gives a chance of 30, and up
    // to 50 it gives none.
    if (RumourStrength(p, t.plot) != 0 && AiRollAgainstOwner(q) && RollChance(hostility > 50 ? hostility - 50 : 0)) {
        DoRumour(p, q, nullptr);
        if (t.person) {
            ShowAiMessage(MESSAGE_RUMOURED, rulers, q, SCHEME_SOUND, NOTICE_TIME);
        }
        return true;
    }
    return false;
}

// The city plotted against, or NO_CITY when no plot was made.
u32 PlotForeign(u32 force, u32 city, ForeignTargetCache& targets)
{
    u32 plotters[MAX_OFFICERS + 1];
    // On the two easiest levels no force plots in the very first month of a game.
    if (!HasCommandPoints(force) || (GetDifficulty() <= 1 && GetElapsedMonths() < 1) ||
        ListCityCommandOfficers(city, STAMINA_PLOT, MANAGER_PLOT, plotters) == 0) {
        return NO_CITY;
    }
    u32 cities[MAX_CITIES + 1];
    const u32 count = ListCitiesAroundCity(CITY_QUERY_OTHER_OWNER, city, cities);
    // Shuffled so that the neighbours are not always tried in the same order. The plotters then
    // all go through the same shuffled list.
    ShuffleIdsFixed(cities, count);
    for (u32 i = 0; plotters[i] != NO_OFFICER; ++i) {
        for (u32 j = 0; j < count; ++j) {
            // Stopping at the first plot keeps the measures valid: none is read after something
            // has changed, and the returned city tells the caller which ones to drop.
            if (TryForeignPlot(force, plotters[i], targets.ForCity(cities[j]))) {
                return cities[j];
            }
        }
    }
    return NO_CITY;
}

}  // namespace

// Plots for a single city with a cache of its own, which is gone before its measures can grow old.
u32 AiPlotForeign(u32 force, u32 city)
{
    ForeignTargetCache targets(force);
    return PlotForeign(force, city, targets) != NO_CITY ? 1 : 0;
}

namespace {

// The ability average plus the best ability, both with items, from one reading of the abilities.
u32 RecruitValue(u32 officer)
{
    // Charisma counts in the average but not as a best ability. War 80, intelligence 60, politics
    // 40 and charisma 60 give 60 + 80 = 140.
    const OfficerAbilities a = GetOfficerAbilities(officer, true);
    const u32 average = (a.war + a.intelligence + a.politics + a.charisma) / 4;
    return average + std::max({a.war, a.intelligence, a.politics});
}

// The best choice so far over all recruiters of a city. A later candidate must have a higher
// value, so the first of equals stays and a value of 0 is never picked.
struct RecruitPick {
    u32 recruiter = NO_OFFICER;
    u32 officer = NO_OFFICER;
    u32 value = 0;
    u32 offer = 0;
};

// Who each recruiter weighs, listed once for all of them: nothing changes until the pick.
struct RecruitCandidate {
    u32 officer = NO_OFFICER;
    u32 value = 0;
    u32 city = NO_CITY;
    bool persons = false;
    LureTarget lure;  // serving officers only

    // Lets the turn check compare whole lists, lure measures included.
    bool operator==(const RecruitCandidate&) const = default;
};
using RecruitCandidates = std::vector<RecruitCandidate>;

void ListFreeCandidates(const u32* cities, RecruitCandidates& out)
{
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        u32 free[MAX_OFFICERS + 1];  // a plain array: the list type zero-fills, and this runs every turn
        ListCityOfficers(QUERY_FREE, cities[i], free);
        for (u32 j = 0; free[j] != NO_OFFICER; ++j) {
            out.push_back({free[j], RecruitValue(free[j]), cities[i], false, {}});
        }
    }
}

void ListCityLureCandidates(u32 force, u32 city, bool persons, RecruitCandidates& out)
{
    u32 serving[MAX_OFFICERS + 1];
    ListCityOfficers(QUERY_SERVING, city, serving);
    for (u32 i = 0; serving[i] != NO_OFFICER; ++i) {
        const u32 m = serving[i];
        // A ruler cannot be lured, and in month 1 officers of 20 or younger are left alone.
        if (IsOfficerRuler(m) || (GetMonth() == 1 && GetOfficerAge(m) <= LURE_MIN_AGE_FIRST_MONTH)) {
            continue;
        }
        const u32 u = RecruitValue(m);
        // Only officers worth the effort are listed: an average of 50 with a best ability of 70
        // just reaches 120.
        if (u >= LURE_MIN_VALUE) {
            out.push_back({m, u, city, persons, MeasureLureTarget(force, m)});
        }
    }
}

// The officers a force may lure from each foreign city, listed once in its turn: neighbouring
// own cities see the same foreign cities, and while the force works its cities only a lure that
// moves an officer, or a plot, changes what the list of the city it touched holds.
class LureCandidateCache {
public:
    explicit LureCandidateCache(u32 force) : force_(force) {}

    // Lists a foreign city at the first request and returns the kept list afterwards. The persons
    // flag is stored in the entries at that first listing, so it must follow from the city's
    // owner, as it does in ListLureCandidates.
    const RecruitCandidates& ForCity(u32 city, bool persons)
    {
        RecruitCandidates& listed = byCity_[city];
        if (!known_[city]) {
            listed.clear();
            ListCityLureCandidates(force_, city, persons, listed);
            known_[city] = true;
        } else if (s_turnListingCheck) {
            RecruitCandidates fresh;
            ListCityLureCandidates(force_, city, persons, fresh);
            if (fresh != listed) {
                std::fprintf(stderr, "heshuan: the lure candidates of city %u were out of step\n",
                             static_cast<unsigned>(city));
                ReportWorldIdFault("lure candidates", city);
                listed = std::move(fresh);
            }
        }
        return listed;
    }
    // Only marks the list. Its entries stay until the city is asked for again, so spans taken from
    // it earlier can still be read.
    void ForgetCity(u32 city) { known_[city] = false; }

private:
    u32 force_;
    std::array<bool, MAX_CITIES + 1> known_{};
    std::array<RecruitCandidates, MAX_CITIES + 1> byCity_;
};

// The foreign cities' lists, in the order of the cities, read in place.
using LureCandidateLists = std::vector<std::span<const RecruitCandidate>>;

void ListLureCandidates(const u32* cities, bool personsOnly, LureCandidateCache& cache, LureCandidateLists& out)
{
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        const bool persons = IsPlayerForce(GetCityOwner(cities[i]));
        if (personsOnly && !persons) {
            continue;
        }
        // The span looks into the cache's own list, so the cache has to outlive it, and the city
        // must not be listed afresh while it is in use.
        out.emplace_back(cache.ForCity(cities[i], persons));
    }
}

void ConsiderFreeOfficers(u32 recruiter, const RecruitCandidates& free, RecruitPick& pick)
{
    for (const RecruitCandidate& c : free) {
        // Joining costs nothing, so a free officer is weighed by value alone, against the lures of
        // the same recruiter and of those before him.
        if (WillFreeOfficerJoin(recruiter, c.officer) && c.value > pick.value) {
            pick = {recruiter, c.officer, c.value, 0};
        }
    }
}

// Weighs the foreign officers for one recruiter. Gold, reserve and the recruiter's own measures
// are read once, as nothing is spent until the pick is carried out.
void ConsiderLures(u32 force, u32 recruiter, u32 advisor, const LureCandidateLists& serving, RecruitPick& pick)
{
    const u32 reserve = AiGoldReserve();
    const u32 gold = GetForceGold(force);
    const LureRecruiter lurer = MeasureLureRecruiter(recruiter);
    for (std::span<const RecruitCandidate> listed : serving) {
        for (const RecruitCandidate& c : listed) {
            const u32 m = c.officer;
            const u32 u = c.value;
            const bool persons = c.persons;
            // A player's officer is offered ten times as much: value 140 gives 700 against 70. The
            // offer never cuts into the reserve: with 1300 gold and 1000 kept back it is at most
            // 300.
            u32 offer = std::min(persons ? u / 2 * 10 : u / 2, gold > reserve ? gold - reserve : 0);
            bool willWork = WillLureSucceed(lurer, c.lure, offer);
            if (!willWork) {
                // Now and then a person's officer is tried for nothing even so.
                if (!persons || RollChance(98)) {
                    continue;
                }
                offer = 0;
            }
            // The offer already fits above the reserve, so this turns away only a force whose gold
            // is below the reserve, which then leaves other computer forces' officers alone.
            if (!persons && gold < reserve + offer) {
                continue;
            }
            // The advisor has to foresee success as well. The roll comes before the comparison of
            // values, so it is drawn for each candidate who gets this far; changing the order
            // would change the run of chance in the game.
            if (AiRollAgainstOwner(c.city) && PredictSuccess(advisor, recruiter + m, willWork ? 1 : 0) != 0 &&
                u > pick.value) {
                pick = {recruiter, m, u, offer};
            }
        }
    }
}

// Finds the one best officer that any recruiter of the city can win, free or serving elsewhere,
// and tries for him. Both caches are the turn's own, and what a lure changes is dropped from them
// here.
u32 RecruitOfficers(u32 force, u32 city, bool personsOnly, LureCandidateCache& lures, ForeignTargetCache& targets)
{
    u32 recruiters[MAX_OFFICERS + 1];
    if (!HasCommandPoints(force) || GetElapsedMonths() < RECRUIT_MIN_MONTHS ||
        ListCityCommandOfficers(city, STAMINA_RECRUIT, MANAGER_PERSONNEL, recruiters) == 0) {
        return 0;
    }
    // Free officers are sought in the connected own cities unless only persons' officers are.
    u32 own[MAX_CITIES + 1];
    if (!personsOnly) {
        ListCitiesAroundCity(CONNECTED_OWN_CITIES, city, own);
    }
    u32 foreign[MAX_CITIES + 1];
    ListCitiesAroundCity(CITY_QUERY_OTHER_OWNER | CITY_QUERY_ENEMY_REACHABLE, city, foreign);
    // Without an advisor nobody can foretell a lure, so only free officers are considered.
    const u32 advisor = GetForceAdvisor(force);
    RecruitCandidates free;
    free.reserve(MAX_OFFICERS);
    if (!personsOnly) {
        ListFreeCandidates(own, free);
    }
    LureCandidateLists serving;
    serving.reserve(MAX_CITIES);
    if (advisor != NO_OFFICER) {
        ListLureCandidates(foreign, personsOnly, lures, serving);
    }
    RecruitPick pick;
    // All recruiters share one pick: the city makes a single attempt, by whoever found the most
    // valuable officer.
    for (u32 i = 0; recruiters[i] != NO_OFFICER; ++i) {
        ConsiderFreeOfficers(recruiters[i], free, pick);
        if (advisor != NO_OFFICER) {
            ConsiderLures(force, recruiters[i], advisor, serving, pick);
        }
    }
    if (pick.officer == NO_OFFICER) {
        return 0;
    }
    if (IsOfficerFree(pick.officer)) {
        DoRecruitFreeOfficer(pick.recruiter, pick.officer);
        return 0;
    }
    const u32 r = pick.recruiter;
    const u32 m = pick.officer;
    // Rulers, city and force are noted before the lure, because a success changes those of the
    // officer, and a failure can change those of the recruiter. The messages and the caches need
    // the old ones.
    const u32 rRuler = GetOfficerRuler(r);
    const u32 mRuler = GetOfficerRuler(m);
    const u32 mCity = GetOfficerCity(m);
    const u32 mForce = GetOfficerForce(m);
    const bool person = IsPlayerForce(mForce);
    const u32 told[] = {m, mRuler, rRuler};
    // A player hears of the scheme before its outcome is known.
    if (person) {
        ShowAiMessage(MESSAGE_SCHEME_AGAINST_PERSON, told, mCity, SCHEME_SOUND, NOTICE_TIME);
    }
    u32 leftCity = NO_CITY;
    const u32 outcome = DoLure(r, m, pick.offer, &leftCity);
    // A refusal only sours the other force's relations with us: the foreign cities keep their
    // officers. A move changes the lured officer's city, and his force's cities as a plot sees
    // them (its fame, and our hostility towards it when our recruiter went over).
    if (outcome <= LURE_OFFICER_JOINED || outcome == LURE_RECRUITER_TURNED) {
        lures.ForgetCity(mCity);
        targets.ForgetForce(mForce);
    }
    // A governor who left his city for ours leaves it to be governed by someone else.
    if (leftCity != NO_CITY) {
        ChooseCityGovernor(leftCity);
    }
    if (outcome <= LURE_OFFICER_JOINED) {
        if (person) {
            ShowAiMessage(MESSAGE_OFFICER_LEFT_PERSON, told, mCity, FAILURE_SOUND, 0, true);
        } else {
            ShowAiMessage(MESSAGE_OFFICER_CHANGED_SIDES, told, mCity, MESSAGE_BOX_NO_SOUND, NOTICE_TIME);
        }
    } else if (outcome == LURE_RECRUITER_TURNED) {
        if (person) {
            const u32 lurer[] = {r};
            ShowAiMessage(MESSAGE_LURER_WON_OVER, lurer, NO_CITY, SUCCESS_SOUND, 0, true);
        } else {
            const u32 turned[] = {r, rRuler, mRuler};
            ShowAiMessage(MESSAGE_OFFICER_CHANGED_SIDES, turned, city, MESSAGE_BOX_NO_SOUND, NOTICE_TIME);
        }
    }
    return 0;
}

}  // namespace

// One switch for both caches, the lure lists and the plot targets alike.
void SetLureCandidateCheck(bool on) { s_turnListingCheck = on; }

// Runs one city with fresh caches, so nothing has to be forgotten between calls. A whole turn
// shares its caches through RecruitOfficers instead, to save listing the same neighbours for every
// city.
u32 AiRecruitOfficers(u32 force, u32 city, bool personsOnly)
{
    LureCandidateCache lures(force);
    ForeignTargetCache targets(force);
    return RecruitOfficers(force, city, personsOnly, lures, targets);
}

bool IsSignatureItem(u32 officer, u32 item)
{
    const u32 person = GetOfficerPersonId(officer);
    for (const SignatureItems& s : SIGNATURE_ITEMS) {
        if (s.person == person) {
            return s.items[0] == item || s.items[1] == item;
        }
    }
    return false;
}

u32 AiManageItemsAndRewards(u32 force)
{
    OfficerIdList officers;
    const u32 count = ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS, force, officers);
    if (count == 0) {
        return 0;
    }
    // Gifts come before the rewards, which are then decided by the loyalty the officers have
    // afterwards.
    HandOutRulerItems(force, officers, count);
    bool finished = false;
    if (!RewardGroup(force, QUERY_GOVERNOR | QUERY_NO_RULERS, GetOfficerBestAbilityWithItems, &finished)) {
        return 0;
    }
    // A group that is missing does not stop the next one; running out of gold or points does.
    if (finished) {
        RewardGroup(force, QUERY_COUNSELLOR, GetOfficerIntelligence, &finished);
    }
    if (finished) {
        RewardGroup(force, QUERY_TITLED | QUERY_NO_RULERS, GetOfficerWar, &finished);
    }
    return 1;
}

// Rewards the officers in the order given, so the caller puts the most important first. Returns 0
// when points or gold ran out on the way and 1 when the list was finished.
u32 AiRewardOfficers(const u32* officers)
{
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        const u32 o = officers[i];
        const u32 force = GetOfficerForce(o);
        // Asked again for each officer, because every reward can use up what the next would need.
        if (!HasCommandPoints(force) || GetForceGold(force) < AiGoldReserve()) {
            return 0;
        }
        // Faithful officers are left at a lower loyalty: with faithfulness 30 a reward comes only
        // below 70. The cap at 100 keeps the unsigned difference from wrapping round.
        if (GetOfficerLoyalty(o) < 100 - std::min(GetOfficerFaithfulness(o), 100u)) {
            // The worse an officer gets on with his ruler, the larger the reward: a distance of 20
            // makes it 200.
            DoReward(o, GetCompatibilityDistance(o, GetOfficerRuler(o)) * 5 + 100);
        }
    }
    return 1;
}

// Works the acting force's cities, the most threatened first, in two passes: personnel, moves and
// soldiers for all of them, then recruiting, training, development and plots. Command points and
// gold are shared, so cities early in the order can leave nothing for later ones.
void RunAiCityActions()
{
    const u32 force = g_currentForce;
    u32 cities[MAX_CITIES + 1];
    const u32 count = AiSortCitiesByThreat(force, cities);
    if (IsPlayerForce(force) || !g_aiWorkspace) {
        return;
    }
    // A city lost or given away in the middle of the turn is no longer the force's to work.
    auto owned = [force](u32 city) { return GetCityOwner(city) == force; };
    const u32 target = GetAiTargetCity();
    // While the army is too tired to march, the target is worn down by plots and an agent instead.
    if (g_aiWorkspace->slots[AI_ARMY_TIRED] != 0 && target != NO_CITY) {
        for (u32 i = 0; i < count; ++i) {
            if (owned(cities[i])) {
                AiPlotTarget(force, cities[i], target);
            }
        }
        AiSendAgent(force, target);
    }
    // Each city's own room gates its soldiers' distribution; a city the first pass did not
    // measure is measured when its turn comes.
    std::array<u32, MAX_CITIES + 1> room{};
    room.fill(ROOM_NOT_MEASURED);
    LureCandidateCache lures(force);
    ForeignTargetCache targets(force);
    // On the easiest level the whole first pass is left out in about seven turns of ten, so no
    // duties are set, no officers moved and no soldiers raised.
    if (GetDifficulty() >= 1 || RollChance(FIRST_PASS_CHANCE_EASIEST)) {
        for (u32 i = 0; i < count; ++i) {
            const u32 c = cities[i];
            if (!owned(c)) {
                continue;
            }
            DrawTurnBannerCity(c);
            // Duties come first because the later steps choose by them, and moves come before
            // recruiting so that the room is measured for the officers who stay.
            AiCityPersonnel(force, c);
            AiMoveOfficers(force, c);
            AiRaiseSoldiers(force, c, &room[c]);
            // In this pass only players' officers are sought; the second pass looks at everyone.
            RecruitOfficers(force, c, true, lures, targets);
        }
    }
    for (u32 i = 0; i < count; ++i) {
        const u32 c = cities[i];
        if (!owned(c)) {
            continue;
        }
        DrawTurnBannerCity(c);
        RecruitOfficers(force, c, false, lures, targets);
        // Still unmeasured when the first pass was skipped or the force had no command points left
        // by this city.
        if (room[c] == ROOM_NOT_MEASURED) {
            GetRecruitLimits(c, true, nullptr, &room[c]);
        }
        // Before the training, so that the managers drill the soldiers as newly dealt out.
        AiDistributeSoldiers(c, room[c]);
        AiSearch(force, c);
        AiTrain(force, c);
        AiDevelop(force, c);
        const u32 plotted = PlotForeign(force, c, targets);
        if (plotted != NO_CITY) {
            // A plot can change the city itself, its owner's fame and the officers to be lured
            // there, so all three are taken afresh for the next city. The owner's other cities
            // keep their measures.
            targets.ForgetCity(plotted);
            targets.ForgetFame(GetCityOwner(plotted));
            lures.ForgetCity(plotted);
        }
        AiCalmPeople(force, c);
    }
    // After all the cities, so gifts and rewards draw only on the points and gold the cities have
    // left.
    AiManageItemsAndRewards(force);
}
