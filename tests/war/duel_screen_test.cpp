// The duel on the headless screen: the field, the panels, the fighters and their lines.

#include <gtest/gtest.h>

#include <optional>

#include "datakit/duel_pictures.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/main_map_start.h"
#include "support/temp_dirs.h"
#include "war/battle_presenter.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/duel.h"
#include "war/duel_screen.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// Puts two officers of different forces on neighbouring cells, the first with war 93 and the
// second with 86, so a test can prepare a duel by hand or run a whole one between them.
class DuelScreenTest : public ShownBattleTest {
protected:
    DuelScreenTest()
    {
        first = AddUnit(1, 10, 10, {.war = 93});
        second = AddUnit(3, 11, 10, {.war = 86});
    }
    // The duel presenter is registered globally. Clearing it here, before the members are
    // destroyed, keeps a later test from inheriting one.
    ~DuelScreenTest() override { SetDuelPresenter(nullptr); }

    Duel Prepared(u32 mode)
    {
        // Preparing a duel draws random numbers, among them which side stands on the left, so the
        // pictures need a fixed seed to come out the same each time.
        SeedRandom(4);
        Duel d;
        PrepareDuel(d, first, second, mode);
        return d;
    }
    void Line(const Duel& d, u32 side, u32 message)
    {
        // XOR with 1 swaps the sides: 0 gives 1 and 1 gives 0. The speaker goes into the message
        // first, the opponent second.
        const u32 other = d.fighters[side ^ 1].officer;
        screen.DrawLine(d, side, FormatMessageTwoOfficers(message, d.fighters[side].officer, other));
    }

    DuelScreen screen;
    u32 first = 0, second = 0;
};

TEST_F(DuelScreenTest, OpeningExchangeAndEndLookAsDrawn)
{
    Duel d = Prepared(DUEL_MODE_BATTLE);
    screen.Open(d);
    Line(d, 1, 39000);
    ExpectScreen("duel_opening_2x");

    // Mid-fight: close together, one striking, both bars down.
    screen.ClearLine(d);
    // Side numbers do not tell who stands where, so the places come from the facing: if side 0
    // faces right it is the left one, otherwise side 1 is. Positions, poses and strengths are then
    // set by place.
    const u32 left = d.fighters[0].facesRight ? 0 : 1, right = left ^ 1;
    d.fighters[left].x = 140, d.fighters[left].pose = 11, d.fighters[left].strength = 190;
    d.fighters[right].x = 196, d.fighters[right].pose = 20, d.fighters[right].strength = 121;
    screen.Show(d, 0);
    Line(d, right, 11005);
    ExpectScreen("duel_exchange_2x");
    screen.Close(d);

    // A tournament bout decided: the stage, the loser down, the winner's line.
    Duel t = Prepared(DUEL_MODE_TOURNAMENT);
    screen.Open(t);
    // Whoever faces right stands at 150 and the other at 206, so they face each other 56 apart
    // whichever side drew the left.
    t.fighters[0].x = t.fighters[0].facesRight ? 150 : 206;
    t.fighters[1].x = t.fighters[1].facesRight ? 150 : 206;
    t.fighters[0].strength = 0;
    t.fighters[1].strength = 88;
    screen.DrawPanels(t);
    screen.DrawFighters(t, 50, 12);
    Line(t, 1, 39019);
    ExpectScreen("duel_end_2x");
    screen.Close(t);
}

