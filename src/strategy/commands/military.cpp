// Conscription, paid recruitment, training and the levy as rules on the world.

#include "strategy/commands/military.h"

#include <algorithm>

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Carries out conscription, paid recruitment, training and the levy on the stored values of
// cities, forces and officers, with no dialog of its own. A caller first asks for a limit or a
// permission and then calls the matching Do function, which does not test the stores or the city
// again. Each Do function rewards the acting officer and spends one command point. New soldiers go
// into the city's reserve, not to an officer, and both ways of raising them set the same mark on
// the city, so one rules out the other while the mark stands.
constexpr u32 CONSCRIPTION_FAME_LOSS = 50;
constexpr u32 CONSCRIPTION_FAME_SPREAD = 30;

u32 Percent(u32 v) { return std::min(v, OFFICER_VALUE_CAP); }

void AddToReserve(u32 city, u32 n, u32 training, u32 morale)
{
    MergeIntoCityReserve(city, n, Percent(training), Percent(morale));
}

}  // namespace

bool CanCityRaiseSoldiers(u32 city)
{
    return !HasCityRaisedSoldiers(city) && GetCityPopulation(city) >= RECRUIT_MIN_POPULATION &&
           GetCityReserveSoldiers(city) < CITY_RESERVE_CAP;
}

u32 GetConscriptionGoldCost(u32 n) { return n / 10 + 1; }
u32 GetConscriptionFoodCost(u32 n) { return n / 5 + 2; }

u32 GetRecruitLimits(u32 city, bool paid, u32* outMax, u32* outRoom)
{
    u32 officers[MAX_OFFICERS + 1];
    ListCityOfficers(QUERY_SERVING, city, officers);
    u32 count = 0, room = 0;
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        const u32 maximum = GetOfficerMaxSoldiers(officers[i]), soldiers = GetOfficerSoldiers(officers[i]);
        if (soldiers < maximum) {
            ++count;
            room += maximum - soldiers;
        }
    }
    const u32 force = GetCityOwner(city);
    const u32 gold = GetForceGold(force), food = GetForceFood(force);
    u32 maximum = 0;
    if (CanCityRaiseSoldiers(city)) {
        if (paid) {
            maximum = std::min(gold, PAID_RECRUIT_MAX_GOLD);
        } else if (gold >= GetConscriptionGoldCost(0) && food >= GetConscriptionFoodCost(0)) {
            // The most soldiers whose whole cost the stores can pay: n / 10 + 1 <= gold and
            // n / 5 + 2 <= food.
            const u32 byGold = gold * 10 - 1, byFood = food * 5 - 6;
            // A population value of 900 gives 30 * 170 = 5100 before the random part. Two calls
            // can return different limits, so a caller should ask once and keep the answer.
            maximum = std::min(
                {IntSqrt(GetCityPopulation(city)) * 170 + RandomBelow(1000), byGold, byFood, RECRUIT_MAX_SOLDIERS});
        }
    }
    if (outMax != nullptr) {
        *outMax = maximum;
    }
    if (outRoom != nullptr) {
        *outRoom = room;
    }
    return count;
}

void DoConscription(u32 force, u32 city, u32 officer, u32 n)
{
    const u32 war = GetOfficerWar(officer);
    const u32 training = war / 4 + RandomBelow(11);
    const u32 morale = war / 5 + RandomBelow(6);
    AddToReserve(city, n, training, morale);
    // Population is counted in hundreds: 5000 soldiers take 50 from it, besides 501 gold, 1002
    // food and 11 loyalty.
    SubCityPopulation(city, n / 100);
    SubForceGold(force, GetConscriptionGoldCost(n));
    SubForceFood(force, GetConscriptionFoodCost(n));
    SubCityLoyalty(city, n / 500 + 1);
    SetCityRaisedSoldiers(city);
    RewardActingOfficer(officer, RECRUIT_STAMINA, RECRUIT_EXPERIENCE);
    SpendForceCommandPoints(force, 1);
    SubForceFame(force, CONSCRIPTION_FAME_LOSS + RandomBelow(CONSCRIPTION_FAME_SPREAD));
}

u32 ComputePaidRecruits(u32 force, u32 officer, u32 gold)
{
    const u32 fame = GetForceFame(force);
    // The city is the officer's own, not a parameter, so he must be in the city where the soldiers
    // are raised.
    const u32 people = GetCityPopulation(GetOfficerCity(officer)) / 66;
    const u32 appeal = std::max(GetOfficerCharisma(officer) / 3, GetOfficerFame(officer) / 150);
    const u32 luck = DateSeededRandom(appeal, officer, NO_DATE_KEY);
    // Effective fame is at most 1000, so the divisor stays at 24 or more.
    const u64 perGold = gold / (55 - fame / 32);
    // The branches meet at people 82, which gives 120; larger cities add nothing. Population 3300
    // gives people 50 and base 88; with fame 320, gold 900 and luck 5, perGold is 900 / 45 = 20
    // and the result is 88 * 20 * 105 / 100 = 1848.
    const u64 base = people > 82 ? 120 : people + 38;
    return static_cast<u32>(base * perGold * (100 + luck) / 100);
}

