// The helpers the commands and the computer rulers share.

#include "strategy/command_helpers.h"

#include <algorithm>
#include <array>

#include "flow/month.h"
#include "war/entry_points.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Answers the questions commands and computer rulers ask before acting: which officers may go, how
// strong they are, how far a march is, which cities and forces are in reach and which formation
// fits. Lists are written into the caller's array, end in NO_OFFICER, NO_CITY or NO_FORCE, and
// their count is returned. Some results depend on shared state: the routes read g_currentForce,
// the ratings by distance read g_targetCity, and the best officer is left in g_queryPicks. Listing
// allied cities also writes the distance matrix that GetRouteSteps later reads for allies, so
// these listings are more than plain queries.
constexpr u32 STAMINA_MASK = 0x7FFF;

// Takes the serving officers in `candidates` who may carry out the command.
u32 KeepCommandOfficers(const u32* candidates, u32 minStamina, u32 dutyMask, OfficerFilter filter, u32* out)
{
    // minStamina carries two things: the low 15 bits are the threshold, and a separate flag asks
    // for tired officers to be listed as unavailable. Comparing the unmasked value would reject
    // nearly everyone once the flag is set.
    const bool showUnavailable = (minStamina & COMMAND_SHOW_UNAVAILABLE) != 0;
    const u32 stamina = minStamina & STAMINA_MASK;
    IdListWriter ids(out, NO_OFFICER);
    for (u32 i = 0; candidates[i] != NO_OFFICER; ++i) {
        const u32 officer = candidates[i];
        // Cleared before the tests, so a mark from an earlier listing does not stay on an officer
        // who is now rejected or rested.
        ClearOfficerExtraFlags(officer, EXTRA_FLAG_LIST_UNAVAILABLE);
        if (HasOfficerActed(officer) || (filter != nullptr && !filter(officer)) ||
            !HasOfficerManagerDuty(officer, dutyMask)) {
            continue;
        }
        // With a threshold of 30, an officer at 20 is dropped, or with the flag listed and marked.
        // Officers who have acted, fail the filter or lack the duty are left out either way.
        if (GetOfficerStamina(officer) < stamina) {
            if (!showUnavailable) {
                continue;
            }
            SetOfficerExtraFlags(officer, EXTRA_FLAG_LIST_UNAVAILABLE);
        }
        ids.Add(officer);
    }
    return ids.Finish();
}

using CityTable = std::array<u32, MAX_CITIES + 1>;

// Lists the cities of the table within ally reach and writes their steps to `city` into the
// type-2 matrix.
u32 ListAndRecordAllySteps(const CityTable& steps, u32 city, u32* out)
{
    // The out array may be null when only the count matters, as ListHostileCitiesWithAllyHelp
    // does. The distances are recorded even then.
    IdListWriter ids(out, NO_CITY);
    for (u32 i = 1; i <= MAX_CITIES; ++i) {
        if (steps[i] <= ALLY_HELP_MAX_STEPS) {
            SetCityDistance(i, city, steps[i], DISTANCE_OWN_AND_ALLIED);
            ids.Add(i);
        }
    }
    return ids.Finish();
}

bool IsAllyOf(u32 force, u32 other, u32 ally)
{
    // The empty, same-force and unused-slot cases are ruled out before the alliance is looked up.
    return other != NO_FORCE && other != force && !IsForceSlotEmpty(other) && AreForcesAllied(force, other) &&
           (ally == ANY_ALLY || ally == other);
}

// Which cities belong to allies of `force` (to `ally` only, unless ANY_ALLY): asked once per
// listing rather than once per own city and city.
using CityFlags = std::array<bool, MAX_CITIES + 1>;
CityFlags AlliedCities(u32 force, u32 ally)
{
    CityFlags allied{};
    for (u32 i = 1; i <= MAX_CITIES; ++i) {
        allied[i] = IsAllyOf(force, GetCityOwner(i), ally);
    }
    return allied;
}

// Through an own city a (steps b from a to the goal), every allied city that reaches a.
void RelaxThroughOwnCity(CityTable& steps, const CityFlags& allied, u32 a, u32 b)
{
    // Must come before the addition, or the unreachable marker would be added up like a real step
    // count.
    if (b == DISTANCE_UNREACHABLE) {
        return;
    }
    for (u32 i = 1; i <= MAX_CITIES; ++i) {
        if (!allied[i]) {
            continue;
        }
        const u32 e = GetCityDistance(i, a, DISTANCE_OWN_CITIES);
        if (e != DISTANCE_UNREACHABLE) {
            // Keeps the shortest way found so far. With b = 2 and e = 1 the city gets 3; a later
            // own city with b = 1 and e = 1 lowers it to 2.
            steps[i] = std::min(steps[i], b + e);
        }
    }
}

