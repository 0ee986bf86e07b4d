/*
 * Checks the yearly officers' tournament in a small built world: when it is held, how the bracket
 * is drawn and marked, how quick bouts are decided, who is sent and what is paid. The fixture
 * installs a scripted presenter that stands in for the person's choices and stores the brackets
 * shown. Tests of the whole event build forces first and then go through RunUntilHeld, because the
 * event may be skipped by chance. The other tests call the drawing, round, bout and choosing
 * functions directly, after fixing the random seed where chance plays a part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "flow/event_entry_points.h"
#include "flow/tournament.h"
#include "monthly_events/event_fixture.h"
#include "war/duel.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

constexpr u32 TOURNAMENT_FLAG = 128;

// Answers the person's pick from a queue of pairs (a pair with NO_OFFICER: a wrong answer) and
// keeps the brackets shown.
class ScriptedTournament : public TournamentPresenter {
public:
    // Returns true only when a valid pair was taken from the front of the queue. An empty queue
    // also answers false, so a test with a player's force must end its queue with a valid pair.
    bool PickFighters(u32, bool again, u32 out[2]) override
    {
        agains.push_back(again);
        if (picks.empty() || picks.front().first == NO_OFFICER) {
            // A queued wrong answer is used up, so the next question gets the next pair. The check
            // is needed because erasing from an empty vector is undefined.
            if (!picks.empty()) {
                picks.erase(picks.begin());
            }
            return false;
        }
        out[0] = picks.front().first;
        out[1] = picks.front().second;
        picks.erase(picks.begin());
        return true;
    }
    // Stores a copy, so each entry keeps the bracket as it stood at that moment even when the
    // caller goes on marking it.
    void ShowBracket(const TournamentBracket& b) override { shown.push_back(b); }
    std::vector<std::pair<u32, u32>> picks;
    std::vector<bool> agains;
    std::vector<TournamentBracket> shown;
};

class TournamentTest : public EventTest {
protected:
    TournamentTest()
    {
        // The setting and April 195 meet the calendar conditions, so a test has only to add
        // forces.
        SetTournamentPresenter(&script);
        ResetTournament();
        SetSetupFlags(TOURNAMENT_FLAG);
        SetDate(195, 4);
    }
    // Runs while script still exists, since members are destroyed after the destructor's body; the
    // presenter pointer is withdrawn before its target goes.
    ~TournamentTest() override { SetTournamentPresenter(nullptr); }

    // A force whose ruler (war 95) and one officer (war 85) can fight, in city `city`.
    u32 FightingForce(u32 city)
    {
        u32 f = world().AddForce(city, {.war = 95});
        // The map is ordered by force id, so fighters.begin() is the force with the lowest id. The
        // ruler comes first in the pair.
        fighters[f] = {GetForceRuler(f), world().AddOfficer(f, city, {.war = 85})};
        return f;
    }
    void MakeForces(u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            FightingForce(1 + i);
        }
    }
    // Runs the month's tournament, trying seeds until one is held (the chance of 50 to skip it).
    bool RunUntilHeld()
    {
        // Stopping at the first tournament held keeps the prizes to a single payment. A case that
        // expects none goes through all 30 seeds, and 30 even chances all missing is about one in
        // a billion.
        for (i32 seed = 1; seed <= 30; ++seed) {
            SeedRandom(seed);
            // Without this a message from an earlier try could be taken for this one's.
            ForgetTold();
            RunTournament();
            if (Told(29049)) {
                return true;
            }
        }
        return false;
    }

    ScriptedTournament script;
    std::map<u32, std::pair<u32, u32>> fighters;
};

TEST_F(TournamentTest, IsHeldOnlyInAprilOfTheYearsWithTheSettingAndFourForces)
{
    struct Case {
        const char* name;
        bool flag;
        u32 year, month, forces;
        bool held;
    } cases[] = {
        {"held", true, 195, 4, 4, true},
        {"five forces", true, 220, 4, 5, true},
        {"without the setting", false, 195, 4, 4, false},
        {"before 189", true, 188, 4, 4, false},
        {"after 220", true, 221, 4, 4, false},
        {"in May", true, 195, 5, 4, false},
        {"three forces", true, 195, 4, 3, false},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so forces from the case before do not count towards the
        // four. The map is emptied with it because its ids belong to the old world.
        Restart();
        fighters.clear();
        c.flag ? SetSetupFlags(TOURNAMENT_FLAG) : ClearSetupFlags(TOURNAMENT_FLAG);
        SetDate(c.year, c.month);
        MakeForces(c.forces);
        // In the three-force case this would be the fourth force if it counted. War 79 falls short
        // where 85 is enough.
        u32 weak = world().AddForce(20, {.war = 95});  // one fighter is not enough
        world().AddOfficer(weak, 20, {.war = 79});
        u32 gold = GetForceGold(weak);
        EXPECT_EQ(RunUntilHeld(), c.held) << c.name;
        // A force that cannot take part neither pays nor receives, even when the tournament is
        // held.
        EXPECT_EQ(GetForceGold(weak), gold) << c.name;
    }
}

TEST_F(TournamentTest, TheBracketKeepsOneFighterOfEachForceInEachHalf)
{
    u32 pairs[TOURNAMENT_FORCES][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    for (i32 seed = 1; seed <= 300; ++seed) {
        SeedRandom(seed);
        TournamentBracket b;
        DrawTournamentBracket(pairs, b);
        // Slots 0 to 3 are the upper half and 4 to 7 the lower. A set drops duplicates, so sizes
        // adding up to 8 mean four different fighters in each half.
        std::set<u32> upper(b.slots, b.slots + 4);
        std::set<u32> lower(b.slots + 4, b.slots + 8);
        ASSERT_EQ(upper.size() + lower.size(), 8u) << "seed " << seed;
        for (const auto& p : pairs) {
            // A set's count is 0 or 1, so unequal counts mean that exactly one of the two is in
            // this half.
            EXPECT_NE(upper.count(p[0]), upper.count(p[1])) << "seed " << seed;
            EXPECT_NE(lower.count(p[0]), lower.count(p[1])) << "seed " << seed;
        }
        EXPECT_TRUE(std::all_of(b.progress, b.progress + 8, [](u8 p) { return p == 1; }));
    }
}

TEST_F(TournamentTest, RoundsMarkEveryWinAndEndInOneFinal)
{
    MakeForces(4);
    for (bool watching : {false, true}) {
        for (i32 seed = 1; seed <= 20; ++seed) {
            SeedRandom(seed);
            TournamentBracket b;
            u32 pairs[TOURNAMENT_FORCES][2];
            u32 i = 0;
            for (const auto& [force, pair] : fighters) {
                pairs[i][0] = pair.first;
                pairs[i++][1] = pair.second;
            }
            DrawTournamentBracket(pairs, b);
            RunTournamentRounds(b, watching, false);
            // Everyone starts at 1. A win adds 2, 4 or 8 by round and a defeat takes the 1 away:
            // losing the second round leaves 2, losing the final 2 + 4 = 6, and the champion has 1
            // + 2 + 4 + 8 = 15. A multiset is compared because the draw decides the slots.
            std::multiset<u32> bytes(b.progress, b.progress + 8);
            // Four out in the first round, two in the second, the runner-up in the final.
            EXPECT_EQ(bytes, (std::multiset<u32>{0, 0, 0, 0, 2, 2, 6, 15})) << "seed " << seed;
            u32 champ = static_cast<u32>(std::find(b.progress, b.progress + 8, 15) - b.progress);
            u32 second = static_cast<u32>(std::find(b.progress, b.progress + 8, 6) - b.progress);
            EXPECT_EQ(b.slots[champ], b.champion);
            EXPECT_EQ(b.slots[second], b.runnerUp);
            EXPECT_NE(champ < 4, second < 4);  // the final joins the halves
        }
    }
}

TEST_F(TournamentTest, QuickBoutsFavourThePeerlessWarriorAmongEquals)
{
    u32 f = FightingForce(1);
    u32 a = world().AddOfficer(f, 1, {.war = 85});
    u32 b = world().AddOfficer(f, 1, {.war = 85});
    u32 c = world().AddOfficer(f, 1, {.war = 85});
    // The only difference set between c and the other two officers.
    GetOfficerProfile(c)->personId = 2;
    SeedRandom(11);
    u32 aWins = 0;
    u32 cWins = 0;
    for (u32 i = 0; i < 1000; ++i) {
        aWins += TournamentBoutWinner(a, b) == a;
        cWins += TournamentBoutWinner(c, b) == c;
    }
    // An even chance gives about 500 wins with a spread near 16, so 70 either way is wide enough
    // for equals, while 650 is far beyond luck.
    EXPECT_GT(aWins, 430u);
    EXPECT_LT(aWins, 570u);
    EXPECT_GT(cWins, 650u);
}

TEST_F(TournamentTest, AComputerSendsItsStrongestWithTheLesserKnownAheadOnEqualWar)
{
    u32 f = world().AddForce(1, {.war = 92});
    u32 famous = world().AddOfficer(f, 1, {.war = 92, .fame = 9000});
    u32 unknown = world().AddOfficer(f, 1, {.war = 92, .fame = 0});
    world().AddOfficer(f, 1, {.war = 80});
    // 99 x 99 = 9801 would beat both expected scores, so this officer is missing from the result
    // only because planted agents are passed over.
    u32 agent = world().AddOfficer(f, 1, {.war = 99});
    SetOfficerPlantedAgent(agent);
    u32 out[2];
    ChooseTournamentFighters(f, out);
    EXPECT_EQ(out[0], unknown);  // 92 x 92 + 1000
    EXPECT_EQ(out[1], famous);  // 92 x 92 + 100; the ruler adds nothing
}

TEST_F(TournamentTest, PrizesGoToTheChampionAndTheRunnerUp)
{
    MakeForces(4);
    // The forces are made alike, so one force's gold serves as the starting sum for whichever two
    // reach the final.
    u32 gold = GetForceGold(fighters.begin()->first);
    ASSERT_TRUE(RunUntilHeld());
    ASSERT_EQ(script.shown.size(), 2u);  // before the first bout and at the end
    const TournamentBracket& b = script.shown.back();
    u32 champion = b.champion;
    u32 runnerUp = b.runnerUp;
    EXPECT_EQ(GetOfficerFame(champion), 1000u);
    EXPECT_EQ(GetOfficerFame(runnerUp), 500u);
    u32 cf = GetOfficerForce(champion);
    u32 rf = GetOfficerForce(runnerUp);
    // A force has a fighter in each half, so both finalists can be its own; it then gets 10000 +
    // 2000.
    if (cf != rf) {
        EXPECT_EQ(GetForceGold(cf), gold + 10000);
        EXPECT_EQ(GetForceGold(rf), gold + 2000);
    } else {
        EXPECT_EQ(GetForceGold(cf), gold + 12000);
    }
    EXPECT_TRUE(Told(29055) && Told(29046));
}

TEST_F(TournamentTest, APersonPicksTwoAndMayWatch)
{
    MakeForces(4);
    u32 mine = fighters.begin()->first;
    MakePlayer(mine);
    // War 30 is far below what makes a force eligible, yet a person may still send this officer.
    u32 third = world().AddOfficer(mine, 1, {.war = 30});
    // The first pair is refused and the question comes again, which gives the false, true in
    // agains.
    script.picks = {{NO_OFFICER, NO_OFFICER}, {third, GetForceRuler(mine)}};
    QueueAnswers({1});
    ASSERT_TRUE(RunUntilHeld());
    EXPECT_EQ(script.agains, (std::vector<bool>{false, true}));
    EXPECT_EQ(TimesTold(29051), 1u);
    EXPECT_TRUE(Told(29042));  // watching
    ASSERT_EQ(script.shown.size(), 8u);  // the bracket before each of the seven bouts and at the end
    const TournamentBracket& b = script.shown.front();
    EXPECT_TRUE(std::count(b.slots, b.slots + 8, third) == 1);
    // No champion is named on the bracket until the final is fought.
    for (u32 i = 0; i + 1 < script.shown.size(); ++i) {
        EXPECT_EQ(script.shown[i].champion, NO_OFFICER) << "bracket " << i;
    }
    EXPECT_NE(script.shown.back().champion, NO_OFFICER);
}

}  // namespace
