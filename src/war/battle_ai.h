#pragma once
// The computer's running of battle units: the order in which a side's units act, the measure
// of the situation around the acting unit, the decision lists of the defending and attacking
// camps, the cells it moves to, the formations it picks and the attack it weighs both ways.

#include "platform/support.h"
#include "war/battle_state.h"

// Situation flags of the acting unit.
inline constexpr u32 SITUATION_CAMP_STRONG = 0x1;  // the attack aims at the nearest enemy
inline constexpr u32 SITUATION_GUARD_RULER = 0x8;  // the main ruler is hard pressed: guarding moves
inline constexpr u32 SITUATION_AWAIT_ARRIVALS = 0x10;  // an attacker falls back and waits
inline constexpr u32 SITUATION_RULER_EXPOSED = 0x40;  // a defending ruler falls back
inline constexpr u32 SITUATION_URGENT = 0x80;  // no guarding or archery positions; charges preferred
inline constexpr u32 SITUATION_ACTS_AGAIN = 0x100;  // another unit changed its formation
inline constexpr u32 SITUATION_ARCHERS = 0x200;  // an attacker better at bows: archery positions

enum FormationPurpose : u32 {
    PURPOSE_NONE = 0,
    PURPOSE_MOBILE = 1,
    PURPOSE_DEFENSIVE = 2,
    PURPOSE_OFFENSIVE = 3,
    PURPOSE_RANGED = 4,
};

struct BattleCell {
    u32 x = NO_CELL;
    u32 y = NO_CELL;
    bool IsNone() const { return x == NO_CELL; }
    bool operator==(const BattleCell&) const = default;
};

// What the computer measured around the acting unit; refilled for every unit that acts.
struct BattleAiAssessment {
    u32 nearestEnemy = NO_OFFICER;
    u32 weakestEnemy = NO_OFFICER;
    u32 nearestCastleCell = NO_CASTLE_CELL;  // 1..9, untaken
    BattleCell refugeCell;
    u32 campStrength = 0;
    u32 enemyStrength = 0;
    u32 campArriving = 0;
    u32 enemyArriving = 0;
    u32 campUnits = 0;
    u32 enemyUnits = 0;
    u32 ward = NO_OFFICER;  // the camp's most important unit
    u32 mostThreatened = NO_OFFICER;
    u32 strengthShare = 0;
    u32 unitStrength = 0;
    u32 unitShare = 0;
    u32 unitShareOfEnemy = 0;
    u32 terrainGroup = TERRAIN_CELL_FLAT_A;  // flat, hill (4) or water (5)
    u32 mobileFormation = 0;
    u32 defensiveFormation = 0;
    u32 offensiveFormation = 0;
    u32 rangedFormation = 0;
    u32 situation = 0;
};

extern BattleAiAssessment g_battleAiAssessment;
extern u32 g_plannedTarget;  // NO_OFFICER: no plan

void ResetBattleAi();

// The computer's phase of the acting side: its units act one at a time, highest rank first.
// True when the battle ended.
bool RunComputerSidePhase();
// The enemy the computer has chosen as the acting unit's main target, NO_OFFICER when none.
u32 GetAiTarget();
// The target and attack kind planned for a unit run by the computer, handed over once (the
// plan is cleared); without a plan one is made from where the unit stands. False when there is
// nothing to attack.
bool TakeUnitAttackPlan(u32 officer, u32* target, u32* kind);

// 0 for a unit that is done or confused, 1 for a healer, else its strength and weights.
u32 RankUnitForTurn(u32 officer);
void AssessUnit(u32 officer);
void ComputeSituation(u32 officer);
void ChooseFormations(u32 officer);
void ActComputerUnit(u32 officer);
void RunDefenderAi(u32 officer);
void RunAttackerAi(u32 officer);
// The enemy of sides 1 and 3 this unit wins over this turn, NO_OFFICER when none.
u32 FindPersuasionTarget(u32 officer);
bool ShouldRetreat(u32 officer);

// ---- attack choice --------------------------------------------------------------------------

// True when an attack, or a move toward one, was made.
bool DecideAttack(u32 officer, bool withMove);
// Nonzero when the unit acted: it moves as near to the cell as it can and attacks from there.
bool MoveToCellAndAttack(u32 officer, BattleCell cell);
// What attacking t is worth to the acting unit (0: no attack); the best kind is written into
// t's attack-kind field.
u32 EvaluateTargetWithMove(u32 officer, u32 target);
u32 EvaluateTargetFromHere(u32 officer, u32 target);
u32 EvaluateTargetFromCell(u32 officer, u32 target);  // with the kinds open after a move
// Charges the adjacent enemy that a breakthrough can reach and whose counter-blow exceeds the
// unit's blow by most; true when it charged.
bool ChargeChoice(u32 officer);
bool FallBack(u32 officer);

// ---- cells ----------------------------------------------------------------------------------

// The enemies' threat against a cell, as the acting unit sees it.
u32 ThreatAgainstCell(u32 officer, u32 x, u32 y);
u32 CellValue(u32 officer, u32 x, u32 y);
BattleCell BestCellNear(u32 officer, BattleCell target, bool avoidOwn, bool inRangeOnly);
BattleCell BestArcheryCell(u32 officer, u32 target);
BattleCell BestAttackCell(u32 officer, u32 target);
BattleCell BestStepByTerrain(u32 officer);

// ---- formations -----------------------------------------------------------------------------

u32 RateFormation(u32 officer, u32 formation, u32 purpose, u32 terrainGroup);
// True when the formation changed.
bool ChangeFormationTo(u32 officer, u32 purpose);
bool ChangeFormationFor(u32 officer, u32 purpose);
