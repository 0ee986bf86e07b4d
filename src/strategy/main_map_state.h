#pragma once
// The state of the strategy map as the main screen shows it, without any drawing: where the map
// is scrolled, which edge of the screen would scroll it, which city lies under a map point, where
// a city would centre, how a command group's pop-up and a dragged window are placed. The screen
// (main_map_screen.h) and the map drawing (map_drawing.h) read and change it; computer rulers and
// tests use it without a screen.

#include "platform/support.h"
#include "world/ids.h"

// The whole map picture.
constexpr i32 MAP_PICTURE_WIDTH = 800;
constexpr i32 MAP_PICTURE_HEIGHT = 592;
constexpr i32 MAP_STRIP_PIXELS = 16;
constexpr i32 MAP_MAX_SCROLL_COLUMN = (MAP_PICTURE_WIDTH - 640) / MAP_STRIP_PIXELS;  // 10

// Edge directions, combined as 1, 2, 4, 5, 6, 8, 9, 10; NO_MAP_EDGE when there is none.
constexpr u32 MAP_EDGE_UP = 1;
constexpr u32 MAP_EDGE_DOWN = 2;
constexpr u32 MAP_EDGE_RIGHT = 4;
constexpr u32 MAP_EDGE_LEFT = 8;
constexpr u32 NO_MAP_EDGE = 0xFFFF;
constexpr i32 MAP_EDGE_BAND = 16;
constexpr i32 MAP_RIGHT_EDGE_X = 624;

// The first visible strip (0..10) and the first visible row (a multiple of 16, 0..592 - H).
extern i32 g_mainMapScrollColumn;
extern i32 g_mainMapScrollY;
// Nonzero while the map follows the pointer for edge scrolling; the edge whose cursor was set
// last (0 none, MAP_CURSOR_AFTER_OPEN after the main map window or its icon opened).
constexpr i32 MAP_CURSOR_AFTER_OPEN = 0xFFFF;
extern i32 g_mapCursorTracking;
extern i32 g_mapCursorId;
// Where every command pop-up opens (set on the first use, then where the player dragged one),
// and where the speech box opens ((0xFFFF, 0xFFFF): centred).
extern Point g_commandPopupAnchor;
extern bool g_commandPopupAnchorSet;
extern Point g_speechBoxPosition;

struct MapScroll {
    i32 column;
    i32 y;
    bool operator==(const MapScroll&) const = default;
};

// The screen's size (g_screenRect).
i32 MapScreenWidth();
i32 MapScreenHeight();
// The largest scroll for the screen: (0, 0) on an 800 x 592 screen.
MapScroll GetMaxMapScroll();
MapScroll GetMainMapScroll();
// A scroll target on the 16-pixel grid and within 0..max (y rounded down).
MapScroll ClampMapScroll(MapScroll target);
// The scroll one step in a direction makes; a step past a limit stays at it.
MapScroll StepMapScroll(MapScroll from, u32 direction);
// The direction of the next step from one scroll towards another, 0 when they are the same.
u32 MapScrollDirection(MapScroll from, MapScroll to);

// The edge direction of a screen point (NO_MAP_EDGE for a point on or outside the screen's
// outermost pixels, and where the map cannot scroll further).
u32 GetMapEdgeDirection(Point screen);
// The city whose marker box holds a map point (edges included; the lower number wins), or
// NO_CITY. An owned city's box is 32 x 48 from 16 rows above its position, else 32 x 32.
u32 FindCityAtMapPoint(Point map);
Point ScreenToMapPoint(Point screen);
bool IsMapPointVisible(i32 mx, i32 my);

// A city's main-map position when its castle, background block and effects fit the map picture
// (x below 768, y from 16 to 576); false for an id outside 1..47 or a position that does not.
bool GetDrawableCityPos(u32 city, Point* pos);
// The scroll that centres a city, within the limits.
MapScroll GetCityCentreScroll(u32 city);

// Items of a command group's pop-up (0: no pop-up, item 0 runs at once). The managers' sixth
// item is offered in months 1, 5 and 9 and in the first month played.
u32 GetCommandMenuCount(u32 group);
// The top-left corner of a pop-up of count items opened at the anchor, kept on the screen
// (x on the 8-pixel grid).
Point PlaceCommandPopup(u32 count, Point anchor);
constexpr i32 COMMAND_POPUP_HEIGHT = 48;
i32 CommandPopupWidth(u32 count);

// The offset a drag of a window at `window` by the pointer's travel gives: x to the nearest
// multiple of 16, y free, the window kept on the screen.
Point ClampMapWindowDrag(const Rect& window, Point travel);
// The outlines of the collapse animation, from the window's rectangle down to its top-right
// 32 x 32 corner: at most 32 entries into out; returns the count.
u32 CollapseOutlines(const Rect& window, Rect* out, u32 capacity);

// Scroll (0, 0), nothing tracked, the anchors unset.
void ResetMainMapState();
