/*
 * Turns the results of numbered event scripts into changes of loyalty, fame, wealth, service and
 * city ownership. RunHistoricalEvents walks the groups, RunHistoricalGroup picks a runner, and the
 * runner starts a script and applies its result before starting the next, so later scripts meet a
 * world already changed. People are looked up from person numbers at the moment of use and may be
 * missing, so the small helpers at the top accept NO_OFFICER or a useless city and do nothing.
 * EVENT_FLAG_HOUSE_HEIR links scripts to effects: SecedeCity1 and FallOfHouse read it and clear
 * it, and the monthly run clears it once more at its end.
 */
#include "flow/historical_events.h"

#include <algorithm>

#include "flow/event_presentation.h"
#include "flow/quarterly_events.h"
#include "flow/succession.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// The order matters: the result of script 30066 is used as a position in this list, so moving an
// entry changes who is replaced.
inline constexpr u32 SWORN_BROTHERS[5] = {1, 0, 8, 22, 3};
inline constexpr u32 SWORN_REPLACEMENT = 14;
// Indexed by the argument of Proclaim. RunGroup2 passes the result of script 41092 straight in as
// index 1 or 2, so those two entries must stay where they are.
inline constexpr u32 PROCLAIMERS[5] = {35, 59, 60, 63, 31};
// FallOfHouse uses positions 3 to 7 as the officers who are dismissed; the first three entries are
// left out of that loop.
inline constexpr u32 HOUSE_OF_67[8] = {2, 118, 439, 68, 235, 415, 447, 41};
inline constexpr u32 COALITION_LEADERS[2] = {59, 4};
inline constexpr u32 COALITION_PERSONS[10] = {31, 52, 56, 53, 57, 66, 26, 37, 61, 35};
// Two leaders plus ten further persons: the most forces that can join, so the member array in
// FormCoalition needs no bounds test as long as this stays the sum of both lists.
inline constexpr u32 COALITION_MEMBERS = 12;
inline constexpr u32 COALITION_OPPONENT = 67;
inline constexpr u32 BURNED_CITY = 11;
inline constexpr u32 REFUGE_CITY = 13;
// The city values that lose four fifths in the fire. Population, loyalty and reserve soldiers are
// handled separately in BurnCapital.
inline constexpr u32 BURNED_VALUES[4] = {CITY_VALUE_AGRICULTURE, CITY_VALUE_FLOOD_CONTROL, CITY_VALUE_COMMERCE,
                                         CITY_VALUE_DEFENCE};
inline constexpr u32 REBELS[3] = {2, 170, 266};
inline constexpr u32 AGENT_DEATH_MESSAGE = 30045;

// The living officer of a person number, or none.
u32 OfficerOfPerson(u32 person) { return FindOfficerByPersonId(person); }

// Tests only that each person number finds an officer. It says nothing of his force or city, so
// effects that need a force check GetForceOfPerson as well.
bool AllPresent(std::initializer_list<u32> persons)
{
    return std::all_of(persons.begin(), persons.end(), [](u32 p) { return OfficerOfPerson(p) != NO_OFFICER; });
}

// Runs a story's script without arguments; its result picks the outcome (0: nothing happened).
u32 RunStoryScript(u32 number) { return RunEventScript(number); }

// An invalid number or an empty slot is ignored, so the result of GetForceOfPerson can be passed
// in without a test.
void ChangeForceFame(u32 force, u32 n, bool up)
{
    if (!IsForceIdValid(force) || IsForceSlotEmpty(force)) {
        return;
    }
    if (up) {
        AddForceFame(force, n);
    } else {
        SubForceFame(force, n);
    }
}

void ChangeFameOfPerson(u32 person, u32 n, bool up) { ChangeForceFame(GetForceOfPerson(person), n, up); }

// Accepts NO_OFFICER, which lets callers pass the result of OfficerOfPerson directly.
void ChangeLoyalty(u32 officer, u32 n, bool up)
{
    if (officer == NO_OFFICER) {
        return;
    }
    if (up) {
        AddOfficerLoyalty(officer, n);
    } else {
        SubOfficerLoyalty(officer, n);
    }
}

// NO_CITY for a missing person. EnlistInCity, ChangeService and MoveWithinForce all reject an
// invalid city, so the result can go to them unchecked.
u32 OfficerCityOf(u32 person)
{
    u32 o = OfficerOfPerson(person);
    return o == NO_OFFICER ? NO_CITY : GetOfficerCity(o);
}

// Brings a free or undiscovered officer into the service of the owner of an owned city.
bool EnlistInCity(u32 officer, u32 city)
{
    if (officer == NO_OFFICER || !IsCityIdValid(city) || IsCityUnowned(city)) {
        return false;
    }
    // Discovery has to come first: the test below accepts only a free officer, and an undiscovered
    // one would be turned away.
    if (GetOfficerStatus(officer) == OFFICER_STATUS_UNDISCOVERED) {
        DiscoverOfficer(officer);
    }
    // Someone already in service is refused here. Callers use the false result to skip the rank
    // and loyalty that belong to a fresh recruit.
    if (!IsOfficerFree(officer)) {
        return false;
    }
    EnlistFreeOfficer(officer, city);
    return true;
}

// A serving non-ruler officer leaves his force to serve the owner of another owned city.
void ChangeService(u32 officer, u32 city)
{
    if (officer == NO_OFFICER || !IsCityIdValid(city) || IsCityUnowned(city) || IsOfficerRuler(officer)) {
        return;
    }
    // Only counsellors, ordinary officers and free officers may change sides; any other status
    // leaves the officer where he is.
    u32 status = GetOfficerStatus(officer);
    if (status != OFFICER_STATUS_COUNSELLOR && status != OFFICER_STATUS_ORDINARY && status != OFFICER_STATUS_FREE) {
        return;
    }
    // EnlistFreeOfficer expects a free officer, so one in service is first dismissed in his
    // present city. An officer who is already free skips this step and is simply enlisted.
    if (!IsOfficerFree(officer)) {
        DismissOfficer(officer, GetOfficerCity(officer));
    }
    EnlistFreeOfficer(officer, city);
}

