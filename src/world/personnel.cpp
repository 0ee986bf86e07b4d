/*
 * Keeps each officer's record in step with the linked lists of his city, and moves him between
 * serving, free, undiscovered, travelling and dead. The per-city calls build on the list
 * primitives and add the governor mark, city and status; the composite moves unlink from the old
 * list before linking into the new one, since a record has a single pair of links. Lookups by
 * person and by force go through two indexes that are rebuilt lazily and rely on the Note calls to
 * hear of changes. The rest derives titles, skills, governors and sort orders from the records.
 */
#include "world/personnel.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/id_sort.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/queries.h"

// One row per skill plan, one column per planned slot, holding the experience that unlocks it.
// Each row must ascend, because LearnSkillsByExperience stops at the first threshold not reached,
// and each value must fit 16 bits.
const u16 g_skillThresholds[SKILL_PLAN_COUNT][6] = {
    {700, 1300, 2600, 5200, 8000, 12000},       {1000, 2000, 4000, 8000, 16000, 32000},
    {1000, 2000, 3000, 4000, 5000, 50000},      {1200, 2400, 4800, 9600, 14400, 28800},
    {1300, 2600, 5200, 8000, 12000, 16000},     {2400, 4800, 9600, 12000, 18000, 24000},
    {3000, 6000, 9000, 12000, 15000, 18000},    {6000, 12000, 18000, 27000, 36000, 45000},
    {10000, 13000, 16000, 19000, 22000, 25000}, {10000, 11000, 12000, 30000, 31000, 32000},
    {11000, 12000, 21000, 22000, 41000, 42000}, {12000, 18000, 24000, 36000, 48000, 60000},
    {15000, 21000, 27000, 33000, 39000, 51000}, {20000, 25000, 30000, 35000, 40000, 45000},
    {24000, 28000, 32000, 36000, 40000, 48000}, {30000, 35000, 40000, 45000, 50000, 60000},
};

constexpr u16 g_specialPersonIds[8] = {492, 493, 494, 495, 496, 497, 498, 499};
// IsSpecialPerson answers with one comparison: the ids run without a gap.
static_assert([] {
    for (u32 i = 1; i < std::size(g_specialPersonIds); ++i) {
        if (g_specialPersonIds[i] != g_specialPersonIds[0] + i) {
            return false;
        }
    }
    return true;
}());

namespace {

constexpr u32 SKILL_LEARNED_MESSAGE = 18009;
constexpr u32 SKILL_LEARNED_SOUND = 8;
// In tenths of the message pause, as ShowWorldMessageTimed takes it.
constexpr u32 SKILL_LEARNED_PAUSE = 2;
// Hostility written in both directions between a newly founded force and each force slot.
constexpr u32 JOIN_HOSTILITY = 40;

// Collation weights of the GBK lead bytes 0xA6..0xDD.
constexpr u8 NAME_SORT_WEIGHTS[] = {
    0x92, 0x40, 0x42, 0x44, 0x46, 0x48, 0x83, 0x85, 0x87, 0x62, 0x00, 0x41, 0x43, 0x45, 0x47, 0x49, 0x4A, 0x4C, 0x4E,
    0x50, 0x52, 0x54, 0x56, 0x58, 0x5A, 0x5C, 0x5E, 0x60, 0x63, 0x65, 0x67, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x71,
    0x74, 0x77, 0x7A, 0x7D, 0x7E, 0x80, 0x81, 0x82, 0x84, 0x86, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8F, 0x93,
};
// GetNameSortCode indexes the table with the lead byte minus 0xA6, so 56 entries are needed to
// keep 0xDD inside it.
static_assert(sizeof(NAME_SORT_WEIGHTS) == 0xDD - 0xA6 + 1);

OfficerState& Links(u32 officer) { return *GetOfficerState(officer); }

// Finds the force through the officer's record, so it must run before his force is changed;
// afterwards it would look at the wrong force and leave the old one with an advisor who has gone.
void ClearAdvisorPost(u32 officer)
{
    if (IsOfficerAdvisor(officer)) {
        SetForceAdvisor(GetOfficerForce(officer), NO_OFFICER);
    }
}

u32 ServingStatusFor(u32 officer)
{
    return IsOfficerTalented(officer) ? OFFICER_STATUS_COUNSELLOR : OFFICER_STATUS_ORDINARY;
}

// Soldiers handed to a city's reserve; nothing to hand over needs no city.
void HandSoldiersToReserve(u32 city, u32 n, u32 training, u32 morale)
{
    if (n != 0) {
        MergeIntoCityReserve(city, n, training, morale);
    }
}

// A key routine receives nothing but the officer, so the attribute to sort by travels through this
// variable. It is set just before each attribute sort and must not change while one runs.
u32 g_sortAttribute = 0;
u32 SortAttributeKey(u32 officer) { return GetOfficerAttribute(officer, g_sortAttribute); }

// The name as the name sort compares it: the none id is ten blanks.
void CopySortName(u32 officer, char (&out)[12])
{
    const char* name = officer == NO_OFFICER ? "          " : GetOfficerNameOrDash(officer);
    // strncpy leaves no terminator when the name fills the space, hence the explicit zero in the
    // last byte; at most 11 bytes of a name take part in the comparison.
    std::strncpy(out, name, sizeof(out) - 1);
    out[sizeof(out) - 1] = 0;
}

}  // namespace

// ---- list primitives ------------------------------------------------------------------------

