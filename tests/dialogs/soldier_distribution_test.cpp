// Soldier distribution: the reserve arithmetic as rules on the world, and the dialog run with
// scripted input — the cancel rules of its two modes and the confirmation.
#include <gtest/gtest.h>

#include <vector>

#include "flow/startup.h"
#include "platform/input.h"
#include "strategy/troops_list.h"
#include "support/dialog_watch.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "toolkit/modal.h"
#include "world/cities.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "dialogs_fixture.h"

namespace {

// Checks soldier distribution at two levels: the functions that move soldiers between officers and
// a SoldierReserve, and the dialog built on the city's reserve. The rules tests call the functions
// directly and compare numbers and weighted means. The dialog tests queue their clicks before
// OpenSoldierDistribution, which blocks until the window is answered, and nest each later check in
// a step queued by the one before. Results are then read from the return value, the changed flag
// and the world.
TEST(SoldierReserveRules, MovesWeighTheMeansByTheNumbers)
{
    WorldFixture world;
    u32 force = world.AddForce(5);
    u32 o = world.AddOfficer(force, 5, {.soldiers = 3000, .training = 90, .morale = 60});
    SoldierReserve r{1000, 30, 20};
    // The number passed is what the officer is to have afterwards, not what is moved: 3000 - 1000
    // sends 2000 to the reserve. Training becomes (30000 + 180000) / 3000 = 70 and morale (20000 +
    // 120000) / 3000 = 46, rounded down.
    EXPECT_TRUE(SetOfficerSoldiersFromReserve(o, 1000, r));  // 2000 back at 90 / 60
    EXPECT_EQ(r.soldiers, 3000u);
    EXPECT_EQ(r.training, (30 * 1000 + 90 * 2000) / 3000u);
    EXPECT_EQ(r.morale, (20 * 1000 + 60 * 2000) / 3000u);
    EXPECT_EQ(GetOfficerSoldiers(o), 1000u);
    EXPECT_EQ(GetOfficerTraining(o), 90u) << "the soldiers he keeps keep theirs";

    EXPECT_FALSE(SetOfficerSoldiersFromReserve(o, 1000, r)) << "no change";
    u32 most = GetSoldierChoiceLimit(o, r);
    // He can have at most what he already leads plus the whole reserve, and never more than his
    // own maximum.
    EXPECT_EQ(most, std::min(GetOfficerMaxSoldiers(o), 1000u + 3000u));
    EXPECT_TRUE(SetOfficerSoldiersFromReserve(o, 1000 + r.soldiers, r));
    // Whether the reserve is emptied depends on his maximum, so the zeros are checked only if it
    // was.
    if (r.soldiers == 0) {
        EXPECT_EQ(r.training, 0u) << "an emptied reserve has no training";
        EXPECT_EQ(r.morale, 0u);
    }
    // Large reserves do not overflow the means.
    SoldierReserve big{8000000, 100, 100};
    SetOfficerSoldiers(o, 0);
    world.AddOfficer(force, 5);
    SetOfficerSoldiers(o, 5000);
    SetOfficerTraining(o, 100);
    SetOfficerMorale(o, 100);
    // Both sides stand at 100, so the mean must stay exactly 100: 800500000 / 8005000.
    EXPECT_TRUE(SetOfficerSoldiersFromReserve(o, 0, big));
    EXPECT_EQ(big.soldiers, 8005000u);
    EXPECT_EQ(big.training, 100u);
    EXPECT_EQ(big.morale, 100u);
}

TEST(SoldierReserveRules, TakeAllThenFillInListOrder)
{
    WorldFixture world;
    u32 force = world.AddForce(5);
    u32 a = world.AddOfficer(force, 5, {.soldiers = 2000, .training = 50, .morale = 50});
    u32 b = world.AddOfficer(force, 5, {.soldiers = 1000, .training = 80, .morale = 20});
    std::vector<u32> officers = {a, b, NO_OFFICER};
    SoldierReserve r{};
    // The reserve starts empty, so the means come from the officers alone: training (50 * 2000 +
    // 80 * 1000) / 3000 = 60, morale (50 * 2000 + 20 * 1000) / 3000 = 40.
    EXPECT_TRUE(TakeAllSoldiersIntoReserve(officers.data(), r));
    EXPECT_EQ(r.soldiers, 3000u);
    EXPECT_EQ(r.training, 60u);
    EXPECT_EQ(r.morale, 40u);
    // Nobody has soldiers left to give, so the second call reports no change.
    EXPECT_FALSE(TakeAllSoldiersIntoReserve(officers.data(), r));
    EXPECT_TRUE(FillOfficersFromReserve(officers.data(), r));
    // The first in the list is filled up to his maximum before the next gets any; the sum below
    // shows that no soldier is lost or made.
    EXPECT_EQ(GetOfficerSoldiers(a), std::min(GetOfficerMaxSoldiers(a), 3000u));
    EXPECT_EQ(GetOfficerSoldiers(a) + GetOfficerSoldiers(b) + r.soldiers, 3000u);
}

// City 5 starts with 1000 reserve soldiers at 20 / 20 and one added officer with 2000 at 50 / 50,
// so taking everything in gives 3000.
class SoldierDistributionTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        UseFreeSetMessages();
        force_ = world_.AddForce(5);
        a_ = world_.AddOfficer(force_, 5, {.war = 90, .soldiers = 2000, .training = 50, .morale = 50});
        SetCityReserveSoldiers(5, 1000);
        SetCityReserveTraining(5, 20);
        SetCityReserveMorale(5, 20);
    }
    // Null whenever another window, such as a question box, is in front.
    static TroopsListWindow* Open() { return dynamic_cast<TroopsListWindow*>(g_windowManager.front); }
    static void WhenOpen()
    {
        headless::When([] { return Open() != nullptr; });
        headless::IdlePolls(5);
    }
    static void Click(Point p, u32 button = HOST_BUTTON_LEFT)
    {
        ScriptHeldClick(p.x, p.y, 4, button);
        headless::IdlePolls(3);
    }

    WorldFixture world_;
    u32 force_ = 0, a_ = 0;
};

