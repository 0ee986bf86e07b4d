// The yearly goal and the January council on fixture worlds: the goal judged against the world,
// the marks the year's events leave on it, the report with its fame, the seats of the council,
// the proposals of each domain and the person's pick among them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/event_entry_points.h"
#include "flow/yearly_council.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "strategy/command_helpers.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/yearly_goals.h"
#include "yearly_fixture.h"

namespace {

// The manager duties by domain, as the seats 2..7 take them.
constexpr u32 DUTIES[COUNCIL_DOMAINS] = {1, 2, 4, 8, 16, 32};

// Two forces stand ready for the tests: the person's, ruled from city 20, and a computer's in city
// 5. No advisor or manager exists until StaffCouncil or AddManager places one, so a test that
// wants a seated council has to staff it first.
class CouncilTest : public ::testing::Test {
protected:
    CouncilTest()
    {
        UseFreeSetMessages();
        person = world.AddForce(20, {.name = "甄守成"});
        other = world.AddForce(5, {.name = "殷望川"});
        SetForcePlayerControlled(person);
        ruler = GetForceRuler(person);
    }

    // A manager of the domain in the city, his stated abilities as given.
    u32 AddManager(u32 domain, u32 city, const OfficerSpec& spec = {})
    {
        // The duties hold one bit for a domain: domain 3 gets DUTIES[3], which is 8. The index is
        // not checked, so the domain must be below COUNCIL_DOMAINS.
        const u32 o = world.AddOfficer(person, city, spec);
        SetOfficerManagerDuties(o, DUTIES[domain]);
        return o;
    }
    // An advisor and a manager of each domain given, all in the ruler's city.
    void StaffCouncil(std::initializer_list<u32> domains)
    {
        // Four different domains are what a test has to pass to get a council: the seating test
        // shows {0, 1, 2} refused and a fourth manager accepted.
        advisor = world.AddOfficer(person, 20);
        SetForceAdvisor(person, advisor);
        for (u32 d : domains) AddManager(d, 20);
    }

