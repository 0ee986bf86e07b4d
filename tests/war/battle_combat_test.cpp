/*
 * Sets up small battles on the grid and checks how one unit's blow on another is worked out and
 * carried through. The early cases call the damage, facing and terrain calculations directly with
 * fixed numbers; later ones run whole attacks and then look at soldiers, cells, captive lists and
 * the done mark. Sides 1 and 3 are enemies, and rows count southward, so (5, 6) lies south of (5,
 * 5). Choices and duel results that a person would supply are queued in the presenter before the
 * attack starts.
 */
#include <gtest/gtest.h>

#include "war/battle_combat.h"
#include "war/battle_fixture.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "war/battle_defeat.h"
#include "war/battle_presenter.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

constexpr u32 LANCE = 1;  // 锥行
constexpr u32 FISH_SCALE = 5;  // 鱼鳞: charges
constexpr u32 YOKE = 8;  // 衡轭
constexpr u32 SQUARE = 10;  // 方圆

TEST_F(BattleTest, BaseDamageAtItsEdges)
{
    EXPECT_EQ(CalcBaseDamage(100, 100, 0, 500, 12), 0u) << "nobody to strike";
    EXPECT_EQ(CalcBaseDamage(0, 0, 0, 0, 0), 552u) << "the divisor 0 reads as 12";
    // The terms come to 100 + 1 + 500 + 1 = 602. Each product has to be formed before its
    // division: 2500 / 5000 taken first would be 0 in whole numbers and lose the first term.
    EXPECT_EQ(CalcBaseDamage(100, 100, 1200, 1200, 12), 200 * 2500 / 5000 + 1 + 200 * 500 / 200 + 1);
    u32 empty = AddUnit(1, 5, 5, {.soldiers = 0});
    u32 other = AddUnit(3, 5, 6, {.soldiers = 0});
    EXPECT_EQ(CalcUnitDamage(empty, other, 8, 0, true, false), 1u) << "two empty units: the least blow";
    // The cap is the target's own strength: 20000 men striking 30 can do no more than 30. The
    // floor of 1 is narrower than it looks, since an empty unit striking a full one still gets 0.
    u32 weak = AddUnit(1, 10, 10, {.soldiers = 30});
    u32 strong = AddUnit(3, 10, 11, {.war = 100, .soldiers = 20000, .morale = 100});
    EXPECT_EQ(CalcUnitDamage(strong, weak, 8, 0, true, false), 30u) << "never more than the target has";
    EXPECT_EQ(CalcUnitDamage(empty, strong, 8, 0, true, false), 0u);
}

// The target at (5, 4) is straight north of the attacker at (5, 5), so an attacker facing north
// looks at it and one facing east looks past it. Starting from 600, a blow in the back gains half
// (900) and one in the flank a third (800). A SQUARE target's back and a YOKE target's flank give
// no gain, and a SQUARE attacker facing east keeps the 600 that a LANCE attacker sees cut to 400.
TEST_F(BattleTest, FacingRaisesOrLowersAMeleeBlow)
{
    struct Case {
        u32 attackerFacing, targetFacing, attackerFormation, targetFormation;
        bool confused;
        u32 result;
    } cases[] = {
        {FACING_NORTH, FACING_NORTH, LANCE, LANCE, false, 900},  // the back
        {FACING_NORTH, FACING_EAST, LANCE, LANCE, false, 800},  // the flank
        {FACING_NORTH, FACING_SOUTH, LANCE, LANCE, false, 600},  // face to face
        {FACING_NORTH, FACING_NORTH, LANCE, SQUARE, false, 600}, {FACING_NORTH, FACING_EAST, LANCE, YOKE, false, 600},
        {FACING_EAST, FACING_EAST, LANCE, LANCE, false, 300},  // turned away, the target too
        {FACING_EAST, FACING_NORTH, LANCE, LANCE, false, 400},   {FACING_EAST, FACING_NORTH, SQUARE, LANCE, false, 600},
        {FACING_EAST, FACING_SOUTH, LANCE, LANCE, true, 300},  // confused
    };
    for (const Case& c : cases) {
        // Each case needs a fresh battle, because all of them use the same two cells and the
        // confusion set in one must not reach the next.
        StartBattle();
        u32 a = AddUnit(1, 5, 5, {.formation = c.attackerFormation, .facing = c.attackerFacing});
        u32 b = AddUnit(3, 5, 4, {.formation = c.targetFormation, .facing = c.targetFacing});
        if (c.confused) {
            SetUnitConfused(a);
        }
        EXPECT_EQ(ApplyFacingFactor(a, b, 600, false), c.result)
            << c.attackerFacing << " " << c.targetFacing << " " << c.attackerFormation << " " << c.targetFormation;
        EXPECT_EQ(ApplyFacingFactor(a, b, 600, true), 600u) << "arrows ignore facing";
    }
    g_battleUnseen = 1;
    // The two units of the last case are still standing here. That case cut the blow to 300, so
    // getting 600 back shows that the unseen battle skips the facing factor altogether.
    u32 a = GetUnitAt(5, 5);
    u32 b = GetUnitAt(5, 4);
    EXPECT_EQ(ApplyFacingFactor(a, b, 600, false), 600u) << "no facing while unseen";
}

