/*
 * Rolls and applies the seasonal misfortunes and windfalls of cities: riots, illness, plague,
 * locusts, typhoons, floods, harvests, tribute, defecting cities and the emperor's audiences. The
 * Run functions are the entry points; they share no call order here beyond the world state they
 * read and change. Most gather cities or forces through a weight function or a status bit, trim
 * the list, then change the world and tell the person about it. Weighted picks come back through
 * the global g_queryPicks, so each must be read before another query runs. Percentages given to
 * the damage helpers are the share that remains, not the share lost.
 */
#include "flow/quarterly_disasters.h"

#include "flow/event_messages.h"
#include "flow/monthly_events.h"
#include "flow/quarterly_events.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/yearly_goals.h"

// The three chance tables are indexed by GetSeason() & 3 and handed to RollChance.
const u32 g_plagueEndChances[4] = {100, 25, 20, 15};
const u32 g_newPlagueChances[4] = {4, 6, 6, 10};
const u32 g_newLocustChances[4] = {3, 6, 9, 0};

// Rows are padded with 0, which is no city id. Ids 1 to 47 each stand in exactly one row, so a
// lookup can stop at its first match.
const u8 g_riverBasinCities[RIVER_BASIN_COUNT][RIVER_BASIN_MAX_CITIES + 1] = {
    {15, 14, 13, 16},
    {4, 12, 11},
    {10, 9, 8, 3, 5, 6, 7},
    {41, 40, 42, 39, 38, 25},
    {27, 24, 23, 22, 26},
    {37, 36, 33, 34, 35, 47, 46},
    {17, 18, 32, 21, 19, 20},
    {29, 28, 30, 31},
    {1, 2},
    {43, 44, 45},
};

namespace {

constexpr u32 MAX_RIOTS = 5;
constexpr u32 MAX_ILLNESS_CANDIDATES = 10;
constexpr u32 MAX_NEW_PLAGUE_CITIES = 3;
constexpr u32 MAX_LOCUST_CITIES = 5;
constexpr u32 CITY_STRIKE_CHANCE = 5;
constexpr u32 POPULATION_HIT_THRESHOLD = 500;
constexpr u32 COALITION_CITY = 11;

// The product is taken in 64 bits so that a large population cannot overflow it. The result rounds
// down: 95 percent of 999 is 949.
u32 Percent(u32 value, u32 percent) { return static_cast<u32>(static_cast<u64>(value) * percent / 100); }

// Every serving officer of the city keeps `percent` of his soldiers (the rest are lost).
void KeepSoldiers(u32 city, u32 percent)
{
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING, city, list);
    for (u32 i = 0; i < n; ++i) {
        u32 soldiers = GetOfficerSoldiers(list[i]);
        // Rounding goes against the officer: of 1001 soldiers at 95 percent he keeps 950 and loses
        // 51.
        RemoveOfficerSoldiers(list[i], soldiers - Percent(soldiers, percent));
    }
}

// The added 1 keeps the population above zero: 500 at 98 percent becomes 491.
void ScalePopulation(u32 city, u32 percent) { SetCityPopulation(city, Percent(GetCityPopulation(city), percent) + 1); }

// Harder for a person's cities at the higher difficulty levels.
u32 PlayerPenalty(u32 city, u32 base, u32 perLevel)
{
    // A base of 80 with 10 per level leaves 60 at difficulty 2, while a computer city keeps 80.
    // The arithmetic is unsigned, so the deduction must not exceed the base.
    return IsPlayerCity(city) ? base - perLevel * GetDifficulty() : base;
}

u32 ListCitiesWith(u32 statusMask, u32* out)
{
    u32 n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (TestCityStatus(city, statusMask)) {
            out[n++] = city;
        }
    }
    // The end mark needs a slot of its own, so the array must hold MAX_CITIES + 1 entries.
    out[n] = NO_CITY;
    return n;
}

// Each city struck with chance 5; at most `most`, shuffled when more were struck.
u32 DrawStruckCities(u32* out, u32 most)
{
    u32 n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (RollChance(CITY_STRIKE_CHANCE)) {
            out[n++] = city;
        }
    }
    // Cities are gathered in id order, so cutting without a shuffle would favour low ids. The
    // array must hold all struck cities, not just `most`, because the cut comes afterwards.
    if (n > most) {
        ShuffleIdsFixed(out, n);
        n = most;
    }
    out[n] = NO_CITY;
    return n;
}

void ShowCityList(u32 number, const u32* cities, u32 count, u32 index)
{
    // An empty list shows no event, so callers may pass a count of 0.
    if (count != 0) {
        ShowCityListEvent(FormatEventText(number, {}), cities, count, index);
    }
}

// ---- riots ----------------------------------------------------------------------------------

u32 RiotCityWeight(u32 city)
{
    // The weight is itself the dice roll: 1 means the city riots this time. Fame 200 and loyalty
    // 40 give a chance of 60 - (10 + 20) = 30. Loyalty above 60 or fame of 500 and more rules a
    // riot out.
    u32 owner = GetCityOwner(city);
    if (owner == NO_FORCE) {
        return 0;
    }
    u32 fame = GetForceFame(owner);
    u32 loyalty = GetCityLoyalty(city);
    if (loyalty > 60 || fame >= 500) {
        return 0;
    }
    return RollChance(SubtractClamped(60, fame / 20 + loyalty / 2)) ? 1 : 0;
}

