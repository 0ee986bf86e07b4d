// Computer against computer with every unit full of tactics: seeded battles fought through the
// battle's days, the invariants checked whenever the computer takes up a unit and after every
// side's phase.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "war/battle_ai.h"
#include "war/battle_days.h"
#include "war/battle_fixture.h"
#include "war/battle_loop.h"
#include "war/battle_presenter.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

// The closing check wants more than RUNS / 10 battles decided, so with 1000 runs at least 101 must
// end with a winner.
constexpr u32 RUNS = 1000;
constexpr u32 UNITS_PER_SIDE = 3;
// Shuffle draws fires and places below these bounds, so both must match the ten rows of ten signs
// in DrawField.
constexpr u32 FIELD_COLUMNS = 10;
constexpr u32 FIELD_ROWS = 10;

// The skills of the tactic list and the unit menu, and the passive ones the tactics look at.
constexpr u32 TACTIC_SKILLS[] = {
    SKILL_FIRE_ATTACK,   SKILL_CONFUSION,     SKILL_DISCORD,     SKILL_AWAKENING,      SKILL_IMMORTAL_ARTS,
    SKILL_ENCOURAGEMENT, SKILL_HEALING,       SKILL_RAIN_PRAYER, SKILL_WEATHER_CHANGE, SKILL_FIRE_FIGHTING,
    SKILL_FALLING_ROCKS, SKILL_DIVINATION,    SKILL_AMBUSH,      SKILL_ILLUSION,       SKILL_SORCERY,
    SKILL_RALLY,         SKILL_FLOOD_ATTACK,  SKILL_FIRE_ARROWS, SKILL_VIGOUR,         SKILL_VOLLEY,
    SKILL_SWIFT_ATTACK,  SKILL_RATTAN_ARMOUR, SKILL_COMPOSURE,   SKILL_RIVER_GOD,      SKILL_COUNTER_PLOT,
    SKILL_SANDSTORM,     SKILL_RETURN_FIRE,
};

// The line each tactic's user says as it begins.
struct TacticLine {
    const char* tactic;
    u32 line;
};
constexpr TacticLine TACTIC_LINES[] = {
    {"calming", 21132},          {"the immortal art", 21133},   {"inspiring", 21135},     {"healing", 21139},
    {"praying for rain", 21141}, {"the weather change", 35000}, {"extinguishing", 35003}, {"encouraging", 35040},
    {"rousing", 35046},          {"the fire plot", 21125},      {"confusion", 21127},     {"infighting", 21130},
    {"the ambush", 40016},       {"illusion", 35038},           {"sorcery", 35039},       {"the water plot", 35042},
    {"sandfall", 40020},         {"falling rocks", 40022},      {"the volley", 35047},
};

// Remembers the first broken invariant, with its moment and id, and leaves the verdict to the test
// after the battle. Nothing clears problem_, so a checker that has failed once ignores every later
// check.
class CheckingPresenter : public RecordingPresenter {
public:
    void ShowComputerTurn(u32, bool open) override
    {
        // Checking as a turn opens catches what the unit before left behind, so a problem is
        // pinned to a turn and not to the whole phase.
        if (open) {
            Check("a unit's turn");
        }
    }
    // The invariants, and no unit that the phase left without a healthy soldier still standing
    // (the morning's fires may leave such units; the tactics and blows of a phase may not).
    void Check(const char* when)
    {
        if (problem_ != nullptr) {
            return;
        }
        BattleProblem problem;
        if (!CheckBattle(&problem)) {
            Fail(when, problem.what, problem.id);
        }
    }
    // Has to run before the phase: EndPhase reports only units missing from this mask.
    void StartPhase() { emptyBefore_ = EmptyUnits(); }
    void EndPhase(const char* when)
    {
        Check(when);
        // With units 1 and 3 empty before (binary 101) and 1, 2 and 3 after (111), fresh is 010;
        // its lowest set bit is number 1, so unit 2 is named. If several are new, only the lowest
        // is reported.
        u32 fresh = EmptyUnits() & ~emptyBefore_;
        if (fresh != 0 && GetBattleWinner() == UNDECIDED) {
            Fail(when, "a unit without healthy soldiers stays on the field",
                 GetUnitOfficer(std::countr_zero(fresh) + 1));
        }
    }
    // Null until something fails. Only the pointer is kept, so the text has to outlive the
    // BattleProblem in Check.
    const char* problem_ = nullptr;
    const char* when_ = nullptr;
    u32 id_ = 0;

private:
    // Bit n - 1: unit n stands on the field with no healthy soldier.
    static u32 EmptyUnits()
    {
        u32 mask = 0;
        // Units count from 1 and bits from 0, so the u32 mask has room for MAX_BATTLE_UNITS up to
        // 32.
        for (u32 unit = 1; unit <= MAX_BATTLE_UNITS; ++unit) {
            u32 o = GetUnitOfficer(unit);
            if (o != NO_OFFICER && IsUnitOnMap(o) && GetUnitHealthySoldiers(o) == 0) {
                mask |= 1u << (unit - 1);
            }
        }
        return mask;
    }
    void Fail(const char* when, const char* what, u32 id)
    {
        if (problem_ == nullptr) {
            problem_ = what;
            when_ = when;
            id_ = id;
        }
    }
    u32 emptyBefore_ = 0;
};

