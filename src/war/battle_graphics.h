#pragma once
// Where the battle's pictures lie. Set-up loads them into "MGMem": HENV.HN (status bar, icons,
// direction panel) at 0, the first part of HANIME.HN (overlay tiles and effect frames) after it,
// HUNIT.HN (unit sprites and side markers) at 0x10000 and HEXGRP.HN's terrain tiles at 0x20000.
// The battle field's terrain picture (three layers of 50 x 48 quarter-tile numbers) lies in
// "PackMem" at 57000 for the whole battle, so nothing else may use that part of the pool then.

#include <string>

#include "platform/support.h"

struct DataFile;

// ---- MGMem ----
inline constexpr u32 ENVIRONMENT_FILE_BYTES = 30720;  // HENV.HN
inline constexpr u32 WEATHER_ICONS_AT = 0;  // 32 x 32, weather 0-3, then wind 0-8
inline constexpr u32 ICON_BYTES = 512;  // a 32 x 32 planar picture
inline constexpr u32 WIND_ICON_FIRST = 4;
inline constexpr u32 STATUS_BAR_PICTURE_AT = 6656;  // 640 x 48
inline constexpr u32 LEFT_SIDE_PIECE_AT = 22016;  // 80 x 48, the 800-pixel screen's ends
inline constexpr u32 RIGHT_SIDE_PIECE_AT = 23936;
inline constexpr u32 DEFENDER_REINFORCEMENT_ICONS_AT = 25856;  // 16 x 16, strength 0-2
inline constexpr u32 ATTACKER_REINFORCEMENT_ICONS_AT = 26240;
inline constexpr u32 SMALL_ICON_BYTES = 128;
inline constexpr u32 DIRECTION_IMAGES_AT = 26624;  // per facing: 32 x 32 up, then down
inline constexpr u32 DIRECTION_IMAGE_BYTES = 1024;
inline constexpr u32 ANIMATION_AT = 30720;  // HANIME.HN's first part
inline constexpr u32 ANIMATION_PART_BYTES = 27136;
inline constexpr u32 FOOD_STORE_TILE = 8;  // overlay quarter tiles at ANIMATION_AT + 128 n
inline constexpr u32 CONFUSED_TILE = 12;
inline constexpr u32 TARGET_MARK_TILE = 16;
inline constexpr u32 FIRE_TILE = 20;
inline constexpr u32 CLASH_FRAMES_AT = 33792;  // 5 x 32 x 32
inline constexpr u32 AMBUSH_FRAMES_AT = 36352;  // 3 x 32 x 32
inline constexpr u32 BOLT_FRAMES_AT = 50176;  // 3 x 32 x 160
inline constexpr u32 BOLT_FRAME_BYTES = 2560;
inline constexpr u32 STATUS_WORK_AREA_AT = 57856;  // 80 x 16 under the reinforcement icons
inline constexpr u32 UNIT_SPRITES_AT = 0x10000;
inline constexpr u32 UNIT_FILE_BYTES = 32384;  // HUNIT.HN
inline constexpr u32 SPRITE_BYTES = 640;  // four quarters of 128 plane bytes and a 32-byte mask
inline constexpr u32 SPRITE_QUARTER_BYTES = 160;
inline constexpr u32 SIDE_MARKER_FIRST = 243;  // 128-byte tiles from UNIT_SPRITES_AT
inline constexpr u32 TERRAIN_TILES_AT = 0x20000;
inline constexpr u32 TERRAIN_TILE_BYTES = 49536;  // HEXGRP.HN entry 0
inline constexpr u32 TERRAIN_LAYER_TILES_AT[3] = {0, 17664, 41344};
inline constexpr u32 TERRAIN_LAYER_TILE_COUNT[3] = {138, 185, 64};
inline constexpr u32 BATTLE_GRAPHICS_BYTES = TERRAIN_TILES_AT + TERRAIN_TILE_BYTES;

// ---- PackMem ----
inline constexpr u32 TERRAIN_PICTURE_AT = 57000;
inline constexpr u32 TERRAIN_LAYER_BYTES = 2400;  // 50 x 48 quarters
inline constexpr u32 TERRAIN_PICTURE_BYTES = 3 * TERRAIN_LAYER_BYTES;
inline constexpr u32 NO_TILE = 255;

// ---- HANIME.HN, read frame by frame ----
inline constexpr u32 ANIMATION_FILE_BYTES = 124288;  // the casting frames end here

// The battle graphics into "MGMem". False with the file and what is wrong in `problem` when a
// file is missing or too short, or HEXGRP.HN's entry 0 is not 49,536 bytes.
bool ReadBattleGraphics(DataFile* tiles, DataFile* animation, std::string* problem);
// The battle map's picture (HEXMAP.HN entry `map`, three layers) into "PackMem". False when the
// entry is not 7,200 bytes or names a tile its layer does not have.
bool ReadTerrainPicture(DataFile* maps, u32 map, std::string* problem);
// Both for the battle about to be fought; a bad file stops the program with a message naming it.
void LoadBattleGraphics();
void LoadTerrainPicture();