void PersuadeRioters(u32 city)
{
    AddForceFame(GetCityOwner(city), 12);
    AddCityLoyalty(city, 5);
}

void SuppressRiot(u32 city)
{
    // Soldiers and loyalty suffer as in ApplyRiotDamage, but people, reserves, farming and trade
    // are spared, and the fame lost is 15 instead of 20.
    KeepSoldiers(city, 95);
    SetCityLoyalty(city, Percent(GetCityLoyalty(city), 70));
    SubForceFame(GetCityOwner(city), 15);
}

void PayRioters(u32 city, u32 price)
{
    u32 force = GetCityOwner(city);
    // Callers have already checked that the force can afford the price.
    SubForceGold(force, price);
    AddForceFame(force, 5);
    AddCityLoyalty(city, 15);
}

bool PersuasionWorks(u32 ruler)
{
    // Fame 3000 and politics 80 give (30 + 160) / 5 = 38.
    return RollChance((GetOfficerFame(ruler) / 100 + 2 * GetOfficerPolitics(ruler)) / 5);
}

u32 RiotReporter(u32 force)
{
    // The advisor speaks first, otherwise a random officer from the ruler's city. Rulers are left
    // out of that draw, and NO_OFFICER tells the caller to use a plain message.
    u32 advisor = GetForceAdvisor(force);
    if (advisor != NO_OFFICER) {
        return advisor;
    }
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, GetOfficerCity(GetForceRuler(force)), list);
    return n == 0 ? NO_OFFICER : list[RandomBelow(n)];
}

// ---- plague and locusts ---------------------------------------------------------------------

// Keyed by the candidate's own governor, so that the neighbours weigh differently.
u32 PlagueSpreadWeight(u32 city)
{
    // Weight 0 rules a city out, so plague does not spread to a city that already has it. The 1
    // added below keeps a draw of 0 eligible.
    if (HasCityPlague(city)) {
        return 0;
    }
    return DateSeededRandom(MAX_CITIES, GetCityFirstOfficer(city), NO_DATE_KEY) + 1;
}

u32 LocustSpreadWeight(u32 city) { return HasCityLocusts(city) ? 0 : RandomBelow(100) + 1; }

u32 PickSpreadTarget(u32 from, QueryWeight weight)
{
    // No list is wanted, only the heaviest neighbour, whoever owns it. It is NO_CITY when no
    // neighbour qualifies.
    ListCitiesAroundCityWeighted(CITY_QUERY_ADJACENT | CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, from, weight,
                                 nullptr);
    return g_queryPicks.cityMax;
}

void FallIll(u32 officer)
{
    // The injury is 1 to 7, never 0, since 0 is how the illness checks recognise a healthy
    // officer. Only officers of a person's force are reported.
    SetOfficerInjury(officer, RandomBelow(7) + 1);
    SetOfficerStamina(officer, 0);
    if (IsOfficerOfPlayerForce(officer)) {
        TellFailure(19036, {{GetOfficerRuler(officer), officer}, {GetOfficerCity(officer)}});
    }
}

// ---- typhoons and floods --------------------------------------------------------------------

void HitByWater(u32 city, u32 w, u32 peoplePercent, u32 soldierPercent, bool soldiersHit)
{
    // Here w is the flood control from before the disaster lowered it. At 60 the city keeps 60 / 3
    // + 66 = 86 percent of farming and trade, at 90 it keeps 96.
    SetCityAgriculture(city, Percent(GetCityAgriculture(city), w / 3 + 66));
    SetCityCommerce(city, Percent(GetCityCommerce(city), w / 3 + 66));
    SetCityReserveSoldiers(city, Percent(GetCityReserveSoldiers(city), peoplePercent));
    // Cities below the threshold lose no people, so repeated disasters stop shrinking them.
    if (GetCityPopulation(city) >= POPULATION_HIT_THRESHOLD) {
        ScalePopulation(city, peoplePercent);
    }
    if (soldiersHit) {
        KeepSoldiers(city, soldierPercent);
    }
}

// ---- tribute, invitations, court -------------------------------------------------------------

u32 InvitationCityWeight(u32 city)
{
    u32 owner = GetCityOwner(city);
    // A city with a revolt already pending is passed over, so its countdown and chosen force are
    // not overwritten.
    if (owner == NO_FORCE || GetCityRevoltMonths(city) != 0 || GetCityLoyalty(city) >= 50 ||
        GetForceFame(owner) > 299) {
        return 0;
    }
    return DateSeededChance(10, GetForceRuler(owner), NO_DATE_KEY) ? 1 : 0;
}

u32 InvitingCityWeight(u32 city)
{
    u32 owner = GetCityOwner(city);
    if (owner == NO_FORCE || GetCityLoyalty(city) < 60 || GetForceFame(owner) < 300) {
        return 0;
    }
    // The 1 added keeps a qualifying city with a draw of 0 from being treated as unfit.
    return DateSeededRandom(MAX_CITIES, city, NO_DATE_KEY) + 1;
}

