#include <gtest/gtest.h>

#include <cstring>

#include "message_fixture.h"
#include "platform/gbk.h"
#include "world/messages.h"

namespace {

struct TextCase {
    const char* source;  // the body of message 3000 (3001 and 3002 below may be called)
    const char* expected;
};

constexpr const char* HELPERS = R"(
@3001
[3001]{end}
@3002
{result 7}
)";

class MessageRunTest : public MessageTest {
protected:
    std::string Run(const char* body)
    {
        Block(3, std::string("@3000\n") + body + "\n" + HELPERS);
        return Text(3000);
    }
};

}  // namespace

TEST_F(MessageRunTest, TextAndControlCodes)
{
    const TextCase cases[] = {
        {"曹操{end}", "曹操"},
        {"一\\n二\\t三\\b{end}", "一\n二\t三\b"},
        {"\\eCA红\\eCF白\\x1aW{end}",
         "\x1b"
         "CA红\x1b"
         "CF白\x1aW"},
        {"A\\eHB\\eKC\\ekD\\e!E\\x1aHF{end}", "ABCDEF"},  // dropped two-byte codes
        {"A\\x00\\x03\\x04\\x06\\x07\\x0b\\x1fB{end}", "AB"},  // ignored controls
        {"A{end}B{end}", "A"},
        {"A{stop}B{end}", "A"},  // a lone 5 ends the run
        {"A{word 12}B{end}", "A"},  // so does an unknown word
        {"A{stmt 81}B{end}", "AB"},  // an unknown statement letter
    };
    for (const TextCase& c : cases) EXPECT_EQ(Run(c.source), c.expected) << c.source;
}

TEST_F(MessageRunTest, PrintsAndArithmetic)
{
    const uint32_t numbers[] = {42, 7};
    const char* const texts[] = {"关羽"_gbk, "一二三四五六七八九十"_gbk};
    const TextCase cases[] = {
        {"{n1}/{n2}{end}", "42/7"},
        {"{t1}{end}", "关羽"},
        {"{t2}{end}", "一二三四五六七八九"},  // 19 bytes at most, never half a character
        {"{r1 + 5 + 3 * 2}{end}", "16"},  // left to right
        {"{r1 + 7 / 0}{end}", "7"},  // division by zero leaves the left value
        {"{r1 + 7 % 0}{end}", "7"},
        {"{r1 + 17 % 5 - 1}{end}", "1"},
        {"{r1 - 1}{end}", "4294967295"},
        {"{r1 + 010}{end}", "8"},  // a leading 0 reads octal
        {"{r1 + 019}{end}", "17"},  // where a 9 still counts nine
        {"{set r1 = %0017}{r1}{end}", "15"},
        {"{r1 + 017 op:63 5}{end}", "15"},  // an unknown operator leaves the value
        {"{set r1 = 12345}6{r1}{end}", "612345"},  // five digits at most: 123456 is 12345, then "6"
        {"{set r1 = %1234}5{r1}{end}", "51234"},  // four after '%'
        {"{r1 + zero(120)}{end}", "0"},  // any other operand byte is 0
        {"{n1 + 5}{end}", "42"},  // a number variable prints its own text
        {"{v77}{v250}{end}", "00"},  // bytes that address no variable
        {"{sys230}{builtin150}{end}", "00"},
        {"{cb1}{end}", "0"},  // no routine given
    };
    for (const TextCase& c : cases) {
        g_messageResults[1] = 0;
        FormatMessageWithArgs(0, {}, {}, {}, texts, numbers);
        EXPECT_EQ(Run(c.source), c.expected) << c.source;
    }
}

TEST_F(MessageRunTest, CallbacksGetTheirSlot)
{
    const MessageCallback callbacks[] = {nullptr, nullptr, [](uint32_t slot) { return slot * 100 + 1; }};
    Block(3, "@3000\n{cb3}{end}");
    EXPECT_EQ(Utf8(FormatMessageWithArgs(3000, {}, {}, {}, {}, {}, callbacks)), "201");
}

