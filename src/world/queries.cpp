/*
 * Each query here turns a flag mask into a test, walks a chain or table of officers, cities or
 * forces, and hands every id that passes to a QueryCollector. The collector weighs the id, updates
 * the smallest and largest picks, and appends it to the output list. When the walk ends, the picks
 * go to g_queryPicks and the count is returned. Picks are shared by all queries of a kind, so read
 * them before the next such query overwrites them. The unweighted forms forward a null weight
 * routine, and ties in weight consume random draws, so the order of a walk affects results.
 */
#include "world/queries.h"

#include "world/personnel.h"

QueryPicks g_queryPicks = {NO_OFFICER, NO_OFFICER, NO_CITY, NO_CITY, NO_FORCE, NO_FORCE};
// One slot more than there are ids, so that a query matching everything still has room for the
// terminator.
u32 g_officerIdList[MAX_OFFICERS + 1];
u32 g_cityIdList[MAX_CITIES + 1];
u32 g_forceIdList[MAX_FORCES + 1];

namespace {

// Keeps the candidates of one query: weight, picks, output list and count.
class QueryCollector {
public:
    // The none value serves twice: as the terminator of the list and as the pick reported when
    // nothing was recorded.
    QueryCollector(bool pickMin, bool pickMax, QueryWeight weight, u32* out, u32 none)
        : pickMin_(pickMin), pickMax_(pickMax), weight_(weight), list_(out, none), none_(none)
    {}

    // The weight routine runs before anything else and even when no pick is wanted, which lets a
    // query act as a loop over its matches. A weight of 0 drops the id from the picks, the list
    // and the count. Without a routine every id is kept with weight 0, so all of them tie.
    void Offer(u32 id)
    {
        u32 w = 0;
        if (weight_ != nullptr) {
            w = weight_(id);
            if (w == 0) {
                return;
            }
        }
        // The first candidate is always recorded; a tie replaces the recorded one half the time.
        if (pickMin_) {
            // With weights 5, 3, 3 the first sets the minimum, the second replaces it, and the
            // third takes the pick on half the rolls. Repeated ties favour later ids: of three
            // equal candidates the last wins half the time and the first two a quarter each.
            if (min_ == NOTHING || w < min_) {
                min_ = w;
                minId_ = id;
            } else if (w == min_ && RollChance(50)) {
                minId_ = id;
            }
        }
        if (pickMax_) {
            if (max_ == NOTHING) {
                // Weight 0 reaches this point only in queries without a weight routine. The result
                // of the roll is discarded; removing the call would change how many draws the
                // query makes.
                if (w == 0) {
                    RollChance(50);  // the draw a tie with the starting maximum 0 would make
                }
                max_ = w;
                maxId_ = id;
            } else if (w > max_) {
                max_ = w;
                maxId_ = id;
            } else if (w == max_ && RollChance(50)) {
                maxId_ = id;
            }
        }
        list_.Add(id);
    }

    // Terminates the list and returns the count; the picks are none when nothing was recorded.
    u32 Finish(u32& minPick, u32& maxPick)
    {
        // A pick that was not asked for also comes out as none, since its extreme never leaves
        // NOTHING. A query without pick flags therefore clears earlier picks of its kind.
        minPick = min_ == NOTHING ? none_ : minId_;
        maxPick = max_ == NOTHING ? none_ : maxId_;
        return list_.Finish();
    }

private:
    // Held in 64 bits so that no 32-bit weight, not even the largest, can be mistaken for it.
    static constexpr u64 NOTHING = ~0ull;
    bool pickMin_;
    bool pickMax_;
    QueryWeight weight_;
    IdListWriter list_;
    u32 none_;
    u64 min_ = NOTHING;
    u64 max_ = NOTHING;
    u32 minId_ = 0;
    u32 maxId_ = 0;
};

// The query's test on a record in hand, its mask read once: the scans test every record of the
// table, and reading its fields in place saves an accessor call for each. Dead and waiting
// officers never match.
class OfficerMatch {
public:
    // The mask is split into refusals, required duties and grounds for acceptance. For
    // QUERY_RANKED_NON_RULERS (0x1006) statuses_ holds just the counsellor bit, titled_ and
    // noRulers_ are set, and nothing is refused by flag.
    explicit OfficerMatch(u32 mask)
        : refused_(((mask & QUERY_NOT_ACTED) ? STATE_FLAG_ACTED : 0u) |
                   ((mask & QUERY_NO_GOVERNORS) ? STATE_FLAG_GOVERNOR : 0u)),
          duties_((mask >> QUERY_DUTY_SHIFT) & MANAGER_DUTIES_MASK),
          // The statuses the mask asks for, one bit each, so that one test answers for all of them.
          statuses_(((mask & QUERY_ORDINARY) ? 1u << OFFICER_STATUS_ORDINARY : 0u) |
                    ((mask & QUERY_COUNSELLOR) ? 1u << OFFICER_STATUS_COUNSELLOR : 0u) |
                    ((mask & QUERY_RULER) ? 1u << OFFICER_STATUS_RULER : 0u) |
                    ((mask & QUERY_FREE) ? 1u << OFFICER_STATUS_FREE : 0u) |
                    ((mask & QUERY_UNDISCOVERED) ? 1u << OFFICER_STATUS_UNDISCOVERED : 0u) |
                    ((mask & QUERY_TRAVELLING) ? 1u << OFFICER_STATUS_TRAVELLING : 0u)),
          noRulers_((mask & QUERY_NO_RULERS) != 0),
          titled_((mask & QUERY_TITLED) != 0),
          governors_((mask & QUERY_GOVERNOR) != 0)
    {}

