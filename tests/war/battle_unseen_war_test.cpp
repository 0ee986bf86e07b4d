// A war between two computer rulers opened by the march, fought out unseen and settled as the
// month's turn does it: the armies the march sent arrive and fight, and the winner holds the city.

#include <gtest/gtest.h>

#include "flow/month.h"
#include "support/world_fixture.h"
#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/start_war.h"
#include "war/war_aftermath.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

// Nobody watches: every box passes, and no person is asked anything.
class QuietAftermath final : public AftermathPresenter {
public:
    void RedrawMap(bool, const u32*) override {}
    void AnnounceResult(u32, u32, const char*) override {}
    void Notice(u32, const char*) override {}
    bool Ask(u32, const char*) override { return true; }
    bool PickGarrison(const u32*, const char*, bool*) override { return false; }
    u32 AskCaptiveFate(u32, u32) override { return 0; }
    void CaptiveAnswers(u32, u32, const char*) override {}
};

void Link(u32 city, std::initializer_list<u32> neighbours)
{
    u8* slots = GetCityInfo(city)->neighbours;
    std::fill(slots, slots + CITY_NEIGHBOUR_SLOTS, NO_CITY);
    u32 i = 0;
    for (u32 n : neighbours) {
        slots[i++] = static_cast<u8>(n);
    }
}

TEST(UnseenWar, TheArmiesTheMarchSentFightItOutToADecidedBattle)
{
    WorldFixture world;
    QuietWarPresenter quiet;
    SetWarPresenter(&quiet);
    QuietAftermath aftermath;
    SetAftermathPresenter(&aftermath);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        Link(city, {});
    }
    Link(1, {2});
    Link(2, {1, 3});
    Link(3, {2});
    ResetBattle();
    u32 attacker = world.AddForce(2, {.war = 80, .soldiers = 15000, .training = 60, .morale = 70});
    world.GiveCity(attacker, 1);
    u32 defender = world.AddForce(3, {.war = 60, .training = 70, .morale = 60});
    for (u32 type : {DISTANCE_ALL_CITIES, DISTANCE_OWN_CITIES, DISTANCE_OWN_AND_ALLIED}) {
        BuildCityDistanceMatrix(type);
    }
    std::vector<u32> army{GetForceRuler(attacker)};
    for (u32 i = 0; i < 4; ++i) {
        // Two of them a step farther away, so they arrive on a later day.
        army.push_back(world.AddOfficer(attacker, i < 2 ? 2 : 1, {.war = 40 + 10 * i, .soldiers = 6000 + 1500 * i}));
    }
    ArmyOrder order = AttackOrder(attacker, 3, army, 8000);
    for (u32 i = 0; i < 3; ++i) {
        world.AddOfficer(defender, 3, {.war = 50 + 10 * i, .soldiers = 3000 + 1500 * i});
    }
    for (u32 o = 1; o < MAX_OFFICERS; ++o) {
        SetOfficerStamina(o, 100);
    }
    SetForceFood(attacker, 20000);
    SetForceFood(defender, 20000);
    g_currentForce = attacker;
    const World before = g_world;
    u32 wins[2] = {};
    for (u32 seed = 1; seed <= 100; ++seed) {
        InstallWorld(before);
        // The defender grows from weaker to stronger over the seeds.
        SetOfficerSoldiers(GetForceRuler(defender), 9000 + 60 * seed);
        ResetBattle();
        SeedRandom(static_cast<i32>(seed));
        ASSERT_TRUE(StartWar(order)) << seed;
        ResolveBattleUnseen();
        ASSERT_NE(GetBattleWinner(), UNDECIDED) << seed;
        u32 winner = GetBattleWinner();
        ++wins[winner];
        BattleProblem battle;
        EXPECT_TRUE(CheckBattle(&battle)) << seed << ": " << battle.what << " " << battle.id;
        WorldProblem problem;
        EXPECT_TRUE(ValidateWorld(&problem)) << seed << ": " << problem.what << " " << problem.id;
        EXPECT_EQ(GetCityOwner(3), winner == CAMP_ATTACKER ? attacker : defender) << seed;
    }
    EXPECT_GT(wins[CAMP_ATTACKER], 0u);
    EXPECT_GT(wins[CAMP_DEFENDER], 0u);
    g_battleUnseen = 0;
    g_currentForce = NO_FORCE;
    ResetBattle();
    SetAftermathPresenter(nullptr);
    SetWarPresenter(nullptr);
}

}  // namespace
