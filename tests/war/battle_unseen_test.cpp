/*
 * Runs the battle nobody watches, which is fought on a generated field and reported on a small
 * panel. SetUpUnseenBattle builds the field and places the waiting units, RunUnseenDays and
 * RunUnseenSidePhase let the units act, and RunAutoBattle does the whole from set-up to result. A
 * presenter that inspects the battle at each panel refresh lets the tests look inside a run, not
 * just at its end. One test plays a thousand seeded battles for general rules, and the others fix
 * single rules of placement, order, strikes and skills.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/gbk_text.h"
#include "platform/gbk.h"
#include "war/battle_days.h"
#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_unseen.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "world/cities.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

// Checks the battle after every action (the panel is refreshed after each one) and keeps
// what the panel and the notices showed.
class WatchingPresenter : public RecordingPresenter {
public:
    void OpenUnseenPanel(u32 w, u32 h) override
    {
        width = w;
        height = h;
    }
    void PutUnseenPanelText(u32, u32, u32 colour, const char* text) override
    {
        panel.push_back(std::to_string(colour) + ":" + text);
    }
    void RefreshUnseenPanel() override
    {
        ++refreshes;
        BattleProblem problem;
        if (!CheckBattle(&problem)) {
            // A later sound check does not erase the text, so one broken moment stays on record
            // until the test clears it.
            broken = std::string(problem.what) + " (" + std::to_string(problem.id) + ")";
        }
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            // Fire is gathered over all refreshes in the same way, and a cell that burned briefly
            // still counts at the end.
            burned |= (g_cellFlags[i] & CELL_FIRE) != 0;
        }
        if (onRefresh) {
            // The hook runs last, after the checks, and is empty unless a test sets it.
            onRefresh();
        }
    }
    std::vector<std::string> panel;
    std::string broken;
    bool burned = false;
    u32 refreshes = 0;
    u32 width = 0;
    u32 height = 0;
    std::function<void()> onRefresh;
};

class UnseenBattleTest : public BattleTest {
protected:
    UnseenBattleTest()
    {
        // The presenter and the unseen setting are globals, so the destructor has to undo both.
        // The watcher is a member and is gone before the base class's destructor runs, so the base
        // presenter must be back by then.
        SetBattlePresenter(&watch);
        g_battleUnseen = 1;
    }
    ~UnseenBattleTest() override
    {
        SetBattlePresenter(&presenter);
        g_battleUnseen = 0;
    }
    // A unit to be placed by the battle's set-up.
    u32 Waiting(u32 side, const UnitSpec& spec = {}, bool ruler = false)
    {
        return ruler ? AddRulerUnit(side, NO_CELL, 0, spec) : AddUnit(side, NO_CELL, 0, spec);
    }
    // On water, with the best chance a skill can have.
    u32 SageOnWater(u32 skill)
    {
        DrawMap({"~~~~"});
        UnitSpec sage;
        sage.intelligence = 100;
        sage.war = 0;
        // The unit stands on the first water cell, and its stamina is then set to 100 so that a
        // skill's cost can be read off directly.
        u32 o = AddUnit(1, 0, 0, sage);
        GiveOfficerSkill(o, skill);
        SetUnitStamina(o, 100);
        return o;
    }
    std::string Used(u32 officer, const char* skill)
    {
        // The presenter receives texts in GBK while this source is UTF-8, so every piece is
        // converted before it is compared.
        return std::string(GetOfficerName(officer)) + "使用了"_gbk + Utf8ToGbk(skill) + "。"_gbk;
    }
    WatchingPresenter watch;
};

TEST_F(UnseenBattleTest, WholeBattlesKeepTheBattleSoundAndAlwaysEndWithAResult)
{
    AddAllySide(2);
    AddAllySide(4);
    SetCityDefence(DEFENDER_CITY, 500);
    // A few skilled officers among plain ones, armies from a handful of soldiers to full.
    struct Skilled {
        u32 side;
        u32 index;
        u32 skill;
    };
    const Skilled skilled[] = {
        {1, 1, SKILL_IMMORTAL_ARTS}, {1, 3, SKILL_FALLING_ROCKS}, {2, 1, SKILL_FLOOD_ATTACK}, {3, 1, SKILL_ILLUSION},
        {3, 3, SKILL_AMBUSH},        {3, 4, SKILL_RATTAN_ARMOUR}, {4, 1, SKILL_SANDSTORM},    {4, 2, SKILL_SORCERY},
    };
    for (u32 side = 1; side <= 4; ++side) {
        // The main sides 1 and 3 get six units and the allies three, 18 in all, with a ruler at
        // the head of each main side.
        for (u32 i = 0; i < (side % 2 == 1 ? 6u : 3u); ++i) {
            UnitSpec spec;
            // The sixth unit of a main side is the handful of 150. The others get 2000 to 19500 in
            // steps of 3500: side 1 with i = 1 gives (7 + 3) % 6 = 4, so 16000 soldiers.
            spec.soldiers = i == 5 ? 150 : 2000 + 3500 * ((i * 7 + side * 3) % 6);
            spec.war = 30 + 13 * i;
            spec.intelligence = 95 - 11 * i;
            spec.morale = 15 + 12 * i;
            spec.training = 20 + 15 * i;
            spec.formation = (i + side) % 13;
            u32 o = Waiting(side, spec, i == 0 && (side == 1 || side == 3));
            for (const Skilled& s : skilled) {
                if (s.side == side && s.index == i) {
                    GiveOfficerSkill(o, s.skill);
                }
            }
        }
    }
    // A battle uses up soldiers, stamina and lists, so each seed starts again from these copies
    // and differs only in city, arrivals and random numbers.
    const World world0 = g_world;
    const Battle battle0 = g_battle;
    u32 results[7] = {};
    u32 laterDays = 0;
    for (u32 seed = 1; seed <= 1000; ++seed) {
        InstallWorld(world0);
        g_battle = battle0;
        // The cities run through 1 to 47, which varies the ground the field is made from.
        g_targetCity = seed % 47 + 1;
        SeedRandom(static_cast<i32>(seed));
        // Some units come late; in every third battle the defenders and their allies all do.
        for (u32 side = 1; side <= 4; ++side) {
            u32 i = 0;
            ForEachSideUnit(side, [&](u32 o) {
                // When the seed is a multiple of 3, sides 1 and 2 are late to a man and the
                // attackers are on time. Otherwise every third unit of each side is late. The
                // delays run from 1 to 6 days.
                bool late = seed % 3 == 0 ? side <= 2 : i % 3 == 2;
                SetUnitArrivalDelay(o, late ? 1 + (i + seed) % 6 : 0);
                ++i;
            });
        }
        watch.broken.clear();
        RunAutoBattle();
        ASSERT_EQ(watch.broken, "") << "seed " << seed << "\n" << Dump();
        ASSERT_NE(GetBattleWinner(), UNDECIDED) << "seed " << seed;
        // The result is used as an index just below, so its range has to be settled first.
        ASSERT_LE(GetBattleResult(), BATTLE_RESULT_HELD_OUT) << "seed " << seed;
        ++results[GetBattleResult()];
        laterDays += g_battleDay > 0;
        Check("the battle's end");
        // The losing camp left the field.
        for (u32 side = 1; side <= 4; ++side) {
            if (GetSideCamp(side) != GetBattleWinner()) {
                EXPECT_FALSE(AnySideUnit(side, IsUnitOnMap)) << "seed " << seed << " side " << side;
            }
        }
    }
    EXPECT_FALSE(watch.burned) << "no cell ever burns in a battle nobody sees";
    EXPECT_GT(results[BATTLE_RESULT_RULER_DEFEATED], 0u);
    EXPECT_GT(results[BATTLE_RESULT_ANNIHILATED], 0u);
    EXPECT_GT(laterDays, 300u) << "the late armies fight on the following days";
    // Four sides with at most six units each give a panel 528 wide and 136 high.
    EXPECT_EQ(watch.width, 4 * 128u + 16);
    EXPECT_EQ(watch.height, 6 * 20u + 16);
}

TEST_F(UnseenBattleTest, CastleCellsGrowWithTheDefencesUpToSix)
{
    struct Case {
        u32 defence;
        u32 cells;
    };
    // The cases sit on both sides of the steps of 1 + defence / 150: 149 gives 1, 150 gives 2, and
    // 749 gives 4 + 1 = 5. From 750 on it stays at 6.
    for (const Case& c : {Case{0, 1}, Case{149, 1}, Case{150, 2}, Case{749, 5}, Case{750, 6}, Case{3000, 6}}) {
        SetCityDefence(DEFENDER_CITY, c.defence);
        SetUpUnseenBattle();
        EXPECT_EQ(g_battle.castleCellCount, c.cells) << c.defence;
        for (u32 x = 0; x < c.cells; ++x) {
            EXPECT_TRUE(IsCastleTerrain(x, 0));
        }
        // The castle fills row 0 from column 0, and the cell right after it must be ordinary
        // ground.
        EXPECT_FALSE(IsCastleTerrain(c.cells, 0));
    }
}

TEST_F(UnseenBattleTest, TheFieldLeansToTheCitysBattlefield)
{
    struct Case {
        u32 battlefield;
        u32 group;
        u32 leaning;  // the kind that fills most of the field, or 0 for flat ground
    };
    for (const Case& c : {Case{TERRAIN_FLAT, 1, 0}, Case{TERRAIN_MOUNTAIN, 4, TERRAIN_CELL_HILL_B},
                          Case{TERRAIN_WATER, 5, TERRAIN_CELL_WATER}}) {
        u32 city = 1;
        // The city is found by its ground type and not named, so the test relies on the data
        // holding one of each type.
        while (GetCityTerrainType(city) != c.battlefield) {
            ++city;
        }
        g_targetCity = city;
        // With no defence there is a single castle cell, at index 0, which is why the scan of the
        // field below starts at 1.
        SetCityDefence(city, 0);
        for (u32 seed = 1; seed <= 20; ++seed) {
            SeedRandom(static_cast<i32>(seed));
            SetUpUnseenBattle();
            EXPECT_EQ(GetUnseenFieldGroup(), c.group);
            u32 leaning = 0;
            for (u32 i = 1; i < BATTLE_CELLS; ++i) {
                u32 kind = g_terrainGrid[i];
                EXPECT_TRUE((kind >= 1 && kind <= 3) || kind == c.leaning) << kind;
                leaning += kind == c.leaning;
            }
            if (c.leaning != 0) {
                EXPECT_GT(leaning, BATTLE_CELLS / 4) << c.battlefield;
            }
        }
    }
}

TEST_F(UnseenBattleTest, DefendersTakeTheCastleThenTheFirstFreeCellsAttackersNeverACastle)
{
    SetCityDefence(DEFENDER_CITY, 150);  // two castle cells
    u32 defenders[4];
    for (u32& o : defenders) {
        o = Waiting(1);
    }
    u32 attackers[2] = {Waiting(3), Waiting(3)};
    SetUpUnseenBattle();
    // The castle holds two defenders at (0,0) and (1,0); the other two take the next free cells of
    // the same row, in the order they were added.
    const Point expected[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(GetUnitPosition(defenders[i]), expected[i]) << i;
        EXPECT_EQ(GetOfficerFacing(defenders[i]), FACING_NORTH);
    }
    // The attackers came after the defenders in side order; none stands on a castle cell.
    EXPECT_EQ(GetUnitPosition(attackers[0]), (Point{4, 0}));
    EXPECT_EQ(GetUnitPosition(attackers[1]), (Point{5, 0}));
    EXPECT_EQ(GetOfficerFacing(attackers[0]), FACING_SOUTH);
    EXPECT_TRUE(TestCellFlag(4, 0, CELL_FOOD_STORE)) << "the first attacker placed keeps the food";
    EXPECT_TRUE(IsUnitDelegated(attackers[1]));
    Check("placement");
}

TEST_F(UnseenBattleTest, AStrikeReachesTheStrongestEnemyAnywhere)
{
    UnitSpec strong;
    // The stronger enemy stands in the far corner and the weaker one right beside the striker, so
    // strength and distance point to different targets.
    strong.soldiers = 8000;
    u32 far = AddUnit(3, 24, 23, strong);
    u32 near = AddUnit(3, 1, 0);
    // An ally of the defenders persuades nobody: it strikes.
    AddAllySide(2);
    u32 striker = AddUnit(2, 0, 0);
    ActUnseenUnit(striker);
    EXPECT_LT(GetUnitHealthySoldiers(far), 8000u);
    // One strike hits one enemy, and the neighbour keeps his full 1000.
    EXPECT_EQ(GetUnitHealthySoldiers(near), 1000u);
}

TEST_F(UnseenBattleTest, RulersActAfterEveryOtherUnitOfTheirSide)
{
    UnitSpec big;
    big.soldiers = 20000;
    // The ruler is added first, so going simply by the order of the list would let him act first.
    u32 ruler = AddRulerUnit(1, 0, 0, big);
    UnitSpec tiny;
    tiny.soldiers = 2;
    u32 small = AddUnit(1, 1, 0, tiny);
    AddRulerUnit(3, 10, 10, big);
    std::vector<u32> order;
    watch.onRefresh = [&] {
        // Each unit is noted at the first refresh that finds it done. The ruler is looked at
        // first, so the small unit can lead the list only if it was done at an earlier refresh
        // than he was.
        for (u32 o : {ruler, small}) {
            if (IsUnitDone(o) && std::find(order.begin(), order.end(), o) == order.end()) {
                order.push_back(o);
            }
        }
    };
    RunUnseenSidePhase(1);
    // The phase may end before the ruler is noted, so only the first entry is required and
    // checked.
    ASSERT_GE(order.size(), 1u);
    EXPECT_EQ(order[0], small);
}

TEST_F(UnseenBattleTest, TheWaterFormationTakesHalfTheFloodsDamage)
{
    u32 user = SageOnWater(SKILL_FLOOD_ATTACK);
    UnitSpec target;
    target.soldiers = 5000;
    target.formation = FORMATION_WATER;
    u32 boats = AddUnit(3, 1, 0, target);
    target.formation = 1;
    u32 foot = AddUnit(3, 2, 0, target);
    // The skill can fail by chance and is tried until it is used. The stamina of 50 below shows
    // that failed tries cost nothing and the one use cost 50.
    while (!TryUnseenSkills(user)) {}
    EXPECT_GE(5000 - GetUnitHealthySoldiers(boats), 1000u);
    // Whole numbers are halved downwards: the full range of 2000 to 2999 becomes 1000 to 1499.
    EXPECT_LE(5000 - GetUnitHealthySoldiers(boats), 1499u);
    EXPECT_GE(5000 - GetUnitHealthySoldiers(foot), 2000u);
    EXPECT_LE(5000 - GetUnitHealthySoldiers(foot), 2999u);
    EXPECT_EQ(GetUnitStamina(user), 50u);
    EXPECT_EQ(watch.texts.back(), Used(user, "水计"));
}

TEST_F(UnseenBattleTest, SorceryNeitherTiresNorEndsTheActionSoTheNextSkillFollows)
{
    u32 user = SageOnWater(SKILL_SORCERY);
    UnitSpec target;
    target.soldiers = 20000;
    target.intelligence = 0;
    u32 enemy = AddUnit(3, 1, 0, target);
    // Sorcery alone never counts as used, though it hurts.
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_FALSE(TryUnseenSkills(user));
    }
    // The five tries together must have cost more than 2000 soldiers, which shows that the spell
    // struck although every call returned false.
    EXPECT_LT(GetUnitHealthySoldiers(enemy), 20000u - 2000);
    EXPECT_EQ(GetUnitStamina(user), 100u);
    GiveOfficerSkill(user, SKILL_FLOOD_ATTACK);
    // Sorcery may strike again in these tries, but only the flood makes the call return true, so
    // the loop ends on it and its notice is the last.
    while (!TryUnseenSkills(user)) {}
    EXPECT_EQ(GetUnitStamina(user), 50u) << "only the flood was paid for";
    EXPECT_EQ(watch.texts.back(), Used(user, "水计"));
}

TEST_F(UnseenBattleTest, ImmortalArtsRestoreTheCampAndLetItActAgain)
{
    UnitSpec spec;
    spec.wounded = 400;
    spec.morale = 50;
    u32 healer = AddUnit(1, 0, 0, spec);
    u32 friendUnit = AddUnit(1, 1, 0, spec);
    u32 enemy = AddRulerUnit(3, 5, 5, spec);
    GiveOfficerSkill(healer, SKILL_IMMORTAL_ARTS);
    // 60 pays for one use at 50 and leaves the 10 checked below.
    SetUnitStamina(healer, 60);
    SetUnitConfused(friendUnit);
    SetUnitDone(friendUnit);
    ActUnseenUnit(healer);
    EXPECT_EQ(GetUnitWounded(friendUnit), 0u);
    // Morale rises by 10, from 50, while the wounded are healed completely. The enemy starts with
    // the same values and must keep his 400 wounded.
    EXPECT_EQ(GetOfficerMorale(friendUnit), 60u);
    EXPECT_FALSE(IsUnitConfused(friendUnit));
    // The friend had already acted; clearing the mark is what gives him another turn.
    EXPECT_FALSE(IsUnitDone(friendUnit));
    EXPECT_EQ(GetUnitWounded(enemy), 400u);
    EXPECT_EQ(GetUnitStamina(healer), 10u);
    EXPECT_EQ(watch.texts.back(), Used(healer, "仙术"));
}

TEST_F(UnseenBattleTest, DefendersWaitingToArriveHoldOutThirtyDays)
{
    u32 late = Waiting(1);
    // A delay of 40 days is longer than the battle can last, so the defender never reaches the
    // field. Being on his way is enough to keep his camp from losing at once.
    SetUnitArrivalDelay(late, 40);
    Waiting(3, {}, true);
    SetUpUnseenBattle();
    EXPECT_FALSE(RunUnseenDays());
    EXPECT_EQ(g_battleDay, BATTLE_DAYS);
    EXPECT_EQ(GetBattleWinner(), CAMP_DEFENDER);
    EXPECT_EQ(GetBattleResult(), BATTLE_RESULT_HELD_OUT);
    ShowBattleResult();
    // Showing the result is a separate call after the days are over, and the message it leaves
    // last belongs to the defenders who held out.
    EXPECT_EQ(watch.messages.back(), 21015u);
}

}  // namespace