TEST_F(DuelScreenTest, FightersStayInsideTheFieldWhereverTheyRun)
{
    // Each step of 8 in x moves a fighter 8 pixels right and 4 up: from 16 to 320 is 304, which
    // takes (128, 312) to (432, 160). 23 falls back to 16, and -1 falls to -8 rather than 0, so it
    // shares the point of -8.
    struct Case {
        i32 x;
        Point at;
    };
    // Negative positions round down to the multiple of 8 below, as positive ones do.
    for (const Case& c : {Case{16, {128, 312}}, Case{320, {432, 160}}, Case{23, {128, 312}}, Case{-1, {104, 324}},
                          Case{-9, {96, 328}}, Case{-8, {104, 324}}}) {
        EXPECT_EQ(DuelFighterPosition(c.x), c.at) << "x " << c.x;
    }
    Duel d = Prepared(DUEL_MODE_BATTLE);
    screen.Open(d);
    // Taken once the duel is open, so whatever Open draws is in both captures and a difference can
    // only come from DrawFighters.
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    // Fled far past both ends: the poses would reach outside the saved field.
    d.fighters[0].x = -140;
    d.fighters[1].x = 460;
    screen.DrawFighters(d);
    const IndexedImage after = HeadlessHarness::CaptureScreen();
    const i32 top = 40;
    for (i32 y = 0; y < after.height; ++y)
        for (i32 x = 0; x < after.width; ++x) {
            const bool inField = x >= DUEL_FIELD_X && x < DUEL_FIELD_X + DUEL_FIELD_WIDTH && y >= top + DUEL_FIELD_Y &&
                                 y < top + DUEL_FIELD_Y + DUEL_FIELD_HEIGHT;
            const size_t i = static_cast<size_t>(y * after.width + x);
            if (!inField) {
                // ASSERT ends the test at the first stray pixel, where EXPECT could report a
                // failure for every pixel outside the field.
                ASSERT_EQ(after.pixels[i], before.pixels[i]) << "at " << x << "," << y;
            }
        }
    screen.Close(d);
}

TEST_F(DuelScreenTest, AShownDuelIsFoughtToItsEnd)
{
    // Stamina is not reset between the seeds, so a later duel starts from what the one before
    // left. NO_OFFICER is a proper result, and even a beaten unit must keep at least 1 stamina.
    for (i32 seed : {1, 2, 3}) {
        SeedRandom(seed);
        const u32 winner = RunShownBattleDuel(first, second);
        EXPECT_TRUE(winner == first || winner == second || winner == NO_OFFICER) << "seed " << seed;
        EXPECT_GE(GetUnitStamina(first), 1u);
        EXPECT_GE(GetUnitStamina(second), 1u);
    }
    SeedRandom(5);
    const u32 bout = RunShownTournamentDuel(first, second);
    EXPECT_TRUE(bout == first || bout == second || bout == NO_OFFICER);
}

TEST_F(DuelScreenTest, AShownBattleFightsItsDuelsOnTheScreenAndAnUnseenOneDoesNot)
{
    // Static, so that the lambda can reach it without a capture. It latches: once the label is
    // drawn, later text cannot turn it back to false, so each pass of the loop has to clear it.
    static bool panelShown;
    g_canvasTextObserver = [](const char* text, int, int) {
        panelShown = panelShown || std::string(text) == "武力"_gbk;
    };
    SetBattlePresenter(nullptr);  // the game's own, not the recording one
    for (u32 unseen : {0u, 1u}) {
        panelShown = false;
        g_battle.unseen = unseen;
        SeedRandom(2);
        GetBattlePresenter().FightDuel(first, second);
        EXPECT_EQ(panelShown, unseen == 0) << "unseen " << unseen;
    }
    // The flag, the observer and the presenter are all global, so they are put back before another
    // test can inherit them.
    g_battle.unseen = 0;
    g_canvasTextObserver = nullptr;
    SetBattlePresenter(&presenter);
}

// Start-up on a display of w x h with `sizeAnswer` picked in the size menu, before the battle's
// world is made.
class SizedStart {
protected:
    // The order matters: glyph source, data directory, menu answer and display size must be in
    // place before InitInstance and InitGame run.
    SizedStart(int w, int h, u32 sizeAnswer)
    {
        ResetStartup();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        // An empty file name means there is no system font to use. The synthetic glyphs then keep
        // the test running, and realFont tells it not to compare pictures.
        realFont = !std::string(HostWideGlyphFontFile()).empty();
        if (!realFont) HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        SetDataDirectory(FreeDataSetDirectory().c_str());
        dialogs.emplace(std::vector<int>{}, std::vector<u32>{sizeAnswer}, 0);
        headless::SetUsableDisplaySize(w, h);
        EXPECT_EQ(InitInstance(1, 0), 1);
        EXPECT_FALSE(harness.Run([] { InitGame(); }).has_value());
    }
    ~SizedStart()
    {
        EndMainMap();
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    }

    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    bool realFont = false;
};

