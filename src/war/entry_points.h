#pragma once
// The war routines the turn engine calls. Until the battle state, the tactical battle, the
// battle resolved unseen and the war aftermath are built, they answer through the stand-ins of
// src/pending/battle.cpp.

#include "platform/support.h"

extern u32 g_battleUnseen;  // nonzero while a battle is resolved unseen
// The city a war is fought over, or the one the computer rulers weigh (255 none).
extern u32 g_targetCity;

u32 GetBattleWinner();  // 0xFFFF while undecided
u32 GetSideForce(u32 side);  // side 1..4; 255 none
void RunBattle();
void RunAutoBattle();
void ResolveWarOutcome();

// An officer's battle unit, for the officer window; a unit-less officer reads 0xFFFF soldiers
// and wounded, stamina 0 and not done.
u32 GetUnitHealthySoldiers(u32 officer);
u32 GetUnitWounded(u32 officer);
u32 GetUnitStamina(u32 officer);
bool IsUnitDone(u32 officer);

// The officer's own skill, or one his items grant him.
bool OfficerHasEffectiveSkill(u32 officer, u32 skill);
