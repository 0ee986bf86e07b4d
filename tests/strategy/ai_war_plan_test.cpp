/*
 * Tests two steps of the computer's planning, the choice of an advisor and the resting of a tired
 * army, on a force with a single ruler. PlanWorld runs the assessment when it is built, and each
 * test then adds the officers it needs.
 */
#include <gtest/gtest.h>

#include "flow/month.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/war_plan.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

constexpr u32 HOME = 2;
constexpr u32 OUTPOST = 3;

struct PlanWorld {
    WorldFixture world;
    u32 force = world.AddForce(HOME);
    PlanWorld()
    {
        g_currentForce = force;
        AssessMilitarySituation();
    }
    ~PlanWorld() { FreeAiWorkspace(); }
    // New officers start fully rested, so a test lowers stamina just where tiredness matters.
    u32 Officer(u32 city, u32 intelligence)
    {
        OfficerSpec spec;
        spec.intelligence = intelligence;
        const u32 o = world.AddOfficer(force, city, spec);
        SetOfficerStamina(o, 100);
        return o;
    }
};

TEST(AiChooseAdvisor, TheWisestJoinsTheRulerUnlessTooTired)
{
    for (const bool tired : {false, true}) {
        PlanWorld w;
        SetOfficerIntelligence(GetForceRuler(w.force), 100);  // rulers are not asked
        w.Officer(HOME, 70);
        const u32 sage = w.Officer(OUTPOST, 95);
        if (tired) {
            // At 24 the sage is still appointed but stays in his own city.
            SetOfficerStamina(sage, 24);
        }
        AiChooseAdvisor(w.force);
        EXPECT_EQ(GetForceAdvisor(w.force), sage);
        EXPECT_EQ(GetOfficerCity(sage), tired ? OUTPOST : HOME) << tired;
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

TEST(AiRestArmy, FeastsForTheExhaustedOnlyAboveTheReserves)
{
    PlanWorld w;
    const u32 spent = w.Officer(HOME, 50);
    const u32 fresh = w.Officer(HOME, 50);
    SetOfficerStamina(spent, 5);
    SetOfficerStamina(fresh, 30);
    // The army list ends with NO_OFFICER in place of a count.
    const u32 army[] = {spent, fresh, NO_OFFICER};
    // The feast costs 100 gold and 500 food, so these amounts leave exactly the reserves after
    // paying. The first attempt has one gold less and must change nothing.
    const u32 gold = static_cast<u32>(GetAiGoldReserve()) + 100;
    const u32 food = static_cast<u32>(GetAiFoodReserve()) + 500;
    SetForceCommandPoints(w.force, 3);

    SetForceGold(w.force, gold - 1);
    SetForceFood(w.force, food);
    AiRestArmy(w.force, army);
    EXPECT_EQ(GetOfficerStamina(spent), 5u);

    SetForceGold(w.force, gold);
    AiRestArmy(w.force, army);
    EXPECT_GT(GetOfficerStamina(spent), 5u);
    EXPECT_EQ(GetForceGold(w.force), gold - 100);
    EXPECT_EQ(GetForceFood(w.force), food - 500);
}

}  // namespace
