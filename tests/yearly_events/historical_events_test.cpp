/*
 * Tests the monthly scripted events. Each case builds a small world, gives officers the person
 * numbers that the events look for, and runs a single event function, a group or the whole month
 * before reading the world back. Where a script decides the outcome, its text is registered first
 * and its {result} picks the branch the event code takes. The order of scripts is read from the
 * notices they show, through DialogWatch; effects are checked as gold, food, fame, loyalty,
 * ownership and deaths against worked values.
 */
#include <cstdio>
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
#include "world/items.h"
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
    // The notice text sits 500 above its script, an offset that runs into no other number in the
    // lists used here. For 30062 with result 0, script 30062 shows message 30562 and returns 0,
    // and the whole text of message 30562 is 30062.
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
        // A matching line reads like "timed 30062". The prefix is six characters long, so
        // substr(6) leaves just the digits for stoul; lines that begin differently are passed
        // over.
        if (line.rfind("timed ", 0) == 0) {
            numbers.push_back(static_cast<u32>(std::stoul(line.substr(6))));
        }
    }
    return numbers;
}

// Gives the officer the person number by which the events find him and returns the officer, so
// that the call can wrap AddOfficer. It doesn't look for another officer with the same number; the
// tests have to keep the numbers apart themselves.
u32 WithPerson(u32 officer, u32 person)
{
    GetOfficerProfile(officer)->personId = static_cast<u16>(person);
    return officer;
}

// Every script returns 0, so none reports an outcome and the whole list is expected in order. The
// second half repeats the run in fictional mode, where none of these scripts may appear.
TEST(HistoricalEvents, TheListRunsInItsOrderAndFictionalModeKeepsOnlyGroup3)
{
    WorldFixture world;
    YearlyPresenter ui;
    ScriptBlocks scripts;
    AddAnnouncingScripts(scripts, MONTHLY_ORDER);
    HeadlessHarness harness;
    harness.StartGraphics();
    // Held in an optional so that emplace() can destroy this watch and start a new one. Otherwise
    // the lines of the first run would still be there when the second is checked.
    std::optional<DialogWatch> watch(std::in_place);
    RunHistoricalEvents();
    EXPECT_EQ(AnnouncedScripts(*watch), MONTHLY_ORDER);

    watch.emplace();
    SetOptionFlags(OPTION_FICTIONAL);
    RunHistoricalEvents();
    EXPECT_TRUE(AnnouncedScripts(*watch).empty());
}

// While the script returns 0 it is asked again in the next run and gives no title; result 1 gives
// the ruler the emperor title.
TEST(HistoricalEvents, TheDominantRulerIsAskedEveryMonthUntilHisScriptAnswers)
{
    WorldFixture world;
    YearlyPresenter ui;
    ScriptBlocks scripts;
    u32 f = world.AddForce(1);
    // Together with the capital, city 1, the force now holds 35 cities.
    for (u32 city = 2; city <= 35; ++city) {
        world.GiveCity(f, city);
    }
    // Script 42084 runs in fictional mode too, unlike the scripts in the list of the first test.
    SetOptionFlags(OPTION_FICTIONAL);
    AddAnnouncingScripts(scripts, {42084});
    HeadlessHarness harness;
    harness.StartGraphics();
    std::optional<DialogWatch> watch(std::in_place);
    RunHistoricalEvents();
    RunHistoricalEvents();
    EXPECT_EQ(AnnouncedScripts(*watch), (std::vector<u32>{42084, 42084}));
    EXPECT_FALSE(HasForceEmperorTitle(f));

    // The old script goes first, so that number 42084 isn't defined twice when the one with result
    // 1 is added.
    scripts.Clear();
    AddAnnouncingScripts(scripts, {42084}, 1);
    watch.emplace();
    RunHistoricalEvents();
    EXPECT_EQ(AnnouncedScripts(*watch), (std::vector<u32>{42084}));
    EXPECT_TRUE(HasForceEmperorTitle(f));
}