// A serving officer moves to a city of his own force.
void MoveWithinForce(u32 officer, u32 city)
{
    if (officer == NO_OFFICER || IsOfficerRuler(officer) || !IsCityIdValid(city)) {
        return;
    }
    // The owner of the target city must be the officer's own force, so a city that was lost in the
    // meantime leaves him in place. Callers that depend on the move must check his city
    // afterwards.
    u32 status = GetOfficerStatus(officer);
    if ((status == OFFICER_STATUS_COUNSELLOR || status == OFFICER_STATUS_ORDINARY) &&
        GetCityOwner(city) == GetOfficerForce(officer)) {
        MoveOfficerToCity(officer, city);
    }
}

void MakeRebellious(u32 person)
{
    u32 o = OfficerOfPerson(person);
    if (o != NO_OFFICER) {
        SetOfficerRebellious(o);
    }
}

// Hostility is stored per direction, so both sides are lowered. Equal or invalid forces are
// ignored, which covers two persons who serve the same ruler and persons without a force.
void LowerMutualHostility(u32 a, u32 b, u32 n)
{
    if (IsForceIdValid(a) && IsForceIdValid(b) && a != b) {
        LowerForceHostility(a, b, n);
        LowerForceHostility(b, a, n);
    }
}

// Needs a valid force as well as a valid city: a free officer staying in a city does not raise its
// loyalty.
void RaiseOwnCityLoyalty(u32 person, u32 n)
{
    u32 o = OfficerOfPerson(person);
    if (o != NO_OFFICER && IsForceIdValid(GetOfficerForce(o)) && IsCityIdValid(GetOfficerCity(o))) {
        AddCityLoyalty(GetOfficerCity(o), n);
    }
}

// ---- group 1: the sworn brothers and city 1 --------------------------------------------------

void RewardForceOfPerson(u32 person, u32 officers, u32 cities)
{
    AdjustForceLoyaltyOfPerson(person, officers, true);
    RaiseCityLoyaltyOfPerson(person, cities);
}

// Tested before script 30065 runs, so the story of the secession is not told when it cannot take
// place. Person 85 must be in city 1, the city must have an owner, and a force slot must be free
// for the new realm.
bool CanCity1Secede()
{
    u32 a = OfficerOfPerson(85);
    if (a == NO_OFFICER || GetOfficerCity(a) != 1 || IsCityUnowned(1)) {
        return false;
    }
    // With a null list the call is used for its count alone; SecedeCity1 later passes an array to
    // get the slot itself.
    if (ListForces(FORCE_QUERY_EMPTY_SLOTS, NO_FORCE, nullptr) == 0) {
        return false;
    }
    // The first officer of the city need not be person 85. A ruler, a planted agent, a secretly
    // sworn officer or a special person in that place blocks the secession.
    u32 head = GetCityFirstOfficer(1);
    return head != NO_OFFICER && !IsOfficerRuler(head) && !IsOfficerPlantedAgent(head) &&
           !IsOfficerSecretlySworn(head) && !IsSpecialPerson(head);
}

void RunGroup1()
{
    if (RunStoryScript(30062) != 0) {
        RewardForceOfPerson(59, 10, 10);
    }
    if (RunStoryScript(30063) != 0) {
        RewardForceOfPerson(35, 10, 10);
        // Runs only after 30063 has had an effect. Results 1 to 4 are passed on as the position
        // for RewardSwornBrothers; other values give no reward.
        u32 k = RunStoryScript(30066);
        if (k >= 1 && k <= 4) {
            RewardSwornBrothers(k);
        }
    }
    if (RunStoryScript(30064) != 0) {
        RewardForceOfPerson(63, 10, 10);
    }
    if (CanCity1Secede()) {
        u32 k = RunStoryScript(30065);
        if (k >= 1 && k <= 4) {
            SecedeCity1(k);
        }
    }
}

// ---- group 2: proclamations -------------------------------------------------------------------

void RunGroup2()
{
    if (RunStoryScript(41093) == 1) {
        Proclaim(0);
    }
    // The result doubles as the index into PROCLAIMERS: 1 picks person 59 and 2 picks person 60.
    u32 r = RunStoryScript(41092);
    if (r == 1 || r == 2) {
        Proclaim(r);
    }
    if (RunStoryScript(41094) == 1) {
        Proclaim(3);
    }
    u32 holder = OfficerOfPerson(31);
    // Without the seal item in the hands of person 31 script 42089 is not started at all, so r
    // still holds the result of 41092 but is no longer used.
    if (holder != NO_OFFICER && IsItemOwnedBy(holder, SEAL_ITEM)) {
        r = RunStoryScript(42089);
        if (r == 1 || r == 2) {
            Proclaim(4);
        }
        // Result 2 proclaims just as result 1 does and also sets the two forces at odds, but only
        // when both persons rule. The hostility is raised from the holder's force towards the
        // other one.
        u32 other = OfficerOfPerson(62);
        if (r == 2 && IsOfficerRuler(holder) && other != NO_OFFICER && IsOfficerRuler(other)) {
            RaiseForceHostility(GetOfficerForce(holder), GetOfficerForce(other), 100);
        }
    }
}

// ---- group 3: the dominant ruler ------------------------------------------------------------------

u32 FindDominantForce()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        u32 ruler = GetForceRuler(force);
        if (ruler == NO_OFFICER || IsOfficerDead(ruler) || GetForceRulerCity(force) == NO_CITY) {
            continue;
        }
        u32 cities = ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr);
        // 35 cities are enough alone; from 30 to 34 the ruler must also own the seal. A ruler with
        // 32 cities therefore qualifies with the seal and not without it.
        if (cities > 34 || (cities >= 30 && IsItemOwnedBy(ruler, SEAL_ITEM))) {
            return force;
        }
    }
    return NO_FORCE;
}

