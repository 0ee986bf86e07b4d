// Stand-ins for calls into units that have not landed yet. Each is weak, so the real definition
// wins as soon as it is linked; delete an entry here when its unit lands.
#include <cstdint>

// The main map's scroll cursor: none until the main map exists.
__attribute__((weak)) uint32_t GetScrollCursorIndex() { return 0xFFFF; }
