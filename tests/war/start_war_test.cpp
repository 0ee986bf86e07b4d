// Opening a war between computer rulers on a small map of its own: who may march, the armies'
// food, the units of all four sides, the envoy's return, the arrival days, a city given up,
// the army's size as a defender hears it, and a burnt city rebuilt.

#include "war/start_war.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "flow/month.h"
#include "platform/gbk.h"
#include "strategy/command_helpers.h"
#include "support/free_messages.h"
#include "support/world_fixture.h"
#include "support/next_answer.h"
#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "war/march.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Keeps the order in which ForEachSideUnit visits the units, so a test comparing this with a
// vector checks the order of a side's list as well as its members.
std::vector<u32> SideUnits(u32 side)
{
    std::vector<u32> units;
    ForEachSideUnit(side, [&](u32 o) { units.push_back(o); });
    return units;
}

// Read after StartWar, this shows who stayed behind: an officer who marched, was caught or escaped
// no longer serves in the city he came from, even when he keeps his governor's mark.
std::vector<u32> Serving(u32 city)
{
    OfficerIdList list;
    ListCityOfficers(QUERY_SERVING, city, list);
    std::vector<u32> officers;
    for (u32 o : list) {
        officers.push_back(o);
    }
    return officers;
}

// 1 - 2 - 3 - 4        A (attacker) owns 1 and 2, D (defender) 3 and 4, L (D's ally) 5,
//         |            P (A's partner) 6, next to the attacker's city 2. The other cities have
//     6   5            no neighbour.
class WarWorld : public ::testing::Test {
protected:
    // The order matters: the links come before BuildCityRoutes, which works from them, and each
    // road is entered from both of its ends. Stamina is set for ids 1 to 4 by number, so officers
    // a test adds later get theirs from Officer.
    void SetUp() override
    {
        UnlinkAllCities();
        LinkCity(1, {2});
        LinkCity(2, {1, 3, 6});
        LinkCity(3, {2, 4, 5});
        LinkCity(4, {3});
        LinkCity(5, {3});
        LinkCity(6, {2});
        ResetBattle();
        SetWarPresenter(&quiet);
        a = world.AddForce(2, {.soldiers = 12000});
        world.GiveCity(a, 1);
        d = world.AddForce(3, {.soldiers = 3000});
        world.GiveCity(d, 4);
        l = world.AddForce(5, {.soldiers = 3000});
        p = world.AddForce(6, {.soldiers = 3000});
        world.Ally(d, l);
        BuildCityRoutes();
        g_currentForce = a;
        for (u32 o = 1; o <= 4; ++o) {
            SetOfficerStamina(o, 100);
        }
    }
    void TearDown() override
    {
        // The presenter is a member of this fixture, so it is unhooked before the fixture is
        // destroyed; a pointer left behind would dangle in the next test.
        SetWarPresenter(nullptr);
        g_currentForce = NO_FORCE;
        ResetBattle();
    }
    // Adds an officer who is fit to march unless the test says otherwise: stamina defaults to 100,
    // while 39 already counts as tired in the mask test below.
    u32 Officer(u32 force, u32 city, u32 soldiers, u32 stamina = 100)
    {
        const u32 o = world.AddOfficer(force, city, {.soldiers = soldiers});
        SetOfficerStamina(o, stamina);
        return o;
    }
    // Every order goes from A to city 3. Food is what the army takes out of A's stores, none by
    // default, so tests that ignore provisions need not stock the attacker.
    ArmyOrder Order(std::initializer_list<u32> officers, u32 food = 0) const
    {
        return AttackOrder(a, 3, officers, food);
    }
    // Records the agreement on A's side: partner, target city and target force, with an alliance
    // of 12 months. It has to run before StartWar, which decides there whether the partner joins.
    void JointOperationWith(u32 partner) const
    {
        SetJointOperationPartner(a, partner);
        SetJointOperationTargetCity(a, 3);
        SetJointOperationTargetForce(a, d);
        SetAllianceMonths(a, partner, 12);
    }
    // Run after StartWar to check the battle state as a whole rather than the single values a test
    // looks at; on failure the message carries the broken rule and the id it concerns.
    static void ExpectBattleSound()
    {
        BattleProblem problem;
        EXPECT_TRUE(CheckBattle(&problem)) << problem.what << " " << problem.id;
    }
    WorldFixture world;
    QuietWarPresenter quiet;
    u32 a = NO_FORCE, d = NO_FORCE, l = NO_FORCE, p = NO_FORCE;
};

