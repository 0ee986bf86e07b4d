// Stand-ins for calls into units that have not landed yet. Each is weak, so the real definition
// wins as soon as it is linked; delete an entry here when its unit lands.
#include <cstdint>

#include "platform/input.h"
#include "platform/surface.h"

// The main map's scroll cursor: none until the main map exists.
__attribute__((weak)) uint32_t GetScrollCursorIndex() { return 0xFFFF; }

// Until the shutdown sequence exists: end at once with the code (mode 0 returns, as there).
__attribute__((weak)) void ExitProgram(int mode) {
    if (mode != 0) ExitGraphics(mode);
}

// Until the start-up sequence exists: a test pattern (the sixteen colours over the game's
// palette entries) in the window, waiting for input until the program is closed.
__attribute__((weak)) void RunGame() {
    if (CreateGraphics() != 0) ExitProgram(2);
    ResetSurfaceStates();
    int width, height;
    GetSurfaceSize(&width, &height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *GetRowAddress(x, y) = uint8_t(y < height / 2 ? 16 + x * 16 / width : 10 + x * 236 / width);
    InvalidateSurfaceRect(0, 0, width, height);
    for (;;) WaitKey();
}
