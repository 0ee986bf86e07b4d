// Empty until the battle map view and the battle pickers are built.
#include "war/startup_calls.h"

__attribute__((weak)) void InitBattleViewObjects() {}
