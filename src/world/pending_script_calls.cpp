/*
 * Answers two script queries with a fixed 0 and centres a 640-wide area on the screen.
 */
#include "world/pending_script_calls.h"

#include <algorithm>

#include "platform/text_layout.h"

u32 ScriptDateSeededRandom(u32, u32, u32) { return 0; }
u32 ScriptWarStrength(u32) { return 0; }

Rect ScriptGameArea()
{
    // An 800 by 600 screen gives height 400 at (80, 100).
    i32 height = std::min<i32>(g_screenRect.size.y, 400);
    return Rect{{(g_screenRect.size.x - 640) / 2, (g_screenRect.size.y - height) / 2}, {640, height}};
}
