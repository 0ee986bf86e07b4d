/*
 * Exercises the yearly steps of the game on small made-up worlds: officers coming of age,
 * typhoons, floods and harvests, migration and population growth. For the later officers,
 * LaterOfficer encodes one record, and Later::Write joins the records into a TAIKI.HN file, fills
 * in the world header and rewinds the cursor, so it has to run before RunComingOfAge. That call
 * moves the cursor on past each officer it brings in, and the tests then find the arrivals by
 * person number. Registered children take another path: they already wait in officer records and
 * need a game state flag.
 */
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/archive_writer.h"
#include "datakit/later_officers_writer.h"
#include "yearly_fixture.h"
#include "flow/later_officers.h"
#include "flow/yearly_events.h"
#include "platform/archive.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

std::vector<u8> LaterOfficer(u32 person, u32 city, u32 parent = NO_OFFICER, u32 lineage = 0)
{
    OfficerState s{};
    // The lineage mark sits in the top two bits, so only 0 to 3 survive the cast: mark 2 becomes
    // 0x8000.
    s.stateFlags = static_cast<u16>(OFFICER_STATUS_WAITING | (lineage << 14));
    s.city = static_cast<u8>(city);
    s.force = 255;
    s.title = 255;
    s.war = 60;
    s.intelligence = 60;
    s.politics = 60;
    s.charisma = 60;
    s.heldItems = 0x10;  // a treasure bit from the file must not come along
    OfficerProfile p{};
    std::strcpy(p.name, "Later");
    p.birth = 80;
    p.personId = static_cast<u16>(person);
    p.parentId = static_cast<u16>(parent);
    return EncodeLaterOfficerRecord(s, p);
}

// A world, a recording presenter and a private game directory, set up together because coming of
// age reads the file, the world header and the officer records.
struct Later {
    WorldFixture world;
    YearlyPresenter ui;
    ScopedGameDirs dirs;

    // Scenario 1's records with their years (absolute).
    void Write(const std::vector<std::vector<u8>>& records, const std::vector<u32>& years)
    {
        // Records follow one another with no separator, and the file gets a single entry, the one
        // for scenario 1.
        std::vector<u8> entry;
        for (const auto& r : records) {
            entry.insert(entry.end(), r.begin(), r.end());
        }
        std::vector<u8> file;
        std::string error;
        ASSERT_TRUE(BuildLaterOfficersFile({entry}, &file, &error)) << error;
        ASSERT_TRUE(WriteTestFile(dirs.DataPath("TAIKI.HN"), file));
        SetScenarioNumber(1);
        g_worldHeader.appearingOfficerCount = static_cast<u16>(years.size());
        for (size_t i = 0; i < years.size(); ++i) {
            // Years are kept as one byte counted from 100, so 189 is stored as 89. Year i belongs
            // to record i.
            g_worldHeader.appearingOfficerYear[i] = static_cast<u8>(years[i] - 100);
        }
        g_gameState.nextAppearingOfficer = 0;
    }
};

u32 Person(u32 person) { return FindOfficerByPersonId(person); }

