/*
 * Builds the two-sided world from which the computer rulers' tests start. AddArmy founds a force
 * with its ruler and then adds the followers, and the BorderForces constructor calls it once for
 * the home city and once for the city across the border.
 */
#include "strategy/ai_fixture.h"

#include "flow/month.h"
#include "strategy/ai/assessment.h"
#include "world/cities.h"

u32 NeighbourCity(u32 city, u32 slot) { return GetCityInfo(city)->neighbours[slot]; }

OfficerSpec DrilledOfficer(u32 war, u32 soldiers, u32 drill)
{
    OfficerSpec spec;
    spec.war = war;
    spec.soldiers = soldiers;
    spec.training = drill;
    spec.morale = drill;
    return spec;
}

namespace {

u32 AddArmy(WorldFixture& world, u32 city, u32 drill, const ArmySpec& army)
{
    const u32 force = world.AddForce(city, DrilledOfficer(army.rulerWar, army.rulerSoldiers, drill));
    for (u32 i = 0; i < army.followers; ++i) {
        world.AddOfficer(force, city, DrilledOfficer(army.followerWar, army.followerSoldiers, drill));
    }
    return force;
}

}  // namespace

BorderForces::BorderForces(u32 home, u32 drill, const ArmySpec& ownArmy, const ArmySpec& enemyArmy)
    : front(NeighbourCity(home))
{
    // The front city is already known here, because the initialiser list runs before this body.
    own = AddArmy(world, home, drill, ownArmy);
    enemy = AddArmy(world, front, drill, enemyArmy);
    g_currentForce = own;
}

BorderForces::~BorderForces() { FreeAiWorkspace(); }
