// The computer ruler's assessment of its cities, its neighbours and its targets.

#include "strategy/ai/assessment.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "flow/month.h"
#include "strategy/command_helpers.h"
#include "strategy/commands/military.h"
#include "war/battle_state.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/officers.h"
#include "world/queries.h"

// Rates the cities of all forces and derives from them what the ruler in g_currentForce can
// defend, attack and spend. The results lie in the slots of one shared workspace, which the
// getters and the war decisions read. The steps build on each other: city strengths first, then
// threats and help for own and hostile cities, then margins and reserves. Officer ratings and the
// list of hostile cities are kept for reuse, and a check mode compares them with fresh results.
// The tension is held apart from the workspace and outlives it.
AiWorkspace* g_aiWorkspace = nullptr;
// Begins at its upper limit; UpdateAiTension holds it between 0 and this value.
i32 g_aiTension = AI_TENSION_START;

namespace {

constexpr u32 RESERVE_CAP = 65000;
constexpr u32 UPKEEP_CAP = 50000;
constexpr u32 GOLD_UPKEEP_FLOOR = 3000;
constexpr u32 TARGET_SCORE_CAP = 50000;
constexpr u32 ROUTE_STEPS_OUT_OF_REACH = 6;

constexpr u32 ELITE_PERSONS[] = {35, 44, 48, 59, 60, 61, 62, 63, 83, 90, 116};

// Does not test for a workspace, so it may be used only once an assessment has created one. The
// getters go through ReadSlot, which answers 0 without one.
i32& Slot(u32 index) { return g_aiWorkspace->slots[index]; }

bool s_assessmentCheck = false;

// Whether any force holding a city is allied to another that holds one, found at each
// assessment: without such a pair the ally listings find nothing (and record no distances), so
// they are not asked.
bool s_allianceBetweenCityHolders = true;

// Marks the owners of cities first, then tests pairs of them in both orders and stops at the first
// alliance found.
bool FindAllianceBetweenCityHolders()
{
    std::array<bool, MAX_FORCES + 1> holds{};
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const u32 owner = GetCityOwner(city);
        if (owner >= 1 && owner <= MAX_FORCES) {
            holds[owner] = true;
        }
    }
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        for (u32 o = 1; o <= MAX_FORCES; ++o) {
            if (holds[f] && holds[o] && f != o && !IsForceSlotEmpty(o) && AreForcesAllied(f, o)) {
                return true;
            }
        }
    }
    return false;
}

// An ally listing that may be left unasked; tests ask it anyway and report a city it found.
template <typename List>
void ListAllyCities(u32* out, List list)
{
    if (s_allianceBetweenCityHolders) {
        list(out);
        return;
    }
    // The callers walk the list up to NO_CITY, so even an unasked listing has to be ended. In
    // check mode the listing runs after all and what it finds replaces the empty list.
    out[0] = NO_CITY;
    if (s_assessmentCheck && list(out) != 0) {
        std::fprintf(stderr, "heshuan: an ally listing found city %u with no alliance held\n",
                     static_cast<unsigned>(out[0]));
        ReportWorldIdFault("ally cities", out[0]);
    }
}

bool IsCity(u32 city) { return city >= 1 && city <= MAX_CITIES; }
bool IsForce(u32 force) { return force >= 1 && force <= MAX_FORCES; }

i32 ReadSlot(u32 index) { return g_aiWorkspace ? g_aiWorkspace->slots[index] : 0; }
i32 ReadCitySlot(u32 base, u32 city) { return IsCity(city) ? ReadSlot(base + city) : 0; }
u32 ReadIdSlot(u32 index) { return g_aiWorkspace ? static_cast<u32>(g_aiWorkspace->slots[index]) : NO_CITY; }