// Each added officer has one thing against him: stamina 39, a command already carried out, 1999
// soldiers, no soldiers, or no road to city 3. The last two are missing from every list, even with
// mask 0; the other three drop out only under the masks that ask for it.
TEST_F(WarWorld, MarchableOfficersByMask)
{
    const u32 tired = Officer(a, 2, 3000, 39);
    const u32 acted = Officer(a, 2, 3000);
    SetOfficerActed(acted);
    const u32 weak = Officer(a, 2, 1999);
    const u32 none = Officer(a, 2, 0);
    const u32 far = Officer(a, 10, 3000);  // a city with no road to the target
    // The city list has no count and ends with NO_CITY, as the officer list it produces ends with
    // NO_OFFICER.
    const u32 cities[] = {1, 2, 10, NO_CITY};
    const u32 ruler = GetForceRuler(a);  // governor of 2, 12000 soldiers
    struct Case {
        u32 mask;
        std::vector<u32> expected;
        std::vector<u32> unavailable;
    } cases[] = {
        {0, {ruler, tired, acted, weak}, {}},
        {MARCH_READY, {ruler, weak}, {}},
        {MARCH_READY | MARCH_SHOW_TIRED, {ruler, tired, weak}, {tired}},
        {MARCH_NO_GOVERNORS, {tired, acted, weak}, {}},
        {MARCH_STRONG_ONLY, {ruler, tired, acted}, {}},
    };
    for (const Case& c : cases) {
        // One slot more than there are officers, for the NO_OFFICER that closes the list even when
        // everyone is in it.
        u32 out[MAX_OFFICERS + 1];
        const u32 n = CollectMarchableOfficers(c.mask, 3, cities, out);
        std::vector<u32> got(out, out + n);
        EXPECT_EQ(got, c.expected) << "mask " << c.mask;
        EXPECT_EQ(out[n], NO_OFFICER);
        // The marks are checked after every mask, not just the one that sets them. The pass after
        // MARCH_SHOW_TIRED expects the tired officer unmarked again, so each call must clear what
        // an earlier one left.
        for (u32 o : {tired, acted, weak, none, far}) {
            const bool marked = TestOfficerExtraFlags(o, EXTRA_FLAG_LIST_UNAVAILABLE);
            const bool expected = std::find(c.unavailable.begin(), c.unavailable.end(), o) != c.unavailable.end();
            EXPECT_EQ(marked, expected) << "mask " << c.mask << " officer " << o;
        }
    }
    // A ruler with fewer than 10000 soldiers is too weak for the strong-only list.
    SetOfficerSoldiers(ruler, 9999);
    // With no output array the function just counts. The two left are the tired and the acted
    // officer: the ruler now misses his limit by one soldier and the weak one was below his own
    // already.
    EXPECT_EQ(CollectMarchableOfficers(MARCH_STRONG_ONLY, 3, cities, nullptr), 2u);
}

// The need is 30 for each full 150 soldiers plus 30 more, capped at 50000. 10000 soldiers give 66
// full lots, so 67 x 30 = 2010; 249899 still give 1666 x 30 = 49980, while one more soldier gives
// 1667 x 30 = 50010, which the cap cuts to 50000.
TEST(ArmyFood, ThirtyDaysOfFoodUpToTheCap)
{
    WorldFixture world;
    const u32 force = world.AddForce(1);
    ArmyOrder order;
    for (u32 i = 0; i < MAX_ARMY_OFFICERS; ++i) {
        order.officers[i] = world.AddOfficer(force, 1, {});
    }
    order.officers[MAX_ARMY_OFFICERS] = NO_OFFICER;
    order.officerCount = MAX_ARMY_OFFICERS;
    struct Case {
        u32 soldiers, food;  // spread over the ten officers; whole hundred-and-fifties only
    } cases[] = {{0, 30}, {149, 30}, {10000, 2010}, {249750, 49980}, {249899, 49980}, {249900, 50000}, {600000, 50000}};
    for (const Case& c : cases) {
        for (u32 i = 0; i < MAX_ARMY_OFFICERS; ++i) {
            // Every officer gets a tenth and the first also takes the remainder, so the total is
            // exact: 149 becomes 23 and nine times 14. Since the soldiers are summed before
            // dividing, 10000 must give 66 lots, not the 60 that ten separate thousands would.
            SetOfficerSoldiers(order.officers[i], c.soldiers / MAX_ARMY_OFFICERS + (i == 0 ? c.soldiers % 10 : 0));
        }
        EXPECT_EQ(ComputeArmyFoodNeed(order), c.food) << c.soldiers;
    }
}

