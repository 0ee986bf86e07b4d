#pragma once
// The whole world at once: every table a saved game holds in one value, back to the program's
// initial state, and the check that the save and scenario loaders run before the game trusts
// what they read.

#include <type_traits>

#include "platform/support.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

// The game in play. Copying it captures or installs a whole game; the tables' global names
// (g_gameState, g_officerStates, ...) are references to its members. The force relations and
// the player-controlled flags are inside gameState.
struct World {
    GameStateBlock gameState;
    WorldHeaderBlock worldHeader;
    CityState cityStates[MAX_CITIES];
    CityInfo cityInfos[MAX_CITIES];
    ForceState forces[MAX_FORCES];
    OfficerState officerStates[MAX_OFFICERS];
    OfficerProfile officerProfiles[MAX_OFFICERS];
    OfficerExtra officerExtras[MAX_OFFICERS];
    u16 itemOwners[ITEM_COUNT];
};
static_assert(sizeof(World) == 35982);
static_assert(std::is_trivially_copyable_v<World>);

extern World g_world;

// Puts a whole game in place of the one in play and tells the officer indices so; code that
// installs a world copies it through here rather than by assignment.
void InstallWorld(const World& world);

// The initial game-state blocks, every officer record unused, every force slot empty, the
// program's own city table without owners, the items ownerless, the routes rebuilt.
void ResetWorld();

// The first problem found: a short description, and the officer, city, force or item id
// (or value) it concerns.
struct WorldProblem {
    const char* what = nullptr;
    u32 id = 0;
};

// Checks every value that the game uses as an index, a divisor or a link: officer, city and
// force ids, officer lists and city chains (no loops, no officer or city twice), neighbours,
// titles, formations, skill plans and planned skills, item owners, flag colours, the date and
// the difficulty. True when the world is fit to play.
bool ValidateWorld(const World& world, WorldProblem* problem);
bool ValidateWorld(WorldProblem* problem);  // of g_world
