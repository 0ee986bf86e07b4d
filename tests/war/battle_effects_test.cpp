// The battle's animations: each puts back the screen it drew over, also when a click hurries
// it; nothing plays out of view; the counts' bounce, the digits' places and the arrows' number;
// and the pictures the effects are made of, laid out on the field.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flow/startup.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/golden.h"
#include "support/toolkit_fixture.h"
#include "war/battle_effects.h"
#include "war/battle_graphics.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "world/ids.h"

namespace {

TEST(BattleEffectNumbers, BounceDigitsAndArrows)
{
    // The offset rests at 16 up to step 8, falls by 4 a step to 0 at step 12, climbs back to 16 at
    // step 16, then drops to 8 and stays there, however large the step.
    const u32 bounce[] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 12, 8, 4, 0, 4, 8, 12, 16, 12, 8, 8, 8};
    for (u32 s = 0; s < std::size(bounce); ++s) EXPECT_EQ(BounceOffset(s), bounce[s]) << "step " << s;
    EXPECT_EQ(BounceOffset(1000), 8u);
    // Digits are 8 pixels apart and centred as a group on a 32 pixel cell. Three digits take 24
    // pixels, so the first starts at (32 - 24) / 2 = 4 and the last at 4 + 2 * 8 = 20.
    EXPECT_EQ(DigitOffset(1, 0), 12);
    EXPECT_EQ(DigitOffset(2, 0), 8);
    EXPECT_EQ(DigitOffset(2, 1), 16);
    EXPECT_EQ(DigitOffset(3, 0), 4);
    EXPECT_EQ(DigitOffset(3, 2), 20);
    // The values fit one arrow for 500 soldiers, held between 6 and 20: 4000 gives 8, 3499 gives 6
    // by rounding down, and 60000 stops at 20.
    for (const auto& [soldiers, arrows] : {std::pair{0u, 6u}, {3499u, 6u}, {4000u, 8u}, {10000u, 20u}, {60000u, 20u}})
        EXPECT_EQ(ArrowCount(soldiers), arrows) << soldiers;
}

// Sets up a shown battle with three units in view, a of side 1 against b and c of side 3, and a
// fourth, far, that lies out of view. Play runs one effect between two captures of the screen, so
// a test gets the restore check and the waiting time from the same call.
class BattleEffectTest : public ShownBattleTest {
protected:
    BattleEffectTest()
    {
        a = AddUnit(1, 5, 5, {.soldiers = 4321});
        b = AddUnit(3, 6, 5, {.soldiers = 900});
        c = AddUnit(3, 5, 9, {.soldiers = 12000});
        far = AddUnit(3, 22, 20);
        // Brings the status bar up to date with the new units before Play takes its first capture.
        RefreshStatusBar();
    }
    // Plays the effect and tells whether the screen came back as it was; the frames it waited.
    u32 Play(const std::function<void()>& effect, bool click)
    {
        const IndexedImage before = HeadlessHarness::CaptureScreen();
        // The click has to be scripted before the effect starts, because Run does not return until
        // the effect is over.
        if (click) ScriptHeldClick(600, 400);
        // The counter runs on from effect to effect, so the waiting time is the difference from
        // this value.
        const u32 start = g_effectFramesWaited;
        harness.Run(effect);
        EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels) << "the screen after the effect";
        return g_effectFramesWaited - start;
    }
    u32 a = 0, b = 0, c = 0, far = 0;
};

TEST_F(BattleEffectTest, EveryEffectPutsTheScreenBackAndAClickOnlyHurriesIt)
{
    // Unit lists end with NO_OFFICER. The unit out of view is among them on purpose: the others
    // must still play and the screen must still be restored.
    const u32 list[] = {a, b, c, far, NO_OFFICER};
    // Leaves out b, who is the target of the joint clash.
    const u32 joiners[] = {a, c, far, NO_OFFICER};
    const std::pair<const char*, std::function<void()>> effects[] = {
        {"fire plot", [&] { PlayFirePlotCast(a, 6, 5); }},
        {"illusion", [&] { PlayIllusionCast(a); }},
        {"sorcery", [&] { PlaySorceryCast(b); }},
        {"weather", [&] { PlayWeatherCast(a); }},
        {"rain prayer", [&] { PlayRainPrayerCast(a); }},
        {"plot", [&] { PlayPlotCast(a); }},
        {"divination", [&] { PlayDivinationCast(a); }},
        {"inspire", [&] { PlayInspireCast(a); }},
        {"combat", [&] { PlayCombatCast(a); }},
        {"cheer", [&] { PlayCheerEffect(list); }},
        {"flood", [&] { PlayFloodHitEffect(list); }},
        {"curse", [&] { PlayCurseHitEffect(list); }},
        {"counter plot", [&] { PlayCounterPlotEffect(list); }},
        {"rattan", [&] { PlayRattanGuardEffect(list); }},
        {"water god", [&] { PlayWaterGodEffect(list); }},
        {"rockfall", [&] { PlayRockfallEffect(c); }},
        {"sandfall", [&] { PlaySandfallEffect(list); }},
        {"critical hit", [&] { PlayCriticalHitEffect(b); }},
        {"counts", [&] { ShowUnitsSoldierCount(list); }},
        {"gain", [&] { ShowUnitSoldierGain(a); }},
        {"clash", [&] { PlayMeleeClash(a, b); }},
        {"joint clash", [&] { PlayJointClash(b, joiners); }},
        {"ambush", [&] { PlayAmbushEffect(a, b); }},
        {"rouse", [&] { PlayRouseEffect(a, list + 1, 3); }},
        {"arrows", [&] { PlayArrowVolley(c, a, false); }},
        {"fire arrows", [&] { PlayArrowVolley(a, c, true); }},
        {"lightning", [&] { PlayLightningStrike(a); }},
    };
    for (const auto& [name, effect] : effects) {
        SCOPED_TRACE(name);
        // The undisturbed run comes first as the measure: it must wait at all, and the run with a
        // click must wait less and still restore the screen.
        const u32 calm = Play(effect, false);
        EXPECT_GT(calm, 0u);
        EXPECT_LT(Play(effect, true), calm);
    }
}

