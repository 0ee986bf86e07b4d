/*
 * Draws the controls of windows and follows a press on them by polling the mouse until the button
 * is released, so a handler returns only after the release. A press that is taken leaves the
 * control's id in the event and gives 1; a framed window then ends its modal loop on the ids of
 * its OK and cancel buttons. Both the polling and an ordinary redraw go through DrawState, which
 * each kind of button overrides. Pictures are copied out of the image pool before they are dimmed
 * or given an icon, so the pool keeps its originals.
 */
#include "toolkit/button.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/surface.h"
#include "platform/text_layout.h"

namespace {

// Pairs for MakeCheckerboard, indexed by the low four bits of a pattern colour byte. The pair {10,
// 9} differs in planes 0 and 1 only, so its first row is 55 AA 00 FF and its second AA 55 00 FF.
constexpr u8 PATTERN_COLOURS[BUTTON_PATTERN_COUNT][2] = {
    {10, 9}, {11, 9}, {11, 12}, {11, 13}, {14, 11}, {14, 13}, {13, 12}, {9, 12}, {10, 11}, {10, 12},
};

constexpr std::array<ButtonPattern, BUTTON_PATTERN_COUNT> BuildPatterns()
{
    std::array<ButtonPattern, BUTTON_PATTERN_COUNT> table{};
    for (int i = 0; i < BUTTON_PATTERN_COUNT; ++i) {
        table[i] = MakeCheckerboard(PATTERN_COLOURS[i][0], PATTERN_COLOURS[i][1]);
    }
    return table;
}

// Ridges in colours 15 and 8 on colour 7 across the lower-right half.
constexpr std::array<u8, DRAG_HANDLE_IMAGE_BYTES> BuildGripImage()
{
    std::array<u8, DRAG_HANDLE_IMAGE_BYTES> image{};
    for (int y = 0; y < DRAG_HANDLE_IMAGE_SIZE; ++y) {
        for (int x = 0; x < DRAG_HANDLE_IMAGE_SIZE; ++x) {
            const int d = x + y;
            // The first ridge lies on the diagonal x + y = 15, which joins the two other corners;
            // the lines then repeat every four pixels: 15 light, 16 dark, 17 and 18 plain, 19
            // light.
            const int colour = d < 15 ? 7 : (d % 4 == 3) ? 15 : (d % 4 == 0) ? 8 : 7;
            // Two groups of four plane bytes a row. Pixel (9, 6) has d = 15 and colour 15, so bit
            // 0x40 is set in bytes 52 to 55.
            const int group = (y * 2 + x / 8) * 4;
            for (int plane = 0; plane < 4; ++plane) {
                if ((colour >> plane) & 1) {
                    image[group + plane] = static_cast<u8>(image[group + plane] | (0x80 >> (x % 8)));
                }
            }
        }
    }
    return image;
}

// The screen rectangle of a control.
Rect ControlScreenRect(const View* view)
{
    // A control's rectangle is relative to its parent; without a parent it is taken as it stands.
    Rect r = view->rect;
    if (view->parent != nullptr) {
        const Point origin = view->parent->GetScreenOrigin();
        r.pos.x += origin.x;
        r.pos.y += origin.y;
    }
    return r;
}

// A window in front of the control's window hides part of it. Screen rectangles on both sides.
bool IsControlCovered(View* view)
{
    const Rect r = ControlScreenRect(view);
    return IsRectCoveredAbove(&r, view->GetRootWindow()) != 0;
}

// Reads the pointer relative to the current window into the event; true while the left button
// is held.
bool ReadHeldPointer(InputEvent* event)
{
    u32 left = 0;
    u32 right = 0;
    // The coordinates are filled in on the releasing read too; FollowPress depends on that for its
    // last test.
    GetMouseStateInView(&event->x, &event->y, &left, &right);
    return left != 0;
}

bool EventInside(const InputEvent* event, const Rect& r) { return PointInRect({event->x, event->y}, r); }

// Changes the flag only. FollowPress and TrackButtonPress follow it with RedrawState, so that the
// flag and the screen agree.
void SetPressedFlag(Button* button, bool pressed)
{
    button->flags = pressed ? (button->flags | BUTTON_PRESSED) : (button->flags & ~BUTTON_PRESSED);
}

// Unlike Button::Draw, this does not switch to the parent's coordinates: the window's must already
// be current, as they must for the pointer reads.
void RedrawState(Button* button, bool pressed)
{
    ScopedDraw section;
    button->DrawState(pressed ? 1 : 0);
}

// The pressed look follows the pointer while the button is held, starting pressed: the press that
// reached the control is the first poll. The read that sees the release also gives the place of
// the release. Returns whether it was released inside.
bool FollowPress(Button* button, InputEvent* event)
{
    bool inside = true;
    SetPressedFlag(button, true);
    RedrawState(button, true);
    bool held = true;
    while (held) {
        // The look is brought up to date after the releasing read as well. Dragging out and
        // letting go there therefore leaves the flag cleared and the button drawn raised before
        // false is returned.
        held = ReadHeldPointer(event);
        const bool now = EventInside(event, button->rect);
        // Redrawn only when the pointer crosses the edge, not at every poll.
        if (now != inside) {
            inside = now;
            SetPressedFlag(button, inside);
            RedrawState(button, inside);
        }
    }
    return inside;
}

// An option that is already on refuses the press, so pressing it again does not switch it off.
// After a release inside, the pressed flag stays set; turning the option off is left to other
// code.
int TrackOption(Button* button, u32 enabled, InputEvent* event)
{
    if (!EventInside(event, button->rect) || (button->flags & BUTTON_PRESSED) != 0 || !button->IsPressable(enabled)) {
        return 0;
    }
    if (!FollowPress(button, event)) {
        return 0;
    }
    event->id = button->id;
    return 1;
}

// A copy of a planar picture of the pool; empty when it does not lie wholly inside the pool.
std::vector<u8> CopyPoolPicture(MemoryBlock* pool, u32 offset, i32 w, i32 h)
{
    // The offset is compared with the size first, so the subtraction cannot wrap below zero. With
    // a pool of 1000 bytes and an offset of 900, a 40 x 20 picture needs 400 bytes where 100
    // remain, and the result is empty.
    const u32 n = PlanarImageBytes(w, h);
    if (pool == nullptr || pool->data == nullptr || n == 0 || offset > pool->size || n > pool->size - offset) {
        return {};
    }
    const u8* start = GetBlockPointer(pool, offset);
    return std::vector<u8>(start, start + n);
}

i32 RoundUpTo8(i32 v) { return (v + 7) & ~7; }

}  // namespace

