#pragma once
// What the main loop and the title call in the game set-up: the title sequence, the officer
// registration editor and the music room.

// Leaves a new or a loaded game in the world tables.
void RunTitleSequence();
// The registration editor of NBDATA.HN's officers.
void RunOfficerRegistration();
// The music room of the title menu.
void RunMusicRoom();