// Follows one war through everything StartWar changes: the globals, the four sides, food,
// hostility, the officers' marks and the arrival days. The order names the farther officer first,
// so the expected side list also shows that the units are sorted and not kept as ordered.
TEST_F(WarWorld, ComputerWarSendsBothArmies)
{
    const u32 second = Officer(a, 1, 4000);  // one step farther than the first
    const u32 attacker = Officer(a, 2, 5000);
    const u32 defender = GetForceRuler(d);
    const u32 neighbour = Officer(d, 4, 2000);
    SetForceFood(a, 9000);
    SetForceFood(d, 70000);
    SetForceHostility(d, a, 70);
    // Read before the war opens, because StartWar itself takes the command point.
    const u32 points = GetForceCommandPoints(a);

    ASSERT_TRUE(StartWar(Order({second, attacker}, 5000)));

    EXPECT_EQ(g_targetCity, 3u);
    EXPECT_EQ(g_defendingForce, d);
    EXPECT_EQ(g_attackingForce, a);
    EXPECT_EQ(GetBattleWinner(), UNDECIDED);
    EXPECT_TRUE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    EXPECT_EQ(GetForceCommandPoints(a), points - 1);
    EXPECT_EQ(GetForceHostility(d, a), 100u);  // +50, at most 100
    // Highest city number first; a ruler leads his side.
    EXPECT_EQ(SideUnits(SIDE_ATTACKER), (std::vector<u32>{attacker, second}));
    EXPECT_EQ(SideUnits(SIDE_DEFENDER), (std::vector<u32>{defender, neighbour}));
    EXPECT_TRUE(SideUnits(SIDE_DEFENDER_ALLY).empty());  // L has no officer but its governor
    EXPECT_TRUE(SideUnits(SIDE_ATTACKER_PARTNER).empty());
    EXPECT_EQ(GetSideProvisions(SIDE_ATTACKER), 5000u);
    EXPECT_EQ(GetForceFood(a), 4000u);
    // The defender does not take just what his men need: 3000 + 2000 soldiers would come to 1020
    // by the thirty-day rule, yet all the food up to the cap goes along, leaving 70000 - 50000 =
    // 20000. The attacker takes exactly the 5000 ordered.
    EXPECT_EQ(GetSideProvisions(SIDE_DEFENDER), ARMY_FOOD_CAP);
    EXPECT_EQ(GetForceFood(d), 20000u);
    EXPECT_EQ(GetSideCamp(SIDE_ATTACKER), CAMP_ATTACKER);
    EXPECT_EQ(GetSideCamp(SIDE_DEFENDER), CAMP_DEFENDER);

    // Every officer left his city; a governor keeps his mark for his return.
    EXPECT_EQ(Serving(2), (std::vector<u32>{GetForceRuler(a)}));
    EXPECT_TRUE(Serving(3).empty());
    EXPECT_TRUE(IsOfficerGovernor(defender));
    for (u32 o : {attacker, second, defender, neighbour}) {
        EXPECT_TRUE(TestOfficerExtraFlags(o, EXTRA_FLAG_MARCHED)) << o;
        EXPECT_FALSE(IsUnitOnMap(o)) << o;
        EXPECT_EQ(GetUnitMovePoints(o), 10u) << o;
        EXPECT_TRUE(IsUnitDelegated(o)) << o;
    }
    EXPECT_TRUE(HasOfficerActed(attacker));  // the marching attacker carried a command out
    EXPECT_EQ(GetOfficerExperience(defender), 100u);

    // Aligned on the nearest attacker: the ruler from 2 arrives at once, the officer from 1 in
    // 5 days; the defenders are already there.
    EXPECT_EQ(GetUnitArrivalDelay(attacker), 0u);
    EXPECT_EQ(GetUnitArrivalDelay(second), 5u);
    EXPECT_EQ(GetUnitArrivalDelay(defender), 0u);
    EXPECT_EQ(GetUnitZone(defender), APPROACH_IN_CITY);
    ExpectBattleSound();
}

