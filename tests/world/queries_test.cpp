/*
 * Checks the list queries over officers, cities and forces: which ids a mask selects, how many are
 * counted, and which id a pick leaves in g_queryPicks. QueryWorld sets up two forces with officers
 * of known status, and each test builds a fresh one, then compares the returned count with the ids
 * written to the buffer. A null buffer asks for the count and picks alone. Tied picks draw from
 * the game's random sequence, so tests that repeat tied picks call SeedRandom first.
 */
#include <vector>

#include <gtest/gtest.h>

#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Force 1 (ruler r1 in city 5) with officers of every rank in city 5 and 6, free, undiscovered
// and travelling officers, and force 2 in city 8 (next to 5 and 6).
struct QueryWorld {
    WorldFixture world;
    u32 f1, f2, r1, r2;
    // The digit in a name is the officer's city. Officers serving in city 5 appear in the expected
    // lists in the order the constructor adds them, so one more officer there changes the lists,
    // the counts and the tie tests.
    u32 ordinary, counsellor, titled, acted, governor6, free5, undiscovered5, traveller5;
    QueryWorld()
    {
        f1 = world.AddForce(5);
        r1 = GetForceRuler(f1);
        ordinary = world.AddOfficer(f1, 5, {.war = 60});
        // Only these abilities set this officer apart from an ordinary one: he is expected under
        // QUERY_RANKED_NON_RULERS and not under QUERY_ORDINARY.
        counsellor = world.AddOfficer(f1, 5, {.intelligence = 95, .politics = 90});
        titled = world.AddOfficer(f1, 5, {.war = 70, .fame = 600});
        // The title makes him ranked, yet QUERY_ORDINARY still takes him, so he is expected in
        // both lists.
        SetOfficerTitle(titled, 52);
        acted = world.AddOfficer(f1, 5, {.war = 70});
        SetOfficerActed(acted);
        governor6 = world.AddOfficer(f1, 6);
        // The constructor gives a duty to this officer alone. Duty queries are still expected to
        // return the ruler, who matches both the military and the plot duty.
        SetOfficerManagerDuties(governor6, MANAGER_MILITARY);
        free5 = world.AddFreeOfficer(5);
        undiscovered5 = world.AddUndiscoveredOfficer(5);
        traveller5 = world.AddTravellingOfficer(f1, 5);
        f2 = world.AddForce(8);
        r2 = GetForceRuler(f2);
    }
};

TEST(OfficerQueries, MasksSelectByStatusMarksAndDuties)
{
    QueryWorld w;
    struct Case {
        u32 mask;
        std::vector<u32> expected;
    };
    // Status bits add up, so SERVING with FREE is the union of both groups. Bits such as NOT_ACTED
    // only narrow: with SERVING it drops acted and leaves four of five, while alone it names no
    // status and selects nobody.
    const Case cases[] = {
        {QUERY_NOT_ACTED, {}},
        {QUERY_SERVING, {w.r1, w.ordinary, w.counsellor, w.titled, w.acted}},
        {QUERY_SERVING | QUERY_NOT_ACTED, {w.r1, w.ordinary, w.counsellor, w.titled}},
        {QUERY_SERVING | QUERY_FREE, {w.r1, w.ordinary, w.counsellor, w.titled, w.acted, w.free5}},
        {QUERY_FREE | QUERY_UNDISCOVERED | QUERY_TRAVELLING, {w.free5, w.undiscovered5, w.traveller5}},
        {QUERY_ORDINARY, {w.ordinary, w.titled, w.acted}},
        {QUERY_RANKED_NON_RULERS, {w.counsellor, w.titled}},
        {QUERY_SERVING | QUERY_NO_RULERS | QUERY_NO_GOVERNORS, {w.ordinary, w.counsellor, w.titled, w.acted}},
        {QUERY_GOVERNOR, {w.r1}},
        {QUERY_RULER, {w.r1}},
        {QUERY_SERVING | (u32{MANAGER_PLOT} << QUERY_DUTY_SHIFT), {w.r1}},
    };
    // One element more than there are officers, for the NO_OFFICER that ends the list.
    u32 out[MAX_OFFICERS + 1];
    for (const Case& c : cases) {
        EXPECT_EQ(ListCityOfficers(c.mask, 5, out), c.expected.size()) << std::hex << c.mask;
        EXPECT_EQ(ListedIds(out, NO_OFFICER), c.expected) << std::hex << c.mask;
    }
    // City 255 stands for no city. The count is 0 and the buffer must still get its end mark.
    EXPECT_EQ(ListCityOfficers(QUERY_SERVING, 255, out), 0u);
    EXPECT_EQ(out[0], NO_OFFICER);

    // Force queries walk ids 1..400; 255 takes every force.
    EXPECT_EQ(ListForceOfficers(QUERY_SERVING | (u32{MANAGER_MILITARY} << QUERY_DUTY_SHIFT), w.f1, out), 2u);
    EXPECT_EQ(ListedIds(out, NO_OFFICER), (std::vector<u32>{w.r1, w.governor6}));
    EXPECT_EQ(ListForceOfficers(QUERY_TRAVELLING, w.f1, nullptr), 1u);
    EXPECT_EQ(ListAllOfficers(QUERY_RULER, out), 2u);
    // The eight are both rulers, ordinary, counsellor, titled, acted, governor6 and free5. The
    // undiscovered and the travelling officer have other statuses.
    EXPECT_EQ(ListAllOfficers(QUERY_SERVING_AND_FREE, nullptr), 8u);
    KillOfficer(w.ordinary);
    SetOfficerStatus(w.free5, OFFICER_STATUS_WAITING);
    EXPECT_EQ(ListAllOfficers(QUERY_SERVING_AND_FREE, nullptr), 6u);  // never the dead or waiting
}

