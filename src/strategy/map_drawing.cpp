// The strategy map's picture on the screen: strips, scrolling, castles, palettes, effects, the
// turn banner and the overview map.

#include "strategy/map_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/music.h"
#include "platform/text_layout.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "toolkit/button.h"
#include "toolkit/message_box.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

// Paints the strategy map into an in-memory picture of vertical strips and copies the strips under
// the current scroll position to g_mainCanvas. Castles are changed in that picture first and reach
// the screen only when their area is redrawn. A scroll step shifts the pixels already on the
// screen and draws just the uncovered edges from the strips. The turn banner lies over the map, so
// scrolling and city effects first redraw the map beneath it and put the banner back at the end.
// After the map is closed, DrawVisibleMap has to run before DrawTurnBanner has any effect.
i32 g_turnBannerShown = 0;
const Rect g_turnBannerRect{{BANNER_CANVAS_X, BANNER_CANVAS_Y}, {BANNER_CANVAS_W, BANNER_CANVAS_H}};

namespace {

constexpr i32 STRIP_ROW_BYTES = MAP_STRIP_PIXELS;  // one byte a pixel
constexpr i32 COMPACT_PLANE_BYTES = 1184;  // 592 rows of 2 bytes
constexpr i32 CASTLE_ROWS = 32;
// The castle picture starts this many rows above the city's position, so a city at y 100 covers
// rows 84 to 115.
constexpr i32 CASTLE_RISE = 16;
constexpr u32 NO_EFFECT_SOUND = 0xFFFF;

// '.' shows the map, 'M' takes the owner's colours, a hex digit is that colour.
constexpr const char* CASTLE_ART[CASTLE_ROWS] = {
    "................8...............", "................8MMMMMM.........", "................8MMMMMMM........",
    "................8MMMMMM.........", "................8...............", "..............8888..............",
    ".............8MMMM8.............", "............8MMMMMM8............", "...........8MMMMMMMM8...........",
    "..........8MMMMMMMMMM8..........", "..8.8.8...888888888888...8.8.8..", "..8d8d8...8ffdffdffdf8...8d8d8..",
    "..8ddd8...8ddddddddd68...8ddd8..", "..8d6d8...8d68d68d6d68...8d6d8..", "..8MMM8...8ddddddddd68...8MMM8..",
    "..8ddd88.8.8.8.8.8.8.8.8.8ddd8..", "..8ddd88d8d8d8d8d8d8d8d8d8ddd8..", "..8ddd8dddddddddddddddddd8ddd8..",
    "..8d6d8d6dddd6dddd6dddd6d8d6d8..", "..8ddd8dddddddddddddddddd8ddd8..", "..8ddd8dddddd888888dddddd8ddd8..",
    "..8ddd8ddddd82222228ddddd8ddd8..", "..8d6d8dddd8222222228dddd8d6d8..", "..8ddd8dddd8222222228dddd8ddd8..",
    "..8ddd8dddd8222222228dddd8ddd8..", "..8ddd8dddd8222222228dddd8ddd8..", "..8ddd8dddd8222222228dddd8ddd8..",
    "..8888888888888888888888888888..", "................................", "................................",
    "................................", "................................",
};

// The castle is kept as four 8-pixel columns because a column fills exactly half a strip. Pixels
// in the owner's colours are only in masks and stay 0 in picture until they are coloured.
struct CastleData {
    u8 picture[CASTLE_PICTURE_BYTES]{};
    u8 masks[4 * CASTLE_MASK_BYTES]{};
};

// Each row of a column takes four neighbouring bytes, one a plane, with the leftmost pixel in the
// top bit. The '8' at row 0, x 16 has column 2, bit 7 and plane 3, so it sets 0x80 in
// picture[259]. The 'M' at row 1, x 17 sets 0x40 in masks[65] instead.
CastleData BuildCastle()
{
    CastleData d;
    for (int row = 0; row < CASTLE_ROWS; ++row) {
        for (int x = 0; x < 32; ++x) {
            const char c = CASTLE_ART[row][x];
            const int column = x / 8, bit = 7 - x % 8;
            if (c == 'M') {
                d.masks[column * CASTLE_MASK_BYTES + row] |= static_cast<u8>(1 << bit);
                continue;
            }
            const int colour = c == '.' ? 0 : (c <= '9' ? c - '0' : c - 'a' + 10);
            for (int plane = 0; plane < 4; ++plane) {
                if (colour & (1 << plane)) {
                    d.picture[column * 128 + row * 4 + plane] |= static_cast<u8>(1 << bit);
                }
            }
        }
    }
    return d;
}

// Built on the first call and shared by all later ones, so a caller colours a copy of the picture
// and not this one.
const CastleData& Castle()
{
    static const CastleData castle = BuildCastle();
    return castle;
}

// The compact mode's season colours 0..7 as (blue, red, green), components 0..15.
constexpr u8 COMPACT_SEASON_COLOURS[4][8 * 3] = {
    {0, 0, 0, 0, 3, 4, 2, 8, 5, 4, 11, 8, 1, 6, 6, 6, 0, 2, 6, 6, 6, 4, 9, 8},
    {0, 0, 0, 0, 4, 4, 1, 8, 5, 3, 11, 8, 0, 4, 6, 6, 0, 2, 6, 7, 6, 2, 8, 8},
    {0, 0, 0, 0, 5, 4, 0, 8, 5, 2, 12, 8, 0, 8, 6, 6, 0, 2, 6, 6, 6, 3, 9, 8},
    {0, 0, 0, 0, 4, 4, 3, 7, 5, 6, 10, 8, 2, 5, 6, 6, 0, 2, 6, 6, 6, 4, 8, 8},
};

// The overview markers' pictures by state (state 2 has none).
constexpr u32 OVERVIEW_MARKERS[9] = {13680, 13440, 0, 59104, 58864, 59344, 58624, 58384, 58144};
constexpr u32 OVERVIEW_FLAG_MASK = 13920;
constexpr u32 BANNER_YEAR_GLYPH = 59824;
constexpr u32 BANNER_MONTH_GLYPH = 59952;
constexpr u32 SEASON_ICONS = 57152;
constexpr u32 EFFECT_SOUNDS[3] = {10, 11, 5};
constexpr u32 SOUND_WAIT_FRAMES = 60 * 30;  // an effect that never reports its end stops holding us

// The check covers all strips at once, so StripBase needs no further test once this has passed and
// the strip number is in range.
bool HaveMap() { return g_mapGraphicsMem.data != nullptr && g_mapGraphicsMem.size >= MAP_STRIP_COUNT * g_mapStride; }

u8* StripBase(i32 strip) { return g_mapGraphicsMem.data + static_cast<size_t>(strip) * g_mapStride; }

// Rows of a strip as bytes of one pixel each; the compact mode's planes are unpacked into out.
const u8* StripPixels(i32 strip, i32 row, i32 rows, u8* out)
{
    const u8* base = StripBase(strip);
    if (!IsCompactScreen()) {
        // In this mode the result points straight into the map picture and out stays untouched, so
        // callers must use the returned pointer and not their buffer.
        return base + static_cast<size_t>(row) * STRIP_ROW_BYTES;
    }
    for (i32 r = 0; r < rows; ++r) {
        for (i32 i = 0; i < MAP_STRIP_PIXELS; ++i) {
            int v = 0;
            for (int plane = 0; plane < 4; ++plane) {
                // A plane holds all its rows before the next plane begins. Row 10, pixel 11 is bit
                // 4 of the byte at offset 21 in each plane.
                const u8 byte = base[plane * COMPACT_PLANE_BYTES + (row + r) * 2 + i / 8];
                v |= ((byte >> (7 - i % 8)) & 1) << plane;
            }
            // Colours 0..15 become 16..31, the same shift EffectFrame applies, so that map and
            // effect pixels can be mixed in one image.
            out[r * MAP_STRIP_PIXELS + i] = static_cast<u8>(16 + v);
        }
    }
    return out;
}

// A picture of the graphics pool, or null when it would reach past the pool.
const u8* GraphPicture(u32 offset, i32 w, i32 h)
{
    const size_t n = PlanarImageSize(w, h, 4);
    if (g_graphMem.data == nullptr || offset + n > g_graphMem.size) {
        return nullptr;
    }
    return g_graphMem.data + offset;
}

u32 BackBlockBytes() { return IsCompactScreen() ? MAP_BACK_BLOCK_BYTES_COMPACT : MAP_BACK_BLOCK_BYTES; }

// The city's background block and the map picture's three strip pieces it mirrors.
bool CityBackBlock(u32 city, Point* pos, u8** block)
{
    if (!HaveMap() || g_mapBackMem.data == nullptr || !GetDrawableCityPos(city, pos)) {
        return false;
    }
    // City numbers start at 1 and blocks at 0: in the compact mode city 3 has its block at 2 * 768
    // = 1536.
    const u32 offset = (city - 1) * BackBlockBytes();
    if (offset + BackBlockBytes() > g_mapBackMem.size) {
        return false;
    }
    *block = g_mapBackMem.data + offset;
    return true;
}

// Copies between a background block and the picture (toPicture: restore).
void CopyCityBackground(u32 city, bool toPicture)
{
    Point pos{};
    u8* block = nullptr;
    if (!CityBackBlock(city, &pos, &block)) {
        return;
    }
    const i32 top = pos.y - CASTLE_RISE;
    // Three strips are needed because a 32-pixel castle may start in the middle of one. At x 24 it
    // covers 24 to 55, which touches strips 1, 2 and 3. Whole strip widths are saved, 32 rows of
    // each.
    for (i32 k = 0; k < 3; ++k) {
        u8* strip = StripBase(pos.x / MAP_STRIP_PIXELS + k);
        if (IsCompactScreen()) {
            for (int plane = 0; plane < 4; ++plane) {
                u8* piece = strip + plane * COMPACT_PLANE_BYTES + top * 2;
                // A strip takes 256 bytes of the block here, 64 for each plane: 32 rows of 2
                // bytes.
                u8* saved = block + k * 256 + plane * 64;
                toPicture ? std::memcpy(piece, saved, 64) : std::memcpy(saved, piece, 64);
            }
        } else {
            u8* piece = strip + top * STRIP_ROW_BYTES;
            u8* saved = block + k * 512;
            toPicture ? std::memcpy(piece, saved, 512) : std::memcpy(saved, piece, 512);
        }
    }
}

// One 8 x 32 castle column into the left or right half of a compact strip's planes.
void PutCastleColumnPlanes(const u8* column, u8* strip, i32 top, int half)
{
    for (i32 r = 0; r < CASTLE_ROWS; ++r) {
        const u8* g = column + r * 4;
        // A bit is set where any plane has one, so colour 0 counts as transparent and leaves the
        // ground showing.
        const u8 solid = static_cast<u8>(g[0] | g[1] | g[2] | g[3]);
        for (int plane = 0; plane < 4; ++plane) {
            u8& byte = strip[plane * COMPACT_PLANE_BYTES + (top + r) * 2 + half];
            // The old bits must be cleared in every plane, even where the castle's plane bit is 0,
            // or ground and castle colours would mix. With solid 0xF0, an old byte 0xFF and a
            // castle byte 0x30 the result is 0x3F.
            byte = static_cast<u8>((byte & ~solid) | (g[plane] & solid));
        }
    }
}

// Off while a scene or the title has the screen: the banner waits until the map is drawn again.
bool g_mainMapClosed = true;
bool MainMapShown() { return !g_mainMapClosed; }

void SetBannerText(Canvas& canvas)
{
    canvas.SetCanvasColours(15, 9);
    canvas.SetCanvasTextMode(4);
}

void ClearBannerBox(i32 x, i32 y, i32 w, i32 h) { DrawTiledBackdrop(&g_bannerCanvas, x, y, w, h, g_panelColours, 0); }

// Frames of an effect kind as bytes of one pixel each (value 0 transparent, else 16 + colour).
bool EffectFrame(const std::vector<u8>& file, u32 kind, u32 frame, i32 w, i32 h, u8* out)
{
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (IsCompactScreen()) {
        // The effect data holds three frames of each kind, first in planes and then again as
        // pixels. Kinds 0 and 1 are 24 x 24, 288 planar bytes a frame, hence the steps of 864.
        // Kind 2 is 48 x 32, 768 bytes a frame, and ends at 1728 + 2304 = 4032, where the pixel
        // versions start.
        constexpr u32 PLANAR[3] = {0, 864, 1728};
        const u8* src = file.data() + PLANAR[kind] + n / 2 * frame;
        const i32 groups = w / 8;
        for (i32 y = 0; y < h; ++y) {
            for (i32 x = 0; x < w; ++x) {
                // Unlike the map strips, the four plane bytes of each group of eight pixels lie
                // side by side here.
                const u8* g = src + (y * groups + x / 8) * 4;
                int v = 0;
                for (int plane = 0; plane < 4; ++plane) {
                    v |= ((g[plane] >> (7 - x % 8)) & 1) << plane;
                }
                out[y * w + x] = static_cast<u8>(v == 0 ? 0 : 16 + v);
            }
        }
        return true;
    }
    // These frames take one byte a pixel, so a kind's frames are n bytes apart. The last frame of
    // kind 2 ends at 7488 + 3 * 1536 = 12096, which is MAP_EFFECT_BYTES.
    constexpr u32 PIXELS[3] = {4032, 5760, 7488};
    const u8* src = file.data() + PIXELS[kind] + n * frame;
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<u8>(src[i] == 0 ? 0 : src[i] + 16);
    }
    return true;
}

}  // namespace

