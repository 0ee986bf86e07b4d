/*
 * Checks the monthly officer rules by building a small world through the fixture, calling one rule
 * directly (or the whole monthly pass), then comparing both the officers' state and the message
 * numbers that were told. Where chance decides, a test either scans seeds until the wanted case
 * turns up and asserts that it did, or accepts a range of results. Rounds that need an untouched
 * world call Restart() first and build their forces and officers again, since ids and seeds from
 * the round before no longer apply.
 */
#include <string>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "monthly_events/event_fixture.h"
#include "flow/officer_pass.h"
#include "platform/gbk.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/saves.h"

namespace {

using OfficerPassTest = EventTest;

// Cities are numbered from 1 and MAX_CITIES is itself a valid number. Marking them all spares a
// test from knowing which city an encounter will look at.
void SetStatusEverywhere(u16 mask)
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        SetCityStatusBits(city, mask);
    }
}

// ---- journeys -------------------------------------------------------------------------------

TEST_F(OfficerPassTest, ATenMonthJourneyMeetsEncountersAt9And3ReportsAt6AndComesHomeAt0)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    u32 traveller = world().AddTravellingOfficer(force, 16);
    // Each AdvanceJourney takes one month off, so nine calls leave 9 down to 1 and the tenth
    // brings him home.
    SetOfficerTravelMonths(traveller, 10);
    GiveOfficerSkill(traveller, SKILL_RAIN_PRAYER);  // famine relief always succeeds and always takes place
    SetStatusEverywhere(CITY_STATUS_BAD_HARVEST);
    // Starting well below 100 makes the loyalty of 100 at the end prove a rise.
    SetOfficerLoyalty(traveller, 60);

    for (u32 left = 9; left >= 1; --left) {
        // March lies within the months 2 to 6 that famine relief requires.
        SetDate(190, 3);
        AdvanceJourney(traveller);
        ASSERT_EQ(GetOfficerTravelMonths(traveller), left);
        ASSERT_TRUE(IsOfficerTravelling(traveller));
        // Relief clears the bad harvest of the city it helps, so the mark is renewed for the
        // encounter at 3 months left.
        SetStatusEverywhere(CITY_STATUS_BAD_HARVEST);
    }
    // One relief at 9 months left and one at 3; the renewed bad harvest would expose an encounter
    // in any other month by a higher count.
    EXPECT_EQ(TimesTold(37064), 2u);
    EXPECT_EQ(TimesTold(26010), 1u) << "the report at 6 months left";
    // Read just before the last step, so that only what the homecoming itself grants is measured.
    u32 before = GetOfficerExperience(traveller);
    AdvanceJourney(traveller);
    EXPECT_EQ(GetOfficerStatus(traveller), OFFICER_STATUS_ORDINARY);
    EXPECT_EQ(GetOfficerCity(traveller), 1u);
    EXPECT_EQ(GetOfficerLoyalty(traveller), 100u);
    EXPECT_EQ(GetOfficerExperience(traveller), before + 500);
    EXPECT_TRUE(Told(26007));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(OfficerPassTest, OnlyAPersonsTravellerInAForeignCityReports)
{
    u32 player = world().AddForce(1);
    MakePlayer(player);
    world().GiveCity(player, 2);
    u32 computer = world().AddForce(16);
    // Each traveller fails exactly one condition: this one serves a person but stands in his own
    // force's city, the other is in a foreign city but serves the computer.
    u32 atHome = world().AddTravellingOfficer(player, 2);
    u32 abroad = world().AddTravellingOfficer(computer, 2);
    for (u32 o : {atHome, abroad}) {
        // One step takes 7 to 6, the month in which a report is due.
        SetOfficerTravelMonths(o, 7);
        AdvanceJourney(o);
    }
    EXPECT_FALSE(Told(26010));
}

TEST_F(OfficerPassTest, ATravellerWhoseForceIsGoneStaysWhereHeIsAsAFreeOfficer)
{
    u32 force = world().AddForce(1);
    u32 traveller = world().AddTravellingOfficer(force, 16);
    // With one month left the next step is the homecoming, which has to find a place to return to.
    SetOfficerTravelMonths(traveller, 1);
    SetOfficerCity(GetForceRuler(force), 255);  // the ruler is nowhere
    AdvanceJourney(traveller);
    EXPECT_TRUE(IsOfficerFree(traveller));
    EXPECT_EQ(GetOfficerCity(traveller), 16u);
}

