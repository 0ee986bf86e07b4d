// The special duty's missions as rules on the world.

#include "strategy/commands/missions.h"

#include <algorithm>

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Works out what a special duty mission may do and then does it to officers, cities and forces.
// The listing functions fill a caller's buffer up to an end mark and return the count, the market
// checks and limits bound a trade, and the Do functions change the world. An inspection runs in
// stages: ChooseInspectionSituation picks what is met, the matching Do function applies the answer
// and returns an InspectionOutcome, and FinishInspection takes its bonus, charges the officer and
// the force and marks the city. Chances and amounts are seeded by date and officer, so asking
// again on the same date gives the same answer.
constexpr u32 AGENT_PLANTED_EXPERIENCE = 150;
constexpr u32 AGENT_FAILED_EXPERIENCE = 100;
constexpr u32 JOURNEY_HOME_EXPERIENCE = 100;
constexpr u32 TRADE_EXPERIENCE = 100;
constexpr u32 INSPECTION_EXPERIENCE = 250;
constexpr u32 AGENT_NOTICE_LIMIT = 12000;

// Message numbers returned by CheckSellFood and CheckBuyFood. They must not be 0, which there
// means the trade can go ahead.
constexpr u32 NO_GOLD_ROOM = 22067;
constexpr u32 TOO_LITTLE_FOOD = 22068;
constexpr u32 NO_FOOD_ROOM = 22072;
constexpr u32 NO_GOLD = 22073;

// Puts the wish to see tired officers into the stamina argument as a flag, so once it is set the
// result can no longer be compared as a plain stamina figure.
u32 Stamina(u32 stamina, bool showTired) { return showTired ? stamina | COMMAND_SHOW_UNAVAILABLE : stamina; }

bool IsWhollyLoyalSubordinate(u32 officer)
{
    // Only loyalty exactly at the cap passes; one point less keeps an officer off both the agent
    // and the journey lists.
    return !IsOfficerRuler(officer) && !IsOfficerGovernor(officer) && GetOfficerLoyalty(officer) == OFFICER_VALUE_CAP;
}

// The officers `list` gives for each city of a NO_CITY-terminated list, city by city.
template <typename CityOfficers>
u32 GatherOfficers(const u32* cities, u32* out, CityOfficers list)
{
    IdListWriter ids(out, NO_OFFICER);
    // The bound is tested before the element, so a list that fills every slot without an end mark
    // is not read past its end.
    for (u32 i = 0; i < MAX_CITIES && cities[i] != NO_CITY; ++i) {
        OfficerIdList here;
        list(cities[i], here);
        for (u32 officer : here) {
            ids.Add(officer);
        }
    }
    return ids.Finish();
}

// The force's cities that pass the test (NO_CITY-terminated).
template <typename CityTest>
u32 ListForceCitiesWhere(u32 force, u32* out, CityTest test)
{
    IdListWriter ids(out, NO_CITY);
    for (u32 city : ForceCityChain(force)) {
        if (test(city)) {
            ids.Add(city);
        }
    }
    return ids.Finish();
}

// The city the force's ruler stays in, or its first city when he is away.
u32 HomeCityOf(u32 force)
{
    const u32 city = GetForceRulerCity(force);
    return city != NO_CITY ? city : GetForceFirstCity(force);
}

// Another force's agent among one's own officers goes home when he gets the chance.
bool IsForeignAgent(u32 officer)
{
    // The last test lets callers send him to HomeCityOf(master) without checking for NO_CITY. An
    // agent whose secret force holds no city is handled like an ordinary officer.
    return IsOfficerPlantedAgent(officer) && GetOfficerSecretForce(officer) != GetOfficerForce(officer) &&
           GetOfficerSecretForce(officer) != NO_FORCE && HomeCityOf(GetOfficerSecretForce(officer)) != NO_CITY;
}

// Gifts and needs grow with the root of the people, not their number: 10000 people give 100, 40000
// give only 200.
u32 Root(u32 city) { return IntSqrt(GetCityPopulation(city)); }
u32 OwnerOf(u32 city) { return GetCityOwner(city); }
// Without a key of its own, a second call with the same n and officer on one date repeats the
// first number. Add a key where two draws must differ.
u32 Draw(u32 n, u32 officer) { return DateSeededRandom(n, officer, NO_DATE_KEY); }

}  // namespace

