#pragma once
// The consistency of a whole world, beyond what ValidateWorld asks of its ids and links: values
// within their caps, each living officer in exactly one city list that fits his status and
// city, governors heading serving lists, city chains matching owners, forces with living
// rulers and a force count that matches the slots, item owners in step with the officers' item
// bits. A load refuses a slot that breaks any of them; tests and long runs check it after
// every month.

#include <string>
#include <vector>

#include "world/world.h"

// Every broken rule, one line each; empty when the world is consistent. A world that fails
// ValidateWorld gives that one line only.
std::vector<std::string> FindWorldInvariantViolations(const World& world);
std::vector<std::string> FindWorldInvariantViolations();  // of g_world

bool DoesWorldKeepItsRules(const World& world);
