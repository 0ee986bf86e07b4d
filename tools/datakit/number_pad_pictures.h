// The number pad of the free data set, CALC.HN: the 192 x 176 background, the fifteen keys
// (up and pressed pictures, 32 x 20) and the OK and cancel buttons (40 x 20), 16-colour planar
// pictures at the offsets the number input reads them from.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/sketch.h"

constexpr uint32_t NUMBER_PAD_FILE_SIZE = 28096;
constexpr uint32_t NUMBER_PAD_BACKGROUND_OFFSET = 0;
constexpr uint32_t NUMBER_PAD_DIGIT_KEYS_OFFSET = 16896;  // keys "1".."9"
constexpr uint32_t NUMBER_PAD_OTHER_KEYS_OFFSET = 22656;  // "0", "00", "000", clear, delete, maximum
constexpr uint32_t NUMBER_PAD_BUTTONS_OFFSET = 26496;  // OK, cancel
constexpr uint32_t NUMBER_PAD_KEY_BYTES = 320;
constexpr uint32_t NUMBER_PAD_BUTTON_BYTES = 400;

Sketch PaintNumberPadBackground();
// Key k = 0..14 in the file's order ("1".."9", then "0", "00", "000", clear, delete, maximum).
Sketch PaintNumberPadKey(int k, bool pressed);
Sketch PaintNumberPadButton(bool cancel, bool pressed);
// The pictures placed at their offsets.
std::vector<uint8_t> BuildNumberPadFile();
