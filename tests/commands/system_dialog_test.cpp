/*
 * Plays saving, loading and the end-of-game menu with scripted dialogs. Answer sets the replies,
 * the command runs against them, and the tests read the return value, the state flags and the
 * lines shown. From the end menu, 1 ends the command loop and 0 goes back to the map.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/month.h"
#include "strategy/commands/system_commands.h"
#include "support/dialog_watch.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "support/world_snapshot.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/saves.h"

namespace {

class SystemCommandTest : public ::testing::Test {
protected:
    SystemCommandTest()
    {
        harness.StartGraphics();
        ResetSaves();
        UseFreeSetMessages();
        ResetTurnEngine();
        red = world.AddForce(5, {.name = "赤王"});
        blue = world.AddForce(30, {.name = "蓝王"});
        world.AddOfficer(red, 5, {.soldiers = 3000});
        world.AddFreeOfficer(12);
        SetForceGold(red, 12345);
        SetForceComputerControlled(blue);
        SetForcePlayerControlled(red);
        BuildForceTurnOrder();
        g_currentForce = red;
    }
    // The body runs before the members are destroyed, so the saves are reset while dirs is still
    // in place.
    ~SystemCommandTest() override { ResetSaves(); }

    // emplace destroys the earlier watch first, so the lines read later belong to the latest
    // script alone and unused answers do not carry over.
    void Answer(std::vector<int> questions, std::vector<u32> menus) { dialogs.emplace(questions, menus); }

    HeadlessHarness harness;
    ScopedGameDirs dirs;
    WorldFixture world;
    std::optional<DialogWatch> dialogs;
    u32 red = 0, blue = 0;
};

TEST_F(SystemCommandTest, ASaveAndALoadGiveBackTheSameWorld)
{
    Answer({1}, {3});
    ASSERT_EQ(RunSystemCommand(SYSTEM_SAVE), 1u);
    const World saved = SnapshotWorld();
    // A force's gold, a city's population and the control of the current force are changed, so the
    // comparison below fails if the load leaves one of them as it is.
    SetForceGold(red, 1);
    SetCityPopulation(5, 7);
    SetForceComputerControlled(red);

    Answer({1}, {3});
    EXPECT_EQ(RunSystemCommand(SYSTEM_LOAD), 1u);
    EXPECT_TRUE(TestOptionFlag(OPTION_JUST_LOADED));
    // The snapshot was taken without this flag, so it has to go before the comparison.
    ClearOptionFlags(OPTION_JUST_LOADED);  // the mark the loop resumes by
    EXPECT_TRUE(SnapshotWorld() == saved);

    Answer({}, {NO_EVENT_ID});  // the list cancelled: nothing loaded, the loop goes on
    EXPECT_EQ(RunSystemCommand(SYSTEM_LOAD), 0u);
}

TEST_F(SystemCommandTest, EndingAnsweredNoReturnsToTheMapAndYesThanksAndExits)
{
    Answer({0}, {END_MENU_QUIT});
    EXPECT_EQ(RunSystemCommand(SYSTEM_END_MENU), 0u);
    EXPECT_EQ(dialogs->Utf8Lines(), (std::vector<std::string>{"menu 结 束 游 戏", "ask 结束游戏吗？"}));

    Answer({1}, {END_MENU_QUIT});
    // Quitting ends the program, so the macro catches the exit and the farewell line can still be
    // read afterwards.
    EXPECT_EXIT_CODE(harness, 1, RunEndGameMenu());
    EXPECT_EQ(dialogs->Utf8Lines(),
              (std::vector<std::string>{"menu 结 束 游 戏", "ask 结束游戏吗？", "confirm 辛苦了。"}));

    Answer({}, {NO_EVENT_ID});
    EXPECT_EQ(RunEndGameMenu(), 0u);
    EXPECT_FALSE(TestStateFlag(GAME_STATE_RESTART));
}

TEST_F(SystemCommandTest, RestartWatchAndLeaveEndTheCommandLoop)
{
    Answer({}, {END_MENU_RESTART});
    EXPECT_EQ(RunEndGameMenu(), 1u);
    EXPECT_TRUE(TestStateFlag(GAME_STATE_RESTART));

    // With two people the fourth entry hands only the one whose turn it is to the computer.
    SetForcePlayerControlled(blue);
    // Blue has to be a player by now: with a single one the menu has three entries and lacks this
    // one.
    Answer({}, {END_MENU_PLAYER_LEAVES});
    EXPECT_EQ(RunEndGameMenu(), 1u);
    EXPECT_FALSE(IsForcePlayerControlled(red));
    EXPECT_TRUE(IsForcePlayerControlled(blue));
    EXPECT_EQ(dialogs->Utf8Lines().back(), "timed 赤王由电脑担任。");

    // Watching hands every force to the computer.
    g_currentForce = blue;
    Answer({}, {END_MENU_WATCH});
    EXPECT_EQ(RunEndGameMenu(), 1u);
    EXPECT_TRUE(IsNoPlayerForceLeft());
    EXPECT_EQ(dialogs->Utf8Lines().back(), "timed 由电脑担任全部君主。");
}

}  // namespace