// The constexpr builders make these tables constants, filled in before any dynamic initialiser
// runs.
const std::array<ButtonPattern, BUTTON_PATTERN_COUNT> g_buttonPatterns = BuildPatterns();
const std::array<i32, 4> g_frameBorderWidths = {0, 4, 8, 0};
const std::array<u8, 2> g_ditherRows = {0xAA, 0x55};
// Read at each paint of a framed window, so a change shows the next time the window is painted.
u32 g_panelColours[2] = {0x000E, 7};
const std::array<u8, DRAG_HANDLE_IMAGE_BYTES> g_dragHandleImage = BuildGripImage();

u32 SelectColourByte(u32 colourWord, u32 pressed)
{
    // 0x070E gives 14 normally and 7 when pressed; 0x000E gives 14 in both states. A high byte of
    // 0 means "no separate colour", so colour 0 cannot be chosen for the pressed state alone.
    const u32 high = (colourWord >> 8) & 0xFF;
    return pressed != 0 && high != 0 ? high : colourWord & 0xFF;
}

// ---- Drawing helpers

void Draw3DBox(i32 x1, i32 y1, i32 x2, i32 y2, u32 colourWord, u32 pressed)
{
    const u32 fill = SelectColourByte(colourWord, pressed);
    // The byte 0x83 picks pattern 3. Indexes 10 to 15 have no pattern and are held to the last
    // one, 9.
    if ((fill & COLOUR_PATTERN_BIT) != 0) {
        FillPatternBox(x1, y1, x2, y2, g_buttonPatterns[std::min<u32>(fill & 15, BUTTON_PATTERN_COUNT - 1)]);
    } else {
        SetDrawStyle(0, static_cast<i32>(fill), 0);
        DrawBox(x1, y1, x2, y2, 0);
    }
    // Drawn after the fill, which covers the whole box including its edge.
    DrawBoxBevel(x1, y1, x2, y2, pressed);
}

