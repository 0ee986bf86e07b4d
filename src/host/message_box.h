// The host's own message box, drawn over the game's frame in the game's font: its layout, its
// picture and its answers to keys and clicks. Nothing here needs a display; the SDL backend runs
// the box in the game's window, and tests draw it into a buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

struct HostBoxRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct HostBoxButton {
    HostBoxRect rect;
    HostBoxChoice choice;
    const char* labelGbk;
};

struct HostBoxLine {
    std::string gbk;
    int x, y;
};

// Where everything of one box lies, in the frame's pixels.
struct HostBoxLayout {
    HostBoxRect box, titleBar, mark;  // mark.w == 0: no mark
    HostBoxIcon icon = HOST_ICON_NONE;
    HostBoxLine title;
    std::vector<HostBoxLine> lines;  // the text, wrapped
    HostBoxButton buttons[2] = {};
    int buttonCount = 0;
};

// Lays a box out centred in a frame of the given size. The text breaks at its line feeds and
// where a line would be wider than the box allows; lines that would not fit the frame's height
// are left out, and so is the part of the title that would not fit its bar.
HostBoxLayout LayOutHostBox(const char* textGbk, const char* titleGbk, HostBoxButtons buttons, HostBoxIcon icon,
                            int frameWidth, int frameHeight);

// What the player did so far: the button with the focus (the first at the start), the one held
// down by the mouse, and the answer once there is one.
struct HostBoxState {
    int focus = 0;
    int pressed = -1;
    bool answered = false;
    HostBoxChoice choice = HOST_CHOICE_OK;
};

// A key in the game's codes: Enter chooses the focused button, Escape chooses Cancel (OK in an
// OK-only box), Tab and the arrows move the focus. True when the picture changes or an answer
// came.
bool HostBoxKey(const HostBoxLayout& layout, HostBoxState* state, uint32_t key);

// A left press on a button holds it down; the release over the same button chooses it.
bool HostBoxMouse(const HostBoxLayout& layout, HostBoxState* state, HostEventKind kind, int x, int y, uint32_t button);

// A close request while the box is open is the player's wish to end the program: it chooses OK in
// an OK box and in an OK-Cancel box (the only such box asks whether to end), Cancel in a
// Retry-Cancel box.
HostBoxChoice HostBoxCloseChoice(HostBoxButtons buttons);

// The answer when no box can be shown: OK for an OK box, Cancel otherwise.
HostBoxChoice HostBoxFallbackChoice(HostBoxButtons buttons);

// Draws the box into a frame of 0xFFRRGGBB pixels, `width` per row (clipped to the frame).
void DrawHostBox(const HostBoxLayout& layout, const HostBoxState& state, uint32_t* pixels, int width, int height);
