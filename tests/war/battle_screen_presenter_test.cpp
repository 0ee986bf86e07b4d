// The shown battle's presenter: the rules' redraws reach the map, its picks come from the
// battle's windows, asking again until the person picks one of the units offered, and the
// attacks play their clash and arrows between the two units.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "support/golden.h"
#include "support/own_messages.h"
#include "support/toolkit_fixture.h"
#include "toolkit/message_box.h"
#include "war/battle_combat.h"
#include "war/battle_effects.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_screen_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"
#include "world/cities.h"
#include "world/ids.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// The rules talk to the shown battle's presenter here in place of the fixture's own, which the
// destructor puts back while `presenter` still exists.
class BattleScreenPresenterTest : public ShownBattleTest {
protected:
    BattleScreenPresenterTest() { SetBattlePresenter(&GetBattleScreenPresenter()); }
    ~BattleScreenPresenterTest() override { SetBattlePresenter(&presenter); }
};

TEST_F(BattleScreenPresenterTest, RedrawsReachTheMapAndPicksComeFromTheWindows)
{
    const u32 ours = AddUnit(1, 2, 2), theirs = AddUnit(3, 4, 2);
    RedrawBattleMap();
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    // Setting the flag draws nothing by itself, so the changed picture has to come from
    // BattleDrawCell.
    g_cellFlags[CellIndex(6, 6)] |= CELL_FIRE;
    BattleDrawCell(6, 6);
    EXPECT_NE(HeadlessHarness::CaptureScreen().pixels, before.pixels);

    const u32 candidates[] = {theirs, NO_OFFICER};
    // A cell is 32 pixels wide and the field starts 48 below the top, with 16 more for the middle:
    // (2,2) is clicked at (80,128) and (4,2) at (144,128). The first holds the asking unit, which
    // is not among the candidates.
    ScriptHeldClick(2 * 32 + 16, 48 + 2 * 32 + 16);  // not offered: asked again
    ScriptHeldClick(4 * 32 + 16, 48 + 2 * 32 + 16);
    harness.Run([&] { EXPECT_EQ(GetBattlePresenter().PickUnit(ours, candidates, 0), theirs); });

    headless::SetPointer(300, 300);
    // The right click waits until the facing panel is open and then leaves it without a choice,
    // which comes back as NO_DIRECTION.
    headless::When([] { return (GetUnitDirectionPanel().flags & WINDOW_OPEN) != 0; });
    ScriptHeldClick(300, 300, 4, HOST_BUTTON_RIGHT);
    harness.Run([&] { EXPECT_EQ(GetBattlePresenter().ChooseFacing(ours), NO_DIRECTION); });
}

TEST_F(BattleScreenPresenterTest, AnArrivalPickShowsTheUnitsZoneUntilACellIsChosen)
{
    // The digits are deployment zones: zone 6 on top, a row without ground, zone 0 below. The
    // arriving unit belongs in the bottom row, where (0,2) is taken, so (1,2) and (2,2) are left.
    DrawMap({"666", "   ", "000"});
    const u32 arriving = AddRulerUnit(3, NO_CELL, 0);
    AddUnit(3, 0, 2);
    const Point cells[] = {{1, 2}, {2, 2}};
    bool shown = false;  // the view marks the zone with the scratch flag
    // The marks exist only while the pick is waiting, so they are sampled just before the click.
    // Returning true lets the script go on whatever was found, and `shown` is judged after the
    // pick.
    headless::When([&] {
        shown = TestCellFlag(1, 2, CELL_SCRATCH) && TestCellFlag(2, 2, CELL_SCRATCH) &&
                !TestCellFlag(0, 2, CELL_SCRATCH) && !TestCellFlag(1, 0, CELL_SCRATCH);
        return true;
    });
    ScriptHeldClick(1 * 32 + 16, 48 + 2 * 32 + 16);
    Point picked{-1, -1};
    // Message 21000 takes an officer, a formation and a number of men, here formation 1 and 1000.
    harness.Run([&] { picked = GetBattlePresenter().PickArrivalCell(arriving, 21000, {arriving, 1, 1000}, cells, 2); });
    EXPECT_EQ(picked, (Point{1, 2}));
    EXPECT_TRUE(shown) << "the free cells of his zone are marked while he is placed, the taken one is not";
    for (u32 x = 0; x < 3; ++x) EXPECT_FALSE(TestCellFlag(x, 2, CELL_SCRATCH)) << "the marks go with the pick";
}