CityTable EmptySteps()
{
    CityTable steps;
    // NO_CITY serves as the starting step count, which std::min lowers as routes are found.
    steps.fill(NO_CITY);
    return steps;
}

}  // namespace

// ---- candidates -----------------------------------------------------------------------------

u32 ListCityOfficersForCommand(u32 city, u32 minStamina, u32 dutyMask, OfficerFilter filter, u32* out)
{
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING, city, serving);
    return KeepCommandOfficers(serving, minStamina, dutyMask, filter, out);
}

u32 ListCityCommandOfficers(u32 city, u32 minStamina, u32 dutyMask, u32* out)
{
    return ListCityOfficersForCommand(city, minStamina, dutyMask, nullptr, out);
}

u32 ListForceOfficersForCommand(u32 force, u32 minStamina, u32 dutyMask, OfficerFilter filter, u32* out)
{
    OfficerIdList serving;
    if (force == NO_FORCE) {  // the query would take every force
        // Still writes the terminator, so the caller can walk the list as usual.
        return IdListWriter(out, NO_OFFICER).Finish();
    }
    ListForceOfficers(QUERY_SERVING, force, serving);
    return KeepCommandOfficers(serving, minStamina, dutyMask, filter, out);
}

u32 ListForceCommandOfficers(u32 force, u32 minStamina, u32 dutyMask, u32* out)
{
    return ListForceOfficersForCommand(force, minStamina, dutyMask, nullptr, out);
}

// Settles a finished command for its officer. Marking him as acted is what makes
// KeepCommandOfficers pass him over afterwards, and the experience is added before the skills are
// checked so that this command's share counts.
void RewardActingOfficer(u32 officer, u32 staminaCost, u32 experience)
{
    SubOfficerStamina(officer, staminaCost);
    SetOfficerActed(officer);
    AddOfficerExperience(officer, experience);
    LearnSkillsByExperience(officer);
}

// ---- the advisor ----------------------------------------------------------------------------

u32 GetAdvisorAccuracy(u32 officer)
{
    constexpr u32 INFALLIBLE_PERSON = 44;
    if (GetOfficerPersonId(officer) == INFALLIBLE_PERSON) {
        return 1000;
    }
    const u32 intelligence = GetOfficerIntelligence(officer);
    if (intelligence < 90) {
        // The test against 50 keeps the unsigned subtraction from wrapping for lower values.
        return (intelligence > 50 ? intelligence - 50 : 0) * 5 + 500;
    }
    return (intelligence - 90) * 14 + 850;
}

u32 GetAdvisorOpinion(u32 officer, u32 key, u32 choices, u32 trueAnswer)
{
    // Without an advisor the true answer comes back, so a caller that must not reveal it has to
    // check for the officer first.
    if (officer == NO_OFFICER || choices == 0) {
        return trueAnswer;
    }
    const u32 threshold = std::min<u32>(GetAdvisorAccuracy(officer), 1000) - 1;
    if (DateSeededRandom(1000, officer, key) < threshold) {
        return trueAnswer;
    }
    // Steps past the right answer: with 4 choices and answer 2, draws of 0, 1 and 2 give 3, 0 and
    // 1. A draw of 3 would land on 2 again, hence the limit of choices - 1.
    return (DateSeededRandom(choices - 1, officer, key) + trueAnswer + 1) % choices;
}

// With two choices a wrong opinion is simply the opposite: a true 1 is reported as 0.
u32 PredictSuccess(u32 officer, u32 key, u32 trueAnswer) { return GetAdvisorOpinion(officer, key, 2, trueAnswer); }