void RunGroup3()
{
    u32 force = FindDominantForce();
    if (force == NO_FORCE) {
        return;
    }
    u32 u = GetForceRuler(force);
    u32 r = RunEventScript(42084, {u});
    if (r == 1) {
        // RewardForceOfPerson works from a person number, so the ruler's officer id is converted
        // first.
        u32 person = GetOfficerPersonId(u);
        RewardForceOfPerson(person, 10, 20);
        SetForceEmperorTitle(force);
    } else if (r == 2) {
        // Result 2 leaves the ruler without the title, and every other occupied force becomes less
        // hostile towards him. His own hostility towards them is unchanged.
        for (u32 other = 1; other <= MAX_FORCES; ++other) {
            if (other != force && !IsForceSlotEmpty(other)) {
                LowerForceHostility(other, force, 20);
            }
        }
    }
}

// ---- group 4 ------------------------------------------------------------------------------------

void RunGroup4()
{
    u32 r = RunStoryScript(47092);
    if (r >= 1 && r <= 3 && AllPresent({59, 35, 38})) {
        u32 c = OfficerOfPerson(38);
        if (r == 1) {
            ChangeFameOfPerson(59, 100, true);
        } else if (r == 2) {
            ChangeFameOfPerson(59, 100, false);
            ChangeLoyalty(c, 15, false);
            ChangeFameOfPerson(35, 100, false);
        } else {
            ChangeFameOfPerson(59, 100, false);
            ChangeFameOfPerson(35, 100, true);
            // The loyalty loss follows the change of service, so it applies to the loyalty he has
            // under his new master. If ChangeService refuses him, for instance because he is a
            // ruler, he still loses the 30.
            ChangeService(c, OfficerCityOf(59));
            ChangeLoyalty(c, 30, false);
        }
    }
    // All three scripts are tried each time, and the persons are looked up again for each one. The
    // script may receive NO_OFFICER arguments, since presence is tested only after it returns.
    for (u32 script : {43112u, 43111u, 43110u}) {
        u32 k =
            RunEventScript(script, {OfficerOfPerson(35), OfficerOfPerson(1), OfficerOfPerson(0), OfficerOfPerson(44)});
        if (k < 2 || k > 4 || !AllPresent({35, 1, 0, 44})) {
            continue;
        }
        if (k == 2) {
            ChangeLoyalty(OfficerOfPerson(1), 10, true);
            ChangeLoyalty(OfficerOfPerson(0), 10, true);
            continue;
        }
        u32 d = OfficerOfPerson(44);
        u32 city = OfficerCityOf(35);
        // Given before the enlistment is tried, so the fame of result 3 is kept even if person 44
        // turns out to be in service already.
        if (k == 3) {
            ChangeFameOfPerson(35, 100, true);
        }
        if (!EnlistInCity(d, city)) {
            continue;
        }
        if (k == 3) {
            ChangeLoyalty(d, 100, true);
        } else {
            // Down by 100 and then up by 75 gives a starting loyalty of 75 whatever it was before,
            // provided the subtraction stops at zero: 40 goes to 0, then to 75.
            ChangeLoyalty(d, 100, false);
            ChangeLoyalty(d, 75, true);
        }
        // Rank and advisor's post come after EnlistInCity has succeeded, because
        // GetOfficerForce(d) names the new master only from then on.
        SetOfficerStatus(d, OFFICER_STATUS_COUNSELLOR);
        SetForceAdvisor(GetOfficerForce(d), d);
    }
}

// ---- group 5: the house of person 67 ------------------------------------------------------------

void RunGroup5()
{
    for (u32 script : {46099u, 46100u, 46101u}) {
        u32 r = RunEventScript(script,
                               {OfficerOfPerson(67), OfficerOfPerson(2), OfficerOfPerson(170), OfficerOfPerson(266)});
        if ((r != 2 && r != 3) || !AllPresent({67, 2, 170, 266})) {
            continue;
        }
        // Result 2 costs the force of person 67 loyalty and fame; results 2 and 3 both go on to
        // make the three rebels rebellious.
        if (r == 2) {
            AdjustForceLoyaltyOfPerson(67, 15, false);
            ChangeFameOfPerson(67, 100, false);
        }
        for (u32 person : REBELS) {
            MakeRebellious(person);
        }
    }
    u32 k = RunStoryScript(46102);
    if (k != 0) {
        FallOfHouse(k);
    }
    // A second way to the same rebellion, tied to a single month: one of flags 13 to 15 must be
    // set and flag 16 must be clear. Missing persons are passed over by MakeRebellious.
    if (GetYear() == 192 && GetMonth() == 4 && !TestEventFlag(16) &&
        (TestEventFlag(13) || TestEventFlag(14) || TestEventFlag(15))) {
        for (u32 person : REBELS) {
            MakeRebellious(person);
        }
    }
}

// ---- group 6: the coalition and the burning of city 11 -------------------------------------------

void RunGroup6()
{
    // Script 42087 follows the founding of the coalition and its result is not used, as with 30067
    // below. During FormCoalition script 42086 may also run, once for each player ruler who is
    // asked.
    if (RunStoryScript(42085) != 0) {
        FormCoalition();
        RunStoryScript(42087);
    }
    u32 r = RunStoryScript(42088);
    if (r == 1 || r == 2) {
        BurnCapital(r);
    }
    RunStoryScript(30067);
}

// ---- group 7: the small effects -------------------------------------------------------------------

// 47093: a palace for 10,000 gold.
void PalaceBuilt(u32 r)
{
    u32 force = GetForceOfPerson(59);
    if (r == 1 && force != NO_FORCE) {
        SubForceGold(force, 10000);
    }
}