TEST_F(BattleScreenPresenterTest, EveryUnitMenuEntryHasAPictureOfItsOwn)
{
    const u32 o = AddUnit(1, 2, 2);
    const u32 entries[] = {UNIT_MENU_COMMANDS,     UNIT_MENU_FACING, UNIT_MENU_FORMATION, UNIT_MENU_PERSUADE,
                           UNIT_MENU_RAPID_ATTACK, UNIT_MENU_ROUSE,  UNIT_MENU_INCITE,    UNIT_MENU_VOLLEY};
    RedrawBattleMap();
    headless::When([] { return (GetBattleIconMenu().flags & WINDOW_OPEN) != 0; });
    headless::Do([&] {
        const BattleIconMenu& menu = GetBattleIconMenu();
        ASSERT_EQ(menu.icons.size(), std::size(entries));
        std::set<u32> pictures;
        // A set keeps equal picture numbers once, so its size falls below the number of entries as
        // soon as two share a picture.
        for (const IconButton& icon : menu.icons) pictures.insert(icon.icon);
        EXPECT_EQ(pictures.size(), std::size(entries)) << "two entries look alike";
        if (!realFont) return;
        const Rect r = menu.GetScreenRect();
        EXPECT_TRUE(
            MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), r.pos.x, r.pos.y, r.size.x, r.size.y),
                                  "battle_unit_menu_2x", "battle_2x"));
    });
    ScriptHeldClick(300, 300, 4, HOST_BUTTON_RIGHT);
    u32 x = NO_CELL, y = NO_CELL;
    harness.Run(
        [&] { EXPECT_EQ(GetBattlePresenter().PickUnitMenuEntry(o, entries, std::size(entries), &x, &y), NO_CHOICE); });
}

// The yes/no box opens with its 可 under the pointer, so the unit that has just walked to the
// clicked cell stands under the question; 否 walks it back and leaves the field as it was.
TEST_F(BattleScreenPresenterTest, TheMoveQuestionCoversTheCellMovedToAndNoPutsTheFieldBack)
{
    DrawMap({"........", "........", "........", "........", "........", "........"});
    const u32 a = AddUnit(1, 5, 2, {.facing = FACING_WEST});
    AddUnit(3, 1, 5);
    SetUnitMovePoints(a, 20);
    RedrawBattleMap();
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    // The middle of cell (5,4) is (176,192). The pointer is put there to stand for the click that
    // ordered the move, as the box opens under the pointer.
    const Point clicked{5 * 32 + 16, 48 + 4 * 32 + 16};
    headless::SetPointer(clicked.x, clicked.y);
    Point asked{};
    headless::When([] { return IsMessageBoxOpen(); });
    // The position has to be taken while the box is open: by the time Run returns, 否 has walked
    // the unit back.
    headless::Do([&] { asked = GetUnitPosition(a); });
    harness.Run([&] { EXPECT_FALSE(MoveUnitByOrder(a, 5, 4)); });  // the watch answers 否
    EXPECT_EQ(asked, (Point{5, 4})) << "asked with the unit on the cell moved to";
    ASSERT_FALSE(dialogs->Boxes().empty());
    EXPECT_TRUE(PointInRect(clicked, dialogs->Boxes().back())) << "the box lies over the cell clicked";
    EXPECT_EQ(GetUnitPosition(a), (Point{5, 2}));
    EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels);
}