    // Kept apart from the mask test: the list walks ask this first, while MatchOfficerQuery
    // applies the mask test alone.
    bool Candidate(const OfficerState& s) const
    {
        const u32 status = s.stateFlags & STATE_STATUS_MASK;
        return status != OFFICER_STATUS_DEAD && status != OFFICER_STATUS_WAITING;
    }

    // Refusals come first, then one ground for acceptance is enough. Several duty bits mean at
    // least one of them, not all. A mask with no status, titled or governor bit accepts nobody,
    // whatever else it holds.
    bool operator()(u32 officer, const OfficerState& s) const
    {
        const u32 flags = s.stateFlags;
        if ((flags & refused_) != 0 || (duties_ != 0 && (s.dutiesAndCharacter & duties_) == 0)) {
            return false;
        }
        // Rulers are recognised by comparing ids with the ruler of their force, not by status. The
        // force is checked first so that no ruler is looked up for NO_FORCE.
        if (noRulers_ && s.force != NO_FORCE && GetForceRuler(s.force) == officer) {
            return false;
        }
        // The officer's status selects one bit of statuses_. The other grounds are independent of
        // it: with QUERY_TITLED an ordinary officer holding a title passes even without
        // QUERY_ORDINARY.
        return (statuses_ >> (flags & STATE_STATUS_MASK) & 1) != 0 || (titled_ && s.title != NO_TITLE) ||
               (governors_ && (flags & STATE_FLAG_GOVERNOR) != 0);
    }

private:
    u32 refused_;  // state flags that refuse an officer
    u32 duties_;
    u32 statuses_;
    bool noRulers_;
    bool titled_;
    bool governors_;
};

// Ids start at 1 and records at 0, hence the subtraction. An invalid id ends the chain, and the
// step limit ends the walk even if the links form a loop.
void WalkOfficerList(u32 head, const OfficerMatch& match, QueryCollector& collector)
{
    u32 steps = 0;
    for (u32 officer = head; IsOfficerIdValid(officer) && steps < MAX_OFFICERS; ++steps) {
        // The next link is read first, so the weight routine may move the candidate elsewhere.
        const OfficerState& s = g_officerStates[officer - 1];
        const u32 next = s.nextOfficer;
        if (match.Candidate(s) && match(officer, s)) {
            collector.Offer(officer);
        }
        officer = next;
    }
}

// A weight routine receives only an id, so the force being asked about reaches it through this
// variable. NO_FORCE stands for agents of any force.
u32 g_plantedAgentQueryForce = NO_FORCE;

// Used as a weight, this works as a filter: 1 keeps the officer and 0 makes the collector drop
// him.
u32 IsPlantedAgentOfQueryForce(u32 officer)
{
    if (g_plantedAgentQueryForce == NO_FORCE) {
        return IsOfficerPlantedAgent(officer) ? 1 : 0;
    }
    return IsOfficerAgentOf(officer, g_plantedAgentQueryForce) ? 1 : 0;
}

// The ownership bits 1, 2 and 4: when any is given, one of the given must hold.
bool MatchOwnership(u32 mask, bool same, bool other, bool unowned)
{
    if (mask & CITY_QUERY_ANY_OWNER) {
        return true;
    }
    // No ownership bit at all means no restriction, the same as CITY_QUERY_ANY_OWNER. With SAME
    // and OTHER given (0x0003), an unowned city fails.
    u32 given = mask & (CITY_QUERY_SAME_OWNER | CITY_QUERY_OTHER_OWNER | CITY_QUERY_UNOWNED);
    if (given == 0) {
        return true;
    }
    return ((mask & CITY_QUERY_SAME_OWNER) && same) || ((mask & CITY_QUERY_OTHER_OWNER) && other) ||
           ((mask & CITY_QUERY_UNOWNED) && unowned);
}

// Each city is tested just before it is offered, so the weight routine has already run for
// lower-numbered matches when a later city is tested.
template <typename Match>
u32 ListMatchingCities(u32 mask, QueryWeight weight, u32* out, Match match)
{
    QueryCollector collector(mask & CITY_QUERY_PICK_MIN, mask & CITY_QUERY_PICK_MAX, weight, out, NO_CITY);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (match(city)) {
            collector.Offer(city);
        }
    }
    return collector.Finish(g_queryPicks.cityMin, g_queryPicks.cityMax);
}

}  // namespace

