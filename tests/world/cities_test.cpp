/*
 * Checks the city tables of the game world: the built-in map, travel distances, value limits,
 * ownership, governors, income and upkeep, saved images, sorting and the validation of a whole
 * world. Apart from the built-in map test, the tests start from a WorldFixture, put values in
 * place and compare what comes back with figures worked out by hand. Distances are instead
 * compared with an independent breadth-first search, which is run again after owners and alliances
 * change. The world lives in globals such as g_worldHeader and g_cityStates, so a test creates its
 * fixture before it sets values.
 */
#include <queue>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/world.h"

namespace {

TEST(CityTable, BuiltInMapIsSymmetricAndFilledInOrder)
{
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const CityInfo* info = GetBuiltInCityInfo(c);
        // Latches at the first 255 in the row, so a real id after a gap is caught: a row of 2,
        // 255, 3 would fail at the 3.
        bool ended = false;
        for (u8 n : info->neighbours) {
            if (n == 255) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "city " << c << " has a neighbour after an empty slot";
            // ASSERT rather than EXPECT, because n is used to look up a record on the next line
            // and must not be out of range there.
            ASSERT_TRUE(IsCityIdValid(n));
            const CityInfo* back = GetBuiltInCityInfo(n);
            EXPECT_NE(std::find(std::begin(back->neighbours), std::end(back->neighbours), c),
                      std::end(back->neighbours))
                << c << " lists " << static_cast<int>(n) << " but not the other way";
        }
    }
    ResetCities();
    EXPECT_EQ(std::string(GetCityName(1)), Utf8ToGbk("襄平"));
    EXPECT_EQ(std::string(GetCityName(7)), Utf8ToGbk("邺"));
    // 0 and 48 lie just outside the valid ids 1 to 47 and give an empty name instead of a
    // neighbouring record's.
    EXPECT_EQ(std::string(GetCityName(0)), "");
    EXPECT_EQ(std::string(GetCityName(48)), "");
    // A name of one Chinese character takes two GBK bytes; one space on either side makes it four
    // bytes wide, the same width as the blank name given for id 255.
    EXPECT_EQ(std::string(GetCityNamePadded(7)), " " + Utf8ToGbk("邺") + " ");
    EXPECT_EQ(std::string(GetCityNamePadded(255)), "    ");
    EXPECT_EQ(GetCityAgricultureCap(41), 960u);
    EXPECT_EQ(GetCityCommerceCap(11), 990u);
    EXPECT_TRUE(HasCityMerchant(17));
    EXPECT_TRUE(IsWatersideCity(17));
    EXPECT_TRUE(HasNorthernClimate(17));
    EXPECT_FALSE(HasNorthernClimate(24));
    EXPECT_TRUE(TestCityInfoFlags(45, CITY_FLAG_UNREAD));
    EXPECT_EQ(GetCityTerrainType(11), TERRAIN_WATER);
    EXPECT_EQ(GetCityTerrainType(5), TERRAIN_MOUNTAIN);
    Point p;
    EXPECT_EQ(GetCityMainMapPos(p, 47), (Point{544, 448}));
    EXPECT_EQ(GetCityOverviewMapPos(p, 1), (Point{285, 57}));
    // Slot 5 holds a real neighbour, while slot 6 yields 255, the value that also marks an empty
    // slot.
    EXPECT_EQ(GetNeighbourCity(37, 5), 46u);
    EXPECT_EQ(GetNeighbourCity(37, 6), 255u);
}