TEST_F(MessageRunTest, Conditions)
{
    const TextCase cases[] = {
        {"{if 3 > 2}Y{end}", "Y"},
        {"{if 3 < 2}Y{end}N{end}", "N"},
        {"{if 2 = 2 & 3 != 3}Y{end}N{end}", "N"},
        {"{if 2 = 2 | 3 != 3}Y{end}", "Y"},
        {"{if 2 <= 2 & 2 >= 3 | 1}Y{end}", "Y"},  // left to right: (T & F) | T
        {"{if 0 | 1 & 0}Y{end}N{end}", "N"},  // (F | T) & F
        {"{if r1 - 1 > 5}Y{end}", "Y"},  // unsigned comparison
        {"{if 5}Y{end}", "Y"},  // without a comparison: nonzero
        {"{if 5 cmp:63 5}Y{end}N{end}", "N"},  // an unknown comparison is false
        {"{if 1 chain:63 0}Y{end}", "Y"},  // an unknown chain operator keeps the result
        {"{if chance(100) & r3 + 1}Y{end}", "Y"},
    };
    for (const TextCase& c : cases) {
        g_messageResults[1] = 0;
        EXPECT_EQ(Run(c.source), c.expected) << c.source;
    }
}

TEST_F(MessageRunTest, StructureWords)
{
    const TextCase cases[] = {
        // Without OPEN an IF guards everything up to its END.
        {"{if 0}skipped{end}after{end}", "after"},
        {"{if 1}runs{end}not reached{end}", "runs"},
        // IF / CLOSE ELSE OPEN: one block or the other.
        {"{if 1}{open}A{close}{else}{open}B{close}C{end}", "AC"},
        {"{if 0}{open}A{close}{else}{open}B{close}C{end}", "BC"},
        // Nested blocks inside a skipped block are stepped over whole.
        {"{if 0}{open}A{if 1}{open}B{close}{else}{open}C{close}D{close}{else}{open}E{close}F{end}", "EF"},
        {"{if 1}{open}A{if 0}{open}B{close}{else}{open}C{close}D{close}{else}{open}E{close}F{end}", "ACDF"},
        // CLOSE ELSE IF reads CLOSE then IF: the second test runs after a true first block too.
        {"{if 1}{open}A{close}{else}{if 1}{open}B{close}C{end}", "ABC"},
        {"{if 0}{open}A{close}{else}{if 1}{open}B{close}C{end}", "BC"},
        // ELSE IF stops the skipping right after the pair: the run goes on with the bytes of
        // the condition, so the literal 1 prints.
        {"{if 0}{open}A{else}{if 1}B{close}C{end}", "1BC"},
        // ELSEIF in the run at a nonzero depth skips its block.
        {"{if 1}{open}A{elseif}B{close}C{end}", "AC"},
        // An ELSE met at depth 0 does nothing.
        {"A{else}B{end}", "AB"},
        // A skipped IF without OPEN skips to its END and to the one after.
        {"{if 0}{open}A{if 1}B{end}C{end}D{close}E{end}", ""},
        // OPEN and a CLOSE at depth 0 do nothing.
        {"{open}A{close}{close}B{end}", "AB"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Run(c.source), c.expected) << c.source;
}

TEST_F(MessageRunTest, StatementsCallsAndResults)
{
    const TextCase cases[] = {
        {"A{call 3001}B{end}", "A[3001]B"},
        {"A{jump 3001}B{end}", "A[3001]"},
        {"A{call 3002}B{r0}{end}", "AB7"},
        {"{set o1 = 5}{set c1 = 6}{set f1 = 7}{set r9 = 8}{set n1 = 9}{r9}{o1}{end}", "85"},
        {"{set_raw 9}A{end}", "A"},
        {"{skip 2}A{end}B{end}C{end}", "C"},
        {"{skip 0}A{end}", "A"},
        {"A{result 3 * 4}B{end}", "A"},
        {"A{call 3999}B{end}", "A"},  // a call to a missing message ends the run
        {"A{jump 4000}B{end}", "A"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Run(c.source), c.expected) << c.source;
    Run("{result 3 * 4}");
    EXPECT_EQ(RunMessageScript(3000), 12u);
    EXPECT_EQ(GetMessageResult(0), 12u);
    EXPECT_EQ(GetMessageResult(10), 0u);
}

TEST_F(MessageTest, CallsAcrossBlocksReloadTheCallersBlock)
{
    Block(0, "@0\n<{call 5000}>{end}\n@1\n{o1}{end}");
    Block(4, "@4000\nA{call 5000}B{call 0}C{end}\n@4001\n{notice 5001}D{end}");
    Block(5, "@5000\n[{call 6000}]{end}\n@5001\n{call 1}x{end}");
    Block(6, "@6000\n6{end}");
    EXPECT_EQ(Text(4000), "A[6]B<[6]>C");
    EXPECT_EQ(LoadsOf(4), 3u);  // each return from 5 and 6 reloads block 4
    EXPECT_EQ(Text(0), "<[6]>");
    // A nested message from another block: the caller's text goes on from its own block.
    g_messageOfficerVars[0] = 9;
    EXPECT_EQ(Text(4001), "9x");  // the buffer holds the nested text, then the caller's
    EXPECT_EQ(Utf8(g_messageText + 3), "D");
}

TEST_F(MessageTest, BlockCacheLoadsABlockOnce)
{
    Block(18, "@18029\nA{end}\n@18030\nB{end}");
    EXPECT_EQ(Text(18029), "A");
    EXPECT_EQ(Text(18030), "B");
    EXPECT_EQ(LoadsOf(18), 1u);
    EXPECT_EQ(Text(18999), "");  // index past the count
    EXPECT_EQ(Text(19000), "");  // no such block
    EXPECT_EQ(Text(18030), "B");
    EXPECT_EQ(LoadsOf(18), 2u);
}

TEST_F(MessageTest, ArgumentsFillOnlyWhatIsGiven)
{
    Block(3, "@3000\n{o1}\t{o2}\t{o3}\t{c1}\t{f10}{end}");
    const uint32_t officers[] = {1, 2, 3};
    const uint32_t forces[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 21};
    FormatMessageWithArgs(3000, officers, {}, forces);
    EXPECT_EQ(Text(3000), "1\t2\t3\t0\t21");
    EXPECT_EQ(Utf8(FormatMessageTwoOfficers(3000, 8, 9)), "8\t9\t3\t0\t21");
    EXPECT_EQ(Utf8(FormatMessageOfficerArgs(3000, 5)), "5\t9\t3\t0\t21");
    const uint32_t cities[] = {47};
    EXPECT_EQ(Utf8(FormatMessageOfficersCities(3000, officers, cities)), "1\t2\t3\t47\t21");
    EXPECT_EQ(RunMessageScriptOfficerArgs(3000, 4, 4), 0u);
    EXPECT_EQ(g_messageOfficerVars[1], 4u);
}

TEST_F(MessageTest, DefaultBufferStopsAt254Bytes)
{
    std::string ascii(300, 'a');
    Block(3, "@3000\n" + ascii + "{end}\n@3001\n" + std::string(253, 'b') + "汉字{end}");
    const char* text = FormatMessageText(3000);
    EXPECT_EQ(std::strlen(text), 254u);
    text = FormatMessageText(3001);
    EXPECT_EQ(std::strlen(text), 255u);  // the last character is double-byte
    EXPECT_EQ(Utf8(text + 253), "汉");
}

TEST_F(MessageTest, CallerBufferLimitIsItsCapacity)
{
    Block(3, "@3000\nabc汉字{end}\n@3001\n{t1}{t1}{end}\n@3002\n{notice 3000}xyz{end}");
    char small[8];
    std::memset(small, '#', sizeof small);
    SetMessageOutputBuffer(small, 6);
    EXPECT_STREQ(FormatMessageText(3000), "abc\xba\xba");  // a pair is never cut
    EXPECT_EQ(small[6], '#');
    SetMessageOutputBuffer(small, 5);
    EXPECT_STREQ(FormatMessageText(3000), "abc");
    small[1] = '#';
    SetMessageOutputBuffer(small, 2);  // room for the NUL only
    EXPECT_STREQ(FormatMessageText(3000), "");
    EXPECT_EQ(small[1], '#');
    const char* const texts[] = {"\xba\xba\xba\xba"};
    SetMessageOutputBuffer(small, 7);
    EXPECT_STREQ(FormatMessageWithArgs(3001, {}, {}, {}, texts), "\xba\xba\xba\xba\xba\xba");
    EXPECT_EQ(small[7], '#');
    // After a nested message the caller writes behind the nested NUL; the NUL keeps its room.
    char larger[12];
    SetMessageOutputBuffer(larger, sizeof larger);
    FormatMessageText(3002);
    EXPECT_EQ(std::string(larger, 11), std::string("abc\xba\xba\xd7\xd6\0xy\0", 11));
    SetMessageOutputBuffer(nullptr, 0);
    EXPECT_EQ(Text(3000), "abc汉字");
}

TEST_F(MessageTest, PropertyByteAfterAVariable)
{
    // An id variable followed by a byte of 32 or more takes it as a property code.
    RawBlock(3, {1, 0, 4, 0, 2, 1, 'x', 'y', 5, 5, 5});
    g_messageOfficerVars[0] = 3;
    EXPECT_EQ(Text(3000), "0y");
    RawBlock(3, {1, 0, 4, 0, 2, 1, 10, 'y', 5, 5, 5});
    EXPECT_EQ(Text(3000), "3\ny");
}

// Bad byte-code from the file ends the run; it never reads outside the loaded block.
TEST_F(MessageTest, ReadsStayInsideTheBlock)
{
    struct Case {
        std::vector<uint8_t> block;
        const char* expected;
    };
    const Case cases[] = {
        {{1, 0, 9, 0, 'A'}, ""},  // offset past the block
        {{1, 0, 4, 0, 'A', 'B'}, "AB"},  // no END: the block's end stops it
        {{1, 0, 4, 0, 'A', 0xB0}, "A"},  // a lead byte at the end is dropped
        {{1, 0, 4, 0, 'A', 1, 'S', '9', 5, 5, 5}, "A"},  // skip past the end
        {{1, 0, 4, 0, 'A', 1, 'C', 0x01}, "A"},  // a call cut off
        {{1, 0, 4, 0, 'A', 2, 1, 3}, "A"},  // an expression cut off
        {{1, 0, 4, 0, 'A', 5, 5, 4, 2, 1}, "A"},  // IF with no END to skip to
        {{1, 0, 4, 0, 'A', 5, 5, 4, '1', 5, 5, 6, 'B', 5, 5, 7}, "AB"},
        {{1, 0, 4, 0, 'A', 5, 5, 4, '0', 5, 5, 6, 'B'}, "A"},  // IF false, block never closed
        {{5, 0}, ""},  // count without offsets
        {{1}, ""},
    };
    for (const Case& c : cases) {
        RawBlock(3, c.block);
        EXPECT_EQ(Text(3000), c.expected);
    }
}

TEST_F(MessageTest, BlockZeroRunsNeverWalkIntoTheCachedBlock)
{
    std::vector<uint8_t> block0(MESSAGE_BLOCK0_CAPACITY, 'a');
    block0[0] = 1;
    block0[1] = 0;
    block0[2] = static_cast<uint8_t>(MESSAGE_BLOCK0_CAPACITY - 1);
    block0[3] = static_cast<uint8_t>((MESSAGE_BLOCK0_CAPACITY - 1) >> 8);
    RawBlock(0, block0);
    Block(3, "@3000\nB{end}");
    EXPECT_EQ(Text(3000), "B");
    EXPECT_EQ(Text(0), "a");
}

TEST_F(MessageTest, BlockLargerThanItsRegionIsNotLoaded)
{
    std::vector<uint8_t> big = AssembleTestBlock(3, "@3000\nA{end}");
    big.resize(MESSAGE_CACHED_BLOCK_CAPACITY + 1, 0);
    RawBlock(3, big);
    EXPECT_EQ(Text(3000), "");
    EXPECT_EQ(LoadsOf(3), 0u);
}

TEST_F(MessageTest, DeepCallChainEndsTheRun)
{
    // 3000 calls itself: 63 calls fill the stack, the next ends the run, no return runs the header.
    Block(3, "@3000\nx{call 3000}y{end}");
    std::string text = Text(3000);
    EXPECT_EQ(text, std::string(64, 'x'));
    Block(3, "@3000\n{notice 3000}{end}");  // nested messages likewise
    EXPECT_EQ(Text(3000), "");
}

TEST_F(MessageTest, NestingLimitEndsTheWholeRun)
{
    // Nesting itself twice: past the depth limit every level ends, so the run stays linear in
    // the limit instead of running 2^64 nested messages.
    Block(3, "@3000\n{set r1 = r1 + 1}{notice 3000}{notice 3000}{end}");
    g_messageResults[1] = 0;
    EXPECT_EQ(Text(3000), "");
    EXPECT_LE(g_messageResults[1], 65u);
    EXPECT_GE(g_messageResults[1], 32u);
    // The next run starts afresh.
    Block(3, "@3000\nA{end}");
    EXPECT_EQ(Text(3000), "A");
}

TEST_F(MessageTest, EndlessJumpsEndTheRun)
{
    Block(3, "@3000\n{set r1 = r1 + 1}{jump 3000}");
    g_messageResults[1] = 0;
    EXPECT_EQ(Text(3000), "");
    EXPECT_EQ(g_messageResults[1], 4097u);
}

TEST_F(MessageTest, NestedEndDoesNotEndTheCaller)
{
    Block(3,
          "@3000\n{if 1}{open}{notice 3001}{set r1 = 5}{close}{else}{open}{set r1 = 6}{close}{result r1}\n"
          "@3001\n{if 0}{open}{close}note{end}");
    EXPECT_EQ(RunMessageScript(3000), 5u);
}
