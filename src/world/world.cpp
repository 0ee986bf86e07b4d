/*
 * Holds the game's one live World and lets a whole state be installed, reset or checked.
 * ValidateWorld goes through a World in stages and stops at the first problem, which it reports
 * with the id or value concerned. The early stages prove that links are in range, and later ones
 * follow those links through officer lists and city chains, so their order matters. InstallWorld
 * copies without checking, so a state from an outside source has to be validated before it is
 * installed.
 */
#include "world/world.h"

#include <initializer_list>

#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"

World g_world;

void InstallWorld(const World& world)
{
    g_world = world;
    // Must come after the copy, since it is the copy that replaces the officer records.
    NoteOfficerRecordsChanged();
}

void ResetWorld()
{
    ResetGameState();
    ResetOfficers();
    ResetItemOwners();
    ResetForces();
    ResetCities();
    ResetQueries();
    // Comes last, once the cities have been reset.
    RebuildCityRoutes();
}

namespace {

// Returns false so that a check can report and leave in one statement. A null problem means the
// caller wants only the yes or no; on success the problem is left untouched.
bool Fail(WorldProblem* problem, const char* what, u32 id)
{
    if (problem != nullptr) {
        problem->what = what;
        problem->id = id;
    }
    return false;
}

// Many links are optional, so the none value passes beside the valid ids.
bool IsForceOrNone(u32 force) { return force == NO_FORCE || IsForceIdValid(force); }
bool IsCityOrNone(u32 city) { return city == NO_CITY || IsCityIdValid(city); }
bool IsOfficerOrNone(u32 officer) { return officer == NO_OFFICER || IsOfficerIdValid(officer); }

bool ValidateOfficers(const World& w, WorldProblem* problem)
{
    // Ids start at 1 and the arrays at 0, so officer 1 is entry 0. The reported id is the
    // officer's, not the index.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        const OfficerState& s = w.officerStates[o - 1];
        const OfficerProfile& p = w.officerProfiles[o - 1];
        const OfficerExtra& e = w.officerExtras[o - 1];
        if (!IsOfficerOrNone(s.nextOfficer)) {
            return Fail(problem, "officer list link out of range", o);
        }
        if (!IsCityOrNone(s.city)) {
            return Fail(problem, "officer city out of range", o);
        }
        if (!IsForceOrNone(s.force) || !IsForceOrNone(e.secretForce) || !IsForceOrNone(e.formerForce)) {
            return Fail(problem, "officer force out of range", o);
        }
        // NO_TITLE needs its own test because it lies outside the counted titles; the formation
        // below works the same way.
        if (s.title >= TITLE_COUNT && s.title != NO_TITLE) {
            return Fail(problem, "officer title out of range", o);
        }
        if (p.skillPlan >= SKILL_PLAN_COUNT) {
            return Fail(problem, "officer skill plan above 15", o);
        }
        for (u8 skill : p.plannedSkills) {
            if (skill >= SPECIAL_SKILL_COUNT) {
                return Fail(problem, "officer planned skill out of range", o);
            }
        }
        if (e.formation >= FORMATION_COUNT && e.formation != NO_FORMATION) {
            return Fail(problem, "officer formation out of range", o);
        }
        // Positions on the circle run from 0, so the size of the circle is itself out of range.
        if (p.compatibility >= COMPATIBILITY_CIRCLE) {
            return Fail(problem, "officer compatibility out of range", o);
        }
    }
    return true;
}

// Every list ends within 400 links and no officer stands in two lists.
bool ValidateOfficerLists(const World& w, WorldProblem* problem)
{
    // Shared by all lists of all cities and not cleared in between, so one test finds both a loop
    // and an officer in two lists. With links 5 to 9 to 5, the third step meets 5 again. It also
    // bounds the walk, as each officer is marked at most once.
    bool seen[MAX_OFFICERS + 1] = {};
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const CityState& c = w.cityStates[city - 1];
        // The four lists use the same nextOfficer field, so an officer can stand in only one of
        // them.
        for (u16 head : {c.firstOfficer, c.firstFreeOfficer, c.firstUndiscoveredOfficer, c.firstTravellingOfficer}) {
            if (!IsOfficerOrNone(head)) {
                return Fail(problem, "city officer list head out of range", city);
            }
            // Indexes with each link unchecked, relying on ValidateOfficers having passed.
            for (u32 o = head; o != NO_OFFICER; o = w.officerStates[o - 1].nextOfficer) {
                if (seen[o]) {
                    return Fail(problem, "officer in a list twice or a list loops", o);
                }
                seen[o] = true;
            }
        }
    }
    return true;
}