TEST_F(BattleScreenPresenterTest, AttacksPlayBetweenTheTwoUnitsAndPutTheScreenBack)
{
    const u32 a = AddUnit(1, 5, 5, {.soldiers = 6000}), b = AddUnit(3, 6, 5, {.soldiers = 9000}),
              c = AddUnit(3, 5, 9, {.soldiers = 6000});
    RedrawBattleMap();
    // b stands next to a for the clash and the charge, c four cells below it for the four kinds of
    // shots.
    for (const auto& [effect, target] : {std::pair{EFFECT_MELEE, b},
                                         {EFFECT_CHARGE, b},
                                         {EFFECT_ARROWS, c},
                                         {EFFECT_FIRE_ARROWS, c},
                                         {EFFECT_VOLLEY, c},
                                         {EFFECT_FIRE_VOLLEY, c}}) {
        SCOPED_TRACE(effect);
        const IndexedImage before = HeadlessHarness::CaptureScreen();
        // The frame counter runs on from effect to effect, so only the difference from this value
        // tells whether the present one waited for frames.
        const u32 start = g_effectFramesWaited;
        harness.Run([&] { BattleEffectBetween(effect, a, target); });
        EXPECT_GT(g_effectFramesWaited, start) << "a flash waits no effect frames";
        EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels);
    }

    // A frame from the middle of each as the combat plays it.
    const auto frameOf = [&](const std::function<void()>& attack, u32 frames, const std::string& name) {
        const u32 start = g_effectFramesWaited;
        headless::When([=] { return g_effectFramesWaited >= start + frames; });
        headless::Do([&] {
            if (!realFont) return;
            EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 96, 160, 192, 224), name,
                                              "battle_2x"));
        });
        harness.Run(attack);
    };
    frameOf([&] { AttackMelee(a, b); }, 20, "battle_attack_clash_2x");
    frameOf([&] { AttackCharge(a, b); }, 12, "battle_attack_charge_2x");
    frameOf([&] { AttackArrows(a, c); }, 16, "battle_attack_arrows_2x");

    // Every joiner of a joint attack clashes with its target at once.
    const u32 t = AddUnit(3, 6, 7, {.soldiers = 9000}), j1 = AddUnit(1, 5, 7, {.soldiers = 5000, .formation = 4}),
              j2 = AddUnit(1, 6, 8, {.soldiers = 5000});
    RedrawBattleMap();
    const u32 start = g_effectFramesWaited;
    // The call names j1 alone. j2 stands next to t as well, at (6,8), and being done afterwards
    // shows that it took part.
    frameOf([&] { EXPECT_TRUE(AttackJointly(j1, t)); }, 20, "battle_attack_joint_2x");
    // The attack has to play on after the frame captured at 20.
    EXPECT_GT(g_effectFramesWaited, start + 20);
    EXPECT_TRUE(IsUnitDone(j2));
}

}  // namespace

namespace {

// The battle's messages with a city, a formation or a number among their values, and one of
// officers only, in blocks of the test's own.
class BattleMessageValuesTest : public BattleTest {
protected:
    BattleMessageValuesTest()
    {
        // A placeholder gives a kind and a number within that kind: o is an officer, c a city, t a
        // formation and n a plain number.
        UseOwnMessageBlock(21,
                           "@21000\n{o1.name}：{t1}，{n1}人。{end}\n"
                           "@21022\n{o1.name}逃兵{n1}人。{end}\n"
                           "@21044\n{o1.name}逃往{c1.name}。{end}\n"
                           "@21048\n{o1.name}忠诚减{n1}。{end}\n"
                           "@21057\n防御{n1}。{end}\n"
                           "@21068\n{o1.name}退往{c1.name}吗？{end}\n"
                           "@21109\n{o1.name}对{o2.name}说。{end}\n");
        UseOwnMessageBlock(40,
                           "@40002\n粮{n1}。{end}\n"
                           "@40005\n{o1.name}在{c1.name}。{end}\n");
    }
    ~BattleMessageValuesTest() override { StopOwnMessageBlocks(); }
};

TEST_F(BattleMessageValuesTest, EachValueFillsThePlaceholderOfItsKind)
{
    const u32 o = AddUnit(1, 5, 5), p = AddUnit(3, 6, 5);
    const std::string name = GetOfficerName(o), other = GetOfficerName(p), city = GetCityName(ATTACKER_CITY);
    const std::string formation = GetFormationFullName(5);
    // The values carry no kind of their own; the message's placeholders give it. In 21000 the 5
    // fills t1 and reads as a formation's name while 4200 fills n1, and in 21044 the second value
    // fills c1 and reads as a city.
    const struct {
        u32 message;
        std::initializer_list<u32> values;
        std::string text;
    } cases[] = {
        {21000, {o, 5, 4200}, name + "："_gbk + formation + "，4200人。"_gbk},
        {21022, {o, 130}, name + "逃兵130人。"_gbk},
        {21044, {o, ATTACKER_CITY}, name + "逃往"_gbk + city + "。"_gbk},
        {21048, {p, 7}, other + "忠诚减7。"_gbk},
        {21057, {345}, "防御345。"_gbk},
        {21068, {o, ATTACKER_CITY}, name + "退往"_gbk + city + "吗？"_gbk},
        {21109, {o, p}, name + "对"_gbk + other + "说。"_gbk},
        {40002, {1500}, "粮1500。"_gbk},
        {40005, {p, ATTACKER_CITY}, other + "在"_gbk + city + "。"_gbk},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBattleMessage(c.message, c.values), c.text) << c.message;
}

}  // namespace
