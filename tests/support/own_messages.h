// Message blocks of a test's own, assembled from message source (UTF-8) and served to the
// message engine from memory in place of the message file's.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The block's bytes; an assembly error fails the test (strict as the free data set is).
std::vector<uint8_t> AssembleTestBlock(uint32_t block, std::string_view source, bool strict = true);

// Serves `block` from `source` from now on, beside the blocks given before, and resets the
// message engine so that no block read earlier stays cached. A block never given cannot be read.
void UseOwnMessageBlock(uint32_t block, std::string_view source);
// Back to the message file; the blocks given are forgotten.
void StopOwnMessageBlocks();
