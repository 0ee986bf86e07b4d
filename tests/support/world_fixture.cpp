/*
 * Sets up a small world in the game's global tables and fills it with forces, officers and cities
 * on request. The constructor installs an id fault counter and switches the consistency checks on,
 * and the destructor judges the count and switches them off. The Add methods take a fresh record
 * from NewOfficer and then place it with the personnel routines. The tables are shared by the
 * whole process, so two fixtures must not be alive at once.
 */
#include "support/world_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/city_actions.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/world.h"

namespace {
// A file-level counter, since the handler is a plain function and has no fixture to write to.
u32 g_idFaults = 0;
void CountIdFault(const char*, u32) { ++g_idFaults; }
}  // namespace

WorldFixture::WorldFixture()
{
    // Cleared before the handler goes in, so faults of an earlier fixture don't count against this
    // one.
    g_idFaults = 0;
    SetWorldIdFaultHandler(CountIdFault);
    // A test that writes the officer tables behind the accessors' back is told so.
    SetOfficerPersonIndexCheck(true);
    // The computer rulers' lure candidates reused within a turn are listed afresh and compared.
    SetLureCandidateCheck(true);
    // So is what the computer's assessment keeps for later in the turn.
    SetAssessmentCheck(true);
    ResetWorld();
    StoreSetupFlags(0);
    ClearOptionFlags(OPTION_NEW_GAME);
    SetForceCount(0);
    SetYear(190);
    g_worldHeader.month = 1;
    g_worldHeader.season = SEASON_SPRING;
    // The same seed each time makes random results repeatable from one run to the next.
    SeedRandom(12345);
}

WorldFixture::~WorldFixture()
{
    // EXPECT rather than ASSERT, so the handler and the checks below are still removed after a
    // failure.
    if (!allowIdFaults_) {
        EXPECT_EQ(g_idFaults, 0u) << "a world table was reached with an id out of range";
    }
    SetWorldIdFaultHandler(nullptr);
    SetOfficerPersonIndexCheck(false);
    SetLureCandidateCheck(false);
    SetAssessmentCheck(false);
}

u32 WorldFixture::IdFaultCount() { return g_idFaults; }

u32 WorldFixture::NewOfficer(const OfficerSpec& spec)
{
    u32 o = FindDeadOfficerSlot();
    if (o == NO_OFFICER) {
        // ADD_FAILURE marks the test failed but lets it run on, so callers still get NO_OFFICER
        // back.
        ADD_FAILURE() << "no free officer record";
        return NO_OFFICER;
    }
    // Clears what an earlier holder of the slot left, so fields not set below don't carry old
    // values.
    ClearOfficerRecords(o);
    OfficerState& s = *GetOfficerState(o);
    s.stateFlags = OFFICER_STATUS_ORDINARY;
    s.war = static_cast<u8>(spec.war);
    s.intelligence = static_cast<u8>(spec.intelligence);
    s.politics = static_cast<u8>(spec.politics);
    s.charisma = static_cast<u8>(spec.charisma);
    s.fame = static_cast<u16>(spec.fame);
    s.experience = static_cast<u16>(spec.experience);
    s.soldiers = static_cast<u16>(spec.soldiers);
    s.training = static_cast<u8>(spec.training);
    s.morale = static_cast<u8>(spec.morale);
    s.loyalty = static_cast<u8>(spec.loyalty);
    OfficerProfile& p = *GetOfficerProfile(o);
    std::string name = spec.name != nullptr ? Utf8ToGbk(spec.name) : "P" + std::to_string(o);
    // Writes exactly 8 bytes: a shorter name is filled up with zeros, a longer one is cut. In GBK,
    // four Chinese characters take all 8.
    std::strncpy(p.name, name.c_str(), 8);
    p.compatibility = static_cast<u8>(spec.compatibility);
    p.birth = static_cast<u8>(spec.birth);
    p.kinGroup = static_cast<u8>(spec.kinGroup);
    p.skillPlan = static_cast<u8>(spec.skillPlan);
    p.personId = static_cast<u16>(o);
    return o;
}