void PutGraphPicture(const Canvas& canvas, i32 x, i32 y, i32 w, i32 h, u32 offset, int mode)
{
    if (const u8* p = GraphPicture(offset, w, h)) {
        canvas.PutCanvasImage(x, y, w, h, mode, p);
    }
}

// ---- Map and scrolling ---------------------------------------------------------------------

void DrawMapStrip(i32 x, i32 y, i32 h, i32 strip)
{
    if (!HaveMap() || strip < 0 || strip >= static_cast<i32>(MAP_STRIP_COUNT) || h <= 0) {
        return;
    }
    const i32 row = y + g_mainMapScrollY;
    // A piece that reaches past the picture is refused as a whole and not cut down, so callers
    // have to pass a height that fits below the current scroll position.
    if (row < 0 || row + h > MAP_PICTURE_HEIGHT) {
        return;
    }
    // Large enough for a whole strip and reused by every call. Its contents hold only until the
    // next strip is drawn.
    static u8 unpacked[MAP_PICTURE_HEIGHT * MAP_STRIP_PIXELS];
    g_mainCanvas.PutCanvasPixelImage(x, y, MAP_STRIP_PIXELS, h, DRAW_MODE_COPY, StripPixels(strip, row, h, unpacked));
}

// x is a screen position on the 16-pixel grid. The strip is found by adding its column to the
// scroll column, so at scroll column 10 the screen's x 32 shows strip 12.
void DrawMapColumn(i32 x) { DrawMapStrip(x, 0, MapScreenHeight(), g_mainMapScrollColumn + x / MAP_STRIP_PIXELS); }

