#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yearly_fixture.h"
#include "flow/historical_events.h"
#include "flow/succession.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// The scripts of the month in the order they run when none of them reports an outcome.
const std::vector<u32> MONTHLY_ORDER = {30062, 30063, 30064, 41093, 41092, 41094, 47092, 43112, 43111, 43110, 46099,
                                        46100, 46101, 46102, 42085, 42088, 30067, 47093, 47094, 47095, 47096, 47097,
                                        41095, 48079, 48080, 48081, 48083, 48082, 48084, 49098, 49101, 49100, 49099,
                                        49102, 49104, 50063, 50064, 50065, 50067, 50066, 51040, 51041, 51042};

// Each script announces itself with a notice of its own number and returns `result` (the {end}
// keeps the result's literal from running into the digits of the next message).
void AddAnnouncingScripts(ScriptBlocks& scripts, const std::vector<u32>& numbers, u32 result = 0)
{
    for (u32 n : numbers) {
        scripts.Add("@" + std::to_string(n) + "\n{notice " + std::to_string(n + 500) + "}{result " +
                    std::to_string(result) + "}{end}\n@" + std::to_string(n + 500) + "\n" + std::to_string(n) +
                    "{end}");
    }
}

// The numbers the scripts' notices showed.
std::vector<u32> AnnouncedScripts(const DialogWatch& watch)
{
    std::vector<u32> numbers;
    for (const std::string& line : watch.Lines()) {
        if (line.rfind("timed ", 0) == 0) {
            numbers.push_back(static_cast<u32>(std::stoul(line.substr(6))));
        }
    }
    return numbers;
}

u32 WithPerson(u32 officer, u32 person)
{
    GetOfficerProfile(officer)->personId = static_cast<u16>(person);
    return officer;
}

TEST(HistoricalEvents, TheListRunsInItsOrderAndFictionalModeKeepsOnlyGroup3)
{
    WorldFixture world;
    RecordingPresenter ui;
    ScriptBlocks scripts;
    AddAnnouncingScripts(scripts, MONTHLY_ORDER);
    HeadlessHarness harness;
    harness.StartGraphics();
    std::optional<DialogWatch> watch(std::in_place);
    RunHistoricalEvents();
    EXPECT_EQ(AnnouncedScripts(*watch), MONTHLY_ORDER);

    watch.emplace();
    SetOptionFlags(OPTION_FICTIONAL);
    RunHistoricalEvents();
    EXPECT_TRUE(AnnouncedScripts(*watch).empty());
}

TEST(HistoricalEvents, TheDominantRulerIsAskedEveryMonthUntilHisScriptAnswers)
{
    WorldFixture world;
    RecordingPresenter ui;
    ScriptBlocks scripts;
    u32 f = world.AddForce(1);
    for (u32 city = 2; city <= 35; ++city) {
        world.GiveCity(f, city);
    }
    SetOptionFlags(OPTION_FICTIONAL);
    AddAnnouncingScripts(scripts, {42084});
    HeadlessHarness harness;
    harness.StartGraphics();
    std::optional<DialogWatch> watch(std::in_place);
    RunHistoricalEvents();
    RunHistoricalEvents();
    EXPECT_EQ(AnnouncedScripts(*watch), (std::vector<u32>{42084, 42084}));
    EXPECT_FALSE(HasForceEmperorTitle(f));

    scripts.Clear();
    AddAnnouncingScripts(scripts, {42084}, 1);
    watch.emplace();
    RunHistoricalEvents();
    EXPECT_EQ(AnnouncedScripts(*watch), (std::vector<u32>{42084}));
    EXPECT_TRUE(HasForceEmperorTitle(f));
}

TEST(HistoricalEvents, MissingSwornBrotherIsReportedAndTheOthersRewarded)
{
    WorldFixture world;
    RecordingPresenter ui;
    u32 f = world.AddForce(40);
    WithPerson(GetForceRuler(f), 700);
    std::vector<u32> brothers;
    for (u32 i = 0; i < 4; ++i) {
        brothers.push_back(world.AddOfficer(f, 40, {.fame = 100, .loyalty = 50}));
    }
    // Person numbers first out of the way of the officer ids, then the brothers' own.
    for (u32 o : brothers) {
        WithPerson(o, 600 + o);
    }
    const u32 persons[] = {1, 8, 22, 3};
    for (u32 i = 0; i < 4; ++i) {
        WithPerson(brothers[i], persons[i]);
    }
    // Person 0 is missing; k = 1 keeps the table as it stands.
    RewardSwornBrothers(1);
    ASSERT_EQ(ui.CountOf("notice"), 1u);
    EXPECT_NE(ui.calls[0].text.find("no.0"), std::string::npos);
    for (u32 o : brothers) {
        EXPECT_EQ(GetOfficerLoyalty(o), 100u);
        EXPECT_EQ(GetOfficerFame(o), 6000u);
        EXPECT_EQ(GetOfficerExperience(o), 1000u);
    }
}

