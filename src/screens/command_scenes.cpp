/*
 * Plays short animated scenes in a popup window: sprites follow small byte-code scripts over a
 * background whose foreground parts can hide them. Opening a scene saves the borrowed memory
 * blocks, reads the script entry, checks the sizes of the other entries, opens the window and then
 * loads background and frames. Stepping runs the scripts tick by tick, draws on some ticks when
 * paced, and hands control back at a marker or at the end. g_currentAnimationWindow is the one
 * open scene; ending it restores the blocks and makes the sprite pointer given to the caller
 * invalid. A failed opening still yields a sprite array, and stepping then reports the end at
 * once.
 */
#include "screens/command_scenes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/byte_order.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "toolkit/button.h"
#include "world/game_state.h"
#include "world/ids.h"
#include "world/officers.h"

// ---- Fixed tables

namespace {

// Fills the unused region slots of a background; regionCount keeps the loops from reading it.
constexpr SceneMaskRegion NO_REGION{0, 0, 0, 0, 0, SCENE_NO_EDGE, 0, 0, 0};

constexpr SceneMaskRegion Region(u16 entry, i16 x, i16 y, u16 w, u16 h)
{
    return {entry, x, y, w, h, SCENE_NO_EDGE, 0, 0, 0};
}

// The last four values are two points of a sloping edge, relative to the region's corner;
// SceneRegionHidesSprite compares a sprite's bottom row with the line through them.
constexpr SceneMaskRegion Region(u16 entry, i16 x, i16 y, u16 w, u16 h, i16 x0, i16 y0, i16 x1, i16 y1)
{
    return {entry, x, y, w, h, x0, y0, x1, y1};
}

std::array<SceneAnimation, SCENE_ANIMATION_COUNT> BuildAnimationTable()
{
    std::array<SceneAnimation, SCENE_ANIMATION_COUNT> t{};
    // Animations not named below keep this default: 2 frames per group in 2 groups of 32 x 48
    // pixels. The ids index the array directly, so a new one must stay below
    // SCENE_ANIMATION_COUNT.
    t.fill({2, 32, 48, 2});
    auto set = [&t](std::initializer_list<int> ids, SceneAnimation a) {
        for (int id : ids) t[static_cast<size_t>(id)] = a;
    };
    set({2, 20, 27, 28, 48}, {4, 32, 48, 2});
    set({60}, {3, 32, 48, 2});
    set({62}, {8, 48, 48, 2});
    set({63, 64}, {5, 48, 48, 2});
    set({35, 38, 39, 42, 52}, {2, 32, 48, 1});
    set({41, 51}, {1, 32, 48, 1});
    set({34}, {7, 32, 48, 1});
    set({36, 54}, {5, 32, 48, 1});
    set({37}, {3, 64, 48, 1});
    set({40}, {4, 32, 48, 1});
    set({53}, {2, 40, 48, 1});
    set({55}, {11, 40, 48, 1});
    set({57}, {5, 48, 32, 1});
    set({65}, {3, 32, 48, 1});
    return t;
}

std::vector<u8> Range(u8 first, u8 last)
{
    std::vector<u8> out;
    // The counter is an int because a u8 could never pass a last value of 255.
    for (int a = first; a <= last; ++a) out.push_back(static_cast<u8>(a));
    return out;
}

std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> out;
    for (const std::vector<u8>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

using Pairs = std::vector<std::pair<u8, u8>>;

// Each animation of `animations` with each figure of `figures`, animation-major.
Pairs Cross(std::initializer_list<int> animations, std::initializer_list<int> figures)
{
    Pairs out;
    for (int a : animations)
        for (int f : figures) out.emplace_back(static_cast<u8>(a), static_cast<u8>(f));
    return out;
}

Pairs JoinPairs(std::initializer_list<Pairs> parts)
{
    Pairs out;
    for (const Pairs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Row f lists the animations that exist for figure f. The lists also fix the entry numbers of the
// frames archive through BuildFrameEntryGrid, so adding or removing an id renumbers the entries
// after it.
std::array<std::vector<u8>, SCENE_FIGURE_COUNT> BuildFigureTable()
{
    const std::vector<u8> soldier =
        Join({Range(0, 4), Range(13, 16), {21, 22, 23}, Range(25, 29), {31, 33}, Range(43, 45)});
    return {{
        Join({Range(0, 21), {24, 25, 26, 30, 32}, Range(34, 43), {58, 59}}),
        Join({Range(0, 19), Range(38, 43), {60}}),
        Join({Range(0, 4), Range(13, 16), Range(21, 29), {31, 33}, Range(43, 45)}),
        soldier,
        soldier,
        Join({Range(0, 12), {15, 16, 17}, Range(38, 45)}),
        Join({{0}, Range(46, 50)}),
        Join({{0, 43}, Range(51, 57), {65}}),
        Join({{0, 13}, Range(61, 64)}),
        {0},
    }};
}

// Row s lists the (animation, figure) pairs loaded for frame set s, in loading order. A pair
// missing from BuildFigureTable has no archive entry, and CheckSceneData then refuses scenes that
// use the set.
std::array<Pairs, SCENE_FRAME_SET_COUNT> BuildFrameSetTable()
{
    const std::initializer_list<int> officersAndAttendant = {0, 1, 5};
    const std::initializer_list<int> soldiers = {2, 3, 4};
    return {{
        JoinPairs({Cross({0}, officersAndAttendant), Cross({1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}), Cross({14, 17}, {0, 1})}),
        JoinPairs({Cross({0, 5, 6, 8, 9, 11, 12, 15}, officersAndAttendant), Cross({18, 19}, {0, 1}), {{65, 7}}}),
        JoinPairs({Cross({0, 1, 2, 3, 4, 12}, officersAndAttendant), Cross({13, 14}, {0, 1}),
                   Cross({16, 43}, officersAndAttendant)}),
        JoinPairs({Cross({0, 1, 2, 3, 4, 12, 13, 14, 15, 16}, {0, 1}), {{25, 0}}}),
        JoinPairs({Cross({0, 5, 6, 7, 8, 9, 10, 11, 12}, officersAndAttendant),
                   Cross({13, 14}, {0, 1}),
                   Cross({15}, officersAndAttendant),
                   {{65, 7}}}),
        JoinPairs({Cross({0, 2, 13, 14}, {0, 1}), {{20, 0}}, Cross({22, 23, 43, 44, 45}, soldiers)}),
        {{0, 0}, {1, 0}, {12, 0}, {13, 0}, {25, 0}, {26, 0}, {46, 6}, {47, 6}},
        JoinPairs({Cross({0, 2, 3, 13}, {0, 1, 2, 3, 4}), Cross({21}, {0, 2, 3, 4})}),
        JoinPairs({Cross({0}, {0, 2, 3, 4}),
                   Cross({1, 2, 3, 4}, soldiers),
                   Cross({29}, soldiers),
                   {{30, 0}},
                   Cross({31}, soldiers),
                   {{32, 0}},
                   Cross({33}, soldiers)}),
        JoinPairs({Cross({0}, {0, 2, 3, 4}), Cross({29}, soldiers), Cross({34, 35, 36, 37}, {0})}),
        Cross({38, 39, 40, 41, 42}, officersAndAttendant),
        JoinPairs({Cross({0, 3, 4}, officersAndAttendant),
                   Cross({21, 22, 23}, soldiers),
                   Cross({43}, {0, 1, 2, 3, 4, 5}),
                   Cross({44, 45}, soldiers),
                   {{46, 6}, {47, 6}, {48, 6}, {48, 6}}}),
        {{0, 0},
         {0, 1},
         {0, 8},
         {13, 8},
         {25, 0},
         {51, 7},
         {52, 7},
         {53, 7},
         {54, 7},
         {55, 7},
         {56, 7},
         {57, 7},
         {58, 0},
         {59, 0},
         {60, 1},
         {61, 8},
         {65, 7},
         {63, 8},
         {64, 8}},
        JoinPairs({Cross({0}, {0, 1, 2, 3, 4}), Cross({1}, {0, 1}), Cross({2, 3, 4}, {0, 1, 2, 3, 4}),
                   Cross({13, 16}, soldiers)}),
        JoinPairs({Cross({0, 1, 2, 3, 4, 12}, officersAndAttendant), Cross({51, 52, 53, 54, 56}, {7})}),
    }};
}

}  // namespace

// The row number is also the background's entry in the backgrounds archive; the masks follow from
// entry 9 on. The largest picture takes 400 * 256 / 2 = 51200 bytes, which must stay below the
// offset 55000 where PCMMem holds masks and PackMem the sprite frame.
const std::array<SceneBackground, SCENE_BACKGROUND_COUNT> g_sceneBackgrounds = {{
    {256, 208, 1, {Region(9, 96, 92, 56, 48, 0, 26, 40, 46), NO_REGION}},
    {256, 208, 1, {Region(10, 144, 144, 112, 64), NO_REGION}},
    {256, 208, 1, {Region(11, 0, 0, 256, 208, 0, 208, 96, 160), NO_REGION}},
    {256, 208, 1, {Region(12, 0, 0, 176, 160, -32, 208, 176, 104), NO_REGION}},
    {256, 208, 2, {Region(13, 0, 0, 88, 208), Region(14, 88, 160, 168, 48)}},
    {256, 208, 1, {Region(15, 120, 152, 136, 56), NO_REGION}},
    {256, 208, 2, {Region(16, 0, 88, 88, 80, 0, 76, 88, 32), Region(17, 104, 88, 152, 112, 0, 32, 152, 108)}},
    {400, 256, 0, {NO_REGION, NO_REGION}},
    {400, 256, 0, {NO_REGION, NO_REGION}},
}};
const std::array<SceneAnimation, SCENE_ANIMATION_COUNT> g_sceneAnimations = BuildAnimationTable();
const std::array<std::vector<u8>, SCENE_FIGURE_COUNT> g_figureAnimations = BuildFigureTable();
const std::array<std::vector<std::pair<u8, u8>>, SCENE_FRAME_SET_COUNT> g_sceneFrameSets = BuildFrameSetTable();

u32 SceneFrameCount(u32 animation)
{
    if (animation >= SCENE_ANIMATION_COUNT) return 0;
    const SceneAnimation& a = g_sceneAnimations[animation];
    // The factor 2 adds the mirrored frames, which are not stored. The default animation has 2 * 2
    // * 2 = 8 frames, unless the cap is lower.
    return std::min<u32>(2u * a.framesPerGroup * a.groups, SCENE_MAX_FRAMES);
}

u32 SceneFrameBytes(u32 animation)
{
    if (animation >= SCENE_ANIMATION_COUNT) return 0;
    const SceneAnimation& a = g_sceneAnimations[animation];
    // A pixel takes four bits: 32 * 48 / 2 = 768 bytes.
    return static_cast<u32>(a.width) * a.height / 2;
}

// Half of the frames are stored, so 8 frames of 768 bytes make an entry of 4 * 768 = 3072 bytes.
u32 SceneFrameEntrySize(u32 animation) { return SceneFrameCount(animation) / 2 * SceneFrameBytes(animation); }

// Numbers the archive entries animation by animation and, within one, by figure. Animation 0 is
// listed for figures 0 to 9 and gets entries 0 to 9; animation 1, listed for figures 0 to 5, gets
// 10 to 15. An id listed twice for one figure would use up two numbers and shift the later ones.
// Returns the number of entries.
u32 BuildFrameEntryGrid(SceneFrameGrid* grid)
{
    for (auto& row : *grid) row.fill(SCENE_NO_FRAME_ENTRY);
    u32 i = 0;
    for (u32 a = 0; a < SCENE_ANIMATION_COUNT; ++a)
        for (u32 f = 0; f < SCENE_FIGURE_COUNT; ++f)
            for (u8 listed : g_figureAnimations[f])
                if (listed == a) (*grid)[f][a] = static_cast<u16>(i++);
    return i;
}

u32 SceneFrameSetBytes(u32 frameSet)
{
    if (frameSet >= SCENE_FRAME_SET_COUNT) return 0;
    u32 total = 0;
    for (const auto& [a, f] : g_sceneFrameSets[frameSet]) total += SceneFrameEntrySize(a);
    return total;
}

SceneFrameChoice SelectSceneFrame(u32 frameCount, u32 k)
{
    if (frameCount < 2) return {false, 0, false};
    // With 8 frames, k = 6 shows stored frame 2 mirrored, and k = 2 shows the same frame as
    // stored. The remainder keeps a larger k within the stored frames.
    const u32 half = frameCount / 2;
    return {true, k % half, k >= half};
}

// Tells whether the sprite stands behind the region. With an edge, the sprite's left side must lie
// within the edge's span and its bottom row above the line. For the first background's region (96,
// 92) with edge (0, 26) to (40, 46), a sprite at x = 116 meets the line at 92 + 26 + 20 * 20 / 40
// = 128; 48 high, it is hidden at y = 80 (bottom row 127) but not at y = 90 (137).
bool SceneRegionHidesSprite(const SceneMaskRegion& region, i32 x, i32 y, i32 w, i32 h)
{
    const bool overlaps =
        x < region.x + region.width && region.x < x + w && y < region.y + region.height && region.y < y + h;
    if (!overlaps) return false;
    if (region.edgeX0 == SCENE_NO_EDGE) return true;
    if (x < region.x + region.edgeX0 || x > region.x + region.edgeX1) return false;
    i32 lineY = region.y + region.edgeY0;
    // A vertical edge would divide by zero; it keeps the height of its first point.
    if (region.edgeX1 != region.edgeX0)
        lineY += (region.edgeY1 - region.edgeY0) * (x - region.x - region.edgeX0) / (region.edgeX1 - region.edgeX0);
    return y + h - 1 < lineY;
}

// ---- The scripts

SceneEntryFault ReadSceneEntry(const u8* bytes, u32 size, SceneHeader* header, SceneRun* run)
{
    // run->scripts must already point to SCENE_SCRIPT_AREA writable bytes. On a fault the header
    // and run may be partly filled, so the caller must drop them.
    if (size < SCENE_HEADER_SIZE) return SceneEntryFault::Short;
    header->background = LoadU16Le(bytes);
    header->frameSet = LoadU16Le(bytes + 2);
    header->hasSprites = LoadU16Le(bytes + 4);
    // Cleared first because an entry may end before the script area does; the rest then reads as
    // zero commands.
    std::memset(run->scripts, 0, SCENE_SCRIPT_AREA);
    run->sprites.fill(SceneSprite{});
    run->tick = 0;
    run->marker = SCENE_NO_MARKER;
    if (header->hasSprites == 0) {
        // A scene without sprites takes background 0 and frame set 0 whatever its header holds, so
        // these two pass the range checks below.
        header->background = 0;
        header->frameSet = 0;
        for (SceneSprite& s : run->sprites) s.x = SPRITE_UNUSED;
    } else {
        if (size < SCENE_SCRIPTS_START) return SceneEntryFault::Short;
        for (u32 i = 0; i < SCENE_SPRITE_COUNT; ++i) {
            const u8* r = bytes + SCENE_HEADER_SIZE + i * SCENE_SPRITE_RECORD_SIZE;
            SceneSprite& s = run->sprites[i];
            s.x = static_cast<i16>(LoadU16Le(r));
            s.y = static_cast<i16>(LoadU16Le(r + 2));
            s.figure = LoadU16Le(r + 4);
            // Bytes 6 to 11 of the record are passed over.
            s.loopStart = static_cast<i16>(LoadU16Le(r + 12));
            s.loopCount = LoadU16Le(r + 14);
            s.animation = LoadU16Le(r + 16);
            s.frame = LoadU16Le(r + 18);
        }
        std::memcpy(run->scripts, bytes + SCENE_SCRIPTS_START, std::min(size - SCENE_SCRIPTS_START, SCENE_SCRIPT_AREA));
    }
    for (SceneSprite& s : run->sprites) {
        s.delay = SPRITE_OPENING_DELAY;
        s.position = 0;
        s.wakeTick = 0;
    }
    // Checked here because later code indexes the background and frame set tables with these
    // numbers unchecked.
    if (header->background >= SCENE_BACKGROUND_COUNT) return SceneEntryFault::BadBackground;
    if (header->frameSet >= SCENE_FRAME_SET_COUNT) return SceneEntryFault::BadFrameSet;
    return SceneEntryFault::None;
}

SceneCommand GetSpriteCommand(const u8* scripts, u32 sprite, u32 position)
{
    SceneCommand c{};
    // Outside the script the answer is a command of zeros, so a position that has run past the
    // last command reads no foreign bytes.
    if (sprite >= SCENE_SPRITE_COUNT || position >= SCENE_SCRIPT_COMMANDS) return c;
    std::memcpy(c.data(), scripts + sprite * SCENE_SCRIPT_SIZE + position * SCENE_COMMAND_SIZE, SCENE_COMMAND_SIZE);
    return c;
}

// Carries out one command on a sprite. RunSceneScripts adds 1 to the position afterwards, so a
// jump target set here is the command before the one that runs next.
void RunSpriteCommand(SceneRun* run, u32 sprite, const SceneCommand& c)
{
    SceneSprite& s = run->sprites[sprite];
    const u16 word1 = static_cast<u16>(c[1] | (c[2] << 8));
    const u16 word3 = static_cast<u16>(c[3] | (c[4] << 8));
    switch (c[0]) {
        case SCENE_CODE_RESTART:
            s.x = SPRITE_OFF_STAGE_X;
            s.y = SPRITE_OFF_STAGE_Y;
            // After the caller's step the script goes on at command 1; command 0 is not run again.
            // wakeTick is set to an absolute tick, not added to.
            s.position = 0;
            s.delay = c[1];
            s.wakeTick = static_cast<u16>(c[2] | (c[3] << 8));
            break;
        case SCENE_CODE_STEP:
            // Offsets are bytes with 128 as zero: 130 moves by 2, 120 by -8.
            s.x = static_cast<i16>(s.x + c[1] - 128);
            s.y = static_cast<i16>(s.y + c[2] - 128);
            s.animation = c[3];
            s.frame = c[4];
            // A step uses up time by adding the delay to the wake tick; placing, delay and loop
            // commands leave it alone and so run on within the same tick.
            s.wakeTick = static_cast<u16>(s.wakeTick + s.delay);
            break;
        case SCENE_CODE_PLACE:
            s.x = static_cast<i16>(word1);
            s.y = static_cast<i16>(word3);
            break;
        case SCENE_CODE_DELAY: s.delay = c[1]; break;
        case SCENE_CODE_MARKER: run->marker = c[1]; break;
        case SCENE_CODE_LOOP:
            // Remembers the loop command itself, so the jump back lands on the command after it
            // and the count is not set again.
            s.loopStart = static_cast<i16>(s.position);
            s.loopCount = word1;
            break;
        case SCENE_CODE_LOOP_END:
            // The count is the number of passes: 3 falls to 2 and 1, jumping back both times, then
            // to 0, and the script goes on below the loop.
            s.loopCount = static_cast<u16>(s.loopCount - 1);
            if (s.loopCount == 0) {
                s.loopStart = SPRITE_NO_LOOP;
            } else if (s.loopStart >= SPRITE_NO_LOOP && s.loopStart < static_cast<i16>(SCENE_SCRIPT_COMMANDS)) {
                // Without an open loop (-1) this goes back to command 0.
                s.position = static_cast<u16>(s.loopStart);
            } else {
                // A loop start from the file outside the script: the sprite ends here.
                s.position = SCENE_SCRIPT_COMMANDS - 1;
            }
            break;
        default: break;
    }
}

// Runs the commands due at the current tick without advancing it; StepSceneTick does that. Answers
// a marker as soon as one is set, SCENE_ENDED at the tick limit or when no sprite has a command
// left, else SCENE_RUNNING. A sprite that reaches its end during the call still counts as running
// until the next one.
u32 RunSceneScripts(SceneRun* run)
{
    if (run->tick >= SCENE_TICK_LIMIT) return SCENE_ENDED;
    bool finished = true;
    for (u32 i = 0; i < SCENE_SPRITE_COUNT; ++i) {
        SceneSprite& s = run->sprites[i];
        if (s.figure == SPRITE_SWITCHED_OFF || s.x == SPRITE_UNUSED ||
            GetSpriteCommand(run->scripts, i, s.position)[0] == SCENE_CODE_END)
            continue;
        finished = false;
        // The cap ends the turn of a script that never moves its wake tick on, such as a loop of
        // steps with delay 0.
        for (u32 n = 0; n < SCENE_COMMANDS_PER_TICK && run->tick >= s.wakeTick; ++n) {
            const SceneCommand c = GetSpriteCommand(run->scripts, i, s.position);
            if (c[0] == SCENE_CODE_END) break;
            RunSpriteCommand(run, i, c);
            // Advanced before the marker is returned, so the next call goes on after the marker
            // command instead of meeting it again.
            s.position = static_cast<u16>(s.position + 1);
            if (run->marker != SCENE_NO_MARKER) {
                const u32 marker = run->marker;
                run->marker = SCENE_NO_MARKER;
                return marker;
            }
        }
    }
    return finished ? SCENE_ENDED : SCENE_RUNNING;
}

// Looks at command 0, not the current one: a sprite whose script has finished stays on the stage,
// while one with an empty script is not drawn.
bool IsSceneSpriteShown(const SceneRun& run, u32 sprite)
{
    const SceneSprite& s = run.sprites[sprite];
    return s.figure != SPRITE_SWITCHED_OFF && s.x != SPRITE_UNUSED &&
           GetSpriteCommand(run.scripts, sprite, 0)[0] != SCENE_CODE_END;
}

// Orders the sprites by y, so one further down is painted later and covers those behind it. Equal
// y values keep slot order because the sort is stable.
std::vector<u32> SceneDrawOrder(const SceneRun& run)
{
    std::array<u32, SCENE_SPRITE_COUNT> keys{}, slots{};
    i32 n = 0;
    for (u32 i = 0; i < SCENE_SPRITE_COUNT; ++i) {
        if (!IsSceneSpriteShown(run, i)) continue;
        // Widened with its sign, so y = -8 becomes 0xFFFFFFF8, which OrderPairSigned reads as -8
        // again and puts before 0.
        keys[static_cast<size_t>(n)] = static_cast<u32>(static_cast<i32>(run.sprites[i].y));
        slots[static_cast<size_t>(n)] = i;
        ++n;
    }
    BubbleSortByKeys(n, true, OrderPairSigned, keys.data(), slots.data(), nullptr);
    return std::vector<u32>(slots.begin(), slots.begin() + n);
}

// ---- The scene window

namespace {

constexpr u32 SCENE_SPRITE_FRAME_OFFSET = 55000;  // in PackMem
constexpr u32 SCENE_SPRITE_MASK_OFFSET = 60000;  // in PackMem
constexpr u32 SCENE_MASKS_OFFSET = 55000;  // in PCMMem
constexpr u32 SCENE_POOL_BYTES = 65535;  // of MGMem, PackMem and PCMMem that a scene borrows
// Where the frames start in WindowMem; the bytes below are saved to swap while the scene is open.
constexpr u32 FRAME_AREA_COMPACT = 65536;
constexpr u32 FRAME_AREA_OTHER = 131072;
// How long the opening waits for a sound effect to stop, in frame ticks.
constexpr u32 SOUND_STOP_WAIT_TICKS = 30;
constexpr u32 SCENE_WINDOW_MARGIN = 8;

// Handed out when a scene cannot be opened, so callers can read and set sprites without testing
// for failure.
std::array<SceneSprite, SCENE_SPRITE_COUNT> g_scratchSprites;

enum class OpenFault { None, Missing, Damaged, NoRoom };

struct OpenFailure {
    OpenFault fault = OpenFault::None;
    const char* file = "";
};

// Drops a two-character drive prefix: "D:NAME" becomes "NAME". Testing the first character keeps
// an empty name from being read past its end.
const char* FileName(const char* name) { return name[0] != '\0' && name[1] == ':' ? name + 2 : name; }

// Missing work areas are reported on stderr alone; a missing or damaged file also shows a message
// box.
void ReportOpenFailure(u32 scene, const OpenFailure& f)
{
    if (f.fault == OpenFault::NoRoom) {
        std::fprintf(stderr, "heshuan: scene %u cannot be shown: its work areas are not there\n",
                     static_cast<unsigned>(scene));
        return;
    }
    const bool missing = f.fault == OpenFault::Missing;
    std::fprintf(stderr, "heshuan: scene %u cannot be shown: data file %s is %s\n", static_cast<unsigned>(scene),
                 FileName(f.file), missing ? "missing" : "damaged");
    if (missing)
        ShowErrorBox("找不到数据文件 %s，无法播放场面 %u。"_gbk, FileName(f.file), scene);
    else
        ShowErrorBox("数据文件 %s 已损坏，无法播放场面 %u。"_gbk, FileName(f.file), scene);
}

bool OpenSceneArchive(IndexedArchive* archive, const char* name, OpenFailure* failure)
{
    if (!OpenIndexedArchive(archive, name, FILE_MODE_READ)) {
        *failure = {OpenFault::Missing, name};
        return false;
    }
    // Checked once on opening; on failure the archive is closed here, so the caller has nothing to
    // undo.
    if (!ArchiveEntriesFit(archive)) {
        CloseIndexedArchive(archive);
        *failure = {OpenFault::Damaged, name};
        return false;
    }
    return true;
}

// Reads an entry that must be exactly `size` bytes into the block at offset.
bool ReadExactEntry(IndexedArchive* archive, u32 entry, MemoryBlock* block, u32 offset, u32 size)
{
    // The offset is compared first, so the unsigned subtraction cannot wrap when it lies past the
    // block.
    if (GetArchiveEntrySize(archive, entry) != size || block->data == nullptr || offset > block->size ||
        size > block->size - offset)
        return false;
    return ReadArchiveEntry(archive, entry, block->data + offset, size) == size;
}

void StopSoundForScene()
{
    StopSoundEffect();
    // The wait is bounded, so an effect that does not stop delays the scene by at most 30 frame
    // ticks.
    for (u32 n = 0; n < SOUND_STOP_WAIT_TICKS && IsSoundEffectPlaying(); ++n) WaitFrameTick();
    g_wavePlayer.currentEffect = NO_EFFECT;
}

// The scene entry into PackMem and from there into the window.
bool LoadSceneScript(CommandAnimationWindow* w, u32 scene, OpenFailure* failure)
{
    IndexedArchive archive;
    if (!OpenSceneArchive(&archive, SCENE_SCRIPTS_FILE, failure)) return false;
    const u32 size = GetArchiveEntrySize(&archive, scene);
    // An empty entry, or one larger than PackMem, counts as not read and ends up as a damaged
    // file.
    const u32 read = g_packMem.data != nullptr && size != 0 && size <= g_packMem.size
                         ? ReadArchiveEntry(&archive, scene, g_packMem.data, g_packMem.size)
                         : 0;
    // PackMem is only a stopover: ReadSceneEntry copies what the scene needs, and
    // LoadSceneBackground later clears the block.
    CloseIndexedArchive(&archive);
    if (read == 0 || ReadSceneEntry(g_packMem.data, read, &w->header, &w->run) != SceneEntryFault::None) {
        *failure = {OpenFault::Damaged, SCENE_SCRIPTS_FILE};
        return false;
    }
    return true;
}

// Whether every entry the scene will read is there with its size, before anything is drawn.
bool CheckSceneData(CommandAnimationWindow* w, OpenFailure* failure)
{
    const SceneBackground& bg = g_sceneBackgrounds[w->header.background];
    bool fits =
        GetArchiveEntrySize(&w->backgroundsArchive, w->header.background) == static_cast<u32>(bg.width) * bg.height / 2;
    for (u32 r = 0; r < bg.regionCount; ++r) {
        const SceneMaskRegion& region = bg.regions[r];
        // Masks hold one bit per pixel: a 56 x 48 region takes 336 bytes.
        fits = fits && GetArchiveEntrySize(&w->backgroundsArchive, region.maskEntry) ==
                           static_cast<u32>(region.width) * region.height / 8;
    }
    if (!fits) {
        *failure = {OpenFault::Damaged, SCENE_BACKGROUNDS_FILE};
        return false;
    }
    for (const auto& [a, f] : g_sceneFrameSets[w->header.frameSet]) {
        const u16 e = w->grid[f][a];
        if (e == SCENE_NO_FRAME_ENTRY || GetArchiveEntrySize(&w->framesArchive, e) != SceneFrameEntrySize(a)) {
            *failure = {OpenFault::Damaged, SCENE_FRAMES_FILE};
            return false;
        }
    }
    const u32 frameBytes = SceneFrameSetBytes(w->header.frameSet);
    // The size is compared with the offset before the subtraction, which would otherwise wrap and
    // make a small block look large enough.
    if (g_windowMem.data == nullptr || g_windowMem.size < w->frameAreaOffset ||
        g_windowMem.size - w->frameAreaOffset < frameBytes || g_packMem.size < SCENE_POOL_BYTES ||
        g_pcmMem.size < SCENE_POOL_BYTES) {
        *failure = {OpenFault::NoRoom, ""};
        return false;
    }
    return true;
}

bool LoadSceneBackground(CommandAnimationWindow* w, u32 b)
{
    w->background = b;
    const SceneBackground& bg = g_sceneBackgrounds[b];
    std::memset(g_pcmMem.data, 0, SCENE_POOL_BYTES);
    std::memset(g_packMem.data, 0, SCENE_POOL_BYTES);
    const u32 bytes = static_cast<u32>(bg.width) * bg.height / 2;
    if (!ReadExactEntry(&w->backgroundsArchive, b, &g_pcmMem, 0, bytes)) return false;
    // The overlay was created over both blocks at offset 0, so both must start with the same
    // picture.
    std::memcpy(g_packMem.data, g_pcmMem.data, bytes);
    u32 c = SCENE_MASKS_OFFSET;
    for (u32 r = 0; r < bg.regionCount; ++r) {
        const SceneMaskRegion& region = bg.regions[r];
        const u32 size = static_cast<u32>(region.width) * region.height / 8;
        // Masks are packed one after another: for background 6 the first takes 88 * 80 / 8 = 880
        // bytes from 55000, and the second starts at 55880.
        w->regionOffsets[r] = c;
        if (!ReadExactEntry(&w->backgroundsArchive, region.maskEntry, &g_pcmMem, c, size)) return false;
        // The stored bits are inverted once here, so DecodeSpriteFrame can use them as they are.
        for (u32 i = 0; i < size; ++i) g_pcmMem.data[c + i] = static_cast<u8>(~g_pcmMem.data[c + i]);
        c += size;
    }
    return true;
}

// Packs the set's entries one after another in WindowMem. positionMap leads from an archive entry
// to an index in loadedOffsets, which holds the start relative to the frame area; three default
// entries start at 0, 3072 and 6144.
bool LoadSceneFrameSet(CommandAnimationWindow* w, u32 s)
{
    w->frameSet = s;
    std::fill(w->positionMap.begin(), w->positionMap.end(), SCENE_NO_FRAME_ENTRY);
    w->loadedOffsets.clear();
    u32 offset = 0;
    for (const auto& [a, f] : g_sceneFrameSets[s]) {
        const u16 e = w->grid[f][a];
        const u32 size = SceneFrameEntrySize(a);
        if (!ReadExactEntry(&w->framesArchive, e, &g_windowMem, w->frameAreaOffset + offset, size)) return false;
        // Must come before push_back, while the size is still the index of the new offset.
        w->positionMap[e] = static_cast<u32>(w->loadedOffsets.size());
        w->loadedOffsets.push_back(offset);
        offset += size;
    }
    return true;
}

// Close, destroy, and MGMem back as the scene found it.
void EndScene(CommandAnimationWindow* w)
{
    w->Close();
    w->Destroy(DESTROY_FREE);
    g_currentAnimationWindow = nullptr;
    if (g_mapGraphicsMem.data != nullptr)
        ReadSwapBlock(&g_temp2Mem, 0, g_mapGraphicsMem.data, std::min(g_mapGraphicsMem.size, SCENE_POOL_BYTES));
}

// The window set up, opened and loaded; on a fault it is closed again (the caller destroys it).
bool SetUpCommandAnimationWindow(CommandAnimationWindow* w, u32 scene, OpenFailure* failure)
{
    StopSoundForScene();
    if (!OpenSceneArchive(&w->framesArchive, SCENE_FRAMES_FILE, failure)) return false;
    if (!OpenSceneArchive(&w->backgroundsArchive, SCENE_BACKGROUNDS_FILE, failure)) return false;
    w->frameAreaOffset = IsCompactScreen() ? FRAME_AREA_COMPACT : FRAME_AREA_OTHER;
    if (w->scriptBlock->data == nullptr || w->scriptBlock->size < w->scriptOffset + SCENE_SCRIPT_AREA) {
        *failure = {OpenFault::NoRoom, ""};
        return false;
    }
    // ReadSceneEntry writes through this pointer, so it must be set before the script is loaded.
    w->run.scripts = w->scriptBlock->data + w->scriptOffset;
    if (!LoadSceneScript(w, scene, failure)) return false;
    w->positionMap.assign(BuildFrameEntryGrid(&w->grid) + 1, SCENE_NO_FRAME_ENTRY);
    // Done before the popup opens, so bad data is refused without showing an empty scene.
    if (!CheckSceneData(w, failure)) return false;

    const SceneBackground& bg = g_sceneBackgrounds[w->header.background];
    const i32 ww = bg.width + 2 * SCENE_WINDOW_MARGIN;
    const i32 wh = bg.height + 2 * SCENE_WINDOW_MARGIN;
    // Centred, then rounded down to a multiple of 8: on a 600 high screen a 224 high window leaves
    // 376, half is 188, and y becomes 184.
    const i32 x = (g_screenRect.size.x - ww) / 2 / 8 * 8;
    const i32 y = (g_screenRect.size.y - wh) / 2 / 8 * 8;
    InitPopupWindowDefault(w, 0, x, y, ww, wh);
    w->overlayRect = {{x + 8, y + 8}, {bg.width, bg.height}};
    w->overlay.CreateOverlay(x + 8, y + 8, bg.width, bg.height, &g_packMem, 0, &g_pcmMem, 0, 1);
    w->overlay.refreshInterval = static_cast<i32>(GetMessageSpeed());
    w->OpenPopupWindow();
    // Taken after the popup has opened and put back before it closes, so closing finds the mark
    // that opening left.
    w->savedSwapUsed = g_swapUsed;
    g_swapUsed = 0;
    // True only when the whole copy was written, so Close does not restore from a partial one.
    w->windowMemSaved = WriteSwapBlock(&g_tempMem, 0, g_windowMem.data, w->frameAreaOffset) == w->frameAreaOffset;
    if (!LoadSceneBackground(w, w->header.background)) {
        *failure = {OpenFault::Damaged, SCENE_BACKGROUNDS_FILE};
        return false;
    }
    if (!LoadSceneFrameSet(w, w->header.frameSet)) {
        *failure = {OpenFault::Damaged, SCENE_FRAMES_FILE};
        return false;
    }
    // Set last, because Paint shows the composed picture as soon as this is true.
    w->loaded = true;
    return true;
}

}  // namespace

CommandAnimationWindow* g_currentAnimationWindow = nullptr;
SceneDrawCounts g_sceneDrawCounts;

// ResetCommandScenes comes here without Close, so the archives are closed here too.
void CommandAnimationWindow::Destroy(u32 flags)
{
    CloseIndexedArchive(&framesArchive);
    CloseIndexedArchive(&backgroundsArchive);
    overlay.DestroyOverlay();
    PopupWindow::Destroy(flags);
}

// Undoes the set-up and also serves a window that failed halfway: windowMemSaved and the open flag
// decide what there is to restore.
int CommandAnimationWindow::Close()
{
    loaded = false;
    // With an empty map GetFrameData answers null, so no frame is read from the WindowMem given
    // back below.
    positionMap = std::vector<u32>{};
    CloseIndexedArchive(&framesArchive);
    CloseIndexedArchive(&backgroundsArchive);
    if (windowMemSaved) {
        ReadSwapBlock(&g_tempMem, 0, g_windowMem.data, frameAreaOffset);
        windowMemSaved = false;
    }
    if ((flags & WINDOW_OPEN) != 0) g_swapUsed = savedSwapUsed;
    const int closed = ClosePopupWindow();
    g_wavePlayer.currentEffect = NO_EFFECT;
    return closed;
}

// Input does not drive the scene; StepCommandAnimation polls the buttons itself.
void CommandAnimationWindow::HandleEvent(InputEvent*) {}
void CommandAnimationWindow::HandleTick(InputEvent*) {}

void CommandAnimationWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    // Painted again over an open scene, the window shows the scene as last composed.
    if (loaded) {
        const u8* composed = overlay.ComposedImage();
        if (composed != nullptr) overlay.PutCanvasImage(0, 0, overlay.width, overlay.height, DRAW_MODE_COPY, composed);
    }
}

// Works out the fields that depend on the animation. currentFigure must be set before the call, as
// the entry comes from both. An unknown animation keeps the old frame size but gets 0 frames, so
// nothing is decoded.
void CommandAnimationWindow::SelectSpriteAnimation(u32 animation)
{
    currentAnimation = animation;
    frameCount = SceneFrameCount(animation);
    if (animation < SCENE_ANIMATION_COUNT) {
        frameWidth = g_sceneAnimations[animation].width;
        frameHeight = g_sceneAnimations[animation].height;
    }
    currentEntry = GetFrameEntry(animation, currentFigure);
}

u16 CommandAnimationWindow::GetFrameEntry(u32 animation, u32 figure) const
{
    if (animation >= SCENE_ANIMATION_COUNT || figure >= SCENE_FIGURE_COUNT) return SCENE_NO_FRAME_ENTRY;
    return grid[figure][animation];
}

// Goes from animation and figure to the archive entry, from there to the loaded index and its
// offset. Null means the pair does not exist or is not in the loaded frame set.
const u8* CommandAnimationWindow::GetFrameData(u32 animation, u32 figure) const
{
    const u16 e = GetFrameEntry(animation, figure);
    if (e == SCENE_NO_FRAME_ENTRY || e >= positionMap.size()) return nullptr;
    const u32 group = positionMap[e];
    if (group >= loadedOffsets.size()) return nullptr;
    return g_windowMem.data + frameAreaOffset + loadedOffsets[group];
}

// Prepares frame k of the current animation at PackMem offset 55000 and clears the parts hidden at
// (x, y). The largest frame, 64 x 48, takes 1536 bytes and so ends before the mask at 60000. False
// means there is nothing to draw.
bool CommandAnimationWindow::DecodeSpriteFrame(u32 k, i32 x, i32 y)
{
    const SceneFrameChoice choice = SelectSceneFrame(frameCount, k);
    if (!choice.shown) return false;
    const u8* data = GetFrameData(currentAnimation, currentFigure);
    if (data == nullptr) {
        ++g_sceneDrawCounts.framesNotLoaded;
        return false;
    }
    const u32 bytes = frameWidth * frameHeight / 2;
    // Stored frame 2 of a 32 x 48 animation starts 2 * 768 = 1536 bytes into the entry.
    const u8* source = data + choice.stored * bytes;
    u8* frame = g_packMem.data + SCENE_SPRITE_FRAME_OFFSET;
    if (choice.mirrored)
        MirrorPlanarRows(source, static_cast<int>(frameWidth), static_cast<int>(frameHeight), frame);
    else
        std::memcpy(frame, source, bytes);
    u8* mask = g_packMem.data + SCENE_SPRITE_MASK_OFFSET;
    std::memset(mask, 0, bytes);
    const SceneBackground& bg = g_sceneBackgrounds[background];
    const i32 w = static_cast<i32>(frameWidth), h = static_cast<i32>(frameHeight);
    for (u32 r = 0; r < bg.regionCount; ++r) {
        const SceneMaskRegion& region = bg.regions[r];
        if (!SceneRegionHidesSprite(region, x, y, w, h)) continue;
        // The position is relative to the region and can be negative: a sprite at x = 80 starts at
        // -16 in a region at 96.
        BlitByteRect(g_pcmMem.data + regionOffsets[r], region.width, region.height, x - region.x, y - region.y, w, h,
                     mask);
        BlitMaskRect(frame, w, h, 0, 0, w, h, MASK_STYLE_CLEAR, mask);
    }
    return true;
}

void CommandAnimationWindow::DrawSceneSprites()
{
    // Drawing uses the current sprite fields as its working state, so they are kept and put back
    // at the end.
    const u32 savedSprite = currentSprite, savedFigure = currentFigure, savedAnimation = currentAnimation;
    for (u32 i : SceneDrawOrder(run)) {
        const SceneSprite& s = run.sprites[i];
        currentSprite = i;
        currentFigure = s.figure;
        SelectSpriteAnimation(s.animation);
        if (!DecodeSpriteFrame(s.frame, s.x, s.y)) continue;
        // This test feeds the count alone; the overlay gets the sprite either way.
        if (s.x < overlay.width && s.x + static_cast<i32>(frameWidth) > 0 && s.y < overlay.height &&
            s.y + static_cast<i32>(frameHeight) > 0)
            g_sceneDrawCounts.spritesOnStage |= 1u << i;
        overlay.DrawOverlayImage(s.x, s.y, static_cast<int>(frameWidth), static_cast<int>(frameHeight), 1, &g_packMem,
                                 static_cast<i32>(SCENE_SPRITE_FRAME_OFFSET));
    }
    // Refreshed once after the last sprite, so the window does not show a half-drawn stage.
    overlay.RefreshOverlay(0);
    currentSprite = savedSprite;
    currentFigure = savedFigure;
    // Called after the figure is back, so frame count, size and entry fit the restored pair again.
    SelectSpriteAnimation(savedAnimation);
}

u32 CommandAnimationWindow::StepSceneTick(bool paced)
{
    const u32 r = RunSceneScripts(&run);
    // A marker leaves before drawing and before the tick moves, so the next call runs the
    // remaining commands of the same tick.
    if (r != SCENE_RUNNING && r != SCENE_ENDED) return r;
    // Paced, ticks 0, 3, 6 and so on are drawn; unpaced, the scripts just run on.
    if (paced && run.tick % 3 == 0) DrawSceneSprites();
    if (r == SCENE_ENDED) return SCENE_ENDED;
    ++run.tick;
    return SCENE_RUNNING;
}

// ---- For the commands

SceneSprite* OpenCommandAnimation(u32 scene, u32 clickEnds)
{
    // One scene at a time: one left open would have the pools taken from under it.
    if (g_currentAnimationWindow != nullptr) EndScene(g_currentAnimationWindow);
    // The scripts will overwrite the start of MGMem, so it is saved first; EndScene reads it back.
    if (g_mapGraphicsMem.data != nullptr)
        WriteSwapBlock(&g_temp2Mem, 0, g_mapGraphicsMem.data, std::min(g_mapGraphicsMem.size, SCENE_POOL_BYTES));
    g_sceneDrawCounts = {};
    auto* w = new CommandAnimationWindow;
    w->clickEnds = clickEnds;
    w->scriptBlock = &g_mapGraphicsMem;
    w->scriptOffset = 0;
    w->overlay.InitOverlay();
    w->overlayRect = {{40, 48}, {400, 256}};
    g_currentAnimationWindow = w;
    OpenFailure failure;
    if (!SetUpCommandAnimationWindow(w, scene, &failure)) {
        // The scene is taken down before the report, so the message box appears with the borrowed
        // blocks restored.
        EndScene(w);
        ReportOpenFailure(scene, failure);
        g_scratchSprites.fill(SceneSprite{});
        return g_scratchSprites.data();
    }
    return w->run.sprites.data();
}

// Runs ticks until a marker or the end. A button ends the scene when clickEnds is set, even if a
// marker came up in that tick; otherwise the rest of this call runs unpaced. At the end the window
// is gone and the sprite pointer with it.
u32 StepCommandAnimation(u32 paced)
{
    CommandAnimationWindow* w = g_currentAnimationWindow;
    if (w == nullptr) return SCENE_ENDED;
    bool p = paced != 0;
    bool clicked = false;
    u32 r;
    do {
        r = w->StepSceneTick(p);
        if (IsAnyButtonDown()) {
            if (w->clickEnds != 0)
                r = SCENE_ENDED;
            else
                p = false;
            clicked = true;
        }
    } while (r == SCENE_RUNNING);
    if (r == SCENE_ENDED) {
        // Waits for the release, so the click that cut the scene short is not taken by whatever
        // comes next.
        WaitButtonsReleased();
        if (p && !clicked) WaitMessagePause(1);
        EndScene(w);
        return SCENE_ENDED;
    }
    // The ticks skipped after a click were not drawn, so the stage is brought up to date at the
    // marker.
    if (paced != 0 && !p) w->DrawSceneSprites();
    return r;
}

// Returns a marker, with the window still open, if the scripts reach one before the end.
u32 PlayCommandAnimation(u32 scene)
{
    OpenCommandAnimation(scene, 1);
    return StepCommandAnimation(1);
}

// Starts the open scene's scripts again from tick 0 and runs them undrawn up to the wanted marker.
// Positions on stage, delays and loop counts keep their present values.
u32 RunCommandAnimationUntil(SceneSprite* sprites, u32 result)
{
    CommandAnimationWindow* w = g_currentAnimationWindow;
    // The array handed out by a failed opening does not belong to the window and is turned away
    // here.
    if (w == nullptr || sprites != w->run.sprites.data()) return SCENE_ENDED;
    for (SceneSprite& s : w->run.sprites) {
        s.position = 0;
        s.wakeTick = 0;
    }
    w->run.tick = 0;
    u32 r;
    do r = StepCommandAnimation(0);
    while (r != result && r != SCENE_ENDED);
    return r;
}

u32 WaitCommandAnimationResult(u32 result)
{
    u32 r;
    // Other markers are passed over. Each step starts paced again, so a click speeds things up
    // only as far as the next marker.
    do r = StepCommandAnimation(1);
    while (r != result && r != SCENE_ENDED);
    return r;
}

void SetSpriteFigureForOfficer(SceneSprite* sprites, u32 index, u32 officer)
{
    if (index >= SCENE_SPRITE_COUNT) return;
    // Equal values give the fighter: war 70 and politics 70 is not below.
    sprites[index].figure = GetOfficerWar(officer) < GetOfficerPolitics(officer) ? FIGURE_SCHOLAR : FIGURE_FIGHTER;
}

// Adds the sprite's place to the window's corner: (184, 128) and (40, 60) give (224, 188). Without
// an open scene, or with an index out of range, the answer is (0, 0).
Point GetAnimationSpritePosition(SceneSprite* sprites, u32 index)
{
    const CommandAnimationWindow* w = g_currentAnimationWindow;
    if (w == nullptr || index >= SCENE_SPRITE_COUNT) return {0, 0};
    const Point corner = w->GetScreenOrigin();
    return {corner.x + sprites[index].x, corner.y + sprites[index].y};
}

SceneSprite* OpenCommandScene(u32 scene, u32 clickEnds, std::initializer_list<u32> officers)
{
    SceneSprite* sprites = OpenCommandAnimation(scene, clickEnds);
    u32 i = 0;
    for (u32 officer : officers) {
        if (officer != NO_OFFICER && sprites[i].figure != SPRITE_SWITCHED_OFF)
            SetSpriteFigureForOfficer(sprites, i, officer);
        // The slot advances for NO_OFFICER as well, so an officer's place in the list is the
        // sprite's number; officers beyond the last sprite are ignored.
        if (++i == SCENE_SPRITE_COUNT) break;
    }
    return sprites;
}

// False means the scene ended first, by itself or by a click, and is already closed.
bool WaitForSceneMarker(u32 marker) { return WaitCommandAnimationResult(marker) == marker; }

// Asking for SCENE_ENDED matches no earlier marker, so the loop runs through to the end.
void PlaySceneToEnd() { WaitCommandAnimationResult(SCENE_ENDED); }

// Runs the rest without drawing or the closing pause and leaves the scene closed.
void FinishSceneSilently()
{
    CommandAnimationWindow* w = g_currentAnimationWindow;
    if (w == nullptr) return;
    u32 r;
    do r = StepCommandAnimation(0);
    while (r != SCENE_ENDED);
}

void PlayCommandScene(u32 scene, u32 clickEnds, std::initializer_list<u32> officers)
{
    OpenCommandScene(scene, clickEnds, officers);
    PlaySceneToEnd();
}

void ResetCommandScenes()
{
    if (g_currentAnimationWindow != nullptr) {
        // Drops the scene without EndScene, so MGMem is not written back. Clearing the flag first
        // keeps a Close reached during destruction from copying the saved bytes into WindowMem.
        g_currentAnimationWindow->windowMemSaved = false;
        g_currentAnimationWindow->Destroy(DESTROY_FREE);
    }
    g_currentAnimationWindow = nullptr;
    g_sceneDrawCounts = {};
}
