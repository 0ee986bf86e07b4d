/*
 * Applies a month start to the whole world as a fixed chain of steps, each of which walks cities
 * or forces and changes them through the world's accessors. RunMonthlyEvents drives the chain, and
 * its order matters: officers who leave a force are free before the joining step looks for free
 * officers, and the officers' pass ages planted agents before detection tests them. Weighted city
 * and officer queries leave their winner in g_queryPicks, which is read straight after the query.
 * Messages and questions appear for player forces, while computer forces decide by roll.
 */
#include "flow/monthly_events.h"

#include <utility>

#include "flow/event_messages.h"
#include "flow/event_entry_points.h"
#include "flow/officer_pass.h"
#include "flow/quarterly_events.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "strategy/entry_points.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

// Each row is value index, k and m for CalcCityGrowth. Growth stops once value * m / cap reaches
// k, so agriculture and commerce stop growing by themselves at 6/8 of the cap and defence at 8/10,
// while flood control, with k equal to m, can grow until the cap is reached.
const CityGrowthRow g_cityGrowthTable[4] = {
    {CITY_VALUE_AGRICULTURE, 6, 8},
    {CITY_VALUE_FLOOD_CONTROL, 4, 4},
    {CITY_VALUE_COMMERCE, 6, 8},
    {CITY_VALUE_DEFENCE, 8, 10},
};

namespace {

constexpr u32 HEALER_PERSON = 492;
constexpr u32 HEALING_ITEMS[2] = {11, 10};
// Limits how many officers of one force get a departure roll in a month.
constexpr u32 MAX_DISLOYAL_CANDIDATES = 5;
constexpr u32 ITEM_FINDER_SEAL_LIMIT = 31;  // items 0..30; the seal is item 31
constexpr u32 MERCHANT_MIN_GOLD = 10000;

u32 ListLivingForces(u32* out) { return ListAllForces(0, out); }

u32 AdvisorOrNone(u32 force) { return GetAvailableForceAdvisor(force); }

// ---- weights with their context -------------------------------------------------------------

u32 g_departingForce = NO_FORCE;
// The weight callback receives only a city, so the force being left is passed through
// g_departingForce. Its own cities weigh 1 to 100 and others 101 to 200, so a city of another
// owner beats an own one whatever the random part is.
u32 DepartureCityWeight(u32 city) { return RandomBelow(100) + (GetCityOwner(city) == g_departingForce ? 1 : 101); }

// A planted agent weighs 0 and so does not lead a rebellion. The added 1 keeps other officers
// above 0 even with no charisma or ambition; charisma 70 and ambition 5 give 70 + 30 + 1 = 101.
u32 RebelLeaderWeight(u32 officer)
{
    if (IsOfficerPlantedAgent(officer)) {
        return 0;
    }
    return GetOfficerCharisma(officer) + 6 * GetOfficerAmbition(officer) + 1;
}

// Agents are left out because they neither lead a seizure nor join the new force.
u32 CountFreeNonAgents(u32 city)
{
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_FREE, city, list);
    u32 count = 0;
    for (u32 i = 0; i < n; ++i) {
        count += IsOfficerPlantedAgent(list[i]) ? 0 : 1;
    }
    return count;
}

// A city can be seized when it has an owner but no officer in it, loyalty below 60 and at least
// three free officers who are not agents. The count comes last so that officers are listed only
// for cities that pass the cheaper tests. All fitting cities weigh the same.
u32 RebellionCityWeight(u32 city)
{
    bool fits = !IsCityUnowned(city) && GetCityLoyalty(city) < 60 && GetCityFirstOfficer(city) == NO_OFFICER &&
                CountFreeNonAgents(city) > 2;
    return fits ? 1 : 0;
}

// ---- steps of the events ---------------------------------------------------------------------

// The people's recovery in a city of a computer force.
void RecoverComputerCityLoyalty(u32 city)
{
    u32 owner = GetCityOwner(city);
    // Unowned cities and cities of player forces get no recovery here.
    if (owner == NO_FORCE || IsPlayerForce(owner)) {
        return;
    }
    u32 ruler = GetForceRuler(owner);
    if (ruler == NO_OFFICER) {
        return;
    }
    u32 g = GetOfficerCharacter(ruler);
    u32 loyalty = GetCityLoyalty(city);
    // The ruler's character sets both the chance and the ceiling. With character 3 the chance is
    // 13 percent and recovery stops at loyalty 95; a city at 60 then gains 40 / 20 = 2 plus 1 to
    // 3.
    if (RollChance(3 * g + 4) && loyalty < 5 * g + 80) {
        AddCityLoyalty(city, (100 - loyalty) / 20 + RandomBelow(3) + 1);
    }
}

