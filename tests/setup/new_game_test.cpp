// A new game without screens: the scenario read in, the rulers chosen and placed, the
// registered officers, the fictional-mode switches and their randomisers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/scenario_compiler.h"
#include "flow/month.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "setup/new_game.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "war/battle_ai.h"
#include "war/battle_state.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/world.h"

namespace {

// HESHUAN_SOURCE_DIR must expand to a string literal, because it is joined to "/data" by the
// compiler before the std::string is built.
const std::string SOURCES = HESHUAN_SOURCE_DIR "/data";

// Compiles the free scenarios on the first call and hands out the same vector from then on, so a
// failed compile is reported in whichever test asks first. The result is shared and const: a test
// that wants a damaged record copies one first. The lambda checks with EXPECT_TRUE since
// ASSERT_TRUE cannot be used where a value is returned.
const std::vector<CompiledScenario>& Scenarios()
{
    static const std::vector<CompiledScenario> all = [] {
        std::vector<CompiledScenario> out;
        std::string error;
        EXPECT_TRUE(CompileFreeScenarios(SOURCES, &out, &error)) << error;
        return out;
    }();
    return all;
}

// Unlike Scenarios(), this compiles anew on each call and gives the caller a vector of his own,
// which he may patch byte by byte and write back as NBDATA.HN.
std::vector<uint8_t> RegisteredFile()
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(CompileRegisteredOfficers(SOURCES, &out, &error)) << error;
    return out;
}

// Replaces SNDATA.HN with an archive of exactly these records. The order matters, since
// LoadScenario counts from 1: the record at index 1 is scenario 2. A failed ASSERT here leaves
// this helper but not the test that called it.
void WriteScenarioFile(const ScopedGameDirs& dirs, const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(BuildIndexedArchive(records, &file));
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("SNDATA.HN"), file));
}

std::vector<std::vector<uint8_t>> FreeRecords()
{
    std::vector<std::vector<uint8_t>> records;
    for (const CompiledScenario& s : Scenarios()) records.push_back(s.record);
    return records;
}

// Each test starts from an empty world and a reset game state, with both data files written to
// directories of its own. No scenario is loaded yet: a test calls LoadScenario itself, or
// PrepareScenario when it also needs the registered officers.
class NewGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorld();
        ResetGameState();
        // The fixed seed makes every run draw the same numbers, so a failure in a test with random
        // parts can be repeated.
        SeedRandom(4321);
        WriteScenarioFile(dirs, FreeRecords());
        ASSERT_TRUE(WriteTestFile(dirs.UserPath("NBDATA.HN"), RegisteredFile()));
    }
    // g_packMem is a global block that would outlive the fixture object, so it is released after
    // each test.
    void TearDown() override { FreeMemoryBlock(&g_packMem); }

    // The first registered officer in use.
    static u32 FirstRegistered()
    {
        // Charisma 0 marks an unused slot, so being in use is read from the ability and not from
        // the status, which is DEAD for a registered officer who has not been chosen.
        for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_OFFICER; ++o)
            if (GetOfficerCharisma(o) != 0) return o;
        return NO_OFFICER;
    }
    // Lists the slots in use in ascending order, so its first entry is what FirstRegistered()
    // returns. The list is a snapshot: it stays as it was when a test later changes the officers'
    // charisma.
    static std::vector<u32> Registered()
    {
        std::vector<u32> out;
        for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_OFFICER; ++o)
            if (GetOfficerCharisma(o) != 0) out.push_back(o);
        return out;
    }
    // Gives the lowest-numbered city without an owner, or 255 if there is none. Ownership is read
    // anew on each call, so once a new ruler has been given the city, the next call finds a
    // different one.
    static u32 UnownedCity()
    {
        for (u32 c = 1; c <= MAX_CITIES; ++c)
            if (IsCityUnowned(c)) return c;
        return 255;
    }
    // The new-game steps up to the rulers' choice.
    void PrepareScenario(u32 n = 1)
    {
        // The old choices are cleared before the scenario is read, and the registered officers
        // come last because their births are fitted to the scenario's year. A test may call
        // PrepareScenario again to start over with the same world.
        ResetNewGameState();
        ASSERT_EQ(LoadScenario(n), ScenarioStatus::OK);
        ASSERT_TRUE(EnableRegisteredOfficers());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the directories exist
    // for as long as a test reads or writes its files.
    ScopedGameDirs dirs;
};

