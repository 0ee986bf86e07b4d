// ReadSaveSlot on outside bytes: a slot is installed only when the world it leaves passes the
// world's validation and keeps every rule of the world's invariants, and a refused slot leaves
// the world as it was. The seeds are real slots (WriteSaveSlot of the free scenarios); the input
// is read as it stands, at its own size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_host.h"
#include "world/saves.h"
#include "world/world.h"
#include "world/world_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        ResetWorld();
        ready = true;
    }
    QuietWatchdog();  // the key flushes poll; nothing waits here
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<uint8_t> slot(data, data + size);
    static World before;
    before = g_world;
    if (ReadSaveSlot(slot.data(), slot.size())) {
        WorldProblem problem;
        if (!ValidateWorld(&problem) || !FindWorldInvariantViolations().empty()) __builtin_trap();
        ResetWorld();
    } else if (std::memcmp(&before, &g_world, sizeof before) != 0) {
        __builtin_trap();
    }
    return 0;
}
