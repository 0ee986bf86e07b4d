#pragma once
// The offensive tactics: fire plot, confusion, infighting, ambush, illusion, sorcery, water plot,
// sandfall, falling rocks and volley. Each has an availability check, a target query, its chance
// or damage, an apply operation (the tactic AI calls it without asking) and the person's command.

#include "platform/support.h"

bool CanUseFirePlot(u32 officer);
bool CommandFirePlot(u32 officer);
bool CanUseConfusion(u32 officer);
bool CommandConfusion(u32 officer);
bool CanUseInfighting(u32 officer);
bool CommandInfighting(u32 officer);
bool CanUseFallingRocks(u32 officer);
bool CommandFallingRocks(u32 officer);
bool CanUseAmbush(u32 officer);
bool CommandAmbush(u32 officer);
bool CanUseIllusion(u32 officer);
bool CommandIllusion(u32 officer);
bool CanUseSorcery(u32 officer);
bool CommandSorcery(u32 officer);
bool CanUseWaterPlot(u32 officer);
bool CommandWaterPlot(u32 officer);
bool CanUseSandfall(u32 officer);
bool CommandSandfall(u32 officer);
// Offered by the unit menu, not the tactic list.
bool CanUseVolley(u32 officer);
bool CommandVolley(u32 officer);