void CountDownRevolt(u32 city)
{
    // The first test keeps a city without a running count from being counted down. Only the month
    // in which the count reaches zero goes on to the steps below.
    if (GetCityRevoltMonths(city) == 0 || CountDownCityRevolt(city) != 0) {
        return;
    }
    // The force is read before the record is cleared, since it still has to lose fame and be told.
    u32 force = GetCityRevoltForce(city);
    SetCityRevoltForce(city, NO_FORCE);
    // The force that stirred the people may have fallen during the countdown; then there is nobody
    // to lose fame.
    if (!IsLivingForce(force)) {
        return;
    }
    SubForceFame(force, 10);
    if (IsPlayerForce(force)) {
        u32 advisor = AdvisorOrNone(force);
        // Without an available advisor the same news comes as a plain failure message instead of a
        // spoken one.
        if (advisor != NO_OFFICER) {
            OfficerTells(advisor, 20024, {{advisor}, {city}});
        } else {
            TellFailure(20025, {{NO_OFFICER}, {city}});
        }
    }
}

// An officer leaves his force for a city picked as for the special persons.
void LeaveForce(u32 officer, u32 force)
{
    // The soldiers go back first, while the officer's city is still the one he is leaving; the
    // dismissal then sends him to the picked city.
    ReturnOfficerSoldiersToCity(officer, GetOfficerCity(officer), GetOfficerSoldiers(officer));
    DismissOfficer(officer, PickDepartureCity(force));
}

// Low loyalty alone is not enough: an officer closer than 15 to his ruler in compatibility stays.
// Special persons have their own departure step, and agents and sworn officers are bound to
// another force.
bool IsDisloyalCandidate(u32 officer, u32 ruler)
{
    return !IsOfficerPlantedAgent(officer) && !IsSpecialPerson(officer) && !IsOfficerSecretlySworn(officer) &&
           GetOfficerLoyalty(officer) < 80 && GetCompatibilityDistance(ruler, officer) >= 15;
}

// At most one officer leaves a force this way in a month, because the loop returns after the first
// success.
void RunDisloyalDeparture(u32 force)
{
    u32 fame = GetForceFame(force);
    u32 ruler = GetForceRuler(force);
    OfficerIdList all;
    u32 n = ListForceOfficers(QUERY_SERVING | QUERY_NO_GOVERNORS, force, all);
    OfficerIdList candidates;
    u32 count = 0;
    for (u32 i = 0; i < n; ++i) {
        if (IsDisloyalCandidate(all[i], ruler)) {
            candidates[count++] = all[i];
        }
    }
    // Officer lists end with NO_OFFICER.
    candidates[count] = NO_OFFICER;
    if (count > MAX_DISLOYAL_CANDIDATES) {
        // Shuffling before the cut gives each candidate of a long list a fair share of the five
        // rolls. A list of five or fewer keeps its order.
        ShuffleIdList(candidates, count);
        count = MAX_DISLOYAL_CANDIDATES;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 p = candidates[i];
        // With fame 100, loyalty 60 and distance 30 this is (20 + 40 + 10) / 14 = 5 percent.
        // Candidates have loyalty below 80 and distance of at least 15, so the sum is at least 26
        // and the chance at least 1.
        u32 chance =
            (SubtractClamped(500, fame) / 20 + (100 - GetOfficerLoyalty(p)) + GetCompatibilityDistance(ruler, p) / 3) /
            14;
        if (!RollChance(chance)) {
            continue;
        }
        if (IsPlayerForce(force)) {
            OfficerTells(p, 20018, {{p, ruler}});
        }
        LeaveForce(p, force);
        return;
    }
}

// A planted agent joins his secret force. False (and he stops being an agent) when that force
// or its ruler's city is gone.
bool JoinSecretForce(u32 officer, u32 way, u32 city)
{
    u32 secret = GetOfficerSecretForce(officer);
    // The caller works out the city beforehand, and NO_CITY means the ruler has no place to
    // receive him.
    if (!IsLivingForce(secret) || city == NO_CITY) {
        // Mark, month count and secret force are cleared together, so that later steps treat him
        // as an ordinary officer.
        ClearOfficerPlantedAgent(officer);
        SetOfficerAgentMonths(officer, 0);
        SetOfficerSecretForce(officer, NO_FORCE);
        return false;
    }
    JoinOfficerToForce(officer, secret, city, way);
    return true;
}

u32 SecretForceRulerCity(u32 officer) { return GetForceRulerCity(GetOfficerSecretForce(officer)); }

// Settles each free officer of one city against the city's owner. Ordinary officers may be offered
// to the owner, agents of the owner join at once, and other agents try to slip in or go home.
void RunFreeOfficerJoiningInCity(u32 city)
{
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_FREE, city, list);
    u32 owner = GetCityOwner(city);
    for (u32 i = 0; i < n; ++i) {
        u32 a = list[i];
        // The list is a snapshot, so each officer is checked to be still free and still here
        // before he is handled.
        if (!IsOfficerFree(a) || GetOfficerCity(a) != city) {
            continue;
        }
        bool agent = IsOfficerPlantedAgent(a);
        if (owner == NO_FORCE) {
            // In an unowned city there is no force to infiltrate, so an agent goes home; ordinary
            // free officers stay.
            if (agent) {
                ReturnAgentHome(a, 0);
            }
        } else if (!agent) {
            // An ordinary officer must first want to join. If the offer is refused he simply
            // remains free.
            if (WantsToJoin(a, owner)) {
                OfferOfficerToForce(a, owner);
            }
        } else if (GetOfficerSecretForce(a) == owner) {
            // An agent in a city of his own secret force joins it without a question or a roll.
            JoinOfficerToForce(a, owner, city, JOIN_FREE_OFFICER);
            if (IsPlayerForce(owner)) {
                TellTimed(20002, {{a, GetForceRuler(owner)}, {city}});
            }
        } else if (!OfferOfficerToForce(a, owner)) {
            // An agent who is turned away goes home. Choice 2 selects text 20003.
            ReturnAgentHome(a, 2);
        }
    }
}

