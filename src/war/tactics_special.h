#pragma once
// The special tactics a unit on a castle cell may call down when the battle allows them (the
// great serpent, the fire wall, lightning, the meteor) and divination with its eleven omens.

#include "platform/support.h"

bool CanUseSpecialTactic(u32 officer);
bool CommandSpecialTactic(u32 officer);
bool CanUseDivination(u32 officer);
bool CommandDivination(u32 officer);
