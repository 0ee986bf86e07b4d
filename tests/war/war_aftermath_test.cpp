/*
 * Plays out what follows a battle: who escapes, which captives serve, die or go free, where the
 * city and its stores pass, and what allies are paid. Most settlement tests place units, call Win
 * to take the losers on the field and name the winner, then call Settle, which runs
 * ResolveWarOutcome and checks that the battle lists are empty before the test reads the world.
 * The narrower tests call the decision functions directly on a prepared officer. A recording
 * presenter stands in for the person, feeding scripted answers in and keeping messages in the
 * order they came. Values that the settlement changes, such as gold or fame, have to be read
 * before it runs.
 */
#include "war/war_aftermath.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "support/free_messages.h"
#include "support/long_run_world.h"
#include "support/next_answer.h"
#include "support/world_invariants.h"
#include "war/battle_defeat.h"
#include "war/entry_points.h"
#include "war/battle_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/world.h"

namespace {

// Sees every notice and announcement and answers from its scripts: questions yes, the garrison
// as marked (nobody when a script runs out) and the captive window release.
class RecordingAftermath final : public AftermathPresenter {
public:
    void RedrawMap(bool, const u32*) override {}
    void AnnounceResult(u32 m, u32 message, const char*) override
    {
        // Just the latest music is kept, while the messages pile up.
        music = m;
        messages.push_back(message);
    }
    void Notice(u32 message, const char* text) override
    {
        messages.push_back(message);
        texts.push_back(text != nullptr ? text : "");
    }
    bool Ask(u32 message, const char*) override
    {
        messages.push_back(message);
        return NextAnswer(answers).value_or(true);
    }
    bool PickGarrison(const u32* officers, const char*, bool* stays) override
    {
        ++garrisonPicks;
        const std::optional<std::vector<u32>> stay = NextAnswer(garrisons);
        // A script that has run out returns false, which is a cancelled list. An empty vector is a
        // different answer: the list is confirmed with nobody marked.
        if (!stay) return false;
        for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
            // The flags run parallel to the officer list, which ends at NO_OFFICER, and an
            // unmarked officer gets an explicit false, so nothing depends on what the caller left
            // in the array.
            stays[i] = std::find(stay->begin(), stay->end(), officers[i]) != stay->end();
        }
        return true;
    }
    u32 AskCaptiveFate(u32, u32 mode) override
    {
        modes.push_back(mode);
        return NextAnswer(fates).value_or(CAPTIVE_FATE_RELEASE);
    }
    // The captive's replies share one list with the notices and questions, so a test can check the
    // order across all of them.
    void CaptiveAnswers(u32, u32 message, const char*) override { messages.push_back(message); }

    bool Told(u32 message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }

    u32 music = 0;
    std::vector<u32> messages;
    std::vector<std::string> texts;
    std::deque<bool> answers;
    std::deque<std::vector<u32>> garrisons;
    std::deque<u32> fates;
    std::vector<u32> modes;
    u32 garrisonPicks = 0;
};

u32 SideCaptivesCount(u32 side)
{
    u32 n = 0;
    for (u32 o = GetSideCaptiveListHead(side); o != NO_OFFICER; o = NextListedOfficer(o)) ++n;
    return n;
}

bool IsServingIn(u32 city, u32 officer)
{
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING, city, serving);
    for (u32 o : serving) {
        if (o == officer) return true;
    }
    return false;
}

// A captive the computer always executes, one it always recruits and one it always lets go:
// abilities below the talent line, or a talent who accepts (b = 0) or refuses (b = 3).
void MakeDull(u32 o)
{
    // Three times 40 makes 120 with no single ability near 70, so he misses both ways of counting
    // as a talent.
    SetOfficerWar(o, 40);
    SetOfficerIntelligence(o, 40);
    SetOfficerPolitics(o, 40);
}

void MakeWilling(u32 o, u32 captorRuler)
{
    // War 80 alone makes him a talent. Loyalty 50, faith 0 and the captor's own compatibility then
    // leave him no reason to refuse.
    SetOfficerWar(o, 80);
    SetOfficerLoyalty(o, 50);
    SetTraits(o, 0, 0);
    SetOfficerCompatibility(o, GetOfficerCompatibility(captorRuler));
    // Compatibility wraps at 150, so 75 is as far away as his ruler can be put: a captor at 100
    // gives a ruler at 25. This changes the ruler himself, and with him the standing of the
    // force's other officers.
    SetOfficerCompatibility(GetOfficerRuler(o), (GetOfficerCompatibility(captorRuler) + 75) % 150);
}

class AftermathTest : public BattleTest {
protected:
    // Sides 1 and 3 start with 1000 food and 2000 gold each, the figures that the expected stores
    // further down are built from.
    AftermathTest()
    {
        UseFreeSetMessages();
        SetAftermathPresenter(&shown);
        SetEventPresenter(&quiet);
        SetForceFood(forces[1], 1000);
        SetForceGold(forces[1], 2000);
        SetForceFood(forces[3], 1000);
        SetForceGold(forces[3], 2000);
    }
    // The presenters are members of this fixture, so the pointers to them are cleared before the
    // members are destroyed.
    ~AftermathTest() override
    {
        SetAftermathPresenter(nullptr);
        SetEventPresenter(nullptr);
    }