TEST_F(BattleEffectTest, NothingPlaysOutOfViewOrUnseen)
{
    const u32 list[] = {far, NO_OFFICER};
    EXPECT_EQ(Play([&] { PlayCheerEffect(list); }, false), 0u);
    EXPECT_EQ(Play([&] { PlayIllusionCast(far); }, false), 0u);
    EXPECT_EQ(Play([&] { PlayMeleeClash(a, far); }, false), 0u);
    // The list from its second entry is just the end mark, so there are no joiners and the target
    // alone decides that nothing plays.
    EXPECT_EQ(Play([&] { PlayJointClash(far, list + 1); }, false), 0u) << "the target out of view";
    // Set after the checks on view, because it silences even a, who is in view.
    g_battle.unseen = 1;
    EXPECT_EQ(Play([&] { PlayLightningStrike(a); }, false), 0u);
    EXPECT_EQ(Play([&] { ShowUnitSoldierLoss(a); }, false), 0u);
}

TEST_F(BattleEffectTest, TheCastingTimingsAreThoseOfTheTable)
{
    // Each shown frame waits twice its value, and a sound two tenths more.
    EXPECT_EQ(Play([&] { PlayCombatCast(a); }, false), 2u * (25 + 15 + 9 + 11));
    // The shown values add up to 80, which gives 160 frames, and the sound's 12 bring it to 172.
    EXPECT_EQ(Play([&] { PlayDivinationCast(a); }, false), 2u * 80 + 12);
}

// The pictures of the effects over the field's top-left corner, one cell each: the list effects, the clash and ambush frames, the bolt and the casting animations.
TEST_F(BattleEffectTest, TheEffectsPictures)
{
    RedrawBattleMap();
    const u32 listBases[] = {7168, 8192, 9728, 11776, 12800, 13312, 14336, 16384, 18432};
    i32 x = 0;
    // Pictures take half a byte a pixel, so a 32 by 32 frame is 512 bytes, the step between
    // frames.
    for (u32 i = 0; i < 8; ++i)  // the clash and ambush frames
        g_mainCanvas.PutCanvasImage(32 * static_cast<i32>(i), 48, 32, 32, DRAW_MODE_TRANSPARENT,
                                    GetBlockPointer(&g_mapGraphicsMem, CLASH_FRAMES_AT + 512 * i));
    // Nine pictures of 32 pixels end at x 288, clear of the bolt frames that begin at 320 in the
    // same row.
    for (u32 base : listBases) {
        g_mainCanvas.PutCanvasImage(x, 48 + 64, 32, 32, DRAW_MODE_TRANSPARENT,
                                    GetBlockPointer(&g_mapGraphicsMem, ANIMATION_AT + base));
        x += 32;
    }
    for (u32 k = 0; k < 3; ++k)
        g_mainCanvas.PutCanvasImage(320 + 32 * static_cast<i32>(k), 48 + 64, 32, 160, DRAW_MODE_TRANSPARENT,
                                    GetBlockPointer(&g_mapGraphicsMem, BOLT_FRAMES_AT + BOLT_FRAME_BYTES * k));
    // Holds one picture of up to 80 by 80 pixels at half a byte each. A larger casting picture
    // would need a larger buffer.
    std::vector<u8> frame(3200);
    x = 0;
    for (u32 kind = 0; kind < CASTING_KINDS; ++kind) {
        const CastingAnimation& cast = GetCastingAnimation(kind);
        const u32 bytes = static_cast<u32>(cast.size * cast.size / 2);
        // A casting animation stores its pictures one after another with equal sizes, so the last
        // begins pictures - 1 sizes after the first.
        const u32 last = cast.fileOffset + bytes * (cast.pictures - 1);
        // Stops on a short read, which would otherwise leave part of the previous picture in the
        // buffer to be drawn.
        ASSERT_EQ(ReadDataFileAt(&g_battleAnimFile, static_cast<i32>(last), frame.data(), bytes), bytes);
        g_mainCanvas.PutCanvasImage(x, 48 + 256, cast.size, cast.size, DRAW_MODE_TRANSPARENT, frame.data());
        x += cast.size;
    }
    ExpectScreen("battle_effect_pictures_2x");
}

}  // namespace

namespace {

// Frames of effects as they play: the script waits some polls into the effect and looks.
TEST_F(BattleEffectTest, FramesWhileTheyPlay)
{
    const u32 list[] = {a, b, c, NO_OFFICER};
    // The wait and the look are queued before the effect runs, and the harness works them off
    // while it plays. The poll count therefore selects the moment that is compared with the stored
    // picture. Without the real font the look does nothing.
    const auto frameOf = [&](const std::function<void()>& effect, u32 polls, const std::string& name) {
        headless::IdlePolls(polls);
        headless::Do([&] {
            if (!realFont) return;
            EXPECT_TRUE(MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 96, 160, 192, 224), name,
                                              "battle_2x"));
        });
        harness.Run(effect);
    };
    frameOf([&] { PlaySorceryCast(a); }, 40, "battle_effect_sorcery_2x");
    frameOf([&] { ShowUnitsSoldierCount(list); }, 12, "battle_effect_counts_2x");
    frameOf([&] { PlayArrowVolley(c, a, true); }, 60, "battle_effect_arrows_2x");
}

}  // namespace
