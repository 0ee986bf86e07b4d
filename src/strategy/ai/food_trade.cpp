// The computer ruler's food trade.

#include "strategy/ai/food_trade.h"

#include <algorithm>
#include <array>

#include "strategy/ai/assessment.h"
#include "strategy/commands/missions.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// Turns surplus food into gold and gold into missing food, at the force's markets. AiSellFood and
// AiBuyFood decide whether to trade and how much, then hand TradeFood the matching limit and trade
// functions; it picks the trader and cuts the amount to the market's maximum. The AI_FOOD_SHORTAGE
// slot carries a need over to a later call: a purchase that has to wait leaves it at 1, a
// completed one clears it.
constexpr u32 SELL_MARGIN = 10000;
constexpr u32 SHORTAGE_PURCHASE = 10000;
constexpr u32 DEAR_FOOD_RATE = 4;  // below: a shortfall with food left waits for a better price
constexpr u32 FAIR_FOOD_RATE = 5;

// The least able trader at the force's markets; NO_OFFICER when nobody can trade.
u32 ChooseTrader(u32 force)
{
    u32 cities[MAX_CITIES + 1];
    if (ListMarketCities(force, cities) == 0) {
        return NO_OFFICER;
    }
    u32 traders[MAX_OFFICERS + 1];
    const u32 count = ListTraders(cities, false, traders);
    u32 pick = NO_OFFICER;
    for (u32 i = 0; i < count; ++i) {
        // The strict comparison keeps the first of equally able traders.
        if (pick == NO_OFFICER || GetOfficerBestAbilityWithItems(traders[i]) < GetOfficerBestAbilityWithItems(pick)) {
            pick = traders[i];
        }
    }
    return pick;
}

void SetFoodShortage(i32 value)
{
    if (g_aiWorkspace) {
        g_aiWorkspace->slots[AI_FOOD_SHORTAGE] = value;
    }
}

using TradeLimits = void (*)(u32 force, u32* outMax, u32* outMin);
using Trade = void (*)(u32 force, u32 officer, u32 food, bool reward);

// Trades up to `wanted` food, within the market's limits; false when nobody can trade.
bool TradeFood(u32 force, u32 wanted, TradeLimits limits, Trade trade)
{
    u32 most = 0;
    u32 least = 0;
    limits(force, &most, &least);
    const u32 trader = ChooseTrader(force);
    if (trader == NO_OFFICER) {
        return false;
    }
    trade(force, trader, std::min(most, wanted), true);
    return true;
}

}  // namespace

u32 AiSellFood(u32 force)
{
    const u32 food = GetForceFood(force);
    if (GetForceCommandPoints(force) == 0 || ListMarketCities(force, nullptr) == 0 || GetForceGold(force) >= food ||
        food <= AiFoodReserve() + SELL_MARGIN) {
        return 0;
    }
    // The margin only decides whether to sell; the sale itself goes down to the reserve. With a
    // reserve of 20000, food 35000 and gold 9000, 35000 exceeds 30000 and 15000 is offered.
    return TradeFood(force, food - AiFoodReserve(), GetSellLimits, DoSellFood) ? 1 : 0;
}

u32 AiBuyFood(u32 force)
{
    if (GetForceCommandPoints(force) == 0 || ListMarketCities(force, nullptr) == 0) {
        return 0;
    }
    const u32 food = GetForceFood(force);
    const u32 rate = GetFoodBuyRate();
    u32 wanted = 0;
    if (food < AiFoodReserve()) {
        SetFoodShortage(1);
        wanted = AiFoodReserve() - food;
        // A higher rate means cheaper food. Below 4 the purchase waits with the shortage slot
        // still set, but a force with no food at all buys at any rate.
        if (food > 0 && rate < DEAR_FOOD_RATE) {
            return 0;
        }
    } else {
        if (!g_aiWorkspace || g_aiWorkspace->slots[AI_FOOD_SHORTAGE] == 0 || rate < FAIR_FOOD_RATE) {
            return 0;
        }
        wanted = SHORTAGE_PURCHASE;
    }
    if (!TradeFood(force, wanted, GetBuyLimits, DoBuyFood)) {
        return 0;
    }
    SetFoodShortage(0);
    return 1;
}