    // Ends the battle for a camp: the losers that stand on the field are taken.
    void Win(u32 camp)
    {
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideCamp(side) == camp || GetSideForce(side) == NO_FORCE) continue;
            for (u32 o = GetSideUnitListHead(side); o != NO_OFFICER;) {
                // The successor is read first, because a capture takes the officer off the list
                // being walked.
                u32 next = NextListedOfficer(o);
                // The captor is the winning camp's main side, 3 or 1, never its ally. Units that
                // have not arrived are not on the map and stay in their side's list for the
                // settlement to deal with.
                if (IsUnitOnMap(o)) CaptureUnit(o, camp == CAMP_ATTACKER ? 3 : 1);
                o = next;
            }
        }
        SetBattleWinner(camp);
    }

    // Needs a decided winner. Afterwards no side may hold a unit or a captive and no officer may
    // still point at a battle unit, whatever the outcome was.
    void Settle()
    {
        ResolveWarOutcome();
        EXPECT_TRUE(WorldInvariantsHold());
        Check("the settlement");
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            EXPECT_EQ(GetSideUnitListHead(side), NO_OFFICER) << "side " << side;
            EXPECT_EQ(GetSideCaptiveListHead(side), NO_OFFICER) << "side " << side;
        }
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            EXPECT_EQ(GetOfficerBattleUnit(o), NO_BATTLE_UNIT) << o;
        }
    }

    // Every unowned neighbour of the battle city goes to a force of its own, so that nobody
    // can flee to one.
    void FillNeighbours()
    {
        for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
            const u32 c = GetNeighbourCity(DEFENDER_CITY, i);
            // An unowned neighbour is an escape city, so giving each one an owner closes that way
            // out. Neighbour slots can hold invalid ids, hence the check before the owner is read.
            if (IsCityIdValid(c) && IsCityUnowned(c)) world.AddForce(c);
        }
    }

    RecordingAftermath shown;
    QuietPresenter quiet;
};

// ---- where an officer escapes to and goes home ---------------------------------------------

TEST_F(AftermathTest, EscapeCitiesAreUnownedNeighboursAndCitiesOfTheForce)
{
    const u32 defender = AddUnit(1, 5, 5);
    const u32 attacker = AddUnit(3, 6, 6);
    // One place more than there are cities, for the NO_CITY that ends the list.
    u32 out[MAX_CITIES + 1];
    const u32 n = ListEscapeCities(defender, out);
    ASSERT_EQ(out[n], NO_CITY);
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const bool listed = std::find(out, out + n, c) != out + n;
        const bool neighbour = AreCitiesAdjacent(c, DEFENDER_CITY) && IsCityUnowned(c);
        EXPECT_EQ(listed, neighbour) << "city " << c;  // the defender owns no other city
    }
    EXPECT_EQ(std::find(out, out + n, DEFENDER_CITY), out + n);

    // An attacker may also go to his own city, never to another of his force.
    u32 far = 0;
    // The first unowned city that is not next to the battle city. Once it belongs to the attacker,
    // ownership is the only ground on which it could be listed.
    for (u32 c = 1; c <= MAX_CITIES && far == 0; ++c) {
        if (IsCityUnowned(c) && !AreCitiesAdjacent(c, DEFENDER_CITY) && c != DEFENDER_CITY) far = c;
    }
    world.GiveCity(forces[3], far);
    const u32 m = ListEscapeCities(attacker, out);
    EXPECT_NE(std::find(out, out + m, ATTACKER_CITY), out + m);
    EXPECT_EQ(std::find(out, out + m, far), out + m);
}

TEST_F(AftermathTest, TheDefenderEscapesOnlyToCitiesConnectedThroughHisOwn)
{
    const u32 defender = AddUnit(1, 5, 5);
    // A neighbour of the battle city and a neighbour of that one become the defender's; a city
    // far away too, cut off from the battle city.
    const u32 near = GetNeighbourCity(DEFENDER_CITY, 0);
    // Must not touch the battle city itself, so that it can be reached only by way of near.
    u32 beyond = NO_CITY;
    for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS && beyond == NO_CITY; ++i) {
        const u32 c = GetNeighbourCity(near, i);
        if (IsCityIdValid(c) && c != DEFENDER_CITY && !AreCitiesAdjacent(c, DEFENDER_CITY) && IsCityUnowned(c))
            beyond = c;
    }
    ASSERT_NE(beyond, NO_CITY);
    u32 cutOff = NO_CITY;
    for (u32 c = 1; c <= MAX_CITIES && cutOff == NO_CITY; ++c) {
        // near is one step from the battle city and beyond two, so a city next to either is at
        // most three steps away. Four or more therefore guarantees that cutOff joins neither of
        // them.
        if (IsCityUnowned(c) && c != near && c != beyond && GetCityDistance(c, DEFENDER_CITY, DISTANCE_ALL_CITIES) >= 4)
            cutOff = c;
    }
    ASSERT_NE(cutOff, NO_CITY);
    if (IsCityUnowned(near)) world.GiveCity(forces[1], near);
    world.GiveCity(forces[1], beyond);
    world.GiveCity(forces[1], cutOff);
    u32 out[MAX_CITIES + 1];
    const u32 n = ListEscapeCities(defender, out);
    const auto listed = [&](u32 c) { return std::find(out, out + n, c) != out + n; };
    // near changes hands only if it was unowned, so the expectation follows whoever owns it now.
    EXPECT_EQ(listed(near), GetCityOwner(near) == forces[1]);
    EXPECT_TRUE(listed(beyond));
    EXPECT_FALSE(listed(cutOff));
}