TEST_F(SoldierDistributionTest, ThePersonnelCommandCancelsOnlyBeforeTheFirstChange)
{
    WhenOpen();
    headless::Do([] {
        TroopsListWindow* w = Open();
        EXPECT_EQ(w->GetScreenRect().size.x, 320) << "half the screen";
        // Enlarging the window is not a change to the soldiers, so the right click that follows
        // may still cancel.
        Click(ListControlCentre(*w, w->modeButtons[0]));  // enlarged
        headless::Do([] {
            EXPECT_GT(Open()->GetScreenRect().size.x, 320);
            Click({2, 2}, HOST_BUTTON_RIGHT);
        });
    });
    // Starts as true so that the false checked below must have been written by the call.
    bool changed = true;
    EXPECT_EQ(OpenSoldierDistribution(5, DISTRIBUTE_PERSONNEL, &changed), 0u);
    EXPECT_FALSE(changed);

    WhenOpen();
    headless::Do([] {
        TroopsListWindow* w = Open();
        EXPECT_EQ(w->GetScreenRect().size.x, 320) << "half the screen again";
        Click(ListControlCentre(*w, w->allButtons[0]));  // everything into the reserve
        headless::Do([] {
            Click({2, 2}, HOST_BUTTON_RIGHT);  // refused now
            // Nested so that it looks only after the right click has been played: the window must
            // still be there, with its cancel button disabled.
            headless::Do([] {
                TroopsListWindow* w = Open();
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->cancelButton->enabled, 0u);
                EXPECT_EQ(w->reserve.soldiers, 3000u);
                Click(ListControlCentre(*w, *w->okButton));  // yes, leave them in the reserve
            });
        });
    });
    // Supplies the answer 1 to the question that OK raises while soldiers remain in the reserve;
    // it must exist before the dialog runs.
    DialogWatch watch({1});
    EXPECT_EQ(OpenSoldierDistribution(5, DISTRIBUTE_PERSONNEL, &changed), 1u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(watch.Boxes().size(), 1u);
    EXPECT_EQ(GetCityReserveSoldiers(5), 3000u);
    // (20000 + 100000) / 3000 = 40.
    EXPECT_EQ(GetCityReserveTraining(5), (20 * 1000 + 50 * 2000) / 3000u);
    EXPECT_EQ(GetOfficerSoldiers(a_), 0u);
}

TEST_F(SoldierDistributionTest, AfterRaisingThereIsNoCancelAndAnOkWithoutChangeCostsNothing)
{
    SetCityReserveSoldiers(5, 0);
    WhenOpen();
    headless::Do([] {
        // In this mode cancelling is refused even before any change; the nested step finds the
        // window still open and leaves by OK, which returns 1 with changed false.
        Click({2, 2}, HOST_BUTTON_RIGHT);
        headless::Do([] {
            TroopsListWindow* w = Open();
            ASSERT_NE(w, nullptr);
            Click(ListControlCentre(*w, *w->okButton));
        });
    });
    bool changed = true;
    EXPECT_EQ(OpenSoldierDistribution(5, DISTRIBUTE_AFTER_RAISING, &changed), 1u);
    EXPECT_FALSE(changed);
}

}  // namespace