void HealCity(u32 healer, u32 healerMessage)
{
    // NO_OFFICER is tested first because a healing item may have no owner. A healer who is without
    // a force or away travelling cures nobody.
    if (healer == NO_OFFICER || GetOfficerForce(healer) == NO_FORCE ||
        GetOfficerStatus(healer) >= OFFICER_STATUS_TRAVELLING) {
        return;
    }
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING, GetOfficerCity(healer), list);
    u32 cured = 0;
    for (u32 i = 0; i < n; ++i) {
        if (GetOfficerInjury(list[i]) != 0) {
            SetOfficerInjury(list[i], 0);
            ++cured;
        }
    }
    // Nothing is told when nobody was injured, so two healers in one city do not both report the
    // same cures.
    if (cured != 0 && IsOfficerOfPlayerForce(healer)) {
        OfficerTells(healer, healerMessage, {{healer}});
        TellSuccess(20035, {{healer}});
    }
}

// Picks the city's smartest officer, but gives the task to the owner's advisor when he is in the
// city and at least as intelligent. On equal intelligence the advisor wins.
u32 PickDetector(u32 city)
{
    u32 detector = PickCitySmartestOfficer(city);
    u32 advisor = GetForceAdvisor(GetCityOwner(city));
    if (advisor != NO_OFFICER && GetOfficerCity(advisor) == city &&
        (detector == NO_OFFICER || GetOfficerIntelligence(advisor) >= GetOfficerIntelligence(detector))) {
        detector = advisor;
    }
    return detector;
}

void DetectAgentsInCity(u32 city)
{
    u32 detector = PickDetector(city);
    // If the chosen detector is himself an agent or secretly sworn, no one in the city is examined
    // this month; no second detector is tried.
    if (detector == NO_OFFICER || IsOfficerPlantedAgent(detector) || IsOfficerSecretlySworn(detector)) {
        return;
    }
    u32 owner = GetCityOwner(city);
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING | QUERY_NO_GOVERNORS, city, list);
    for (u32 i = 0; i < n; ++i) {
        u32 a = list[i];
        if (!IsOfficerPlantedAgent(a)) {
            continue;
        }
        // A new agent is hard to find: cover is 30 at zero months, falls by 5 a month and is gone
        // after six.
        u32 cover = SubtractClamped(30, 5 * GetOfficerAgentMonths(a));
        // Intelligence 90 against an agent of two months gives 45 - 20 = 25 percent.
        if (!RollChance(SubtractClamped(GetOfficerIntelligence(detector) / 2, cover))) {
            continue;
        }
        // A player force is only told of the agent, who stays where he is; in a computer force's
        // city the agent flees at once.
        if (IsPlayerForce(owner)) {
            OfficerTells(detector, 20036, {{detector, GetForceRuler(owner), a}});
        } else {
            ExposedAgentFlees(a);
        }
    }
}

void FinishJointDevelopment(u32 force, u32 partner)
{
    // The technology must be read before the loop below sets both records to 0. The partner's
    // record serves when this force's own one is empty.
    u32 technology = GetJointDevelopmentTechnology(force);
    if (technology == 0) {
        technology = GetJointDevelopmentTechnology(partner);
    }
    // A partner that has fallen is skipped, so the surviving force still receives the technology.
    for (u32 f : {force, partner}) {
        if (!IsLivingForce(f)) {
            continue;
        }
        SetJointDevelopmentTechnology(f, 0);
        SetJointDevelopmentPartner(f, NO_FORCE);
        SetJointDevelopmentMonthsLeft(f, 0);
        GiveForceTechnology(f, technology);
    }
    // The messages come in a second loop, after both forces have been updated.
    for (u32 f : {force, partner}) {
        if (IsLivingForce(f) && IsPlayerForce(f)) {
            TellWithOkText(20075, FormatEventTextWith(20075, {{GetForceRuler(f)}}, GetTechnologyName(technology)),
                           EVENT_SUCCESS_SOUND);
        }
    }
}

void EndAlliance(u32 a, u32 b)
{
    // Each side gets the message with its own ruler first and the former ally second.
    for (auto [told, other] : {std::pair{a, b}, std::pair{b, a}}) {
        if (IsPlayerForce(told)) {
            TellWithOk(20001, {{GetForceRuler(told), GetForceRuler(other)}}, EVENT_FAILURE_SOUND);
        }
    }
    // Only a joint operation between these two forces ends with the alliance. Without the partner
    // test, an operation with a third force would be dropped too.
    if (GetJointOperationPartner(a) == b) {
        ClearJointOperation(a);
    }
    if (GetJointOperationPartner(b) == a) {
        ClearJointOperation(b);
    }
}