u32 DoPaidRecruitment(u32 force, u32 city, u32 officer, u32 gold)
{
    SetCityRaisedSoldiers(city);
    const u32 war = GetOfficerWar(officer);
    RewardActingOfficer(officer, RECRUIT_STAMINA, RECRUIT_EXPERIENCE);
    SpendForceCommandPoints(force, 1);
    const u32 n = ComputePaidRecruits(force, officer, gold);
    // The city's mark, the officer's act and the command point are already spent here; gold and
    // population are taken only further down.
    if (n < PAID_RECRUIT_MIN_SOLDIERS) {
        return 0;
    }
    const u32 training = war * 3 / 4 + RandomBelow(10);
    const u32 morale = war * 2 / 3 + RandomBelow(10);
    AddToReserve(city, n, training, morale);
    SubCityPopulation(city, n / 100);
    SubForceGold(force, gold);
    return n;
}

u32 ListTrainableOfficers(u32 city, u32* out)
{
    u32 officers[MAX_OFFICERS + 1];
    ListCityOfficers(QUERY_SERVING, city, officers);
    IdListWriter ids(out, NO_OFFICER);
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        if (GetOfficerSoldiers(officers[i]) > 0 && GetOfficerTraining(officers[i]) < OFFICER_VALUE_CAP) {
            ids.Add(officers[i]);
        }
    }
    return ids.Finish();
}

void DoTraining(u32 city, u32 trainer)
{
    u32 officers[MAX_OFFICERS + 1];
    ListTrainableOfficers(city, officers);
    const u32 trainerWar = GetOfficerWar(trainer);
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        const u32 o = officers[i];
        // War 80 with 5500 soldiers gives 120 / 12 = 10, and a trainer of war 90 keeps it at 10 *
        // 100 / 100, so training rises by 11 and morale by 8. Larger troops learn more slowly. The
        // + 1 makes training rise even when d is 0, but morale then gains 1 * 3 / 4 = 0.
        const u32 d = (GetOfficerWar(o) * 3 / 2) / (GetOfficerSoldiers(o) / 550 + 2) * (trainerWar + 10) / 100;
        AddOfficerTraining(o, d + 1);
        AddOfficerMorale(o, (d + 1) * 3 / 4);
    }
    const u32 force = GetOfficerForce(trainer);
    RewardActingOfficer(trainer, TRAINING_STAMINA, TRAINING_EXPERIENCE);
    SpendForceCommandPoints(force, 1);
}

bool CanCityBeLevied(u32 city)
{
    return GetCityCommerce(city) >= LEVY_MIN_VALUE || GetCityAgriculture(city) >= LEVY_MIN_VALUE;
}

LevyYield DoEmergencyLevy(u32 city, u32 officer)
{
    const u64 w = std::max(GetOfficerWar(officer), 50u);
    const u64 q = IntSqrt(GetCityPopulation(city));
    const u64 commerce = GetCityCommerce(city), agriculture = GetCityAgriculture(city);
    const u64 floodControl = GetCityFloodControl(city);
    LevyYield yield;
    // Either value may be too low, since CanCityBeLevied accepts one of the two; that half then
    // yields 0 and costs nothing. Commerce 400, population 900 and war 80 give (200 * 30 / 15 +
    // 800) * 4 * 80 / 100 = 3840 gold.
    if (commerce >= LEVY_MIN_VALUE) {
        yield.gold = static_cast<u32>(((commerce / 2) * q / 15 + 2 * commerce) * 4 * w / 100);
        SubCityCommerce(city, RandomBelow(30) + static_cast<u32>(commerce / 8));
    }
    if (agriculture >= LEVY_MIN_VALUE) {
        yield.food = static_cast<u32>(((agriculture / 2) * (q + floodControl) / 15 + 5 * agriculture) * 4 * w / 100);
        SubCityAgriculture(city, RandomBelow(30) + static_cast<u32>(agriculture / 8));
    }
    SetCityLevied(city);
    const u32 force = GetCityOwner(city);
    AddForceGold(force, yield.gold);
    AddForceFood(force, yield.food);
    const u32 loyalty = GetCityLoyalty(city) / 2;
    // Loyalty 70 becomes 33; from 5 down it becomes 0, the test keeping the unsigned subtraction
    // from wrapping.
    SetCityLoyalty(city, loyalty > 2 ? loyalty - 2 : 0);
    RewardActingOfficer(officer, LEVY_STAMINA, LEVY_EXPERIENCE);
    SpendForceCommandPoints(force, 1);
    SubForceFame(force, GetForceStoredFame(force) / 2 + RandomBelow(50));
    return yield;
}