// ---- agents and journeys --------------------------------------------------------------------

u32 ListAgentCandidatesInCity(u32 city, u32 minStamina, u32* out)
{
    return ListCityOfficersForCommand(city, minStamina, MANAGER_SPECIAL, IsWhollyLoyalSubordinate, out);
}

u32 ListAgentCities(u32 force, bool showTired, u32* out)
{
    return ListForceCitiesWhere(force, out, [showTired](u32 city) {
        // Only the count matters here, so no buffer is given.
        return ListAgentCandidatesInCity(city, Stamina(AGENT_STAMINA, showTired), nullptr) != 0;
    });
}

u32 ListAgentTargets(u32 force, const u32* cities, u32* out)
{
    IdListWriter ids(out, NO_CITY);
    // City numbers start at 1, so the loop includes MAX_CITIES itself.
    for (u32 target = 1; target <= MAX_CITIES; ++target) {
        const u32 owner = GetCityOwner(target);
        if (owner == NO_FORCE || owner == force) {
            continue;
        }
        for (u32 i = 0; i < MAX_CITIES && cities[i] != NO_CITY; ++i) {
            if (IsEnemyCityReachable(cities[i], target)) {
                ids.Add(target);
                // One reachable starting city is enough; stopping here keeps a target from being
                // listed once for each city that reaches it.
                break;
            }
        }
    }
    return ids.Finish();
}

u32 ListAgentCandidates(u32 target, const u32* cities, bool showTired, u32* out)
{
    return GatherOfficers(cities, out, [target, showTired](u32 city, u32* here) {
        // The list is ended before the reach test, because for a city out of reach nothing else
        // writes to it and GatherOfficers would read an unset buffer.
        here[0] = NO_OFFICER;
        if (IsEnemyCityReachable(city, target)) {
            ListAgentCandidatesInCity(city, Stamina(AGENT_STAMINA, showTired), here);
        }
    });
}

u32 AgentPercent(u32 officer)
{
    // The greater of the two counts, so low fame does not hide an able officer. A best ability of
    // 76 with less fame than 9500 gives 125 * 76 = 9500, leaving 2500 and a chance of 50; an
    // ability of 96 reaches 12000 and gives 0.
    const u32 standing = std::max(125 * GetOfficerBestAbilityWithItems(officer), GetOfficerFame(officer));
    return IntSqrt(Floored(Signed(AGENT_NOTICE_LIMIT) - Signed(standing)));
}

bool AgentChance(u32 officer) { return DateSeededChance(AgentPercent(officer), officer, NO_DATE_KEY); }

u32 DoPlantAgent(u32 /*fromCity: his own*/, u32 targetCity, u32 officer)
{
    // Read before anything else, since defecting or being dismissed changes his force and the
    // command point must be paid by the one that gave the order.
    const u32 force = GetOfficerForce(officer);
    u32 outcome, experience = AGENT_FAILED_EXPERIENCE;
    // Tested before the chance, so a foreign agent defects whatever his ability or fame.
    if (IsForeignAgent(officer)) {
        const u32 master = GetOfficerSecretForce(officer);
        const bool there = GetCityOwner(targetCity) == master;
        JoinOfficerToForce(officer, master, there ? targetCity : HomeCityOf(master), JOIN_CHANGES_SIDES);
        outcome = there ? AGENT_DEFECTED_THERE : AGENT_DEFECTED_HOME;
    } else if (AgentChance(officer)) {
        // Becoming free sends his soldiers to his city's reserve and drops his marks.
        DismissOfficer(officer, targetCity);
        // The marks must follow the dismissal, which would drop them. The secret force is the one
        // he served until now, taken from the saved value.
        SetOfficerPlantedAgent(officer);
        SetOfficerSecretForce(officer, force);
        outcome = AGENT_PLANTED;
        experience = AGENT_PLANTED_EXPERIENCE;
    } else {
        outcome = AGENT_FAILED;
    }
    // Paid in every outcome: a failure or a defection still costs the stamina and the command
    // point and earns the lower experience.
    RewardActingOfficer(officer, AGENT_STAMINA, experience);
    SpendForceCommandPoints(force, 1);
    return outcome;
}

