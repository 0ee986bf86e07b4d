// Scroll position, edge and city hit tests and the placement rules of the main screen.

#include "strategy/main_map_state.h"

#include <algorithm>

#include "platform/text_layout.h"
#include "world/cities.h"
#include "world/game_state.h"

// Keeps the strategy map's scroll position and works out geometry from it: scroll limits and
// steps, hit tests for screen edges and cities, and the placement of pop-ups and dragged windows.
// The column counts 16-pixel strips while y counts pixels, so only the column is multiplied when
// screen and map points are converted. The step, clamp and centring functions return a new scroll
// without storing it; hit tests follow only once a caller writes it to the globals. Only
// ResetMainMapState changes those globals here.
i32 g_mainMapScrollColumn = 0;
i32 g_mainMapScrollY = 0;
i32 g_mapCursorTracking = 0;
i32 g_mapCursorId = 0;
Point g_commandPopupAnchor{320, 100};
bool g_commandPopupAnchorSet = false;
Point g_speechBoxPosition{0xFFFF, 0xFFFF};

namespace {

constexpr u32 COMMAND_GROUP_COUNT = 13;
constexpr u32 MANAGERS_GROUP = 3;
// Items of each group's pop-up; the managers' entry is decided by the month.
constexpr u32 MENU_COUNTS[COMMAND_GROUP_COUNT] = {0, 0, 5, 5, 0, 4, 0, 6, 4, 5, 2, 4, 0};

constexpr i32 CITY_BOX = 32;
constexpr i32 CASTLE_RISE = 16;  // the castle and its flag stand 16 rows above the city point
constexpr i32 CITY_MAX_X = MAP_PICTURE_WIDTH - 2 * MAP_STRIP_PIXELS;  // three strips from x / 16
constexpr i32 CITY_MIN_Y = CASTLE_RISE;
constexpr i32 CITY_MAX_Y = MAP_PICTURE_HEIGHT - CASTLE_RISE;
constexpr i32 COLLAPSED_SIZE = 32;

}  // namespace

i32 MapScreenWidth() { return g_screenRect.size.x; }
i32 MapScreenHeight() { return g_screenRect.size.y; }

MapScroll GetMaxMapScroll()
{
    // A 640-pixel screen gives (800 - 640) / 16 = 10; a screen wider than the picture gives a
    // negative value, which the clamp turns into 0.
    const i32 column = std::clamp((MAP_PICTURE_WIDTH - MapScreenWidth()) / MAP_STRIP_PIXELS, 0, MAP_MAX_SCROLL_COLUMN);
    const i32 y = std::max(MAP_PICTURE_HEIGHT - MapScreenHeight(), 0) / MAP_STRIP_PIXELS * MAP_STRIP_PIXELS;
    return {column, y};
}

MapScroll GetMainMapScroll() { return {g_mainMapScrollColumn, g_mainMapScrollY}; }

MapScroll ClampMapScroll(MapScroll target)
{
    const MapScroll max = GetMaxMapScroll();
    // Clamping comes first so that y is not negative and the division below rounds down; max.y is
    // itself a multiple of 16, so 50 becomes 48 and never passes the limit.
    const i32 y = std::clamp(target.y, 0, max.y);
    return {std::clamp(target.column, 0, max.column), y / MAP_STRIP_PIXELS * MAP_STRIP_PIXELS};
}

MapScroll StepMapScroll(MapScroll from, u32 direction)
{
    MapScroll to = from;
    // Up wins over down and right over left when both bits are set. NO_MAP_EDGE has all four bits
    // set, so callers must filter it out before stepping.
    if (direction & MAP_EDGE_UP) {
        to.y -= MAP_STRIP_PIXELS;
    } else if (direction & MAP_EDGE_DOWN) {
        to.y += MAP_STRIP_PIXELS;
    }
    if (direction & MAP_EDGE_RIGHT) {
        ++to.column;
    } else if (direction & MAP_EDGE_LEFT) {
        --to.column;
    }
    return ClampMapScroll(to);
}

u32 MapScrollDirection(MapScroll from, MapScroll to)
{
    u32 direction = 0;
    if (to.column < from.column) {
        direction |= MAP_EDGE_LEFT;
    } else if (to.column > from.column) {
        direction |= MAP_EDGE_RIGHT;
    }
    if (to.y > from.y) {
        direction |= MAP_EDGE_DOWN;
    } else if (to.y < from.y) {
        direction |= MAP_EDGE_UP;
    }
    return direction;
}

u32 GetMapEdgeDirection(Point screen)
{
    const i32 w = MapScreenWidth(), h = MapScreenHeight();
    if (screen.x <= 0 || screen.y <= 0 || screen.x >= w - 1 || screen.y >= h - 1) {
        return NO_MAP_EDGE;
    }
    // The vertical edge is set first and the horizontal one added, so a corner gives a sum such as
    // 1 + 4 = 5 for up and right.
    u32 code = 0;
    if (h < MAP_PICTURE_HEIGHT) {
        if (screen.y < MAP_EDGE_BAND && g_mainMapScrollY > 0) {
            code = MAP_EDGE_UP;
        } else if (screen.y >= h - MAP_EDGE_BAND && g_mainMapScrollY < MAP_PICTURE_HEIGHT - h) {
            code = MAP_EDGE_DOWN;
        }
    }
    if (w < MAP_PICTURE_WIDTH) {
        if (screen.x < MAP_EDGE_BAND && g_mainMapScrollColumn > 0) {
            code += MAP_EDGE_LEFT;
        } else if (screen.x >= MAP_RIGHT_EDGE_X && g_mainMapScrollColumn < MAP_MAX_SCROLL_COLUMN) {
            code += MAP_EDGE_RIGHT;
        }
    }
    return code == 0 ? NO_MAP_EDGE : code;
}

