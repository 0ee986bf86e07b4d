// Stand-ins for the game-state option calls until world/game_state.h lands; delete this file and
// pending_media_calls.cpp then.
#pragma once

#include "platform/support.h"

inline constexpr u16 OPTION_SOUND = 0x0001;
inline constexpr u16 OPTION_MUSIC = 0x0002;

bool TestOptionFlag(u32 mask);
void SetOptionFlags(u32 mask);
void ClearOptionFlags(u32 mask);
void ResetGameState();