TEST_F(AftermathTest, TheReturnCityIsHisOwnElseTheNearestOwnedCityWithFewestOfficers)
{
    FillNeighbours();
    const u32 defender = AddUnit(1, 5, 5);
    // Two of the defender's cities one step from the battle city, one two steps away.
    std::vector<u32> near;
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        if (GetCityDistance(c, DEFENDER_CITY, DISTANCE_ALL_CITIES) == 1) near.push_back(c);
    }
    ASSERT_GE(near.size(), 2u);
    for (u32 c : near) {
        const u32 owner = GetCityOwner(c);
        // The owner is read before this call, since afterwards the city can no longer tell whether
        // it had one.
        ChangeCityOwner(c, NO_FORCE);  // the filler force's ruler moves on with his city
        if (owner != NO_FORCE) {
            OfficerIdList serving;
            ListCityOfficers(QUERY_SERVING, c, serving);
            // The officers already there are released so that the counts below start from nothing.
            // The loop runs over a list gathered beforehand, so taking officers out of the city
            // does not disturb it.
            for (u32 o : serving) RemoveServingOfficer(c, o), MakeOfficerFree(c, o);
        }
    }
    world.AddOfficer(forces[1], near[0]);
    world.AddOfficer(forces[1], near[0]);
    world.AddOfficer(forces[1], near[1]);
    // Every near city but near[1] now has two officers against its one, so the smaller count alone
    // has to decide between cities at equal distance.
    for (size_t i = 2; i < near.size(); ++i) world.AddOfficer(forces[1], near[i]), world.AddOfficer(forces[1], near[i]);
    EXPECT_EQ(ChooseReturnCity(defender), near[1]);
    // His own city comes first, whatever the others score.
    SetOfficerCity(defender, near[0]);
    EXPECT_EQ(ChooseReturnCity(defender), near[0]);
}

TEST_F(AftermathTest, WithNowhereToGoARulerLosesHisForceAndGoesFreeInTheBattleCity)
{
    // Both ways out are shut: the neighbours here, his own city a few lines below. With either
    // left open he would have somewhere to go and keep his force.
    FillNeighbours();
    const u32 ruler = AddRulerUnit(3, 5, 5, {.soldiers = 3000});
    const u32 force = forces[3];
    ChangeCityOwner(ATTACKER_CITY, NO_FORCE);  // his own city is lost behind him
    RemoveSideUnit(3, ruler);
    // Read before he goes, because his 3000 soldiers join the battle city's reserve as he is set
    // free.
    const u32 reserve = GetCityReserveSoldiers(DEFENDER_CITY);
    EXPECT_EQ(ReturnOfficerHome(ruler, true), NO_CITY);
    EXPECT_TRUE(IsForceSlotEmpty(force));
    EXPECT_TRUE(IsOfficerFree(ruler));
    EXPECT_EQ(GetOfficerCity(ruler), DEFENDER_CITY);
    EXPECT_EQ(GetCityReserveSoldiers(DEFENDER_CITY), reserve + 3000);
    // He was taken off the side's list by hand and nothing settles this battle, so his link to the
    // unit, the units and the grid are cleared by hand as well.
    SetOfficerBattleUnit(ruler, NO_BATTLE_UNIT);
    ResetBattleUnits();
    ClearUnitGrid();
}

// ---- captives ----------------------------------------------------------------------------------

TEST_F(AftermathTest, TheComputerKeepsOnlyTalentsAndExecutesTheRest)
{
    const u32 captor = forces[3];
    // One ability of 70 is enough, and so is a sum of 150, as with three times 50. Just below both
    // lines, 69 + 40 + 40 and 69 + 69 + 11 each make 149 and mean execution.
    struct Case {
        u32 war, intelligence, politics;
        u32 fate;  // the captive accepts to serve
    } cases[] = {
        {70, 10, 10, CAPTIVE_FATE_RECRUIT}, {10, 70, 10, CAPTIVE_FATE_RECRUIT}, {10, 10, 70, CAPTIVE_FATE_RECRUIT},
        {50, 50, 50, CAPTIVE_FATE_RECRUIT}, {69, 40, 40, CAPTIVE_FATE_EXECUTE}, {69, 69, 11, CAPTIVE_FATE_EXECUTE},
        {20, 20, 20, CAPTIVE_FATE_EXECUTE},
    };
    for (const Case& c : cases) {
        const u32 o = world.AddOfficer(forces[1], DEFENDER_CITY);
        // Comes before the abilities are set, because it writes a war ability of its own that
        // would overwrite the case's.
        MakeWilling(o, GetForceRuler(captor));
        SetOfficerWar(o, c.war);
        SetOfficerIntelligence(o, c.intelligence);
        SetOfficerPolitics(o, c.politics);
        EXPECT_EQ(DecideCaptiveFate(captor, o, false), c.fate) << c.war << " " << c.intelligence << " " << c.politics;
        // A talent who refuses (b = 3) is let go.
        SetOfficerLoyalty(o, 90);
        SetTraits(o, 12, 0);
        // His ruler still stands 75 from the captor, so he is now 35 from his ruler, too far to
        // count as close. The reasons to refuse are exactly three: distance 40, loyalty 90 and
        // faith 12.
        SetOfficerCompatibility(o, GetOfficerCompatibility(GetForceRuler(captor)) + 40);
        // The others are executed without regard to their will, so only a talent's refusal changes
        // the fate.
        if (c.fate == CAPTIVE_FATE_RECRUIT) {
            EXPECT_EQ(DecideCaptiveFate(captor, o, false), CAPTIVE_FATE_RELEASE);
        }
    }
}