// The cities of the petition: the owner's cities connected to `city`, the city left out.
u32 ListPetitionNeighbours(u32 city, u32* out)
{
    CityIdList connected;
    u32 n = ListCitiesAroundCity(CITY_QUERY_CONNECTED | CITY_QUERY_SAME_OWNER, city, connected);
    u32 count = 0;
    for (u32 i = 0; i < n; ++i) {
        // The query can return the starting city itself, which must count neither as a neighbour
        // nor as a source of governors.
        if (connected[i] != city) {
            out[count++] = connected[i];
        }
    }
    out[count] = NO_CITY;
    return count;
}

// Joins the officer lists of all petition neighbours into one. Rulers are left out because a ruler
// is not sent as governor; the caller's array must hold all of them plus the closing NO_OFFICER.
u32 ListPetitionCandidates(u32 city, u32* out)
{
    CityIdList neighbours;
    u32 cities = ListPetitionNeighbours(city, neighbours);
    u32 count = 0;
    for (u32 i = 0; i < cities; ++i) {
        OfficerIdList serving;
        u32 n = ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, neighbours[i], serving);
        for (u32 j = 0; j < n; ++j) {
            out[count++] = serving[j];
        }
    }
    out[count] = NO_OFFICER;
    return count;
}

// Zero means no petition. The owner must be a player force with fame of at least 200 and at least
// four cities, and the city must have no officer and loyalty below 60.
u32 PetitionCityWeight(u32 city)
{
    u32 owner = GetCityOwner(city);
    if (owner == NO_FORCE || !IsPlayerForce(owner) || GetForceFame(owner) <= 199 ||
        ListForceCities(CITY_QUERY_SAME_OWNER, owner, nullptr) <= 3) {
        return 0;
    }
    if (GetCityFirstOfficer(city) != NO_OFFICER || GetCityLoyalty(city) >= 60) {
        return 0;
    }
    CityIdList neighbours;
    u32 cities = ListPetitionNeighbours(city, neighbours);
    u32 officers = 0;
    for (u32 i = 0; i < cities; ++i) {
        officers += ListCityOfficers(QUERY_SERVING, neighbours[i], nullptr);
    }
    // The neighbours must have more officers than cities, so three neighbours need at least four
    // officers between them. The random weight from 1 to 47 makes the choice among fitting cities
    // a matter of luck.
    return officers > cities ? RandomBelow(47) + 1 : 0;
}

// Moves the loyalty of officers other than rulers down for low fame and up for high fame. Computer
// forces get half the chance.
void DriftLoyalty(u32 force, u32 fame)
{
    bool low = fame < 500;
    // Fame 130 gives 120 / 12 = 10 percent for a loss, and fame 800 gives 400 / 80 = 5 percent for
    // a gain.
    u32 c = low ? SubtractClamped(250, fame) / 12 : SubtractClamped(fame, 400) / 80;
    u32 chance = IsPlayerForce(force) ? c : c / 2;
    OfficerIdList list;
    u32 n = ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS, force, list);
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        if (IsSpecialPerson(o) || !RollChance(chance)) {
            continue;
        }
        u32 g = GetOfficerCharacter(o);
        // The change is drawn from 0 to g - 1, so a character of 0 or 1 could not produce one.
        // Even a successful roll can therefore change nothing.
        if (g < 2) {
            continue;
        }
        u32 change = RandomBelow(g);
        if (low) {
            SubOfficerLoyalty(o, change);
        } else {
            AddOfficerLoyalty(o, change);
        }
    }
}

}  // namespace

// ---- tables ---------------------------------------------------------------------------------

bool IsLivingForce(u32 force) { return IsForceIdValid(force) && !IsForceSlotEmpty(force); }

u32 FirstFreeForceSlot()
{
    ForceIdList slots;
    // The first slot is read only when the query found at least one.
    return ListAllForces(FORCE_QUERY_EMPTY_SLOTS, slots) == 0 ? NO_FORCE : slots[0];
}

const char* GetTechnologyName(u32 technology)
{
    switch (technology) {
        case TECH_CHARIOTS: return "战车"_gbk;
        case TECH_ARMOUR: return "铠甲"_gbk;
        case TECH_CROSSBOWS: return "连弩"_gbk;
        case TECH_HEAVY_CAVALRY: return "强骑兵"_gbk;
        case TECH_TOWER_SHIPS: return "楼船"_gbk;
        case TECH_CATAPULTS: return "投石车"_gbk;
        default: return "";
    }
}

u32 CalcCityGrowth(u32 city, const CityGrowthRow& row)
{
    u32 cap = GetCityValueCap(city, row.valueIndex);
    // A city without a cap for this value does not grow, and the division below would fail on
    // zero.
    if (cap == 0) {
        return 0;
    }
    // The arithmetic is signed because share can exceed k in rows where m is larger, and an
    // unsigned difference would wrap to a huge growth.
    i32 share = static_cast<i32>(GetCityValue(city, row.valueIndex) * row.m / cap);
    i32 step = static_cast<i32>(row.k) - share;
    // Agriculture at 500 of 1000 gives share 4 and step 2; loyalty 80 makes that 160 / 100 = 1.
    // The division rounds down, so a step of 1 yields growth only at full loyalty.
    return step > 0 ? static_cast<u32>(step) * GetCityLoyalty(city) / 100 : 0;
}