TEST_F(NewGameTest, LoadScenarioKeepsTheTitlesSettingsAndStartsWithoutACurrentForce)
{
    StoreOptionFlags(OPTION_MUSIC | OPTION_SHOW_BATTLES | OPTION_NEW_GAME);
    // 0x0040 stands beside the named flag so that the comparison below covers the whole word: a
    // load that kept just the registered-officers bit would fail.
    StoreStateFlags(GAME_STATE_REGISTERED_OFFICERS | 0x0040);
    StoreSetupFlags(0x00A5);
    SetMessageSpeed(4);
    // Both globals get values other than the "none" values expected below, so the test fails if
    // LoadScenario leaves them alone.
    g_currentForce = 3;
    g_currentRuler = 7;
    ASSERT_EQ(LoadScenario(2), ScenarioStatus::OK);
    EXPECT_EQ(GetOptionFlags(), u32{OPTION_MUSIC | OPTION_SHOW_BATTLES | OPTION_NEW_GAME});
    EXPECT_EQ(GetStateFlags(), u32{GAME_STATE_REGISTERED_OFFICERS | 0x0040});
    EXPECT_EQ(GetSetupFlags(), 0x00A5u);
    EXPECT_EQ(GetMessageSpeed(), 4u);
    EXPECT_EQ(GetScenarioNumber(), 2u);
    EXPECT_EQ(g_currentForce, 255u);
    EXPECT_EQ(g_currentRuler, u32{NO_OFFICER});
    // Scenario 2 is at index 1, as the vector counts from 0 and LoadScenario from 1.
    EXPECT_EQ(GetScenarioOfficerCount(), Scenarios()[1].officerCount);
    for (u32 o = 1; o <= GetScenarioOfficerCount(); ++o)
        ASSERT_EQ(std::memcmp(GetOfficerExtra(o), &g_defaultOfficerExtra, sizeof(OfficerExtra)), 0) << o;
    EXPECT_TRUE(WorldInvariantsHold());
}

// A game after another plays its battles as the same game started first: the battle is reset,
// the computer's plan of the last game's battles (an officer of that game) with it.
TEST_F(NewGameTest, ANewGameKeepsNothingOfTheLastGamesBattles)
{
    // Both values differ from the neutral ones, so a reset that skipped either global would show.
    g_plannedTarget = 7;
    g_targetCity = 3;
    ResetNewGameState();
    EXPECT_EQ(g_plannedTarget, NO_OFFICER);
    EXPECT_EQ(g_targetCity, NO_CITY);
}

// Each case breaks the same good record in one way, so the status returned can come from that one
// rule. The year and the empty force slot then show that a refused record was not partly copied
// into the world.
TEST_F(NewGameTest, ABadScenarioRecordIsRefusedAndTheWorldStaysAsItWas)
{
    std::vector<uint8_t> good = Scenarios()[0].record;
    std::vector<uint8_t> tooMany = good;
    // 293 is one above the limit of 292. The record keeps its length, so the size checks have no
    // reason to refuse it and the count alone decides.
    StoreU16Le(tooMany.data() + SCENARIO_OFFICER_COUNT_OFFSET, 293);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> shorter(good.begin(), good.begin() + 5000);
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        ScenarioStatus status;
    } cases[] = {
        {"more than 292 officers", tooMany, ScenarioStatus::TOO_MANY_OFFICERS},
        {"a byte too many", longer, ScenarioStatus::WRONG_SIZE},
        {"shorter than its blocks", shorter, ScenarioStatus::TOO_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteScenarioFile(dirs, {c.record});
        ResetWorld();
        // The year serves as a marker: a load that wrote anything over it before refusing the
        // record would change the 250 checked below.
        SetYear(250);
        EXPECT_EQ(LoadScenario(1), c.status);
        EXPECT_EQ(GetYear(), 250u);
        EXPECT_TRUE(IsForceSlotEmpty(1));
    }
    // The record is good this time but the archive holds just one, so asking for scenario 2 fails
    // on the number and not on the contents.
    WriteScenarioFile(dirs, {good});
    EXPECT_EQ(LoadScenario(2), ScenarioStatus::NO_SUCH_SCENARIO);
}