void InviteNeighbour(u32 city, u32 invited)
{
    u32 ruler = GetForceRuler(invited);
    u32 cityRuler = GetCityOwnerRuler(city);
    // A person must agree twice, and either refusal leaves the city as it was. A computer force
    // accepts without any message.
    if (IsPlayerForce(invited)) {
        if (!AskEventQuestion(20059, {{ruler}, {city}})) {
            TellTimed(20067, {{ruler}, {city}});
            return;
        }
        u32 head = GetCityFirstOfficer(city);
        // The wording depends on whether the city is headed by a governor or by its ruler or
        // nobody.
        bool governed = head != NO_OFFICER && !IsOfficerRuler(head);
        OfficerTells(NARRATOR_PERSON, governed ? 20061 : 20063, {{cityRuler}, {city}});
        OfficerTells(NARRATOR_PERSON, governed ? 20062 : 20064, {{ruler}, {city}});
        if (!AskEventQuestion(20066, {{ruler}, {city}})) {
            OfficerTells(NARRATOR_PERSON, 20065, {{ruler}, {city}});
            return;
        }
        TellSuccess(20060, {{ruler, cityRuler}, {city}});
    }
    // The city does not change hands here; only the countdown and the force it will favour are
    // recorded.
    SetCityRevoltMonths(city, 3);
    SetCityRevoltForce(city, invited);
}

void AddLoyaltyToForceCities(u32 force, u32 n)
{
    for (u32 city : ForceCityChain(force)) {
        AddCityLoyalty(city, n);
    }
}

// Passing no list makes the query only count.
u32 CountForceCities(u32 force) { return ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr); }

bool CanReachAnyCityOf(u32 force, u32 target)
{
    for (u32 city : ForceCityChain(target)) {
        if (CanForceReachEnemyCity(force, city)) {
            return true;
        }
    }
    return false;
}

// The target's city within the force's reach with the lowest people's loyalty.
u32 CoalitionTarget(u32 force, u32 target)
{
    u32 best = NO_CITY;
    for (u32 city : ForceCityChain(target)) {
        if (!CanForceReachEnemyCity(force, city)) {
            continue;
        }
        // Ties are settled by a coin toss as the chain is walked, so later cities are favoured: of
        // three equal ones the last wins half the time and the other two a quarter each. NO_CITY
        // comes back when nothing is in reach.
        if (best == NO_CITY || GetCityLoyalty(city) < GetCityLoyalty(best) ||
            (GetCityLoyalty(city) == GetCityLoyalty(best) && RollChance(50))) {
            best = city;
        }
    }
    return best;
}

// Forces that already hold an emperor title take no part in the court's events.
bool HoldsCourtAudience(u32 force) { return IsLivingForce(force) && !HasForceEmperorTitle(force); }

void CallToCoalition(u32 force, u32 target)
{
    u32 ruler = GetForceRuler(force);
    u32 targetRuler = GetForceRuler(target);
    u32 city = CoalitionTarget(force, target);
    if (IsPlayerForce(force)) {
        TellTimed(38000, {{ruler, targetRuler}});
        OfficerTells(COURT_OFFICIAL_PERSON, 38001, {{ruler}});
        // The scope lasts to the end of this branch, so the question and the ruler's answer belong
        // to the same conversation.
        ConversationScope talk;
        OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38002, {{ruler, targetRuler}, {city}});
        EventSayAt(SPEAKER_LOWER_RIGHT, ruler, EVENT_NO_MESSAGE, nullptr);
        OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38003, {{ruler, targetRuler}, {city}});
        if (!AskEventQuestion(38004, {{ruler, targetRuler}, {city}})) {
            // Refusing costs fame and returns at once, so neither morale nor hostility changes.
            SubForceFame(force, 30);
            OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38006, {{ruler}});
            return;
        }
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38005, {{ruler}});
        // The commission names the city to be taken; RunCommissionReview judges it in October. A
        // computer force gets its fame straight away instead.
        SetForceCommissionCity(force, city);
    } else {
        TellTimed(38007, {{ruler, targetRuler}});
        AddForceFame(force, 25);
    }
    OfficerIdList list;
    u32 n = ListForceOfficers(QUERY_SERVING, force, list);
    for (u32 i = 0; i < n; ++i) {
        // Officers without soldiers gain no morale.
        if (GetOfficerSoldiers(list[i]) != 0) {
            AddOfficerMorale(list[i], 20);
        }
    }
    RaiseForceHostility(force, target, 20);
}

bool RunCoalitionCall()
{
    u32 target = GetCityOwner(COALITION_CITY);
    // The target must be disliked, ambitious and large: fame below 200, ambition of at least 8 and
    // three or more cities.
    if (!IsLivingForce(target) || GetForceFame(target) >= 200 || GetOfficerAmbition(GetForceRuler(target)) <= 7 ||
        CountForceCities(target) <= 2) {
        return false;
    }
    ForceIdList called;
    u32 n = 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        // The roll stands last, so only forces that meet every other condition roll. All are
        // chosen before the first is called, so one call's changes cannot affect who else is
        // picked.
        if (force != target && HoldsCourtAudience(force) && CanReachAnyCityOf(force, target) &&
            GetForceFame(force) > 249 && RollChance(25)) {
            called[n++] = force;
        }
    }
    for (u32 i = 0; i < n; ++i) {
        CallToCoalition(called[i], target);
    }
    return n != 0;
}

// The player forces that pass an audience's test, in id order.
template <typename Test>
u32 ListAudiences(u32* out, Test test)
{
    // The test may roll dice, so it runs once per force and only after the cheaper checks. The
    // list gets no end mark; callers must go by the returned count.
    u32 n = 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (HoldsCourtAudience(force) && IsPlayerForce(force) && test(force)) {
            out[n++] = force;
        }
    }
    return n;
}

