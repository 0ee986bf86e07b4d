/*
 * Pins down what happens when a unit falls, duels, is persuaded or retreats, and when the battle
 * counts as decided. A test places units through the fixture, calls one rule function, then reads
 * the outcome from the unit and officer records, the captive lists, the global winner and result,
 * and the lines the presenter recorded. Side 1 defends and side 3 attacks, so a captive of the
 * defenders is looked for on side 1's list. Table tests start a fresh battle for each row while
 * the world's officers live on, so whatever a row leaves on a reused officer has to be undone.
 */
#include <gtest/gtest.h>

#include "war/battle_combat.h"
#include "war/battle_defeat.h"
#include "war/battle_fixture.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

TEST_F(BattleTest, AlliesNeverCaptureEachOther)
{
    // The side needs its force before AddUnit can create an officer for it.
    AddAllySide(2);
    u32 a = AddUnit(1, 5, 5);
    u32 b = AddUnit(2, 5, 6);
    // The loser comes first and the victor second. Sides 1 and 2 share the defenders' camp, so the
    // call leaves b where he stands.
    DefeatUnit(b, a);
    EXPECT_TRUE(IsUnitOnMap(b));
    EXPECT_EQ(GetSideCaptiveListHead(1), NO_OFFICER);
}

TEST_F(BattleTest, ACapturedRulerMakesHisCampGiveUp)
{
    u32 ruler = AddRulerUnit(3, 5, 5, {.morale = 50});
    u32 other = AddUnit(3, 9, 9, {.morale = 50});
    u32 d = AddUnit(1, 5, 6);
    DefeatUnit(ruler, d);
    EXPECT_EQ(GetSideCaptiveListHead(1), ruler);
    EXPECT_FALSE(IsUnitOnMap(ruler));
    EXPECT_EQ(GetOfficerMorale(other), 50 - RULER_CAPTURED_MORALE_LOSS);
    // The other attacker is still on the map, so the end comes from the captured ruler and not
    // from an emptied field.
    EXPECT_TRUE(CheckBattleEnd());
    EXPECT_EQ(g_battleWinner, CAMP_DEFENDER);
    EXPECT_EQ(g_battleResult, BATTLE_RESULT_RULER_DEFEATED);
    Check("capture");
}

TEST_F(BattleTest, TheVictorsReward)
{
    // Fame is written as the part drawn from the fame gap plus a flat part. A gap of 3000 in
    // combat gives 3000 / 10 * 2 / 3 = 200, and 3000 / 10 = 300 for a ruler. The last row has no
    // gap and keeps just the flat 150.
    struct Case {
        u32 how;
        bool rulerLoser;
        u32 loserFame, fame, experience, morale;
    } cases[] = {
        {DEFEAT_IN_COMBAT, false, 3000, 200 + 150, 500, 5},
        {DEFEAT_IN_COMBAT, true, 3000, 300 + 250, 750, 5},
        {DEFEAT_CAUGHT_RETREATING, false, 3000, 150 + 200, 300, 0},
        {DEFEAT_CAUGHT_RETREATING, true, 3000, 200 + 350, 500, 0},
        {DEFEAT_AT_BATTLE_END, true, 3000, 0, 0, 0},
        {DEFEAT_IN_COMBAT, false, 0, 150, 500, 5},
    };
    for (const Case& c : cases) {
        StartBattle();
        // With the winner's fame at 0 the gap equals the loser's fame, and the fame read
        // afterwards is exactly what was gained.
        u32 winner = AddUnit(1, 1, 1, {.morale = 50, .fame = 0});
        u32 loser =
            c.rulerLoser ? AddRulerUnit(3, 2, 2, {.fame = c.loserFame}) : AddUnit(3, 2, 2, {.fame = c.loserFame});
        // UnitSpec has no experience field, so it is zeroed here to make the later reading the
        // gain alone.
        SetOfficerExperience(winner, 0);
        RewardVictor(winner, loser, c.how);
        EXPECT_EQ(GetOfficerFame(winner), c.fame) << c.how << " " << c.rulerLoser;
        EXPECT_EQ(GetOfficerExperience(winner), c.experience) << c.how << " " << c.rulerLoser;
        EXPECT_EQ(GetOfficerMorale(winner), 50 + c.morale);
        // Several rows field the same ruler of side 3, so both units leave the map and their side
        // lists before the next row adds him again.
        PlaceUnitAt(winner, NO_CELL, NO_CELL, NO_DIRECTION);
        PlaceUnitAt(loser, NO_CELL, NO_CELL, NO_DIRECTION);
        RemoveSideUnit(1, winner);
        RemoveSideUnit(3, loser);
    }
}

