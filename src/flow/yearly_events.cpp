/*
 * Runs the January turn over one shared world state, where later steps read what earlier ones
 * left: a typhoon doubles the flood chance, good harvests avoid struck cities, and bad harvests
 * are tried only when no good ones were marked. Newcomers come from officers already waiting or
 * from scenario records copied into dead slots; a newcomer who is placed either enters a force
 * through JoinNewOfficer or turns up undiscovered through MakeAppear. Two file-level variables
 * carry arguments that signatures do not: the source city for the migration weights and the parent
 * named in a welcome. Each must be set just before the call that reads it.
 */
#include "flow/yearly_events.h"

#include <algorithm>
#include <cstdio>

#include "flow/event_presentation.h"
#include "flow/later_officers.h"
#include "platform/format.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Indexed by the WELCOME_BY_ values, so the order must follow them: WELCOME_BY_PARENT is 1 and
// gives 19004.
inline constexpr u32 WELCOME_TEXTS[4] = {19007, 19004, 19008, 19011};
inline constexpr u32 JOINED_BY_LINEAGE_MESSAGE = 19003;
inline constexpr u32 JOINED_MESSAGE = 19002;
inline constexpr u32 SERVING_NON_RULERS = QUERY_SERVING | QUERY_NO_RULERS;

// Cities of each river basin, upstream first (the flood text names the basin).
constexpr u8 RIVER_BASINS[RIVER_BASIN_COUNT][8] = {
    {15, 14, 13, 16, NO_CITY},
    {4, 12, 11, NO_CITY},
    {10, 9, 8, 3, 5, 6, 7, NO_CITY},
    {41, 40, 42, 39, 38, 25, NO_CITY},
    {27, 24, 23, 22, 26, NO_CITY},
    {37, 36, 33, 34, 35, 47, 46, NO_CITY},
    {17, 18, 32, 21, 19, 20, NO_CITY},
    {29, 28, 30, 31, NO_CITY},
    {1, 2, NO_CITY},
    {43, 44, 45, NO_CITY},
};

// A weight callback receives only the candidate city, so FindMigrationDestination leaves the
// source here before it starts the query.
u32 g_migrationSource = NO_CITY;

// People move only to an owned city of another force, with loyalty of at least 70 and no more than
// 20000 people. The limit is tested before the move, so the arrivals may take the city past it.
bool IsMigrationDestination(u32 source, u32 city)
{
    u32 owner = GetCityOwner(city);
    return owner != NO_FORCE && owner != GetCityOwner(source) && GetCityLoyalty(city) >= 70 &&
           GetCityPopulation(city) <= 20000;
}

u32 DestinationWeight(u32 city)
{
    return IsMigrationDestination(g_migrationSource, city) ? GetCityLoyalty(city) + 1 : 0;
}

u32 FindMigrationDestination(u32 source)
{
    g_migrationSource = source;
    if (ListCitiesAroundCityWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_ADJACENT | CITY_QUERY_PICK_MAX, source,
                                     DestinationWeight, nullptr) == 0) {
        return NO_CITY;
    }
    return g_queryPicks.cityMax;
}

// Runs a destination query inside the caller's own city query, so g_migrationSource and
// g_queryPicks hold leftovers afterwards. Sources have loyalty of at most 50 and destinations at
// least 70, so no city can be both.
u32 MigrationSourceWeight(u32 city)
{
    if (IsCityUnowned(city) || GetCityLoyalty(city) > 50 || GetCityPopulation(city) < 500) {
        return 0;
    }
    return FindMigrationDestination(city) != NO_CITY ? 1 : 0;
}

// A random weight from 1 to 200 turns the pick of the maximum into a random choice of neighbour; a
// city already struck weighs 0, so the typhoon does not return to it.
u32 TyphoonNeighbourWeight(u32 city) { return HasCityTyphoon(city) ? 0 : RandomBelow(200) + 1; }

