// The garrison list of a conquered city in the game's officer list, answered by scripted clicks.

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "war/war_aftermath.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// Run takes a function without parameters, so the input and the result pass through these globals.
// The list has a fourth slot for the closing NO_OFFICER.
u32 g_listed[4];
bool g_stays[3];
bool g_picked = false;

u32 PickTheGarrison()
{
    g_picked = GetAftermathWindows().PickGarrison(g_listed, "garrison", g_stays);
    return 0;
}

TEST_F(CommandDialogTest, TheGarrisonIsWhoeverIsMarkedInTheOfficerList)
{
    const u32 force = world->AddForce(5);
    SetForcePlayerControlled(force);
    g_currentForce = force;
    const u32 a = world->AddOfficer(force, 5, {.war = 90});
    const u32 b = world->AddOfficer(force, 5, {.war = 30});
    const u32 c = world->AddOfficer(force, 5, {.war = 60});
    const u32 listed[] = {a, b, c, NO_OFFICER};
    std::copy(std::begin(listed), std::end(listed), g_listed);

    // The flags follow the order of g_listed, so marking b and c must set entries 1 and 2 and
    // leave entry 0 clear.
    MarkOfficers({b, c});
    Run(PickTheGarrison);
    EXPECT_TRUE(g_picked);
    EXPECT_FALSE(g_stays[0]);
    EXPECT_TRUE(g_stays[1]);
    EXPECT_TRUE(g_stays[2]);

    // g_picked is still true from the first run, so false here proves that the cancel was
    // reported.
    CancelOfficerList();
    Run(PickTheGarrison);
    EXPECT_FALSE(g_picked);
}

}  // namespace
