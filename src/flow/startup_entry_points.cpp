// The globals of the start-up sequence, and a stand-in for it until it is filled in.

#include "flow/startup_entry_points.h"

#include "platform/input.h"
#include "platform/surface.h"

Rect g_gameAreaRect {{0, 0}, {640, 400}};
u32 g_extraGlyphsLoaded = 0;

DataFile g_mapFile;
DataFile g_faceFile;
DataFile g_battleMapArchive;
DataFile g_battleGraphicsArchive;
DataFile g_battleAnimFile;
DataFile g_calcFile;
DataFile g_mapAnimFile;

void LoadMapAndMainWindowImages() {}

// Until the start-up sequence exists: a test pattern (the sixteen colours over the game's
// palette entries) in the window, waiting for input until the program is closed.
void InitGame()
{
    if (CreateGraphics() != 0) {
        ExitGraphics(2);
    }
    ResetSurfaceStates();
    int width = 0;
    int height = 0;
    GetSurfaceSize(&width, &height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *GetRowAddress(x, y) = static_cast<u8>(y < height / 2 ? 16 + x * 16 / width : 10 + x * 236 / width);
        }
    }
    InvalidateSurfaceRect(0, 0, width, height);
    for (;;) {
        WaitKey();
    }
}