TEST_F(BattleTest, ThePursuer)
{
    u32 runner = AddUnit(3, 5, 5, {.war = 0, .intelligence = 0});
    u32 near = AddUnit(1, 5, 6);
    AddUnit(1, 9, 9);
    EXPECT_EQ(FindPursuer(runner, false), near) << "no chance to escape: the nearest catches him";
    world.GiveItem(runner, 28);
    EXPECT_EQ(FindPursuer(runner, false), NO_OFFICER) << "a horse always escapes";
    g_battleUnseen = 1;
    // Without the horse he would be caught as in the first call, so the unseen flag alone must
    // explain that nobody pursues.
    TakeAllItemsFromOfficer(runner);
    EXPECT_EQ(FindPursuer(runner, false), NO_OFFICER) << "nobody pursues while unseen";
}

TEST_F(BattleTest, RetreatResults)
{
    struct Case {
        const char* what;
        bool ruler;
        bool lastUnit;
        bool caught;
        // The last row meets two conditions at once: a ruler who escapes would give RETREATED, but
        // being the last unit gives ANNIHILATED, which takes precedence.
        u32 winner, result;
    } cases[] = {
        {"the last unit of the attackers", false, true, false, CAMP_DEFENDER, BATTLE_RESULT_ANNIHILATED},
        {"a ruler who escapes", true, false, false, CAMP_DEFENDER, BATTLE_RESULT_RETREATED},
        {"a ruler caught", true, false, true, CAMP_DEFENDER, BATTLE_RESULT_RULER_DEFEATED},
        {"a ruler who is also the last", true, true, false, CAMP_DEFENDER, BATTLE_RESULT_ANNIHILATED},
    };
    for (const Case& c : cases) {
        StartBattle();
        // War and intelligence of 0 leave the runner no chance against the adjacent pursuer. The
        // rows that must escape get item 29 instead of depending on a roll.
        UnitSpec spec{.war = c.caught ? 0u : 50u, .intelligence = c.caught ? 0u : 50u};
        u32 o = c.ruler ? AddRulerUnit(3, 5, 5, spec) : AddUnit(3, 5, 5, spec);
        // A second attacker far from the action keeps the retreating unit from being the last of
        // its camp.
        if (!c.lastUnit) {
            AddUnit(3, 20, 20);
        }
        AddUnit(1, 5, 6);
        if (!c.caught) {
            world.GiveItem(o, 29);
        }
        RetreatUnit(o, ATTACKER_CITY);
        CheckBattleEnd();
        EXPECT_EQ(g_battleWinner, c.winner) << c.what;
        EXPECT_EQ(g_battleResult, c.result) << c.what;
        EXPECT_FALSE(IsUnitOnMap(o));
        if (!c.caught) {
            EXPECT_EQ(GetOfficerCity(o), ATTACKER_CITY);
            EXPECT_TRUE(presenter.Said(21044));
        }
        Check(c.what);
        // The ruler who escapes in the second row is the one who must be caught in the third, so
        // the item may not stay with him.
        TakeAllItemsFromOfficer(o);
    }
}

TEST_F(BattleTest, DuelAcceptance)
{
    struct Case {
        const char* what;
        u32 challengerSoldiers, targetSoldiers, targetStamina;
        bool targetRuler;
        u32 targetPerson;
        bool accepts;
    } cases[] = {
        {"even", 1000, 1000, 100, false, 0, true},
        {"the target holds 60 percent", 4000, 6000, 100, false, 0, false},
        {"no stamina", 1000, 1000, 0, false, 0, false},
        {"a ruler holds back", 1000, 1000, 100, true, 300, false},
        {"but not that one", 1000, 1000, 100, true, 2, true},
    };
    for (const Case& c : cases) {
        StartBattle();
        // War is 60 on both sides, so the rows differ just in soldiers, stamina, rank and person.
        // In the second row the target holds 6000 of 10000 soldiers, the 60 percent at which he
        // refuses.
        u32 a = AddUnit(1, 5, 5, {.war = 60, .soldiers = c.challengerSoldiers});
        u32 b = c.targetRuler ? AddRulerUnit(3, 5, 6, {.war = 60, .soldiers = c.targetSoldiers})
                              : AddUnit(3, 5, 6, {.war = 60, .soldiers = c.targetSoldiers});
        SetTraits(b, 5, 5, 7, 0);
        SetUnitStamina(b, c.targetStamina);
        if (c.targetPerson != 0) {
            // The two ruler rows are alike except for this id: person 300 refuses and person 2
            // accepts.
            GetOfficerProfile(b)->personId = static_cast<u16>(c.targetPerson);
        }
        EXPECT_EQ(WillAcceptDuel(a, b), c.accepts) << c.what;
        PlaceUnitAt(a, NO_CELL, NO_CELL, NO_DIRECTION);
        PlaceUnitAt(b, NO_CELL, NO_CELL, NO_DIRECTION);
        RemoveSideUnit(1, a);
        RemoveSideUnit(3, b);
    }
}