// Draws a band 16 pixels high across the screen, taking one piece from each visible strip.
void DrawMapRow(i32 y)
{
    for (i32 x = 0; x < MapScreenWidth(); x += MAP_STRIP_PIXELS) {
        DrawMapStrip(x, y, MAP_STRIP_PIXELS, g_mainMapScrollColumn + x / MAP_STRIP_PIXELS);
    }
}

// Marks the map as being on the screen again, which lets the banner routines draw. The banner is
// left hidden, so a caller that wants it calls DrawTurnBanner afterwards.
void DrawVisibleMap()
{
    // The whole map covers the banner too.
    g_mainMapClosed = false;
    g_turnBannerShown = 0;
    DeferCanvasUpdate(0);
    for (i32 x = 0; x < MapScreenWidth(); x += MAP_STRIP_PIXELS) {
        DrawMapColumn(x);
    }
    DeferCanvasUpdate(1);
}

// Rows are cut to the screen exactly, but columns are drawn in whole strips. The number of strips
// comes from w alone, so x is expected on the 16-pixel grid: x 32 with w 128 redraws strips 2 to 9
// of the screen, pixels 32 to 159.
void RedrawMainMapArea(i32 x, i32 y, i32 w, i32 h)
{
    const i32 top = std::max(y, 0), bottom = std::min(y + h, MapScreenHeight());
    if (w <= 0 || bottom <= top) {
        return;
    }
    DeferCanvasUpdate(0);
    const i32 first = x / MAP_STRIP_PIXELS;
    for (i32 i = 0; i <= (w - 1) / MAP_STRIP_PIXELS; ++i) {
        const i32 sx = (first + i) * MAP_STRIP_PIXELS;
        if (sx >= 0 && sx < MapScreenWidth()) {
            DrawMapStrip(sx, top, bottom - top, g_mainMapScrollColumn + first + i);
        }
    }
    DeferCanvasUpdate(1);
}

