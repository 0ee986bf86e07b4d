// The event pictures of the free data set and the writer of ESTL.HN: a compressed pack whose
// entry n is event picture n, 240 x 160 pixels in colour numbers 0..7 (three planes, drawn as
// the bright colours 8..15). The events use 0 riots, 1 plague, 2 locusts, 3 typhoon, 4 flood,
// 5 good harvest, 6 bad harvest, 7 a death, 8 a rebellion, 9 a city seized; the scripts use the
// rest (a palace hall, a battlefield, a banquet, a river landscape, a camp by night, a wedding).
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/sketch.h"

constexpr int EVENT_PICTURE_W = 240;
constexpr int EVENT_PICTURE_H = 160;
constexpr uint32_t EVENT_RECORD_BYTES = 14400;
constexpr uint32_t FREE_EVENT_PICTURE_COUNT = 16;

Sketch PaintEventPicture(uint32_t n);
// The pictures as pack entries; empty when the pack cannot be built.
std::vector<uint8_t> EncodeEventPictureFile(const std::vector<Sketch>& pictures);
std::vector<uint8_t> BuildEventPictureFile();