// In the first duel a gains 1000 / 10 + 200 = 300 fame. The victor's reward then works on the
// remaining gap of 700: 700 / 10 * 2 / 3 = 46 in whole numbers, plus the flat 150, so he ends with
// 496.
TEST_F(BattleTest, ADuelWonDefeatsTheLoser)
{
    u32 a = AddUnit(1, 5, 5, {.war = 90});
    u32 b = AddUnit(3, 5, 6, {.war = 60, .fame = 1000});
    SetOfficerFame(a, 0);
    presenter.duelWinners = {a};
    FightDuel(a, b);
    // The duel's fame, then the victor's reward on what is left of the gap.
    EXPECT_EQ(GetOfficerFame(a), 1000u / 10 + 200 + (1000 - 300) / 10 * 2 / 3 + 150);
    EXPECT_FALSE(IsUnitOnMap(b));
    EXPECT_EQ(GetSideCaptiveListHead(1), b);
    Check("duel");

    u32 c = AddUnit(3, 6, 5, {.war = 70});
    u32 sub = AddUnit(3, 7, 5, {.war = 80});
    presenter.duelWinners = {c};
    // The presenter hands this substitute to the next duel and forgets it. The scripted winner is
    // still c, the one who was challenged, so the defeat must fall on a.
    presenter.duelPartner = sub;
    FightDuel(a, c);
    EXPECT_FALSE(IsUnitOnMap(a)) << "the substitute won for his side";
    EXPECT_TRUE(IsUnitOnMap(c));
    Check("duel with a substitute");
}

TEST_F(BattleTest, AComputerTargetAnswersAChallengeByTheAcceptanceRule)
{
    u32 a = AddUnit(1, 5, 5, {.war = 60});
    // Against the default 1000 soldiers of the challenger this target holds 90 percent of the
    // total and refuses. The next one has equal numbers and is returned as the acceptor.
    u32 b = AddUnit(3, 5, 6, {.war = 60, .soldiers = 9000});
    EXPECT_EQ(ChallengeToDuel(a, b), NO_OFFICER);
    EXPECT_TRUE(presenter.Said(21117));
    u32 c = AddUnit(3, 4, 5, {.war = 60});
    EXPECT_EQ(ChallengeToDuel(a, c), c);
    EXPECT_TRUE(presenter.Said(21115));
}

TEST_F(BattleTest, PersuasionHasNoChanceAgainstTheLoyalAndTheBound)
{
    u32 a = AddUnit(1, 5, 5);
    SetOfficerPolitics(a, 100);
    SetOfficerCharisma(a, 100);
    u32 b = AddUnit(3, 5, 6);
    SetOfficerLoyalty(b, 20);
    SetTraits(b, 0, 15);
    // Stops the test if the starting chance is already 0, because the zeros expected below would
    // then prove nothing.
    ASSERT_GT(CalcPersuasionChance(a, b), 0u);
    struct Case {
        const char* what;
        void (*make)(u32 b, u32 ruler);
    } cases[] = {
        {"loyal", [](u32 o, u32) { SetOfficerLoyalty(o, 90); }},
        {"defected", [](u32 o, u32) { SetUnitDefected(o); }},
        {"kinsman", [](u32 o, u32 r) { SetOfficerKinGroup(o, 7), SetOfficerKinGroup(r, 7); }},
        {"special person", [](u32 o, u32) { GetOfficerProfile(o)->personId = g_specialPersonIds[0]; }},
    };
    for (const Case& c : cases) {
        // Saved before the row changes it. All the traits a row may touch are put back afterwards,
        // the ruler's kin group included, so each row starts from the same persuadable target.
        u32 person = GetOfficerPersonId(b);
        c.make(b, GetForceRuler(forces[3]));
        EXPECT_EQ(CalcPersuasionChance(a, b), 0u) << c.what;
        SetOfficerLoyalty(b, 20);
        ClearUnitDefected(b);
        SetOfficerKinGroup(b, 0);
        SetOfficerKinGroup(GetForceRuler(forces[3]), 0);
        GetOfficerProfile(b)->personId = static_cast<u16>(person);
    }
    EXPECT_EQ(CalcPersuasionChance(a, GetForceRuler(forces[3])), 0u) << "a ruler";
}