void RequestContribution(u32 force)
{
    u32 ruler = GetForceRuler(force);
    u32 gold = GetForceGold(force);
    // With 9000 gold the request is 5000 to 6000. RunImperialCourt asks only forces holding at
    // least 8000, where the most that can be asked is 2666 + 2000 + 1000 = 5666, so the payment is
    // covered.
    u32 amount = RandomBelow(1001) + gold / 3 + 2000;
    amount = amount < 50000 ? amount : 50000;
    TellTimed(38000, {{ruler}});
    OfficerTells(COURT_OFFICIAL_PERSON, 38001, {{ruler}});
    ConversationScope talk;
    OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38012, {{ruler}});
    OfficerTellsAtText(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38013, FormatEventTextWith(38013, {{ruler}}, amount));
    u32 fame = GetForceFame(force);
    if (AskEventQuestionText(38014, FormatEventTextWith(38014, {{ruler}}, amount, gold))) {
        SubForceGold(force, amount);
        // Little-known forces gain the most: fame 399 brings 16000 / 400 + 20 = 60. The fame used
        // is the value read before the question.
        AddForceFame(force, 16000 / (fame + 1) + 20);
        AddLoyaltyToForceCities(force, 10);
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38015, {{ruler}});
        TellSuccess(38016, {{ruler}});
    } else {
        // Refusing at fame 400 costs 400 / 20 + 10 = 30.
        SubForceFame(force, fame / 20 + 10);
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38017, {{ruler}});
    }
}

void OfferGrant(u32 force)
{
    u32 ruler = GetForceRuler(force);
    // Fame 400 brings a grant of 4000.
    u32 grant = 5 * GetForceFame(force) + 2000;
    TellTimed(38000, {{ruler}});
    OfficerTells(COURT_OFFICIAL_PERSON, 38001, {{ruler}});
    ConversationScope talk;
    OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38018, {{ruler}});
    OfficerTellsAtText(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38019, FormatEventTextWith(38019, {{ruler}}, grant));
    if (AskEventQuestionText(38020, FormatEventTextWith(38020, {{ruler}}, grant))) {
        AddForceGold(force, grant);
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38021, {{ruler}});
        OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38022, {{ruler}});
    } else {
        // Declining earns 20 to 39 fame in place of the gold.
        AddForceFame(force, 20 + RandomBelow(20));
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38023, {{ruler}});
        OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38024, {{ruler}});
        TellSuccess(38025, {{ruler}});
    }
}

// A weight function receives only the candidate, so the force seeking peace is passed through this
// variable. MediatePeace must set it before running the query.
u32 g_mediatingForce = NO_FORCE;
u32 PeacePartnerWeight(u32 other)
{
    u32 p = g_mediatingForce;
    // A partner must be a computer force, not yet allied, with hostility of 65 or more on both
    // sides and at most three cities more than the mediating force.
    if (other == p || !HoldsCourtAudience(other) || IsPlayerForce(other) || AreForcesAllied(p, other) ||
        GetForceHostility(p, other) < 65 || GetForceHostility(other, p) < 65 ||
        CountForceCities(other) > CountForceCities(p) + 3) {
        return 0;
    }
    return RandomBelow(21) + 1;
}

bool MediatePeace(u32 force)
{
    g_mediatingForce = force;
    ListAllForcesWeighted(FORCE_QUERY_PICK_MAX, PeacePartnerWeight, nullptr);
    u32 partner = g_queryPicks.forceMax;
    // Without a partner nothing is shown or changed.
    if (partner == NO_FORCE) {
        return false;
    }
    u32 ruler = GetForceRuler(force);
    u32 partnerRuler = GetForceRuler(partner);
    // The alliance lasts 24 to 60 months in steps of six.
    u32 months = 24 + 6 * RandomBelow(7);
    MessageArgs rulers{{ruler, partnerRuler}};
    TellTimed(38026, rulers);
    OfficerTells(COURT_OFFICIAL_PERSON, 38027, rulers);
    ConversationScope talk;
    OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38028, rulers);
    OfficerTellsAt(SPEAKER_UPPER_LEFT, EMPEROR_PERSON, 38029, rulers);
    u32 fame = GetForceFame(force);
    if (AskEventQuestionText(38030, FormatEventTextWith(38030, rulers, months))) {
        SetAllianceMonths(force, partner, months);
        LowerForceHostility(force, partner, 30);
        LowerForceHostility(partner, force, 30);
        // Fame 399 gains 8000 / 400 + 10 = 30, while refusing at fame 400 costs only 8.
        AddForceFame(force, 8000 / (fame + 1) + 10);
        AddLoyaltyToForceCities(force, 10);
        AddLoyaltyToForceCities(partner, 10);
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38031, rulers);
        TellTimed(38032, rulers, EVENT_SUCCESS_SOUND);
    } else {
        SubForceFame(force, fame / 50);
        OfficerTellsAt(SPEAKER_LOWER_RIGHT, ruler, 38033, rulers);
        TellTimed(38034, rulers, EVENT_FAILURE_SOUND);
    }
    return true;
}

}  // namespace

// ---- basins ---------------------------------------------------------------------------------

u32 FindRiverBasin(u32 city)
{
    for (u32 basin = 0; basin < RIVER_BASIN_COUNT; ++basin) {
        for (u8 c : g_riverBasinCities[basin]) {
            // The padding zeros are skipped. A city found in no row yields 0, which is also the
            // first basin, so the result cannot signal a failed lookup.
            if (c != 0 && c == city) {
                return basin;
            }
        }
    }
    return 0;
}