// Nobody fights until the nearest attacker is there, so his marching days are moved into the
// battle's starting day and taken off every delay. Here that is 5: the attacker's delay falls from
// 5 to 0, and a defender who was due sooner stops at 0 instead of wrapping below it.
TEST_F(WarWorld, ArrivalsAlignOnTheNearestAttacker)
{
    const u32 far = Officer(a, 1, 4000);
    const u32 neighbour = Officer(d, 4, 2000);
    ASSERT_TRUE(StartWar(Order({far})));
    // 5 days from 1; the defenders' own delays cannot fall below none.
    EXPECT_EQ(g_battleDay, 5u);
    EXPECT_EQ(GetUnitArrivalDelay(far), 0u);
    EXPECT_EQ(GetUnitArrivalDelay(neighbour), 0u);
    ExpectBattleSound();

    g_battleUnseen = 1;
    // Played through to a winner to show that the later starting day survives: the day counter
    // goes on from 5 and is not set back when the battle begins.
    RunAutoBattle();
    EXPECT_NE(g_battleWinner, UNDECIDED);
    EXPECT_GE(g_battleDay, 5u) << "the days marched count against the battle's thirty";
    EXPECT_TRUE(TestBattleFlags(BATTLE_FLAG_DAY_BEGUN));
}

// An envoy sent to the ally is out of the city when the battle opens. He gets the same delay and
// approach as the officer he fetched, so the two appear together, while the rest of the defenders
// are in place. The ally's side comes without food of its own.
TEST_F(WarWorld, EnvoyComesBackWithTheAllysNearestOfficer)
{
    const u32 first = Officer(d, 3, 5000);
    const u32 envoy = Officer(d, 3, 4000);  // second most soldiers after the first
    const u32 helper = Officer(l, 5, 2500);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(SideUnits(SIDE_DEFENDER_ALLY), (std::vector<u32>{helper}));
    EXPECT_EQ(GetSideForce(SIDE_DEFENDER_ALLY), l);
    EXPECT_EQ(GetSideProvisions(SIDE_DEFENDER_ALLY), 0u);
    EXPECT_TRUE(HasBattleUnit(first));
    EXPECT_EQ(GetUnitArrivalDelay(envoy), GetUnitArrivalDelay(helper));
    EXPECT_EQ(GetUnitZone(envoy), GetUnitZone(helper));
    EXPECT_NE(GetUnitArrivalDelay(envoy), 0u);
    ExpectBattleSound();
}

// A refusal costs the ally 15 fame, and the defender pays as well: his envoy still made the
// journey and is 5 days late, with nobody beside him.
TEST_F(WarWorld, EnvoyComesBackLateWhenTheAllyRefuses)
{
    Officer(d, 3, 5000);
    const u32 envoy = Officer(d, 3, 4000);
    // L has nobody to send but its governor, and refuses.
    const u32 fame = GetForceStoredFame(l);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_TRUE(SideUnits(SIDE_DEFENDER_ALLY).empty());
    EXPECT_EQ(GetForceStoredFame(l), fame - 15);
    EXPECT_EQ(GetUnitArrivalDelay(envoy), 5u);
    ExpectBattleSound();
}

// The partner sends his officer and keeps his ruler at home, as the ally does. He fights in the
// attacker's camp but as a side of his own, brings no food, and keeps his fame because he honours
// the agreement.
TEST_F(WarWorld, PartnerJoinsTheAttack)
{
    const u32 helper = Officer(p, 6, 2500);
    JointOperationWith(p);
    const u32 fame = GetForceStoredFame(p);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(SideUnits(SIDE_ATTACKER_PARTNER), (std::vector<u32>{helper}));
    EXPECT_EQ(GetSideCamp(SIDE_ATTACKER_PARTNER), CAMP_ATTACKER);
    EXPECT_EQ(GetSideProvisions(SIDE_ATTACKER_PARTNER), 0u);
    EXPECT_EQ(GetForceStoredFame(p), fame);
    ExpectBattleSound();
}

