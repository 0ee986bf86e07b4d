// Controls held by windows: text buttons drawn as 3D boxes, buttons drawn from planar pictures,
// buttons carrying a small icon, option variants that latch on, the resize grip, and the framed
// window with its OK and cancel buttons. A press a control takes reaches its window's
// HandleEvent with the control's id.
#pragma once

#include <array>
#include <vector>

#include "platform/memory.h"
#include "toolkit/modal.h"

// Button flags.
constexpr u32 BUTTON_PRESSED = 0x1;  // drawn pressed (an option: on)
constexpr u32 BUTTON_VISIBLE = 0x2;

// Frame flags of a FramedWindow: bits 0-3 the frame style, then its standard parts.
constexpr u32 FRAME_STYLE_MASK = 0x000F;
constexpr u32 FRAME_BUTTON_OK = 0x100;
constexpr u32 FRAME_BUTTON_CANCEL = 0x200;
constexpr u32 FRAME_DRAG_HANDLE = 0x800;
// Ids of the standard parts.
constexpr u32 FRAME_OK_ID = 2456;
constexpr u32 FRAME_CANCEL_ID = 2457;
constexpr u32 DRAG_HANDLE_ID = 2454;

// The frame buttons' 40 x 20 pictures in "GraphMem" (loaded from BTNGRP.HN).
constexpr u32 FRAME_BUTTON_WIDTH = 40;
constexpr u32 FRAME_BUTTON_HEIGHT = 20;
constexpr u32 FRAME_OK_UP_IMAGE = 13952;
constexpr u32 FRAME_OK_DOWN_IMAGE = 14352;
constexpr u32 FRAME_CANCEL_UP_IMAGE = 14752;
constexpr u32 FRAME_CANCEL_DOWN_IMAGE = 15152;

constexpr i32 DRAG_HANDLE_SIZE = 24;
constexpr i32 DRAG_HANDLE_IMAGE_SIZE = 16;
constexpr i32 ICON_WIDTH = 32;
constexpr i32 ICON_HEIGHT = 16;
constexpr u32 NO_ICON = 0xFFFF;

// A colour word: the low byte is the colour used normally, the high byte (when not 0) the colour
// while drawn pressed. A colour byte with bit 7 set names the fill pattern (byte & 15).
constexpr u32 COLOUR_PATTERN_BIT = 0x80;
constexpr i32 BUTTON_PATTERN_COUNT = 10;
// Two-row checkerboard tiles in four bit planes (4 bytes a row, plane 0 first).
using ButtonPattern = std::array<u8, 8>;
// A checkerboard of colour a on the even pixels of row 0 and b on the odd ones, then swapped.
constexpr ButtonPattern MakeCheckerboard(u8 a, u8 b)
{
    ButtonPattern tile{};
    for (int plane = 0; plane < 4; ++plane) {
        const bool inA = ((a >> plane) & 1) != 0;
        const bool inB = ((b >> plane) & 1) != 0;
        tile[plane] = static_cast<u8>((inA ? 0xAA : 0) | (inB ? 0x55 : 0));
        tile[4 + plane] = static_cast<u8>((inB ? 0xAA : 0) | (inA ? 0x55 : 0));
    }
    return tile;
}
extern const std::array<ButtonPattern, BUTTON_PATTERN_COUNT> g_buttonPatterns;
// Inner border width by frame style.
extern const std::array<i32, 4> g_frameBorderWidths;
// The disabled look: ANDed into planes 0-2, complemented into plane 3, by row parity.
extern const std::array<u8, 2> g_ditherRows;
// The panel background: fill style word and background colour (DrawCanvasBackground).
extern u32 g_panelColours[2];
// The built-in 16 x 16 planar grip picture.
constexpr u32 DRAG_HANDLE_IMAGE_BYTES = DRAG_HANDLE_IMAGE_SIZE * 2 * 4;
extern const std::array<u8, DRAG_HANDLE_IMAGE_BYTES> g_dragHandleImage;

// The colour byte a colour word gives in the given state.
u32 SelectColourByte(u32 colourWord, u32 pressed);

class Button : public View {
public:
    Button();
    Button(u32 buttonId, i32 x, i32 y, i32 w, i32 h);

    int HandleLeftButton(InputEvent* event) override;  // TrackButtonPress
    void Draw() override;  // DrawButton: DrawState with the flag
    virtual void DrawState(u32 pressed);  // nothing

    // Follows the held button: taken (its id in the event) when released inside.
    int TrackButtonPress(InputEvent* event);
    // Enabled, visible and not hidden by a window in front of its window.
    bool IsPressable(u32 enabled);

    u32 flags = 0;
};

class PushButton : public Button {
public:
    PushButton();
    PushButton(u32 buttonId, i32 x, i32 y, i32 w, i32 h, const char* labelText);

    int HandleLeftButton(InputEvent* event) override;  // HandleButtonClick
    void DrawState(u32 pressed) override;  // DrawPushButton
    virtual void SetLabel(const char* text);  // null keeps the old label

    void DrawPushButton(u32 pressed);

    const char* label = nullptr;  // GBK, not owned
    u32 fillColour = 14;
    u32 labelColour = 0;
    u32 enabled = 1;
};

class OptionButton : public PushButton {
public:
    using PushButton::PushButton;

    int HandleLeftButton(InputEvent* event) override;  // TrackOptionButton
    void DrawState(u32 pressed) override;  // DrawOptionButton
};

