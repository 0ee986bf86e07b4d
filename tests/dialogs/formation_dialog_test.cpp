// The formation dialog: the radar's end points, and the dialog run with scripted input — the
// officer's pick with its ways of closing, the officer who knows no formation, the browse of a
// force, the remembered place, and the browse opened from the Information map.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "datakit/strategy_map.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "strategy/city_list.h"
#include "strategy/formation_dialog.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/modal.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "dialogs_fixture.h"

namespace {

// The points fit a centre of (88, 160), where a value of 16 on a slanted axis reaches 41 across
// and 24 up or down. Bow attack 2 gives 41 * 2 / 16 = 5 and 24 * 2 / 16 = 3, hence (93, 157). With
// the catapults it is 2 + 14 = 16 and that one point moves out to (129, 136).
TEST(FormationRadar, EndPointsScaleEachValueOnItsAxisWithTheForcesTechnologies)
{
    WorldFixture world;
    u32 plain = world.AddForce(5);
    u32 armed = world.AddForce(9);
    GiveForceTechnology(armed, TECH_CATAPULTS);
    // Formation 10: move 10, attack 2, defence 16, bow attack 2, bow defence 16, range 3; the
    // catapults add 14 to its bow attack.
    struct Case {
        u32 force;
        std::array<Point, 6> points;
    };
    // No force at all must give the same points as a force without the technology.
    const Case cases[] = {
        {plain, {{{88, 140}, {93, 157}, {129, 184}, {88, 208}, {47, 184}, {83, 157}}}},
        {armed, {{{88, 140}, {129, 136}, {129, 184}, {88, 208}, {47, 184}, {83, 157}}}},
        {NO_FORCE, {{{88, 140}, {93, 157}, {129, 184}, {88, 208}, {47, 184}, {83, 157}}}},
    };
    for (const Case& c : cases) {
        std::array<Point, 6> points = GetFormationRadarPoints(10, c.force);
        for (u32 i = 0; i < 6; ++i) {
            EXPECT_EQ(points[i].x, c.points[i].x) << "force " << c.force << " axis " << i;
            EXPECT_EQ(points[i].y, c.points[i].y) << "force " << c.force << " axis " << i;
        }
    }
}

// Each test queues its script first and then calls the dialog, which blocks until the script
// closes it. The queued steps run from inside the dialog's loop, and the helpers that go through
// Open() need the dialog to be in front at that moment.
class FormationDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        UseFreeSetMessages();
        // The remembered place is a global that outlives the dialog. NO_EVENT_ID in both
        // coordinates stands for no place yet, so no test opens where an earlier one left off.
        g_formationDialogPosition = {static_cast<i32>(NO_EVENT_ID), static_cast<i32>(NO_EVENT_ID)};
        force_ = world_.AddForce(5);
        officer_ = world_.AddOfficer(force_, 5);
        for (u32 f : {2u, 5u, 9u}) TeachOfficerFormation(officer_, f);
        SetOfficerFormation(officer_, 5);
    }
    // Null while no window is open or another kind of window is in front, which is what lets
    // WhenOpen wait on it.
    static FormationDialog* Open() { return dynamic_cast<FormationDialog*>(g_windowManager.front); }
    static void WhenOpen()
    {
        headless::When([] { return Open() != nullptr; });
        headless::IdlePolls(5);
    }
    // A control's rectangle is relative to its window, so the window's origin on the screen is
    // added before halving the size.
    static Point Centre(const View& b)
    {
        Point o = Open()->GetScreenOrigin();
        return {o.x + b.rect.pos.x + b.rect.size.x / 2, o.y + b.rect.pos.y + b.rect.size.y / 2};
    }
    static void Click(Point p, u32 button = HOST_BUTTON_LEFT)
    {
        ScriptHeldClick(p.x, p.y, 4, button);
        headless::IdlePolls(3);
    }
    // Formations count from 1 and the buttons from 0: formation 5 is formationButtons[4].
    static void ClickFormation(u32 formation) { Click(Centre(Open()->formationButtons[formation - 1])); }

    WorldFixture world_;
    u32 force_ = 0, officer_ = 0;
};

