/*
 * Tests what becomes of a force when its ruler dies. Household supplies candidates of each rank,
 * from son to stranger, and TakeOverWorld a stronger neighbour that meets every condition for
 * annexing the force. The tests kill the ruler through KillOfficer, or call the key, search and
 * negotiation functions directly, and then check the new ruler, the cities, the items and the
 * messages. The presenter plays the person, so its pick and answers have to be set before the
 * death, since they are used during that call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "yearly_fixture.h"
#include "flow/historical_events.h"
#include "host/headless/headless.h"
#include "flow/succession.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"

namespace {

void SetPerson(u32 officer, u32 person) { GetOfficerProfile(officer)->personId = static_cast<u16>(person); }

// A computer force whose ruler (kin group 1, born 130) has a son, a brother, and two strangers.
struct Household {
    WorldFixture world;
    YearlyPresenter ui;
    u32 force = 0, ruler = 0, son = 0, brother = 0, able = 0, plain = 0;

    Household()
    {
        force = world.AddForce(5, {.charisma = 60, .birth = 30, .kinGroup = 1});
        ruler = GetForceRuler(force);
        son = world.AddOfficer(force, 5, {.birth = 70, .kinGroup = 1});
        SetOfficerParentId(son, GetOfficerPersonId(ruler));
        brother = world.AddOfficer(force, 5, {.birth = 35, .kinGroup = 1});
        able = world.AddOfficer(force, 5, {.war = 99, .intelligence = 99, .politics = 99, .charisma = 99});
        plain = world.AddOfficer(force, 5, {.war = 10, .intelligence = 10, .politics = 10, .charisma = 10});
        // Ambition goes into a kinsman's heir key, which the first test works out from this 12.
        SetOfficerAmbition(brother, 12);
        // Person numbers apart from the officer ids, so that person 2 is nobody here.
        for (u32 o : {ruler, son, brother, able, plain}) {
            SetPerson(o, 100 + o);
        }
        // The link holds a person number, and the loop has just changed the ruler's, so it is set
        // again. With the old number the son would no longer count as the ruler's child.
        SetOfficerParentId(son, GetOfficerPersonId(ruler));
        world.GiveItem(ruler, 5);
    }
};

// The keys of the three kinds lie apart: a child's starts from 1,001, a kinsman's from 501, and a
// stranger with every ability at 99 reaches 198 at most. Blood therefore goes before ability.
TEST(HeirKey, ChildThenKinsmanThenAbilities)
{
    Household h;
    EXPECT_EQ(GetHeirKey(h.ruler, h.son), GetOfficerAge(h.son) + 1001);
    EXPECT_EQ(GetHeirKey(h.ruler, h.brother), 12u + 501);
    // The mean of three abilities plus the fourth gives 99 + 99 = 198, less the compatibility
    // distance between the two.
    u32 expected = (99 + 99 + 99) / 3 + 99 - GetCompatibilityDistance(h.able, h.ruler);
    EXPECT_EQ(GetHeirKey(h.ruler, h.able), expected);
    // A stranger's key never goes below zero.
    SetOfficerCompatibility(h.plain, 75);
    SetOfficerCompatibility(h.ruler, 0);
    // His abilities give only 10 + 10 = 20, less than the distance. Without the floor at zero the
    // unsigned difference would wrap round to a huge key and rank him before the son.
    EXPECT_EQ(GetHeirKey(h.ruler, h.plain), 0u);
}

// The son is made advisor and planted agent beforehand to show that the succession takes both
// roles from him when he becomes ruler.
TEST(Succession, ComputerForcePassesToTheSonWithItemsAndLineage)
{
    Household h;
    SetOfficerLineageMark(h.ruler, 2);
    SetForceAdvisor(h.force, h.son);
    SetOfficerPlantedAgent(h.son);
    KillOfficer(h.ruler);
    EXPECT_EQ(GetForceRuler(h.force), h.son);
    EXPECT_TRUE(IsOfficerRuler(h.son));
    EXPECT_EQ(GetItemOwner(5), h.son);
    EXPECT_EQ(GetOfficerLineageMark(h.son), 2u);
    EXPECT_EQ(GetForceAdvisor(h.force), NO_OFFICER);
    EXPECT_FALSE(IsOfficerPlantedAgent(h.son));
    EXPECT_EQ(GetCityFirstOfficer(5), h.son);
    EXPECT_TRUE(h.ui.Showed(20069));
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Succession, ThePersonPicksTheHeirOfAPlayerForce)
{
    Household h;
    SetForcePlayerControlled(h.force);
    // The weakest candidate, so his succession can't be the work of the ranking.
    h.ui.pick = h.plain;
    KillOfficer(h.ruler);
    EXPECT_EQ(GetForceRuler(h.force), h.plain);
    // He chose from the list sorted by rank.
    ASSERT_EQ(h.ui.lastPickList.size(), 4u);
    EXPECT_EQ(h.ui.lastPickList[0], h.son);
    EXPECT_EQ(h.ui.lastPickList[1], h.brother);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Succession, NoPickFallsToTheFirstCandidate)
{
    Household h;
    SetForcePlayerControlled(h.force);
    // NO_OFFICER stands for a choice not made, and the force then goes to the top of the ranked
    // list.
    h.ui.pick = NO_OFFICER;
    KillOfficer(h.ruler);
    EXPECT_EQ(GetForceRuler(h.force), h.son);
}

TEST(Succession, PersonTwoInheritsOnlyWhenHeServesTheForce)
{
    Household h;
    u32 other = h.world.AddForce(20);
    u32 outsider = h.world.AddOfficer(other, 20);
    SetPerson(outsider, HOUSE_HEIR_PERSON);
    // Set once for both halves: the flag has to outlast the first death, because the second relies
    // on it without setting it again.
    SetEventFlag(EVENT_FLAG_HOUSE_HEIR);
    KillOfficer(h.ruler);
    EXPECT_EQ(GetForceRuler(h.force), h.son);
    EXPECT_EQ(GetOfficerForce(outsider), other);
    EXPECT_FALSE(IsOfficerRuler(outsider));
    EXPECT_TRUE(WorldInvariantsHold());

    // Serving the force, he inherits even in a player force, without a pick.
    SetPerson(h.plain, HOUSE_HEIR_PERSON);
    // The outsider gives up the number, so that a search for person 2 can find only the officer
    // who serves this force.
    SetPerson(outsider, 300);
    SetForcePlayerControlled(h.force);
    KillOfficer(h.son);
    EXPECT_EQ(GetForceRuler(h.force), h.plain);
    EXPECT_EQ(h.ui.CountOf("pick"), 0u);
}

// No script is registered, yet the month's run clears the flag, so it can't decide a succession in
// a later month.
TEST(Succession, TheHistoricalStepClearsTheHeirFlag)
{
    WorldFixture world;
    YearlyPresenter ui;
    ScriptBlocks scripts;
    SetEventFlag(EVENT_FLAG_HOUSE_HEIR);
    RunHistoricalEvents();
    EXPECT_FALSE(TestEventFlag(EVENT_FLAG_HOUSE_HEIR));
}

TEST(Succession, LoneRulerEndsHisForceAndFreesHisTreasures)
{
    WorldFixture world;
    YearlyPresenter ui;
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch dialogs;  // confirms the last force's message
    u32 a = world.AddForce(5);
    // A second force keeps the first death from ending the program, so the world can still be
    // checked afterwards.
    u32 b = world.AddForce(9);
    world.GiveCity(a, 6);
    u32 ruler = GetForceRuler(a);
    world.GiveItem(ruler, 7);
    KillOfficer(ruler);
    EXPECT_TRUE(IsForceSlotEmpty(a));
    EXPECT_TRUE(IsCityUnowned(5));
    EXPECT_TRUE(IsCityUnowned(6));
    EXPECT_EQ(GetItemOwner(7), NO_OFFICER);
    EXPECT_EQ(GetForceCount(), 1u);
    EXPECT_TRUE(WorldInvariantsHold());

    // The last force's end ends the program.
    bool ended = false;
    try {
        KillOfficer(GetForceRuler(b));
    } catch (const headless::ExitRequest& exit) {
        // An exit with another code leaves this false and fails the test.
        ended = exit.code == 1;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(GetForceCount(), 0u);
}

// A dying computer force beside a worthy neighbour with more cities.
struct TakeOverWorld {
    WorldFixture world;
    YearlyPresenter ui;
    u32 dying = 0, taker = 0, ruler = 0, x = 0, y = 0;

    TakeOverWorld()
    {
        dying = world.AddForce(5);
        ruler = GetForceRuler(dying);
        x = world.AddOfficer(dying, 5, {.loyalty = 90});
        y = world.AddOfficer(dying, 5, {.loyalty = 70});
        // Effective fame: 70 % of the stored fame less 15 a city (the cities' loyalty is 0).
        SetForceStoredFame(dying, 700);
        // The taker holds two cities against one. Its 900 count as 630 - 30 = 600, and the dying
        // force's 700 as 490 - 15 = 475.
        taker = world.AddForce(9);
        world.GiveCity(taker, 10);
        SetForceStoredFame(taker, 900);
        for (u32 city : {5u, 9u, 10u}) {
            SetCityLoyalty(city, 0);
        }
        SetForceHostility(dying, taker, 10);
        world.GiveItem(ruler, 3);
    }
};

// Each change starts from a world where all conditions hold and breaks one of them, so a failure
// points at that condition.
TEST(TakeOver, PreconditionsOfTheTaker)
{
    struct Case {
        const char* what;
        void (*change)(TakeOverWorld&);
        bool found;
    };
    // A second city also costs the dying force fame, but 490 - 30 = 460 is still above 400, so the
    // equal number of cities decides that case. Stored fame of 590 counts as 413 - 15 = 398, just
    // too little.
    const Case cases[] = {
        {"all met", [](TakeOverWorld&) {}, true},
        {"taker fame 599", [](TakeOverWorld& w) { SetForceStoredFame(w.taker, 898); }, false},
        {"hostility 31", [](TakeOverWorld& w) { SetForceHostility(w.dying, w.taker, 31); }, false},
        {"no more cities", [](TakeOverWorld& w) { w.world.GiveCity(w.dying, 6); }, false},
        {"compatibility 26 apart", [](TakeOverWorld& w) { SetOfficerCompatibility(GetForceRuler(w.taker), 26); },
         false},
        {"dying fame below 400", [](TakeOverWorld& w) { SetForceStoredFame(w.dying, 590); }, false},
        {"first candidate a kinsman",
         [](TakeOverWorld& w) {
             SetOfficerKinGroup(w.ruler, 4);
             SetOfficerKinGroup(w.x, 4);
         },
         false},
    };
    for (const Case& c : cases) {
        TakeOverWorld w;
        c.change(w);
        u32 candidates[] = {w.x, w.y, NO_OFFICER};
        // The search returns 255 when no force qualifies. It is given the first candidate alone,
        // which is why the kinsman case changes x and not y.
        EXPECT_EQ(FindTakeOverForce(w.dying, candidates[0]) != 255, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(FindTakeOverForce(w.dying, candidates[0]), w.taker) << c.what;
        }
    }
}

// City, officers and the dead ruler's item all pass to the taker, whose fame rises by 20, against
// 10 when a player's taker accepts in round 1.
TEST(TakeOver, ComputerTakerAnnexesTheDyingForce)
{
    TakeOverWorld w;
    u32 fame = GetForceStoredFame(w.taker);
    KillOfficer(w.ruler);
    EXPECT_TRUE(IsForceSlotEmpty(w.dying));
    EXPECT_EQ(GetCityOwner(5), w.taker);
    EXPECT_EQ(GetOfficerForce(w.x), w.taker);
    EXPECT_EQ(GetItemOwner(3), GetForceRuler(w.taker));
    EXPECT_EQ(GetForceStoredFame(w.taker), fame + 20);
    EXPECT_TRUE(IsOfficerDead(w.ruler));
    EXPECT_TRUE(w.ui.Showed(20108));
    EXPECT_TRUE(WorldInvariantsHold());
}

// The neighbour still meets every condition, so the player's control alone keeps the force
// independent. The pick is y, the second candidate, which shows that the person's choice counts.
TEST(TakeOver, APlayerForceIsNeverTakenOver)
{
    TakeOverWorld w;
    SetForcePlayerControlled(w.dying);
    w.ui.pick = w.y;
    KillOfficer(w.ruler);
    EXPECT_EQ(GetForceRuler(w.dying), w.y);
    EXPECT_EQ(GetCityOwner(5), w.dying);
}

TEST(TakeOver, PlayerTakerNegotiatesThroughTheRounds)
{
    // Accepting in round 1 gives fame + 10; refusing every round leaves the force to its heir.
    {
        TakeOverWorld w;
        SetForcePlayerControlled(w.taker);
        // Refuses in round 0 and accepts in round 1.
        w.ui.answers = {false, true};
        SeedRandom(1);
        // Find a seed for which the retainers make the further offer (chance 80).
        for (i32 seed = 1; seed < 50; ++seed) {
            SeedRandom(seed);
            if (RandomBelow(100) < 80) {
                // The trial draw has moved the generator on. Seeding again lets the talks start
                // with the same number that passed the test.
                SeedRandom(seed);
                break;
            }
        }
        u32 fame = GetForceStoredFame(w.taker);
        ASSERT_EQ(NegotiateTakeOver(w.taker, w.dying), 1u);
        EXPECT_EQ(GetForceStoredFame(w.taker), fame + 10);
        EXPECT_TRUE(w.ui.Showed(20098));
        EXPECT_TRUE(w.ui.Showed(20106));
        EXPECT_TRUE(w.ui.Showed(20105));
    }
    {
        TakeOverWorld w;
        SetForcePlayerControlled(w.taker);
        // No answers are set here, so every offer is refused and the force goes to x, its first
        // candidate.
        KillOfficer(w.ruler);
        EXPECT_FALSE(IsForceSlotEmpty(w.dying));
        EXPECT_EQ(GetForceRuler(w.dying), w.x);
        EXPECT_TRUE(w.ui.Showed(20104));
        EXPECT_TRUE(w.ui.Showed(20093));
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

// Every line of the talks printed with the officers it is given, in order, and who says it: a
// message file whose lines print their variables shows each line's own arguments.
TEST(TakeOver, EachTalkLineNamesItsOwnPeople)
{
    struct Line {
        u32 message;
        const char* speaker;  // "" for a notice or a question
        const char* names;
    };
    // x, y: the retainers; p: the person's ruler; r: the dead ruler.
    const Line lines[] = {
        {20076, "x", "x y"}, {20086, "p", "p"},   {20077, "x", ""},  {20087, "p", ""},    {20078, "x", ""},
        {20088, "p", ""},    {20089, "p", ""},    {20079, "x", ""},  {20090, "p", ""},    {20103, "", "p x y"},
        {20096, "x", ""},    {20080, "x", ""},    {20091, "p", ""},  {20104, "", ""},     {20098, "x", ""},
        {20083, "x", "x p"}, {20106, "", "p"},    {20099, "x", ""},  {20084, "x", ""},    {20100, "p", ""},
        {20085, "x", ""},    {20101, "p", ""},    {20094, "y", "y"}, {20107, "", "p"},    {20097, "x", "x p"},
        {20081, "x", "x p"}, {20095, "x", "x p"}, {20105, "", "r"},  {20092, "x", "x p"}, {20082, "x", "p"},
        {20093, "y", "y p"}, {20102, "x", ""},
    };
    ScriptBlocks blocks;
    for (const Line& line : lines) {
        // Each line prints as many variables as it is given: a missing one would show a stale name.
        std::string source = "@" + std::to_string(line.message) + "\n";
        // Names are parted by single spaces, so there is one more name than spaces, and none where
        // the list is empty. For 20103, "p x y" has two spaces and gives {o1.name} {o2.name}
        // {o3.name}.
        u32 count = static_cast<u32>(std::count(line.names, line.names + std::strlen(line.names), ' ')) +
                    (line.names[0] != '\0' ? 1 : 0);
        for (u32 k = 1; k <= count; ++k) {
            source += (k > 1 ? " {o" : "{o") + std::to_string(k) + ".name}";
        }
        blocks.Add(source + "{end}");
    }
    struct Run {
        std::vector<PresentedCall> calls;
        std::map<u32, std::string> who;
    };
    auto run = [](std::deque<bool> answers, bool allRounds) {
        // Chance decides how far the talks go, so seeds are tried until message 20107 is shown, or
        // not shown, as allRounds asks. The loop has no upper bound: arguments that can't come
        // about together would keep it running forever.
        for (i32 seed = 1;; ++seed) {
            TakeOverWorld w;
            SetForcePlayerControlled(w.taker);
            // The same short names go into the profiles below, so that both the printed text and
            // the speaker can be compared with the table.
            Run r{{}, {{w.x, "x"}, {w.y, "y"}, {GetForceRuler(w.taker), "p"}, {w.ruler, "r"}}};
            for (const auto& [officer, name] : r.who) {
                std::snprintf(GetOfficerProfile(officer)->name, sizeof(GetOfficerProfile(officer)->name), "%s",
                              name.c_str());
            }
            // Every seed builds a new world with a new presenter, which needs the full set of
            // answers again.
            w.ui.answers = answers;
            SeedRandom(seed);
            NegotiateTakeOver(w.taker, w.dying);
            if (w.ui.Showed(20107) == allRounds) {
                r.calls = w.ui.calls;
                return r;
            }
        }
    };
    // Every round refused but the last; round 0 accepted; every round refused.
    const Run runs[] = {run({false, false, true}, true), run({true}, false), run({false, false, false}, true)};
    std::set<u32> seen;
    for (const Run& r : runs) {
        for (const PresentedCall& call : r.calls) {
            auto line = std::find_if(std::begin(lines), std::end(lines),
                                     [&](const Line& l) { return l.message == call.message; });
            if (line == std::end(lines)) {
                // Messages that are not in the table are outside this check.
                continue;
            }
            seen.insert(call.message);
            EXPECT_EQ(call.text, line->names) << call.message;
            if (call.kind == "say") {
                // If the speaker is none of the four people, at() throws and the test fails.
                EXPECT_EQ(r.who.at(call.officer), line->speaker) << call.message;
            } else {
                // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare
                // pointers.
                EXPECT_STREQ(line->speaker, "") << call.message << " is said by someone";
            }
        }
    }
    // The set counts a repeated message once, so equality means the three runs together showed all
    // 32 lines of the table.
    EXPECT_EQ(seen.size(), std::size(lines));
}

}  // namespace
