// The person's phase of the shown battle, driven by a presenter that answers from scripts: the
// unit menu, the battle menu, delegation, retreat, a change of formation, inciting the people
// and the window for taking delegation back.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "host/headless/headless.h"
#include "platform/shell.h"
#include "platform/support.h"
#include "war/battle_combat.h"
#include "war/battle_days.h"
#include "support/next_answer.h"
#include "war/battle_fixture.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "war/player_phase.h"
#include "world/cities.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// A unit menu answer: an entry, or a cell when `entry` is NO_ENTRY.
constexpr u32 NO_ENTRY = 0xFFFF;
struct MenuAnswer {
    u32 entry;
    // Read when `entry` is NO_ENTRY; for a real entry it keeps its default and is ignored.
    Point cell;
};

// Answers the phase from queues in place of the mouse. A queue with nothing left gives no answer,
// which the cell and unit menu pickers return as a cancel and PickMenuItem passes to the base
// presenter. A test therefore scripts just the steps it cares about and records the rest.
struct ScriptedPlayer : RecordingPresenter {
    bool PickCommandCell(u32, u32* x, u32* y) override
    {
        ++cellPrompts;
        const std::optional<Point> p = NextAnswer(commandCells);
        // A negative x scripts a cancel between two real cells; an exhausted script has the same
        // effect.
        if (!p || p->x < 0) {
            return false;
        }
        *x = p->x;
        *y = p->y;
        return true;
    }
    // Returns a position in `entries`, not the entry's own number, or UNIT_MENU_CELL with x and y
    // filled when a cell was clicked, or NO_CHOICE for a cancel.
    u32 PickUnitMenuEntry(u32, const u32* entries, u32 count, u32* x, u32* y) override
    {
        shownEntries.assign(entries, entries + count);
        // Read while the menu is being answered, since the help context belongs to this moment and
        // a test could not see it once the phase has returned.
        helpWhilePicking = GetCurrentHelpContext();
        const std::optional<MenuAnswer> next = NextAnswer(menuAnswers);
        if (!next) {
            return NO_CHOICE;
        }
        const MenuAnswer a = *next;
        if (a.entry == NO_ENTRY) {
            *x = a.cell.x;
            *y = a.cell.y;
            return UNIT_MENU_CELL;
        }
        // Scripts name entries, so they do not depend on what else is offered: with facing and
        // formation listed, UNIT_MENU_FORMATION gives position 1.
        for (u32 i = 0; i < count; ++i) {
            if (entries[i] == a.entry) {
                return i;
            }
        }
        // A script that asks for something not offered fails the test, then cancels so that the
        // phase can still run to its end.
        ADD_FAILURE() << "entry " << a.entry << " is not offered";
        return NO_CHOICE;
    }
    u32 PickMenuItem(u32 help, const char* const* items, u32 count) override
    {
        menus.push_back(help);
        const std::optional<u32> i = NextAnswer(menuItems);
        return i ? *i : BattlePresenter::PickMenuItem(help, items, count);
    }
    void ChooseUnitFormation(u32 officer) override
    {
        // Zero stands for a formation window closed without a choice: the officer's formation is
        // left as it was.
        if (newFormation != 0) {
            SetOfficerFormation(officer, newFormation);
        }
    }
    void ShowUnitInfo(u32 officer, u32 mode) override { infos.push_back({officer, mode}); }
    bool AsksToTakeBackDelegation(u32) override { return takeBack; }

    std::deque<Point> commandCells;
    std::deque<MenuAnswer> menuAnswers;
    // One queue serves every list menu in the order they open, so a test that goes through a
    // submenu gives the outer choice first and the inner one next.
    std::deque<u32> menuItems;
    u32 PickAttackKind(u32 attacker, u32 target, const u32* kinds, u32 count) override
    {
        // Keeps the list for the test and leaves the choice itself to the base class.
        shownKinds.assign(kinds, kinds + count);
        return RecordingPresenter::PickAttackKind(attacker, target, kinds, count);
    }
    u32 FightDuel(u32 challenger, u32 acceptor) override
    {
        ++duels;
        return RecordingPresenter::FightDuel(challenger, acceptor);
    }
    std::vector<u32> menus;
    std::vector<u32> shownEntries;
    std::vector<u32> shownKinds;
    u32 duels = 0;
    std::vector<std::pair<u32, u32>> infos;
    u32 cellPrompts = 0;
    i32 helpWhilePicking = 0;
    u32 newFormation = 0;
    bool takeBack = false;
};