u32 WorldFixture::AddForce(u32 city, const OfficerSpec& ruler)
{
    u32 slot = 1;
    // Slots count from 1 to MAX_FORCES. If all are taken the loop ends at MAX_FORCES + 1, which
    // the next test catches.
    while (slot <= MAX_FORCES && !IsForceSlotEmpty(slot)) {
        ++slot;
    }
    // Checked before NewOfficer, so a refused call uses up no officer record.
    if (slot > MAX_FORCES || !IsCityUnowned(city)) {
        ADD_FAILURE() << "no empty force slot, or city " << city << " is owned";
        return 255;
    }
    u32 o = NewOfficer(ruler);
    MakeOfficerRuler(slot, o);
    SetForceStoredFame(slot, 100);
    SetForceGold(slot, 1000);
    SetForceFood(slot, 1000);
    SetForceCommandPoints(slot, 3);
    // Last, once the officer is a ruler with a force, because this step ties him to the city.
    AddServingOfficer(city, o);
    return slot;
}

u32 WorldFixture::AddOfficer(u32 force, u32 city, const OfficerSpec& spec)
{
    // An unowned city is accepted, as is one the force already holds; only another owner is
    // refused.
    if (!IsCityUnowned(city) && GetCityOwner(city) != force) {
        ADD_FAILURE() << "city " << city << " belongs to another force";
        return NO_OFFICER;
    }
    u32 o = NewOfficer(spec);
    SetOfficerForce(o, force);
    // NewOfficer leaves everyone ordinary, so the talented are raised to counsellor here, after
    // their abilities have been filled in.
    SetOfficerStatus(o, IsOfficerTalented(o) ? OFFICER_STATUS_COUNSELLOR : OFFICER_STATUS_ORDINARY);
    AddServingOfficer(city, o);
    return o;
}

u32 WorldFixture::AddFreeOfficer(u32 city, const OfficerSpec& spec)
{
    u32 o = NewOfficer(spec);
    SetOfficerCity(o, city);
    MakeOfficerFree(city, o);
    return o;
}

u32 WorldFixture::AddUndiscoveredOfficer(u32 city, const OfficerSpec& spec)
{
    u32 o = NewOfficer(spec);
    SetOfficerCity(o, city);
    MakeOfficerUndiscovered(city, o);
    return o;
}

u32 WorldFixture::AddTravellingOfficer(u32 force, u32 city, const OfficerSpec& spec)
{
    u32 o = NewOfficer(spec);
    SetOfficerForce(o, force);
    MakeOfficerTravelling(city, o);
    return o;
}

void WorldFixture::GiveCity(u32 force, u32 city)
{
    if (!IsCityUnowned(city)) {
        ADD_FAILURE() << "city " << city << " is owned already";
        return;
    }
    ChangeCityOwner(city, force);
}

void WorldFixture::GiveItem(u32 officer, u32 item) { TransferItem(item, officer); }

void WorldFixture::Ally(u32 a, u32 b, u32 months) { SetAllianceMonths(a, b, months); }

void SetTraits(u32 officer, u32 faithfulness, u32 ambition, u32 calmness, u32 bravery)
{
    SetOfficerFaithfulness(officer, faithfulness);
    SetOfficerAmbition(officer, ambition);
    SetOfficerCalmness(officer, calmness);
    SetOfficerBravery(officer, bravery);
}

void LinkCity(u32 city, std::initializer_list<u32> neighbours)
{
    u8* slots = GetCityInfo(city)->neighbours;
    // All slots are emptied first, so a shorter list leaves no old neighbours behind. Links go one
    // way: LinkCity(1, {2}) does not add 1 to city 2.
    std::fill(slots, slots + CITY_NEIGHBOUR_SLOTS, NO_CITY);
    u32 i = 0;
    for (u32 n : neighbours) {
        // Neighbours beyond CITY_NEIGHBOUR_SLOTS are dropped without a failure.
        if (i < CITY_NEIGHBOUR_SLOTS) {
            slots[i++] = static_cast<u8>(n);
        }
    }
}

void UnlinkAllCities()
{
    // City ids start at 1.
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        LinkCity(city, {});
    }
}

void BuildCityRoutes()
{
    for (u32 type : {DISTANCE_ALL_CITIES, DISTANCE_OWN_CITIES, DISTANCE_OWN_AND_ALLIED}) {
        BuildCityDistanceMatrix(type);
    }
}

std::vector<u32> ListedIds(const u32* list, u32 end)
{
    std::vector<u32> ids;
    // The list must contain the end mark, as nothing else stops the loop. The mark itself is not
    // returned.
    for (u32 i = 0; list[i] != end; ++i) {
        ids.push_back(list[i]);
    }
    return ids;
}