TEST_F(AftermathTest, ACaptiveWithSomewhereToGoServesByHowManyReasonsHeHasToRefuse)
{
    const u32 captor = forces[3];
    // With the captor at 0, an officer's compatibility is directly his distance from the captor.
    SetOfficerCompatibility(GetForceRuler(captor), 0);
    const u32 o = world.AddOfficer(forces[1], DEFENDER_CITY);
    const u32 ruler = GetOfficerRuler(o);
    // A captive who has nowhere to return to is judged by another rule, so a return city is a
    // precondition of every case here.
    ASSERT_NE(ChooseReturnCity(o), NO_CITY);
    // b counts: far from the captor (> 9), loyal (> 84), faithful (> 11), close to his ruler (< 11).
    struct Case {
        u32 toCaptor, loyalty, faith, toRuler;
        bool kin;
        bool accepts;
    } cases[] = {
        {0, 50, 0, 40, false, true},  // b = 0
        {10, 50, 0, 40, false, true},  // b = 1
        {10, 50, 0, 5, false, true},  // b = 2, refusal chance 50 - 70: none
        {10, 85, 12, 40, false, false},  // b = 3
        {10, 85, 12, 5, false, false},  // b = 4
        {0, 50, 0, 40, true, false},  // his ruler's kinsman
    };
    for (const Case& c : cases) {
        SetOfficerCompatibility(o, c.toCaptor);
        // Placed relative to the officer, so that his distance to his ruler is toRuler whatever
        // his distance to the captor: 10 and 5 put the ruler at 15.
        SetOfficerCompatibility(ruler, c.toCaptor + c.toRuler);
        SetOfficerLoyalty(o, c.loyalty);
        SetTraits(o, c.faith, 0);
        // A shared group of 7 makes them kin, while 0 on both sides does not. The kinsman's row
        // has no other reason to refuse, so kinship alone must settle it.
        SetOfficerKinGroup(o, c.kin ? 7 : 0);
        SetOfficerKinGroup(ruler, c.kin ? 7 : 0);
        EXPECT_EQ(WouldCaptiveSubmit(captor, o, false), c.accepts)
            << c.toCaptor << " " << c.loyalty << " " << c.faith << " " << c.toRuler << " " << c.kin;
    }
    // b = 2 with a refusal chance of 84 + 3 x 15 - 70 = 59.
    SetOfficerKinGroup(o, 0);
    // Distance 10 and faith 15 are the two reasons. Loyalty 84 is just short of a third and the
    // ruler is 40 away, so the outcome is left to chance.
    SetOfficerCompatibility(o, 10);
    SetOfficerCompatibility(ruler, 50);
    SetOfficerLoyalty(o, 84);
    SetTraits(o, 15, 0);
    u32 refusals = 0;
    // At 59 in 100, about 236 refusals are expected out of 400. The bounds of 180 and 290 lie more
    // than five standard deviations away, so chance alone hardly ever breaks them.
    for (int i = 0; i < 400; ++i) refusals += WouldCaptiveSubmit(captor, o, false) ? 0 : 1;
    EXPECT_GT(refusals, 180u);
    EXPECT_LT(refusals, 290u);
}

TEST_F(AftermathTest, ACaptiveWithNowhereToGoServesUnlessFarFromTheCaptorAndFaithful)
{
    FillNeighbours();
    const u32 captor = forces[3];
    SetOfficerCompatibility(GetForceRuler(captor), 0);
    const u32 o = world.AddOfficer(forces[1], DEFENDER_CITY);
    // Without this the captive would be judged by his reasons to refuse and the chances below
    // would not apply.
    ASSERT_EQ(ChooseReturnCity(o), NO_CITY);
    SetOfficerCompatibility(o, 0);
    SetTraits(o, 0, 0);
    // The two cases sit at the ends of the scale, where the answer is certain, so one call each is
    // enough.
    EXPECT_TRUE(WouldCaptiveSubmit(captor, o, false));  // 100 - 0
    SetOfficerCompatibility(o, 75);
    SetTraits(o, 15, 0);
    EXPECT_FALSE(WouldCaptiveSubmit(captor, o, false));  // 100 - 105, floored
}

TEST_F(AftermathTest, ARefusedRecruitAsksAgainAndEveryAnswerIsSpoken)
{
    SetForcePlayerControlled(forces[3]);
    const u32 o = world.AddOfficer(forces[1], DEFENDER_CITY);
    SetOfficerLoyalty(o, 90);
    SetTraits(o, 12, 0);
    SetOfficerCompatibility(o, GetOfficerCompatibility(GetForceRuler(forces[3])) + 40);  // b = 3: refuses
    // A refused recruit takes the next fate from the script, so two refusals use up the first two
    // entries and the execution ends the asking.
    shown.fates = {CAPTIVE_FATE_RECRUIT, CAPTIVE_FATE_RECRUIT, CAPTIVE_FATE_EXECUTE};
    EXPECT_EQ(AskPersonCaptiveFate(forces[3], o, false), CAPTIVE_FATE_EXECUTE);
    EXPECT_EQ(shown.messages, (std::vector<u32>{28014, 28014, 28000}));
    // A ruler who still has a force with cities cannot be asked to submit.
    shown.messages.clear();
    // The fates are used up, so the presenter answers release, and 28005 is the reply to that. The
    // mode checked is the last one, as the earlier questions recorded theirs too.
    AskPersonCaptiveFate(forces[3], GetForceRuler(forces[1]), true);
    EXPECT_EQ(shown.modes.back(), 2u);
    EXPECT_EQ(shown.messages, (std::vector<u32>{28005}));
}

// ---- the settlement ----------------------------------------------------------------------------

// The four ways the city and the stores go: side 1 carries 300 food, side 3 500.
struct StoreCase {
    // Becomes the name of the test case, so it has to be unique and made of letters, digits or
    // underscores.
    const char* what;
    u32 winner;
    bool defenderKeepsACity;
    bool abandoned;  // given up before any battle: no defender on the field
    // What each force holds after the settlement, its own stores and whatever provisions came to
    // it added together.
    u32 defenderFood, defenderGold, attackerFood, attackerGold;
};

