#pragma once
// The special tactics a unit on a castle cell may call down when the battle allows them (the
// great serpent, the fire wall, lightning, the meteor), divination with its eleven omens, and
// the area operations they share: a path or a line of marked cells set burning.

#include "platform/support.h"
#include "war/battle_commands.h"

// The bits of the battle's city tactics that allow each special tactic.
inline constexpr u32 TACTIC_BIT_GREAT_SERPENT = 1;
inline constexpr u32 TACTIC_BIT_FIRE_WALL = 2;
inline constexpr u32 TACTIC_BIT_LIGHTNING = 4;
inline constexpr u32 TACTIC_BIT_METEOR = 8;

struct SpecialTactic {
    const char* name;  // UTF-8, as the list shows it
    BattleCommand check;
    BattleCommand command;
};
inline constexpr u32 SPECIAL_TACTIC_KINDS = 4;
extern const SpecialTactic g_specialTactics[SPECIAL_TACTIC_KINDS];

bool CanUseSpecialTactic(u32 officer);
// The list of the tactics that can be used now; false when cancelled.
bool CommandSpecialTactic(u32 officer);

// ---- shared area operations -----------------------------------------------------------------

// Sets burning the area-marked cells (a unit's cell on the plot's roll when `roll` is set); the
// units whose cells caught burn. A unit burnt to its last healthy soldier is beaten by the
// officer.
void BurnMarkedArea(u32 officer, bool roll);
// Marks a staircase line of at most 10 cells from the officer toward the cell, the cell
// included and the officer's own cell not.
void MarkLineToCell(u32 officer, u32 column, u32 row);
// Asks `question` when `ask` is set; on yes (or without asking) the officer shouts. The answer.
bool ConfirmAndShout(u32 officer, bool ask, const char* question, const char* shout);
// With a chance that falls as his charisma rises, the officer loses a year of his lifespan.
void PayTacticLifeCost(u32 officer);

// ---- great serpent --------------------------------------------------------------------------

inline constexpr u32 SERPENT_PATH_STEPS = 22;
extern const u8 g_serpentPath[SERPENT_PATH_STEPS];  // neighbour numbers, facing north
// A step of the path turned by `direction` quarter turns (0 north .. 3 west).
u32 RotateSerpentStep(u32 step, u32 direction);
// Marks the path's cells on the grid, the walk going on where it leaves the grid; each marked
// cell keeps the direction in the movement cost map.
void MarkSerpentPath(u32 officer, u32 direction);
bool CanUseGreatSerpent(u32 officer);
bool CommandGreatSerpent(u32 officer);
bool ApplyGreatSerpent(u32 officer, u32 direction);

// ---- fire wall, lightning, meteor -----------------------------------------------------------

bool CanUseFireWall(u32 officer);
bool CommandFireWall(u32 officer);
bool ApplyFireWall(u32 officer, u32 column, u32 row, bool ask);

u32 ListLightningTargets(u32 officer, u32* out);
bool CanUseLightning(u32 officer);
bool CommandLightning(u32 officer);
bool ApplyLightning(u32 officer, bool ask);
// Unless `always`, only on the battle's roll of the two intelligences.
void StrikeWithLightning(u32 officer, u32 target, bool always);

bool CanUseMeteor(u32 officer);
bool CommandMeteor(u32 officer);
bool ApplyMeteor(u32 officer, u32 column, u32 row, bool ask);

// ---- divination -----------------------------------------------------------------------------

inline constexpr u32 DIVINATION_OMENS = 11;
inline constexpr u32 OMEN_FORECAST = 0;
inline constexpr u32 WIND_KINDS = 9;
extern const char* const g_windNames[WIND_KINDS];

bool CanUseDivination(u32 officer);
bool CommandDivination(u32 officer);
// 0..10. A computer-run unit draws again in rain or a storm rather than take omen 4 or 10.
u32 DrawDivinationOmen(u32 officer);
// The omen's effect, or the forecast when it finds no subject; the omen that took effect.
u32 ApplyDivination(u32 officer, u32 omen);