void InsertOfficerAtListHead(OfficerListHead head, u32 officer)
{
    u32 old = head.Get();
    OfficerState& s = Links(officer);
    s.nextOfficer = static_cast<u16>(old);
    s.prevOfficer = 0;
    if (IsOfficerIdValid(old)) {
        Links(old).prevOfficer = static_cast<u16>(officer);
    }
    head.Set(officer);
}

void AppendOfficerToList(OfficerListHead head, u32 officer)
{
    // A ruler goes to the front even when appended, so that he heads whichever list he joins.
    if (IsOfficerRuler(officer)) {
        InsertOfficerAtListHead(head, officer);
        return;
    }
    OfficerState& s = Links(officer);
    s.nextOfficer = NO_OFFICER;
    u32 last = head.Get();
    if (!IsOfficerIdValid(last)) {
        s.prevOfficer = 0;
        head.Set(officer);
        return;
    }
    // The list keeps no tail pointer, so the end is found by walking. The step limit stops the
    // walk if damaged links form a loop.
    for (u32 steps = 0; IsOfficerIdValid(Links(last).nextOfficer) && steps < MAX_OFFICERS; ++steps) {
        last = Links(last).nextOfficer;
    }
    Links(last).nextOfficer = static_cast<u16>(officer);
    s.prevOfficer = static_cast<u16>(last);
}

// Walks from the head and remembers the predecessor itself instead of relying on prevOfficer. An
// officer who is not on the list leaves it unchanged.
void RemoveOfficerFromList(OfficerListHead head, u32 officer)
{
    u32 previous = NO_OFFICER;
    u32 at = head.Get();
    for (u32 steps = 0; IsOfficerIdValid(at) && steps < MAX_OFFICERS; ++steps) {
        u32 next = Links(at).nextOfficer;
        if (at == officer) {
            if (previous == NO_OFFICER) {
                head.Set(next);
                if (IsOfficerIdValid(next)) {
                    Links(next).prevOfficer = 0;
                }
            } else {
                Links(previous).nextOfficer = static_cast<u16>(next);
                if (IsOfficerIdValid(next)) {
                    Links(next).prevOfficer = static_cast<u16>(previous);
                }
            }
            // Reset to the state of an unlinked record, so that no stale neighbour can be followed
            // later.
            Links(officer).prevOfficer = 0;
            Links(officer).nextOfficer = NO_OFFICER;
            return;
        }
        previous = at;
        at = next;
    }
}

// ---- per-city lists -------------------------------------------------------------------------

void RemoveServingOfficer(u32 city, u32 officer)
{
    OfficerListHead list = GetCityOfficerListAddress(city);
    RemoveOfficerFromList(list, officer);
    ClearOfficerGovernor(officer);
    if (IsOfficerIdValid(list.Get())) {
        SetOfficerGovernor(list.Get());
    }
}

// Leaves the remaining officers without a new governor if the one removed held the post; naming a
// successor is then up to the caller.
void RemoveServingOfficerKeepGovernor(u32 city, u32 officer)
{
    RemoveOfficerFromList(GetCityOfficerListAddress(city), officer);
    ClearOfficerGovernor(officer);
}

// Places the officer according to rank and settles who governs. His force must be set beforehand,
// since an empty unowned city passes to it, and he must be off any other list.
void AddServingOfficer(u32 city, u32 officer)
{
    OfficerListHead list = GetCityOfficerListAddress(city);
    // The head before the insertion: it tells whether the city was empty and who may have to give
    // up the governor's mark.
    u32 h = list.Get();
    SetOfficerCity(officer, city);
    bool atHead = false;
    if (!IsOfficerIdValid(h)) {
        if (IsCityUnowned(city)) {
            ChangeCityOwner(city, GetOfficerForce(officer));
        }
        SetOfficerGovernor(officer);
    } else if (IsOfficerGovernor(officer)) {
        // A governor arriving where the head already governs loses his mark and joins at the end.
        // If the head bears no mark, the newcomer keeps his and goes to the front.
        if (IsOfficerGovernor(h) && !IsOfficerRuler(officer)) {
            ClearOfficerGovernor(officer);
        } else {
            atHead = true;
        }
    }
    // A ruler displaces the sitting governor in any case. The old head loses the mark first, so
    // that two officers do not carry it at once.
    if (IsOfficerRuler(officer)) {
        if (IsOfficerIdValid(h)) {
            ClearOfficerGovernor(h);
        }
        SetOfficerGovernor(officer);
        atHead = true;
    }
    if (atHead) {
        InsertOfficerAtListHead(list, officer);
    } else {
        AppendOfficerToList(list, officer);
    }
}

void RemoveFreeOfficer(u32 city, u32 officer) { RemoveOfficerFromList(GetCityFreeOfficerListAddress(city), officer); }
void RemoveUndiscoveredOfficer(u32 city, u32 officer)
{
    RemoveOfficerFromList(GetCityUndiscoveredListAddress(city), officer);
}
void RemoveTravellingOfficer(u32 city, u32 officer)
{
    RemoveOfficerFromList(GetCityTravellingListAddress(city), officer);
}

// Strips the officer of what tied him to a force and files him as free in the city. The caller
// must have unlinked him from his former list. The advisor post is cleared while his force is
// still known.
void MakeOfficerFree(u32 city, u32 officer)
{
    ClearAdvisorPost(officer);
    ClearOfficerGovernor(officer);
    AppendOfficerToList(GetCityFreeOfficerListAddress(city), officer);
    u32 soldiers = GetOfficerSoldiers(officer);
    if (soldiers != 0) {
        // His city field still names the former city here, so the soldiers stay there and do not
        // follow him to the new one.
        ReturnOfficerSoldiersToCity(officer, GetOfficerCity(officer), soldiers);
    }
    ClearOfficerRebellious(officer);
    if (IsOfficerSecretlySworn(officer)) {
        ClearOfficerSecretlySworn(officer);
        SetOfficerSecretForce(officer, NO_FORCE);
    }
    SetOfficerCity(officer, city);
    SetOfficerStatus(officer, OFFICER_STATUS_FREE);
    SetOfficerTitle(officer, NO_TITLE);
    SetOfficerForce(officer, NO_FORCE);
    SetOfficerManagerDuties(officer, MANAGER_SPECIAL);
    SetOfficerStamina(officer, OFFICER_VALUE_CAP);
    SetOfficerInjury(officer, 0);
}

