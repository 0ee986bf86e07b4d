// The command scenes: short animations in a framed window, small figures moving over a fixed
// background, each of up to 20 sprites driven by a script of five-byte commands. A script may
// stop at a numbered marker, where the caller shows its speech windows before letting the scene
// go on; a click ends the scene or hurries it to its next stop, as the caller chooses.
//
// Three indexed archives hold the data: CANMA.HN the figure frames (one entry per animation and
// figure pair, animation-major), CANMB.HN the backgrounds 0-8 and their one-bit foreground masks
// (entries 9-17), CANMD.HN the scenes. The tables that tie them together are fixed, below.
//
// Scene entry: a 28-byte header (background, frame set, has sprites: u16 each), 20 sprite
// records of 40 bytes, then the scripts, sprite i's at 828 + 1,000 i (up to 200 commands); what
// the entry does not cover is an empty script.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive.h"
#include "platform/canvas.h"
#include "toolkit/modal.h"

constexpr const char* SCENE_FRAMES_FILE = "A:CANMA.HN";
constexpr const char* SCENE_BACKGROUNDS_FILE = "A:CANMB.HN";
constexpr const char* SCENE_SCRIPTS_FILE = "A:CANMD.HN";

constexpr u32 SCENE_SPRITE_COUNT = 20;
constexpr u32 SCENE_HEADER_SIZE = 28;
constexpr u32 SCENE_SPRITE_RECORD_SIZE = 40;
constexpr u32 SCENE_SCRIPTS_START = SCENE_HEADER_SIZE + SCENE_SPRITE_COUNT * SCENE_SPRITE_RECORD_SIZE;  // 828
constexpr u32 SCENE_COMMAND_SIZE = 5;
constexpr u32 SCENE_SCRIPT_COMMANDS = 200;
constexpr u32 SCENE_SCRIPT_SIZE = 1000;
constexpr u32 SCENE_SCRIPT_AREA = SCENE_SPRITE_COUNT * SCENE_SCRIPT_SIZE;  // 20,000
// A script that keeps jumping back without waiting yields after this many commands in one tick.
constexpr u32 SCENE_COMMANDS_PER_TICK = 256;
// Wake ticks are 16-bit: a scene still running at this tick is over.
constexpr u32 SCENE_TICK_LIMIT = 0xFFFF;

constexpr u32 SCENE_BACKGROUND_COUNT = 9;
constexpr u32 SCENE_MASK_FIRST_ENTRY = 9;
constexpr u32 SCENE_ANIMATION_COUNT = 66;
constexpr u32 SCENE_FIGURE_COUNT = 10;
constexpr u32 SCENE_FRAME_SET_COUNT = 15;
constexpr u32 SCENE_FRAME_ENTRY_COUNT = 180;
constexpr u32 SCENE_MAX_FRAMES = 32;
constexpr u16 SCENE_NO_FRAME_ENTRY = 0xFFFF;

// Step results: still running (only inside a step), the scene ended (its window is gone), or a
// marker 0-255.
constexpr u32 SCENE_RUNNING = 0xFFFF;
constexpr u32 SCENE_ENDED = 0xFFFE;
constexpr u32 SCENE_NO_MARKER = 0xFFFF;

constexpr i16 SPRITE_UNUSED = 0x7FFF;  // x of a slot not in use
constexpr u16 SPRITE_SWITCHED_OFF = 0xFFFF;  // figure of a sprite not shown for the rest of the scene
constexpr i16 SPRITE_NO_LOOP = -1;
constexpr u16 SPRITE_OPENING_DELAY = 3;
constexpr i16 SPRITE_OFF_STAGE_X = -32;
constexpr i16 SPRITE_OFF_STAGE_Y = -48;

// The officer looks: a fighter, and a scholar for an officer whose war is below his politics.
constexpr u16 FIGURE_FIGHTER = 0;
constexpr u16 FIGURE_SCHOLAR = 1;

// Script codes (byte 0 of a command).
constexpr u8 SCENE_CODE_END = 0;
constexpr u8 SCENE_CODE_RESTART = 1;  // off stage, delay := b1, wake at tick b2-3, command 1 next
constexpr u8 SCENE_CODE_STEP = 3;  // move by (b1 - 128, b2 - 128), show animation b3 frame b4, wait
constexpr u8 SCENE_CODE_PLACE = 4;  // x := b1-2, y := b3-4
constexpr u8 SCENE_CODE_DELAY = 5;  // delay := b1
constexpr u8 SCENE_CODE_MARKER = 6;  // the step returns marker b1
constexpr u8 SCENE_CODE_NOTHING = 7;
constexpr u8 SCENE_CODE_LOOP = 8;  // the commands up to the next code 9 run b1-2 times
constexpr u8 SCENE_CODE_LOOP_END = 9;