// 47094: a great market in city 7.
void GreatMarketOpened(u32 r)
{
    u32 force = GetForceOfPerson(59);
    if (r == 0 || force == NO_FORCE) {
        return;
    }
    // City 7 gains whoever owns it, while the fame goes to the force of person 59.
    AddCityCommerce(7, 100);
    AddCityLoyalty(7, 20);
    AddCityPopulation(7, 500);
    AddForceFame(force, 50);
}

// 47096: person 104 gives person 59 a new law.
void NewLawGiven(u32 r)
{
    if (r == 0 || !AllPresent({59, 104})) {
        return;
    }
    RaiseCityLoyaltyOfPerson(59, 10);
    AdjustForceLoyaltyOfPerson(59, 10, true);
    ChangeLoyalty(OfficerOfPerson(118), 100, true);
    ChangeFameOfPerson(59, 50, true);
}

// 47097: person 71's favourite in charge of city 15, the outspoken one sent away.
void FavouritePutInCharge(u32 r)
{
    if (r == 0 || !AllPresent({71, 83, 302})) {
        return;
    }
    u32 governor = OfficerOfPerson(302);
    MoveWithinForce(governor, 15);
    // MoveWithinForce may have refused the move, so the office is given only if he now stands in
    // city 15 and his own force holds it.
    if (GetOfficerCity(governor) == 15 && GetCityOwner(15) == GetOfficerForce(governor)) {
        AppointCityGovernor(15, governor);
    }
    MoveWithinForce(OfficerOfPerson(83), 41);
    ChangeLoyalty(OfficerOfPerson(83), 10, false);
    ChangeFameOfPerson(71, 50, false);
}

// 41095: person 44 trains the garrison of city 39.
void GarrisonTrained(u32 r)
{
    if (r == 1 && AllPresent({71, 44})) {
        // The move comes before the list is made, so person 44 is among those trained if he could
        // go. The list takes in every serving officer in city 39.
        MoveWithinForce(OfficerOfPerson(44), 39);
        ChangeFameOfPerson(71, 50, true);
        OfficerIdList list;
        ListCityOfficers(QUERY_SERVING, 39, list);
        for (u32 officer : list) {
            AddOfficerMorale(officer, 100);
            AddOfficerTraining(officer, 100);
        }
    } else if (r >= 2 && AllPresent({71, 44})) {
        ChangeLoyalty(OfficerOfPerson(44), 10, false);
        ChangeFameOfPerson(71, 50, false);
    }
}

// 48079: dikes for city 19.
void DikesBuilt(u32 r)
{
    u32 force = GetForceOfPerson(59);
    // Person 322 must be present, since he is the one rewarded. Gold is taken and the city
    // improved only after all tests have passed, and only for result 1.
    if (r != 1 || force == NO_FORCE || OfficerOfPerson(322) == NO_OFFICER) {
        return;
    }
    SubForceGold(force, 3000);
    AddCityFloodControl(19, 25);
    AddCityAgriculture(19, 200);
    AddCityLoyalty(19, 10);
    ChangeLoyalty(OfficerOfPerson(322), 100, true);
    AddForceFame(force, 50);
}

// 48080: the people's grain taken.
void GrainTaken(u32 r)
{
    u32 force = GetForceOfPerson(62);
    if (r == 1 && force != NO_FORCE) {
        AddForceFood(force, 30000);
        SubForceFame(force, 3);
    }
}

// 48083: a recluse asked to serve.
void RecluseFound(u32 r)
{
    if (r != 1 || !AllPresent({35, 108})) {
        return;
    }
    u32 o = OfficerOfPerson(108);
    // Rank and loyalty depend on a successful enlistment; the fame below is granted even if the
    // recluse could not be taken on.
    if (EnlistInCity(o, OfficerCityOf(35))) {
        ChangeLoyalty(o, 100, true);
        SetOfficerStatus(o, OFFICER_STATUS_COUNSELLOR);
    }
    ChangeFameOfPerson(35, 50, true);
}

// 48082: kin by marriage, the enmity ended.
void MarriageEndsEnmity(u32 r)
{
    if (r != 0) {
        LowerMutualHostility(GetForceOfPerson(35), GetForceOfPerson(73), 100);
    }
}

// 48084: the school of person 63.
void StudiesAtTheSchool(u32 r)
{
    if (r == 0 || !AllPresent({63, 29, 211, 122})) {
        return;
    }
    u32 o = OfficerOfPerson(29);
    u32 intelligence = GetOfficerBaseIntelligence(o);
    // Adds up to 5 points but stops at 99: 90 becomes 95 and 96 becomes 99. The test also keeps
    // the unsigned subtraction from wrapping round for a value above 99.
    if (intelligence <= 98) {
        SetOfficerIntelligence(o, intelligence + std::min<u32>(99 - intelligence, 5));
    }
    for (u32 person : {29u, 211u, 122u}) {
        ChangeLoyalty(OfficerOfPerson(person), 10, true);
    }
    ChangeFameOfPerson(63, 50, true);
}

// 49098: old treasure found in city 11.
void OldTreasureFound(u32 r)
{
    u32 owner = GetCityOwner(BURNED_CITY);
    if (r != 0 && owner != NO_FORCE && GetForceRuler(owner) != NO_OFFICER) {
        // Gives 2000, 3000 or 4000 gold.
        AddForceGold(owner, 2000 + 1000 * RandomBelow(3));
        AddForceFame(owner, 50);
    }
}

// 49101: raiders driven off.
void RaidersDrivenOff(u32 r)
{
    if (r == 0) {
        return;
    }
    // The two persons are treated separately, so one who is missing does not cost the other his
    // reward. If both stay in one city, its loyalty is raised twice.
    for (u32 person : {191u, 148u}) {
        u32 o = OfficerOfPerson(person);
        if (o != NO_OFFICER) {
            AddOfficerMorale(o, 100);
            AddOfficerFame(o, 300);
            RaiseOwnCityLoyalty(person, 20);
        }
    }
}