// Moves the map by a single step. At a limit the step gives back the same position and nothing is
// drawn. The copies shift by exactly 16 pixels, so they depend on a step being one column or 16
// rows on each axis it changes.
void ScrollMainMap(u32 direction)
{
    const MapScroll from = GetMainMapScroll();
    const MapScroll to = StepMapScroll(from, direction);
    if (to == from) {
        return;
    }
    const i32 w = MapScreenWidth(), h = MapScreenHeight();
    ScopedDraw draw;
    DeferCanvasUpdate(0);
    // The new position is stored before any drawing because the strip routines read it to choose
    // what the uncovered edges show.
    g_mainMapScrollY = to.y;
    g_mainMapScrollColumn = to.column;
    // Moving the view up means the existing pixels go down, which leaves the top 16 rows to be
    // filled later.
    if (to.y < from.y) {
        g_mainCanvas.CopyCanvasArea(0, 0, w, h - MAP_STRIP_PIXELS, 0, MAP_STRIP_PIXELS);
    } else if (to.y > from.y) {
        g_mainCanvas.CopyCanvasArea(0, MAP_STRIP_PIXELS, w, h - MAP_STRIP_PIXELS, 0, 0);
    }
    if (to.column > from.column) {
        g_mainCanvas.CopyCanvasArea(MAP_STRIP_PIXELS, 0, w - MAP_STRIP_PIXELS, h, 0, 0);
        DrawMapColumn(w - MAP_STRIP_PIXELS);
    } else if (to.column < from.column) {
        g_mainCanvas.CopyCanvasArea(0, 0, w - MAP_STRIP_PIXELS, h, MAP_STRIP_PIXELS, 0);
        DrawMapColumn(0);
    }
    // The row is drawn only after the sideways copy. Drawn earlier, it would already match the new
    // column and then be shifted by another 16 pixels. Drawn last, it also replaces the stale
    // pixels that a diagonal step carried along.
    if (to.y < from.y) {
        DrawMapRow(0);
    } else if (to.y > from.y) {
        DrawMapRow(h - MAP_STRIP_PIXELS);
    }
    DeferCanvasUpdate(1);
}

// The loop ends only when the position equals the target exactly, so the target has to go through
// ClampMapScroll first. The banner and the open window are taken off before the first step, since
// each step copies the screen's pixels and would drag them along with the map.
void ScrollMainMapTo(i32 column, i32 y)
{
    const MapScroll target = ClampMapScroll({column, y});
    if (target == GetMainMapScroll()) {
        return;
    }
    const bool banner = g_turnBannerShown != 0;
    if (banner) {
        RedrawMainMapArea(g_turnBannerRect.pos.x, g_turnBannerRect.pos.y, g_turnBannerRect.size.x,
                          g_turnBannerRect.size.y);
        g_turnBannerShown = 0;
    }
    MainMapWindow* lifted = LiftMainMapWindow();
    while (!(GetMainMapScroll() == target)) {
        ScrollMainMap(MapScrollDirection(GetMainMapScroll(), target));
    }
    PutBackMainMapWindow(lifted);
    if (banner) {
        DrawTurnBanner(0);
    }
}

// With scroll 0 this only tells whether the map would have to move, and neither the screen nor the
// position changes.
u32 ScrollMainMapToCity(u32 city, u32 scroll)
{
    if (city < 1 || city > MAX_CITIES) {
        return 0;
    }
    if (MapScreenWidth() >= MAP_PICTURE_WIDTH && MapScreenHeight() >= MAP_PICTURE_HEIGHT) {
        return 0;
    }
    const MapScroll target = GetCityCentreScroll(city);
    if (target == GetMainMapScroll()) {
        return 0;
    }
    if (scroll) {
        ScrollMainMapTo(target.column, target.y);
    }
    return 1;
}

