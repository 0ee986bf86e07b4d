#include <gtest/gtest.h>

#include <algorithm>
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
    void Say(const Duel&, u32 side, u32 message) override { lines.push_back({side, message}); }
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

class DuelTest : public BattleTest {
protected:
    DuelTest() { SetDuelPresenter(&recorder); }
    ~DuelTest() override { SetDuelPresenter(nullptr); }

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
        SeedRandom(7);
        u32 wins[2] = {0, 0};
        const u32 n = 4000;
        for (u32 i = 0; i < n; ++i) {
            u32 side = PowerGapWinnerOf(c.power1, c.power0);
            if (side != DUEL_NO_SIDE) {
                ++wins[side];
            }
        }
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
    EXPECT_EQ(DuelBlockChance({0, 90}, {60, 0}), 50u);  // 30 vs 30
    EXPECT_EQ(DuelLoss({0, 0}, {0, 0}), 30u);
    EXPECT_EQ(DuelLoss({0, 100}, {300, 0}), 45u);  // 60 x 75%
}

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
        SetOfficerBirth(o, GetYear() - 99 - c.age);
        ASSERT_EQ(GetOfficerAge(o), c.age);
        EXPECT_EQ(CalcDuelPower(o), GetOfficerWar(o) + c.bonus) << "person " << c.person << " aged " << c.age;
    }
    u32 peerless = Officer(80);
    world.GiveItem(peerless, 15);
    GetOfficerProfile(peerless)->personId = 2;
    ASSERT_GT(GetOfficerWar(peerless), 80u);
    EXPECT_EQ(CalcDuelPower(peerless), 80u + 16);  // his bare war, the weapon left aside
}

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

TEST_F(DuelTest, ABoutStartsAtFullStrengthAndNeverEndsInFlight)
{
    u32 a = AddUnit(1, 5, 5);
    u32 b = AddUnit(3, 5, 6);
    SetUnitStamina(a, 10);
    SetUnitStamina(b, 10);
    u32 draws = 0;
    for (i32 seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        recorder = {};
        u32 w = RunTournamentDuel(a, b);
        EXPECT_NE(g_duel.state, DUEL_FLIGHT);
        EXPECT_FALSE(g_duel.substituteUsed);
        EXPECT_FALSE(recorder.Said(11008)) << "seed " << seed;
        if (w == NO_OFFICER) {
            ++draws;
            // A draw: twenty exchanges, or both beaten in the same one.
            bool bothDown = g_duel.fighters[0].strength <= 0 && g_duel.fighters[1].strength <= 0;
            EXPECT_TRUE(g_duel.exchange == DUEL_MAX_EXCHANGES || bothDown) << "seed " << seed;
            EXPECT_TRUE(recorder.Said(12022) && recorder.Said(12025));
        } else {
            EXPECT_TRUE(recorder.Said(39019));
        }
    }
    EXPECT_EQ(GetUnitStamina(a), 10u);  // a bout leaves the units alone
    EXPECT_GT(draws, 0u);
    EXPECT_LT(draws, 200u);

    SeedRandom(3);
    PrepareDuel(g_duel, a, b, DUEL_MODE_TOURNAMENT);
    EXPECT_EQ(g_duel.fighters[0].strength, 272);
    EXPECT_EQ(g_duel.fighters[1].strength, 272);
    PrepareDuel(g_duel, a, b, DUEL_MODE_BATTLE);
    EXPECT_EQ(g_duel.fighters[1].strength, 27);  // 10% of the bar
}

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
            if (RunTournamentDuel(a, b) == NO_OFFICER) {
                continue;
            }
            ++decided;
            EXPECT_TRUE(recorder.Said(39019));  // the winner still speaks
            EXPECT_EQ(recorder.Played(DUEL_EFFECT_DEATH_BLOW), kin == 0) << "seed " << seed;
        }
        EXPECT_GT(decided, 10u);
    }
}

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
    EXPECT_GT(found, 0u);
}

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
    InjureFighter(d, 4, 0);
    EXPECT_EQ(f.war, 72u);
    EXPECT_EQ(GetOfficerInjury(a), 2u);
}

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
    EXPECT_EQ(FindDuelSubstitute(challenger, challenged), NO_OFFICER);
    SetUnitStamina(best, 90);

    SeedRandom(5);
    Duel d;
    PrepareDuel(d, challenger, challenged, DUEL_MODE_BATTLE);
    d.fighters[0].strength = 80;
    d.fighters[0].x = 150;
    d.fighters[1].x = d.fighters[0].facesRight ? 214 : 86;
    d.fighters[1].strength = 172;
    d.exchange = 9;
    ASSERT_TRUE(CheckDuelSubstitute(d));
    EXPECT_EQ(d.fighters[0].officer, best);
    EXPECT_EQ(d.fighters[0].strength, PercentOf(90, 272));
    EXPECT_EQ(std::abs(d.fighters[0].x - d.fighters[1].x), 96);
    EXPECT_EQ(d.fighters[1].strength, 172 + 10);  // a tenth of what it had lost
    EXPECT_EQ(d.fighters[1].rage, 5u);
    u32 g = 0;
    u32 h = 0;
    BalanceDuelPowers(d.fighters[1].power, d.fighters[0].power, &g, &h);
    EXPECT_EQ(d.fighters[0].attack, h);
    EXPECT_EQ(d.fighters[1].attack, g);
    EXPECT_EQ(GetUnitStamina(challenged), 29u);  // 80 of 272
    EXPECT_TRUE(recorder.Said(12019) && recorder.Said(12018));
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
        SetUnitStamina(a, 100);
        SetUnitStamina(b, 100);
        recorder = {};
        u32 w = RunBattleDuel(a, b);
        ++results[w == a ? 0 : w == b ? 1 : 2];
        EXPECT_GE(GetUnitStamina(a), 1u);
        EXPECT_GE(GetUnitStamina(b), 1u);
        EXPECT_EQ(g_duelPartner, NO_OFFICER);
        const DuelFighter& loser = g_duel.fighters[w == a ? 0 : 1];
        if (w != NO_OFFICER && loser.strength <= 0) {
            EXPECT_EQ(GetUnitStamina(loser.officer), 1u);  // never left at 0
        }
        if (w == NO_OFFICER && g_duel.state == DUEL_FLIGHT) {
            EXPECT_TRUE(recorder.Said(11009));  // an escape
        }
    }
    EXPECT_GT(results[0], 0u);
    EXPECT_GT(results[1], 0u);
    EXPECT_GT(results[2], 0u);
}

}  // namespace
