// The music room.

#include "setup/music_room.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/music.h"
#include "platform/surface.h"
#include "platform/text_layout.h"
#include "setup/entry_points.h"
#include "setup/settings_dialog.h"
#include "strategy/map_drawing.h"
#include "toolkit/modal.h"
#include "world/game_state.h"

namespace {

// Runs a full-screen music player as one modal window. RunMusicRoom opens it and stays in the
// modal loop, while HandleEvent turns a left click into a button number and Press changes the
// track, plays, stops or asks to leave. Paint reads the backdrop, the pictures and the button
// images one after another into the shared window pool. The button block is read last and must
// stay there, because later redraws of buttons and digits take their pixels from it.
constexpr u32 MUSIC_ROOM_WINDOW_ID = 0x600;
constexpr u32 MUSIC_ROOM_WINDOW_FLAGS = 0xA800;
constexpr i32 BUTTON_W = 32;
constexpr int PLANE_MODE_16 = 3;
constexpr int PLANE_MODE_256 = 7;
constexpr Point NUMBER_AT{417, 168};
constexpr Point TITLE_AT{225, 296};

// Titles are padded with spaces to 24 GBK bytes (8 + 4 x 2 + 8, or 10 + 2 x 2 + 10), which centres
// them and keeps them equally wide. The number is what PlayMusic receives, not the position in the
// list: the first entry plays 20.
const MusicRoomTrack TRACKS[MUSIC_ROOM_TRACKS] = {
    {"        光辉的龙        "_gbk, 20}, {"          芳春          "_gbk, 0},  {"        冬季群星        "_gbk, 3},
    {"        雷龙击碎        "_gbk, 5},  {"        华龙进军        "_gbk, 4},  {"         银之舞         "_gbk, 13},
    {"        故山之夏        "_gbk, 1},  {"          凤兰          "_gbk, 2},  {"        海龙到来        "_gbk, 6},
    {"        桃天之地        "_gbk, 21}, {"          龙战          "_gbk, 9},  {"        鬼道之将        "_gbk, 7},
    {"          落日          "_gbk, 12}, {"          胜利          "_gbk, 18}, {"          败退          "_gbk, 19},
    {"          会议          "_gbk, 15}, {"          闪火          "_gbk, 11}, {"          狼将          "_gbk, 10},
    {"          妖云          "_gbk, 8},  {"        翠华之宴        "_gbk, 14},
};

// Each row holds x, y, height and the byte offset of the unpressed picture. At four planes 32 x 32
// pixels take 512 bytes and 32 x 16 take 256, hence the offsets. The row index is the button
// number Press switches on, so the order must match those constants.
const MusicRoomButton BUTTONS[MUSIC_ROOM_BUTTONS] = {
    {417, 112, 32, 0}, {377, 208, 32, 512}, {417, 208, 32, 1024}, {377, 176, 16, 1536}, {345, 176, 16, 1792},
};

Point GameAreaPoint(i32 x, i32 y) { return {g_gameAreaRect.pos.x + x, g_gameAreaRect.pos.y + y}; }

// The file's first block, kept in the window pool while the room is open.
const u8* ButtonBlock()
{
    // Checks only that the pool is large enough; whether it holds the block is recorded in
    // buttonsRead, so callers test both.
    return g_windowMem.data != nullptr && g_windowMem.size >= MUSIC_ROOM_BUTTON_BYTES ? g_windowMem.data : nullptr;
}

void EndModal()
{
    // Only signals the modal loop; RunMusicRoom closes the window afterwards.
    g_modalDone = 1;
    g_modalResult = 1;
}

}  // namespace

// The index wraps, so no value reads past the table.
const MusicRoomTrack& GetMusicRoomTrack(u32 index) { return TRACKS[index % MUSIC_ROOM_TRACKS]; }

const MusicRoomButton& GetMusicRoomButton(u32 index) { return BUTTONS[index % MUSIC_ROOM_BUTTONS]; }

u32 FindMusicRoomButton(Point p)
{
    for (u32 i = 0; i < MUSIC_ROOM_BUTTONS; ++i) {
        const MusicRoomButton& b = BUTTONS[i];
        // Expects p relative to the game area. Right and bottom edges are exclusive: the first
        // button covers x 417..448 and y 112..143.
        if (p.x >= b.x && p.x < b.x + BUTTON_W && p.y >= b.y && p.y < b.y + b.h) {
            return i;
        }
    }
    return MUSIC_ROOM_NO_BUTTON;
}

