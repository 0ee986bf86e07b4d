#pragma once
// Two forces facing each other across a border, for the computer rulers' tests.

#include "platform/support.h"
#include "support/world_fixture.h"
#include "world/ids.h"

// The city in the given neighbour slot of the city.
u32 NeighbourCity(u32 city, u32 slot = 0);

// An officer of that war and soldiers whose training and morale are both `drill`.
OfficerSpec DrilledOfficer(u32 war, u32 soldiers, u32 drill);

// One side: its ruler and `followers` officers more, all in its city.
struct ArmySpec {
    u32 rulerWar;
    u32 rulerSoldiers;
    u32 followers;
    u32 followerWar;
    u32 followerSoldiers;
};

// The own force at `home` and the enemy at home's first neighbour, every officer drilled alike;
// the own force is in turn. The computer's workspace is freed at the end.
struct BorderForces {
    BorderForces(u32 home, u32 drill, const ArmySpec& ownArmy, const ArmySpec& enemyArmy);
    ~BorderForces();
    BorderForces(const BorderForces&) = delete;
    BorderForces& operator=(const BorderForces&) = delete;

    WorldFixture world;
    u32 front;
    u32 own = NO_FORCE;
    u32 enemy = NO_FORCE;
};