// One row of the small effects: the script's result and what it changes.
struct EffectRow {
    u32 script;
    u32 result;
    const char* what;
    void (*check)(u32 force, u32 officer);
};

TEST(HistoricalEvents, SmallEffectsApplyToTheForceOfThePerson)
{
    const EffectRow rows[] = {
        {47093, 1, "gold - 10,000", [](u32 f, u32) { EXPECT_EQ(GetForceGold(f), 20000u - 10000); }},
        {47093, 2, "no effect on 2", [](u32 f, u32) { EXPECT_EQ(GetForceGold(f), 20000u); }},
        {47094, 1, "city 7 and fame",
         [](u32 f, u32) {
             EXPECT_EQ(GetForceStoredFame(f), 150u);
             EXPECT_EQ(GetCityCommerce(7), 100u);
         }},
        {48080, 1, "food + 30,000, fame - 3",
         [](u32 f, u32) {
             EXPECT_EQ(GetForceFood(f), 1000u + 30000);
             EXPECT_EQ(GetForceStoredFame(f), 97u);
         }},
        {51040, 1, "person 250 dies", [](u32, u32 o) { EXPECT_TRUE(IsOfficerDead(o)); }},
    };
    for (const EffectRow& row : rows) {
        WorldFixture world;
        RecordingPresenter ui;
        ScriptBlocks scripts;
        u32 f = world.AddForce(7);
        SetForceGold(f, 20000);
        SetCityCommerce(7, 0);
        u32 o = world.AddOfficer(f, 7);
        WithPerson(GetForceRuler(f), row.script == 48080 ? 62 : 59);
        WithPerson(o, 250);
        scripts.Add("@" + std::to_string(row.script) + "\n{result " + std::to_string(row.result) + "}");
        RunHistoricalGroup(7);
        row.check(f, o);
        EXPECT_TRUE(WorldInvariantsHold()) << row.what;
    }
}

TEST(HistoricalEvents, AFreePersonsForceEffectsTouchNoForce)
{
    WorldFixture world;
    RecordingPresenter ui;
    ScriptBlocks scripts;
    u32 f = world.AddForce(7);
    SetForceGold(f, 20000);
    WithPerson(world.AddFreeOfficer(7), 59);
    WithPerson(world.AddFreeOfficer(8), 62);
    WithPerson(world.AddFreeOfficer(9), 250);
    scripts.Add("@47093\n{result 1}\n@47094\n{result 1}");
    scripts.Add("@48080\n{result 1}");
    scripts.Add("@51040\n{result 1}");
    RunHistoricalGroup(7);
    EXPECT_EQ(GetForceGold(f), 20000u);
    EXPECT_FALSE(IsOfficerDead(FindOfficerByPersonId(250)));
    EXPECT_TRUE(WorldInvariantsHold());
    // The fixture fails the test on any access to a force record outside 1..21.
}

TEST(HistoricalEvents, FallOfTheHouseGivesTheForceToPersonTwo)
{
    WorldFixture world;
    RecordingPresenter ui;
    ScriptBlocks scripts;
    u32 f = world.AddForce(10);
    u32 head = WithPerson(GetForceRuler(f), 67);
    u32 heir = WithPerson(world.AddOfficer(f, 10, {.war = 1, .intelligence = 1, .politics = 1, .charisma = 1}), 2);
    u32 leaving = WithPerson(world.AddOfficer(f, 10), 68);
    u32 doomed = WithPerson(world.AddOfficer(f, 10, {.war = 99, .charisma = 99}), 118);
    (void)head;
    scripts.Add("@46102\n{set_flag 79}{result 2}");
    RunHistoricalGroup(5);
    EXPECT_TRUE(IsOfficerDead(doomed));
    EXPECT_TRUE(IsOfficerFree(leaving));
    EXPECT_EQ(GetOfficerCity(leaving), 16u);
    EXPECT_EQ(GetForceRuler(f), heir);
    EXPECT_FALSE(TestEventFlag(EVENT_FLAG_HOUSE_HEIR));
    EXPECT_TRUE(WorldInvariantsHold());
}

}  // namespace