const char* GetRiverBasinName(u32 basin)
{
    static const char* const NAMES[RIVER_BASIN_COUNT] = {
        "黄河上游"_gbk, "黄河中游"_gbk, "黄河下游"_gbk,    "长江上游"_gbk,    "长江中游"_gbk,
        "长江下游"_gbk, "淮河流域"_gbk, "湘·沅江流域"_gbk, "辽·濡江流域"_gbk, "泸江流域"_gbk,
    };
    // An index out of range falls back to the first name instead of reading past the table.
    return NAMES[basin < RIVER_BASIN_COUNT ? basin : 0];
}

// ---- riots ----------------------------------------------------------------------------------

u32 DrawRiotPrice(u32 city) { return 10000 - 100 * GetCityLoyalty(city) + RandomBelow(100); }

void RunRiots()
{
    CityIdList cities;
    u32 n = ListCitiesWeighted(CITY_QUERY_ANY_OWNER, RiotCityWeight, cities);
    if (n == 0) {
        return;
    }
    // The shuffle comes before the cut so that low city ids are not favoured when more than five
    // cities riot.
    ShuffleIdsFixed(cities, n);
    n = n < MAX_RIOTS ? n : MAX_RIOTS;
    CityIdList listed;
    u32 count = 0;
    for (u32 i = 0; i < n; ++i) {
        u32 city = cities[i];
        bool player = IsPlayerCity(city);
        // Both handlers return true when the riot was settled, with its costs already applied.
        // Only false leads to ApplyRiotDamage.
        bool prevented = player ? HandlePlayerRiot(city) : HandleComputerRiot(city);
        if (!prevented) {
            ApplyRiotDamage(city);
            // A person's riots were reported one by one in the handler, so the closing list names
            // computer cities only.
            if (!player) {
                listed[count++] = city;
            }
        }
    }
    listed[count] = NO_CITY;
    ShowCityList(19035, listed, count, CITY_LIST_RIOTS);
}

bool HandlePlayerRiot(u32 city)
{
    u32 force = GetCityOwner(city);
    u32 ruler = GetForceRuler(force);
    MessageArgs args{{ruler}, {city}};
    // With no officer in the city nobody can respond, so the riot runs its course.
    if (GetCityFirstOfficer(city) == NO_OFFICER) {
        TellUnderPicture(0, 19053, args, EVENT_FAILURE_SOUND, true);
        return false;
    }
    u32 reporter = RiotReporter(force);
    if (reporter != NO_OFFICER) {
        OfficerTells(reporter, 19054, args);
    } else {
        TellTimed(19034, args);
    }
    // Loyalty 40 gives a price of 6000 to 6099. It is drawn once, before the menu, so going back
    // from the gold question cannot bring a better one.
    u32 price = DrawRiotPrice(city);
    // The order must match the RIOT_ constants the choice is compared with. Gold stands last so
    // that a count of 2 hides it when the force cannot pay.
    const char* const entries[3] = {"说  服"_gbk, "镇  压"_gbk, "馈赠黄金"_gbk};
    u32 choice;
    for (;;) {
        u32 count = GetForceGold(force) >= price ? 3 : 2;
        choice = EventMenu(count, entries);
        if (choice >= count) {
            // The menu cannot be cancelled; should it answer none, the first entry stands.
            choice = RIOT_PERSUADE;
        }
        // Declining to pay returns to the menu; the other two choices are final.
        if (choice != RIOT_GIVE_GOLD || AskEventQuestionText(19050, FormatEventTextWith(19050, args, price))) {
            break;
        }
    }
    if (choice == RIOT_PERSUADE) {
        if (!PersuasionWorks(ruler)) {
            TellUnderPicture(0, 19049, args, EVENT_FAILURE_SOUND, true);
            return false;
        }
        PersuadeRioters(city);
        TellSuccess(19048, args);
    } else if (choice == RIOT_SUPPRESS) {
        SuppressRiot(city);
        TellSuccess(19052, args);
    } else {
        TellSuccess(19051, args);
        PayRioters(city, price);
    }
    return true;
}

bool HandleComputerRiot(u32 city)
{
    u32 force = GetCityOwner(city);
    u32 ruler = GetForceRuler(force);
    u32 f = GetOfficerFaithfulness(ruler);
    u32 price = DrawRiotPrice(city);
    u32 g = SubtractClamped(14, f);
    // Less faithful rulers reach for force: faithfulness 0 gives 14 * 14 / 2 + 1 = 99, 10 gives 9,
    // and 14 or more gives 1.
    if (RollChance(g * g / 2 + 1)) {
        SuppressRiot(city);
        return true;
    }
    // This is the reserve wanted before paying, in tenths of the price. Faithfulness 5 gives 15,
    // so the force needs one and a half times the price; 15 gives 10, just the price; 0 and 1 give
    // 20, twice the price.
    u32 k = f > 1 ? (15 - f) / 2 + 10 : 20;
    if (GetForceGold(force) < price * k / 10) {
        if (!PersuasionWorks(ruler)) {
            return false;
        }
        PersuadeRioters(city);
        return true;
    }
    PayRioters(city, price);
    return true;
}