// A strength carried over a route: halved once more per step, gone from 6 steps on.
u32 ScaleStrengthByRoute(u32 strength, u32 from, u32 to)
{
    const u32 steps = GetRouteSteps(from, to);
    // A strength of 6400 counts 3200 at 0 steps, 1600 at 1 and 100 at 5. The limit also keeps the
    // shift well below the width of the word.
    return steps < ROUTE_STEPS_OUT_OF_REACH ? strength >> (steps + 1) : 0;
}

// Reads the strength slots, so the cities of every force concerned must have been rated before.
u32 RouteScaledSum(const u32* cities, u32 target)
{
    u32 sum = 0;
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        sum += ScaleStrengthByRoute(static_cast<u32>(Slot(AI_CITY_STRENGTH + cities[i])), cities[i], target);
    }
    return sum;
}

// The ally whose cities among `cities` bring the most (strictly more replaces, allies taken by
// id); persons' forces are passed over when asked. One listing of every ally's cities serves all
// allies: a city's steps to the target do not depend on which ally is asked about.
u32 BestAllyHelp(const u32* cities, u32 target, bool skipPersons, u32* bestAlly)
{
    // Help is summed by owner over one pass of the list, so the cities of an ally need not stand
    // together.
    u32 help[MAX_FORCES + 1] = {};
    bool listed[MAX_FORCES + 1] = {};
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        const u32 owner = GetCityOwner(cities[i]);
        if (IsForce(owner)) {
            listed[owner] = true;
            help[owner] +=
                ScaleStrengthByRoute(static_cast<u32>(Slot(AI_CITY_STRENGTH + cities[i])), cities[i], target);
        }
    }
    // Starting from 0 with a strict comparison means an ally whose cities are all out of reach is
    // not named: the answer is then 0 and NO_FORCE.
    u32 best = 0;
    *bestAlly = NO_FORCE;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (listed[f] && !(skipPersons && IsPlayerForce(f)) && help[f] > best) {
            best = help[f];
            *bestAlly = f;
        }
    }
    return best;
}

// What the best ally near the city could bring to its defence.
u32 BestDefendingAllyHelp(u32 city, u32* bestAlly)
{
    u32 cities[MAX_CITIES + 1];
    ListAllyCities(cities, [city](u32* out) { return ListAllyCitiesInReach(ANY_ALLY, city, out); });
    // Persons' forces count as defenders, while AssessHostileCity passes them over as helpers in
    // an attack.
    return BestAllyHelp(cities, city, false, bestAlly);
}

// Grows with the difficulty and is 0 at difficulty 0, where the reserves rest on their fixed
// percentages alone.
u32 RulerTraitBase(u32 force) { return GetOfficerBaseCharisma(GetForceRuler(force)) * GetDifficulty() / 2; }

// Fills the slots of one own city. The threat is the most that a single neighbouring force can
// bring, not the sum of them, so a force owning several neighbours may be summed again without
// changing the result.
void AssessOwnCity(u32 force, u32 city)
{
    g_targetCity = city;
    u32 threat = 0;
    const CityInfo* info = GetCityInfo(city);
    // The neighbour slots are filled from the front; the first NO_CITY ends them.
    for (u32 slot = 0; slot < CITY_NEIGHBOUR_SLOTS && info->neighbours[slot] != NO_CITY; ++slot) {
        const u32 owner = GetCityOwner(info->neighbours[slot]);
        if (owner == NO_FORCE || owner == force) {
            continue;
        }
        u32 cities[MAX_CITIES + 1];
        ListOwnCitiesThatCanAttack(owner, city, cities);
        threat = std::max(threat, RouteScaledSum(cities, city));
    }
    if (threat == 0) {
        // Without a threat the city's own strength counts in full, with no halving by route. The
        // early return leaves the threat and soldier room at 0 and the ally at NO_FORCE.
        Slot(AI_AVAILABLE_STRENGTH + city) = Slot(AI_CITY_STRENGTH + city);
        return;
    }
    Slot(AI_THREAT + city) = static_cast<i32>(threat);
    u32 own[MAX_CITIES + 1];
    ListConnectedOwnCities(city, own);
    u32 available = RouteScaledSum(own, city);
    u32 ally = NO_FORCE;
    available += BestDefendingAllyHelp(city, &ally);
    Slot(AI_AVAILABLE_STRENGTH + city) = static_cast<i32>(available);
    Slot(AI_DEFENDING_ALLY + city) = static_cast<i32>(ally);
    u32 most = 0;
    u32 room = 0;
    // Only the room is kept; the other limit is fetched because the call gives both. A soldier
    // room of 0 can therefore also mean that the city is not threatened.
    GetRecruitLimits(city, false, &most, &room);
    Slot(AI_SOLDIER_ROOM + city) = static_cast<i32>(room);
}

