/*
 * Starts, updates and judges a yearly goal, a record of 16-bit words. The setters go through
 * Start, which overwrites the whole record and clears its flags. During the year the Mark
 * functions and VoidGoalOfForce compare an event with the goal and set flag bits, returning 0 when
 * it does not apply. IsGoalFulfilled then judges some kinds by the state of the world and others
 * by those flags. Only the goal passed in is changed.
 */
#include "world/yearly_goals.h"

#include "world/cities.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Adds the bit and keeps the others: a started plot goes from 4 to 6. The 1 is the callers' own
// "changed" result.
u32 MarkDone(YearlyGoal& goal)
{
    goal.flags = static_cast<i16>(goal.flags | GOAL_FLAG_DONE);
    return 1;
}

bool IsVoid(const YearlyGoal& goal) { return (goal.flags & GOAL_FLAG_VOID) != 0; }

}  // namespace

u32 VoidGoalOfForce(YearlyGoal& goal, u32 force)
{
    // The force must be a real one. Goals that name no force store NO_FORCE in this word, and
    // passing that would void them.
    if (goal.kind == GOAL_NONE || goal.force != static_cast<i16>(force)) {
        return 0;
    }
    // A done bit stays set beside the void bit, and IsGoalFulfilled decides for each kind which of
    // them counts.
    goal.flags = static_cast<i16>(goal.flags | GOAL_FLAG_VOID);
    return 1;
}

u32 MarkAllianceGoalReached(YearlyGoal& goal, u32 force, u32 months)
{
    // A goal of 12 months is met by 12 or 15 but not by 11. The amount is read as unsigned, so an
    // unused one (-1) asks for 65535 months.
    if (goal.kind != GOAL_KIND_ALLIANCE || goal.force != static_cast<i16>(force) || IsVoid(goal) ||
        months < static_cast<u32>(static_cast<u16>(goal.amount))) {
        return 0;
    }
    // The kept months become the new threshold: after 15, a call with 12 returns 0 and the goal
    // stays done.
    goal.amount = static_cast<i16>(months);
    return MarkDone(goal);
}

u32 MarkTechnologyGoalReached(YearlyGoal& goal, u32 force, u32 technology)
{
    if (goal.kind != GOAL_KIND_TECHNOLOGY || goal.force != static_cast<i16>(force) || IsVoid(goal) ||
        goal.amount != static_cast<i16>(technology)) {
        return 0;
    }
    return MarkDone(goal);
}

u32 MarkPlotGoalStarted(YearlyGoal& goal, u32 force)
{
    if (goal.kind != GOAL_KIND_PLOT || goal.force != static_cast<i16>(force) || IsVoid(goal)) {
        return 0;
    }
    goal.flags = static_cast<i16>(goal.flags | GOAL_FLAG_STARTED);
    return 1;
}

u32 MarkPlotGoalReached(YearlyGoal& goal, u32 force)
{
    // MarkPlotGoalStarted must have come first; without the started bit the event does not count.
    if (goal.kind != GOAL_KIND_PLOT || goal.force != static_cast<i16>(force) || IsVoid(goal) ||
        (goal.flags & GOAL_FLAG_STARTED) == 0) {
        return 0;
    }
    return MarkDone(goal);
}

u32 MarkRiotGoalReached(YearlyGoal& goal, u32 city)
{
    // Matched by city, since the caller gives no force. The owner is looked up now, so a city that
    // has changed hands since the goal was set no longer counts.
    if (goal.kind != GOAL_KIND_RIOT || goal.city != static_cast<i16>(city) || IsVoid(goal) ||
        GetCityOwner(city) != static_cast<u32>(static_cast<u16>(goal.force))) {
        return 0;
    }
    return MarkDone(goal);
}

// ---- Kinds, fields and setters -----------------------------------------------------------------

namespace {

constexpr u32 NONE_WORD = 0xFFFF;  // a goal's word left unused (-1 as stored)

// What a goal of some kind names; the fields it does not name stay none.
struct GoalFields {
    u32 city = NO_CITY;
    u32 force = NO_FORCE;
    u32 person = NONE_WORD;
    u32 amount = NONE_WORD;
    u32 valueIndex = NONE_WORD;
};

// Keeps the low 16 bits. 40000 is stored as -25536 and GetGoalAmount reads 40000 again, but 70000
// would come back as 4464, so values must fit in 16 bits.
i16 Word(u32 v) { return static_cast<i16>(static_cast<u16>(v)); }

void Start(YearlyGoal& goal, i16 kind, const GoalFields& f)
{
    // The values follow the member order of YearlyGoal, and the last 0 clears the flags.
    goal = {kind, Word(f.city), Word(f.force), Word(f.person), Word(f.amount), Word(f.valueIndex), 0};
}

}  // namespace

void ResetGoal(YearlyGoal& goal) { Start(goal, GOAL_NONE, {}); }

u32 GetGoalCity(const YearlyGoal& goal)
{
    // Anything outside the table, the unused -1 included, becomes NO_CITY, so callers need just
    // one test before they index.
    return goal.city >= 1 && goal.city <= static_cast<i16>(MAX_CITIES) ? static_cast<u32>(goal.city) : NO_CITY;
}

u32 GetGoalForce(const YearlyGoal& goal)
{
    return goal.force >= 1 && goal.force <= static_cast<i16>(MAX_FORCES) ? static_cast<u32>(goal.force) : NO_FORCE;
}