TEST_F(NewGameTest, RegisteredOfficersComeInAtTheScenariosYearOnceEachTime)
{
    ASSERT_EQ(LoadScenario(1), ScenarioStatus::OK);
    ASSERT_TRUE(EnableRegisteredOfficers());
    u32 o = FirstRegistered();
    ASSERT_NE(o, u32{NO_OFFICER});
    u32 birth = GetOfficerBirth(o);
    // Officer 400 gets a birth that no record backs. If each call shifted the births it found in
    // the world, the two calls below would move this 50 and also change the birth noted above.
    SetOfficerBirth(400, 50);
    ASSERT_TRUE(EnableRegisteredOfficers());
    ASSERT_TRUE(EnableRegisteredOfficers());
    EXPECT_EQ(GetOfficerBirth(o), birth);
    EXPECT_EQ(GetOfficerBirth(400), 50u) << "officers without a record do not drift";
    EXPECT_TRUE(TestStateFlag(GAME_STATE_REGISTERED_OFFICERS));
    EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_DEAD);

    // A record whose skills lie outside the game's tables is an unused slot; so are the empty
    // slots of the file, and neither leaves a bad id in the world.
    std::vector<uint8_t> file = RegisteredFile();
    // The file holds 3100 bytes of states, then profiles of 38 bytes, with the skill plan at byte
    // 23 of a profile. For the second slot that is 3100 + 38 + 23 = 3161. A plan of 40 makes the
    // whole record count as unused, so the charisma read back is 0.
    file[3100 + 38 * (o - FIRST_REGISTERED_OFFICER) + 23] = 40;  // skill plan
    ASSERT_TRUE(WriteTestFile(dirs.UserPath("NBDATA.HN"), file));
    ASSERT_TRUE(EnableRegisteredOfficers());
    EXPECT_EQ(GetOfficerCharisma(o), 0u);
    WorldProblem problem;
    EXPECT_TRUE(ValidateWorld(&problem)) << problem.what << " " << problem.id;

    std::remove(dirs.UserPath("NBDATA.HN").c_str());
    // The earlier successful calls left the flag set. It is cleared first, so that the last check
    // shows the failed call did not set it again.
    ClearStateFlags(GAME_STATE_REGISTERED_OFFICERS);
    EXPECT_FALSE(EnableRegisteredOfficers());
    EXPECT_FALSE(TestStateFlag(GAME_STATE_REGISTERED_OFFICERS));
}

TEST_F(NewGameTest, NewRulerStatsFollowHisAbilities)
{
    WorldFixture world;
    u32 force = world.AddForce(5, {.war = 80, .intelligence = 70});
    u32 ruler = GetForceRuler(force);
    // Ambition, calmness and bravery are fixed before the call, so that the exact figures below do
    // not hang on what the fixture gives an officer by default. Stored fame is held to a range of
    // 300 to 500 instead of one number.
    SetOfficerAmbition(ruler, 10);
    SetOfficerCalmness(ruler, 5);
    SetOfficerBravery(ruler, 6);
    SetNewRulerStats(ruler, force, 0);
    EXPECT_EQ(GetOfficerSoldiers(ruler), 12000u);
    EXPECT_EQ(GetOfficerTraining(ruler), 55u);
    EXPECT_EQ(GetOfficerMorale(ruler), 48u);
    EXPECT_EQ(GetForceGold(force), 5400u);
    EXPECT_EQ(GetForceFood(force), 17000u);
    EXPECT_GE(GetForceStoredFame(force), 300u);
    EXPECT_LE(GetForceStoredFame(force), 500u);
    EXPECT_EQ(GetOfficerLoyalty(ruler), 100u);
    EXPECT_EQ(GetOfficerStamina(ruler), 100u);

    u32 sub = world.AddOfficer(force, 5, {.war = 50, .intelligence = 50});
    SetOfficerAmbition(sub, 3);
    SetOfficerCompatibility(sub, GetOfficerCompatibility(ruler) + 30);
    // Noted after the ruler's own call has filled the stores, so the last check compares against
    // 5400 and catches a subordinate's call that sets or adds gold.
    u32 gold = GetForceGold(force);
    SetNewRulerStats(sub, force, 2);
    EXPECT_EQ(GetOfficerSoldiers(sub), 2600u);
    EXPECT_EQ(GetOfficerLoyalty(sub), 90u);
    EXPECT_EQ(GetForceGold(force), gold) << "a subordinate does not touch the force's stores";
}

