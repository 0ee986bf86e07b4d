// SOUNDGRP.HN, the music room's pictures: the five buttons (leave, stop, play, next, previous)
// with their pressed forms and the ten digits as four-plane pictures, two 640 x 200 four-plane
// pictures laid over the backdrop (a lacquered panel round the buttons and a plate under the
// title), and the 800 x 592 backdrop, one byte a pixel, in the room palette's lamplight ramp.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> BuildMusicRoomFile();
