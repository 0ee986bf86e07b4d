#include "support/world_invariants.h"

#include <sstream>

#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

class Violations {
public:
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

void CheckCap(Violations& v, const char* what, u32 id, u32 value, u32 cap)
{
    if (value > cap) {
        v.Add(what, " of ", id, " is ", value, ", above ", cap);
    }
}

void CheckOfficerCaps(Violations& v)
{
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        const OfficerState& s = g_officerStates[o - 1];
        CheckCap(v, "officer fame", o, s.fame, OFFICER_FAME_CAP);
        CheckCap(v, "officer experience", o, s.experience, OFFICER_EXPERIENCE_CAP);
        CheckCap(v, "officer soldiers", o, s.soldiers, OFFICER_SOLDIERS_CAP);
        for (u32 value : {s.war, s.intelligence, s.politics, s.charisma, s.training, s.morale, s.loyalty}) {
            CheckCap(v, "officer ability, training, morale or loyalty", o, value, OFFICER_VALUE_CAP);
        }
        CheckCap(v, "officer stamina", o, GetOfficerStamina(o), OFFICER_VALUE_CAP);
        CheckCap(v, "officer learned skills", o, GetOfficerLearnedSkillCount(o), PLANNED_SKILL_SLOTS);
        CheckCap(v, "officer agent months", o, GetOfficerAgentMonths(o), 6);
    }
}

void CheckForceAndCityCaps(Violations& v)
{
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        const ForceState& s = g_forces[f - 1];
        CheckCap(v, "force fame", f, s.fame, FAME_CAP);
        CheckCap(v, "force gold", f, s.gold, FORCE_STORE_CAP);
        CheckCap(v, "force food", f, s.food, FORCE_STORE_CAP);
        CheckCap(v, "force troop strength", f, s.troopStrength, 50000);
        for (u8 h : s.hostility) {
            CheckCap(v, "force hostility", f, h, HOSTILITY_CAP);
        }
    }
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const CityState& s = g_cityStates[c - 1];
        CheckCap(v, "city reserve", c, s.reserveSoldiers, CITY_RESERVE_CAP);
        CheckCap(v, "city population", c, s.population, CITY_POPULATION_CAP);
        CheckCap(v, "city defence", c, s.defence, CITY_DEFENCE_CAP);
        CheckCap(v, "city agriculture", c, s.agriculture, GetCityAgricultureCap(c));
        CheckCap(v, "city commerce", c, s.commerce, GetCityCommerceCap(c));
        for (u32 value : {s.floodControl, s.loyalty, s.reserveMorale, s.reserveTraining}) {
            CheckCap(v, "city flood control, loyalty, morale or training", c, value, CITY_PERCENT_CAP);
        }
    }
}

// Which list (city and kind) holds each officer; the lists are known to end (ValidateWorld).
void CheckOfficerLists(Violations& v)
{
    u32 listCount[MAX_OFFICERS + 1] = {};
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const CityState& s = g_cityStates[c - 1];
        const std::pair<u16, ListKind> lists[] = {{s.firstOfficer, ListKind::Serving},
                                                  {s.firstFreeOfficer, ListKind::Free},
                                                  {s.firstUndiscoveredOfficer, ListKind::Undiscovered},
                                                  {s.firstTravellingOfficer, ListKind::Travelling}};
        for (const auto& [head, kind] : lists) {
            for (u32 o = head; o != NO_OFFICER; o = g_officerStates[o - 1].nextOfficer) {
                ++listCount[o];
                u32 status = GetOfficerStatus(o);
                if (!StatusFitsList(status, kind)) {
                    v.Add("officer ", o, " of status ", status, " stands in a list of city ", c,
                          " that does not fit it");
                }
                if (GetOfficerCity(o) != c) {
                    v.Add("officer ", o, " stands in a list of city ", c, " but his city is ", GetOfficerCity(o));
                }
                if (kind == ListKind::Serving) {
                    if (GetOfficerForce(o) != GetCityOwner(c) || GetOfficerForce(o) == 255) {
                        v.Add("serving officer ", o, " of force ", GetOfficerForce(o), " in city ", c, " of owner ",
                              GetCityOwner(c));
                    }
                    bool isHead = o == head;
                    if (isHead && !IsOfficerGovernor(o) && !IsOfficerRuler(o)) {
                        v.Add("head ", o, " of the serving list of city ", c, " is no governor");
                    }
                    if (!isHead && IsOfficerGovernor(o)) {
                        v.Add("governor ", o, " of city ", c, " is not at the head of its list");
                    }
                } else {
                    if (IsOfficerGovernor(o)) {
                        v.Add("officer ", o, " outside a serving list carries the governor mark");
                    }
                    if (kind != ListKind::Travelling && GetOfficerForce(o) != 255) {
                        v.Add("free or undiscovered officer ", o, " serves force ", GetOfficerForce(o));
                    }
                }
            }
        }
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        bool living = GetOfficerStatus(o) <= OFFICER_STATUS_UNDISCOVERED;
        if (living && listCount[o] != 1) {
            v.Add("living officer ", o, " stands in ", listCount[o], " city lists");
        }
        if (!living && listCount[o] != 0) {
            v.Add("dead or waiting officer ", o, " stands in a city list");
        }
    }
}