class TacticBattleTest : public BattleTest {
protected:
    // Castle cells and a fort for the defenders, water, marsh and both kinds of hill between.
    void DrawField()
    {
        std::memset(g_terrainGrid, TERRAIN_CELL_NONE, sizeof(g_terrainGrid));
        DrawMap({
            "##.^^n.~~.",
            "#F..n.~~..",
            "...,,..^^.",
            "..^^n.....",
            ".~~...F.nn",
            "..nn..^^..",
            "...,.~~...",
            "..^...:...",
            ".:..nn..~.",
            "....^.....",
        });
    }

    // All draws share one seeded sequence, so adding, removing or moving one changes the rest of
    // the run for the same seed.
    void Shuffle(const std::vector<u32>& units)
    {
        g_battleWeather = RandomBelow(4);
        g_battleWind = RandomBelow(9);
        g_battle.tactics = RandomBelow(16);
        SetDifficulty(RandomBelow(3));
        for (u32 n = RandomBelow(4); n > 0; --n) {
            SetCellFlag(RandomBelow(FIELD_COLUMNS), RandomBelow(FIELD_ROWS), CELL_FIRE, true);
        }
        for (u32 o : units) {
            SetOfficerSoldiers(o, 200 + RandomBelow(8000));
            // Soldiers come first because this draw reads them back: 200 soldiers give 0 to 99
            // wounded, always fewer than half.
            SetUnitWounded(o, RandomBelow(GetOfficerSoldiers(o) / 2));
            SetOfficerWar(o, 20 + RandomBelow(80));
            SetOfficerIntelligence(o, 20 + RandomBelow(80));
            SetOfficerCharisma(o, RandomBelow(101));
            SetOfficerTraining(o, RandomBelow(101));
            SetOfficerMorale(o, 20 + RandomBelow(81));
            SetOfficerFormation(o, RandomBelow(FORMATION_COUNT));
            TeachOfficerFormation(o, GetOfficerFormation(o));
            for (u32 n = 2 + RandomBelow(5); n > 0; --n) {
                GiveOfficerSkill(o, TACTIC_SKILLS[RandomBelow(std::size(TACTIC_SKILLS))]);
            }
            SetUnitStamina(o, 40 + RandomBelow(61));
            SetUnitDelegated(o);  // as every unit of a computer force is
            u32 x = 0;
            u32 y = 0;
            // Defenders start in rows 0 to 3 and the others in rows 6 to 9, leaving rows 4 and 5
            // between them. The draw repeats until it hits free ground, so each band needs enough
            // such cells for its units.
            do {
                x = RandomBelow(FIELD_COLUMNS);
                y = IsDefenderUnit(o) ? RandomBelow(4) : 6 + RandomBelow(4);
            } while (IsNoGroundTerrain(x, y) || IsCellOccupied(x, y));
            PlaceUnitAt(o, x, y, RandomBelow(4) + 1);
        }
    }

    // The shown battle's days with every side run by the computer.
    void Fight(CheckingPresenter& checker)
    {
        // The loop counts in the battle's own global day. If all days pass without an end, Fight
        // simply returns and the battle may count as undecided.
        for (g_battleDay = 0; g_battleDay < BATTLE_DAYS; ++g_battleDay) {
            StartBattleDay();
            checker.Check("the morning");
            for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
                if (GetSideForce(side) == NO_FORCE) {
                    continue;
                }
                g_battleActingSide = side;
                checker.StartPhase();
                // The result is held back so that EndPhase also examines the phase that ended the
                // battle.
                bool ended = RunSidePhase(side);
                checker.EndPhase("a side's phase");
                if (ended || CheckBattleEnd()) {
                    return;
                }
            }
            EndBattleDay();
            checker.Check("the evening");
            if (CheckBattleEnd()) {
                return;
            }
        }
    }
};

TEST_F(TacticBattleTest, BattlesFullOfTacticsKeepTheirInvariants)
{
    DrawField();
    const std::vector<u32> units = AddTwoArmies(UNITS_PER_SIDE);
    CheckingPresenter checker;
    u32 decided = 0;
    std::map<u32, u32> used;
    std::map<u32, u32> effects;
    FightSeededBattles(RUNS, {6151, 3, 92821, 5}, checker, [&](u32 run) {
        Shuffle(units);
        checker.Check("the set-up");

        Fight(checker);

        // A fatal assertion leaves only this lambda, so a failed run adds nothing to the tallies.
        ASSERT_EQ(checker.problem_, nullptr)
            << "run " << run << " after " << checker.when_ << ": " << checker.problem_ << " (" << checker.id_ << ")\n"
            << Dump();
        decided += GetBattleWinner() != UNDECIDED ? 1 : 0;
        for (u32 m : checker.messages) {
            ++used[m];
        }
        // Cleared after counting, as the one checker serves all runs and would otherwise count old
        // messages again.
        checker.messages.clear();
        for (u32 e : checker.effects) {
            ++effects[e];
        }
        checker.effects.clear();
    });
    EXPECT_GT(decided, RUNS / 10) << "the battles are fought out";
    for (const TacticLine& t : TACTIC_LINES) {
        // A line never said has no entry; the index operator then makes one with 0, which fails
        // the check.
        EXPECT_GT(used[t.line], 0u) << "the computer never used " << t.tactic;
    }
    // These are recognised by their effect, as TACTIC_LINES has no line for them.
    for (u32 e : {EFFECT_SERPENT_ROSETTE, EFFECT_LIGHTNING, EFFECT_DIVINATION_CAST}) {
        EXPECT_GT(effects[e], 0u) << "the computer never cast effect " << e;
    }
}

}  // namespace