class StoresTest : public AftermathTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoresTest, PassByTheOutcome)
{
    const StoreCase& c = GetParam();
    if (c.defenderKeepsACity) {
        u32 far = 0;
        for (u32 city = 1; city <= MAX_CITIES && far == 0; ++city) {
            // Three steps or more keep the spare city apart from the battle city and from its
            // neighbours.
            if (IsCityUnowned(city) && GetCityDistance(city, DEFENDER_CITY, DISTANCE_ALL_CITIES) >= 3) far = city;
        }
        world.AddOfficer(forces[1], far);
    }
    const u32 stayed = world.AddOfficer(forces[1], DEFENDER_CITY);  // not in the battle
    // A dull captive is executed by the computer, so his death later shows that he was taken.
    MakeDull(stayed);
    if (c.abandoned) {
        // He failed to flee from the city given up.
        const u32 caught = world.AddOfficer(forces[1], DEFENDER_CITY);
        MakeDull(caught);
        // He leaves the city's service before he joins the captives, so that he is never in both
        // lists.
        RemoveServingOfficer(DEFENDER_CITY, caught);
        AddSideCaptive(3, caught);
    } else {
        AddRulerUnit(1, 5, 5);
    }
    AddRulerUnit(3, 6, 6);
    SetSideProvisions(1, 300);
    SetSideProvisions(3, 500);
    const u32 winnerForce = forces[c.winner == CAMP_ATTACKER ? 3 : 1];
    const u32 loserForce = forces[c.winner == CAMP_ATTACKER ? 1 : 3];
    // The counters are compared as differences, so they are read before the outcome is settled.
    const u32 won = GetForceWarsWon(winnerForce), lost = GetForceWarsLost(loserForce);
    Win(c.winner);
    Settle();
    EXPECT_EQ(GetForceFood(forces[1]), c.defenderFood);
    EXPECT_EQ(GetForceGold(forces[1]), c.defenderGold);
    EXPECT_EQ(GetForceFood(forces[3]), c.attackerFood);
    EXPECT_EQ(GetForceGold(forces[3]), c.attackerGold);
    EXPECT_EQ(GetCityOwner(DEFENDER_CITY), winnerForce == forces[3] ? forces[3] : forces[1]);
    EXPECT_EQ(GetForceWarsWon(winnerForce), won + 1);
    EXPECT_EQ(GetForceWarsLost(loserForce), lost + 1);
    // Whoever of a lost city did not fight is a captive, and a dull one is executed.
    EXPECT_EQ(IsOfficerDead(stayed), c.winner == CAMP_ATTACKER);
}

// The sums show where the stores come from. The victor of LastCity has 1000 of his own, 500
// carried, 300 taken from side 1 and the fallen force's 1000, in all 2800 food. A defender who
// keeps a city keeps his stores and his own 300.
INSTANTIATE_TEST_SUITE_P(
    Aftermath, StoresTest,
    ::testing::Values(StoreCase{"DefendersWon", CAMP_DEFENDER, false, false, 1000 + 300 + 500, 2000, 1000, 2000},
                      StoreCase{"AttackersWon", CAMP_ATTACKER, true, false, 1000 + 300, 2000, 1000 + 500, 2000},
                      StoreCase{"LastCity", CAMP_ATTACKER, false, false, 0, 0, 1000 + 500 + 300 + 1000, 2000 + 2000},
                      StoreCase{"Abandoned", CAMP_ATTACKER, false, true, 0, 0, 1000 + 500 + 300 + 1000, 2000 + 2000}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.what); });

TEST_F(AftermathTest, UnitsThatNeverArrivedGoHomeOrAreTakenAndOnlyTheFieldIsRewarded)
{
    AddAllySide(2);
    AddRulerUnit(1, 5, 5);
    const u32 fought = AddRulerUnit(3, 6, 6, {.fame = 100});
    // NO_CELL together with a delay is a unit still on its way. Win passes over it, so its fate
    // rests with the settlement alone.
    const u32 late = AddUnit(3, NO_CELL, NO_CELL, {.fame = 100});
    SetUnitArrivalDelay(late, 3);
    const u32 lateDefender = AddUnit(1, NO_CELL, NO_CELL);
    SetUnitArrivalDelay(lateDefender, 2);
    // Dull, so that being taken ends in his death and can be told apart from getting away.
    MakeDull(lateDefender);
    const u32 lateAlly = AddUnit(2, NO_CELL, NO_CELL);
    SetUnitArrivalDelay(lateAlly, 2);
    const u32 experience = GetOfficerExperience(fought);
    Win(CAMP_ATTACKER);
    Settle();
    // He goes back to where he set out from although his camp won, and gains no fame, while the
    // one who fought gets both rewards.
    EXPECT_TRUE(IsServingIn(ATTACKER_CITY, late));
    EXPECT_EQ(GetOfficerFame(late), 100u);
    EXPECT_EQ(GetOfficerFame(fought), 100u + VICTOR_FAME);
    EXPECT_EQ(GetOfficerExperience(fought), experience + VICTOR_EXPERIENCE);
    // The allied latecomer keeps a city of his own to return to, so the defeat does not make him a
    // captive.
    EXPECT_TRUE(IsServingIn(DEFENDER_ALLY_CITY, lateAlly));
    EXPECT_TRUE(IsOfficerDead(lateDefender));  // his city is lost: a captive like the others
}

TEST_F(AftermathTest, OneTakenInTheCityIsFreedWhenTheDefendersWin)
{
    AddRulerUnit(1, 5, 5);
    AddRulerUnit(3, 6, 6);
    // Caught in the city as he tried to flee: a captive without a unit.
    const u32 caught = world.AddOfficer(forces[1], DEFENDER_CITY);
    RemoveServingOfficer(DEFENDER_CITY, caught);
    // Held by side 3 without ever having had a unit, so he has to be found through the captive
    // list and not among the units.
    AddSideCaptive(3, caught);
    Win(CAMP_DEFENDER);
    Settle();
    EXPECT_TRUE(IsServingIn(DEFENDER_CITY, caught));
    EXPECT_EQ(GetOfficerForce(caught), forces[1]);
}