// P is bound to both A and D, and the alliance with the defender wins over the joint operation.
// Declining costs 30 fame, twice what an ally loses by refusing to help.
TEST_F(WarWorld, PartnerAlliedWithTheDefenderDeclines)
{
    Officer(p, 6, 2500);
    JointOperationWith(p);
    world.Ally(p, d);
    const u32 fame = GetForceStoredFame(p);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_TRUE(SideUnits(SIDE_ATTACKER_PARTNER).empty());
    EXPECT_EQ(GetForceStoredFame(p), fame - 30);
}

// The second and third orders carry an army able to march, so the target alone is the reason for
// the refusal: A's own city 1, then city 7 that belongs to nobody. A refused order must leave no
// trace, neither the pending flag nor a unit.
TEST_F(WarWorld, OrdersThatCannotOpenAWarAreRefused)
{
    const u32 ruler = GetForceRuler(a);
    ArmyOrder empty = Order({});
    ArmyOrder own = Order({ruler});
    own.targetCity = 1;
    ArmyOrder unowned = Order({ruler});
    unowned.targetCity = 7;
    for (const ArmyOrder& order : {empty, own, unowned}) {
        EXPECT_FALSE(StartWar(order)) << order.targetCity;
        EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
        EXPECT_FALSE(HasBattleUnit(ruler));
    }
}

// The size is cut down, never rounded up: 99999 is told as nine ten-thousands and 123456 as
// twelve. Thousands are used below 10000, and under 1000 the unit stands without a digit. The
// digits are the full-width ones of GBK.
TEST(ArmySize, TextByThousandsAndTenThousands)
{
    struct Case {
        u32 soldiers;
        const char* text;
    } cases[] = {
        {0, "千"_gbk},          {999, "千"_gbk},        {1000, "１千"_gbk},
        {9999, "９千"_gbk},     {10000, "１万"_gbk},    {99999, "９万"_gbk},
        {100000, "１０万"_gbk}, {123456, "１２万"_gbk}, {655350, "６５万"_gbk},
    };
    for (const Case& c : cases) {
        char text[ARMY_SIZE_TEXT_ROOM];
        FormatArmySizeText(c.soldiers, text);
        EXPECT_STREQ(text, c.text) << c.soldiers;
    }
}

// The war still opens with the battle pending, but its winner is already set. D stays recorded as
// the defending side without a single unit, which keeps the loser and his 800 food known for the
// settlement.
TEST_F(WarWorld, ComputerGivesUpACityWithoutOfficers)
{
    // D's ruler moves to 4: city 3 keeps its people but nobody serves there.
    MoveOfficerToCity(GetForceRuler(d), 4);
    SetForceFood(d, 800);
    const u32 attacker = GetForceRuler(a);
    ASSERT_TRUE(StartWar(Order({attacker})));
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    EXPECT_EQ(GetSideForce(SIDE_DEFENDER), d);
    EXPECT_TRUE(SideUnits(SIDE_DEFENDER).empty());
    EXPECT_EQ(GetSideProvisions(SIDE_DEFENDER), 800u);  // the stores go to the settlement
    EXPECT_EQ(GetSideCaptiveListHead(SIDE_ATTACKER), NO_OFFICER);
    EXPECT_TRUE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    ExpectBattleSound();
}

// The attacker's 12000 soldiers against the defender's ruler, who could escape to his city 4.
TEST_F(WarWorld, ComputerHoldsAgainstLessThanFourTimesItsDefence)
{
    const u32 ruler = GetForceRuler(d);
    // 4 x 3001 = 12004, just above the attacker's 12000, so he holds. The next test leaves him at
    // 3000, where 4 x 3000 equals 12000 and the city is given up: equality already counts as too
    // strong.
    SetOfficerSoldiers(ruler, 3001);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(GetBattleWinner(), UNDECIDED);
    EXPECT_EQ(GetUnitSide(ruler), SIDE_DEFENDER);
}

TEST_F(WarWorld, ComputerGivesUpToFourTimesItsDefenceAndEscapes)
{
    const u32 ruler = GetForceRuler(d);
    SetOfficerWar(ruler, 95);  // too able to be caught, whatever slows him
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    EXPECT_FALSE(HasBattleUnit(ruler));
    EXPECT_EQ(GetOfficerCity(ruler), 4u);
    EXPECT_EQ(GetSideCaptiveListHead(SIDE_ATTACKER), NO_OFFICER);
    EXPECT_TRUE(Serving(3).empty());
    ExpectBattleSound();
}

