// The command scenes: the script interpreter on small entries made here, the fixed tables, and
// the scene window playing the free set's scenes on the headless backend.

#include "screens/command_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/command_scene_files.h"
#include "flow/startup.h"
#include "host/gbk_text.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "toolkit/modal.h"
#include "world/game_state.h"

namespace {

using Bytes = std::vector<u8>;

SceneCommand Cmd(u8 code, u8 b1 = 0, u8 b2 = 0, u8 b3 = 0, u8 b4 = 0) { return {code, b1, b2, b3, b4}; }
SceneCommand Place(int x, int y)
{
    return Cmd(SCENE_CODE_PLACE, static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(y),
               static_cast<u8>(y >> 8));
}
SceneCommand Move(int dx, int dy, u8 animation = 0, u8 frame = 0)
{
    return Cmd(SCENE_CODE_STEP, static_cast<u8>(dx + 128), static_cast<u8>(dy + 128), animation, frame);
}
SceneCommand Mark(u8 m) { return Cmd(SCENE_CODE_MARKER, m); }
SceneCommand Loop(u16 n) { return Cmd(SCENE_CODE_LOOP, static_cast<u8>(n), static_cast<u8>(n >> 8)); }
SceneCommand LoopEnd() { return Cmd(SCENE_CODE_LOOP_END); }
SceneCommand Restart(u8 delay, u16 start)
{
    return Cmd(SCENE_CODE_RESTART, delay, static_cast<u8>(start), static_cast<u8>(start >> 8));
}

struct SpriteSpec {
    i16 x = 0, y = 0;
    u16 figure = 0;
    std::vector<SceneCommand> script;
    i16 loopStart = SPRITE_NO_LOOP;
    u16 loopCount = 0;
};

// A scene entry: background 0, the given frame set, sprites from slot 0, the rest not in use.
Bytes Entry(const std::vector<SpriteSpec>& sprites, u16 frameSet = 0, u16 background = 0)
{
    Bytes out(SCENE_SCRIPTS_START + SCENE_SCRIPT_AREA, 0);
    StoreU16Le(out.data(), background);
    StoreU16Le(out.data() + 2, frameSet);
    StoreU16Le(out.data() + 4, 1);
    for (u32 i = 0; i < SCENE_SPRITE_COUNT; ++i) {
        u8* r = out.data() + SCENE_HEADER_SIZE + i * SCENE_SPRITE_RECORD_SIZE;
        const SpriteSpec s = i < sprites.size() ? sprites[i] : SpriteSpec{SPRITE_UNUSED, 0, 0, {}, SPRITE_NO_LOOP, 0};
        StoreU16Le(r, static_cast<u16>(s.x));
        StoreU16Le(r + 2, static_cast<u16>(s.y));
        StoreU16Le(r + 4, s.figure);
        StoreU16Le(r + 12, static_cast<u16>(s.loopStart));
        StoreU16Le(r + 14, s.loopCount);
        for (size_t c = 0; c < s.script.size() && c < SCENE_SCRIPT_COMMANDS; ++c)
            std::memcpy(out.data() + SCENE_SCRIPTS_START + i * SCENE_SCRIPT_SIZE + c * SCENE_COMMAND_SIZE,
                        s.script[c].data(), SCENE_COMMAND_SIZE);
    }
    return out;
}

// The interpreter over an entry, without a screen.
struct Player {
    explicit Player(const Bytes& entry)
    {
        run.scripts = scripts.data();
        fault = ReadSceneEntry(entry.data(), static_cast<u32>(entry.size()), &header, &run);
    }
    // Steps until a marker or the end (at most `ticks` ticks); SCENE_RUNNING when cut off.
    u32 Next(u32 ticks = 100000)
    {
        for (u32 t = 0; t < ticks; ++t) {
            const u32 r = RunSceneScripts(&run);
            if (r == SCENE_ENDED) return r;
            if (r != SCENE_RUNNING) return r;
            ++run.tick;
        }
        return SCENE_RUNNING;
    }
    std::vector<u8> scripts = std::vector<u8>(SCENE_SCRIPT_AREA);
    SceneHeader header;
    SceneRun run;
    SceneEntryFault fault;
};

// ---- The interpreter

struct ScriptCase {
    const char* name;
    std::vector<SpriteSpec> sprites;
    // Expected results in order, with the tick and sprite 0's x at each.
    std::vector<std::array<i32, 3>> results;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class SceneScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SceneScripts, GiveTheirMarkersAtTheirTicks)
{
    const ScriptCase& c = GetParam();
    Player p(Entry(c.sprites));
    ASSERT_EQ(p.fault, SceneEntryFault::None);
    for (const auto& [result, tick, x] : c.results) {
        const u32 r = p.Next();
        EXPECT_EQ(r, static_cast<u32>(result)) << c.name;
        EXPECT_EQ(p.run.tick, static_cast<u32>(tick)) << c.name << " result " << result;
        EXPECT_EQ(p.run.sprites[0].x, x) << c.name << " result " << result;
    }
}

const i32 ENDED = static_cast<i32>(SCENE_ENDED);
const i32 OFF_X = SPRITE_OFF_STAGE_X;

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneScripts,
    ::testing::Values(
        // Each move waits the delay (3 from the opening): the second marker comes 6 ticks on.
        ScriptCase{"moves wait their delay",
                   {{10, 20, 0, {Mark(1), Move(8, 0), Move(8, 0), Mark(2)}}},
                   {{1, 0, 10}, {2, 6, 26}, {ENDED, 6, 26}}},
        ScriptCase{"a loop of 3 runs its body three times",
                   {{0, 0, 0, {Loop(3), Move(1, 0), LoopEnd(), Mark(5)}}},
                   {{5, 9, 3}, {ENDED, 9, 3}}},
        ScriptCase{"markers in a row keep the tick",
                   {{0, 0, 0, {Mark(1), Mark(2), Mark(3)}}},
                   {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {ENDED, 0, 0}}},
        // A restart sends the sprite off stage and goes on at command 1 from its start tick.
        ScriptCase{"a restart in the middle goes back to command 1",
                   {{10, 10, 0, {Place(10, 10), Mark(1), Restart(4, 50)}}},
                   {{1, 0, 10}, {1, 50, OFF_X}}},
        // Without a wait inside, a count of 0 wraps and runs 65,536 times: spread over ticks.
        ScriptCase{"a loop of 0 runs 65536 times without hanging a tick",
                   {{0, 0, 0, {Loop(0), Cmd(SCENE_CODE_NOTHING), LoopEnd(), Mark(9)}}},
                   {{9, 512, 0}, {ENDED, 512, 0}}},
        // A script of 200 commands without an end stops there instead of running into the next
        // sprite's script: marker 7 comes once, from sprite 1.
        ScriptCase{"a script runs no further than its 200 commands",
                   {{0, 0, 0, std::vector<SceneCommand>(SCENE_SCRIPT_COMMANDS, Cmd(SCENE_CODE_NOTHING))},
                    {0, 0, 1, {Mark(7)}}},
                   {{7, 0, 0}, {ENDED, 0, 0}}},
        ScriptCase{"a loop start from the file outside the script ends the sprite",
                   {{0, 0, 0, {LoopEnd(), Mark(1)}, 5000, 2}},
                   {{ENDED, 1, 0}}},
        ScriptCase{"sprites switched off or not in use do not run",
                   {{0, 0, SPRITE_SWITCHED_OFF, {Mark(1)}}, {SPRITE_UNUSED, 0, 0, {Mark(2)}}, {4, 0, 0, {Mark(3)}}},
                   {{3, 0, 0}, {ENDED, 0, 0}}}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST(SceneInterpreter, AScriptThatJumpsBackWithoutWaitingCannotHangATick)
{
    // Command 1 restarts to command 1 with a start tick already passed: for ever inside one tick
    // without the cap. The scene goes on ticking until the tick limit.
    Player p(Entry({{0, 0, 0, {Restart(3, 0), Restart(3, 0)}}}));
    EXPECT_EQ(p.Next(20), SCENE_RUNNING);
    EXPECT_EQ(p.run.tick, 20u);
    // Past the 16-bit wake ticks it is over.
    p.run.tick = SCENE_TICK_LIMIT - 2;
    EXPECT_EQ(p.Next(20), SCENE_ENDED);
    EXPECT_EQ(p.run.tick, SCENE_TICK_LIMIT);
}

TEST(SceneEntries, AreReadWithinTheirBounds)
{
    Bytes big = Entry({{5, 6, 1, {Mark(1)}}});
    big.resize(40000, 0x03);  // past the 20 scripts: cut off, not copied over what follows
    Player p(big);
    EXPECT_EQ(p.fault, SceneEntryFault::None);
    EXPECT_EQ(p.run.sprites[0].x, 5);
    EXPECT_EQ(p.run.sprites[0].delay, SPRITE_OPENING_DELAY);
    EXPECT_EQ(p.run.sprites[1].x, SPRITE_UNUSED);

    // An entry ending inside the scripts leaves the rest empty.
    Bytes cut = Entry({{0, 0, 0, {Mark(1), Mark(2)}}});
    cut.resize(SCENE_SCRIPTS_START + SCENE_COMMAND_SIZE);
    Player q(cut);
    EXPECT_EQ(q.fault, SceneEntryFault::None);
    EXPECT_EQ(q.Next(), 1u);
    EXPECT_EQ(q.Next(), SCENE_ENDED);

    // Without sprites: background 0, frame set 0, nobody on stage, over at once.
    Bytes none(SCENE_HEADER_SIZE, 0);
    StoreU16Le(none.data(), 5);
    Player r(none);
    EXPECT_EQ(r.fault, SceneEntryFault::None);
    EXPECT_EQ(r.header.background, 0);
    EXPECT_EQ(r.Next(), SCENE_ENDED);

    struct Bad {
        Bytes entry;
        SceneEntryFault fault;
    };
    Bytes shortSprites = Entry({});
    shortSprites.resize(SCENE_SCRIPTS_START - 1);
    for (const Bad& b : std::vector<Bad>{{Bytes(SCENE_HEADER_SIZE - 1, 0), SceneEntryFault::Short},
                                         {shortSprites, SceneEntryFault::Short},
                                         {Entry({}, 0, SCENE_BACKGROUND_COUNT), SceneEntryFault::BadBackground},
                                         {Entry({}, SCENE_FRAME_SET_COUNT), SceneEntryFault::BadFrameSet}}) {
        Player bad(b.entry);
        EXPECT_EQ(bad.fault, b.fault) << b.entry.size();
    }
}

// ---- The tables

TEST(SceneTables, FramesAndFrameSetsFitTogether)
{
    SceneFrameGrid grid;
    EXPECT_EQ(BuildFrameEntryGrid(&grid), SCENE_FRAME_ENTRY_COUNT);
    // Animation-major: all figures of animation 0 first.
    EXPECT_EQ(grid[0][0], 0);
    EXPECT_EQ(grid[9][0], 9);
    EXPECT_EQ(grid[0][1], 10);
    EXPECT_EQ(grid[9][1], SCENE_NO_FRAME_ENTRY);
    for (u32 s = 0; s < SCENE_FRAME_SET_COUNT; ++s)
        for (const auto& [a, f] : g_sceneFrameSets[s]) EXPECT_NE(grid[f][a], SCENE_NO_FRAME_ENTRY) << s;
    EXPECT_EQ(SceneFrameSetBytes(0), 113664u);
    u32 largest = 0;
    for (u32 s = 0; s < SCENE_FRAME_SET_COUNT; ++s) largest = std::max(largest, SceneFrameSetBytes(s));
    EXPECT_EQ(largest, 113664u);
    EXPECT_EQ(SceneFrameEntrySize(62), 18432u);
    EXPECT_EQ(SceneFrameCount(55), 22u);
    EXPECT_EQ(SceneFrameCount(62), 32u);
    EXPECT_EQ(SceneFrameCount(SCENE_ANIMATION_COUNT), 0u);
}

TEST(SceneTables, FramesOfTheSecondHalfAreMirrors)
{
    for (u32 k = 0; k < 8; ++k) {
        const SceneFrameChoice c = SelectSceneFrame(8, k);
        EXPECT_TRUE(c.shown);
        EXPECT_EQ(c.stored, k % 4) << k;
        EXPECT_EQ(c.mirrored, k >= 4) << k;
    }
    EXPECT_FALSE(SelectSceneFrame(1, 0).shown);
    EXPECT_EQ(SelectSceneFrame(8, 250).stored, 2u);  // a frame number from the file stays inside
}

TEST(SceneTables, AnObjectHidesOnlyTheFiguresBehindIt)
{
    const SceneMaskRegion& table = g_sceneBackgrounds[0].regions[0];
    // The edge line lies at 120 at x 100: bottom row 107 stands behind, 127 in front.
    EXPECT_TRUE(SceneRegionHidesSprite(table, 100, 60, 32, 48));
    EXPECT_FALSE(SceneRegionHidesSprite(table, 100, 80, 32, 48));
    EXPECT_FALSE(SceneRegionHidesSprite(table, 100, 0, 32, 48));  // not touching it
    EXPECT_FALSE(SceneRegionHidesSprite(table, 40, 60, 32, 48));  // left of the edge's span
    // A region without an edge hides whatever it touches.
    EXPECT_TRUE(SceneRegionHidesSprite(g_sceneBackgrounds[1].regions[0], 130, 170, 32, 48));
}

TEST(SceneTables, LowerFiguresAreDrawnOverHigherOnes)
{
    Player p(Entry(
        {{0, 100, 0, {Mark(1)}}, {0, 80, 0, {Mark(1)}}, {0, -5, 0, {Mark(1)}}, {0, 80, 0, {Mark(1)}}, {0, 10, 0, {}}}));
    EXPECT_EQ(SceneDrawOrder(p.run), (std::vector<u32>{2, 1, 3, 0}));
}

// ---- The window, on the free data set

const std::set<u32> ENVOY_MARKERS = {1, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 20, 21, 22, 25, 26, 27, 30, 31};
const std::vector<u32> USED_SCENES = {1,  3,  5,  6,  7,  8,  9,  10, 12, 13, 15, 18, 19, 20, 21, 22, 23,
                                      24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 37, 38, 39, 41, 50};

class SceneWindowTest : public ::testing::Test {
protected:
    // Scenes poll without any scripted input: only the poll budget watches them.
    SceneWindowTest() : harness(headless::WatchdogLimits{5000000, 0, 24u * 3600u * 1000u}) {}
    void SetUp() override
    {
        ResetStartup();
        // A scene draws no text: the pictures do not depend on the fonts installed.
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        SetDataDirectory(FreeDataSetDirectory().c_str());
        headless::SetUsableDisplaySize(1024, 768);
        ASSERT_EQ(InitInstance(1, 0), 1);
        {
            // The screen-size menu of a wide display is answered with 640 x 480.
            DialogWatch sizes(std::vector<int>{}, std::vector<u32>{0}, 0);
            ASSERT_FALSE(harness.Run([] { InitGame(); }).has_value());
        }
        world.emplace();
        const u32 force = world->AddForce(20, {.war = 90, .politics = 30});
        fighter = world->AddOfficer(force, 20, {.war = 80, .politics = 40});
        scholar = world->AddOfficer(force, 20, {.war = 30, .politics = 85});
        LoadStandardPalette();
    }
    void TearDown() override
    {
        ResetCommandScenes();
        world.reset();
        ResetStartup();
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    }

    // Plays the open scene to its end with pacing; the markers it gave on the way.
    std::vector<u32> PlayToEnd()
    {
        std::vector<u32> markers;
        for (u32 r = StepCommandAnimation(1); r != SCENE_ENDED; r = StepCommandAnimation(1)) markers.push_back(r);
        return markers;
    }

    HeadlessHarness harness;
    std::optional<WorldFixture> world;
    u32 fighter = 0, scholar = 0;
};

TEST_F(SceneWindowTest, EveryFreeSceneShowsItsSpritesGivesItsMarkersAndEnds)
{
    const u32 mgBefore = LoadU32Le(g_mapGraphicsMem.data);
    const u32 swapBefore = g_swapUsed;
    for (u32 scene = 0; scene < FREE_SCENE_COUNT; ++scene) {
        // Each officer sprite once in either look.
        for (bool swap : {false, true}) {
            const u32 a = swap ? scholar : fighter, b = swap ? fighter : scholar;
            ASSERT_FALSE(harness
                             .Run([&] {
                                 SceneSprite* sprites = OpenCommandAnimation(scene, 0);
                                 ASSERT_NE(g_currentAnimationWindow, nullptr) << scene;
                                 for (u32 i = 0; i < FreeSceneOfficerSprites(scene); ++i)
                                     SetSpriteFigureForOfficer(sprites, i, i % 2 ? b : a);
                                 EXPECT_EQ(sprites[0].figure, swap ? FIGURE_SCHOLAR : FIGURE_FIGHTER) << scene;
                                 u32 shown = 0;
                                 for (u32 i = 0; i < SCENE_SPRITE_COUNT; ++i)
                                     if (IsSceneSpriteShown(g_currentAnimationWindow->run, i)) shown |= 1u << i;
                                 EXPECT_EQ(PlayToEnd(), FreeSceneMarkers(scene)) << scene;
                                 EXPECT_EQ(g_currentAnimationWindow, nullptr);
                                 EXPECT_EQ(g_sceneDrawCounts.framesNotLoaded, 0u) << scene;
                                 EXPECT_EQ(g_sceneDrawCounts.spritesOnStage, shown) << scene;
                             })
                             .has_value());
        }
    }
    EXPECT_TRUE(headless::Boxes().empty());
    // The borrowed pools are given back.
    EXPECT_EQ(LoadU32Le(g_mapGraphicsMem.data), mgBefore);
    EXPECT_EQ(g_swapUsed, swapBefore);
    // The callers' scenes have officers to show and the envoy's audience has all its stops.
    for (u32 scene : USED_SCENES) EXPECT_GE(FreeSceneOfficerSprites(scene), 1u) << scene;
    const std::vector<u32> envoy = FreeSceneMarkers(50);
    EXPECT_EQ(std::set<u32>(envoy.begin(), envoy.end()), ENVOY_MARKERS);
}

TEST_F(SceneWindowTest, EachAnswerOfTheAudienceIsReachedFromTheStart)
{
    ASSERT_FALSE(harness
                     .Run([&] {
                         SceneSprite* sprites = OpenCommandScene(50, 0, {fighter, scholar, scholar});
                         EXPECT_TRUE(WaitForSceneMarker(1));
                         EXPECT_TRUE(WaitForSceneMarker(11));
                         for (auto [first, last] :
                              {std::pair{4u, 14u}, {5u, 20u}, {9u, 22u}, {7u, 21u}, {25u, 27u}, {30u, 31u}}) {
                             EXPECT_EQ(RunCommandAnimationUntil(sprites, first), first);
                             EXPECT_EQ(sprites[1].x, 184) << first;  // the envoy before the throne
                             EXPECT_TRUE(WaitForSceneMarker(last)) << first;
                         }
                         FinishSceneSilently();
                         EXPECT_EQ(g_currentAnimationWindow, nullptr);
                         // Waiting after the end returns at once, with no window to step.
                         EXPECT_FALSE(WaitForSceneMarker(31));
                         EXPECT_EQ(RunCommandAnimationUntil(sprites, 1), SCENE_ENDED);
                     })
                     .has_value());
}

TEST_F(SceneWindowTest, TheAudiencesFiguresStayClearOfTheSpeakersBoxes)
{
    // The scene goes on under the speakers' boxes, and every figure drawn repaints its cells
    // on the screen: a figure under a box would paint over it. The upper box is open from the
    // greeting (1) on, the lower one from the proposal (11) on; each answer is reached from
    // the start without drawing, then played to its last marker.
    const Rect upper{g_speakerPositions[0], {FACE_WINDOW_WIDTH, FACE_WINDOW_HEIGHT}};
    const Rect lower{g_speakerPositions[1], {FACE_WINDOW_WIDTH, FACE_WINDOW_HEIGHT}};
    auto overlaps = [](const Rect& a, const Rect& b) {
        return a.pos.x < b.pos.x + b.size.x && b.pos.x < a.pos.x + a.size.x && a.pos.y < b.pos.y + b.size.y &&
               b.pos.y < a.pos.y + a.size.y;
    };
    // Ticks until the marker; each figure shown is checked against the boxes open meanwhile.
    auto playTo = [&](u32 marker, bool upperOpen, bool lowerOpen) {
        CommandAnimationWindow* w = g_currentAnimationWindow;
        ASSERT_NE(w, nullptr);
        u32 r = SCENE_RUNNING;
        for (int tick = 0; tick < 10000 && r != marker && r != SCENE_ENDED; ++tick) {
            r = w->StepSceneTick(false);
            for (u32 i = 0; i < SCENE_SPRITE_COUNT; ++i) {
                if (!IsSceneSpriteShown(w->run, i)) continue;
                const SceneSprite& s = w->run.sprites[i];
                const SceneAnimation& a = g_sceneAnimations[std::min<u32>(s.animation, SCENE_ANIMATION_COUNT - 1)];
                // Cells are repainted whole: the figure's rectangle out to the 8-pixel grid.
                const i32 x = w->overlayRect.pos.x + s.x, y = w->overlayRect.pos.y + s.y;
                const i32 left = x / 8 * 8, top = y / 8 * 8;
                const Rect cells{{left, top}, {(x + a.width + 7) / 8 * 8 - left, (y + a.height + 7) / 8 * 8 - top}};
                EXPECT_FALSE(upperOpen && overlaps(cells, upper)) << "sprite " << i << " before marker " << marker;
                EXPECT_FALSE(lowerOpen && overlaps(cells, lower)) << "sprite " << i << " before marker " << marker;
            }
        }
        EXPECT_EQ(r, marker);
    };
    ASSERT_FALSE(harness
                     .Run([&] {
                         SceneSprite* sprites = OpenCommandScene(50, 0, {fighter, scholar, scholar});
                         playTo(1, false, false);
                         playTo(11, true, false);
                         for (const std::vector<u32>& answer : std::vector<std::vector<u32>>{
                                  {4, 13, 14, 11}, {5, 6, 20}, {9, 10, 22}, {7, 8, 21}, {25, 26, 27}}) {
                             EXPECT_EQ(RunCommandAnimationUntil(sprites, answer[0]), answer[0]);
                             for (size_t m = 1; m < answer.size(); ++m) playTo(answer[m], true, true);
                         }
                         FinishSceneSilently();
                     })
                     .has_value());
}

TEST_F(SceneWindowTest, TheWindowSitsInTheMiddleAndGivesTheScreenBack)
{
    const IndexedImage before = HeadlessHarness::CaptureScreen();
    ASSERT_FALSE(harness
                     .Run([&] {
                         OpenCommandScene(6, 1, {fighter});
                         ASSERT_NE(g_currentAnimationWindow, nullptr);
                         const Rect r = g_currentAnimationWindow->GetScreenRect();
                         EXPECT_EQ(r, (Rect{{184, 128}, {272, 224}}));
                         EXPECT_EQ(g_currentAnimationWindow->overlayRect, (Rect{{192, 136}, {256, 208}}));
                         PlaySceneToEnd();
                     })
                     .has_value());
    EXPECT_EQ(HeadlessHarness::CaptureScreen().pixels, before.pixels);
}

TEST_F(SceneWindowTest, AClickEndsTheSceneOrHurriesItToItsNextStop)
{
    SetMessageSpeed(4);
    ApplyGameSettings();
    // clickEnds 1: the scene is over at once, without the closing pause.
    u32 pressedAt = 0;
    headless::When([] { return g_currentAnimationWindow != nullptr && g_currentAnimationWindow->run.tick >= 10; });
    headless::Do([&] { pressedAt = headless::Now(); });
    headless::Press(300, 300);
    headless::IdlePolls(3);
    headless::Release(300, 300);
    ASSERT_FALSE(harness
                     .Run([&] {
                         OpenCommandScene(3, 1, {fighter});
                         EXPECT_EQ(StepCommandAnimation(1), SCENE_ENDED);
                     })
                     .has_value());
    EXPECT_EQ(g_currentAnimationWindow, nullptr);
    EXPECT_LT(headless::Now() - pressedAt, 200u);

    // clickEnds 0: it runs on silently to marker 1 and shows the state there.
    headless::When([] { return g_currentAnimationWindow != nullptr && g_currentAnimationWindow->run.tick >= 3; });
    headless::Press(300, 300);
    headless::IdlePolls(3);
    headless::Release(300, 300);
    ASSERT_FALSE(harness
                     .Run([&] {
                         OpenCommandScene(12, 0, {fighter, scholar});
                         EXPECT_EQ(StepCommandAnimation(1), 1u);
                         ASSERT_NE(g_currentAnimationWindow, nullptr);
                         EXPECT_EQ(g_currentAnimationWindow->run.sprites[0].x, 72);
                         PlaySceneToEnd();
                     })
                     .has_value());
}

TEST_F(SceneWindowTest, AtMessageSpeedZeroNothingWaits)
{
    SetMessageSpeed(0);
    ApplyGameSettings();
    const u32 start = headless::Now();
    ASSERT_FALSE(harness.Run([&] { PlayCommandScene(6, 1, {fighter}); }).has_value());
    const u32 fast = headless::Now() - start;
    SetMessageSpeed(8);
    ApplyGameSettings();
    const u32 again = headless::Now();
    ASSERT_FALSE(harness.Run([&] { PlayCommandScene(6, 1, {fighter}); }).has_value());
    EXPECT_LT(fast * 4, headless::Now() - again);
}

class BadSceneFilesTest : public SceneWindowTest {
protected:
    // The free set's three scene files in a directory of their own, CANMD.HN replaced.
    void UseScenes(const std::vector<Bytes>& entries)
    {
        for (const char* name : {"CANMA.HN", "CANMB.HN"})
            ASSERT_TRUE(WriteTestFile(dirs.DataPath(name), ReadTestFile(FreeDataSetDirectory() + "/" + name)));
        Bytes file;
        ASSERT_TRUE(BuildIndexedArchive(entries, &file));
        ASSERT_TRUE(WriteTestFile(dirs.DataPath("CANMD.HN"), file));
        SetDataDirectory((dirs.Root() + "/data").c_str());
    }
    // The scene, opened, played to its end; the boxes shown meanwhile.
    std::vector<std::string> Play(u32 scene)
    {
        const size_t before = headless::Boxes().size();
        EXPECT_FALSE(harness
                         .Run([&] {
                             OpenCommandScene(scene, 1, {fighter});
                             PlaySceneToEnd();
                         })
                         .has_value());
        EXPECT_EQ(g_currentAnimationWindow, nullptr);
        std::vector<std::string> texts;
        for (size_t i = before; i < headless::Boxes().size(); ++i)
            texts.push_back(GbkToUtf8(headless::Boxes()[i].text));
        return texts;
    }
    ScopedGameDirs dirs;
};

TEST_F(BadSceneFilesTest, ADamagedSceneIsNamedAndSkipped)
{
    UseScenes({Entry({}, SCENE_FRAME_SET_COUNT), Bytes(10, 0)});
    const u32 swapBefore = g_swapUsed;
    for (u32 scene : {0u, 1u, 2u}) {
        const std::vector<std::string> boxes = Play(scene);
        ASSERT_EQ(boxes.size(), 1u) << scene;
        EXPECT_NE(boxes[0].find("CANMD.HN"), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(g_swapUsed, swapBefore);
    std::remove(dirs.DataPath("CANMA.HN").c_str());
    const std::vector<std::string> boxes = Play(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("找不到数据文件 CANMA.HN"), std::string::npos) << boxes[0];
}

TEST_F(BadSceneFilesTest, SpritesWhoseFramesAreNotLoadedAreNotDrawn)
{
    // Frame set 0 has no frames of animation 60, figure 12 is no figure, animation 200 none.
    UseScenes({Entry({{40, 40, 1, {Move(0, 0, 60, 0), Mark(1)}},
                      {80, 40, 12, {Move(0, 0, 0, 0), Mark(2)}},
                      {120, 40, 0, {Move(0, 0, 200, 0), Mark(3)}},
                      {160, 40, 0, {Move(0, 0, 0, 1), Mark(4)}}})});
    EXPECT_TRUE(Play(0).empty());
    EXPECT_GT(g_sceneDrawCounts.framesNotLoaded, 0u);
    EXPECT_EQ(g_sceneDrawCounts.spritesOnStage, 1u << 3);
}

TEST_F(SceneWindowTest, TheMeetingInTheHallLooksAsDrawn)
{
    ASSERT_FALSE(harness
                     .Run([&] {
                         OpenCommandScene(12, 0, {fighter, scholar});
                         EXPECT_TRUE(WaitForSceneMarker(1));
                     })
                     .has_value());
    const IndexedImage shot = HeadlessHarness::CaptureScreen();
    EXPECT_TRUE(MatchesGolden(DoubleArea(shot, 184, 128, 272, 224), "command_scene_2x"));
    ASSERT_FALSE(harness.Run([&] { FinishSceneSilently(); }).has_value());
}

}  // namespace