// Reads the typhoon and flood marks, so both must be set before the harvests are drawn.
u32 GoodHarvestCandidate(u32 city) { return !HasCityTyphoon(city) && !HasCityFlood(city) && RollChance(20) ? 1 : 0; }

u32 BadHarvestCandidate(u32) { return RollChance(20) ? 1 : 0; }

// The first `most` of the listed cities get the mark; a longer list is shuffled first.
void MarkSomeCities(u32* cities, u32 count, u32 most, void (*mark)(u32))
{
    // Without the shuffle, cutting the list would always favour the cities listed first.
    if (count > most) {
        ShuffleIdList(cities, count);
        count = most;
    }
    for (u32 i = 0; i < count; ++i) {
        mark(cities[i]);
    }
}

// The teller of a migration for a person's force: its available advisor, else a serving
// non-ruler officer of its ruler's city; NO_OFFICER when it has none.
u32 FindMigrationTeller(u32 force)
{
    u32 advisor = GetAvailableForceAdvisor(force);
    if (advisor != NO_OFFICER) {
        return advisor;
    }
    u32 list[MAX_OFFICERS + 1];
    u32 n = ListCityOfficers(SERVING_NON_RULERS, GetOfficerCity(GetForceRuler(force)), list);
    return n == 0 ? NO_OFFICER : list[RandomBelow(n)];
}

void TellMigration(u32 source, u32 destination, u32 moved)
{
    u32 sourceOwner = GetCityOwner(source);
    u32 destinationOwner = GetCityOwner(destination);
    // When persons hold both cities, the story is told from the side of the force losing people.
    u32 force = IsPlayerForce(sourceOwner)        ? sourceOwner
                : IsPlayerForce(destinationOwner) ? destinationOwner
                                                  : NO_FORCE;
    char text[256];
    if (force == NO_FORCE) {
        FormatStringBounded(
            text, sizeof text,
            EventText(19016, {GetForceRuler(sourceOwner), GetForceRuler(sourceOwner)}, {source, destination}), moved);
        EventNotice(19016, text);
        return;
    }
    bool leaving = force == sourceOwner;
    u32 ruler = GetForceRuler(force);
    u32 teller = FindMigrationTeller(force);
    if (teller == NO_OFFICER) {
        u32 message = leaving ? 19014 : 19015;
        FormatStringBounded(text, sizeof text, EventText(message, {ruler, ruler}, {source, destination}), moved);
        EventNotice(message, text, leaving ? EVENT_FAILURE_SOUND : EVENT_SUCCESS_SOUND);
        return;
    }
    u32 message = leaving ? 19018 : 19017;
    FormatStringBounded(text, sizeof text, EventText(message, {teller, ruler}, {source, destination}), moved);
    EventSay(teller, message, text);
}

// A record from the file names his city; every other link is made as he is placed, and the
// treasures go only through the item owners.
bool PrepareAppearingRecord(u32 officer)
{
    // Rejects a record whose city, skill plan or planned skills are out of range, since these are
    // kept as they come. A bad title is merely replaced by none.
    OfficerState& s = *GetOfficerState(officer);
    OfficerProfile& p = *GetOfficerProfile(officer);
    if (!IsCityIdValid(s.city) || p.skillPlan >= SKILL_PLAN_COUNT) {
        return false;
    }
    for (u8 skill : p.plannedSkills) {
        if (skill >= SPECIAL_SKILL_COUNT) {
            return false;
        }
    }
    s.prevOfficer = NO_OFFICER;
    s.nextOfficer = NO_OFFICER;
    s.force = NO_FORCE;
    s.heldItems = 0;
    if (s.title >= TITLE_COUNT) {
        s.title = NO_TITLE;
    }
    SetOfficerStatus(officer, OFFICER_STATUS_WAITING);
    return true;
}

void Emerge(u32 officer)
{
    MakeAppear(officer);
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS)) {
        RandomizeOfficerAffinityAndTraits(officer);
    }
}