// The position is cleared before the drawing that depends on it. The banner stays hidden
// afterwards.
void ResetMainMapScroll()
{
    g_mainMapScrollColumn = 0;
    g_mainMapScrollY = 0;
    DrawVisibleMap();
    SetSeasonMapPalette();
}

// The pictures have to be loaded before the strips can be drawn, and the banner must follow the
// map because drawing the whole map hides it.
void RestoreStrategyMap()
{
    LoadMapAndMainWindowImages();
    ResetMainMapScroll();
    DrawVisibleMap();
    DrawTurnBanner(0);
    FadeInSeasonMapPalette();
}

// ---- Castles -------------------------------------------------------------------------------

void SaveCityBackground(u32 city) { CopyCityBackground(city, false); }

// Brings back bare ground only if SaveCityBackground ran before a castle was painted there. It
// changes the picture in memory, and the screen keeps the old view until that area is redrawn.
void RestoreCityBackground(u32 city) { CopyCityBackground(city, true); }

// Paints into the map picture and not onto the screen. A city without an owner is left as it is,
// so removing a castle is the job of RestoreCityBackground. When the owner changes, the new castle
// can go straight over the old one because it covers the same pixels.
void DrawCityCastle(u32 city)
{
    Point pos{};
    if (!HaveMap() || !GetDrawableCityPos(city, &pos) || GetCityOwner(city) == NO_FORCE) {
        return;
    }
    const ForceColour* colours = GetForceColours(GetCityOwner(city));
    // The first four bytes are the owner's colour pattern for even rows and the last four for odd
    // rows.
    u8 colourBytes[8];
    std::memcpy(colourBytes, colours->evenRow, 4);
    std::memcpy(colourBytes + 4, colours->oddRow, 4);
    u8 picture[CASTLE_PICTURE_BYTES];
    // The colouring below writes into the planes, so it works on a copy of the shared castle.
    std::memcpy(picture, Castle().picture, sizeof picture);
    const i32 top = pos.y - CASTLE_RISE;
    i32 strip = pos.x / MAP_STRIP_PIXELS;
    // The castle starts on an 8-pixel boundary. A city at x 27 gives strip 1 and the right half,
    // so drawing begins at 24. The four columns then go to strip 1 right, strip 2 left, strip 2
    // right and strip 3 left.
    int half = pos.x % MAP_STRIP_PIXELS < 8 ? 0 : 1;
    for (int column = 0; column < 4; ++column) {
        u8* planes = picture + column * 128;
        ColourMaskIntoPlanes(colourBytes, Castle().masks + column * CASTLE_MASK_BYTES, planes);
        if (IsCompactScreen()) {
            PutCastleColumnPlanes(planes, StripBase(strip), top, half);
        } else {
            ConvertPlanesToPixels(planes, StripBase(strip) + top * STRIP_ROW_BYTES, half);
        }
        if (half == 1) {
            ++strip;
        }
        half ^= 1;
    }
}

// Updates the picture in memory first and then shows the change on the screen. The area covers the
// three strips a castle can touch.
void RedrawCityMarker(u32 city)
{
    Point pos{};
    if (!HaveMap() || !GetDrawableCityPos(city, &pos)) {
        return;
    }
    if (GetCityOwner(city) == NO_FORCE) {
        RestoreCityBackground(city);
    } else {
        DrawCityCastle(city);
    }
    DeferCanvasUpdate(0);
    const i32 firstStrip = pos.x / MAP_STRIP_PIXELS;
    for (i32 k = 0; k < 3; ++k) {
        const i32 mx = (firstStrip + k) * MAP_STRIP_PIXELS;
        // The screen is refreshed one pixel row of one strip at a time, so that rows under the
        // banner or another covering area can be left out while the rest of the castle still
        // appears.
        for (i32 my = pos.y - CASTLE_RISE; my < pos.y + CASTLE_ROWS - CASTLE_RISE; ++my) {
            if (!IsMapPointVisible(mx, my)) {
                continue;
            }
            Rect r{};
            // Map coordinates become screen coordinates here: map x 400 at scroll column 10 is
            // screen x 240.
            SetRectXYWH(r, mx - MAP_STRIP_PIXELS * g_mainMapScrollColumn, my - g_mainMapScrollY, MAP_STRIP_PIXELS, 1);
            Rect overlap{};
            if (g_turnBannerShown && !IsRectEmpty(IntersectRects(overlap, r, g_turnBannerRect))) {
                continue;
            }
            if (IsRectCoveredAbove(&r, nullptr)) {
                continue;
            }
            RedrawMainMapArea(r.pos.x, r.pos.y, r.size.x, r.size.y);
        }
    }
    DeferCanvasUpdate(1);
}

// Brings the whole picture in line with the current owners without touching the screen, so the map
// has to be drawn afterwards for the changes to show.
void RedrawAllCityMarkers()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == NO_FORCE) {
            RestoreCityBackground(city);
        } else {
            DrawCityCastle(city);
        }
    }
}

// ---- Palette and effects -------------------------------------------------------------------