class PlayerPhaseTest : public BattleTest {
protected:
    PlayerPhaseTest()
    {
        SetBattlePresenter(&player);
        SetForcePlayerControlled(forces[1]);
        g_battleActingSide = 1;
    }
    // `player` is destroyed before the base fixture, so the fixture's own presenter is put back
    // here; otherwise the battle would keep a pointer to a dead object.
    ~PlayerPhaseTest() override { SetBattlePresenter(&presenter); }

    bool Asked(u32 message) const { return player.Said(message); }

    ScriptedPlayer player;
};

TEST_F(PlayerPhaseTest, TheUnitMenuOffersWhatTheUnitCanDo)
{
    u32 ruler = AddRulerUnit(1, 2, 2);
    u32 officer = AddUnit(1, 4, 4);
    AddRulerUnit(3, 10, 10);
    u32 entries[UNIT_MENU_ENTRIES];
    // The count returned by ListUnitMenuEntries marks the end of the valid part of the shared
    // array; what lies past it may be left from an earlier call.
    auto offered = [&](u32 o) { return std::vector<u32>(entries, entries + ListUnitMenuEntries(o, entries)); };

    EXPECT_EQ(offered(officer), (std::vector<u32>{UNIT_MENU_FACING})) << "only the facing against a lone ruler";
    EXPECT_EQ(offered(ruler), (std::vector<u32>{UNIT_MENU_FACING, UNIT_MENU_FORMATION}));
    // The first enemy who is not a ruler, and with him persuasion appears in the menu.
    u32 enemy = AddUnit(3, 12, 12);
    EXPECT_EQ(offered(officer), (std::vector<u32>{UNIT_MENU_FACING, UNIT_MENU_PERSUADE}));
    SetUnitConfused(ruler);
    EXPECT_EQ(offered(ruler), (std::vector<u32>{UNIT_MENU_FACING, UNIT_MENU_PERSUADE}))
        << "a confused commander changes no formation";
    SetCityRevoltMonths(g_targetCity, 3);
    EXPECT_EQ(offered(enemy), (std::vector<u32>{UNIT_MENU_FACING, UNIT_MENU_PERSUADE, UNIT_MENU_INCITE}));
    EXPECT_EQ(offered(officer).back(), UNIT_MENU_PERSUADE) << "defenders incite nobody";
}

TEST_F(PlayerPhaseTest, CancellingTheBattleMenuLeavesThePhaseOpen)
{
    AddRulerUnit(1, 2, 2);
    AddRulerUnit(3, 10, 10);
    // No command cells are scripted, so each prompt for a unit is cancelled and opens the battle
    // menu. The first menu is cancelled too, which leads back to the prompt; the second ends the
    // orders.
    player.menuItems = {NO_CHOICE, BATTLE_MENU_END};
    EXPECT_FALSE(RunPlayerPhase(1));
    EXPECT_EQ(player.cellPrompts, 2u) << "the person is asked for a unit again after the cancel";
    EXPECT_EQ(player.menus, (std::vector<u32>{BATTLE_MENU_HELP, BATTLE_MENU_HELP}));
    EXPECT_TRUE(Asked(21004));
}

TEST_F(PlayerPhaseTest, AMoveGoesOnlyToACellInRangeAndEndsTheUnitsTurn)
{
    u32 o = AddRulerUnit(1, 2, 2);
    AddRulerUnit(3, 20, 20);
    RefreshUnits();
    player.commandCells = {{2, 2}};
    // The first cell is far out of range and is refused, which brings the unit menu up again for
    // the second answer, the cell next to the unit.
    player.menuAnswers = {{NO_ENTRY, {24, 23}}, {NO_ENTRY, {3, 2}}};
    EXPECT_FALSE(RunPlayerPhase(1));
    ASSERT_EQ(player.messages.size(), 2u) << "the far cell is refused, then the end of orders asked";
    EXPECT_EQ(player.helpWhilePicking, 4990);
    EXPECT_EQ(GetUnitPosition(o), (Point{3, 2}));
    EXPECT_TRUE(IsUnitDone(o));
    EXPECT_EQ(player.cellPrompts, 1u) << "with every unit done the phase is over";
    EXPECT_FALSE(Asked(21004));
    Check("the move");
}

