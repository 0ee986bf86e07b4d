// Golden pictures of the dialogs, faces and pictures on the free data set's pictures, in the
// real font and at twice the size, so that a person can read them. They are compared only with
// the fonts they were made with; the pictures are left in dialogs_2x/ either way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "datakit/event_pictures.h"
#include "datakit/face_pictures.h"
#include "datakit/item_pictures.h"
#include "datakit/number_pad_pictures.h"
#include "host/glyphs.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "support/golden.h"
#include "support/toolkit_fixture.h"
#include "toolkit/message_box.h"
#include "toolkit/number_input.h"
#include "toolkit/popup_menu.h"
#include "dialogs_fixture.h"
#include "dialogs_city_list.h"
#include "screens/faces.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "datakit/interface_pictures.h"
#include "datakit/strategy_map.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "strategy/city_list.h"
#include "strategy/formation_dialog.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/troops_list.h"
#include "support/free_scenarios.h"
#include "world/items.h"
#include "support/world_fixture.h"
#include "flow/quarterly_disasters.h"
#include "support/free_messages.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/saves.h"

namespace {

// Most tests here queue a picture and a right click with ShootThenCancel, then call the dialog,
// which blocks until that click ends it and returns its cancel value. Windows that run no loop of
// their own are opened, captured with Expect2x and closed directly.
class DialogGoldenTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
        // The skip comes before the data files are written. It leaves just this function, so a
        // derived SetUp has to ask for itself whether the test was skipped.
        if (std::string(HostWideGlyphFontFile()).empty()) GTEST_SKIP() << "no CJK bitmap font installed";
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("KAODATA.HN"), BuildFaceFile({})));
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("ITEM.HN"), BuildItemFile()));
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("ESTL.HN"), BuildEventPictureFile()));
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("CALC.HN"), BuildNumberPadFile()));
    }

    // The area of the screen shown now, doubled, written beside the tests and compared.
    void Expect2x(const std::string& name, const Rect& area)
    {
        // The area is in screen coordinates and is cut from a capture of the whole screen, so a
        // 112 x 112 area becomes a 224 x 224 picture.
        IndexedImage doubled =
            DoubleArea(HeadlessHarness::CaptureScreen(), area.pos.x, area.pos.y, area.size.x, area.size.y);
        EXPECT_TRUE(MatchesRealFontGolden(doubled, name, "dialogs_2x"));
    }
    // Once the condition holds and the dialog waits: the picture, then a right click.
    void ShootThenCancel(std::function<bool()> open, const std::string& name, std::function<Rect()> area)
    {
        headless::When(std::move(open));
        // The idle polls give the dialog's loop time to finish drawing before the capture.
        headless::IdlePolls(10);
        headless::Do([this, name, area] {
            Expect2x(name, area());
            ScriptHeldClick(2, 2, 4, HOST_BUTTON_RIGHT);
        });
    }
};

TEST_F(DialogGoldenTest, AQuestion)
{
    // A fixed pointer keeps anything that depends on its position the same from run to run.
    headless::SetPointer(320, 240);
    ShootThenCancel(IsMessageBoxOpen, "message_box_2x", [] { return g_messageBox.GetScreenRect(); });
    EXPECT_EQ(AskYesNo(Utf8ToGbk("敌军压境，\n是否出兵迎击？").c_str()), 0);
}

TEST_F(DialogGoldenTest, AMenu)
{
    std::vector<std::string> texts = {"内政", "军事", "外交", "人事", "计略"};
    std::vector<std::string> gbk;
    std::vector<const char*> items;
    for (const std::string& t : texts) gbk.push_back(Utf8ToGbk(t));
    // The pointers are taken in a second loop, once gbk has stopped growing. Growing the vector
    // could move its strings and leave earlier pointers dangling.
    for (const std::string& t : gbk) items.push_back(t.c_str());
    ShootThenCancel([] { return dynamic_cast<PopupMenuWindow*>(g_windowManager.front) != nullptr; }, "menu_2x",
                    [] { return g_windowManager.front->GetScreenRect(); });
    EXPECT_EQ(ShowMenuAt(200, 120, 5, items.data(), 1, 10, 0), NO_EVENT_ID);
}