void BuildSeasonMapPalette(u32 season, u8* out)
{
    season %= 4;
    // Only colours 0 to 7 follow the season here, and 8 to 15 come from the standard palette. This
    // branch writes 48 bytes, the other one 768.
    if (IsCompactScreen()) {
        std::memcpy(out, COMPACT_SEASON_COLOURS[season], 8 * 3);
        std::memcpy(out + 8 * 3, STANDARD_PALETTE_16.data() + 8 * 3, 8 * 3);
        return;
    }
    std::memcpy(out, STANDARD_PALETTE_256.data(), STANDARD_PALETTE_256.size());
    // The season's quarter of the palette file goes over the standard colours from number 16 on,
    // so the first 16 stay the same all year. If the file is not loaded, the standard palette
    // remains in full.
    if (g_pal256Mem.data != nullptr && g_pal256Mem.size >= PAL256_FILE_SIZE) {
        std::memcpy(out + 16 * 3, g_pal256Mem.data + season * (PAL256_FILE_SIZE / 4), PAL256_FILE_SIZE / 4);
    }
}

void SetSeasonMapPalette()
{
    u8 palette[256 * 3];
    BuildSeasonMapPalette(GetSeason(), palette);
    FadeInPalette(palette, IsCompactScreen());
}

// Runs the whole effect before returning: ten pictures of six frames each, then the rest of the
// sound. Unknown kinds are refused because kind indexes the sound and offset tables.
void PlayCityEffect(u32 city, u32 kind)
{
    Point pos{};
    if (city == NO_CITY || kind > 2 || !GetDrawableCityPos(city, &pos)) {
        return;
    }
    // Scrolling comes first because the screen position below is worked out from the scroll
    // position it leaves.
    ScrollMainMapToCity(city, 1);
    const bool banner = g_turnBannerShown != 0;
    if (banner) {
        RedrawMainMapArea(g_turnBannerRect.pos.x, g_turnBannerRect.pos.y, g_turnBannerRect.size.x,
                          g_turnBannerRect.size.y);
        g_turnBannerShown = 0;
    }
    MainMapWindow* lifted = IsMainMapWindowOpen() ? LiftMainMapWindow() : nullptr;
    const i32 w = kind == 2 ? 48 : 24, h = kind == 2 ? 32 : 24;
    // Both sizes are centred on the 32-pixel castle. The 24-pixel effects start 4 pixels to the
    // right of its left edge, and the 48-pixel one starts 8 pixels to the left.
    const i32 x = pos.x - MAP_STRIP_PIXELS * g_mainMapScrollColumn + (kind < 2 ? 12 : 0) - 8;
    const i32 y = pos.y - g_mainMapScrollY + (kind < 2 ? 4 : 0);
    std::vector<u8> file(MAP_EFFECT_BYTES);
    // A short read skips picture and sound, but the window and the banner are still put back
    // below.
    if (ReadDataFileAt(&g_mapAnimFile, 0, file.data(), MAP_EFFECT_BYTES) == MAP_EFFECT_BYTES) {
        PlaySoundEffectDefault(EFFECT_SOUNDS[kind]);
        std::vector<u8> saved(static_cast<size_t>(w * h)), work(saved.size()), frame(saved.size());
        g_mainCanvas.GetCanvasImage256(x, y, w, h, saved.data());
        for (u32 i = 0; i < 10; ++i) {
            // Each picture starts again from the saved screen, so nothing of the previous frame
            // remains where the new one is transparent. The three frames repeat as 0, 1, 2 and end
            // on 0.
            work = saved;
            EffectFrame(file, kind, i % 3, w, h, frame.data());
            for (size_t p = 0; p < work.size(); ++p) {
                if (frame[p] != 0) {
                    work[p] = frame[p];
                }
            }
            g_mainCanvas.PutCanvasPixelImage(x, y, w, h, DRAW_MODE_COPY, work.data());
            WaitFrames(6);
        }
        // The map is restored before waiting for the sound, so the last frame does not stay on the
        // screen while the sound plays out.
        g_mainCanvas.PutCanvasPixelImage(x, y, w, h, DRAW_MODE_COPY, saved.data());
        for (u32 n = 0; IsSoundEffectPlaying() && n < SOUND_WAIT_FRAMES; ++n) {
            WaitFrames(1);
        }
    }
    PutBackMainMapWindow(lifted);
    if (banner) {
        DrawTurnBanner(0);
    }
}

// ---- Turn banner ---------------------------------------------------------------------------