// Fame 700 leaves 7 percent, and from fame 1190 on the chance is 0.
u32 CalcSpecialPersonDepartureChance(u32 fame) { return SubtractClamped(17, fame / 70); }

// The square is taken in 64 bits because fame above 65535 would overflow 32. Fame 1000 gives 10 +
// 5 = 15 points, and a force without fame still has 5.
u32 CalcCommandPoints(u32 fame) { return static_cast<u32>(static_cast<u64>(fame) * fame / 100000) + 5; }

// ---- the month --------------------------------------------------------------------------------

void RunMonthlyEvents()
{
    UpdateMarketRates();
    // Revolts are counted down here, before the officers' pass can stir new ones, so a revolt
    // begun this month loses its first month only at the next month start.
    RunCityMonthlyPass();
    RunSpecialPersonDepartures();
    RunDisloyalDepartures();
    // An officer who left in one of the two steps before this can already be offered to the owner
    // of his new city.
    RunFreeOfficerJoining();
    RunHealers();
    RunOfficerMonthlyPass();
    RunAgentDetection();
    RunJointOperationCountdown();
    RunJointDevelopment();
    RunAllianceCountdown();
    RunFreeOfficerRebellion();
    RunItemFinds();
    RunPetitions();
    RunTournament();
    ClearYearlyDisasterFlags();
    SetMonthlyCommandPoints();
    RunFameDrift();
}

void UpdateMarketRates()
{
    // A new game starts from the fixed rates, and a January has a 30 percent chance of returning
    // to them.
    if (TestOptionFlag(OPTION_NEW_GAME) || (GetMonth() == 1 && RollChance(30))) {
        SetFoodSellRate(11);
        SetFoodBuyRate(4);
        return;
    }
    // Each rate moves by 0 to 2, with size and direction drawn separately and independently of the
    // other rate.
    u32 a = RandomBelow(3);
    if (RandomBelow(2) != 0) {
        RaiseFoodSellRate(a);
    } else {
        LowerFoodSellRate(a);
    }
    a = RandomBelow(3);
    if (RandomBelow(2) != 0) {
        RaiseFoodBuyRate(a);
    } else {
        LowerFoodBuyRate(a);
    }
}

void RunCityMonthlyPass()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Loyalty recovers before growth is worked out, so a recovered city already grows at its
        // new loyalty.
        RecoverComputerCityLoyalty(city);
        if (!IsCityUnowned(city)) {
            for (const CityGrowthRow& row : g_cityGrowthTable) {
                AddCityValue(city, row.valueIndex, CalcCityGrowth(city, row));
            }
        }
        // These per-month marks are cleared for unowned cities as well, so a city that changes
        // hands carries none over.
        ClearCityRaisedSoldiers(city);
        ClearCityLevied(city);
        ClearCitySearched(city);
        CountDownRevolt(city);
    }
}

u32 PickDepartureCity(u32 force)
{
    // The force must be set before the query, because DepartureCityWeight reads it for each city.
    g_departingForce = force;
    ListCitiesWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, DepartureCityWeight, nullptr);
    // The pick must be read before another weighted query replaces it.
    return g_queryPicks.cityMax;
}

void SpecialPersonLeaves(u32 officer, u32 force)
{
    if (IsPlayerForce(force)) {
        OfficerTells(officer, 20009, {{officer}});
    }
    LeaveForce(officer, force);
}

// Rolls for each special person separately, so a force may lose several in one month, unlike the
// disloyal departures.
void RunSpecialPersonDepartures()
{
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    for (u32 i = 0; i < count; ++i) {
        u32 force = forces[i];
        u32 chance = CalcSpecialPersonDepartureChance(GetForceFame(force));
        OfficerIdList list;
        u32 n = ListForceOfficers(QUERY_SERVING | QUERY_NO_RULERS, force, list);
        for (u32 j = 0; j < n; ++j) {
            if (IsSpecialPerson(list[j]) && RollChance(chance)) {
                SpecialPersonLeaves(list[j], force);
            }
        }
    }
}

void RunDisloyalDepartures()
{
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    for (u32 i = 0; i < count; ++i) {
        if (GetForceFame(forces[i]) < 500) {
            RunDisloyalDeparture(forces[i]);
        }
    }
}

// A special person joins at a flat 5 percent, whatever the force. Others refuse the force they
// last served, then hesitate half the time, and accept only a ruler within a compatibility
// distance of 10.
bool WantsToJoin(u32 officer, u32 force)
{
    if (IsSpecialPerson(officer)) {
        return RollChance(5);
    }
    return GetOfficerFormerForce(officer) != force && !RollChance(50) &&
           GetCompatibilityDistance(officer, GetForceRuler(force)) <= 10;
}

