/*
 * Turns an SDL key press into a game key code, a menu command id or the fullscreen switch, keeping
 * no state. Alt combinations are decided first, then the function keys, the fixed keys and last
 * the keypad, whose meaning depends on Num Lock. A press that matches nothing gives kind NONE;
 * typed text is gated separately by SdlTextSuppressed.
 */
#include "host/sdl/sdl_keys.h"

#include "host/host.h"

namespace {

SdlKeyAction Key(uint32_t code) { return {SdlKeyAction::KEY, code}; }

}  // namespace

SdlKeyAction MapSdlKeyDown(SDL_Keycode key, uint16_t modifiers)
{
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (alt) {
        // The two menu commands and the fullscreen switch; anything else with Alt is not a key.
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return {SdlKeyAction::TOGGLE_FULLSCREEN, 0};
        if (key == SDLK_x) return {SdlKeyAction::MENU_COMMAND, 1};
        if (key == SDLK_a) return {SdlKeyAction::MENU_COMMAND, 2};
        // With Alt held, only F1 to F10 go on to the mapping below; without this return Alt+Left
        // would act as plain Left.
        if (key < SDLK_F1 || key > SDLK_F10) return {};
    }
    // SDL numbers F1 to F10 consecutively, so F3 gives HOST_KEY_F1 + 2.
    if (key >= SDLK_F1 && key <= SDLK_F10) return Key(HOST_KEY_F1 + uint32_t(key - SDLK_F1));
    const bool numLock = (modifiers & KMOD_NUM) != 0;
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key(13);
        case SDLK_ESCAPE: return Key(27);
        case SDLK_BACKSPACE: return Key(8);
        case SDLK_TAB: return Key(9);
        case SDLK_HOME: return Key(HOST_KEY_HOME);
        case SDLK_UP: return Key(HOST_KEY_UP);
        case SDLK_PAGEUP: return Key(HOST_KEY_PAGE_UP);
        case SDLK_LEFT: return Key(HOST_KEY_LEFT);
        case SDLK_RIGHT: return Key(HOST_KEY_RIGHT);
        case SDLK_END: return Key(HOST_KEY_END);
        case SDLK_DOWN: return Key(HOST_KEY_DOWN);
        case SDLK_PAGEDOWN: return Key(HOST_KEY_PAGE_DOWN);
        case SDLK_INSERT: return Key(HOST_KEY_INSERT);
        case SDLK_DELETE: return Key(HOST_KEY_DELETE);
        default: break;
    }
    if (!numLock) {
        // The keypad's second meanings; with Num Lock its digits come as typed text.
        switch (key) {
            case SDLK_KP_7: return Key(HOST_KEY_HOME);
            case SDLK_KP_8: return Key(HOST_KEY_UP);
            case SDLK_KP_9: return Key(HOST_KEY_PAGE_UP);
            case SDLK_KP_4: return Key(HOST_KEY_LEFT);
            case SDLK_KP_6: return Key(HOST_KEY_RIGHT);
            case SDLK_KP_1: return Key(HOST_KEY_END);
            case SDLK_KP_2: return Key(HOST_KEY_DOWN);
            case SDLK_KP_3: return Key(HOST_KEY_PAGE_DOWN);
            case SDLK_KP_0: return Key(HOST_KEY_INSERT);
            case SDLK_KP_PERIOD: return Key(HOST_KEY_DELETE);
            default: break;
        }
    }
    return {};
}

// Right Alt alone does not suppress text, so characters typed with it as AltGr still arrive,
// although MapSdlKeyDown treats either Alt key alike.
bool SdlTextSuppressed(uint16_t modifiers) { return (modifiers & (KMOD_LALT | KMOD_CTRL)) != 0; }
