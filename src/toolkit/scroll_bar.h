// Scroll bars: a two-dimensional position moved through a range by arrows (one unit a step,
// repeating while held), by pressing the track beside the thumb (one page) or by dragging the
// thumb. The bar owns its parts and offers them its presses; after every change of position it
// passes the event on to its window's HandleEvent, which scrolls the contents.
#pragma once

#include "toolkit/button.h"

// Part and event ids.
constexpr u32 SCROLL_DOWN_ARROW = 0xE001;
constexpr u32 SCROLL_UP_ARROW = 0xE002;
constexpr u32 SCROLL_RIGHT_ARROW = 0xE003;
constexpr u32 SCROLL_LEFT_ARROW = 0xE004;
constexpr u32 SCROLL_THUMB = 0xE005;
constexpr u32 SCROLL_THUMB_VERTICAL = 0xE006;  // dropped: position y set from it
constexpr u32 SCROLL_THUMB_HORIZONTAL = 0xE007;  // dropped: position x set from it
constexpr u32 SCROLL_TRACK = 0xE008;
constexpr u32 SCROLL_PAGE_DOWN = 0xE00C;
constexpr u32 SCROLL_PAGE_UP = 0xE00D;
constexpr u32 SCROLL_PAGE_RIGHT = 0xE00E;
constexpr u32 SCROLL_PAGE_LEFT = 0xE00F;
constexpr u32 SCROLL_ARROW_RELEASED = 0xE010;

constexpr i32 SCROLL_STEP = 16;
constexpr u32 SCROLL_ARROW_COLOUR = 11;
constexpr u32 SCROLL_REPEAT_LIMIT = 0xFFFF;
// A held arrow steps at once, again after this many ticks, then every tick.
constexpr u32 SCROLL_FIRST_REPEAT_TICKS = 3;

// Which axes a bar scrolls; on the other axis the thumb spans the track.
constexpr u32 SCROLL_AXIS_X = 1;
constexpr u32 SCROLL_AXIS_Y = 2;

// Checkerboards of the thumb (colours 11 and 12) and the track (8 and 9).
extern const ButtonPattern g_thumbPattern;
extern const ButtonPattern g_trackPattern;

class ScrollBar;

// A part of a bar: laid out, drawn and offered presses by its bar, not by a window.
class ScrollPart : public View {
public:
    ScrollBar* bar = nullptr;

protected:
    bool IsLive() const;
};

class ScrollArrow : public ScrollPart {
public:
    int HandleLeftButton(InputEvent* event) override;  // TrackScrollArrow
    void Draw() override;  // DrawScrollArrow

    const u8* upImage = nullptr;  // 16 x 16 planar pictures; both null: a plain box
    const u8* downImage = nullptr;
    u32 pressed = 0;
    u32 colour = SCROLL_ARROW_COLOUR;
    u32 repeatCount = 0;  // steps made during the current press
};

class ScrollThumb : public ScrollPart {
public:
    int HandleLeftButton(InputEvent* event) override;  // DragScrollThumb
    void Draw() override;  // DrawScrollThumb
};

class ScrollTrack : public ScrollPart {
public:
    int HandleLeftButton(InputEvent* event) override;  // ClickScrollTrack
    void Draw() override;  // DrawScrollTrack
};

class ScrollBar : public View {
public:
    ScrollBar() = default;
    // Its parts point back at it.
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;

    int HandleLeftButton(InputEvent* event) override;  // HandleScrollBarClick
    void Draw() override;  // DrawScrollBar
    virtual void Layout(i32 x, i32 y, i32 w, i32 h);  // LayoutScrollBar
    virtual int HandleArrow(InputEvent* event);  // HandleScrollArrow
    virtual int HandlePage(InputEvent* event);  // HandleScrollPage
    virtual int HandleThumb(InputEvent* event);  // HandleScrollThumb

    int HandleScrollArrow(InputEvent* event);
    int HandleScrollPage(InputEvent* event);
    int HandleScrollThumb(InputEvent* event);

    Point ThumbOffsetFromValue(Point value, Point trackLength) const;
    Point ValueFromThumbOffset(Point offset, Point trackLength) const;

    ScrollArrow* AttachDownArrow(ScrollArrow* part);
    ScrollArrow* AttachUpArrow(ScrollArrow* part);
    ScrollArrow* AttachRightArrow(ScrollArrow* part);
    ScrollArrow* AttachLeftArrow(ScrollArrow* part);
    ScrollThumb* AttachScrollThumb(ScrollThumb* part);
    ScrollTrack* AttachScrollTrack(ScrollTrack* part);

    ScrollArrow* downArrow = nullptr;
    ScrollArrow* upArrow = nullptr;
    ScrollArrow* rightArrow = nullptr;
    ScrollArrow* leftArrow = nullptr;
    ScrollThumb* thumb = nullptr;
    ScrollTrack* track = nullptr;
    Point position{};  // the first visible unit
    Point page{};  // units visible at once
    Point minimum{};
    Point maximum{};  // the position runs from minimum to maximum - page
    i32 step = SCROLL_STEP;
    i32 visible = 1;
    u32 axes = SCROLL_AXIS_X | SCROLL_AXIS_Y;

protected:
    // After a change of position: the window is told, and unless it set the id to NO_EVENT_ID
    // the bar redraws itself.
    int AnnounceChange(InputEvent* event);
};

class VerticalScrollBar : public ScrollBar {
public:
    VerticalScrollBar();

    int HandleArrow(InputEvent* event) override;  // HandleVerticalArrow
    int HandlePage(InputEvent* event) override;  // HandleVerticalPage
    int HandleThumb(InputEvent* event) override;  // HandleVerticalThumb

    ScrollArrow down;
    ScrollArrow up;
    ScrollThumb thumbPart;
    ScrollTrack trackPart;
    u32 repeatCount = 0;  // of the arrow whose press produced the current event
};

class HorizontalScrollBar : public ScrollBar {
public:
    HorizontalScrollBar();

    int HandleArrow(InputEvent* event) override;  // HandleHorizontalArrow
    int HandlePage(InputEvent* event) override;  // HandleHorizontalPage
    int HandleThumb(InputEvent* event) override;  // HandleHorizontalThumb

    ScrollArrow right;
    ScrollArrow left;
    ScrollThumb thumbPart;
    ScrollTrack trackPart;
    u32 repeatCount = 0;
};

void AttachVerticalScrollParts(VerticalScrollBar* bar);
void AttachHorizontalScrollParts(HorizontalScrollBar* bar);
