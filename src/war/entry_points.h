#pragma once
// The war routines the turn engine calls. Until the battle state, the tactical battle, the
// battle resolved unseen and the war aftermath are built, they answer through the stand-ins of
// src/pending/battle.cpp.

#include "platform/support.h"

extern u32 g_battleUnseen;  // nonzero while a battle is resolved unseen

u32 GetBattleWinner();  // 0xFFFF while undecided
u32 GetSideForce(u32 side);  // side 1..4; 255 none
void RunBattle();
void RunAutoBattle();
void ResolveWarOutcome();