u32 ListJourneyCandidates(u32 force, bool showTired, u32* out)
{
    // Searches the whole force, not chosen cities, with the same loyalty test as for agents.
    return ListForceOfficersForCommand(force, Stamina(JOURNEY_STAMINA, showTired), MANAGER_SPECIAL,
                                       IsWhollyLoyalSubordinate, out);
}

u32 SendOnJourney(u32 officer)
{
    // Both are saved first because joining another force or setting out changes where he belongs.
    const u32 force = GetOfficerForce(officer), city = GetOfficerCity(officer);
    SpendForceCommandPoints(force, 1);
    // His soldiers go back before either way of leaving, so neither a defector nor a traveller
    // takes them along.
    ReturnOfficerSoldiersToCity(officer, city, GetOfficerSoldiers(officer));
    if (IsForeignAgent(officer)) {
        const u32 master = GetOfficerSecretForce(officer);
        JoinOfficerToForce(officer, master, HomeCityOf(master), JOIN_CHANGES_SIDES);
        // An agent going home gains experience but pays no journey stamina; only the real journey
        // below takes it.
        AddOfficerExperience(officer, JOURNEY_HOME_EXPERIENCE);
        return JOURNEY_AGENT_WENT_HOME;
    }
    SubOfficerStamina(officer, JOURNEY_STAMINA);
    // Title, rebellious and sworn marks and agent ties are wiped before he sets out, so his former
    // service does not follow him on the road.
    SetOfficerTitle(officer, NO_TITLE);
    ClearOfficerRebellious(officer);
    ClearOfficerSecretlySworn(officer);
    SetOfficerAgentMonths(officer, 0);
    SetOfficerSecretForce(officer, NO_FORCE);
    SetOfficerTravelMonths(officer, JOURNEY_MONTHS);
    SendOfficerTravelling(officer, city);
    return JOURNEY_SET_OUT;
}

// ---- the market -----------------------------------------------------------------------------

u32 ListMarketCities(u32 force, u32* out) { return ListForceCitiesWhere(force, out, HasCityMerchant); }

u32 ListTraders(const u32* cities, bool showTired, u32* out)
{
    return GatherOfficers(cities, out, [showTired](u32 city, u32* here) {
        // Takes no loyalty test, so rulers, governors and less loyal officers are not barred here
        // as they are for agents.
        ListCityCommandOfficers(city, Stamina(TRADE_STAMINA, showTired), MANAGER_SPECIAL, here);
    });
}

u32 CheckSellFood(u32 force)
{
    if (GetForceGold(force) >= FORCE_STORE_CAP) {
        return NO_GOLD_ROOM;
    }
    // The rate is food for one gold, so less than that would sell for nothing: at a rate of 5, 4
    // food bring 0 gold.
    return GetForceFood(force) < GetFoodSellRate() ? TOO_LITTLE_FOOD : 0;
}

u32 CheckBuyFood(u32 force)
{
    if (GetForceFood(force) >= FORCE_STORE_CAP) {
        return NO_FOOD_ROOM;
    }
    // One gold is enough, since it buys a whole rate's worth of food.
    return GetForceGold(force) == 0 ? NO_GOLD : 0;
}

void GetSellLimits(u32 force, u32* outMax, u32* outMin)
{
    const u32 rate = GetFoodSellRate();
    // The room left for gold, turned into food: with space for 100 gold at a rate of 5, 500 food.
    // The min keeps the unsigned subtraction from wrapping on an overfull store, and 64 bits keep
    // the product from overflowing.
    const u64 room = static_cast<u64>(FORCE_STORE_CAP - std::min(GetForceGold(force), FORCE_STORE_CAP)) * rate;
    // The market maximum also makes the later narrowing to 32 bits lossless. As the result is then
    // raised to at least one rate, the limits only fit a force that passed CheckSellFood.
    const u64 most = std::min<u64>(std::min<u64>(room, MARKET_MAX_FOOD), GetForceFood(force));
    *outMin = rate;
    *outMax = std::max<u32>(rate, static_cast<u32>(most));
}