// Without a first officer there is no remark, and the null can go straight to SetCommandFormTexts.
// A remark that must outlast the next formatted message has to be copied, which that function
// does.
const char* FormatCommandRemarkFull(u32 message, u32 city, u32 o1, u32 o2, u32 o3, u32 ruler, u32 o5)
{
    if (o1 == NO_OFFICER) {
        return nullptr;
    }
    if (ruler == NO_OFFICER) {
        // An omitted ruler is taken from the owner of the city, or from the third officer when
        // there is no city or nobody owns it.
        ruler = city != NO_CITY && !IsCityUnowned(city) ? GetCityOwnerRuler(city) : GetOfficerRuler(o3);
    }
    // The order is fixed for the message: the ruler is the fourth officer, ahead of o5.
    const u32 officers[] = {o1, o2, o3, ruler, o5};
    const u32 cities[] = {city};
    return FormatMessageOfficersCities(message, officers, cities);
}

const char* FormatCommandRemarkThree(u32 message, u32 city, u32 o1, u32 o2, u32 o3)
{
    return FormatCommandRemarkFull(message, city, o1, o2, o3, NO_OFFICER, NO_OFFICER);
}

const char* FormatCommandRemark(u32 message, u32 city, u32 o1, u32 o2)
{
    return FormatCommandRemarkThree(message, city, o1, o2, NO_OFFICER);
}

// ---- ratings --------------------------------------------------------------------------------

u32 RateOfficerStrength(u32 officer, bool byDistance)
{
    u64 sum = IsSpecialPerson(officer)
                  ? 3000
                  : u64{GetOfficerWar(officer)} * 40 * (GetOfficerLearnedSkillCount(officer) + 10) / 10;
    // Soldiers count in whole groups of 120, so fewer than 120 add nothing, however well trained.
    sum += u64{GetOfficerTraining(officer) + GetOfficerMorale(officer)} * (GetOfficerSoldiers(officer) / 120) / 2;
    sum += GetOfficerFame(officer) / 10;
    if (!byDistance) {
        sum /= 2;
    } else {
        const u32 steps = GetRouteSteps(GetOfficerCity(officer), g_targetCity);
        // Each step halves the sum again: 0 steps divide by 2, the same as without distance, 1
        // step by 4 and 5 steps by 64. From 6 steps on the officer counts as nothing.
        sum = steps + 1 < 7 ? sum >> (steps + 1) : 0;
    }
    return static_cast<u32>(sum * sum / 20000);
}

u32 RateOfficerStrengthByDistance(u32 officer) { return RateOfficerStrength(officer, true); }
u32 RateOfficerStrengthHalved(u32 officer) { return RateOfficerStrength(officer, false); }

u32 RateOfficerCombatValue(u32 officer)
{
    // The square root makes extra soldiers count for less and less. With 10000 soldiers q is 100;
    // war 80, training and morale 150 together and fame 400 give 2000 + 1363 + 100 + 2500, which
    // ends as 59.
    const u32 q = IntSqrt(GetOfficerSoldiers(officer));
    return (GetOfficerWar(officer) * 25 + (GetOfficerTraining(officer) + GetOfficerMorale(officer)) * q / 11 +
            GetOfficerFame(officer) / 4 + q * 25) /
           100;
}

// Adds up the combat value and not the strength rating, so the total does not depend on
// g_targetCity.
u32 SumForceStrength(u32 force)
{
    u32 sum = 0;
    for (u32 city : ForceCityChain(force)) {
        OfficerIdList serving;
        ListCityOfficers(QUERY_SERVING, city, serving);
        for (u32 officer : serving) {
            sum += RateOfficerCombatValue(officer);
        }
    }
    return sum;
}

u32 FindOfficerWithMaxValue(const u32* officers, OfficerValue value)
{
    // An earlier query's pick must not survive a list where nobody wins.
    g_queryPicks.officerMax = NO_OFFICER;
    u32 best = 0;
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        const u32 v = value(officers[i]);
        // The strict comparison lets the first of equal officers win and means a value of 0 is
        // never picked. The return value is the rating; the officer himself is read from
        // g_queryPicks.
        if (v > best) {
            best = v;
            g_queryPicks.officerMax = officers[i];
        }
    }
    return best;
}

// ---- routes ---------------------------------------------------------------------------------

u32 GetRouteSteps(u32 from, u32 to)
{
    const u32 owner = GetCityOwner(from);
    if (owner == GetCityOwner(to)) {
        return GetCityDistance(from, to, DISTANCE_OWN_CITIES);
    }
    if (owner == g_currentForce) {
        // Unreachable must stay unreachable rather than become one step less.
        const u32 steps = GetCityDistance(from, to, DISTANCE_OWN_CITIES);
        return steps == DISTANCE_UNREACHABLE || steps == 0 ? steps : steps - 1;
    }
    // ListAndRecordAllySteps writes into this matrix, so a change to the steps it records also
    // changes the march days of allies.
    return GetCityDistance(from, to, DISTANCE_OWN_AND_ALLIED);
}

