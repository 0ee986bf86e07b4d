/*
 * Drives a printf-style formatter through a character sink, an unbounded buffer and a bounded
 * buffer. Table rows go through ExpectAll, which hands each one to Run; Run gathers the emitted
 * bytes in a string and passes the returned count back, and both are compared with the expected
 * text. The buffer tests call the variadic forms directly and look at the terminator and at the
 * bytes past the capacity.
 */
#include "platform/format.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    // A std::string rather than a char pointer, because one row expects a single NUL byte, which a
    // C string would show as empty.
    std::string expected;
};

// Writes through count unconditionally, so the pointer must not be null.
std::string Run(const char* format, const std::vector<FormatArg>& args, i32* count)
{
    std::string out;
    auto put = [&out](int c) { out.push_back(static_cast<char>(c)); };
    *count = FormatToSink(MakeCharSink(put), format, args);
    return out;
}

void ExpectAll(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        i32 count = 0;
        EXPECT_EQ(Run(c.format, c.args, &count), c.expected) << '"' << c.format << '"';
        // The count is bytes emitted, padding included and no terminator: "%5d" with -42 must
        // return 5.
        EXPECT_EQ(count, static_cast<i32>(c.expected.size())) << '"' << c.format << '"';
    }
}

}  // namespace

TEST(Format, Numbers)
{
    // Centring puts the odd space on the right: 42 in seven columns leaves five spaces, two before
    // and three after. Precision is applied before zero padding, so "%05.3d" turns 7 into 007 and
    // then 00007. The 0x prefix counts towards the width, which is why "%#06x" of 255 has just two
    // padding zeros.
    ExpectAll({
        {"%d", {42}, "42"},
        {"%5d", {-42}, "  -42"},
        {"%-5d|", {-42}, "-42  |"},
        {"%05d", {-42}, "-0042"},
        {"%=7d", {42}, "  42   "},
        {"%=8d", {-42}, "  -42   "},
        {"%-05d|", {7}, "7    |"},  // left clears zero padding
        {"%+d", {5}, "+5"},
        {"% d", {5}, " 5"},
        {"%+ d", {5}, "+5"},
        {"%+d", {-5}, "-5"},
        {"% d", {-5}, "-5"},
        {"%.3d", {7}, "007"},
        {"%5.3d", {7}, "  007"},
        {"%05.3d", {7}, "00007"},
        {"%#d", {7}, "7"},
        {"%i", {-2147483647 - 1}, "-2147483648"},
        {"%d", {-1LL}, "-1"},  // 64-bit values are taken as 32 bits
        {"%u", {-1}, "4294967295"},
        {"%+u", {3}, "+3"},
        {"% u", {3}, " 3"},
        {"%#u", {3}, "3"},
        {"%#x", {255}, "0xff"},
        {"%#X", {255}, "0XFF"},
        {"%X", {0xABC}, "ABC"},
        {"%x", {0xABC}, "abc"},
        {"%+ x", {10}, "a"},
        {"%#06x", {255}, "0x00ff"},
        {"%-#6x|", {255}, "0xff  |"},
        {"%#o", {8}, "010"},
        {"%o", {8}, "10"},
        {"%+o", {8}, "10"},
        {"%*d", {4, 7}, "   7"},
        {"%-*d|", {3, 7}, "7  |"},
        {"%*d", {-4, 7}, "7"},  // a negative width pads nothing
        {"%.*d", {3, 7}, "007"},
        {"%8ld", {123456}, "  123456"},
        {"%5lu00", {12}, "   1200"},
        {"%-2u/%2u\n", {3, 4}, "3 / 4\n"},
        {"%hu %lu", {1, 2}, "1 2"},
    });
}