// Percent chance that a computer force accepts a free officer. An ordinary officer is always
// accepted; an agent's chance depends on how conspicuous he is.
u32 AgentJoinChance(u32 officer, u32 force)
{
    if (!IsOfficerPlantedAgent(officer)) {
        return 100;
    }
    OfficerIdList list;
    u32 n = ListForceOfficers(QUERY_SERVING, force, list);
    u32 agents = 0;
    for (u32 i = 0; i < n; ++i) {
        agents += IsOfficerPlantedAgent(list[i]) ? 1 : 0;
    }
    u32 secretRuler = GetForceRuler(GetOfficerSecretForce(officer));
    // A force that already has three agents, or an agent who is kin to his secret ruler, gives no
    // chance at all.
    if (agents > 2 || (secretRuler != NO_OFFICER && AreKinsmen(officer, secretRuler))) {
        return 0;
    }
    // The abler the agent, the more suspicious he looks: best ability 80 gives the root of 2000,
    // which is 44 percent, and from 96 on the chance is 0.
    return IntSqrt(SubtractClamped(12000, 125 * GetOfficerBestAbilityWithItems(officer)));
}

bool OfferOfficerToForce(u32 officer, u32 force)
{
    bool joins;
    if (IsPlayerForce(force)) {
        u32 ruler = GetForceRuler(force);
        OfficerTells(officer, 20043, {{officer, ruler}});
        joins = AskEventQuestion(20000, {{ruler}});
        OfficerTells(officer, joins ? 20049 : 26037, {{officer, ruler}});
    } else {
        // A computer force takes its own agent without a roll.
        joins = IsOfficerAgentOf(officer, force) || RollChance(AgentJoinChance(officer, force));
    }
    if (joins) {
        // He joins in the city where he stands, not in the ruler's city.
        JoinOfficerToForce(officer, force, GetOfficerCity(officer), JOIN_FREE_OFFICER);
    }
    return joins;
}

void ReturnAgentHome(u32 officer, u32 textChoice)
{
    static constexpr u32 TEXTS[3] = {20005, 20002, 20003};
    // Force and city are read before the join, which clears the secret force when it fails.
    u32 secret = GetOfficerSecretForce(officer);
    u32 city = SecretForceRulerCity(officer);
    if (!JoinSecretForce(officer, JOIN_FREE_OFFICER, city)) {
        return;
    }
    if (IsPlayerForce(secret)) {
        TellTimed(TEXTS[textChoice % 3], {{officer, GetForceRuler(secret)}, {city}});
    }
}

void RunFreeOfficerJoining()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        RunFreeOfficerJoiningInCity(city);
    }
}

// Three sources of healing act in turn, each in the city where it is.
void RunHealers()
{
    HealCity(FindOfficerByPersonId(HEALER_PERSON), 20032);
    HealCity(GetItemOwner(HEALING_ITEMS[0]), 20033);
    HealCity(GetItemOwner(HEALING_ITEMS[1]), 20038);
}

bool BringAgentHome(u32 officer)
{
    // The soldiers are handed back before the join moves him. They stay in the old city even if
    // the join then fails.
    ReturnOfficerSoldiersToCity(officer, GetOfficerCity(officer), GetOfficerSoldiers(officer));
    if (!JoinSecretForce(officer, JOIN_CHANGES_SIDES, SecretForceRulerCity(officer))) {
        return false;
    }
    ClearOfficerActed(officer);
    // The experience comes first so that the skill check already counts it.
    AddOfficerExperience(officer, 100);
    LearnSkillsByExperience(officer);
    return true;
}

void ExposedAgentFlees(u32 officer)
{
    u32 secret = GetOfficerSecretForce(officer);
    // The message names the city he flees from, so it has to be shown before he is brought home.
    if (IsLivingForce(secret) && IsPlayerForce(secret)) {
        TellTimed(20006, {{officer, GetForceRuler(secret)}, {GetOfficerCity(officer)}});
    }
    BringAgentHome(officer);
}

void RunAgentDetection()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (!IsCityUnowned(city)) {
            DetectAgentsInCity(city);
        }
    }
}

void RunJointOperationCountdown()
{
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    for (u32 i = 0; i < count; ++i) {
        u32 force = forces[i];
        if (GetJointOperationMonths(force) == 0 || CountDownJointOperation(force) != 0) {
            continue;
        }
        // The partner's ruler is looked up before the record that names the partner is cleared.
        u32 partnerRuler = GetForceRuler(GetJointOperationPartner(force));
        ClearJointOperation(force);
        if (IsPlayerForce(force)) {
            u32 advisor = AdvisorOrNone(force);
            if (advisor != NO_OFFICER) {
                OfficerTells(advisor, 20026, {{advisor, partnerRuler}});
            } else {
                TellFailure(20027, {{partnerRuler}});
            }
        }
    }
}

// Counts two partners down as one project. The handled marks keep the second partner from being
// counted again when the loop reaches him.
void RunJointDevelopment()
{
    bool handled[MAX_FORCES + 1] = {};
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (handled[force] || IsForceSlotEmpty(force) || GetJointDevelopmentMonthsLeft(force) == 0) {
            continue;
        }
        handled[force] = true;
        CountDownJointDevelopment(force);
        u32 partner = GetJointDevelopmentPartner(force);
        // If the partner is gone, this force's own remaining months decide; otherwise the
        // partner's count replaces them below.
        u32 partnerMonths = GetJointDevelopmentMonthsLeft(force);
        if (IsLivingForce(partner)) {
            handled[partner] = true;
            partnerMonths = CountDownJointDevelopment(partner);
        }
        if (partnerMonths == 0) {
            FinishJointDevelopment(force, partner);
        }
    }
}