TEST_F(OfficerPassTest, CompanionsAndItemsComeOnlyAt9AndSparringOnlyAt3)
{
    // The first index is the encounter code, the second is 0 for 9 months left and 1 for 3. Codes
    // must stay below 10 to fit.
    bool seen[10][2] = {};
    for (u32 seed = 1; seed <= 120; ++seed) {
        for (u32 left : {9u, 3u}) {
            Restart();
            SetDateSeed(seed * 104729);
            u32 force = world().AddForce(1);
            u32 a = world().AddTravellingOfficer(force, 16, {.war = 80, .intelligence = 30, .compatibility = 5});
            world().AddFreeOfficer(16, {.war = 80, .intelligence = 20, .compatibility = 10});
            SeedRandom(static_cast<i32>(seed));
            u32 encounter = RunJourneyEncounters(a, left);
            seen[encounter][left == 9 ? 0 : 1] = true;
            ASSERT_TRUE(WorldInvariantsHold());
        }
    }
    // Each absence is paired with a presence in the other column from the same worlds and seeds,
    // so a false entry means the month excludes the encounter and not that the setup can't produce
    // it.
    EXPECT_TRUE(seen[ENCOUNTER_COMPANION][0]);
    EXPECT_FALSE(seen[ENCOUNTER_COMPANION][1]);
    EXPECT_TRUE(seen[ENCOUNTER_ITEM][0]);
    EXPECT_FALSE(seen[ENCOUNTER_ITEM][1]);
    EXPECT_TRUE(seen[ENCOUNTER_SPARRING][1]);
    EXPECT_FALSE(seen[ENCOUNTER_SPARRING][0]);
    EXPECT_TRUE(seen[ENCOUNTER_BRAWLER][0] && seen[ENCOUNTER_BRAWLER][1]);
}

TEST_F(OfficerPassTest, TheFirstEncounterThatTakesPlaceEndsTheList)
{
    u32 force = world().AddForce(1);
    u32 a = world().AddTravellingOfficer(force, 16);
    // Both skills and both disasters are present, so either encounter could take place and only
    // their order in the list decides.
    GiveOfficerSkill(a, SKILL_RAIN_PRAYER);
    GiveOfficerSkill(a, SKILL_HEALING);
    SetCityBadHarvest(16);
    SetCityPlague(16);
    SetDate(190, 4);
    EXPECT_EQ(RunJourneyEncounters(a, 9), ENCOUNTER_FAMINE_RELIEF);
    EXPECT_FALSE(HasCityBadHarvest(16));
    EXPECT_TRUE(HasCityPlague(16));
    // This call depends on the one before: with the harvest already relieved, famine relief no
    // longer takes place and the list goes on to the plague.
    EXPECT_EQ(RunJourneyEncounters(a, 3), ENCOUNTER_PLAGUE_HEALING);
    EXPECT_FALSE(HasCityPlague(16));
    // Famine relief needs a month from 2 to 6 and neither typhoon nor flood.
    SetCityBadHarvest(16);
    SetCityTyphoon(16);
    // Skill, month and bad harvest all still fit, which leaves the typhoon as the one obstacle.
    // Another encounter may still come up, hence the inequality.
    EXPECT_NE(RunJourneyEncounters(a, 9), ENCOUNTER_FAMINE_RELIEF);
}

TEST_F(OfficerPassTest, SparringOutcomeFromTheScoreDifference)
{
    // Each row holds the two scores and the outcome. The limits are inclusive: a difference of -15
    // gives 1 and -16 gives 0, while +25 still gives 2 and +26 gives 3. The scores are unsigned,
    // so a plain subtraction would wrap for the first three rows.
    const u32 cases[][3] = {{10, 25, 1}, {10, 26, 0}, {0, 100, 0}, {30, 30, 2}, {55, 30, 2}, {56, 30, 3}};
    for (const auto& [a, e, h] : cases) {
        EXPECT_EQ(CalcSparringOutcome(a, e), h) << a << " against " << e;
    }
}

