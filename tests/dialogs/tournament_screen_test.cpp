// The tournament's bracket window and the person's pick of his two champions in the officer
// list, with scripted clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "datakit/duel_pictures.h"
#include "flow/event_presentation.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "flow/tournament.h"
#include "flow/tournament_screen.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "strategy/officer_list.h"
#include "support/free_messages.h"
#include "support/long_run_world.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/modal.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/queries.h"
#include "world/saves.h"
#include "dialogs_fixture.h"

namespace {

// Round 0 won by slots 0, 3, 4 and 6, round 1 by 3 and 4, the final by 4.
TournamentBracket DecidedBracket(const std::vector<u32>& officers)
{
    TournamentBracket b{};
    std::copy(officers.begin(), officers.begin() + TOURNAMENT_SLOTS, b.slots);
    const u8 progress[TOURNAMENT_SLOTS] = {2, 0, 0, 6, 15, 0, 2, 0};
    std::copy(progress, progress + TOURNAMENT_SLOTS, b.progress);
    b.champion = officers[4];
    b.runnerUp = officers[3];
    return b;
}

TEST(BracketPieces, TheWinnersWayIsLitRoundByRound)
{
    const std::vector<u32> officers(TOURNAMENT_SLOTS, 1);
    std::vector<std::tuple<i32, i32, u32>> lit;
    for (const BracketPiece& p : LitBracketPieces(DecidedBracket(officers))) lit.emplace_back(p.x, p.y, p.at);
    const std::vector<std::tuple<i32, i32, u32>> expected = {
        // From the names of round 0's winners, then to round 1, round 2 and the champion.
        {80, 52, 51168},
        {80, 148, 51168},
        {80, 180, 51168},
        {80, 244, 51168},
        {136, 68, 51360},
        {136, 132, 51360},
        {136, 196, 51360},
        {136, 260, 51360},
        {184, 100, 51360},
        {184, 228, 51360},
        {232, 164, 51520},
        // The joins of each bout from its winner's side.
        {128, 52, 51616},
        {128, 132, 51712},
        {128, 180, 51616},
        {128, 244, 51616},
        {176, 100, 51968},
        {176, 196, 51808},
        {224, 164, 52416},
    };
    EXPECT_EQ(lit, expected);
    TournamentBracket fresh{};
    std::fill(std::begin(fresh.progress), std::end(fresh.progress), u8{1});
    EXPECT_TRUE(LitBracketPieces(fresh).empty());
}

class TournamentScreenTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("BUDOUKAI.HN"), BuildBracketFile()));
        UseFreeSetMessages();
        LoadStandardPalette();
        g_officerListLayout = ListState{};
        g_officerListLayout.window = g_officerListLayout.normalRect = {{48, 40}, {536, 400}};
        g_officerListLayout.leftColumn = 1;
        g_officerListLayout.listFlags = LIST_EXPANDED;
        SetEventPresenter(&quiet_);
        ResetTournament();
    }
    void TearDown() override
    {
        SetEventPresenter(nullptr);
        DialogTest::TearDown();
    }
    static bool BracketOpen() { return dynamic_cast<PanelWindow*>(g_windowManager.front) != nullptr; }

    WorldFixture world_;
    QuietPresenter quiet_;
};

TEST_F(TournamentScreenTest, TheBracketShowsWhoIsStillInAndTheChampion)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    const u32 force = world_.AddForce(1, {.name = "孙坚"});
    SetForcePlayerControlled(force);
    std::vector<u32> officers;
    const char* names[] = {"关平", "周仓", "廖化", "张苞", "关兴", "马岱", "王平", "姜维"};
    for (const char* name : names) officers.push_back(world_.AddOfficer(force, 1, {.name = name}));
    headless::When(BracketOpen);
    headless::IdlePolls(5);
    headless::Do([] {
        const Rect area{{(640 - BRACKET_WIDTH) / 16 * 8, (480 - BRACKET_HEIGHT) / 2}, {BRACKET_WIDTH, BRACKET_HEIGHT}};
        EXPECT_TRUE(MatchesRealFontGolden(
            DoubleArea(HeadlessHarness::CaptureScreen(), area.pos.x, area.pos.y, area.size.x, area.size.y),
            "tournament_bracket_2x", "dialogs_2x"));
        ScriptHeldClick(320, 240);
    });
    ShowTournamentBracket(DecidedBracket(officers));
    EXPECT_FALSE(BracketOpen());
}

