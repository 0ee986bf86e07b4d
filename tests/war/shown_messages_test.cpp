// The free data set's texts of the shown battle and the march: every message they show is there,
// and read through the game's message engine each names what it is given and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "support/free_messages.h"
#include "support/world_fixture.h"
#include "war/battle_presenter.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// A message's values as the battle passes them, in the message's order; the battle's formatter
// puts each into a variable of its kind.
enum class Kind { OFFICER, CITY, NUMBER };
struct Value {
    Kind kind;
    u32 value;  // a sample officer (A..D), a city, or the number itself
};
constexpr u32 A = 0, B = 1, C = 2, D = 3;
constexpr u32 CITY = 12;
constexpr u32 STALE_CITY = 30;
constexpr Value Off(u32 sample) { return {Kind::OFFICER, sample}; }
constexpr Value City() { return {Kind::CITY, CITY}; }
constexpr Value Num(u32 n) { return {Kind::NUMBER, n}; }

struct ShownText {
    u32 number;
    std::vector<Value> values;
    std::vector<std::string> shows;  // UTF-8 pieces the text must hold besides the cities' names
};

const char* const NAMES[] = {"欧阳长风", "司马青云", "上官明月", "诸葛远山"};

// Titles and prompts of the pickers take no variable: the picker formats them with none.
const ShownText TEXTS[] = {
    // Deployment, arrivals and the days.
    {21000, {Off(A), Num(4), Num(12345)}, {"欧阳长风", "鹤翼阵", "12345"}},
    {21000, {Off(A), Num(0), Num(800)}, {"无阵", "800"}},
    {21000, {Off(A), Num(12), Num(800)}, {"（水阵"}},
    {21001, {Off(A)}, {"欧阳长风"}},
    {21009, {Off(A), Off(B)}, {"欧阳长风"}},
    {21010, {Off(A), Off(B)}, {"欧阳长风"}},
    {21011, {Off(A), Off(B)}, {"欧阳长风"}},
    {21015, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21022, {Off(A), Num(1234)}, {"欧阳长风", "1234"}},
    {21123, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {35067, {Off(A), Off(B)}, {"司马青云"}},
    {35053, {Off(A)}, {}},
    {35063, {Off(A)}, {}},
    {35064, {Off(A)}, {}},
    {35065, {Off(A)}, {}},
    {35073, {Off(A)}, {}},
    {35050, {Off(A)}, {}},
    {35075, {Off(A)}, {}},
    // The person's phase, its menus and pickers.
    {21002, {Off(A)}, {"欧阳长风"}},
    {21004, {Off(A)}, {"欧阳长风"}},
    {21005, {Off(A)}, {}},
    {21025, {}, {}},
    {21028, {}, {}},
    {21029, {}, {}},
    {21031, {Off(A)}, {}},
    {21032, {Off(A)}, {}},
    {21033, {}, {}},
    {21034, {Off(A)}, {"欧阳长风"}},
    {21035, {Off(A)}, {}},
    {21036, {Off(A)}, {}},
    {21038, {Off(A)}, {"欧阳长风"}},
    {21039, {Off(A)}, {}},
    {21056, {Off(A)}, {}},
    {21057, {Num(321)}, {"321"}},
    {21060, {}, {}},
    {21069, {Off(A)}, {"欧阳长风"}},
    {21070, {}, {}},
    {21071, {Off(A)}, {}},
    {21104, {Off(A)}, {"欧阳长风"}},
    {21105, {Off(A), Off(B)}, {"司马青云"}},
    {21145, {}, {}},
    {35066, {}, {}},
    // Attacks, defeat, retreat and flight.
    {21006, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21007, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21030, {Off(A)}, {"欧阳长风"}},
    {21042, {Off(A)}, {"欧阳长风"}},
    {21044, {Off(A), City()}, {"欧阳长风"}},
    {21068, {Off(A), City()}, {"欧阳长风"}},
    {21120, {Off(A)}, {}},
    {35059, {Off(A), Off(B)}, {"司马青云"}},
    {35061, {Off(A), Off(B)}, {"司马青云"}},
    {35044, {Off(A), Off(B)}, {"司马青云"}},
    {35060, {Off(A), Off(B)}, {"司马青云"}},
    // Persuasion: the persuader, the one persuaded, their rulers.
    {21109, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云", "上官明月", "诸葛远山"}},
    {21111, {Off(A), Off(B), Off(C), Off(D)}, {"上官明月"}},
    {21112, {Off(A), Off(B), Off(C), Off(D)}, {"诸葛远山"}},
    {21072, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云", "上官明月"}},
    {21073, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云", "上官明月"}},
    {21047, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云", "上官明月"}},
    {35078, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云", "上官明月"}},
    {35079, {Off(A), Off(B), Off(C), Off(D)}, {"上官明月"}},
    {35081, {Off(A), Off(B), Off(C), Off(D)}, {}},
    {35083, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云"}},
    {35086, {Off(A), Off(B), Off(C), Off(D)}, {"司马青云"}},
    {21048, {Off(B), Num(7)}, {"司马青云", "7"}},
    {21049, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    // The duel's challenge.
    {21113, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21101, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21115, {Off(B), Off(A)}, {"欧阳长风"}},
    {21117, {Off(B), Off(A)}, {}},
    // A castle cell taken and the city's people.
    {40011, {Off(A)}, {}},
    {40000, {Off(A), Off(B)}, {"司马青云"}},
    {40001, {}, {}},
    {40002, {Num(2345)}, {"2345"}},
    {40003, {Off(A)}, {"欧阳长风"}},
    {40004, {}, {}},
    {40005, {Off(A), City()}, {"欧阳长风"}},
    {40006, {Off(A)}, {"欧阳长风"}},
    {40007, {Off(A)}, {"欧阳长风"}},
    {40008, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {40009, {}, {}},
    {40010, {Off(A)}, {"欧阳长风"}},
    // The war's result.
    {21016, {Off(A)}, {"欧阳长风"}},
    {21017, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21018, {Off(A)}, {"欧阳长风"}},
    {21019, {Off(A), Off(B)}, {"欧阳长风", "司马青云"}},
    {21023, {Off(A)}, {"欧阳长风"}},
};

// The march command's form, questions and notices, the army orders and the war's opening; they
// are shown with arguments of many kinds, so only their presence is checked here.
const u32 MARCH_MESSAGES[] = {17070, 18000, 18002, 18003, 18004, 18006, 18010, 18011, 18012, 18013, 18014, 18015,
                              18016, 18017, 18018, 18019, 18020, 18021, 18022, 18023, 18024, 18025, 18026, 18027,
                              18028, 18029, 31000, 34000, 34001, 34002, 34003, 34004, 34005, 34007, 34009, 34011,
                              34015, 34016, 34022, 34034, 34035, 34036, 34037, 34038, 34039, 34041, 34046, 34047};

TEST(ShownMessages, EveryBattleTextNamesWhatItIsGivenAndNothingElse)
{
    WorldFixture world;
    UseFreeSetMessages();
    u32 f = world.AddForce(10, {.name = NAMES[A]});
    u32 officers[4] = {GetForceRuler(f)};
    for (u32 i = 1; i < 4; ++i) officers[i] = world.AddOfficer(f, 10, {.name = NAMES[i]});
    const u32 stale = world.AddOfficer(f, 10, {.name = "旧日名字"});
    for (const ShownText& t : TEXTS) {
        SCOPED_TRACE(t.number);
        ASSERT_TRUE(IsFreeSetMessage(t.number));
        // What an earlier text left in the variables must not show through.
        std::fill(std::begin(g_messageOfficerVars), std::end(g_messageOfficerVars), stale);
        std::fill(std::begin(g_messageCityVars), std::end(g_messageCityVars), STALE_CITY);
        std::vector<u32> values;
        for (const Value& v : t.values) values.push_back(v.kind == Kind::OFFICER ? officers[v.value] : v.value);
        const std::string text = GbkToUtf8(FormatBattleMessage(t.number, values));
        EXPECT_FALSE(g_messageEngine.outputFull);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("旧日名字"), std::string::npos) << text;
        EXPECT_EQ(text.find(GbkToUtf8(GetCityName(STALE_CITY))), std::string::npos) << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        EXPECT_EQ(text.find('{'), std::string::npos) << text;
        for (const std::string& piece : t.shows) EXPECT_NE(text.find(piece), std::string::npos) << text;
        for (const Value& v : t.values) {
            if (v.kind == Kind::CITY) {
                EXPECT_NE(text.find(GbkToUtf8(GetCityName(v.value))), std::string::npos) << text;
            }
        }
    }
}

TEST(ShownMessages, EveryMarchTextIsInTheFreeSet)
{
    for (u32 n : MARCH_MESSAGES) EXPECT_TRUE(IsFreeSetMessage(n)) << n;
}

}  // namespace
