#include "support/free_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datakit/message_asm.h"
#include "world/messages.h"
#include "world/pending_script_calls.h"

namespace {

std::vector<std::vector<uint8_t>> s_blocks;

int32_t ReadFreeSetBlock(uint32_t block, uint8_t* dest, uint32_t capacity) {
    if (block >= s_blocks.size() || s_blocks[block].size() > capacity) return -1;
    std::memcpy(dest, s_blocks[block].data(), s_blocks[block].size());
    return static_cast<int32_t>(s_blocks[block].size());
}

}  // namespace

void UseFreeSetMessages() {
    if (s_blocks.empty()) {
        std::vector<std::string> errors;
        EXPECT_TRUE(BuildMessageBlocks(std::string(HESHUAN_SOURCE_DIR) + "/data/messages", &s_blocks, &errors))
            << (errors.empty() ? "" : errors.front());
    }
    SetMessageBlockReader(ReadFreeSetBlock);
    ResetMessageVariables();
    ResetMessageEngine();
    ResetPendingScriptCalls();
}
