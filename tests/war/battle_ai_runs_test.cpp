// Computer against computer: seeded battles fought day by day, the battle's invariants checked
// before every unit's turn and after every phase, morning and evening.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "war/battle_ai.h"
#include "war/battle_days.h"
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

constexpr u32 RUNS = 1000;
constexpr u32 DAYS = 30;
constexpr u32 UNITS_PER_SIDE = 3;

// Checks the battle each time the computer takes up a unit.
class CheckingPresenter : public RecordingPresenter {
public:
    void ShowComputerTurn(u32, bool open) override
    {
        if (open) {
            Check();
        }
    }
    void Check()
    {
        BattleProblem problem;
        if (problem_.what == nullptr && !CheckBattle(&problem)) {
            problem_ = problem;
        }
    }
    const BattleProblem& Problem() const { return problem_; }

private:
    BattleProblem problem_;
};

class ComputerBattleTest : public BattleTest {
protected:
    // A small field (no ground around it keeps the searches short) with two castle cells at the
    // defenders' end, hills, a marsh and a fort.
    void DrawField()
    {
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            g_terrainGrid[i] = TERRAIN_CELL_NONE;
        }
        static const char* const ROWS[] = {
            "#..^^....", ".#..n....", "...,,..F.", "..^......", ".....~~..",
            "....:....", "..F...^^.", ".........", "...n.....", ".........",
        };
        for (u32 y = 0; y < 10; ++y) {
            for (u32 x = 0; x < 9; ++x) {
                static const char KINDS[] = " .:^n~,#F";
                u32 kind = static_cast<u32>(std::string(KINDS).find(ROWS[y][x]));
                g_terrainGrid[CellIndex(x + 8, y + 7)] = static_cast<u8>(kind);
            }
        }
        ASSERT_TRUE(SetUpCastleCells());
    }

    // Every other battle is fought on open ground, where no castle cell can be held or taken.
    void WithoutCastle()
    {
        for (u8& kind : g_terrainGrid) {
            if (kind == TERRAIN_CELL_CASTLE) {
                kind = TERRAIN_CELL_FLAT_A;
            }
        }
        ASSERT_TRUE(SetUpCastleCells());
        ASSERT_EQ(g_battle.castleCellCount, 0);
    }

    // Soldiers, abilities and formations drawn afresh, every unit placed at random on its half.
    void Shuffle(const std::vector<u32>& units)
    {
        for (u32 o : units) {
            SetOfficerSoldiers(o, 200 + RandomBelow(6000));
            SetOfficerWar(o, 20 + RandomBelow(80));
            SetOfficerIntelligence(o, 20 + RandomBelow(80));
            SetOfficerBravery(o, RandomBelow(8));
            SetOfficerTraining(o, RandomBelow(101));
            SetOfficerMorale(o, 20 + RandomBelow(81));
            for (u32 f = 1 + RandomBelow(4); f < FORMATION_COUNT; f += 1 + RandomBelow(4)) {
                TeachOfficerFormation(o, f);
            }
            SetOfficerFormation(o, 1 + RandomBelow(FORMATION_COUNT - 1));
            TeachOfficerFormation(o, GetOfficerFormation(o));
            if (RollChance(20)) {
                GiveOfficerSkill(o, RandomBelow(32));
            }
            SetOfficerFacing(o, RandomBelow(4));
            SetUnitDelegated(o);
            u32 x = 0;
            u32 y = 0;
            do {
                x = 8 + RandomBelow(9);
                y = IsDefenderUnit(o) ? 7 + RandomBelow(4) : 13 + RandomBelow(4);
            } while (IsNoGroundTerrain(x, y) || IsCellOccupied(x, y));
            PlaceUnitAt(o, x, y, NO_DIRECTION);
        }
    }

    // The shown battle's days: each morning, the side phases in order, each evening; after the
    // thirtieth day the defenders have held out.
    void Fight(CheckingPresenter& checker)
    {
        for (g_battleDay = 0; g_battleDay < DAYS; ++g_battleDay) {
            StartBattleDay();
            checker.Check();
            for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
                if (GetSideForce(side) == NO_FORCE) {
                    continue;
                }
                g_battleActingSide = side;
                bool ended = RunSidePhase(side);
                checker.Check();
                if (ended || CheckBattleEnd()) {
                    return;
                }
            }
            EndBattleDay();
            checker.Check();
        }
        SetBattleWinner(CAMP_DEFENDER);
        SetBattleResult(BATTLE_RESULT_HELD_OUT);
    }
};

TEST_F(ComputerBattleTest, EveryBattleEndsWithAResultAndKeepsItsInvariants)
{
    DrawField();
    const std::vector<u32> units = AddTwoArmies(UNITS_PER_SIDE);
    CheckingPresenter checker;
    u32 decided = 0;
    FightSeededBattles(RUNS, {7919, 1, 104729, 17}, checker, [&](u32 run) {
        if (run % 2 == 1) {
            WithoutCastle();
        }
        Shuffle(units);
        checker.Check();

        Fight(checker);

        ASSERT_EQ(checker.Problem().what, nullptr)
            << "run " << run << ": " << checker.Problem().what << " (" << checker.Problem().id << ")\n"
            << Dump();
        ASSERT_NE(GetBattleWinner(), UNDECIDED) << "run " << run;
        ASSERT_NE(GetBattleResult(), UNDECIDED) << "run " << run;
        if (g_battleDay < DAYS) {
            ++decided;
        }
    });
    // The computer fights: many battles are decided on the field before the thirtieth day.
    EXPECT_GT(decided, RUNS / 10);
}

}  // namespace