TEST_F(OfficerPassTest, ACompanionJoinsTheTravellersForceWhenThePersonAgrees)
{
    // Each answer gets its own search, ending at the first seed that yields a companion.
    for (u32 answer : {1u, 0u}) {
        bool met = false;
        for (u32 seed = 1; seed <= 200 && !met; ++seed) {
            Restart();
            SetDateSeed(seed * 7919);
            u32 force = world().AddForce(1);
            MakePlayer(force);
            u32 a = world().AddTravellingOfficer(force, 16, {.intelligence = 99});
            u32 d = world().AddFreeOfficer(16, {.intelligence = 10, .compatibility = 3});
            // The question is asked inside RunJourneyEncounters, so the answer must be waiting
            // beforehand.
            QueueAnswers({answer});
            if (RunJourneyEncounters(a, 9) != ENCOUNTER_COMPANION) {
                continue;
            }
            met = true;
            EXPECT_TRUE(Told(37016));
            // On a yes the companion goes straight to the force's city 1 although the meeting was
            // in 16; on a no he keeps force 255 and stays put.
            EXPECT_EQ(GetOfficerForce(d), answer != 0 ? force : 255u);
            EXPECT_EQ(GetOfficerCity(d), answer != 0 ? 1u : 16u);
            EXPECT_TRUE(Told(answer != 0 ? 20049 : 26037));
            // The traveller at the upper left facing his companion; the answer in d's own window.
            using Seats = std::map<u32, std::set<u32>>;
            // The whole map is compared, so an extra speaker or a second position for either
            // officer fails too.
            EXPECT_EQ(SpeakerPositions(), (Seats{{a, {SPEAKER_UPPER_LEFT}}, {d, {SPEAKER_LOWER_RIGHT}}}));
            EXPECT_TRUE(WorldInvariantsHold());
        }
        EXPECT_TRUE(met);
    }
}

TEST_F(OfficerPassTest, TrainRandomAbilityRaisesOneStoredAbilityBelow99)
{
    world().AddForce(1);
    // Two abilities already stand at 99, which leaves charisma as the only possible choice: the
    // result is 4, and once it reaches 99 as well the next call returns 0.
    u32 a = world().AddOfficer(1, 1, {.intelligence = 99, .politics = 99, .charisma = 98});
    EXPECT_EQ(TrainRandomAbility(a), 4u);
    EXPECT_EQ(GetOfficerBaseCharisma(a), 99u);
    EXPECT_EQ(TrainRandomAbility(a), 0u);
    u32 b = world().AddOfficer(1, 1, {.intelligence = 50, .politics = 50, .charisma = 50});
    u32 gained = TrainRandomAbility(b);
    ASSERT_GE(gained, 2u);
    ASSERT_LE(gained, 4u);
    // The choice among the three is random, so the sum is checked: 150 before, 151 after, meaning
    // one ability rose by one point.
    EXPECT_EQ(GetOfficerBaseIntelligence(b) + GetOfficerBasePolitics(b) + GetOfficerBaseCharisma(b), 151u);
}

// ---- the report from abroad -----------------------------------------------------------------