u32 Zero(u32) { return 0; }
u32 War(u32 officer) { return GetOfficerBaseWar(officer); }
// Stays above 0xFFFF for every id and grows with the id, so the lowest id weighs least.
u32 Huge(u32 officer) { return 0x10000u + officer; }

TEST(OfficerQueries, WeightsAndPicks)
{
    QueryWorld w;
    u32 out[MAX_OFFICERS + 1];
    // A weight of 0 drops a candidate: five officers match the mask, but the count is 0 and both
    // picks end as NO_OFFICER.
    EXPECT_EQ(ListCityOfficersWeighted(QUERY_SERVING | QUERY_PICK_MIN | QUERY_PICK_MAX, 5, Zero, out), 0u);
    EXPECT_EQ(out[0], NO_OFFICER);
    EXPECT_EQ(g_queryPicks.officerMin, NO_OFFICER);
    EXPECT_EQ(g_queryPicks.officerMax, NO_OFFICER);

    // war: ruler 50, ordinary 60, counsellor 50, titled 70, acted 70
    u32 firstMax = 0;
    u32 secondMax = 0;
    // Two officers tie at each end, 50 for the smallest and 70 for the largest. A rule that kept
    // the first or the last of a tie would leave one counter at 0, so both must win more than ten
    // of the 60 seeds.
    for (i32 seed = 1; seed <= 60; ++seed) {
        SeedRandom(seed);
        ASSERT_EQ(ListCityOfficersWeighted(QUERY_SERVING | QUERY_PICK_MIN | QUERY_PICK_MAX, 5, War, nullptr), 5u);
        EXPECT_TRUE(g_queryPicks.officerMin == w.r1 || g_queryPicks.officerMin == w.counsellor);
        firstMax += g_queryPicks.officerMax == w.titled ? 1 : 0;
        secondMax += g_queryPicks.officerMax == w.acted ? 1 : 0;
    }
    EXPECT_EQ(firstMax + secondMax, 60u);
    EXPECT_GT(firstMax, 10u);
    EXPECT_GT(secondMax, 10u);

    // Weights above 0xFFFF still give a smallest pick.
    ListCityOfficersWeighted(QUERY_SERVING | QUERY_PICK_MIN, 5, Huge, nullptr);
    EXPECT_EQ(g_queryPicks.officerMin, w.r1);
    // The loop above left titled or acted in this pick, so the call must clear it even when only
    // the smallest is wanted.
    EXPECT_EQ(g_queryPicks.officerMax, NO_OFFICER);  // not asked
}