// 49102: old friends meet again.
void OldFriendsReunited(u32 r)
{
    if (r == 0) {
        return;
    }
    ChangeLoyalty(OfficerOfPerson(1), 100, true);
    ChangeLoyalty(OfficerOfPerson(3), 100, true);
    u32 o = OfficerOfPerson(1);
    if (o != NO_OFFICER) {
        AddOfficerFame(o, 300);
        AddOfficerMorale(o, 100);
    }
}

// 49104: an order broken: put to death (1) or pardoned.
void BrokenOrderJudged(u32 r)
{
    if (r == 0 || !AllPresent({59, 43})) {
        return;
    }
    // Execution buys loyalty at the price of fame; any other nonzero result is a pardon, which
    // wins fame and the loyalty of the man himself.
    if (r == 1) {
        AdjustForceLoyaltyOfPerson(59, 10, true);
        RaiseOwnCityLoyalty(59, 10);
        ChangeFameOfPerson(59, 50, false);
        KillIfAlive(OfficerOfPerson(43));
    } else {
        ChangeLoyalty(OfficerOfPerson(43), 100, true);
        ChangeFameOfPerson(59, 50, true);
    }
}

// 50063: a levy urged in city 33: raised (1), refused after the advisor wore himself out (3).
void LevyUrged(u32 r)
{
    u32 owner = GetCityOwner(33);
    if (owner == NO_FORCE || GetForceRuler(owner) == NO_OFFICER) {
        return;
    }
    u32 advisor = GetForceAdvisor(owner);
    if (r == 1) {
        AddCityPopulation(33, 300);
        SubCityLoyalty(33, 10);
        AddCityReserveSoldiers(33, 10000);
        SubForceFame(owner, 50);
    }
    // Result 3 costs the advisor his stamina but leaves city 33 as it was. A force without an
    // advisor still gets the levy of result 1.
    if ((r == 1 || r == 3) && advisor != NO_OFFICER) {
        SubOfficerStamina(advisor, 50);
    }
}

// 50064: person 16 leaves his master for person 63.
void NewMasterChosen(u32 r)
{
    // The force of person 63 is required as well as his presence; otherwise person 16 would gain
    // loyalty without a new master to serve.
    if (r == 0 || !AllPresent({16, 63}) || GetForceOfPerson(63) == NO_FORCE) {
        return;
    }
    u32 o = OfficerOfPerson(16);
    ChangeService(o, OfficerCityOf(63));
    ChangeLoyalty(o, 100, true);
}

// 50065: person 113 called to his ruler's side.
void CalledToTheRulersSide(u32 r)
{
    if (r == 0 || !AllPresent({113, 35})) {
        return;
    }
    u32 o = OfficerOfPerson(113);
    MoveWithinForce(o, OfficerCityOf(35));
    ChangeLoyalty(o, 100, true);
    AddOfficerFame(o, 100);
}

// A newcomer recommended by a companion joins the force of person 59.
void EnlistRecommended(u32 r, u32 newcomer, u32 companion)
{
    if (r == 0 || !AllPresent({newcomer, companion, 59}) || GetForceOfPerson(59) == NO_FORCE) {
        return;
    }
    u32 o = OfficerOfPerson(newcomer);
    // The loyalty belongs to a fresh recruit only. Both men gain fame in either case, even when
    // the newcomer was already in service.
    if (EnlistInCity(o, OfficerCityOf(59))) {
        ChangeLoyalty(o, 100, true);
    }
    AddOfficerFame(o, 200);
    AddOfficerFame(OfficerOfPerson(companion), 200);
}

// 50067: person 12 recommends person 11.
void Person11Recommended(u32 r) { EnlistRecommended(r, 11, 12); }
// 50066: person 6 recommends person 12.
void Person12Recommended(u32 r) { EnlistRecommended(r, 12, 6); }

// 51040: person 250 dies of an illness.
void DeathByIllness(u32 r)
{
    if (r != 0 && GetForceOfPerson(250) != NO_FORCE) {
        KillIfAlive(OfficerOfPerson(250));
    }
}

// 51041: a meeting at the border.
void BorderMeeting(u32 r)
{
    if (r == 0 || !AllPresent({35, 73, 30})) {
        return;
    }
    u32 a = GetForceOfPerson(35);
    u32 b = GetForceOfPerson(73);
    LowerMutualHostility(a, b, 10);
    ChangeForceFame(a, 50, true);
    ChangeForceFame(b, 50, false);
    u32 o = OfficerOfPerson(30);
    // Person 30 gains 20 loyalty if he serves the force of person 35 and loses 10 otherwise. The
    // test for NO_FORCE stops two persons without a force from counting as comrades.
    ChangeLoyalty(o, a != NO_FORCE && GetOfficerForce(o) == a ? 20 : 10, a != NO_FORCE && GetOfficerForce(o) == a);
}

// 51042: the sage's three offers: a rare book, long life, a trial.
void ThreeOffersOfTheSage(u32 r)
{
    u32 o = OfficerOfPerson(59);
    if (r < 1 || r > 3 || o == NO_OFFICER || GetForceOfPerson(59) == NO_FORCE || !IsCityIdValid(GetOfficerCity(o)) ||
        OfficerOfPerson(496) == NO_OFFICER) {
        return;
    }
    if (r == 1) {
        TransferItem(4, o);
    } else if (r == 2) {
        // One year at most per event, and none from 7 upwards, so this offer can raise a lifespan
        // to 7 but no further.
        if (GetOfficerLifespan(o) <= 6) {
            SetOfficerLifespan(o, GetOfficerLifespan(o) + 1);
        }
    } else {
        // The trial leaves an injury of 2 to 5 and takes 100 stamina.
        SetOfficerInjury(o, 2 + RandomBelow(4));
        SubOfficerStamina(o, 100);
    }
}