// One notice names the missing person 0, and his absence must not cost persons 1, 8, 22 and 3
// their reward: loyalty from 50 to 100, fame from 100 to 6,000 and experience to 1,000.
TEST(HistoricalEvents, MissingSwornBrotherIsReportedAndTheOthersRewarded)
{
    WorldFixture world;
    YearlyPresenter ui;
    u32 f = world.AddForce(40);
    // A number of his own keeps the ruler from being taken for one of the persons looked up.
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
    // An assertion that stops the test, because the next line reads calls[0] and would run past an
    // empty vector.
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
    // Printed when the world's invariants fail; the expectations inside the checks don't carry it.
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything and receive the
    // force and the officer as arguments.
    void (*check)(u32 force, u32 officer);
};

// Each row gets a world of its own, so effects don't add up from row to row. The second row shows
// that 47093 takes the gold on result 1 and not on just any nonzero result.
TEST(HistoricalEvents, SmallEffectsApplyToTheForceOfThePerson)
{
    const EffectRow rows[] = {
        {47093, 1, "gold - 10,000", [](u32 f, u32) { EXPECT_EQ(GetForceGold(f), 20000u - 10000); }},
        {47093, 2, "no effect on 2", [](u32 f, u32) { EXPECT_EQ(GetForceGold(f), 20000u); }},
        {47094, 1, "city 7 and fame",
         [](u32 f, u32) {
             // Fame starts at 100, as the row for 48080 also shows with 100 - 3 = 97, so 47094
             // adds 50. Commerce starts from the 0 set in the loop below.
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
        YearlyPresenter ui;
        ScriptBlocks scripts;
        u32 f = world.AddForce(7);
        SetForceGold(f, 20000);
        SetCityCommerce(7, 0);
        u32 o = world.AddOfficer(f, 7);
        // Script 48080 acts on the force of person 62, while 47093 and 47094 act on that of person
        // 59, so the ruler takes whichever number the row needs. Person 250, whom 51040 kills, is
        // the second officer and is there in every row.
        WithPerson(GetForceRuler(f), row.script == 48080 ? 62 : 59);
        WithPerson(o, 250);
        scripts.Add("@" + std::to_string(row.script) + "\n{result " + std::to_string(row.result) + "}");
        RunHistoricalGroup(7);
        row.check(f, o);
        EXPECT_TRUE(WorldInvariantsHold()) << row.what;
    }
}

// Persons 59, 62 and 250 exist but serve nobody, so result 1 has no force to act on: the gold of
// the one force stays at 20,000 and person 250 lives.
TEST(HistoricalEvents, AFreePersonsForceEffectsTouchNoForce)
{
    WorldFixture world;
    YearlyPresenter ui;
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

// The script sets event flag 79, which makes person 2 the heir, and its result 2 sets off the
// fall. Person 118 dies, person 68 goes free to city 16, and the flag is clear again at the end.
TEST(HistoricalEvents, FallOfTheHouseGivesTheForceToPersonTwo)
{
    WorldFixture world;
    YearlyPresenter ui;
    ScriptBlocks scripts;
    u32 f = world.AddForce(10);
    u32 head = WithPerson(GetForceRuler(f), 67);
    // With every ability at 1, a choice by ability would not favour him, so his rule points to the
    // flag.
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

// The name is a fixed array inside the profile, so sizeof gives its full size; snprintf cuts a
// longer name to fit and still ends it with a zero.
void Name(u32 officer, const char* name)
{
    std::snprintf(GetOfficerProfile(officer)->name, sizeof(GetOfficerProfile(officer)->name), "%s", name);
}

// Seven of the ten join: the six marked JOINS and the player's ruler whose script answers 1. The
// ally of the opposed ruler, the refusing player and the officer who rules no force stay out.
TEST(HistoricalEvents, TheCoalitionAlliesItsMembersAgainstTheOpposedRuler)
{
    WorldFixture world;
    YearlyPresenter ui;
    ScriptBlocks scripts;
    u32 opposed = world.AddForce(1);
    WithPerson(GetForceRuler(opposed), 67);
    // person, city, name, how he stands
    enum Stand { JOINS, ALLIED_WITH_OPPOSED, PLAYER_REFUSES, PLAYER_AGREES, NOT_A_RULER };
    struct Member {
        u32 person;
        u32 city;
        const char* name;
        Stand stand;
    };
    // The order matters. Person 59 has to exist before the NOT_A_RULER row looks up his force, and
    // the expected notice lists the names in the order of this table.
    const Member people[] = {
        {59, 2, "L1", JOINS},
        {4, 3, "L2", JOINS},
        {31, 4, "A", JOINS},
        {52, 5, "B", JOINS},
        {56, 6, "C", JOINS},
        {53, 7, "D", JOINS},
        {57, 8, "E", ALLIED_WITH_OPPOSED},
        {66, 9, "F", PLAYER_REFUSES},
        {26, 2, "G", NOT_A_RULER},
        {37, 10, "H", PLAYER_AGREES},
    };
    std::vector<u32> joined;
    for (const Member& m : people) {
        u32 o = 0;
        if (m.stand == NOT_A_RULER) {
            o = world.AddOfficer(GetOfficerForce(FindOfficerByPersonId(59)), m.city);
        } else {
            u32 f = world.AddForce(m.city);
            o = GetForceRuler(f);
            if (m.stand == ALLIED_WITH_OPPOSED) world.Ally(f, opposed);
            if (m.stand == PLAYER_REFUSES || m.stand == PLAYER_AGREES) SetForcePlayerControlled(f);
            // Script 42086 below answers by war: 90 is above 50 and returns 1, while 10 falls
            // through to 0.
            if (m.stand == PLAYER_AGREES) SetOfficerWar(o, 90);
            if (m.stand == PLAYER_REFUSES) SetOfficerWar(o, 10);
            if (m.stand == JOINS || m.stand == PLAYER_AGREES) joined.push_back(f);
        }
        WithPerson(o, m.person);
        Name(o, m.name);
    }
    // This alliance has longer to run than the coalition's 12 months, so joining must not cut it
    // down.
    world.Ally(joined[0], joined[1], 30);
    scripts.Add("@42086\n{if o1.war > 50}{result 1}{end}{result 0}");
    FormCoalition();
    // Visits each pair of the seven members once, 21 pairs in all.
    for (std::size_t i = 0; i < joined.size(); ++i) {
        for (std::size_t j = i + 1; j < joined.size(); ++j) {
            EXPECT_EQ(GetAllianceMonths(joined[i], joined[j]), i == 0 && j == 1 ? 30u : 12u) << i << " " << j;
        }
        // The last member is H, the player's force, which is left out of the arch enemy check.
        if (i + 1 < joined.size()) {
            EXPECT_EQ(GetForceArchEnemy(joined[i]), opposed) << i;
        }
    }
    EXPECT_FALSE(AreForcesAllied(joined[0], GetOfficerForce(FindOfficerByPersonId(66))));
    EXPECT_FALSE(AreForcesAllied(joined[0], GetOfficerForce(FindOfficerByPersonId(57))));
    ASSERT_FALSE(ui.calls.empty());
    EXPECT_EQ(ui.calls.back().kind, "notice");
    // Six names fill a line, so H, the seventh, starts a new one. E, F and G must not appear.
    EXPECT_EQ(ui.calls.back().text, "反岳枭同盟  赞同者 \nL1 L2 A B C D \nH ");
    EXPECT_TRUE(WorldInvariantsHold());
}

// Runs both outcomes on the same world: 2 keeps the capital and moves loyalty and fame, while 1
// burns city 11 and moves the court to city 13.
TEST(HistoricalEvents, TheBurningOfTheCapital)
{
    WorldFixture world;
    YearlyPresenter ui;
    u32 f = world.AddForce(11, {.war = 60, .loyalty = 50});
    WithPerson(GetForceRuler(f), 67);
    world.GiveCity(f, 13);
    u32 officer = world.AddOfficer(f, 11, {.loyalty = 50});
    u32 p118 = WithPerson(world.AddOfficer(f, 13, {.loyalty = 50}), 118);
    u32 p170 = WithPerson(world.AddOfficer(f, 13, {.loyalty = 50}), 170);
    // Puts cities, gold, food and fame back to known values but leaves the officers' loyalty
    // alone, so that carries over from the first run into the second.
    auto setUp = [&] {
        SetCityPopulation(11, 10000);  // the square root is 100
        SetCityCommerce(11, 600);
        SetCityAgriculture(11, 800);
        SetCityFloodControl(11, 50);
        SetCityDefence(11, 500);
        SetCityLoyalty(11, 80);
        SetCityReserveSoldiers(11, 3000);
        SetCityLoyalty(13, 70);
        SetCityPopulation(13, 1000);
        SetCityReserveSoldiers(13, 0);
        // Starting from zero, the gold and food read after the burning are the gains alone.
        SetForceGold(f, 0);
        SetForceFood(f, 0);
        SetForceStoredFame(f, 500);
    };
    setUp();
    BurnCapital(2);
    // From 50, person 170 gains 10 and person 118 loses 10, while the force's fame rises by 50.
    EXPECT_EQ(GetOfficerLoyalty(p170), 60u);
    EXPECT_EQ(GetOfficerLoyalty(p118), 40u);
    EXPECT_EQ(GetForceStoredFame(f), 550u);
    EXPECT_EQ(GetCityOwner(11), f);

    setUp();
    BurnCapital(1);
    // w = war 60 - 10 = 50: gold + (100 x 600 / 6) x 51 / 100, food + (100 x 800 / 4) x 51 / 100.
    EXPECT_EQ(GetForceGold(f), 5100u);
    EXPECT_EQ(GetForceFood(f), 10200u);
    // Agriculture, flood control, commerce and defence fall to a fifth, as in 800 to 160;
    // population and loyalty fall to a half, as in 80 to 40.
    EXPECT_EQ(GetCityAgriculture(11), 160u);
    EXPECT_EQ(GetCityFloodControl(11), 10u);
    EXPECT_EQ(GetCityCommerce(11), 120u);
    EXPECT_EQ(GetCityDefence(11), 100u);
    EXPECT_EQ(GetCityPopulation(11), 5000u);
    EXPECT_EQ(GetCityLoyalty(11), 40u);
    EXPECT_EQ(GetCityReserveSoldiers(11), 0u);
    EXPECT_TRUE(IsCityUnowned(11));
    // City 13 pays for taking in the court with 30 of its 70 loyalty. It gains 2,000 people on top
    // of its 1,000 and all 3,000 reserves of city 11.
    EXPECT_EQ(GetCityLoyalty(13), 40u);
    EXPECT_EQ(GetCityPopulation(13), 3000u);
    EXPECT_EQ(GetCityReserveSoldiers(13), 3000u);
    EXPECT_EQ(GetOfficerCity(officer), 13u);
    EXPECT_EQ(GetOfficerCity(GetForceRuler(f)), 13u);
    EXPECT_EQ(GetOfficerLoyalty(officer), 40u);
    // He enters with the 40 left by the first run, loses 10 like the officer above and gains 10 of
    // his own.
    EXPECT_EQ(GetOfficerLoyalty(p118), 40u - 10 + 10);
    EXPECT_EQ(GetForceStoredFame(f), 400u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(HistoricalEvents, AProclamationRaisesLoyaltyAndGivesTheTitle)
{
    const struct {
        // The last two are the points added to loyalty. Everything starts at 50, so index 0 ends
        // at 60 for officers and 70 for cities, and index 4 at 55 and 60.
        u32 index, person, officers, cities;
    } cases[] = {{0, 35, 10, 20}, {1, 59, 10, 20}, {2, 60, 10, 20}, {3, 63, 10, 20}, {4, 31, 5, 10}};
    for (const auto& c : cases) {
        WorldFixture world;
        YearlyPresenter ui;
        u32 f = world.AddForce(20, {.loyalty = 50});
        WithPerson(GetForceRuler(f), c.person);
        world.GiveCity(f, 21);
        u32 o = world.AddOfficer(f, 21, {.loyalty = 50});
        SetCityLoyalty(20, 50);
        SetCityLoyalty(21, 50);
        Proclaim(c.index);
        EXPECT_EQ(GetOfficerLoyalty(o), 50 + c.officers) << c.index;
        EXPECT_EQ(GetCityLoyalty(20), 50 + c.cities) << c.index;
        EXPECT_EQ(GetCityLoyalty(21), 50 + c.cities) << c.index;
        EXPECT_TRUE(HasForceEmperorTitle(f)) << c.index;
    }
    // The seal's holder proclaims with result 2 and turns on the force of person 62.
    WorldFixture world;
    YearlyPresenter ui;
    ScriptBlocks scripts;
    u32 f = world.AddForce(20);
    WithPerson(GetForceRuler(f), 31);
    // The two 31s are unrelated: one is the ruler's person number, the other the number of the
    // item he holds.
    world.GiveItem(GetForceRuler(f), 31);
    u32 g = world.AddForce(30);
    WithPerson(GetForceRuler(g), 62);
    // Set to 0 so that the 100 checked below can only come from the event.
    SetForceHostility(f, g, 0);
    scripts.Add("@42089\n{result 2}");
    RunHistoricalGroup(2);
    EXPECT_TRUE(HasForceEmperorTitle(f));
    EXPECT_EQ(GetForceHostility(f, g), 100u);
}

// With the flag, person 85 rules a new force in city 1 and person 456 follows him. Without it the
// city stays and person 456 drops from loyalty 90 to 0. Persons 320 and 491 die and the flag ends
// clear in both runs.
TEST(HistoricalEvents, City1SecedesUnderItsGovernor)
{
    // Without event flag 79 the deaths and the loyalty losses alone; with it the secession.
    for (bool secedes : {false, true}) {
        WorldFixture world;
        YearlyPresenter ui;
        u32 f = world.AddForce(2);
        world.GiveCity(f, 1);
        u32 a = WithPerson(world.AddOfficer(f, 1), 85);
        u32 p456 = WithPerson(world.AddOfficer(f, 1, {.loyalty = 90}), 456);
        u32 p320 = WithPerson(world.AddOfficer(f, 2), 320);
        u32 player = world.AddForce(30);
        SetForcePlayerControlled(player);
        // He serves f openly but belongs in secret to the player's force, so the news of his death
        // concerns a person at the screen.
        u32 agent = WithPerson(world.AddOfficer(f, 2), 491);
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, player);
        if (secedes) {
            SetEventFlag(EVENT_FLAG_HOUSE_HEIR);
        }
        SecedeCity1(4);
        EXPECT_TRUE(IsOfficerDead(p320));
        EXPECT_TRUE(IsOfficerDead(agent));
        EXPECT_TRUE(ui.Showed(30045)) << "the agent's own force is told of his death";
        EXPECT_FALSE(TestEventFlag(EVENT_FLAG_HOUSE_HEIR));
        if (secedes) {
            // The number of the new force isn't known beforehand, so it is read from the owner of
            // city 1.
            u32 seceded = GetCityOwner(1);
            EXPECT_NE(seceded, f);
            EXPECT_EQ(GetForceRuler(seceded), a);
            EXPECT_EQ(GetOfficerForce(p456), seceded);
        } else {
            EXPECT_EQ(GetCityOwner(1), f);
            EXPECT_EQ(GetOfficerLoyalty(p456), 0u);
        }
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

}  // namespace
