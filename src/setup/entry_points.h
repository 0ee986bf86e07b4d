#pragma once
// The title sequence the main loop calls; empty in entry_points.cpp until the title menu and
// new game fill it.

// Leaves a new or a loaded game in the world tables.
void RunTitleSequence();