u32 GetMarchDays(u32 officer, u32 city)
{
    const u32 steps = GetRouteSteps(GetOfficerCity(officer), city);
    // Passed on before the multiplication, so callers can still compare the answer with
    // DISTANCE_UNREACHABLE.
    if (steps == DISTANCE_UNREACHABLE) {
        return DISTANCE_UNREACHABLE;
    }
    const u32 days = 5 * steps;
    // Forced march saves one step's worth of days but never goes below 0: three steps take 10 days
    // instead of 15, and one step takes 0 instead of 5.
    return OfficerHasEffectiveSkill(officer, SKILL_FORCED_MARCH) ? (days > 5 ? days - 5 : 0) : days;
}

u32 GetMarchDaysToWarCity(u32 officer) { return GetMarchDays(officer, g_targetCity); }

// The answer is a neighbour slot of the target, not a city: the officer arrives from the nearest
// neighbour his side can use.
u32 GetApproachDirection(u32 officer, u32 target)
{
    const u32 from = GetOfficerCity(officer);
    if (from == target) {
        return APPROACH_IN_CITY;
    }
    const u32 force = GetOfficerForce(officer);
    const u32 targetOwner = GetCityOwner(target);
    // True for an officer of the target's owner or of the current force. He may only come through
    // his own force's connected cities, while a helping ally may also use those of the side he
    // helps.
    const bool ownSide = force == targetOwner || force == g_currentForce;
    u32 best = APPROACH_NONE;
    u32 bestRating = 0;
    for (u32 slot = 0; slot < CITY_NEIGHBOUR_SLOTS; ++slot) {
        const u32 n = GetNeighbourCity(target, slot);
        if (n == NO_CITY) {
            break;
        }
        const u32 owner = GetCityOwner(n);
        if (owner == NO_FORCE) {
            continue;
        }
        u32 rating;
        if (ownSide) {
            if (owner != force || !AreCitiesConnectedInForce(from, n)) {
                continue;
            }
            rating = GetCityDistance(from, n, DISTANCE_OWN_CITIES);
        } else {
            // An ally of the target's owner helps the defence; otherwise he is taken to march with
            // the current force.
            const u32 helped = AreForcesAllied(force, targetOwner) ? targetOwner : g_currentForce;
            if (owner != force && owner != helped) {
                continue;
            }
            rating = GetCityDistance(from, n, DISTANCE_OWN_AND_ALLIED);
        }
        // A rating of 0 is valid, so the first usable slot is recognised by best and not by
        // bestRating. Ties keep the lower slot: ratings 3, 1, 1 choose slot 1.
        if (best == APPROACH_NONE || rating < bestRating) {
            best = slot;
            bestRating = rating;
        }
    }
    return best;
}

// ---- cities in reach ------------------------------------------------------------------------

u32 ListHostileCitiesInReach(u32 force, u32* out)
{
    IdListWriter ids(out, NO_CITY);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // A city without an owner also passes the first test, so only the reach test decides
        // whether it is listed.
        if (GetCityOwner(city) != force && CanForceReachEnemyCity(force, city)) {
            ids.Add(city);
        }
    }
    return ids.Finish();
}

u32 ListHostileForcesInReach(u32 force, u32* out)
{
    u32 cities[MAX_CITIES + 1];
    ListHostileCitiesInReach(force, cities);
    return ListOwnersOfCities(cities, out);
}

u32 ListOwnCitiesThatCanAttack(u32 force, u32 target, u32* out)
{
    IdListWriter ids(out, NO_CITY);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == force && IsEnemyCityReachable(city, target)) {
            ids.Add(city);
        }
    }
    return ids.Finish();
}

u32 ListConnectedOwnCities(u32 city, u32* out)
{
    IdListWriter ids(out, NO_CITY);
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        // The city itself is named explicitly, so the list contains it whatever the connection
        // test says of a city and itself.
        if (c == city || AreCitiesConnectedInForce(city, c)) {
            ids.Add(c);
        }
    }
    return ids.Finish();
}

