// What a key press means to the game, apart from typed text (which comes as text input).
#pragma once

#include <SDL.h>

#include <cstdint>

struct SdlKeyAction {
    enum Kind { NONE, KEY, MENU_COMMAND, TOGGLE_FULLSCREEN } kind = NONE;
    uint32_t code = 0;  // the game's key code or the menu command id
};

SdlKeyAction MapSdlKeyDown(SDL_Keycode key, uint16_t modifiers);

// Typed text is dropped while these are held (Alt+letter is an accelerator, Ctrl+letter nothing).
bool SdlTextSuppressed(uint16_t modifiers);