// Steps from s to t when only the cities `passable` says may be passed through (the source
// always may), found by a plain breadth-first search over the neighbour table.
std::vector<u32> ReferenceDistances(u32 type)
{
    // Laid out by GetCityPairIndex, like the matrices under test; pairs the search never reaches
    // keep DISTANCE_UNREACHABLE.
    std::vector<u32> d(CITY_PAIR_COUNT, DISTANCE_UNREACHABLE);
    for (u32 s = 1; s <= MAX_CITIES; ++s) {
        u32 so = GetCityOwner(s);
        auto passable = [&](u32 x) {
            // The source is exempt from the ownership test, so even an unowned city reaches its
            // direct neighbours at distance 1.
            if (x == s || type == DISTANCE_ALL_CITIES) {
                return true;
            }
            u32 xo = GetCityOwner(x);
            // Without this test two unowned cities would compare equal (255 == 255) and count as
            // cities of the same force.
            if (so == 255 || xo == 255) {
                return false;
            }
            return xo == so || (type == DISTANCE_OWN_AND_ALLIED && AreForcesAllied(so, xo));
        };
        // One entry more than there are cities, so that ids 1 to 47 index it directly; entry 0
        // stays unused.
        std::vector<u32> dist(MAX_CITIES + 1, DISTANCE_UNREACHABLE);
        std::queue<u32> queue;
        dist[s] = 0;
        queue.push(s);
        while (!queue.empty()) {
            u32 x = queue.front();
            queue.pop();
            // A blocked city already has its distance from when it was queued; it is just not
            // expanded. That is how an enemy city can be a destination but not a stage on the way.
            if (!passable(x)) {
                continue;
            }
            for (u8 n : GetCityInfo(x)->neighbours) {
                // A breadth-first search meets a city first by a shortest route, so a distance
                // once set is final. The same test keeps a city from being queued twice and so
                // ends the loop.
                if (n != 255 && dist[n] == DISTANCE_UNREACHABLE) {
                    dist[n] = dist[x] + 1;
                    queue.push(n);
                }
            }
        }
        for (u32 t = 1; t <= MAX_CITIES; ++t) {
            d[GetCityPairIndex(s, t)] = dist[t];
        }
    }
    return d;
}

// Compares the matrices of all three distance types with the reference search. A failed ASSERT
// leaves this helper alone, not the calling test, so later seeds are still tried after one
// mismatch.
void ExpectMatricesMatchReference(const char* label)
{
    for (u32 type : {DISTANCE_ALL_CITIES, DISTANCE_OWN_CITIES, DISTANCE_OWN_AND_ALLIED}) {
        std::vector<u32> expected = ReferenceDistances(type);
        for (u32 a = 1; a <= MAX_CITIES; ++a) {
            for (u32 b = 1; b <= MAX_CITIES; ++b) {
                ASSERT_EQ(GetCityDistance(a, b, type), expected[GetCityPairIndex(a, b)])
                    << label << ": type " << type << " from " << a << " to " << b;
            }
        }
    }
}

TEST(CityDistances, MatricesAgreeWithABreadthFirstSearch)
{
    WorldFixture world;
    ExpectMatricesMatchReference("no owners");
    // Symmetry is asked of the unrestricted type alone. Under the ownership rules the source's
    // owner decides what is passable: with A and B owned by f and C by g on a line A-B-C, A
    // reaches C in 2 steps, but C cannot pass B to reach A.
    for (u32 a = 1; a <= MAX_CITIES; ++a) {
        for (u32 b = 1; b <= MAX_CITIES; ++b) {
            EXPECT_EQ(GetCityDistance(a, b, DISTANCE_ALL_CITIES), GetCityDistance(b, a, DISTANCE_ALL_CITIES));
        }
    }
    EXPECT_EQ(GetCityDistance(1, 45, DISTANCE_ALL_CITIES), 11u);  // 1-2-3-4-11-12-13-38-40-41-44-45
    for (i32 seed = 1; seed <= 12; ++seed) {
        SeedRandom(seed);
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            // Six outcomes for five forces: 0 is turned into 255, so the random maps also contain
            // unowned cities.
            u32 owner = RandomBelow(6);
            ChangeCityOwner(city, owner == 0 ? 255 : owner);
        }
        for (u32 a = 1; a <= 5; ++a) {
            for (u32 b = a + 1; b <= 5; ++b) {
                // About one pair in three becomes allied; writing 0 for the others also ends
                // alliances left over from the previous seed.
                SetAllianceMonths(a, b, RandomBelow(3) == 0 ? 6 : 0);
            }
        }
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid throughout the call.
        ExpectMatricesMatchReference(("seed " + std::to_string(seed)).c_str());
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            // seed % 3 takes the distance type through 0, 1 and 2 as the seeds advance. A city is
            // at distance 0 from itself even when it is unowned.
            EXPECT_EQ(GetCityDistance(city, city, seed % 3), 0u);
        }
    }
}