// The size and the menu answer are template parameters because gtest builds a fixture without
// arguments. Bases are constructed in the order listed and destroyed in reverse, so start-up is
// finished before BattleTest makes its world.
template <int W, int H, u32 ANSWER>
class SizedDuelTest : public SizedStart, public BattleTest {
protected:
    SizedDuelTest() : SizedStart(W, H, ANSWER) {}

    // A bout mid-fight and a battle duel's opening line, the whole screen at twice its size.
    void ExpectLayouts(const std::string& name)
    {
        const u32 first = AddUnit(1, 10, 10, {.war = 93});
        const u32 second = AddUnit(3, 11, 10, {.war = 86});
        for (u32 mode : {DUEL_MODE_BATTLE, DUEL_MODE_TOURNAMENT}) {
            SeedRandom(4);
            Duel d;
            PrepareDuel(d, first, second, mode);
            DuelScreen screen;
            screen.Open(d);
            d.fighters[0].x = d.fighters[0].facesRight ? 140 : 196;
            d.fighters[1].x = d.fighters[1].facesRight ? 140 : 196;
            d.fighters[0].pose = 11;
            d.fighters[1].pose = 20;
            d.fighters[1].strength = 150;
            screen.Show(d, 0);
            screen.DrawLine(d, 1, FormatMessageTwoOfficers(39000, d.fighters[1].officer, d.fighters[0].officer));
            // Without the real font the layouts are still drawn, but their letters could not match
            // the stored pictures.
            if (!realFont) continue;
            const IndexedImage frame = HeadlessHarness::CaptureScreen();
            const std::string file = name + (mode == DUEL_MODE_BATTLE ? "_battle_2x" : "_bout_2x");
            EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(frame, 0, 0, frame.width, frame.height), file, "battle_2x"));
        }
    }
};

using WideDuelTest = SizedDuelTest<1024, 768, 1>;
using CompactDuelTest = SizedDuelTest<640, 410, 0>;

TEST_F(WideDuelTest, TheDuelFillsTheWideScreenWithItsBarsAndSidePieces) { ExpectLayouts("duel_800x592"); }

TEST_F(CompactDuelTest, TheCompactDuelIsTheFieldAloneAtTheTop) { ExpectLayouts("duel_640x400"); }

TEST(DuelPictureFiles, ShortFilesAreRefusedByName)
{
    ScopedGameDirs dirs;
    ResetDuelScreen();
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("IKKIHAI.HN"), BuildDuelBackgroundFile()));
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("IKKI1.HN"), BuildDuelPoseFile(false)));
    // 60 blocks of 1792 bytes make 107520, one block short of the 109312 needed. HANIME.HN is
    // short as well, yet the message names IKKI2.HN: the first short file ends the reading.
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("IKKI2.HN"), std::vector<u8>(60 * 1792)));
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("HANIME.HN"), std::vector<u8>(20000)));
    std::string problem;
    EXPECT_FALSE(ReadDuelPictures(&problem));
    EXPECT_EQ(problem, "IKKI2.HN: 107520 bytes, at least 109312 needed");
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("IKKI2.HN"), BuildDuelPoseFile(true)));
    EXPECT_FALSE(ReadDuelPictures(&problem));
    EXPECT_EQ(problem, "HANIME.HN: 20000 bytes, at least 27136 needed");
    // HANIME.HN is still short here, so a message about IKKIHAI.HN shows that this file is checked
    // before it.
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("IKKIHAI.HN"), std::vector<u8>(1000)));
    EXPECT_FALSE(ReadDuelPictures(&problem));
    EXPECT_EQ(problem, "IKKIHAI.HN: 1000 bytes, at least 309184 needed");
    ResetDuelScreen();
}

}  // namespace