TEST_F(NewGameTest, TheRulersChoiceKeepsItsLimits)
{
    PrepareScenario();
    u32 forces = GetForceCount();
    ASSERT_GE(forces, 3u);
    // Eight people at most.
    for (u32 f = 1; f <= forces; ++f) TogglePlayerForce(f);
    EXPECT_EQ(g_playerRulerCount, std::min(forces, MAX_PLAYER_RULERS));
    TogglePlayerForce(1);
    EXPECT_FALSE(IsForcePlayerControlled(1));
    EXPECT_EQ(g_playerRulerCount, std::min(forces, MAX_PLAYER_RULERS) - 1);

    // Only registered officers of 15 and over may found a force.
    u32 candidates[120];
    EXPECT_EQ(ListNewRulerCandidates(candidates), NewRulerRefusal::NONE);
    // Births are stored less 100. In the year 190 this stores 80, and 190 - 100 - 80 gives an age
    // of 10, below the 15 needed.
    for (u32 o : Registered()) SetOfficerBirth(o, GetYear() - 100 - 10);
    EXPECT_EQ(ListNewRulerCandidates(candidates), NewRulerRefusal::ALL_TOO_YOUNG);
    EXPECT_EQ(candidates[0], u32{NO_OFFICER});
    // Registered() is called once for the loop, so setting charisma to 0 does not shorten the list
    // while it is being walked. With every slot unused the refusal changes from too young to
    // nobody registered.
    for (u32 o : Registered()) SetOfficerCharisma(o, 0);
    EXPECT_EQ(ListNewRulerCandidates(candidates), NewRulerRefusal::NO_REGISTERED_OFFICERS);
    EXPECT_STREQ(GetNewRulerRefusalText(NewRulerRefusal::NO_REGISTERED_OFFICERS), "没有登录新武将。"_gbk);
}

TEST_F(NewGameTest, NewRulersTakeOnlyTheThreeSlotsAfterTheScenariosForces)
{
    PrepareScenario();
    u32 base = GetForceCount();
    // Give the registered officers enough people: every one old enough, as many as needed.
    std::vector<u32> reg = Registered();
    // Three officers become rulers and the fourth is needed to show that one more is refused.
    ASSERT_GE(reg.size(), 4u);
    for (u32 i = 0; i < 3; ++i) {
        u32 slot = FoundNewRuler(reg[i]);
        EXPECT_EQ(slot, base + 1 + i);
        // The city is assigned inside the loop because UnownedCity() looks at the owners again:
        // without the assignment the next founder would be offered the same city.
        SetNewRulerCity(slot, UnownedCity());
        TogglePlayerForce(slot);
    }
    EXPECT_EQ(g_newRulerCount, 3u);
    u32 list[120];
    EXPECT_EQ(ListNewRulerCandidates(list), NewRulerRefusal::TOO_MANY_NEW_RULERS);
    EXPECT_EQ(FoundNewRuler(reg[3]), NO_FORCE);

    // Only the three slots the screen shows are searched: with them taken, a free slot further
    // on is not given to a new ruler.
    PrepareScenario();
    // The rulers are written straight into the slots, past FoundNewRuler, so the count of new
    // rulers does not rise. The refusal must therefore be NO_FREE_SLOT, from the search of the
    // slots, and not TOO_MANY_NEW_RULERS as above.
    for (u32 i = 1; i <= 3; ++i) SetForceRuler(base + i, reg[i]);
    ASSERT_TRUE(IsForceSlotEmpty(base + 4));
    EXPECT_EQ(FindNewRulerSlot(), NO_FORCE);
    EXPECT_EQ(ListNewRulerCandidates(list), NewRulerRefusal::NO_FREE_SLOT);
    EXPECT_EQ(FoundNewRuler(reg[0]), NO_FORCE);
    // The founding failed for want of a slot, so it must not have changed the officer's status on
    // the way.
    EXPECT_EQ(GetOfficerStatus(reg[0]), OFFICER_STATUS_DEAD);
}