void CheckChains(Violations& v)
{
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        u32 inChain = 0;
        for (u32 c : ForceCityChain(f)) {
            (void)c;
            ++inChain;
        }
        u32 owned = 0;
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            owned += GetCityOwner(c) == f ? 1 : 0;
        }
        if (inChain != owned) {
            v.Add("force ", f, " chains ", inChain, " cities but owns ", owned);
        }
    }
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        if (IsCityUnowned(c) && (GetNextCityOfForce(c) != 255 || GetCityFirstOfficer(c) != NO_OFFICER)) {
            v.Add("unowned city ", c, " is chained or has serving officers");
        }
    }
}

void CheckForces(Violations& v)
{
    u32 living = 0;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (IsForceSlotEmpty(f)) {
            if (GetForceFirstCity(f) != 255 || GetForceAdvisor(f) != NO_OFFICER) {
                v.Add("empty force slot ", f, " keeps cities or an advisor");
            }
            continue;
        }
        ++living;
        u32 ruler = GetForceRuler(f);
        if (GetOfficerForce(ruler) != f || GetOfficerStatus(ruler) != OFFICER_STATUS_RULER) {
            v.Add("ruler ", ruler, " of force ", f, " has force ", GetOfficerForce(ruler), " and status ",
                  GetOfficerStatus(ruler));
        }
        u32 advisor = GetForceAdvisor(f);
        if (advisor != NO_OFFICER &&
            (GetOfficerForce(advisor) != f || GetOfficerStatus(advisor) > OFFICER_STATUS_ORDINARY)) {
            v.Add("advisor ", advisor, " of force ", f, " does not serve it");
        }
    }
    if (living != GetForceCount()) {
        v.Add("force count is ", GetForceCount(), " with ", living, " living forces");
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        if (GetOfficerStatus(o) == OFFICER_STATUS_RULER && !IsOfficerRuler(o)) {
            v.Add("officer ", o, " has the ruler status without ruling force ", GetOfficerForce(o));
        }
    }
}

void CheckItems(Violations& v)
{
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        u32 owner = GetItemOwner(item);
        if (owner != NO_OFFICER && ((GetOfficerItemMask(owner) >> item & 1) == 0 || IsOfficerDead(owner))) {
            v.Add("item ", item, " is owned by ", owner, " who lacks its bit or is dead");
        }
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        u32 bits = GetOfficerItemMask(o);
        for (u32 item = 0; item < ITEM_COUNT; ++item) {
            if ((bits >> item & 1) && GetItemOwner(item) != o) {
                v.Add("officer ", o, " holds the bit of item ", item, " owned by ", GetItemOwner(item));
            }
        }
    }
}

}  // namespace

std::vector<std::string> FindWorldInvariantViolations()
{
    Violations v;
    WorldProblem problem;
    if (!ValidateWorld(&problem)) {
        v.Add("invalid world: ", problem.what, " (", problem.id, ")");
        return v.lines;
    }
    CheckOfficerCaps(v);
    CheckForceAndCityCaps(v);
    CheckOfficerLists(v);
    CheckChains(v);
    CheckForces(v);
    CheckItems(v);
    return v.lines;
}

::testing::AssertionResult WorldInvariantsHold()
{
    std::vector<std::string> lines = FindWorldInvariantViolations();
    if (lines.empty()) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const std::string& line : lines) {
        result << line << "\n";
    }
    return result;
}
