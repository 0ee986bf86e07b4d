// Properties, built-ins and system values on a small fixture world.
#include <gtest/gtest.h>

#include "message_fixture.h"
#include "platform/gbk.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// Two forces: 3 in city 5 (ruler Zhang, officer Li) and 5 in city 9 (ruler Wang).
class ScriptVocabTest : public MessageTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the message variables, so it must come before they are filled
        // below.
        MessageTest::SetUp();
        // Forces are numbered from the first empty slot: make 1 and 2 first, 3 and 5 for the tests.
        world_.AddForce(20);
        world_.AddForce(21);
        forceA_ = world_.AddForce(5, OfficerSpec{.name = "张平", .war = 81, .soldiers = 3000, .compatibility = 10});
        world_.AddForce(22);
        forceB_ = world_.AddForce(9, OfficerSpec{.name = "王成", .soldiers = 9000, .compatibility = 140});
        ruler_ = GetForceRuler(forceA_);
        officer_ = world_.AddOfficer(forceA_, 5, OfficerSpec{.name = "李青", .intelligence = 77, .soldiers = 1500});
        enemy_ = GetForceRuler(forceB_);
        // The order here fixes the names in the scripts: o1 is the ruler of force 3, o2 his
        // officer and o3 the ruler of force 5; c1 is city 5 and c2 city 9; f1 and f2 are the two
        // forces.
        const uint32_t officers[] = {ruler_, officer_, enemy_};
        const uint32_t cities[] = {5, 9};
        const uint32_t forces[] = {forceA_, forceB_};
        // Called for its side effect: it loads the arguments into the message variables. They
        // outlast the engine reset in Block, so each script of a test can use them.
        FormatMessageWithArgs(0, officers, cities, forces);
    }

    // The text of a message body run as 31000.
    std::string Run(const std::string& body)
    {
        Block(31, "@31000\n" + body + "{end}");
        return Text(31000);
    }
    uint32_t Result(const std::string& expression)
    {
        // No end mark is needed, as the result statement finishes the script and supplies the
        // return value.
        Block(31, "@31000\n{result " + expression + "}");
        return RunMessageScript(31000);
    }

    WorldFixture world_;
    uint32_t forceA_ = 0;
    uint32_t forceB_ = 0;
    uint32_t ruler_ = 0;
    uint32_t officer_ = 0;
    uint32_t enemy_ = 0;
};

}  // namespace

TEST_F(ScriptVocabTest, ForcesOfTheFixture)
{
    // The other tests write these numbers into their expectations, so a change in how forces are
    // numbered shows up here first.
    ASSERT_EQ(forceA_, 3u);
    ASSERT_EQ(forceB_, 5u);
}

TEST_F(ScriptVocabTest, NamesPrintAndCountZeroInExpressions)
{
    EXPECT_EQ(Run("{o1.name}与{o2.name}在{c1.name}"), "张平与李青在" + Utf8(GetCityName(5)));
    EXPECT_EQ(Run("{o1.name + 5}"), "张平");  // a print writes the text
    EXPECT_EQ(Result("o1.name + 5"), 5u);  // an expression counts it 0
    EXPECT_EQ(Run("[{o1.blank}]"), "[]");
    EXPECT_EQ(Run("[{o4.name}][{c3.name}]"), "[][]");  // no officer, no city
}

TEST_F(ScriptVocabTest, OfficerAttributes)
{
    struct Case {
        const char* expression;
        uint32_t expected;
    };
    // Values given in SetUp are written out; loyalty, age and person are compared with the world's
    // own getters because SetUp does not choose them.
    const Case cases[] = {
        {"o1.war", 81},
        {"o2.intelligence", 77},
        {"o1.soldiers", 3000},
        {"o2.soldiers", 1500},
        {"o1.loyalty", GetOfficerAttribute(ruler_, OFFICER_ATTRIBUTE_LOYALTY)},
        {"o1.age", GetOfficerAge(ruler_)},
        {"o1.person", GetOfficerPersonId(ruler_)},
        {"o1.p199", 0},  // an unknown property
        {"o4.war", 0},  // officer 0: no record
    };
    for (const Case& c : cases) EXPECT_EQ(Result(c.expression), c.expected) << c.expression;
}

