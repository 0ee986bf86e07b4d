/*
 * Searches one world for broken consistency rules and returns them as lines of text. ValidateWorld
 * runs first and its failure ends the search, because the later checks use stored ids as array
 * indices and follow links until they end. The checks then read the world directly or through
 * Fields and append to one shared Violations, without changing the world. Officers, cities and
 * forces count from 1 and sit at index id - 1, while items count from 0.
 */
#include "world/world_invariants.h"

#include <sstream>
#include <utility>

namespace {

class Violations {
public:
    // The fold streams the parts in order with nothing between them, so callers put the spaces in
    // their own text. A byte-sized part would print as a character, so numbers are passed as u32.
    template <typename... Parts>
    void Add(const Parts&... parts)
    {
        std::ostringstream line;
        (line << ... << parts);
        lines.push_back(line.str());
    }
    std::vector<std::string> lines;
};

enum class ListKind { Serving, Free, Undiscovered, Travelling };

// Several statuses serve, so Serving accepts everything up to OFFICER_STATUS_ORDINARY and depends
// on the order of the status numbers. The other kinds accept one status each.
bool StatusFitsList(u32 status, ListKind kind)
{
    switch (kind) {
        case ListKind::Serving: return status <= OFFICER_STATUS_ORDINARY;
        case ListKind::Free: return status == OFFICER_STATUS_FREE;
        case ListKind::Undiscovered: return status == OFFICER_STATUS_UNDISCOVERED;
        case ListKind::Travelling: return status == OFFICER_STATUS_TRAVELLING;
    }
    return false;
}

// The accessors' readings, of the given world; ids are in range (ValidateWorld ran first).
class Fields {
public:
    // Keeps a reference, so the world must outlive this object.
    explicit Fields(const World& w) : w_(w) {}
    // Callers rule out NO_OFFICER before they ask, since it has no record.
    u32 Status(u32 o) const { return GetWordField(w_.officerStates[o - 1].stateFlags, STATE_STATUS_MASK); }
    bool IsGovernor(u32 o) const { return (w_.officerStates[o - 1].stateFlags & STATE_FLAG_GOVERNOR) != 0; }
    u32 CityOf(u32 o) const { return w_.officerStates[o - 1].city; }
    u32 ForceOf(u32 o) const { return w_.officerStates[o - 1].force; }
    u32 ItemBits(u32 o) const { return w_.officerStates[o - 1].heldItems; }
    // NO_FORCE is accepted here and gives NO_OFFICER; Advisor and FirstCity index the table at
    // once and need a real force.
    u32 Ruler(u32 f) const { return f == NO_FORCE ? NO_OFFICER : w_.forces[f - 1].ruler; }
    // Judged by the force's record and not by the officer's status, which lets CheckForces compare
    // the two.
    bool IsRuler(u32 o) const { return ForceOf(o) != NO_FORCE && Ruler(ForceOf(o)) == o; }
    u32 Advisor(u32 f) const { return w_.forces[f - 1].advisor; }
    u32 FirstCity(u32 f) const { return w_.forces[f - 1].firstCity; }
    u32 Owner(u32 c) const { return w_.cityStates[c - 1].owner; }
    u32 NextCity(u32 c) const { return w_.cityStates[c - 1].nextCity; }
    u32 ItemOwner(u32 item) const { return w_.itemOwners[item]; }
    const World& world() const { return w_; }

private:
    const World& w_;
};

// The cap itself is allowed. A troop strength of 50000 in force 3 passes, while 50001 adds "force
// troop strength of 3 is 50001, above 50000". Narrow fields widen to u32 on the way in, so they
// print as numbers.
void CheckCap(Violations& v, const char* what, u32 id, u32 value, u32 cap)
{
    if (value > cap) {
        v.Add(what, " of ", id, " is ", value, ", above ", cap);
    }
}

void CheckOfficerCaps(const World& w, Violations& v)
{
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        const OfficerState& s = w.officerStates[o - 1];
        const OfficerExtra& e = w.officerExtras[o - 1];
        CheckCap(v, "officer fame", o, s.fame, OFFICER_FAME_CAP);
        CheckCap(v, "officer experience", o, s.experience, OFFICER_EXPERIENCE_CAP);
        CheckCap(v, "officer soldiers", o, s.soldiers, OFFICER_SOLDIERS_CAP);
        // These values share one cap and one text, so the line gives the officer and the value but
        // not which field it was. The braced list needs fields of one type; a field of another
        // width would not compile here.
        for (u32 value : {s.war, s.intelligence, s.politics, s.charisma, s.training, s.morale, s.loyalty}) {
            CheckCap(v, "officer ability, training, morale or loyalty", o, value, OFFICER_VALUE_CAP);
        }
        CheckCap(v, "officer stamina", o, e.stamina, OFFICER_VALUE_CAP);
        CheckCap(v, "officer learned skills", o, GetWordField(s.stateFlags, STATE_SKILL_COUNT_MASK),
                 PLANNED_SKILL_SLOTS);
        CheckCap(v, "officer agent months", o, GetWordField(e.extraFlags, EXTRA_AGENT_MONTHS_MASK), 6);
    }
}