// Writing the terminator into the first slot is enough to empty a list; the slots behind it keep
// their old contents.
void ResetQueries()
{
    g_queryPicks = {NO_OFFICER, NO_OFFICER, NO_CITY, NO_CITY, NO_FORCE, NO_FORCE};
    g_officerIdList[0] = NO_OFFICER;
    g_cityIdList[0] = NO_CITY;
    g_forceIdList[0] = NO_FORCE;
    g_plantedAgentQueryForce = NO_FORCE;
}

// ---- matching -------------------------------------------------------------------------------

bool MatchOfficerQuery(u32 mask, u32 officer) { return OfficerMatch(mask)(officer, *GetOfficerState(officer)); }

// Every condition in the mask must hold, then ownership decides. Without a reference city the
// adjacent, connected and enemy-reachable flags refuse every city, while the merchant flag still
// works.
bool MatchCityToCity(u32 mask, u32 r, u32 city)
{
    bool hasReference = r != NO_CITY;
    if ((mask & CITY_QUERY_ADJACENT) && !(hasReference && AreCitiesAdjacent(r, city))) {
        return false;
    }
    if ((mask & CITY_QUERY_CONNECTED) && !(hasReference && AreCitiesConnectedInForce(r, city))) {
        return false;
    }
    if ((mask & CITY_QUERY_ENEMY_REACHABLE) && !(hasReference && IsEnemyCityReachable(r, city))) {
        return false;
    }
    if ((mask & CITY_QUERY_MERCHANT) && !HasCityMerchant(city)) {
        return false;
    }
    u32 owner = GetCityOwner(city);
    u32 referenceOwner = GetCityOwner(r);
    // An unowned reference city has no same or other owner: two unowned cities do not count as
    // sharing one, and match through CITY_QUERY_UNOWNED instead.
    bool referenceOwned = referenceOwner != NO_FORCE;
    return MatchOwnership(mask, referenceOwned && owner == referenceOwner,
                          referenceOwned && owner != NO_FORCE && owner != referenceOwner, owner == NO_FORCE);
}

bool MatchCityToForce(u32 mask, u32 force, u32 city)
{
    bool hasForce = force != NO_FORCE;
    if ((mask & CITY_QUERY_ADJACENT) && !(hasForce && DoesForceBorderCity(force, city))) {
        return false;
    }
    if (mask & CITY_QUERY_CONNECTED) {
        return false;  // means nothing relative to a force
    }
    if ((mask & CITY_QUERY_ENEMY_REACHABLE) && !(hasForce && CanForceReachEnemyCity(force, city))) {
        return false;
    }
    if ((mask & CITY_QUERY_MERCHANT) && !HasCityMerchant(city)) {
        return false;
    }
    // With NO_FORCE both same and other are false, so an ownership mask can then match only
    // unowned cities.
    u32 owner = GetCityOwner(city);
    return MatchOwnership(mask, hasForce && owner == force, hasForce && owner != NO_FORCE && owner != force,
                          owner == NO_FORCE);
}