u32 GetGoalOfficer(const YearlyGoal& goal)
{
    // The goal stores a person number, not an officer id, so the officer is looked up at each
    // call.
    return goal.person == Word(NONE_WORD) ? NO_OFFICER : FindOfficerByPersonId(static_cast<u16>(goal.person));
}

u32 GetGoalAmount(const YearlyGoal& goal) { return static_cast<u16>(goal.amount); }

// The named fields in these setters must keep the order in which GoalFields declares them, or they
// do not compile.
void SetGoalTakeCity(YearlyGoal& goal, u32 city) { Start(goal, GOAL_KIND_TAKE_CITY, {.city = city}); }
void SetGoalSoldiers(YearlyGoal& goal, u32 soldiers) { Start(goal, GOAL_KIND_SOLDIERS, {.amount = soldiers}); }
void SetGoalOfficerCount(YearlyGoal& goal, u32 officers) { Start(goal, GOAL_KIND_OFFICERS, {.amount = officers}); }
void SetGoalRecruit(YearlyGoal& goal, u32 person) { Start(goal, GOAL_KIND_RECRUIT, {.person = person}); }

void SetGoalDevelop(YearlyGoal& goal, u32 city, u32 valueIndex, u32 value)
{
    Start(goal, GOAL_KIND_DEVELOP, {.city = city, .amount = value, .valueIndex = valueIndex});
}

void SetGoalAlliance(YearlyGoal& goal, u32 force, u32 months)
{
    Start(goal, GOAL_KIND_ALLIANCE, {.force = force, .amount = months});
}

void SetGoalTechnology(YearlyGoal& goal, u32 force, u32 technology)
{
    Start(goal, GOAL_KIND_TECHNOLOGY, {.force = force, .amount = technology});
}

void SetGoalHostility(YearlyGoal& goal, u32 force, u32 hostility)
{
    Start(goal, GOAL_KIND_HOSTILITY, {.force = force, .amount = hostility});
}

void SetGoalPlot(YearlyGoal& goal, u32 force) { Start(goal, GOAL_KIND_PLOT, {.force = force}); }
void SetGoalItem(YearlyGoal& goal, u32 item) { Start(goal, GOAL_KIND_ITEM, {.amount = item}); }
void SetGoalRiot(YearlyGoal& goal, u32 city, u32 force) { Start(goal, GOAL_KIND_RIOT, {.city = city, .force = force}); }

bool IsGoalFulfilled(u32 force, const YearlyGoal& goal)
{
    const bool done = (goal.flags & GOAL_FLAG_DONE) != 0;
    const u32 city = GetGoalCity(goal), amount = GetGoalAmount(goal);
    switch (goal.kind) {
        case GOAL_KIND_TAKE_CITY: return city != NO_CITY && GetCityOwner(city) == force;
        case GOAL_KIND_SOLDIERS: return GetForceSoldiers(force) >= amount;
        case GOAL_KIND_OFFICERS: return ListForceOfficers(GOAL_OFFICER_QUERY, force, nullptr) >= amount;
        case GOAL_KIND_RECRUIT: return DoesOfficerServeForce(GetGoalOfficer(goal), force);
        case GOAL_KIND_DEVELOP: {
            const u32 index = static_cast<u16>(goal.valueIndex);
            // The tests before GetCityValue guard its arguments: an unused valueIndex reads as
            // 65535 and stops at the index test.
            return city != NO_CITY && GetCityOwner(city) == force && index <= CITY_VALUE_DEFENCE &&
                   GetCityValue(city, index) >= amount;
        }
        case GOAL_KIND_ALLIANCE: return done && !IsVoid(goal);
        // The done bit says only that the joint work began, so the force must also have the
        // technology. Unlike an alliance, a void mark does not spoil it.
        case GOAL_KIND_TECHNOLOGY: return done && HasForceTechnology(force, amount);
        case GOAL_KIND_HOSTILITY:
            // An upper limit: with an amount of 30, a hostility of 30 fulfils the goal and 31 does
            // not.
            return !IsVoid(goal) && GetGoalForce(goal) != NO_FORCE &&
                   GetForceHostility(GetGoalForce(goal), force) <= amount;
        case GOAL_KIND_PLOT:
        case GOAL_KIND_RIOT: return done;
        case GOAL_KIND_ITEM: {
            // An unused amount reads as 65535 and gives no owner. An item held by the force's
            // agent counts as well.
            const u32 owner = amount < ITEM_COUNT ? GetItemOwner(amount) : NO_OFFICER;
            return owner != NO_OFFICER && (DoesOfficerServeForce(owner, force) || IsOfficerAgentOf(owner, force));
        }
        default: return false;
    }
}

u32 GetGoalFame(i16 kind)
{
    // Indexed by kind, so the order must follow the GOAL_KIND numbers: kind 0 brings 50, kind 8
    // brings 35. GOAL_NONE brings 0.
    static const u32 fame[GOAL_KIND_COUNT] = {50, 35, 40, 25, 30, 30, 40, 25, 35, 40, 40};
    return kind >= 0 && kind < static_cast<i16>(GOAL_KIND_COUNT) ? fame[kind] : 0;
}

bool DoesOfficerServeForce(u32 officer, u32 force)
{
    // Force alone is not enough, because a travelling officer may still carry one; the query
    // demands that he serves.
    return officer != NO_OFFICER && MatchOfficerQuery(QUERY_SERVING, officer) && GetOfficerForce(officer) == force;
}