TEST(CityDistances, EnemyCitiesOnTheBorderAreReachedNotPassed)
{
    WorldFixture world;
    u32 f = world.AddForce(11);
    world.GiveCity(f, 13);
    u32 g = world.AddForce(12);  // between 11 and 13
    EXPECT_FALSE(AreCitiesConnectedInForce(11, 13));
    EXPECT_EQ(GetCityDistance(11, 13, DISTANCE_ALL_CITIES), 2u);
    // The target may belong to another force: 12 adjoins 11, so it is 1 step away even by the
    // own-cities rule, while 13 behind it stays unreachable.
    EXPECT_EQ(GetCityDistance(11, 12, DISTANCE_OWN_CITIES), 1u);
    EXPECT_TRUE(IsEnemyCityReachable(11, 12));
    EXPECT_EQ(GetCityDistance(11, 13, DISTANCE_OWN_CITIES), DISTANCE_UNREACHABLE);
    // Through an ally the route opens; it closes again when the alliance ends.
    world.Ally(f, g, 3);
    EXPECT_EQ(GetCityDistance(11, 13, DISTANCE_OWN_AND_ALLIED), 2u);
    // The alliance opens 12 for passage and at the same time stops it from counting as an enemy
    // target.
    EXPECT_FALSE(IsEnemyCityReachable(11, 12));
    SetAllianceMonths(f, g, 0);
    EXPECT_EQ(GetCityDistance(11, 13, DISTANCE_OWN_AND_ALLIED), DISTANCE_UNREACHABLE);
    // City 22 gives f a way round 12 through its own land, 11-22-13, so the two cities connect
    // without an ally.
    world.GiveCity(f, 22);
    EXPECT_TRUE(AreCitiesConnectedInForce(11, 13));
    EXPECT_EQ(AreForcesBordering(f, g), 1u);
    // A force counts as bordering itself.
    EXPECT_EQ(AreForcesBordering(f, f), 1u);
}

TEST(CityDistances, PairIndexRejectsCitiesOutsideTheMap)
{
    WorldFixture world;
    EXPECT_EQ(GetCityPairIndex(1, 1), 0u);
    // The index is (a - 1) * 47 + (b - 1), so the last pair gives 46 * 47 + 46 = 2208.
    EXPECT_EQ(GetCityPairIndex(47, 47), 2208u);
    // The matrix sits between two margins of 100 bytes, all filled with 0xAB. With the plain index
    // formula the pair (0, 0) would land 48 bytes before the matrix and (48, 1) just behind it, at
    // 2209, so a missing range check shows up in a margin.
    std::vector<u8> guarded(CITY_PAIR_COUNT + 200, 0xAB);
    u8* matrix = guarded.data() + 100;
    for (u32 a : {0u, 48u, 255u}) {
        for (u32 b : {0u, 1u, 47u, 100u}) {
            SetCityDistanceEntry(a, b, 7, matrix);
            SetCityDistanceEntry(b, a, 7, matrix);
            EXPECT_EQ(GetCityDistanceEntry(a, b, matrix), DISTANCE_UNREACHABLE);
        }
    }
    // Covers the matrix as well as the margins, since a pair such as (0, 100) would give index 52,
    // inside the matrix.
    for (u8 byte : guarded) {
        EXPECT_EQ(byte, 0xAB);
    }
    // An unknown type falls back to the all-cities matrix.
    EXPECT_EQ(GetCityDistanceMatrix(9), GetCityDistanceMatrix(DISTANCE_ALL_CITIES));
    SetCityDistance(1, 2, 5, DISTANCE_OWN_CITIES);  // only type 2 takes writes
    EXPECT_EQ(GetCityDistance(1, 2, DISTANCE_OWN_CITIES), 1u);
}

