// The information windows on the free data set: each opened with scripted input, its texts read
// as they are drawn, and its picture at twice the size in the real font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flow/event_entry_points.h"
#include "flow/month.h"
#include "flow/yearly_council.h"
#include "screens/command_scenes.h"
#include "flow/startup.h"
#include "host/gbk_text.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "strategy/city_list.h"
#include "strategy/commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/officer_list.h"
#include "strategy/map_drawing.h"
#include "support/dialog_watch.h"
#include "support/free_scenarios.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/main_map_start.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/yearly_goals.h"
#include "flow/monthly_events.h"
#include "world/cities.h"

namespace {

// Where the windows open on the 640 x 480 screen: centred, rounded up to the 8-pixel grid.
i32 Centred(i32 size, i32 screen) { return ((screen - size) / 2 + 7) / 8 * 8; }

// The canvas observer is a plain function with no argument for its own data, so the list it fills
// is reached through this pointer. SetUp points it at the running test's list, and TearDown clears
// it.
std::vector<std::string>* s_drawn = nullptr;
// Texts reach the canvas in GBK, while the expectations here are UTF-8 literals, so each is
// converted before it is stored. The position is ignored; a text counts wherever it was drawn.
void RecordDrawnText(const char* text, int, int)
{
    if (s_drawn != nullptr) s_drawn->push_back(GbkToUtf8(text));
}

// Each test starts a fresh game with two forces, one ruled from city 20 and played by the player,
// the other in city 5. Input is queued first, and then the harness runs the call that opens a
// window, playing the queue while that window waits. What was drawn is checked afterwards or from
// a queued step.
class InfoScreensTest : public ::testing::Test {
protected:
    // The window texts need the system font for their real shapes; the synthetic glyphs take over
    // on a machine that has no such font. The world fixture is created after the game has started,
    // because its forces are added to that game. If the start fails, the fatal assertion skips the
    // test body, but TearDown still runs.
    void SetUp() override
    {
        ResetStartup();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        if (std::string(HostWideGlyphFontFile()).empty()) HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        ASSERT_TRUE(StartFreeDataSetGame(harness, 0, dialogs));
        world.emplace();
        person = world->AddForce(20, {.name = "甄守成", .fame = 2500, .experience = 9000});
        other = world->AddForce(5);
        PlayAsForce(person);
        LoadButtonAndGraphImages();
        LoadStandardPalette();
        s_drawn = &drawn;
        g_canvasTextObserver = RecordDrawnText;
    }
    // The observer goes first, so nothing drawn while the map ends is recorded, and the pointer is
    // cleared before the fixture that owns the list is destroyed.
    void TearDown() override
    {
        g_canvasTextObserver = nullptr;
        s_drawn = nullptr;
        EndMainMap();
    }

    // Compares whole strings, blanks included: " 2500" is found only if the leading blank was
    // drawn too, and part of a longer text does not count.
    bool Drew(const std::string& text) const { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); }
    // The brackets keep padding visible in a failure message, where "[ 70]" and "[70]" would
    // otherwise look alike.
    std::string AllDrawn() const
    {
        std::string all;
        for (const std::string& t : drawn) all += "[" + t + "]";
        return all;
    }

    // Opens a window through `open`; once it waits, `look` runs (the picture, checks), then a
    // click on (x, y) of the screen ends it. The texts drawn meanwhile are in `drawn`.
    void OpenAndEnd(const std::function<void()>& open, const std::function<void()>& look, Point end,
                    u32 button = HOST_BUTTON_LEFT)
    {
        // The list is emptied first, so a text left from an earlier window cannot satisfy a check
        // on this one. Steps the caller queued before this call still play ahead of the ones
        // queued here.
        drawn.clear();
        headless::IdlePolls(20);
        headless::Do(look);
        headless::Click(end.x, end.y, button);
        // `open` blocks in the window's own loop until the queued click ends it, which is why the
        // whole script has to be queued before this line. A fatal failure here leaves only this
        // helper; the test itself goes on.
        ASSERT_FALSE(harness.Run(open).has_value());
        // Catches a window that ended too early, with queued input still left over.
        EXPECT_TRUE(headless::ScriptDone());
    }

    // The window at the centre of the 640 x 480 screen, doubled and compared in the real font.
    void Expect2x(const std::string& name, i32 w, i32 h)
    {
        // The cut-out uses the same centring as the windows. A 264 x 280 window is taken from
        // (192, 104): 376 / 2 = 188 goes up to 192, and 200 / 2 = 100 up to 104. A wrong size
        // therefore shifts the picture as well as cropping it.
        const IndexedImage doubled =
            DoubleArea(HeadlessHarness::CaptureScreen(), Centred(w, 640), Centred(h, 480), w, h);
        EXPECT_TRUE(MatchesRealFontGolden(doubled, name, "info_screens_2x"));
    }

