// ReadSaveSlot on outside bytes: a slot is loaded only when the world it leaves passes the
// world's validation, and a refused slot leaves the world as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/headless/headless.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/saves.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        headless::SetWatchdog({0, 0, 0}, nullptr);  // the key flushes poll; nothing waits here
        ResetWorld();
        ready = true;
    }
    // Short inputs are padded with a plausible slot so the checks past the header get reached.
    std::vector<uint8_t> slot(SAVE_SLOT_SIZE, 0);
    std::memcpy(slot.data(), data, size < slot.size() ? size : slot.size());
    GameStateBlock before = g_gameState;
    OfficerState firstBefore = g_officerStates[0];
    if (ReadSaveSlot(slot.data(), slot.size())) {
        WorldProblem problem;
        if (!ValidateWorld(&problem)) __builtin_trap();
        ResetWorld();
    } else if (std::memcmp(&before, &g_gameState, sizeof before) != 0 ||
               std::memcmp(&firstBefore, &g_officerStates[0], sizeof firstBefore) != 0) {
        __builtin_trap();
    }
    return 0;
}
