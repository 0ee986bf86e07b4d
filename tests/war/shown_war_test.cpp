// A war on a person's city from the march to the aftermath, fought as a shown battle on the free
// data set's field: a scripted commander moves his units toward the enemy, uses a tactic,
// attacks and challenges to a duel until the battle is decided; the field is compared with goldens at its
// set-up, on a later day and at the end.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "flow/month.h"
#include "support/golden.h"
#include "war/battle_combat.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/player_phase.h"
#include "war/start_war.h"
#include "war/war_aftermath.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// Commands every unit of the person's side: a tactic when one is offered, else an attack on an
// adjacent enemy (a duel the first time), else a move toward the nearest enemy. It draws what
// the rules redraw, so the screen shows the field as it is.
struct ScriptedCommander : RecordingPresenter {
    void DrawCell(u32 x, u32 y) override { DrawBattleCell(x, y); }
    void StatusBar() override { RefreshStatusBar(); }
    void Notice(u32 message, std::initializer_list<u32> values, const char* text) override
    {
        if (onNotice) {
            onNotice();
        }
        RecordingPresenter::Notice(message, values, text);
    }

    bool PickCommandCell(u32 side, u32* x, u32* y) override
    {
        if (onPrompt) {
            onPrompt();
        }
        if (phaseDay != g_battleDay) {
            phaseDay = g_battleDay;
            tries.clear();
        }
        u32 found = NO_OFFICER;
        ForEachSideUnit(side, [&](u32 o) {
            // The ruler holds the castle; his officers go out to fight.
            if (found == NO_OFFICER && IsUnitOnMap(o) && CanUnitTakeOrders(o) && !IsUnitDelegated(o) &&
                !IsOfficerRuler(o) && tries[o] < 3) {
                found = o;
            }
        });
        if (found == NO_OFFICER) {
            return false;
        }
        *x = GetUnitColumn(found);
        *y = GetUnitRow(found);
        return true;
    }

    u32 PickUnitMenuEntry(u32 o, const u32* entries, u32 count, u32* x, u32* y) override
    {
        ++tries[o];
        for (u32 i = 0; i < count && !usedTactic; ++i) {
            if (entries[i] == UNIT_MENU_COMMANDS) {
                usedTactic = true;
                return i;
            }
        }
        u32 nearest = NO_OFFICER;
        ForEachEnemyOnMap(o, [&](u32 e) {
            // Officers before the ruler, then the nearest.
            auto key = [o](u32 u) { return UnitDistance(o, u) + (IsOfficerRuler(u) ? BATTLE_CELLS : 0); };
            if (nearest == NO_OFFICER || key(e) < key(nearest)) {
                nearest = e;
            }
        });
        if (nearest == NO_OFFICER) {
            return NO_CHOICE;
        }
        if (UnitDistance(o, nearest) == 1) {
            *x = GetUnitColumn(nearest);
            *y = GetUnitRow(nearest);
            return UNIT_MENU_CELL;
        }
        u32 best = BATTLE_CELLS;
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            u32 cx = i % BATTLE_COLUMNS;
            u32 cy = i / BATTLE_COLUMNS;
            if (!TestCellFlag(cx, cy, CELL_MOVE_RANGE) || IsCellOccupied(cx, cy)) {
                continue;
            }
            u32 d = CellDistance(cx, cy, GetUnitColumn(nearest), GetUnitRow(nearest));
            if (best == BATTLE_CELLS || d < CellDistance(best % BATTLE_COLUMNS, best / BATTLE_COLUMNS,
                                                         GetUnitColumn(nearest), GetUnitRow(nearest))) {
                best = i;
            }
        }
        if (best == BATTLE_CELLS) {
            return NO_CHOICE;
        }
        *x = best % BATTLE_COLUMNS;
        *y = best / BATTLE_COLUMNS;
        ++moves;
        return UNIT_MENU_CELL;
    }

    u32 PickAttackKind(u32, u32 target, const u32* kinds, u32 count) override
    {
        ++attacks;
        // Challenges an officer (a ruler never accepts) to a duel until one is fought.
        for (u32 i = 0; i < count && duels == 0 && !IsOfficerRuler(target); ++i) {
            if (kinds[i] == ATTACK_DUEL) {
                return ATTACK_DUEL;
            }
        }
        return kinds[0];
    }

    u32 PickMenuItem(u32 help, const char* const* items, u32 count) override
    {
        if (help == GetUnitMenuHelp(UNIT_MENU_COMMANDS)) {
            return 0;
        }
        return BattlePresenter::PickMenuItem(help, items, count);
    }

    u32 FightDuel(u32 challenger, u32 acceptor) override
    {
        ++duels;
        return RecordingPresenter::FightDuel(challenger, acceptor);
    }

    template <typename Action>
    static void ForEachEnemyOnMap(u32 o, Action action)
    {
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideForce(side) != NO_FORCE && AreSidesEnemies(GetUnitSide(o), side)) {
                ForEachSideUnit(side, [&](u32 e) {
                    if (IsUnitOnMap(e)) {
                        action(e);
                    }
                });
            }
        }
    }

    std::function<void()> onPrompt;
    std::function<void()> onNotice;
    std::map<u32, u32> tries;
    u32 phaseDay = 0xFFFF;
    bool usedTactic = false;
    u32 moves = 0;
    u32 attacks = 0;
    u32 duels = 0;
};