TEST_F(DialogGoldenTest, TheNumberPad)
{
    BuildNumberInputBox();
    headless::When([] { return (g_numberInput.flags & WINDOW_OPEN) != 0; });
    headless::IdlePolls(10);
    headless::Do([this] {
        Point o = g_numberInput.GetScreenOrigin();
        // The keys enter 1, 2, 3 and then two zeros at once: 123 becomes 12300, which lies within
        // the 100 to 20000 asked for.
        for (u32 id : {513u, 514u, 515u, NUMBER_KEY_00}) {
            for (BitmapButton* b : g_numberInput.buttons)
                if (b->id == id) ScriptHeldClick(o.x + b->rect.pos.x + 16, o.y + b->rect.pos.y + 10);
            // Each click gets polls of its own, so that the pad handles one key before the next is
            // pressed.
            headless::IdlePolls(3);
        }
        // Waiting for the full value makes sure the picture shows all four keys taken; the right
        // click then drops the number and the result is NO_EVENT_ID.
        ShootThenCancel([] { return g_numberInput.value == 12300; }, "number_pad_2x",
                        [] { return g_numberInput.GetScreenRect(); });
    });
    EXPECT_EQ(InputNumber(100, 20000, Utf8ToGbk("要出动多少士兵？").c_str(), 0, 1), NO_EVENT_ID);
}

TEST_F(DialogGoldenTest, TheCityList)
{
    CityList list;
    ListState state = CityListState({{24, 40}, {536, 368}}, LIST_DETAILED);
    list.InitListWindow(&state, CITY_BRIEF_COLUMNS, CITY_DETAILED_COLUMNS, CITY_COUNT, 5, 0, 1,
                        Utf8ToGbk("城市一览").c_str());
    list.Open();
    // The list is already open, but the script moves on only when RunModalLoop polls for input.
    // Capturing list by reference works because the loop ends before list goes out of scope.
    ShootThenCancel([&] { return (list.flags & WINDOW_OPEN) != 0; }, "list_2x", [&] { return list.GetScreenRect(); });
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    list.TeardownListWindow();
    list.Close();
}

TEST_F(DialogGoldenTest, TheOfficerTable)
{
    WorldFixture world;
    u32 force = world.AddForce(1, {.name = "岑远舟", .war = 88, .fame = 900});
    g_currentForce = force;
    std::vector<u32> officers;
    const char* names[] = {"黛萝", "韩仲", "陆青", "苏岚"};
    // The rows differ so that each can be told apart: cities 1, 2, 1, 2, war 40, 53, 66, 79 and
    // loyalty 60, 69, 78, 87.
    for (u32 i = 0; i < 4; ++i)
        officers.push_back(
            world.AddOfficer(force, 1 + i % 2, {.name = names[i], .war = 40 + 13 * i, .loyalty = 60 + 9 * i}));
    officers.push_back(NO_OFFICER);
    // The layout is a global that choosers share between openings. Setting it here keeps the
    // picture's size independent of the tests run before.
    g_officerListLayout = CityListState({{24, 40}, {536, 368}}, LIST_DETAILED | LIST_EXPANDED);
    ShootThenCancel([] { return g_openOfficerList != nullptr; }, "officer_table_2x",
                    [] { return g_openOfficerList->GetScreenRect(); });
    EXPECT_EQ(SelectOfficers(officers.data(), 4, 0x7FE, 0, 6, Utf8ToGbk("武将一览").c_str()), NO_EVENT_ID);
}

// The choosers on the free set's first scenario, seen by its first force.
class ChooserGoldenTest : public DialogGoldenTest {
protected:
    void SetUp() override
    {
        DialogGoldenTest::SetUp();
        // A skip in the base SetUp returns only from that function; without this check the
        // scenario would still be loaded for a skipped test.
        if (IsSkipped()) return;
        UseFreeSetMessages();
        ASSERT_TRUE(LoadFreeScenario(1));
        force_ = 1;
        g_currentForce = force_;
        for (ListState* layout : {&g_officerListLayout, &g_titleListLayout, &g_cityListLayout, &g_forceListLayout})
            *layout = CityListState({{24, 40}, {536, 368}}, LIST_DETAILED | LIST_EXPANDED);
        // The force's cities in ascending order, closed by NO_CITY, the form in which the choosers
        // take them.
        for (u32 c = 1; c <= MAX_CITIES; ++c)
            if (GetCityOwner(c) == force_) cities_.push_back(c);
        cities_.push_back(NO_CITY);
    }
    u32 force_ = 0;
    std::vector<u32> cities_;
};

TEST_F(ChooserGoldenTest, TheCityTable)
{
    ShootThenCancel([] { return g_openCityList != nullptr; }, "city_table_2x",
                    [] { return g_openCityList->GetScreenRect(); });
    EXPECT_EQ(SelectCities(cities_.data(), 3, 0x7E, 0, 3, Utf8ToGbk("城市一览").c_str()), NO_EVENT_ID);
}