TEST_F(NewGameTest, UnchoosingANewRulerFreesHisCityAndHisPeople)
{
    PrepareScenario();
    std::vector<u32> reg = Registered();
    u32 city = UnownedCity();
    u32 slot = FoundNewRuler(reg[0]);
    ASSERT_NE(slot, NO_FORCE);
    SetNewRulerCity(slot, city);
    EXPECT_EQ(GetCityOwner(city), slot);
    // TogglePlayerForce returns the new state: true here as the force becomes a player's, false
    // further down when the same call takes it back and undoes the whole founding.
    EXPECT_TRUE(TogglePlayerForce(slot));
    u32 subs[2] = {reg[1], reg[2]};
    SetNewRulerSubordinates(slot, subs, 2);
    EXPECT_EQ(GetOfficerStatus(reg[1]), OFFICER_STATUS_ORDINARY);
    u32 candidates[120];
    ListNewRulerCandidates(candidates);
    EXPECT_EQ(candidates[0], reg[3]) << "the ruler and his subordinates are no longer candidates";

    EXPECT_FALSE(TogglePlayerForce(slot));
    EXPECT_TRUE(IsCityUnowned(city));
    EXPECT_EQ(GetForceRuler(slot), u32{NO_OFFICER});
    for (u32 o : {reg[0], reg[1], reg[2]}) EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_DEAD) << o;
    EXPECT_EQ(g_newRulerCount, 0u);
    EXPECT_EQ(g_playerRulerCount, 0u);
    for (u16 s : g_newRulerSubordinates[0]) EXPECT_EQ(s, NO_OFFICER);

    // A founding whose city choice was cancelled is undone too.
    slot = FoundNewRuler(reg[0]);
    AbandonNewRuler(slot);
    EXPECT_EQ(GetForceRuler(slot), u32{NO_OFFICER});
    EXPECT_EQ(GetOfficerStatus(reg[0]), OFFICER_STATUS_DEAD);
    EXPECT_EQ(FindNewRulerSlot(), slot);
}

TEST_F(NewGameTest, SetUpNewGameLeavesAConsistentWorldWithItsPeopleAndNewRulers)
{
    std::vector<u32> reg;
    {
        // Loaded here just to learn the registered officers, a free city and the number of forces
        // for the choices. SetUpNewGame does its own loading: it is called again below with no
        // preparation in between.
        PrepareScenario();
        reg = Registered();
    }
    NewGameChoices choices;
    choices.scenario = 1;
    choices.playerForces = {2};
    NewRulerChoice founder;
    founder.officer = reg[0];
    founder.city = 0;
    for (u32 c = 1; c <= MAX_CITIES; ++c)
        if (IsCityUnowned(c)) {
            founder.city = c;
            break;
        }
    founder.subordinates = {reg[1], reg[2]};
    choices.newRulers = {founder};
    choices.settings.difficulty = 2;
    choices.settings.messageSpeed = 0;
    choices.settings.registeredOfficers = true;
    u32 forcesBefore = GetForceCount();

    ASSERT_EQ(SetUpNewGame(choices), NewGameStatus::STARTED);
    EXPECT_TRUE(WorldInvariantsHold());
    // The founder takes the first slot after the scenario's forces, so a scenario with 10 forces
    // would put him in slot 11.
    u32 slot = forcesBefore + 1;
    EXPECT_EQ(GetForceCount(), forcesBefore + 1);
    EXPECT_EQ(GetForceRuler(slot), reg[0]);
    EXPECT_TRUE(IsForcePlayerControlled(slot));
    EXPECT_TRUE(IsForcePlayerControlled(2));
    EXPECT_FALSE(IsForcePlayerControlled(1));
    EXPECT_EQ(GetCityOwner(founder.city), slot);
    EXPECT_EQ(GetOfficerCity(reg[1]), founder.city);
    EXPECT_EQ(GetOfficerForce(reg[2]), slot);
    EXPECT_NE(GetForceAdvisor(slot), u32{NO_OFFICER});
    EXPECT_GE(GetCityLoyalty(founder.city), 60u);
    EXPECT_LT(GetCityLoyalty(founder.city), 70u);
    EXPECT_EQ(GetOfficerStatus(reg[3]), OFFICER_STATUS_WAITING) << "the unused one appears later";
    EXPECT_EQ(GetDifficulty(), 2u);
    EXPECT_EQ(GetSetupFlags(), 0u);

    // Without the registered officers, the ones not chosen never appear.
    choices.settings.registeredOfficers = false;
    // The setting governs just the officers nobody picked. The founder is still made a ruler with
    // it switched off, while reg[3] stays dead instead of waiting.
    ASSERT_EQ(SetUpNewGame(choices), NewGameStatus::STARTED);
    EXPECT_EQ(GetOfficerStatus(reg[3]), OFFICER_STATUS_DEAD);
    EXPECT_EQ(GetOfficerStatus(reg[0]), OFFICER_STATUS_RULER);
    EXPECT_TRUE(WorldInvariantsHold());

    struct Bad {
        const char* what;
        NewGameChoices choices;
    };
    // Each bad choice is a copy of one that has just been accepted, with a single field changed,
    // so nothing else can cause the refusal. The ruler's city of force 1 is read from the world
    // the last setup left behind.
    NewGameChoices ownedCity = choices;
    ownedCity.newRulers[0].city = GetForceRulerCity(1);
    NewGameChoices notRegistered = choices;
    notRegistered.newRulers[0].officer = 5;
    NewGameChoices noSuchForce = choices;
    noSuchForce.playerForces = {20};
    for (const Bad& b : {Bad{"an owned city", ownedCity}, Bad{"a scenario officer", notRegistered},
                         Bad{"an empty slot", noSuchForce}}) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(SetUpNewGame(b.choices), NewGameStatus::BAD_CHOICE);
    }
}

