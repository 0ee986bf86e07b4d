/*
 * Pins down the computer's choices in small hand-placed battles: a test sets up the field and the
 * units, asks for one decision or a whole side phase, and compares the outcome with figures worked
 * out by hand. The battle is global state, so tests with a table of cases call StartBattle before
 * each case to begin afresh. AssessUnit fills the shared g_battleAiAssessment for a single unit,
 * and tests that go on to a decision call it for the unit that is about to decide. Some of the
 * functions tested only rate or choose, while others, such as DecideAttack and ChargeChoice, also
 * carry the attack out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_fixture.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

constexpr u32 LANCE = 1;  // 锥行: flat class, cannot charge
constexpr u32 CRANE = 4;  // 鹤翼
constexpr u32 ARROWHEAD = 7;  // 锋矢: charges

// Sees which unit the computer takes up, in order.
class TurnPresenter : public RecordingPresenter {
public:
    // The call comes with open either true or false; recording only the open ones gives one entry
    // for each time a unit is taken up, so a unit that acts twice appears twice.
    void ShowComputerTurn(u32 officer, bool open) override
    {
        if (open) {
            turns.push_back(officer);
            if (onTurn) {
                onTurn();
            }
        }
    }
    std::vector<u32> turns;
    std::function<void()> onTurn;
};

class BattleAiTest : public BattleTest {
protected:
    BattleAiTest() { SetBattlePresenter(&turns); }
    // The base fixture's presenter is put back before the member turns is destroyed, so the battle
    // is not left pointing at a dead object.
    ~BattleAiTest() override { SetBattlePresenter(&presenter); }

    // A unit the computer runs, with its full move points as at the start of a day.
    u32 Ready(u32 o)
    {
        // Delegation is what hands the unit to the computer; one placed with plain AddUnit is
        // passed over in the side phase.
        SetUnitDelegated(o);
        SetUnitMovePoints(o, GetUnitFullMovePoints(o));
        return o;
    }
    u32 Unit(u32 side, u32 x, u32 y, const UnitSpec& spec = {}) { return Ready(AddUnit(side, x, y, spec)); }
    u32 Ruler(u32 side, u32 x, u32 y, const UnitSpec& spec = {}) { return Ready(AddRulerUnit(side, x, y, spec)); }
    static BattleCell Cell(u32 x, u32 y) { return BattleCell{x, y}; }
    static BattleCell CellOf(u32 o) { return BattleCell{GetUnitColumn(o), GetUnitRow(o)}; }

    TurnPresenter turns;
};

TEST_F(BattleAiTest, RankCountsStrengthAndWhatMakesAUnitUrgent)
{
    // The one castle cell is at column 2, row 5, under the unit called castle. Apart from pressed
    // and its two enemies, the units stand clear of one another, so no other rank picks up a share
    // for enemies alongside.
    DrawMap({"", "", "", "", "", "..#"});
    u32 plain = Unit(1, 10, 10, {.soldiers = 2500});
    u32 healer = Unit(1, 12, 12, {.soldiers = 9000});
    GiveOfficerSkill(healer, SKILL_IMMORTAL_ARTS);
    u32 done = Unit(1, 14, 14);
    SetUnitDone(done);
    u32 confused = Unit(1, 16, 16);
    SetUnitConfused(confused);
    u32 castle = Unit(1, 2, 5, {.soldiers = 2500});
    u32 ruler = Ruler(3, 20, 20, {.soldiers = 2500});
    u32 crane = Unit(3, 20, 10, {.soldiers = 2500, .formation = CRANE});
    u32 pressed = Unit(1, 5, 20, {.soldiers = 2500});
    Unit(3, 5, 21, {.soldiers = 1999});  // strength 20 by its hundreds
    Unit(3, 6, 20, {.soldiers = 50});  // strength 1
    // Strength is the hundreds of healthy soldiers and one; an ordinary unit cannot change
    // formation, which alone adds 200.
    struct Case {
        const char* what;
        u32 officer;
        u32 rank;
    } cases[] = {
        {"plain", plain, 26 + 200},
        {"healer", healer, 1},
        {"done", done, 0},
        {"confused", confused, 0},
        {"defender on an untaken castle cell", castle, 26 + 200 + 200},
        {"ruler, who may change formation", ruler, 26 + 400},
        {"crane formation", crane, 26 + 200 + 200},
        {"enemies alongside", pressed, 26 + 200 + 20 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RankUnitForTurn(c.officer), c.rank) << c.what;
    }
}

// By the parts in the rank test the ruler has 11 + 400 = 411, big 41 + 200 = 241, small 6 + 200 =
// 206 and the healer 1. The units are created in another order, so the expected sequence cannot
// come from the order of placing.
TEST_F(BattleAiTest, TheSideActsHighestRankFirstAndEachUnitOnce)
{
    u32 small = Unit(3, 20, 5, {.soldiers = 500});
    u32 big = Unit(3, 20, 9, {.soldiers = 4000});
    u32 ruler = Ruler(3, 20, 13, {.soldiers = 1000});
    u32 healer = Unit(3, 20, 17, {.soldiers = 8000});
    GiveOfficerSkill(healer, SKILL_IMMORTAL_ARTS);
    u32 kept = AddUnit(3, 20, 21, {.soldiers = 9000});  // not handed to the computer
    Unit(1, 2, 2, {.soldiers = 3000});
    Ruler(1, 2, 22, {.soldiers = 3000});
    g_battleActingSide = 3;

    EXPECT_FALSE(RunComputerSidePhase());

    EXPECT_EQ(turns.turns, (std::vector<u32>{ruler, big, small, healer}));
    for (u32 o : {small, big, ruler, healer}) {
        EXPECT_TRUE(IsUnitDone(o)) << o;
    }
    // He has the most soldiers of his side, so he would show up here if strength alone got a unit
    // taken up.
    EXPECT_FALSE(IsUnitDone(kept));
}

TEST_F(BattleAiTest, AUnitWhoseFormationAnotherChangedActsAgain)
{
    // The lone castle cell's defending ruler holds it in a defensive formation; the counsellor
    // with fewer soldiers gives the order, spends his turn, and the ruler acts once more.
    DrawMap({"", "", "", "", "", ".....#"});
    // He begins in the lance formation but knows every other one, so there is something better to
    // order him into.
    u32 ruler = Ruler(1, 5, 5, {.soldiers = 5000, .formation = LANCE});
    for (u32 f = 1; f < FORMATION_COUNT; ++f) {
        TeachOfficerFormation(ruler, f);
    }
    u32 counsellor = Unit(1, 2, 20, {.soldiers = 500});
    SetOfficerStatus(counsellor, OFFICER_STATUS_COUNSELLOR);
    ASSERT_TRUE(CanChangeFormations(counsellor));
    Ruler(3, 22, 20, {.soldiers = 1000});
    g_battleActingSide = 1;

    EXPECT_FALSE(RunComputerSidePhase());

    // The counsellor is missing from the list although he ends up done: giving the order used up
    // his turn without his being taken up himself.
    EXPECT_EQ(turns.turns, (std::vector<u32>{ruler, ruler}));
    EXPECT_NE(GetOfficerFormation(ruler), LANCE);
    // Only a better defensive rating is asked for, not a particular formation, so the test does
    // not depend on which one wins.
    EXPECT_GT(RateFormation(ruler, GetOfficerFormation(ruler), PURPOSE_DEFENSIVE, TERRAIN_CELL_FLAT_A),
              RateFormation(ruler, LANCE, PURPOSE_DEFENSIVE, TERRAIN_CELL_FLAT_A));
    EXPECT_TRUE(IsUnitDone(counsellor));
    EXPECT_TRUE(IsUnitDone(ruler));
}

// The unit at column 5, row 12 has the occupied castle cell one row above it and the free one four
// rows below, so choosing by distance alone would give the wrong cell.
TEST_F(BattleAiTest, TheAssessmentFindsTheNearestAndTheWeakestEnemyAndTheCastleCellToGoFor)
{
    // The first castle cell is the nearer, but an enemy stands on it: the second is the one to go for.
    std::vector<std::string> rows(BATTLE_ROWS, std::string(BATTLE_COLUMNS, '.'));
    rows[11][5] = '#';
    rows[16][5] = '#';
    DrawMap({rows[0].c_str(), rows[1].c_str(), rows[2].c_str(), rows[3].c_str(), rows[4].c_str(), rows[5].c_str(),
             rows[6].c_str(), rows[7].c_str(), rows[8].c_str(), rows[9].c_str(), rows[10].c_str(), rows[11].c_str(),
             rows[12].c_str(), rows[13].c_str(), rows[14].c_str(), rows[15].c_str(), rows[16].c_str()});
    u32 ruler = Ruler(3, 20, 22, {.soldiers = 2000});
    u32 u = Unit(3, 5, 12, {.soldiers = 2000});
    Unit(1, 9, 12, {.soldiers = 3000});
    u32 healer = Unit(1, 20, 2, {.soldiers = 1500});  // counts as 750
    GiveOfficerSkill(healer, SKILL_HEALING);
    Unit(1, 22, 2, {.soldiers = 1000});
    u32 near = Unit(1, 5, 11, {.soldiers = 5000});  // on the first castle cell

    AssessUnit(u);

    const BattleAiAssessment& a = g_battleAiAssessment;
    EXPECT_EQ(a.nearestEnemy, near);
    // Halved to 750, the healer comes out weaker than the unit of 1000, though he has more
    // soldiers.
    EXPECT_EQ(a.weakestEnemy, healer);
    EXPECT_EQ(a.nearestCastleCell, FindCastleCellAt(5, 16));
    EXPECT_EQ(a.ward, ruler);
    EXPECT_EQ(a.campUnits, 2u);
    EXPECT_EQ(a.enemyUnits, 4u);
    // The sums take soldiers at full count: 2000 gives 21 for each of the two comrades, and the
    // healer adds 1500 / 100 + 1 = 16. The halving applies only when the weakest enemy is picked.
    EXPECT_EQ(a.campStrength, 21u + 21u);
    EXPECT_EQ(a.enemyStrength, 31u + 16u + 11u + 51u);
    // In whole numbers this is 2100 / 63 = 33.
    EXPECT_EQ(a.unitShare, 21u * 100 / (21 + 42));  // share against the camp, which counts it too
    EXPECT_EQ(g_plannedTarget, NO_OFFICER);
}

TEST_F(BattleAiTest, TheFormationsSuitTheGroundAround)
{
    struct Case {
        const char* ground;
        char cell;
        u32 terrainGroup;
        u32 formationClass;
    } cases[] = {
        {"open ground", '.', TERRAIN_CELL_FLAT_A, TERRAIN_FLAT},
        {"hills", 'n', TERRAIN_CELL_HILL_B, TERRAIN_MOUNTAIN},
        {"water", '~', TERRAIN_CELL_WATER, TERRAIN_WATER},
    };
    for (const Case& c : cases) {
        StartBattle();
        std::string row(BATTLE_COLUMNS, c.cell);
        // Seven equal rows with the unit on the fourth give it the same ground for three rows
        // above and below, so no other terrain sways the result.
        DrawMap({row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str()});
        u32 u = Unit(1, 5, 3, {.formation = LANCE});
        // Knowing every formation leaves the ground and the purpose to decide, not what the
        // officer happens to have learnt.
        for (u32 f = 1; f < FORMATION_COUNT; ++f) {
            TeachOfficerFormation(u, f);
        }
        Unit(3, 20, 3);
        AssessUnit(u);
        const BattleAiAssessment& a = g_battleAiAssessment;
        EXPECT_EQ(a.terrainGroup, c.terrainGroup) << c.ground;
        for (u32 f : {a.defensiveFormation, a.offensiveFormation, a.rangedFormation}) {
            EXPECT_EQ(GetFormationTerrainType(f), c.formationClass) << c.ground << ": formation " << f;
        }
    }
}

// The ruler's strength is 500 / 100 + 1 = 6 against 4 * 91 = 364 for the defenders, and he has no
// comrades on the map.
TEST_F(BattleAiTest, AnOutnumberedAttackingRulerRetreatsWithHisLine)
{
    u32 ruler = Ruler(3, 12, 20, {.soldiers = 500});
    for (u32 x : {4u, 8u, 12u, 16u}) {
        Unit(1, x, 2, {.soldiers = 9000});
    }
    AssessUnit(ruler);
    ASSERT_TRUE(ShouldRetreat(ruler));

    RunAttackerAi(ruler);

    EXPECT_FALSE(IsUnitOnMap(ruler));
    EXPECT_TRUE(turns.Said(21120));
}

TEST_F(BattleAiTest, TheCounterBlowOfAnEnemyCutDownToNobodyIsNothing)
{
    // A small, fierce unit strikes down more men than it has: the enemy answers with what the
    // blow left of the unit's own count, which is nobody, not a number wrapped round.
    u32 u = Unit(1, 10, 10, {.war = 100, .soldiers = 100, .training = 100, .morale = 100, .facing = FACING_EAST});
    u32 t = Unit(3, 11, 10, {.war = 1, .soldiers = 8000, .training = 0, .morale = 0, .facing = FACING_WEST});
    GiveOfficerSkill(t, SKILL_RATTAN_ARMOUR);  // no arrow kind to weigh
    u32 dealt = CalcDamage(u, t, 100, 8000, 8, 0, true, false);
    // The blow must exceed the unit's own 100 men, or some would be left to answer. Taking it from
    // 100 in unsigned arithmetic would wrap to a huge count and spoil the rating.
    ASSERT_GT(dealt, 100u);

    // With nobody left to strike back, nothing is taken off and the rating is the damage itself.
    EXPECT_EQ(EvaluateTargetFromHere(u, t), dealt);
    // The evaluation returns the rating but leaves the chosen kind of attack on the target's
    // record, so it is read from t and not from u.
    EXPECT_EQ(GetOfficerAttackKind(t), ATTACK_MELEE);
    EXPECT_EQ(CalcDamage(t, u, 0, 100, 8, 0, true, false), 0u);
}

TEST_F(BattleAiTest, AChargeGoesAtTheAdjacentEnemyWhoseCounterBlowOutweighsMost)
{
    // Of two neighbours the one that would hurt the unit more is charged, as the computer has
    // always chosen; a unit that out-hits both charges neither.
    struct Case {
        const char* what;
        u32 war;
        u32 soldiers;
        bool charges;
    } cases[] = {
        {"an ordinary unit", 50, 1500, true},
        {"a small fierce unit that out-hits both", 100, 100, false},
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 u = Unit(1, 10, 10,
                     {.war = c.war, .soldiers = c.soldiers, .training = 100, .morale = 100, .formation = ARROWHEAD});
        SetOfficerBravery(u, 7);
        u32 minor = Unit(3, 11, 10, {.war = 1, .soldiers = 1000, .training = 0, .morale = 0});
        u32 major = Unit(3, 10, 11, {.war = 1, .soldiers = 8000, .training = 0, .morale = 0});
        AssessUnit(u);

        // This does more than choose: when it returns true the charge has already been fought,
        // which is why the soldiers are counted afterwards.
        EXPECT_EQ(ChargeChoice(u), c.charges) << c.what;

        EXPECT_EQ(GetUnitHealthySoldiers(minor), 1000u) << c.what;
        // The larger neighbour must have lost men exactly when a charge was expected; the smaller
        // one is untouched in both cases.
        EXPECT_EQ(GetUnitHealthySoldiers(major) < 8000, c.charges) << c.what;
    }
}

TEST_F(BattleAiTest, ATargetWipedOutCountsAtLeastTenThousand)
{
    u32 u = Unit(1, 10, 10, {.soldiers = 6000, .facing = FACING_EAST});
    u32 t = Unit(3, 11, 10, {.soldiers = 60});
    EXPECT_GE(EvaluateTargetFromHere(u, t), 10000u);
    EXPECT_EQ(GetOfficerAttackKind(t), ATTACK_MELEE);
}

TEST_F(BattleAiTest, ADefenderHoldsItsCastleCellWhereItWouldChargeOnOpenGround)
{
    struct Case {
        const char* where;
        const char* row;
        u32 kind;
    } cases[] = {
        {"open ground", "..........", ATTACK_CHARGE},
        {"untaken castle cell", "..........#", ATTACK_MELEE},
    };
    for (const Case& c : cases) {
        StartBattle();
        // The last row is row 10. In the second case its eleventh character puts a castle cell at
        // column 10, right under the unit; the first case has none.
        DrawMap({"", "", "", "", "", "", "", "", "", "", c.row});
        u32 u = Unit(1, 10, 10, {.soldiers = 6000, .formation = ARROWHEAD, .facing = FACING_EAST});
        SetOfficerBravery(u, 7);
        u32 t = Unit(3, 11, 10, {.soldiers = 60, .formation = ARROWHEAD});
        AssessUnit(u);
        // The target is wiped out in both cases, so only the ground under the unit can account for
        // the different kind of attack.
        EXPECT_GE(EvaluateTargetFromHere(u, t), 10000u) << c.where;
        EXPECT_EQ(GetOfficerAttackKind(t), c.kind) << c.where;
    }
}

TEST_F(BattleAiTest, ACraneFormationLeadsAJointAttackWhenComradesStandAlongside)
{
    struct Case {
        const char* what;
        u32 comrades;
        u32 kind;
    } cases[] = {
        {"alone", 0, ATTACK_MELEE},
        {"two comrades beside the target", 2, ATTACK_JOINT},
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 u = Unit(
            1, 10, 10,
            {.war = 90, .soldiers = 6000, .training = 90, .morale = 90, .formation = CRANE, .facing = FACING_EAST});
        u32 t = Unit(3, 11, 10, {.war = 20, .soldiers = 3000, .training = 10, .morale = 10, .facing = FACING_WEST});
        GiveOfficerSkill(t, SKILL_RATTAN_ARMOUR);  // no arrow kind to weigh
        // These cells are north and south of the target and only diagonal to the unit, so it is
        // the target the comrades touch.
        const BattleCell beside[] = {Cell(11, 9), Cell(11, 11)};
        for (u32 i = 0; i < c.comrades; ++i) {
            Unit(1, beside[i].x, beside[i].y, {.soldiers = 3000});
        }
        AssessUnit(u);
        EXPECT_GT(EvaluateTargetFromHere(u, t), 0u) << c.what;
        EXPECT_EQ(GetOfficerAttackKind(t), c.kind) << c.what;
    }
}

// Both enemies are adjacent. Wiping out the 80 men rates at least 10000, which outweighs a blow at
// the 5000 that leaves them standing.
TEST_F(BattleAiTest, TheAttackGoesToTheEnemyItCanWipeOut)
{
    u32 u = Ruler(1, 10, 10, {.soldiers = 3000});
    u32 strong = Unit(3, 11, 10, {.soldiers = 5000});
    u32 weak = Unit(3, 10, 11, {.soldiers = 80});
    Ruler(3, 20, 20);
    AssessUnit(u);

    EXPECT_TRUE(DecideAttack(u, false));

    EXPECT_FALSE(IsUnitOnMap(weak)) << Dump();
    EXPECT_EQ(GetUnitHealthySoldiers(strong), 5000u);
}

TEST_F(BattleAiTest, AnEnemyOutOfReachIsApproachedAndAttackedAfterTheMove)
{
    u32 u = Ruler(1, 5, 10, {.soldiers = 4000});
    u32 t = Unit(3, 12, 10, {.soldiers = 100});
    Ruler(3, 22, 22);
    AssessUnit(u);

    // The target is seven columns away, so one call has to choose it, move the unit and then
    // strike. g_plannedTarget carries the choice across the move and must be empty again
    // afterwards, or a stale target would remain.
    EXPECT_TRUE(DecideAttack(u, true));

    EXPECT_FALSE(IsUnitOnMap(t)) << "the planned attack followed the move\n" << Dump();
    EXPECT_EQ(g_plannedTarget, NO_OFFICER);
}

TEST_F(BattleAiTest, TheCellNearATargetIsNeverItsWestNeighbour)
{
    // Only the target cell itself and its north, east and south neighbours are tried.
    struct Case {
        const char* what;
        std::vector<BattleCell> blocked;
        BattleCell expected;
    } cases[] = {
        {"only the west neighbour free", {Cell(10, 9), Cell(11, 10), Cell(10, 11)}, BattleCell{}},
        {"west and south free", {Cell(10, 9), Cell(11, 10)}, Cell(10, 11)},
        {"only north free", {Cell(11, 10), Cell(10, 11)}, Cell(10, 9)},
    };
    for (const Case& c : cases) {
        StartBattle();
        u32 u = Unit(1, 3, 3);
        Unit(3, 10, 10);
        for (BattleCell b : c.blocked) {
            Unit(1, b.x, b.y);
        }
        // Ten calls must agree, so an answer that varied from call to call would show up.
        for (u32 i = 0; i < 10; ++i) {
            EXPECT_EQ(BestCellNear(u, Cell(10, 10), true, false), c.expected) << c.what;
        }
    }
}

TEST_F(BattleAiTest, TheAttackCellIsBehindTheTarget)
{
    u32 u = Unit(1, 10, 16);
    u32 t = Unit(3, 10, 10, {.facing = FACING_NORTH});
    // The search from the unit's cell, within its move points, is run by hand because
    // BestAttackCell is called on its own here. Nobody moves in between, so one search serves both
    // checks.
    FindPath(10, 16, PATH_RANGE, GetUnitMovePoints(u), u);
    for (u32 i = 0; i < 10; ++i) {
        EXPECT_EQ(BestAttackCell(u, t), Cell(10, 11));
    }
    // Only the facing changes. Behind a target that looks east is its west side, although the
    // south side is still nearer to the unit; unlike BestCellNear, this choice does accept a west
    // neighbour.
    SetOfficerFacing(t, FACING_EAST);
    EXPECT_EQ(BestAttackCell(u, t), Cell(9, 10));
}

TEST_F(BattleAiTest, AStepByTerrainGoesOntoTheFort)
{
    DrawMap({"", "", "", "", "", ".....F"});
    // The unit starts directly south of the fort at column 5, row 5, so a single step north
    // reaches it.
    u32 u = Unit(1, 5, 6);
    for (u32 i = 0; i < 10; ++i) {
        EXPECT_EQ(BestStepByTerrain(u), Cell(5, 5));
    }
}

TEST_F(BattleAiTest, WithNoEnemyOnTheMapTheUnitHoldsItsGround)
{
    u32 u = Unit(3, 12, 12);
    AssessUnit(u);
    EXPECT_EQ(g_battleAiAssessment.nearestEnemy, NO_OFFICER);
    EXPECT_FALSE(DecideAttack(u, true));

    ActComputerUnit(u);

    EXPECT_EQ(CellOf(u), Cell(12, 12));
    // A unit with nothing to do must still be marked done: that gives it rank 0, so the side phase
    // does not take it up again.
    EXPECT_TRUE(IsUnitDone(u));
    EXPECT_TRUE(turns.messages.empty());
}

}  // namespace