// One row of the group 7 table. The effect is called for every result, 0 included, so each effect
// routine has to test the result itself before it changes anything.
struct SmallEffect {
    u32 script;
    void (*effect)(u32 result);  // nullptr: the script runs for its story alone
    bool withItem27Holder;
};

// The rows run from top to bottom, and each effect is applied before the next script starts. A row
// marked for the item 27 holder goes to FineHorseGiven instead, so its effect pointer is not used.
const SmallEffect GROUP7[] = {
    {47093, PalaceBuilt, false},
    {47094, GreatMarketOpened, false},
    {47095, nullptr, false},
    {47096, NewLawGiven, false},
    {47097, FavouritePutInCharge, false},
    {41095, GarrisonTrained, false},
    {48079, DikesBuilt, false},
    {48080, GrainTaken, false},
    {48081, nullptr, true},
    {48083, RecluseFound, false},
    {48082, MarriageEndsEnmity, false},
    {48084, StudiesAtTheSchool, false},
    {49098, OldTreasureFound, false},
    {49101, RaidersDrivenOff, false},
    {49100, nullptr, false},
    {49099, nullptr, false},
    {49102, OldFriendsReunited, false},
    {49104, BrokenOrderJudged, false},
    {50063, LevyUrged, false},
    {50064, NewMasterChosen, false},
    {50065, CalledToTheRulersSide, false},
    {50067, Person11Recommended, false},
    {50066, Person12Recommended, false},
    {51040, DeathByIllness, false},
    {51041, BorderMeeting, false},
    {51042, ThreeOffersOfTheSage, false},
};

// 48081: the fine horse (item 27) sent to person 2, who takes service where its holder is.
void FineHorseGiven()
{
    // The holder is passed to the script even if the item has no owner; the test below then stops
    // the effect.
    u32 holder = GetItemOwner(27);
    u32 r = RunEventScript(48081, {holder});
    u32 o = OfficerOfPerson(2);
    if (r != 1 || o == NO_OFFICER || holder == NO_OFFICER || IsOfficerDead(holder)) {
        return;
    }
    // The horse and the loyalty are given even if ChangeService does nothing, for example when
    // person 2 is himself a ruler.
    ChangeService(o, GetOfficerCity(holder));
    ChangeLoyalty(o, 100, true);
    TransferItem(27, o);
}

void RunGroup7()
{
    for (const SmallEffect& row : GROUP7) {
        if (row.withItem27Holder) {
            FineHorseGiven();
            continue;
        }
        u32 r = RunStoryScript(row.script);
        if (row.effect != nullptr) {
            row.effect(r);
        }
    }
}

}  // namespace

u32 GetForceOfPerson(u32 person)
{
    u32 o = OfficerOfPerson(person);
    if (o == NO_OFFICER) {
        return NO_FORCE;
    }
    u32 force = GetOfficerForce(o);
    // An officer may carry a number that is not a live force, so an invalid number or an empty
    // slot is reported as NO_FORCE. Callers can then rely on one comparison.
    return IsForceIdValid(force) && !IsForceSlotEmpty(force) ? force : NO_FORCE;
}

// Stricter than ChangeLoyalty: a person without a force is left alone.
void AdjustPersonLoyalty(u32 person, u32 n, bool up)
{
    if (GetForceOfPerson(person) != NO_FORCE) {
        ChangeLoyalty(OfficerOfPerson(person), n, up);
    }
}

void AdjustForceLoyaltyOfPerson(u32 person, u32 n, bool up)
{
    u32 force = GetForceOfPerson(person);
    if (force == NO_FORCE) {
        return;
    }
    OfficerIdList list;
    ListForceOfficers(QUERY_SERVING, force, list);
    for (u32 officer : list) {
        ChangeLoyalty(officer, n, up);
    }
}

void RaiseCityLoyaltyOfPerson(u32 person, u32 n)
{
    u32 force = GetForceOfPerson(person);
    if (force == NO_FORCE) {
        return;
    }
    // The cities are those of whoever owns the city where the ruler stays. If that city has no
    // owner, no loyalty is raised anywhere.
    u32 rulerCity = GetOfficerCity(GetForceRuler(force));
    u32 owner = GetCityOwner(rulerCity);
    if (owner == NO_FORCE) {
        return;
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == owner) {
            AddCityLoyalty(city, n);
        }
    }
}

void ProclaimEmperor(u32 person)
{
    u32 o = OfficerOfPerson(person);
    // The title belongs to the force, so it is granted only when the person rules it; a mere
    // servant of that force does not bring his master the title.
    if (o != NO_OFFICER && IsOfficerRuler(o) && GetForceOfPerson(person) != NO_FORCE) {
        SetForceEmperorTitle(GetOfficerForce(o));
    }
}

void KillIfAlive(u32 officer)
{
    // Covers missing, invalid, dead and waiting officers, so callers can pass a lookup result
    // directly and a second call for the same person does no harm.
    if (officer != NO_OFFICER && IsOfficerIdValid(officer) && !IsOfficerDead(officer) && !IsOfficerWaiting(officer)) {
        KillOfficer(officer);
    }
}

void ReportHistoricalEventError(u32 n)
{
    char text[64];
    FormatStringBounded(text, sizeof text, "历史事件错误。 no.%d"_gbk, n);
    EventNotice(EVENT_NO_MESSAGE, text, EVENT_NO_SOUND, 2);
}

void RewardSwornBrothers(u32 k)
{
    for (u32 position = 0; position < 5; ++position) {
        // Result 1 keeps all five. Result 2, 3 or 4 puts person 14 in the place of person 8, 22 or
        // 3, so with k = 3 the rewarded persons are 1, 0, 8, 14 and 3.
        u32 person = position == k && k != 1 ? SWORN_REPLACEMENT : SWORN_BROTHERS[position];
        u32 o = OfficerOfPerson(person);
        if (o == NO_OFFICER) {
            // A missing brother is reported and passed over; the others still get their reward.
            ReportHistoricalEventError(0);
            continue;
        }
        AddOfficerLoyalty(o, 100);
        AddOfficerExperience(o, 1000);
        // Sets a floor of 6000: a fame of 3000 becomes 6000, while 5500 gets the usual 1000 on
        // top.
        if (GetOfficerFame(o) > 4999) {
            AddOfficerFame(o, 1000);
        } else {
            SetOfficerFame(o, 6000);
        }
    }
}

