#pragma once
// Drawing the strategy map: the 800 x 592 picture held as 50 strips of 16 columns, scrolled
// under the screen in 16-pixel steps; the castles in their owners' colours with the bare ground
// kept under each; the season palettes; the effects played over a city; the turn banner; the
// 360 x 360 overview map with its markers; the development report.
//
// A strip is 592 rows of 16 bytes (one byte a pixel; in the compact mode four planes of 592 rows
// of 2 bytes). Every routine does nothing while the map memory is not there.

#include "platform/canvas.h"
#include "platform/support.h"

constexpr u32 MAP_BACK_BLOCK_BYTES = 1536;  // 1,536 bytes a city; 768 in the compact mode
constexpr u32 MAP_BACK_BLOCK_BYTES_COMPACT = 768;
constexpr u32 CASTLE_PICTURE_BYTES = 512;  // four 8 x 32 columns in four planes
constexpr u32 CASTLE_MASK_BYTES = 32;  // one 8 x 32 mask a column
constexpr u32 MAP_EFFECT_BYTES = 12096;  // what a city effect reads of MAPANM.HN
constexpr u32 OVERVIEW_MAP_BYTES = 64800;
constexpr i32 OVERVIEW_MAP_SIZE = 360;

extern i32 g_turnBannerShown;
extern const Rect g_turnBannerRect;  // (32, 32, 128, 64)

// Map and scrolling.
void DrawMapStrip(i32 x, i32 y, i32 h, i32 strip);
void DrawMapColumn(i32 x);
void DrawMapRow(i32 y);
void DrawVisibleMap();
void RedrawMainMapArea(i32 x, i32 y, i32 w, i32 h);
void ScrollMainMap(u32 direction);
// The target is put on the 16-pixel grid and within the limits first.
void ScrollMainMapTo(i32 column, i32 y);
// 1 when the position that centres the city differs from the current one (and, when asked,
// the map scrolls there); 0 when the screen shows the whole map or nothing would change.
u32 ScrollMainMapToCity(u32 city, u32 scroll);
void ResetMainMapScroll();
// The map back after a screen of its own took it (a tournament bout, the war): its pictures
// reloaded, the scroll reset, the map, the turn banner and the season's palette.
void RestoreStrategyMap();

// Castles.
void SaveCityBackground(u32 city);
void RestoreCityBackground(u32 city);
void DrawCityCastle(u32 city);
void RedrawCityMarker(u32 city);
void RedrawAllCityMarkers();

// Palette and effects.
void SetSeasonMapPalette();
// The palette of a season without fading: 256 triples (16 in the compact mode) into out.
void BuildSeasonMapPalette(u32 season, u8* out);
void PlayCityEffect(u32 city, u32 kind);

// Turn banner: part 0 all, 1 date, 2 ruler, 3 city.
void DrawTurnBannerPart(u32 part, u32 city);
void DrawTurnBanner(u32 part);
void DrawTurnBannerCity(u32 city);
void DrawTurnBannerFrame();

// Overview map.
void DrawOverviewMap(Canvas* canvas, i32 x, i32 y);
void DrawOverviewCityMarker(Canvas* canvas, u32 city, u32 state);
void DrawOverviewCityFlag(Canvas* canvas, u32 city);
u32 FindOverviewCityAt(Point p);
void DrawCityCaption(Canvas* canvas, u32 city);

// Drawing aids.
// A w x h planar picture of the graphics pool; nothing when it would reach past the pool.
void PutGraphPicture(const Canvas& canvas, i32 x, i32 y, i32 w, i32 h, u32 offset, int mode);
void DrawTextField(Canvas* canvas, i32 x, i32 y, i32 w, const char* format, u32 value);
// The tiled panel background over a box of the canvas: colours is a pair (fill style word,
// background colour) like g_panelColours; mode is the tile, 0 for the current season's or 1..4
// for a season's own.
void DrawTiledBackdrop(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, const u32* colours, u32 mode);
// The same over the whole screen in the panel colours and the season's tile.
void FillScreenWithBackdrop();
// The note of one value in the development report: "(+n)", "最大" or "无效果" (GBK).
const char* DevelopmentNote(u32 oldValue, u32 newValue, u32 cap, char* buffer, u32 capacity);
void ShowDevelopmentReport(u32 city, const u32* oldValues);

// A scene or the title takes the screen from the map: the turn banner is not drawn until the
// map is drawn again (DrawVisibleMap).
void CloseMainMap();
bool IsMainMapClosed();

// Back to the start (no banner shown, the map not on the screen).
void ResetMapDrawing();