// Changes the list and the status only; the city field is not written here.
void MakeOfficerUndiscovered(u32 city, u32 officer)
{
    AppendOfficerToList(GetCityUndiscoveredListAddress(city), officer);
    SetOfficerStatus(officer, OFFICER_STATUS_UNDISCOVERED);
}

// His force stays on the record while he travels; only the advisor post is given up. The caller
// must have unlinked him first.
void MakeOfficerTravelling(u32 city, u32 officer)
{
    ClearAdvisorPost(officer);
    AppendOfficerToList(GetCityTravellingListAddress(city), officer);
    SetOfficerCity(officer, city);
    SetOfficerStatus(officer, OFFICER_STATUS_TRAVELLING);
}

// ---- composite moves ------------------------------------------------------------------------

void MoveOfficerToCity(u32 officer, u32 city)
{
    u32 from = GetOfficerCity(officer);
    if (IsOfficerFree(officer)) {
        RemoveFreeOfficer(from, officer);
        MakeOfficerFree(city, officer);
    } else if (IsOfficerTravelling(officer)) {
        RemoveTravellingOfficer(from, officer);
        MakeOfficerTravelling(city, officer);
    } else {
        RemoveServingOfficer(from, officer);
        AddServingOfficer(city, officer);
    }
}

// Removal comes first because it needs the city he serves in. MakeOfficerFree then returns his
// soldiers to that same city, even if he is set free in another.
void DismissOfficer(u32 officer, u32 city)
{
    RemoveServingOfficer(GetOfficerCity(officer), officer);
    MakeOfficerFree(city, officer);
}

void EnlistFreeOfficer(u32 officer, u32 city)
{
    RemoveFreeOfficer(GetOfficerCity(officer), officer);
    SetOfficerStatus(officer, OFFICER_STATUS_ORDINARY);
    // The force has to be in place before AddServingOfficer, which may read it to settle the
    // city's ownership.
    SetOfficerForce(officer, GetCityOwner(city));
    AddServingOfficer(city, officer);
}

void DiscoverOfficer(u32 officer)
{
    u32 city = GetOfficerCity(officer);
    RemoveUndiscoveredOfficer(city, officer);
    MakeOfficerFree(city, officer);
}

void SendOfficerTravelling(u32 officer, u32 city)
{
    RemoveServingOfficer(GetOfficerCity(officer), officer);
    MakeOfficerTravelling(city, officer);
}

// He serves whoever owns the city now, not necessarily the force he left from, and returns with
// loyalty at the cap.
void ReturnTravellingOfficer(u32 officer, u32 city)
{
    RemoveTravellingOfficer(GetOfficerCity(officer), officer);
    SetOfficerStatus(officer, ServingStatusFor(officer));
    SetOfficerForce(officer, GetCityOwner(city));
    SetOfficerLoyalty(officer, OFFICER_VALUE_CAP);
    AddServingOfficer(city, officer);
}

void ReleaseTravellingOfficer(u32 officer)
{
    u32 city = GetOfficerCity(officer);
    RemoveTravellingOfficer(city, officer);
    SetOfficerTravelMonths(officer, 0);
    SetOfficerTitle(officer, NO_TITLE);
    MakeOfficerFree(city, officer);
}

// Training and morale are read for the merge before the soldiers leave the officer, so the reserve
// receives them with his values. The count n must not exceed what he leads.
void ReturnOfficerSoldiersToCity(u32 officer, u32 city, u32 n)
{
    MergeIntoCityReserve(city, n, GetOfficerTraining(officer), GetOfficerMorale(officer));
    RemoveOfficerSoldiers(officer, n);
}

// ---- joining, dying, founding ---------------------------------------------------------------

u32 ComputeJoinLoyalty(u32 officer, u32 force, u32 way)
{
    u32 ruler = GetForceRuler(force);
    i32 d = ruler == NO_OFFICER ? 0 : static_cast<i32>(GetCompatibilityDistance(officer, ruler));
    i32 l = static_cast<i32>(GetOfficerLoyalty(officer));
    i32 loyalty;
    switch (way) {
        case JOIN_CHANGES_SIDES:
        // With d = 50 this gives 100 - 10 - (0..2), so 88 to 90; the old loyalty plays no part.
        case JOIN_FREE_OFFICER: loyalty = 100 - d / 5 - static_cast<i32>(RandomBelow(3)); break;
        // The less loyal he was, the better he takes the change: l = 60 gives 89 + 4 = 93.
        case JOIN_IN_BATTLE: loyalty = 89 + (100 - l) / 10; break;
        // With l = 80 and d = 40 this gives (80 - 20 + 100) / 2 = 80.
        case JOIN_NEW_RULER: loyalty = (l - d / 2 + 100) / 2; break;
        // With d = 50 and l = 70 this gives 100 - 12 + (0..9), so 88 to 97; small d and l can pass
        // 100 and are cut back by the clamp.
        case JOIN_CAPTIVE: loyalty = 100 - (d + l) / 10 + static_cast<i32>(RandomBelow(10)); break;
        default: loyalty = 100; break;
    }
    return loyalty > 100 ? 100 : loyalty < 0 ? 0 : static_cast<u32>(loyalty);
}