// Uses the same slots as an own city but from the attacker's side: available strength is what the
// force and its best ally can bring against the target, and threat is what the defenders can bring
// to hold it. A reader of these slots has to know whose city it asks about.
void AssessHostileCity(u32 force, u32 target)
{
    g_targetCity = target;
    u32 cities[MAX_CITIES + 1];
    ListOwnCitiesThatCanAttack(force, target, cities);
    u32 attack = RouteScaledSum(cities, target);
    // A person's force is never counted on to join an attack unasked.
    ListAllyCities(cities, [force, target](u32* out) { return ListAllyCitiesForAttack(force, ANY_ALLY, target, out); });
    u32 ally = NO_FORCE;
    attack += BestAllyHelp(cities, target, true, &ally);
    Slot(AI_AVAILABLE_STRENGTH + target) = static_cast<i32>(attack);
    Slot(AI_ATTACKING_ALLY + target) = static_cast<i32>(ally);

    // The list is used again here, so the attack has to be summed up before this line.
    ListConnectedOwnCities(target, cities);
    u32 defence = RouteScaledSum(cities, target);
    u32 defender = NO_FORCE;
    defence += BestDefendingAllyHelp(target, &defender);
    Slot(AI_THREAT + target) = static_cast<i32>(defence);
}

void AssessReserves(u32 force)
{
    u32 gold = 0;
    u32 food = 0;
    u32 cities = 0;
    for (u32 city : ForceCityChain(force)) {
        gold += CalcCityGoldUpkeep(city);
        food += CalcCityFoodUpkeep(city);
        ++cities;
    }
    const u32 ruler = GetForceRuler(force);
    gold = std::clamp(gold, GOLD_UPKEEP_FLOOR, UPKEEP_CAP);
    // The food upkeep has a floor that grows with the number of cities and the ruler's calmness: 9
    // cities and calmness 4 give 3 * (4936 + 6886) = 35466. The cap comes last and so bounds the
    // floor as well.
    food = std::min(std::max(food, IntSqrt(cities) * (GetOfficerCalmness(ruler) * 1234 + 6886)), UPKEEP_CAP);
    const u32 base = RulerTraitBase(force);
    // With a base of 10, a gold upkeep of 20000 gives a reserve of 12000, and a food upkeep of
    // 35466 gives 28372. The cap is applied in 64 bits, before the value goes into its slot.
    Slot(AI_GOLD_RESERVE) = static_cast<i32>(std::min(u64{gold} * (base + 50) / 100, u64{RESERVE_CAP}));
    Slot(AI_FOOD_RESERVE) = static_cast<i32>(std::min(u64{food} * (base + 70) / 100, u64{RESERVE_CAP}));
}

// Everything an officer's strength for planning is made of. Every force's turn rates every
// city again, and most officers have not changed since the last turn: their rating is kept
// while these stand.
struct StrengthInputs {
    u32 heldItems = 0;
    u16 personId = 0;
    u16 fame = 0;
    u16 soldiers = 0;
    u16 skillCount = 0;
    u8 war = 0;
    u8 training = 0;
    u8 morale = 0;
    u8 injury = 0;

    // The defaulted comparison covers each field, so a field added to the struct is compared
    // without further work.
    bool operator==(const StrengthInputs&) const = default;
};