// A mask without pair flags accepts every force. With no reference force, the allied and bordering
// flags refuse all of them.
bool MatchForcePair(u32 mask, u32 r, u32 force)
{
    if ((mask & FORCE_QUERY_ALLIED) && !(r != NO_FORCE && AreForcesAllied(r, force))) {
        return false;
    }
    if ((mask & FORCE_QUERY_NOT_ALLIED) && AreForcesAllied(r, force)) {
        return false;
    }
    if ((mask & FORCE_QUERY_BORDERING) && !(r != NO_FORCE && AreForcesBordering(r, force))) {
        return false;
    }
    return true;
}

// ---- officers -------------------------------------------------------------------------------

u32 ListCityOfficersWeighted(u32 mask, u32 city, QueryWeight weight, u32* out)
{
    // This returns before a collector exists, so the officer picks keep the values of the previous
    // query.
    if (city == NO_CITY) {
        if (out != nullptr) {
            out[0] = NO_OFFICER;
        }
        return 0;
    }
    QueryCollector collector(mask & QUERY_PICK_MIN, mask & QUERY_PICK_MAX, weight, out, NO_OFFICER);
    const OfficerMatch match(mask);
    // The serving list is walked whatever the mask says; the other three only when their status is
    // asked for. The output follows this order of lists, and chain order within each, not id
    // order.
    WalkOfficerList(GetCityFirstOfficer(city), match, collector);
    if (mask & QUERY_FREE) {
        WalkOfficerList(GetCityFirstFreeOfficer(city), match, collector);
    }
    if (mask & QUERY_UNDISCOVERED) {
        WalkOfficerList(GetCityFirstUndiscoveredOfficer(city), match, collector);
    }
    if (mask & QUERY_TRAVELLING) {
        WalkOfficerList(GetCityFirstTravellingOfficer(city), match, collector);
    }
    return collector.Finish(g_queryPicks.officerMin, g_queryPicks.officerMax);
}

u32 ListCityOfficers(u32 mask, u32 city, u32* out) { return ListCityOfficersWeighted(mask, city, nullptr, out); }

u32 ListForceOfficersWeighted(u32 mask, u32 force, QueryWeight weight, u32* out)
{
    QueryCollector collector(mask & QUERY_PICK_MIN, mask & QUERY_PICK_MAX, weight, out, NO_OFFICER);
    const OfficerMatch match(mask);
    const auto offer = [&](u32 i) {
        const OfficerState& s = g_officerStates[i];
        if (match.Candidate(s) && match(i + 1, s)) {
            collector.Offer(i + 1);
        }
    };
    // NO_FORCE scans the whole table, including officers who belong to no force. A real force uses
    // the index of its officers. Both give ids in ascending order.
    if (force == NO_FORCE) {
        for (u32 i = 0; i < MAX_OFFICERS; ++i) {
            offer(i);
        }
    } else {
        // The next officer is looked up by id after the offer, so the weight routine may move the
        // current one without breaking the loop.
        for (u32 o = FirstOfficerOfForce(force); o != NO_OFFICER; o = NextOfficerOfForce(force, o)) {
            offer(o - 1);
        }
    }
    return collector.Finish(g_queryPicks.officerMin, g_queryPicks.officerMax);
}

u32 ListForceOfficers(u32 mask, u32 force, u32* out) { return ListForceOfficersWeighted(mask, force, nullptr, out); }
u32 ListAllOfficersWeighted(u32 mask, QueryWeight weight, u32* out)
{
    return ListForceOfficersWeighted(mask, NO_FORCE, weight, out);
}
u32 ListAllOfficers(u32 mask, u32* out) { return ListForceOfficersWeighted(mask, NO_FORCE, nullptr, out); }

u32 ListCityPlantedAgents(u32 city, u32 force, u32* out)
{
    // Saved and put back afterwards, so that a query already using this variable finds its force
    // unchanged. The mask has no pick flags, so the officer picks end up as none.
    u32 saved = g_plantedAgentQueryForce;
    g_plantedAgentQueryForce = force;
    u32 count = ListCityOfficersWeighted(QUERY_SERVING_AND_FREE, city, IsPlantedAgentOfQueryForce, out);
    g_plantedAgentQueryForce = saved;
    return count;
}

// ---- cities ---------------------------------------------------------------------------------