// Moves an officer into a force and city and resets what bound him to the old one. Only the first
// two ways unlink him here. Battle recruits and captives are put on no city list, and for any
// other way the caller must have unlinked him already.
void JoinOfficerToForce(u32 officer, u32 force, u32 city, u32 way)
{
    // Kept because AddServingOfficer overwrites the city field, while his surplus soldiers still
    // belong to the city he came from.
    u32 formerCity = GetOfficerCity(officer);
    if (way == JOIN_CHANGES_SIDES) {
        RemoveServingOfficer(formerCity, officer);
    } else if (way == JOIN_FREE_OFFICER) {
        RemoveFreeOfficer(formerCity, officer);
    }
    SetOfficerFormerForce(officer, NO_FORCE);
    SetOfficerManagerDuties(officer, MANAGER_SPECIAL);
    // Compared while the record still names the old force. Staying within the same force costs him
    // neither his action nor the advisor post.
    if (force != GetOfficerForce(officer)) {
        SetOfficerActed(officer);
        ClearAdvisorPost(officer);
    }
    // An agent joining the force that planted him is coming home: full loyalty, and his cover is
    // ended. An agent of some other force keeps his mission and only has his month count
    // restarted.
    if (IsOfficerAgentOf(officer, force)) {
        SetOfficerLoyalty(officer, OFFICER_VALUE_CAP);
        ClearOfficerPlantedAgent(officer);
        SetOfficerSecretForce(officer, NO_FORCE);
        SetOfficerAgentMonths(officer, 0);
    } else {
        // Must run before anything else writes the loyalty, since the formula reads the old value.
        SetOfficerLoyalty(officer, ComputeJoinLoyalty(officer, force, way));
        if (IsOfficerPlantedAgent(officer)) {
            SetOfficerAgentMonths(officer, 0);
        }
    }
    if (IsOfficerSecretlySworn(officer)) {
        ClearOfficerSecretlySworn(officer);
        SetOfficerSecretForce(officer, NO_FORCE);
        SetOfficerAgentMonths(officer, 0);
    }
    ClearOfficerGovernor(officer);
    ClearOfficerRebellious(officer);
    SetOfficerTitle(officer, NO_TITLE);
    SetOfficerStatus(officer, ServingStatusFor(officer));
    SetOfficerForce(officer, force);

    u32 soldiers = GetOfficerSoldiers(officer);
    u32 morale = GetOfficerMorale(officer);
    u32 training = GetOfficerTraining(officer);
    if (way == JOIN_IN_BATTLE || way == JOIN_CAPTIVE) {
        SetOfficerCity(officer, city);
        // There is no former city to repay here, so a surplus goes to the reserve of the new city.
        formerCity = city;
    } else {
        AddServingOfficer(city, officer);
        // Tested after AddServingOfficer, which decides whether he governs. Anyone but the
        // governor arrives without troops, and all his soldiers go to the reserve of the former
        // city.
        if (!IsOfficerGovernor(officer)) {
            SetOfficerSoldiers(officer, 0);
            HandSoldiersToReserve(formerCity, soldiers, training, morale);
            return;
        }
    }
    // Title and status were reset above, so this is the ceiling of an untitled officer or of a
    // counsellor, not the one he had before.
    u32 maximum = GetOfficerMaxSoldiers(officer);
    if (soldiers > maximum) {
        RemoveOfficerSoldiers(officer, soldiers - maximum);
        HandSoldiersToReserve(formerCity, soldiers - maximum, training, morale);
    }
}

void JoinOfficerToCityOwner(u32 officer, u32 city, u32 way)
{
    JoinOfficerToForce(officer, GetCityOwner(city), city, way);
}

// Takes the officer off the list his status points to and settles his items: outside service they
// are taken from him, in service they pass to his ruler. The dead status is written last, because
// the steps before it still need the old status and force.
void KillOfficer(u32 officer)
{
    u32 city = GetOfficerCity(officer);
    u32 status = GetOfficerStatus(officer);
    if (status == OFFICER_STATUS_TRAVELLING || status == OFFICER_STATUS_FREE || status == OFFICER_STATUS_UNDISCOVERED) {
        if (status == OFFICER_STATUS_TRAVELLING) {
            RemoveTravellingOfficer(city, officer);
        } else if (status == OFFICER_STATUS_FREE) {
            RemoveFreeOfficer(city, officer);
        } else {
            RemoveUndiscoveredOfficer(city, officer);
        }
        TakeAllItemsFromOfficer(officer);
    } else {
        ClearAdvisorPost(officer);
        // An officer without a city is on no serving list, so there is nothing to unlink.
        if (city != NO_CITY) {
            RemoveServingOfficer(city, officer);
        }
        if (IsOfficerRuler(officer)) {
            // Called after he has left the city list but while his record still marks him as
            // ruler.
            HandleWorldRulerDeath(officer);
        } else {
            TransferAllItems(officer, GetOfficerRuler(officer));
        }
    }
    SetOfficerStatus(officer, OFFICER_STATUS_DEAD);
}

