// The start-up sequence: from the bare main window to the point where the main loop can show
// the title. It fixes the screen geometry, plays the opening, allocates the memory pools, opens
// the data files that stay open for the whole run, lets the player choose the window size on a
// large display, builds the global window objects and layouts, and resets the message engine
// and the city routes.
//
// Every data file start-up reads or keeps open is checked first (CheckStartupDataFiles): a
// missing or short one stops the program with a message that names it and says where data files
// go, before anything is shown.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/support.h"
#include "platform/text_layout.h"

#include "toolkit/list_window.h"
#include "toolkit/outside_calls.h"

constexpr u32 FACE_PICTURE_BYTES = 1920;
constexpr u32 MAP_STRIP_BYTES_COMPACT = 4736;  // one 16-pixel column strip of the map picture
constexpr u32 MAP_STRIP_BYTES = 9472;
constexpr u32 MAP_STRIP_COUNT = 50;
constexpr u32 WINDOW_MEM_SIZE_COMPACT = 0x30000;
constexpr u32 WINDOW_MEM_SIZE_256 = 473600;
constexpr u32 SPLASH_PICTURE_WIDTH = 640;
constexpr u32 SPLASH_PICTURE_HEIGHT = 480;
constexpr u32 SPLASH_STRIP_ROWS = 80;
constexpr u32 SPLASH_FILE_SIZE = SPLASH_PICTURE_WIDTH * SPLASH_PICTURE_HEIGHT;
constexpr u32 PAL256_FILE_SIZE = 2556;  // four season palettes of 213 triples
constexpr u32 EXTRA_GLYPH_COUNT = 92;
constexpr u16 EXTRA_GLYPH_FIRST_CODE = 0x7621;
constexpr u32 FONT_FILE_SIZE = EXTRA_GLYPH_COUNT * 32;
constexpr i32 BANNER_CANVAS_X = 32, BANNER_CANVAS_Y = 32, BANNER_CANVAS_W = 128, BANNER_CANVAS_H = 64;

// Exit codes of a start-up that cannot go on (0 is AbortAtStartUp's).
constexpr int EXIT_POOL_FAILURE = 2;  // a memory pool could not be had; no message
constexpr int EXIT_BAD_DATA_FILE = 3;  // a data file is missing, short or damaged
constexpr int EXIT_USER_DIRECTORY = 4;  // the swap file cannot be written in the user directory

// The geometry of the screen (g_screenRect and g_gameAreaRect live in platform/text_layout.h).
extern Point g_speakerPositions[2];  // the two face windows of a conversation
extern u32 g_faceSize;
extern u32 g_mapStride;
extern Canvas g_mainCanvas;  // the whole screen
extern Canvas g_bannerCanvas;  // the turn banner

// Layouts of the four list windows, kept between openings for the whole run.
extern ListState g_officerListLayout;
extern ListState g_titleListLayout;
extern ListState g_forceListLayout;
extern ListState g_cityListLayout;

// Nonzero once FONT.HN's extra glyphs replaced the system glyphs (their copy is in FontMem).
extern u32 g_extraGlyphsLoaded;

// The data files that stay open for the whole run (MESSAGE.HN is g_messageArchive, in
// world/messages.h; CALC.HN is g_calcFile, in toolkit/number_input.h). Closed by
// CloseGameDataFiles.
extern DataFile g_mapFile;  // MAINMAP.HN (compact) or MAP256.HN
extern DataFile g_faceFile;  // KAODATA.HN, read only
extern DataFile g_battleMapArchive;  // HEXMAP.HN
extern DataFile g_battleGraphicsArchive;  // HEXGRP.HN
extern DataFile g_battleAnimFile;  // HANIME.HN
extern DataFile g_mapAnimFile;  // MAPANM.HN

void InitGame();
void ComputeScreenGeometry();
void AllocateMemoryPools();
[[noreturn]] void AbortOnPoolFailure(const char* poolName);
void OpenDataFiles();
void LoadFontGlyphs();
// Not part of start-up: after a new or loaded game and after every screen that borrowed the map
// memory.
void LoadMapAndMainWindowImages();
void ChooseScreenSize();
bool IsLargeDisplay(int width);
// One round of the size menu; true once a size is set, false to ask again (Cancel on the error
// box ends the program).
bool ChooseWideScreenSize(int fullHeight);
void SetNarrowScreenSize(int fullHeight);
void InitScreenLayout();
void ShowSplashPicture();
void InitMoviesAndPlayOpening();
void PlayOpeningMovie();
// The out-of-memory hook once start-up is done: the closing sequence.
void ExitOnOutOfMemory(std::size_t size);

// The splash picture's palette: 256 (blue, red, green) triples of 8-bit components; triple t
// colours pixel value 16 + t. Triples 0..15 are the 16 standard colours; triples 16 + 8k + j
// (k = 0..25, j = 0..7) darken ramp k's base colour by 4 j per component; the rest are black.
const std::array<u8, 256 * 3>& SplashPalette();

// --- Data files ---------------------------------------------------------------------------------

enum class DataFileFault { Missing, Short, Damaged };

constexpr u8 DATA_FOR_COMPACT = 1;
constexpr u8 DATA_FOR_256 = 2;
constexpr u8 DATA_FOR_ALL = DATA_FOR_COMPACT | DATA_FOR_256;
constexpr u8 DATA_PLAIN = 0;
constexpr u8 DATA_ARCHIVE = 1;  // an indexed archive: every entry inside the file
constexpr u8 DATA_PACK = 2;  // a pack: every stream behind the directory and inside the file
constexpr u8 DATA_PACK_DECODED = 3;  // a pack whose every entry also decodes whole
// Every data file the game reads (start-up and the units after it), with the least size that is
// read from it (0: it must exist) and what its container must hold. Which map files are needed
// depends on the screen mode.
struct RequiredDataFile {
    const char* name;  // "A:NAME.HN"
    u32 minimumSize;
    u8 modes;  // DATA_FOR_COMPACT | DATA_FOR_256
    u8 container = DATA_PLAIN;
};
extern const std::array<RequiredDataFile, 28> STARTUP_DATA_FILES;

// Checks the data directory and every file of STARTUP_DATA_FILES for the current screen mode;
// the first fault found stops the program (StopOnBadDataFile).
void CheckStartupDataFiles();
// Tells the player which file is wrong and where data files go (a message box, and a line on
// standard error), releases what start-up holds and ends with EXIT_BAD_DATA_FILE. size is the
// size found and needed the size required, for a short file.
[[noreturn]] void StopOnBadDataFile(const char* name, DataFileFault fault, u32 size = 0, u32 needed = 0);
// The message of StopOnBadDataFile, as GBK; an empty name reports a missing data directory.
std::string BadDataFileMessage(const char* name, DataFileFault fault, u32 size, u32 needed);
// Tells the player that the swap file cannot be written in the user directory, and why (error is
// an errno value), in a message box and on standard error; releases what start-up holds and
// ends with EXIT_USER_DIRECTORY.
[[noreturn]] void StopOnUnwritableUserDirectory(int error);

// --- Tests --------------------------------------------------------------------------------------

// Sees the name of every pool start-up allocates ("MessageMem" ... "WinExMem", the face cache as
// "FaceCacheMem"), in order, before the allocation; false refuses that one. Empty: all allowed.
void SetPoolAllocationHook(std::function<bool(const char* pool)> hook);
// Back to the state before InitGame, for every module it fills: geometry, canvases, layouts,
// data files closed, pools freed, media players, graphics context, message engine and world.
void ResetStartup();
