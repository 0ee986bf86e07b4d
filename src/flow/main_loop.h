#pragma once
// The spine of the running program: the endless main loop of title, month start and force
// turns, the unification ending, and every way the program ends. All of them release the
// window objects, the data files, the music device and the memory pools in one fixed order.

#include "platform/support.h"

// Start-up, then the main loop; never returns.
void RunGame();
// Title when a new game or a restart is due, the month start, the force turns, and the ending
// when the realm is unified; never returns.
void RunMainLoop();

// The unification picture and text. A person's victory ends the program through the end movie;
// a computer's returns to the title (state 16 set, state 4 cleared).
void RunEndingSequence();
void RunPlayerEnding(u32 cityOneOwner);
void PlayEndMovieAndQuit();
void QuitProgram(i32 code);

// Mode 1: the closing logo, then everything is released and the program ends with code 1.
// Mode 0: the window objects, data files, glyphs and music device are released and the call
// returns (the pools stay). Any other mode: no logo, the program ends with that code.
void ExitProgram(i32 mode);
// Start-up cannot go on: the logo, everything released, exit code 0.
void AbortAtStartUp();

void ShowClosingLogo();
void DestroyGlobalWindowObjects();
void CloseGameDataFiles();
void RestoreSystemGlyphs();
void FreeMemoryPools();

// The longest the ending and the closing logo wait for the music to report that it stopped.
inline constexpr u32 MUSIC_STOP_WAIT_MS = 3000;
inline constexpr u32 LOGO_FILE_SIZE = 30356;  // LOGO.HN
inline constexpr u32 ENDING_PICTURE_FILE_SIZE = 256000;  // PRE_END.HN: 640 x 400, one byte a pixel