TEST_F(BattleTest, TerrainFavoursTheBetterGround)
{
    // F is the fort, the dot flat ground and the comma marsh. A damage of 320 divides evenly by
    // 32, so no rounding blurs the results: 360 from the fort, 230 from the marsh in melee and 260
    // from the marsh with arrows.
    DrawMap({"F.,"});
    u32 fort = AddUnit(1, 0, 0);
    u32 flat = AddUnit(3, 1, 0);
    u32 marsh = AddUnit(1, 2, 0);
    EXPECT_EQ(ApplyTerrainFactor(fort, flat, 320, false), 320u + 320 * 4 / 32);
    EXPECT_EQ(ApplyTerrainFactor(marsh, flat, 320, false), 320u - 320 * 9 / 32);
    EXPECT_EQ(ApplyTerrainFactor(marsh, flat, 320, true), 320u - 320 * 6 / 32) << "arrows fly from ground of 6";
}

TEST_F(BattleTest, RattanArmourTurnsArrowsButBurnsTwice)
{
    u32 a = AddUnit(1, 5, 5, {.war = 90, .soldiers = 5000, .morale = 90});
    u32 b = AddUnit(3, 5, 7, {.soldiers = 3000});
    // Both plain values have to be taken before the skill is given, as they are the yardstick for
    // what follows: two thirds of the melee blow, give or take 1 for rounding, and twice the burn
    // wounds.
    u32 plain = CalcUnitDamage(a, b, 8, 0, true, false);
    u32 burn = CalcBurnWounds(b);
    GiveOfficerSkill(b, SKILL_RATTAN_ARMOUR);
    EXPECT_EQ(CalcUnitDamage(a, b, 12, 0, true, true), 0u) << "no floor of 1 for a ranged blow";
    EXPECT_EQ(EstimateArrowDamage(a, b), 0u);
    EXPECT_NEAR(CalcUnitDamage(a, b, 8, 0, true, false), plain * 2 / 3, 1);
    EXPECT_EQ(CalcBurnWounds(b), 2 * burn);
    u32 before = GetUnitHealthySoldiers(b);
    // The estimate of 0 must hold in the real attack as well: the healthy soldiers stay as they
    // were, and the presenter gets a message for the arrows that did nothing.
    AttackArrows(a, b);
    EXPECT_EQ(GetUnitHealthySoldiers(b), before);
    EXPECT_TRUE(presenter.Said(35050));
}

TEST_F(BattleTest, TheAttackKindsOnOffer)
{
    u32 a = AddUnit(1, 5, 5, {.formation = FISH_SCALE});
    u32 b = AddUnit(3, 5, 6);
    u32 far = AddUnit(3, 5, 7);
    // The caller supplies the array, and ListAttackKinds returns how many entries it filled. The
    // order counts too: melee comes first, charge second when it is offered, and the duel last.
    u32 kinds[ATTACK_KIND_COUNT];
    u32 n = ListAttackKinds(a, b, kinds);
    ASSERT_GE(n, 3u);
    EXPECT_EQ(kinds[0], ATTACK_MELEE);
    EXPECT_EQ(kinds[1], ATTACK_CHARGE);
    EXPECT_EQ(kinds[n - 1], ATTACK_DUEL);
    SetCellFlag(5, 6, CELL_FIRE, true);
    n = ListAttackKinds(a, b, kinds);
    EXPECT_NE(kinds[1], ATTACK_CHARGE) << "no charge into fire";
    GiveOfficerSkill(a, SKILL_FIRE_ARROWS);
    bool fire = false;
    // The target two cells away is out of melee reach, so this looks at shooting alone. Fire
    // arrows must be on offer in weathers 0 and 1 and missing in 2 and 3.
    for (u32 w : {0u, 1u, 2u, 3u}) {
        g_battleWeather = w;
        n = ListAttackKinds(a, far, kinds);
        fire = false;
        for (u32 i = 0; i < n; ++i) {
            fire |= kinds[i] == ATTACK_FIRE_ARROWS;
        }
        EXPECT_EQ(fire, w <= 1) << "weather " << w;
    }
    u32 ally = AddUnit(1, 6, 5);
    EXPECT_EQ(ListAttackKinds(a, ally, kinds), 0u);
    EXPECT_EQ(ListAttackKindsAfterMove(a, far, kinds), 0u) << "arrows after a move need mounted archery";
}