// Each record shows one outcome. In 190, 301 follows his father to city 5 although his record says
// 9, 302 joins through lineage mark 2, and 303 has no tie and stays undiscovered in his own city
// 14. 304 is due in 191, so the cursor stops at 3.
TEST(AppearingOfficers, ArriveInTheirYearJoiningParentLineageOrNobody)
{
    Later t;
    u32 f = t.world.AddForce(5);
    u32 ruler = GetForceRuler(f);
    SetOfficerLineageMark(ruler, 2);
    u32 father = t.world.AddOfficer(f, 5);
    GetOfficerProfile(father)->personId = 150;
    SetForcePlayerControlled(f);
    t.Write(
        {LaterOfficer(301, 9, 150), LaterOfficer(302, 12, NO_OFFICER, 2), LaterOfficer(303, 14), LaterOfficer(304, 7)},
        {189, 190, 190, 191});
    RunComingOfAge();
    EXPECT_EQ(GetNextAppearingOfficer(), 3u);
    u32 son = Person(301);
    ASSERT_NE(son, NO_OFFICER);
    EXPECT_EQ(GetOfficerForce(son), f);
    EXPECT_EQ(GetOfficerCity(son), 5u);
    EXPECT_EQ(GetOfficerItemMask(son), 0u);
    u32 kin = Person(302);
    EXPECT_EQ(GetOfficerForce(kin), f);
    // The mark has done its work once he has joined, and is cleared.
    EXPECT_EQ(GetOfficerLineageMark(kin), 0u);
    u32 stranger = Person(303);
    EXPECT_EQ(GetOfficerStatus(stranger), OFFICER_STATUS_UNDISCOVERED);
    EXPECT_EQ(GetOfficerCity(stranger), 14u);
    EXPECT_EQ(Person(304), NO_OFFICER);
    EXPECT_TRUE(t.ui.Showed(19002));
    EXPECT_TRUE(t.ui.Showed(19004));
    EXPECT_TRUE(t.ui.Showed(19003));
    EXPECT_TRUE(t.ui.Showed(19007));
    EXPECT_TRUE(WorldInvariantsHold());

    SetYear(191);
    RunComingOfAge();
    EXPECT_EQ(GetOfficerCity(Person(304)), 7u);
    EXPECT_EQ(GetNextAppearingOfficer(), 4u);
}

// With no dead record left to hold a newcomer, the cursor must stay put, or the officer would be
// skipped for good.
TEST(AppearingOfficers, WaitWhileNoRecordIsFree)
{
    Later t;
    // Person numbers above every officer id: the fixture numbers its people by their ids.
    t.world.AddForce(5);
    t.Write({LaterOfficer(601, 9), LaterOfficer(602, 9)}, {190, 190});
    // Each added officer uses up a dead record, which is what ends the loop.
    while (FindDeadOfficerSlot() != NO_OFFICER) {
        t.world.AddFreeOfficer(20);
    }
    RunComingOfAge();
    EXPECT_EQ(GetNextAppearingOfficer(), 0u);
    // One death frees one record: 601 takes it, and 602, due in the same year, goes on waiting.
    KillOfficer(GetCityFirstFreeOfficer(20));
    RunComingOfAge();
    EXPECT_EQ(GetNextAppearingOfficer(), 1u);
    EXPECT_NE(Person(601), NO_OFFICER);
    EXPECT_EQ(Person(602), NO_OFFICER);
}