// Joins the parent's side when the parent has one; false when he is to find his own way.
bool JoinParentSide(u32 officer)
{
    // The parent is stored as a person id and has to be resolved to an officer slot, which may
    // fail.
    u32 parentPerson = GetOfficerParentId(officer);
    u32 parent = parentPerson == NO_OFFICER ? NO_OFFICER : FindOfficerByPersonId(parentPerson);
    if (parent == NO_OFFICER) {
        return false;
    }
    u32 relative = parent;
    u32 welcome = WELCOME_BY_PARENT;
    // Tested before the other cases, so the child of a planted agent goes to the ruler of the
    // secret force and not to the force the agent appears to serve.
    if (IsOfficerPlantedAgent(parent)) {
        relative = GetForceRuler(GetOfficerSecretForce(parent));
        welcome = WELCOME_BY_SECRET_FORCE;
    } else if (IsOfficerTravelling(parent)) {
        relative = GetForceRuler(GetOfficerForce(parent));
        welcome = WELCOME_BY_TRAVELLING_PARENT;
    } else if (IsOfficerFree(parent) || GetOfficerStatus(parent) == OFFICER_STATUS_UNDISCOVERED) {
        return false;
    }
    // JoinByRelative takes both force and city from the relative, so a missing ruler or an invalid
    // id must be caught here; the caller then uses its fallback.
    if (relative == NO_OFFICER || !IsForceIdValid(GetOfficerForce(relative)) ||
        !IsCityIdValid(GetOfficerCity(relative))) {
        return false;
    }
    JoinByRelative(officer, relative, welcome);
    return true;
}

// The third name passed to the welcome text. JoinNewOfficer has no parameter for it, so it is set
// before each call here.
u32 g_welcomeParent = NO_OFFICER;

}  // namespace

// A row holds at most seven cities, as the eighth place is needed for the terminator. A basin out
// of range gets the last element of the first row, which the initializer leaves zero; that reads
// as an empty list as long as NO_CITY is zero.
const u8* GetRiverBasinCities(u32 basin)
{
    return basin < RIVER_BASIN_COUNT ? RIVER_BASINS[basin] : RIVER_BASINS[0] + 7;
}

void RunYearlyEvents()
{
    RunComingOfAge();
    RunMigration();
    bool typhoon = MarkTyphoons();
    MarkFloods(typhoon ? 40 : 20);
    if (!MarkGoodHarvests()) {
        MarkBadHarvests();
    }
    GrowPopulation();
}

void RunComingOfAge()
{
    if (TestStateFlag(GAME_STATE_REGISTERED_OFFICERS)) {
        u32 waiting[MAX_OFFICERS + 1];
        u32 n = 0;
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            if (IsOfficerWaiting(o)) {
                waiting[n++] = o;
            }
        }
        // The sort takes no count and needs the terminator, hence the one extra element in the
        // array.
        waiting[n] = NO_OFFICER;
        SortOfficerListWithOrder(waiting, GetOfficerBirth, true, nullptr);
        for (u32 i = 0; i < n; ++i) {
            BringChildOfAge(waiting[i]);
        }
    }

    // The header may promise more records than its year list or the entry holds.
    u32 count = std::min<u32>(GetAppearingOfficerCount(), APPEARING_OFFICER_RECORDS);
    bool loaded = false;
    // Stops at the first record not yet due, so records must be in order of year. Stopping for
    // want of a slot or of data does not advance the position, and the same record is tried again
    // on the next run.
    while (GetNextAppearingOfficer() < count) {
        u32 next = GetNextAppearingOfficer();
        // Record years count from 100: a stored 90 is due once GetYear() reaches 190.
        if (GetAppearingOfficerYear(next) + 100 > GetYear()) {
            break;
        }
        u32 slot = FindDeadOfficerSlot();
        if (slot == NO_OFFICER) {
            break;
        }
        // The entry is loaded once per run, and only when a record is due and a slot is free.
        if (!loaded) {
            if (LoadLaterOfficerEntry(GetScenarioNumber()) < 0) {
                break;
            }
            loaded = true;
        }
        const u8* record = GetLaterOfficerRecord(next);
        if (record == nullptr) {
            break;
        }
        CopyOfficerIn(record, record + OFFICER_STATE_SIZE, slot);
        ResetOfficerExtra(slot);
        // Advancing before the check keeps a rejected record from being tried again every year;
        // its slot is set back to dead for reuse.
        AdvanceNextAppearingOfficer();
        if (!PrepareAppearingRecord(slot)) {
            std::fprintf(stderr, "TAIKI.HN: record %u of scenario %u names a city or skill out of range\n", next,
                         GetScenarioNumber());
            SetOfficerStatus(slot, OFFICER_STATUS_DEAD);
            continue;
        }
        PlaceAppearingOfficer(slot);
    }
}

