#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const char* Greeting() { return "请使用２５６色显示器设备。"_gbk; }

}  // namespace

TEST(Gbk, LiteralIsConvertedToGbkBytes)
{
    // 请 is C7 EB in GBK, the full-width digit ２ is A3 B2, the full stop A1 A3.
    std::string text = Greeting();
    ASSERT_EQ(text.size(), 26u);
    EXPECT_EQ(text.substr(0, 2), "\xC7\xEB");
    EXPECT_EQ(text.substr(6, 2), "\xA3\xB2");
    EXPECT_EQ(text.substr(24, 2), "\xA1\xA3");
}

TEST(Gbk, LiteralIsConvertedOnceAndKept)
{
    const char* first = Greeting();
    EXPECT_EQ(Greeting(), first);
    // A different literal gets storage of its own.
    EXPECT_NE(static_cast<const void*>("执行错误。"_gbk), static_cast<const void*>(first));
}

TEST(Gbk, AsciiAndStreamCodesPassUnchanged)
{
    EXPECT_STREQ(
        "\x1b"
        "CA%s \x1b"
        "CF"_gbk,
        "\x1b"
        "CA%s \x1b"
        "CF");
    EXPECT_STREQ(""_gbk, "");
}

TEST(Gbk, FirstUseFromManyThreadsAgrees)
{
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = "必须有６４０ × ４８０ 以上的显示能力。"_gbk; });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const char* p : seen) {
        EXPECT_EQ(p, seen[0]);
    }
    EXPECT_EQ(GbkToUtf8(seen[0]), "必须有６４０ × ４８０ 以上的显示能力。");
}

TEST(Gbk, RuntimeConversions)
{
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"", ""},
        {"abc\n", "abc\n"},
        {"河川", "\xBA\xD3\xB4\xA8"},
        {"６４０ × ４８０", "\xA3\xB6\xA3\xB4\xA3\xB0 \xA1\xC1 \xA3\xB4\xA3\xB8\xA3\xB0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    }
}

TEST(Gbk, UnconvertibleCharactersBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");  // an emoji has no GBK form
    EXPECT_EQ(Utf8ToGbk("a\xC3"), "a?");  // cut-off sequence at the end
    EXPECT_EQ(GbkToUtf8("\xBA\xD3\xFF"
                        "x"),
              "河?x");  // 0xFF is no character
    EXPECT_EQ(GbkToUtf8("\xBA"), "?");  // lead byte without its trail
}