void RunAllianceCountdown()
{
    for (u32 a = 1; a <= MAX_FORCES; ++a) {
        // Starting b above a visits each pair once, so an alliance does not lose two months at a
        // time.
        for (u32 b = a + 1; b <= MAX_FORCES; ++b) {
            if (IsForceSlotEmpty(a) || IsForceSlotEmpty(b) || !AreForcesAllied(a, b)) {
                continue;
            }
            CountDownAlliance(a, b);
            if (GetAllianceMonths(a, b) == 0) {
                EndAlliance(a, b);
            }
        }
    }
}

void RunFreeOfficerRebellion()
{
    // A new force needs an empty slot, so with all slots taken there is no rebellion. At most one
    // city is seized in a month.
    u32 slot = FirstFreeForceSlot();
    if (slot == NO_FORCE) {
        return;
    }
    CityIdList cities;
    u32 n = ListCitiesWeighted(CITY_QUERY_ANY_OWNER, RebellionCityWeight, cities);
    if (n == 0) {
        return;
    }
    u32 city = cities[RandomBelow(n)];
    // The leader is the free officer with the most charisma and ambition among those in the chosen
    // city.
    ListCityOfficersWeighted(QUERY_FREE | QUERY_PICK_MAX, city, RebelLeaderWeight, nullptr);
    u32 leader = g_queryPicks.officerMax;
    if (leader != NO_OFFICER) {
        SeizeCity(leader, city, slot);
    }
}

void SeizeCity(u32 leader, u32 city, u32 slot)
{
    // Owner, ruler and player status are taken now, because the city changes hands further down
    // while the message and the split still need the old force.
    u32 old = GetCityOwner(city);
    u32 oldRuler = GetForceRuler(old);
    bool playerCity = IsPlayerForce(old);
    PlayCityEffect(city, 0);
    OfficerTells(leader, 20041, {{leader}, {city}});
    TellUnderPicture(9, playerCity ? 20007 : 20008, {{oldRuler, leader}, {city}},
                     playerCity ? EVENT_FAILURE_SOUND : EVENT_NO_SOUND, playerCity);

    // The leader enters the old force first and is then raised to ruler of the new slot.
    JoinOfficerToForce(leader, old, city, JOIN_FREE_OFFICER);
    ClearOfficerActed(leader);
    MakeOfficerRuler(slot, leader);
    SplitTreasuryWithNewForce(city, slot, old);
    u32 charisma = GetOfficerCharisma(leader);
    // Charisma 80 and personal fame 1000 give 300 * 90 / 100 + 300 = 570.
    SetForceStoredFame(slot, 300 * (charisma + GetOfficerFame(leader) / 100) / 100 + 300);
    ChangeCityOwner(city, slot);
    ArmRebelOfficer(leader, 20000 * charisma / 100);
    RedrawCityMarker(city);

    OfficerIdList list;
    // The leader has already joined, so the free list holds just his possible followers. Agents
    // among them stay free.
    u32 n = ListCityOfficers(QUERY_FREE, city, list);
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        if (IsOfficerPlantedAgent(o)) {
            continue;
        }
        JoinOfficerToForce(o, slot, city, JOIN_FREE_OFFICER);
        // Followers start loyal in proportion to how well they suit the leader: distance 30 gives
        // 100 - 10 = 90.
        SetOfficerLoyalty(o, 100 - GetCompatibilityDistance(leader, o) / 3);
        ArmRebelOfficer(o, GetOfficerMaxSoldiers(o) * GetOfficerCharisma(o) / 100);
    }
    SetHostilitiesAfterSplit(old, slot);
}

u32 PickFreeItem(bool withSeal)
{
    u32 free[ITEM_COUNT];
    u32 count = 0;
    u32 last = withSeal ? ITEM_COUNT : ITEM_FINDER_SEAL_LIMIT;
    for (u32 item = 0; item < last; ++item) {
        if (GetItemOwner(item) == NO_OFFICER) {
            free[count++] = item;
        }
    }
    // The item is drawn by a date-seeded function rather than by the ordinary random one.
    return count == 0 ? NO_ITEM : free[DateSeededRandom(count, NO_DATE_KEY, NO_DATE_KEY)];
}

bool FindItemForForce()
{
    u32 item = PickFreeItem(true);
    if (item == NO_ITEM) {
        return false;
    }
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    if (count == 0) {
        return false;
    }
    u32 force = forces[RandomBelow(count)];
    // Fame raises the chance by one percent for each 200: fame 1000 gives 6 percent, and no fame
    // still gives 1.
    if (!RollChance(GetForceFame(force) / 200 + 1)) {
        return false;
    }
    u32 ruler = GetForceRuler(force);
    TransferItem(item, ruler);
    if (IsPlayerForce(force)) {
        TellSuccess(26038, {{ruler}});
        OfficerTells(MERCHANT_PERSON, 26039, {{ruler}});
        TellSuccessText(26040, FormatEventTextWith(26040, {{ruler}}, GetItemName(item)));
    }
    return true;
}