void DrawTurnBannerPart(u32 part, u32 city)
{
    Canvas& c = g_bannerCanvas;
    DeferCanvasUpdate(0);
    // A hidden banner has no earlier contents to update, so any part asked for becomes a full
    // drawing. The date also redraws everything. This test needs the old value of
    // g_turnBannerShown, which is why callers set it only after this call.
    if (!g_turnBannerShown || part <= 1) {
        DrawFramedBox(&c, 0, 0, BANNER_CANVAS_W, BANNER_CANVAS_H, g_panelColours[0], g_panelColours[1], 6, 0);
        part = 0;
    }
    SetBannerText(c);
    if (part == 0 || part == 1) {
        c.PrintCanvasFormatAt(12, 12, "%u", GetYear());
        PutGraphPicture(c, 36, 12, 16, 16, BANNER_YEAR_GLYPH, DRAW_MODE_TRANSPARENT);
        c.PrintCanvasFormatAt(60, 12, "%2u", GetMonth());
        PutGraphPicture(c, 76, 12, 16, 16, BANNER_MONTH_GLYPH, DRAW_MODE_TRANSPARENT);
        // A 16 x 16 picture in four planes takes 128 bytes, so season 2 has its icon at 57152 +
        // 256 = 57408.
        PutGraphPicture(c, 100, 12, 16, 16, SEASON_ICONS + 128 * (GetSeason() % 4), DRAW_MODE_COPY);
    }
    if (part == 0 || part == 2) {
        ClearBannerBox(8, 36, 64, 16);
        SetBannerText(c);
        c.PrintCanvasTextAt(8, 36, GetOfficerNameCentred(g_currentRuler));
    }
    if (part == 0 || part == 3) {
        ClearBannerBox(80, 36, 32, 16);
        SetBannerText(c);
        c.PrintCanvasTextAt(80, 36, GetCityNamePadded(city));
    }
    DeferCanvasUpdate(1);
}

// Does nothing while the map is closed. The city shown is the one where the current force's ruler
// is. Text colours and mode of g_mainCanvas are changed as well, so a caller must set its own
// again before printing there.
void DrawTurnBanner(u32 part)
{
    if (!MainMapShown()) {
        return;
    }
    DrawTurnBannerPart(part, GetForceRulerCity(g_currentForce));
    g_turnBannerShown = 1;
    g_mainCanvas.SetCanvasColours(15, 9);
    g_mainCanvas.SetCanvasTextMode(0);
}

// Puts another city's name on the banner; a later DrawTurnBanner with part 0 or 3 brings back the
// ruler's city.
void DrawTurnBannerCity(u32 city)
{
    if (!MainMapShown()) {
        return;
    }
    DrawTurnBannerPart(3, city);
    g_turnBannerShown = 1;
}

void DrawTurnBannerFrame() { g_bannerCanvas.DrawCanvasFrame(0, 0, BANNER_CANVAS_W, BANNER_CANVAS_H, 6); }

// ---- Overview map --------------------------------------------------------------------------

void DrawOverviewMap(Canvas* canvas, i32 x, i32 y)
{
    // The picture is loaded into g_pcmMem, so the playing effect is stopped before that memory is
    // overwritten.
    StopSoundEffect();
    if (g_pcmMem.data == nullptr || g_pcmMem.size < OVERVIEW_MAP_BYTES) {
        return;
    }
    const char* name = "A:FMAP.HN";
    DataFile file;
    u32 got = 0;
    if (OpenGameDataFile(&file, name, FILE_MODE_READ)) {
        got = ReadDataFileAt(&file, 0, g_pcmMem.data, OVERVIEW_MAP_BYTES);
        CloseDataFile(&file);
    }
    // The effect is forgotten even when the read failed, since part of the buffer may already have
    // been replaced.
    g_wavePlayer.currentEffect = NO_EFFECT_SOUND;
    // The picture needs all of its 360 * 360 / 2 = 64800 bytes, at four bits a pixel. With fewer,
    // the square is filled with colour 0 and no partial map is shown.
    if (got != OVERVIEW_MAP_BYTES) {
        std::fprintf(stderr, "heshuan: data file FMAP.HN in %s is missing or too short (%u of %u bytes)\n",
                     GetDataDirectory(), static_cast<unsigned>(got), static_cast<unsigned>(OVERVIEW_MAP_BYTES));
        canvas->FillCanvasRect(x, y, OVERVIEW_MAP_SIZE, OVERVIEW_MAP_SIZE, 0);
        return;
    }
    canvas->PutCanvasImage(x, y, OVERVIEW_MAP_SIZE, OVERVIEW_MAP_SIZE, DRAW_MODE_COPY, g_pcmMem.data);
}

// State 2 clears the marker's box. The other states draw a picture 24 pixels wide, which takes 24
// * 20 / 2 = 240 bytes: state 1 is at 13440 and state 0 directly after it at 13680.
void DrawOverviewCityMarker(Canvas* canvas, u32 city, u32 state)
{
    if (city < 1 || city > MAX_CITIES || state > 8) {
        return;
    }
    Point pos{};
    GetCityOverviewMapPos(pos, city);
    if (state == 2) {
        canvas->FillCanvasRect(pos.x, pos.y, 20, 20, 0);
        return;
    }
    PutGraphPicture(*canvas, pos.x, pos.y, 24, 20, OVERVIEW_MARKERS[state], DRAW_MODE_TRANSPARENT);
}

// The flag is a 16 x 16 mask of 32 bytes, coloured into 128 bytes of planes. The offset of 2
// pixels centres it in the 20 x 20 city box.
void DrawOverviewCityFlag(Canvas* canvas, u32 city)
{
    const u8* mask = g_graphMem.data != nullptr && OVERVIEW_FLAG_MASK + 32 <= g_graphMem.size
                         ? g_graphMem.data + OVERVIEW_FLAG_MASK
                         : nullptr;
    if (city < 1 || city > MAX_CITIES || mask == nullptr) {
        return;
    }
    Point pos{};
    GetCityOverviewMapPos(pos, city);
    const ForceColour* colours = GetForceColours(GetCityOwner(city));
    u8 colourBytes[8];
    std::memcpy(colourBytes, colours->evenRow, 4);
    std::memcpy(colourBytes + 4, colours->oddRow, 4);
    u8 flag[128] = {};
    ColourMaskIntoPlanesByRow(colourBytes, mask, flag);
    canvas->PutCanvasImage(pos.x + 2, pos.y + 2, 16, 16, DRAW_MODE_TRANSPARENT, flag);
}