const std::array<u8, 256 * 3>& MusicRoomPalette()
{
    // Built on the first call; triples that neither the sixteen colours nor the ramp fill stay 0,
    // which is black.
    static std::array<u8, 256 * 3> triples{};
    static bool built = false;
    if (!built) {
        // The pictures' sixteen colours, (blue, red, green).
        constexpr u8 SIXTEEN[16 * 3] = {
            0,   0,   0,   48,  96,  80,  80,  64, 80,  128, 128, 128, 30,  160, 40,  60,
            220, 180, 200, 200, 200, 120, 30,  60, 64,  64,  64,  40,  120, 90,  80,  180,
            140, 90,  60,  120, 150, 240, 220, 20, 100, 30,  100, 250, 200, 255, 255, 255,
        };
        std::copy(std::begin(SIXTEEN), std::end(SIXTEEN), triples.begin());
        // The backdrop's ramp: night blue to the gold of lamplight.
        for (u32 k = 0; k < MUSIC_ROOM_BACKDROP_LEVELS; ++k) {
            // The table starts at pixel value 16, so a backdrop value finds its triple 16 places
            // lower.
            u8* t = triples.data() + 3 * (MUSIC_ROOM_BACKDROP_FIRST_VALUE - 16 + k);
            const u32 n = MUSIC_ROOM_BACKDROP_LEVELS - 1;
            // Multiplying before dividing keeps the integer steps, as k / n alone would be 0 up to
            // the last level. The ramp runs from exactly (60, 12, 20) to (110, 236, 196).
            t[0] = static_cast<u8>(60 + (110 - 60) * k / n);
            t[1] = static_cast<u8>(12 + (236 - 12) * k / n);
            t[2] = static_cast<u8>(20 + (196 - 20) * k / n);
        }
        built = true;
    }
    return triples;
}

int MusicRoomWindow::Open()
{
    // Paint draws from currentTrack and pressed, so both are reset before the window opens.
    currentTrack = 0;
    for (bool& p : pressed) {
        p = false;
    }
    StopMusic();
    return OpenWindowBase();
}

void MusicRoomWindow::DrawButton(u32 button, bool down)
{
    const u8* block = buttonsRead ? ButtonBlock() : nullptr;
    if (block == nullptr || button >= MUSIC_ROOM_BUTTONS) {
        return;
    }
    // Remembered so that a repaint shows the button in the same state.
    pressed[button] = down;
    const MusicRoomButton& b = BUTTONS[button];
    const Point at = GameAreaPoint(b.x, b.y);
    ScopedDraw section;
    SetDrawStyle(DRAW_MODE_COPY, 15, 0);
    PutPlanarImage(at.x, at.y, BUTTON_W, b.h, 0, 0, block + b.image + (down ? MUSIC_ROOM_PRESSED_OFFSET : 0));
}

void MusicRoomWindow::DrawNumberAndTitle()
{
    // Without the block only the digits are left out; the title is still printed.
    const u8* block = buttonsRead ? ButtonBlock() : nullptr;
    ScopedDraw section;
    if (block != nullptr) {
        // Shown from 01: index 9 gives number 10, digits 1 and 0.
        const u32 number = currentTrack % MUSIC_ROOM_TRACKS + 1;
        const u32 digits[2] = {number / 10, number % 10};
        SetDrawStyle(DRAW_MODE_COPY, 15, 0);
        for (u32 i = 0; i < 2; ++i) {
            const Point at = GameAreaPoint(NUMBER_AT.x + MUSIC_ROOM_DIGIT_W * static_cast<i32>(i), NUMBER_AT.y);
            PutPlanarImage(at.x, at.y, MUSIC_ROOM_DIGIT_W, MUSIC_ROOM_DIGIT_H, 0, 0,
                           block + MUSIC_ROOM_DIGITS_OFFSET + MUSIC_ROOM_DIGIT_BYTES * digits[i]);
        }
    }
    Canvas text;
    text.SetCanvasRect(g_gameAreaRect);
    text.SetCanvasColours(15, 0);
    text.SetCanvasTextMode(0);
    text.PrintCanvasTextAt(TITLE_AT.x, TITLE_AT.y, GetMusicRoomTrack(currentTrack).title);
}