TEST_F(OfficerPassTest, TheReportFromAbroadIsAssembledByItsFindings)
{
    // The flags say what the city contains, and parts lists the expected message numbers in order.
    // With owned false the other flags have no effect, because they are only applied to an owned
    // city.
    struct Case {
        const char* what;
        bool agent, special, wavering, unhappy, talent, owned;
        std::vector<u32> parts;
    };
    // The first row sets four conditions yet expects only two findings, 26011 and 26013. Rows with
    // fewer than two of those findings get 26016 next. The close is 26030 if anything was found, a
    // talent included; otherwise it is 26033 or 26032, depending on whether the city has an owner.
    const Case cases[] = {
        {"two findings end it", true, true, true, true, false, true, {26010, 26011, 26013, 26030}},
        {"the second finding in order", false, false, true, true, false, true, {26010, 26012, 26014, 26030}},
        {"one finding", false, false, true, false, false, true, {26010, 26012, 26016, 26030}},
        {"a talent", false, false, false, false, true, true, {26010, 26016, 26025, 26030}},
        {"nothing in a foreign city", false, false, false, false, false, true, {26010, 26016, 26033}},
        {"nothing in an unowned city", false, false, false, false, false, false, {26010, 26016, 26032}},
    };
    for (const Case& c : cases) {
        Restart();
        u32 home = world().AddForce(1);
        MakePlayer(home);
        u32 traveller = world().AddTravellingOfficer(home, 16);
        // ReportFromAbroad below draws the meeting itself, so the date seed is moved on until that
        // draw fails. The draw depends on the traveller's number, so he must exist first.
        for (u32 seed = 1; DateSeededChance(20, traveller, 0xFFFF); ++seed) {
            SetDateSeed(seed);  // no meeting
        }
        if (c.owned) {
            u32 other = world().AddForce(15);
            world().GiveCity(other, 16);
            SetCityLoyalty(16, c.unhappy ? 40 : 80);
            if (c.agent) {
                // Loyalty of 90 or more keeps these helpers from counting as wavering, which the
                // officer with 50 does.
                u32 agent = world().AddOfficer(other, 16, {.loyalty = 90});
                SetOfficerPlantedAgent(agent);
                // The secret force has to differ from the one he serves, hence 3 when that is 2.
                SetOfficerSecretForce(agent, other == 2 ? 3 : 2);
            }
            if (c.special) {
                MakeSpecialPerson(world().AddOfficer(other, 16, {.loyalty = 90}));
            }
            if (c.wavering) {
                world().AddOfficer(other, 16, {.loyalty = 50});
            }
            if (c.talent) {
                world().AddOfficer(other, 16, {.war = 90, .loyalty = 95});
            }
        }
        ReportPart parts[ABROAD_REPORT_MAX_PARTS];
        // The last officer argument is the person met. NO_OFFICER leaves the closing part to the
        // findings.
        u32 n = ComposeAbroadReport(traveller, 16, NO_OFFICER, parts);
        std::vector<u32> numbers;
        for (u32 i = 0; i < n; ++i) {
            numbers.push_back(parts[i].number);
        }
        EXPECT_EQ(numbers, c.parts) << c.what;
        // Somebody met abroad closes the report.
        u32 met = world().AddFreeOfficer(16);
        n = ComposeAbroadReport(traveller, 16, met, parts);
        EXPECT_EQ(parts[n - 1].number, 26031u) << c.what;
        EXPECT_EQ(parts[n - 1].args.officers[1], met) << c.what;
        ForgetTold();
        ReportFromAbroad(traveller, 16);
        // Only the opening is told as a numbered message with an OK; the remaining parts arrive
        // joined as one text in the second call.
        EXPECT_EQ(ToldNumbers(Shown::WITH_OK), std::vector<u32>{26010}) << c.what;
        EXPECT_FALSE(Calls()[1].text.empty()) << "the report's text, from the free data set";
    }
}

TEST_F(OfficerPassTest, AMeetingAbroadEndsTheReportAndMayRecruit)
{
    bool met = false;
    for (u32 seed = 1; seed <= 100 && !met; ++seed) {
        Restart();
        u32 home = world().AddForce(1);
        MakePlayer(home);
        u32 traveller = world().AddTravellingOfficer(home, 16);
        u32 stranger = world().AddFreeOfficer(16);
        SetDateSeed(seed);
        // The same draw as in the test above, but here it has to succeed, so seeds without a
        // meeting are skipped.
        if (!DateSeededChance(20, traveller, 0xFFFF)) {
            continue;
        }
        met = true;
        QueueAnswers({1});
        ReportFromAbroad(traveller, 16);
        std::vector<u32> numbers = ToldNumbers();
        // With a meeting the first message is 26009 in place of 26010.
        EXPECT_EQ(numbers.front(), 26009u);
        EXPECT_EQ(GetOfficerForce(stranger), home);
        EXPECT_EQ(GetOfficerCity(stranger), 1u);
        EXPECT_TRUE(Told(26036));
    }
    EXPECT_TRUE(met);
}

TEST_F(OfficerPassTest, TheReportBufferNeverOverflowsNorSplitsACharacter)
{
    ReportBuffer buffer;
    std::string line = Utf8ToGbk("中");
    std::string longText;
    for (u32 i = 0; i < 127; ++i) {
        longText += line;
    }
    // A round adds 1 + 127 * 2 = 255 bytes. That is odd, so the double-byte characters start at
    // even offsets in one round and odd in the next, and the cut is tried against both alignments.
    for (u32 i = 0; i < 20; ++i) {
        buffer.Append("a");
        buffer.Append(longText.c_str());
    }
    EXPECT_LE(buffer.Length(), ABROAD_REPORT_SIZE - 1);
    // One byte is kept for the terminator, and at most one more stays unused when a two-byte
    // character no longer fits.
    EXPECT_GT(buffer.Length(), ABROAD_REPORT_SIZE - 3);
    // Every double-byte character is whole: lead bytes pair up.
    const char* t = buffer.Text();
    std::size_t i = 0;
    while (t[i] != 0) {
        i += IsGbkLeadByte(static_cast<u8>(t[i])) ? 2 : 1;
    }
    // A lone lead byte at the end would make the walk step over the terminator and finish one past
    // the length.
    EXPECT_EQ(i, buffer.Length());
}