TEST(CityAccessors, CapsFloorsAndTheReserveMerge)
{
    WorldFixture world;
    SetCityPopulation(3, 29800);
    // 29800 + 500 would be 30300; the result is held at the population cap of 30000.
    EXPECT_EQ(AddCityPopulation(3, 500), 30000u);
    SetCityAgriculture(3, 300);
    EXPECT_EQ(AddCityAgriculture(3, 100), 340u);  // the city's own cap
    // Commerce stops at this city's own cap, 450, whereas defence below stops at 999.
    EXPECT_EQ(AddCityValue(3, CITY_VALUE_COMMERCE, 1000), 450u);
    EXPECT_EQ(AddCityDefence(3, 5000), 999u);
    EXPECT_EQ(SubCityValue(3, CITY_VALUE_DEFENCE, 5000), 0u);
    // Plague does not take additions through this call, so the result stays 0.
    EXPECT_EQ(AddCityValue(3, CITY_VALUE_PLAGUE, 1), 0u);
    EXPECT_EQ(GetCityValueCap(3, CITY_VALUE_AGRICULTURE), 340u);
    EXPECT_EQ(GetCityValueCap(3, CITY_VALUE_DEFENCE), 999u);
    SetCityReserveSoldiers(3, 7999000);
    EXPECT_EQ(AddCityReserveSoldiers(3, 5000), 8000000u);

    SetCityReserveSoldiers(3, 3000);
    SetCityReserveTraining(3, 40);
    SetCityReserveMorale(3, 60);
    // Training and morale become averages weighted by soldiers: (3000 * 40 + 1000 * 80) / 4000 =
    // 50 and (3000 * 60 + 1000 * 100) / 4000 = 70.
    EXPECT_EQ(MergeIntoCityReserve(3, 1000, 80, 100), 4000u);
    EXPECT_EQ(GetCityReserveTraining(3), 50u);
    EXPECT_EQ(GetCityReserveMorale(3), 70u);
    SetCityReserveSoldiers(4, 0);
    // Nobody in the reserve and nobody joining makes the weight of the average zero; training must
    // come out as 0, without a division.
    EXPECT_EQ(MergeIntoCityReserve(4, 0, 80, 100), 0u);
    EXPECT_EQ(GetCityReserveTraining(4), 0u);
}

TEST(CityAccessors, StatusBitsInTheirSeasons)
{
    WorldFixture world;
    // All three conditions are set at once and stay set, so in the loop below the season alone
    // decides which of them reads as active.
    SetCityLocusts(6);
    SetCityFlood(6);
    SetCityGoodHarvest(6);
    SetCityRevoltMonths(6, 3);
    SetCityRevoltForce(6, 4);
    struct Case {
        u8 season;
        u32 locusts, flood, harvest;
    };
    for (const Case& c : {Case{SEASON_SPRING, 1, 0, 0}, Case{SEASON_SUMMER, 1, 1, 0}, Case{SEASON_AUTUMN, 1, 0, 1},
                          Case{SEASON_WINTER, 0, 0, 0}}) {
        g_worldHeader.season = c.season;
        EXPECT_EQ(GetCityValue(6, CITY_VALUE_LOCUSTS_NOW), c.locusts) << int(c.season);
        EXPECT_EQ(GetCityValue(6, CITY_VALUE_FLOOD_NOW), c.flood) << int(c.season);
        EXPECT_EQ(GetCityValue(6, CITY_VALUE_GOOD_HARVEST_NOW), c.harvest) << int(c.season);
    }
    EXPECT_TRUE(IsCityRevoltingToward(6, 4));
    // 255 stands for no force, so it is never the side a city revolts toward, even while a revolt
    // is running.
    EXPECT_FALSE(IsCityRevoltingToward(6, 255));
    // Reading through four seasons has cleared nothing: the three condition bits are still there,
    // and the revolt entries account for the 0x0600.
    EXPECT_EQ(GetCityState(6)->status, CITY_STATUS_LOCUSTS | CITY_STATUS_FLOOD | CITY_STATUS_GOOD_HARVEST | 0x0600);
    ClearCityFlood(6);
    // The return value is the count after the step, 3 - 1 = 2.
    EXPECT_EQ(CountDownCityRevolt(6), 2u);
}

TEST(CityOwners, OwnerChangeKeepsChainsAndSetsLoyalty)
{
    WorldFixture world;
    u32 f = world.AddForce(24);
    SetForceStoredFame(f, 500);
    SetCityLoyalty(24, 80);
    SetJointOperationPartner(f, 2);
    SetJointOperationTargetCity(f, 25);
    SetCityRevoltMonths(25, 2);
    // The new owner's fame counts its cities before the owner byte changes: 350 + 20 - 15.
    SeedRandom(77);
    // Takes the first draw after the seed, then seeds again, so ChangeCityOwner makes the same
    // draw and the exact loyalty can be predicted.
    u32 draw = RandomBelow(10);
    SeedRandom(77);
    ChangeCityOwner(25, f);
    // In whole numbers 355 * 3 / 50 = 21, so the loyalty is 58 minus a draw of 0 to 9, that is 49
    // to 58.
    EXPECT_EQ(GetCityLoyalty(25), 355u * 3 / 50 + 37 - draw);
    EXPECT_EQ(GetCityRevoltMonths(25), 0u);
    // The partner's target was city 25, which f now owns itself, so the target is cleared.
    EXPECT_EQ(GetJointOperationTargetCity(f), 255u);
    std::vector<u32> chain;
    for (u32 city : ForceCityChain(f)) {
        chain.push_back(city);
    }
    EXPECT_EQ(chain, (std::vector<u32>{24, 25}));

    u32 o = world.AddOfficer(f, 25);
    SetCityLoyalty(25, 61);
    // Giving a city up leaves its loyalty alone, takes it out of the force's chain and empties its
    // officer list, but does not touch the officer's own city field.
    ChangeCityOwner(25, 255);
    EXPECT_EQ(GetCityFirstOfficer(25), NO_OFFICER);
    EXPECT_EQ(GetCityLoyalty(25), 61u);
    EXPECT_EQ(GetNextCityOfForce(24), 255u);
    EXPECT_EQ(GetOfficerCity(o), 25u);  // the caller moves the officers
}

