/*
 * Turns a press on a bar into a new position and keeps the drawn parts in step with it.
 * ScrollBar::HandleLeftButton lays the parts out, then offers the press to the arrows, the thumb
 * and the track in turn; the part that takes it polls the mouse itself until the button is up. The
 * part leaves its answer in the shared event, and the handlers for arrow, page and thumb change
 * the position from it. AnnounceChange then tells the parent window and redraws. Part rectangles
 * are derived data: Layout computes them again from position, page and range before each hit test
 * and each drawing.
 */
#include "toolkit/scroll_bar.h"

#include <algorithm>

#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/surface.h"

const ButtonPattern g_thumbPattern = MakeCheckerboard(11, 12);
const ButtonPattern g_trackPattern = MakeCheckerboard(8, 9);

namespace {

// Lets the geometry code run one loop over axis 0 (x) and 1 (y); this overload returns a reference
// so the result can be assigned to.
i32& Axis(Point& p, int axis) { return axis == 0 ? p.x : p.y; }
i32 Axis(const Point& p, int axis) { return axis == 0 ? p.x : p.y; }
u32 AxisBit(int axis) { return axis == 0 ? SCROLL_AXIS_X : SCROLL_AXIS_Y; }

bool EventInside(const InputEvent* event, const Rect& r) { return PointInRect({event->x, event->y}, r); }

// Reads the pointer relative to the current window into the event; true while the left button
// is held.
bool ReadHeldPointer(InputEvent* event)
{
    u32 left = 0;
    u32 right = 0;
    GetMouseStateInView(&event->x, &event->y, &left, &right);
    return left != 0;
}

// Box corners are inclusive, hence the - 1: a part at x 10 that is 16 wide ends at 25.
i32 LastX(const Rect& r) { return r.pos.x + r.size.x - 1; }
i32 LastY(const Rect& r) { return r.pos.y + r.size.y - 1; }

// The state is stored before drawing because Draw picks the picture or bevel from it. Coordinates
// are not set up here, so the window's must already be current.
void RedrawArrow(ScrollArrow* arrow, u32 pressed)
{
    arrow->pressed = pressed;
    ScopedDraw section;
    arrow->Draw();
}

// Called in pairs during a drag: a second call at the same place takes the outline away again, so
// a call left unpaired would leave a frame on the screen. The style is put back for whatever is
// drawn next.
void DrawThumbOutline(const Rect& r)
{
    ScopedDraw section;
    SetDrawStyle(1, 15, 0);
    DrawBox(r.pos.x, r.pos.y, LastX(r), LastY(r), 1);
    SetDrawStyle(0, 15, 0);
}

// Waits until `ticks` have passed since `since` or the left button is released; false when it
// was released.
bool WaitTicksWhileHeld(u32 since, u32 ticks, InputEvent* event)
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFF to 1 counts
    // as 2. Each round also refreshes the event's point, which the arrow's loop tests next.
    while (GetTick50ms() - since < ticks) {
        if (!ReadHeldPointer(event)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Parts

bool ScrollPart::IsLive() const { return bar != nullptr && bar->visible != 0; }

// Keeps control until the button is released. The steps are made inside the loop through
// bar->HandleArrow, so by the time this returns 1 the position has already moved and the caller
// must not step again.
int ScrollArrow::HandleLeftButton(InputEvent* event)
{
    if (!EventInside(event, rect) || !IsLive()) {
        return 0;
    }
    repeatCount = 0;
    u32 delay = SCROLL_FIRST_REPEAT_TICKS;
    // The press that reached the arrow is the first poll: held, inside.
    bool held = true;
    while (held) {
        // Outside the arrow the press is suspended, not ended: the arrow pops up and stepping
        // stops until the pointer comes back. The delay is left alone, so after a first step the
        // repetition resumes at the fast rate.
        if (!EventInside(event, rect)) {
            if (pressed != 0) {
                RedrawArrow(this, 0);
            }
            event->id = NO_EVENT_ID;
            repeatCount = 0;
            held = ReadHeldPointer(event);
            continue;
        }
        // Noted before the step, so the time the window spends scrolling and redrawing counts
        // towards the delay.
        const u32 noted = GetTick50ms();
        if (pressed == 0) {
            RedrawArrow(this, 1);
        }
        event->type = EVENT_LEFT_BUTTON;
        // Set on each round, because AnnounceChange clears the id after every step.
        event->id = id;
        bar->HandleArrow(event);
        held = WaitTicksWhileHeld(noted, delay, event);
        // Raised after the step, so the handler sees 0 for the first step, 1 for the second and so
        // on; it stops at the limit and does not wrap.
        repeatCount = std::min(repeatCount + 1, SCROLL_REPEAT_LIMIT);
        delay = 1;
        if (held) {
            // When the step took longer than the delay, the wait ends without reading the mouse;
            // this read is what notices a release in that case.
            held = ReadHeldPointer(event);
        }
    }
    RedrawArrow(this, 0);
    repeatCount = 0;
    event->type = EVENT_LEFT_BUTTON;
    // The bar passes this event to HandleArrow once more. The id matches no direction, so nothing
    // moves, but the window learns that the arrow was let go.
    event->id = SCROLL_ARROW_RELEASED;
    return 1;
}

void ScrollArrow::Draw()
{
    if (!IsLive() || IsRectEmpty(rect)) {
        return;
    }
    // The pictures are 16 x 16: an arrow squeezed by a short bar is drawn as a box.
    if (upImage != nullptr && downImage != nullptr && rect.size.x >= SCROLL_STEP && rect.size.y >= SCROLL_STEP) {
        DrawButtonImage(rect.pos.x, rect.pos.y, SCROLL_STEP, SCROLL_STEP, pressed != 0 ? downImage : upImage, 0);
        return;
    }
    SetDrawStyle(0, static_cast<i32>(colour), 0);
    DrawBox(rect.pos.x, rect.pos.y, LastX(rect), LastY(rect), 0);
    DrawBoxBevel(rect.pos.x, rect.pos.y, LastX(rect), LastY(rect), pressed);
}

// Only an outline follows the pointer; the thumb's rectangle changes at the drop and the bar's
// position later still, in HandleScrollThumb. The contents therefore do not scroll during the
// drag. A bar too short for a track has an empty track rectangle and refuses the drag.
int ScrollThumb::HandleLeftButton(InputEvent* event)
{
    if (!EventInside(event, rect) || !IsLive() || bar->track == nullptr || bar->track->rect == Rect{}) {
        return 0;
    }
    const Rect& track = bar->track->rect;
    const Point low = track.pos;
    // The farthest place where the whole thumb still fits: a track at 16 of length 100 and a thumb
    // of 20 give 16 + 100 - 20 = 96. On an axis the thumb spans completely, low and high coincide
    // and it cannot move.
    const Point high{track.pos.x + track.size.x - rect.size.x, track.pos.y + track.size.y - rect.size.y};
    // Where in the thumb it was seized; subtracting this keeps the thumb from jumping its corner
    // to the pointer.
    const Point grab{event->x - rect.pos.x, event->y - rect.pos.y};
    Rect outline = rect;
    DrawThumbOutline(outline);
    while (ReadHeldPointer(event)) {
        const Point place{std::max(low.x, std::min(event->x - grab.x, high.x)),
                          std::max(low.y, std::min(event->y - grab.y, high.y))};
        // Redrawn only on a real move, so a pointer at rest causes no flicker.
        if (place != outline.pos) {
            DrawThumbOutline(outline);
            outline.pos = place;
            DrawThumbOutline(outline);
        }
    }
    DrawThumbOutline(outline);
    rect.pos = outline.pos;
    event->type = EVENT_LEFT_BUTTON;
    event->id = SCROLL_THUMB;
    return 1;
}

void ScrollThumb::Draw()
{
    if (!IsLive() || IsRectEmpty(rect)) {
        return;
    }
    FillPatternBox(rect.pos.x, rect.pos.y, LastX(rect), LastY(rect), g_thumbPattern);
    DrawBoxBevel(rect.pos.x, rect.pos.y, LastX(rect), LastY(rect), 0);
}

// Counts as a click only if the pointer stays on the track while held; leaving it gives the press
// up with 0. The event ends with the pointer's place at release, which HandlePage compares with
// the thumb.
int ScrollTrack::HandleLeftButton(InputEvent* event)
{
    if (!EventInside(event, rect) || !IsLive()) {
        return 0;
    }
    while (ReadHeldPointer(event)) {
        if (!EventInside(event, rect)) {
            return 0;
        }
    }
    event->type = EVENT_LEFT_BUTTON;
    event->id = SCROLL_TRACK;
    return 1;
}

void ScrollTrack::Draw()
{
    if (!IsLive() || IsRectEmpty(rect)) {
        return;
    }
    FillPatternBox(rect.pos.x, rect.pos.y, LastX(rect), LastY(rect), g_trackPattern);
}

// ---- ScrollBar

namespace {

// Links bar and part both ways. The bar keeps a plain pointer and takes no ownership, so the part
// must live as long as the bar uses it.
template <typename Part>
Part* AttachPart(ScrollBar* bar, Part*& slot, Part* part, u32 partId)
{
    slot = part;
    part->id = partId;
    part->bar = bar;
    return part;
}

}  // namespace

ScrollArrow* ScrollBar::AttachDownArrow(ScrollArrow* part)
{
    return AttachPart(this, downArrow, part, SCROLL_DOWN_ARROW);
}
ScrollArrow* ScrollBar::AttachUpArrow(ScrollArrow* part) { return AttachPart(this, upArrow, part, SCROLL_UP_ARROW); }
ScrollArrow* ScrollBar::AttachRightArrow(ScrollArrow* part)
{
    return AttachPart(this, rightArrow, part, SCROLL_RIGHT_ARROW);
}
ScrollArrow* ScrollBar::AttachLeftArrow(ScrollArrow* part)
{
    return AttachPart(this, leftArrow, part, SCROLL_LEFT_ARROW);
}
ScrollThumb* ScrollBar::AttachScrollThumb(ScrollThumb* part) { return AttachPart(this, thumb, part, SCROLL_THUMB); }
ScrollTrack* ScrollBar::AttachScrollTrack(ScrollTrack* part) { return AttachPart(this, track, part, SCROLL_TRACK); }

// Maps a value to a pixel offset along the track, axis by axis. Values outside the range are
// pinned to the ends, so position + page may run past the maximum without harm, and an empty range
// or track gives 0.
Point ScrollBar::ThumbOffsetFromValue(Point value, Point trackLength) const
{
    Point offset{};
    for (int a = 0; a < 2; ++a) {
        const i64 v = Axis(value, a);
        const i64 low = Axis(minimum, a);
        const i64 high = Axis(maximum, a);
        const i64 range = high - low;
        const i64 t = Axis(trackLength, a);
        if (v <= low || range <= 0 || t <= 0) {
            Axis(offset, a) = 0;
        } else if (v >= high) {
            Axis(offset, a) = static_cast<i32>(t);
        } else {
            // Half the range is added to round to the nearest pixel: value 7 of 0 to 40 on a track
            // of 100 gives (700 + 20) / 40 = 18. The product is formed in 64 bits so that large
            // ranges do not overflow.
            Axis(offset, a) = static_cast<i32>(((v - low) * t + range / 2) / range);
        }
    }
    return offset;
}

// The way back from a dropped thumb to a position. It must allow for the minimum thumb length that
// Layout enforces, or a small thumb pushed to the end would not reach the last page.
Point ScrollBar::ValueFromThumbOffset(Point offset, Point trackLength) const
{
    const Point proportional = ThumbOffsetFromValue(page, trackLength);
    Point value{};
    for (int a = 0; a < 2; ++a) {
        const i64 o = Axis(offset, a);
        const i64 low = Axis(minimum, a);
        const i64 high = Axis(maximum, a);
        // The part by which the drawn thumb exceeds its proportional length cannot be travelled.
        i64 travel = Axis(trackLength, a);
        // With a range of 0 to 40, a page of 2 and a track of 100, the page's share is 5 pixels,
        // so travel is 100 - 11 = 89. The 16-pixel thumb at its last offset, 84, then gives (3360
        // + 44) / 89 = 38, exactly maximum - page.
        if (thumb != nullptr && Axis(proportional, a) < step) {
            travel -= step - Axis(proportional, a);
        }
        i64 v;
        if (o <= 0 || travel <= 0) {
            v = low;
        } else if (o >= travel) {
            v = high;
        } else {
            v = low + ((high - low) * o + travel / 2) / travel;
        }
        // Never below the minimum, even when a page is larger than the range.
        v = std::max(low, std::min<i64>(v, high - Axis(page, a)));
        Axis(value, a) = static_cast<i32>(v);
    }
    return value;
}

// Starts from the whole bar, cuts the arrows off its ends and gives the remainder to the track;
// the thumb is placed inside that remainder. Absent parts take no room.
void ScrollBar::Layout(i32 x, i32 y, i32 w, i32 h)
{
    rect = {{x, y}, {w, h}};
    Rect area = rect;
    // A bar too short for its arrows and one step of track gets no track: the arrows share the
    // bar's length and stay inside it.
    const i32 vertical = (upArrow != nullptr ? 1 : 0) + (downArrow != nullptr ? 1 : 0);
    const i32 horizontal = (leftArrow != nullptr ? 1 : 0) + (rightArrow != nullptr ? 1 : 0);
    // Two arrows in a height of 20 get 10 each; from 32 on they get the full 16. A negative height
    // gives 0.
    const i32 arrowHeight = vertical > 0 ? std::clamp(h / vertical, 0, step) : 0;
    const i32 arrowWidth = horizontal > 0 ? std::clamp(w / horizontal, 0, step) : 0;
    if (upArrow != nullptr) {
        area.pos.y += arrowHeight;
    }
    area.size.y -= vertical * arrowHeight;
    if (leftArrow != nullptr) {
        area.pos.x += arrowWidth;
    }
    area.size.x -= horizontal * arrowWidth;
    const bool tooShort = (vertical > 0 && area.size.y < step) || (horizontal > 0 && area.size.x < step);
    if (track != nullptr) {
        track->rect = tooShort ? Rect{} : area;
    }
    if (thumb != nullptr) {
        // Emptied first, so a bar without a usable track keeps no old thumb to draw or to press.
        thumb->rect = Rect{};
        if (track != nullptr && !tooShort) {
            // Both ends of the thumb are mapped separately: position 15, page 10 and a range of 0
            // to 40 on a track of 100 give 38 and 63, a thumb of 25 pixels.
            const Point from = ThumbOffsetFromValue(position, area.size);
            const Point to = ThumbOffsetFromValue({position.x + page.x, position.y + page.y}, area.size);
            for (int a = 0; a < 2; ++a) {
                i32 start = Axis(area.pos, a);
                i32 size = Axis(area.size, a);
                if ((axes & AxisBit(a)) != 0) {
                    start += Axis(from, a);
                    size = Axis(to, a) - Axis(from, a);
                    // A thumb shorter than one step is widened about its middle, then pushed back
                    // inside the track if that took it over an end.
                    if (size < step) {
                        start -= (step - size) / 2;
                        size = step;
                        start =
                            std::max(Axis(area.pos, a), std::min(start, Axis(area.pos, a) + Axis(area.size, a) - step));
                    }
                }
                Axis(thumb->rect.pos, a) = start;
                Axis(thumb->rect.size, a) = size;
            }
        }
    }
    if (downArrow != nullptr) {
        // Measured from the bar's own end and not from the track, so the arrow stays in place when
        // there is no track.
        downArrow->rect = {{area.pos.x, y + h - arrowHeight}, {area.size.x, arrowHeight}};
    }
    if (upArrow != nullptr) {
        upArrow->rect = {{area.pos.x, y}, {area.size.x, arrowHeight}};
    }
    if (rightArrow != nullptr) {
        rightArrow->rect = {{x + w - arrowWidth, area.pos.y}, {arrowWidth, area.size.y}};
    }
    if (leftArrow != nullptr) {
        leftArrow->rect = {{x, area.pos.y}, {arrowWidth, area.size.y}};
    }
}

// May be called outside a paint, as AnnounceChange does, so it makes the window's coordinates
// current itself and restores the earlier ones on leaving. The track is drawn before the thumb,
// which lies on top of it.
void ScrollBar::Draw()
{
    if (visible == 0) {
        return;
    }
    ScopedDrawingState saved;
    if (parent != nullptr) {
        parent->MakeViewCoordinatesCurrent();
    }
    ScopedDraw section;
    Layout(rect.pos.x, rect.pos.y, rect.size.x, rect.size.y);
    for (ScrollArrow* arrow : {downArrow, upArrow, rightArrow, leftArrow}) {
        if (arrow != nullptr) {
            arrow->Draw();
        }
    }
    if (track != nullptr) {
        track->Draw();
        if (thumb != nullptr) {
            thumb->Draw();
        }
    }
}

int ScrollBar::HandleLeftButton(InputEvent* event)
{
    if (visible == 0 || !EventInside(event, rect)) {
        return 0;
    }
    // The position may have been changed since the last drawing, so the parts are placed afresh
    // before they are tested.
    Layout(rect.pos.x, rect.pos.y, rect.size.x, rect.size.y);
    for (ScrollArrow* arrow : {downArrow, upArrow, rightArrow, leftArrow}) {
        if (arrow != nullptr && arrow->HandleLeftButton(event) != 0) {
            return HandleArrow(event) != 0 ? 1 : 0;
        }
    }
    if (track != nullptr) {
        // The thumb lies within the track and so must be asked first; otherwise a drag would be
        // taken for a page.
        if (thumb != nullptr && thumb->HandleLeftButton(event) != 0) {
            return HandleThumb(event) != 0 ? 1 : 0;
        }
        if (track->HandleLeftButton(event) != 0) {
            return HandlePage(event) != 0 ? 1 : 0;
        }
    }
    return 0;
}

int ScrollBar::HandleArrow(InputEvent* event) { return HandleScrollArrow(event); }
int ScrollBar::HandlePage(InputEvent* event) { return HandleScrollPage(event); }
int ScrollBar::HandleThumb(InputEvent* event) { return HandleScrollThumb(event); }

int ScrollBar::AnnounceChange(InputEvent* event)
{
    if (parent != nullptr) {
        parent->SendEventToView(event);
    }
    if (event->id != NO_EVENT_ID) {
        Draw();
    }
    // The press still travels up to the window's dispatcher, which sends the same event to
    // HandleEvent; without an id it is not mistaken for a second change.
    event->id = NO_EVENT_ID;
    return 1;
}

// An arrow at the end of the range moves nothing but is still announced. Only an event without an
// id returns silently.
int ScrollBar::HandleScrollArrow(InputEvent* event)
{
    switch (event->id) {
        case SCROLL_DOWN_ARROW:
            if (position.y < maximum.y - page.y) {
                ++position.y;
            }
            break;
        case SCROLL_UP_ARROW:
            if (position.y > minimum.y) {
                --position.y;
            }
            break;
        case SCROLL_RIGHT_ARROW:
            if (position.x < maximum.x - page.x) {
                ++position.x;
            }
            break;
        case SCROLL_LEFT_ARROW:
            if (position.x > minimum.x) {
                --position.x;
            }
            break;
        case NO_EVENT_ID: return 1;
        default: break;
    }
    return AnnounceChange(event);
}

int ScrollBar::HandleScrollPage(InputEvent* event)
{
    // A page forward stops at maximum - page, and never below the minimum when a page is larger
    // than the range.
    switch (event->id) {
        case SCROLL_PAGE_DOWN:
            // With a range of 0 to 45 and a page of 10, a page down from 30 gives min(40, 35) =
            // 35.
            position.y = std::max(minimum.y, std::min(position.y + page.y, maximum.y - page.y));
            break;
        case SCROLL_PAGE_UP: position.y = std::max(position.y - page.y, minimum.y); break;
        case SCROLL_PAGE_RIGHT:
            position.x = std::max(minimum.x, std::min(position.x + page.x, maximum.x - page.x));
            break;
        case SCROLL_PAGE_LEFT: position.x = std::max(position.x - page.x, minimum.x); break;
        default: break;
    }
    return AnnounceChange(event);
}

// The redraw that follows lays the thumb out from the rounded position, so it may shift a few
// pixels from where it was dropped. The axis the bar does not scroll has offset 0 and goes to its
// minimum.
int ScrollBar::HandleScrollThumb(InputEvent* event)
{
    if (thumb != nullptr && track != nullptr) {
        position = ValueFromThumbOffset({thumb->rect.pos.x - track->rect.pos.x, thumb->rect.pos.y - track->rect.pos.y},
                                        track->rect.size);
    }
    return AnnounceChange(event);
}

// ---- Vertical and horizontal bars

void AttachVerticalScrollParts(VerticalScrollBar* bar)
{
    bar->AttachDownArrow(&bar->down);
    bar->AttachUpArrow(&bar->up);
    bar->AttachScrollThumb(&bar->thumbPart);
    bar->AttachScrollTrack(&bar->trackPart);
    bar->axes = SCROLL_AXIS_Y;
}

void AttachHorizontalScrollParts(HorizontalScrollBar* bar)
{
    bar->AttachRightArrow(&bar->right);
    bar->AttachLeftArrow(&bar->left);
    bar->AttachScrollThumb(&bar->thumbPart);
    bar->AttachScrollTrack(&bar->trackPart);
    bar->axes = SCROLL_AXIS_X;
}

// The constructor body runs after the member parts are built, so their addresses can be handed to
// the bar here.
VerticalScrollBar::VerticalScrollBar() { AttachVerticalScrollParts(this); }
HorizontalScrollBar::HorizontalScrollBar() { AttachHorizontalScrollParts(this); }

int VerticalScrollBar::HandleArrow(InputEvent* event)
{
    // Copied before the step is announced, so the window's handler can read the count from the
    // bar; it is 0 for the release event.
    repeatCount = event->id == SCROLL_DOWN_ARROW && downArrow != nullptr ? downArrow->repeatCount
                  : event->id == SCROLL_UP_ARROW && upArrow != nullptr   ? upArrow->repeatCount
                                                                         : 0;
    return HandleScrollArrow(event);
}

int VerticalScrollBar::HandlePage(InputEvent* event)
{
    // A release above the thumb pages up, and one level with it or below pages down, as does a bar
    // without a thumb. The id replaces the track's, which HandleScrollPage does not know.
    event->id = thumb != nullptr && event->y < thumb->rect.pos.y ? SCROLL_PAGE_UP : SCROLL_PAGE_DOWN;
    return HandleScrollPage(event);
}

int VerticalScrollBar::HandleThumb(InputEvent* event)
{
    event->id = SCROLL_THUMB_VERTICAL;
    return HandleScrollThumb(event);
}

// Works like the vertical bar's, with right and left as the directions.
int HorizontalScrollBar::HandleArrow(InputEvent* event)
{
    repeatCount = event->id == SCROLL_RIGHT_ARROW && rightArrow != nullptr ? rightArrow->repeatCount
                  : event->id == SCROLL_LEFT_ARROW && leftArrow != nullptr ? leftArrow->repeatCount
                                                                           : 0;
    return HandleScrollArrow(event);
}

int HorizontalScrollBar::HandlePage(InputEvent* event)
{
    event->id = thumb != nullptr && event->x < thumb->rect.pos.x ? SCROLL_PAGE_LEFT : SCROLL_PAGE_RIGHT;
    return HandleScrollPage(event);
}

int HorizontalScrollBar::HandleThumb(InputEvent* event)
{
    event->id = SCROLL_THUMB_HORIZONTAL;
    return HandleScrollThumb(event);
}
