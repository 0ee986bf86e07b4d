/*
 * Assembles the message blocks into a static table and serves them to the message engine through a
 * reader callback, which can also pretend that chosen blocks are damaged. The table is built at
 * most once successfully, while the damage settings are replaced at each installation.
 */
#include "support/free_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "datakit/message_asm.h"
#include "world/messages.h"

namespace {

std::vector<std::vector<uint8_t>> s_blocks;
std::vector<uint32_t> s_damagedBlocks;
bool s_damagedEmptied = false;

// Returns the number of bytes copied, or -1 when the block is damaged, unknown or larger than
// `capacity`.
int32_t ReadFreeSetBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    if (std::find(s_damagedBlocks.begin(), s_damagedBlocks.end(), block) != s_damagedBlocks.end()) {
        if (!s_damagedEmptied || capacity < 2) return -1;
        dest[0] = dest[1] = 0;  // a count of none
        return 2;
    }
    if (block >= s_blocks.size() || s_blocks[block].size() > capacity) return -1;
    std::memcpy(dest, s_blocks[block].data(), s_blocks[block].size());
    return static_cast<int32_t>(s_blocks[block].size());
}

uint32_t ReadU16(const std::vector<uint8_t>& bytes, size_t at)
{
    // Low byte first: 0x34, 0x12 gives 0x1234. A read past the end gives 0 instead of failing.
    return at + 1 < bytes.size() ? static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}

}  // namespace

const std::vector<std::vector<uint8_t>>& FreeSetMessageBlocks()
{
    if (s_blocks.empty()) {
        std::vector<std::string> errors;
        EXPECT_TRUE(BuildMessageBlocks(std::string(HESHUAN_SOURCE_DIR) + "/data/messages", &s_blocks, &errors))
            << (errors.empty() ? "" : errors.front());
    }
    return s_blocks;
}

bool IsFreeSetMessage(uint32_t number)
{
    FreeSetMessageBlocks();
    uint32_t block = number / MESSAGES_PER_BLOCK;
    uint32_t index = number % MESSAGES_PER_BLOCK;
    if (block >= s_blocks.size()) return false;
    const std::vector<uint8_t>& bytes = s_blocks[block];
    // A block starts with a 16-bit count, followed by one 16-bit offset per message, so the offset
    // of index 3 sits at byte 8.
    return index < ReadU16(bytes, 0) && ReadU16(bytes, 2 + 2 * index) < bytes.size();
}

void UseFreeSetMessages() { UseFreeSetMessagesWithout({}, false); }

void UseFreeSetMessagesWithout(std::initializer_list<uint32_t> blocks, bool emptied)
{
    s_damagedBlocks.assign(blocks.begin(), blocks.end());
    s_damagedEmptied = emptied;
    // The table must be filled before the engine reads, since the reader never builds it.
    FreeSetMessageBlocks();
    SetMessageBlockReader(ReadFreeSetBlock);
    ResetMessageVariables();
    ResetMessageEngine();
}