TEST(CityOwners, WorldUnifiedOnlyWhenEveryCityIsOwnedByOne)
{
    WorldFixture world;
    u32 f = world.AddForce(1);
    // Stops short of city 47, which is then tried in three states: unowned, owned by g and finally
    // owned by f. Only the last makes the world unified.
    for (u32 city = 2; city < MAX_CITIES; ++city) {
        world.GiveCity(f, city);
    }
    EXPECT_FALSE(IsWorldUnified());
    u32 g = world.AddForce(47);
    EXPECT_FALSE(IsWorldUnified());
    DismissOfficer(GetForceRuler(g), 47);
    EliminateForce(g);
    world.GiveCity(f, 47);
    EXPECT_TRUE(IsWorldUnified());
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(CityGovernor, GovernorAppointmentAndTheSmartestCounsellor)
{
    WorldFixture world;
    u32 f = world.AddForce(5);
    u32 ruler = GetForceRuler(f);
    world.GiveCity(f, 6);
    u32 a = world.AddOfficer(f, 6);
    u32 b = world.AddOfficer(f, 6, {.intelligence = 95, .politics = 85});
    u32 c = world.AddOfficer(f, 6, {.intelligence = 92, .politics = 90});
    EXPECT_EQ(GetCityGovernor(6), a);
    // With the mark gone, GetCityGovernor falls back on the first officer in the city's list and
    // sets the mark again, so this getter changes state.
    ClearOfficerGovernor(a);
    EXPECT_EQ(GetCityGovernor(6), a);
    EXPECT_TRUE(IsOfficerGovernor(a));  // marked on the way
    AppointCityGovernor(6, c);
    EXPECT_EQ(GetCityFirstOfficer(6), c);
    EXPECT_FALSE(IsOfficerGovernor(a));
    EXPECT_TRUE(IsOfficerGovernor(c));
    // Intelligence decides, 95 against 92, although c has the higher politics.
    EXPECT_EQ(PickCitySmartestOfficer(6), b);
    AppointCityGovernor(5, a);  // the ruler heads city 5: nothing happens
    EXPECT_EQ(GetCityFirstOfficer(5), ruler);
    // The ruler is alone in city 5 and is not offered as counsellor.
    EXPECT_EQ(PickCitySmartestOfficer(5), NO_OFFICER);
    EXPECT_TRUE(WorldInvariantsHold());
}

// A city of force f with officers of every kind; two cities owned in all.
struct EconomyWorld {
    WorldFixture world;
    u32 force;
    u32 counsellor;
    EconomyWorld()
    {
        // The soldiers given to the officers here and the reserve below add up to 5000 + 1000 +
        // 2000 + 500 + 3000 = 11500, the figure the upkeep test divides.
        force = world.AddForce(24, {.soldiers = 5000});
        world.GiveCity(force, 23);
        world.AddOfficer(force, 24, {.soldiers = 1000});
        counsellor = world.AddOfficer(force, 24, {.intelligence = 90, .politics = 80, .soldiers = 2000});
        u32 titled = world.AddOfficer(force, 24, {.fame = 400, .soldiers = 500});
        SetOfficerTitle(titled, 54);
        SetForceAdvisor(force, counsellor);
        SetCityReserveSoldiers(24, 3000);
        SetCityCommerce(24, 600);
        SetCityAgriculture(24, 800);
        SetCityFloodControl(24, 50);
        SetCityPopulation(24, 10000);
        SetCityLoyalty(24, 70);
    }
};

TEST(CityEconomy, GoldIncomeBySeason)
{
    EconomyWorld e;
    // Season 0 brings the full 7168; the others bring a quarter, a third and a sixth of it,
    // rounded down: 7168 / 3 = 2389 and 7168 / 6 = 1194.
    const u32 expected[4] = {7168, 1792, 2389, 1194};
    for (u8 season = 0; season < 4; ++season) {
        g_worldHeader.season = season;
        EXPECT_EQ(CalcCityGoldIncome(24), expected[season]) << int(season);
    }
    EXPECT_EQ(CalcCityGoldIncome(23), 0u);  // no serving officer
    EXPECT_EQ(CalcCityGoldIncome(30), 0u);  // unowned
}

TEST(CityEconomy, FoodIncomeWithHarvestsAndDisasters)
{
    EconomyWorld e;
    struct Case {
        u16 status;
        u32 expected;
    };
    // A good harvest adds half, 24192 * 3 / 2 = 36288, and a bad one halves the income to 12096. A
    // flood then costs 15 percent of the raised figure: 36288 * 85 / 100 = 30844.
    for (const Case& c :
         {Case{0, 24192}, Case{CITY_STATUS_GOOD_HARVEST, 36288},
          Case{CITY_STATUS_GOOD_HARVEST | CITY_STATUS_FLOOD, 30844}, Case{CITY_STATUS_BAD_HARVEST, 12096},
          Case{CITY_STATUS_LOCUSTS | CITY_STATUS_FLOOD | CITY_STATUS_TYPHOON, 14854}}) {
        // Assigns the whole status word, so no bits of the previous case remain.
        GetCityState(24)->status = c.status;
        g_worldHeader.season = SEASON_WINTER;  // the status bits count, not the season tests
        EXPECT_EQ(CalcCityFoodIncome(24), c.expected) << c.status;
    }
}

TEST(CityEconomy, UpkeepOfSoldiersAndRanks)
{
    EconomyWorld e;
    // 11500 / 150 = 76, plus 100 and 450 for the officers, makes 626.
    EXPECT_EQ(CalcCityGoldUpkeep(24), 11500u / 150 + 50 * 2 + 75 * 6);
    EXPECT_EQ(CalcCityFoodUpkeep(24), 11500u / 125 + 150 * 6 + 75 * 2);
    SetDifficulty(2);
    EXPECT_EQ(CalcCityGoldUpkeep(24), 11500u / 150 + 50 * 2 + 75 * 6);  // a computer's city
    // Difficulty 2 takes effect once a person plays the force: the soldiers' divisors fall from
    // 150 to 80 and from 125 to 55, while the officers' share stays the same.
    SetForcePlayerControlled(e.force);
    EXPECT_EQ(CalcCityGoldUpkeep(24), 11500u / 80 + 50 * 2 + 75 * 6);
    EXPECT_EQ(CalcCityFoodUpkeep(24), 11500u / 55 + 150 * 6 + 75 * 2);
    EXPECT_EQ(CalcCityGoldUpkeep(30), 0u);
}

TEST(CityRecords, ImageRoundTrip)
{
    WorldFixture world;
    world.AddForce(9);
    // Three different bytes show the byte order: the low byte EF comes first in the image and AB
    // is third.
    SetCityReserveSoldiers(9, 0x00ABCDEF);
    std::vector<u8> image(CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE);
    ASSERT_TRUE(EncodeCityTables(image.data(), image.size()));
    // Records start with city 1, so city 9 is the ninth record, at index 8.
    const std::size_t at = 8 * CITY_STATE_SIZE;
    EXPECT_EQ(image[at], 0xEF);
    EXPECT_EQ(image[at + 2], 0xAB);
    EXPECT_EQ(image[at + 4], 1);  // serving head: officer 1
    EXPECT_EQ(image[at + 24], 1);  // owner
    EXPECT_EQ(image[CITY_STATE_TABLE_SIZE + 12], 2);  // neighbour of city 1
    std::vector<u8> copy = image;
    // Wipes the tables so that the values encoded next can only come from decoding the image.
    ResetCities();
    ASSERT_TRUE(DecodeCityTables(image.data(), image.size()));
    ASSERT_TRUE(EncodeCityTables(copy.data(), copy.size()));
    EXPECT_EQ(copy, image);
    EXPECT_FALSE(DecodeCityTables(image.data(), image.size() - 1));
    // Two records starting at city 47 would need a city 48, so the load is refused.
    EXPECT_FALSE(LoadCityRecords(image.data(), image.size(), 47, 2));
}

TEST(CitySort, IdsByKeyAreStable)
{
    WorldFixture world;
    for (u32 city : {5u, 6u, 7u, 8u}) {
        // Three equal keys and one smaller: the order among 5, 7 and 8 shows whether the sort is
        // stable.
        SetCityPopulation(city, city == 6 ? 100 : 300);
    }
    // 255 ends the list and stays in place; the companion array has no end mark and is moved in
    // step with the ids.
    u32 ids[] = {5, 6, 7, 8, 255};
    u32 companion[] = {50, 60, 70, 80};
    SortIdsByKeyDescending(ids, GetCityPopulation, companion);
    EXPECT_EQ(std::vector<u32>(ids, ids + 5), (std::vector<u32>{5, 7, 8, 6, 255}));
    EXPECT_EQ(std::vector<u32>(companion, companion + 4), (std::vector<u32>{50, 70, 80, 60}));
    // Ascending this time, starting from the order the first sort left: 6 moves to the front and
    // 5, 7, 8 keep their order.
    SortIdsByKey(ids, GetCityPopulation, true, nullptr);
    EXPECT_EQ(std::vector<u32>(ids, ids + 5), (std::vector<u32>{6, 5, 7, 8, 255}));
}

TEST(CityRecords, BadIdsReachAScratchRecord)
{
    WorldFixture world;
    world.AllowIdFaults();
    SetCityPopulation(47, 1234);
    // These writes must miss the real records: city 47, next to the invalid 48, still reads 1234
    // afterwards.
    SetCityPopulation(0, 9999);
    SetCityPopulation(48, 9999);
    GetCityInfo(100)->agricultureCap = 1;
    EXPECT_EQ(GetCityPopulation(47), 1234u);
    EXPECT_EQ(GetCityAgricultureCap(47), 530u);
    // A bad id reads back as 0, not as the 9999 just written, so nothing stored through one bad id
    // is seen later.
    EXPECT_EQ(GetCityPopulation(0), 0u);
    EXPECT_EQ(GetCityOwner(255), 255u);
}

// One broken value at a time, on a consistent world.
TEST(WorldValidation, FindsValuesThatWouldBreakIndexesAndWalks)
{
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas below cannot capture; they reach their targets
        // through globals and fixed slots. Slot id - 1 holds the record of that id.
        void (*corrupt)();
    };
    const Case cases[] = {
        {"neighbour beyond the map", [] { g_cityInfos[4].neighbours[1] = 48; }},
        {"chain loop", [] { g_cityStates[5 - 1].nextCity = 5; }},
        {"chain through another force's city", [] { g_cityStates[5 - 1].nextCity = 30; }},
        {"officer list loop", [] { g_officerStates[2 - 1].nextOfficer = 1; }},
        {"officer in two lists", [] { g_cityStates[40 - 1].firstFreeOfficer = 2; }},
        {"skill plan 16", [] { g_officerProfiles[0].skillPlan = 16; }},
        {"planned skill 32", [] { g_officerProfiles[0].plannedSkills[2] = 32; }},
        {"difficulty 3", [] { SetDifficulty(3); }},
        {"officer city 48", [] { g_officerStates[0].city = 48; }},
        {"officer force 22", [] { g_officerStates[0].force = 22; }},
        {"title 60", [] { g_officerStates[0].title = 60; }},
        {"formation 13", [] { g_officerExtras[0].formation = 13; }},
        {"item owner 401", [] { g_itemOwners[3] = 401; }},
        {"flag colour 30", [] { g_worldHeader.forceFlagColour[0] = 30; }},
        {"month 13", [] { g_worldHeader.month = 13; }},
        {"list head 0", [] { g_cityStates[9].firstTravellingOfficer = 0; }},
        {"ruler 401", [] { g_forces[3].ruler = 401; }},
        {"city owner 30", [] { g_cityStates[20].owner = 30; }},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps one case's damage out of the next, and the check before
        // corrupt() proves that the single change is what makes validation fail.
        WorldFixture world;
        u32 f = world.AddForce(5);
        world.AddOfficer(f, 5);
        world.GiveCity(f, 6);
        ASSERT_TRUE(ValidateWorld(nullptr)) << c.label;
        c.corrupt();
        WorldProblem problem;
        EXPECT_FALSE(ValidateWorld(&problem)) << c.label;
        EXPECT_NE(problem.what, nullptr) << c.label;
    }
}

}  // namespace