    // Declared first and so destroyed last, after the world and the dialog watch that were set up
    // on top of it.
    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    std::optional<WorldFixture> world;
    std::vector<std::string> drawn;
    // The acting force, and a rival it has no alliance with unless a test makes one.
    u32 person = 0, other = 0;
};

// Biographies lie in blocks of 50 messages, each block starting at a new thousand: person 120 is
// in block 2 at place 20, giving 3000 + 20. 49 and 50 check the step between blocks. Item messages
// follow no single offset: item 4 is 18116 + 4, but item 31 is 18114 + 31.
TEST_F(InfoScreensTest, TheNumbersOfBiographiesAndItemDescriptions)
{
    EXPECT_EQ(GetBiographyMessage(120), 3020u);
    EXPECT_EQ(GetBiographyMessage(49), 1049u);
    EXPECT_EQ(GetBiographyMessage(50), 2000u);
    EXPECT_EQ(GetBiographyMessage(499), 10049u);
    EXPECT_EQ(GetItemDescriptionMessage(0), 18114u);
    EXPECT_EQ(GetItemDescriptionMessage(4), 18120u);
    EXPECT_EQ(GetItemDescriptionMessage(31), 18145u);
}

TEST_F(InfoScreensTest, TheRulersOwnWindowShowsHisForceAndEndsOnAPressOutside)
{
    const u32 ruler = GetForceRuler(person);
    OpenAndEnd([ruler] { ShowOfficerInfo(ruler); }, [this] { Expect2x("officer_ruler", 264, 280); }, {4, 4});
    // Names are padded with blanks to a fixed width, and the comparison is exact, so the blanks
    // belong to the expected text.
    EXPECT_TRUE(Drew("甄守成  ")) << AllDrawn();
    EXPECT_TRUE(Drew("  甄守成军")) << AllDrawn();
    EXPECT_TRUE(Drew("主管 －－"));
    EXPECT_TRUE(Drew("忠诚 －－"));
    EXPECT_TRUE(Drew("行动 未"));
    EXPECT_TRUE(Drew("负伤兵 -----"));
    EXPECT_TRUE(Drew(" 2500"));
    // One "？？" for each of the six skill places, since this ruler was given no skills.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "？？"), 6) << AllDrawn();
}

// The free and the undiscovered officer stand in city 20, which belongs to the player's force, yet
// the force's name must not appear for them. Full-width and half-width dashes are different texts
// here, so each field is checked for its own kind.
TEST_F(InfoScreensTest, FreeUndiscoveredAndOtherForcesOfficersHaveTheirDashes)
{
    // `make` is a function so that an officer enters the world only when his case is reached;
    // those of earlier cases stay in it.
    struct Case {
        const char* what;
        std::function<u32()> make;
        std::vector<std::string> shown, notShown;
    };
    const std::vector<Case> cases = {
        {"free", [this] { return world->AddFreeOfficer(20); }, {"忠诚 －－", "主管 －－", "行动 --"}, {"  甄守成军"}},
        {"undiscovered",
         [this] { return world->AddUndiscoveredOfficer(20); },
         {"身份 未发", "忠诚 －－", "主管 －－", "行动 --"},
         {"  甄守成军"}},
        {"of a computer force", [this] { return world->AddOfficer(other, 5); }, {"忠诚  80", "行动 --"}, {"主管 －－"}},
        {"travelling", [this] { return world->AddTravellingOfficer(person, 20); }, {"行动 --"}, {}},
    };
    for (const Case& c : cases) {
        const u32 o = c.make();
        // `o` is captured by value. The look is empty because the texts are checked after the
        // window has closed.
        OpenAndEnd([o] { ShowOfficerInfo(o); }, [] {}, {4, 4});
        for (const std::string& t : c.shown) EXPECT_TRUE(Drew(t)) << c.what << ": " << t << " in " << AllDrawn();
        for (const std::string& t : c.notShown) EXPECT_FALSE(Drew(t)) << c.what << ": " << t;
    }
}

TEST_F(InfoScreensTest, SevenSkillsShowSixAndAHiddenEnemyShowsDashes)
{
    const u32 o = world->AddOfficer(person, 20);
    // One skill more than the window has places for; the highest number, 30, is the one left out.
    for (u32 skill : {3u, 5u, 8u, 9u, 12u, 20u, 30u}) GiveOfficerSkill(o, skill);
    // The same window object is laid out twice, so the second round also shows that nothing of the
    // first remains after Close. It is driven by hand here because ShowOfficerInfo takes no mode.
    OfficerInfoWindow window;
    for (const u32 mode : {OFFICER_INFO_PLAIN, OFFICER_INFO_ENEMY_BATTLE}) {
        OpenAndEnd(
            [&window, o, mode] {
                LayoutOfficerInfoWindow(&window, o, mode);
                RunModalLoop();
                window.Close();
            },
            [] {}, {320, 240}, HOST_BUTTON_RIGHT);
        // The click that ended the window was a right click at the centre of the screen, inside
        // the window, where the other tests mostly press outside it.
        if (mode == OFFICER_INFO_PLAIN) {
            for (u32 skill : {3u, 5u, 8u, 9u, 12u, 20u}) EXPECT_TRUE(Drew(GbkToUtf8(GetSkillName(skill)))) << skill;
            EXPECT_FALSE(Drew(GbkToUtf8(GetSkillName(30))));
            EXPECT_FALSE(Drew("？？"));
        } else {
            // In this mode all six places are dashed, and a skill the officer does have must not
            // give itself away.
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "——"), 6) << AllDrawn();
            EXPECT_FALSE(Drew(GbkToUtf8(GetSkillName(3))));
        }
    }
}