void GetBuyLimits(u32 force, u32* outMax, u32* outMin)
{
    const u64 room = FORCE_STORE_CAP - std::min(GetForceFood(force), FORCE_STORE_CAP);
    // 10 gold at a rate of 6 pay for 60 food. Without gold or room the maximum is 0, below the
    // minimum of 1, so CheckBuyFood comes first.
    const u64 payable = static_cast<u64>(GetFoodBuyRate()) * GetForceGold(force);
    *outMin = 1;
    *outMax = static_cast<u32>(std::min<u64>(std::min<u64>(room, MARKET_MAX_FOOD), payable));
}

void DoSellFood(u32 force, u32 officer, u32 food, bool reward)
{
    // The whole amount leaves the store even when it doesn't divide evenly: at a rate of 5, 23
    // food bring 4 gold and the last 3 bring nothing.
    AddForceGold(force, food / GetFoodSellRate());
    SubForceFood(force, food);
    // Without the reward the trade still happens, but the officer is untouched and no command
    // point is spent.
    if (reward) {
        RewardActingOfficer(officer, TRADE_STAMINA, TRADE_EXPERIENCE);
        SpendForceCommandPoints(force, 1);
    }
}

void DoBuyFood(u32 force, u32 officer, u32 food, bool reward)
{
    const u32 rate = GetFoodBuyRate();
    // Adding rate - 1 rounds up: at a rate of 6, 13 food cost 18 / 6 = 3 gold. An amount within
    // GetBuyLimits never costs more than the force has.
    SubForceGold(force, (food + rate - 1) / rate);
    AddForceFood(force, food);
    if (reward) {
        RewardActingOfficer(officer, TRADE_STAMINA, TRADE_EXPERIENCE);
        SpendForceCommandPoints(force, 1);
    }
}

// ---- inspection tours -----------------------------------------------------------------------

u32 ListInspectors(u32 city, bool showTired, u32* out)
{
    return ListCityCommandOfficers(city, Stamina(INSPECTION_STAMINA, showTired), MANAGER_SPECIAL, out);
}

u32 ListInspectionCities(u32 force, u32* out)
{
    // Tired officers are not counted, so a city with nobody fit to go is left out.
    return ListForceCitiesWhere(
        force, out, [](u32 city) { return !HasCitySearched(city) && ListInspectors(city, false, nullptr) != 0; });
}

// The first match wins, so the order is the priority: the season's events are certain when their
// month and mark agree, then come the draws, and the petition is left when nothing else applies.
InspectionSituation ChooseInspectionSituation(u32 city, u32 officer)
{
    const u32 month = GetMonth();
    // True in months 1, 4, 7 and 10.
    const bool seasonStart = month % 3 == 1;
    if (month == 7 && HasCityGoodHarvest(city)) {
        return INSPECT_HARVEST_FESTIVAL;
    }
    if (HasCityPlague(city) && seasonStart) {
        return INSPECT_PLAGUE;
    }
    if (HasCityLocusts(city) && seasonStart && month != 10) {
        return INSPECT_LOCUSTS;
    }
    if (HasCityBadHarvest(city) && month == 7) {
        return INSPECT_BAD_HARVEST;
    }
    if (month == 4 && (HasCityFlood(city) || HasCityTyphoon(city))) {
        return INSPECT_FLOOD;
    }
    // Each draw has its own key: with one key the alms, asked with the bandits' chance right
    // after the bandits' draw failed, could never come up.
    const u32 loyalty = GetCityLoyalty(city), fame = GetForceFame(OwnerOf(city));
    // Loyalty 40 gives (100 - 40) / 4 = 15 percent. The subtraction is unsigned and relies on city
    // loyalty staying at 100 or below.
    if (DateSeededChance((100 - loyalty) / 4, officer, INSPECT_BANDITS)) {
        return INSPECT_BANDITS;
    }
    // Fame 400 gives 6 percent, 1300 gives 20.
    if (fame >= 400 && DateSeededChance(fame / 65, officer, INSPECT_VOLUNTEERS)) {
        return INSPECT_VOLUNTEERS;
    }
    const u32 force = OwnerOf(city);
    // Both stores must hold something, because AlmsAskFood decides only later which one the poor
    // ask for.
    if (GetForceGold(force) >= 100 && GetForceFood(force) >= 100 && loyalty < 65 &&
        DateSeededChance((100 - loyalty) / 4, officer, INSPECT_ALMS)) {
        return INSPECT_ALMS;
    }
    return INSPECT_PETITION;
}

