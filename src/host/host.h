// The one interface between the game and the operating system.
//
// The game library calls only what is declared here; two backends implement it: the SDL backend
// (src/host/sdl, the program) and the headless backend (src/host/headless, every test), which runs
// on a virtual clock with scripted input and records what the game showed.
//
// Conventions: every text handed to the host is GBK (the game's encoding); the host converts it
// for the desktop. Positions and sizes are logical surface pixels. Nothing here throws, except
// that the headless backend unwinds a test by an exception at HostExitProcess and when its
// watchdog fires: game code on a path that pumps, waits or exits must not be noexcept.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Display

struct HostRgb {
    uint8_t r, g, b;
};

struct HostSize {
    int width, height;
};

// A frame to show: 8-bit pixels shown through a 256-entry palette. `pixels` points at the top
// row; `rowStep` is the signed distance in bytes from a row to the one below it (negative for a
// bottom-up buffer).
struct HostFrame {
    const uint8_t* pixels;
    ptrdiff_t rowStep;
    int width, height;
    const HostRgb* palette;  // 256 entries
};

// Where HostSetWindowSize puts the window after sizing it.
enum HostPlacement : int {
    HOST_PLACE_KEEP = 0,  // stays where it is
    HOST_PLACE_CENTRE = 1,  // centred in the usable display area
    HOST_PLACE_INSIDE = 2,  // moved left or up only as far as needed to end inside that area
};

// The usable desktop area (without panels), in logical pixels at scale 1. {0, 0} when there is
// no display at all.
HostSize HostUsableDisplaySize();

// Opens the main window (hidden until the first present) with a logical client size; false when
// no window can be made. There is one main window; a second call only retitles and resizes it.
bool HostOpenWindow(const char* titleGbk, int width, int height);

// Gives the main window a new logical client size (the SDL backend scales it by the largest
// whole factor that fits the display) and places it.
void HostSetWindowSize(int width, int height, HostPlacement placement);

// Shows the rectangle (x, y, w, h) of the frame. A palette that differs from the one last shown
// re-presents the whole frame, so a palette change alone (a fade) changes the picture. The
// rectangle must lie inside the frame. The SDL backend converts at once and puts the picture on
// the screen no later than the next poll, idle or sleep.
void HostPresent(const HostFrame& frame, int x, int y, int w, int h);

// Cursors: resource ids 107, 108, 113..118 are the eight scroll arrows of the main map; 0 is the
// ordinary arrow. A handle is 0 when the cursor cannot be made.
using HostCursor = uint32_t;
HostCursor HostLoadCursor(int resourceId);
void HostSetCursor(HostCursor cursor);
void HostDestroyCursor(HostCursor cursor);

// ---------------------------------------------------------------------------------------------
// Input: one event per HostPollEvent.

enum HostEventKind : uint8_t {
    HOST_EVENT_NONE = 0,
    HOST_EVENT_MOUSE_MOVE,  // x, y
    HOST_EVENT_BUTTON_DOWN,  // x, y, code = HOST_BUTTON_*
    HOST_EVENT_BUTTON_UP,  // x, y, code = HOST_BUTTON_*
    HOST_EVENT_KEY,  // code = the game's key code (below); typed text: one per GBK byte
    HOST_EVENT_CLOSE,  // the close box (or the session asks the program to end)
    HOST_EVENT_EXPOSED,  // the window needs its picture again
    HOST_EVENT_MINIMIZED,
    HOST_EVENT_RESTORED,
    HOST_EVENT_MENU_COMMAND,  // code = the menu command id (1 end, 2 About; Alt+X and Alt+A)
    HOST_EVENT_MUSIC_ENDED,  // device, flags: an audio device finished (see "Notices" below)
    HOST_EVENT_MOVIE_ENDED,  // device, flags: the movie device finished
};

enum : uint32_t {
    HOST_BUTTON_LEFT = 1,  // the values are the bits of the game's button state
    HOST_BUTTON_RIGHT = 2,
};

// The game's key codes: characters are 0..255 (Enter 13, Esc 27, Backspace 8, Tab 9; typed text
// arrives as its GBK bytes, one code each); the special keys:
enum : uint32_t {
    HOST_KEY_F1 = 0x3B00,  // F1..F10 are 0x3B00..0x3B09
    HOST_KEY_HOME = 0x4700,
    HOST_KEY_UP = 0x4800,
    HOST_KEY_PAGE_UP = 0x4900,
    HOST_KEY_LEFT = 0x4B00,
    HOST_KEY_RIGHT = 0x4D00,
    HOST_KEY_END = 0x4F00,
    HOST_KEY_DOWN = 0x5000,
    HOST_KEY_PAGE_DOWN = 0x5100,
    HOST_KEY_INSERT = 0x5200,
    HOST_KEY_DELETE = 0x5300,
};