struct SceneHeader {
    u16 background = 0;
    u16 frameSet = 0;
    u16 hasSprites = 0;  // 0: no sprites
};

struct SceneSprite {
    i16 x = SPRITE_UNUSED;
    i16 y = SPRITE_UNUSED;
    u16 figure = 0;
    u16 delay = 6;  // ticks a shown frame lasts
    u16 position = 0;  // the next command
    u16 wakeTick = 0;
    i16 loopStart = SPRITE_NO_LOOP;
    u16 loopCount = 0;
    u16 animation = 0;
    u16 frame = 0;
};

using SceneCommand = std::array<u8, SCENE_COMMAND_SIZE>;

// ---- Fixed tables

struct SceneMaskRegion {
    u16 maskEntry;  // the CANMB.HN entry holding its mask, rows of width / 8 bytes
    i16 x, y;
    u16 width, height;
    // The line that separates standing behind the object from standing in front of it,
    // relative to the region's corner; x0 = -1: none (the region always hides).
    i16 edgeX0, edgeY0, edgeX1, edgeY1;
};
constexpr i16 SCENE_NO_EDGE = -1;

struct SceneBackground {
    u16 width, height;
    u16 regionCount;  // 0-2
    std::array<SceneMaskRegion, 2> regions;
};

struct SceneAnimation {
    u8 framesPerGroup, width, height, groups;
};

extern const std::array<SceneBackground, SCENE_BACKGROUND_COUNT> g_sceneBackgrounds;
extern const std::array<SceneAnimation, SCENE_ANIMATION_COUNT> g_sceneAnimations;
// The animations each figure has, in order.
extern const std::array<std::vector<u8>, SCENE_FIGURE_COUNT> g_figureAnimations;
// The (animation, figure) pairs each frame set loads, in order.
extern const std::array<std::vector<std::pair<u8, u8>>, SCENE_FRAME_SET_COUNT> g_sceneFrameSets;

// min(2 x framesPerGroup x groups, 32); the first half are stored, the rest are mirrors; 0 for
// an animation not in the table.
u32 SceneFrameCount(u32 animation);
u32 SceneFrameBytes(u32 animation);  // one stored frame: width x height / 2
u32 SceneFrameEntrySize(u32 animation);  // the stored frames of one figure
// grid[figure][animation]: the CANMA.HN entry of the pair, SCENE_NO_FRAME_ENTRY when the figure
// lacks the animation. Returns the number of entries (180).
using SceneFrameGrid = std::array<std::array<u16, SCENE_ANIMATION_COUNT>, SCENE_FIGURE_COUNT>;
u32 BuildFrameEntryGrid(SceneFrameGrid* grid);
// Bytes the pairs of a frame set take in the frame area.
u32 SceneFrameSetBytes(u32 frameSet);

// Which stored frame shows frame k of an animation of frameCount frames, and whether mirrored;
// nothing is shown for fewer than 2 frames.
struct SceneFrameChoice {
    bool shown;
    u32 stored;
    bool mirrored;
};
SceneFrameChoice SelectSceneFrame(u32 frameCount, u32 k);
// Whether a region of the background hides a w x h sprite at (x, y): it must overlap the
// sprite, and where it has an edge the sprite must stand behind it (its bottom row above the
// edge line at x, with x within the edge's span).
bool SceneRegionHidesSprite(const SceneMaskRegion& region, i32 x, i32 y, i32 w, i32 h);

// ---- The scripts, without a screen

// The sprites and scripts of a scene as the interpreter runs them. scripts holds
// SCENE_SCRIPT_AREA bytes.
struct SceneRun {
    std::array<SceneSprite, SCENE_SPRITE_COUNT> sprites{};
    u8* scripts = nullptr;
    u32 tick = 0;
    u32 marker = SCENE_NO_MARKER;
};

enum class SceneEntryFault { None, Short, BadBackground, BadFrameSet };
// Reads a scene entry: the header, the sprites as the opening leaves them (delay 3, position 0,
// wake at 0) and the scripts (at most the 20 scripts' area; the rest cleared). An entry without
// sprites gets background 0, frame set 0 and 20 slots not in use. On a fault the outputs are
// unspecified.
SceneEntryFault ReadSceneEntry(const u8* bytes, u32 size, SceneHeader* header, SceneRun* run);
// Sprite i's command at a position; a position past the script reads as code 0.
SceneCommand GetSpriteCommand(const u8* scripts, u32 sprite, u32 position);
// One command, position not yet advanced (the caller adds 1); code 0 and unknown codes change
// nothing.
void RunSpriteCommand(SceneRun* run, u32 sprite, const SceneCommand& command);
// Runs every sprite that is awake at the current tick: a marker (the tick unchanged; the next
// call goes on from slot 0), SCENE_ENDED when every sprite has finished or the tick limit is
// reached, else SCENE_RUNNING (the caller draws and advances the tick).
u32 RunSceneScripts(SceneRun* run);
// A sprite that is drawn: switched on, in use, its script not empty.
bool IsSceneSpriteShown(const SceneRun& run, u32 sprite);
// The shown sprites from top to bottom of the screen (equal heights in slot order): each is
// drawn over the ones before it.
std::vector<u32> SceneDrawOrder(const SceneRun& run);

