/*
 * Checks that the message assembler and disassembler undo each other, and that both refuse input
 * they could not carry over faithfully. A canonical source goes to bytes and back, and random
 * bytes go to source and back; each must return unchanged. The refusal tests look for a fragment
 * of the error text, so rewording an error in the tools can break them.
 */
#include <gtest/gtest.h>

#include <random>

#include "datakit/message_asm.h"
#include "message_fixture.h"
#include "world/messages.h"

namespace {

std::string Disassemble(const std::vector<uint8_t>& bytes, uint32_t block)
{
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
    // after a failure the caller goes on with whatever text there is.
    std::string text;
    std::string error;
    EXPECT_TRUE(DisassembleMessageBlock(bytes.data(), bytes.size(), block, &text, &error)) << error;
    return text;
}

// The default block 3 fits sources numbered from 3000; a test of another block must pass its own.
std::vector<std::string> AssembleErrors(std::string_view source, uint32_t block = 3)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_FALSE(AssembleMessageBlock(source, block, true, &bytes, &errors)) << source;
    return errors;
}

// Written as the disassembler prints, so source -> bytes -> source gives it back unchanged.
constexpr std::string_view CANONICAL = R"(@3000
{o1.name}来到了{o1.city.name}。\n
{c2.owner.ruler.name}的兵力：{o1.soldiers * 100 / 3}，{n1}金。{end}

@3001
{if o1.loyalty > 80 & chance(30) | o2.force.fame <= %12}{open}
  {say_at 3002, 272, %192, o1}
  {set r1 = hostility(o1, o2) + 017}
{close}{else}{open}
  \sspaces {t1}\eCA {cb1 op:63 3}\xfe\x01 {v77 - zero(7)}
{close}
{if year >= 190}
{call 3002}
{result r1 - month_draw(5)}

@3004 = 3001

@3002
{notice_at 3000, 10}
{show_item 4}
{close_item}
{stmt 81}
{action 99}
{skip 2}
{word 12}
{stop}
{set_raw 9}
{jump 3000}

@3005
{if f3.advisor.p33 cmp:35 builtin150 chain:64 sys230 op:1 ask(3000)}
{end}
)";

}  // namespace

TEST(MessageAssembler, CanonicalSourceComesBackUnchanged)
{
    std::vector<uint8_t> bytes = AssembleTestBlock(3, CANONICAL, false);
    EXPECT_EQ(Disassemble(bytes, 3), CANONICAL);
}

TEST(MessageAssembler, BlockLayoutHasCountOffsetsAndMissingIndexes)
{
    // The header takes 2 bytes for the count and 2 for each of 3 offsets, so the text starts at 8.
    // A and the three end bytes fill 8 to 11, which puts the block's end at 12.
    std::vector<uint8_t> bytes = AssembleTestBlock(7, "@7002\nA{end}\n@7000 = 7002\n");
    // count 3; index 0 aliases index 2; index 1 is missing (points at the block's end).
    std::vector<uint8_t> expected = {3, 0, 8, 0, 12, 0, 8, 0, 'A', 5, 5, 5};
    EXPECT_EQ(bytes, expected);
    // The body is printed under the lowest number that points to it and the higher one becomes the
    // alias, so the source's direction is turned round.
    EXPECT_EQ(Disassemble(bytes, 7), "@7000\nA{end}\n\n@7002 = 7000\n");
}