void CheckForceAndCityCaps(const World& w, Violations& v)
{
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        const ForceState& s = w.forces[f - 1];
        CheckCap(v, "force fame", f, s.fame, FAME_CAP);
        CheckCap(v, "force gold", f, s.gold, FORCE_STORE_CAP);
        CheckCap(v, "force food", f, s.food, FORCE_STORE_CAP);
        CheckCap(v, "force troop strength", f, s.troopStrength, 50000);
        // The line names the force that holds the value, not the one at the other end of the
        // relation.
        for (u8 h : s.hostility) {
            CheckCap(v, "force hostility", f, h, HOSTILITY_CAP);
        }
    }
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const CityState& s = w.cityStates[c - 1];
        const CityInfo& info = w.cityInfos[c - 1];
        CheckCap(v, "city reserve", c, s.reserveSoldiers, CITY_RESERVE_CAP);
        CheckCap(v, "city population", c, s.population, CITY_POPULATION_CAP);
        CheckCap(v, "city defence", c, s.defence, CITY_DEFENCE_CAP);
        // The caps for agriculture and commerce come from the city's own CityInfo, so a value that
        // passes in one city can fail in another.
        CheckCap(v, "city agriculture", c, s.agriculture, info.agricultureCap);
        CheckCap(v, "city commerce", c, s.commerce, info.commerceCap);
        for (u32 value : {s.floodControl, s.loyalty, s.reserveMorale, s.reserveTraining}) {
            CheckCap(v, "city flood control, loyalty, morale or training", c, value, CITY_PERCENT_CAP);
        }
    }
}

// Which list (city and kind) holds each officer; the lists are known to end (ValidateWorld).
void CheckOfficerLists(const Fields& w, Violations& v)
{
    // Indexed by the officer id itself, hence the extra element; element 0 is not used.
    u32 listCount[MAX_OFFICERS + 1] = {};
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const CityState& s = w.world().cityStates[c - 1];
        // Copies: a reference to a field of the packed record would be misaligned.
        const std::pair<u16, ListKind> lists[] = {{u16{s.firstOfficer}, ListKind::Serving},
                                                  {u16{s.firstFreeOfficer}, ListKind::Free},
                                                  {u16{s.firstUndiscoveredOfficer}, ListKind::Undiscovered},
                                                  {u16{s.firstTravellingOfficer}, ListKind::Travelling}};
        for (const auto& [head, kind] : lists) {
            // All four kinds of list run through the same nextOfficer link, so only the head tells
            // which list is being walked.
            for (u32 o = head; o != NO_OFFICER; o = w.world().officerStates[o - 1].nextOfficer) {
                // Counted before the tests, so an officer in the wrong list is reported as
                // misplaced and not as missing too.
                ++listCount[o];
                u32 status = w.Status(o);
                if (!StatusFitsList(status, kind)) {
                    v.Add("officer ", o, " of status ", status, " stands in a list of city ", c,
                          " that does not fit it");
                }
                if (w.CityOf(o) != c) {
                    v.Add("officer ", o, " stands in a list of city ", c, " but his city is ", w.CityOf(o));
                }
                if (kind == ListKind::Serving) {
                    // The second test is needed for an unowned city: an officer without a force
                    // would equal its missing owner and pass the first.
                    if (w.ForceOf(o) != w.Owner(c) || w.ForceOf(o) == NO_FORCE) {
                        v.Add("serving officer ", o, " of force ", w.ForceOf(o), " in city ", c, " of owner ",
                              w.Owner(c));
                    }
                    // The head must carry the governor mark or be the ruler of his force. Further
                    // down the mark is forbidden, but a ruler without it may stand there.
                    bool isHead = o == head;
                    if (isHead && !w.IsGovernor(o) && !w.IsRuler(o)) {
                        v.Add("head ", o, " of the serving list of city ", c, " is no governor");
                    }
                    if (!isHead && w.IsGovernor(o)) {
                        v.Add("governor ", o, " of city ", c, " is not at the head of its list");
                    }
                } else {
                    if (w.IsGovernor(o)) {
                        v.Add("officer ", o, " outside a serving list carries the governor mark");
                    }
                    // A travelling officer may keep his force; free and undiscovered ones must
                    // have none.
                    if (kind != ListKind::Travelling && w.ForceOf(o) != NO_FORCE) {
                        v.Add("free or undiscovered officer ", o, " serves force ", w.ForceOf(o));
                    }
                }
            }
        }
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        // Relies on status order again: up to OFFICER_STATUS_UNDISCOVERED an officer needs exactly
        // one list, above it none. A count of 0 for a living officer means that no city can reach
        // him.
        bool living = w.Status(o) <= OFFICER_STATUS_UNDISCOVERED;
        if (living && listCount[o] != 1) {
            v.Add("living officer ", o, " stands in ", listCount[o], " city lists");
        }
        if (!living && listCount[o] != 0) {
            v.Add("dead or waiting officer ", o, " stands in a city list");
        }
    }
}