class BitmapButton : public Button {
public:
    BitmapButton();
    BitmapButton(u32 buttonId, i32 x, i32 y, i32 w, i32 h, u32 up, u32 down, u32 transparentFlag,
                 MemoryBlock* imagePool = &g_graphMem);

    int HandleLeftButton(InputEvent* event) override;  // HandleButtonClick
    void DrawState(u32 pressed) override;  // DrawBitmapButton

    // The picture of the state, copied from the pool; empty when hidden or not in the pool.
    std::vector<u8> CopyFramePicture(u32 pressed);

    u32 upImage = 0;  // byte offsets of planar pictures in the pool
    u32 downImage = 0;
    u32 transparent = 0;  // colour 0 of the picture is not drawn
    u32 enabled = 1;
    MemoryBlock* pool = &g_graphMem;
};

class IconButton : public BitmapButton {
public:
    IconButton();
    IconButton(u32 buttonId, i32 x, i32 y, i32 w, i32 h, u32 up, u32 down, u32 iconImage);

    void DrawState(u32 pressed) override;  // DrawIconButton

    u32 icon = 0;  // offset in the pool of a 32 x 16 planar picture; NO_ICON for none
};

class OptionIconButton : public IconButton {
public:
    using IconButton::IconButton;

    int HandleLeftButton(InputEvent* event) override;  // TrackOptionButton
    void DrawState(u32 pressed) override;  // DrawOptionIconButton
};

// The resize grip in the lower-right corner of a framed window.
class DragHandle : public View {
public:
    DragHandle();
    DragHandle(u32 handleId, i32 x, i32 y, i32 w, i32 h);

    int HandleLeftButton(InputEvent* event) override;  // TrackDragHandle
    void Draw() override;  // LayoutDragHandle

    Point lastSize{};  // chosen by the last drag
    Point minSize{};
    Point maxSize{};
    const u8* image = g_dragHandleImage.data();
};

class FramedWindow : public PopupWindow {
public:
    ~FramedWindow() override;

    int Open() override;  // OpenFramedWindow: OpenAt its own rectangle
    int Close() override;  // ClosePopupWindow
    void HandleEvent(InputEvent* event) override;  // HandleFrameButtonEvent
    void Paint() override;  // PaintInterior, then PaintFrame
    void MoveTo(i32 x, i32 y, i32 w, i32 h) override;  // on the 8-pixel grid, wholly on screen
    virtual int OpenAt(const Rect& r);
    virtual void PaintInterior();
    virtual void PaintFrame();

    // Unlinks and deletes the standard parts (the owner calls it before destroying the window).
    void DestroyFrameButtons();
    void SetDragHandleMinSize(i32 w, i32 h);
    void SetDragHandleMaxSize(i32 w, i32 h);

    u32 frameFlags = 0;
    BitmapButton* okButton = nullptr;
    BitmapButton* cancelButton = nullptr;
    DragHandle* dragHandle = nullptr;
};

void InitFramedWindow(FramedWindow* window, i32 x, i32 y, i32 w, i32 h, u32 windowFlags, u32 frameFlags);
// Each value rounded to the nearest multiple of 8 (halves upward), then clamped.
Point ClampWindowPosition(i32 x, i32 y, i32 minX, i32 minY, i32 maxX, i32 maxY);

// ---- Drawing helpers (coordinates relative to the current drawing offset)

// The colour-0 outline and the one-pixel bevel inside it (raised: 15 at the top and left, 0 at the
// bottom and right; pressed: 0 at the top and left), by inclusive corners.
void DrawBoxBevel(i32 x1, i32 y1, i32 x2, i32 y2, u32 pressed);
// Filled with the colour word's colour or pattern, then the outline and the bevel.
void Draw3DBox(i32 x1, i32 y1, i32 x2, i32 y2, u32 colourWord, u32 pressed);
// Centred in the box; nothing for a null or empty label or one wider than the box.
void DrawButtonLabel(i32 x, i32 y, i32 w, i32 h, const char* text, u32 pressed, u32 colourWord);
void DrawTextButton(i32 x, i32 y, i32 w, i32 h, const char* text, u32 boxColour, u32 pressed, u32 labelColour);
// Filled with a two-row tile, in copy mode.
void FillPatternBox(i32 x1, i32 y1, i32 x2, i32 y2, const ButtonPattern& pattern);
// A planar picture; width rounded up to a multiple of 8.
void DrawButtonImage(i32 x, i32 y, i32 w, i32 h, const u8* picture, u32 transparent);
// The canvas's tiled background over the box, then the canvas frame of the style around it.
void DrawFramedBox(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u32 backStyle, u32 backColour, u32 frameStyle, u32 tile);
void CopyViewRect(Rect* out, const View* view);
Rect GetViewRect(const View* view);

// Planar pictures (rows of ceil(w / 8) groups of four plane bytes).
u32 PlanarImageBytes(i32 w, i32 h);
// Every other pixel of a checkerboard becomes colour 8. With keepWidth below the picture's
// rounded width, the pixels right of it in the last group stay as they are.
void ApplyDisabledLook(u8* picture, i32 w, i32 h, i32 keepWidth);
// Lays a 32 x 16 icon (colour 0 transparent) into a w x h picture with its left at x and top at y.
void LayIconIntoPicture(u8* picture, i32 w, i32 h, const u8* icon, i32 x, i32 y);