u32 ListCitiesAroundCityWeighted(u32 mask, u32 referenceCity, QueryWeight weight, u32* out)
{
    return ListMatchingCities(mask, weight, out, [&](u32 city) { return MatchCityToCity(mask, referenceCity, city); });
}
u32 ListCitiesAroundCity(u32 mask, u32 referenceCity, u32* out)
{
    return ListCitiesAroundCityWeighted(mask, referenceCity, nullptr, out);
}
u32 ListCitiesWeighted(u32 mask, QueryWeight weight, u32* out)
{
    return ListCitiesAroundCityWeighted(mask, NO_CITY, weight, out);
}
u32 ListCities(u32 mask, u32* out) { return ListCitiesAroundCityWeighted(mask, NO_CITY, nullptr, out); }

u32 ListForceCitiesWeighted(u32 mask, u32 force, QueryWeight weight, u32* out)
{
    // Flags that need more than the owner of a city. The pick flags belong here because picks,
    // with their tie draws, are made by the collector.
    constexpr u32 NOT_BY_OWNER = CITY_QUERY_ADJACENT | CITY_QUERY_CONNECTED | CITY_QUERY_ENEMY_REACHABLE |
                                 CITY_QUERY_MERCHANT | CITY_QUERY_PICK_MIN | CITY_QUERY_PICK_MAX;
    if (weight != nullptr || (mask & NOT_BY_OWNER) != 0) {
        return ListMatchingCities(mask, weight, out, [&](u32 city) { return MatchCityToForce(mask, force, city); });
    }
    // By owner alone, as the month's counts of a force's cities ask: whether a city matches
    // depends only on whether its owner is the force, another force or nobody.
    const bool hasForce = force != NO_FORCE;
    // The four possible answers are worked out once, before the loop. For SAME with UNOWNED
    // (0x0005), same and unowned are true, other and neither false; for mask 0 all four are true.
    const bool same = MatchOwnership(mask, true, false, false);
    const bool other = MatchOwnership(mask, false, true, false);
    const bool unowned = MatchOwnership(mask, false, false, true);
    const bool neither = MatchOwnership(mask, false, false, false);
    IdListWriter list(out, NO_CITY);
    for (u32 i = 0; i < MAX_CITIES; ++i) {
        const u32 owner = g_cityStates[i].owner;
        // An owned city, when no force was given, is neither same nor other, so it matches only if
        // the mask does not restrict ownership.
        const bool match = owner == NO_FORCE ? unowned : !hasForce ? neither : owner == force ? same : other;
        if (match) {
            list.Add(i + 1);
        }
    }
    // The collector would have stored none for a query without pick flags; the shortcut does the
    // same, so that both paths leave equal picks.
    g_queryPicks.cityMin = NO_CITY;
    g_queryPicks.cityMax = NO_CITY;
    return list.Finish();
}
u32 ListForceCities(u32 mask, u32 force, u32* out) { return ListForceCitiesWeighted(mask, force, nullptr, out); }

// ---- forces ---------------------------------------------------------------------------------

u32 ListForcesWeighted(u32 mask, u32 referenceForce, QueryWeight weight, u32* out)
{
    QueryCollector collector(mask & FORCE_QUERY_PICK_MIN, mask & FORCE_QUERY_PICK_MAX, weight, out, NO_FORCE);
    bool emptySlots = (mask & FORCE_QUERY_EMPTY_SLOTS) != 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        // The reference force is left out of its own results. Slots must agree with the flag:
        // either only empty ones are listed or only occupied ones, never a mixture.
        if (force == referenceForce || IsForceSlotEmpty(force) != emptySlots) {
            continue;
        }
        // Empty slots skip the pair test, so alliance and border flags have no effect on them.
        if (emptySlots || MatchForcePair(mask, referenceForce, force)) {
            collector.Offer(force);
        }
    }
    return collector.Finish(g_queryPicks.forceMin, g_queryPicks.forceMax);
}

u32 ListForces(u32 mask, u32 referenceForce, u32* out)
{
    return ListForcesWeighted(mask, referenceForce, nullptr, out);
}
u32 ListAllForcesWeighted(u32 mask, QueryWeight weight, u32* out)
{
    return ListForcesWeighted(mask, NO_FORCE, weight, out);
}
u32 ListAllForces(u32 mask, u32* out) { return ListForcesWeighted(mask, NO_FORCE, nullptr, out); }