// Twenty soldiers cannot outlast a blow from 10000, so the target is gone before its turn to
// strike. That is why the attacker's count must be exactly unchanged, and why the beaten officer
// heads side 1's captive list.
TEST_F(BattleTest, InMeleeTheAttackerStrikesFirst)
{
    u32 a = AddUnit(1, 5, 5, {.war = 100, .soldiers = 10000, .morale = 100});
    u32 b = AddUnit(3, 5, 6, {.war = 10, .soldiers = 20});
    u32 soldiers = GetOfficerSoldiers(a);
    AttackMelee(a, b);
    EXPECT_EQ(GetOfficerSoldiers(a), soldiers) << "a beaten target strikes no blow back";
    EXPECT_FALSE(IsUnitOnMap(b));
    EXPECT_EQ(GetSideCaptiveListHead(1), b);
    EXPECT_TRUE(IsUnitDone(a));
    Check("melee");
}

TEST_F(BattleTest, ABreakthroughLandsOnlyOnFreeGroundOfTheGrid)
{
    struct Case {
        const char* what;
        u32 bx, by;
        char beyond;  // the map character of the cell beyond the target, '*' burning, 'u' a unit
        bool onFort;
        bool through;
    } cases[] = {
        {"open ground", 5, 6, '.', false, true},   {"the edge of the grid", 5, 23, '.', false, false},
        {"no ground", 5, 6, ' ', false, false},    {"fire", 5, 6, '*', false, false},
        {"another unit", 5, 6, 'u', false, false}, {"a target on a fort", 5, 6, '.', true, false},
    };
    // On open ground the attacker starts at (5, 5), charges the target at (5, 6) and ends at (5,
    // 7). Wherever the landing cell is barred, or the target stands on a fort, the attacker must
    // still be at its starting cell.
    for (const Case& c : cases) {
        StartBattle();
        u32 ax = c.bx;
        u32 ay = c.by - 1;
        u32 a = AddUnit(1, ax, ay,
                        {.war = 100, .soldiers = 20000, .training = 100, .morale = 100, .formation = FISH_SCALE});
        SetOfficerBravery(a, 7);
        // The target is weak in everything but numbers. It needs its 20000 soldiers to survive the
        // charge, because a target that is wiped out gives up its cell and the breakthrough would
        // not be tested.
        u32 b = AddUnit(3, c.bx, c.by, {.war = 10, .soldiers = 20000, .training = 0, .morale = 0});
        SetOfficerBravery(b, 0);
        if (c.onFort) {
            g_terrainGrid[CellIndex(c.bx, c.by)] = TERRAIN_CELL_FORT;
        }
        // For the target in row 23 there is no row beyond to prepare, and without this guard the
        // cell index would run past the grid.
        if (c.by + 1 < BATTLE_ROWS) {
            if (c.beyond == ' ') {
                g_terrainGrid[CellIndex(c.bx, c.by + 1)] = TERRAIN_CELL_NONE;
            } else if (c.beyond == '*') {
                SetCellFlag(c.bx, c.by + 1, CELL_FIRE, true);
            } else if (c.beyond == 'u') {
                AddUnit(1, c.bx, c.by + 1);
            }
        }
        AttackCharge(a, b);
        ASSERT_TRUE(IsUnitOnMap(b)) << c.what;
        Point expected{static_cast<i32>(c.bx), static_cast<i32>(c.through ? c.by + 1 : ay)};
        EXPECT_EQ(GetUnitPosition(a), expected) << c.what << "\n" << Dump();
        Check(c.what);
    }
}