// Founds a force in the given slot. The officer gives up any advisor post under his old force
// first, and the slot is dissolved before the new ruler is written. City lists are not touched
// here.
void MakeOfficerRuler(u32 force, u32 officer)
{
    ClearAdvisorPost(officer);
    DissolveForce(force);
    SetOfficerForce(officer, force);
    SetForceRuler(force, officer);
    SetOfficerTitle(officer, NO_TITLE);
    SetOfficerStatus(officer, OFFICER_STATUS_RULER);
    SetOfficerManagerDuties(officer, RULER_DUTIES);
    SetForceCount(GetForceCount() + 1);
    // The loop also passes the force itself, so its entry towards itself is set to the same value.
    for (u32 other = 1; other <= MAX_FORCES; ++other) {
        SetForceHostility(force, other, JOIN_HOSTILITY);
        SetForceHostility(other, force, JOIN_HOSTILITY);
    }
}

// ---- lookups --------------------------------------------------------------------------------

namespace {

// Person ids are 16 bits: the index answers each with the first living record that carries it.
constexpr u32 PERSON_ID_COUNT = 0x10000;
// The value 0 can stand for none because officer ids run from 1.
u16 s_officerOfPerson[PERSON_ID_COUNT];  // officer id, 0 for none
// Lets a rebuild clear just the entries of the previous build instead of all 65536.
u16 s_indexedPerson[MAX_OFFICERS];  // the id each record had when the index was built
bool s_personIndexStale = true;
// Covers both indexes, the one by person and the one by force.
bool s_officerIndexCheck = false;

// A record keeps its force in a byte: one set of records for every value it can hold, so that
// the index answers for any force a scan of the records could be asked about.
constexpr u32 FORCE_BYTE_VALUES = 256;
constexpr u32 OFFICER_SET_WORDS = (MAX_OFFICERS + 63) / 64;
u64 s_officersOfForce[FORCE_BYTE_VALUES][OFFICER_SET_WORDS];  // bit i: record i names the force
// Tells FileUnderForce which set holds a record's bit, so that refiling touches two words and
// searches nothing.
u8 s_indexedForce[MAX_OFFICERS];  // the force each record is filed under
bool s_forceIndexStale = true;

// Takes the raw state flags, not a bare status. A waiting officer counts as not living, the same
// as a dead one.
bool IsLivingStatus(u32 stateFlags)
{
    const u32 status = stateFlags & STATE_STATUS_MASK;
    return status != OFFICER_STATUS_DEAD && status != OFFICER_STATUS_WAITING;
}

void RebuildPersonIndex()
{
    // All old entries go before any new one is written. In a single loop, clearing one record's
    // old id could erase an entry just stored for another record.
    for (u32 i = 0; i < MAX_OFFICERS; ++i) {
        s_officerOfPerson[s_indexedPerson[i]] = 0;
    }
    // From the last record down, so that the first one carrying a person id keeps it.
    for (u32 i = MAX_OFFICERS; i-- > 0;) {
        const u16 person = g_officerProfiles[i].personId;
        s_indexedPerson[i] = person;
        if (IsLivingStatus(g_officerStates[i].stateFlags)) {
            s_officerOfPerson[person] = static_cast<u16>(i + 1);
        }
    }
    s_personIndexStale = false;
}

u32 ScanForPerson(u32 person)
{
    for (u32 i = 0; i < MAX_OFFICERS; ++i) {
        if (g_officerProfiles[i].personId == person && IsLivingStatus(g_officerStates[i].stateFlags)) {
            return i + 1;
        }
    }
    return NO_OFFICER;
}

// Clears the old bit before setting the new one, so that filing under the same force again leaves
// the bit set. Record index 70 is bit 6 of word 1.
void FileUnderForce(u32 i, u8 force)
{
    s_officersOfForce[s_indexedForce[i]][i / 64] &= ~(u64{1} << (i % 64));
    s_officersOfForce[force][i / 64] |= u64{1} << (i % 64);
    s_indexedForce[i] = force;
}

void RebuildForceIndex()
{
    // The sets need no clearing beforehand: each record is taken out of the set it was last filed
    // under. On the first build the bits to clear are simply not set yet.
    for (u32 i = 0; i < MAX_OFFICERS; ++i) {
        FileUnderForce(i, g_officerStates[i].force);
    }
    s_forceIndexStale = false;
}

// The first record from index `from` on that is filed under the force, as an officer id.
u32 NextFiledOfficer(u32 force, u32 from)
{
    // Reached when the previous answer was the last officer id; it also keeps the word index
    // inside the set.
    if (from >= MAX_OFFICERS) {
        return NO_OFFICER;
    }
    const u64* set = s_officersOfForce[force];
    u32 word = from / 64;
    // Masks off the records before `from` in the first word. With from = 70, bits 0 to 5 of word 1
    // are dropped; if bit 10 is the next one set, the answer is 64 + 10 + 1 = officer 75.
    u64 bits = set[word] & (~u64{0} << (from % 64));
    while (bits == 0) {
        if (++word == OFFICER_SET_WORDS) {
            return NO_OFFICER;
        }
        bits = set[word];
    }
    return word * 64 + static_cast<u32>(std::countr_zero(bits)) + 1;
}

u32 ScanForForce(u32 force, u32 from)
{
    for (u32 i = from; i < MAX_OFFICERS; ++i) {
        if (g_officerStates[i].force == force) {
            return i + 1;
        }
    }
    return NO_OFFICER;
}

// The tests' comparison of an index's answer with a scan's: a disagreement is reported as a
// world fault, with a line on stderr, and the scan is believed.
u32 CheckedAnswer(const char* index, const char* keyName, u32 key, u32 indexed, u32 scanned)
{
    if (indexed != scanned) {
        std::fprintf(stderr, "heshuan: the %s was out of step for %s %u (records written directly)\n", index, keyName,
                     static_cast<unsigned>(key));
        ReportWorldIdFault(index, key);
    }
    return scanned;
}

}  // namespace