// City 4 was the one place to flee to, so handing it to L closes the way out. The ruler is caught
// like anyone else, and the captives are read by walking the chain from the side's list head until
// NO_OFFICER.
TEST_F(WarWorld, ComputerWithoutSoldiersOrRefugeLosesItsOfficers)
{
    ChangeCityOwner(4, l);  // d's other city, its refuge, is in its ally's hands
    const u32 ruler = GetForceRuler(d);
    const u32 other = Officer(d, 3, 0);
    SetOfficerSoldiers(ruler, 0);
    SetOfficerTraining(other, 50);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    // Nowhere to escape to: everyone of the city is caught.
    std::vector<u32> captives;
    for (u32 o = GetSideCaptiveListHead(SIDE_ATTACKER); o != NO_OFFICER; o = NextListedOfficer(o)) {
        captives.push_back(o);
    }
    EXPECT_EQ(captives, (std::vector<u32>{ruler, other}));
    EXPECT_TRUE(Serving(3).empty());
    EXPECT_EQ(GetOfficerTraining(other), 35u);  // 30% lost on leaving
    ExpectBattleSound();
}

TEST_F(WarWorld, BurningAndRebuilding)
{
    SetCityPopulation(3, 10000);  // root 100
    SetCityCommerce(3, 300);
    SetCityAgriculture(3, 400);
    SetCityFloodControl(3, 50);
    SetCityDefence(3, 1000);
    SetOfficerWar(GetForceRuler(d), 59);  // w = 49
    // No StartWar runs here, so the test names the target and both forces itself; the burning and
    // rebuilding calls are given just the city.
    g_targetCity = 3;
    g_defendingForce = d;
    g_attackingForce = a;
    SetForceGold(d, 0);
    SetForceFood(d, 0);
    SetForceStoredFame(d, 300);
    BurnCityByDefender(3);
    // The loot is reckoned from the values before the fire: 100 x 300 / 6 = 5000, half of it 2500
    // gold. Taken after commerce fell to 60 it would be 500. Food gives 5000 in the same way, and
    // fame drops by 20 + 10 to 270.
    EXPECT_EQ(GetForceGold(d), 100u * 300 / 6 * 50 / 100);
    EXPECT_EQ(GetForceFood(d), 100u * 400 / 4 * 50 / 100);
    EXPECT_EQ(GetForceStoredFame(d), 300u - (300 / 15 + 10));
    EXPECT_EQ(GetCityCommerce(3), 60u);
    EXPECT_EQ(GetCityAgriculture(3), 80u);
    EXPECT_EQ(GetCityFloodControl(3), 10u);
    EXPECT_EQ(GetCityDefence(3), 200u);
    EXPECT_EQ(GetCityPopulation(3), 9000u);

    // 2500 gold: every value rises by 2 x 25 = 50%; 1500 food gains 1 fame.
    SetForceStoredFame(a, 200);
    // The rise is on the burnt values, not the old ones: commerce goes from 60 to 90 and defence
    // from 200 to 300, still far below the 300 and 1000 before the fire.
    RebuildBurntCity(3, true, 2500, 1500);
    EXPECT_EQ(GetCityCommerce(3), 90u);
    EXPECT_EQ(GetCityDefence(3), 300u);
    EXPECT_EQ(GetForceStoredFame(a), 201u);
    // Little food given, or nothing: the attacker is blamed like a burner.
    RebuildBurntCity(3, true, 0, 999);
    // 201 / 15 = 13, plus 10, makes a loss of 23 and leaves 178. 999 food is not enough to avoid
    // it.
    EXPECT_EQ(GetForceStoredFame(a), 201u - (201 / 15 + 10));
    RebuildBurntCity(3, false, 0, 0);
    EXPECT_EQ(GetCityCommerce(3), 90u);
}