TEST_F(InfoScreensTest, ACaptiveGetsTheChoicesOfHisModeAndAnswersThem)
{
    const u32 o = world->AddOfficer(other, 5);
    struct Case {
        u32 mode;
        std::vector<u32> buttons;  // in order from the left
    };
    const std::vector<Case> cases = {
        {OFFICER_INFO_CAPTIVE, {CAPTIVE_HIRE, CAPTIVE_RELEASE, CAPTIVE_BEHEAD}},
        {OFFICER_INFO_CAPTIVE_NO_HIRE, {CAPTIVE_RELEASE, CAPTIVE_BEHEAD}},
        {OFFICER_INFO_CAPTIVE_BEHEAD, {CAPTIVE_BEHEAD}},
        {OFFICER_INFO_CAPTIVE_NO_RELEASE, {CAPTIVE_HIRE, CAPTIVE_BEHEAD}},
    };
    // The captive's window is 48 pixels taller than the plain one, with its buttons in the lower
    // part; 328 high, it opens at y = 80.
    const i32 left = Centred(264, 640), top = Centred(328, 480);
    for (const Case& c : cases) {
        // A new window for each button, since pressing one ends it. Buttons stand 80 pixels apart
        // from 16 inside the left edge, and the press lands 30 into each: button 2 is hit at x =
        // 192 + 16 + 160 + 30 = 398. They close up when a choice is left out, so release comes
        // first in the mode without hiring.
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            OfficerInfoWindow window;
            // Preset, so that a run that never gets past the modal loop cannot pass on an answer
            // from an earlier round.
            u32 answer = 0xFFFF;
            // A press outside and a right click do not end a captive's window.
            headless::Click(4, 4);
            headless::Click(4, 4, HOST_BUTTON_RIGHT);
            // The two presses above are already queued and play before the look. Had either ended
            // the window, the steps after them would find no window to act on and the answer would
            // be wrong.
            OpenAndEnd(
                [&] {
                    LayoutOfficerInfoWindow(&window, o, c.mode);
                    answer = RunModalLoop();
                    window.Close();
                },
                [&] {
                    EXPECT_EQ(window.count, c.buttons.size() + 1);  // and the biography
                    if (c.mode == OFFICER_INFO_CAPTIVE && i == 0) Expect2x("officer_captive", 264, 328);
                },
                {left + 16 + 80 * static_cast<i32>(i) + 30, top + 298});
            EXPECT_EQ(answer, c.buttons[i]) << "mode " << c.mode << " button " << i;
        }
    }
}

TEST_F(InfoScreensTest, TheItemWindowShowsKindBonusEffectsAndDescription)
{
    const u32 o = world->AddOfficer(person, 20);
    world->GiveItem(o, 27);
    OpenAndEnd([o] { ShowItemInfo(o, 27); }, [this] { Expect2x("item_horse", 240, 184); }, {4, 4});
    EXPECT_TRUE(Drew("种类"));
    EXPECT_TRUE(Drew("名马"));
    EXPECT_TRUE(Drew("撤退成功率100\n速攻·强行·骑射")) << AllDrawn();
    EXPECT_TRUE(Drew(GbkToUtf8(GetItemName(27))));
    // Item 6 was not given to this officer, and its window opens all the same. The line break is
    // part of a single drawn text.
    OpenAndEnd([o] { ShowItemInfo(o, 6); }, [] {}, {4, 4});
    EXPECT_TRUE(Drew("速攻·强行->成都·\n梓潼·永安·江州")) << AllDrawn();
    drawn.clear();
    // Called outside the harness, as there should be no modal loop that would need input.
    ShowItemInfo(o, 255);  // nothing
    EXPECT_TRUE(drawn.empty());
}

TEST_F(InfoScreensTest, TheBiographyShowsTheTitleTheNameAndTheText)
{
    const u32 o = world->AddOfficer(person, 20, {.name = "岑远舟"});
    OpenAndEnd([o] { ShowBiography(o); }, [this] { Expect2x("biography", 320, 144); }, {4, 4});
    EXPECT_TRUE(Drew("河川录武将列传"));
    // The name comes from the officer's record, padded to 21 bytes: 6 for three GBK characters and
    // 15 blanks. The text below goes by his person number, which is why it speaks of somebody
    // else.
    EXPECT_TRUE(Drew("岑远舟" + std::string(15, ' '))) << AllDrawn();
    // Officer 3 of the fixture is person 3: message 1003 of the free data set.
    EXPECT_TRUE(Drew("岑承衡，生于166年。\n勇武过人，临阵常为先锋。\n性情沉稳，行事谨慎。")) << AllDrawn();
}

