// Drawing surfaces and the palette.
//
// A surface is an 8-bit picture of width x (height + 16) bytes stored bottom-up: row y (0 = top)
// starts at g_surfacePixels + (height + 15 - y) * width, and the 16 spare rows lie below the
// visible area. Drawing writes the bytes directly (GetRowAddress) and reports the changed
// rectangle with InvalidateSurfaceRect, which shows it at once or, inside
// DeferSurfaceUpdate(0) ... DeferSurfaceUpdate(1), merges it into one copy at the last end.
//
// In the 16-colour plane modes (2 and 3) a pixel holds 16 + colour (colour bits 1 blue, 2 red,
// 4 green, 8 bright); in plane mode 7 it holds the palette index. The palette has 256 entries;
// the game owns 10..245, the rest are fixed colours of the display.
#pragma once

#include <cstdint>

#include "host/host.h"

constexpr int MAX_SURFACES = 100;
constexpr int SURFACE_SPARE_ROWS = 16;
constexpr int STATIC_PALETTE_HALF = 10;  // fixed display colours at each end of the palette

// The window a surface is shown in. The host has one window, the main window.
using SurfaceWindow = uint32_t;
constexpr SurfaceWindow MAIN_SURFACE_WINDOW = 1;

struct SurfaceClip {
    int x1, y1, x2, y2;  // inclusive
};

struct SurfaceDirty {
    int x, y, width, height;  // empty when width or height is 0
};

struct SurfaceState {
    SurfaceWindow window;
    uint8_t* pixels;  // the start of the buffer (the bottom spare row); null without graphics
    int width, height;
    int rowStep;  // bytes from a row to the one below it: -width
    int originX, originY;
    SurfaceClip clip;
    SurfaceClip readRect;
    SurfaceDirty dirty;
    int planeMode;  // 2, 3 or 7
    int planeMask;
    int lineMode, lineForeground, lineBackground;
    int fillMode, fillForeground, fillBackground;
    int paletteShift;  // 4: palette components are 0..15; 0: 0..255
};

struct PaletteEntry {
    uint8_t red, green, blue, flags;
};
constexpr uint8_t PALETTE_RESERVED = 1;  // the entry belongs to the game (animated)

struct ColourTableEntry {
    uint8_t blue, green, red, reserved;
};

extern SurfaceState g_surfaceStates[MAX_SURFACES];
extern int g_surfaceCount;
extern int g_currentSurface;
extern uint8_t* g_surfacePixels;  // the current surface's buffer
extern int g_surfaceDeferCount;  // one counter for all surfaces
extern int g_surfaceMinimized;
extern int g_surfaceExiting;
extern ColourTableEntry g_colourTable[256];
extern PaletteEntry g_paletteEntries[256];
extern int g_paletteRangeStart, g_paletteRangeCount;  // the range last used to build the palette

// The current surface's state (g_surfaceStates[g_currentSurface]).
SurfaceState& CurrentSurfaceState();

int CreateSurface(SurfaceWindow window, int width, int height, int centre);
void SelectSurface(int n);
int SetSurfaceSize(int width, int height);
void GetSurfaceSize(int* width, int* height);
void SetSurfaceOrigin(int x, int y);
void SetSurfaceClip(int x1, int y1, int x2, int y2);
void SetPlaneMode(int mode);
int GetPlaneMode();
void SetPaletteShift(int bits);
void SetDrawStyle(int mode, int foreground, int background);
void SetFillStyle(int mode, int foreground, int background);
uint8_t* GetRowAddress(int x, int y);
void ClearCurrentSurface();
void InvalidateSurfaceRect(int x, int y, int width, int height);
void BlitSurfaceRect(int surface, int x, int y, int width, int height);
int DeferSurfaceUpdate(int end);
int CreateGraphics();
void FreeGraphics();
void ResetSurfaceStates();
void SetGamePaletteEntries(int start, int count, const uint8_t* triples);
void FadePaletteTo(int start, int count, const uint8_t* target, int steps, int delay);
void RecreatePalette(int start, int count);
void FitWindowToClient(int width, int height, int flags);
void ExitGraphics(int exitCode);

// The default palette rule as RGB (grey multiples of 8, the 16-colour set at 16..31).
HostRgb DefaultPaletteColour(int n);
// The fixed display colours at both ends of the palette (our choice: the default rule's colours).
// Entries between them outside the game's range show black.
HostRgb SystemPaletteColour(int n);

// Window messages of a surface's window (called from the library's window procedure).
void RepaintSurfaces();  // exposure: copies every surface to its window
void SetSurfaceMinimized(int minimized);

// Back to the state before the first CreateSurface: no surfaces, no graphics (tests).
void ResetSurfaceModule();

// Tests: the next `count` surface buffer allocations fail.
void SetSurfaceAllocationFailures(int count);
