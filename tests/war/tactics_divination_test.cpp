/*
 * Casts omens through ApplyDivination and CommandDivination and checks what they leave behind in
 * the battle state. The fixture supplies a ready diviner and looks up shown text in the recording
 * presenter, so a test can follow an omen from stamina cost to effect to message. ApplyDivination
 * returns the omen that really took effect, which is the forecast when the requested one finds no
 * subject; many assertions rest on that return value. Tests that loop over cases call StartBattle
 * on each pass and build their units afresh.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "support/free_messages.h"
#include "support/own_messages.h"
#include "war/battle_fixture.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_special.h"
#include "war/tactics_support.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

constexpr u32 CASTLE_SIDE_OMEN = 10;

class DivinationTest : public BattleTest {
public:
    // Public because the set-up lambdas below call it through a DivinationTest reference, and a
    // derived test class may not reach a protected member through a reference to its base.
    u32 Add(u32 side, u32 x, u32 y) { return AddUnit(side, x, y); }

protected:
    // Undoes UseOwnMessageBlock after every test, even one that stopped at a failed ASSERT, so
    // replaced texts do not leak into the next test.
    ~DivinationTest() override { StopOwnMessageBlocks(); }
    // Stamina 100 pays for two omens at 50 each. ApplyDivination itself does not insist on the
    // price: a later test casts a third omen from the same diviner and still sees its effect.
    u32 AddDiviner(const UnitSpec& spec = {})
    {
        u32 o = AddUnit(1, 5, 5, spec);
        GiveOfficerSkill(o, SKILL_DIVINATION);
        SetUnitStamina(o, 100);
        return o;
    }
    // Relies on messages and texts growing in step, index for index. Gives the text of the first
    // showing only, so a message shown twice must be read before its second text matters.
    std::string TextOf(u32 message) const
    {
        for (size_t i = 0; i < presenter.messages.size(); ++i) {
            if (presenter.messages[i] == message) {
                return presenter.texts[i];
            }
        }
        return "(not shown)";
    }
};

TEST_F(DivinationTest, EveryOmenCostsStaminaAndGivesExperience)
{
    u32 o = AddDiviner();
    EXPECT_TRUE(CanUseDivination(o));
    EXPECT_EQ(ApplyDivination(o, OMEN_FORECAST), OMEN_FORECAST);
    EXPECT_EQ(GetUnitStamina(o), 50u);
    EXPECT_EQ(GetOfficerExperience(o), 300u);
    EXPECT_EQ(presenter.messages, (std::vector<u32>{35006, 35008}));
    // The boundary from both sides: 49 is refused, 50 is enough. The single queued answer declines
    // the first command, which must cost nothing; the second command finds no queued refusal and
    // goes through, taking stamina from 50 to 0.
    SetUnitStamina(o, 49);
    EXPECT_FALSE(CanUseDivination(o));
    presenter.answers = {false};
    SetUnitStamina(o, 50);
    EXPECT_FALSE(CommandDivination(o));
    EXPECT_EQ(GetUnitStamina(o), 50u);
    EXPECT_TRUE(CommandDivination(o));
    EXPECT_EQ(GetUnitStamina(o), 0u);
}

TEST_F(DivinationTest, ForecastDrawsTomorrowOnceAndKeepsIt)
{
    u32 o = AddDiviner();
    // Both slots must be undecided at the start, otherwise the first forecast would merely report
    // stored values and the draw would go untested.
    g_battle.pendingWeather[0] = UNDECIDED;
    g_battle.pendingWeather[1] = UNDECIDED;
    ApplyDivination(o, OMEN_FORECAST);
    u32 weather = g_battle.pendingWeather[0];
    u32 wind = g_battle.pendingWeather[1];
    EXPECT_LT(weather, 4u);
    EXPECT_LT(wind, WIND_KINDS);
    ApplyDivination(o, OMEN_FORECAST);
    EXPECT_EQ(g_battle.pendingWeather[0], weather) << "tomorrow is drawn once";
    EXPECT_EQ(g_battle.pendingWeather[1], wind);
}

TEST_F(DivinationTest, MessagesUsedAsFormatsTakeOnlyTheirArguments)
{
    // Replaces the game's lines with formats that ask for more than the code supplies. With
    // weather 2 and wind 3 the first two %s are filled; the spare %s becomes empty, %d becomes 0
    // and %n leaves nothing behind.
    UseOwnMessageBlock(35, "@35008\n明天%s，%s风%s%d%n。{end}\n");
    UseOwnMessageBlock(21, "@21089\n{o1.name}军士气%s%s。{end}\n@21094\n{o1.name}的%s提高了%x。{end}\n");
    u32 o = AddDiviner();
    g_battle.pendingWeather[0] = 2;
    g_battle.pendingWeather[1] = 3;
    ApplyDivination(o, OMEN_FORECAST);
    // The third %s and the %d find no argument; %n is no conversion of the formatter.
    EXPECT_EQ(TextOf(35008), std::string("明天雨，西风0。"_gbk));
    ApplyDivination(o, 2);
    std::string morale = TextOf(21089);
    EXPECT_TRUE(morale.find("上升"_gbk) != std::string::npos || morale.find("下降"_gbk) != std::string::npos) << morale;
    // Omen 4 needs somebody else on the diviner's side, or it would turn into a forecast and 21094
    // would not be shown.
    AddUnit(1, 5, 6, {.intelligence = 10});
    ApplyDivination(o, 4);
    EXPECT_NE(TextOf(21094).find("提高了0"_gbk), std::string::npos) << TextOf(21094);
}

// Each row casts an omen on a field that just misses its condition, apart from the second row,
// which adds the second enemy that omen 1 needs. A fallback is still a full omen: the diviner
// earns his 300 experience either way.
TEST_F(DivinationTest, OmensWithoutASubjectGiveTheForecast)
{
    struct Case {
        u32 omen;
        void (*setUp)(DivinationTest&);
        u32 shown;  // the omen's line, or the forecast's
    } cases[] = {
        // One candidate to send home is not enough.
        {1, [](DivinationTest& t) { t.Add(3, 9, 9); }, 35008},
        {1,
         [](DivinationTest& t) {
             t.Add(3, 9, 9);
             t.Add(3, 9, 10);
         },
         35010},
        {3, [](DivinationTest&) {}, 35008},  // nobody else on his side
        {4, [](DivinationTest&) {}, 35008},
        {5, [](DivinationTest& t) { t.Add(3, 9, 9); }, 35008},  // nobody on water
        {6, [](DivinationTest&) {}, 35008},  // no enemy on the field
        {8, [](DivinationTest& t) { t.Add(1, 9, 9); }, 35008},  // one tired unit is not enough
        {CASTLE_SIDE_OMEN, [](DivinationTest&) {}, 35008},  // no castle cells
    };
    for (const Case& c : cases) {
        StartBattle();
        // Without this, a line shown for an earlier row could satisfy Said for a later one.
        presenter.messages.clear();
        u32 o = AddDiviner();
        c.setUp(*this);
        ApplyDivination(o, c.omen);
        EXPECT_TRUE(presenter.Said(c.shown)) << "omen " << c.omen;
        EXPECT_EQ(GetOfficerExperience(o), 300u);
        Check("an omen");
    }
}

TEST_F(DivinationTest, SendingAnEnemyHome)
{
    u32 o = AddDiviner();
    u32 a = AddUnit(3, 9, 9);
    u32 b = AddUnit(3, 9, 10);
    AddRulerUnit(3, 9, 11);  // a ruler never goes
    ASSERT_EQ(ApplyDivination(o, 1), 1u);
    // Chance decides which of the two goes, so the test works out who left. If neither did, this
    // picks b and the next expectation fails.
    u32 gone = IsUnitOnMap(a) ? b : a;
    EXPECT_FALSE(IsUnitOnMap(gone));
    EXPECT_EQ(GetOfficerCity(gone), ATTACKER_CITY) << "back to his own city";
    EXPECT_TRUE(IsUnitDone(o));
    EXPECT_TRUE(presenter.Said(21088));
    Check("an enemy sent home");
}

TEST_F(DivinationTest, CoinsForMoraleAndLifespan)
{
    u32 morale = 0;
    u32 lifespan = 0;
    // Eight seeds give the coin room to show both faces. Each result sets bit 1 or bit 2, so a
    // final mask of 3 means both were seen. Morale goes from 50 to 65 or 35, lifespan from 3 to 4
    // or 2.
    for (u32 seed = 0; seed < 8; ++seed) {
        StartBattle();
        SetDateSeed(seed);
        SeedRandom(static_cast<i32>(seed));
        u32 o = AddDiviner({.morale = 50});
        u32 friendly = AddUnit(1, 6, 5, {.morale = 50});
        u32 enemy = AddUnit(3, 9, 9, {.morale = 50});
        SetOfficerLifespan(friendly, 3);
        ApplyDivination(o, 2);
        // One toss serves the whole side: the diviner and his friend must end on the same morale,
        // while the enemy stays at 50.
        EXPECT_EQ(GetOfficerMorale(friendly), GetOfficerMorale(o));
        EXPECT_TRUE(GetOfficerMorale(o) == 65 || GetOfficerMorale(o) == 35) << GetOfficerMorale(o);
        EXPECT_EQ(GetOfficerMorale(enemy), 50u);
        morale |= GetOfficerMorale(o) == 65 ? 1 : 2;
        ApplyDivination(o, 3);
        EXPECT_TRUE(GetOfficerLifespan(friendly) == 4 || GetOfficerLifespan(friendly) == 2);
        lifespan |= GetOfficerLifespan(friendly) == 4 ? 1 : 2;
    }
    EXPECT_EQ(morale, 3u) << "both faces of the coin come up";
    EXPECT_EQ(lifespan, 3u);
}

TEST_F(DivinationTest, AbilityRisesUpToItsLimit)
{
    u32 o = AddDiviner();
    // War 99, politics 79 and charisma 99 already stand at their limits, and intelligence 88 is
    // one short of 89. The first omen therefore has a single possible result, and the second finds
    // nothing to raise and becomes a forecast.
    u32 f = AddUnit(1, 6, 5, {.war = 99, .intelligence = 88});
    SetOfficerPolitics(f, 79);
    SetOfficerCharisma(f, 99);
    EXPECT_EQ(ApplyDivination(o, 7), 7u);
    EXPECT_EQ(GetOfficerBaseIntelligence(f), 89u) << "the only one below its limit";
    EXPECT_EQ(ApplyDivination(o, 9), OMEN_FORECAST) << "none left to raise";
    EXPECT_EQ(GetOfficerBaseIntelligence(f), 89u);
    EXPECT_EQ(GetOfficerBaseWar(f), 99u);
}

TEST_F(DivinationTest, FloodInjuryAndRest)
{
    DrawMap({"~~~~~~~~~~"});
    u32 o = AddDiviner();
    u32 swimmer = AddUnit(3, 1, 0, {.soldiers = 5000});
    u32 small = AddUnit(3, 2, 0, {.soldiers = 90});
    EXPECT_EQ(ApplyDivination(o, 5), 5u);
    // The flood takes 100 to 1499 soldiers, so 5000 must end between 3501 and 4900. The unit of 90
    // cannot survive even the smallest loss.
    EXPECT_LE(GetUnitHealthySoldiers(swimmer), 4900u);
    EXPECT_GE(GetUnitHealthySoldiers(swimmer), 5000u - 1499);
    EXPECT_FALSE(IsUnitOnMap(small)) << "washed away: beaten by the diviner";
    Check("a flood");

    SetUnitStamina(swimmer, 60);
    EXPECT_EQ(ApplyDivination(o, 6), 6u);
    EXPECT_EQ(GetOfficerInjury(swimmer), 7u);
    EXPECT_EQ(GetUnitStamina(swimmer), 0u);

    u32 tired = AddUnit(1, 5, 6);
    // Two candidates are needed, since one tired unit gives only the forecast. The one at stamina
    // 10 is chosen over the one at 40 and also loses its injury.
    u32 weary = AddUnit(1, 5, 7);
    SetUnitStamina(tired, 40);
    SetUnitStamina(weary, 10);
    SetOfficerInjury(weary, 2);
    EXPECT_EQ(ApplyDivination(o, 8), 8u);
    EXPECT_EQ(GetUnitStamina(weary), 100u);
    EXPECT_EQ(GetOfficerInjury(weary), 0u);
    EXPECT_EQ(GetUnitStamina(tired), 40u);
    EXPECT_TRUE(presenter.Said(21093));
}

TEST_F(DivinationTest, CastleFireOnlyInFairWeather)
{
    // The same castle is tried in both weathers. In weather 2, rain, the omen falls back to the
    // forecast and no cell is lit. In weather 0 both castle cells burn, and the holder loses at
    // least 450 of his 3000 soldiers and 5 morale.
    for (u32 weather : {0u, 2u}) {
        StartBattle();
        DrawMap({"##.", "..."});
        g_battleWeather = weather;
        u32 o = AddDiviner();
        u32 holder = AddUnit(3, 0, 0, {.soldiers = 3000, .morale = 50});
        u32 frail = AddUnit(3, 1, 0, {.soldiers = 80});
        u32 omen = ApplyDivination(o, CASTLE_SIDE_OMEN);
        if (weather == 2) {
            EXPECT_EQ(omen, OMEN_FORECAST);
            EXPECT_FALSE(TestCellFlag(0, 0, CELL_FIRE));
            continue;
        }
        EXPECT_EQ(omen, CASTLE_SIDE_OMEN);
        EXPECT_TRUE(TestCellFlag(0, 0, CELL_FIRE));
        EXPECT_TRUE(TestCellFlag(1, 0, CELL_FIRE));
        EXPECT_LE(GetUnitHealthySoldiers(holder), 3000u - 450);
        EXPECT_EQ(GetOfficerMorale(holder), 45u);
        EXPECT_FALSE(IsUnitOnMap(frail)) << "at least 100 lost: beaten by the diviner";
        Check("the castle fire");
    }
}

TEST_F(DivinationTest, TheComputerShunsTwoOmensInRain)
{
    u32 computer = AddDiviner();
    // Only side 3 is handed to a player, so the diviner on side 1 stays with the computer and the
    // two draws in the loop follow different rules under the same rain.
    SetForcePlayerControlled(forces[3]);
    u32 person = AddUnit(3, 9, 9);
    g_battleWeather = 2;
    bool personDrew = false;
    for (u32 i = 0; i < 500; ++i) {
        u32 omen = DrawDivinationOmen(computer);
        EXPECT_LT(omen, DIVINATION_OMENS);
        EXPECT_NE(omen, 4u);
        EXPECT_NE(omen, CASTLE_SIDE_OMEN);
        u32 theirs = DrawDivinationOmen(person);
        personDrew = personDrew || theirs == 4 || theirs == CASTLE_SIDE_OMEN;
    }
    EXPECT_TRUE(personDrew) << "a person's unit draws from all eleven";
}

// Every line, notice, question and prompt of the tactics has its text in the free data set, and
// the texts used again as formats hold only the conversions they are given.
TEST_F(DivinationTest, TheTacticsTextsAreInTheFreeSet)
{
    const std::regex constant("constexpr u32 \\w+_(LINE|PROMPT|QUESTION|NOTICE) = ([0-9]{5});");
    // The number is group 4 here and group 2 in the pattern above, hence the choice by pointer in
    // the loop. The optional third group skips a leading argument before the number.
    const std::regex call("Battle(Say|Notice|Ask)(Formatted)?\\((\\w+, )?([0-9]{5})");
    std::set<u32> used;
    for (const char* file :
         {"src/war/tactics_offensive.cpp", "src/war/tactics_special.cpp", "src/war/battle_commands.h"}) {
        std::ifstream in(std::string(HESHUAN_SOURCE_DIR) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        // A file that cannot be opened reads as an empty string, which would otherwise pass as a
        // source without messages.
        ASSERT_FALSE(source.empty()) << file;
        for (const std::regex* r : {&constant, &call}) {
            for (auto it = std::sregex_iterator(source.begin(), source.end(), *r); it != std::sregex_iterator(); ++it) {
                used.insert(static_cast<u32>(std::stoul((*it)[r == &constant ? 2 : 4].str())));
            }
        }
    }
    // Guards the loop below: if the patterns stopped matching, an empty set would pass without
    // checking a single text.
    EXPECT_GT(used.size(), 40u) << "the texts are found in the sources";
    for (u32 n : used) {
        EXPECT_TRUE(IsFreeSetMessage(n)) << n;
    }
    UseFreeSetMessages();
    u32 o = AddDiviner();
    g_battle.pendingWeather[0] = 3;
    g_battle.pendingWeather[1] = 5;
    ApplyDivination(o, OMEN_FORECAST);
    EXPECT_EQ(TextOf(35008), std::string("明天的天气是暴雨，风向是北。"_gbk));
}

}  // namespace