// Tells the result and leaves the person's choices after the war to the game.
struct QuietAftermath : AftermathPresenter {
    void RedrawMap(bool, const u32*) override {}
    void AnnounceResult(u32, u32 message, const char*) override { announced = message; }
    void Notice(u32, const char*) override {}
    bool Ask(u32, const char*) override { return true; }
    bool PickGarrison(const u32*, const char*, bool*) override { return false; }
    u32 AskCaptiveFate(u32, u32) override { return 0; }
    void CaptiveAnswers(u32, u32, const char*) override {}
    u32 announced = 0xFFFF;
};

class ShownWarTest : public ShownBattleStart, public BattleTest {
protected:
    ShownWarTest()
    {
        SetBattlePresenter(&commander);
        SetWarPresenter(&quietWar);
        SetAftermathPresenter(&aftermath);
    }
    ~ShownWarTest() override
    {
        SetAftermathPresenter(nullptr);
        SetWarPresenter(nullptr);
        SetBattlePresenter(&presenter);
    }
    void ExpectScreen(const std::string& name)
    {
        if (realFont) {
            EXPECT_TRUE(
                MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 640, 480), name, "battle_2x"));
        }
    }

    ScriptedCommander commander;
    QuietWarPresenter quietWar;
    QuietAftermath aftermath;
};

TEST_F(ShownWarTest, APersonDefendsHisCityInTheShownBattleAndTheWarIsSettled)
{
    UnlinkAllCities();
    LinkCity(DEFENDER_CITY, {ATTACKER_CITY});
    LinkCity(ATTACKER_CITY, {DEFENDER_CITY});
    BuildCityRoutes();
    ResetBattle();
    // The computer marches on the person's city; the person's ruler leads its defence.
    u32 person = forces[1];
    u32 enemy = forces[3];
    SetForcePlayerControlled(person);
    u32 ruler = GetForceRuler(person);
    SetOfficerSoldiers(ruler, 12000);
    SetOfficerTraining(ruler, 90);
    SetOfficerMorale(ruler, 90);
    SetOfficerFormation(ruler, 1);
    u32 officers[2];
    for (u32& o : officers) {
        o = world.AddOfficer(person, DEFENDER_CITY,
                             {.war = 85, .intelligence = 90, .soldiers = 12000, .training = 80, .morale = 80});
        SetOfficerFormation(o, 1);
    }
    GiveOfficerSkill(officers[0], SKILL_FIRE_ATTACK);
    SetForceFood(enemy, 20000);
    ArmyOrder order;
    order.force = enemy;
    order.targetCity = DEFENDER_CITY;
    order.side = SIDE_ATTACKER;
    order.camp = CAMP_ATTACKER;
    u32 n = 0;
    order.officers[n++] = GetForceRuler(enemy);
    for (u32 i = 0; i < 2; ++i) {
        order.officers[n++] =
            world.AddOfficer(enemy, ATTACKER_CITY, {.war = 95, .soldiers = 5000, .training = 70, .morale = 80});
    }
    SetOfficerSoldiers(GetForceRuler(enemy), 8000);
    SetOfficerWar(GetForceRuler(enemy), 50);
    SetOfficerMorale(GetForceRuler(enemy), 60);
    for (u32 i = 0; i < n; ++i) {
        SetOfficerFormation(order.officers[i], 1);
        // Rash enough to take up a challenge.
        SetOfficerBravery(order.officers[i], 90);
        SetOfficerCalmness(order.officers[i], 0);
    }
    order.officers[n] = NO_OFFICER;
    order.officerCount = n;
    order.food = 5000;
    ASSERT_TRUE(StartWar(order));
    ASSERT_TRUE(TestStateFlag(GAME_STATE_BATTLE_PENDING));

    std::set<std::string> captured;
    // The battle opens on the day the march brought the attackers there.
    u32 firstDay = UNDECIDED;
    commander.onPrompt = [&] {
        if (firstDay == UNDECIDED) {
            firstDay = g_battleDay;
            captured.insert("set-up");
            ExpectScreen("shown_war_setup_2x");
        } else if (g_battleDay > firstDay && captured.insert("day").second) {
            ExpectScreen("shown_war_day_2x");
        }
    };
    // The field as it stands when the result is told.
    commander.onNotice = [&] {
        if (GetBattleWinner() != UNDECIDED && captured.insert("end").second) {
            ExpectScreen("shown_war_end_2x");
        }
    };
    commander.duelWinners = {officers[0], officers[1]};
    SeedRandom(2);
    ShowBattleAndResolve();

    EXPECT_NE(GetBattleWinner(), UNDECIDED);
    EXPECT_NE(aftermath.announced, 0xFFFFu) << "the war's result is announced";
    EXPECT_TRUE(commander.usedTactic);
    EXPECT_GT(commander.moves, 0u);
    EXPECT_GT(commander.attacks, 0u);
    EXPECT_EQ(commander.duels, 1u);
    EXPECT_EQ(captured, (std::set<std::string>{"set-up", "day", "end"}));
    EXPECT_EQ(GetBattleWinner(), CAMP_DEFENDER);
    EXPECT_EQ(GetCityOwner(DEFENDER_CITY), person) << "the person keeps his city";
    EXPECT_FALSE(HasBattleUnit(ruler)) << "the aftermath sent every officer home";
}

}  // namespace