// One officer's last rating with the inputs it was made from. The flag tells an officer never
// rated from one whose inputs are all zero, which would otherwise match a fresh entry and be given
// a strength of 0.
struct RatedOfficer {
    StrengthInputs inputs;
    u32 rating = 0;
    bool known = false;
};

std::array<RatedOfficer, MAX_OFFICERS + 1> s_ratedOfficers;

// The hostile cities in reach as the assessment of s_hostileForce found them: the war decision
// that follows in the same turn weighs the same cities.
u32 s_hostileCities[MAX_CITIES + 1] = {NO_CITY};
// Says whose list is held above; NO_FORCE means that the list must not be used.
u32 s_hostileForce = NO_FORCE;

// Collects the inputs that decide whether a kept rating still stands. If the rating comes to
// depend on something else, that has to be added here and to the struct, or officers keep an
// outdated strength. The profile and extra tables start at officer 1, hence the index less one.
StrengthInputs ReadStrengthInputs(u32 officer)
{
    const OfficerState& s = ReadOfficerState(officer);
    StrengthInputs in;
    in.heldItems = s.heldItems;
    in.personId = g_officerProfiles[officer - 1].personId;
    in.fame = s.fame;
    in.soldiers = s.soldiers;
    in.skillCount = static_cast<u16>(s.stateFlags & STATE_SKILL_COUNT_MASK);
    in.war = s.war;
    in.training = s.training;
    in.morale = s.morale;
    in.injury = static_cast<u8>(g_officerExtras[officer - 1].extraFlags & EXTRA_INJURY_MASK);
    return in;
}

u32 RateForPlanning(u32 officer)
{
    // Officer 0 wraps to the largest number, so this one test catches both 0 and ids past the end.
    // Such ids are rated afresh and not kept.
    if (officer - 1 >= MAX_OFFICERS) {
        return RateOfficerStrength(officer, false);
    }
    RatedOfficer& rated = s_ratedOfficers[officer];
    const StrengthInputs inputs = ReadStrengthInputs(officer);
    // The rating is made again only when an input changed. In check mode a kept one is also worked
    // out anew, and a difference is reported and corrected.
    if (!rated.known || !(rated.inputs == inputs)) {
        rated = {inputs, RateOfficerStrength(officer, false), true};
    } else if (s_assessmentCheck) {
        const u32 fresh = RateOfficerStrength(officer, false);
        if (fresh != rated.rating) {
            std::fprintf(stderr, "heshuan: the kept strength of officer %u was out of step\n",
                         static_cast<unsigned>(officer));
            ReportWorldIdFault("officer strength", officer);
            rated.rating = fresh;
        }
    }
    return rated.rating;
}

}  // namespace

void SetAssessmentCheck(bool on) { s_assessmentCheck = on; }

u32 RateAiCityStrength(u32 city)
{
    u32 serving[MAX_OFFICERS + 1];  // a plain array: the list type zero-fills, and this runs every turn
    ListCityOfficers(QUERY_SERVING, city, serving);
    u32 sum = 0;
    for (u32 i = 0; serving[i] != NO_OFFICER; ++i) {
        sum += RateForPlanning(serving[i]);
    }
    const u32 first = serving[0];
    if (first != NO_OFFICER && IsOfficerOfPlayerForce(first)) {
        // A person's cities are rated higher with the difficulty: 1000 becomes 1200 at difficulty
        // 1 and 1400 at 2, and stays 1000 at 0. The first serving officer stands for the whole
        // city, and an empty city is simply 0.
        sum = sum * (GetDifficulty() + 5) / 5;
    }
    return sum;
}