struct HostEvent {
    HostEventKind kind = HOST_EVENT_NONE;
    int32_t x = 0, y = 0;  // mouse events: pointer position in logical pixels
    uint32_t code = 0;  // button, key code or menu command
    uint32_t flags = 0;  // notices: 1 = finished normally (played to its end)
    int32_t device = 0;  // notices: which device finished (the media code's own numbering)
};

// Takes the next event, if any, without waiting. Never sleeps.
bool HostPollEvent(HostEvent* event);

// Queues an event for a later HostPollEvent. Safe to call from any thread (the audio thread's
// end-of-playback callback, a decoder thread); the pump delivers it on the game's thread only,
// so no game code ever runs on another thread. Wakes a HostIdle that is waiting.
//
// Notices: the media code (platform/music.h, platform/movie.h and their backend parts) posts
// HOST_EVENT_MUSIC_ENDED or HOST_EVENT_MOVIE_ENDED with its own device number and flags 1 when
// playback reached its end; the program shell's window procedure hands them to the media
// handlers, the audio one first.
void HostPostEvent(const HostEvent& event);

// The pointer in logical surface pixels, read now. A pointer outside the window (or over the
// letterbox bars) gives a position outside 0..width-1 / 0..height-1.
void HostGetPointer(int* x, int* y);

// ---------------------------------------------------------------------------------------------
// Time: one millisecond clock behind both of the game's clocks. The headless clock is virtual:
// it moves only in HostIdle and HostSleepUntil (and by a safety step when read very many times in
// a row without either), so every test run is deterministic.

uint32_t HostMilliseconds();

// The game polls and found nothing to do: returns when an event arrives or at `untilMs`
// (compared with wrap-around), whichever is first. 0 means no deadline: the SDL backend returns at
// once for the first few such polls after one of the game's sleeps (a timed wait keeps its time
// by those sleeps) and then sleeps until an event or the next 50 ms tick; the headless backend takes a fixed virtual step, 1 ms unless a
// test sets it.
void HostIdle(uint32_t untilMs);

// Waits until `untilMs` without taking events (the frame wait); returns at once when it passed.
void HostSleepUntil(uint32_t untilMs);

// ---------------------------------------------------------------------------------------------
// Message box, help, settings, process

enum HostBoxButtons : int { HOST_BOX_OK = 0, HOST_BOX_OK_CANCEL = 1, HOST_BOX_RETRY_CANCEL = 2 };
enum HostBoxIcon : int { HOST_ICON_NONE = 0, HOST_ICON_INFO = 1, HOST_ICON_WARNING = 2 };
enum HostBoxChoice : int { HOST_CHOICE_OK = 1, HOST_CHOICE_CANCEL = 2, HOST_CHOICE_RETRY = 4 };

// A modal box drawn over the game's frame in the main window, in the game's font; returns the
// button chosen. The window keeps its picture meanwhile, and the frame is back when the box
// closes. A close request while it is open answers it (host/message_box.h says how). Without a
// window the text goes to standard error and the answer is OK for an OK box and Cancel otherwise.
HostBoxChoice HostMessageBox(const char* textGbk, const char* titleGbk, HostBoxButtons buttons, HostBoxIcon icon);

enum HostHelpCommand : int { HOST_HELP_QUIT = 0, HOST_HELP_CONTENTS = 1, HOST_HELP_CONTEXT = 2 };

// Asks the help viewer to show a help file. Returns false when there is no viewer (the case on
// this system for every command but HOST_HELP_QUIT; the caller tells the player so).
bool HostShowHelp(const char* fileGbk, HostHelpCommand command, int32_t context);

// The settings store that stands in for the one registry key: named 32-bit values, kept in
// $XDG_CONFIG_HOME/heshuan/settings.ini by the SDL backend and in memory by the headless one.
// HostSettingsOpen is false when the store cannot be used at all. HostSettingsRead is false when
// the value is missing or is not a 32-bit number.
bool HostSettingsOpen();
bool HostSettingsRead(const char* name, uint32_t* value);
bool HostSettingsWrite(const char* name, uint32_t value);

// Ends the program with an exit code, after closing the window. (The SDL backend also ends the
// program, without asking, at the first poll or wait after a SIGTERM or SIGINT.) The headless
// backend records the code and unwinds to the test harness instead (headless::ExitRequest).
[[noreturn]] void HostExitProcess(int code);

// ---------------------------------------------------------------------------------------------
// Audio and movies: declared by the media code in host/host_media.h.
#include "host/host_media.h"