// The price follows the defender's fame F: 5F gold and 5F food. With F at 300 that is 1500 of
// each, and the values rise by 2 x 30 = 60%, twice what the same gold brings at the rate in the
// test above.
TEST_F(WarWorld, ComputerRebuildsForAFamousDefender)
{
    g_targetCity = 3;
    g_defendingForce = d;
    g_attackingForce = a;
    ResetBattleRecords();
    SetCityCommerce(3, 100);
    SetForceStoredFame(d, 1000);
    // The sums are built on the fame read back here and not on the 1000 stored, since the two need
    // not be equal.
    const u32 fame = GetForceFame(d);
    ASSERT_GE(fame, 300u);
    SetForceGold(a, 5 * fame);
    SetForceFood(a, 5 * fame - 100);
    SetSideProvisions(SIDE_ATTACKER, 100);  // the army's food counts
    EXPECT_TRUE(OfferComputerRebuild(3));
    EXPECT_EQ(GetForceGold(a), 0u);
    EXPECT_EQ(GetForceFood(a), 0u);
    EXPECT_EQ(GetSideProvisions(SIDE_ATTACKER), 0u);
    EXPECT_EQ(GetCityCommerce(3), 100u + 100 * (2 * (10 * fame / 100)) / 100);
    // Short of gold: no rebuilding.
    SetForceGold(a, 5 * fame - 1);
    SetForceFood(a, 5 * fame);
    EXPECT_FALSE(OfferComputerRebuild(3));
    EXPECT_EQ(GetForceGold(a), 5 * fame - 1);
}

// What a person sees and answers while a war opens: lines and notices in order, answers from
// the script (no when it runs dry), the army chosen from the first candidates.
class ScriptedWarPresenter : public QuietWarPresenter {
public:
    // Notices and spoken lines go into the same list, so a test can check their order across both
    // kinds.
    void Notice(u32 message, std::initializer_list<u32>, std::initializer_list<u32>, u32) override
    {
        shown.push_back(message);
    }
    void Say(u32, u32 message, std::initializer_list<u32>, std::initializer_list<u32>) override
    {
        shown.push_back(message);
    }
    // The question is recorded before the script is consulted, so one that nobody planned an
    // answer for still shows up in the list.
    bool Ask(u32, u32 message, std::initializer_list<u32>, std::initializer_list<u32>, const char*) override
    {
        asked.push_back(message);
        return NextAnswer(answers).value_or(false);
    }
    void ShowText(const char* text) override { texts.push_back(text); }
    // A pick the script does not provide counts as choosing nobody, and the same holds for
    // officers and cities.
    u32 PickForce(const u32*, u32) override { return NextAnswer(forcePicks).value_or(NO_FORCE); }
    u32 PickOfficer(const u32*, u32) override { return NextAnswer(officerPicks).value_or(NO_OFFICER); }
    u32 PickCity(const u32*, u32) override { return NextAnswer(cityPicks).value_or(NO_CITY); }
    // Notes which envoy the game fixed in the army, then lets the quiet presenter choose as usual.
    bool ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool cancellable, u32 fixedEnvoy) override
    {
        armyEnvoy = fixedEnvoy;
        return QuietWarPresenter::ChooseArmy(order, candidates, max, cancellable, fixedEnvoy);
    }
    std::vector<u32> shown, asked;
    std::vector<std::string> texts;
    std::deque<bool> answers;
    std::deque<u32> forcePicks, officerPicks, cityPicks;
    u32 armyEnvoy = 0;
};

// The same map and forces with the scripted presenter in place. Each test marks one force as a
// person's; the others go on deciding for themselves.
class PersonWarWorld : public WarWorld {
protected:
    void SetUp() override
    {
        // The base comes first because it installs the quiet presenter, which the next line
        // replaces; the other way round the script would never be asked.
        WarWorld::SetUp();
        SetWarPresenter(&script);
    }
    ScriptedWarPresenter script;
};

// Real message texts are loaded because the sentence itself is checked: 12000 soldiers are told as
// one ten-thousand, and no '%' may remain, or a placeholder was left unfilled.
TEST_F(PersonWarWorld, APersonDefenderHearsTheArmysSizeInTheMessage)
{
    UseFreeSetMessages();
    SetForcePlayerControlled(d);
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));  // 12000 soldiers
    ASSERT_EQ(script.texts.size(), 1u);
    EXPECT_NE(script.texts[0].find("率领１万大军"_gbk), std::string::npos) << script.texts[0];
    EXPECT_EQ(script.texts[0].find('%'), std::string::npos);
    // Asked whether to give the city up, he says no.
    EXPECT_EQ(script.asked, (std::vector<u32>{34034}));
    EXPECT_EQ(GetBattleWinner(), UNDECIDED);
}