// ---- The scene window

class CommandAnimationWindow : public PopupWindow {
public:
    void Destroy(u32 flags) override;  // DeleteCommandAnimationWindow
    int Close() override;  // CloseCommandAnimationWindow
    void HandleEvent(InputEvent* event) override;  // ignored
    void HandleTick(InputEvent* event) override;  // ignored
    void Paint() override;  // PaintCommandAnimationWindow

    u32 clickEnds = 0;
    u32 savedSwapUsed = 0;
    OverlayWindow overlay;
    IndexedArchive framesArchive;
    IndexedArchive backgroundsArchive;
    MemoryBlock* scriptBlock = nullptr;
    u32 scriptOffset = 0;
    SceneFrameGrid grid{};
    std::vector<u32> positionMap;  // per CANMA.HN entry: its loaded group, SCENE_NO_FRAME_ENTRY if none
    std::vector<u32> loadedOffsets;  // per loaded group: its offset in the frame area
    std::array<u32, 2> regionOffsets{};  // of the masks in PCMMem
    SceneHeader header;
    SceneRun run;
    Rect overlayRect{};
    u32 currentSprite = 0;
    u32 frameSet = 0;
    u32 currentFigure = 0;
    u32 currentAnimation = 0;
    u32 currentEntry = SCENE_NO_FRAME_ENTRY;
    u32 background = 0;
    u32 frameCount = 0;
    u32 frameWidth = 32;
    u32 frameHeight = 48;
    u32 frameAreaOffset = 0;
    bool windowMemSaved = false;
    bool loaded = false;  // background and frames in place

    void SelectSpriteAnimation(u32 animation);
    u16 GetFrameEntry(u32 animation, u32 figure) const;
    // The frame data of a loaded pair, null when the pair is not loaded.
    const u8* GetFrameData(u32 animation, u32 figure) const;
    u32 StepSceneTick(bool paced);
    void DrawSceneSprites();
    // The current animation's frame k at (x, y) into PackMem, masked by the background; false
    // when nothing is to be drawn.
    bool DecodeSpriteFrame(u32 k, i32 x, i32 y);
};

// The open scene; null when none.
extern CommandAnimationWindow* g_currentAnimationWindow;

// What the drawing of the last scene opened met, for tests of the scene data: sprites skipped
// because their frames are not loaded, and which sprites (bit = slot) were drawn on the stage.
struct SceneDrawCounts {
    u32 framesNotLoaded = 0;
    u32 spritesOnStage = 0;
};
extern SceneDrawCounts g_sceneDrawCounts;

// Opens scene n (clickEnds 1: a click ends it; 0: a click hurries it to its next stop) and
// returns its sprite table. When the scene cannot be shown (a data file missing or damaged; a
// box names it) no window opens, the table returned is a scratch one and every step answers
// SCENE_ENDED.
SceneSprite* OpenCommandAnimation(u32 scene, u32 clickEnds);
// Plays until a marker or the end; with paced 0 nothing is drawn and nobody waits.
u32 StepCommandAnimation(u32 paced);
// Opens the scene so that a click ends it and plays it to its first stop.
u32 PlayCommandAnimation(u32 scene);
// Restarts every script and plays without drawing until the result; stops at the end too.
u32 RunCommandAnimationUntil(SceneSprite* sprites, u32 result);
// Plays with pacing until the result; stops at the end too. Returns the last result.
u32 WaitCommandAnimationResult(u32 result);
void SetSpriteFigureForOfficer(SceneSprite* sprites, u32 index, u32 officer);
Point GetAnimationSpritePosition(SceneSprite* sprites, u32 index);

// ---- For the commands

// Opens a scene with the officers standing for its first sprites, in order (NO_OFFICER keeps a
// sprite's own look). Which sprite is whom in each scene is listed with the free set's scenes.
SceneSprite* OpenCommandScene(u32 scene, u32 clickEnds, std::initializer_list<u32> officers);
// Waits for a marker; false when the scene ended first (it is closed then).
bool WaitForSceneMarker(u32 marker);
// Plays the rest of the scene to its end, drawn.
void PlaySceneToEnd();
// Ends the scene at once, without drawing what is left.
void FinishSceneSilently();
// Opens, plays to its end and closes a scene without markers.
void PlayCommandScene(u32 scene, u32 clickEnds, std::initializer_list<u32> officers);

// No scene open; the window of one left open is destroyed without restoring the pools.
void ResetCommandScenes();
