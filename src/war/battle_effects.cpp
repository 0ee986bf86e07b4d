/*
 * Plays the battle's animations straight on the main canvas. Picture effects first drop out when
 * the battle or the unit cannot be seen, then save the boxes they will cover, compose picture over
 * background in a work buffer, show it, wait, and put the saved boxes back. Work hands out the
 * same stretch of g_packMem to whichever effect asks, so one effect must end before another
 * starts. The click state is shared too: Begin clears it and Wait sets it, which is why Begin
 * comes before an effect's first wait. Arrows are drawn and erased with XOR lines, and the figures
 * at the end keep no background.
 */
#include "war/battle_effects.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/music.h"
#include "war/battle_graphics.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "world/ids.h"

u32 g_effectFramesWaited = 0;

namespace {

constexpr u32 CELL_BYTES = CELL_PICTURE_BYTES;
// The first three tables are offsets, picture counts and repeats by kind. The pictures lie close
// together at 512 bytes each: kind 0 has two, so 7168 + 1024 = 8192 is where kind 1 begins. Kinds
// 4 and 5 lie in swapped order, 12800 + 512 = 13312.
constexpr u32 LIST_EFFECT_BASES[9] = {7168, 8192, 9728, 11776, 13312, 12800, 14336, 16384, 18432};
constexpr u32 LIST_EFFECT_PICTURES[9] = {2, 3, 4, 2, 2, 1, 4, 4, 2};
constexpr u32 LIST_EFFECT_REPEATS[9] = {3, 3, 3, 1, 1, 3, 2, 2, 1};
constexpr u32 LIST_EFFECT_WAITS[9] = {16, 12, 14, 14, 14, 20, 12, 12, 14};
constexpr u32 WATER_GOD_KIND = 5;  // shows the background between its pictures
constexpr u32 ROUSE_FRAMES_BASE = 3072;
// Picture numbers count from 1 and pair with CLASH_WAITS step by step. One pass takes
// 4+2+3+4+4+2+3+3 = 25 frames; these waits are not doubled as those of the casts are.
constexpr u8 CLASH_ORDER[8] = {1, 2, 3, 5, 1, 4, 3, 5};
constexpr u8 CLASH_WAITS[8] = {4, 2, 3, 4, 4, 2, 3, 3};
constexpr u32 LOSS_STYLE = 1039;
constexpr u32 GAIN_STYLE = 1038;
constexpr u32 MAX_ARROW_STEPS = 250;
constexpr u32 FIGURE_COLOUR = 15;

// Rows stand in the order of CastingKind, which indexes them. The third number is how many
// pictures are read, the fourth how many steps are shown: the first row shows 7 pictures in 10
// steps. Offsets follow from the box size, 27136 + 7 * 64 * 64 / 2 = 41472 being the start of the
// fourth row. The largest row needs 9 * 3200 bytes plus two boxes of 3200, 35200 in all, which
// fits the work buffer.
const CastingAnimation CASTS[CASTING_KINDS] = {
    {64, 27136, 7, 10, {1, 2, 3, 1, 2, 3, 4, 5, 6, 7}, {7, 7, 7, 7, 7, 7, 8, 4, 8, 15}, 12},
    {80, 76288, 6, 6, {1, 2, 3, 4, 5, 6}, {10, 10, 2, 2, 3, 9}, 19},
    {80, 95488, 9, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {6, 6, 6, 6, 6, 6, 6, 6, 10}, 19},
    {64, 41472, 3, 7, {3, 1, 2, 1, 2, 1, 3}, {7, 7, 7, 7, 7, 7, 7}, 16},
    {64, 47616, 3, 8, {1, 2, 3, 2, 1, 2, 3, 2}, {14, 4, 14, 4, 14, 4, 14, 35}, 16},
    {64, 53760, 3, 8, {1, 2, 1, 2, 1, 2, 1, 3}, {10, 10, 10, 10, 10, 10, 10, 30}, 13},
    {64, 59904, 2, 8, {1, 2, 1, 2, 1, 2, 1, 2}, {10, 10, 10, 10, 10, 10, 10, 10}, 17},
    {64, 64000, 2, 6, {1, 2, 1, 2, 1, 2}, {10, 10, 10, 10, 10, 20}, NO_SOUND},
    {64, 68096, 4, 4, {1, 2, 3, 4}, {25, 15, 9, 11}, NO_SOUND},
};

// LoadTerrainPicture puts the map's tiles in the same pool, and no effect loads them again, so an
// overlap would spoil the field for the rest of the battle.
static_assert(EFFECT_WORK_BYTES <= TERRAIN_PICTURE_AT, "the effects would write over the terrain picture");

bool g_hurried = false;  // a click or key shortened the waits of the running effect

bool Shown() { return !IsBattleUnseen(); }

// A work buffer in "PackMem"; every effect keeps below the terrain picture.
u8* Work(u32 offset, u32 bytes)
{
    // Where asserts are compiled out, the next line still answers null, and the callers then skip
    // the effect before drawing anything.
    assert(offset + bytes <= EFFECT_WORK_BYTES && "effect buffers must stay below the terrain picture");
    if (g_packMem.data == nullptr || offset + bytes > EFFECT_WORK_BYTES) return nullptr;
    return g_packMem.data + offset;
}

// Without this a click during one effect would also shorten the next one.
void Begin() { g_hurried = false; }

// Waits n frames, or one once a click or key came.
void Wait(u32 frames)
{
    // The click is looked for once, before the wait, so one that comes during a long wait takes
    // effect at the next. After it, steps are still shown, for one frame each.
    if (!g_hurried && PollClickOrKey()) g_hurried = true;
    const u32 n = g_hurried ? 1 : frames;
    WaitFrames(static_cast<int>(n));
    g_effectFramesWaited += n;
}

void StartSound(u32 sound)
{
    if (sound != NO_SOUND) PlaySoundEffectDefault(sound);
}

// With a sound: two tenths more (unless hurried), then it stops.
void EndSound(u32 sound)
{
    if (sound == NO_SOUND) return;
    // 12 frames are two tenths of a second at 60 frames a second. A click found by this very wait
    // cuts it to one frame.
    if (!g_hurried) Wait(12);
    StopSoundEffect();
}

Point CellOnScreen(u32 unit)
{
    // The view gives points relative to its own corner, so its origin is added to reach canvas
    // coordinates. Visibility is not tested here; callers do that first.
    const Point p = g_battleView.CellToViewPoint(GetUnitColumn(unit), GetUnitRow(unit));
    return {p.x + g_battleView.originX, p.y + g_battleView.originY};
}

bool Visible(u32 unit) { return Shown() && IsUnitVisible(unit); }

// A box kept inside the view.
Point KeepInView(i32 x, i32 y, i32 w, i32 h)
{
    const i32 left = g_battleView.originX, top = g_battleView.originY;
    const i32 right = left + g_battleView.width - w, bottom = top + g_battleView.height - h;
    // The outer max wins, so a box larger than the view is aligned to its left and top edges. With
    // the origin at 0 and a view 400 wide, an 80 box asked for at x 350 lands at 320.
    return {std::max(left, std::min(x, right)), std::max(top, std::min(y, bottom))};
}

void Save(i32 x, i32 y, i32 w, i32 h, u8* buffer) { g_mainCanvas.GetCanvasImage(x, y, w, h, buffer); }
void Put(i32 x, i32 y, i32 w, i32 h, const u8* buffer)
{
    g_mainCanvas.PutCanvasImage(x, y, w, h, DRAW_MODE_COPY, buffer);
}

// frame = background with the picture laid over it where the picture is not colour 0.
void Compose(u8* frame, const u8* background, const u8* picture, i32 w, i32 h)
{
    // Two pixels share a byte, so a 64 box takes 2048 bytes and an 80 box 3200. Copying the
    // background first leaves the saved one untouched, ready for the next picture and for the
    // final restore.
    const u32 bytes = static_cast<u32>(w * h / 2);
    std::memcpy(frame, background, bytes);
    BlitPlanarRect(frame, w, h, 0, 0, w, h, 1, picture);
}

const u8* Frame(u32 mgOffset) { return GetBlockPointer(&g_mapGraphicsMem, mgOffset); }

std::vector<u32> VisibleUnits(const u32* list)
{
    std::vector<u32> out;
    // Visibility is settled once here, so the same units are saved, drawn and restored. A null
    // list counts as empty.
    for (u32 i = 0; list != nullptr && list[i] != NO_OFFICER; ++i)
        if (Visible(list[i])) out.push_back(list[i]);
    return out;
}

// The point between two cells: the upper cell's bottom half in one column, else between the
// columns at the first cell's height.
Point Between(u32 a, u32 b)
{
    const Point pa = CellOnScreen(a), pb = CellOnScreen(b);
    // Points (64, 96) and (64, 128) give (64, 112), half over each cell. With different columns
    // the height comes from a alone, so the order of the arguments matters.
    if (GetUnitColumn(a) == GetUnitColumn(b)) return {pa.x, std::min(pa.y, pb.y) + 16};
    return {std::min(pa.x, pb.x) + 16, pa.y};
}

// Frames `order` (from 1) of `pictures` at the points, all at once, with the waits; the
// backgrounds are put back after.
void PlayFramesAt(const std::vector<Point>& at, u32 base, const u8* order, const u8* waits, u32 steps, u32 passes)
{
    const u32 n = static_cast<u32>(at.size());
    u8* saved = Work(0, n * CELL_BYTES);
    u8* frame = Work(n * CELL_BYTES, CELL_BYTES);
    if (saved == nullptr || frame == nullptr) return;
    // Backgrounds are saved before the first picture is drawn because the boxes may overlap;
    // saving and drawing in turn would catch a neighbour's picture and leave it on the screen. The
    // caller has already called Begin and started the sound.
    for (u32 i = 0; i < n; ++i) Save(at[i].x, at[i].y, 32, 32, saved + i * CELL_BYTES);
    for (u32 pass = 0; pass < passes; ++pass)
        for (u32 s = 0; s < steps; ++s) {
            DeferCanvasUpdate(0);
            for (u32 i = 0; i < n; ++i) {
                // Order numbers must start at 1 here: a 0 would wrap round to a huge offset.
                // PlayLightningStrike treats 0 as a bare step, this loop does not.
                Compose(frame, saved + i * CELL_BYTES, Frame(base + CELL_BYTES * (order[s] - 1u)), 32, 32);
                Put(at[i].x, at[i].y, 32, 32, frame);
            }
            DeferCanvasUpdate(1);
            Wait(waits[s]);
        }
    DeferCanvasUpdate(0);
    for (u32 i = 0; i < n; ++i) Put(at[i].x, at[i].y, 32, 32, saved + i * CELL_BYTES);
    DeferCanvasUpdate(1);
}

// A small generator of the arrows' paths of its own: the battle's random numbers stay as they
// are whether the battle is watched or not.
u32 g_visualRandom = 1;

u32 NextVisualRandom()
{
    // A xorshift step; a state of 0 would stay 0 for ever, so the seed must not be 0.
    u32& state = g_visualRandom;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Drawing the same line a second time takes it away again, which is how PlayArrowVolley erases
// without saving a background.
void XorLine(i32 x1, i32 y1, i32 x2, i32 y2) { g_mainCanvas.DrawCanvasLine(x1, y1, x2, y2, 0x10 | FIGURE_COLOUR); }

void Dot(i32 x, i32 y) { g_mainCanvas.DrawCanvasLine(x, y, x, y, FIGURE_COLOUR); }

}  // namespace

// A kind past the end gets the last row, CAST_COMBAT, instead of reading beyond the table.
const CastingAnimation& GetCastingAnimation(u32 kind) { return CASTS[std::min<u32>(kind, CASTING_KINDS - 1)]; }

bool PlayHanimeAnimation(i32 x, i32 y, i32 w, i32 h, u32 fileOffset, u32 byteCount, u32 frameCount, const u8* order,
                         const u8* waits, u32 sound)
{
    // An unseen battle counts as success, since false is kept for frames that could not be had.
    if (!Shown()) return true;
    const u32 box = static_cast<u32>(w * h / 2);
    // The work buffer holds the saved box, then the pictures from the file, then the composed
    // frame. For the first cast that is 2048 + 14336 + 2048 = 18432 bytes.
    u8* saved = Work(0, box);
    u8* pictures = Work(box, byteCount);
    u8* frame = Work(box + byteCount, box);
    if (saved == nullptr || pictures == nullptr || frame == nullptr) return false;
    // The pictures are read in one go before the screen is saved or the sound started, so a failed
    // read leaves both alone.
    if (ReadDataFileAt(&g_battleAnimFile, static_cast<i32>(fileOffset), pictures, byteCount) != byteCount) return false;
    const u32 count = byteCount / box;
    Begin();
    Save(x, y, w, h, saved);
    StartSound(sound);
    for (u32 i = 0; i < frameCount; ++i) {
        // Without an order the pictures run 1, 2, 3 and so on. An order entry of 0 wraps to a huge
        // number and is dropped by the next line like one past the last picture, together with its
        // wait.
        const u32 picture = (order != nullptr ? order[i] : i + 1) - 1;
        if (picture >= count) continue;
        Compose(frame, saved, pictures + box * picture, w, h);
        Put(x, y, w, h, frame);
        // Waits are in thirtieths of a second and frames in sixtieths. The first cast's waits add
        // up to 77, so it runs 154 frames.
        Wait(2u * waits[i]);
    }
    Put(x, y, w, h, saved);
    EndSound(sound);
    return true;
}

void PlayCastAt(u32 kind, u32 unit)
{
    if (!Visible(unit)) return;
    const CastingAnimation& a = GetCastingAnimation(kind);
    const Point cell = CellOnScreen(unit);
    // Centres the box on the 32-pixel cell: a 64 box starts 16 pixels left of and above it, an 80
    // box 24. KeepInView then shifts it at the edges.
    const Point at = KeepInView(cell.x + 16 - a.size / 2, cell.y + 16 - a.size / 2, a.size, a.size);
    PlayHanimeAnimation(at.x, at.y, a.size, a.size, a.fileOffset, a.pictures * static_cast<u32>(a.size * a.size / 2),
                        a.frames, a.order, a.waits, a.sound);
}

void PlayFirePlotCast(u32 plotter, u32 column, u32 row)
{
    // The plotter and the target cell must both be in view, though the animation is drawn only at
    // the target.
    if (!Visible(plotter) || !g_battleView.IsCellVisible(column, row)) return;
    const CastingAnimation& a = CASTS[CAST_FIRE_PLOT];
    const Point p = g_battleView.CellToViewPoint(column, row);
    // Unlike PlayCastAt, the box is not centred: its left edge is the cell's and it starts 32
    // pixels higher, so the cell fills its lower left quarter unless the view's edge moves it.
    const Point at = KeepInView(p.x + g_battleView.originX, p.y + g_battleView.originY - 32, a.size, a.size);
    PlayHanimeAnimation(at.x, at.y, a.size, a.size, a.fileOffset, a.pictures * static_cast<u32>(a.size * a.size / 2),
                        a.frames, a.order, a.waits, a.sound);
}

void PlayIllusionCast(u32 unit) { PlayCastAt(CAST_ILLUSION, unit); }
void PlaySorceryCast(u32 unit) { PlayCastAt(CAST_SORCERY, unit); }
void PlayWeatherCast(u32 unit) { PlayCastAt(CAST_WEATHER, unit); }
void PlayRainPrayerCast(u32 unit) { PlayCastAt(CAST_RAIN_PRAYER, unit); }
void PlayPlotCast(u32 unit) { PlayCastAt(CAST_PLOT, unit); }
void PlayDivinationCast(u32 unit) { PlayCastAt(CAST_DIVINATION, unit); }
void PlayInspireCast(u32 unit) { PlayCastAt(CAST_INSPIRE, unit); }
void PlayCombatCast(u32 unit) { PlayCastAt(CAST_COMBAT, unit); }

// ---- list effects ------------------------------------------------------------------------------

void PlayUnitListEffect(const u32* list, u32 kind, u32 sound)
{
    // Larger kinds would read past the nine-entry tables.
    if (kind >= 9) return;
    const std::vector<u32> units = VisibleUnits(list);
    if (units.empty()) return;
    const u32 n = static_cast<u32>(units.size());
    u8* saved = Work(0, n * CELL_BYTES);
    u8* frame = Work(n * CELL_BYTES, CELL_BYTES);
    if (saved == nullptr || frame == nullptr) return;
    Begin();
    for (u32 i = 0; i < n; ++i) {
        const Point p = CellOnScreen(units[i]);
        Save(p.x, p.y, 32, 32, saved + i * CELL_BYTES);
    }
    StartSound(sound);
    // Draws one picture over the whole group, or the bare backgrounds when given null. Positions
    // are asked for again each time, so the view must not scroll while the effect runs.
    auto putAll = [&](const u8* picture) {
        DeferCanvasUpdate(0);
        for (u32 i = 0; i < n; ++i) {
            const Point p = CellOnScreen(units[i]);
            if (picture != nullptr) {
                Compose(frame, saved + i * CELL_BYTES, picture, 32, 32);
                Put(p.x, p.y, 32, 32, frame);
            } else {
                Put(p.x, p.y, 32, 32, saved + i * CELL_BYTES);
            }
        }
        DeferCanvasUpdate(1);
    };
    for (u32 r = 0; r < LIST_EFFECT_REPEATS[kind]; ++r)
        for (u32 p = 0; p < LIST_EFFECT_PICTURES[kind]; ++p) {
            putAll(Frame(ANIMATION_AT + LIST_EFFECT_BASES[kind] + CELL_BYTES * p));
            Wait(LIST_EFFECT_WAITS[kind]);
            // Kind 5 has a single picture, which would stand still without a bare step between its
            // repeats: three times 20 frames on and 20 off. Once hurried, the bare step is left
            // out altogether.
            if (kind == WATER_GOD_KIND && !g_hurried) {
                putAll(nullptr);
                Wait(20);
            }
        }
    putAll(nullptr);
    EndSound(sound);
}

// Cheer and blessing show the same pictures and differ only in their sound.
void PlayCheerEffect(const u32* list) { PlayUnitListEffect(list, 0, 15); }
void PlayBlessingEffect(const u32* list) { PlayUnitListEffect(list, 0, 32); }
void PlayFloodHitEffect(const u32* list) { PlayUnitListEffect(list, 1, 21); }
void PlayCurseHitEffect(const u32* list) { PlayUnitListEffect(list, 2, 20); }
void PlayCounterPlotEffect(const u32* list) { PlayUnitListEffect(list, 3, 24); }
void PlayRattanGuardEffect(const u32* list) { PlayUnitListEffect(list, 4, 23); }
void PlayWaterGodEffect(const u32* list) { PlayUnitListEffect(list, 5, 22); }
void PlayRockfallEffect(u32 unit)
{
    const u32 list[] = {unit, NO_OFFICER};
    PlayUnitListEffect(list, 6, 44);
}
void PlaySandfallEffect(const u32* list) { PlayUnitListEffect(list, 7, 43); }
void PlayCriticalHitEffect(u32 unit)
{
    const u32 list[] = {unit, NO_OFFICER};
    PlayUnitListEffect(list, 8, 42);
}

// ---- soldier counts ----------------------------------------------------------------------------

u32 BounceOffset(u32 step)
{
    static constexpr u32 TAIL[] = {12, 8, 4, 0, 4, 8, 12, 16, 12};
    // The offset is counted down from the cell's top, so smaller is higher: a digit waits in the
    // lower half, rises to 0 at step 12, falls back to 16 at step 16 and rests at 8, the middle of
    // the cell.
    if (step < 9) return 16;
    if (step < 18) return TAIL[step - 9];
    return 8;
}

i32 DigitOffset(u32 digits, u32 i)
{
    static constexpr i32 FIRST[4] = {12, 12, 8, 4};
    // Digits are 8 wide and centred in the 32-pixel cell: one starts at 12, two at 8, three at 4.
    return FIRST[std::min<u32>(digits, 3)] + 8 * static_cast<i32>(i);
}

namespace {

void DrawDigit(i32 x, i32 y, u32 digit, u32 style)
{
    g_mainCanvas.PutCanvasMonoBitmap(x, y, 8, 16, style, CANVAS_DIGIT_GLYPHS[digit % 10].data());
}

void ShowCounts(const u32* list, u32 style)
{
    // The number shown is the healthy soldiers the unit has at the time of the call, in hundreds,
    // not the change. Losses and gains differ only in style, so the count must be updated before
    // the call.
    const std::vector<u32> units = VisibleUnits(list);
    if (units.empty()) return;
    const u32 n = static_cast<u32>(units.size());
    u8* saved = Work(0, n * CELL_BYTES);
    if (saved == nullptr) return;
    std::vector<u32> counts(n), digits(n);
    u32 longest = 1;
    for (u32 i = 0; i < n; ++i) {
        // Division drops the remainder: 12345 soldiers show as 123 and 99 as 0. The cap at 999
        // keeps to three digits, which the lag in drawAll relies on.
        counts[i] = std::min<u32>(GetUnitHealthySoldiers(units[i]) / 100, 999);
        digits[i] = counts[i] >= 100 ? 3 : counts[i] >= 10 ? 2 : 1;
        longest = std::max(longest, digits[i]);
        const Point p = CellOnScreen(units[i]);
        Save(p.x, p.y, 32, 32, saved + i * CELL_BYTES);
    }
    Begin();
    auto restore = [&] {
        for (u32 i = 0; i < n; ++i) {
            const Point p = CellOnScreen(units[i]);
            Put(p.x, p.y, 32, 32, saved + i * CELL_BYTES);
        }
    };
    // Digit d from the right follows its right-hand neighbour four steps later.
    auto drawAll = [&](i32 step) {
        for (u32 i = 0; i < n; ++i) {
            const Point p = CellOnScreen(units[i]);
            u32 value = counts[i];
            for (u32 d = 0; d < digits[i]; ++d, value /= 10) {
                // Gives 8, 4 and 0 for ones, tens and hundreds; a fourth digit would give a
                // negative lag and wrap. The ones are furthest along and so bounce first.
                const u32 lag = 8 - 4 * d;
                const i32 dy = step < 0 ? 8 : static_cast<i32>(BounceOffset(static_cast<u32>(step) + lag));
                DrawDigit(p.x + DigitOffset(digits[i], digits[i] - 1 - d), p.y + dy, value % 10, style);
            }
        }
    };
    // Long enough for the leftmost digit of the longest count to reach bounce step 17, the last of
    // the moving ones. With three digits that is 18 steps, ending at 17 + lag 0; with one digit 10
    // steps, ending at 9 + 8.
    for (u32 s = 0; s < 4 * longest + 6; ++s) {
        DeferCanvasUpdate(0);
        drawAll(static_cast<i32>(s));
        DeferCanvasUpdate(1);
        Wait(1);
        DeferCanvasUpdate(0);
        restore();
        DeferCanvasUpdate(1);
    }
    DeferCanvasUpdate(0);
    // A negative step puts the digits at their resting height of 8, shown for six frames more.
    drawAll(-1);
    DeferCanvasUpdate(1);
    Wait(6);
    DeferCanvasUpdate(0);
    restore();
    for (u32 u : units) DrawUnit(u);
    DeferCanvasUpdate(1);
}

}  // namespace

void ShowUnitsSoldierCount(const u32* list) { ShowCounts(list, LOSS_STYLE); }
void ShowUnitSoldierLoss(u32 unit)
{
    const u32 list[] = {unit, NO_OFFICER};
    ShowCounts(list, LOSS_STYLE);
}
void ShowUnitSoldierGain(u32 unit)
{
    const u32 list[] = {unit, NO_OFFICER};
    ShowCounts(list, GAIN_STYLE);
}

// ---- attacks -----------------------------------------------------------------------------------

void PlayMeleeClash(u32 a, u32 b)
{
    if (!Visible(a) || !Visible(b)) return;
    Begin();
    StartSound(25);
    PlayFramesAt({Between(a, b)}, CLASH_FRAMES_AT, CLASH_ORDER, CLASH_WAITS, 8, 2);
    StopSoundEffect();
}

void PlayJointClash(u32 target, const u32* joiners)
{
    if (!Visible(target)) return;
    std::vector<Point> at;
    // Joiners out of view are left out while the others still clash. The list must not be null and
    // must end with NO_OFFICER. Naming the joiner first makes Between use his row when the columns
    // differ.
    for (u32 i = 0; joiners[i] != NO_OFFICER; ++i)
        if (Visible(joiners[i])) at.push_back(Between(joiners[i], target));
    if (at.empty()) return;
    Begin();
    StartSound(25);
    PlayFramesAt(at, CLASH_FRAMES_AT, CLASH_ORDER, CLASH_WAITS, 8, 2);
    StopSoundEffect();
}

void PlayAmbushEffect(u32 /*plotter*/, u32 target)
{
    if (!Visible(target)) return;
    Begin();
    // Must come before PlayFramesAt, which saves the cell as background: the frames then lie over
    // this drawing. The restore brings it back as well, so DrawUnit is needed at the end to show
    // the usual cell.
    DrawUnitAlone(target);
    static constexpr u8 ORDER[3] = {1, 2, 3}, WAITS[3] = {6, 6, 6};
    StartSound(27);
    PlayFramesAt({CellOnScreen(target)}, AMBUSH_FRAMES_AT, ORDER, WAITS, 3, 3);
    StopSoundEffect();
    DrawUnit(target);
}

void PlayRouseEffect(u32 unit, const u32* enemies, u32 count)
{
    if (!Visible(unit)) return;
    std::vector<Point> at;
    // Stops at count or at NO_OFFICER, whichever comes first.
    for (u32 i = 0; i < count && enemies[i] != NO_OFFICER; ++i)
        if (Visible(enemies[i])) at.push_back(Between(unit, enemies[i]));
    if (at.empty()) return;
    // The rouse shows clash frames 0, 1, 2, 4, 0, 3, 2, 4 (numbered from 1 here).
    static constexpr u8 ORDER[8] = {1, 2, 3, 5, 1, 4, 3, 5};
    Begin();
    StartSound(26);
    PlayFramesAt(at, ANIMATION_AT + ROUSE_FRAMES_BASE, ORDER, CLASH_WAITS, 8, 2);
    StopSoundEffect();
}

// 2400 soldiers give 4, raised to 6; 7500 give 15; 12000 give 24, cut to 20.
u32 ArrowCount(u32 soldiers) { return std::clamp<u32>(soldiers / 500, 6, 20); }

void PlayArrowVolley(u32 shooter, u32 target, bool fire)
{
    if (!Visible(shooter) || !Visible(target)) return;
    const Point from = CellOnScreen(shooter), to = CellOnScreen(target);
    // One step per 5 pixels of the longer axis, so 160 pixels take 32 steps. Under 5 pixels there
    // are none, and leaving then also keeps the path from dividing by zero.
    const u32 steps = std::min<u32>(static_cast<u32>(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 5),
                                    MAX_ARROW_STEPS);
    if (steps == 0) return;
    const u32 n = ArrowCount(GetUnitHealthySoldiers(shooter));
    // The same two cells always give the same flight.
    g_visualRandom = 0x2545F491u ^ (CellIndex(GetUnitColumn(shooter), GetUnitRow(shooter)) << 16) ^
                     CellIndex(GetUnitColumn(target), GetUnitRow(target));
    // Arrows share six paths, arrow a taking path a % 6. The ends lie 4 to 27 pixels into the
    // cells, so they stay inside them.
    Point starts[6], ends[6];
    for (u32 i = 0; i < 6; ++i) {
        starts[i] = {from.x + 4 + static_cast<i32>(NextVisualRandom() % 24),
                     from.y + 4 + static_cast<i32>(NextVisualRandom() % 24)};
        ends[i] = {to.x + 4 + static_cast<i32>(NextVisualRandom() % 24),
                   to.y + 4 + static_cast<i32>(NextVisualRandom() % 24)};
    }
    struct Arrow {
        i32 step = -1;  // -1 waiting, steps: landed
        Point last{}, drawnFrom{}, drawnTo{};
        bool drawn = false;
    };
    std::vector<Arrow> arrows(n);
    auto at = [&](u32 a, i32 c) {
        const Point s = starts[a % 6], e = ends[a % 6];
        const i32 S = static_cast<i32>(steps);
        // Adds the arc to the straight line; negative is up. With 32 steps it is 0 at the start,
        // 256 / 33 - 16 = -9 halfway and 31 - 32 = -1 at the end, so an arrow lands within a pixel
        // of its mark.
        const i32 height = c * c / (S + 1) - c;
        return Point{s.x + (e.x - s.x) * c / S, s.y + (e.y - s.y) * c / S + height};
    };
    Begin();
    StartSound(fire ? 29 : 28);
    for (u32 guard = 0; guard < 4 * MAX_ARROW_STEPS; ++guard) {
        bool flying = false, waiting = false;
        for (const Arrow& a : arrows) {
            if (a.step >= 0 && a.step < static_cast<i32>(steps)) flying = true;
            if (a.step < 0) waiting = true;
        }
        if (!flying && !waiting) break;
        DeferCanvasUpdate(0);
        for (u32 i = 0; i < n; ++i) {
            Arrow& a = arrows[i];
            // Erases the line of the round before, with the very ends it was drawn with; other
            // ends would leave marks.
            if (a.drawn) XorLine(a.drawnFrom.x, a.drawnFrom.y, a.drawnTo.x, a.drawnTo.y);
            a.drawn = false;
            if (a.step < 0) {
                if (!flying || NextVisualRandom() % 10 == 0) {
                    a.step = 0;
                    a.last = at(i, 0);
                }
                continue;
            }
            if (a.step >= static_cast<i32>(steps)) continue;
            ++a.step;
            const Point now = at(i, a.step);
            a.drawnFrom = a.last;
            a.drawnTo = now;
            a.last = now;
            // The last step is not drawn. Its predecessor was erased above in this same round, so
            // a landed arrow leaves nothing behind.
            if (a.step < static_cast<i32>(steps)) {
                XorLine(a.drawnFrom.x, a.drawnFrom.y, a.drawnTo.x, a.drawnTo.y);
                a.drawn = true;
            }
        }
        DeferCanvasUpdate(1);
        Wait(2);
    }
    StopSoundEffect();
}

void PlayLightningStrike(u32 unit)
{
    if (!Visible(unit)) return;
    const Point cell = CellOnScreen(unit);
    // The bolt reaches 128 pixels above the cell but not past the view's top. A cell 64 pixels
    // below that edge gives h = 96, and the first 64 rows of 16 bytes are skipped in the picture.
    const i32 top = std::max(cell.y - 128, g_battleView.originY);
    const i32 h = cell.y + 32 - top;
    u8* saved = Work(0, BOLT_FRAME_BYTES);
    u8* frame = Work(BOLT_FRAME_BYTES, BOLT_FRAME_BYTES);
    if (saved == nullptr || frame == nullptr) return;
    Begin();
    Save(cell.x, top, 32, h, saved);
    StartSound(18);
    // A 0 shows the bare background: the bolt goes out for 46 frames between its two strokes, as
    // the waits are doubled below.
    static constexpr u8 ORDER[6] = {1, 2, 0, 1, 2, 3}, WAITS[6] = {2, 3, 23, 3, 4, 12};
    for (u32 s = 0; s < 6; ++s) {
        if (ORDER[s] == 0) {
            Put(cell.x, top, 32, h, saved);
        } else {
            // The bolt's lower end meets the unit's cell: its top rows are cut when the view is near.
            const u8* bolt =
                Frame(BOLT_FRAMES_AT + BOLT_FRAME_BYTES * (ORDER[s] - 1u)) + static_cast<u32>((160 - h) * 16);
            Compose(frame, saved, bolt, 32, h);
            Put(cell.x, top, 32, h, frame);
        }
        Wait(2u * WAITS[s]);
    }
    Put(cell.x, top, 32, h, saved);
    StopSoundEffect();
    for (int i = 0; i < 3; ++i) {
        DrawCellHighlighted(GetUnitColumn(unit), GetUnitRow(unit));
        Wait(12);
        DrawUnit(unit);
        Wait(12);
    }
}

// ---- figures -----------------------------------------------------------------------------------

void DrawCircleEffect(i32 x, i32 y, i32 r)
{
    // Figures are drawn straight on the canvas with no copy of what was there, so the dots stay
    // until something draws over them.
    if (!Shown()) return;
    Begin();
    for (i32 a = 0; a < 360; ++a) {
        const Point v = MakeVectorFromAngle(r, a);
        Dot(x + v.x, y + v.y);
        if (a % 15 == 14) Wait(1);
    }
}

void DrawStarEffect(i32 x, i32 y, i32 r)
{
    if (!Shown()) return;
    Begin();
    Point p[5];
    for (i32 k = 0; k < 5; ++k) {
        const Point v = MakeVectorFromAngle(r, -90 + 72 * k);
        p[k] = {x + v.x, y + v.y};
    }
    for (i32 k = 0; k < 5; ++k) {
        // Joining each corner to the next but one makes the star: 0-2, 1-3, 2-4, 3-0, 4-1.
        g_mainCanvas.DrawCanvasLine(p[k].x, p[k].y, p[(k + 2) % 5].x, p[(k + 2) % 5].y, FIGURE_COLOUR);
        Wait(2);
    }
}

void DrawArcEffect(i32 x, i32 y, i32 r, i32 fromAngle, i32 toAngle, u32 sound, u32 wait)
{
    if (!Shown()) return;
    Begin();
    const i32 step = toAngle >= fromAngle ? 1 : -1;
    // Both end angles get a dot, since the test for the end comes after drawing; equal angles give
    // one dot. From 0 to 90 there are 91 dots and the sound starts six times.
    for (i32 a = fromAngle, n = 0;; a += step, ++n) {
        const Point v = MakeVectorFromAngle(r, a);
        Dot(x + v.x, y + v.y);
        if (n % 15 == 14) {
            StartSound(sound);
            // A wait of 0 is kept out because a hurried Wait would turn it into one frame.
            if (wait > 0) Wait(wait);
        }
        if (a == toAngle) break;
    }
}

void PlayRosette(i32 x, i32 y, i32 r, bool forward, u32 sound, u32 wait)
{
    if (!Shown()) return;
    Begin();
    for (i32 step = 0; step < 120; ++step) {
        DeferCanvasUpdate(0);
        for (i32 k = 0; k < 12; ++k) {
            const i32 own = 30 * k;
            const Point c = MakeVectorFromAngle(r, own);
            // Twelve arcs grow together, their centres 30 degrees apart on a circle of radius r.
            // At own - 180 the arm cancels the centre's offset, so forward arcs start in the
            // middle (x, y) and run outward over 120 degrees; otherwise they run from the outer
            // ends inward.
            const i32 angle = forward ? own - 180 + step : own - 180 + 120 - step;
            const Point v = MakeVectorFromAngle(r, angle);
            Dot(x + c.x + v.x, y + c.y + v.y);
        }
        DeferCanvasUpdate(1);
        if (step % 15 == 14) {
            StartSound(sound);
            if (wait > 0) Wait(wait);
        }
    }
    if (sound != NO_SOUND) StopSoundEffect();
}