void CheckChains(const Fields& w, Violations& v)
{
    // Empty slots are checked too. Without a chain they must own 0 cities, so a city whose owner
    // is an empty slot shows up here.
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        u32 inChain = 0;
        for (u32 c = w.FirstCity(f); c != NO_CITY; c = w.NextCity(c)) {
            ++inChain;
        }
        u32 owned = 0;
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            owned += w.Owner(c) == f ? 1 : 0;
        }
        if (inChain != owned) {
            v.Add("force ", f, " chains ", inChain, " cities but owns ", owned);
        }
    }
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        // An unowned city belongs to no chain, so a link or a serving list left in it is a remnant
        // of an earlier owner.
        if (w.Owner(c) == NO_FORCE &&
            (w.NextCity(c) != NO_CITY || w.world().cityStates[c - 1].firstOfficer != NO_OFFICER)) {
            v.Add("unowned city ", c, " is chained or has serving officers");
        }
    }
}

void CheckForces(const Fields& w, Violations& v)
{
    u32 living = 0;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        u32 ruler = w.Ruler(f);
        // A slot without a ruler counts as empty. It must be left here, because the tests below
        // read the ruler's own record.
        if (ruler == NO_OFFICER) {
            if (w.FirstCity(f) != NO_CITY || w.Advisor(f) != NO_OFFICER) {
                v.Add("empty force slot ", f, " keeps cities or an advisor");
            }
            continue;
        }
        ++living;
        if (w.ForceOf(ruler) != f || w.Status(ruler) != OFFICER_STATUS_RULER) {
            v.Add("ruler ", ruler, " of force ", f, " has force ", w.ForceOf(ruler), " and status ", w.Status(ruler));
        }
        u32 advisor = w.Advisor(f);
        if (advisor != NO_OFFICER && (w.ForceOf(advisor) != f || w.Status(advisor) > OFFICER_STATUS_ORDINARY)) {
            v.Add("advisor ", advisor, " of force ", f, " does not serve it");
        }
    }
    u32 forceCount = w.world().worldHeader.forceCount;
    if (living != forceCount) {
        v.Add("force count is ", forceCount, " with ", living, " living forces");
    }
    // The reverse of the test above, from officer to force. If two officers of force 3 have the
    // ruler status, the force names only one of them and the other is reported.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        if (w.Status(o) == OFFICER_STATUS_RULER && !w.IsRuler(o)) {
            v.Add("officer ", o, " has the ruler status without ruling force ", w.ForceOf(o));
        }
    }
}

void CheckItems(const Fields& w, Violations& v)
{
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        u32 owner = w.ItemOwner(item);
        // The shift binds tighter than the &, so item 5 tests bit 5 (value 32) of the owner's
        // word. Item numbers must stay below 32 for the shift to be defined.
        if (owner != NO_OFFICER && ((w.ItemBits(owner) >> item & 1) == 0 || w.Status(owner) == OFFICER_STATUS_DEAD)) {
            v.Add("item ", item, " is owned by ", owner, " who lacks its bit or is dead");
        }
    }
    // The other direction, from bit to owner. When two officers carry the bit of one item, at
    // least one of them is not its owner and is reported.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        u32 bits = w.ItemBits(o);
        for (u32 item = 0; item < ITEM_COUNT; ++item) {
            if ((bits >> item & 1) && w.ItemOwner(item) != o) {
                v.Add("officer ", o, " holds the bit of item ", item, " owned by ", w.ItemOwner(item));
            }
        }
    }
}

}  // namespace

std::vector<std::string> FindWorldInvariantViolations(const World& world)
{
    Violations v;
    WorldProblem problem;
    if (!ValidateWorld(world, &problem)) {
        v.Add("invalid world: ", problem.what, " (", problem.id, ")");
        return v.lines;
    }
    Fields fields(world);
    // No check depends on an earlier one of these; their order only sets the order of the lines.
    CheckOfficerCaps(world, v);
    CheckForceAndCityCaps(world, v);
    CheckOfficerLists(fields, v);
    CheckChains(fields, v);
    CheckForces(fields, v);
    CheckItems(fields, v);
    return v.lines;
}

std::vector<std::string> FindWorldInvariantViolations() { return FindWorldInvariantViolations(g_world); }

// Runs the full search and builds every line even though only yes or no is wanted.
bool DoesWorldKeepItsRules(const World& world) { return FindWorldInvariantViolations(world).empty(); }
