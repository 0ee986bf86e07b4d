// The captive window of the war's aftermath on the free data set, driven by scripted clicks.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "toolkit/outside_calls.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/dialog_watch.h"
#include "support/free_scenarios.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/main_map_start.h"
#include "support/world_fixture.h"
#include "war/war_aftermath.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

// Centres a window and rounds its corner up to a multiple of 8: a width of 264 on 640 gives 188,
// which becomes 192, and a height of 328 on 480 gives 76, which becomes 80.
i32 Centred(i32 size, i32 screen) { return ((screen - size) / 2 + 7) / 8 * 8; }

// Keeps the captive's answers.
class Answers final : public QuietPresenter {
public:
    void Say(u32, u32 message, const char*) override { said.push_back(message); }
    std::vector<u32> said;
};

class CaptiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartup();
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        SetDataDirectory(FreeDataSetDirectory().c_str());
        dialogs.emplace(std::vector<int>{}, std::vector<u32>{0}, 0);
        headless::SetUsableDisplaySize(1024, 768);
        ASSERT_EQ(InitInstance(1, 0), 1);
        ASSERT_FALSE(harness.Run([] { InitGame(); }).has_value());
        world.emplace();
        person = world->AddForce(20);
        other = world->AddForce(5);
        PlayAsForce(person);
        LoadButtonAndGraphImages();
        LoadStandardPalette();
        SetEventPresenter(&answers);
        // With no aftermath presenter set, the question goes to the real window, which the
        // scripted clicks can reach, while the captive's replies still arrive in answers through
        // the event presenter.
        SetAftermathPresenter(nullptr);
    }
    void TearDown() override
    {
        SetEventPresenter(nullptr);
        EndMainMap();
    }

    // The window's button i from the left.
    static void ClickButton(u32 i)
    {
        const i32 left = Centred(264, 640), top = Centred(328, 480);
        headless::IdlePolls(20);
        // With the corner at 192, 80, button 0 is clicked at 238, 378 and button 2, two steps of
        // 80 further right, at 398, 378.
        headless::Click(left + 16 + 80 * static_cast<i32>(i) + 30, top + 298);
    }

    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    std::optional<WorldFixture> world;
    Answers answers;
    u32 person = 0, other = 0;
};

TEST_F(CaptiveWindowTest, ARefusedRecruitAsksAgainUntilAnotherChoice)
{
    const u32 captive = world->AddOfficer(other, 5);
    // Far from the person's ruler, loyal and faithful: he refuses to serve.
    SetOfficerCompatibility(captive, GetOfficerCompatibility(GetForceRuler(person)) + 40);
    SetOfficerLoyalty(captive, 95);
    SetTraits(captive, 15, 0);
    // The clicks are queued before the window opens, since AskPersonCaptiveFate returns only once
    // a choice has ended it.
    ClickButton(0);  // 录用
    ClickButton(0);  // 录用 again
    ClickButton(2);  // 斩首
    u32 fate = 0xFFFF;
    ASSERT_FALSE(harness.Run([&] { fate = AskPersonCaptiveFate(person, captive, false); }).has_value());
    // An exhausted script shows that the window stayed open through both refusals; had it closed
    // after the first, clicks would be left over.
    EXPECT_TRUE(headless::ScriptDone());
    EXPECT_EQ(fate, CAPTIVE_FATE_EXECUTE);
    // One 28014 for each refusal, then 28000 for the execution, in the order spoken.
    EXPECT_EQ(answers.said, (std::vector<u32>{28014, 28014, 28000}));
}

}  // namespace