TEST_F(PlayerPhaseTest, AnEnemyClickedOnceShowsItsRangeAndTwiceItsInformation)
{
    AddRulerUnit(1, 2, 2);
    u32 enemy = AddRulerUnit(3, 10, 10);
    // The same cell twice, then no cell at all, so the third prompt leads to the battle menu and
    // the scripted end. The single recorded information window shows that the first click opened
    // none.
    player.commandCells = {{10, 10}, {10, 10}};
    player.menuItems = {BATTLE_MENU_END};
    RunPlayerPhase(1);
    EXPECT_EQ(player.infos, (std::vector<std::pair<u32, u32>>{{enemy, 6u}}));
}

TEST_F(PlayerPhaseTest, AnAttackUsesTheKindPickedAndMarksTheUnitDone)
{
    u32 o = AddRulerUnit(1, 2, 2);
    u32 enemy = AddRulerUnit(3, 2, 3, {.soldiers = 5000});
    AddUnit(3, 20, 20);
    player.commandCells = {{2, 2}};
    player.menuAnswers = {{NO_ENTRY, {2, 3}}};
    RunPlayerPhase(1);
    // The attacker may be gone from the map after the fight, so being marked done is required only
    // if it is still there.
    EXPECT_TRUE(!IsUnitOnMap(o) || IsUnitDone(o));
    EXPECT_LT(GetUnitHealthySoldiers(enemy), 5000u);
    Check("the attack");
}

TEST_F(PlayerPhaseTest, TheKindPickedIsTheOneCarriedOutWhereverItStandsInTheMenu)
{
    u32 o = AddRulerUnit(1, 2, 2);
    u32 enemy = AddUnit(3, 2, 3, {.soldiers = 5000});
    AddRulerUnit(3, 20, 20);
    player.commandCells = {{2, 2}};
    player.menuAnswers = {{NO_ENTRY, {2, 3}}};
    player.kindPicks = {ATTACK_ARROWS};
    RunPlayerPhase(1);
    ASSERT_GE(player.shownKinds.size(), 3u);
    // Position and kind must differ here, or a phase that mistook the picked row for the kind
    // would pass unnoticed.
    EXPECT_NE(player.shownKinds[ATTACK_ARROWS], ATTACK_ARROWS) << "arrows must not stand at their own number";
    EXPECT_EQ(player.duels, 0u) << "arrows were picked, not a duel";
    EXPECT_LT(GetUnitHealthySoldiers(enemy), 5000u);
    EXPECT_TRUE(!IsUnitOnMap(o) || IsUnitDone(o));
    Check("the volley");
}

TEST_F(PlayerPhaseTest, DelegatingTheLastUnitEndsThePhaseAndTheComputerMovesItAtOnce)
{
    u32 o = AddRulerUnit(1, 2, 2);
    AddRulerUnit(3, 2, 4);
    AddUnit(3, 20, 20);
    // The first answer picks delegation in the battle menu, the second a row of the menu that
    // follows; the unit then comes from `unitPicks`.
    player.menuItems = {BATTLE_MENU_DELEGATE, 1};
    player.unitPicks = {o};
    // Runs the side's whole phase, not just the person's part, because the computer's move of the
    // delegated unit is checked below.
    EXPECT_FALSE(RunSidePhase(1));
    EXPECT_TRUE(IsUnitDelegated(o));
    EXPECT_TRUE(Asked(21034));
    EXPECT_FALSE(Asked(21004)) << "the phase ended without the end-of-orders question";
    EXPECT_TRUE(!IsUnitOnMap(o) || IsUnitDone(o)) << "the computer ran the unit in the same phase";
}

TEST_F(PlayerPhaseTest, TakingDelegationBackLiftsItOrKeepsItWhenThePersonSaysSo)
{
    u32 o = AddRulerUnit(1, 2, 2);
    AddRulerUnit(3, 20, 20);
    SetUnitDelegated(o);
    player.takeBack = true;
    // Cancelling the menu raises the question whether to keep the delegation; the answer no brings
    // the menu back, where row 0 takes in the whole army.
    player.menuItems = {NO_CHOICE, 0};
    player.answers = {false, true};  // "keep it?" no; lift the whole army: yes
    OfferToTakeBackDelegation(1);
    EXPECT_FALSE(IsUnitDelegated(o));
    EXPECT_TRUE(Asked(21036));

    SetUnitDelegated(o);
    player.menuItems = {NO_CHOICE};
    OfferToTakeBackDelegation(1);
    EXPECT_TRUE(IsUnitDelegated(o)) << "cancelled and confirmed: delegation stays";
}

