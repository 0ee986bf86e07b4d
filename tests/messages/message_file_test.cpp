// The free data set's messages, built from data/messages and read through MESSAGE.HN.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datakit/message_asm.h"
#include "datakit/pack_writer.h"
#include "message_fixture.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "support/temp_dirs.h"
#include "world/messages.h"

namespace {

const std::string MESSAGE_SOURCES = std::string(HESHUAN_SOURCE_DIR) + "/data/messages";

std::string ReadSource(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MessageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no reader set, the engine takes its blocks from g_messageArchive, which these tests
        // fill themselves.
        SetMessageBlockReader(nullptr);
        ResetMessageVariables();
    }
    // DamagedBlockReadsEmpty also calls this in mid-test, so it has to leave the archive closed,
    // its cache released and the record blank, ready for another Open.
    void TearDown() override
    {
        CloseDataFile(&g_messageArchive);
        ReleaseDataFileCache(&g_messageArchive);
        g_messageArchive = DataFile{};
    }
    // The pack must be written and opened before the engine reset, because the reset loads block 0
    // straight away. A failed assertion here leaves just this helper; the test body carries on.
    void Open(const std::vector<uint8_t>& pack)
    {
        ASSERT_TRUE(WriteTestFile(dirs.DataPath("MESSAGE.HN"), pack));
        ASSERT_EQ(OpenGameDataFile(&g_messageArchive, "A:MESSAGE.HN", 0x104), 1);
        ResetMessageEngine();
    }
    ScopedGameDirs dirs;
};

}  // namespace

// Each block's source is written as the disassembler prints it, so it survives the round trip.
TEST(FreeMessages, SourcesComeBackFromTheirBytes)
{
    int blocks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MESSAGE_SOURCES)) {
        std::string name = entry.path().filename().string();
        // The block number is read from index 5 and 6 of the file name. stoul throws when no digit
        // stands there, so each entry of the folder must keep to that naming.
        uint32_t block = static_cast<uint32_t>(std::stoul(name.substr(5, 2)));
        std::string source = ReadSource(entry.path());
        std::vector<uint8_t> bytes = AssembleTestBlock(block, source);
        std::string text;
        std::string error;
        ASSERT_TRUE(DisassembleMessageBlock(bytes.data(), bytes.size(), block, &text, &error)) << error;
        // Bytes are compared, not text, so the source's layout may differ from the printed one
        // without failing here.
        std::vector<uint8_t> again = AssembleTestBlock(block, text);
        EXPECT_EQ(again, bytes) << name;
        ++blocks;
    }
    // Without this an empty folder would pass, since the loop would compare nothing.
    EXPECT_GE(blocks, 3);
}

TEST_F(MessageFileTest, FreeSetMessagesReadThroughThePack)
{
    std::vector<uint8_t> pack;
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildMessageFile(MESSAGE_SOURCES, &pack, &errors)) << (errors.empty() ? "" : errors[0]);
    Open(pack);
    // The thousands of a message number give its block: 18029 is looked up in block 18.
    EXPECT_EQ(GbkToUtf8(FormatMessageText(18029)), "本月已经没有可以下达的命令了。");
    EXPECT_STREQ(FormatMessageText(0), "");
    const char* const skill[] = {"骑射"_gbk};
    std::string learned = GbkToUtf8(FormatMessageWithArgs(18009, {}, {}, {}, skill));
    EXPECT_NE(learned.find("掌握了新的本领：骑射。"), std::string::npos) << learned;
    EXPECT_STREQ(FormatMessageText(23000), "");  // an empty block between 22 and 24
    EXPECT_STREQ(FormatMessageText(99000), "");  // past the pack's last block
}

TEST_F(MessageFileTest, DamagedBlockReadsEmpty)
{
    // Block 1 is one byte over the cached block's capacity, and its neighbours are sound, so the
    // reads below show that the failure stays within it.
    std::vector<std::vector<uint8_t>> blocks = {AssembleTestBlock(0, "@0\nzero{end}"),
                                                std::vector<uint8_t>(MESSAGE_CACHED_BLOCK_CAPACITY + 1, 0),
                                                AssembleTestBlock(2, "@2000\ntwo{end}")};
    std::vector<uint8_t> pack;
    ASSERT_TRUE(BuildPackFile(blocks, &pack));
    Open(pack);
    EXPECT_STREQ(FormatMessageText(0), "zero");
    EXPECT_STREQ(FormatMessageText(1000), "");  // larger than the cached block's memory
    EXPECT_STREQ(FormatMessageText(2000), "two");
    // The cut falls in block 2, the last one, so block 0 must still read after the pack is opened
    // again.
    pack.resize(pack.size() - 4);  // the last stream cut short
    TearDown();
    Open(pack);
    EXPECT_STREQ(FormatMessageText(2000), "");
    EXPECT_STREQ(FormatMessageText(0), "zero");
}
