// The free data set's messages for tests: data/messages assembled in memory and handed to the
// message engine, so what the game shows can be checked as text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Installs the blocks and resets the message engine and its variables.
void UseFreeSetMessages();

// As UseFreeSetMessages, on a damaged file: the given blocks cannot be read, or (emptied) read
// as blocks without a message.
void UseFreeSetMessagesWithout(std::initializer_list<uint32_t> blocks, bool emptied);

// Whether the free set's blocks hold message `number` (an index past its block's count, or one
// that points at the block's end, holds none). Builds the blocks when needed.
bool IsFreeSetMessage(uint32_t number);

// The free set's blocks, indexed by block number, built from data/messages on first use.
const std::vector<std::vector<uint8_t>>& FreeSetMessageBlocks();