TEST_F(NewGameTest, TheFictionalSwitchesApplyOnlyInTheFictionalMode)
{
    PrepareScenario();
    // All eight low switches are set while the fictional mode is off. They must come back cleared,
    // and the byte-for-byte copy of the profiles shows that none of them was acted on first.
    StoreSetupFlags(0xFF);
    ClearOptionFlags(OPTION_FICTIONAL);
    std::vector<uint8_t> before(sizeof g_officerProfiles);
    std::memcpy(before.data(), g_officerProfiles, before.size());
    ApplyFictionalSetup();
    EXPECT_EQ(GetSetupFlags(), 0u);
    EXPECT_EQ(std::memcmp(before.data(), g_officerProfiles, before.size()), 0);

    StoreSetupFlags(SETUP_BLOOD_RELATIONS | SETUP_SPECIAL_SKILLS | SETUP_TREASURES | SETUP_HOSTILITY);
    SetOptionFlags(OPTION_FICTIONAL);
    ApplyFictionalSetup();
    EXPECT_TRUE(WorldInvariantsHold());
    // With the blood-relations switch on, the living scenario officers must end without family
    // number or parent. Dead ones are passed over, so nothing is claimed about them.
    for (u32 o = 1; o <= GetScenarioOfficerCount(); ++o) {
        if (IsOfficerDead(o)) continue;
        EXPECT_EQ(GetOfficerKinGroup(o), 0u);
        EXPECT_EQ(GetOfficerParentId(o), u32{NO_OFFICER});
    }
}

