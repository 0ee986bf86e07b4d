/*
 * Checks the cycle of a month: the month start turns the calendar, runs the event groups and draws
 * the order of the forces, and the force turns then follow that order until it ends or something
 * stops them. The tests read the recorded steps and also act from inside them, for example to save
 * or load during a turn. Others write the world's tables directly to get skipped forces, a unified
 * realm or broken links. The watch-mode tests queue their input before the call that uses it up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow/month.h"
#include "strategy/ruler_list.h"
#include "support/toolkit_fixture.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "flow_test_support.h"
#include "support/dialog_watch.h"
#include "support/main_map_start.h"
#include "support/world_invariants.h"
#include "toolkit/list_window.h"
#include "toolkit/popup_menu.h"
#include "flow/save_commands.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/saves.h"

namespace {

using Steps = std::vector<TurnStep>;

// The event groups a month start ran, in order.
Steps EventGroups(const StepRecorder& recorder)
{
    Steps groups;
    for (TurnStep s : recorder.Kinds()) {
        // Goes by the order of the enum: the event groups lie between these two values, while the
        // month start and the drawing of the order lie outside. A new step placed between them
        // would be counted as a group.
        if (s >= TURN_STEP_MONTHLY_EVENTS && s <= TURN_STEP_HISTORICAL_EVENTS) {
            groups.push_back(s);
        }
    }
    return groups;
}

// The part of a recorded turn that the tests compare. The generated equality lets whole lists of
// turns be checked at once.
struct Turn {
    TurnStep step;
    u32 force;
    u32 resumed;
    bool operator==(const Turn&) const = default;
};

std::vector<Turn> Turns(const StepRecorder& recorder)
{
    std::vector<Turn> turns;
    for (const TurnStepInfo& s : recorder.Steps()) {
        if (s.step == TURN_STEP_PLAYER_TURN || s.step == TURN_STEP_COMPUTER_TURN || s.step == TURN_STEP_FORCE_SKIPPED) {
            // For these three kinds of step the value is the number of the force.
            turns.push_back({s.step, s.value, s.resumed});
        }
    }
    return turns;
}

void SetTurnOrder(std::initializer_list<u32> forces)
{
    // Filling with 255 first ends the order right after the last force given, whatever an earlier
    // draw left there.
    std::fill(std::begin(g_gameState.forceTurnOrder), std::end(g_gameState.forceTurnOrder), 255);
    u32 i = 0;
    for (u32 f : forces) {
        g_gameState.forceTurnOrder[i++] = static_cast<u8>(f);
    }
}

class MonthTest : public FlowTest {
protected:
    MonthTest() : four(world) {}
    FourForces four;
};

TEST_F(MonthTest, EventGroupsRunInTheirOrderByMonth)
{
    // From December the first month start leads to January 191, so the loop passes through all
    // twelve months of one year. The season is a field of its own and is set to match.
    g_worldHeader.month = 12;
    g_worldHeader.season = SEASON_WINTER;
    const Steps everyMonth = {TURN_STEP_MONTHLY_EVENTS, TURN_STEP_FORCE_MONTHLY_EVENTS, TURN_STEP_HISTORICAL_EVENTS};
    const Steps quarter = {TURN_STEP_MONTHLY_EVENTS, TURN_STEP_FORCE_MONTHLY_EVENTS, TURN_STEP_QUARTERLY_EVENTS,
                           TURN_STEP_HISTORICAL_EVENTS};
    const Steps january = {TURN_STEP_MONTHLY_EVENTS, TURN_STEP_FORCE_MONTHLY_EVENTS, TURN_STEP_QUARTERLY_EVENTS,
                           TURN_STEP_YEARLY_EVENTS,  TURN_STEP_YEARLY_COUNCIL,       TURN_STEP_HISTORICAL_EVENTS};
    u32 elapsed = GetElapsedMonths();
    for (u32 month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        recorder.Clear();
        RunMonthStart();
        EXPECT_EQ(GetMonth(), month);
        EXPECT_EQ(GetYear(), 191u);
        EXPECT_EQ(GetSeason(), (month - 1) / 3);
        EXPECT_EQ(GetElapsedMonths(), elapsed + month);
        // January is asked for first because 1 % 3 is also 1, and it has the yearly groups on top
        // of the quarterly ones. Months 4, 7 and 10 are the plain quarters.
        EXPECT_EQ(EventGroups(recorder), month == 1 ? january : month % 3 == 1 ? quarter : everyMonth);
        // The calendar turns first; the turn order is drawn after the events.
        Steps kinds = recorder.Kinds();
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.front(), TURN_STEP_MONTH_START);
        EXPECT_EQ(kinds.back(), TURN_STEP_TURN_ORDER_BUILT);
    }
}

TEST_F(MonthTest, MonthStartClearsTheNewGameOptionAndReseedsTheDateTest)
{
    SetOptionFlags(OPTION_NEW_GAME);
    // Zero is planted so that the other value found afterwards must come from the month start.
    SetDateSeed(0);
    RunMonthStart();
    EXPECT_FALSE(TestOptionFlag(OPTION_NEW_GAME));
    EXPECT_NE(GetDateSeed(), 0u);
}

TEST_F(MonthTest, EveryLivingForceTakesItsTurnInTheOrder)
{
    RunMonthStart();
    std::vector<u32> order(g_gameState.forceTurnOrder, g_gameState.forceTurnOrder + 4);
    EXPECT_EQ(g_gameState.forceTurnOrder[4], 255);
    std::vector<u32> sorted = order;
    // The order is random, so only its contents are compared, sorted against the forces as they
    // were created.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<u32>(four.forces, four.forces + 4));

    recorder.Clear();
    RunForceTurns();
    std::vector<Turn> expected;
    for (u32 f : order) {
        expected.push_back({TURN_STEP_COMPUTER_TURN, f, 0});
    }
    EXPECT_EQ(Turns(recorder), expected);
    EXPECT_EQ(recorder.Kinds().back(), TURN_STEP_TURNS_ENDED);
    // Once the turns have ended no force is current: 255 stands for no force and 0xFFFF for no
    // ruler.
    EXPECT_EQ(g_currentForce, 255u);
    EXPECT_EQ(g_currentRuler, 0xFFFFu);
    EXPECT_EQ(GetTurnForce(), 255u);
}

TEST_F(MonthTest, AForceWithoutRulerOrCityIsSkippedAndTheTurnsGoOn)
{
    const u32 a = four.forces[0], b = four.forces[1], c = four.forces[2], d = four.forces[3];
    SetForceRuler(b, 0xFFFF);  // the slot emptied after the order was drawn
    GetForceState(c)->firstCity = 255;  // a ruler without a city
    // Written by hand because a draw made now would leave out b, whose slot is already empty.
    SetTurnOrder({a, b, c, d});
    RunForceTurns();
    EXPECT_EQ(Turns(recorder), (std::vector<Turn>{{TURN_STEP_COMPUTER_TURN, a, 0},
                                                  {TURN_STEP_FORCE_SKIPPED, b, 0},
                                                  {TURN_STEP_FORCE_SKIPPED, c, 0},
                                                  {TURN_STEP_COMPUTER_TURN, d, 0}}));
}

TEST_F(MonthTest, OneLivingForceMakesNoDrawForTheOrder)
{
    for (u32 f : {four.forces[1], four.forces[2], four.forces[3]}) {
        SetForceRuler(f, 0xFFFF);
    }
    // Seen from just before the order is drawn: the 100 swaps of one entry draw nothing.
    i32 seedBefore = 0;
    i32 seedAfter = 0;
    recorder.OnStep([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_HISTORICAL_EVENTS) {
            seedBefore = GetRandomSeed();
        } else if (s.step == TURN_STEP_TURN_ORDER_BUILT) {
            seedAfter = GetRandomSeed();
        }
    });
    RunMonthStart();
    EXPECT_EQ(seedAfter, seedBefore);
    EXPECT_EQ(g_gameState.forceTurnOrder[0], four.forces[0]);
    EXPECT_EQ(g_gameState.forceTurnOrder[1], 255);
}

TEST_F(MonthTest, UnificationStopsTheTurnsAndMarksTheRealm)
{
    const u32 a = four.forces[0];
    for (u32 f : {four.forces[1], four.forces[2], four.forces[3]}) {
        SetForceRuler(f, 0xFFFF);
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) != a) {
            SetCityOwnerField(city, a);
        }
    }
    // The second entry shows that the turns were stopped: without a stop they would go on to it
    // and finish with TURN_STEP_TURNS_ENDED.
    SetTurnOrder({a, four.forces[1]});
    RunForceTurns();
    EXPECT_TRUE(TestStateFlag(GAME_STATE_UNIFIED));
    EXPECT_EQ(recorder.Kinds().back(), TURN_STEP_TURNS_STOPPED);
    EXPECT_EQ(g_gameState.turnIndex, 0) << "the index is not advanced past the unifier";
}

TEST_F(MonthTest, ALoadResumesAtTheSavedForceWithoutEventsOrGreeting)
{
    RunMonthStart();
    const u32 third = g_gameState.forceTurnOrder[2];
    std::vector<u8> worldAtSave;
    recorder.OnStep([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_COMPUTER_TURN && s.value == third) {
            // Saved from inside the step, while index 2 is the current turn, so this is the place
            // the load has to come back to.
            ASSERT_EQ(SaveGameToSlot(7), 1u);
        }
    });
    RunForceTurns();
    const u32 monthOfSave = GetMonth();

    // A month later a load brings back the third force's turn.
    recorder.OnStep(nullptr);
    RunMonthStart();
    RunForceTurns();
    ASSERT_EQ(LoadGameFromSlot(7), 1u);
    // The load alone is not enough: this sets the option by which the next month start is passed
    // over and the force turns resume instead of beginning anew.
    MarkGameJustLoaded();
    EXPECT_TRUE(TestOptionFlag(OPTION_JUST_LOADED));
    EXPECT_EQ(GetMonth(), monthOfSave);

    recorder.Clear();
    // Called as in an ordinary month. It must leave the option alone, since the force turns still
    // need it and are the ones to clear it.
    RunMonthStart();
    EXPECT_TRUE(recorder.Steps().empty()) << "the month start ran after a load";
    RunForceTurns();
    EXPECT_FALSE(TestOptionFlag(OPTION_JUST_LOADED));
    std::vector<Turn> turns = Turns(recorder);
    // Four forces with the index at 2 leave two turns: the third force's, marked as resumed, and
    // the fourth's as an ordinary one.
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0], (Turn{TURN_STEP_COMPUTER_TURN, third, 1}));
    EXPECT_EQ(turns[1], (Turn{TURN_STEP_COMPUTER_TURN, g_gameState.forceTurnOrder[3], 0}));
    EXPECT_EQ(recorder.Steps().front().turnIndex, 2u);
}

TEST_F(MonthTest, ALoadDuringATurnStopsTheMonthsTurns)
{
    ASSERT_EQ(SaveGameToSlot(1), 1u);
    RunMonthStart();
    const u32 first = g_gameState.forceTurnOrder[0];
    recorder.OnStep([&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_COMPUTER_TURN && s.value == first) {
            // The world is replaced while the first force's turn is still running. The remaining
            // turns belong to the old world, so they must not be played.
            ASSERT_EQ(LoadGameFromSlot(1), 1u);
            MarkGameJustLoaded();
        }
    });
    RunForceTurns();
    EXPECT_EQ(Turns(recorder).size(), 1u);
    EXPECT_EQ(recorder.Kinds().back(), TURN_STEP_TURNS_STOPPED);
    // The option outlives the stopped turns, because the resuming is left to the next pass.
    EXPECT_TRUE(TestOptionFlag(OPTION_JUST_LOADED));
}

TEST_F(MonthTest, RebuildingTheLinksRepairsCityForceAndGovernorFields)
{
    const u32 a = four.forces[0];
    const u32 head = GetCityFirstOfficer(2);
    const u32 second = GetOfficerState(head)->nextOfficer;
    // 0xFFFF ends a city's list of officers; the damage below needs a second officer in city 2.
    ASSERT_NE(second, 0xFFFFu);
    // The second officer's own fields now contradict the list he stands in. The rebuild goes by
    // the lists: whoever is in city 2's list gets that city and its force, and the head of the
    // list becomes governor.
    SetOfficerCity(second, 30);
    SetOfficerForce(second, four.forces[3]);
    SetOfficerGovernor(second);
    ClearOfficerGovernor(head);
    const u32 free = GetCityFirstFreeOfficer(12);
    // The free officer is still in the list of city 12, so his city has to go back from 13 to 12.
    SetOfficerCity(free, 13);
    // An unowned city whose serving list has an officer takes his force (the owner byte only).
    GetCityState(2)->owner = 255;

    RebuildCityOfficerLinks();
    EXPECT_EQ(GetCityOwner(2), a);
    EXPECT_TRUE(IsOfficerGovernor(head));
    EXPECT_FALSE(IsOfficerGovernor(second));
    EXPECT_EQ(GetOfficerCity(second), 2u);
    EXPECT_EQ(GetOfficerForce(second), a);
    EXPECT_EQ(GetOfficerCity(free), 12u);
    EXPECT_EQ(g_officerMarks[second], 1u);
    EXPECT_EQ(g_officerMarks[free], 1u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(MonthTest, ComputerBattlesAreShownOnlyWithTheOption)
{
    struct Case {
        bool showBattles;
        TurnStep expected;
    };
    for (Case c : {Case{false, TURN_STEP_BATTLE_UNSEEN}, Case{true, TURN_STEP_BATTLE_SHOWN}}) {
        SCOPED_TRACE(c.showBattles);
        c.showBattles ? SetOptionFlags(OPTION_SHOW_BATTLES) : ClearOptionFlags(OPTION_SHOW_BATTLES);
        EXPECT_EQ(ShouldShowBattle(), c.showBattles ? 1u : 0u);
        recorder.Clear();
        // RunComputerTurn is called here without the loop over the forces, so the current force is
        // set by hand.
        g_currentForce = four.forces[0];
        // Gives the turn a battle to deal with. It must be reported exactly once, as shown or
        // unseen, and the flag must be gone afterwards.
        SetStateFlags(GAME_STATE_BATTLE_PENDING);
        RunComputerTurn();
        Steps kinds = recorder.Kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), c.expected), 1);
        EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    }
}

TEST_F(MonthTest, APlayerTurnStartsWithoutReadingCity255)
{
    const u32 a = four.forces[0];
    PlayAsForce(a);
    headless::Key(13);  // closes the new year's greeting
    // January, the quarter's start in April and plain months are all covered, each with both
    // values of the second argument.
    for (u32 month : {1u, 2u, 3u, 4u, 5u, 6u}) {
        g_worldHeader.month = static_cast<u8>(month);
        StartPlayerTurn(255, 0);
        StartPlayerTurn(255, 1);
    }
    // The fixture fails the test when a table was reached with an id out of range.
    EXPECT_EQ(WorldFixture::IdFaultCount(), 0u);
}

// The watch-mode menu, answered as a player would. Menu rows: 0 a person takes over, 1 go on
// watching, 2 end the game; the menu cannot be cancelled.
class WatchModeTest : public MonthTest {
protected:
    WatchModeTest()
    {
        harness.StartGraphics();
        // A force other than the first, so that a test can see that the menu left the current
        // force as it was.
        g_currentForce = four.forces[1];
        g_currentRuler = GetForceRuler(g_currentForce);
    }
    // Both buttons held when the menu is asked for; let go once it is open.
    void HoldBothButtons()
    {
        headless::Press(100, 100, HOST_BUTTON_LEFT);
        headless::Press(100, 100, HOST_BUTTON_RIGHT);
        // The presses must have arrived before the menu is asked for, as it opens only while both
        // buttons are down. The releases are queued behind a wait for the popup, so this has to be
        // called before RunWatchModeMenu.
        while (!headless::ScriptDone()) {
            PumpMessage();
        }
        headless::When([] { return dynamic_cast<PopupMenuWindow*>(g_windowManager.front) != nullptr; });
        headless::Release(100, 100, HOST_BUTTON_LEFT);
        headless::Release(100, 100, HOST_BUTTON_RIGHT);
    }
};

TEST_F(WatchModeTest, ShownOnlyWithoutPersonsAndWithBothButtonsHeld)
{
    // The first list answers the yes or no questions, the second picks menu rows. An answer still
    // pending after a call means that no menu was shown.
    DialogWatch watch({}, {1});
    RunWatchModeMenu();  // no button held
    EXPECT_EQ(watch.PendingAnswers(), 1u);

    HoldBothButtons();
    SetForcePlayerControlled(four.forces[3]);
    RunWatchModeMenu();  // a person still plays
    EXPECT_EQ(watch.PendingAnswers(), 1u);

    SetForceComputerControlled(four.forces[3]);
    // The buttons are still down from before, since their release waits for a menu and none has
    // opened until now.
    RunWatchModeMenu();
    EXPECT_EQ(watch.PendingAnswers(), 0u);
    EXPECT_EQ(watch.Utf8Lines(), std::vector<std::string>{"menu 玩家继续游戏"});
}

TEST_F(WatchModeTest, NoRulerChosenOrEndDeclinedShowsTheMenuAgain)
{
    HoldBothButtons();
    // No ruler chosen (the ruler table closed with the right button), then "end" answered no,
    // then go on watching.
    DialogWatch watch({0}, {0, 2, 1});
    headless::When([] { return g_openRulerList != nullptr; });
    headless::IdlePolls(5);
    // The click is scripted only once the ruler table is open, so that it cannot land on the menu
    // before it.
    headless::Do([] { ScriptHeldClick(5, 5, 4, HOST_BUTTON_RIGHT); });
    RunWatchModeMenu();
    EXPECT_EQ(watch.PendingAnswers(), 0u);
    EXPECT_EQ(g_currentForce, four.forces[1]);
    EXPECT_TRUE(IsNoPlayerForceLeft());
}

TEST_F(WatchModeTest, EndingTheGameThanksThePlayerAndExits)
{
    HoldBothButtons();
    DialogWatch watch({1}, {2});
    EXPECT_EXIT_CODE(harness, 1, RunWatchModeMenu());
    EXPECT_EQ(watch.Utf8Lines(),
              (std::vector<std::string>{"menu 玩家继续游戏", "ask 可以结束吗？", "confirm 辛苦了。"}));
}

}  // namespace