void FillPatternBox(i32 x1, i32 y1, i32 x2, i32 y2, const ButtonPattern& pattern)
{
    // DrawBox below names the same number 2 that the tile is loaded under; the two must stay
    // equal.
    SetTilePattern(2, pattern.data());
    SetDrawStyle(0, 0, 0);
    DrawBox(x1, y1, x2, y2, 2);
}

void DrawBoxBevel(i32 x1, i32 y1, i32 x2, i32 y2, u32 pressed)
{
    SetDrawStyle(0, 0, 0);
    DrawBox(x1, y1, x2, y2, 1);
    SetDrawStyle(0, pressed != 0 ? 0 : 15, 0);
    DrawLine(x1 + 1, y1 + 1, x2 - 1, y1 + 1, 0xFFFF);
    DrawLine(x1 + 1, y1 + 1, x1 + 1, y2 - 1, 0xFFFF);
    // These lines come second, so the two corner pixels they share with the light lines end up
    // dark. When pressed they are left out and the fill shows there.
    if (pressed == 0) {
        SetDrawStyle(0, 0, 0);
        DrawLine(x1 + 1, y2 - 1, x2 - 1, y2 - 1, 0xFFFF);
        DrawLine(x2 - 1, y1 + 1, x2 - 1, y2 - 1, 0xFFFF);
    }
}

namespace {

// One line of text at a point relative to the drawing offset.
void PrintLabel(GraphicsContext& sink, Point at, const char* text)
{
    // The text position is static, shared by every sink, so it has to be set before each print.
    GraphicsContext::textX = at.x;
    GraphicsContext::textY = at.y;
    GraphicsContext::leftMargin = at.x;
    if (&sink == &g_canvasTextSink) {
        g_canvasTextSink.Reset();
    }
    DrawTextLimited(sink, text, StringLength(text));
}

// The label's top-left corner in the box, or false when it does not fit.
bool PlaceLabel(i32 x, i32 y, i32 w, i32 h, const char* text, u32 pressed, Point* at)
{
    // Eight pixels a byte: a two-byte GBK character counts as 16 pixels. A label of 4 bytes in a
    // 40 x 20 box is 32 wide and starts at (4, 2), or at (5, 3) when pressed.
    const i32 width = 8 * StringLength(text);
    if (width == 0 || width > w) {
        return false;
    }
    const i32 shift = pressed != 0 ? 1 : 0;
    *at = {x + (w - width) / 2 + shift, y + (h - 16) / 2 + shift};
    return true;
}

}  // namespace

void DrawButtonLabel(i32 x, i32 y, i32 w, i32 h, const char* text, u32 pressed, u32 colourWord)
{
    Point at;
    if (!PlaceLabel(x, y, w, h, text, pressed, &at)) {
        return;
    }
    // Text takes a plain colour, so only the low four bits are used and a pattern bit has no
    // effect here.
    SetTextColours(static_cast<i32>(SelectColourByte(colourWord, pressed) & 15), 15, 4);
    PrintLabel(g_graphicsContext, at, text);
}

void DrawTextButton(i32 x, i32 y, i32 w, i32 h, const char* text, u32 boxColour, u32 pressed, u32 labelColour)
{
    // The box takes inclusive corners while the label takes a width and height, hence the - 1.
    Draw3DBox(x, y, x + w - 1, y + h - 1, boxColour, pressed);
    DrawButtonLabel(x, y, w, h, text, pressed, labelColour);
}

void DrawButtonImage(i32 x, i32 y, i32 w, i32 h, const u8* picture, u32 transparent)
{
    SetDrawStyle(transparent != 0 ? 4 : 0, 15, 0);
    PutPlanarImage(x, y, RoundUpTo8(w), h, 0, 0, picture);
    // Back to copy mode, so that later drawing does not inherit the transparent style.
    SetDrawStyle(0, 15, 0);
}

void DrawFramedBox(Canvas* canvas, i32 x, i32 y, i32 w, i32 h, u32 backStyle, u32 backColour, u32 frameStyle, u32 tile)
{
    canvas->DrawCanvasBackground(x, y, w, h, backStyle, static_cast<int>(backColour), static_cast<int>(tile));
    canvas->DrawCanvasFrame(x, y, w, h, static_cast<int>(frameStyle));
}

