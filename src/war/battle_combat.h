#pragma once
// Combat: what one unit's blow costs another (power, formation figures, the base damage, the
// surround, range, armour, facing and terrain modifiers, wounded and killed), the facing rules,
// battering the castle, and the six attack kinds a unit can choose against an enemy.

#include "platform/support.h"

enum AttackKind : u32 {
    ATTACK_MELEE = 0,
    ATTACK_CHARGE = 1,
    ATTACK_ARROWS = 2,
    ATTACK_FIRE_ARROWS = 3,
    ATTACK_JOINT = 4,
    ATTACK_DUEL = 5,
};
inline constexpr u32 ATTACK_KIND_COUNT = 6;

// Power modes and formation figures.
inline constexpr u32 POWER_MELEE_DEFENCE = 0;
inline constexpr u32 POWER_MELEE_ATTACK = 1;
inline constexpr u32 POWER_ARROW_DEFENCE = 2;
inline constexpr u32 POWER_ARROW_ATTACK = 3;

// ---- formulas -------------------------------------------------------------------------------

u32 CalcCombatPower(u32 officer, u32 mode, u32 base);
u32 ApplyFormationFactor(u32 officer, u32 power, u32 stat);
u32 CalcBaseDamage(u32 attack, u32 defence, u32 attackers, u32 defenders, u32 divisor);
u32 ApplySurroundFactor(u32 x, u32 enemies, u32 friends, u32 bonus, bool raise);
u32 ApplyRangeAndArmour(u32 attacker, u32 target, u32 x, bool ranged);
u32 ApplyFacingFactor(u32 attacker, u32 target, u32 x, bool ranged);
u32 ApplyTerrainFactor(u32 attacker, u32 target, u32 x, bool ranged);
u32 ApplyDamageModifiers(u32 attacker, u32 target, u32 x, u32 bonus, bool raise, bool ranged);
u32 CalcDamage(u32 attacker, u32 target, u32 attackers, u32 defenders, u32 divisor, u32 bonus, bool raise, bool ranged);
u32 CalcUnitDamage(u32 attacker, u32 target, u32 divisor, u32 bonus, bool raise, bool ranged);
u32 EstimateArrowDamage(u32 attacker, u32 target);
void ApplyLosses(u32 officer, u32 n);
void DealDamage(u32 attacker, u32 target, u32 n, bool canCritical);
void AttackUnit(u32 attacker, u32 target, u32 divisor, u32 bonus, bool raise, bool ranged);
u32 CalcChargeDamage(u32 attacker, u32 target);
u32 CalcBurnWounds(u32 officer);
void BurnUnit(u32 officer);
void ShootArrows(u32 attacker, u32 target);
u32 CalcFireArrowChance(u32 attacker, u32 target);
void BatterCastle(u32 attacker, u32 target);

// ---- facing ---------------------------------------------------------------------------------

u32 DirectionBetween(u32 x1, u32 y1, u32 x2, u32 y2);  // a facing, or NO_DIRECTION
u32 DirectionToUnit(u32 a, u32 b);
void FaceUnitToward(u32 a, u32 b, bool show);
void ChooseFacing(u32 officer);
void ChooseFacingByThreat(u32 officer);
u32 RateFacing(u32 officer, u32 facing);

// ---- attack kinds ---------------------------------------------------------------------------

// The kinds available against the target, in menu order; the count.
u32 ListAttackKinds(u32 attacker, u32 target, u32* kinds);
bool CanAttackUnit(u32 attacker, u32 target);
// The kinds open straight after a move: no joint attack, arrows only with mounted archery.
u32 ListAttackKindsAfterMove(u32 attacker, u32 target, u32* kinds);
// Carries out one kind; false when nothing happened (a joint attack nobody could join).
bool PerformAttack(u32 kind, u32 attacker, u32 target);

bool AttackMelee(u32 a, u32 b);
bool AttackJointly(u32 a, u32 b);
bool AttackCharge(u32 a, u32 b);
// Whether a charge of a would pass through b: never against a castle or fort cell, only in a
// charging formation, and then the day's chance by the two officers' mettle.
bool CanBreakThrough(u32 a, u32 b);
bool AttackArrows(u32 a, u32 b);
bool AttackFireArrows(u32 a, u32 b);
bool AttackDuel(u32 a, u32 b);
// One volley, also the return fire.
void ReturnFire(u32 shooter, u32 target);
// True when the target is still standing.
bool ShootVolley(u32 a, u32 b, bool fire);
// The target shoots back: it has the return-fire skill, is not confused, is an enemy and has
// the shooter within its range.
bool TryReturnFire(u32 target, u32 shooter);