void SecedeCity1(u32 k)
{
    u32 a = OfficerOfPerson(85);
    u32 force = a == NO_OFFICER ? NO_FORCE : GetOfficerForce(a);
    // Result 2 kills person 320, 3 kills person 491, 4 kills both and 1 neither. NO_OFFICER marks
    // a place to be skipped.
    u32 victims[2] = {k == 2 || k == 4 ? OfficerOfPerson(320) : NO_OFFICER,
                      k == 3 || k == 4 ? OfficerOfPerson(491) : NO_OFFICER};
    for (u32 victim : victims) {
        if (victim == NO_OFFICER) {
            continue;
        }
        // If person 491 is an agent planted by a player, that player's ruler is told first. The
        // secret force must be read before ClearOfficerPlantedAgent removes the tie, and the tie
        // is gone by the time he is killed.
        if (victim == victims[1] && IsOfficerPlantedAgent(victim) && IsPlayerForce(GetOfficerSecretForce(victim))) {
            u32 told = GetForceRuler(GetOfficerSecretForce(victim));
            EventNoticeWithOk(AGENT_DEATH_MESSAGE, EventText(AGENT_DEATH_MESSAGE, {told, victim}));
            ClearOfficerPlantedAgent(victim);
        }
        KillIfAlive(victim);
    }
    for (u32 person : {456u, 475u}) {
        u32 o = OfficerOfPerson(person);
        // Applies only to those who serve the same force as person 85 in city 1. That force was
        // read at the start, before the deaths and the secession.
        if (o != NO_OFFICER && force != NO_FORCE && GetOfficerForce(o) == force && GetOfficerCity(o) == 1 &&
            GetOfficerStatus(o) <= OFFICER_STATUS_ORDINARY) {
            SubOfficerLoyalty(o, 100);
        }
    }
    // The flag decides whether the secession goes ahead. The state of person 85 and the free slot
    // are tested again here, because this routine can be called without CanCity1Secede.
    if (TestEventFlag(EVENT_FLAG_HOUSE_HEIR) && a != NO_OFFICER && GetOfficerCity(a) == 1 && !IsOfficerRuler(a) &&
        !IsOfficerFree(a) && GetOfficerStatus(a) <= OFFICER_STATUS_ORDINARY) {
        u32 slots[MAX_FORCES + 1];
        if (ListForces(FORCE_QUERY_EMPTY_SLOTS, NO_FORCE, slots) > 0) {
            DeclareIndependence(1, a, slots[0]);
        }
    }
    ClearEventFlag(EVENT_FLAG_HOUSE_HEIR);
}

void Proclaim(u32 index)
{
    if (index >= 5) {
        return;
    }
    u32 person = PROCLAIMERS[index];
    // Person 31 at index 4 gets half the usual effect, 5 and 10 in place of 10 and 20. The loyalty
    // rises even if the person is no ruler; only the title depends on that.
    u32 officers = index == 4 ? 5 : 10;
    u32 cities = index == 4 ? 10 : 20;
    AdjustForceLoyaltyOfPerson(person, officers, true);
    RaiseCityLoyaltyOfPerson(person, cities);
    ProclaimEmperor(person);
}

void FallOfHouse(u32 k)
{
    u32 a = OfficerOfPerson(67);
    u32 force = GetForceOfPerson(67);
    if (force != NO_FORCE) {
        for (u32 position = 3; position < 8; ++position) {
            // Only counsellors and ordinary officers still serving the house are set free, in city
            // 16. Rulers and planted agents keep their places.
            u32 o = OfficerOfPerson(HOUSE_OF_67[position]);
            if (o != NO_OFFICER && GetOfficerForce(o) == force && !IsOfficerPlantedAgent(o) && !IsOfficerRuler(o) &&
                (GetOfficerStatus(o) == OFFICER_STATUS_COUNSELLOR || GetOfficerStatus(o) == OFFICER_STATUS_ORDINARY)) {
                DismissOfficer(o, 16);
            }
        }
    }
    // Result 2 kills person 118, 3 kills person 439, 4 kills both and 1 neither.
    if (k == 2 || k == 4) {
        KillIfAlive(OfficerOfPerson(118));
    }
    if (k == 3 || k == 4) {
        KillIfAlive(OfficerOfPerson(439));
    }
    // Person 67 dies only if the flag is set. It is cleared after his death and not before, so
    // that it is still there while his succession is settled.
    if (TestEventFlag(EVENT_FLAG_HOUSE_HEIR)) {
        KillIfAlive(a);
    }
    ClearEventFlag(EVENT_FLAG_HOUSE_HEIR);
}

