// Development and manager duties as rules on the world.

#include "strategy/commands/development.h"

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

// Works out how much a city's officers raise its developed values, applies that with its costs and
// a roll on loyalty, and maps manager domains to duty bits. Each row of the table ties a city
// value to the officer attribute that raises it. EvaluateDevelopment and ApplyDevelopment share
// the same officer list and gain formula, but only the latter changes the world.
struct DevelopedValue {
    u32 cityValue;
    u32 attribute;
    u32 factor;  // how much harder it grows
};
constexpr DevelopedValue DEVELOPED_VALUES[DEVELOPED_VALUE_COUNT] = {
    {CITY_VALUE_AGRICULTURE, OFFICER_ATTRIBUTE_POLITICS, 1},
    {CITY_VALUE_FLOOD_CONTROL, OFFICER_ATTRIBUTE_INTELLIGENCE, 5},
    {CITY_VALUE_COMMERCE, OFFICER_ATTRIBUTE_CHARISMA, 1},
    {CITY_VALUE_DEFENCE, OFFICER_ATTRIBUTE_WAR, 1},
};
constexpr u8 DOMAIN_DUTIES[DOMAIN_COUNT] = {MANAGER_MILITARY,  MANAGER_PERSONNEL, MANAGER_DOMESTIC,
                                            MANAGER_DIPLOMACY, MANAGER_PLOT,      MANAGER_SPECIAL};

u32 Headroom(u32 city, u32 cityValue)
{
    const u32 cap = GetCityValueCap(city, cityValue), v = GetCityValue(city, cityValue);
    // A value already above its cap gives 0 here; the plain unsigned difference would wrap to a
    // huge number.
    return v < cap ? cap - v : 0;
}

}  // namespace

u32 GetDevelopedCityValue(u32 value) { return DEVELOPED_VALUES[value % DEVELOPED_VALUE_COUNT].cityValue; }

u32 ComputeValueGain(u32 city, const u32* officers, u32 value)
{
    const DevelopedValue& d = DEVELOPED_VALUES[value % DEVELOPED_VALUE_COUNT];
    u64 sum = 0;
    u32 n = 0;
    for (; officers[n] != NO_OFFICER; ++n) {
        sum += GetOfficerAttribute(officers[n], d.attribute);
    }
    // Without this, n - 1 below would wrap round.
    if (n == 0) {
        return 0;
    }
    // Each further officer adds less: two count 89 % each, five 67 %, ten 48 %.
    const u64 share = 100 - (n - 1) * 100 / (n + 7);
    // Growth slows with the root of the present value, and the 8 keeps the divisor above zero at
    // value 0. Attributes 80 and 70 give 150 x 89 / 100 = 133; at a city value of 400 the divisor
    // is 20 / 2 + 8 = 18, so the gain is 7. With factor 5 the divisor is 58 and the gain 2.
    const u64 gain = (sum * share / 100) / (IntSqrt(GetCityValue(city, d.cityValue)) * d.factor / 2 + 8);
    const u32 room = Headroom(city, d.cityValue);
    return gain < room ? static_cast<u32>(gain) : room;
}

u32 ListDevelopingOfficers(u32 city, u32* out)
{
    return ListCityCommandOfficers(city, DEVELOP_STAMINA, MANAGER_DOMESTIC, out);
}

bool CanCityBeDeveloped(u32 city)
{
    for (const DevelopedValue& d : DEVELOPED_VALUES) {
        if (Headroom(city, d.cityValue) > 0) {
            return true;
        }
    }
    return false;
}

u32 EvaluateDevelopment(u32, u32 city)
{
    u32 officers[MAX_OFFICERS + 1];
    ListDevelopingOfficers(city, officers);
    u32 total = 0;
    for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
        // The sum is the gain before any luck, so a poor or excellent result in ApplyDevelopment
        // departs from it.
        total += ComputeValueGain(city, officers, value);
    }
    return total;
}

u32 ApplyDevelopment(u32 force, u32 city)
{
    // The officers are listed before they act: acting takes them off the list.
    u32 officers[MAX_OFFICERS + 1];
    ListDevelopingOfficers(city, officers);
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        RewardActingOfficer(officers[i], DEVELOP_STAMINA, DEVELOP_EXPERIENCE);
    }
    // Charged once for the city, however many officers take part.
    SubForceGold(force, DEVELOP_GOLD);
    const u32 loyalty = GetCityLoyalty(city);
    // Loyalty decides both the odds and the direction: below 60 a hit is poor, from 60 on
    // excellent. Loyalty 40 passes 12 to RollChance, 60 passes 1 and 100 passes 6.
    const bool hit = loyalty < 60 ? RollChance((100 - loyalty) / 5) : RollChance((loyalty - 52) / 8);
    const u32 result = !hit ? DEVELOPMENT_NORMAL : loyalty < 60 ? DEVELOPMENT_POOR : DEVELOPMENT_EXCELLENT;
    for (u32 value = 0; value < DEVELOPED_VALUE_COUNT; ++value) {
        u32 gain = ComputeValueGain(city, officers, value);
        // Halving rounds down, so a gain of 1 becomes 0 in a poor result.
        gain = result == DEVELOPMENT_POOR ? gain / 2 : result == DEVELOPMENT_EXCELLENT ? gain * 3 : gain;
        AddCityValue(city, DEVELOPED_VALUES[value].cityValue, gain);
    }
    return result;
}

u32 GetManagerDomainDuty(u32 domain) { return domain < DOMAIN_COUNT ? DOMAIN_DUTIES[domain] : 0; }

// True in months 1, 5 and 9, and also when the elapsed count is 1, whatever the calendar month.
bool IsManagerReassignmentMonth() { return GetMonth() % 4 == 1 || GetElapsedMonths() == 1; }

u32 ManagerQueryMask(u32 domain)
{
    if (IsManagerReassignmentMonth()) {
        // The domain's own duty is left out of the bits put into the query. In other months no
        // duty bits are set and governors are excluded instead.
        const u32 others = MANAGER_DUTIES_MASK & ~GetManagerDomainDuty(domain);
        return QUERY_SERVING | QUERY_NO_RULERS | (others << QUERY_DUTY_SHIFT);
    }
    return QUERY_SERVING | QUERY_NO_RULERS | QUERY_NO_GOVERNORS;
}

void AssignManagerDomain(const u32* officers, u32 domain)
{
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        SetOfficerManagerDuties(officers[i], GetManagerDomainDuty(domain));
    }
}