void AssessMilitarySituation()
{
    const u32 force = g_currentForce;
    if (!g_aiWorkspace) {
        g_aiWorkspace = new AiWorkspace;
    }
    // Force strengths and the total margin are added up in place, so they must start from zero at
    // each assessment.
    std::memset(g_aiWorkspace, 0, sizeof(AiWorkspace));
    // Cleared before the early return below, so that an older list is not taken for the current
    // one.
    s_hostileForce = NO_FORCE;
    // Slots that hold ids need their own empty values, set after the clearing.
    Slot(AI_TARGET_CITY) = static_cast<i32>(NO_CITY);
    Slot(AI_STAGING_CITY) = static_cast<i32>(NO_CITY);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        Slot(AI_DEFENDING_ALLY + city) = static_cast<i32>(NO_FORCE);
        Slot(AI_ATTACKING_ALLY + city) = static_cast<i32>(NO_FORCE);
    }
    if (!IsForce(force) || IsForceSlotEmpty(force)) {
        return;
    }
    // All forces are rated before any city is assessed, because threats and help are summed from
    // the strengths of neighbours and allies too.
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (IsForceSlotEmpty(f)) {
            continue;
        }
        for (u32 city : ForceCityChain(f)) {
            const u32 strength = RateAiCityStrength(city);
            Slot(AI_CITY_STRENGTH + city) = static_cast<i32>(strength);
            Slot(AI_FORCE_STRENGTH + f) += static_cast<i32>(strength);
        }
    }
    // Both passes below overwrite the global target city for each city they look at, so the
    // caller's choice is saved and put back.
    const u32 savedTarget = g_targetCity;
    // Has to precede the city passes, whose ally listings depend on it.
    s_allianceBetweenCityHolders = FindAllianceBetweenCityHolders();
    for (u32 city : ForceCityChain(force)) {
        AssessOwnCity(force, city);
    }
    ListHostileCitiesInReach(force, s_hostileCities);
    s_hostileForce = force;
    for (u32 i = 0; s_hostileCities[i] != NO_CITY; ++i) {
        AssessHostileCity(force, s_hostileCities[i]);
    }
    g_targetCity = savedTarget;
    for (u32 city : ForceCityChain(force)) {
        // Two thirds of the threat must be covered: 500 available against a threat of 900 leaves
        // 500 - 600 = -100. A negative margin in a single city is enough to hold the ruler back in
        // AiReadyForWar.
        const i32 margin = Slot(AI_AVAILABLE_STRENGTH + city) - 2 * Slot(AI_THREAT + city) / 3;
        Slot(AI_CITY_MARGIN + city) = margin;
        Slot(AI_TOTAL_MARGIN) += margin;
    }
    AssessReserves(force);
}

// A war started raises the tension by 1000 up to its limit; otherwise it falls, more slowly with
// higher difficulty and more living forces. At difficulty 1 with 5 forces the fall is 120 / 6 =
// 20. The added 1 keeps the divisor above zero.
void UpdateAiTension(bool startedWar)
{
    if (startedWar) {
        g_aiTension = std::min(g_aiTension + 1000, AI_TENSION_START);
        return;
    }
    u32 living = 0;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        living += IsForceSlotEmpty(f) ? 0 : 1;
    }
    const u32 fall = (180 - 60 * GetDifficulty()) / (living + 1);
    g_aiTension = std::max(0, g_aiTension - static_cast<i32>(fall));
}

// The hostile list is given up together with the workspace. The officers' ratings and the tension
// stay; ResetAiRulers clears those as well.
void FreeAiWorkspace()
{
    delete g_aiWorkspace;
    g_aiWorkspace = nullptr;
    s_hostileForce = NO_FORCE;
}