// Any byte-code the assembler lays out can be printed and assembled back to the same bytes.
TEST(MessageAssembler, RandomByteCodeRoundTrips)
{
    // The fixed seed gives the same blocks on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    const uint8_t interesting[] = {0,   1,   2,   3,   4,   5,   6,   10,  26,   27,   32,   '%',  '0',
                                   '7', 'C', 'F', 'J', 'M', 'R', 'S', '+', '!',  '{',  '}',  '\\', '#',
                                   '@', ' ', 100, 113, 124, 125, 200, 202, 0x81, 0xB0, 0xA1, 0xFE, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        uint32_t count = 1 + random() % 4;
        std::vector<uint8_t> bytes(2 + 2 * count);
        bytes[0] = static_cast<uint8_t>(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Each message starts where the one before ended. That leaves no gap, which matters
            // because the disassembler refuses bytes that no message reaches.
            uint32_t offset = static_cast<uint32_t>(bytes.size());
            // Offsets are stored low byte first. The largest possible here is 10 + 3 * 24 = 82,
            // for the fourth message after three of full length.
            bytes[2 + 2 * i] = static_cast<uint8_t>(offset);
            bytes[3 + 2 * i] = static_cast<uint8_t>(offset >> 8);
            uint32_t length = 1 + random() % 24;
            for (uint32_t k = 0; k < length; ++k) {
                // About one byte in three is drawn from the full range and the rest from the
                // table, so that the listed values turn up often within messages of at most 24
                // bytes.
                bytes.push_back(random() % 3 == 0 ? static_cast<uint8_t>(random())
                                                  : interesting[random() % sizeof(interesting)]);
            }
        }
        std::string text = Disassemble(bytes, 5);
        std::vector<uint8_t> again;
        std::vector<std::string> errors;
        // The text is printed on failure because it is the quickest way to see which construct did
        // not survive.
        ASSERT_TRUE(AssembleMessageBlock(text, 5, false, &again, &errors)) << text << "\n"
                                                                           << (errors.empty() ? "" : errors[0]);
        ASSERT_EQ(again, bytes) << text;
    }
}

TEST(MessageAssembler, RefusesWhatWouldReadBackOtherwise)
{
    struct Case {
        const char* source;
        const char* error;
    };
    // Most of these sources look sensible but would change their meaning as bytes. In the second,
    // the literal 5 would stand right before the text 0 and be read as 50.
    const Case cases[] = {
        {"@3000\n{o1}说{end}", "would be read as"},  // text after an id variable is a property
        {"@3000\n{set r1 = 12}{r1 + 5}0{end}", "would be read as"},  // digits run into the literal
        {"@3000\n{say_at 3001, 100, 50, o1}{end}", "would be read as"},  // needs %50
        {"@3000\n{set r1 = chance(5) + 3}{end}", "would be read as"},  // the argument takes "+ 3"
        {"@3000\n{result 123456}", "too many digits"},
        {"@3000\n{result %12345}", "too many digits"},
        {"@3000\n{5 + n1}{end}", "starts with a variable"},
        {"@3000\n文字", "must end with"},
        {"@3000\n{o1.wisdom}{end}", "unknown property"},
        {"@3000\n{if}{end}", "expected an operand"},
        {"@3000\n{call 70000}{end}", "above 65535"},
        {"@3000\n{o1.name{end}", "unexpected"},
        {"@3000\nA\\q{end}", "unknown escape"},
        {"@3000\n☃{end}", "without a GBK form"},
        {"@4000\n{end}", "not in block 3"},
        {"@3000\n{end}\n@3000\n{end}", "defined twice"},
        {"@3001 = 3009\n", "not a message of this block"},
        {"text first\n@3000\n{end}", "before the first"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = AssembleErrors(c.source);
        ASSERT_FALSE(errors.empty()) << c.source;
        // Only the first error is compared, so the expected one must be reported ahead of any that
        // follow from it.
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.source << " gave: " << errors[0];
    }
}

TEST(MessageAssembler, RefusesABlockLargerThanItsMemory)
{
    // The text alone fills the capacity, so the header and the end bytes push the block over it.
    std::string source = "@0\n" + std::string(MESSAGE_BLOCK0_CAPACITY, 'a') + "{end}\n";
    std::vector<std::string> errors = AssembleErrors(source, 0);
    ASSERT_FALSE(errors.empty());
    // The number is written out in the fragment, so a change of MESSAGE_BLOCK0_CAPACITY has to be
    // made here too.
    EXPECT_NE(errors.back().find("more than its 2868"), std::string::npos) << errors.back();
}

TEST(MessageAssembler, DisassemblerRefusesBlocksItCannotWrite)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // By the numbers: a count of 3 needs a header of 8 bytes, but the second block has 4. With a
    // count of 1 the header is 4 bytes, so offset 1 lies inside it, and offset 5 leaves the x at 4
    // unreached.
    const Case cases[] = {
        {{1}, "no count"},
        {{3, 0, 8, 0}, "shorter than its count"},
        {{1, 0, 1, 0, 5}, "points into the block header"},
        {{1, 0, 5, 0, 'x', 5, 5, 5}, "no message reaches"},
    };
    for (const Case& c : cases) {
        std::string text;
        std::string error;
        EXPECT_FALSE(DisassembleMessageBlock(c.bytes.data(), c.bytes.size(), 1, &text, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