TEST_F(BattleTest, ADefectorKeepsHisHealthySoldiersAndChangesLists)
{
    u32 a = AddUnit(1, 5, 5);
    u32 b = AddUnit(3, 5, 6, {.soldiers = 15000, .wounded = 2000});
    // He brings 15000 - 2000 = 13000 healthy soldiers, more than his maximum after the join.
    // Taking the healthy from the trimmed total would give a negative number of wounded, which
    // must end as 0.
    ASSERT_LT(GetOfficerMaxSoldiers(b), 13000u) << "the join trims him below the healthy he keeps";
    SetOfficerAgentMonths(b, 0);
    // His secret force is the persuader's own and he is its planted agent, which makes the roll
    // come out as 1, the value for coming over.
    SetOfficerSecretForce(b, forces[1]);
    SetOfficerPlantedAgent(b);
    EXPECT_EQ(RollPersuasion(a, b), 1u);
    PersuadeUnit(a, b);
    EXPECT_EQ(GetUnitSide(b), 1u);
    EXPECT_EQ(GetOfficerForce(b), forces[1]);
    EXPECT_EQ(GetUnitWounded(b), 0u) << "wounded never below 0";
    EXPECT_EQ(GetUnitHealthySoldiers(b), GetOfficerSoldiers(b));
    EXPECT_TRUE(IsUnitDefected(b));
    EXPECT_TRUE(IsUnitDone(a));
    EXPECT_TRUE(presenter.Said(21072));
    Check("defection");
}

TEST_F(BattleTest, AnExposedSwornOfficerCannotBePersuadedAgain)
{
    u32 a = AddUnit(1, 5, 5);
    u32 b = AddUnit(3, 5, 6);
    SetTraits(b, 0, 0);
    SetOfficerSecretForce(b, forces[1]);
    SetOfficerSecretlySworn(b);
    // The sworn officer comes over unless the battle's chance of faithfulness says no.
    for (u32 day = 0; day < 30 && IsOfficerSwornTo(b, forces[1]); ++day) {
        g_battleDay = day;
        // The roll is looked at first so that PersuadeUnit runs on a day that refuses. On another
        // day b would change sides and the assertion below would stop the test. The refusal also
        // ends his oath, and with it the loop.
        if (RollPersuasion(a, b) == 0) {
            PersuadeUnit(a, b);
        }
    }
    ASSERT_EQ(GetUnitSide(b), 3u) << "some day of the month refuses";
    EXPECT_FALSE(IsOfficerSecretlySworn(b));
    EXPECT_TRUE(IsUnitDefected(b));
    // The failed attempt marked him as defected, which alone brings the chance to 0, as in the
    // table of the test before last.
    EXPECT_EQ(CalcPersuasionChance(a, b), 0u);
    EXPECT_TRUE(presenter.Said(35081));
    Check("persuasion");
}

TEST_F(BattleTest, TheLosingCampLeavesTheField)
{
    u32 ruler = AddRulerUnit(3, 5, 5);
    u32 other = AddUnit(3, 6, 5);
    AddUnit(1, 10, 10);
    // Both losers carry an item that lets them get away, so they reach their city instead of
    // falling captive to the unit of side 1.
    world.GiveItem(ruler, 29);
    world.GiveItem(other, 30);
    RetreatLosingCamp(CAMP_ATTACKER);
    EXPECT_FALSE(IsUnitOnMap(ruler));
    EXPECT_FALSE(IsUnitOnMap(other));
    EXPECT_EQ(GetSideUnitListHead(3), NO_OFFICER);
    EXPECT_EQ(GetOfficerCity(other), ATTACKER_CITY);
    Check("the attackers leave");
}

}  // namespace