// Hands out a copy of the kept list when it belongs to this force and otherwise lists afresh. The
// output needs room for the closing NO_CITY besides the cities.
u32 ListAiHostileCities(u32 force, u32* out)
{
    if (!g_aiWorkspace || force != s_hostileForce) {
        return ListHostileCitiesInReach(force, out);
    }
    u32 count = 0;
    for (; s_hostileCities[count] != NO_CITY; ++count) {
        out[count] = s_hostileCities[count];
    }
    out[count] = NO_CITY;
    if (s_assessmentCheck) {
        u32 fresh[MAX_CITIES + 1];
        const u32 freshCount = ListHostileCitiesInReach(force, fresh);
        // The closing NO_CITY is compared as well, so a list that is merely shorter or longer also
        // counts as different. The fresh list then replaces the copy.
        if (!std::equal(fresh, fresh + freshCount + 1, out, out + count + 1)) {
            std::fprintf(stderr, "heshuan: the hostile cities of force %u were out of step\n",
                         static_cast<unsigned>(force));
            ReportWorldIdFault("hostile cities", force);
            std::copy(fresh, fresh + freshCount + 1, out);
            return freshCount;
        }
    }
    return count;
}

void ResetAiRulers()
{
    FreeAiWorkspace();
    g_aiTension = AI_TENSION_START;
    // The ratings of the previous game are dropped too, so that each officer is rated anew.
    s_ratedOfficers.fill({});
}

i32 GetAiForceStrength(u32 force) { return IsForce(force) ? ReadSlot(AI_FORCE_STRENGTH + force) : 0; }
i32 GetAiCityStrength(u32 city) { return ReadCitySlot(AI_CITY_STRENGTH, city); }
i32 GetAiCityMargin(u32 city) { return ReadCitySlot(AI_CITY_MARGIN, city); }
i32 GetAiTotalMargin() { return ReadSlot(AI_TOTAL_MARGIN); }
i32 GetAiAvailableStrength(u32 city) { return ReadCitySlot(AI_AVAILABLE_STRENGTH, city); }
i32 GetAiThreat(u32 city) { return ReadCitySlot(AI_THREAT, city); }
i32 GetAiSoldierRoom(u32 city) { return ReadCitySlot(AI_SOLDIER_ROOM, city); }
u32 GetAiTargetCity() { return ReadIdSlot(AI_TARGET_CITY); }
u32 GetAiStagingCity() { return ReadIdSlot(AI_STAGING_CITY); }
u32 GetAiDefendingAlly(u32 city) { return IsCity(city) ? ReadIdSlot(AI_DEFENDING_ALLY + city) : NO_FORCE; }
u32 GetAiAttackingAlly(u32 city) { return IsCity(city) ? ReadIdSlot(AI_ATTACKING_ALLY + city) : NO_FORCE; }
i32 GetAiGoldReserve() { return ReadSlot(AI_GOLD_RESERVE); }
i32 GetAiFoodReserve() { return ReadSlot(AI_FOOD_RESERVE); }
u32 AiGoldReserve() { return static_cast<u32>(std::max(GetAiGoldReserve(), 0)); }
u32 AiFoodReserve() { return static_cast<u32>(std::max(GetAiFoodReserve(), 0)); }

u32 GetAiLoyaltyTarget(u32 force)
{
    const u32 ruler = GetForceRuler(force);
    // Faithfulness 10 and character 2 give 5 * (2 + 8 + 4) = 70. A character of 4 reaches the cap
    // of 100 whatever the faithfulness.
    return std::min(100u, 5 * (GetOfficerFaithfulness(ruler) / 4 + 4 * GetOfficerCharacter(ruler) + 4));
}

bool AiRollAgainstOwner(u32 city)
{
    // Against a person's city the chance is 33, 66 or 99 for difficulty 0, 1 or 2; against others
    // it is 30 throughout.
    return IsPlayerForce(GetCityOwner(city)) ? RollChance(33 * GetDifficulty() + 33) : RollChance(30);
}

bool IsElitePerson(u32 officer)
{
    // The list holds person ids, which are not the officer ids passed in, so the id is translated
    // first.
    const u32 person = GetOfficerPersonId(officer);
    return std::find(std::begin(ELITE_PERSONS), std::end(ELITE_PERSONS), person) != std::end(ELITE_PERSONS);
}

bool HasEliteLeadership(u32 force)
{
    if (force == NO_FORCE || IsForceSlotEmpty(force)) {
        return false;
    }
    const u32 advisor = GetForceAdvisor(force);
    return IsElitePerson(GetForceRuler(force)) || (advisor != NO_OFFICER && IsElitePerson(advisor));
}