TEST_F(BattleTest, AChargeThatWipesOutTheTargetTakesItsCell)
{
    u32 a = AddUnit(1, 5, 22, {.war = 100, .soldiers = 20000, .morale = 100, .formation = FISH_SCALE});
    u32 b = AddUnit(3, 5, 23, {.soldiers = 10});
    AttackCharge(a, b);
    EXPECT_FALSE(IsUnitOnMap(b));
    EXPECT_EQ(GetUnitPosition(a), (Point{5, 23})) << "into the target's cell, with no breakthrough off the grid";
    Check("charge");
}

TEST_F(BattleTest, LossesSplitIntoKilledAndWounded)
{
    u32 a = AddUnit(1, 5, 5, {.soldiers = 1000, .training = 0, .formation = LANCE});
    // Of the 300 lost, 150 become wounded and the other 150 are dead, while 700 stay healthy. The
    // second loss of 5000 is far above those 700 and has to stop at 0 instead of wrapping round.
    ApplyLosses(a, 300);
    EXPECT_EQ(GetUnitHealthySoldiers(a), 700u);
    EXPECT_EQ(GetUnitWounded(a), 150u) << "w = 10: half become wounded";
    ApplyLosses(a, 5000);
    EXPECT_EQ(GetUnitHealthySoldiers(a), 0u);
    Check("losses");
}

TEST_F(BattleTest, FacingTheGreatestThreat)
{
    u32 a = AddUnit(1, 5, 5, {.facing = FACING_NORTH});
    // Both enemies are three cells away, one south and one west, so distance cannot decide between
    // them. The 9000 soldiers against 100 must turn the unit south.
    u32 big = AddUnit(3, 5, 8, {.soldiers = 9000});
    AddUnit(3, 2, 5, {.soldiers = 100});
    EXPECT_EQ(RateFacing(a, FACING_EAST), 0u) << "nobody in front";
    EXPECT_GT(RateFacing(a, FACING_SOUTH), RateFacing(a, FACING_WEST));
    ChooseFacingByThreat(a);
    EXPECT_EQ(GetOfficerFacing(a), FACING_SOUTH);
    AddUnit(1, 5, 6);
    EXPECT_EQ(RateFacing(a, FACING_SOUTH), 1u) << "a friend stands in front";
    (void)big;
    EXPECT_EQ(DirectionBetween(5, 5, 7, 3), FACING_EAST) << "a diagonal reads east or west";
    EXPECT_EQ(DirectionBetween(NO_CELL, 5, 7, 3), NO_DIRECTION);
}

TEST_F(BattleTest, AJointAttackHasEveryNeighbourStrike)
{
    // The lead stands north of the target and the second unit west of it. Only the lead is given
    // the order, yet both must end up done, since the neighbour's blow uses up its turn as well.
    u32 lead = AddUnit(1, 5, 4, {.war = 80, .soldiers = 3000, .morale = 80, .formation = 4});
    u32 second = AddUnit(1, 4, 5, {.war = 80, .soldiers = 5000, .morale = 80});
    u32 b = AddUnit(3, 5, 5, {.soldiers = 200});
    u32 kinds[ATTACK_KIND_COUNT];
    u32 n = ListAttackKinds(lead, b, kinds);
    bool joint = false;
    for (u32 i = 0; i < n; ++i) {
        joint |= kinds[i] == ATTACK_JOINT;
    }
    EXPECT_TRUE(joint);
    EXPECT_TRUE(AttackJointly(lead, b));
    EXPECT_FALSE(IsUnitOnMap(b));
    EXPECT_TRUE(IsUnitDone(lead));
    EXPECT_TRUE(IsUnitDone(second));
    EXPECT_EQ(GetSideCaptiveListHead(1), b);
    Check("joint attack");
}

}  // namespace