TEST(Format, CharactersAndStrings)
{
    const char* five = "abcde";
    // Precision caps the bytes taken from a string, while width is a minimum and cuts nothing.
    // "%c" keeps the low byte of its argument, so 0x141 prints as 0x41, 'A'.
    ExpectAll({
        {"%c", {0x141}, "A"},
        {"%5c|", {'x'}, "x|"},  // width and flags are ignored
        {"%s", {"abc"}, "abc"},
        {"%.2s", {five}, "ab"},
        {"%.5s", {five}, "abcde"},
        {"%.9s", {five}, "abcde"},
        {"%05s", {"ab"}, "000ab"},
        {"%=6s", {"ab"}, "  ab  "},
        {"%=7s|", {"ab"}, "  ab   |"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%4s", {"ab"}, "  ab"},
        {"%-8s|", {"abcdefghij"}, "abcdefghij|"},
        {"%=*s|", {6, "ab"}, "  ab  |"},
        {"%Fs %Ns", {"a", "b"}, "a b"},
        {"[%s]", {nullptr}, "[]"},
        {"[%.*s]", {-3, "abc"}, "[abc]"},  // a negative precision is none
    });
}

TEST(Format, PrecisionNeverCutsADoubleByteCharacter)
{
    // "河川" is four bytes; three of them would cut the second character.
    std::string riverGbk = "河川"_gbk;
    // In "%5.3s" the limit of three bytes falls inside the second character, so two bytes are
    // kept, and padding is worked out from those two: 5 - 2 = 3 spaces.
    ExpectAll({
        {"%.3s|", {riverGbk.c_str()}, "\xBA\xD3|"},
        {"%.2s", {riverGbk.c_str()}, "\xBA\xD3"},
        {"%5.3s|", {riverGbk.c_str()}, "   \xBA\xD3|"},
        {"%.2s", {"a\xBA\xD3"}, "a"},
        {"%.1s", {"\xBA"}, "\xBA"},  // a lone lead byte at the end is one byte
    });
}

TEST(Format, LiteralTextAndUnknownConversions)
{
    // An unknown conversion emits nothing, but a star before it still uses up an argument: in
    // "%*q%d" the 9 goes to the width and leaves 5 for "%d". The ESC literals are split because a
    // hex escape would otherwise swallow the C and A that follow as further hex digits.
    ExpectAll({
        {"", {}, ""},
        {"100%%", {}, "100%"},
        {"a%qb", {1}, "ab"},
        {"%q%d", {5}, "5"},  // %q takes no argument
        {"%*q%d", {9, 5}, "5"},  // the width takes one
        {"end%", {}, "end"},
        {"end%5", {1}, "end"},  // the format ends inside a conversion
        {"end%-0.", {1}, "end"},
        {"\x1b"
         "CA%s\x1b"
         "CF",
         {"\xBA\xD3"},
         "\x1b"
         "CA\xBA\xD3\x1b"
         "CF"},
    });
}

TEST(Format, MissingOrMismatchedArguments)
{
    // A missing argument and one of the wrong type read alike: zero for a number, empty text for a
    // string.
    ExpectAll({
        {"%d %s|", {}, "0 |"},
        {"%d %d", {7}, "7 0"},
        {"%d", {"text"}, "0"},
        {"[%s]", {12}, "[]"},
        {"%*d", {}, "0"},
        {"%c", {}, std::string(1, '\0')},
    });
}

TEST(Format, FormatStringTerminatesAndCounts)
{
    char buffer[32];
    // The filler makes a missing terminator visible. The second, shorter result needs its own NUL
    // at index 5, or the last digit of "ab-005" would show after "plain".
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(FormatString(buffer, "%s-%03d", "ab", 5), 6);
    EXPECT_STREQ(buffer, "ab-005");
    EXPECT_EQ(FormatString(buffer, "plain"), 5);
    EXPECT_STREQ(buffer, "plain");
}

TEST(Format, BoundedTruncatesAtTheCapacity)
{
    struct Bounded {
        // Includes the terminator, so a capacity of 4 holds three characters.
        std::size_t capacity;
        const char* format;
        const char* arg;
        std::string expected;
    };
    const std::string gbk = "河川录"_gbk;  // six bytes
    // With "x%s" and capacity 3, one byte is free after the x, too little for a pair, so the pair
    // is dropped whole. In the last row one byte is still free after the first pair, yet the "a"
    // must not slip into it.
    const Bounded cases[] = {
        {16, "%s!", "abc", "abc!"},
        {5, "%s!", "abc", "abc!"},  // exactly fits
        {4, "%s!", "abc", "abc"},
        {1, "%s", "abc", ""},
        {7, "%s", gbk.c_str(), gbk},
        {6, "%s", gbk.c_str(), gbk.substr(0, 4)},  // the third character does not fit whole
        {5, "%s", gbk.c_str(), gbk.substr(0, 4)},
        {4, "x%s", gbk.c_str(), "x" + gbk.substr(0, 2)},
        {3, "x%s", gbk.c_str(), "x"},
        {4,
         "%s"
         "a",
         gbk.c_str(), gbk.substr(0, 2)},  // once cut, later bytes are dropped
    };
    for (const Bounded& c : cases) {
        // Four spare bytes keep the check at index capacity inside the vector and catch a small
        // overrun.
        std::vector<char> buffer(c.capacity + 4, 'z');
        i32 stored = FormatStringBounded(buffer.data(), c.capacity, c.format, c.arg);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.capacity << " " << c.format;
        // Unlike snprintf, the result is the length stored, not the length the full text would
        // have had.
        EXPECT_EQ(stored, static_cast<i32>(c.expected.size()));
        EXPECT_EQ(buffer[c.capacity], 'z') << "wrote past the capacity";
    }
    char untouched = 'z';
    // With no capacity there is no room even for the terminator, so the byte must stay as it was.
    EXPECT_EQ(FormatStringBounded(&untouched, 0, "%s", "abc"), 0);
    EXPECT_EQ(untouched, 'z');
}

TEST(Format, SinkSeesGbkPairsInOrder)
{
    std::vector<int> seen;
    auto put = [&seen](int c) { seen.push_back(c); };
    EXPECT_EQ(FormatToSink(MakeCharSink(put), "%s", "\xBA\xD3"), 2);
    // Bytes reach the sink as values from 0 to 255; a sign-extended char would arrive as a
    // negative number and fail here.
    EXPECT_EQ(seen, (std::vector<int>{0xBA, 0xD3}));
}