// Without a weight every candidate ties at 0: the largest pick is a random matching candidate,
// never none while candidates matched, and the draws are those of the tie rule.
TEST(OfficerQueries, UnweightedPickIsNeverNoneWhenCandidatesMatch)
{
    QueryWorld w;
    for (i32 seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        // A lone candidate of weight 0 merely ties with a largest value that starts at 0, so a
        // lost draw must not leave the pick empty.
        ASSERT_EQ(ListCityOfficers(QUERY_RULER | QUERY_PICK_MAX, 5, nullptr), 1u);
        EXPECT_EQ(g_queryPicks.officerMax, w.r1);
        ListCityOfficers(QUERY_SERVING | QUERY_PICK_MAX, 5, nullptr);
        EXPECT_NE(g_queryPicks.officerMax, NO_OFFICER);
    }
    // Replays the draws from the same seed: the query must leave the seed where nine calls leave
    // it. The first of five candidates becomes the minimum without a draw, which gives 4, but
    // already ties with the starting maximum, which gives 5.
    SeedRandom(9);
    ListCityOfficers(QUERY_SERVING | QUERY_PICK_MIN | QUERY_PICK_MAX, 5, nullptr);
    i32 after = GetRandomSeed();
    SeedRandom(9);
    for (u32 draws = 0; draws < 4 + 5; ++draws) {  // minimum: 4 ties; maximum: 5 draws
        RandomBelow(100);
    }
    EXPECT_EQ(GetRandomSeed(), after);
}

// A weight routine receives only the officer id, so the target city reaches it through this
// global. Set it before the query runs.
u32 g_movedTo = 0;
u32 MoveToOtherCity(u32 officer)
{
    MoveOfficerToCity(officer, g_movedTo);
    return 1;
}

TEST(OfficerQueries, AWeightRoutineMayMoveTheCandidate)
{
    QueryWorld w;
    g_movedTo = 6;
    // Each candidate leaves city 5 while the query is still walking that city. All three must
    // still be counted, so the walk may not depend on the candidate's place in the city after the
    // weight call.
    EXPECT_EQ(ListCityOfficersWeighted(QUERY_ORDINARY, 5, MoveToOtherCity, nullptr), 3u);
    u32 out[MAX_OFFICERS + 1];
    // The list follows the city's own order: governor6 was there first, and the others follow in
    // the order they were moved.
    EXPECT_EQ(ListCityOfficers(QUERY_ORDINARY, 6, out), 4u);
    EXPECT_EQ(ListedIds(out, NO_OFFICER), (std::vector<u32>{w.governor6, w.ordinary, w.titled, w.acted}));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(OfficerQueries, PlantedAgentsOfAForce)
{
    QueryWorld w;
    SetOfficerPlantedAgent(w.ordinary);
    SetOfficerSecretForce(w.ordinary, w.f2);
    SetOfficerPlantedAgent(w.free5);
    // This test adds no force 9, so free5 must not count for force 2. Force 255 accepts any secret
    // force and finds both agents, one serving and one free.
    SetOfficerSecretForce(w.free5, 9);
    u32 out[MAX_OFFICERS + 1];
    EXPECT_EQ(ListCityPlantedAgents(5, w.f2, out), 1u);
    EXPECT_EQ(out[0], w.ordinary);
    EXPECT_EQ(ListCityPlantedAgents(5, 255, nullptr), 2u);
}

TEST(CityQueries, MasksRelativeToACityOrAForce)
{
    QueryWorld w;
    w.world.GiveCity(w.f1, 2);
    u32 out[MAX_CITIES + 1];
    struct Case {
        u32 mask;
        u32 reference;
        std::vector<u32> expected;
    };
    // Owner bits add up and ADJACENT narrows the result: SAME_OWNER with UNOWNED next to city 5
    // gives 2, 3 and 6 but not 8, which belongs to force 2. OTHER_OWNER leaves out unowned cities,
    // and SAME_OWNER and CONNECTED include the reference city itself.
    const Case aroundCity[] = {
        {CITY_QUERY_SAME_OWNER, 5, {2, 5, 6}},
        {CITY_QUERY_SAME_OWNER, 255, {}},
        {CITY_QUERY_OTHER_OWNER, 6, {8}},
        {CITY_QUERY_ADJACENT, 5, {2, 3, 6, 8}},
        {CITY_QUERY_ADJACENT | CITY_QUERY_UNOWNED, 5, {3}},
        {CITY_QUERY_ADJACENT | CITY_QUERY_SAME_OWNER | CITY_QUERY_UNOWNED, 5, {2, 3, 6}},
        {CITY_QUERY_ADJACENT | CITY_QUERY_ANY_OWNER | CITY_QUERY_UNOWNED, 5, {2, 3, 6, 8}},
        {CITY_QUERY_CONNECTED, 5, {2, 5, 6}},
        {CITY_QUERY_ENEMY_REACHABLE, 5, {8}},
        {CITY_QUERY_ADJACENT, 255, {}},
        {CITY_QUERY_MERCHANT | CITY_QUERY_SAME_OWNER, 5, {}},
    };
    for (const Case& c : aroundCity) {
        EXPECT_EQ(ListCitiesAroundCity(c.mask, c.reference, out), c.expected.size()) << std::hex << c.mask;
        EXPECT_EQ(ListedIds(out, 255), c.expected) << std::hex << c.mask << " around " << std::dec << c.reference;
    }
    // The four owned cities are 2, 5, 6 and 8.
    EXPECT_EQ(ListCities(CITY_QUERY_UNOWNED, nullptr), MAX_CITIES - 4);
    EXPECT_EQ(ListCities(CITY_QUERY_UNOWNED | CITY_QUERY_MERCHANT, nullptr), 10u);

    // Relative to a force, adjacency counts from the cities it holds: force 2 has only city 8,
    // whose one unowned neighbour is 17. CONNECTED is expected to select nothing here, although it
    // gives three cities around city 5.
    const Case aroundForce[] = {
        {CITY_QUERY_SAME_OWNER, w.f1, {2, 5, 6}},   {CITY_QUERY_OTHER_OWNER, w.f1, {8}},
        {CITY_QUERY_OTHER_OWNER, 255, {}},          {CITY_QUERY_ADJACENT | CITY_QUERY_UNOWNED, w.f2, {17}},
        {CITY_QUERY_ENEMY_REACHABLE, w.f2, {5, 6}}, {CITY_QUERY_CONNECTED, w.f1, {}},
    };
    for (const Case& c : aroundForce) {
        EXPECT_EQ(ListForceCities(c.mask, c.reference, out), c.expected.size()) << std::hex << c.mask;
        EXPECT_EQ(ListedIds(out, 255), c.expected) << std::hex << c.mask << " of force " << std::dec << c.reference;
    }
}

u32 Population(u32 city) { return GetCityPopulation(city); }

TEST(CityQueries, PicksByWeight)
{
    QueryWorld w;
    SetCityPopulation(5, 300);
    SetCityPopulation(6, 900);
    SetCityPopulation(8, 100);
    // The owned cities weigh 300, 900 and 100. Nothing ties, so the picks do not depend on the
    // random seed.
    EXPECT_EQ(
        ListCitiesWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MIN | CITY_QUERY_PICK_MAX, Population, g_cityIdList),
        3u);
    EXPECT_EQ(g_queryPicks.cityMin, 8u);
    EXPECT_EQ(g_queryPicks.cityMax, 6u);
    EXPECT_EQ(ListedIds(g_cityIdList, 255), (std::vector<u32>{5, 6, 8}));
}

