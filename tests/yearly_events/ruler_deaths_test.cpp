/*
 * Builds a realm of six forces and kills their rulers in turn until the player's force falls,
 * checking the world's invariants after each death that doesn't end the program. Three random
 * seeds let the successions take different courses.
 */
#include <gtest/gtest.h>

#include "yearly_fixture.h"
#include "host/headless/headless.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Six forces of different sizes, the largest played by a person, with kin, items and a strong neighbour.
void BuildRealm(WorldFixture& world)
{
    // Force i, counted from 0, also gets the i cities after its capital, so the gaps between
    // capitals must have room for them; the last holds 30 to 35. The player's number 6 below
    // relies on forces being numbered from 1 in the order they are added.
    const u32 capitals[] = {1, 5, 9, 13, 20, 30};
    for (u32 i = 0; i < 6; ++i) {
        u32 f = world.AddForce(capitals[i], {.kinGroup = i + 1});
        SetForceStoredFame(f, 400 + 100 * i);
        for (u32 k = 0; k < i; ++k) {
            u32 city = capitals[i] + 1 + k;
            world.GiveCity(f, city);
            world.AddOfficer(f, city, {.loyalty = 60 + 5 * k, .kinGroup = k == 0 ? i + 1 : 0});
            world.AddOfficer(f, capitals[i], {.war = 40 + 10 * k});
        }
        world.GiveItem(GetForceRuler(f), i);
    }
    SetForcePlayerControlled(6);
}

TEST(RulerDeaths, KillingEveryRulerInTurnKeepsTheWorldConsistent)
{
    for (i32 seed : {1, 2, 3}) {
        WorldFixture world;
        YearlyPresenter ui;
        ui.pick = NO_OFFICER;
        HeadlessHarness harness;
        harness.StartGraphics();
        DialogWatch dialogs;  // confirms the last force's message
        BuildRealm(world);
        SeedRandom(seed);
        u32 deaths = 0;
        bool ended = false;
        while (!ended && deaths < 100) {
            // One more than MAX_FORCES, to leave room for the closing 255.
            u32 forces[MAX_FORCES + 1];
            ListAllForces(0, forces);
            for (u32 i = 0; forces[i] != 255; ++i) {
                // The list was taken before this pass, so an earlier death may have emptied a slot
                // it still names.
                if (IsForceSlotEmpty(forces[i])) {
                    continue;
                }
                try {
                    KillOfficer(GetForceRuler(forces[i]));
                } catch (const headless::ExitRequest&) {
                    ended = true;  // the person's force is gone: the program ends
                    // Leaves the inner loop; the flag then stops the outer one.
                    break;
                }
                ++deaths;
                ASSERT_TRUE(WorldInvariantsHold()) << "seed " << seed << " after death " << deaths;
            }
        }
        EXPECT_TRUE(ended) << "seed " << seed;
        EXPECT_TRUE(IsForceSlotEmpty(6)) << "seed " << seed;
    }
}

}  // namespace
