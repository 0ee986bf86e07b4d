// Message blocks assembled from source and handed to the engine from memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/own_messages.h"

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a block: from source, or as raw bytes.
    void Block(uint32_t block, std::string_view source);
    void RawBlock(uint32_t block, std::vector<uint8_t> bytes);
    // Resets the engine: block 0 is loaded again, no block is cached.
    void Reset();

    // The output of a run, as UTF-8.
    static std::string Utf8(const char* gbk);
    std::string Text(uint32_t number);

    static uint32_t LoadsOf(uint32_t block);
};
