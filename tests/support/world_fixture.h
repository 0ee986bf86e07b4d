#pragma once
// Builds small consistent worlds for tests in a few lines: forces with rulers, cities with
// owners and officer lists, free, undiscovered and travelling officers, items and alliances.
// Everything is placed through the game's own personnel routines.

#include <initializer_list>
#include <vector>

#include "platform/support.h"

struct OfficerSpec {
    const char* name = nullptr;  // UTF-8; default "Pn" with the officer id
    u32 war = 50;
    u32 intelligence = 50;
    u32 politics = 50;
    u32 charisma = 50;
    u32 fame = 0;
    u32 experience = 0;
    u32 soldiers = 0;
    u32 training = 0;
    u32 morale = 0;
    u32 loyalty = 80;
    u32 compatibility = 0;
    u32 birth = 60;  // year of birth - 100
    u32 kinGroup = 0;
    u32 skillPlan = 0;
};

class WorldFixture {
public:
    // A reset world in the historical mode (no fictional switch), year 190, spring, seed fixed.
    WorldFixture();
    // Fails the test when an id fault was reported that the test did not allow.
    ~WorldFixture();
    WorldFixture(const WorldFixture&) = delete;
    WorldFixture& operator=(const WorldFixture&) = delete;

    // A new force in the first empty slot, its ruler founding it in an unowned city.
    u32 AddForce(u32 city, const OfficerSpec& ruler = {});
    // A serving officer; an unowned city passes to the force.
    u32 AddOfficer(u32 force, u32 city, const OfficerSpec& spec = {});
    u32 AddFreeOfficer(u32 city, const OfficerSpec& spec = {});
    u32 AddUndiscoveredOfficer(u32 city, const OfficerSpec& spec = {});
    u32 AddTravellingOfficer(u32 force, u32 city, const OfficerSpec& spec = {});
    // An unowned city passes to the force (without officers).
    void GiveCity(u32 force, u32 city);
    void GiveItem(u32 officer, u32 item);
    void Ally(u32 a, u32 b, u32 months = 12);

    // Bad ids reach scratch records and are reported; tests of that allow them.
    void AllowIdFaults() { allowIdFaults_ = true; }
    static u32 IdFaultCount();

private:
    u32 NewOfficer(const OfficerSpec& spec);
    bool allowIdFaults_ = false;
};

// A map of the test's own: every city gets exactly the neighbours given (none for the rest when
// called with an empty list); BuildCityRoutes then recomputes the three distance tables.
void LinkCity(u32 city, std::initializer_list<u32> neighbours);
void UnlinkAllCities();
void BuildCityRoutes();

// The ids of a list up to its end mark.
std::vector<u32> ListedIds(const u32* list, u32 end);

// An officer's traits in one call (faithfulness 0..15, ambition 0..15, calmness, bravery 0..7).
void SetTraits(u32 officer, u32 faithfulness, u32 ambition, u32 calmness = 3, u32 bravery = 3);