u32 ListAllyCitiesInReach(u32 ally, u32 city, u32* out)
{
    CityTable steps = EmptySteps();
    u32 own[MAX_CITIES + 1];
    ListConnectedOwnCities(city, own);
    u32 alliesOf = NO_FORCE;
    CityFlags allied{};
    for (u32 i = 0; own[i] != NO_CITY; ++i) {
        const u32 owner = GetCityOwner(own[i]);
        // An unowned city has no allies, so its listing comes out empty.
        if (owner == NO_FORCE) {
            continue;
        }
        // The alliances are asked again only when the owner changes, which spares a full pass over
        // the cities for each own city.
        if (owner != alliesOf) {
            alliesOf = owner;
            allied = AlliedCities(owner, ally);
        }
        // The route is joined at an own city: an ally 1 step from it, with 2 more steps to the
        // goal, is recorded at 3.
        RelaxThroughOwnCity(steps, allied, own[i], GetCityDistance(own[i], city, DISTANCE_OWN_CITIES));
    }
    return ListAndRecordAllySteps(steps, city, out);
}

u32 ListAllyForcesInReach(u32 city, u32* out)
{
    u32 cities[MAX_CITIES + 1];
    ListAllyCitiesInReach(ANY_ALLY, city, cities);
    return ListOwnersOfCities(cities, out);
}

u32 ListAllyCitiesForAttack(u32 attacker, u32 ally, u32 target, u32* out)
{
    CityTable steps = EmptySteps();
    const u32 targetOwner = GetCityOwner(target);
    const CityFlags allied = AlliedCities(attacker, ally);
    for (u32 i = 1; i <= MAX_CITIES; ++i) {
        // First the allies who can strike the target from their own city. The second loop then
        // adds routes through the attacker's cities and keeps whichever is shorter.
        if (allied[i] && GetCityOwner(i) != targetOwner && IsEnemyCityReachable(i, target)) {
            steps[i] = GetCityDistance(i, target, DISTANCE_OWN_CITIES);
        }
    }
    for (u32 a = 1; a <= MAX_CITIES; ++a) {
        // Without the test for NO_FORCE, unowned cities would count as the attacker's own.
        if (attacker != NO_FORCE && GetCityOwner(a) == attacker) {
            RelaxThroughOwnCity(steps, allied, a, GetCityDistance(a, target, DISTANCE_OWN_CITIES));
        }
    }
    return ListAndRecordAllySteps(steps, target, out);
}

u32 ListAllyForcesForAttack(u32 attacker, u32 target, u32* out)
{
    u32 cities[MAX_CITIES + 1];
    ListAllyCitiesForAttack(attacker, ANY_ALLY, target, cities);
    return ListOwnersOfCities(cities, out);
}

u32 ListHostileCitiesWithAllyHelp(u32 force, u32* out)
{
    u32 hostile[MAX_CITIES + 1];
    ListHostileCitiesInReach(force, hostile);
    IdListWriter ids(out, NO_CITY);
    for (u32 i = 0; hostile[i] != NO_CITY; ++i) {
        // Only the count is wanted, but each call still records ally distances for that hostile
        // city.
        if (ListAllyCitiesForAttack(force, ANY_ALLY, hostile[i], nullptr) > 0) {
            ids.Add(hostile[i]);
        }
    }
    return ids.Finish();
}

u32 ListOwnersOfCities(const u32* cities, u32* out)
{
    bool seen[MAX_FORCES + 1] = {};
    for (u32 i = 0; i < MAX_CITIES && cities[i] != NO_CITY; ++i) {
        const u32 owner = GetCityOwner(cities[i]);
        // Guards the array and drops owners outside the range of real forces.
        if (owner >= 1 && owner <= MAX_FORCES) {
            seen[owner] = true;
        }
    }
    // Writing starts after the input has been read to its end, so out may be the same array as
    // cities. The forces come out in ascending order, each once.
    IdListWriter ids(out, NO_FORCE);
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (seen[force]) {
            ids.Add(force);
        }
    }
    return ids.Finish();
}

// ---- formations and lists -------------------------------------------------------------------