// For changes to the records as a whole. Nothing is rebuilt here; the next lookup of each kind
// does that.
void NoteOfficerRecordsChanged()
{
    s_personIndexStale = true;
    s_forceIndexStale = true;
}

// Takes the state flags before and after the change. A step such as ordinary to counsellor leaves
// the person index valid, so only crossing between living and not living costs a rebuild.
void NoteOfficerStatusChange(u32 before, u32 after)
{
    if (IsLivingStatus(before) != IsLivingStatus(after)) {
        s_personIndexStale = true;
    }
}

// Call it after the record has been written, since the new force is read from there. A stale index
// is left alone because its rebuild will pick up the change anyway.
void NoteOfficerForceChange(u32 officer)
{
    if (!s_forceIndexStale && IsOfficerIdValid(officer)) {
        FileUnderForce(officer - 1, g_officerStates[officer - 1].force);
    }
}

void SetOfficerPersonIndexCheck(bool on) { s_officerIndexCheck = on; }

u32 FindOfficerByPersonId(u32 person)
{
    // The index has entries for 16-bit ids only; a larger id cannot belong to a record.
    if (person >= PERSON_ID_COUNT) {
        return NO_OFFICER;
    }
    if (s_personIndexStale) {
        RebuildPersonIndex();
    }
    const u32 officer = s_officerOfPerson[person] == 0 ? NO_OFFICER : s_officerOfPerson[person];
    return s_officerIndexCheck ? CheckedAnswer("officer person index", "person", person, officer, ScanForPerson(person))
                               : officer;
}

// Steps through a force: start with NO_OFFICER, then pass each answer back until NO_OFFICER
// returns. The index looks at the force alone, so dead and waiting records that still name it are
// returned too.
u32 NextOfficerOfForce(u32 force, u32 officer)
{
    // Officer ids run from 1, so the records after `officer` start at index `officer`.
    const u32 from = officer == NO_OFFICER ? 0 : officer;
    if (force >= FORCE_BYTE_VALUES) {
        return NO_OFFICER;
    }
    if (s_forceIndexStale) {
        RebuildForceIndex();
    }
    const u32 next = NextFiledOfficer(force, from);
    return s_officerIndexCheck ? CheckedAnswer("officer force index", "force", force, next, ScanForForce(force, from))
                               : next;
}

// Finds the first record free for reuse. Waiting officers do not count as dead here, although the
// person index skips both.
u32 FindDeadOfficerSlot()
{
    for (u32 officer = 1; officer <= MAX_OFFICERS; ++officer) {
        if (IsOfficerDead(officer)) {
            return officer;
        }
    }
    return NO_OFFICER;
}

// The order of the tests sets the priority: a ruler who also bears the governor's mark shows as
// ruler or emperor, and a governor's mark hides a counsellor's status.
u32 GetOfficerDisplayStatus(u32 officer)
{
    if (IsOfficerRuler(officer)) {
        return IsOfficerEmperor(officer) ? DISPLAY_STATUS_EMPEROR : OFFICER_STATUS_RULER;
    }
    return IsOfficerGovernor(officer) ? DISPLAY_STATUS_GOVERNOR : GetOfficerStatus(officer);
}

const char* GetOfficerStatusName(u32 officer)
{
    static const char* const g_officerStatusNames[11] = {
        "君主"_gbk, "军师"_gbk, "一般"_gbk, "修行"_gbk, "在野"_gbk, "未发现"_gbk,
        "待命"_gbk, "死亡"_gbk, "将军"_gbk, "太守"_gbk, "皇帝"_gbk,
    };
    return g_officerStatusNames[GetOfficerDisplayStatus(officer)];
}

u32 GetOfficerStatusSortKey(u32 officer)
{
    // Rank by display status 0..10: ruler, counsellor, ordinary, travelling, free, undiscovered,
    // waiting, dead, general, governor, emperor.
    static constexpr u32 RANKS[11] = {10, 8, 6, 5, 4, 3, 2, 1, 7, 9, 11};
    // Doubling leaves the lowest bit for kinship, so kin sort just above others of equal rank
    // without passing the next rank: a governor has 18, a governor related to the ruler 19, a
    // ruler 20.
    u32 key = 2 * RANKS[GetOfficerDisplayStatus(officer)];
    u32 ruler = GetOfficerRuler(officer);
    if (ruler != NO_OFFICER && AreKinsmen(officer, ruler)) {
        ++key;
    }
    return key;
}

bool IsSpecialPerson(u32 officer)
{
    // The subtraction makes one comparison enough: 495 gives 3 and passes, 500 gives 8 and fails,
    // and 491 wraps to a huge unsigned value and fails too.
    return GetOfficerPersonId(officer) - g_specialPersonIds[0] < std::size(g_specialPersonIds);
}

// The range includes the special persons 492 to 499.
bool IsHistoricalOfficer(u32 officer) { return GetOfficerPersonId(officer) < 500; }

// ---- abilities and rank ---------------------------------------------------------------------

bool IsOfficerTalented(u32 officer)
{
    return GetOfficerBaseIntelligence(officer) >= 90 && GetOfficerBasePolitics(officer) >= 80;
}

OfficerAbilities GetOfficerAbilities(u32 officer, bool withItems)
{
    if (withItems) {
        // The values fill the struct by position, so both lists must keep the same order as its
        // members.
        return {GetOfficerIntelligence(officer), GetOfficerWar(officer), GetOfficerCharisma(officer),
                GetOfficerPolitics(officer)};
    }
    return {GetOfficerBaseIntelligence(officer), GetOfficerBaseWar(officer), GetOfficerBaseCharisma(officer),
            GetOfficerBasePolitics(officer)};
}

