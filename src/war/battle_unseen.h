#pragma once
// A battle between computer forces that nobody watches: a random field, fixed placement, and
// thirty days at most in which every unit in turn retreats, uses a battle skill or strikes the
// strongest enemy wherever it stands. A small panel lists each side's units with their
// healthy soldiers before and after. `RunAutoBattle` (war/entry_points.h) runs it whole.

#include "platform/support.h"

inline constexpr u32 UNSEEN_COLUMN_WIDTH = 128;
inline constexpr u32 UNSEEN_ROW_HEIGHT = 20;
inline constexpr u32 UNSEEN_PANEL_MARGIN = 8;
inline constexpr u32 MAX_UNSEEN_CASTLE_CELLS = 6;

// The field (five terrain kinds chosen for the city's battlefield, castle cells at the start of
// row 0 by the city's defences) and the armies on it.
void SetUpUnseenBattle();
// The terrain group the formations move on: 1 flat, 4 mountain, 5 water.
u32 GetUnseenFieldGroup();
// The first free cell that does not burn: a defender's on a castle cell when one is left, an
// attacker never on one.
void PlaceUnitUnseen(u32 officer);
// True when the battle ended inside the days; after the last day the defenders hold out.
bool RunUnseenDays();
bool RunUnseenSidePhase(u32 side);
void ActUnseenUnit(u32 officer);
// One strike's damage with no place on the field: no surround, facing or distance, but the
// attacker's mobility on the field counts for a melee blow.
u32 CalcUnseenDamage(u32 attacker, u32 target, bool ranged);
// True when a battle skill was used.
bool TryUnseenSkills(u32 officer);
void ShowUnseenArmies();