// Weighs attack against defence and scales the result by the ruler's character and his feelings
// towards the owner. The attack is raised with the difficulty when the city belongs to a person.
u32 AiTargetScore(u32 force, u32 target, u32 attack, u32 defence)
{
    const u32 owner = GetCityOwner(target);
    const u32 d = GetDifficulty();
    if (IsPlayerForce(owner)) {
        attack = static_cast<u32>(u64{attack} * (d + 5) / 5);
    }
    const u32 ruler = GetForceRuler(force);
    const i32 fameGap = static_cast<i32>(GetForceFame(force)) - static_cast<i32>(GetForceFame(owner));
    // Ambition 10, hostility 30 and a fame gap of 200 give 50 + 60 + 20 = 130. The gap counts
    // alike whichever side has more fame.
    const i32 drive =
        static_cast<i32>(5 * GetOfficerAmbition(ruler) + 2 * GetForceHostility(force, owner)) + std::abs(fameGap) / 10;
    const i32 temper =
        std::max(0, 7 - static_cast<i32>(GetOfficerCalmness(ruler))) + static_cast<i32>(GetOfficerBravery(ruler)) + 28;
    // With that drive, calmness 5 and bravery 4 the temper is 34 and the factor 605, or 905
    // against the arch enemy. An attack of 6000 against a defence of 2999 then scores 605 * 6000 /
    // 3000 = 1210. The factor never falls below 500.
    u64 factor = static_cast<u64>(std::max(0, MulDivSafe(drive, temper, 42))) + 500;
    if (owner != NO_FORCE && GetForceArchEnemy(force) == owner) {
        factor += 300;
    }
    // A strong force's attack times the factor passes 32 bits.
    return static_cast<u32>(std::min(factor * attack / (u64{defence} + 1), u64{TARGET_SCORE_CAP}));
}

// Holds war back for the first 6, 4 or 2 months at difficulty 0, 1 or 2.
bool IsAiTooEarlyForWar() { return GetElapsedMonths() < 6 - 2 * GetDifficulty(); }

// Reads the margins of the last assessment, which must have been made for this same force.
bool AiReadyForWar(u32 force, u32 target)
{
    if (GetAiTotalMargin() < 0 || IsAiTooEarlyForWar()) {
        return false;
    }
    u32 cities = 0;
    for (u32 city : ForceCityChain(force)) {
        // One city in danger forbids the war even when the total margin is positive.
        if (GetAiCityMargin(city) < 0) {
            return false;
        }
        ++cities;
    }
    const u32 owner = GetCityOwner(target);
    // Only at difficulty 0 is a person's force spared by chance: hostility 8 gives an attack a
    // chance of 40, and from 20 on it reaches 100.
    if (owner != NO_FORCE && GetDifficulty() == 0 && IsPlayerForce(owner) &&
        !RollChance(std::min(5 * GetForceHostility(force, owner), 100u))) {
        return false;
    }
    const u32 officers = ListForceOfficers(QUERY_SERVING, force, nullptr);
    const u32 k = cities < 30 ? 3 : 2;
    // There must be officers to spare beyond the cities held: 10 cities need at least 34, and 30
    // cities, with the smaller factor, at least 63.
    if (k * (cities + 1) >= officers) {
        return false;
    }
    // The scenario's story keeps this ruler at peace until its set year.
    constexpr u32 PEACEFUL_RULER = 67;
    constexpr u32 PEACE_FLAG = 18;
    constexpr u32 PEACE_UNTIL_YEAR = 191;
    // The ban needs the flag, this ruler and the earlier year together; in 191 itself it no longer
    // holds.
    return !(TestEventFlag(PEACE_FLAG) && GetOfficerPersonId(GetForceRuler(force)) == PEACEFUL_RULER &&
             GetYear() < PEACE_UNTIL_YEAR);
}
