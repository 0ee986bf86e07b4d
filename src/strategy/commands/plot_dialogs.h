#pragma once
// The plots as a person gives them; RunPlotCommand (strategy/commands.h) is the group's entry.

#include "platform/support.h"

u32 RunSwayCommand();
u32 RunInciteCommand();
u32 RunRevoltCommand();
u32 RunSabotageCommand();
u32 RunRumourCommand();

// The executor tells the result: officers (executor, his ruler, the officer, the ruler of the
// city's owner) and the city.
void AnnouncePlotResult(u32 executor, u32 officer, u32 city, u32 message);
