// Wars on a damaged message file: the blocks the war speaks from cannot be read, or hold no
// message. Every text the war would show then reads as empty; the war is still opened, fought
// out, settled and shown on the game's own windows, and the computer rulers' months go on.

#include <gtest/gtest.h>

#include <initializer_list>

#include "flow/month.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "war/battle_fixture.h"
#include "support/world_invariants.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_screen_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "war/start_war.h"
#include "war/war_aftermath.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

// Every block the march, the battles and the aftermath take their texts from.
constexpr std::initializer_list<uint32_t> WAR_BLOCKS = {10, 11, 12, 14, 16, 18, 21, 23, 26, 27,
                                                        28, 29, 30, 31, 34, 35, 39, 40, 41, 47};

// The parameter is passed on to UseFreeSetMessagesWithout and chooses the kind of damage: false
// leaves the blocks missing, true leaves them present but emptied.
class DamagedMessages : public ::testing::TestWithParam<bool> {
protected:
    // The observer and the block reader are set globally and would outlast the test. TearDown also
    // runs after a failed ASSERT has left the test body early.
    void TearDown() override
    {
        SetTurnStepObserver(nullptr);
        SetMessageBlockReader(nullptr);
    }
};

TEST_P(DamagedMessages, AWarBetweenComputerRulersIsOpenedFoughtAndSettledOnTheGameWindows)
{
    HeadlessHarness harness;
    harness.StartGraphics();
    WorldFixture world;
    UseFreeSetMessagesWithout(WAR_BLOCKS, GetParam());
    SetMessageSpeed(0);
    // With no presenter of the test's own installed, the war and its aftermath speak through the
    // game's windows, which is where the empty texts have to be coped with.
    SetWarPresenter(nullptr);
    SetAftermathPresenter(nullptr);
    UnlinkAllCities();
    // A chain of three cities, linked in both directions. The attacker holds 1 and 2 and the
    // defender 3, so the only way in leads from city 2.
    LinkCity(1, {2});
    LinkCity(2, {1, 3});
    LinkCity(3, {2});
    u32 attacker = world.AddForce(2, {.war = 80, .soldiers = 15000, .training = 60, .morale = 70});
    world.GiveCity(attacker, 1);
    u32 defender = world.AddForce(3, {.war = 60, .soldiers = 9000, .training = 70, .morale = 60});
    // Comes after the links and the owners are settled, so the routes describe the map the war is
    // fought on.
    BuildCityRoutes();
    std::vector<u32> army{GetForceRuler(attacker)};
    for (u32 i = 0; i < 3; ++i) {
        army.push_back(world.AddOfficer(attacker, 2, {.war = 50, .soldiers = 6000}));
    }
    ArmyOrder order = AttackOrder(attacker, 3, army, 8000);
    for (u32 i = 0; i < 2; ++i) {
        world.AddOfficer(defender, 3, {.war = 50, .soldiers = 4000});
    }
    // Runs after the last officer is added, so both armies start rested. Numbering starts at 1.
    for (u32 o = 1; o < MAX_OFFICERS; ++o) {
        SetOfficerStamina(o, 100);
    }
    SetForceFood(attacker, 20000);
    SetForceFood(defender, 20000);
    g_currentForce = attacker;
    // Queued before Run, since the windows opened inside it wait for input that only the script
    // can give.
    ScriptNoticeClosers(20);
    harness.Run([&] {
        ResetBattle();
        SeedRandom(7);
        // A failed ASSERT here leaves only the lambda, not the test. The battle is then not
        // resolved, and the check for a decided winner below stops the test.
        ASSERT_TRUE(StartWar(order));
        ResolveBattleUnseen();
    });
    EXPECT_FALSE(harness.WatchdogFired());
    // Kept before ResetBattle clears the battle. Either camp may win, but the city must belong to
    // the winner's force.
    const u32 winner = GetBattleWinner();
    ASSERT_NE(winner, UNDECIDED);
    EXPECT_EQ(GetCityOwner(3), winner == CAMP_ATTACKER ? attacker : defender);
    WorldProblem problem;
    EXPECT_TRUE(ValidateWorld(&problem)) << problem.what << " " << problem.id;
    g_battleUnseen = 0;
    g_currentForce = NO_FORCE;
    ResetBattle();
}

u32 s_wars = 0;

void CountWars(const TurnStepInfo& info)
{
    // The || binds tighter than the ?:, so a step of either battle kind adds 1 and other steps add
    // 0.
    s_wars += info.step == TURN_STEP_BATTLE_UNSEEN || info.step == TURN_STEP_BATTLE_SHOWN ? 1 : 0;
}

TEST_P(DamagedMessages, TheComputerRulersPlayOnUntilTheirWarsAreFought)
{
    HeadlessHarness harness;
    harness.StartGraphics();
    ScopedGameDirs dirs;
    WorldFixture world;
    // The game is started before the message blocks are taken away, so the damage applies to the
    // months played and not to the start.
    ASSERT_TRUE(StartAllComputerGame(dirs, ALL_COMPUTER_SCENARIO, 3));
    UseFreeSetMessagesWithout(WAR_BLOCKS, GetParam());
    ScriptNoticeClosers(20);
    // The counter outlives a test, and this one runs once for each kind of damage, so it has to
    // start again from 0.
    s_wars = 0;
    SetTurnStepObserver(CountWars);
    harness.Run([&] {
        // The count is looked at between months, so a month with several wars can carry it past
        // three. If 48 months pass first, one war is still enough for the test.
        for (u32 month = 1; month <= 48 && s_wars < 3; ++month) {
            PlayAllComputerMonth();
            ASSERT_TRUE(WorldInvariantsHold()) << "month " << month;
        }
    });
    EXPECT_FALSE(harness.WatchdogFired());
    EXPECT_GT(s_wars, 0u);
}

class DamagedMessagesShownBattle : public ShownBattleTest {
protected:
    // A derived destructor runs before the base fixture's, so the message reader is put back
    // before the shown battle is taken down.
    ~DamagedMessagesShownBattle() override { SetMessageBlockReader(nullptr); }
};

TEST_F(DamagedMessagesShownBattle, TheBattleOnTheScreenIsFoughtToAResult)
{
    UseFreeSetMessagesWithout(WAR_BLOCKS, false);
    SetBattlePresenter(&GetBattleScreenPresenter());
    for (u32 i = 0; i < 2; ++i) {
        // Each side gets a ruler's unit first and an ordinary one second. They are delegated
        // because the test scripts no orders, and the battle must reach its end without a player.
        SetUnitDelegated(i == 0 ? AddRulerUnit(1, NO_CELL, 0) : AddUnit(1, NO_CELL, 0));
        SetUnitDelegated(i == 0 ? AddRulerUnit(3, NO_CELL, 0, {.war = 90, .soldiers = 5000})
                                : AddUnit(3, NO_CELL, 0, {.war = 90, .soldiers = 5000}));
    }
    SeedRandom(11);
    harness.Run([] { RunBattle(); });
    EXPECT_FALSE(harness.WatchdogFired());
    EXPECT_NE(GetBattleWinner(), UNDECIDED);
    Check("the battle");
}

// Bool() yields false and then true, and the names given here follow the meaning of that flag in
// UseFreeSetMessagesWithout.
INSTANTIATE_TEST_SUITE_P(MissingOrEmptied, DamagedMessages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Emptied" : "Missing"; });

}  // namespace