TEST(Randomisers, SkillsDrawnForAbilitiesComeFromTheClassOrItsPresets)
{
    WorldFixture world;
    u32 force = world.AddForce(1);
    u32 o = GetForceRuler(force);
    // The pairs cover both abilities high, one high and the other low, the reverse, and both low.
    // The row number is the class used to index the candidates and the presets below.
    const u32 classes[4][2] = {{90, 90}, {90, 10}, {10, 90}, {10, 10}};
    const std::vector<std::vector<u32>> candidates = {
        {0, 1, 2, 6, 10, 11, 14, 15, 17, 19, 23, 25, 28, 29, 30, 31},
        {9, 10, 12, 15, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29, 30, 31},
        {0, 1, 2, 3, 6, 8, 9, 10, 11, 12, 14, 16, 24, 25, 28, 29},
        {3, 5, 7, 9, 12, 16, 17, 18, 19, 20, 23, 24, 26, 27, 28, 0},
    };
    const std::vector<std::vector<u32>> presets = {
        {0, 29, 13, 26, 14, 4},  {6, 8, 25, 4, 15, 13}, {20, 18, 28, 24, 22, 13},
        {23, 19, 31, 30, 17, 4}, {27, 7, 9, 21, 16, 8},
    };
    // These are indices into presets. A repeated number has no effect on the check, which asks
    // whether any of the four matches.
    const u32 classPresets[4][4] = {{0, 1, 2, 3}, {2, 2, 3, 3}, {0, 0, 1, 1}, {2, 3, 4, 4}};
    const int rolls = 2000;
    int presetRolls = 0;
    for (int cls = 0; cls < 4; ++cls) {
        SCOPED_TRACE(cls);
        for (int i = 0; i < rolls; ++i) {
            RandomizeSkillsForAbilities(o, classes[cls][0], classes[cls][1]);
            ASSERT_LT(GetOfficerSkillPlan(o), 16u);
            std::vector<u32> skills;
            for (u32 slot = 0; slot < 6; ++slot) skills.push_back(GetOfficerPlannedSkill(o, slot));
            bool fromClass = true;
            for (u32 s : skills)
                fromClass = fromClass && std::count(candidates[cls].begin(), candidates[cls].end(), s) == 1;
            std::vector<u32> sorted = skills;
            std::sort(sorted.begin(), sorted.end());
            // Six different skills, all from the class's candidates, are an ordinary draw. Sorting
            // a copy puts equal skills side by side for adjacent_find and leaves the slot order in
            // skills intact, which the comparison with a preset needs. Preset 0 cannot slip
            // through for class 0, since 13, 26 and 4 are not among its candidates.
            if (fromClass && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) continue;
            // Not a draw from the class: it must be one of the class's presets (each holds a
            // skill outside its class).
            bool isPreset = false;
            for (u32 k : classPresets[cls]) isPreset = isPreset || skills == presets[k];
            ASSERT_TRUE(isPreset);
            ++presetRolls;
        }
    }
    // Of the 8000 rolls, more than 240 and fewer than 560 must be presets, that is between 3 and 7
    // in a hundred.
    EXPECT_GT(presetRolls, rolls * 4 * 3 / 100);
    EXPECT_LT(presetRolls, rolls * 4 * 7 / 100);
}

TEST(Randomisers, RandomSkillsAvoidSkill26ForTheTalentedAndRarelyTake4And13)
{
    WorldFixture world;
    u32 force = world.AddForce(1, {.intelligence = 95, .politics = 85});
    u32 o = GetForceRuler(force);
    ASSERT_TRUE(IsOfficerTalented(o));
    int rare = 0;
    int common = 0;
    const int rolls = 3000;
    for (int i = 0; i < rolls; ++i) {
        RandomizeOfficerSkills(o);
        for (u32 slot = 0; slot < 6; ++slot) {
            u32 s = GetOfficerPlannedSkill(o, slot);
            ASSERT_NE(s, 26u);
            rare += (s == 4 || s == 13);
            // Skills 5 and 14 serve as the yardstick for 4 and 13. If nine draws in ten of the
            // rare pair are repeated, 1000 common hits go with about 100 rare ones. The check
            // below fails from 250, which leaves wide room for chance.
            common += (s == 5 || s == 14);
        }
    }
    EXPECT_LT(rare * 4, common) << "skills 4 and 13 are drawn again nine times in ten";
}

TEST(Randomisers, TreasuresEndEvenWhenNobodyCanTakeThem)
{
    {
        WorldFixture world;
        // All items start without an owner, so one handed out wrongly would show. A draw that went
        // on until it found a taker would not fail here but hang.
        for (u32 item = 0; item < ITEM_COUNT; ++item) SetItemOwnerEntry(item, NO_OFFICER);
        RandomizeTreasures();  // no serving officer at all
        for (u32 item = 0; item < ITEM_COUNT; ++item) EXPECT_EQ(GetItemOwner(item), u32{NO_OFFICER});
    }
    {
        WorldFixture world;
        u32 force = world.AddForce(1);
        world.AddOfficer(force, 1);
        // The world is not rebuilt between seeds, so each later round starts from the owners the
        // one before it left, and the invariants are checked after every round.
        for (int seed = 0; seed < 20; ++seed) {
            SeedRandom(seed);
            RandomizeTreasures();  // two people, fifteen weapons
            EXPECT_TRUE(WorldInvariantsHold());
        }
    }
}

}  // namespace