// For 10000 people the relief is 6000 gold, or 25000 food by the next function.
u32 ReliefGold(u32 city) { return 60 * Root(city); }
u32 ReliefFood(u32 city) { return 250 * Root(city); }

InspectionOutcome DoDisasterRelief(u32 city, u32 officer, u32 situation, u32 choice)
{
    // The four tables are indexed by the first four InspectionSituation values, so their order
    // must follow that enum: locusts, plague, bad harvest, flood.
    static constexpr u32 GOLD_THANKS[4] = {36001, 36008, 36011, 36004};
    static constexpr u32 FOOD_THANKS[4] = {36002, 36009, 36012, 36005};
    static constexpr u32 GOLD_BASE[4] = {4, 8, 4, 6};
    static constexpr u32 FOOD_BASE[4] = {8, 4, 8, 6};
    InspectionOutcome out;
    // A situation above 3 uses the flood row instead of reading past the tables.
    const u32 s = std::min(situation, 3u), force = OwnerOf(city);
    switch (choice) {
        case RELIEF_GOLD:
        case RELIEF_FOOD: {
            const bool gold = choice == RELIEF_GOLD;
            if (gold) {
                SubForceGold(force, ReliefGold(city));
            } else {
                SubForceFood(force, ReliefFood(city));
            }
            // Each disaster has its fitting gift: in a plague gold raises loyalty by 8 to 12 and
            // food by 4 to 8, with locusts the other way round.
            AddCityLoyalty(city, (gold ? GOLD_BASE[s] : FOOD_BASE[s]) + Draw(5, officer));
            AddForceFame(force, 5);
            out.message = gold ? GOLD_THANKS[s] : FOOD_THANKS[s];
            out.bonus = 75;
            break;
        }
        case RELIEF_FLOOD_CONTROL:
            AddCityFloodControl(city, 5 + Draw(5, officer));
            AddCityLoyalty(city, 1 + Draw(3, officer));
            AddForceFame(force, 2);
            out.message = 36006;
            out.bonus = 25;
            break;
        default:
            // Words cost no stores but lose fame and earn no bonus. A charisma of 80 raises
            // loyalty by 1 to 4.
            AddCityLoyalty(city, 1 + Draw(GetOfficerCharisma(officer) / 20, officer));
            SubForceFame(force, 5);
            out.message = 36015;
            break;
    }
    return out;
}

InspectionOutcome DoHarvestFestival(u32 city, u32 officer, u32 choice)
{
    InspectionOutcome out;
    if (choice == FESTIVAL_END) {
        SubCityLoyalty(city, 10);
        SubForceFame(OwnerOf(city), 5);
        // Ending the feast trades loyalty and fame for food: an agriculture of 50 yields 1500 to
        // 1509. It counts as a bad end although the store grows.
        out.amount = GetCityAgriculture(city) * 30 + Draw(10, officer);
        AddForceFood(OwnerOf(city), out.amount);
        out.message = 15008;
        out.success = false;
    } else if (choice == FESTIVAL_JOIN) {
        AddCityLoyalty(city, 5 + Draw(6, officer));
        // Joining uses up all his stamina, in return for twice the bonus of watching.
        SetOfficerStamina(officer, 0);
        out.message = 15010;
        out.bonus = 100;
    } else {
        AddCityLoyalty(city, 2 + Draw(3, officer));
        out.message = 15011;
        out.bonus = 50;
    }
    return out;
}