// Quick clicks, each pumped whole before a read of the buttons may see it down.
TEST_F(InfoScreensTest, TheOfficerWindowTakesClicksAgainAfterItsBiographyCloses)
{
    const u32 o = world->AddOfficer(person, 20);
    const i32 left = Centred(264, 640), top = Centred(280, 480);
    headless::IdlePolls(20);
    // With the window at (192, 104) this is (408, 122), a point inside the officer window's top
    // row of buttons.
    headless::Click(left + 196 + 20, top + 8 + 10);  // the biography
    headless::IdlePolls(20);
    // Checked while the biography is still open, which proves that the first click was taken
    // before the next one is played.
    headless::Do([this] { EXPECT_TRUE(Drew("河川录武将列传")); });
    headless::Click(4, 4);  // a press outside ends the biography
    headless::IdlePolls(20);
    // Works only if the press outside ended the biography alone and the officer window underneath
    // takes input again.
    headless::Click(left + 236 + 10, top + 8 + 10);  // "消" ends the officer window
    ASSERT_FALSE(harness.Run([o] { ShowOfficerInfo(o); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
}

// A goal as the council sets it: its kind and fields, none for the rest.
YearlyGoal Goal(i16 kind, i16 city = 255, i16 force = 255, i16 amount = -1, i16 flags = 0, i16 valueIndex = -1,
                i16 person = -1)
{
    // The structure's order differs from the parameters': person comes before amount, and flags
    // come last. City and force use 255 for none, the other fields -1.
    return YearlyGoal{kind, city, force, person, amount, valueIndex, flags};
}

TEST_F(InfoScreensTest, TheYearlyGoalTellsWhatIsLeftOrWhyItIsOver)
{
    const std::string me = GbkToUtf8(GetForceRulerName(person)), rival = GbkToUtf8(GetForceRulerName(other));
    const u32 wanted = world->AddOfficer(other, 5, {.name = "殷望川"});
    // Serves the rival but is secretly sworn to the player, so the item he holds counts as already
    // won. He is not counted among the player's officers.
    const u32 sworn = world->AddOfficer(other, 5);
    world->GiveItem(sworn, 28);
    SetOfficerSecretForce(sworn, person);
    SetOfficerSecretlySworn(sworn);
    // This owner is not sworn, so the goal for item 27 stays open, unlike the one for item 28.
    world->GiveItem(wanted, 27);
    // The amounts the cases below measure against: 5000 - 3000 leaves 2000 soldiers to raise, and
    // 400 - 250 leaves 150 of agriculture. The ruler is the player's only officer, so a goal of 4
    // is 3 short.
    SetOfficerSoldiers(GetForceRuler(person), 3000);
    SetCityAgriculture(20, 250);
    const i16 p = static_cast<i16>(person), o = static_cast<i16>(other);
    const std::string cityOfRival = GbkToUtf8(GetCityName(5)), home = GbkToUtf8(GetCityName(20));
    const std::string reached = "今年的目标已经达成了！", over = "今年的目标已经无法达成了。";
    struct Case {
        const char* what;
        YearlyGoal goal;
        std::string text;
    };
    // Where both flags are set, the kind decides: for a plot or a riot the success stands although
    // its force is gone, while for soldiers the void flag wins even with the amount reached. An
    // officer goal holds the person number, not the officer number.
    const std::vector<Case> cases = {
        {"none", Goal(GOAL_NONE), "今年还没有定下目标。"},
        {"a city of another", Goal(0, 5, o), "从" + rival + "手中夺取" + cityOfRival + "。"},
        {"a city already ours", Goal(0, 20, p), reached},
        {"soldiers short", Goal(1, 255, 255, 5000), "增加士兵，还差2000人。"},
        {"soldiers enough", Goal(1, 255, 255, 3000), reached},
        {"officers short", Goal(2, 255, 255, 4), "增加武将，还差3人。"},
        {"an officer to win", Goal(3, 255, 255, -1, 0, -1, static_cast<i16>(GetOfficerPersonId(wanted))),
         "将殷望川招揽为部下。"},
        {"agriculture short", Goal(4, 20, 255, 400, 0, CITY_VALUE_AGRICULTURE), "开发" + home + "的农业，还差150。"},
        {"defence, the last text", Goal(4, 20, 255, 9999, 0, CITY_VALUE_DEFENCE),
         "加固" + home + "的城防，还差" + std::to_string(9999 - GetCityDefence(20)) + "。"},
        {"an alliance", Goal(5, 255, o, 12), "与" + rival + "结成同盟，并维持12个月。"},
        {"an alliance made", Goal(5, 255, o, 12, GOAL_FLAG_DONE), reached},
        {"an alliance whose partner fell", Goal(5, 255, o, 12, GOAL_FLAG_VOID), over},
        {"a technology", Goal(6, 255, o, 2), "与" + rival + "共同开发" + GbkToUtf8(GetTechnologyName(2)) + "。"},
        {"less hostility", Goal(7, 255, o, 30), "使" + rival + "对我方的敌对心降到30以下。"},
        {"a plot", Goal(GOAL_KIND_PLOT, 255, o), "对" + rival + "施展计谋，使其势力分裂。"},
        {"a plot done, its force gone", Goal(GOAL_KIND_PLOT, 255, o, -1, GOAL_FLAG_DONE | GOAL_FLAG_VOID), reached},
        {"a plot whose force fell", Goal(GOAL_KIND_PLOT, 255, o, -1, GOAL_FLAG_VOID | GOAL_FLAG_STARTED), over},
        {"an item", Goal(9, 255, 255, 27), "得到宝物" + GbkToUtf8(GetItemName(27)) + "。"},
        {"an item with a sworn owner", Goal(9, 255, 255, 28), reached},
        {"a riot", Goal(GOAL_KIND_RIOT, 5, o), "在" + cityOfRival + "煽动暴动。"},
        {"a riot done, its force gone", Goal(GOAL_KIND_RIOT, 5, o, -1, GOAL_FLAG_DONE | GOAL_FLAG_VOID), reached},
        {"a city goal voided", Goal(0, 5, o, -1, GOAL_FLAG_VOID), over},
        {"a void goal even when done", Goal(1, 255, 255, 3000, GOAL_FLAG_VOID | GOAL_FLAG_DONE), over},
    };
    for (const Case& c : cases) {
        // Each case replaces the goal of the one before; the world stays as set up above, so the
        // cases do not depend on their order.
        SetForceYearlyGoal(person, c.goal);
        EXPECT_EQ(GbkToUtf8(GetYearlyGoalText(person)), c.text) << c.what;
    }
}

TEST_F(InfoScreensTest, TheOwnRulerWindowGrowsARowForEveryThreeOtherForces)
{
    // The first row of forces adds 40 pixels, each further row 20. With 20 others there are 7
    // rows: 136 + 40 + 6 * 20 = 296. The pairs 3 and 4, and 6 and 7, check both sides of a new
    // row.
    const std::pair<u32, i32> cases[] = {{0, 136}, {1, 176}, {3, 176}, {4, 196}, {6, 196}, {7, 216}, {20, 296}};
    for (const auto& [others, height] : cases) EXPECT_EQ(GetRulerInfoOwnHeight(others), height) << others;
}

// The front window as the information window it must be.
template <typename W>
W* Front()
{
    // Null when no window is open or the front one is of another type, so the result can also
    // serve as a condition to wait for.
    return dynamic_cast<W*>(g_windowManager.front);
}

TEST_F(InfoScreensTest, TheCityWindowShowsItsOwnerAndStepsThroughHisCities)
{
    // A second city gives the rival something to step to; with one city the button could not be
    // seen to work.
    world->GiveCity(other, 6);
    SetForceHostility(other, person, 70);
    const i32 left = Centred(CITY_INFO_WIDTH, 640), top = Centred(CITY_INFO_HEIGHT, 480);
    std::vector<u32> shown;
    auto note = [&shown] { shown.push_back(Front<CityInfoWindow>()->city); };
    drawn.clear();
    headless::IdlePolls(5);
    headless::Do([&] {
        // Four buttons for a city that has an owner; the ownerless city further down has two.
        EXPECT_EQ(Front<CityInfoWindow>()->count, 4u);
        note();
    });
    headless::Click(left + 184 + 20, top + 8 + 10);  // the owner's next city
    headless::IdlePolls(5);
    headless::Do(note);
    headless::Click(left + 184 + 20, top + 8 + 10);  // after the last, the first
    headless::IdlePolls(5);
    headless::Do(note);
    // Leaves the window on city 6 and is not noted. From there the jump to the ruler's city makes
    // a visible change, back to 5, which is the last entry expected.
    headless::Click(left + 184 + 20, top + 8 + 10);
    headless::IdlePolls(5);
    headless::Click(left + 144 + 20, top + 8 + 10);  // where the owner's ruler stays
    headless::IdlePolls(5);
    headless::Do(note);
    headless::Click(left + 224 + 20, top + 8 + 10);  // the close button
    ASSERT_FALSE(harness.Run([] { ShowCityInfoWindow(5); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    // Start, next, wrapped round to the first, then the ruler's city.
    EXPECT_EQ(shown, (std::vector<u32>{5, 6, 5, 5}));
    EXPECT_TRUE(Drew(GbkToUtf8(GetForceRulerName(other)))) << AllDrawn();
    EXPECT_TRUE(Drew("无"));  // no alliance with the acting force
    EXPECT_TRUE(Drew(" 70"));
    EXPECT_TRUE(Drew(GbkToUtf8(GetCityName(6))));
    // No field may be dashed while there is an owner. The list still holds every text since the
    // window opened, so this covers all the steps.
    EXPECT_FALSE(Drew("----"));

    OpenAndEnd([] { ShowCityInfoWindow(30); },
               [] { EXPECT_EQ(Front<CityInfoWindow>()->count, 2u); },  // no owner: no jumps
               {4, 4});
    // Each dash text has its own length, and the exact comparison keeps "---" from being found
    // within "----".
    for (const char* dashes : {"----", "-------", "---", "--"}) EXPECT_TRUE(Drew(dashes)) << dashes;
    drawn.clear();
    ShowCityInfoWindow(NO_CITY);
    EXPECT_TRUE(drawn.empty());
}

// The city's officer list opens over the window with the map's cursor tracking off meanwhile.
TEST_F(InfoScreensTest, TheCityWindowListsItsOfficersWithTheCursorTrackingOff)
{
    world->AddOfficer(person, 20);
    const i32 left = Centred(CITY_INFO_WIDTH, 640), top = Centred(CITY_INFO_HEIGHT, 480);
    // -1 is neither on nor off, so a step that never ran fails the checks at the end.
    i32 trackingInList = -1, trackingAfter = -1;
    // Switched on by hand, as the map would have it, because the city window is opened here
    // without the map.
    g_mapCursorTracking = 1;
    headless::IdlePolls(5);
    headless::Click(left + 244 + 10, top + 100 + 10);
    // Waits for the list itself instead of a fixed number of polls, so the value is read while it
    // is open.
    headless::When([] { return g_openOfficerList != nullptr; });
    headless::Do([&] { trackingInList = g_mapCursorTracking; });
    ScriptHeldClick(320, 240, 10, HOST_BUTTON_RIGHT);
    // The city window is in front again only once the list has gone; reading earlier could still
    // see tracking off.
    headless::When([] { return Front<CityInfoWindow>() != nullptr; });
    headless::Do([&] { trackingAfter = g_mapCursorTracking; });
    headless::IdlePolls(5);
    headless::Click(left + 224 + 20, top + 8 + 10);
    ASSERT_FALSE(harness.Run([] { ShowCityInfoWindow(20); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_EQ(trackingInList, 0);
    EXPECT_EQ(trackingAfter, 1);
    // A global that outlives the fixture, so it is put back for the tests that follow.
    g_mapCursorTracking = 0;
}

TEST_F(InfoScreensTest, AnotherRulersWindowMeasuresHisForceAgainstTheActingOne)
{
    world->Ally(person, other, 7);
    // The hostility shown is the one this ruler feels towards the acting force, not the reverse.
    SetForceHostility(other, person, 45);
    OpenAndEnd([this] { ShowRulerInfo(other); },
               [] { EXPECT_EQ(Front<RulerInfoWindow>()->count, 2u); },  // no goal button for another
               {4, 4});
    EXPECT_TRUE(Drew(" 7个月")) << AllDrawn();
    EXPECT_TRUE(Drew(" 45"));
    EXPECT_TRUE(Drew("无"));  // no common border
    EXPECT_FALSE(Drew("所持兵器:"));
}

TEST_F(InfoScreensTest, TheOwnRulerWindowListsTheRelationsAndOpensTheYearlyGoal)
{
    // With this third force there are two others, which fit in one row: the window is 176 high.
    const u32 third = world->AddForce(40);
    GiveForceTechnology(person, 2);
    SetForceHostility(third, person, 33);
    SetForceYearlyGoal(person, Goal(5, 255, static_cast<i16>(other), 12));
    const i32 h = GetRulerInfoOwnHeight(2);
    const i32 left = Centred(RULER_INFO_OWN_WIDTH, 640), top = Centred(h, 480);
    drawn.clear();
    headless::IdlePolls(5);
    headless::Do([&] {
        // The assertion leaves only this step if the window is not there; it guards the reads
        // below it.
        RulerInfoWindow* w = Front<RulerInfoWindow>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rect.size.y, h);
        EXPECT_EQ(w->otherCount, 2u);
        EXPECT_EQ(w->count, 3u);
    });
    headless::Click(left + 308 + 20, top + 8 + 10);  // the yearly goal
    headless::IdlePolls(5);
    headless::Do([&] {
        EXPECT_NE(Front<YearlyGoalWindow>(), nullptr);
        EXPECT_TRUE(Drew("与" + GbkToUtf8(GetForceRulerName(other)) + "结成同盟，并维持12个月。")) << AllDrawn();
    });
    // The press is outside both windows, but only the front one may take it.
    headless::Click(4, 4);  // ends the goal, not the ruler window
    headless::IdlePolls(5);
    headless::Do([] { EXPECT_NE(Front<RulerInfoWindow>(), nullptr); });
    headless::Click(left + 348 + 20, top + 8 + 10);
    ASSERT_FALSE(harness.Run([this] { ShowRulerInfo(person); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_TRUE(Drew("所持兵器:"));
    EXPECT_TRUE(Drew(GbkToUtf8(GetTechnologyName(2))));
    char row[32];
    // Formatted in GBK and converted afterwards, because the padding counts bytes: three
    // characters take 6 bytes in GBK and get 2 blanks, but take 9 in UTF-8 and would get none.
    std::snprintf(row, sizeof row, "%-8s %3u", GetForceRulerName(third), 33u);
    EXPECT_TRUE(Drew(GbkToUtf8(row))) << AllDrawn();
    EXPECT_TRUE(Drew("--个月"));
}

// A view's position is relative to its window. In a window at x = 192, a view at 8 that is 40 wide
// has its centre at 192 + 8 + 20 = 220.
Point CentreOf(const Window& w, const View& v)
{
    const Point o = w.GetScreenOrigin();
    return {o.x + v.rect.pos.x + v.rect.size.x / 2, o.y + v.rect.pos.y + v.rect.size.y / 2};
}

// The Information group's map: a city clicked shows its window and the map waits again; each
// side button browses under its own help context; a right click ends the command.
TEST_F(InfoScreensTest, TheInformationMapShowsCitiesAndBrowsesUnderItsHelpContexts)
{
    // A known context at the bottom of the stack: finding 1300 again at the end shows that
    // whatever the command pushed was also taken off.
    ResetHelpContextStack();
    PushHelpContext(1300);
    std::vector<i32> helps;
    u32 cityShown = NO_CITY;
    // Used before every step on the map, since a window opened from it has to close before the map
    // is in front again.
    auto whenMap = [] {
        headless::When([] { return Front<CitySelectWindow>() != nullptr; });
        headless::IdlePolls(5);
    };
    // A side button of the map, then a right click on what it opened.
    auto browse = [&](u32 side, std::function<void()> then) {
        whenMap();
        // The button's place can be read only once the map is open, so this step queues the
        // following ones while it runs. `side` and `then` are copied because the call that
        // received them has returned by then; the references are to locals of the test, which last
        // until Run is over.
        headless::Do([&, side, then] {
            CitySelectWindow* map = Front<CitySelectWindow>();
            const Point at = CentreOf(*map, map->sideButtons[side]);
            headless::Click(at.x, at.y);
            // The pointer is compared, not followed, so it does not matter what the button opened.
            headless::When([map] { return g_windowManager.front != map; });
            headless::IdlePolls(5);
            headless::Do([&helps, then] {
                helps.push_back(GetCurrentHelpContext());
                ScriptHeldClick(320, 240, 10, HOST_BUTTON_RIGHT);
                // Called after the closing click has been queued, so whatever it adds plays after
                // that.
                then();
            });
        });
    };
    whenMap();
    headless::Do([&] {
        helps.push_back(GetCurrentHelpContext());
        EXPECT_EQ(g_mapCursorTracking, 1);
        CitySelectWindow* map = Front<CitySelectWindow>();
        Point pos{};
        // Gives the city's place within the map window; the window's origin and 10 pixels more
        // make it a point on the screen to click.
        GetCityOverviewMapPos(pos, 20);
        const Point o = map->GetScreenOrigin();
        headless::Click(o.x + pos.x + 10, o.y + pos.y + 10);
        headless::When([] { return Front<CityInfoWindow>() != nullptr; });
        headless::IdlePolls(5);
        headless::Do([&] {
            cityShown = Front<CityInfoWindow>()->city;
            headless::Click(4, 4);
            // The calls are nested, not put one after another: the second button is queued only
            // from within the step that closes what the first one opened.
            browse(2, [&] {
                browse(4, [&] {
                    whenMap();
                    ScriptHeldClick(320, 240, 10, HOST_BUTTON_RIGHT);
                });
            });
        });
    });
    // Starts at 1, so the 0 expected below has to come from the command.
    u32 result = 1;
    ASSERT_FALSE(harness.Run([&] { result = ExecuteMainCommand(COMMAND_GROUP_INFORMATION * 16); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(cityShown, 20u);
    // The map itself first, then what side buttons 2 and 4 opened, in the order visited.
    EXPECT_EQ(helps, (std::vector<i32>{4430, 4460, 4480}));
    EXPECT_EQ(GetCurrentHelpContext(), 1300);
    EXPECT_EQ(g_mapCursorTracking, 0);
    EXPECT_EQ(g_windowManager.front, nullptr) << "every window closed";
    ResetHelpContextStack();
}

TEST_F(InfoScreensTest, TheCityRulerAndGoalWindowsOfTheFreeScenario)
{
    // Replaces the fixture's small world, so its two forces are not used from here on; the forces
    // are taken from the scenario's own list, and the player has to be set again.
    ASSERT_TRUE(LoadFreeScenario(1));
    u32 forces[MAX_FORCES + 1];
    ASSERT_GE(ListAllForces(0, forces), 2u);
    const u32 mine = forces[0], theirs = forces[1];
    PlayAsForce(mine);
    SetForceYearlyGoal(mine, Goal(0, static_cast<i16>(GetForceRulerCity(theirs)), static_cast<i16>(theirs)));
    // Called without a list to fill, for the number alone. It decides the height of the own ruler
    // window, and so the area compared.
    const u32 others = ListForces(0, mine, nullptr);
    OpenAndEnd([mine] { ShowCityInfoWindow(GetForceRulerCity(mine)); },
               [this] { Expect2x("city_window", CITY_INFO_WIDTH, CITY_INFO_HEIGHT); }, {4, 4});
    OpenAndEnd([mine] { ShowRulerInfo(mine); },
               [this, others] { Expect2x("ruler_own", RULER_INFO_OWN_WIDTH, GetRulerInfoOwnHeight(others)); }, {4, 4});
    OpenAndEnd([theirs] { ShowRulerInfo(theirs); },
               [this] { Expect2x("ruler_other", RULER_INFO_OTHER_WIDTH, RULER_INFO_OTHER_HEIGHT); }, {4, 4});
    OpenAndEnd([mine] { ShowYearlyGoalWindow(mine); },
               [this] { Expect2x("yearly_goal", YEARLY_GOAL_WIDTH, YEARLY_GOAL_HEIGHT); }, {4, 4});
}

// The council on the screen: everyone speaks, pointing at a manager shows his proposal again,
// and a press on him (confirmed) makes it the year's goal.
TEST_F(InfoScreensTest, TheCouncilSceneTakesTheProposalOfTheManagerChosen)
{
    const u32 advisor = world->AddOfficer(person, 20, {.name = "祁谋远"});
    SetForceAdvisor(person, advisor);
    // One duty bit for each of four officers, so that every duty has its own manager.
    for (u32 duty : {1u, 2u, 4u, 8u}) SetOfficerManagerDuties(world->AddOfficer(person, 20), duty);
    SetOfficerSoldiers(GetForceRuler(person), 1000);  // the military proposes more soldiers
    // Replaces the watch from SetUp with one that has its answers ready, one for each of the two
    // questions expected.
    dialogs.emplace(std::vector<int>{1, 1});  // convene; take the proposal
    const u32 seat = COUNCIL_FIRST_MANAGER;  // the military
    i32 helpDuring = 0;
    std::string hovered;
    // A function, because the scene window and its sprites exist only while the council runs; it
    // may be called only from a queued step. The offset moves from the sprite's corner into the
    // figure.
    auto sprite = [seat] {
        const CommandAnimationWindow* w = g_currentAnimationWindow;
        const Point o = w->GetScreenOrigin();
        return Point{o.x + w->run.sprites[seat].x + 16, o.y + w->run.sprites[seat].y + 24};
    };
    drawn.clear();
    headless::When([this] { return Drew("参谋祁谋远"); });  // the advisor speaks last
    // The last speech may still be in front when its text is drawn; the scene must be the front
    // window again before the pointer can work on it.
    headless::When([] { return dynamic_cast<CommandAnimationWindow*>(g_windowManager.front) != nullptr; });
    headless::IdlePolls(5);
    headless::Do([&] {
        helpDuring = GetCurrentHelpContext();
        // Emptied here, so that `hovered` holds only what pointing at the manager drew, not his
        // speech from earlier.
        drawn.clear();
        const Point p = sprite();
        headless::MoveTo(p.x, p.y);
        // The pointer only moves here; the click waits until the panel with the proposal has
        // appeared.
        headless::When([] { return dynamic_cast<PanelWindow*>(g_windowManager.front) != nullptr; });
        headless::IdlePolls(5);
        headless::Do([&, p] {
            hovered = AllDrawn();
            headless::Click(p.x, p.y);
        });
    });
    ASSERT_FALSE(harness.Run([] { RunYearlyCouncil(); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_EQ(helpDuring, 1470);
    EXPECT_NE(hovered.find("军事主管"), std::string::npos) << hovered;
    const YearlyGoal goal = GetForceYearlyGoal(person);
    EXPECT_EQ(goal.kind, GOAL_KIND_SOLDIERS);
    // 1000 soldiers now and 15,000 more.
    EXPECT_EQ(GetGoalAmount(goal), 16000u);  // no enemy city in reach: 15,000 more
    std::vector<std::string> asked, said;
    // Questions are marked "ask " at the start of the line; everything else counts as said. rfind
    // with position 0 tests for a prefix.
    for (const std::string& line : dialogs->Utf8Lines()) (line.rfind("ask ", 0) == 0 ? asked : said).push_back(line);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "ask 甄守成大人，召开会议吗？");
    EXPECT_EQ(asked[1].rfind("ask 采纳", 0), 0u) << asked[1];
    // Guards the fixed index below; a shorter list would be read past its end.
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[1], "speech 诸位，今年我们该做些什么呢？") << "the ruler opens";
    EXPECT_EQ(said.back().rfind("speech 好，今年就按", 0), 0u) << said.back();
    EXPECT_EQ(g_currentAnimationWindow, nullptr) << "the scene played to its end";
}

}  // namespace