TEST_F(AftermathTest, TheComputerLeavesAThirdOfItsUnitsAndOneMoreInTheConqueredCity)
{
    std::vector<u32> units = {AddRulerUnit(3, 0, 0, {.war = 10})};
    // War rises from 10 to 70 in steps of 10. Of seven units a third is 2, and one more makes 3,
    // so the strongest three, with 50, 60 and 70, stay and the other four go home.
    for (u32 i = 1; i < 7; ++i) units.push_back(AddUnit(3, i, 0, {.war = 10 + 10 * i}));
    Win(CAMP_ATTACKER);
    Settle();
    for (u32 i = 0; i < units.size(); ++i) {
        EXPECT_EQ(IsServingIn(DEFENDER_CITY, units[i]), i >= 4) << "war " << 10 + 10 * i;
        EXPECT_EQ(IsServingIn(ATTACKER_CITY, units[i]), i < 4) << "war " << 10 + 10 * i;
    }
}

TEST_F(AftermathTest, ThePersonMarksTheGarrisonAndMustConfirmLeavingNobody)
{
    SetForcePlayerControlled(forces[3]);
    const u32 a = AddUnit(3, 0, 0), b = AddUnit(3, 1, 0), c = AddUnit(3, 2, 0);
    // The first list is confirmed empty, which brings up question 23018. The scripted no leads
    // back to the list, where b is marked.
    shown.garrisons = {{}, {b}};
    shown.answers = {false};
    Win(CAMP_ATTACKER);
    Settle();
    EXPECT_EQ(shown.garrisonPicks, 2u);
    // Asked once only: the second list names somebody, so it needs no confirmation.
    EXPECT_EQ(std::count(shown.messages.begin(), shown.messages.end(), 23018u), 1);
    EXPECT_TRUE(IsServingIn(DEFENDER_CITY, b));
    EXPECT_TRUE(IsServingIn(ATTACKER_CITY, a));
    EXPECT_TRUE(IsServingIn(ATTACKER_CITY, c));
}

TEST_F(AftermathTest, ACancelledGarrisonListLeavesNobody)
{
    SetForcePlayerControlled(forces[3]);
    const u32 a = AddUnit(3, 0, 0);
    // No garrison script is set, so the list is cancelled. That is final at once, unlike an empty
    // list, which would bring up the question.
    Win(CAMP_ATTACKER);
    Settle();
    EXPECT_EQ(shown.garrisonPicks, 1u);
    EXPECT_FALSE(shown.Told(23018));
    EXPECT_TRUE(IsServingIn(ATTACKER_CITY, a));
    EXPECT_EQ(GetCityFirstOfficer(DEFENDER_CITY), NO_OFFICER);
}

TEST_F(AftermathTest, BothCapturedRulersAreJudged)
{
    FillNeighbours();
    AddAllySide(2);
    const u32 defender = AddRulerUnit(1, 5, 5);
    const u32 ally = AddRulerUnit(2, 5, 6);
    AddRulerUnit(3, 6, 6);
    // The defender has nowhere to go and submits; his ally goes home to his own city.
    SetOfficerCompatibility(defender, GetOfficerCompatibility(GetForceRuler(forces[3])));
    SetTraits(defender, 0, 0);
    const u32 defenderForce = forces[1];
    Win(CAMP_ATTACKER);
    // Both rulers are held by the main attacker, so one captor has to judge the two of them, each
    // by his own situation.
    ASSERT_EQ(SideCaptivesCount(3), 2u);
    Settle();
    EXPECT_TRUE(IsForceSlotEmpty(defenderForce));
    // His old force is gone and he serves the captor in the city he lost, while the ally below
    // stays a ruler in his own city.
    EXPECT_EQ(GetOfficerForce(defender), forces[3]);
    EXPECT_TRUE(IsServingIn(DEFENDER_CITY, defender));
    EXPECT_TRUE(IsOfficerRuler(ally));
    EXPECT_TRUE(IsServingIn(DEFENDER_ALLY_CITY, ally));
    EXPECT_TRUE(shown.Told(23014));
    EXPECT_TRUE(shown.Told(23015));
}

TEST_F(AftermathTest, ACaptorWithoutACityLetsTheRecruitGo)
{
    FillNeighbours();
    AddAllySide(4);
    AddRulerUnit(4, 5, 5);
    ChangeCityOwner(ATTACKER_ALLY_CITY, NO_FORCE);  // lost while its army was away
    const u32 captive = world.AddOfficer(forces[1], DEFENDER_CITY);
    RemoveServingOfficer(DEFENDER_CITY, captive);
    // Called directly, without a settlement, because only the recruit's placement matters here:
    // the captor has no city to put him in.
    RecruitCaptive(forces[4], captive);
    EXPECT_TRUE(IsOfficerFree(captive));
    EXPECT_EQ(GetOfficerCity(captive), DEFENDER_CITY);
    EXPECT_EQ(GetOfficerFormerForce(captive), forces[4]);  // he does not join them as a free officer
}

class AllyCaptivesTest : public AftermathTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AllyCaptivesTest, AnAllyStillOnTheFieldDecidesOnItsOwnCaptives)
{
    const bool onField = GetParam();
    AddAllySide(4);
    AddRulerUnit(3, 6, 6);
    const u32 allyUnit = AddUnit(4, 7, 7);
    const u32 captive = AddUnit(1, 5, 5);
    // He is made willing towards whoever should decide, so the force he ends up in tells which one
    // did.
    MakeWilling(captive, GetForceRuler(onField ? forces[4] : forces[3]));
    // Taken by the ally's side before Win, which would otherwise hand him to side 3.
    CaptureUnit(captive, 4);
    // Leaves after the capture, so the ally's captive remains in the battle without an ally there
    // to judge him, and the decision passes to side 3.
    if (!onField) LeaveBattleToCity(allyUnit, ATTACKER_ALLY_CITY);  // it withdrew before the end
    Win(CAMP_ATTACKER);
    Settle();
    EXPECT_EQ(GetOfficerForce(captive), onField ? forces[4] : forces[3]);
}

