// A war opened on a person's city, answered on the game's own windows: whether he gives the city
// up, the refuge he picks from the city list, whether the people follow him or the city burns,
// the attacker's rebuilding of a burnt city when he too is a person, and when he stands, the
// ally he asks, the envoy he sends and his army through the army form.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/month.h"
#include "support/scripted_answers.h"
#include "support/world_fixture.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

constexpr u32 ATTACKER_HOME = 2;
constexpr u32 CITY = 3;  // the person's city the war is on
constexpr u32 REFUGE = 4;  // his other city
constexpr u32 ALLY_HOME = 5;

struct DefenceWorld {
    u32 attacker = NO_FORCE, defender = NO_FORCE, ally = NO_FORCE;
    u32 ruler = NO_OFFICER, officer = NO_OFFICER, envoy = NO_OFFICER;
    u32 population = 0, defence = 0, attackerGold = 0, attackerFood = 0;
};

// The questions in the order they are asked (1 yes, 0 no), the windows' answers, and what the
// world shows afterwards.
struct DefenceCase {
    const char* name;
    u32 fame;  // the defender's; 500 and more: the people may follow, less: the city may burn
    bool attackerIsPerson;
    std::vector<int> answers;
    std::function<void(DefenceWorld&)> windows;
    std::function<void(DefenceWorld&)> check;
};

class ShownWarDialogsTest : public ShownBattleStart, public ::testing::TestWithParam<DefenceCase> {
protected:
    ShownWarDialogsTest()
    {
        SetWarPresenter(nullptr);  // the game's own windows
        UnlinkAllCities();
        LinkCity(ATTACKER_HOME, {CITY});
        LinkCity(CITY, {ATTACKER_HOME, REFUGE});
        LinkCity(REFUGE, {CITY, ALLY_HOME});
        LinkCity(ALLY_HOME, {REFUGE});
        ResetBattle();
        w.attacker = world.AddForce(ATTACKER_HOME, {.name = "孟坚", .soldiers = 12000});
        w.defender = world.AddForce(CITY, {.name = "韩烈", .intelligence = 95, .soldiers = 3000});
        world.GiveCity(w.defender, REFUGE);
        w.ally = world.AddForce(ALLY_HOME, {.name = "赵盟", .soldiers = 3000});
        world.AddOfficer(w.ally, ALLY_HOME, {.name = "钱援", .soldiers = 2500});
        world.Ally(w.defender, w.ally);
        w.ruler = GetForceRuler(w.defender);
        w.officer = world.AddOfficer(w.defender, CITY, {.name = "卫谋", .intelligence = 95, .soldiers = 2000});
        w.envoy = world.AddOfficer(w.defender, CITY, {.name = "周使", .intelligence = 95, .soldiers = 1000});
        BuildCityRoutes();
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            if (GetOfficerForce(o) != NO_FORCE) SetOfficerStamina(o, 100);
        }
        SetCityPopulation(CITY, 20000);
        SetCityDefence(CITY, 900);
        SetForceGold(w.attacker, 8000);
        SetForceFood(w.attacker, 20000);
        SetForcePlayerControlled(w.defender);
        g_currentForce = w.attacker;
    }
    ~ShownWarDialogsTest() override { ClearScriptedAnswers(); }

    WorldFixture world;
    DefenceWorld w;
};

TEST_P(ShownWarDialogsTest, ThePersonAnswersOnTheWindows)
{
    const DefenceCase& c = GetParam();
    SetForceStoredFame(w.defender, c.fame);
    if (c.attackerIsPerson) SetForcePlayerControlled(w.attacker);
    w.population = GetCityPopulation(CITY);
    w.defence = GetCityDefence(CITY);
    w.attackerGold = GetForceGold(w.attacker);
    w.attackerFood = GetForceFood(w.attacker);
    dialogs.emplace(c.answers, std::vector<u32>{}, 0);
    c.windows(w);
    ArmyOrder order;
    order.force = w.attacker;
    order.targetCity = CITY;
    order.side = SIDE_ATTACKER;
    order.camp = CAMP_ATTACKER;
    order.officers[0] = GetForceRuler(w.attacker);
    order.officers[1] = NO_OFFICER;
    order.officerCount = 1;
    order.food = 3000;
    bool started = false;
    headless::Do(StartScriptedAnswers);
    EXPECT_FALSE(harness.Run([&] { started = StartWar(order); }).has_value());
    EXPECT_TRUE(started);
    EXPECT_TRUE(ScriptedAnswersUsedUp()) << "a window the script waited for never opened";
    EXPECT_EQ(dialogs->PendingAnswers(), 0u) << "a question the script answers was never asked";
    c.check(w);
}

