#pragma once
// The offensive tactics: fire plot, confusion, infighting, ambush, illusion, sorcery, water plot,
// sandfall, falling rocks and volley. Each has an availability check, a target query (the count,
// and the NO_OFFICER-terminated list when `out` is given), its chance or damage, an apply
// operation that the tactic AI calls without asking, and the person's command.

#include "platform/support.h"
#include "war/battle_state.h"

// ---- fire -----------------------------------------------------------------------------------

// How well a cell of each terrain kind burns; NO_FIRE: it cannot burn.
inline constexpr u32 NO_FIRE = 255;
extern const u8 g_terrainFireValues[TERRAIN_CELL_KINDS];
inline constexpr u32 FIRE_PLOT_CELLS = 12;  // the cells at distance 1 or 2

u32 GetCellFireValue(u32 column, u32 row);  // NO_FIRE off the grid
bool IsCellFlammable(u32 column, u32 row);
u32 GetUnitCellFireValue(u32 officer);
bool IsUnitCellFlammable(u32 officer);
// A cell of the field that can burn, empty or held by a unit outside the plotter's camp.
bool IsFirePlotTarget(u32 plotter, u32 column, u32 row);
// The candidate cells around the plotter, at most FIRE_PLOT_CELLS; the count.
u32 ListFirePlotCells(u32 plotter, Point* out);
u32 CalcFirePlotChance(u32 plotter, u32 target, u32 fireValue);
bool RollFirePlotAt(u32 plotter, u32 target, u32 column, u32 row);
// Sets the cell burning: an empty cell always, a unit's cell only on the plot's roll when `roll`
// is set; a cell lit on a roll also gets the fresh-fire mark.
void TrySetFire(u32 plotter, u32 column, u32 row, bool roll);
void TrySetFireInArea(u32 plotter, u32 column, u32 row, bool roll);  // only on area-marked cells
// False for a cancelled pick (NO_CELL) or a cell off the grid.
bool ApplyFirePlot(u32 plotter, u32 column, u32 row);
bool CanUseFirePlot(u32 officer);
bool CommandFirePlot(u32 officer);

// ---- plots on one adjacent enemy ------------------------------------------------------------

u32 ListConfusionTargets(u32 plotter, u32* out);
u32 CalcConfusionChance(u32 plotter, u32 target);
bool ApplyConfusion(u32 plotter, u32 target);
bool CanUseConfusion(u32 officer);
bool CommandConfusion(u32 officer);

u32 ListAdjacentAllies(u32 officer, u32* out);
u32 ListInfightingTargets(u32 plotter, u32* out);
u32 CalcInfightingChance(u32 plotter, u32 target);
// The unit and one of its adjacent allies fight each other; `credit` is who beats a unit left
// without healthy soldiers.
void StartInfighting(u32 unit, u32 credit);
bool ApplyInfighting(u32 plotter, u32 target);
bool CanUseInfighting(u32 officer);
bool CommandInfighting(u32 officer);

u32 ListFallingRocksTargets(u32 plotter, u32* out);
u32 CalcFallingRocksDamage(u32 plotter, u32 target);
bool ApplyFallingRocks(u32 plotter, u32 target);
bool CanUseFallingRocks(u32 officer);
bool CommandFallingRocks(u32 officer);

u32 ListAmbushTargets(u32 plotter, u32* out);
u32 CalcAmbushChance(u32 plotter, u32 target);
u32 CalcAmbushDamage(u32 plotter, u32 target);
bool ApplyAmbush(u32 plotter, u32 target);
bool CanUseAmbush(u32 officer);
bool CommandAmbush(u32 officer);

// ---- tactics on every target at once --------------------------------------------------------

u32 ListIllusionTargets(u32 plotter, u32* out);
u32 CalcIllusionChance(u32 plotter, u32 target);
bool ApplyIllusion(u32 plotter, const u32* targets);
bool CanUseIllusion(u32 officer);
bool CommandIllusion(u32 officer);

u32 ListSorceryTargets(u32 plotter, u32* out);
u32 CalcSorceryChance(u32 plotter, u32 target);
bool ApplySorcery(u32 plotter, const u32* targets);
bool CanUseSorcery(u32 officer);
bool CommandSorcery(u32 officer);

u32 ListWaterPlotTargets(u32 plotter, u32* out);
bool ApplyWaterPlot(u32 plotter, const u32* targets);
bool CanUseWaterPlot(u32 officer);
bool CommandWaterPlot(u32 officer);

u32 ListSandfallTargets(u32 plotter, u32* out);
u32 CalcSandfallChance(u32 plotter, u32 target);
bool ApplySandfall(u32 plotter, const u32* targets);
bool CanUseSandfall(u32 officer);
bool CommandSandfall(u32 officer);

// Offered by the unit menu, not the tactic list.
u32 ListVolleyTargets(u32 shooter, u32* out);
u32 CalcFriendlyFireChance(u32 shooter);
bool ApplyVolley(u32 shooter, const u32* targets);
inline constexpr u32 VOLLEY_STAMINA = 50;
bool CanUseVolley(u32 officer);
bool CommandVolley(u32 officer);