void CopyViewRect(Rect* out, const View* view) { *out = view->rect; }
Rect GetViewRect(const View* view) { return view->rect; }

// A 40 x 20 picture takes 5 groups x 4 bytes x 20 rows = 400 bytes. An empty or negative size
// gives 0, which CopyPoolPicture treats as no picture.
u32 PlanarImageBytes(i32 w, i32 h)
{
    if (w <= 0 || h <= 0) {
        return 0;
    }
    return static_cast<u32>((w + 7) / 8) * 4 * static_cast<u32>(h);
}

void ApplyDisabledLook(u8* picture, i32 w, i32 h, i32 keepWidth)
{
    const i32 groups = (w + 7) / 8;
    // Bits of the last group that belong to the picture's own width.
    const i32 lastPixels = std::clamp(keepWidth - (groups - 1) * 8, 0, 8);
    // With w and keepWidth both 36 there are 5 groups, and 4 pixels of the last one count: 0xFF00
    // >> 4 leaves 0xF0 in the low byte. With keepWidth 40 the mask is 0xFF.
    const u8 lastMask = static_cast<u8>(0xFF00 >> lastPixels);
    for (i32 row = 0; row < h; ++row) {
        const u8 dither = g_ditherRows[row & 1];
        for (i32 g = 0; g < groups; ++g) {
            const u8 affected = g == groups - 1 ? lastMask : 0xFF;
            u8* group = picture + (static_cast<std::size_t>(row) * groups + g) * 4;
            // On an even row the dither 0xAA keeps pixels 0, 2, 4 and 6 of a group. The others
            // lose planes 0 to 2 here and gain plane 3 below, which makes them colour 8 whatever
            // they were, colour 0 included.
            for (int plane = 0; plane < 3; ++plane) {
                group[plane] = static_cast<u8>(group[plane] & (dither | ~affected));
            }
            group[3] = static_cast<u8>(group[3] | (~dither & affected));
        }
    }
}

void LayIconIntoPicture(u8* picture, i32 w, i32 h, const u8* icon, i32 x, i32 y)
{
    const i32 width = RoundUpTo8(w);
    // The distance from the 8-pixel boundary at or left of x, kept positive for a negative x: both
    // 4 and -4 give 4, and the blit then starts at 0 or -8.
    const i32 shift = ((x % 8) + 8) % 8;
    if (shift == 0) {
        BlitPlanarRect(picture, width, h, x, y, ICON_WIDTH, ICON_HEIGHT, 1, icon);
        return;
    }
    // Eight pixels wider than the icon, to hold the bits that the shift pushes out on the right.
    u8 shifted[(ICON_WIDTH + 8) / 8 * 4 * ICON_HEIGHT];
    ShiftPlanarRowsRight(shift, icon, shifted);
    BlitPlanarRect(picture, width, h, x - shift, y, ICON_WIDTH + 8, ICON_HEIGHT, 1, shifted);
}

// ---- Button

Button::Button() = default;
// The flags stay 0, so a plain Button does not count as visible; the derived constructors set
// BUTTON_VISIBLE themselves.
Button::Button(u32 buttonId, i32 x, i32 y, i32 w, i32 h) : View(buttonId & VIEW_ID_MASK, x, y, w, h) {}

// Takes any press inside the rectangle. The checks for enabled, visible and covered belong to the
// derived classes, which make them before tracking.
int Button::HandleLeftButton(InputEvent* event) { return TrackButtonPress(event); }

void Button::Draw()
{
    // A control may be redrawn on its own (enabled, shown, switched off): in its window's
    // coordinates, whoever calls.
    ScopedDrawingState saved;
    if (parent != nullptr) {
        parent->MakeViewCoordinatesCurrent();
    }
    ScopedDraw section;
    DrawState(flags & BUTTON_PRESSED);
}

void Button::DrawState(u32) {}

int Button::TrackButtonPress(InputEvent* event)
{
    if (!EventInside(event, rect)) {
        return 0;
    }
    if (!FollowPress(this, event)) {
        return 0;
    }
    // After a release inside, FollowPress leaves the button pressed, so it is raised here before
    // the press is reported. After a release outside it is already raised.
    SetPressedFlag(this, false);
    RedrawState(this, false);
    event->id = id;
    return 1;
}

