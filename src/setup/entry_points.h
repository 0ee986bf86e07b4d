#pragma once
// The title sequence the main loop calls; a stand-in of src/pending/title.cpp until the title
// menu and the new game are built.

// Leaves a new or a loaded game in the world tables.
void RunTitleSequence();
