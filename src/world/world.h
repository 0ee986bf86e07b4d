#pragma once
// The whole world at once: back to the program's initial state, and the check that the save and
// scenario loaders run before the game trusts what they read.

#include "platform/support.h"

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
bool ValidateWorld(WorldProblem* problem);