// The caller passes its own enabled value because Button has none; PushButton and BitmapButton
// each hold one.
bool Button::IsPressable(u32 enabled)
{
    return enabled != 0 && (flags & BUTTON_VISIBLE) != 0 && !IsControlCovered(this);
}

// ---- PushButton and OptionButton

PushButton::PushButton() { flags = BUTTON_VISIBLE; }

// Only the pointer to the label is kept, so the text must live as long as the button uses it.
PushButton::PushButton(u32 buttonId, i32 x, i32 y, i32 w, i32 h, const char* labelText)
    : Button(buttonId, x, y, w, h), label(labelText)
{
    flags = BUTTON_VISIBLE;
}

int PushButton::HandleLeftButton(InputEvent* event)
{
    if (!IsPressable(enabled)) {
        return 0;
    }
    return TrackButtonPress(event);
}

void PushButton::DrawState(u32 pressed) { DrawPushButton(pressed); }

// Nothing is redrawn here; the new label shows at the next draw. The text is not copied.
void PushButton::SetLabel(const char* text)
{
    if (text != nullptr) {
        label = text;
    }
}

void PushButton::DrawPushButton(u32 pressed)
{
    if ((flags & BUTTON_VISIBLE) == 0) {
        return;
    }
    const Rect& r = rect;
    Draw3DBox(r.pos.x, r.pos.y, r.pos.x + r.size.x - 1, r.pos.y + r.size.y - 1, fillColour, pressed);
    Point at;
    // The bare label is measured, before any shade codes are added, so the codes do not count
    // toward its width. A label that does not fit leaves the box drawn without text.
    if (label == nullptr || !PlaceLabel(r.pos.x, r.pos.y, r.size.x, r.size.y, label, pressed, &at)) {
        return;
    }
    SetTextColours(static_cast<i32>(SelectColourByte(labelColour, pressed) & 15), 15, 4);
    if (enabled != 0) {
        PrintLabel(g_canvasTextSink, at, label);
        return;
    }
    // Shaded: the label between the sink's shade codes.
    std::string shaded =
        "\x1A"
        "A1";
    // The literals are split after \x1A because a hex escape takes in all the hex digits that
    // follow it, and A, 1 and 0 are such digits.
    shaded += label;
    shaded +=
        "\x1A"
        "A0";
    PrintLabel(g_canvasTextSink, at, shaded.c_str());
}

int OptionButton::HandleLeftButton(InputEvent* event) { return TrackOption(this, enabled, event); }

void OptionButton::DrawState(u32 pressed)
{
    // A chosen option looks pressed and shaded.
    const u32 saved = enabled;
    // DrawPushButton shades by the member, so it is changed for the length of the call and then
    // put back; otherwise drawing a chosen option would disable it for good.
    enabled = enabled != 0 && pressed == 0 ? 1 : 0;
    DrawPushButton(pressed);
    enabled = saved;
}

// ---- BitmapButton, IconButton, OptionIconButton

BitmapButton::BitmapButton() { flags = BUTTON_VISIBLE; }

BitmapButton::BitmapButton(u32 buttonId, i32 x, i32 y, i32 w, i32 h, u32 up, u32 down, u32 transparentFlag,
                           MemoryBlock* imagePool)
    : Button(buttonId, x, y, w, h), upImage(up), downImage(down), transparent(transparentFlag), pool(imagePool)
{
    flags = BUTTON_VISIBLE;
}

int BitmapButton::HandleLeftButton(InputEvent* event)
{
    if (!IsPressable(enabled)) {
        return 0;
    }
    return TrackButtonPress(event);
}

// Hidden buttons and pictures outside the pool both end here as an empty copy, on which the
// DrawState methods draw nothing.
std::vector<u8> BitmapButton::CopyFramePicture(u32 pressed)
{
    if ((flags & BUTTON_VISIBLE) == 0) {
        return {};
    }
    return CopyPoolPicture(pool, pressed != 0 ? downImage : upImage, rect.size.x, rect.size.y);
}