TEST_F(FormationDialogTest, ThePickStaysOnDoneOrAPressOutsideAndCancelGivesTheFirstBack)
{
    enum Closer { DONE, OUTSIDE, CANCEL, RIGHT_BUTTON };
    struct Case {
        Closer closer;
        u32 formation;  // his afterwards
    };
    const Case cases[] = {{DONE, 2}, {OUTSIDE, 2}, {CANCEL, 5}, {RIGHT_BUTTON, 5}};
    for (const Case& c : cases) {
        // The first two closers leave him with formation 2, so each case has to start from 5
        // again.
        SetOfficerFormation(officer_, 5);
        WhenOpen();
        headless::Do([this, c] {
            EXPECT_EQ(Open()->shown, 5u);
            EXPECT_NE(Open()->formationButtons[4].flags & BUTTON_PRESSED, 0u);
            // Two picks in a row show that cancelling returns to the formation he had on opening,
            // 5, and not to the pick before the last, 9.
            ClickFormation(9);
            ClickFormation(2);
            // The clicks above are only queued here. The checks need a step of their own behind
            // them, run after the dialog has handled the clicks.
            headless::Do([this, c] {
                FormationDialog* d = Open();
                EXPECT_EQ(GetOfficerFormation(officer_), 2u) << "taken at once";
                EXPECT_EQ(d->formationButtons[4].flags & BUTTON_PRESSED, 0u);
                EXPECT_NE(d->formationButtons[1].flags & BUTTON_PRESSED, 0u);
                switch (c.closer) {
                    case DONE: Click(Centre(d->doneButton)); break;
                    // The corner of the screen lies outside the dialog. There the left button
                    // keeps the pick and the right button takes it back.
                    case OUTSIDE: Click({4, 4}); break;
                    case CANCEL: Click(Centre(d->cancelButton)); break;
                    case RIGHT_BUTTON: Click({4, 4}, HOST_BUTTON_RIGHT); break;
                }
            });
        });
        ChooseOfficerFormation(officer_);
        EXPECT_EQ(GetOfficerFormation(officer_), c.formation) << "closer " << c.closer;
        EXPECT_TRUE(WindowOrder().empty());
    }
}

TEST_F(FormationDialogTest, AnOfficerWhoKnowsNoFormationSeesTwelveDisabledButtons)
{
    u32 novice = world_.AddOfficer(force_, 5);
    SetOfficerFormation(novice, FORMATION_NONE);
    WhenOpen();
    headless::Do([] {
        FormationDialog* d = Open();
        for (const OptionButton& b : d->formationButtons) {
            // A formation he doesn't know stays visible but disabled, so a click on it must leave
            // the shown formation as it was.
            EXPECT_EQ(b.enabled, 0u) << b.id;
            EXPECT_EQ(b.flags & BUTTON_PRESSED, 0u) << b.id;
            EXPECT_NE(b.flags & BUTTON_VISIBLE, 0u) << b.id;
        }
        ClickFormation(3);  // refused
        headless::Do([] {
            EXPECT_EQ(Open()->shown, FORMATION_NONE);
            Click(Centre(Open()->doneButton));
        });
    });
    ChooseOfficerFormation(novice);
    EXPECT_EQ(GetOfficerFormation(novice), FORMATION_NONE);
}

TEST_F(FormationDialogTest, TheBrowseOfAForceShowsEveryFormationAndChangesNoOne)
{
    WhenOpen();
    headless::Do([this] {
        FormationDialog* d = Open();
        EXPECT_TRUE(d->IsBrowsing());
        // A browse has nothing to confirm: the done button is hidden and the script leaves by
        // cancel.
        EXPECT_EQ(d->doneButton.flags & BUTTON_VISIBLE, 0u);
        EXPECT_EQ(d->shown, 1u);
        for (const OptionButton& b : d->formationButtons) EXPECT_EQ(b.enabled, 1u) << b.id;
        ClickFormation(11);
        headless::Do([this] {
            EXPECT_EQ(Open()->shown, 11u);
            // The officer knows 2, 5 and 9, yet 11 can be shown here; only the displayed formation
            // changes, not his own.
            EXPECT_EQ(GetOfficerFormation(officer_), 5u);
            Click(Centre(Open()->cancelButton));
        });
    });
    ShowForceFormations(force_);
    EXPECT_EQ(GetOfficerFormation(officer_), 5u);
    EXPECT_TRUE(WindowOrder().empty());

    // None opens nothing (a dialog would wait here for ever).
    ShowForceFormations(NO_FORCE);
    ChooseOfficerFormation(NO_OFFICER);
}