namespace {

TEST_F(BattleTest, TheEndCheckDecidesInItsOrder)
{
    struct Case {
        const char* what;
        // Waiting counts differently for the two camps: defenders still to arrive keep the battle
        // open, while attackers without a unit on the field have lost. With nobody left at all the
        // defenders win.
        bool defenderOnMap, defenderWaiting, attackerOnMap, attackerWaiting;
        u32 withdrawn;  // camp withdrawn bits
        bool castle;
        bool over;
        u32 winner, result;
    } cases[] = {
        {"both armies on the field", true, false, true, false, 0, false, false, UNDECIDED, UNDECIDED},
        {"the defenders still to arrive", false, true, true, false, 0, false, false, UNDECIDED, UNDECIDED},
        {"the attackers still to arrive", true, false, false, true, 0, false, true, CAMP_DEFENDER, 1},
        {"nobody left on either side", false, false, false, false, 0, false, true, CAMP_DEFENDER, 1},
        {"the attackers gave up", true, false, true, false, 2, false, true, CAMP_DEFENDER, 0},
        {"the defenders gave up", true, false, true, false, 1, false, true, CAMP_ATTACKER, 0},
        {"every castle cell taken", true, false, true, false, 0, true, true, CAMP_ATTACKER, 4},
    };
    for (const Case& c : cases) {
        StartBattle();
        // Draws a single cell, so in the castle row the one cell marked as taken is the whole
        // castle.
        DrawMap({c.castle ? "#" : "."});
        if (c.castle) {
            MarkCastleCellTaken(1);
        }
        if (c.defenderOnMap || c.defenderWaiting) {
            // NO_CELL as the column makes a unit that belongs to its side but stands off the map,
            // which is what waiting means here.
            AddUnit(1, c.defenderOnMap ? 5 : NO_CELL, 5);
        }
        if (c.attackerOnMap || c.attackerWaiting) {
            AddUnit(3, c.attackerOnMap ? 9 : NO_CELL, 9);
        }
        g_battle.campWithdrawn = static_cast<u8>(c.withdrawn);
        EXPECT_EQ(CheckBattleEnd(), c.over) << c.what;
        EXPECT_EQ(g_battleWinner, c.winner) << c.what;
        EXPECT_EQ(g_battleResult, c.result) << c.what;
    }
}

TEST_F(BattleTest, AWholeArmyRetreats)
{
    AddAllySide(4);
    g_battleUnseen = 1;  // nobody pursues
    u32 ruler = AddRulerUnit(3, 5, 5);
    u32 other = AddUnit(3, 6, 5);
    u32 ally = AddUnit(4, 7, 5);
    AddUnit(1, 12, 12);
    // The ally goes first, while side 3 still fights, to show that the decision hangs on the main
    // army. That army's own retreat sets winner and result without a call of CheckBattleEnd, and
    // leaves RETREATED although its units are gone from the field.
    EXPECT_TRUE(RetreatWholeArmy(4));
    EXPECT_FALSE(IsUnitOnMap(ally));
    EXPECT_EQ(g_battleWinner, UNDECIDED) << "an ally's retreat decides nothing";
    EXPECT_TRUE(RetreatWholeArmy(3));
    EXPECT_FALSE(IsUnitOnMap(ruler));
    EXPECT_FALSE(IsUnitOnMap(other));
    EXPECT_EQ(GetOfficerCity(other), ATTACKER_CITY);
    EXPECT_EQ(g_battleWinner, CAMP_DEFENDER);
    EXPECT_EQ(g_battleResult, BATTLE_RESULT_RETREATED);
    Check("retreat");
}

TEST_F(BattleTest, OfficersOfTheBattleCityWithNowhereToGoAreTakenAtTheEnd)
{
    // He is put in the city without a battle unit, beside the ruler whom the fixture created
    // there. Their force holds no other city, so both become captives.
    u32 waiting = world.AddOfficer(forces[1], DEFENDER_CITY);
    EXPECT_FALSE(RetreatWaitingOfficers(true));
    EXPECT_EQ(GetCityFirstOfficer(DEFENDER_CITY), NO_OFFICER) << "no escape city: captives of the attackers";
    EXPECT_EQ(GetSideCaptiveListHead(3), GetForceRuler(forces[1])) << "the ruler heads the list";
    EXPECT_EQ(NextListedOfficer(GetSideCaptiveListHead(3)), waiting);
    EXPECT_TRUE(presenter.Said(21042));
    Check("waiting officers");
}

}  // namespace