void BringChildOfAge(u32 officer)
{
    if (!IsOfficerWaiting(officer) || GetOfficerAge(officer) < COMING_OF_AGE) {
        return;
    }
    // With blood relations on, the parent is not even looked up. Otherwise a child without a
    // parent's side to join emerges undiscovered; lineage is not tried for him.
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS) || !JoinParentSide(officer)) {
        Emerge(officer);
    }
}

void PlaceAppearingOfficer(u32 officer)
{
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS)) {
        SetOfficerLineageMark(officer, 0);
        Emerge(officer);
        return;
    }
    if (!JoinParentSide(officer)) {
        JoinByLineage(officer);
    }
}

// The relative may be a ruler standing in for the parent, so the parent is looked up again for the
// welcome, before JoinNewOfficer speaks it.
void JoinByRelative(u32 officer, u32 relative, u32 welcome)
{
    u32 parentPerson = GetOfficerParentId(officer);
    g_welcomeParent = parentPerson == NO_OFFICER ? NO_OFFICER : FindOfficerByPersonId(parentPerson);
    JoinNewOfficer(officer, GetOfficerForce(relative), GetOfficerCity(relative), welcome);
    SetOfficerLineageMark(officer, 0);
}

// Joins the lowest-numbered force whose ruler has the same nonzero mark and a valid city; with no
// match he appears undiscovered. The mark is read first because it is cleared in either case.
void JoinByLineage(u32 officer)
{
    u32 mark = GetOfficerLineageMark(officer);
    SetOfficerLineageMark(officer, 0);
    if (mark != 0) {
        for (u32 force = 1; force <= MAX_FORCES; ++force) {
            u32 ruler = GetForceRuler(force);
            if (ruler != NO_OFFICER && GetOfficerLineageMark(ruler) == mark && IsCityIdValid(GetOfficerCity(ruler))) {
                g_welcomeParent = NO_OFFICER;
                JoinNewOfficer(officer, force, GetOfficerCity(ruler), WELCOME_BY_LINEAGE);
                return;
            }
        }
    }
    MakeAppear(officer);
}

void MakeAppear(u32 officer)
{
    SetOfficerStatus(officer, OFFICER_STATUS_UNDISCOVERED);
    SetOfficerForce(officer, NO_FORCE);
    u32 city = GetOfficerCity(officer);
    // A registered child's record may name no city; he then appears anywhere, as in the
    // fictional mode.
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS) || !IsCityIdValid(city)) {
        city = RandomBelow(MAX_CITIES) + 1;
    }
    SetOfficerCity(officer, city);
    MakeOfficerUndiscovered(city, officer);
}

void JoinNewOfficer(u32 officer, u32 force, u32 city, u32 welcome)
{
    u32 ruler = GetForceRuler(force);
    SetOfficerStatus(officer, IsOfficerTalented(officer) ? OFFICER_STATUS_COUNSELLOR : OFFICER_STATUS_ORDINARY);
    SetOfficerCity(officer, city);
    SetOfficerForce(officer, force);
    AddServingOfficer(city, officer);
    // Half the distance to the ruler is taken off full loyalty: a distance of 30 gives 85.
    SetOfficerLoyalty(officer, 100 - GetCompatibilityDistance(ruler, officer) / 2);
    SetOfficerManagerDuties(officer, MANAGER_SPECIAL);
    if (!IsPlayerForce(force)) {
        return;
    }
    u32 message = welcome == WELCOME_BY_LINEAGE ? JOINED_BY_LINEAGE_MESSAGE : JOINED_MESSAGE;
    EventNotice(message, EventText(message, {ruler, officer}), EVENT_SUCCESS_SOUND);
    // An unknown welcome value falls back to the first text.
    u32 text = WELCOME_TEXTS[welcome < 4 ? welcome : 0];
    EventSay(officer, text, EventText(text, {officer, ruler, g_welcomeParent}));
}