TEST(ForceQueries, PairMasksAndEmptySlots)
{
    QueryWorld w;
    u32 f3 = w.world.AddForce(40);
    w.world.Ally(w.f1, f3, 4);
    u32 out[MAX_FORCES + 1];
    EXPECT_EQ(ListAllForces(0, out), 3u);
    EXPECT_EQ(ListAllForces(FORCE_QUERY_EMPTY_SLOTS, nullptr), MAX_FORCES - 3);
    // The reference slot is left out of its own result even when it is empty: 21 is one of the
    // MAX_FORCES - 3 empty slots, which leaves one fewer.
    EXPECT_EQ(ListForces(FORCE_QUERY_EMPTY_SLOTS, 21, nullptr), MAX_FORCES - 4);
    EXPECT_EQ(ListForces(0, w.f1, out), 2u);
    EXPECT_EQ(ListedIds(out, 255), (std::vector<u32>{w.f2, f3}));
    EXPECT_EQ(ListForces(FORCE_QUERY_ALLIED, w.f1, out), 1u);
    EXPECT_EQ(out[0], f3);
    EXPECT_EQ(ListForces(FORCE_QUERY_NOT_ALLIED, w.f1, out), 1u);
    EXPECT_EQ(out[0], w.f2);
    // City 8 of force 2 touches cities 5 and 6. The force in city 40 is allied but does not
    // border.
    EXPECT_EQ(ListForces(FORCE_QUERY_BORDERING, w.f1, out), 1u);
    EXPECT_EQ(out[0], w.f2);
    // Without a reference force there is no pair to be allied, so ALLIED matches nobody and
    // NOT_ALLIED matches all three.
    EXPECT_EQ(ListAllForces(FORCE_QUERY_ALLIED, nullptr), 0u);
    EXPECT_EQ(ListAllForces(FORCE_QUERY_NOT_ALLIED | FORCE_QUERY_PICK_MAX, nullptr), 3u);
    EXPECT_NE(g_queryPicks.forceMax, 255u);
    EXPECT_EQ(g_queryPicks.forceMin, 255u);
}

}  // namespace