TEST_F(ScriptVocabTest, ChainsStoreTheirIds)
{
    SetForceStoredFame(forceB_, 300);
    // Compared with the getter, not with 300, since the fame a force shows is not simply its
    // stored number.
    EXPECT_EQ(Result("c2.owner.fame"), GetForceFame(forceB_));
    EXPECT_EQ(g_messageForceVars[9], forceB_);  // the owner stays in force variable 39
    EXPECT_EQ(Result("o2.city"), 5u);
    EXPECT_EQ(g_messageCityVars[9], 5u);
    EXPECT_EQ(Run("{o2.force.ruler.name}"), "张平");
    EXPECT_EQ(g_messageOfficerVars[MESSAGE_OFFICER_SCRATCH], ruler_);
    // Each link feeds the next: city 5, force 3, its ruler, his city 5, force 3 again and the same
    // ruler.
    EXPECT_EQ(Run("{c1.owner.ruler.city.owner.ruler.name}"), "张平");
    EXPECT_EQ(Result("o3.force.cities"), 1u);
    SetForceGold(forceA_, 12345);
    SetForceFood(forceA_, 678);
    // Gold and food are read in whole hundreds: 12345 gives 123 and 678 gives 6, so the sum is 123
    // * 1000 + 6.
    EXPECT_EQ(Result("f1.gold * 1000 + f1.food"), 123006u);
}

TEST_F(ScriptVocabTest, NoneIdsReadZeroAndWriteNothing)
{
    // Index 3 is o4, and index 2 is c3 and f3. Each kind gets an id that names no record: 0xFFFF,
    // 200 and 255.
    g_messageOfficerVars[3] = 0xFFFF;
    g_messageCityVars[2] = 200;
    g_messageForceVars[2] = 255;
    EXPECT_EQ(Result("o4.war + o4.city.loyalty + c3.commerce + f3.gold + f3.ruler.war"), 0u);
    // The city step of o4 still stores its outcome, here 255 for no city, so later links see that
    // and not an older city.
    EXPECT_EQ(g_messageCityVars[9], 255u);
    // An id that is missing reads as 0xFFFF, unlike the plain values above, which read 0.
    EXPECT_EQ(Result("o4.force.advisor"), 0xFFFFu);
    EXPECT_EQ(Result("hostility(o4, o1) + allied(o4, o1) + force_soldiers(o4) + connected(c3, c1) + owns_item(o4, 3)"),
              0u);
    EXPECT_EQ(Result("player_force(f3) + owns_item(o1, 32)"), 0u);
    EXPECT_EQ(Result("event_flag(80)"), 0u);
    Run("{set_flag 200}");
    // Checked last so that it covers all the reads above as well as the attempt to set flag 200.
    EXPECT_EQ(WorldFixture::IdFaultCount(), 0u);
}

TEST_F(ScriptVocabTest, AdvisorWithoutOneReadsNoFurtherByte)
{
    // f1 . advisor, then 'A': with no advisor the 'A' is text; with one it is his property 65.
    std::vector<uint8_t> block = {1, 0, 4, 0, 2, 30, 105, 'A', 5, 5, 5};
    RawBlock(31, block);
    // The missing advisor prints as 65535, and the letter after it is left to be printed as text.
    EXPECT_EQ(Text(31000), "65535A");
    SetForceAdvisor(forceA_, officer_);
    // The same bytes now read differently: the letter is taken as a property number, and the
    // unknown property prints 0.
    EXPECT_EQ(Text(31000), "0");
    EXPECT_EQ(g_messageOfficerVars[MESSAGE_OFFICER_SCRATCH], officer_);
    EXPECT_EQ(Run("{f1.advisor.name}"), "李青");
}