void RunMigration()
{
    u32 sources[MAX_CITIES + 1];
    u32 n = ListCitiesWeighted(CITY_QUERY_ANY_OWNER, MigrationSourceWeight, sources);
    if (n > 3) {
        ShuffleIdList(sources, n);
        n = 3;
    }
    for (u32 i = 0; i < n; ++i) {
        u32 source = sources[i];
        // Searched again because earlier moves in this loop may have filled a destination beyond
        // the limit.
        u32 destination = FindMigrationDestination(source);
        if (destination == NO_CITY) {
            continue;
        }
        // The share is a whole percentage: loyalty 29 gives 35 / 7 = 5, so 10000 people lose 500.
        // Within the source limits it runs from 2 percent at loyalty 50 to 9 at loyalty 0.
        u32 moved = GetCityPopulation(source) * (SubtractClamped(64, GetCityLoyalty(source)) / 7) / 100;
        SubCityPopulation(source, moved);
        AddCityPopulation(destination, moved);
        TellMigration(source, destination, moved);
    }
}

bool MarkTyphoons()
{
    if (!RollChance(25)) {
        return false;
    }
    u32 city = RandomBelow(MAX_CITIES) + 1;
    SetCityTyphoon(city);
    for (u32 marked = 1; marked < MOST_TYPHOON_CITIES; ++marked) {
        // The second to fifth cities follow without a roll, the sixth to tenth at 75 percent each,
        // and the eleventh to fifteenth at 50. A city with no unmarked neighbour ends the path
        // early.
        bool onward = marked < 5 ? true : marked < 10 ? !RollChance(25) : !RollChance(50);
        if (!onward) {
            break;
        }
        if (ListCitiesAroundCityWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_ADJACENT | CITY_QUERY_PICK_MAX, city,
                                         TyphoonNeighbourWeight, nullptr) == 0) {
            break;
        }
        city = g_queryPicks.cityMax;
        SetCityTyphoon(city);
    }
    return true;
}

void MarkFloods(u32 chance)
{
    if (!RollChance(chance)) {
        return;
    }
    for (const u8* city = GetRiverBasinCities(RandomBelow(RIVER_BASIN_COUNT)); *city != NO_CITY; ++city) {
        SetCityFlood(*city);
    }
}

// Returns true only if a city was marked, so a successful roll with no candidates still leaves
// room for bad harvests.
bool MarkGoodHarvests()
{
    if (!RollChance(35)) {
        return false;
    }
    u32 cities[MAX_CITIES + 1];
    u32 n = ListCitiesWeighted(CITY_QUERY_ANY_OWNER, GoodHarvestCandidate, cities);
    if (n == 0) {
        return false;
    }
    MarkSomeCities(cities, n, MOST_GOOD_HARVESTS, SetCityGoodHarvest);
    return true;
}

void MarkBadHarvests()
{
    if (!RollChance(25)) {
        return;
    }
    u32 cities[MAX_CITIES + 1];
    u32 n = ListCitiesWeighted(CITY_QUERY_ANY_OWNER, BadHarvestCandidate, cities);
    MarkSomeCities(cities, n, MOST_BAD_HARVESTS, SetCityBadHarvest);
}

void GrowPopulation()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Whole-number division: 20000 people gain 600, while fewer than 34 gain none.
        AddCityPopulation(city, GetCityPopulation(city) * 3 / 100);
    }
}
