#pragma once
// The music room of the title menu: a full-screen picture with the title and number of one of
// twenty pieces, and five buttons to leave, stop, play, step to the next or the previous piece.
// A piece plays once; the room turns the music option on for the rest of the run.

#include <array>

#include "platform/support.h"
#include "setup/entry_points.h"
#include "toolkit/view.h"

inline constexpr u32 MUSIC_ROOM_TRACKS = 20;
inline constexpr u32 MUSIC_ROOM_BUTTONS = 5;
inline constexpr u32 MUSIC_ROOM_LEAVE = 0;
inline constexpr u32 MUSIC_ROOM_STOP = 1;
inline constexpr u32 MUSIC_ROOM_PLAY = 2;
inline constexpr u32 MUSIC_ROOM_NEXT = 3;
inline constexpr u32 MUSIC_ROOM_PREVIOUS = 4;
inline constexpr u32 MUSIC_ROOM_NO_BUTTON = 0xFFFF;
inline constexpr u32 MUSIC_ROOM_TITLE_BYTES = 24;

// SOUNDGRP.HN: the buttons (pressed forms 2,048 bytes further) and the digits, two 640 x 200
// four-plane pictures, then the 800 x 592 backdrop in 16 strips of 37 rows, one byte a pixel.
inline constexpr const char* MUSIC_ROOM_FILE_NAME = "C:SOUNDGRP.HN";
inline constexpr u32 MUSIC_ROOM_FILE_SIZE = 607136;
inline constexpr u32 MUSIC_ROOM_BUTTON_BYTES = 5536;
inline constexpr u32 MUSIC_ROOM_PRESSED_OFFSET = 2048;
inline constexpr u32 MUSIC_ROOM_DIGITS_OFFSET = 4096;
inline constexpr i32 MUSIC_ROOM_DIGIT_W = 16;
inline constexpr i32 MUSIC_ROOM_DIGIT_H = 18;
inline constexpr u32 MUSIC_ROOM_DIGIT_BYTES = 144;
inline constexpr u32 MUSIC_ROOM_PICTURES_OFFSET = 5536;
inline constexpr i32 MUSIC_ROOM_PICTURE_W = 640;
inline constexpr i32 MUSIC_ROOM_PICTURE_H = 200;
inline constexpr u32 MUSIC_ROOM_PICTURE_BYTES = 64000;
inline constexpr u32 MUSIC_ROOM_BACKDROP_OFFSET = 133536;
inline constexpr i32 MUSIC_ROOM_BACKDROP_W = 800;
inline constexpr i32 MUSIC_ROOM_BACKDROP_H = 592;
inline constexpr i32 MUSIC_ROOM_STRIP_ROWS = 37;
inline constexpr u32 MUSIC_ROOM_STRIPS = 16;
// The backdrop's bytes run from here up: value v shows the room's palette triple v - 16.
inline constexpr u32 MUSIC_ROOM_BACKDROP_FIRST_VALUE = 32;
inline constexpr u32 MUSIC_ROOM_BACKDROP_LEVELS = 224;

struct MusicRoomTrack {
    const char* title;  // GBK, 24 bytes, centred with blanks
    u32 music;
};
const MusicRoomTrack& GetMusicRoomTrack(u32 index);

struct MusicRoomButton {
    i32 x, y, h;  // on the game area; 32 wide
    u32 image;  // offset in the file's first block
};
const MusicRoomButton& GetMusicRoomButton(u32 index);
// The button whose rectangle holds the point of the game area, or MUSIC_ROOM_NO_BUTTON.
u32 FindMusicRoomButton(Point onGameArea);

// 256 (blue, red, green) triples; triple t colours pixel value 16 + t.
const std::array<u8, 256 * 3>& MusicRoomPalette();

class MusicRoomWindow : public Window {
public:
    int Open() override;  // OpenMusicRoom
    void HandleEvent(InputEvent* event) override;  // HandleMusicRoomEvent
    void Paint() override;  // PaintMusicRoom

    // What a button does; true when the room closes.
    bool Press(u32 button);
    void DrawButton(u32 button, bool pressed);
    void DrawNumberAndTitle();

    u32 currentTrack = 0;
    bool pressed[MUSIC_ROOM_BUTTONS] = {};
    bool buttonsRead = false;  // the pool holds the file's first block
};