u32 FindCityAtMapPoint(Point map)
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        Point pos{};
        GetCityMainMapPos(pos, city);
        Rect box{};
        if (GetCityOwner(city) == NO_FORCE) {
            SetRectXYWH(box, pos.x, pos.y, CITY_BOX, CITY_BOX);
        } else {
            SetRectXYWH(box, pos.x, pos.y - CASTLE_RISE, CITY_BOX, CITY_BOX + CASTLE_RISE);
        }
        if (PointInRect(map, box)) {
            return city;
        }
    }
    return NO_CITY;
}

Point ScreenToMapPoint(Point screen)
{
    return {screen.x + MAP_STRIP_PIXELS * g_mainMapScrollColumn, screen.y + g_mainMapScrollY};
}

bool IsMapPointVisible(i32 mx, i32 my)
{
    const i32 left = MAP_STRIP_PIXELS * g_mainMapScrollColumn;
    return mx >= left && mx < left + MapScreenWidth() && my >= g_mainMapScrollY &&
           my < g_mainMapScrollY + MapScreenHeight();
}

bool GetDrawableCityPos(u32 city, Point* pos)
{
    if (city < 1 || city > MAX_CITIES) {
        return false;
    }
    // The position is written before the range check, so pos also changes when a valid city fails
    // it; a bad id leaves it untouched.
    GetCityMainMapPos(*pos, city);
    return pos->x >= 0 && pos->x < CITY_MAX_X && pos->y >= CITY_MIN_Y && pos->y <= CITY_MAX_Y;
}

MapScroll GetCityCentreScroll(u32 city)
{
    Point pos{};
    GetCityMainMapPos(pos, city);
    const i32 w = MapScreenWidth(), h = MapScreenHeight();
    // On a 640 x 480 screen a city at (400, 300) gives x = 400 - 304 = 96 and y = 300 - 224 = 76,
    // hence column 6 and row 64.
    const i32 x = std::max(0, pos.x - (w - CITY_BOX) / 2);
    const i32 y = std::max(0, pos.y - (h - CITY_BOX) / 2);
    const i32 column = std::min(x, std::max(MAP_PICTURE_WIDTH - w, 0)) / MAP_STRIP_PIXELS;
    const i32 row = std::min(y, std::max(MAP_PICTURE_HEIGHT - h, 0)) / MAP_STRIP_PIXELS * MAP_STRIP_PIXELS;
    return ClampMapScroll({column, row});
}

u32 GetCommandMenuCount(u32 group)
{
    if (group >= COMMAND_GROUP_COUNT) {
        return 0;
    }
    if (group == MANAGERS_GROUP) {
        return (GetMonth() % 4 == 1 || GetElapsedMonths() == 1) ? 6 : 5;
    }
    return MENU_COUNTS[group];
}

i32 CommandPopupWidth(u32 count) { return static_cast<i32>(count) * 32 + 24; }

Point PlaceCommandPopup(u32 count, Point anchor)
{
    const i32 w = CommandPopupWidth(count);
    // The lower bound is applied last, so a pop-up wider than the screen starts at 0. Rounding
    // down to 8 afterwards can only move it left, never off the right edge.
    const i32 x = std::max(std::min(anchor.x, MapScreenWidth() - w), 0) / 8 * 8;
    const i32 y = std::max(std::min(anchor.y, MapScreenHeight() - COMMAND_POPUP_HEIGHT), 0);
    return {x, y};
}

Point ClampMapWindowDrag(const Rect& window, Point travel)
{
    i32 dx = travel.x + 8;
    // Subtracting 15 makes negative values round down too: a travel of -8 gives 0, -9 gives -16,
    // and 8 gives 16.
    dx = (dx >= 0 ? dx : dx - 15) / 16 * 16;
    // Clamping after the rounding lets a window reach the screen's edge off the 16-pixel grid. The
    // window must fit the screen, since std::clamp needs its lower bound not above the upper.
    dx = std::clamp(dx, -window.pos.x, MapScreenWidth() - window.size.x - window.pos.x);
    const i32 dy = std::clamp(travel.y, -window.pos.y, MapScreenHeight() - window.size.y - window.pos.y);
    return {dx, dy};
}

u32 CollapseOutlines(const Rect& window, Rect* out, u32 capacity)
{
    Rect r = window;
    u32 n = 0;
    do {
        if (n < capacity) {
            out[n++] = r;
        }
        // The height shrinks alone until the outline is square, then both sides shrink while x
        // moves right, holding the top-right corner still. A 272 x 304 window gives 17 outlines,
        // the last 48 x 48, because the loop ends on reaching 32.
        if (r.size.x == r.size.y) {
            r.size.x -= MAP_STRIP_PIXELS;
            r.size.y -= MAP_STRIP_PIXELS;
            r.pos.x += MAP_STRIP_PIXELS;
        } else {
            r.size.y -= MAP_STRIP_PIXELS;
        }
    } while (r.size.y > COLLAPSED_SIZE);
    return n;
}

void ResetMainMapState()
{
    // These values repeat the initialisers at the top, so a changed default must be changed in
    // both places.
    g_mainMapScrollColumn = 0;
    g_mainMapScrollY = 0;
    g_mapCursorTracking = 0;
    g_mapCursorId = 0;
    g_commandPopupAnchor = {320, 100};
    g_commandPopupAnchorSet = false;
    g_speechBoxPosition = {0xFFFF, 0xFFFF};
}