u32 GetOfficerAbilityAverage(u32 officer, bool withItems)
{
    OfficerAbilities a = GetOfficerAbilities(officer, withItems);
    // Integer division drops the remainder: 90 + 85 + 70 + 78 = 323 gives 80.
    return (a.war + a.intelligence + a.politics + a.charisma) / 4;
}

u32 GetOfficerAbilityAverageWithItems(u32 officer) { return GetOfficerAbilityAverage(officer, true); }

// Charisma is left out of the comparison.
u32 GetOfficerBestAbility(u32 officer, bool withItems)
{
    OfficerAbilities a = GetOfficerAbilities(officer, withItems);
    u32 best = a.war > a.intelligence ? a.war : a.intelligence;
    return best > a.politics ? best : a.politics;
}

u32 GetOfficerBestAbilityWithItems(u32 officer) { return GetOfficerBestAbility(officer, true); }

u32 GetOfficerMaxSoldiers(u32 officer)
{
    // Tested before the title, so a title makes no difference to a ruler or counsellor.
    if (IsOfficerRuler(officer) || IsOfficerCounsellor(officer)) {
        return RULER_MAX_SOLDIERS;
    }
    u32 title = GetOfficerTitle(officer);
    return title == NO_TITLE ? UNTITLED_MAX_SOLDIERS : GetTitleMaxSoldiers(title);
}

// Returns the first title in table order whose fame requirement the officer meets. Unless holders
// are ignored, titles held by living officers of his force are passed over, his own among them.
u32 FindReachableTitle(u32 officer, bool ignoreHolders)
{
    bool taken[TITLE_COUNT] = {};
    if (!ignoreHolders) {
        u32 force = GetOfficerForce(officer);
        for (u32 other = 1; other <= MAX_OFFICERS; ++other) {
            u32 title = GetOfficerTitle(other);
            // The bounds test also keeps NO_TITLE from being used as an index.
            if (title < TITLE_COUNT && !IsOfficerDead(other) && !IsOfficerWaiting(other) &&
                GetOfficerForce(other) == force) {
                taken[title] = true;
            }
        }
    }
    u32 fame = GetOfficerFame(officer);
    for (u32 title = 0; title < TITLE_COUNT; ++title) {
        if (fame >= GetTitleRequiredFame(title) && !taken[title]) {
            return title;
        }
    }
    return NO_TITLE;
}

bool CanOfficerHoldTitle(u32 officer)
{
    return !IsOfficerCounsellor(officer) && !IsOfficerRuler(officer) && FindReachableTitle(officer, true) != NO_TITLE;
}

// Holders are ignored, so a yes means that his fame reaches a title with a higher soldier limit
// than his present one, not that this title is vacant.
bool CanOfficerBePromoted(u32 officer)
{
    if (IsOfficerCounsellor(officer) || IsOfficerRuler(officer) || GetOfficerForce(officer) == NO_FORCE) {
        return false;
    }
    const u32 title = FindReachableTitle(officer, true);
    return title != NO_TITLE && GetTitleMaxSoldiers(title) > GetOfficerMaxSoldiers(officer);
}

// Does not check whether the slot was learned before; LearnSkillsByExperience sees to that. Only
// officers of a player's force raise the notice.
void LearnPlannedSkill(u32 officer, u32 slot)
{
    IncOfficerLearnedSkillCount(officer);
    u32 skill = GetOfficerPlannedSkill(officer, slot);
    GiveOfficerSkill(officer, skill);
    if (IsOfficerOfPlayerForce(officer)) {
        ShowWorldMessageTimed(SKILL_LEARNED_MESSAGE, officer, GetSkillName(skill), SKILL_LEARNED_SOUND,
                              SKILL_LEARNED_PAUSE);
    }
}

// Grants each planned skill whose threshold has been reached. Plan 0 with 3000 experience and one
// skill learned: slots 0 to 2 pass (700, 1300, 2600), slot 0 is skipped, 1 and 2 are learned, and
// 5200 ends the loop.
void LearnSkillsByExperience(u32 officer)
{
    // Read once before the loop, although LearnPlannedSkill raises the stored count on the way;
    // the test against it must use the count at the start.
    u32 learned = GetOfficerLearnedSkillCount(officer);
    u32 plan = GetOfficerSkillPlan(officer);
    if (learned >= PLANNED_SKILL_SLOTS) {
        return;
    }
    if (plan >= SKILL_PLAN_COUNT) {
        ReportWorldIdFault("skill plan", plan);
        return;
    }
    u32 experience = GetOfficerExperience(officer);
    for (u32 slot = 0; slot < PLANNED_SKILL_SLOTS && experience >= g_skillThresholds[plan][slot]; ++slot) {
        if (slot >= learned) {
            LearnPlannedSkill(officer, slot);
        }
    }
}

// ---- governors ------------------------------------------------------------------------------

u32 GetGovernorWeight(u32 officer)
{
    u32 weight =
        GetOfficerAbilityAverageWithItems(officer) / 2 + GetOfficerFame(officer) / 100 + GetOfficerLoyalty(officer);
    u32 ruler = GetOfficerRuler(officer);
    return weight + (ruler != NO_OFFICER && AreKinsmen(officer, ruler) ? 1000 : 0) + 1;
}

