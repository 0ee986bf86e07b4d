// Stand-ins for calls into units that have not landed yet. Each is weak, so the real definition
// wins as soon as it is linked; delete an entry here when its unit lands.
#include <cstdint>

#if !__has_include("world/game_state.h")
// The game state's message speed (display time). 0 until the game state exists: no pauses.
__attribute__((weak)) int GetMessageSpeed() { return 0; }
#endif
