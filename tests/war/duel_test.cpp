/*
 * Checks the rules of a duel and the course it takes. Fixed tables pin down the arithmetic of
 * powers, chances and losses; other tests set up a Duel by hand and try one step, or run whole
 * duels over many seeds and then read the end state from the global g_duel. What a duel shows goes
 * to the one registered DuelPresenter: the recorder answers whether something was said or played,
 * the log keeps the exact order. Results repeat only if SeedRandom is called before the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "war/battle_defeat.h"
#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/duel.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

// Records what a duel asked to show.
class DuelRecorder : public DuelPresenter {
public:
    // The two lists hold their pairs in different order: lines are side then message, effects are
    // effect then side. Said therefore compares the second member and Played the first.
    void Say(const Duel&, u32 side, u32 message, u32) override { lines.push_back({side, message}); }
    void Effect(const Duel&, u32 effect, u32 side) override { effects.push_back({effect, side}); }
    void Show(const Duel& d, u32) override
    {
        minX = std::min({minX, d.fighters[0].x, d.fighters[1].x});
        maxX = std::max({maxX, d.fighters[0].x, d.fighters[1].x});
    }
    bool Said(u32 message) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.second == message; });
    }
    bool Played(u32 effect) const
    {
        return std::any_of(effects.begin(), effects.end(), [&](const auto& e) { return e.first == effect; });
    }
    std::vector<std::pair<u32, u32>> lines;
    std::vector<std::pair<u32, u32>> effects;
    i32 minX = 1 << 20;
    i32 maxX = -(1 << 20);
};

// Logs each step a duel shows, in order: what a player sees and hears.
class DuelLog : public DuelPresenter {
public:
    void Show(const Duel& d, u32 frames) override
    {
        // Side 1 is written before side 0, so "show 30@16 0@320 /12" means side 1 in pose 30 at x
        // 16, side 0 in pose 0 at x 320, for 12 frames. The tests that search the log rely on this
        // order.
        Add("show " + Pose(d, 1) + " " + Pose(d, 0) + " /" + std::to_string(frames));
    }
    void Say(const Duel&, u32 side, u32 message, u32 code) override
    {
        Add("say " + std::to_string(side) + " " + std::to_string(message) + " " + std::to_string(code));
    }
    // Logging the end of a line as its own event lets a test prove what happens while the line is
    // still up.
    void EndSay(const Duel&, u32 side, u32) override { Add("end " + std::to_string(side)); }
    void Wait(const Duel&, u32 tenths) override { Add("wait " + std::to_string(tenths)); }
    void Effect(const Duel&, u32 effect, u32 side) override
    {
        // For a sound the last argument is the number of the sound, not a side, so it is logged
        // without the effect number: "sound 33".
        Add(effect == DUEL_EFFECT_SOUND ? "sound " + std::to_string(side)
                                        : "effect " + std::to_string(effect) + " " + std::to_string(side));
    }
    std::vector<std::string> events;

private:
    // "pose@x" of one side.
    static std::string Pose(const Duel& d, u32 side)
    {
        return std::to_string(d.fighters[side].pose) + "@" + std::to_string(d.fighters[side].x);
    }
    void Add(std::string e) { events.push_back(std::move(e)); }
};

class DuelTest : public BattleTest {
protected:
    // The recorder is registered by address. A test that wants a DuelLog registers its own in
    // place of it, and must unregister that log before it goes out of scope.
    DuelTest() { SetDuelPresenter(&recorder); }
    ~DuelTest() override { SetDuelPresenter(nullptr); }

    // Makes an officer without a unit on the map, which is enough for a tournament bout or a
    // hand-made duel. Bravery and calmness are set outright so that the chances depending on them
    // are known.
    u32 Officer(u32 war, u32 bravery = 3, u32 calmness = 3)
    {
        u32 o = world.AddOfficer(forces[1], DEFENDER_CITY, {.war = war});
        SetOfficerBravery(o, bravery);
        SetOfficerCalmness(o, calmness);
        return o;
    }
    // A duel between two made-up fighters, set up by hand.
    static Duel Fighters(u32 mode, i32 strength0, i32 strength1)
    {
        // The braces zero everything, but 0 is a valid side, so "nobody" has to be written in
        // explicitly for winner, actor, striker and substitute. Officers, positions, attack and
        // defence stay 0 until the test fills in those it needs.
        Duel d{};
        d.mode = mode;
        d.winner = d.actor = d.striker = DUEL_NO_SIDE;
        d.substitute = NO_OFFICER;
        d.fighters[0].strength = strength0;
        d.fighters[1].strength = strength1;
        return d;
    }

    DuelRecorder recorder;
};

// The level is what the two powers together are brought towards, and it falls as the stronger one
// rises: 168 at 50, 134 from 99 up. Each side gets half the difference, rounded down: 99 and 20
// make 119, 15 short of 134, so both gain 7. For 10 and 150 the sum is 26 too high: 150 - 13 + 1
// is 138, while 10 stops at 0 and ends as 1.
TEST(DuelRules, PowersAreBalancedTowardTheLevelOfTheStronger)
{
    struct Case {
        u32 g, h, attackG, attackH;
    } cases[] = {
        {50, 50, 84, 84},  // level 168: both raised by 34
        {99, 20, 106, 27},  // level 134: both raised by 7
        {120, 100, 78, 58},  // above 99 the level stays 134: both cut by 43, plus 1
        {10, 150, 1, 138},  // a cut never goes below 0 before the 1 is added
        {0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        u32 g = 0;
        u32 h = 0;
        BalanceDuelPowers(c.g, c.h, &g, &h);
        EXPECT_EQ(g, c.attackG) << c.g << " vs " << c.h;
        EXPECT_EQ(h, c.attackH) << c.g << " vs " << c.h;
    }
}

// The function may name side 1, side 0 or nobody, so the chances are measured by counting over
// many draws. The power of side 1 is passed first, and the wins are indexed by side. For 200
// against 110 the raw gap is 90, but capping makes it 0, which puts the pair among the near
// equals.
TEST(DuelRules, PowerGapDecidesOnlyAboveTenAndCapsAt110)
{
    struct Case {
        u32 power1, power0;
        u32 minPercentSide1, maxPercentSide1, minPercentSide0, maxPercentSide0;
    } cases[] = {
        {90, 50, 25, 35, 0, 0},  // a gap of 40: the stronger wins 30% of the time, the weaker never
        {50, 90, 0, 0, 25, 35},
        {60, 50, 0, 2, 0, 2},  // within 10: 1% for either
        {200, 110, 0, 2, 0, 2},  // both capped at 110
    };
    for (const Case& c : cases) {
        // Seeding for each case keeps its count the same when rows are added or moved.
        SeedRandom(7);
        u32 wins[2] = {0, 0};
        const u32 n = 4000;
        for (u32 i = 0; i < n; ++i) {
            u32 side = PowerGapWinnerOf(c.power1, c.power0);
            if (side != DUEL_NO_SIDE) {
                ++wins[side];
            }
        }
        // The bounds are multiplied up instead of dividing the wins, so nothing is rounded: 25% of
        // 4000 asks for at least 1000 wins and 35% allows at most 1400. For the 1% chance about 40
        // wins are expected and 80 allowed; its lower bound of 0 demands none.
        EXPECT_GE(wins[1] * 100, c.minPercentSide1 * n) << c.power1 << " vs " << c.power0;
        EXPECT_LE(wins[1] * 100, c.maxPercentSide1 * n) << c.power1 << " vs " << c.power0;
        EXPECT_GE(wins[0] * 100, c.minPercentSide0 * n) << c.power1 << " vs " << c.power0;
        EXPECT_LE(wins[0] * 100, c.maxPercentSide0 * n) << c.power1 << " vs " << c.power0;
    }
}

TEST(DuelRules, WeakFightersBlockAndLoseAtEvenOdds)
{
    // A defence below 3 against an attack below 2 would divide 0 by 0.
    EXPECT_EQ(DuelBlockChance({0, 2}, {1, 0}), 50u);
    // The defender's values come first and the attacker's second, each as attack then defence. A
    // third of the defence, 30, stands against half the attack, 30, which gives 30 of 60, or 50%.
    // In the line above both quotients round down to 0, and the chance is set to even.
    EXPECT_EQ(DuelBlockChance({0, 90}, {60, 0}), 50u);  // 30 vs 30
    EXPECT_EQ(DuelLoss({0, 0}, {0, 0}), 30u);
    // The loss is 60 times the attack's share of attack plus defence: 300 of 400 is 75%, so 45.
    // With both at 0 the share counts as a half, which gives the 30 above.
    EXPECT_EQ(DuelLoss({0, 100}, {300, 0}), 45u);  // 60 x 75%
}

// The bonus is added to the war that already includes the item. It hangs on the person, and for
// person 22 on age too: nothing at 55 and 60, 3 at 70, 7 at 91. Person 40 stands for those who get
// none.
TEST_F(DuelTest, PowerFollowsTheWarriorsOwnBonuses)
{
    struct Case {
        u32 person, age, bonus;
    } cases[] = {
        {8, 30, 7}, {22, 55, 0}, {22, 60, 0}, {22, 70, 3}, {22, 91, 7}, {1, 30, 4}, {40, 30, 0},
    };
    for (const Case& c : cases) {
        u32 o = Officer(80);
        world.GiveItem(o, 15);
        GetOfficerProfile(o)->personId = static_cast<u16>(c.person);
        // The value stored lies 99 below the current year less the age, so for age 55 it is the
        // year minus 154. The ASSERT confirms the age before the power is judged by it.
        SetOfficerBirth(o, GetYear() - 99 - c.age);
        ASSERT_EQ(GetOfficerAge(o), c.age);
        EXPECT_EQ(CalcDuelPower(o), GetOfficerWar(o) + c.bonus) << "person " << c.person << " aged " << c.age;
    }
    u32 peerless = Officer(80);
    world.GiveItem(peerless, 15);
    GetOfficerProfile(peerless)->personId = 2;
    // The item must really raise his war above 80, or the next check could not tell the bare value
    // from the armed one.
    ASSERT_GT(GetOfficerWar(peerless), 80u);
    EXPECT_EQ(CalcDuelPower(peerless), 80u + 16);  // his bare war, the weapon left aside
}

// The first 40 points lost do not count: at strength 132 of 272, 140 are gone and 100 count as
// spent. Bravery 5 then adds 10% to the attack, 80 to 88, and calmness 3 adds 6% to the defence,
// 84.8 cut to 84. The hothead's 14% is taken from the raised value: 92 becomes 104.88, cut to 104.
// At zero strength 232 are spent, and 15 per 10000 of that is 34.8%, which takes 80 to 107.
TEST_F(DuelTest, StrikeValuesGrowAsStrengthIsSpent)
{
    struct Case {
        i32 strength;
        u32 bravery, calmness, exchange, attack, defence;
    } cases[] = {
        {272, 5, 3, 0, 80, 80},  // nothing spent yet
        {132, 5, 3, 5, 88, 84},  // 100 spent: bravery 10, calmness 6 per 10000
        {132, 7, 7, 5, 92, 92},  // 7 counts as 15
        {132, 7, 1, 2, 104, 81},  // a hothead adds 14% in the first five exchanges
        {132, 7, 1, 5, 92, 81},  {-5, 7, 7, 5, 107, 107},  // below zero counts as zero: 232 spent
    };
    for (const Case& c : cases) {
        Duel d = Fighters(DUEL_MODE_BATTLE, c.strength, 272);
        d.exchange = c.exchange;
        d.fighters[0].officer = Officer(50, c.bravery, c.calmness);
        d.fighters[0].attack = 80;
        d.fighters[0].defence = 80;
        DuelStrikeValues v = DuelAttackValues(d, 0);
        EXPECT_EQ(v.attack, c.attack) << c.strength << "/" << c.bravery << "/" << c.calmness;
        EXPECT_EQ(v.defence, c.defence) << c.strength << "/" << c.bravery << "/" << c.calmness;
    }
}

// A side's share is its strength out of both together: 100 of 250 is 40%. It runs when the share
// is no higher than the limit its bravery sets, so 40 against 40 runs and 40 against 36 stands. At
// strength 39 even bravery 0 does not run. The rows come in mirrored pairs to show that both sides
// follow the same rule.
TEST_F(DuelTest, TheLosingSideFleesByItsBravery)
{
    struct Case {
        i32 strength0, strength1;
        u32 bravery0, bravery1, mode, flees;
    } cases[] = {
        {150, 100, 3, 1, DUEL_MODE_BATTLE, 1},  // side 1 has 40%: bravery 1 (40) runs
        {150, 100, 3, 2, DUEL_MODE_BATTLE, DUEL_NO_SIDE},  // bravery 2 (36) stands
        {150, 39, 3, 7, DUEL_MODE_BATTLE, DUEL_NO_SIDE},  // too weak to run
        {100, 150, 1, 3, DUEL_MODE_BATTLE, 0},
        {100, 150, 2, 3, DUEL_MODE_BATTLE, DUEL_NO_SIDE},
        {39, 150, 0, 3, DUEL_MODE_BATTLE, DUEL_NO_SIDE},
        {150, 100, 3, 0, DUEL_MODE_TOURNAMENT, DUEL_NO_SIDE},  // nobody runs from a bout
    };
    for (const Case& c : cases) {
        Duel d = Fighters(c.mode, c.strength0, c.strength1);
        d.fighters[0].officer = Officer(50, c.bravery0);
        d.fighters[1].officer = Officer(50, c.bravery1);
        EXPECT_EQ(DuelFleeingSide(d), c.flees) << c.strength0 << " vs " << c.strength1;
    }
}

// The chance to cut down depends on both riders, the chance to turn back on the fleeing one alone.
// Against the veteran a plain officer is cut down with 55, the swift one with 1 and the one with
// item 27 with 0. When fleeing, the veteran turns back with 45 and the swift one with 0, the
// others with 10.
TEST_F(DuelTest, AChaseFavoursHorsesAndTheSwift)
{
    u32 plain = Officer(50);
    u32 swift = Officer(50);
    GetOfficerProfile(swift)->personId = 8;
    u32 veteran = Officer(50);
    GetOfficerProfile(veteran)->personId = 22;
    u32 rider = Officer(50);
    world.GiveItem(rider, 27);
    struct Case {
        u32 fleeing, pursuer, cutDown, turnBack;
    } cases[] = {
        {plain, plain, 10, 10}, {rider, veteran, 0, 10},  {swift, veteran, 1, 0},
        {plain, swift, 0, 10},  {plain, veteran, 55, 10}, {veteran, plain, 10, 45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DuelCutDownChance(c.fleeing, c.pursuer), c.cutDown);
        EXPECT_EQ(DuelTurnBackChance(c.fleeing), c.turnBack);
    }
}

// Both units are nearly spent on purpose: if a bout took its strength from stamina, they would
// start with 27 instead of 272.
TEST_F(DuelTest, ABoutStartsAtFullStrengthAndNeverEndsInFlight)
{
    u32 a = AddUnit(1, 5, 5);
    u32 b = AddUnit(3, 5, 6);
    SetUnitStamina(a, 10);
    SetUnitStamina(b, 10);
    u32 draws = 0;
    for (i32 seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        // Assigning an empty recorder clears it in place, so the registered address stays valid
        // and nothing from the seed before is counted.
        recorder = {};
        u32 w = RunTournamentDuel(a, b);
        EXPECT_NE(g_duel.state, DUEL_FLIGHT);
        EXPECT_FALSE(g_duel.substituteUsed);
        EXPECT_FALSE(recorder.Said(11008)) << "seed " << seed;
        if (w == NO_OFFICER) {
            ++draws;
            // A draw: twenty exchanges, or both beaten in the same one.
            bool bothDown = g_duel.fighters[0].strength <= 0 && g_duel.fighters[1].strength <= 0;
            // A draw has just two causes here, and since flight is ruled out above, either the
            // exchanges ran out or both strengths are gone.
            EXPECT_TRUE(g_duel.exchange == DUEL_MAX_EXCHANGES || bothDown) << "seed " << seed;
            EXPECT_TRUE(recorder.Said(12022) && recorder.Said(12025));
        } else {
            EXPECT_TRUE(recorder.Said(39019));
        }
    }
    EXPECT_EQ(GetUnitStamina(a), 10u);  // a bout leaves the units alone
    // Both bounds are needed to show that the draw branch and the winner branch of the loop have
    // each been run.
    EXPECT_GT(draws, 0u);
    EXPECT_LT(draws, 200u);

    SeedRandom(3);
    // Preparing alone is enough to see the starting strength. The units still have stamina 10,
    // which the bout ignores and the battle duel turns into 10% of 272, 27.2 cut to 27.
    PrepareDuel(g_duel, a, b, DUEL_MODE_TOURNAMENT);
    EXPECT_EQ(g_duel.fighters[0].strength, 272);
    EXPECT_EQ(g_duel.fighters[1].strength, 272);
    PrepareDuel(g_duel, a, b, DUEL_MODE_BATTLE);
    EXPECT_EQ(g_duel.fighters[1].strength, 27);  // 10% of the bar
}

// The same unequal pair fights once with kin group 0 and once sharing group 5. Group 0 means no
// family, so two officers who both have it are not kinsmen. Between kinsmen the death blow must
// not be played, though the winner's line still is.
TEST_F(DuelTest, KinsmenAreSparedTheDeathBlow)
{
    for (u32 kin : {0u, 5u}) {
        u32 a = world.AddOfficer(forces[1], DEFENDER_CITY, {.war = 95, .kinGroup = kin});
        u32 b = world.AddOfficer(forces[3], ATTACKER_CITY, {.war = 40, .kinGroup = kin});
        ASSERT_EQ(AreKinsmen(a, b), kin != 0);
        u32 decided = 0;
        for (i32 seed = 1; seed <= 60; ++seed) {
            SeedRandom(seed);
            recorder = {};
            // A draw has no loser to strike, so it tells nothing about the death blow and is left
            // out of the count.
            if (RunTournamentDuel(a, b) == NO_OFFICER) {
                continue;
            }
            ++decided;
            EXPECT_TRUE(recorder.Said(39019));  // the winner still speaks
            EXPECT_EQ(recorder.Played(DUEL_EFFECT_DEATH_BLOW), kin == 0) << "seed " << seed;
        }
        // Without a minimum of decided bouts the checks above could pass by never being reached.
        EXPECT_GT(decided, 10u);
    }
}

// Both fighters start with strength 1, so a single exchange brings at least one of them to 0 and
// settles the duel. Strength stops at exactly 0, and the winner has to be the side that still has
// some.
TEST_F(DuelTest, BothBeatenInOneExchangeIsADraw)
{
    u32 a = Officer(50);
    u32 b = Officer(50);
    u32 found = 0;
    for (i32 seed = 1; seed <= 300; ++seed) {
        SeedRandom(seed);
        Duel d = Fighters(DUEL_MODE_TOURNAMENT, 1, 1);
        d.fighters[0].officer = a;
        d.fighters[1].officer = b;
        d.fighters[0].attack = d.fighters[1].attack = 50;
        d.fighters[0].defence = d.fighters[1].defence = 50;
        d.state = DUEL_EXCHANGE;
        DuelExchange(d);
        if (d.fighters[0].strength == 0 && d.fighters[1].strength == 0) {
            ++found;
            EXPECT_EQ(d.state, DUEL_DRAW);
            EXPECT_EQ(d.winner, DUEL_NO_SIDE);
        } else {
            EXPECT_EQ(d.state, DUEL_DECIDED);
            EXPECT_EQ(d.winner, d.fighters[0].strength == 0 ? 1u : 0u);
        }
    }
    // The double defeat depends on chance, so the seeds must contain at least one, or the draw was
    // never tested.
    EXPECT_GT(found, 0u);
}

// An injury of 2 months costs 2 x 4 = 8 points: war and power go from 80 to 72, attack from 90 to
// 82. Defence 2 is smaller than the loss and must stop at 0, since an unsigned value would wrap
// round to a huge one.
TEST_F(DuelTest, AnInjuryCostsWarPowerAndBothStrikeValuesOnce)
{
    u32 a = Officer(80);
    Duel d = Fighters(DUEL_MODE_BATTLE, 272, 272);
    DuelFighter& f = d.fighters[0];
    f.officer = a;
    f.war = f.power = 80;
    f.attack = 90;
    f.defence = 2;
    InjureFighter(d, 2, 0);
    EXPECT_EQ(f.war, 72u);  // 4 a month
    EXPECT_EQ(f.power, 72u);
    EXPECT_EQ(f.attack, 82u);
    EXPECT_EQ(f.defence, 0u);
    EXPECT_TRUE(recorder.Said(11013));
    // A fighter already hurt is not hurt again: the longer injury neither lowers his war further
    // nor replaces the 2 months on record.
    InjureFighter(d, 4, 0);
    EXPECT_EQ(f.war, 72u);
    EXPECT_EQ(GetOfficerInjury(a), 2u);
}

// Each of the other units tests one condition. The best stands 2 cells from the challenged officer
// with war 85; the far one is stronger but 4 cells away, and the ruler is stronger and next to him
// but is passed over.
TEST_F(DuelTest, ASubstituteStepsInOnceFromTheChallengedCamp)
{
    SetDifficulty(0);
    u32 challenger = AddUnit(3, 5, 4, {.war = 70});
    u32 challenged = AddUnit(1, 5, 5, {.war = 60});
    u32 weaker = AddUnit(1, 6, 5, {.war = 65});
    u32 best = AddUnit(1, 5, 7, {.war = 85});
    u32 far = AddUnit(1, 9, 5, {.war = 99});
    u32 ruler = AddRulerUnit(1, 4, 5, {.war = 99});
    for (u32 o : {challenger, challenged, weaker, best, far, ruler}) {
        SetUnitStamina(o, 60);
    }
    EXPECT_EQ(FindDuelSubstitute(challenger, challenged), best);
    SetUnitStamina(best, 59);  // tired: he must match the challenger in stamina too
    // With the best ruled out the answer is nobody, so the weaker neighbour is not taken either:
    // his war of 65 is below the challenger's 70.
    EXPECT_EQ(FindDuelSubstitute(challenger, challenged), NO_OFFICER);
    SetUnitStamina(best, 90);

    SeedRandom(5);
    Duel d;
    // The officer passed first becomes side 1 and the second side 0, so the challenged officer,
    // who may be replaced, is fighter 0.
    PrepareDuel(d, challenger, challenged, DUEL_MODE_BATTLE);
    d.fighters[0].strength = 80;
    d.fighters[0].x = 150;
    // Puts the opponent 64 in front of fighter 0, whichever way he faces: 214 or 86. After the
    // change the two must stand 96 apart.
    d.fighters[1].x = d.fighters[0].facesRight ? 214 : 86;
    d.fighters[1].strength = 172;
    d.exchange = 9;
    ASSERT_TRUE(CheckDuelSubstitute(d));
    EXPECT_EQ(d.fighters[0].officer, best);
    EXPECT_EQ(d.fighters[0].strength, PercentOf(90, 272));
    EXPECT_EQ(std::abs(d.fighters[0].x - d.fighters[1].x), 96);
    // The opponent had lost 272 - 172 = 100, so a tenth gives him back 10 and he goes on with 182.
    EXPECT_EQ(d.fighters[1].strength, 172 + 10);  // a tenth of what it had lost
    EXPECT_EQ(d.fighters[1].rage, 5u);
    u32 g = 0;
    u32 h = 0;
    // The powers are balanced afresh for the new pair. Side 1 is passed first, so g is his value
    // and h that of the substitute.
    BalanceDuelPowers(d.fighters[1].power, d.fighters[0].power, &g, &h);
    EXPECT_EQ(d.fighters[0].attack, h);
    EXPECT_EQ(d.fighters[1].attack, g);
    // The officer who leaves takes his remaining strength back to his unit as stamina: 80 of 272
    // is 29.4%, cut to 29.
    EXPECT_EQ(GetUnitStamina(challenged), 29u);  // 80 of 272
    EXPECT_TRUE(recorder.Said(12019) && recorder.Said(12018));
    // Brings fighter 0 back into trouble, so that the refusal comes from the one substitute
    // already used and not from his having strength to spare.
    d.fighters[0].strength = 10;
    d.fighters[0].x = 150;
    EXPECT_FALSE(CheckDuelSubstitute(d));  // once per duel

    Duel bout;
    PrepareDuel(bout, challenger, challenged, DUEL_MODE_TOURNAMENT);
    bout.fighters[0].strength = 50;
    bout.fighters[0].x = 150;
    EXPECT_FALSE(CheckDuelSubstitute(bout));
}

TEST_F(DuelTest, ABattleDuelWritesStrengthBackToTheUnits)
{
    u32 a = AddUnit(3, 5, 4, {.war = 80});
    u32 b = AddUnit(1, 5, 5, {.war = 75});
    u32 results[3] = {0, 0, 0};
    for (i32 seed = 1; seed <= 150; ++seed) {
        SeedRandom(seed);
        // The duel writes stamina back to the units, so without this reset the later seeds would
        // start with worn fighters.
        SetUnitStamina(a, 100);
        SetUnitStamina(b, 100);
        recorder = {};
        u32 w = RunBattleDuel(a, b);
        ++results[w == a ? 0 : w == b ? 1 : 2];
        EXPECT_GE(GetUnitStamina(a), 1u);
        EXPECT_GE(GetUnitStamina(b), 1u);
        EXPECT_EQ(g_duelPartner, NO_OFFICER);
        // The first officer passed is side 1, so when a wins the loser is fighter 0. With no
        // winner this picks fighter 1 merely to have a valid one, which is why the check below
        // asks for a winner first.
        const DuelFighter& loser = g_duel.fighters[w == a ? 0 : 1];
        if (w != NO_OFFICER && loser.strength <= 0) {
            EXPECT_EQ(GetUnitStamina(loser.officer), 1u);  // never left at 0
        }
        if (w == NO_OFFICER && g_duel.state == DUEL_FLIGHT) {
            EXPECT_TRUE(recorder.Said(11009));  // an escape
        }
    }
    // All three outcomes, a win for either officer and no winner, have to turn up among the seeds
    // for the checks above to mean anything.
    EXPECT_GT(results[0], 0u);
    EXPECT_GT(results[1], 0u);
    EXPECT_GT(results[2], 0u);
}

}  // namespace

namespace {

TEST_F(DuelTest, EachFighterEntersNamesHimselfAndTheyWalkTogether)
{
    u32 a = Officer(60);
    u32 b = Officer(60);
    DuelLog log;
    SetDuelPresenter(&log);
    SeedRandom(1);
    RunTournamentDuel(a, b);
    SetDuelPresenter(nullptr);
    // Seed 1 puts side 1 on the left (x 16), side 0 on the right (x 320). A sound is heard as
    // the step that carries it is shown.
    ASSERT_GE(log.events.size(), 40u);
    // Covers the entrances and the first two steps of the approach. Entering, a fighter moves 2 at
    // a time, 16 to 24 in four steps; approaching, both move 8 at once, 24 to 32 and 312 to 304.
    // The line's code 133 is heard as sound 33 before the line ends.
    const std::vector<std::string> expected = {
        "wait 15",
        // Side 1: three entrance poses, four 2-pixel steps in, the talk, the line with its horn.
        "show 30@16 0@320 /12",
        "show 29@16 0@320 /12",
        "show 7@16 0@320 /12",
        "show 1@18 0@320 /4",
        "show 2@20 0@320 /4",
        "show 3@22 0@320 /4",
        "show 4@24 0@320 /4",
        "show 13@24 0@320 /4",
        "show 14@24 0@320 /4",
        "show 13@24 0@320 /4",
        "show 0@24 0@320 /4",
        "say 1 39000 133",
        "sound 33",
        "end 1",
        "show 0@24 30@320 /12",
        "show 0@24 29@320 /12",
        "show 0@24 7@320 /12",
        "show 0@24 1@318 /4",
        "show 0@24 2@316 /4",
        "show 0@24 3@314 /4",
        "show 0@24 4@312 /4",
        "show 0@24 13@312 /4",
        "show 0@24 14@312 /4",
        "show 0@24 13@312 /4",
        "show 0@24 0@312 /4",
        "say 0 39005 133",
        "sound 33",
        "end 0",
        // The approach: both at once, the horse heard on the first step.
        "sound 34",
        "sound 34",
        "show 1@32 1@304 /4",
        "show 2@40 2@296 /4",
    };
    // Only the opening is compared, since the rest depends on how the fight goes. The size check
    // above keeps this range within the log.
    const std::vector<std::string> opening(log.events.begin(), log.events.begin() + expected.size());
    EXPECT_EQ(opening, expected);
}

TEST_F(DuelTest, ALineCarriesItsMotionPauseOrSound)
{
    struct Case {
        u32 code;
        std::vector<std::string> between;  // what comes between the line and its end
    };
    const Case cases[] = {
        {SAY_TALK, {"show 13@100 0@200 /4", "show 14@100 0@200 /4", "show 13@100 0@200 /4", "show 0@100 0@200 /4"}},
        {SayWait(7), {"wait 7"}},
        {SaySound(35), {"sound 35"}},
        // The shout leans in two pixels and back: a line never moves a fighter for good.
        {SayShout(36),
         {"sound 36", "show 15@100 0@200 /4", "show 16@102 0@200 /4", "show 16@102 0@200 /4", "show 0@100 0@200 /4"}},
    };
    for (const Case& c : cases) {
        Duel d = Fighters(DUEL_MODE_BATTLE, 272, 272);
        // The speed is what appears as the frame count, the /4 in the expected steps.
        d.speed = 4;
        d.fighters[1].x = 100;
        d.fighters[1].facesRight = 1;
        d.fighters[0].x = 200;
        DuelLog log;
        SetDuelPresenter(&log);
        DuelSay(d, 1, 12000, c.code);
        SetDuelPresenter(nullptr);
        // The motion, pause or sound must lie between the line and its end, so the expected log is
        // built as line, the case's events, end.
        std::vector<std::string> expected = {"say 1 12000 " + std::to_string(c.code)};
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        expected.push_back("end 1");
        EXPECT_EQ(log.events, expected) << "code " << c.code;
    }
}

TEST_F(DuelTest, FeintsCountersAndTheBoutsFinishAreShown)
{
    // Hotheads of one strength fight long and counter often; a great gap ends bouts at once.
    const u32 pairs[2][2] = {{Officer(60, 7, 0), Officer(60, 7, 0)}, {Officer(100), Officer(30)}};
    // These gather over all the seeds, because no single bout is sure to show a feint, a counter
    // and a sudden finish.
    bool feint = false, counter = false, finish = false;
    for (i32 seed = 1; seed <= 160; ++seed) {
        DuelLog log;
        SetDuelPresenter(&log);
        SeedRandom(seed);
        // Even seeds take the two hotheads and odd ones the unequal pair, 80 bouts each.
        const u32 winner = RunTournamentDuel(pairs[seed % 2][0], pairs[seed % 2][1]);
        SetDuelPresenter(nullptr);
        // The run returns an officer, but the log speaks of sides, so the winning side is read
        // from g_duel, which keeps the last duel's end state.
        const u32 w = g_duel.winner;
        for (size_t i = 0; i < log.events.size(); ++i) {
            const std::string& e = log.events[i];
            // Calling rfind with position 0 and comparing with 0 asks whether the text begins with
            // the pattern.
            feint = feint || e.rfind("show 17@", 0) == 0 || e.find(" 22@") != std::string::npos;
            // The one who counters says so and then strikes back in the counter's poses.
            if (e.rfind("say ", 0) == 0 && e.find(" 12017 ") != std::string::npos) {
                // "say " is four characters long, so the fifth is the digit of the side that
                // speaks.
                const std::string side = e.substr(4, 1);
                bool shown = false;
                // Looks at no more than the next 19 events, so that the poses of a much later
                // counter are not taken for this one.
                for (size_t j = i + 1; j < log.events.size() && j < i + 20; ++j) {
                    const std::string& n = log.events[j];
                    shown = shown || (n.rfind("show ", 0) == 0 && (side == "1" ? n.rfind("show 25@", 0) == 0
                                                                               : n.find(" 25@") != std::string::npos));
                }
                EXPECT_TRUE(shown) << "seed " << seed;
                counter = true;
            }
        }
        // A bout won at once on the power gap ends with the winner's salute over the kneeling loser.
        const bool sudden = std::find(log.events.begin(), log.events.end(), "sound 38") != log.events.end();
        if (sudden) {
            // A bout won at once must have a winner. Without one, w would name no side and the
            // poses below could not be chosen.
            ASSERT_NE(winner, NO_OFFICER) << "seed " << seed;
            const std::string salute = w == 1 ? "show 32@" : " 32@";
            const std::string kneel = w == 1 ? " 51@" : "show 51@";
            bool both = false;
            for (const std::string& e : log.events) {
                // The salute and the kneeling must be found in the same event, so both are on the
                // screen together and not one after the other.
                both = both || (e.find(salute) != std::string::npos && e.find(kneel) != std::string::npos);
            }
            EXPECT_TRUE(both) << "seed " << seed;
            finish = true;
        }
    }
    EXPECT_TRUE(feint);
    EXPECT_TRUE(counter);
    EXPECT_TRUE(finish);
}

}  // namespace