void BitmapButton::DrawState(u32 pressed)
{
    const i32 w = rect.size.x;
    const i32 h = rect.size.y;
    std::vector<u8> picture = CopyFramePicture(pressed);
    if (picture.empty()) {
        return;
    }
    if (enabled == 0) {
        // For a transparent picture the padding right of its width is left alone; dimming it would
        // turn undrawn colour 0 pixels into visible colour 8.
        ApplyDisabledLook(picture.data(), w, h, transparent != 0 ? w : RoundUpTo8(w));
    }
    DrawButtonImage(rect.pos.x, rect.pos.y, w, h, picture.data(), transparent);
}

IconButton::IconButton() = default;

IconButton::IconButton(u32 buttonId, i32 x, i32 y, i32 w, i32 h, u32 up, u32 down, u32 iconImage)
    : BitmapButton(buttonId, x, y, w, h, up, down, 0), icon(iconImage)
{}

void IconButton::DrawState(u32 pressed)
{
    const i32 w = rect.size.x;
    const i32 h = rect.size.y;
    std::vector<u8> picture = CopyFramePicture(pressed);
    if (picture.empty()) {
        return;
    }
    if (icon != NO_ICON) {
        const std::vector<u8> iconPicture = CopyPoolPicture(pool, icon, ICON_WIDTH, ICON_HEIGHT);
        // A bad icon offset drops only the icon; the button's own picture is still drawn.
        if (!iconPicture.empty()) {
            // Centred, and moved down by half the margin when pressed: a height of 20 gives 2,
            // then 3; 24 gives 4, then 6. A height of 16 has no margin and the icon stays put.
            i32 top = (h - ICON_HEIGHT) / 2;
            if (pressed != 0 && top != 0) {
                top += top / 2;
            }
            LayIconIntoPicture(picture.data(), w, h, iconPicture.data(), (w - ICON_WIDTH) / 2, top);
        }
    }
    // Comes after the icon is laid in, so that icon and button are dimmed together.
    if (enabled == 0) {
        ApplyDisabledLook(picture.data(), w, h, RoundUpTo8(w));
    }
    DrawButtonImage(rect.pos.x, rect.pos.y, w, h, picture.data(), 0);
}

int OptionIconButton::HandleLeftButton(InputEvent* event) { return TrackOption(this, enabled, event); }

void OptionIconButton::DrawState(u32 pressed)
{
    // Same temporary switch as in OptionButton::DrawState: a chosen option is drawn dimmed, and
    // its real enabled value comes back afterwards.
    const u32 saved = enabled;
    enabled = enabled != 0 && pressed == 0 ? 1 : 0;
    IconButton::DrawState(pressed);
    enabled = saved;
}

// ---- DragHandle

DragHandle::DragHandle() = default;
DragHandle::DragHandle(u32 handleId, i32 x, i32 y, i32 w, i32 h) : View(handleId & VIEW_ID_MASK, x, y, w, h) {}

void DragHandle::Draw()
{
    if (parent == nullptr) {
        return;
    }
    // The place is worked out again at each draw, so the grip follows a resized window; the press
    // test uses the rectangle set here. In a 200 x 100 window it lies at (176, 76) and its picture
    // at (184, 84).
    rect = {{parent->rect.size.x - DRAG_HANDLE_SIZE, parent->rect.size.y - DRAG_HANDLE_SIZE},
            {DRAG_HANDLE_SIZE, DRAG_HANDLE_SIZE}};
    ScopedDrawingState saved;
    parent->MakeViewCoordinatesCurrent();
    ScopedDraw section;
    // In the window's very corner, clear of the frame buttons that end 16 pixels before it.
    const i32 corner = DRAG_HANDLE_SIZE - DRAG_HANDLE_IMAGE_SIZE;
    DrawButtonImage(rect.pos.x + corner, rect.pos.y + corner, DRAG_HANDLE_IMAGE_SIZE, DRAG_HANDLE_IMAGE_SIZE, image, 0);
}

namespace {

// The exclusive-or frame the grip shows while it is dragged, in screen coordinates.
void DrawSizeFrame(const Rect& r)
{
    // Drawing the same frame twice restores the screen, provided the caller has set the
    // exclusive-or style.
    ScopedDraw section;
    DrawBox(r.pos.x, r.pos.y, r.pos.x + r.size.x - 1, r.pos.y + r.size.y - 1, 1);
}

}  // namespace

