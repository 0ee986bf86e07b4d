/*
 * Checks the computer's food trading by setting a force's gold and food around the reserve and
 * reading what a sale or purchase leaves behind. MarketWorld places a force with a rested trader
 * in a city that has a merchant, then runs the assessment. The tests read the reserve after that
 * and write their amounts relative to it.
 */
#include <gtest/gtest.h>

#include "flow/month.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/food_trade.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

u32 FirstMarketCity()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (HasCityMerchant(city)) {
            return city;
        }
    }
    return NO_CITY;
}

struct MarketWorld {
    WorldFixture world;
    // Initialised after world and before the constructor body, which needs the city to place the
    // force.
    u32 city = FirstMarketCity();
    u32 force = NO_FORCE;
    u32 trader = NO_OFFICER;
    MarketWorld()
    {
        force = world.AddForce(city);
        trader = world.AddOfficer(force, city);
        SetOfficerManagerDuties(trader, MANAGER_SPECIAL);
        SetOfficerStamina(trader, 100);
        SetForceCommandPoints(force, 5);
        SetFoodBuyRate(6);
        // The force is put in turn before the assessment runs, and the workspace is freed again in
        // the destructor.
        g_currentForce = force;
        AssessMilitarySituation();
    }
    ~MarketWorld() { FreeAiWorkspace(); }
};

TEST(AiFoodTrade, SellsTheSurplusAboveTheReserveWhenGoldIsScarcer)
{
    MarketWorld w;
    ASSERT_NE(w.city, NO_CITY);
    const u32 reserve = static_cast<u32>(GetAiFoodReserve());
    SetForceGold(w.force, 1000);
    SetForceFood(w.force, reserve + 10000);
    EXPECT_EQ(AiSellFood(w.force), 0u);  // the margin is not passed
    SetForceFood(w.force, reserve + 30000);
    ASSERT_EQ(AiSellFood(w.force), 1u);
    EXPECT_LT(GetForceFood(w.force), reserve + 30000);
    EXPECT_GE(GetForceFood(w.force), reserve);
    EXPECT_GT(GetForceGold(w.force), 1000u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AiFoodTrade, BuysTheShortfallAndAfterAShortageTenThousandMore)
{
    MarketWorld w;
    const u32 reserve = static_cast<u32>(GetAiFoodReserve());
    SetForceGold(w.force, 60000);
    SetForceFood(w.force, reserve / 2);
    ASSERT_EQ(AiBuyFood(w.force), 1u);
    EXPECT_GT(GetForceFood(w.force), reserve / 2);
    EXPECT_LE(GetForceFood(w.force), reserve);
    EXPECT_EQ(g_aiWorkspace->slots[AI_FOOD_SHORTAGE], 0);

    // At the reserve nothing is bought unless a war went short.
    SetForceFood(w.force, reserve);
    EXPECT_EQ(AiBuyFood(w.force), 0u);
    g_aiWorkspace->slots[AI_FOOD_SHORTAGE] = 1;
    ASSERT_EQ(AiBuyFood(w.force), 1u);
    EXPECT_GT(GetForceFood(w.force), reserve);
    EXPECT_LE(GetForceFood(w.force), reserve + 10000);

    // Dear food with some left in store: wait.
    SetFoodBuyRate(3);
    SetForceFood(w.force, reserve / 2);
    EXPECT_EQ(AiBuyFood(w.force), 0u);
    EXPECT_EQ(g_aiWorkspace->slots[AI_FOOD_SHORTAGE], 1);
}

}  // namespace
