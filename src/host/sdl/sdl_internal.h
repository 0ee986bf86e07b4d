// For code inside the SDL backend (audio, movies): the backend's SDL objects and its picture.
#pragma once

#include <SDL.h>

#include <cstdint>

// Starts SDL's video (and event) subsystem once; false when there is no display.
bool SdlHostStartVideo();

// Takes SIGTERM and SIGINT from SDL, once, before any SDL subsystem would install its own
// handlers: the program then ends at its next poll or wait, without asking.
void SdlHostCatchEndSignals();

// The main window and its renderer; null before HostOpenWindow (or without a display).
SDL_Window* SdlHostWindow();
SDL_Renderer* SdlHostRenderer();

// Draws the game's frame (letterboxed) into the renderer without presenting it, so that other
// code can draw over it (a movie frame) and call SDL_RenderPresent itself.
void SdlHostDrawFrame();

// Tests: called right after each picture of the game is put on the screen (null: none).
void SdlHostSetPresentHook(void (*hook)());

// The rectangle of the window's drawable area that shows the game's logical pixels.
SDL_Rect SdlHostFrameRect();
