#pragma once
// What the main loop and the title call in the game set-up: the title sequence, and the units
// still to come (the officer registration editor answers through src/pending/ until it is
// built).

// Leaves a new or a loaded game in the world tables.
void RunTitleSequence();
// The registration editor of NBDATA.HN's officers.
void RunOfficerRegistration();
// The music room of the title menu.
void RunMusicRoom();