TEST_F(TournamentScreenTest, ThePersonMarksHisTwoChampionsInTheOfficerList)
{
    // Four forces of two fighters; the person's has three to choose from.
    const u32 person = world_.AddForce(1, {.name = "赵甲", .war = 95});
    world_.AddOfficer(person, 1, {.name = "钱乙", .war = 85});
    world_.AddOfficer(person, 1, {.name = "孙丙", .war = 88});
    for (u32 city = 2; city <= 4; ++city) {
        world_.AddForce(city, {.war = 95});
        world_.AddOfficer(GetCityOwner(city), city, {.war = 85});
    }
    SetForcePlayerControlled(person);
    g_currentForce = person;
    SetSetupFlags(128);
    SetYear(195);
    g_worldHeader.month = 4;

    // Steps queued from a step run after the steps already queued: each answer queues the next.
    static auto whenListOpen = [] {
        headless::When([] { return g_openOfficerList != nullptr && (g_openOfficerList->flags & WINDOW_OPEN) != 0; });
        headless::IdlePolls(5);
    };
    static auto click = [](Point p) {
        ScriptHeldClick(p.x, p.y, 4);
        headless::IdlePolls(3);
    };
    static auto closeBracket = [] {
        headless::When(BracketOpen);
        headless::IdlePolls(5);
        headless::Do([] { ScriptHeldClick(320, 240); });
    };
    // One mark and OK: the list comes again with the mark kept; a second mark and OK. Then the
    // bracket before the first bout and at the end, each closed by a click.
    whenListOpen();
    headless::Do([] {
        click(ListRowPoint(*g_openOfficerList, 0));
        click(ListControlCentre(*g_openOfficerList, *g_openOfficerList->okButton));
        whenListOpen();
        headless::Do([] {
            EXPECT_TRUE(g_openOfficerList->IsMarked(0));
            click(ListRowPoint(*g_openOfficerList, 2));
            click(ListControlCentre(*g_openOfficerList, *g_openOfficerList->okButton));
            closeBracket();
            headless::Do(closeBracket);
        });
    });
    // A seed whose month holds the tournament (a chance of 50 skips it).
    i32 seed = 1;
    for (; seed < 30; ++seed) {
        SeedRandom(seed);
        if (IsTournamentMonth()) break;
    }
    static std::vector<std::string> printed;
    printed.clear();
    // The names the bracket window prints (the officer list prints them too).
    g_canvasTextObserver = [](const char* text, int, int) {
        if (BracketOpen()) printed.emplace_back(text);
    };
    SeedRandom(seed);
    RunTournament();
    g_canvasTextObserver = nullptr;

    u32 listed[MAX_OFFICERS + 1];
    const u32 n = ListForceOfficers(QUERY_SERVING, person, listed);
    ASSERT_EQ(n, 3u);
    auto inBracket = [](u32 officer) {
        const std::string name = GetOfficerName(officer);
        return std::any_of(printed.begin(), printed.end(),
                           [&](const std::string& t) { return t.find(name) != std::string::npos; });
    };
    u32 marked = 0;
    for (u32 i = 0; i < n; ++i) {
        const bool picked = TestOfficerExtraFlags(listed[i], EXTRA_FLAG_LIST_SELECTED);
        marked += picked ? 1 : 0;
        EXPECT_EQ(inBracket(listed[i]), picked) << "officer " << listed[i];
    }
    EXPECT_EQ(marked, 2u);
}

}  // namespace