// ---- recovery, marks, wandering -------------------------------------------------------------

TEST_F(OfficerPassTest, AnInjuredOfficerRegainsStaminaOnlyOnceHealed)
{
    u32 force = world().AddForce(1);
    MakePlayer(force);
    u32 o = world().AddOfficer(force, 1, {.war = 60, .intelligence = 40, .politics = 40});
    SetOfficerInjury(o, 2);
    RecoverOfficer(o);
    EXPECT_EQ(GetOfficerInjury(o), 1u);
    EXPECT_EQ(GetOfficerStamina(o), 0u);
    RecoverOfficer(o);
    EXPECT_EQ(GetOfficerInjury(o), 0u);
    // The call that heals the last injury point also restores stamina: 200 / 20 + 1 = 11.
    EXPECT_EQ(GetOfficerStamina(o), (60u + 40 + 60 + 40) / 20 + 1);
    EXPECT_TRUE(Told(20030));
}

TEST_F(OfficerPassTest, ActedMarksAreClearedForServingAndTravellingOfficersOnly)
{
    u32 force = world().AddForce(1);
    u32 serving = world().AddOfficer(force, 1);
    u32 travelling = world().AddTravellingOfficer(force, 2);
    u32 free = world().AddFreeOfficer(3);
    for (u32 o : {serving, travelling, free}) {
        // All three are marked first, so that a mark left standing shows the officer was passed
        // over.
        SetOfficerActed(o);
        ClearActedMark(o);
    }
    EXPECT_FALSE(HasOfficerActed(serving));
    EXPECT_FALSE(HasOfficerActed(travelling));
    EXPECT_TRUE(HasOfficerActed(free));
}

TEST_F(OfficerPassTest, FreeOfficersWanderToANeighbourAboutHalfTheMonthsButAgentsStay)
{
    u32 wanderer = world().AddFreeOfficer(7);
    u32 agent = world().AddFreeOfficer(7);
    SetOfficerPlantedAgent(agent);
    u32 moves = 0;
    for (u32 m = 0; m < 200; ++m) {
        u32 from = GetOfficerCity(wanderer);
        WanderFreeOfficer(wanderer);
        WanderFreeOfficer(agent);
        u32 to = GetOfficerCity(wanderer);
        if (to != from) {
            ++moves;
            ASSERT_TRUE(AreCitiesAdjacent(from, to));
        }
    }
    // Even odds over 200 months give about 100 moves with a standard deviation near 7, so limits
    // 30 away leave room for chance.
    EXPECT_GT(moves, 70u);
    EXPECT_LT(moves, 130u);
    EXPECT_EQ(GetOfficerCity(agent), 7u);
    EXPECT_TRUE(WorldInvariantsHold());
}

// ---- agents and oaths -----------------------------------------------------------------------

TEST_F(OfficerPassTest, AgentsStirThePeopleInTheirFirstThreeMonthsAndAreRecalledAfterSix)
{
    u32 stirred = 0;
    for (i32 seed = 1; seed <= 40; ++seed) {
        Restart();
        u32 force = world().AddForce(1);
        u32 secret = world().AddForce(16);
        SetFame(secret, 300);
        u32 agent = world().AddOfficer(force, 1, {.intelligence = 100, .politics = 90});
        SetOfficerPlantedAgent(agent);
        SetOfficerSecretForce(agent, secret);
        SeedRandom(seed);
        for (u32 month = 1; month <= 6; ++month) {
            // Loyalty and countdown are reset every month, so a countdown found after the update
            // was started by that very update.
            SetCityLoyalty(1, 0);
            SetCityRevoltMonths(1, 0);
            UpdatePlantedAgent(agent);
            ASSERT_EQ(GetOfficerAgentMonths(agent), month);
            bool countdown = GetCityRevoltMonths(1) != 0;
            ASSERT_TRUE(month <= 3 || !countdown) << "month " << month;
            if (countdown) {
                ++stirred;
                EXPECT_EQ(GetCityRevoltForce(1), secret);
            }
        }
        // The seventh update performs the recall: he changes to the secret force, moves to its
        // city 16 and loses the agent mark.
        UpdatePlantedAgent(agent);
        ASSERT_EQ(GetOfficerForce(agent), secret);
        ASSERT_EQ(GetOfficerCity(agent), 16u);
        ASSERT_FALSE(IsOfficerPlantedAgent(agent));
        ASSERT_TRUE(WorldInvariantsHold());
    }
    // Three eligible months over 40 seeds give 120 chances, of which more than 20 must succeed.
    EXPECT_GT(stirred, 20u);
}