int DragHandle::HandleLeftButton(InputEvent* event)
{
    if (!EventInside(event, rect) || parent == nullptr || IsControlCovered(this)) {
        return 0;
    }
    Window* window = parent;
    const Rect start = window->GetScreenRect();
    Point size = start.size;
    {
        ScopedDrawingState saved;
        // Offset and clip are opened to the whole screen, since the frame may reach beyond the
        // window while it grows.
        SetDrawOffset(0, 0);
        SetClipRect(g_graphicsContext.screenRect);
        SetPlaneMode(7);
        SetDrawStyle(1, 15, 0);
        DrawSizeFrame({start.pos, size});
        const Point p0{event->x, event->y};
        // The size is limited by the screen as well: a window at x = 400 on a screen 640 wide can
        // grow to 240 at most, even if maxSize allows more.
        const Point limit{std::min(maxSize.x, g_screenRect.size.x - start.pos.x),
                          std::min(maxSize.y, g_screenRect.size.y - start.pos.y)};
        // The releasing read ends the loop without being used, so the size comes from the last
        // poll with the button down. A width of 200 dragged 13 to the right makes 213, rounded to
        // 216.
        while (ReadHeldPointer(event)) {
            // The pointer was read relative to the window; the frame is drawn on the surface.
            const Point next = ClampWindowPosition(start.size.x + event->x - p0.x, start.size.y + event->y - p0.y,
                                                   minSize.x, minSize.y, limit.x, limit.y);
            if (next != size) {
                // The old frame must be erased with the old size before the size changes, or its
                // outline would stay on the screen.
                DrawSizeFrame({start.pos, size});
                size = next;
                DrawSizeFrame({start.pos, size});
            }
        }
        DrawSizeFrame({start.pos, size});
        SetPlaneMode(3);
        SetDrawStyle(0, 15, 0);
    }
    // Stored before the event is sent, so the window's handler can read the chosen size and
    // replace it.
    lastSize = size;
    InputEvent resized{EVENT_LEFT_BUTTON, DRAG_HANDLE_ID, event->time, event->x, event->y};
    window->SendEventToView(&resized);
    // The window may have adjusted the size it takes (a list snaps its height to whole rows).
    if (lastSize != start.size) {
        window->rect.size = lastSize;
        const Rect area = window->GetScreenRect();
        RepaintScreenArea(&area);
    }
    // The press counts as taken but carries no id, because the window has already been sent the
    // resize event.
    event->id = NO_EVENT_ID;
    return 1;
}

// ---- FramedWindow

Point ClampWindowPosition(i32 x, i32 y, i32 minX, i32 minY, i32 maxX, i32 maxY)
{
    const auto clamp = [](i32 v, i32 lo, i32 hi) {
        // Rounding comes before the limits, so a limit that is not a multiple of 8 can be the
        // result: with hi = 630, 628 rounds to 632 and gives 630.
        v = (v + 4) & ~7;
        return v < lo ? lo : v > hi ? hi : v;
    };
    return {clamp(x, minX, maxX), clamp(y, minY, maxY)};
}

void InitFramedWindow(FramedWindow* window, i32 x, i32 y, i32 w, i32 h, u32 windowFlags, u32 frameFlags)
{
    // Removes the parts of an earlier call, so a window may be set up again without leaking them.
    window->DestroyFrameButtons();
    InitPopupWindow(window, 0, windowFlags, x, y, w, h);
    window->frameFlags = frameFlags;
    if ((frameFlags & FRAME_BUTTON_OK) != 0) {
        // Alone, OK takes the place of cancel. With both in a window 320 wide, OK starts at 200
        // and cancel at 264, which leaves 24 pixels between them.
        const i32 left = (frameFlags & FRAME_BUTTON_CANCEL) != 0 ? w - 120 : w - 56;
        window->okButton =
            new (std::nothrow) BitmapButton(FRAME_OK_ID, left, h - 32, FRAME_BUTTON_WIDTH, FRAME_BUTTON_HEIGHT,
                                            FRAME_OK_UP_IMAGE, FRAME_OK_DOWN_IMAGE, 0);
        window->AddChildView(window->okButton);
    }
    if ((frameFlags & FRAME_BUTTON_CANCEL) != 0) {
        window->cancelButton =
            new (std::nothrow) BitmapButton(FRAME_CANCEL_ID, w - 56, h - 32, FRAME_BUTTON_WIDTH, FRAME_BUTTON_HEIGHT,
                                            FRAME_CANCEL_UP_IMAGE, FRAME_CANCEL_DOWN_IMAGE, 0);
        window->AddChildView(window->cancelButton);
    }
    if ((frameFlags & FRAME_DRAG_HANDLE) != 0) {
        window->dragHandle = new (std::nothrow)
            DragHandle(DRAG_HANDLE_ID, w - DRAG_HANDLE_SIZE, h - DRAG_HANDLE_SIZE, DRAG_HANDLE_SIZE, DRAG_HANDLE_SIZE);
        if (window->dragHandle != nullptr) {
            // Minimum and maximum both start at the initial size, so the grip cannot change it
            // until the SetDragHandle methods widen the range.
            window->dragHandle->minSize = {w, h};
            window->dragHandle->maxSize = {w, h};
        }
        window->AddChildView(window->dragHandle);
    }
}