// He gives the city up to the refuge he picks; what follows depends on his fame and his answers.
void Refuge(DefenceWorld&) { PickCity(REFUGE); }

void ExpectGivenUp(const DefenceWorld& w)
{
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    EXPECT_EQ(GetOfficerCity(w.ruler), REFUGE) << "quick-witted enough to get away";
}

const DefenceCase CASES[] = {
    {"PeopleFollow",
     900,
     false,
     {1, 1},
     Refuge,
     [](DefenceWorld& w) {
         ExpectGivenUp(w);
         EXPECT_LT(GetCityPopulation(CITY), w.population);
         EXPECT_GT(GetCityPopulation(REFUGE), 0u);
         EXPECT_EQ(GetCityDefence(CITY), w.defence);
     }},
    {"PeopleStay",
     900,
     false,
     {1, 0},
     Refuge,
     [](DefenceWorld& w) {
         ExpectGivenUp(w);
         EXPECT_EQ(GetCityPopulation(CITY), w.population);
     }},
    {"CityBurnt",
     100,
     false,
     {1, 1},
     Refuge,
     [](DefenceWorld& w) {
         ExpectGivenUp(w);
         EXPECT_EQ(GetCityDefence(CITY), w.defence / 5);
         EXPECT_EQ(GetCityPopulation(CITY), w.population - w.population / 10);
     }},
    {"CityLeftStanding",
     100,
     false,
     {1, 0},
     Refuge,
     [](DefenceWorld& w) {
         ExpectGivenUp(w);
         EXPECT_EQ(GetCityDefence(CITY), w.defence);
     }},
    // The attacker is a person too: asked to rebuild what the defender burnt, he gives gold
    // and food through the number input, or refuses.
    {"BurntAndRebuilt",
     100,
     true,
     {1, 1, 1},
     [](DefenceWorld&) {
         PickCity(REFUGE);
         EnterNumber(2000);
         EnterNumber(3000);
     },
     [](DefenceWorld& w) {
         ExpectGivenUp(w);
         EXPECT_EQ(GetForceGold(w.attacker), w.attackerGold - 2000);
         EXPECT_EQ(GetCityDefence(CITY), w.defence / 5 + (w.defence / 5) * 40 / 100);
     }},
    {"BurntAndLeftInRuins",
     100,
     true,
     {1, 1, 0},
     Refuge,
     [](DefenceWorld& w) {
         ExpectGivenUp(w);
         EXPECT_EQ(GetForceGold(w.attacker), w.attackerGold);
         EXPECT_EQ(GetCityDefence(CITY), w.defence / 5);
     }},
    // He stands: no help asked, his army through the army form.
    {"StandsAlone",
     900,
     false,
     {0, 0},
     [](DefenceWorld& w) {
         MarkOfficers({w.ruler, w.officer});
         ConfirmForm();
     },
     [](DefenceWorld& w) {
         EXPECT_EQ(GetBattleWinner(), UNDECIDED);
         EXPECT_TRUE(HasBattleUnit(w.ruler));
         EXPECT_TRUE(HasBattleUnit(w.officer));
         EXPECT_FALSE(HasBattleUnit(w.envoy));
     }},
    // He stands and sends an envoy to his ally, picked on the ruler and officer lists; the
    // envoy leads the army whether marked or not.
    {"StandsWithHelp",
     900,
     false,
     {0, 1},
     [](DefenceWorld& w) {
         PickRuler(w.ally);
         PickOfficer(w.envoy);
         MarkOfficers({w.officer});
         ConfirmForm();
     },
     [](DefenceWorld& w) {
         EXPECT_EQ(GetBattleWinner(), UNDECIDED);
         EXPECT_TRUE(HasBattleUnit(w.envoy));
         EXPECT_TRUE(HasBattleUnit(w.officer));
         EXPECT_EQ(GetSideForce(SIDE_DEFENDER_ALLY), w.ally);
     }},
};

INSTANTIATE_TEST_SUITE_P(Defence, ShownWarDialogsTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DefenceCase>& info) { return info.param.name; });

}  // namespace
