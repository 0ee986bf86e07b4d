// The free data set's messages for tests: data/messages assembled in memory and handed to the
// message engine, so what the game shows can be checked as text.
#pragma once

// Installs the blocks, resets the message engine and its variables, and empties the record of
// the message boxes and windows the scripts asked for (PendingScriptCallLog).
void UseFreeSetMessages();
