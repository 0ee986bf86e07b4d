// Input, the message pump and the waits.
//
// The game has no message loop: every mouse or key query and every wait pumps at most one host
// event, which goes through the window procedure (the program shell's, else the library's) into a
// 16-key queue and the button state. Waits sleep through the host and keep the game's timing:
// 50 ms ticks, sixtieths of a second, and frames (three per tick, without pumping).
#pragma once

#include <cstdint>

#include "host/host.h"

constexpr int KEY_QUEUE_SIZE = 16;

struct KeyQueue {
    uint16_t codes[KEY_QUEUE_SIZE];
    int count;
    int writeIndex;
    int readIndex;
};

constexpr uint32_t BUTTON_LEFT = 1;
constexpr uint32_t BUTTON_RIGHT = 2;

// Key codes beyond the characters 0..255 (the host's values).
constexpr uint16_t KEY_F1 = HOST_KEY_F1;  // F1..F10: KEY_F1 + 0..9
constexpr uint16_t KEY_HOME = HOST_KEY_HOME;
constexpr uint16_t KEY_UP = HOST_KEY_UP;
constexpr uint16_t KEY_PAGE_UP = HOST_KEY_PAGE_UP;
constexpr uint16_t KEY_LEFT = HOST_KEY_LEFT;
constexpr uint16_t KEY_RIGHT = HOST_KEY_RIGHT;
constexpr uint16_t KEY_END = HOST_KEY_END;
constexpr uint16_t KEY_DOWN = HOST_KEY_DOWN;
constexpr uint16_t KEY_PAGE_DOWN = HOST_KEY_PAGE_DOWN;
constexpr uint16_t KEY_INSERT = HOST_KEY_INSERT;
constexpr uint16_t KEY_DELETE = HOST_KEY_DELETE;

using CloseCallback = void (*)();
// The window procedure every pumped event goes to. The shell installs its own, which passes
// everything on to LibraryWindowProc.
using WindowProc = void (*)(const HostEvent& event);

extern KeyQueue g_keyQueue;
extern uint32_t g_buttonState;
extern int g_frameCounter;

void PumpMessage();
void FlushInput(int mode);
int PollKeyPending();
uint16_t WaitKey();
uint16_t TakeKeyIfPending();
uint16_t ReadKey();
void DrainKeys();
int IsKeyPending();
void FlushKeys();

// The pointer in the current surface's coordinates and the button bits. A pointer outside the
// surface is clamped to it and counts as no button held.
uint32_t ReadPointerAndButtons(int* x, int* y);
uint32_t ReadMouseState(int* x, int* y);
int IsLeftButtonDown();
int IsRightButtonDown();
int IsAnyButtonDown();
int AreBothButtonsDown();

uint32_t GetTick50ms();
uint32_t WaitSixtieths(int n);
// Pumps until HostMilliseconds reaches the deadline; returns the time then.
uint32_t WaitUntilTime(uint32_t deadline);
inline uint32_t SixtiethsToMs(int n) { return uint32_t(n * 50 / 3); }
void WaitFrameTick();
void WaitFrames(int n);

void WaitButtonsReleased();
void WaitForClick();
void WaitKeyOrButton();
void WaitForClickOrKey();
int PollClickOrKey();
int WaitTenthsOrClick(int tenths);
int WaitTenthsOrClick2(int tenths);
// WaitTenthsOrClick(n x speed x 4); WaitMessagePause uses the message speed the game state
// handed down.
extern uint32_t g_messagePauseSpeed;
void SetMessagePauseSpeed(uint32_t speed);
int WaitMessagePause(int n);
int WaitMessagePauseAtSpeed(int n, int speed);

void SetCloseCallback(CloseCallback callback);
CloseCallback GetCloseCallback();
void SetWindowProc(WindowProc proc);  // null: LibraryWindowProc
// Keys into the queue, buttons into the state, the close box to the close callback, exposure
// and minimising to the surfaces.
void LibraryWindowProc(const HostEvent& event);

// Clears the key queue and the button state.
void ResetInputState();
// ResetInputState, the frame counter, the close callback and the window procedure (tests).
void ResetInputModule();