// Whatever part of SOUNDGRP.HN cannot be read is left out; start-up has checked its size.
void MusicRoomWindow::Paint()
{
    DataFile file;
    if (g_windowMem.data == nullptr || g_windowMem.size < MUSIC_ROOM_PICTURE_BYTES ||
        !OpenGameDataFile(&file, MUSIC_ROOM_FILE_NAME, FILE_MODE_READ)) {
        return;
    }
    ScopedDraw section;
    // The backdrop and the planar pictures need different plane modes, so the caller's mode is
    // saved here and restored below.
    const int planeMode = GetPlaneMode();
    SetPlaneMode(PLANE_MODE_256);
    SetDrawStyle(DRAW_MODE_COPY, 15, 0);
    // One byte per pixel. Reading strip by strip means the pool never has to hold the whole
    // backdrop.
    const u32 stripBytes = MUSIC_ROOM_BACKDROP_W * MUSIC_ROOM_STRIP_ROWS;
    const i32 left = (g_screenRect.size.x - MUSIC_ROOM_BACKDROP_W) / 2;
    const i32 top = (g_screenRect.size.y - MUSIC_ROOM_BACKDROP_H) / 2;
    for (u32 k = 0; k < MUSIC_ROOM_STRIPS; ++k) {
        if (ReadDataFileAt(&file, static_cast<i32>(MUSIC_ROOM_BACKDROP_OFFSET + stripBytes * k), g_windowMem.data,
                           stripBytes) != stripBytes) {
            // Strips already drawn stay, and the pictures are still tried.
            break;
        }
        SurfacePutPixelImage(left, top + MUSIC_ROOM_STRIP_ROWS * static_cast<i32>(k), MUSIC_ROOM_BACKDROP_W,
                             MUSIC_ROOM_STRIP_ROWS, g_windowMem.data);
    }
    SetPlaneMode(PLANE_MODE_16);
    SetDrawStyle(DRAW_MODE_TRANSPARENT, 15, 0);
    for (u32 i = 0; i < 2; ++i) {
        if (ReadDataFileAt(&file, static_cast<i32>(MUSIC_ROOM_PICTURES_OFFSET + MUSIC_ROOM_PICTURE_BYTES * i),
                           g_windowMem.data, MUSIC_ROOM_PICTURE_BYTES) != MUSIC_ROOM_PICTURE_BYTES) {
            break;
        }
        PutPlanarImage(g_gameAreaRect.pos.x, g_gameAreaRect.pos.y + MUSIC_ROOM_PICTURE_H * static_cast<i32>(i),
                       MUSIC_ROOM_PICTURE_W, MUSIC_ROOM_PICTURE_H, 0, 0, g_windowMem.data);
    }
    SetDrawStyle(DRAW_MODE_COPY, 15, 0);
    // Has to be the last read, since the strips and pictures overwrite the same start of the pool.
    buttonsRead = ReadDataFileAt(&file, 0, g_windowMem.data, MUSIC_ROOM_BUTTON_BYTES) == MUSIC_ROOM_BUTTON_BYTES;
    CloseDataFile(&file);
    SetPlaneMode(planeMode);
    // Without the first block the pool holds no pictures of it: no buttons, no number.
    if (!buttonsRead) {
        return;
    }
    for (u32 i = 0; i < MUSIC_ROOM_BUTTONS; ++i) {
        DrawButton(i, pressed[i]);
    }
    DrawNumberAndTitle();
}

// Answers true only when the room should close.
bool MusicRoomWindow::Press(u32 button)
{
    switch (button) {
        case MUSIC_ROOM_LEAVE: StopMusic(); return true;
        case MUSIC_ROOM_STOP: StopMusic(); break;
        case MUSIC_ROOM_PLAY:
            PlayMusic(GetMusicRoomTrack(currentTrack).music);
            SetMusicLooping(0);
            break;
        case MUSIC_ROOM_NEXT:
            // Stepping changes just the selection; music already playing goes on until play or
            // stop is pressed.
            currentTrack = (currentTrack + 1) % MUSIC_ROOM_TRACKS;
            DrawNumberAndTitle();
            break;
        case MUSIC_ROOM_PREVIOUS:
            // Adding the track count first keeps the unsigned value from going below zero: with 20
            // tracks, 0 becomes 19.
            currentTrack = (currentTrack + MUSIC_ROOM_TRACKS - 1) % MUSIC_ROOM_TRACKS;
            DrawNumberAndTitle();
            break;
        default: break;
    }
    return false;
}

void MusicRoomWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    // Asks for the current mouse position at each call, so the same test serves for press and
    // release.
    auto pointed = [] {
        const Point p = GetMousePosOnScreen();
        return FindMusicRoomButton({p.x - g_gameAreaRect.pos.x, p.y - g_gameAreaRect.pos.y});
    };
    const u32 down = pointed();
    if (down == MUSIC_ROOM_NO_BUTTON) {
        return;
    }
    DrawButton(down, true);
    WaitButtonsReleased();
    const u32 up = pointed();
    DrawButton(down, false);
    // A click counts only when released over the button it began on; sliding off cancels it.
    if (up == down && Press(down)) {
        EndModal();
    }
}

void RunMusicRoom()
{
    FadeToBlack();
    SetOptionFlags(OPTION_MUSIC);
    MusicRoomWindow window;
    InitWindow(&window, MUSIC_ROOM_WINDOW_ID, MUSIC_ROOM_WINDOW_FLAGS, g_screenRect.pos.x, g_screenRect.pos.y,
               g_screenRect.size.x, g_screenRect.size.y);
    window.Open();
    // The palette comes in after Open, so the room is set up while the screen is black.
    FadeInPalette(MusicRoomPalette().data(), 0);
    RunModalLoop();
    // Black again before closing, so the change back to the backdrop and the map palette is not
    // seen.
    FadeToBlack();
    window.Close();
    PlayMusic(MUSIC_TITLE);
    FillScreenWithBackdrop();
    FadeInSeasonMapPalette();
}