void ApplyRiotDamage(u32 city)
{
    u32 owner = GetCityOwner(city);
    SetCityLoyalty(city, Percent(GetCityLoyalty(city), 70));
    KeepSoldiers(city, 95);
    SetCityReserveSoldiers(city, Percent(GetCityReserveSoldiers(city), 95));
    if (GetCityPopulation(city) >= POPULATION_HIT_THRESHOLD) {
        ScalePopulation(city, 98);
    }
    // A person's city at difficulty 2 keeps 60 to 69 percent of farming and trade, a computer city
    // 80 to 89. The two are rolled separately.
    u32 b = PlayerPenalty(city, 80, 10);
    SetCityAgriculture(city, Percent(GetCityAgriculture(city), b + RandomBelow(10)));
    SetCityCommerce(city, Percent(GetCityCommerce(city), b + RandomBelow(10)));
    SubForceFame(owner, 20);
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (!IsLivingForce(force)) {
            continue;
        }
        // This is a copy, so a changed goal has to be stored back to take effect.
        YearlyGoal goal = GetForceYearlyGoal(force);
        if (MarkRiotGoalReached(goal, city) != 0) {
            SetForceYearlyGoal(force, goal);
        }
    }
}

// ---- illness, plague, locusts ---------------------------------------------------------------

namespace {
u32 IllnessCandidateWeight(u32 officer)
{
    // An officer who is already injured is left out, so illness never replaces an existing injury
    // here.
    return GetOfficerAge(officer) >= 40 && GetOfficerInjury(officer) == 0 ? 1 : 0;
}
}  // namespace

void RunIllness()
{
    OfficerIdList list;
    u32 n = ListAllOfficersWeighted(QUERY_SERVING, IllnessCandidateWeight, list);
    if (n == 0) {
        return;
    }
    // Shuffling first makes the ten who are tested a random sample, not the first ten of the list.
    ShuffleArray(list, n, 400);
    u32 count = n < MAX_ILLNESS_CANDIDATES ? n : MAX_ILLNESS_CANDIDATES;
    for (u32 i = 0; i < count; ++i) {
        // Age 40 gives a chance of 5 and age 60 a chance of 10. The weight admits nobody under 40,
        // so the subtraction cannot go below zero.
        if (RollChance((GetOfficerAge(list[i]) - 20) / 4)) {
            FallIll(list[i]);
        }
    }
}

void StrikeWithPlague(u32 city)
{
    if (GetCityPopulation(city) >= POPULATION_HIT_THRESHOLD) {
        ScalePopulation(city, 95 + RandomBelow(5));
    }
    // An unowned city has no officers to hurt, but its people, reserves, trade and loyalty still
    // suffer.
    if (!IsCityUnowned(city)) {
        OfficerIdList list;
        u32 n = ListCityOfficers(QUERY_SERVING, city, list);
        for (u32 i = 0; i < n; ++i) {
            u32 soldiers = GetOfficerSoldiers(list[i]);
            RemoveOfficerSoldiers(list[i], soldiers - Percent(soldiers, 90 + RandomBelow(10)));
            // Each healthy officer may fall ill, while those already injured only lose soldiers.
            if (GetOfficerInjury(list[i]) == 0 && RollChance(20)) {
                FallIll(list[i]);
            }
        }
    }
    SetCityReserveSoldiers(city, Percent(GetCityReserveSoldiers(city), 90 + RandomBelow(10)));
    // A computer city keeps 85 to 94 percent; each difficulty level takes 5 more from a person's
    // city.
    u32 d = PlayerPenalty(city, 85, 5);
    SetCityCommerce(city, Percent(GetCityCommerce(city), d + RandomBelow(10)));
    SetCityLoyalty(city, Percent(GetCityLoyalty(city), d + RandomBelow(10)));
    SetCityPlague(city);
}

void RunPlague()
{
    u32 season = GetSeason() & 3;
    CityIdList plagued;
    u32 n = ListCitiesWith(CITY_STATUS_PLAGUE, plagued);
    if (n != 0) {
        // A standing plague either ends everywhere at once or moves on. No new outbreak is rolled
        // in the same run.
        if (RollChance(g_plagueEndChances[season])) {
            for (u32 i = 0; i < n; ++i) {
                ClearCityPlague(plagued[i]);
            }
            TellTimed(19038, {});
            return;
        }
        // Targets are only noted while the old plagues still stand, so no plagued city can be
        // picked. Two plagues choosing the same neighbour also strike it just once.
        bool noted[MAX_CITIES + 1] = {};
        for (u32 i = 0; i < n; ++i) {
            u32 target = PickSpreadTarget(plagued[i], PlagueSpreadWeight);
            if (target != NO_CITY) {
                noted[target] = true;
            }
        }
        for (u32 i = 0; i < n; ++i) {
            // The old cities are freed, so the plague moves instead of piling up.
            ClearCityPlague(plagued[i]);
        }
        CityIdList struck;
        u32 count = 0;
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            if (noted[city]) {
                struck[count++] = city;
            }
        }
        struck[count] = NO_CITY;
        // No plague found a neighbour to move to, so it ends just as if the end had been rolled.
        if (count == 0) {
            TellTimed(19038, {});
            return;
        }
        ShowCityList(19040, struck, count, CITY_LIST_PLAGUE);
        for (u32 i = 0; i < count; ++i) {
            StrikeWithPlague(struck[i]);
        }
        return;
    }
    if (!RollChance(g_newPlagueChances[season])) {
        return;
    }
    CityIdList struck;
    u32 count = DrawStruckCities(struck, MAX_NEW_PLAGUE_CITIES);
    ShowCityList(19039, struck, count, CITY_LIST_PLAGUE);
    for (u32 i = 0; i < count; ++i) {
        StrikeWithPlague(struck[i]);
    }
}