// Checks ranges only; the chains that nextCity forms are walked in ValidateForces.
bool ValidateCities(const World& w, WorldProblem* problem)
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const CityState& c = w.cityStates[city - 1];
        const CityInfo& info = w.cityInfos[city - 1];
        if (!IsForceOrNone(c.owner) || !IsForceOrNone(c.revoltForce)) {
            return Fail(problem, "city owner out of range", city);
        }
        if (!IsCityOrNone(c.nextCity)) {
            return Fail(problem, "city chain link out of range", city);
        }
        for (u8 neighbour : info.neighbours) {
            // NO_CITY marks an unused neighbour entry, while a city may not be its own neighbour.
            if (!IsCityOrNone(neighbour) || neighbour == city) {
                return Fail(problem, "city neighbour out of range", city);
            }
        }
    }
    return true;
}

// Each chain ends within 47 links, holds no city twice and only cities of its force.
bool ValidateForces(const World& w, WorldProblem* problem)
{
    bool seen[MAX_CITIES + 1] = {};
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        const ForceState& f = w.forces[force - 1];
        if (!IsOfficerOrNone(f.ruler) || !IsOfficerOrNone(f.advisor)) {
            return Fail(problem, "force ruler or advisor out of range", force);
        }
        if (!IsCityOrNone(f.firstCity) || !IsCityOrNone(f.commissionCity) ||
            !IsCityOrNone(f.jointOperationTargetCity)) {
            return Fail(problem, "force city out of range", force);
        }
        if (!IsForceOrNone(f.archEnemy) || !IsForceOrNone(f.jointOperationPartner) ||
            !IsForceOrNone(f.jointDevelopmentPartner)) {
            return Fail(problem, "force partner out of range", force);
        }
        for (u32 city = f.firstCity; city != NO_CITY; city = w.cityStates[city - 1].nextCity) {
            // City 8, owned and chained by force 1 but also linked from the chain of force 2, is
            // caught here when force 2 is walked, before its owner is compared.
            if (seen[city]) {
                return Fail(problem, "city in a chain twice or a chain loops", city);
            }
            if (w.cityStates[city - 1].owner != force) {
                return Fail(problem, "city chained to a force that does not own it", city);
            }
            seen[city] = true;
        }
        // NO_FORCE_COLOUR is the highest value allowed, so it passes.
        if (w.worldHeader.forceFlagColour[force - 1] > NO_FORCE_COLOUR) {
            return Fail(problem, "force flag colour out of range", force);
        }
    }
    return true;
}

// Items count from 0, so they index directly. For the single values further down, the reported id
// is the offending value itself.
bool ValidateItemsAndState(const World& w, WorldProblem* problem)
{
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        if (!IsOfficerOrNone(w.itemOwners[item])) {
            return Fail(problem, "item owner out of range", item);
        }
    }
    // The difficulty is packed into the state flags and has to be taken out by its mask first.
    u32 difficulty = GetWordField(w.gameState.stateFlags, GAME_STATE_DIFFICULTY_MASK);
    if (difficulty > MAX_DIFFICULTY) {
        return Fail(problem, "difficulty out of range", difficulty);
    }
    if (w.worldHeader.month < 1 || w.worldHeader.month > 12) {
        return Fail(problem, "month out of range", w.worldHeader.month);
    }
    if (w.worldHeader.season > SEASON_WINTER) {
        return Fail(problem, "season out of range", w.worldHeader.season);
    }
    if (w.worldHeader.forceCount > MAX_FORCES) {
        return Fail(problem, "force count out of range", w.worldHeader.forceCount);
    }
    // MAX_FORCES itself is accepted here, as it is for the force count.
    if (w.gameState.turnIndex > MAX_FORCES) {
        return Fail(problem, "turn index out of range", w.gameState.turnIndex);
    }
    return true;
}

}  // namespace

// A new stage that follows links belongs after the one that checks their range: officer lists need
// ValidateOfficers, and city chains need ValidateCities.
bool ValidateWorld(const World& world, WorldProblem* problem)
{
    // Ranges first: the list and chain walks index with the links they follow.
    return ValidateOfficers(world, problem) && ValidateCities(world, problem) && ValidateOfficerLists(world, problem) &&
           ValidateForces(world, problem) && ValidateItemsAndState(world, problem);
}

// Checks the live world in place.
bool ValidateWorld(WorldProblem* problem) { return ValidateWorld(g_world, problem); }