TEST_F(ScriptVocabTest, BuiltinsReadTheirArgumentsInOrder)
{
    // The two directions get different values so that swapped arguments would be noticed.
    SetForceHostility(forceA_, forceB_, 70);
    SetForceHostility(forceB_, forceA_, 20);
    EXPECT_EQ(Result("hostility(o1, o3)"), 70u);  // force 3 toward force 5
    EXPECT_EQ(Result("hostility(o3, o1)"), 20u);
    // Compatibility values form a ring of 150: 10 and 140 are 130 apart one way and 20 the other,
    // and the shorter way counts in both directions.
    EXPECT_EQ(Result("compatibility(o1, o3)"), 20u);
    EXPECT_EQ(Result("compatibility(o3, o1)"), 20u);
    EXPECT_EQ(Result("arch_enemy(o1, o3)"), 0u);
    SetForceHostility(forceA_, forceB_, 90);
    // Hostility of 70 was not enough, 90 is. The enmity goes one way: the first call gives 1 * 10,
    // while the second adds 0 because force 5 still stands at 20.
    EXPECT_EQ(Result("arch_enemy(o1, o3) * 10 + arch_enemy(o3, o1)"), 10u);
    EXPECT_EQ(Result("allied(o1, o3)"), 0u);
    world_.Ally(forceA_, forceB_);
    EXPECT_EQ(Result("allied(o3, o1)"), 1u);
    // The ruler's 3,000 and the officer's 1,500 are added, and the remainder is dropped.
    EXPECT_EQ(Result("force_soldiers(o2)"), 4u);  // 4,500 in thousands
    EXPECT_EQ(Result("person(" + std::to_string(GetOfficerPersonId(officer_)) + ")"), officer_);
    EXPECT_EQ(Result("person(%9999)"), 0xFFFFu);
    EXPECT_EQ(Result("connected(c1, c1) * 10 + adjacent(c1, c2)"),
              10u * AreCitiesConnectedInForce(5, 5) + AreCitiesAdjacent(5, 9));
    EXPECT_EQ(Result("player_force(f1)"), 0u);
    SetForcePlayerControlled(forceA_);
    EXPECT_EQ(Result("player_force(f1)"), 1u);
    world_.GiveItem(officer_, 6);
    EXPECT_EQ(Result("owns_item(o2, 6)"), 1u);
    EXPECT_EQ(Result("owns_item(o1, 6)"), 0u);
    EXPECT_EQ(Result("planted_agent(o2)"), 0u);
    SetOfficerPlantedAgent(officer_);
    EXPECT_EQ(Result("planted_agent(o2)"), 1u);
    // Arguments with just one possible outcome are used here, so the checks hold whatever the
    // random numbers are.
    EXPECT_EQ(Result("10 * chance(0)"), 0u);
    EXPECT_EQ(Result("chance(100)"), 1u);
    EXPECT_EQ(Result("random(1)"), 0u);
    // An expression argument takes everything after it: random(7 - 6) is random(1).
    EXPECT_EQ(Result("random(7 - 6)"), 0u);
    EXPECT_EQ(Result("builtin150 + 3"), 3u);  // an unknown built-in reads no arguments
}

TEST_F(ScriptVocabTest, SystemValuesAndEventFlags)
{
    SetScenarioNumber(4);
    // Packs two values in one result: scenario 4 gives 4000 and the year is 190.
    EXPECT_EQ(Result("scenario * 1000 + year"), 4190u);
    EXPECT_EQ(Result("season * 100 + month"), GetSeason() * 100 + GetMonth());
    EXPECT_EQ(Result("event_flag(79)"), 0u);
    Run("{set_flag 79}");
    EXPECT_TRUE(TestEventFlag(79));
    EXPECT_EQ(Result("event_flag(79)"), 1u);
}
