/*
 * Compiles the free scenarios and registered officers from their text sources, loads the results
 * into the game world and asks the world's own functions what arrived. The world is shared by the
 * whole program, so a test has to parse and load its record, or reset the world, before it asks
 * anything. The archive tests take records through an indexed archive and a memory pool to check
 * sizes and limits. The compiler tests feed in small sources with a mistake and expect an error
 * that names the source and the cause.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/scenario_compiler.h"
#include "datakit/scenario_writer.h"
#include "datakit/text_table.h"
#include "platform/archive.h"
#include "platform/byte_order.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "setup/scenario_file.h"
#include "support/free_scenarios.h"
#include "support/temp_dirs.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

const std::string SOURCES = HESHUAN_SOURCE_DIR "/data";

TEST(FreeScenarios, EveryRecordReadsBackIntoAValidWorld)
{
    ASSERT_EQ(FreeScenarios().size(), SCENARIO_COUNT);
    for (uint32_t n = 1; n <= SCENARIO_COUNT; ++n) {
        SCOPED_TRACE(n);
        // Scenario numbers start at 1, the list at 0.
        const CompiledScenario& s = FreeScenarios()[n - 1];
        ScenarioRecord r;
        // Loading works on the parsed record, so a failed parse has to end the test here.
        ASSERT_EQ(ParseScenarioRecord(s.record.data(), static_cast<uint32_t>(s.record.size()), &r), ScenarioStatus::OK);
        EXPECT_EQ(r.officerCount, s.officerCount);
        ASSERT_TRUE(LoadRecordIntoWorld(r));
        WorldProblem problem;
        // The problem filled in by ValidateWorld is printed, so a failure names what is wrong and
        // the number concerned.
        EXPECT_TRUE(ValidateWorld(&problem)) << problem.what << " " << problem.id;
        EXPECT_TRUE(WorldInvariantsHold());
        EXPECT_EQ(GetScenarioNumber(), n);
        EXPECT_GE(GetForceCount(), 3u);
        for (u32 f = 1; f <= GetForceCount(); ++f) {
            EXPECT_FALSE(IsForceSlotEmpty(f)) << f;
            EXPECT_NE(GetForceRulerCity(f), 255u) << "ruler of force " << f << " stands in a city of his own";
        }
        // Together with the loop above this shows that the forces fill slots 1 up to the count
        // without a gap.
        for (u32 f = GetForceCount() + 1; f <= MAX_FORCES; ++f) EXPECT_TRUE(IsForceSlotEmpty(f)) << f;
        // Every officer of the record is a named person with his own person number.
        for (u32 o = 1; o <= r.officerCount; ++o)
            if (!IsOfficerDead(o)) {
                EXPECT_NE(GetOfficerName(o)[0], '\0') << o;
                // In a free scenario an officer's slot number and his person number are the same,
                // so a shifted table would be noticed here.
                EXPECT_EQ(GetOfficerPersonId(o), o);
            }
        // The officers who appear later are kept outside the record, as fixed-size entries with
        // nothing before or after them. Loading the record must already give the count that
        // matches.
        EXPECT_EQ(s.appearing.size(), APPEARING_OFFICER_RECORD_SIZE * GetAppearingOfficerCount());
    }
}

TEST(FreeScenarios, ScenarioOneHasTheWorldThePartsAskFor)
{
    const CompiledScenario& s = FreeScenarios()[0];
    ScenarioRecord r;
    ASSERT_EQ(ParseScenarioRecord(s.record.data(), static_cast<uint32_t>(s.record.size()), &r), ScenarioStatus::OK);
    ASSERT_TRUE(LoadRecordIntoWorld(r));
    // The header holds the month before the first one played.
    EXPECT_EQ(GetYear(), 189u);
    // The start year of 190 is thus stored as month 12 of 189, and the season has to fit that
    // month and not the first one played.
    EXPECT_EQ(GetMonth(), 12u);
    EXPECT_EQ(GetSeason(), SEASON_WINTER);
    EXPECT_EQ(GetForceCount(), 8u);
    // The tests below need at least one officer of each kind, so that code for free, undiscovered
    // and travelling officers has something to work on.
    u32 owned = 0, free = 0, undiscovered = 0, travelling = 0, advisors = 0;
    for (u32 c = 1; c <= MAX_CITIES; ++c) owned += IsCityUnowned(c) ? 0 : 1;
    for (u32 o = 1; o <= r.officerCount; ++o) {
        free += IsOfficerFree(o);
        undiscovered += GetOfficerStatus(o) == OFFICER_STATUS_UNDISCOVERED;
        travelling += IsOfficerTravelling(o);
    }
    for (u32 f = 1; f <= GetForceCount(); ++f) advisors += GetForceAdvisor(f) != NO_OFFICER;
    EXPECT_GT(owned, 20u);
    // Between 21 and 46 cities have an owner, so some land is left to take.
    EXPECT_LT(owned, 47u);
    EXPECT_GT(free, 0u);
    EXPECT_GT(undiscovered, 0u);
    EXPECT_GT(travelling, 0u);
    // At most one of the eight forces may lack an advisor.
    EXPECT_GE(advisors, 7u);
    EXPECT_TRUE(AreForcesAllied(1, 2));
    EXPECT_GE(GetAllianceMonths(4, 6), 6u);
    EXPECT_EQ(GetForceArchEnemy(1), 4u);
    EXPECT_NE(GetItemOwner(ITEM_SEAL), NO_OFFICER);
    // The seal must be in the hands of a ruler; an ordinary officer holding it would not do.
    EXPECT_TRUE(IsOfficerRuler(GetItemOwner(ITEM_SEAL)));
    // The two ranges, 1 to 7 and 8 to 14, do not meet, so the sell rate is above the buy rate
    // whatever values fall within them.
    EXPECT_GE(GetFoodBuyRate(), 1u);
    EXPECT_LE(GetFoodBuyRate(), 7u);
    EXPECT_GE(GetFoodSellRate(), 8u);
    EXPECT_LE(GetFoodSellRate(), 14u);
}

TEST(FreeScenarios, VariantsDifferFromTheirSourceOnlyInTheirDate)
{
    const std::vector<CompiledScenario>& all = FreeScenarios();
    ASSERT_EQ(all.size(), SCENARIO_COUNT);
    TextDocument variants;
    std::string error;
    ASSERT_TRUE(LoadTextDocument(SOURCES + "/scenarios/variants.txt", &variants, &error)) << error;
    const TextSection* table = variants.Find("variants");
    ASSERT_NE(table, nullptr);
    for (const TextRow& row : table->rows) {
        // The reader reports a bad field through the shared error text, so Ok() is checked after
        // both numbers are read and before they are used as indices.
        RowReader r(variants, *table, row, &error);
        uint32_t n = static_cast<uint32_t>(r.Number("scenario", 1, 7, 1));
        uint32_t source = static_cast<uint32_t>(r.Number("copy_of", 1, 7, 1));
        ASSERT_TRUE(r.Ok()) << error;
        const std::vector<uint8_t>& a = all[source - 1].record;
        const std::vector<uint8_t>& b = all[n - 1].record;
        // memcmp below runs over the length of a, so b must be just as long.
        ASSERT_EQ(a.size(), b.size()) << n;
        const uint8_t* ha = a.data() + SCENARIO_WORLD_HEADER_OFFSET;
        const uint8_t* hb = b.data() + SCENARIO_WORLD_HEADER_OFFSET;
        // Joins year and month into one number that differs for each date, since a month is below
        // 16: month 12 of 189 gives 3036 and month 1 of 190 gives 3041.
        EXPECT_NE(LoadU16Le(ha) * 16 + ha[6], LoadU16Le(hb) * 16 + hb[6]) << n;
        // From the city states to the end of the record the bytes must be equal; only what lies
        // before them is left out of the comparison.
        EXPECT_EQ(std::memcmp(a.data() + SCENARIO_CITY_STATES_OFFSET, b.data() + SCENARIO_CITY_STATES_OFFSET,
                              a.size() - SCENARIO_CITY_STATES_OFFSET),
                  0)
            << n;
    }
    // The sources themselves are different worlds.
    EXPECT_NE(all[0].record, all[1].record);
}

TEST(ScenarioRecord, EncodesAndReadsBackTheWorldTables)
{
    const CompiledScenario& s = FreeScenarios()[0];
    ScenarioRecord r;
    ASSERT_EQ(ParseScenarioRecord(s.record.data(), static_cast<uint32_t>(s.record.size()), &r), ScenarioStatus::OK);
    ASSERT_TRUE(LoadRecordIntoWorld(r));
    std::vector<uint8_t> again;
    // The encoder takes its data from the world, not from r, so the record must have been loaded
    // first. Only the officer count is passed in.
    ASSERT_TRUE(EncodeScenarioRecord(r.officerCount, &again));
    // Equality byte for byte shows that loading and encoding drop no field of the record.
    EXPECT_TRUE(again == s.record);
    // One officer above the maximum is refused.
    EXPECT_FALSE(EncodeScenarioRecord(SCENARIO_MAX_OFFICERS + 1, &again));
}

class ScenarioArchiveTest : public ::testing::Test {
protected:
    // Each test gets its own pool, and a failed allocation here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(AllocMemoryBlock(&pool_, PACK_MEM_SIZE, MEMORY_KINDS_ANY), 1); }
    void TearDown() override
    {
        // The archive is closed before the pool is given back; this also runs after a test that
        // failed halfway.
        CloseIndexedArchive(&archive_);
        FreeMemoryBlock(&pool_);
    }
    // An archive whose entry 0 is the record and entry 1 a copy of the free scenario 1.
    void Open(const std::vector<uint8_t>& record)
    {
        std::vector<uint8_t> bytes;
        // Entry 0 is scenario 1 and entry 1 is scenario 2, so an archive made here offers just
        // these two.
        ASSERT_TRUE(BuildIndexedArchive({record, FreeScenarios()[0].record}, &bytes));
        ASSERT_EQ(OpenIndexedArchiveFromBytes(&archive_, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    }
    IndexedArchive archive_;
    // Receives the records read from the archive, so its size limits what can be read.
    MemoryBlock pool_;
};

// Makes a record of zeros with the proper size for k officers, changed by sizeChange bytes. The
// sum is done in int so that a negative change works; the result must still be long enough to hold
// the officer count.
std::vector<uint8_t> RecordWithOfficers(uint32_t k, int sizeChange)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(static_cast<int>(ScenarioRecordSize(k)) + sizeChange), 0);
    StoreU16Le(bytes.data() + SCENARIO_OFFICER_COUNT_OFFSET, static_cast<uint16_t>(k));
    return bytes;
}

TEST_F(ScenarioArchiveTest, ChecksTheOfficerCountAndTheExactSize)
{
    struct Case {
        uint32_t k;
        int sizeChange;
        ScenarioStatus expected;
    };
    // 292 is the highest count allowed. A record for 293 has the right size for its count, yet
    // reading it from the archive reports the size. With 40 officers, one byte more or less is
    // already wrong.
    const Case cases[] = {
        {0, 0, ScenarioStatus::OK},           {292, 0, ScenarioStatus::OK},
        {293, 0, ScenarioStatus::WRONG_SIZE},  // larger than any record may be
        {40, 1, ScenarioStatus::WRONG_SIZE},  {40, -1, ScenarioStatus::WRONG_SIZE},
        {40, 69, ScenarioStatus::WRONG_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " " << c.sizeChange);
        // On the first pass nothing has been opened yet, so closing must accept an archive that is
        // still in its initial state.
        CloseIndexedArchive(&archive_);
        Open(RecordWithOfficers(c.k, c.sizeChange));
        ScenarioRecord r;
        EXPECT_EQ(ReadScenarioRecord(&archive_, 1, &pool_, &r), c.expected);
        if (c.expected == ScenarioStatus::OK) {
            EXPECT_EQ(r.officerCount, c.k);
            // The item owners are the last part of a record. If they end exactly at its end, the
            // offsets that depend on the officer count add up.
            EXPECT_EQ(r.itemOwners + SCENARIO_ITEM_OWNERS_SIZE, r.bytes + r.size);
        }
    }
    // A count above 292 in a record of the size it claims is refused for the count.
    std::vector<uint8_t> big = RecordWithOfficers(400, 0);
    ScenarioRecord r;
    EXPECT_EQ(ParseScenarioRecord(big.data(), static_cast<uint32_t>(big.size()), &r),
              ScenarioStatus::TOO_MANY_OFFICERS);
    // The same bytes with a length below the fixed part are reported as too short, so the length
    // is judged before the officer count.
    EXPECT_EQ(ParseScenarioRecord(big.data(), SCENARIO_FIXED_SIZE - 1, &r), ScenarioStatus::TOO_SHORT);
}

TEST_F(ScenarioArchiveTest, RefusesMissingScenariosAndAPoolTooSmall)
{
    Open(RecordWithOfficers(10, 0));
    ScenarioRecord r;
    // Numbers start at 1, and the archive holds two records: 0 and 3 have no entry, and neither
    // has 8.
    EXPECT_EQ(ReadScenarioRecord(&archive_, 0, &pool_, &r), ScenarioStatus::NO_SUCH_SCENARIO);
    EXPECT_EQ(ReadScenarioRecord(&archive_, 3, &pool_, &r), ScenarioStatus::NO_SUCH_SCENARIO);
    EXPECT_EQ(ReadScenarioRecord(&archive_, 8, &pool_, &r), ScenarioStatus::NO_SUCH_SCENARIO);
    // The refused calls before this must leave the archive and the pool usable.
    EXPECT_EQ(ReadScenarioRecord(&archive_, 2, &pool_, &r), ScenarioStatus::OK);
    EXPECT_EQ(r.officerCount, FreeScenarios()[0].officerCount);
    MemoryBlock small;
    // One byte less than the record needs, which is the tightest case that has to fail.
    ASSERT_EQ(AllocMemoryBlock(&small, ScenarioRecordSize(10) - 1, MEMORY_KINDS_ANY), 1);
    EXPECT_EQ(ReadScenarioRecord(&archive_, 1, &small, &r), ScenarioStatus::TOO_LARGE);
    FreeMemoryBlock(&small);
    char message[128];
    FormatScenarioStatus(ScenarioStatus::TOO_MANY_OFFICERS, 3, message, sizeof(message));
    // The message is written in GBK and converted only for this comparison. The scenario number is
    // in plain digits, while the limit of 292 is in full-width ones.
    EXPECT_EQ(GbkToUtf8(message), "SNDATA.HN 的剧本 3 武将数超过２９２。");
}

TEST(RegisteredOfficers, SamplesFillTheFirstSlotsAndTheRestAreFree)
{
    std::vector<uint8_t> nbdata;
    std::string error;
    ASSERT_TRUE(CompileRegisteredOfficers(SOURCES, &nbdata, &error)) << error;
    // The size is the same however many samples there are, since unused slots are written too.
    ASSERT_EQ(nbdata.size(), REGISTERED_OFFICER_FILE_SIZE);
    // Decoding fills only the registered slots, so whatever an earlier test left in the world has
    // to go first.
    ResetWorld();
    ASSERT_TRUE(
        DecodeOfficerBlock(nbdata.data(), nbdata.size(), FIRST_REGISTERED_OFFICER_ID, REGISTERED_OFFICER_SLOTS, false));
    SetYear(190);
    u32 used = 0;
    for (u32 o = FIRST_REGISTERED_OFFICER_ID; o < FIRST_REGISTERED_OFFICER_ID + REGISTERED_OFFICER_SLOTS; ++o) {
        // A base charisma of 0 marks a free slot, and such a slot must not carry a person number
        // either.
        if (GetOfficerBaseCharisma(o) == 0) {
            EXPECT_EQ(GetOfficerPersonId(o), 0u) << o;
            continue;
        }
        ++used;
        // The slot of the n-th sample must be the first slot plus n - 1; a free slot between two
        // samples would break this.
        EXPECT_EQ(o, FIRST_REGISTERED_OFFICER_ID + used - 1) << "samples come first";
        // Registered officers are stored as dead, so they take no part until a new game brings
        // them in.
        EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_DEAD);
        // 508 to 782 are the faces that the editor offers.
        EXPECT_GE(GetOfficerPersonId(o), 508u);
        EXPECT_LE(GetOfficerPersonId(o), 782u);
        // Birth years are stored relative to the year 183 and move with the start year: in 190 a
        // birth of 160 becomes 167.
        SetOfficerBirth(o, GetOfficerBirth(o) + GetYear() - 183);  // as a new game brings them in
        EXPECT_GE(GetOfficerAge(o), 15u);
    }
    EXPECT_GE(used, 8u);
}

// A registered.txt of one sample row, compiled from a temporary source folder.
std::string RegisteredError(const std::string& row)
{
    ScopedGameDirs dirs;
    const std::string text =
        "[registered]\nid | name | sex | born | war | int | pol | cha | compat | kin | parent | "
        "faith | ambition | calm | brave | life | plan | skills | formations | character\n" +
        row;
    EXPECT_TRUE(WriteTestFile(dirs.DataPath("registered.txt"), std::vector<uint8_t>(text.begin(), text.end())));
    std::vector<uint8_t> nbdata;
    std::string error;
    // The message is returned for the caller to check, so a row that compiles is a failure here.
    EXPECT_FALSE(CompileRegisteredOfficers(dirs.Root() + "/data", &nbdata, &error));
    return error;
}

TEST(RegisteredOfficers, ASampleKeepsToTheEditorsFacesOfItsSex)
{
    // Fills the columns from the year of birth onwards with values that are accepted, so that only
    // the id or the sex can be at fault.
    const std::string rest = " | 160 | 50 | 50 | 50 | 50 | 10 | 0 | - | 8 | 8 | 3 | 3 | 5 | 1 | 0 1 2 3 4 5 | 1 | 1\n";
    struct Case {
        std::string row;
        std::string expected;
    };
    // 400 and 783 lie outside the editor's range of 508 to 782. 512 belongs to the men's faces 508
    // to 624, and 640 to the women's 625 to 732.
    const Case cases[] = {
        {"400 | 甲乙 | m" + rest, "id \"400\""},  // a scenario person's face, not the editor's
        {"783 | 甲乙 | m" + rest, "id \"783\""},
        {"512 | 甲乙 | f" + rest, "face 512 is drawn for a man"},
        {"640 | 甲乙 | m" + rest, "face 640 is drawn for a woman"},
    };
    for (const Case& c : cases) {
        std::string error = RegisteredError(c.row);
        EXPECT_NE(error.find("registered.txt:3"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Compiles a scenario made of the free people and a small source; the error names its line.
std::string CompileError(const std::string& source)
{
    TextDocument people, scenario;
    std::string error;
    EXPECT_TRUE(LoadTextDocument(SOURCES + "/people.txt", &people, &error)) << error;
    // The small source must be readable as text, so that the error comes from the scenario's
    // content and not from its form.
    EXPECT_TRUE(ParseTextDocument("test.txt", source, &scenario, &error)) << error;
    CompiledScenario out;
    EXPECT_FALSE(CompileScenario(people, scenario, 1, &out, &error));
    return error;
}

// Force 1 is ruled by person 1 and force 2 by person 4. The text ends right after the column names
// of the cities, so the city rows can be added directly behind it.
const char* CITIES_AND_FORCES = R"(
[scenario]
start_year = 190
[forces]
force | ruler | advisor | colour | gold | food | fame | technologies
1 | 1 | - | 0 | 100 | 100 | 100 | -
2 | 4 | - | 1 | 100 | 100 | 100 | -
[cities]
city | owner | population | reserve | morale | training | defence | agriculture | commerce | flood_control | loyalty | conditions
)";

std::string WithCities(const std::string& officers)
{
    std::string s = CITIES_AND_FORCES;
    // Gives city 7 to force 1 and city 1 to force 2 and leaves the others without an owner. The
    // officer rows of the tests place the two rulers in just these cities.
    for (int c = 1; c <= 47; ++c)
        s += std::to_string(c) + " | " +
             (c == 7   ? "1"
              : c == 1 ? "2"
                       : "-") +
             " | 100 | 0 | 0 | 0 | 50 | 10 | 10 | 10 | 50 | -\n";
    // The officers come last, so the text passed in may also go on with a further section, as the
    // one for later officers does.
    return s +
           "[officers]\nid | status | city | force | loyalty | soldiers | training | morale | fame | experience | "
           "title | duties | items\n" +
           officers;
}

TEST(ScenarioCompiler, NamesTheLineOfAWorldThatCannotBe)
{
    // These two rows place both rulers correctly. Most cases add one bad row to them, so a single
    // rule is broken at a time.
    const std::string ruler1 = "1 | ruler | 7 | 1 | 100 | 0 | 0 | 0 | 0 | 0 | - | - | -\n";
    const std::string ruler4 = "4 | ruler | 1 | 2 | 100 | 0 | 0 | 0 | 0 | 0 | - | - | -\n";
    struct Case {
        std::string officers;
        std::string expected;
    };
    // In the first case person 2 serves force 1 but stands in city 1, which belongs to force 2.
    // The case with ruler1 alone leaves force 2 without its ruler, and the one after it gives
    // force 1 a second ruler.
    const Case cases[] = {
        {ruler1 + ruler4 + "2 | serving | 1 | 1 | 90 | 0 | 0 | 0 | 0 | 0 | - | - | -\n", "is not his force's"},
        {ruler1 + ruler4 + "2 | free | 8 | 1 | 90 | 0 | 0 | 0 | 0 | 0 | - | - | -\n",
         "free and undiscovered ones none"},
        {ruler1 + ruler4 + "2 | serving | 7 | 1 | 90 | 13000 | 50 | 50 | 0 | 0 | - | - | -\n", "above his maximum"},
        {"1 | ruler | 7 | 1 | 100 | 0 | 0 | 0 | 0 | 0 | - | - | 12\n" + ruler4 +
             "2 | serving | 7 | 1 | 90 | 0 | 0 | 0 | 0 | 0 | - | - | 12\n",
         "item 12 is held twice"},
        {ruler1, "is not placed as its ruler"},
        {ruler1 + ruler4 + "2 | ruler | 8 | 1 | 100 | 0 | 0 | 0 | 0 | 0 | - | - | -\n", "and only he"},
        {ruler1 + ruler4 + "999 | free | 8 | - | 90 | 0 | 0 | 0 | 0 | 0 | - | - | -\n", "id \"999\""},
        {ruler1 + ruler4 + "2 | free | 8 | - | 90 | 0 | 0 | 0 | 0 | 0 | - | - | -\n" +
             "2 | undiscovered | 9 | - | 90 | 0 | 0 | 0 | 0 | 0 | - | - | -\n",
         "placed twice"},
        {ruler1 + ruler4 + "2 | free | 8 | - | 90 | 500 | 50 | 50 | 0 | 0 | - | - | -\n", "lead soldiers"},
    };
    for (const Case& c : cases) {
        std::string error = CompileError(WithCities(c.officers));
        // The source name and the reason are looked for separately, so the wording between them
        // may change.
        EXPECT_NE(error.find("test.txt"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The people of a small fixture: the rulers 1 and 4 and the rows given.
std::string FixturePeople(const std::string& rows)
{
    // Values that are accepted for both rulers, with kin 0 and no parent, so they cannot set off a
    // lineage error themselves.
    const std::string rest = " | 50 | 50 | 50 | 50 | 10 | 0 | - | 8 | 8 | 3 | 3 | 5 | 1 | 0 1 2 3 4 5 | 1 | 1\n";
    return "[people]\nid | name | sex | born | war | int | pol | cha | compat | kin | parent | faith | ambition | "
           "calm | brave | life | plan | skills | formations | character\n1 | 甲一 | m | 150" +
           rest + "4 | 甲四 | m | 150" + rest + rows;
}

TEST(ScenarioCompiler, RefusesLineageBirthsAndLaterOfficersThatCannotBe)
{
    // Puts both rulers in their own cities, so the officers' table is valid unless a case adds to
    // it.
    const std::string rulers =
        "1 | ruler | 7 | 1 | 100 | 0 | 0 | 0 | 0 | 0 | - | - | -\n"
        "4 | ruler | 1 | 2 | 100 | 0 | 0 | 0 | 0 | 0 | - | - | -\n";
    // Ends after the kin number, so each row puts its parent between this part and the tail.
    const std::string rest = " | 50 | 50 | 50 | 50 | 10 | 3 | ";
    const std::string tail = " | 8 | 8 | 3 | 3 | 5 | 1 | 0 1 2 3 4 5 | 1 | 1\n";
    struct Case {
        std::string people, scenario, where, expected;
    };
    const Case cases[] = {
        {"5 | 乙五 | m | 170" + rest + "6" + tail, rulers, "people.txt:5", "parent 6 is not in the table"},
        {"5 | 乙五 | m | 170" + rest + "1" + tail + "6 | 乙六 | m | 175" + rest + "5" + tail + "7 | 乙七 | m | 180" +
             rest + "8" + tail + "8 | 乙八 | m | 185" + rest + "-" + tail,
         rulers, "people.txt:7", "parent 8 is not born before the child"},
        {"5 | 乙五 | m | 176" + rest + "1" + tail, rulers + "5 | free | 8 | - | 50 | 0 | 0 | 0 | 0 | 0 | - | - | -\n",
         "test.txt", "officer 5 is younger than 15 when the scenario starts"},
        {"5 | 乙五 | m | 175" + rest + "1" + tail + "6 | 乙六 | m | 176" + rest + "1" + tail,
         rulers + "[appearing]\nid | year | city\n5 | 195 | 7\n6 | 194 | 7\n", "test.txt",
         "appearing officers are listed by year"},
    };
    for (const Case& c : cases) {
        TextDocument people, scenario;
        std::string error;
        // Both texts must parse: lineage and ages are checked only in CompileScenario, where both
        // tables are at hand.
        ASSERT_TRUE(ParseTextDocument("people.txt", FixturePeople(c.people), &people, &error)) << error;
        ASSERT_TRUE(ParseTextDocument("test.txt", WithCities(c.scenario), &scenario, &error)) << error;
        CompiledScenario out;
        EXPECT_FALSE(CompileScenario(people, scenario, 1, &out, &error));
        // A mistake in the lineage is reported in the table of people, and one in the placing in
        // the scenario's own text.
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
