/*
 * Checks the end menu's rules without dialogs: how many entries it offers, and which marks a
 * restart or a handover to the computer sets and clears.
 */
#include <gtest/gtest.h>

#include "strategy/commands/system_commands.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"

namespace {

TEST(EndMenu, ThePlayersLeaveIsOfferedOnlyToOneOfSeveralPeople)
{
    WorldFixture world;
    const u32 a = world.AddForce(5, OfficerSpec{});
    const u32 b = world.AddForce(9, OfficerSpec{});
    // Both start under the computer, so the count goes from 3 to 4 through the second player and
    // nothing else.
    SetForceComputerControlled(a);
    SetForceComputerControlled(b);
    SetForcePlayerControlled(a);
    EXPECT_EQ(GetEndMenuEntryCount(), 3u);
    SetForcePlayerControlled(b);
    EXPECT_EQ(GetEndMenuEntryCount(), 4u);
}

TEST(EndMenu, RestartAndHandingOverSetTheirMarks)
{
    WorldFixture world;
    const u32 a = world.AddForce(5, OfficerSpec{});
    const u32 b = world.AddForce(9, OfficerSpec{});
    SetForcePlayerControlled(a);
    SetForcePlayerControlled(b);
    // Set beforehand so that MarkGameForRestart has something to clear.
    SetOptionFlags(OPTION_RESTART_MARK);
    MarkGameForRestart();
    EXPECT_TRUE(TestStateFlag(GAME_STATE_RESTART));
    EXPECT_FALSE(TestOptionFlag(OPTION_RESTART_MARK));

    // City 5 carries one status besides the handover marks: handing the force over clears those
    // and has to leave the raised soldiers.
    SetCityStatusBits(5, CITY_STATUS_HANDOVER_MARKS | CITY_STATUS_RAISED_SOLDIERS);
    SetCityStatusBits(9, CITY_STATUS_HANDOVER_MARKS);
    HandForceToComputer(a);
    EXPECT_FALSE(IsForcePlayerControlled(a));
    EXPECT_TRUE(IsForcePlayerControlled(b));
    EXPECT_FALSE(TestCityStatus(5, CITY_STATUS_HANDOVER_MARKS));
    EXPECT_TRUE(HasCityRaisedSoldiers(5));
    EXPECT_TRUE(TestCityStatus(9, CITY_STATUS_HANDOVER_MARKS));  // another force's city

    HandAllForcesToComputer(b);
    EXPECT_FALSE(IsForcePlayerControlled(b));
    EXPECT_FALSE(TestCityStatus(9, CITY_STATUS_HANDOVER_MARKS));
}

}  // namespace
