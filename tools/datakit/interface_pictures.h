// The interface picture files of the free data set: the button and icon pictures (BTNGRP.HN),
// the panel, marker and background pictures (GRAPH.HN), the status panel (MAINWIN.HN), the
// map effect frames (MAPANM.HN) and the extra glyphs (FONT.HN).
// Pictures are 16-colour planar images (colour numbers 0..15 of the standard set) at the byte
// offsets the game reads them from; where colour 0 is drawn transparent it is the background.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t BUTTON_PICTURE_FILE_SIZE = 44864;  // BTNGRP.HN, "GraphMem" 0..
constexpr uint32_t GRAPH_PICTURE_FILE_SIZE = 19312;  // GRAPH.HN, "GraphMem" 44,864..
constexpr uint32_t GRAPH_FILE_POOL_OFFSET = 44864;
constexpr uint32_t BACKGROUND_TILE_FILE_OFFSET = 15216;  // four 128 x 64 one-bit tiles
constexpr uint32_t MAIN_WINDOW_PICTURE_SIZE = 41344;  // MAINWIN.HN, 272 x 304
constexpr uint32_t MAP_ANIMATION_FILE_SIZE = 22336;  // MAPANM.HN: effect frames, radar chart
constexpr uint32_t FONT_GLYPH_FILE_SIZE = 2944;  // FONT.HN: 92 glyphs of 16 x 16

// A picture of an interface file: its "GraphMem" offset (pool offset; GRAPH.HN pictures lie at
// 44,864 + their file offset) and its size in pixels. Mono pictures are one-bit masks.
struct InterfacePicture {
    uint32_t poolOffset;
    uint16_t width;
    uint16_t height;
    bool mono;
};

// Every picture the game reads from BTNGRP.HN and GRAPH.HN (background tiles excepted).
const std::vector<InterfacePicture>& InterfacePictures();

std::vector<uint8_t> BuildButtonPictureFile();
std::vector<uint8_t> BuildGraphPictureFile();
std::vector<uint8_t> BuildMainWindowPicture();
std::vector<uint8_t> BuildMapAnimationFile();
std::vector<uint8_t> BuildFontGlyphFile();