// Chooses and appoints the governor, or returns NO_OFFICER when the city has nobody serving or the
// person cancels. A lone officer or a ruler at the head is taken without asking.
u32 ChooseCityGovernor(u32 city)
{
    // The callers hold lists of their own in the shared buffer.
    u32 saved[MAX_OFFICERS + 1];
    std::memcpy(saved, g_officerIdList, sizeof(saved));
    u32 count = ListCityOfficersWeighted(QUERY_SERVING | QUERY_PICK_MAX, city, GetGovernorWeight, g_officerIdList);
    u32 chosen = NO_OFFICER;
    u32 head = g_officerIdList[0];
    if (count == 1 || (count > 0 && IsOfficerRuler(head))) {
        chosen = head;
    } else if (count > 0 && IsPlayerCity(city)) {
        // The present governor is shown among the rest while the person picks; a cancelled
        // pick leaves him in office, so that the city's head still bears the mark.
        bool wasGovernor = IsOfficerGovernor(head);
        ClearOfficerGovernor(head);
        chosen = PickCityGovernor(city, g_officerIdList);
        if (chosen == NO_OFFICER && wasGovernor) {
            SetOfficerGovernor(head);
        }
    } else if (count > 0) {
        // The query above ran with QUERY_PICK_MAX, so the officer with the highest
        // GetGovernorWeight is already known.
        chosen = g_queryPicks.officerMax;
    }
    if (chosen != NO_OFFICER) {
        AppointCityGovernor(city, chosen);
    }
    // Runs on every path, after the pick and the appointment, so the callers find their list as
    // they left it.
    std::memcpy(g_officerIdList, saved, sizeof(saved));
    return chosen;
}

// ---- randomisers ----------------------------------------------------------------------------

void RandomizeOfficerCompatibility(u32 officer) { SetOfficerCompatibility(officer, RandomBelow(COMPATIBILITY_CIRCLE)); }

void RandomizeOfficerTraits(u32 officer)
{
    // Gives a lifespan of 3 to 7.
    SetOfficerLifespan(officer, RandomBelow(5) + 3);
    SetOfficerAmbition(officer, RandomBelow(16));
    SetOfficerFaithfulness(officer, RandomBelow(16));
    SetOfficerCalmness(officer, RandomBelow(8));
    SetOfficerBravery(officer, RandomBelow(8));
}

void RandomizeOfficerAffinityAndTraits(u32 officer)
{
    RandomizeOfficerCompatibility(officer);
    RandomizeOfficerTraits(officer);
}

// ---- sorts ----------------------------------------------------------------------------------

void SortOfficerListWithOrder(u32* list, OfficerKeyRoutine key, bool ascending, u32* companion)
{
    SortIdListByKey(list, NO_OFFICER, key, ascending, companion);
}

// Sorts from the highest key down; call the variant with the order flag for ascending lists.
void SortOfficerListByKey(u32* list, OfficerKeyRoutine key, u32* companion)
{
    SortOfficerListWithOrder(list, key, false, companion);
}

void SortOfficerListByAttributeWithOrder(u32* list, u32 attributeIndex, bool ascending, u32* companion)
{
    g_sortAttribute = attributeIndex;
    SortOfficerListWithOrder(list, SortAttributeKey, ascending, companion);
}

void SortOfficerListByAttribute(u32* list, u32 attributeIndex, u32* companion)
{
    SortOfficerListByAttributeWithOrder(list, attributeIndex, false, companion);
}

// Maps a byte to its place in the name order: the end of a name comes first, then the weighted
// lead bytes at 0x83xx, then other bytes at 0xFFxx by value. So 0xA6 becomes 0x8392, and the blank
// of an empty slot 0xFF20.
u32 GetNameSortCode(u8 b, u8 c)
{
    (void)c;
    if (b == 0) {
        return 0;
    }
    if (b >= 0xA6 && b <= 0xDD) {
        return 0x8300u + NAME_SORT_WEIGHTS[b - 0xA6];
    }
    return 0xFF00u + b;
}

// Puts the ids at i and j in order by the first byte where their names differ, and returns whether
// it swapped them. Equal names are never swapped.
bool OrderPairByName(bool ascending, i32 i, i32 j, u32* ids)
{
    char a[12];
    char b[12];
    CopySortName(ids[i], a);
    CopySortName(ids[j], b);
    std::size_t k = 0;
    // Stops at the first difference or at the common end; the forced zero in the last byte bounds
    // it for both buffers.
    while (a[k] == b[k] && a[k] != 0) {
        ++k;
    }
    if (a[k] == b[k]) {
        return false;
    }
    auto code = [](const char* s, std::size_t at) {
        u8 first = static_cast<u8>(s[at]);
        // The following byte is read only when this one is not the terminator, which keeps the
        // access inside the buffer.
        return GetNameSortCode(first, first != 0 ? static_cast<u8>(s[at + 1]) : 0);
    };
    u32 codeA = code(a, k);
    u32 codeB = code(b, k);
    if (ascending ? codeB < codeA : codeA < codeB) {
        u32 t = ids[i];
        ids[i] = ids[j];
        ids[j] = t;
        return true;
    }
    return false;
}

// Takes the direction as `descending`, the reverse of the flag in the other sorts, and needs the
// count instead of relying on the terminator.
void SortOfficerListByName(u32 count, u32* list, bool descending, u32* companion1, u32* companion2)
{
    MarkFaceBufferEmpty();
    BubbleSortByKeys(static_cast<i32>(count), !descending, OrderPairByName, list, companion1, companion2);
}

// The third argument grows with the list up to a ceiling: 100 ids give 400, while 150 or more give
// 600.
void ShuffleIdList(u32* list, u32 n) { ShuffleArray(list, n, 4 * n < 600 ? 4 * n : 600); }
