// The information windows on the free data set: each opened with scripted input, its texts read
// as they are drawn, and its picture at twice the size in the real font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "host/gbk_text.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// Where the windows open on the 640 x 480 screen: centred, rounded up to the 8-pixel grid.
i32 Centred(i32 size, i32 screen) { return ((screen - size) / 2 + 7) / 8 * 8; }

std::vector<std::string>* s_drawn = nullptr;
void RecordDrawnText(const char* text, int, int)
{
    if (s_drawn != nullptr) s_drawn->push_back(GbkToUtf8(text));
}

class InfoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartup();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        realFont_ = !std::string(HostWideGlyphFontFile()).empty();
        if (!realFont_) HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        SetDataDirectory(FreeDataSetDirectory().c_str());
        dialogs.emplace(std::vector<int>{}, std::vector<u32>{0}, 0);
        headless::SetUsableDisplaySize(1024, 768);
        ASSERT_EQ(InitInstance(1, 0), 1);
        ASSERT_FALSE(harness.Run([] { InitGame(); }).has_value());
        world.emplace();
        person = world->AddForce(20, {.name = "甄守成", .fame = 2500, .experience = 9000});
        other = world->AddForce(5);
        SetForcePlayerControlled(person);
        g_currentForce = person;
        g_currentRuler = GetForceRuler(person);
        LoadButtonAndGraphImages();
        LoadStandardPalette();
        s_drawn = &drawn;
        g_canvasTextObserver = RecordDrawnText;
    }
    void TearDown() override
    {
        g_canvasTextObserver = nullptr;
        s_drawn = nullptr;
        ResetMainMapScreen();
        ResetMainMapState();
        ResetMapDrawing();
        ResetStartup();
        ResetHelpContextStack();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    }

    bool Drew(const std::string& text) const { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); }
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
        drawn.clear();
        headless::IdlePolls(20);
        headless::Do(look);
        headless::Click(end.x, end.y, button);
        ASSERT_FALSE(harness.Run(open).has_value());
        EXPECT_TRUE(headless::ScriptDone());
    }

    // The window at the centre of the 640 x 480 screen, doubled and compared in the real font.
    void Expect2x(const std::string& name, i32 w, i32 h)
    {
        const Rect area{{Centred(w, 640), Centred(h, 480)}, {w, h}};
        const IndexedImage shot = HeadlessHarness::CaptureScreen();
        IndexedImage doubled;
        doubled.palette = shot.palette;
        doubled.width = 2 * w;
        doubled.height = 2 * h;
        doubled.pixels.resize(static_cast<size_t>(doubled.width * doubled.height));
        for (int y = 0; y < doubled.height; ++y)
            for (int x = 0; x < doubled.width; ++x)
                doubled.pixels[static_cast<size_t>(y * doubled.width + x)] =
                    shot.pixels[static_cast<size_t>((area.pos.y + y / 2) * shot.width + area.pos.x + x / 2)];
        WriteIndexedPng(TestArtifactPath("info_screens_2x", name + ".png"), doubled);
        const std::string wide = HostWideGlyphFontFile(), narrow = HostNarrowGlyphFontFile();
        const bool madeWith = realFont_ && wide.find("wenquanyi_12pt.pcf") != std::string::npos &&
                              narrow.find("unifont.otf") != std::string::npos;
        if (!madeWith && !std::getenv("HESHUAN_UPDATE_GOLDEN")) return;
        EXPECT_TRUE(MatchesGolden(doubled, name));
    }

    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    std::optional<WorldFixture> world;
    std::vector<std::string> drawn;
    bool realFont_ = false;
    u32 person = 0, other = 0;
};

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
    EXPECT_TRUE(Drew("甄守成  ")) << AllDrawn();
    EXPECT_TRUE(Drew("  甄守成军")) << AllDrawn();
    EXPECT_TRUE(Drew("主管 －－"));
    EXPECT_TRUE(Drew("忠诚 －－"));
    EXPECT_TRUE(Drew("行动 未"));
    EXPECT_TRUE(Drew("负伤兵 -----"));
    EXPECT_TRUE(Drew(" 2500"));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "？？"), 6) << AllDrawn();
}

TEST_F(InfoScreensTest, FreeUndiscoveredAndOtherForcesOfficersHaveTheirDashes)
{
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
        OpenAndEnd([o] { ShowOfficerInfo(o); }, [] {}, {4, 4});
        for (const std::string& t : c.shown) EXPECT_TRUE(Drew(t)) << c.what << ": " << t << " in " << AllDrawn();
        for (const std::string& t : c.notShown) EXPECT_FALSE(Drew(t)) << c.what << ": " << t;
    }
}

TEST_F(InfoScreensTest, SevenSkillsShowSixAndAHiddenEnemyShowsDashes)
{
    const u32 o = world->AddOfficer(person, 20);
    for (u32 skill : {3u, 5u, 8u, 9u, 12u, 20u, 30u}) GiveOfficerSkill(o, skill);
    OfficerInfoWindow window;
    for (const u32 mode : {OFFICER_INFO_PLAIN, OFFICER_INFO_ENEMY_BATTLE}) {
        OpenAndEnd(
            [&window, o, mode] {
                LayoutOfficerInfoWindow(&window, o, mode);
                RunModalLoop();
                window.Close();
            },
            [] {}, {320, 240}, HOST_BUTTON_RIGHT);
        if (mode == OFFICER_INFO_PLAIN) {
            for (u32 skill : {3u, 5u, 8u, 9u, 12u, 20u}) EXPECT_TRUE(Drew(GbkToUtf8(GetSkillName(skill)))) << skill;
            EXPECT_FALSE(Drew(GbkToUtf8(GetSkillName(30))));
            EXPECT_FALSE(Drew("？？"));
        } else {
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
    const i32 left = Centred(264, 640), top = Centred(328, 480);
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            OfficerInfoWindow window;
            u32 answer = 0xFFFF;
            // A press outside and a right click do not end a captive's window.
            headless::Click(4, 4);
            headless::Click(4, 4, HOST_BUTTON_RIGHT);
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
    OpenAndEnd([o] { ShowItemInfo(o, 6); }, [] {}, {4, 4});
    EXPECT_TRUE(Drew("速攻·强行->成都·\n梓潼·永安·江州")) << AllDrawn();
    drawn.clear();
    ShowItemInfo(o, 255);  // nothing
    EXPECT_TRUE(drawn.empty());
}

TEST_F(InfoScreensTest, TheBiographyShowsTheTitleTheNameAndTheText)
{
    const u32 o = world->AddOfficer(person, 20, {.name = "岑远舟"});
    OpenAndEnd([o] { ShowBiography(o); }, [this] { Expect2x("biography", 320, 144); }, {4, 4});
    EXPECT_TRUE(Drew("河川录武将列传"));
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
    headless::Click(left + 196 + 20, top + 8 + 10);  // the biography
    headless::IdlePolls(20);
    headless::Do([this] { EXPECT_TRUE(Drew("河川录武将列传")); });
    headless::Click(4, 4);  // a press outside ends the biography
    headless::IdlePolls(20);
    headless::Click(left + 236 + 10, top + 8 + 10);  // "消" ends the officer window
    ASSERT_FALSE(harness.Run([o] { ShowOfficerInfo(o); }).has_value());
    EXPECT_TRUE(headless::ScriptDone());
}

}  // namespace