void FormCoalition()
{
    u32 opponent = GetForceOfPerson(COALITION_OPPONENT);
    u32 members[COALITION_MEMBERS];
    u32 count = 0;
    // Adds each force once and never the opponent. Several listed persons may serve one force, and
    // person 59's force may come up again through the second list.
    auto join = [&](u32 force) {
        if (force != NO_FORCE && force != opponent && std::find(members, members + count, force) == members + count) {
            members[count++] = force;
        }
    };
    // The forces of the two leaders join without being asked, and the leaders need not be rulers.
    for (u32 person : COALITION_LEADERS) {
        join(GetForceOfPerson(person));
    }
    for (u32 person : COALITION_PERSONS) {
        u32 o = OfficerOfPerson(person);
        u32 force = GetForceOfPerson(person);
        // Here the person must be a ruler and his force must not be allied with the opponent.
        // Servants of another ruler are passed over.
        if (o == NO_OFFICER || force == NO_FORCE || !IsOfficerRuler(o) ||
            (opponent != NO_FORCE && AreForcesAllied(force, opponent))) {
            continue;
        }
        // A computer ruler always joins; a player's ruler is asked by script 42086 and stays out
        // if it returns 0.
        if (!IsPlayerForce(force) || RunEventScript(42086, {o}) != 0) {
            join(force);
        }
    }
    for (u32 i = 0; i < count; ++i) {
        for (u32 j = i + 1; j < count; ++j) {
            // Each pair is allied for at least 12 months: 5 months left become 12, while 20 stay
            // 20.
            SetAllianceMonths(members[i], members[j], std::max<u32>(GetAllianceMonths(members[i], members[j]), 12));
            if (opponent != NO_FORCE) {
                SetForceArchEnemy(members[i], opponent);
            }
        }
    }
    // Each piece is copied within the buffer: a name longer than its field cannot run past it.
    char text[512];
    std::size_t length = 0;
    auto append = [&](const char* piece) {
        i32 n = FormatStringBounded(text + length, sizeof text - length, "%s", piece);
        // The length is held to the last byte of the buffer, so the space left is at least 1 and
        // the next call still has room for its terminator.
        length = std::min(length + static_cast<std::size_t>(n > 0 ? n : 0), sizeof text - 1);
    };
    text[0] = '\0';
    append("反岳枭同盟  赞同者 "_gbk);
    append("\n");
    for (u32 i = 0; i < count; ++i) {
        append(GetForceRulerName(members[i]));
        append(" ");
        // Breaks the line after the sixth name, so twelve members fill two rows of six.
        if (i == 5) {
            append("\n");
        }
    }
    EventNotice(EVENT_NO_MESSAGE, text, EVENT_NO_SOUND, 2);
}

void BurnCapital(u32 k)
{
    u32 force = GetForceOfPerson(COALITION_OPPONENT);
    if (force == NO_FORCE) {
        return;
    }
    u32 ruler = GetForceRuler(force);
    // Result 2 spares the city: person 170 is pleased, person 118 is not, and the force gains
    // fame. Nothing else changes.
    if (k == 2) {
        ChangeLoyalty(OfficerOfPerson(170), 10, true);
        ChangeLoyalty(OfficerOfPerson(118), 10, false);
        AddForceFame(force, 50);
        return;
    }
    // The capital burns only when it is his, and his people flee to a city of his own.
    if (k != 1 || GetCityOwner(BURNED_CITY) != force || GetCityOwner(REFUGE_CITY) != force) {
        return;
    }
    OfficerIdList list;
    // The list is made before anyone moves, since the moves change who is in the city.
    ListCityOfficers(QUERY_SERVING, BURNED_CITY, list);
    for (u32 officer : list) {
        MoveOfficerToCity(officer, REFUGE_CITY);
    }
    AdjustForceLoyaltyOfPerson(COALITION_OPPONENT, 10, false);
    ChangeLoyalty(OfficerOfPerson(118), 10, true);
    SubForceFame(force, 100);
    // The plunder must be worked out before the city's values and population are cut below. With c
    // = 100, commerce 600 and w = 70 the gold is 100 * 600 / 6 = 10000, times 71 / 100, so 7100.
    // Food follows the same path with agriculture and a divisor of 4.
    u32 c = IntSqrt(GetCityPopulation(BURNED_CITY));
    u32 w = SubtractClamped(GetOfficerWar(ruler), 10);
    AddForceGold(force, (c * GetCityCommerce(BURNED_CITY) / 6) * (w + 1) / 100);
    AddForceFood(force, (c * GetCityAgriculture(BURNED_CITY) / 4) * (w + 1) / 100);
    for (u32 index : BURNED_VALUES) {
        u32 value = GetCityValue(BURNED_CITY, index);
        // Takes away 80 percent, rounded down, so a value of 333 loses 266 and keeps 67.
        SubCityValue(BURNED_CITY, index, value * 80 / 100);
    }
    SubCityPopulation(BURNED_CITY, GetCityPopulation(BURNED_CITY) / 2);
    SubCityLoyalty(BURNED_CITY, GetCityLoyalty(BURNED_CITY) / 2);
    SubCityLoyalty(REFUGE_CITY, 30);
    AddCityPopulation(REFUGE_CITY, 2000);
    // The soldiers are added to the refuge before the burned city's count is set to 0; the other
    // way round they would be lost.
    AddCityReserveSoldiers(REFUGE_CITY, GetCityReserveSoldiers(BURNED_CITY));
    SetCityReserveSoldiers(BURNED_CITY, 0);
    // Ownership goes last, once the officers and soldiers have left; the marker is then redrawn to
    // show the city without an owner.
    ChangeCityOwner(BURNED_CITY, NO_FORCE);
    RedrawCityMarker(BURNED_CITY);
}

// An unknown group number does nothing. Running a single group this way does not include the final
// clearing of the flag that RunHistoricalEvents does.
void RunHistoricalGroup(u32 group)
{
    switch (group) {
        case 1: RunGroup1(); break;
        case 2: RunGroup2(); break;
        case 3: RunGroup3(); break;
        case 4: RunGroup4(); break;
        case 5: RunGroup5(); break;
        case 6: RunGroup6(); break;
        case 7: RunGroup7(); break;
        default: break;
    }
}

void RunHistoricalEvents()
{
    if (!TestOptionFlag(OPTION_FICTIONAL)) {
        for (u32 group : {1u, 2u, 4u, 5u, 6u, 7u}) {
            RunHistoricalGroup(group);
        }
    }
    // Comes after the other groups, so the count of cities already reflects a secession or a
    // burned capital of the same month.
    RunHistoricalGroup(3);
    // A script may set the flag and no routine of this month use it; left set, it would decide
    // a later succession in any force.
    ClearEventFlag(EVENT_FLAG_HOUSE_HEIR);
}
