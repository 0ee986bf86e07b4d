#pragma once
// The start-up sequence as the main loop and the shutdown use it: InitGame and the globals it
// fills are in startup_entry_points.cpp until the start-up sequence takes them over.

#include "platform/files.h"
#include "platform/support.h"

void InitGame();
// The map picture with the cities' castles and the main window's picture, read anew after a new
// or a loaded game is set up.
void LoadMapAndMainWindowImages();

// The 640 x min(screen height, 400) game area, centred in the screen.
extern Rect g_gameAreaRect;
// Nonzero once the extra glyphs of FONT.HN replaced system glyphs at start-up.
extern u32 g_extraGlyphsLoaded;

// The data files that stay open for the whole run.
extern DataFile g_mapFile;
extern DataFile g_faceFile;
extern DataFile g_battleMapArchive;
extern DataFile g_battleGraphicsArchive;
extern DataFile g_battleAnimFile;
extern DataFile g_calcFile;
extern DataFile g_mapAnimFile;
