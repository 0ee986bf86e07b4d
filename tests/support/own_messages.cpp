/*
 * Keeps assembled message blocks in a map and hands them to the message engine through a reader
 * function. Blocks accumulate until they are all dropped together.
 */
#include "support/own_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "datakit/message_asm.h"
#include "world/messages.h"

namespace {

std::map<uint32_t, std::vector<uint8_t>> s_blocks;

int32_t ReadOwnBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    const auto it = s_blocks.find(block);
    // A block that is unknown or too large for the buffer gives -1 with nothing copied, never a
    // truncated block.
    if (it == s_blocks.end() || it->second.size() > capacity) return -1;
    std::memcpy(dest, it->second.data(), it->second.size());
    return static_cast<int32_t>(it->second.size());
}

}  // namespace

std::vector<uint8_t> AssembleTestBlock(uint32_t block, std::string_view source, bool strict)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    const bool ok = AssembleMessageBlock(source, block, strict, &bytes, &errors);
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_TRUE(ok) << all;
    return bytes;
}

void UseOwnMessageBlock(uint32_t block, std::string_view source)
{
    s_blocks[block] = AssembleTestBlock(block, source);
    SetMessageBlockReader(ReadOwnBlock);
    ResetMessageEngine();
}

void StopOwnMessageBlocks()
{
    s_blocks.clear();
    // Unhooks the reader before the reset, so the engine starts afresh with its own source.
    SetMessageBlockReader(nullptr);
    ResetMessageEngine();
}