TEST_F(ChooserGoldenTest, TheCityMap)
{
    ASSERT_EQ(AllocMemoryBlock(&g_pcmMem, PCM_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ASSERT_TRUE(WriteTestFile(dirs_.DataPath("FMAP.HN"), EncodeOverviewMapFile(GenerateStrategyMap())));
    // The flag makes SelectCities open the map in place of the table. SetUp assigns the whole
    // layout, so it has to be added after that; the memory block and the map file must be ready
    // before the call.
    g_cityListLayout.listFlags |= CHOOSER_MAP_VIEW;
    g_cityMapPosition = {0xFFFF, 0xFFFF};
    ShootThenCancel([] { return g_openCityMap != nullptr; }, "city_map_2x",
                    [] { return g_openCityMap->GetScreenRect(); });
    EXPECT_EQ(SelectCities(cities_.data(), 3, 0x7E, 0, 3, ""), NO_EVENT_ID);
}

TEST_F(ChooserGoldenTest, TheRulerTable)
{
    // Empty force slots are left out, so the table has a row only for forces that exist in the
    // scenario.
    std::vector<u32> forces;
    for (u32 f = 1; f <= MAX_FORCES; ++f)
        if (!IsForceSlotEmpty(f)) forces.push_back(f);
    forces.push_back(NO_FORCE);
    ShootThenCancel([] { return g_openRulerList != nullptr; }, "ruler_table_2x",
                    [] { return g_openRulerList->GetScreenRect(); });
    EXPECT_EQ(SelectRulers(force_, forces.data(), 1, 0x7FE, 0, Utf8ToGbk("君主一览").c_str()), NO_EVENT_ID);
}

TEST_F(ChooserGoldenTest, TheTitlePick)
{
    std::vector<u32> titles;
    for (u32 t = 0; t < 12; ++t) titles.push_back(t);
    titles.push_back(NO_TITLE);
    ShootThenCancel([] { return dynamic_cast<TitleListWindow*>(g_windowManager.front) != nullptr; }, "title_list_2x",
                    [] { return g_windowManager.front->GetScreenRect(); });
    // Title 0 is one of the twelve offered, so a cancelled pick is told by NO_TITLE and not by
    // zero.
    EXPECT_EQ(SelectTitle(force_, titles.data(), 0, Utf8ToGbk("将军任命").c_str()), NO_TITLE);
}

TEST_F(ChooserGoldenTest, TheSoldierDistribution)
{
    u32 city = GetForceRulerCity(force_);
    // The reserve is what the window hands out, so its numbers are fixed before it opens.
    // Cancelling returns 0.
    SetCityReserveSoldiers(city, 1500);
    SetCityReserveTraining(city, 40);
    SetCityReserveMorale(city, 55);
    ShootThenCancel([] { return dynamic_cast<TroopsListWindow*>(g_windowManager.front) != nullptr; },
                    "soldier_distribution_2x", [] { return g_windowManager.front->GetScreenRect(); });
    EXPECT_EQ(OpenSoldierDistribution(city, DISTRIBUTE_PERSONNEL), 0u);
}

TEST_F(ChooserGoldenTest, TheFormationDialog)
{
    std::vector<u8> animations = BuildMapAnimationFile();
    // The vector stays in scope until the file is released at the end of the test, so its bytes
    // last as long as g_mapAnimFile is in use.
    ASSERT_EQ(OpenDataFileFromBytes(&g_mapAnimFile, animations.data(), static_cast<u32>(animations.size())), 1);
    u32 officer = GetForceRuler(force_);
    for (u32 f : {1u, 4u, 10u}) TeachOfficerFormation(officer, f);
    SetOfficerFormation(officer, 10);
    // The catapults add 14 to formation 10's bow attack of 2, so the radar is drawn with 16 on
    // that axis.
    GiveForceTechnology(force_, TECH_CATAPULTS);
    g_formationDialogPosition = {static_cast<i32>(NO_EVENT_ID), static_cast<i32>(NO_EVENT_ID)};
    ShootThenCancel([] { return dynamic_cast<FormationDialog*>(g_windowManager.front) != nullptr; },
                    "formation_dialog_2x", [] { return g_windowManager.front->GetScreenRect(); });
    ChooseOfficerFormation(officer);
    // The right click cancels, which must leave him with the formation he came in with.
    EXPECT_EQ(GetOfficerFormation(officer), 10u);
    ReleaseDataFileCache(&g_mapAnimFile);
}

// The observer that counts the lines captures nothing, so its count is kept outside the test and
// set to 0 before each use.
int g_speechLinesDrawn = 0;

// The people's tribute as the game tells it: the narrator at the lower right, the ruler at the
// upper left, both windows open while they talk; a frame at the ruler's line and at the next.
TEST_F(DialogGoldenTest, AConversationInTwoFaceWindows)
{
    WorldFixture world;
    u32 force = world.AddForce(1);
    SetForcePlayerControlled(force);
    u32 ruler = GetForceRuler(force);
    std::snprintf(GetOfficerProfile(ruler)->name, sizeof(GetOfficerProfile(ruler)->name), "%s",
                  Utf8ToGbk("岑远舟").c_str());
    GetOfficerProfile(ruler)->personId = 12;
    SetCityLoyalty(1, 100);
    SetCityPopulation(1, 10000);
    SetCityAgriculture(1, 400);
    SetCityCommerce(1, 400);
    SetForceStoredFame(force, 800);
    // Starting from no gold lets the check at the end show that the tribute was really paid.
    SetForceGold(force, 0);
    SetForceFood(force, 0);
    u32 seed = 1;
    // Tries seeds from 1 upwards until the 90 chance fails for this ruler, since a success means a
    // month without tribute. The seed found stays set for RunPeoplesTribute, which depends on it.
    for (SetDateSeed(seed); DateSeededChance(90, ruler, 0xFFFF);) {
        SetDateSeed(++seed);  // a month in which the people bring their tribute
    }
    UseFreeSetMessages();
    // The start-up's geometry of a 640 x 480 screen: the game area from y 40, 400 high.
    SetRectXYWH(g_gameAreaRect, 0, 40, 640, 400);
    g_speakerPositions[0] = {16, 56};
    // This works out to (256, 296): a window of 384 x 144 there ends exactly at the right and
    // lower edges of the game area, 640 and 440.
    g_speakerPositions[1] = {640 - 384, 40 + 400 - 144};
    g_speechLinesDrawn = 0;
    g_speechTextObserver = [](const char*) { ++g_speechLinesDrawn; };
    const Rect area = g_gameAreaRect;
    // The observer counts each line as it is drawn: 2 is the ruler's line and 3 the one after it.
    // No click is scripted, so the conversation has to go on by itself between the two pictures.
    headless::When([] { return g_speechLinesDrawn == 2; });
    headless::Do([&] { Expect2x("conversation_1_2x", area); });
    headless::When([] { return g_speechLinesDrawn == 3; });
    headless::Do([&] { Expect2x("conversation_2_2x", area); });
    SeedRandom(1);  // the speckles of the panels' background
    RunPeoplesTribute();
    // Observer, message reader and message engine are globals; they are cleared here so that later
    // tests don't run with this test's settings.
    g_speechTextObserver = nullptr;
    EXPECT_EQ(g_speechLinesDrawn, 3);
    EXPECT_GT(GetForceGold(force), 0u);
    SetMessageBlockReader(nullptr);
    ResetMessageEngine();
}

TEST_F(DialogGoldenTest, SpeechWindowsWithFacesAndBalloons)
{
    PanelWindow left, right;
    OpenFaceSpeech(&left, 48, 40, 12, Utf8ToGbk("主公，粮草已经备齐，\n三军随时可以出发。\n请下令吧！").c_str(),
                   Utf8ToGbk("岑远舟").c_str(), FACE_ON_LEFT);
    OpenFaceSpeech(&right, 224, 200, 501, Utf8ToGbk("此去路远，望君珍重。").c_str(), Utf8ToGbk("黛萝").c_str(),
                   FACE_ON_RIGHT);
    Expect2x("speech_2x", {{40, 32}, {560, 304}});
    // Both windows are locals, so they are closed before the end of the scope, the last opened
    // first.
    right.Close();
    left.Close();
}

TEST_F(DialogGoldenTest, AnEventPictureWithItsText)
{
    // The area is given by hand to take in the picture with its text: 240 wide from x 200, which
    // centres it on a screen 640 wide.
    ShootThenCancel(IsMessageBoxOpen, "event_picture_2x", [] { return Rect{{200, 64}, {240, 272}}; });
    ShowEventPicture(5, Utf8ToGbk("今年风调雨顺，五谷丰登。").c_str(), 0xFFFF, 1);
}

TEST_F(DialogGoldenTest, AnItemPicture)
{
    PanelWindow* item = OpenScriptItemWindow(272, 192, 14);
    // The area starts 8 pixels left of and above the window's place, so the picture shows some of
    // the screen around it.
    Expect2x("item_picture_2x", {{264, 184}, {112, 112}});
    CloseScriptWindow(item);
}

}  // namespace