// The same son and father as in the first test, but with this setup flag the tie is ignored and he
// arrives undiscovered.
TEST(AppearingOfficers, FictionalModeSendsThemUndiscoveredAnywhere)
{
    Later t;
    u32 f = t.world.AddForce(5);
    u32 father = t.world.AddOfficer(f, 5);
    GetOfficerProfile(father)->personId = 150;
    SetSetupFlags(SETUP_BLOOD_RELATIONS);
    t.Write({LaterOfficer(301, 9, 150)}, {190});
    RunComingOfAge();
    EXPECT_EQ(GetOfficerStatus(Person(301)), OFFICER_STATUS_UNDISCOVERED);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(AppearingOfficers, TheCountStopsAtTheRecordsTheEntryHolds)
{
    Later t;
    t.Write({LaterOfficer(301, 9)}, {190});
    // Set after Write, which would otherwise put the count back to 1.
    g_worldHeader.appearingOfficerCount = 1000;  // more than the year list can hold
    RunComingOfAge();
    EXPECT_EQ(GetNextAppearingOfficer(), 1u);
    EXPECT_NE(Person(301), NO_OFFICER);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(LaterOfficersFile, RefusesEntriesTheWindowCannotHold)
{
    // The writer keeps to the limits.
    std::vector<u8> file;
    std::string error;
    // Records are 69 bytes long. 381 of them, 26,289 bytes, are too many for one entry, and the
    // error names the scenario; the 70 bytes tried next are no whole number of records.
    EXPECT_FALSE(BuildLaterOfficersFile({std::vector<u8>(69 * 381)}, &file, &error));
    EXPECT_NE(error.find("scenario 1"), std::string::npos);
    EXPECT_FALSE(BuildLaterOfficersFile({std::vector<u8>(70)}, &file, &error));

    // A file made otherwise: an entry of 40,000 bytes is refused, the others still read.
    ASSERT_TRUE(BuildIndexedArchive({std::vector<u8>(40000), std::vector<u8>(69 * 3 + 5)}, &file));
    IndexedArchive archive;
    ASSERT_TRUE(OpenIndexedArchiveFromBytes(&archive, file.data(), static_cast<u32>(file.size())));
    // Entries are numbered from 1. After the refusal no record can be fetched.
    EXPECT_EQ(LoadLaterOfficerEntryFrom(&archive, 1), -1);
    EXPECT_EQ(GetLaterOfficerRecord(0), nullptr);
    // 69 * 3 + 5 bytes give three records, numbered 0 to 2; the 5 bytes left over are ignored.
    EXPECT_EQ(LoadLaterOfficerEntryFrom(&archive, 2), 3);
    EXPECT_NE(GetLaterOfficerRecord(2), nullptr);
    EXPECT_EQ(GetLaterOfficerRecord(3), nullptr);
    EXPECT_EQ(LoadLaterOfficerEntryFrom(&archive, 3), -1);
    CloseIndexedArchive(&archive);
}

// The marks are random, so the limits are checked over 300 fixed seeds, each on a fresh world, and
// a failure can be repeated.
TEST(YearlyMarks, TyphoonsFloodsAndHarvestsKeepTheirLimits)
{
    u32 floodsAfterTyphoon = 0, typhoonYears = 0;
    for (i32 seed = 1; seed <= 300; ++seed) {
        WorldFixture world;
        SeedRandom(seed);
        bool typhoon = MarkTyphoons();
        // The lambda's 0 or 1 serves as the city's weight, so the result counts the marked cities.
        u32 typhoons = ListCitiesWeighted(
            CITY_QUERY_ANY_OWNER, [](u32 c) -> u32 { return HasCityTyphoon(c); }, nullptr);
        EXPECT_LE(typhoons, MOST_TYPHOON_CITIES);
        EXPECT_EQ(typhoon, typhoons > 0);
        if (typhoon) {
            EXPECT_GE(typhoons, 1u);
        }
        // The argument depends on the typhoon result, so floods have to be marked after typhoons.
        MarkFloods(typhoon ? 40 : 20);
        bool flooded = ListCitiesWeighted(
                           CITY_QUERY_ANY_OWNER, [](u32 c) -> u32 { return HasCityFlood(c); }, nullptr) > 0;
        typhoonYears += typhoon;
        floodsAfterTyphoon += typhoon && flooded;
        // Bad harvests are tried only in a year without good ones, which is why the two counts may
        // not both be above zero.
        bool good = MarkGoodHarvests();
        if (!good) {
            MarkBadHarvests();
        }
        u32 goods = ListCitiesWeighted(
            CITY_QUERY_ANY_OWNER, [](u32 c) -> u32 { return HasCityGoodHarvest(c); }, nullptr);
        u32 bads = ListCitiesWeighted(
            CITY_QUERY_ANY_OWNER, [](u32 c) -> u32 { return HasCityBadHarvest(c); }, nullptr);
        EXPECT_TRUE(goods == 0 || bads == 0);
        EXPECT_LE(goods, MOST_GOOD_HARVESTS);
        EXPECT_LE(bads, MOST_BAD_HARVESTS);
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            EXPECT_FALSE(HasCityGoodHarvest(c) && (HasCityTyphoon(c) || HasCityFlood(c)));
        }
    }
    // Without these two checks the loop would also pass if no typhoon or flood were ever marked.
    EXPECT_GT(typhoonYears, 0u);
    EXPECT_GT(floodsAfterTyphoon, 0u);
}

TEST(Migration, PeopleLeaveAnUnhappyCityForAHappyNeighbour)
{
    WorldFixture world;
    YearlyPresenter ui;
    u32 a = world.AddForce(5);
    u32 b = world.AddForce(GetNeighbourCity(5, 0));
    u32 destination = GetNeighbourCity(5, 0);
    (void)b;
    SetCityLoyalty(5, 15);
    SetCityPopulation(5, 1000);
    SetCityLoyalty(destination, 90);
    SetCityPopulation(destination, 500);
    SetForcePlayerControlled(a);
    RunMigration();
    // (64 - 15) / 7 = 7 in the hundred, so 70 of the 1000 leave: city 5 keeps 930 and the
    // neighbour rises to 570.
    u32 moved = 1000 * ((64 - 15) / 7) / 100;
    EXPECT_EQ(GetCityPopulation(5), 1000 - moved);
    EXPECT_EQ(GetCityPopulation(destination), 500 + moved);
    EXPECT_TRUE(ui.Showed(19014));
}

// A registered child, waiting in a dead record until his fifteenth year.
u32 AddWaitingChild(u32 birth, u32 parent, u32 city)
{
    // The status changes straight away, so the next call finds a different dead record.
    u32 o = FindDeadOfficerSlot();
    SetOfficerStatus(o, OFFICER_STATUS_WAITING);
    SetOfficerBirth(o, birth);
    SetOfficerCity(o, city);
    SetOfficerForce(o, NO_FORCE);
    // His own record number serves as a person number that no other child here shares.
    GetOfficerProfile(o)->personId = static_cast<u16>(o);
    GetOfficerProfile(o)->parentId = static_cast<u16>(parent);
    return o;
}

// Age counts the birth year as one: in 190 a birth of 76 gives 190 - 176 + 1 = 15, and 77 only 14.
// The younger son is added before the older, so the order of welcome cannot simply come from the
// order of the records.
TEST(RegisteredOfficers, ComeOfAgeAtFifteenTheOldestFirst)
{
    WorldFixture world;
    YearlyPresenter ui;
    u32 f = world.AddForce(5);
    u32 father = world.AddOfficer(f, 5);
    SetForcePlayerControlled(f);
    SetStateFlags(GAME_STATE_REGISTERED_OFFICERS);
    // In 190 a child born in 176 is fifteen.
    u32 younger = AddWaitingChild(76, father, 9);
    u32 older = AddWaitingChild(70, father, 9);
    u32 orphan = AddWaitingChild(72, NO_OFFICER, 9);
    u32 tooYoung = AddWaitingChild(77, father, 9);
    RunComingOfAge();

    for (u32 child : {younger, older}) {
        EXPECT_EQ(GetOfficerForce(child), f);
        EXPECT_EQ(GetOfficerCity(child), 5u) << "he joins his father where the father stays";
    }
    EXPECT_EQ(GetOfficerStatus(orphan), OFFICER_STATUS_UNDISCOVERED);
    EXPECT_EQ(GetOfficerCity(orphan), 9u);
    EXPECT_TRUE(IsOfficerWaiting(tooYoung));
    std::vector<u32> welcomed;
    for (const PresentedCall& call : ui.calls) {
        if (call.kind == "say" && call.message == 19004) {
            welcomed.push_back(call.officer);
        }
    }
    EXPECT_EQ(welcomed, (std::vector<u32>{older, younger}));
    EXPECT_TRUE(WorldInvariantsHold());

    // Without registered officers in the game nobody waiting comes of age.
    ClearStateFlags(GAME_STATE_REGISTERED_OFFICERS);
    // He is fifteen now, so only the cleared flag holds him back; setting it again lets him join
    // in the same year.
    SetYear(191);
    RunComingOfAge();
    EXPECT_TRUE(IsOfficerWaiting(tooYoung));
    SetStateFlags(GAME_STATE_REGISTERED_OFFICERS);
    RunComingOfAge();
    EXPECT_EQ(GetOfficerForce(tooYoung), f);
}

TEST(Population, GrowsByThreeInAHundredUpToTheCap)
{
    WorldFixture world;
    // Growth is rounded down and then capped: 99 gains 2 (2.97), while 29990 would gain 899 but
    // stops at 30000.
    const std::pair<u32, u32> cases[] = {{0, 0}, {99, 101}, {1000, 1030}, {29990, 30000}, {30000, 30000}};
    for (u32 i = 0; i < std::size(cases); ++i) {
        // City numbers start at 1, so case i goes to city i + 1.
        SetCityPopulation(i + 1, cases[i].first);
    }
    GrowPopulation();
    for (u32 i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(GetCityPopulation(i + 1), cases[i].second) << cases[i].first;
    }
}

}  // namespace