u32 ChooseBestFormation(u32 officer, u32 city, u32 situation)
{
    constexpr u32 RATTAN_FORMATION = 6;
    u32 known[FORMATION_COUNT + 1];
    const u32 count = ListKnownFormations(officer, known);
    // Knowing a single formation is not a choice, so it gives FORMATION_NONE as knowing none does.
    if (count < 2) {
        return FORMATION_NONE;
    }
    const bool rattan = OfficerHasSkill(officer, SKILL_RATTAN_ARMOUR);
    if (rattan && KnowsFormation(officer, RATTAN_FORMATION)) {
        return RATTAN_FORMATION;
    }
    const bool returnFire = OfficerHasSkill(officer, SKILL_RETURN_FIRE);
    const bool archer = OfficerHasSkill(officer, SKILL_MOUNTED_ARCHERY) || OfficerHasSkill(officer, SKILL_LONG_ARROWS);
    struct Weights {
        u32 attack, defence, move;
    };
    static constexpr Weights WEIGHTS[4] = {{2, 8, 0}, {4, 4, 2}, {4, 2, 4}, {6, 2, 2}};
    // [defending][battlefield terrain][formation terrain]
    static constexpr u32 TERRAIN_DIVISORS[2][3][3] = {
        {{1, 2, 10}, {2, 1, 10}, {10, 10, 1}},
        {{1, 1, 10}, {1, 1, 10}, {1, 1, 2}},
    };
    // Higher situations share the last row, which also keeps the index inside the table.
    situation = std::min<u32>(situation, 3);
    const Weights& w = WEIGHTS[situation];
    const u32 terrain = GetCityTerrainType(city);
    const u32 calmness = GetOfficerCalmness(officer);
    const u32 bravery = GetOfficerBravery(officer);
    u32 best = FORMATION_NONE;
    u32 bestScore = 0;
    for (u32 i = 0; i < count; ++i) {
        const u32 f = known[i];
        // Doubled to match the defence, which is the sum of two values or twice one of them.
        const u32 a = 2 * (returnFire || archer ? GetFormationBowAttack(f) : GetFormationAttack(f));
        // Rattan armour matters here only for an officer who has the skill but does not know the
        // formation; the others have already returned.
        const u32 d = rattan       ? 2 * GetFormationDefence(f)
                      : returnFire ? 2 * GetFormationBowDefence(f)
                                   : GetFormationBowDefence(f) + GetFormationDefence(f);
        const u32 move = GetFormationMovePoints(f);
        // From situation 2 on, slow formations get no credit for movement: 9 points count as 0, 10
        // count as 20.
        const u32 m = situation < 2 || move >= 10 ? 2 * move : 0;
        // Every formation reaches at least 2, so the first case never applies; kept as the rule reads.
        const u32 range = GetFormationRange(f);
        const u32 g = situation <= 1 && range < 2 ? 0 : range * (archer ? 10 : 5);
        // In situation 1, m 16, calmness 5, g 10, bravery 6, a 10 and d 10 give 36 + 10 + 64 + 60
        // = 170. The first bracket may wrap below zero when calmness is high, and the later terms
        // bring the sum back, so it must be complete before the division.
        u32 score = (m - calmness + 7) * w.move + g + (bravery + a) * w.attack + (d + calmness) * w.defence;
        const u32 t = GetFormationTerrainType(f);
        if (terrain <= TERRAIN_WATER && t <= TERRAIN_WATER) {
            // Only the defence situation uses the second, milder table. A divisor of 2 turns 170
            // into 85, and one of 10 into 17.
            score /= TERRAIN_DIVISORS[situation == FORMATION_SITUATION_DEFENCE ? 1 : 0][terrain][t];
        }
        // Ties keep the lower formation number, as a stable sort by score would.
        if (i == 0 || score > bestScore) {
            best = f;
            bestScore = score;
        }
    }
    return best;
}

// Goes by the count alone and does not look for a terminator, so each of the first count entries
// must be an officer.
u32 SumOfficerSoldiers(u32 count, const u32* officers)
{
    u32 sum = 0;
    for (u32 i = 0; i < count; ++i) {
        sum += GetOfficerSoldiers(officers[i]);
    }
    return sum;
}

// The destination needs room for the copied officers and the terminator, at most MAX_OFFICERS + 1
// entries. A longer source is cut off there, and the count leaves the terminator out.
u32 CopyOfficerList(const u32* source, u32* destination)
{
    u32 count = 0;
    while (count < MAX_OFFICERS && source[count] != NO_OFFICER) {
        destination[count] = source[count];
        ++count;
    }
    destination[count] = NO_OFFICER;
    return count;
}