TEST_F(FormationDialogTest, ItReopensWhereItWasDragged)
{
    WhenOpen();
    // Filled in by the script while the first browse runs. The second script can therefore copy it
    // by value, as it is built after that browse has returned.
    Point first{};
    headless::Do([&first] {
        first = Open()->GetScreenOrigin();
        EXPECT_EQ(first.x % 8, 0);
        // The body between the radar and the panel holds no control.
        Point grip{first.x + 172, first.y + 228};
        headless::Press(grip.x, grip.y);
        headless::IdlePolls(2);
        // The drag is 64 left and 40 up, both multiples of 8, so a start on a multiple of 8 across
        // ends on one too.
        headless::MoveTo(grip.x - 64, grip.y - 40);
        headless::IdlePolls(2);
        headless::Release(grip.x - 64, grip.y - 40);
        headless::IdlePolls(5);
        headless::Do([] { Click({4, 4}, HOST_BUTTON_RIGHT); });
    });
    ShowForceFormations(force_);
    // The place must have been stored by the time the browse returns, or the second opening would
    // have nothing to go by.
    ASSERT_NE(g_formationDialogPosition.x, static_cast<i32>(NO_EVENT_ID));
    WhenOpen();
    headless::Do([first] {
        Point again = Open()->GetScreenOrigin();
        EXPECT_EQ(again.x, first.x - 64);
        EXPECT_EQ(again.y, first.y - 40);
        Click({4, 4}, HOST_BUTTON_RIGHT);
    });
    ShowForceFormations(force_);
}

// The Information map opens the browse of the acting force from inside its own loop; the map
// goes on afterwards.
TEST_F(FormationDialogTest, TheInformationMapOpensTheBrowseOfTheActingForce)
{
    ASSERT_EQ(AllocMemoryBlock(&g_pcmMem, PCM_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ASSERT_TRUE(WriteTestFile(dirs_.DataPath("FMAP.HN"), EncodeOverviewMapFile(GenerateStrategyMap())));
    g_currentForce = force_;
    // The list of cities ends with NO_CITY, which the count of 1 leaves out.
    std::vector<u32> cities = {5, NO_CITY};
    CitySelectWindow map;
    InitCityMapBrowse(&map, cities.data(), 1, LIST_SINGLE_CHOICE);
    headless::Do([this, &map] {
        IconButton& b = map.sideButtons[CITY_MAP_FORMATIONS_ID - CITY_MAP_FIRST_SIDE_ID];
        Point o = map.GetScreenOrigin();
        Click({o.x + b.rect.pos.x + 20, o.y + b.rect.pos.y + 10});
        // The dialog doesn't exist until the map has handled the click, so the wait for it is
        // queued from inside this step.
        WhenOpen();
        headless::Do([this, &map] {
            EXPECT_EQ(Open()->force, force_);
            Click(Centre(Open()->cancelButton));
            headless::IdlePolls(5);
            headless::Do([&map] {
                // Closing the browse must hand control back to the map's own loop, which then
                // takes the right click as its cancel.
                EXPECT_EQ(g_windowManager.front, &map);
                Click({4, 4}, HOST_BUTTON_RIGHT);
            });
        });
    });
    EXPECT_EQ(RunModalLoop(), NO_EVENT_ID);
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 0;
    // The window manager points at this local window, so it has to be closed before it goes out of
    // scope.
    map.Close();
}

}  // namespace
