#pragma once
// What the toolkit asks of the game above it; the start-up defines both.

#include "platform/support.h"

// The button and interface pictures read into "GraphMem" again, after a dialog drew over them.
void LoadButtonAndGraphImages();
// Stops the program over a data file a dialog needs: missing when needed is 0, else `size` bytes
// of the `needed`. The message names the file and the data directory, as at start-up.
[[noreturn]] void StopOnUnreadableDataFile(const char* name, u32 size, u32 needed);