FramedWindow::~FramedWindow() { DestroyFrameButtons(); }

void FramedWindow::DestroyFrameButtons()
{
    View* parts[] = {okButton, cancelButton, dragHandle};
    for (View* part : parts) {
        if (part != nullptr) {
            // Unlinked before it is freed, so the window's child list does not keep a pointer to a
            // dead view.
            RemoveChildView(part);
            part->Destroy(DESTROY_FREE);
        }
    }
    // Cleared so that a second call does nothing; the destructor calls this again even when the
    // owner already has.
    okButton = nullptr;
    cancelButton = nullptr;
    dragHandle = nullptr;
}

void FramedWindow::SetDragHandleMinSize(i32 w, i32 h)
{
    if (dragHandle != nullptr) {
        dragHandle->minSize = {w, h};
    }
}

void FramedWindow::SetDragHandleMaxSize(i32 w, i32 h)
{
    if (dragHandle != nullptr) {
        dragHandle->maxSize = {w, h};
    }
}

int FramedWindow::Open() { return OpenAt(GetScreenRect()); }
int FramedWindow::Close() { return ClosePopupWindow(); }

int FramedWindow::OpenAt(const Rect& r)
{
    MoveTo(r.pos.x, r.pos.y, r.size.x, r.size.y);
    // The flag is read after MoveTo has tried to open the window, so the result tells whether it
    // is open now.
    return (flags & WINDOW_OPEN) != 0 ? 1 : 0;
}

void FramedWindow::MoveTo(i32 x, i32 y, i32 w, i32 h)
{
    // An open window keeps its place and size; the arguments count only while it is closed. At a
    // width of 200 on a screen 640 wide, x = 450 is rounded to 448 and then held to 440.
    if ((flags & WINDOW_OPEN) == 0) {
        screenPosition = ClampWindowPosition(x, y, 0, 0, g_screenRect.size.x - w, g_screenRect.size.y - h);
        rect = {{0, 0}, {w, h}};
    }
    OpenPopupWindow();
}

void FramedWindow::HandleEvent(InputEvent* event)
{
    if (event->type == EVENT_LEFT_BUTTON && (event->id == FRAME_OK_ID || event->id == FRAME_CANCEL_ID)) {
        // OK and cancel give the same result here, so a window that must tell them apart needs its
        // own handler.
        g_modalResult = NO_EVENT_ID;
        g_modalDone = 1;
    }
}

void FramedWindow::Paint()
{
    PaintInterior();
    PaintFrame();
}

void FramedWindow::PaintInterior()
{
    // Style 0 leaves the interior unpainted; PaintFrame still runs after it.
    if ((frameFlags & FRAME_STYLE_MASK) != 0) {
        DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 12, 0);
    }
}

void FramedWindow::PaintFrame()
{
    // Styles above 3 use the last entry, with no inset. Style 2 in a 200 x 100 window insets by 8
    // on each side: a box at (8, 8) of 184 x 84.
    const i32 b = g_frameBorderWidths[std::min<u32>(frameFlags & FRAME_STYLE_MASK, 3)];
    DrawFramedBox(&canvas, b, b, rect.size.x - 2 * b, rect.size.y - 2 * b, g_panelColours[0], g_panelColours[1], 0, 0);
}
