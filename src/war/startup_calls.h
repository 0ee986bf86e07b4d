// The battle view as the start-up sequence sets it up.
#pragma once

// The battle view object (origin (0, 0), screen width / 32 by (screen height - 48) / 32 cells)
// and the battle pick windows.
void InitBattleViewObjects();