INSTANTIATE_TEST_SUITE_P(Aftermath, AllyCaptivesTest, ::testing::Bool());

TEST_F(AftermathTest, WholeWarsFoughtUnseenLeaveASoundWorld)
{
    AddAllySide(2);
    AddAllySide(4);
    SetCityDefence(DEFENDER_CITY, 500);
    for (u32 side = 1; side <= 4; ++side) {
        // Five units for each main side and two for each ally, 14 in all.
        for (u32 i = 0; i < (side % 2 == 1 ? 5u : 2u); ++i) {
            UnitSpec spec;
            spec.soldiers = (side <= 2 ? 2000 : 1500) + 1500 * ((i * 5 + side) % 5);
            // War climbs from 35 to 83 while intelligence falls from 90 to 50, so the sides mix
            // fighters with planners.
            spec.war = 35 + 12 * i;
            spec.intelligence = 90 - 10 * i;
            spec.formation = (i + side) % 13;
            const u32 o =
                i == 0 && side % 2 == 1 ? AddRulerUnit(side, NO_CELL, 0, spec) : AddUnit(side, NO_CELL, 0, spec);
            SetOfficerPolitics(o, 40 + 15 * i);  // a few talents among the captives
        }
    }
    // Some officers stay in the battle city.
    for (u32 i = 0; i < 3; ++i) world.AddOfficer(forces[1], DEFENDER_CITY, {.war = 40 + 20 * i});
    // Copied once everything is set up. Each seed starts again from these copies, so no war
    // inherits the results of the one before.
    const World world0 = g_world;
    const Battle battle0 = g_battle;
    u32 conquered = 0;
    for (u32 seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        InstallWorld(world0);
        g_battle = battle0;
        // The loop number is the seed, so a failure can be repeated from the trace alone.
        SeedRandom(static_cast<i32>(seed));
        u32 i = 0;
        for (u32 side = 1; side <= 4; ++side) {
            // The counter runs on across the sides, so about one unit in four arrives late and the
            // seed shifts which ones. Seed 1 delays units 3, 7 and 11 by 2; the delay ranges from
            // 1 to 5.
            ForEachSideUnit(side, [&](u32 o) { SetUnitArrivalDelay(o, (i++ + seed) % 4 == 0 ? 1 + seed % 5 : 0); });
        }
        g_battleUnseen = 1;
        RunAutoBattle();
        // The battle finds its own winner here, so Win is not called, and settling an undecided
        // one would prove nothing.
        ASSERT_NE(GetBattleWinner(), UNDECIDED);
        Settle();
        conquered += GetCityOwner(DEFENDER_CITY) == forces[3] ? 1 : 0;
        if (HasFatalFailure() || ::testing::Test::HasFailure()) break;
    }
    // Both outcomes have to occur among the 60 wars, otherwise one branch of the settlement would
    // have gone untried.
    EXPECT_GT(conquered, 0u);
    EXPECT_LT(conquered, 60u);
}

// ---- the ally's pay ----------------------------------------------------------------------------

struct PayCase {
    const char* what;
    // An amount for gold and food, but the id of the item when the kind is PAYMENT_ITEM.
    u32 kind, promised;
    bool itemHeld;
    bool personAlly;
    u32 allyGold, allyFood;  // gained
    bool fameLost;
    u32 message;  // 0: none
};

class AllyPayTest : public AftermathTest, public ::testing::WithParamInterface<PayCase> {};

constexpr u32 PROMISED_ITEM = 3;

TEST_P(AllyPayTest, TheAttackersAllyIsPaidWhatWasPromised)
{
    const PayCase& c = GetParam();
    AddAllySide(4);
    if (c.personAlly) SetForcePlayerControlled(forces[4]);
    AddRulerUnit(3, 6, 6);
    AddUnit(4, 7, 7);
    const u32 w = forces[3], a = forces[4];
    // Carried provisions and the loser's stores would both reach the winner and blur the sums.
    // With them at zero he pays from exactly 2000 gold and 1000 food.
    SetSideProvisions(1, 0);
    SetSideProvisions(3, 0);
    SetSideProvisions(4, 0);
    SetForceFood(forces[1], 0);  // the defender's stores pass with his last city
    SetForceGold(forces[1], 0);
    // High enough that the loss of 60 shows in full: 500 + 2 - 60 leaves 442.
    SetForceStoredFame(w, 500);
    SetJointOperationPartner(w, a);
    SetJointOperationTargetCity(w, DEFENDER_CITY);  // taking it ends the operation: read before
    SetJointOperationPaymentKind(w, c.kind);
    SetJointOperationPayment(w, c.promised);
    // An item that was promised but is not held has to be made good in gold.
    if (c.itemHeld) world.GiveItem(GetForceRuler(w), PROMISED_ITEM);
    const u32 gold = GetForceGold(a), food = GetForceFood(a), fame = GetForceStoredFame(a);
    Win(CAMP_ATTACKER);
    Settle();
    // A shortfall takes all there is: of 3000 promised, 2000 are paid. A missing item costs the
    // same 2000, the whole treasury.
    EXPECT_EQ(GetForceGold(a), gold + c.allyGold);
    EXPECT_EQ(GetForceFood(a), food + c.allyFood);
    // The ally's own gain does not depend on whether it was paid in full.
    EXPECT_EQ(GetForceStoredFame(a), fame + 15);
    // The defender's ruler, taken in his city, was let go first: 2 fame.
    EXPECT_EQ(GetForceStoredFame(w), c.fameLost ? 502u - 60 : 502u);
    EXPECT_EQ(GetJointOperationPartner(w), NO_FORCE);
    if (c.itemHeld) {
        EXPECT_EQ(GetItemOwner(PROMISED_ITEM), GetForceRuler(a));
    }
    const bool paymentTold =
        shown.Told(23009) || shown.Told(23010) || shown.Told(23011) || shown.Told(23012) || shown.Told(23013);
    if (c.message == 0) {
        EXPECT_FALSE(paymentTold);
    } else {
        // A computer ally leads to 23009 or 23010, an ally played by a person to 23011, 23012 or
        // 23013, depending on what was handed over.
        EXPECT_TRUE(shown.Told(c.message));
    }
}