// Cities are tried in number order, so where two boxes overlap the lower number wins. A point in
// no box gives NO_CITY.
u32 FindOverviewCityAt(Point p)
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        Point pos{};
        GetCityOverviewMapPos(pos, city);
        Rect box{};
        SetRectXYWH(box, pos.x, pos.y, 20, 20);
        if (PointInRectInterior(p, box)) {
            return city;
        }
    }
    return NO_CITY;
}

void DrawCityCaption(Canvas* canvas, u32 city)
{
    // An invalid city counts as having no owner, so the colour box and the text area are still
    // redrawn. Passing NO_CITY therefore wipes the previous caption, and the check further down
    // stops before any name is printed.
    const u32 owner = city >= 1 && city <= MAX_CITIES ? GetCityOwner(city) : NO_FORCE;
    const ForceColour* colours = GetForceColours(owner);
    u8 pattern[8];
    std::memcpy(pattern, colours->evenRow, 4);
    std::memcpy(pattern + 4, colours->oddRow, 4);
    canvas->FillCanvasPatternRect(8, 8, 20, 20, pattern, 2);
    canvas->FillCanvasRect(32, 9, 112, 18, 0);
    canvas->DrawCanvasLine(144, 9, 144, 27, 14);
    canvas->DrawCanvasLine(32, 27, 144, 27, 14);
    if (city < 1 || city > MAX_CITIES) {
        return;
    }
    canvas->SetCanvasColours(15, 0);
    canvas->PrintCanvasTextAt(32, 10, GetCityName(city));
    const char* ruler = owner == NO_FORCE ? "空白地"_gbk : GetOfficerNameOrDash(GetCityOwnerRuler(city));
    canvas->PrintCanvasFormatAt(64, 10, ":%s", ruler);
}

// ---- Drawing aids --------------------------------------------------------------------------

void DrawTextField(Canvas* canvas, i32 x, i32 y, i32 w, const char* format, u32 value)
{
    // The field is cleared first because a shorter number would leave digits of the old one
    // standing. The format must take exactly one unsigned value.
    DrawTiledBackdrop(canvas, x, y, w, 16, g_panelColours, 0);
    canvas->PrintCanvasFormatAt(x, y, format, value);
}

void DrawTiledBackdrop(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, const u32* colours, u32 mode)
{
    canvas->DrawCanvasBackground(x, y, w, h, colours[0], static_cast<int>(colours[1]), static_cast<int>(mode));
}

// The map is closed first, so that a later banner call cannot draw over the backdrop.
void FillScreenWithBackdrop()
{
    CloseMainMap();
    DrawTiledBackdrop(&g_mainCanvas, 0, 0, MapScreenWidth(), MapScreenHeight(), g_panelColours, 0);
}

// Expects newValue not to be below oldValue, since the difference is unsigned. From 60 to 75 gives
// "(+15)", even if 75 is the cap; the word for the maximum appears only when an unchanged value
// already stands at the cap. The result may point into buffer, so buffer must live as long as the
// note is used.
const char* DevelopmentNote(u32 oldValue, u32 newValue, u32 cap, char* buffer, u32 capacity)
{
    if (newValue != oldValue) {
        FormatStringBounded(buffer, capacity, "(+%u)", newValue - oldValue);
        return buffer;
    }
    return newValue == cap ? "最大"_gbk : "无效果"_gbk;
}

// oldValues holds the four values from before the development, in the order of INDEXES. The city
// must already carry the new values when this is called.
void ShowDevelopmentReport(u32 city, const u32* oldValues)
{
    constexpr u32 INDEXES[4] = {2, 3, 4, 5};
    // The longest note, "(+4294967295)", takes 14 bytes with its end mark, so 16 are enough.
    char notes[4][16];
    const char* note[4];
    u32 values[4];
    for (u32 i = 0; i < 4; ++i) {
        values[i] = GetCityValue(city, INDEXES[i]);
        note[i] =
            DevelopmentNote(oldValues[i], values[i], GetCityValueCap(city, INDEXES[i]), notes[i], sizeof notes[i]);
    }
    char text[512];
    FormatStringBounded(
        text, sizeof text, "%s内政结果\n农业值 → %3u %s\n治水度 → %3u %s\n商业值 → %3u %s\n防御度 → %3u %s"_gbk,
        GetCityName(city), values[0], note[0], values[1], note[1], values[2], note[2], values[3], note[3]);
    ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
}

// Changes only the two flags and erases nothing. Whoever takes the screen draws over the map and
// the banner itself.
void CloseMainMap()
{
    g_mainMapClosed = true;
    g_turnBannerShown = 0;
}

bool IsMainMapClosed() { return g_mainMapClosed; }

// The scroll position and the map picture are kept as they are.
void ResetMapDrawing() { CloseMainMap(); }