TEST_F(OfficerPassTest, AGovernorAgentIsNeverRecalled)
{
    u32 force = world().AddForce(1);
    u32 secret = world().AddForce(16);
    u32 agent = world().AddOfficer(force, 2);
    ASSERT_TRUE(IsOfficerGovernor(agent));
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, secret);
    // Six months served means an ordinary agent would be recalled by the very next update.
    SetOfficerAgentMonths(agent, 6);
    for (u32 m = 0; m < 5; ++m) {
        UpdatePlantedAgent(agent);
    }
    EXPECT_EQ(GetOfficerForce(agent), force);
    EXPECT_TRUE(IsOfficerPlantedAgent(agent));
}

TEST_F(OfficerPassTest, ALuredOfficerIsSwornToTheAgentsForce)
{
    u32 force = world().AddForce(1, {.compatibility = 0});
    u32 secret = world().AddForce(16);
    MakePlayer(secret);
    u32 agent = world().AddOfficer(force, 1, {.intelligence = 100});
    SetOfficerPlantedAgent(agent);
    SetOfficerSecretForce(agent, secret);
    // Shares city and compatibility with the target, but his high loyalty must keep him from being
    // lured.
    u32 loyal = world().AddOfficer(force, 1, {.loyalty = 95, .compatibility = 75});
    u32 target = world().AddOfficer(force, 1, {.loyalty = 20, .compatibility = 75});
    SetOfficerFaithfulness(target, 0);
    bool lured = false;
    // Stopping at the first success matters for the loyalty check: from 20, a fall of 1 to 3
    // points leaves 17 to 19.
    for (i32 seed = 1; seed <= 20 && !lured; ++seed) {
        SeedRandom(seed);
        TryLureOfficer(agent);
        lured = IsOfficerSecretlySworn(target);
    }
    ASSERT_TRUE(lured);
    EXPECT_TRUE(IsOfficerSwornTo(target, secret));
    EXPECT_GE(GetOfficerLoyalty(target), 17u);
    EXPECT_LE(GetOfficerLoyalty(target), 19u);
    EXPECT_FALSE(IsOfficerSecretlySworn(loyal));
    EXPECT_TRUE(Told(20020));
}

TEST_F(OfficerPassTest, ASecretOathLapsesInItsFourthMonthAgentOrNot)
{
    u32 force = world().AddForce(1);
    u32 secret = world().AddForce(16);
    MakePlayer(secret);
    u32 sworn = world().AddOfficer(force, 1);
    SetOfficerSecretlySworn(sworn);
    SetOfficerSecretForce(sworn, secret);
    // Holds both marks at once. They share one month counter and one secret force, so the lapse of
    // the oath must not wipe what the agent still needs.
    u32 swornAgent = world().AddOfficer(force, 2);
    SetOfficerPlantedAgent(swornAgent);
    SetOfficerSecretlySworn(swornAgent);
    SetOfficerSecretForce(swornAgent, secret);
    for (u32 month = 1; month <= 3; ++month) {
        RunOfficerMonthlyPass();
        ASSERT_TRUE(IsOfficerSecretlySworn(sworn)) << "month " << month;
        ASSERT_TRUE(IsOfficerSecretlySworn(swornAgent)) << "month " << month;
    }
    // The fourth pass ends both oaths and sets the counter back to 0, for the agent as well.
    RunOfficerMonthlyPass();
    for (u32 o : {sworn, swornAgent}) {
        EXPECT_FALSE(IsOfficerSecretlySworn(o));
        EXPECT_EQ(GetOfficerAgentMonths(o), 0u);
    }
    EXPECT_EQ(GetOfficerSecretForce(sworn), 255u);
    EXPECT_EQ(GetOfficerSecretForce(swornAgent), secret) << "still the agent of his force";
    EXPECT_EQ(TimesTold(20029), 2u);  // no advisor
}

}  // namespace