// The winner holds 2000 gold and 1000 food.
INSTANTIATE_TEST_SUITE_P(
    Aftermath, AllyPayTest,
    ::testing::Values(PayCase{"GoldInFull", PAYMENT_GOLD, 1500, false, false, 1500, 0, false, 23009},
                      PayCase{"GoldShort", PAYMENT_GOLD, 3000, false, false, 2000, 0, true, 23010},
                      PayCase{"FoodInFull", PAYMENT_FOOD, 800, false, false, 0, 800, false, 23009},
                      PayCase{"ItemDelivered", PAYMENT_ITEM, PROMISED_ITEM, true, false, 0, 0, false, 23009},
                      PayCase{"ItemReplacedByGold", PAYMENT_ITEM, PROMISED_ITEM, false, false, 2000, 0, true, 23010},
                      PayCase{"ToAPersonInFull", PAYMENT_GOLD, 1500, false, true, 1500, 0, false, 23011},
                      PayCase{"ToAPersonAnItem", PAYMENT_ITEM, PROMISED_ITEM, true, true, 0, 0, false, 23012},
                      PayCase{"ToAPersonShort", PAYMENT_FOOD, 5000, false, true, 0, 1000, true, 23013}),
    [](const ::testing::TestParamInfo<PayCase>& info) { return std::string(info.param.what); });

TEST_F(AftermathTest, AnEmptyTreasuryPaysNothingSaysNothingAndCostsFame)
{
    AddAllySide(4);
    AddRulerUnit(3, 6, 6);
    AddUnit(4, 7, 7);
    SetForceGold(forces[3], 0);
    // The defender's gold would pass to the winner with his last city and fill the treasury again
    // before the ally is paid.
    SetForceGold(forces[1], 0);
    SetForceStoredFame(forces[3], 500);
    SetJointOperationPaymentKind(forces[3], PAYMENT_GOLD);
    SetJointOperationPayment(forces[3], 1000);
    Win(CAMP_ATTACKER);
    Settle();
    EXPECT_EQ(GetForceStoredFame(forces[3]), 502u - 60);
    // Nothing was handed over, so not even the message for a short payment appears, though the
    // fame is lost just the same.
    EXPECT_FALSE(shown.Told(23010));
}

TEST_F(AftermathTest, TheDefendersAllyIsPaidByItsUnits)
{
    AddAllySide(2);
    AddRulerUnit(1, 5, 5);
    // Pay goes by the number of units, so three of them earn 1200 gold and, on paper, 4500 food.
    for (u32 i = 0; i < 3; ++i) AddUnit(2, 6 + i, 5);
    AddRulerUnit(3, 9, 9);
    // Provisions left on the field would go to the winning defender and raise the 3000 food that
    // limits the payment.
    SetSideProvisions(1, 0);
    SetSideProvisions(3, 0);
    SetForceGold(forces[1], 5000);
    SetForceFood(forces[1], 3000);
    const u32 gold = GetForceGold(forces[2]), food = GetForceFood(forces[2]), fame = GetForceStoredFame(forces[2]);
    Win(CAMP_DEFENDER);
    Settle();
    EXPECT_EQ(GetForceGold(forces[2]), gold + 1200);  // 400 a unit
    EXPECT_EQ(GetForceFood(forces[2]), food + 3000);  // 1500 a unit, but the winner had only 3000
    EXPECT_EQ(GetForceStoredFame(forces[2]), fame + 10);
    EXPECT_TRUE(shown.Told(23007));
    // Only Notice fills texts, so this shows that at least one notice was given.
    ASSERT_FALSE(shown.texts.empty());
}

// ---- the announcement -------------------------------------------------------------------------

TEST_F(AftermathTest, TheResultIsToldFromThePersonsSideWithItsMusic)
{
    struct Case {
        bool personDefends;
        u32 winner;
        bool ally;
        u32 message, music;
    } cases[] = {
        {false, CAMP_ATTACKER, false, 21016, WAR_WON_MUSIC},  // told as the attackers
        {false, CAMP_DEFENDER, false, 21018, WAR_LOST_MUSIC},
        {true, CAMP_DEFENDER, true, 21017, WAR_WON_MUSIC},  // told as the person's defenders
        {true, CAMP_ATTACKER, true, 21019, WAR_LOST_MUSIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        StartBattle();
        // Nothing in this loop hands the force back to the computer, so the cases with a person
        // defending come last.
        if (c.personDefends) SetForcePlayerControlled(forces[1]);
        if (c.ally && forces[2] == NO_FORCE) AddAllySide(2);
        // Set or cleared in every round, because forces[2] keeps its value once an ally has been
        // added.
        SetSideForce(2, c.ally ? forces[2] : NO_FORCE);
        AddRulerUnit(1, 5, 5);
        AddRulerUnit(3, 6, 6);
        shown.messages.clear();
        Win(c.winner);
        // Run without the checks of Settle, since only the announcement is of interest. It has to
        // be the first message, ahead of whatever the settlement tells afterwards.
        ResolveWarOutcome();
        ASSERT_FALSE(shown.messages.empty());
        EXPECT_EQ(shown.messages.front(), c.message);
        EXPECT_EQ(shown.music, c.music);
    }
}
}  // namespace
