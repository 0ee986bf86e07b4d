// The envoy's audience as a scene, each answer played from its own part of the script; and the
// menus of the envoys' and the market's forms, which open beside the form and may be cancelled.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "envoy_dialog_fixture.h"
#include "host/headless/headless.h"
#include "host/headless/headless_internal.h"
#include "flow/startup.h"
#include "platform/memory.h"
#include "platform/support.h"
#include "platform/text_layout.h"
#include "strategy/commands.h"
#include "strategy/commands/missions.h"
#include "support/dialog_watch.h"
#include "toolkit/popup_menu.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/commands/diplomacy_dialogs.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

constexpr u32 OUR_CITY = 7, THEIR_CITY = 9;

class EnvoyAudience : public EnvoyDialogTest {
protected:
    // A refused surrender demand; how many frames the audience showed and whether a hot head
    // chased the envoy away.
    struct Played {
        size_t frames;
        bool chased;
    };
    Played RefusedDemand(i32 seed)
    {
        ResetDiplomacyProposal();
        g_diplomacyProposal.envoy = envoy;
        g_diplomacyProposal.targetForce = them;
        SeedRandom(seed);
        headless::ClearPresents();
        bool accepted = true;
        EXPECT_FALSE(harness.Run([&] { accepted = ProposeSurrender(); }).has_value());
        EXPECT_FALSE(accepted);
        return {headless::Presents().size(), g_envoyChasedAway};
    }

    void SetUp() override
    {
        EnvoyDialogTest::SetUp();
        // The pools a scene borrows, so that the audience is played and drawn.
        for (auto [pool, size] : {std::pair{&g_windowMem, WINDOW_MEM_SIZE_256}, std::pair{&g_pcmMem, PCM_MEM_SIZE},
                                  std::pair{&g_mapGraphicsMem, 2 * MAP_GRAPHICS_MEM_UNIT}}) {
            if (pool->data == nullptr) {
                ASSERT_EQ(AllocMemoryBlock(pool, size, MEMORY_KIND_GLOBAL), 1);
            }
        }
        envoy = world->AddOfficer(us, OUR_CITY);
        world->GiveCity(them, 8);  // two cities: the demand is always refused
        OfficerSpec spec;
        spec.war = 90;
        const u32 hotHead = world->AddOfficer(them, THEIR_CITY, spec);
        SetOfficerCalmness(hotHead, 1);
        SetForceAdvisor(them, NO_OFFICER);
    }

    u32 envoy = NO_OFFICER;
};

TEST_F(EnvoyAudience, AHotHeadChasingTheEnvoyAwayPlaysOnlyHisOwnPart)
{
    // One seed of each ending; the chase skips the greeting and the answers silently.
    size_t refusedFrames = 0, chasedFrames = 0;
    for (i32 seed = 1; seed < 200 && (refusedFrames == 0 || chasedFrames == 0); ++seed) {
        const Played played = RefusedDemand(seed);
        (played.chased ? chasedFrames : refusedFrames) = played.frames;
    }
    ASSERT_NE(chasedFrames, 0u);
    ASSERT_NE(refusedFrames, 0u);
    EXPECT_TRUE(texts->Showed(32011));
    EXPECT_LT(chasedFrames, refusedFrames);
}

TEST_F(EnvoyAudience, TheProposalStaysOverTheSceneInAPanelAsWideAsItsText)
{
    RefusedDemand(1);
    const i32 x = g_gameAreaRect.pos.x + 112, y = g_gameAreaRect.pos.y + 24;
    const i32 width = 11 * 8 + 16;  // "内容 : 劝降": 11 bytes
    bool shown = false;
    for (const headless::PresentRecord& p : headless::Presents()) {
        shown = shown || (p.x == x && p.y == y && p.w == width && p.h == 32);
    }
    EXPECT_TRUE(shown);
}

// Notes where each pop-up menu opened, looking on every millisecond of the virtual clock as
// the watch that answers them does.
class MenuCorners {
public:
    MenuCorners() { Look(state_); }
    ~MenuCorners() { state_->stopped = true; }
    const std::vector<Point>& Corners() const { return state_->corners; }

private:
    struct State {
        bool stopped = false;
        u32 seen = g_popupMenuOpenings;
        std::vector<Point> corners;
    };
    static void Look(std::shared_ptr<State> state)
    {
        headless::AddTimer(headless::Now() + 1, [state] {
            if (state->stopped) {
                return;
            }
            const Window* front = g_windowManager.front;
            if (state->seen != g_popupMenuOpenings && dynamic_cast<const PopupMenuWindow*>(front) != nullptr) {
                state->seen = g_popupMenuOpenings;
                state->corners.push_back(front->GetScreenOrigin());
            }
            Look(state);
        });
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

bool AtFormMenuPlace(Point p) { return p.x == g_gameAreaRect.pos.x + 336 && p.y == g_gameAreaRect.pos.y + 200; }

u32 MarketCommand() { return RunMissionCommand(MISSION_MARKET); }
u32 GiftCommand() { return RunDiplomacyCommand(DIPLOMACY_GIFT); }
u32 DevelopmentCommand() { return RunDiplomacyCommand(DIPLOMACY_JOINT_DEVELOPMENT); }

using FormMenus = EnvoyAudience;

TEST_F(FormMenus, CancellingTheMarketsTradeEndsTheCommandForFree)
{
    SetOfficerManagerDuties(world->AddOfficer(us, OUR_CITY), MANAGER_SPECIAL);
    SetForceFood(us, 1000);
    DialogWatch watch({}, {NO_EVENT_ID});
    const MenuCorners menus;
    EXPECT_EQ(Run(MarketCommand), 0u);
    ASSERT_EQ(menus.Corners().size(), 1u);
    EXPECT_TRUE(AtFormMenuPlace(menus.Corners()[0]));
    EXPECT_EQ(GetForceCommandPoints(us), 5u);
    EXPECT_EQ(GetForceFood(us), 1000u);
    EXPECT_EQ(watch.PendingAnswers(), 0u);
}

TEST_F(FormMenus, ACancelledTechnologyGoesBackToThePartner)
{
    SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
    world->Ally(us, them, 30);
    SetForceGold(us, 20000);
    SetForceGold(them, 20000);
    PickRuler(them);
    PickRuler(them);  // after the cancelled technology
    PickOfficer(envoy);
    ConfirmForm();
    DialogWatch watch({}, {NO_EVENT_ID, 1});
    const MenuCorners menus;
    EXPECT_EQ(Run(DevelopmentCommand), 1u);
    ASSERT_EQ(menus.Corners().size(), 2u);
    EXPECT_TRUE(AtFormMenuPlace(menus.Corners()[1]));
    EXPECT_EQ(g_diplomacyProposal.technology, TECH_CHARIOTS + 1) << "the second row";
    EXPECT_EQ(watch.PendingAnswers(), 0u);
}

TEST_F(FormMenus, ACancelledGiftKindCancelsTheGiftButAnotherKindMayBeChosenFirst)
{
    SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
    SetForceGold(us, 3000);
    SetForceFood(us, 3000);
    PickRuler(them);
    PickOfficer(envoy);
    DialogWatch watch({}, {NO_EVENT_ID});
    const MenuCorners menus;
    EXPECT_EQ(Run(GiftCommand), 0u);
    ASSERT_EQ(menus.Corners().size(), 1u);
    EXPECT_TRUE(AtFormMenuPlace(menus.Corners()[0]));
    EXPECT_EQ(GetForceCommandPoints(us), 5u);
    EXPECT_EQ(GetForceFood(us), 3000u);
}

}  // namespace