TEST_F(PlayerPhaseTest, AFormationChangedAfterAMoveGivesTheNewFormationsFullMovePoints)
{
    u32 ruler = AddRulerUnit(1, 2, 2);
    u32 o = AddUnit(1, 6, 6);
    AddRulerUnit(3, 20, 20);
    SetUnitMovePoints(o, 3);
    SetUnitDone(o);
    player.unitPicks = {o};
    player.newFormation = 2;
    EXPECT_TRUE(RunUnitMenuEntry(UNIT_MENU_FORMATION, ruler));
    EXPECT_EQ(GetOfficerFormation(o), 2u);
    EXPECT_EQ(GetUnitMovePoints(o), GetUnitFullMovePoints(o));
    // Guards the check above: if the full allowance happened to be 3, equality would not prove
    // that the points were renewed.
    EXPECT_NE(GetUnitMovePoints(o), 3u);
    EXPECT_TRUE(IsUnitDone(ruler)) << "the commander has given his order";
    EXPECT_TRUE(Asked(21105));

    // Both picks are cancelled. The first question is answered no, so the picker returns; the
    // second is answered yes, and the order is dropped with a false result.
    player.unitPicks = {NO_OFFICER, NO_OFFICER};
    player.answers = {false, true};
    EXPECT_FALSE(RunUnitMenuEntry(UNIT_MENU_FORMATION, ruler)) << "given up after the second cancel";
}

TEST_F(PlayerPhaseTest, TheWaitingOfficersRetreatOnlyForSideOneWithOfficersInTheCity)
{
    u32 entries[3];
    world.AddOfficer(forces[1], g_targetCity);
    ASSERT_NE(GetCityFirstOfficer(g_targetCity), NO_OFFICER);
    EXPECT_EQ(ListRetreatEntries(1, entries), 3u);
    EXPECT_EQ(entries[2], RETREAT_WAITING_OFFICERS);
    for (u32 side : {2u, 3u, 4u}) {
        EXPECT_EQ(ListRetreatEntries(side, entries), 2u) << "side " << side;
    }
    // The first officer is looked up afresh on each pass, as the removal changes who stands first.
    while (GetCityFirstOfficer(g_targetCity) != NO_OFFICER) {
        RemoveServingOfficer(g_targetCity, GetCityFirstOfficer(g_targetCity));
    }
    EXPECT_EQ(ListRetreatEntries(1, entries), 2u) << "nobody serves in the city";
}

TEST_F(PlayerPhaseTest, InciteThePeopleEndsTheCountdownCutsTheDefencesAndStrikesTheCastle)
{
    DrawMap({"..#.#"});
    SetCityRevoltMonths(g_targetCity, 4);
    SetCityDefence(g_targetCity, 1000);
    SetCityLoyalty(g_targetCity, 50);
    // With one castle cell already taken, the strike has to pass over it to reach the defender at
    // column 4; hitting the taken cell would leave his 400 soldiers whole.
    MarkCastleCellTaken(1);
    u32 inciter = AddRulerUnit(3, 0, 0);
    u32 defender = AddRulerUnit(1, 4, 0, {.soldiers = 400});
    u32 experience = GetOfficerExperience(inciter);
    InciteCityPeople(inciter);
    EXPECT_EQ(GetCityRevoltMonths(g_targetCity), 0u);
    EXPECT_EQ(GetCityDefence(g_targetCity), 700u) << "1000 x (50 / 5 + 60) / 100";
    EXPECT_EQ(GetUnitHealthySoldiers(defender), 300u) << "at least 100 lost on the first untaken castle cell";
    EXPECT_EQ(GetOfficerExperience(inciter), experience + 200);
    EXPECT_TRUE(IsUnitDone(inciter));
    EXPECT_TRUE(Asked(21104));
    Check("the uprising");
}

TEST(TakeBackWindow, EndsAtEscAndOtherwiseWhenTheTimeIsUp)
{
    headless::Reset();
    u32 start = headless::Now();
    EXPECT_FALSE(PollTakeBackRequest(TAKE_BACK_WINDOW_MS));
    // The clock has to advance by the full window even though no key is waiting, so a poll that
    // returned early would fail here.
    EXPECT_GE(headless::Now() - start, TAKE_BACK_WINDOW_MS) << "a window in time, not a count of polls";
    headless::Key(27);
    EXPECT_TRUE(PollTakeBackRequest(TAKE_BACK_WINDOW_MS));
    // Leaves no key or clock state behind for the tests that run afterwards.
    headless::Reset();
}

}  // namespace