InspectionOutcome DoBandits(u32 city, u32 officer, u32 choice)
{
    InspectionOutcome out;
    out.success = false;
    const u32 difficulty = GetDifficulty(), force = OwnerOf(city);
    switch (choice) {
        case BANDITS_NEGOTIATE:
            // Difficulty divides the chance: politics 80 gives 140 / 2 = 70 percent at difficulty
            // 0 and 35 at 2. The city is the key, so another city gives the officer a different
            // draw.
            if (DateSeededChance((GetOfficerPolitics(officer) + 60) / (difficulty + 2), officer, city)) {
                // Bandits won over join the reserve: politics 80 brings from 80 * 50 = 4000 up to
                // 80 * 199 + 499 = 16419 men.
                out.amount = GetOfficerPolitics(officer) * (Draw(150, officer) + 50) + Draw(500, officer);
                MergeIntoCityReserve(city, out.amount, 60, 20);
                out.message = 36024;
                out.followUp = 36035;
                out.bonus = 25;
            } else {
                out.message = 36026;
                out.followUp = 36036;
            }
            // Dealing with bandits costs loyalty and fame even when the talks succeed, and the
            // outcome stays marked as no success.
            SubCityLoyalty(city, 1 + Draw(3, officer));
            SubForceFame(force, 8 + Draw(5, officer));
            break;
        case BANDITS_SUBDUE:
            // Every 200 soldiers count as one point of war: war 80 with 4000 men at difficulty 0
            // gives (80 + 20) / 2 = 50 percent.
            if (DateSeededChance((GetOfficerWar(officer) + GetOfficerSoldiers(officer) / 200) / (difficulty + 2),
                                 officer, city)) {
                // 300 fame at difficulty 0, 100 at 2 and none from 3 on; the min keeps the
                // subtraction from wrapping.
                AddOfficerFame(officer, 100 * (3 - std::min(difficulty, 3u)));
                out.message = 36028;
                out.followUp = 36037;
                // This value is also what marks a win in the success test below, so the two must
                // change together.
                out.bonus = 100;
            } else {
                out.message = 36030;
                out.followUp = 36039;
                out.bonus = 50;
            }
            // Subduing them pleases the people whether or not it is won; only a win sounds so.
            out.success = out.bonus == 100;
            AddCityLoyalty(city, 1 + Draw(3, officer));
            AddForceFame(force, 8 + Draw(5, officer));
            break;
        case BANDITS_IGNORE:
            SubCityLoyalty(city, 5 + Draw(5, officer));
            SubForceFame(force, 15 + Draw(5, officer));
            out.message = 36034;
            break;
        default:
            // The payment is gone whether or not it works. The chance is charisma plus
            // intelligence, with no share for difficulty.
            SubForceGold(force, BANDIT_PAYMENT);
            if (DateSeededChance(GetOfficerCharisma(officer) + GetOfficerIntelligence(officer), officer, city)) {
                AddCityLoyalty(city, 1 + Draw(3, officer));
                AddForceFame(force, 1 + Draw(5, officer));
                out.message = 36032;
                out.success = true;
            } else {
                SubCityLoyalty(city, 5 + Draw(3, officer));
                SubForceFame(force, 10 + Draw(5, officer));
                out.message = 36033;
            }
            break;
    }
    return out;
}

InspectionOutcome DoVolunteers(u32 city, u32 officer, bool accept)
{
    InspectionOutcome out;
    const u32 fame = GetForceFame(OwnerOf(city)), force = OwnerOf(city);
    if (accept) {
        MergeIntoCityReserve(city, Draw(1000, officer) + 10 * fame, 30, 20);
        AddCityLoyalty(city, 3 + Draw(5, officer));
        out.message = 36017;
        // The number reported is the whole reserve after the merge, not just the newcomers, so it
        // must be read after it.
        out.amount = GetCityReserveSoldiers(city);
    } else if (DateSeededChance(40, officer, city)) {
        SubCityLoyalty(city, 3 + Draw(5, officer));
        out.message = 36020;
        out.success = false;
    } else {
        // A refusal taken well brings a gift instead: at fame 500, 2500 to 2599 gold or 7500 to
        // 7599 food.
        if (DateSeededRandom(2, officer, city) == 0) {
            out.amount = 5 * fame + Draw(100, officer);
            AddForceGold(force, out.amount);
            out.message = 36018;
        } else {
            out.amount = 15 * fame + Draw(100, officer);
            AddForceFood(force, out.amount);
            out.message = 36019;
        }
        AddCityLoyalty(city, 1 + Draw(3, officer));
    }
    return out;
}