namespace {

TEST_F(BattleTest, FireArrowsSetTheTargetsCellBurning)
{
    u32 a = AddUnit(1, 5, 5, {.war = 90, .soldiers = 10000, .training = 100, .morale = 100});
    u32 b = AddUnit(3, 5, 7, {.soldiers = 4000, .training = 0, .morale = 0, .formation = 0});
    GiveOfficerSkill(a, SKILL_FIRE_ARROWS);
    // The chance must be 100 here, or the attack below could fail on its roll. For the same reason
    // the weather goes back to 0 after the look at rain.
    ASSERT_EQ(CalcFireArrowChance(a, b), 100u) << "a target without formation burns easily";
    g_battleWeather = 2;
    EXPECT_EQ(CalcFireArrowChance(a, b), 0u) << "not in rain";
    g_battleWeather = 0;
    u32 wounded = GetUnitWounded(b);
    AttackFireArrows(a, b);
    EXPECT_TRUE(TestCellFlag(5, 7, CELL_FIRE));
    EXPECT_GT(GetUnitWounded(b), wounded);
    EXPECT_TRUE(IsUnitDone(a));
    Check("fire arrows");
}

TEST_F(BattleTest, AnArcherWithReturnFireShootsBack)
{
    u32 a = AddUnit(1, 5, 5, {.soldiers = 3000});
    u32 b = AddUnit(3, 5, 7, {.soldiers = 3000});
    GiveOfficerSkill(b, SKILL_RETURN_FIRE);
    // Shooting back needs the shooter within the archer's own range, so this is made sure of
    // first. The messages are cleared before the second attack, or the first reply would still be
    // found.
    ASSERT_LE(UnitDistance(a, b), GetUnitRange(b));
    u32 before = GetUnitHealthySoldiers(a);
    AttackArrows(a, b);
    EXPECT_TRUE(presenter.Said(35057));
    EXPECT_LT(GetUnitHealthySoldiers(a), before);
    SetUnitConfused(b);
    presenter.messages.clear();
    AttackArrows(a, b);
    EXPECT_FALSE(presenter.Said(35057)) << "a confused unit does not shoot back";
}

TEST_F(BattleTest, APersonsUnitPicksItsAttackAfterAMove)
{
    SetForcePlayerControlled(forces[1]);
    u32 a = AddUnit(1, 5, 5, {.war = 100, .soldiers = 10000, .morale = 100});
    u32 b = AddUnit(3, 5, 7, {.soldiers = 10});
    ASSERT_TRUE(IsHumanCommanded(a));
    SetUnitMovePoints(a, 24);
    // The presenter's answers are used up in the order the game asks: confirm the move, confirm
    // the attack, pick the target, pick the kind. The move to (5, 6) brings the unit next to its
    // target at (5, 7), which makes melee possible.
    presenter.answers = {true, true};  // the move, then the attack
    presenter.unitPicks = {b};
    presenter.kindPicks = {ATTACK_MELEE};
    EXPECT_TRUE(MoveUnitByOrder(a, 5, 6));
    EXPECT_TRUE(presenter.Said(21005));
    EXPECT_FALSE(IsUnitOnMap(b)) << "beaten by the attack after the move";
    EXPECT_TRUE(IsUnitDone(a));
    Check("attack after a move");
}

TEST_F(BattleTest, ADuelChallengeRefusedOrFought)
{
    u32 a = AddUnit(1, 5, 5, {.war = 60});
    u32 b = AddUnit(3, 5, 6, {.war = 60});
    // With equal war the outcome is open, so the winner is scripted. The loser here is the
    // attacker, which shows that the challenger can be the one taken captive, by side 3.
    presenter.duelWinners = {b};
    AttackDuel(a, b);
    EXPECT_TRUE(IsUnitDone(a));
    EXPECT_TRUE(presenter.Said(21113));
    EXPECT_FALSE(IsUnitOnMap(a)) << "the challenger lost the duel";
    EXPECT_EQ(GetSideCaptiveListHead(3), a);
    Check("duel");
}

TEST_F(BattleTest, ADuelNobodyWatchesGoesToTheFarStronger)
{
    u32 strong = AddUnit(1, 5, 5, {.war = 100});
    u32 weak = AddUnit(3, 5, 6, {.war = 10});
    u32 even = AddUnit(3, 6, 5, {.war = 95});
    u32 wins = 0;
    // A duel may also end with no winner, so the weak officer must never win but the strong one
    // need not always. About 80 wins are expected in 100 tries; the bound of 50 leaves wide room
    // for luck.
    for (u32 i = 0; i < 100; ++i) {
        u32 w = DecideUnseenDuel(strong, weak);
        EXPECT_NE(w, weak);
        wins += w == strong;
    }
    EXPECT_GT(wins, 50u) << "a gap of 90 wins 80 percent";
    u32 decided = 0;
    for (u32 i = 0; i < 100; ++i) {
        decided += DecideUnseenDuel(strong, even) != NO_OFFICER;
    }
    EXPECT_LT(decided, 10u) << "two near equals rarely settle it";
}

}  // namespace
