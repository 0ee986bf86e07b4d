#pragma once
// The tactics of units the computer runs. The battle AI asks four groups at fixed points of a
// unit's turn; each group tries its tactics in a fixed order and stops at the first one carried
// out. A decision checks the tactic as the player's menu would, picks a target, weighs the
// tactic against a plain attack and carries it out without asking anything. At difficulty 1
// and 2 the decision roll is the roll the tactic itself makes that day, so the computer only
// tries plots that will work.

#include "platform/support.h"

// Index of the special tactics in the evaluation results.
inline constexpr u32 SPECIAL_GREAT_SERPENT = 0;
inline constexpr u32 SPECIAL_FIRE_WALL = 1;
inline constexpr u32 SPECIAL_LIGHTNING = 2;
inline constexpr u32 SPECIAL_METEOR = 3;
inline constexpr u32 SPECIAL_TACTIC_COUNT = 4;

// What the last special-tactic evaluation found: the net number of enemies hit and their
// summed strength, per special tactic.
extern u32 g_specialTacticCounts[SPECIAL_TACTIC_COUNT];
extern u32 g_specialTacticStrengths[SPECIAL_TACTIC_COUNT];
void ResetTacticAi();

// ---- groups: true when a tactic was carried out -----------------------------------------------

bool AiFireTactics(u32 unit);  // extinguish, pray for rain, weather change
bool AiSupportTactics(u32 unit);  // healing, calm, special tactics, immortal art, encourage, inspire
bool AiAttackTactics(u32 unit);  // the plots, rouse, volley
bool AiFallbackTactics(u32 unit);  // immortal art, encourage, inspire, divination, volley, ambush

// ---- decisions: true when the tactic was carried out ------------------------------------

bool AiFirePlot(u32 unit);
bool AiConfusion(u32 unit);
bool AiInfighting(u32 unit);
bool AiCalm(u32 unit);
bool AiImmortalArt(u32 unit);
bool AiInspire(u32 unit);
bool AiHealing(u32 unit);
bool AiPrayForRain(u32 unit);
bool AiWeatherChange(u32 unit);
bool AiExtinguish(u32 unit);
bool AiDivination(u32 unit);
bool AiAmbush(u32 unit);
bool AiIllusion(u32 unit);
bool AiSorcery(u32 unit);
bool AiEncourage(u32 unit);
bool AiWaterPlot(u32 unit);
bool AiSandfall(u32 unit);
bool AiFallingRocks(u32 unit);
bool AiRouse(u32 unit);
bool AiVolley(u32 unit);
bool AiSpecialTactics(u32 unit);

// ---- estimates --------------------------------------------------------------------------------

// A tactic's success chance against a target, in percent.
using TacticChance = u32 (*)(u32 unit, u32 target);

bool RollAiChance(u32 percent, u32 unit, u32 target);
// Sorts the NO_OFFICER-terminated list by healthy soldiers, most first (ties keep their order),
// and returns the first target the tactic would work on; NO_OFFICER when none.
u32 ChooseTacticTarget(u32 unit, u32* list, TacticChance chance, bool checkCounter);
// nullptr as the chance: every target counts as 100.
u32 CountLikelySuccesses(u32 unit, const u32* list, TacticChance chance);
u32 SumLikelyStrength(u32 unit, const u32* list, TacticChance chance);
bool IsPlainAttackBetter(u32 unit, u32 target, u32 gain);
bool NeedsHealing(const u32* list);
bool AnyImmortalArtEffect(u32 unit, const u32* list);
bool IsThreatenedByFire(u32 unit);
// The unit's share, in percent, of the blows a rousing would exchange; 0 when none would land.
u32 RouseAdvantage(u32 unit, const u32* enemies);
// The enemies' share, in percent, of what a volley would do; 0 with fewer than two enemies hit.
u32 VolleyAdvantage(u32 unit, const u32* targets);
