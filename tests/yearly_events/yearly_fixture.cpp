/*
 * Serves message blocks from memory: Add gathers source text per block and assembles it, and
 * ReadBlock, installed as the reader, hands out the bytes. The maps are shared, so a second
 * ScriptBlocks would empty the first one's.
 */
#include "yearly_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/own_messages.h"
#include "platform/gbk.h"
#include "world/messages.h"
#include "world/script_vocab.h"

namespace {
std::map<u32, std::string> g_sources;
std::map<u32, std::vector<u8>> g_blocks;

// Block 0 reads as 0 bytes when absent; another absent block, or one above capacity, gives -1.
int32_t ReadBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
        return block == 0 ? 0 : -1;
    }
    if (it->second.size() > capacity) {
        return -1;
    }
    std::copy(it->second.begin(), it->second.end(), dest);
    return static_cast<int32_t>(it->second.size());
}
}  // namespace

ScriptBlocks::ScriptBlocks()
{
    g_sources.clear();
    g_blocks.clear();
    SetMessageBlockReader(ReadBlock);
    ResetMessageVariables();
    ResetScriptVocab();
    ResetMessageEngine();
}

ScriptBlocks::~ScriptBlocks()
{
    ResetScriptVocab();
    SetMessageBlockReader(nullptr);
    ResetMessageEngine();
    g_sources.clear();
    g_blocks.clear();
}

void ScriptBlocks::Clear()
{
    g_sources.clear();
    g_blocks.clear();
    ResetMessageEngine();
}

void ScriptBlocks::Add(std::string_view source)
{
    size_t at = source.find('@');
    // "@2500" belongs to block 2500 / 1000 = 2.
    u32 block =
        at == std::string_view::npos ? 0 : static_cast<u32>(std::stoul(std::string(source.substr(at + 1)))) / 1000;
    // The whole text is kept and assembled again, so a later Add extends the block.
    g_sources[block] += std::string(source) + "\n";
    g_blocks[block] = AssembleTestBlock(block, g_sources[block]);
    ResetMessageEngine();
}
