// The 32 item pictures of the free data set and the writer of ITEM.HN: 80 x 80 pictures in the
// 16 colours (four planes), item n at n x 3,200. Items 0..11 are books, scrolls and maps, 12..26
// weapons, 27..30 horses and 31 the seal, as the game's item table orders them.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/sketch.h"

constexpr int ITEM_PICTURE_SIDE = 80;
constexpr uint32_t ITEM_RECORD_BYTES = 3200;
constexpr uint32_t FREE_ITEM_COUNT = 32;

Sketch PaintItemPicture(uint32_t item);
std::vector<uint8_t> EncodeItemFile(const std::vector<Sketch>& pictures);
std::vector<uint8_t> BuildItemFile();
