#pragma once
// Battle units by their officers: the rest of the program speaks of a unit through the officer
// who leads it. An officer without a unit reads none (0xFFFF) for side, position, move points,
// arrival delay and soldiers, 0 for stamina and zone, false for flag tests; writes to him are
// ignored. On top of the fields: healthy soldiers, losses, the effective formation, move points,
// range and the skills an officer has in battle, counting those his items grant.

#include "platform/support.h"

u32 GetOfficerUnit(u32 officer);  // 1..30, or NO_BATTLE_UNIT
bool HasBattleUnit(u32 officer);

u32 GetUnitSide(u32 officer);
void SetUnitSide(u32 officer, u32 side);
u32 GetUnitColumn(u32 officer);
u32 GetUnitRow(u32 officer);
Point GetUnitPosition(u32 officer);
void SetUnitPosition(u32 officer, u32 x, u32 y);
bool IsUnitOnMap(u32 officer);
u32 GetUnitMovePoints(u32 officer);
void SetUnitMovePoints(u32 officer, u32 n);
u32 GetUnitArrivalDelay(u32 officer);
void SetUnitArrivalDelay(u32 officer, u32 days);
bool IsUnitReady(u32 officer);  // on the field and on the map
u32 GetUnitZone(u32 officer);
void SetUnitZone(u32 officer, u32 zone);

u32 GetUnitWounded(u32 officer);
void SetUnitWounded(u32 officer, u32 n);
u32 AddUnitWounded(u32 officer, u32 n);  // at most the soldiers
u32 HealUnitWounded(u32 officer, u32 n);
u32 GetUnitHealthySoldiers(u32 officer);
u32 KillUnitSoldiers(u32 officer, u32 n);  // healthy ones; the new soldier count

u32 GetUnitStamina(u32 officer);
void SetUnitStamina(u32 officer, u32 n);
u32 AddUnitStamina(u32 officer, u32 n);
u32 SpendUnitStamina(u32 officer, u32 n);

void SetOfficerUnitFlags(u32 officer, u32 mask);
void ClearOfficerUnitFlags(u32 officer, u32 mask);
bool TestOfficerUnitFlags(u32 officer, u32 mask);
bool IsUnitConfused(u32 officer);
void SetUnitConfused(u32 officer);
void ClearUnitConfused(u32 officer);
bool IsUnitDelegated(u32 officer);
void SetUnitDelegated(u32 officer);
void ClearUnitDelegated(u32 officer);
bool IsUnitEnhanced(u32 officer);
void SetUnitEnhanced(u32 officer);
void ClearUnitEnhanced(u32 officer);
bool IsUnitDone(u32 officer);
void SetUnitDone(u32 officer);
void ClearUnitDone(u32 officer);
bool IsUnitDefected(u32 officer);
void SetUnitDefected(u32 officer);
void ClearUnitDefected(u32 officer);
bool IsUnitDisordered(u32 officer);
void SetUnitDisordered(u32 officer);
void ClearUnitDisordered(u32 officer);
u32 GetOfficerAttackKind(u32 officer);  // NO_ATTACK_KIND for none or without a unit
void SetOfficerAttackKind(u32 officer, u32 kind);
u32 GetOfficerFacing(u32 officer);  // north without a unit
void SetOfficerFacing(u32 officer, u32 facing);

u32 GetUnitCamp(u32 officer);  // 0xFFFF without a unit
bool IsDefenderUnit(u32 officer);
bool IsAttackerUnit(u32 officer);
bool IsMainSideUnit(u32 officer);
bool IsAllySideUnit(u32 officer);
bool AreOfficersAllied(u32 a, u32 b);
bool AreOfficersEnemies(u32 a, u32 b);

u32 GetUnitTerrainKind(u32 officer);  // 0 off the map
bool IsUnitOnTerrain(u32 officer, u32 kind);
bool IsUnitOnCastle(u32 officer);
bool IsUnitOnFort(u32 officer);
bool IsUnitOnWater(u32 officer);
bool IsUnitOnMarsh(u32 officer);
bool IsUnitInFire(u32 officer);
u32 GetUnitTerrainValue(u32 officer);

void NoteOfficerTactic(u32 officer, u32 n);
bool HasOfficerNotedTactic(u32 officer, u32 n);
void TryLearnTactic(u32 officer, u32 n);
bool IsUnitImmuneToTactic(u32 officer, u32 n);

bool OfficerHasEffectiveSkill(u32 officer, u32 skill);
u32 GetEffectiveFormation(u32 officer);  // 0 while confused or disordered
u32 GetUnitFormationClass(u32 officer);  // terrain class of the effective formation
u32 GetUnitFullMovePoints(u32 officer);
u32 GetUnitRange(u32 officer);
bool HasEffectiveFormation(u32 officer, u32 formation);
bool HasNoFormation(u32 officer);
bool HasSquareFormation(u32 officer);
bool CanShootFireArrows(u32 officer);
bool CanChangeFormations(u32 officer);
bool HasRattanArmour(u32 officer);
bool HasCalm(u32 officer);