void StrikeWithLocusts(u32 city)
{
    // A computer city keeps 90 to 99 percent of farming and loyalty; each difficulty level takes 7
    // more from a person's city.
    u32 b = PlayerPenalty(city, 90, 7);
    SetCityAgriculture(city, Percent(GetCityAgriculture(city), b + RandomBelow(10)));
    SetCityLoyalty(city, Percent(GetCityLoyalty(city), b + RandomBelow(10)));
    SetCityLocusts(city);
    // The swarm eats the crop, so the city can no longer count among the good harvests.
    ClearCityGoodHarvest(city);
}

void RunLocusts()
{
    u32 season = GetSeason() & 3;
    // Winter leaves existing swarms untouched; they are neither cleared nor moved.
    if (season == SEASON_WINTER) {
        return;
    }
    CityIdList swarms;
    u32 n = ListCitiesWith(CITY_STATUS_LOCUSTS, swarms);
    if (n != 0) {
        for (u32 i = 0; i < n; ++i) {
            // All swarms are cleared before targets are picked, so unlike plague they may return
            // to a city they just left.
            ClearCityLocusts(swarms[i]);
        }
        CityIdList struck;
        u32 count = 0;
        for (u32 i = 0; i < n && count < MAX_LOCUST_CITIES; ++i) {
            u32 target = PickSpreadTarget(swarms[i], LocustSpreadWeight);
            if (target != NO_CITY) {
                // Striking inside the loop marks the city at once, which gives it weight 0 for the
                // next swarm and keeps it from being listed twice.
                StrikeWithLocusts(target);
                struck[count++] = target;
            }
        }
        struck[count] = NO_CITY;
        ShowCityList(19042, struck, count, CITY_LIST_LOCUSTS);
        return;
    }
    if (!RollChance(g_newLocustChances[season])) {
        return;
    }
    CityIdList struck;
    u32 count = DrawStruckCities(struck, MAX_LOCUST_CITIES);
    for (u32 i = 0; i < count; ++i) {
        StrikeWithLocusts(struck[i]);
    }
    ShowCityList(19041, struck, count, CITY_LIST_LOCUSTS);
}

// ---- typhoons, floods, harvests -------------------------------------------------------------

void RunTyphoons()
{
    if (GetSeason() != SEASON_SUMMER) {
        return;
    }
    CityIdList cities;
    u32 n = ListCitiesWith(CITY_STATUS_TYPHOON, cities);
    for (u32 i = 0; i < n; ++i) {
        u32 city = cities[i];
        // The old flood control is kept for the damage below, because the next line lowers the
        // stored value.
        u32 w = GetCityFloodControl(city);
        SetCityFloodControl(city, Percent(w, PlayerPenalty(city, 80, 5)));
        // Flood control 50 keeps 94 percent of the people and 95 of the soldiers. From 100 to 109
        // the soldiers' share would be 100 percent, so that step is skipped.
        HitByWater(city, w, w / 10 + 89, w / 10 + 90, w / 10 != 10);
    }
    ShowCityList(19043, cities, n, CITY_LIST_TYPHOON);
}

void RunRiverFloods()
{
    if (GetSeason() != SEASON_SUMMER) {
        return;
    }
    CityIdList cities;
    u32 n = ListCitiesWith(CITY_STATUS_FLOOD, cities);
    if (n == 0) {
        return;
    }
    for (u32 i = 0; i < n; ++i) {
        u32 city = cities[i];
        u32 w = GetCityFloodControl(city);
        SetCityFloodControl(city, Percent(w, PlayerPenalty(city, 90, 5) + RandomBelow(5)));
        u32 e = w / 10 + 89;
        // People and soldiers share one rate here: flood control 50 keeps 94 percent of both. From
        // 110 to 119 the rate is 100, so the soldiers are left alone.
        HitByWater(city, w, e, e, w / 10 != 11);
    }
    // The heading names the basin of the first listed city only.
    const char* text = FormatEventTextWith(19044, {}, GetRiverBasinName(FindRiverBasin(cities[0])));
    ShowCityListEvent(text, cities, n, CITY_LIST_FLOOD);
}

void RunGoodHarvest()
{
    if (GetSeason() != SEASON_AUTUMN) {
        return;
    }
    CityIdList cities;
    u32 n = ListCitiesWith(CITY_STATUS_GOOD_HARVEST, cities);
    if (n == 0) {
        return;
    }
    ShowCityList(19046, cities, n, CITY_LIST_GOOD_HARVEST);
    // The sell rate becomes 12 to 14 and the buy rate 5 to 7.
    SetFoodSellRate(12 + RandomBelow(3));
    SetFoodBuyRate(5 + RandomBelow(3));
}

void RunBadHarvest()
{
    if (GetSeason() != SEASON_AUTUMN) {
        return;
    }
    CityIdList cities;
    u32 n = ListCitiesWith(CITY_STATUS_BAD_HARVEST, cities);
    if (n == 0) {
        return;
    }
    ShowCityList(19047, cities, n, CITY_LIST_BAD_HARVEST);
    // The sell rate becomes 9 to 11 and the buy rate 1 to 3, so neither reaches zero.
    SetFoodSellRate(11 - RandomBelow(3));
    SetFoodBuyRate(3 - RandomBelow(3));
}

// ---- tribute, invitations ---------------------------------------------------------------------