    // Members are built in this order and destroyed in reverse, so the world exists before the
    // harness and the presenter and outlives both.
    WorldFixture world;
    HeadlessHarness harness;
    YearlyPresenter presenter;
    // The advisor stays 0xFFFF until StaffCouncil places him; the other three are filled by the
    // constructor before a test body runs.
    u32 person = 0, other = 0, ruler = 0, advisor = 0xFFFF;
};

// Makes a goal in one expression for the case tables. It takes setters with a single value; goals
// that need two or three, such as an alliance with its months, are set by calling their setter
// directly.
YearlyGoal Goal(void (*set)(YearlyGoal&, u32), u32 value)
{
    YearlyGoal g;
    set(g, value);
    return g;
}

// Most kinds are read off the world as it stands, while alliance, technology, plot and riot also
// depend on the flags the year left on the goal. The cases come in pairs around a limit where the
// kind has one: 4000 soldiers satisfy a goal of 4000 and miss one of 4001.
TEST_F(CouncilTest, EachKindIsJudgedAgainstTheWorld)
{
    // Both officers serve the other force and hold an item. The agent's secret force is the
    // person's, so his item 12 counts as the person's own, while item 13 of the wanted officer
    // does not.
    const u32 wanted = world.AddOfficer(other, 5);
    const u32 agent = world.AddOfficer(other, 5);
    world.GiveItem(agent, 12);
    SetOfficerSecretForce(agent, person);
    SetOfficerPlantedAgent(agent);
    world.GiveItem(wanted, 13);
    SetOfficerSoldiers(ruler, 4000);
    SetCityAgriculture(20, 300);
    // The other force's hostility of 40 meets a goal of 40 and misses one of 39, so this kind asks
    // for at most its amount where the soldiers and city values ask for at least theirs.
    SetForceHostility(other, person, 40);
    GiveForceTechnology(person, 3);
    // The goal is taken by value, so marking a copy leaves the original unmarked for the other
    // cases: the plain alliance is still expected to fail after its marked copies are made.
    auto with = [](YearlyGoal g, i16 flags) {
        g.flags = flags;
        return g;
    };
    YearlyGoal develop, alliance, technology, hostility, plot, riot;
    SetGoalDevelop(develop, 20, CITY_VALUE_AGRICULTURE, 300);
    SetGoalAlliance(alliance, other, 6);
    SetGoalTechnology(technology, other, 3);
    SetGoalHostility(hostility, other, 40);
    SetGoalPlot(plot, other);
    SetGoalRiot(riot, 5, other);
    YearlyGoal developFar = develop;
    developFar.amount = 301;
    YearlyGoal hostilityLow = hostility;
    hostilityLow.amount = 39;
    struct Case {
        const char* what;
        YearlyGoal goal;
        bool fulfilled;
    };
    // The void flag outweighs the done flag: the alliance with both is unfulfilled, and the
    // hostility goal fails once void although 40 would be low enough. A plot that is merely
    // started does not count either.
    const Case cases[] = {
        {"own city", Goal(SetGoalTakeCity, 20), true},
        {"another's city", Goal(SetGoalTakeCity, 5), false},
        {"soldiers reached", Goal(SetGoalSoldiers, 4000), true},
        {"soldiers short", Goal(SetGoalSoldiers, 4001), false},
        {"officers reached", Goal(SetGoalOfficerCount, 1), true},
        {"officers short", Goal(SetGoalOfficerCount, 2), false},
        {"recruit still elsewhere", Goal(SetGoalRecruit, GetOfficerPersonId(wanted)), false},
        {"recruit: the ruler serves", Goal(SetGoalRecruit, GetOfficerPersonId(ruler)), true},
        {"value reached", develop, true},
        {"value short", developFar, false},
        {"alliance only when marked", alliance, false},
        {"alliance marked", with(alliance, GOAL_FLAG_DONE), true},
        {"alliance marked, then its force fell", with(alliance, GOAL_FLAG_DONE | GOAL_FLAG_VOID), false},
        {"technology marked and owned", with(technology, GOAL_FLAG_DONE), true},
        {"hostility low enough", hostility, true},
        {"hostility too high", hostilityLow, false},
        {"hostility of a fallen force", with(hostility, GOAL_FLAG_VOID), false},
        {"plot only when done", with(plot, GOAL_FLAG_STARTED), false},
        {"plot done", with(plot, GOAL_FLAG_DONE | GOAL_FLAG_STARTED), true},
        {"riot done", with(riot, GOAL_FLAG_DONE), true},
        {"an item held by our agent", Goal(SetGoalItem, 12), true},
        {"an item held by another's officer", Goal(SetGoalItem, 13), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsGoalFulfilled(person, c.goal), c.fulfilled) << c.what;
}

// The marking calls return 1 when they changed the goal and 0 when it did not fit, which is how
// the test tells a refused mark from an accepted one. One goal variable is reused, with a setter
// or a reset between the kinds.
TEST_F(CouncilTest, TheYearsEventsMarkTheGoalsTheyFulfil)
{
    YearlyGoal g;
    SetGoalAlliance(g, other, 12);
    // Eleven months fall short of the twelve asked for, and twelve with the wrong force do not
    // count. Fourteen with the right force do, and the goal then keeps the 14 months reached in
    // place of the 12.
    EXPECT_EQ(MarkAllianceGoalReached(g, other, 11), 0u);
    EXPECT_EQ(MarkAllianceGoalReached(g, person, 12), 0u);
    EXPECT_EQ(MarkAllianceGoalReached(g, other, 14), 1u);
    EXPECT_EQ(GetGoalAmount(g), 14u);
    EXPECT_TRUE(g.flags & GOAL_FLAG_DONE);

    SetGoalTechnology(g, other, 2);
    EXPECT_EQ(MarkTechnologyGoalReached(g, other, 1), 0u);
    EXPECT_EQ(MarkTechnologyGoalReached(g, other, 2), 1u);

    SetGoalPlot(g, other);
    // A plot has to pass through two marks, started and then reached; reaching it first is
    // refused. Swapping these lines would lose the check of that order.
    EXPECT_EQ(MarkPlotGoalReached(g, other), 0u) << "not started";
    EXPECT_EQ(MarkPlotGoalStarted(g, other), 1u);
    EXPECT_EQ(MarkPlotGoalReached(g, other), 1u);
    EXPECT_TRUE(IsGoalFulfilled(person, g));

    SetGoalPlot(g, other);
    EXPECT_EQ(VoidGoalOfForce(g, other), 1u);
    EXPECT_EQ(MarkPlotGoalStarted(g, other), 0u) << "void";

    ResetGoal(g);
    EXPECT_EQ(g.kind, GOAL_NONE);
    EXPECT_EQ(GetGoalCity(g), NO_CITY);
    EXPECT_EQ(GetGoalOfficer(g), NO_OFFICER);
    EXPECT_EQ(VoidGoalOfForce(g, other), 0u) << "no goal to void";
}

// Fame starts at 300, so the kept goal brings it to 350 and the failed one, worth a loss of 50,
// back to 300. The second half builds on the fame the first half left.
TEST_F(CouncilTest, TheReportGivesTheKindsFameOrTakesFifty)
{
    SetForceStoredFame(person, 300);
    SetForceYearlyGoal(person, Goal(SetGoalTakeCity, 20));
    ReportYearlyGoal(person);
    EXPECT_EQ(GetForceStoredFame(person), 350u);
    std::vector<u32> told;
    for (const PresentedCall& c : presenter.calls) told.push_back(c.message);
    EXPECT_EQ(told, (std::vector<u32>{44057, 44033, 44050}));
    // The second of the three calls is the ruler's own sentence, filled with the city's name. The
    // names are kept in GBK, hence the conversion before the comparison.
    EXPECT_EQ(presenter.calls[1].officer, ruler);
    EXPECT_EQ(presenter.calls[1].text, GbkToUtf8(GetCityName(20)) + "已经归我所有了。");

    presenter.calls.clear();
    SetForceYearlyGoal(person, Goal(SetGoalTakeCity, 5));
    ReportYearlyGoal(person);
    EXPECT_EQ(GetForceStoredFame(person), 300u);
    told.clear();
    for (const PresentedCall& c : presenter.calls) told.push_back(c.message);
    EXPECT_EQ(told, (std::vector<u32>{44058, 44031, 44051}));

    presenter.calls.clear();
    // City 5 belongs to this force, so its goal would be fulfilled if it were judged. The silence
    // checked below therefore comes from the force being a computer's, and the same check covers
    // the person's empty goal.
    SetForceYearlyGoal(other, Goal(SetGoalTakeCity, 5));
    ReportYearlyGoal(other);  // a computer force is not judged
    YearlyGoal none;
    ResetGoal(none);
    SetForceYearlyGoal(person, none);
    ReportYearlyGoal(person);
    EXPECT_TRUE(presenter.calls.empty());
}

// The conditions are added one at a time and then taken away one at a time, so each refusal has a
// single cause. Seats are found by COUNCIL_FIRST_MANAGER plus the domain; domain 4 has no manager
// and its seat holds NO_OFFICER.
TEST_F(CouncilTest, NoCouncilWithoutTheAdvisorAtHandOrFourManagers)
{
    Council council;
    EXPECT_FALSE(SeatCouncil(person, &council)) << "no advisor";

    StaffCouncil({0, 1, 2});
    EXPECT_FALSE(SeatCouncil(person, &council)) << "three managers";
    const u32 far = AddManager(3, 20);
    ASSERT_TRUE(SeatCouncil(person, &council));
    EXPECT_EQ(council.seats[COUNCIL_RULER].officer, ruler);
    EXPECT_EQ(council.seats[COUNCIL_ADVISOR].officer, advisor);
    EXPECT_EQ(council.seats[COUNCIL_FIRST_MANAGER + 3].officer, far);
    EXPECT_EQ(council.seats[COUNCIL_FIRST_MANAGER + 4].officer, NO_OFFICER);

    // A city of the force that no road of its own links to the ruler's.
    u32 cutOff = NO_CITY;
    // Tries the unowned cities in turn by giving each to the force and asking whether it connects
    // to city 20. The loop stops at the first that does not, which stays with the force for the
    // moves below.
    for (u32 c = 1; c <= MAX_CITIES && cutOff == NO_CITY; ++c) {
        if (!IsCityUnowned(c)) continue;
        world.GiveCity(person, c);
        if (!AreCitiesConnectedInForce(c, 20)) {
            cutOff = c;
        } else {
            // A connected city is taken back before the next trial; left with the force it could
            // serve as a link and make a later candidate connected too.
            ResetCityToUnowned(c);
            RebuildCityRoutes();
        }
    }
    ASSERT_NE(cutOff, NO_CITY);
    MoveOfficerToCity(far, cutOff);
    EXPECT_FALSE(SeatCouncil(person, &council)) << "the fourth manager cut off";
    // The manager returns before the advisor leaves, so the last refusal cannot be blamed on the
    // missing fourth manager.
    MoveOfficerToCity(far, 20);
    MoveOfficerToCity(advisor, cutOff);
    EXPECT_FALSE(SeatCouncil(person, &council)) << "the advisor cut off";
}

TEST_F(CouncilTest, TheBestManagerOfEachDomainTakesItsSeat)
{
    StaffCouncil({1, 2, 3});
    // The weaker manager, with war 40, is added before the stronger with 90, so a seating that
    // took the first one found would give the wrong officer.
    const u32 weak = AddManager(0, 20, {.war = 40});
    const u32 strong = AddManager(0, 20, {.war = 90});
    Council council;
    ASSERT_TRUE(SeatCouncil(person, &council));
    EXPECT_EQ(council.seats[COUNCIL_FIRST_MANAGER].officer, strong);
    EXPECT_NE(council.seats[COUNCIL_FIRST_MANAGER].officer, weak);
}

TEST_F(CouncilTest, AForceOfNearlyEveryCityIsOnlyProposedToTakeTheRest)
{
    // Afterwards the person holds the whole map except city 5, which is the other force's. With
    // one possible target left, the proposal of every domain can be checked against the same city.
    for (u32 c = 1; c <= MAX_CITIES; ++c)
        if (c != 5 && IsCityUnowned(c)) world.GiveCity(person, c);
    for (u32 domain = 0; domain < COUNCIL_DOMAINS; ++domain) {
        u32 message = 0;
        const YearlyGoal g = ProposeDomainGoal(person, domain, ruler, &message);
        EXPECT_EQ(g.kind, GOAL_KIND_TAKE_CITY) << domain;
        EXPECT_EQ(GetGoalCity(g), 5u) << domain;
        EXPECT_NE(message, 0u);
    }
    // The last other city allied: nothing is left to take, so nothing is proposed.
    world.Ally(person, other);
    u32 message = 0;
    EXPECT_EQ(ProposeDomainGoal(person, 0, ruler, &message).kind, GOAL_NONE);
    EXPECT_EQ(message, 0u);
}

// One world is changed step by step, and the later parts lean on the earlier ones: the rival set
// up for the military proposal returns as the hostile force that diplomacy has to pass over.
TEST_F(CouncilTest, TheDomainsProposeFromTheWorldTheySee)
{
    // Military: a hostile neighbour's city.
    const u32 neighbour = GetNeighbourCity(20, 0);
    ASSERT_NE(neighbour, NO_CITY);
    const u32 rival = world.AddForce(neighbour);
    SetForceHostility(person, rival, 80);
    u32 message = 0;
    YearlyGoal g = ProposeDomainGoal(person, 0, ruler, &message);
    EXPECT_EQ(g.kind, GOAL_KIND_TAKE_CITY);
    EXPECT_EQ(GetGoalCity(g), neighbour);
    EXPECT_EQ(message, 44002u);

    // Personnel: one city and one officer wants three.
    g = ProposeDomainGoal(person, 1, ruler, &message);
    EXPECT_EQ(g.kind, GOAL_KIND_OFFICERS);
    EXPECT_EQ(GetGoalAmount(g), 3u);
    EXPECT_EQ(message, 44049u);

    // Domestic: a value below its mark is raised by a step the city can take.
    SetCityAgriculture(20, 100);
    SetCityFloodControl(20, 10);
    SetCityCommerce(20, 100);
    SetCityDefence(20, 100);
    g = ProposeDomainGoal(person, 2, ruler, &message);
    EXPECT_EQ(g.kind, GOAL_KIND_DEVELOP);
    EXPECT_EQ(GetGoalCity(g), 20u);
    // Which of the low values gets picked is left open, so the test accepts the range from
    // agriculture to defence and derives the message from the choice: agriculture gives 44014, the
    // next index 44015.
    const u32 index = static_cast<u16>(g.valueIndex);
    ASSERT_GE(index, CITY_VALUE_AGRICULTURE);
    ASSERT_LE(index, CITY_VALUE_DEFENCE);
    EXPECT_GT(GetGoalAmount(g), GetCityValue(20, index));
    EXPECT_EQ(message, 44014u + index - CITY_VALUE_AGRICULTURE);

    // Diplomacy: a force of little hostility is offered an alliance of 12 months or more.
    SetForceHostility(other, person, 20);
    SetForceHostility(rival, person, 90);
    const u32 diplomat = AddManager(4, 20);
    SetOfficerCalmness(diplomat, 2);
    g = ProposeDomainGoal(person, 4, diplomat, &message);
    EXPECT_EQ(g.kind, GOAL_KIND_ALLIANCE);
    EXPECT_EQ(GetGoalForce(g), other);
    EXPECT_GE(GetGoalAmount(g), 12u);
    EXPECT_LT(GetGoalAmount(g), 18u);
    // ... else a joint development, else lower hostility.
    SetForceHostility(other, person, 90);
    g = ProposeDomainGoal(person, 4, diplomat, &message);
    EXPECT_EQ(g.kind, GOAL_KIND_TECHNOLOGY);
    SetJointDevelopmentPartner(person, other);
    g = ProposeDomainGoal(person, 4, diplomat, &message);
    EXPECT_EQ(g.kind, GOAL_KIND_HOSTILITY);
    EXPECT_EQ(GetGoalAmount(g), 30u);
    EXPECT_EQ(message, 44018u);

    // Special: with no merchant city of its own and none in reach, the domain turns to the
    // items: none about gives nothing, one held by another's officer is proposed now and then.
    u32 inReach[MAX_CITIES + 1];
    bool merchantInReach = false;
    // The list is filled once, in the loop's initialiser, before the first city is read. The
    // assertion after the loop guards the premise: a merchant in reach would lead the domain away
    // from the items.
    for (u32 i = 0, n = ListHostileCitiesInReach(person, inReach); i < n; ++i)
        merchantInReach = merchantInReach || HasCityMerchant(inReach[i]);
    ASSERT_FALSE(merchantInReach || HasCityMerchant(20)) << "the fixture's cities changed";
    g = ProposeDomainGoal(person, 5, ruler, &message);
    EXPECT_EQ(g.kind, GOAL_NONE);
    world.GiveItem(GetForceRuler(other), 20);
    bool proposed = false;
    // The item is proposed by chance, so up to 50 tries are allowed. The loop stops at the first
    // success, which leaves the goal and message of that try for the checks after it; the item's
    // number sits in the goal's amount.
    for (int i = 0; i < 50 && !proposed; ++i) {
        g = ProposeDomainGoal(person, 5, ruler, &message);
        proposed = g.kind == GOAL_KIND_ITEM;
    }
    EXPECT_TRUE(proposed);
    EXPECT_EQ(GetGoalAmount(g), 20u);
    EXPECT_EQ(message, 44053u);
}

TEST_F(CouncilTest, ASeatWithoutAProposalBacksAnotherOrStandsAlone)
{
    StaffCouncil({0, 1, 2, 3});
    Council council;
    ASSERT_TRUE(SeatCouncil(person, &council));
    // Only the military seat has something to say.
    for (u32 s = COUNCIL_FIRST_MANAGER; s < COUNCIL_SEATS; ++s) ResetGoal(council.seats[s].goal);
    council.seats[COUNCIL_FIRST_MANAGER].goal = Goal(SetGoalSoldiers, 9000);
    for (u32 s = COUNCIL_FIRST_MANAGER + 1; s < COUNCIL_SEATS; ++s)
        if (council.seats[s].officer != NO_OFFICER) council.seats[s].supports = COUNCIL_FIRST_MANAGER;
    EXPECT_EQ(ResolveCouncilSeat(council, COUNCIL_FIRST_MANAGER + 2), COUNCIL_FIRST_MANAGER);
    EXPECT_EQ(ResolveCouncilSeat(council, COUNCIL_FIRST_MANAGER), COUNCIL_FIRST_MANAGER);

    // Proposed afresh: with a force that offers nothing to any domain, each stands alone.
    ProposeCouncilGoals(&council);
    for (u32 s = COUNCIL_FIRST_MANAGER; s < COUNCIL_SEATS; ++s) {
        const CouncilSeat& seat = council.seats[s];
        if (seat.officer == NO_OFFICER) continue;
        // Seats with a goal of their own are passed over, as what they propose depends on the
        // world. The rest must either back a seat that does have a goal, with 44023, or stand
        // alone with 44082.
        if (seat.goal.kind != GOAL_NONE) continue;
        if (seat.supports == COUNCIL_NO_SEAT) {
            EXPECT_EQ(seat.message, 44082u) << s;
        } else {
            EXPECT_EQ(seat.message, 44023u) << s;
            EXPECT_NE(council.seats[seat.supports].goal.kind, GOAL_NONE) << s;
        }
    }
}

TEST_F(CouncilTest, APressOnASpeakerFollowsHisBranch)
{
    StaffCouncil({0, 1, 2, 3});
    Council council;
    ASSERT_TRUE(SeatCouncil(person, &council));
    const u32 manager = COUNCIL_FIRST_MANAGER + 1;
    // The four answers are used in order: no and yes to the ruler, no and yes to the manager. A
    // refusal shows one message and an acceptance two, which gives the six numbers below; the
    // press on the empty seat adds none.
    presenter.answers = {false, true, false, true};
    EXPECT_EQ(AnswerCouncilPick(council, COUNCIL_RULER), COUNCIL_NO_SEAT);
    EXPECT_EQ(AnswerCouncilPick(council, COUNCIL_RULER), COUNCIL_ENDED_WITHOUT_GOAL);
    EXPECT_EQ(AnswerCouncilPick(council, manager), COUNCIL_NO_SEAT);
    EXPECT_EQ(AnswerCouncilPick(council, manager), manager);
    EXPECT_EQ(AnswerCouncilPick(council, COUNCIL_FIRST_MANAGER + 5), COUNCIL_NO_SEAT) << "an empty seat";
    std::vector<u32> told;
    for (const PresentedCall& c : presenter.calls) told.push_back(c.message);
    EXPECT_EQ(told, (std::vector<u32>{44045, 44045, 44056, 44046, 44046, 44047}));
    EXPECT_EQ(presenter.calls.back().officer, ruler);
}

TEST_F(CouncilTest, TheYearsCouncilJudgesEveryGoalClearsItAndAsksToConvene)
{
    StaffCouncil({0, 1, 2, 3});
    SetForceYearlyGoal(person, Goal(SetGoalTakeCity, 20));
    // This goal names a city the force does not own, yet the messages below contain a single
    // report, the person's. It is cleared all the same, so no force carries a goal into the new
    // year.
    SetForceYearlyGoal(other, Goal(SetGoalTakeCity, 20));
    presenter.answers = {false};  // no council this year
    const i32 help = GetCurrentHelpContext();
    RunYearlyCouncil();
    EXPECT_EQ(GetForceYearlyGoal(person).kind, GOAL_NONE);
    EXPECT_EQ(GetForceYearlyGoal(other).kind, GOAL_NONE) << "cleared, though never judged";
    std::vector<u32> told;
    for (const PresentedCall& c : presenter.calls) told.push_back(c.message);
    // The first three messages are the report of the kept goal, the fourth is the advisor's
    // question whether to convene, and the last follows the refusal.
    EXPECT_EQ(told, (std::vector<u32>{44057, 44033, 44050, 44048, 44043}));
    EXPECT_EQ(presenter.calls[3].officer, advisor);
    EXPECT_EQ(GetCurrentHelpContext(), help);
}

}  // namespace
