/*
 * Feeds the message engine from an in-memory map of blocks, so tests need no message file. Block
 * assembles source and passes it to RawBlock, which stores the bytes and resets the engine; the
 * engine then fetches them through ReadTestBlock, which counts each successful load. The maps are
 * shared by the whole file, so SetUp clears them before each test.
 */
#include "message_fixture.h"

#include "platform/gbk.h"
#include "world/messages.h"
#include "world/script_vocab.h"

namespace {

std::map<uint32_t, std::vector<uint8_t>> s_blocks;
std::map<uint32_t, uint32_t> s_loads;

int32_t ReadTestBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    auto it = s_blocks.find(block);
    if (it == s_blocks.end() || it->second.size() > capacity) return -1;
    s_loads[block]++;
    std::copy(it->second.begin(), it->second.end(), dest);
    return static_cast<int32_t>(it->second.size());
}

}  // namespace

void MessageTest::SetUp()
{
    s_blocks.clear();
    s_loads.clear();
    // Block 0 must exist before the engine reset below, which loads it.
    s_blocks[0] = {0, 0};
    SetMessageBlockReader(ReadTestBlock);
    ResetMessageVariables();
    ResetScriptVocab();
    ResetMessageEngine();
}

void MessageTest::TearDown()
{
    ResetScriptVocab();
    // Reset while the test reader is still installed, since the reset reads block 0.
    ResetMessageEngine();
    SetMessageBlockReader(nullptr);
    s_blocks.clear();
}

void MessageTest::Block(uint32_t block, std::string_view source) { RawBlock(block, AssembleTestBlock(block, source)); }

void MessageTest::RawBlock(uint32_t block, std::vector<uint8_t> bytes)
{
    s_blocks[block] = std::move(bytes);
    Reset();  // forgets the cached block too
}

void MessageTest::Reset()
{
    ResetMessageEngine();
    s_loads.clear();
}

std::string MessageTest::Utf8(const char* gbk) { return GbkToUtf8(gbk); }

std::string MessageTest::Text(uint32_t number) { return Utf8(FormatMessageText(number)); }

uint32_t MessageTest::LoadsOf(uint32_t block) { return s_loads.count(block) ? s_loads[block] : 0; }