// The fixed key keeps the answer the same through the talk, so the request and the gift concern
// the same store.
bool AlmsAskFood(u32 officer) { return DateSeededRandom(2, officer, INSPECT_ALMS) == 1; }

InspectionOutcome DoAlms(u32 city, u32 officer, bool food, u32 amount)
{
    InspectionOutcome out;
    const u32 force = OwnerOf(city);
    if (amount == 0) {
        SubForceFame(force, 5 + Draw(5, officer));
        SubCityLoyalty(city, 10 + Draw(5, officer));
        out.message = 36061;
        out.followUp = 36071;
        out.success = false;
        return out;
    }
    // The gift is cut to what the store holds, and the thanks are measured by what was really
    // given.
    amount = std::min(amount, food ? GetForceFood(force) : GetForceGold(force));
    if (food) {
        SubForceFood(force, amount);
    } else {
        SubForceGold(force, amount);
    }
    // An empty city with no loyalty left still divides by one.
    const u32 share = amount / std::max(Root(city) + GetCityLoyalty(city), 1u);
    // Gold counts four times as much as food. With a root of 100 and loyalty 50, 10000 gold give
    // 66 * 4 = 264: fame rises by 2, loyalty by 27, and the middle message is shown. The same food
    // gives 66 and the first message.
    const u32 v = food ? share : share * 4;
    if (v > 49) {
        AddForceFame(force, v / 170 + 1);
        AddCityLoyalty(city, v / 10 + 1);
        const u32 size = v <= 249 ? 0 : v <= 399 ? 1 : 2;
        out.message = (food ? 36064 : 36058) + size;
        out.followUp = 36072;
    } else {
        // A gift that is too small still does harm, though less the nearer it comes: v of 0 loses
        // 8, v of 49 loses 3.
        const u32 loss = Floored(80 - Signed(v)) / 10;
        SubForceFame(force, loss);
        SubCityLoyalty(city, loss);
        out.message = food ? 36063 : 36057;
        out.followUp = 36071;
        out.success = false;
    }
    return out;
}

bool PetitionAsksFood(u32 city, u32 officer)
{
    // Loyalty 70 gives 50 percent and loyalty 20 or less gives 100. With no food in store they do
    // not ask, so no gift of nothing can follow.
    return GetForceFood(OwnerOf(city)) != 0 &&
           DateSeededChance(Floored(120 - Signed(GetCityLoyalty(city))), officer, INSPECT_PETITION);
}

InspectionOutcome DoPetition(u32 city, u32 officer, bool give, u32 amount)
{
    InspectionOutcome out;
    const u32 force = OwnerOf(city);
    if (!give) {
        SubCityLoyalty(city, 3 + Draw(4, officer));
        out.message = 36049;
        out.success = false;
        return out;
    }
    amount = std::min(amount, GetForceFood(force));
    SubForceFood(force, amount);
    // Read before the rise, which is measured against the old loyalty.
    const u32 loyalty = GetCityLoyalty(city);
    // With loyalty 50 and a root of 100 each point costs 1500 food, so 9000 give 6. Less than 1500
    // gives no rise, yet the food is spent and the outcome still counts as a success.
    const u32 rise = amount / std::max((loyalty + Root(city)) * 10, 1u);
    AddCityLoyalty(city, rise);
    out.message = rise != 0 ? 36084 : 36085;
    out.amount = rise;
    return out;
}

// Runs once after the situation is settled, whatever its outcome. The mark it sets keeps
// ListInspectionCities from offering the city again.
void FinishInspection(u32 city, u32 officer, u32 bonus)
{
    RewardActingOfficer(officer, INSPECTION_STAMINA, INSPECTION_EXPERIENCE + bonus);
    SpendForceCommandPoints(OwnerOf(city), 1);
    SetCitySearched(city);
}