void RunPeoplesTribute()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (!IsLivingForce(force) || !IsPlayerForce(force)) {
            continue;
        }
        u32 ruler = GetForceRuler(force);
        u32 city = GetForceRulerCity(force);
        u32 fame = GetForceFame(force);
        // Here a successful roll means no tribute, so most qualifying forces are passed over. The
        // test for NO_CITY stands before the reads of that city's values, which need a real id.
        if (DateSeededChance(90, ruler, NO_DATE_KEY) || fame <= 499 || GetForceGold(force) >= 30000 ||
            GetForceFood(force) >= 30000 || city == NO_CITY || GetCityLoyalty(city) < 80 ||
            GetCityAgriculture(city) < 300 || GetCityCommerce(city) < 300) {
            continue;
        }
        // With population 160000 the double root is 20, and fame 600 makes d = 120. Commerce and
        // agriculture of 400 then bring 3 * 120 * 20 = 7200 gold and 12 * 120 * 20 = 28800 food.
        u32 d = IntSqrt(IntSqrt(GetCityPopulation(city))) * fame / 100;
        u32 gold = 3 * d * IntSqrt(GetCityCommerce(city));
        u32 food = 12 * d * IntSqrt(GetCityAgriculture(city));
        AddForceGold(force, gold);
        AddForceFood(force, food);
        MessageArgs args{{ruler}, {city}};
        TellTimed(20057, args);
        {
            ConversationScope talk;
            OfficerTellsAt(SPEAKER_LOWER_RIGHT, NARRATOR_PERSON, 20055, args);
            OfficerTellsAt(SPEAKER_UPPER_LEFT, ruler, 20054, args);
            OfficerTellsAt(SPEAKER_LOWER_RIGHT, NARRATOR_PERSON, 20056, args);
        }
        TellSuccessText(20058, FormatEventTextWith(20058, args, gold, food));
    }
}

void RunInvitations()
{
    CityIdList cities;
    u32 n = ListCitiesWeighted(CITY_QUERY_ANY_OWNER, InvitationCityWeight, cities);
    for (u32 i = 0; i < n; ++i) {
        u32 city = cities[i];
        // The most strongly drawn adjacent city of another owner decides which force is invited.
        ListCitiesAroundCityWeighted(CITY_QUERY_ADJACENT | CITY_QUERY_OTHER_OWNER | CITY_QUERY_PICK_MAX, city,
                                     InvitingCityWeight, nullptr);
        u32 neighbour = g_queryPicks.cityMax;
        if (neighbour != NO_CITY) {
            InviteNeighbour(city, GetCityOwner(neighbour));
        }
    }
}

// ---- the imperial court -----------------------------------------------------------------------

void RunImperialCourt()
{
    u32 year = GetYear();
    u32 scenario = GetScenarioNumber();
    // The court acts only in July of the years 190 to 233, in scenarios 1 to 6.
    if (GetMonth() != 7 || year < 190 || year > 233 || scenario < 1 || scenario > 6) {
        return;
    }
    // The events are tried in a fixed order: coalition, contribution, grant, mediation. The first
    // that involves any force ends the run, so two kinds do not happen in one July.
    if (RunCoalitionCall()) {
        return;
    }
    ForceIdList forces;
    u32 n = ListAudiences(forces, [](u32 f) {
        return GetForceFame(f) >= 300 && GetForceGold(f) >= 8000 &&
               RollChance(GetOfficerFaithfulness(GetForceRuler(f)));
    });
    for (u32 i = 0; i < n; ++i) {
        RequestContribution(forces[i]);
    }
    if (n != 0) {
        return;
    }
    n = ListAudiences(forces, [](u32 f) {
        // Gold of 4999 or less keeps this apart from the contribution, which needs 8000 or more.
        return GetForceGold(f) <= 4999 && GetForceFame(f) >= 400 &&
               RollChance(GetOfficerFaithfulness(GetForceRuler(f)));
    });
    for (u32 i = 0; i < n; ++i) {
        OfferGrant(forces[i]);
    }
    if (n != 0) {
        return;
    }
    n = ListAudiences(forces, [](u32 f) {
        u32 ruler = GetForceRuler(f);
        return GetForceFame(f) >= 400 && RollChance(GetOfficerFaithfulness(ruler) + GetOfficerAmbition(ruler));
    });
    for (u32 i = 0; i < n; ++i) {
        // Forces are handled in turn, so an alliance made for one is already seen when the next
        // looks for a partner.
        MediatePeace(forces[i]);
    }
}

void RunCommissionReview()
{
    if (GetMonth() != 10) {
        return;
    }
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (IsForceSlotEmpty(force)) {
            continue;
        }
        u32 city = GetForceCommissionCity(force);
        // The commission is cleared whatever the outcome, so it is judged once and cannot carry
        // over to the next October.
        SetForceCommissionCity(force, NO_CITY);
        if (!IsPlayerForce(force) || !IsCityIdValid(city)) {
            continue;
        }
        u32 ruler = GetForceRuler(force);
        // Only ownership now counts, so a city taken and lost again before October is a failure.
        if (GetCityOwner(city) == force) {
            AddForceFame(force, 100);
            OfficerTells(EMPEROR_PERSON, 38008, {{ruler}, {city}});
            TellTimed(38009, {{ruler}}, EVENT_SUCCESS_SOUND);
        } else {
            SubForceFame(force, 80);
            OfficerTells(EMPEROR_PERSON, 38010, {{ruler}, {city}});
            TellTimed(38011, {{ruler}}, EVENT_FAILURE_SOUND);
        }
    }
}
