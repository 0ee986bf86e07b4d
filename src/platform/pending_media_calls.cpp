// Weak stand-ins for the game-state option calls; the real ones win once they are linked.
#if !__has_include("world/game_state.h")
#include "platform/pending_media_calls.h"

namespace {
u32 g_pendingOptionFlags = 0x3043;
}

__attribute__((weak)) bool TestOptionFlag(u32 mask) { return (g_pendingOptionFlags & mask) != 0; }
__attribute__((weak)) void SetOptionFlags(u32 mask) { g_pendingOptionFlags |= mask; }
__attribute__((weak)) void ClearOptionFlags(u32 mask) { g_pendingOptionFlags &= ~mask; }
__attribute__((weak)) void ResetGameState() { g_pendingOptionFlags = 0x3043; }
#endif