// Takes the path of a city given up by hand: the first yes leads to the choice of a refuge, and
// the ruler takes every officer of the city there with him, so the attacker has no captives.
TEST_F(PersonWarWorld, APersonLeadsHisOfficersToTheRefugeHePicks)
{
    SetForcePlayerControlled(d);
    const u32 ruler = GetForceRuler(d);
    const u32 other = Officer(d, 3, 1000);
    script.answers = {true, false};  // give the city up; do not burn it
    script.cityPicks = {4};
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(script.asked, (std::vector<u32>{34034, 0}));  // the burning is asked in the program's words
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    // Without fire or people to slow them, everyone gets away.
    EXPECT_EQ(Serving(4).size(), 2u);
    EXPECT_EQ(GetOfficerCity(ruler), 4u);
    EXPECT_EQ(GetOfficerCity(other), 4u);
    EXPECT_EQ(GetSideCaptiveListHead(SIDE_ATTACKER), NO_OFFICER);
    EXPECT_NE(std::find(script.shown.begin(), script.shown.end(), 18012u), script.shown.end());
    ExpectBattleSound();
}

// One answer is enough because an empty city brings no further questions: with nobody to lead
// away, neither the burning nor a refuge comes up, and the ruler stays in 4.
TEST_F(PersonWarWorld, APersonGivesUpACityWithoutOfficersAndNobodyMoves)
{
    SetForcePlayerControlled(d);
    const u32 ruler = GetForceRuler(d);
    MoveOfficerToCity(ruler, 4);
    script.answers = {true};
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(script.asked, (std::vector<u32>{34034}));
    EXPECT_TRUE(script.shown == (std::vector<u32>{18006})) << "no announcement, no escape";
    EXPECT_EQ(GetBattleWinner(), CAMP_ATTACKER);
    EXPECT_EQ(GetOfficerCity(ruler), 4u);
    EXPECT_FALSE(HasBattleUnit(ruler));
}

TEST_F(PersonWarWorld, APersonPartnerMayDeclineOnlyOnSecondThought)
{
    Officer(p, 6, 2500);
    JointOperationWith(p);
    SetForcePlayerControlled(p);
    const u32 fame = GetForceStoredFame(p);
    // No, then no to "really?": asked again; no, then yes: declined.
    script.answers = {false, false, false, true};
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(script.asked, (std::vector<u32>{34015, 34016, 34015, 34016}));
    EXPECT_TRUE(SideUnits(SIDE_ATTACKER_PARTNER).empty());
    EXPECT_EQ(GetForceStoredFame(p), fame - 30);
}

// Agreeing is not enough when only the governor is left: L is told so and gets the same question
// again. His no then counts at once, without a second thought, and costs the same as a computer
// ally's refusal.
TEST_F(PersonWarWorld, APersonAllyWithNobodyToSendIsToldAndAskedAgain)
{
    Officer(d, 3, 5000);
    const u32 envoy = Officer(d, 3, 4000);
    SetForcePlayerControlled(l);
    const u32 fame = GetForceStoredFame(l);
    script.answers = {true, false};
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(script.asked, (std::vector<u32>{34011, 34011}));
    EXPECT_NE(std::find(script.shown.begin(), script.shown.end(), 34046u), script.shown.end());
    EXPECT_EQ(GetForceStoredFame(l), fame - 15);
    EXPECT_EQ(GetUnitArrivalDelay(envoy), 5u);
}

// The envoy is settled before the army is chosen, so he is handed to ChooseArmy as already fixed.
// The defenders are then three: the ruler, the officer with 5000 soldiers and the envoy, who
// fights although he was sent away.
TEST_F(PersonWarWorld, APersonDefendersEnvoyIsFixedAtTheHeadOfHisArmy)
{
    SetForcePlayerControlled(d);
    Officer(d, 3, 5000);
    const u32 envoy = Officer(d, 3, 4000);
    Officer(l, 5, 2500);
    script.answers = {false, true};  // keep the city; ask an ally for help
    script.forcePicks = {l};
    script.officerPicks = {envoy};
    ASSERT_TRUE(StartWar(Order({GetForceRuler(a)})));
    EXPECT_EQ(script.asked, (std::vector<u32>{34034, 34001}));
    EXPECT_EQ(script.armyEnvoy, envoy);
    EXPECT_EQ(SideUnits(SIDE_DEFENDER).size(), 3u);
    EXPECT_TRUE(HasBattleUnit(envoy));
    EXPECT_EQ(SideUnits(SIDE_DEFENDER_ALLY).size(), 1u);
}

}  // namespace