void OfferMerchantItem()
{
    u32 item = PickFreeItem(false);
    if (item == NO_ITEM) {
        return;
    }
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    if (count == 0) {
        return;
    }
    u32 force = forces[RandomBelow(count)];
    u32 gold = GetForceGold(force);
    // The gold floor is well above the highest price of 4999, so a force that gets this far can
    // pay.
    if (!RollChance(5) || gold < MERCHANT_MIN_GOLD) {
        return;
    }
    u32 price = 3000 + RandomBelow(2000);
    u32 ruler = GetForceRuler(force);
    if (!IsPlayerForce(force)) {
        TransferItem(item, ruler);
        return;
    }
    TellTimed(26041, {{ruler}});
    if (AskEventQuestionText(26042, FormatEventTextWith(26042, {{ruler}}, GetItemName(item), price, gold))) {
        SubForceGold(force, price);
        TransferItem(item, ruler);
        TellSuccessText(26040, FormatEventTextWith(26040, {{ruler}}, GetItemName(item)));
    }
}

void RunItemFinds()
{
    // The merchant comes only in a month when no item was found.
    if (!FindItemForForce()) {
        OfferMerchantItem();
    }
}

void PetitionForGovernor(u32 city)
{
    u32 owner = GetCityOwner(city);
    u32 ruler = GetForceRuler(owner);
    TellTimed(26043, {{ruler}, {city}});
    OfficerTells(NARRATOR_PERSON, 26048, {{ruler}});
    bool yes = AskEventQuestion(26044, {{ruler}, {city}});
    // Loyalty is read once before the answer takes effect, so consent and refusal move it by the
    // same step: at loyalty 40 it is 60 / 10 = 6.
    u32 loyalty = GetCityLoyalty(city);
    if (yes) {
        // A cancelled choice sends nobody, but the people are thanked all the same.
        OfficerIdList candidates;
        ListPetitionCandidates(city, candidates);
        u32 chosen = EventPickOfficer(candidates, 26045, FormatEventText(26045, {{ruler}, {city}}));
        if (chosen != NO_OFFICER) {
            MoveOfficerToCity(chosen, city);
        }
        OfficerTells(NARRATOR_PERSON, 26049, {{ruler}});
        AddCityLoyalty(city, (100 - loyalty) / 10);
    } else {
        SubCityLoyalty(city, (100 - loyalty) / 10);
    }
    u32 closing = yes ? 26046 : 26047;
    // Loyalty is read again here so that the closing text shows the value after the change.
    TellTimedText(closing, FormatEventTextWith(closing, {{ruler}, {city}}, GetCityLoyalty(city)),
                  yes ? EVENT_SUCCESS_SOUND : EVENT_FAILURE_SOUND);
}

void RunPetitions()
{
    ListCitiesWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, PetitionCityWeight, nullptr);
    u32 city = g_queryPicks.cityMax;
    if (city == NO_CITY) {
        return;
    }
    u32 owner = GetCityOwner(city);
    // Fame 500 and loyalty 40 give (10 + 60) / 6 = 11 percent. A famous ruler is petitioned more
    // readily.
    u32 chance = (GetForceFame(owner) / 50 + (100 - GetCityLoyalty(city))) / 6;
    if (DateSeededChance(chance, GetForceRuler(owner), NO_DATE_KEY)) {
        PetitionForGovernor(city);
    }
}

void ClearYearlyDisasterFlags()
{
    if (GetMonth() != 1) {
        return;
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        ClearCityStatusBits(city, CITY_STATUS_TYPHOON | CITY_STATUS_FLOOD | CITY_STATUS_LOCUSTS |
                                      CITY_STATUS_GOOD_HARVEST | CITY_STATUS_BAD_HARVEST);
    }
}

void SetMonthlyCommandPoints()
{
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    for (u32 i = 0; i < count; ++i) {
        // The points are set afresh from fame, so what was left of last month's does not add up.
        SetForceCommandPoints(forces[i], CalcCommandPoints(GetForceFame(forces[i])));
    }
}

void RunFameDrift()
{
    ForceIdList forces;
    u32 count = ListLivingForces(forces);
    for (u32 i = 0; i < count; ++i) {
        u32 force = forces[i];
        u32 fame = GetForceFame(force);
        // Only a player force's people lose loyalty here; a computer force with low fame loses
        // loyalty among its officers alone.
        if (fame < 200 && IsPlayerForce(force)) {
            // Fame below 200 keeps the subtraction positive: the chance runs from 4 percent at 199
            // to 20 percent at 0.
            u32 chance = (250 - fame) / 12;
            for (u32 city : ForceCityChain(force)) {
                if (RollChance(chance)) {
                    SubCityLoyalty(city, RandomBelow(3));
                }
            }
        }
        // Fame from 200 to 499 neither repels nor attracts officers.
        if (fame < 200 || fame >= 500) {
            DriftLoyalty(force, fame);
        }
    }
}
