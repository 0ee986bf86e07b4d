/*
 * Asks the player for a number with an on-screen pad and returns it from a nested modal loop.
 * InputNumber saves the outer loop's state, lays out the one shared box, runs the loop and closes
 * the box again. Presses arrive in two ways: HandleLeftButton reads the slider strip itself, while
 * HandleEvent receives the keys and buttons below it. Both change value and then redraw slider and
 * digits from it. The box and its buttons are kept between calls, but its pictures in g_graphMem
 * are loaded for each opening.
 */
#include "toolkit/number_input.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "toolkit/outside_calls.h"

NumberInputWindow g_numberInput;
DataFile g_calcFile;

// Indexed by the digit itself, so the order must stay 0 to 9.
const char* const g_fullWidthDigits[10] = {"０"_gbk, "１"_gbk, "２"_gbk, "３"_gbk, "４"_gbk,
                                           "５"_gbk, "６"_gbk, "７"_gbk, "８"_gbk, "９"_gbk};

namespace {

// The picture blocks follow each other without gaps: 15 keys of 640 bytes from 16896 end at 26496,
// where the buttons start, and two buttons of 800 bytes end at 28096, which is CALC_FILE_SIZE.
constexpr u32 BACKGROUND_OFFSET = 0;
constexpr u32 KEYS_OFFSET = 16896;
constexpr u32 KEY_PICTURES_BYTES = 640;
constexpr u32 KEY_PICTURE_BYTES = 320;
constexpr u32 BUTTONS_OFFSET = 26496;
constexpr u32 BUTTON_PICTURES_BYTES = 800;
constexpr u32 BUTTON_PICTURE_BYTES = 400;
constexpr i32 SLIDER_X = 8, SLIDER_Y = 4, SLIDER_H = 12;
constexpr i32 DIGITS_X = 40, DIGITS_Y = 46, DIGIT_STEP = 24;
// Covers the bar, which ends at 4 + 12 = 16. HandleLeftButton takes every press above this height
// as a slider press, so no key may be placed there.
constexpr i32 SLIDER_STRIP_HEIGHT = 16;

// Positions are relative to the box. An entry's index in the table also selects its picture, so
// reordering the entries would give keys the wrong faces even though the ids still matched.
struct KeyPlace {
    u32 id;
    i32 x, y;
};
// 1..9 from the bottom row up, then the zero keys, clear, delete and the maximum.
constexpr KeyPlace KEY_PLACES[15] = {
    {513, 16, 108}, {514, 48, 108}, {515, 80, 108},  {516, 16, 88},  {517, 48, 88},
    {518, 80, 88},  {519, 16, 68},  {520, 48, 68},   {521, 80, 68},  {522, 112, 108},
    {523, 112, 88}, {524, 112, 68}, {525, 144, 108}, {526, 144, 88}, {527, 144, 68},
};

// The number pad's pictures over "GraphMem": read from the kept-open file, or by name when start-up
// has not opened it. A missing or short file stops the program with a message that names it, as
// start-up does, rather than show whatever the pool held.
void LoadNumberPadPictures()
{
    u8* pool = GetBlockPointer(&g_graphMem, 0);
    // Without a pool large enough nothing is read. Paint repeats the size test and then leaves out
    // the background.
    if (pool == nullptr || g_graphMem.size < CALC_FILE_SIZE) return;
    u32 got = 0;
    // A cached file is readable without an open handle, so either condition will do.
    if (g_calcFile.handle != INVALID_FILE_HANDLE || g_calcFile.cached) {
        got = ReadDataFileAt(&g_calcFile, 0, pool, CALC_FILE_SIZE);
    } else {
        DataFile file;
        if (!OpenDataFile(&file, CALC_FILE_NAME, FILE_MODE_READ)) StopOnUnreadableDataFile(CALC_FILE_NAME, 0, 0);
        got = ReadDataFileAt(&file, 0, pool, CALC_FILE_SIZE);
        CloseDataFile(&file);
    }
    if (got != CALC_FILE_SIZE) StopOnUnreadableDataFile(CALC_FILE_NAME, got, CALC_FILE_SIZE);
}

}  // namespace

u32 ApplyNumberKey(u32 value, u32 key, u32 maximum)
{
    // Key ids run on from 513, so id - 512 is the digit: 42 and key 517 give 425. The limit of
    // 10000 lets a fifth digit in and refuses a sixth. The result may exceed the maximum; only the
    // OK button checks the range.
    if (key >= NUMBER_KEY_1 && key < NUMBER_KEY_0) return value < 10000 ? 10 * value + (key - 512) : value;
    switch (key) {
        case NUMBER_KEY_0: return value != 0 && value < 10000 ? value * 10 : value;
        // Each zero key has its own limit so that the product stays within five digits: 999
        // becomes 99900, while 1000 is left alone.
        case NUMBER_KEY_00: return value != 0 && value < 1000 ? value * 100 : value;
        case NUMBER_KEY_000: return value != 0 && value < 100 ? value * 1000 : value;
        case NUMBER_KEY_CLEAR: return 0;
        case NUMBER_KEY_DELETE: return value / 10;
        case NUMBER_KEY_MAXIMUM: return maximum;
        default: return value;
    }
}

// The two early returns leave only minimum < value < maximum, so the divisor is never zero. The
// product is taken in 64 bits because a large range times 176 could overflow 32.
u32 SliderPosAfterChange(u32 value, u32 minimum, u32 maximum)
{
    if (value >= maximum) return NUMBER_SLIDER_RANGE;
    if (value <= minimum) return 0;
    return static_cast<u32>(u64{value - minimum} * NUMBER_SLIDER_RANGE / (maximum - minimum));
}

u32 SliderPosFromValue(u32 value, u32 minimum, u32 maximum)
{
    if (value <= minimum) return 0;
    if (value >= maximum) return NUMBER_SLIDER_RANGE;
    // Rounds to whole percents first, so it is coarser than SliderPosAfterChange: 339 of 0 to 1000
    // gives 33 percent and position 58, where the other formula gives 59. The lower bound of 1
    // keeps a value just above the minimum from looking like the minimum.
    u32 percent = static_cast<u32>(u64{value - minimum} * 100 / (maximum - minimum));
    return std::max<u32>(1, percent * NUMBER_SLIDER_RANGE / 100);
}

u32 ValueFromSliderPos(u32 position, u32 minimum, u32 maximum)
{
    if (position == 0 || maximum <= minimum) return minimum;
    // The added 1 makes any position above 0 exceed the minimum, and the cap takes it back at the
    // right end. For 0 to 1000, position 88 gives 501 and position 176 gives 1001, cut to 1000.
    u64 value = u64{minimum} + u64{maximum - minimum} * position / NUMBER_SLIDER_RANGE + 1;
    return static_cast<u32>(std::min<u64>(maximum, value));
}

bool NumberInputWindow::SplitDecimalDigits()
{
    bool changed = false;
    u32 v = value;
    // Fills from the last digit backwards, so 407 is stored as 0, 0, 4, 0, 7.
    for (u32 k = NUMBER_DIGITS; k-- > 0;) {
        u8 d = static_cast<u8>(v % 10);
        v /= 10;
        changed = changed || digits[k] != d;
        digits[k] = d;
    }
    return changed;
}

void NumberInputWindow::DrawNumberSlider(u32 position)
{
    // Remembered as passed, before the clamp used for drawing, because HandleLeftButton compares
    // the next position with it to decide whether to redraw.
    sliderPosition = position;
    ScopedDrawingState saved;
    MakeViewCoordinatesCurrent();
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    i32 p = static_cast<i32>(std::min(position, NUMBER_SLIDER_RANGE));
    if (p > 0) canvas.FillCanvasRect(SLIDER_X, SLIDER_Y, p, SLIDER_H, 10);
    if (p < static_cast<i32>(NUMBER_SLIDER_RANGE))
        canvas.FillCanvasRect(SLIDER_X + p, SLIDER_Y, static_cast<i32>(NUMBER_SLIDER_RANGE) - p, SLIDER_H, 8);
}

void NumberInputWindow::DrawNumberDigits()
{
    SplitDecimalDigits();
    ScopedDrawingState saved;
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    canvas.FillCanvasRect(DIGITS_X, DIGITS_Y, 120, 16, 8);
    canvas.SetCanvasColours(15, 8);
    canvas.SetCanvasTextMode(0);
    // Skips leading zeros but stops at the last digit, so 0 still shows one digit. For 407 first
    // is 2 and printing starts at x = 40 + 2 * 24 = 88; digits keep their columns whatever the
    // length.
    u32 first = 0;
    while (first + 1 < NUMBER_DIGITS && digits[first] == 0) ++first;
    for (u32 k = first; k < NUMBER_DIGITS; ++k)
        canvas.PrintCanvasTextAt(DIGITS_X + DIGIT_STEP * static_cast<i32>(k), DIGITS_Y, g_fullWidthDigits[digits[k]]);
}

void NumberInputWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    const u8* background = GetBlockPointer(&g_graphMem, BACKGROUND_OFFSET);
    if (background != nullptr && g_graphMem.size >= CALC_FILE_SIZE)
        canvas.PutCanvasImage(0, 0, NUMBER_BOX_WIDTH, NUMBER_BOX_HEIGHT, DRAW_MODE_COPY, background);
    // Only the slider gets the clamped value; the digits show what was typed, even out of range.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    DrawNumberSlider(SliderPosFromValue(std::clamp(value, minimum, std::max(minimum, maximum)), minimum, maximum));
    DrawNumberDigits();
}

int NumberInputWindow::HandleLeftButton(InputEvent* event)
{
    Point p = GetMousePosOnScreen();
    if (p.y >= screenPosition.y + SLIDER_STRIP_HEIGHT) return DispatchLeftButtonToChildren(event);
    // The slider strip, and the screen above it.
    u32 position;
    if (p.x < screenPosition.x + SLIDER_X) {
        value = minimum;
        position = 0;
    } else if (p.x > screenPosition.x + SLIDER_X + static_cast<i32>(NUMBER_SLIDER_RANGE)) {
        value = maximum;
        position = NUMBER_SLIDER_RANGE;
    } else {
        // A pointer 96 pixels right of the box's edge gives position 88. Positions 0 and 176 both
        // belong to this branch and yield the minimum and the maximum.
        position = static_cast<u32>(p.x - screenPosition.x - SLIDER_X);
        value = ValueFromSliderPos(position, minimum, maximum);
    }
    // Must run before DrawNumberDigits, which splits the digits itself and would hide the change.
    // Testing both the position and the digits avoids redrawing while the button is held still.
    bool digitChanged = SplitDecimalDigits();
    if (position != sliderPosition || digitChanged) {
        DeferCanvasUpdate(0);
        DrawNumberSlider(position);
        DrawNumberDigits();
        DeferCanvasUpdate(1);
    }
    // Not taken: the press is offered again while the button is held, so the slider follows.
    return 0;
}

int NumberInputWindow::HandleRightButton(InputEvent*)
{
    if (cancellable != 0) {
        g_modalResult = NO_EVENT_ID;
        g_modalDone = 1;
    }
    // The click counts as taken even when the box cannot be cancelled.
    return 1;
}

void NumberInputWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) return;
    u32 key = event->id;
    if (key == NUMBER_OK_ID) {
        // Typing can leave the value outside the range. OK then does nothing and the loop goes on
        // until the value is corrected.
        if (value >= minimum && value <= maximum) {
            g_modalResult = value;
            g_modalDone = 1;
        }
        return;
    }
    if (key == NUMBER_CANCEL_ID) {
        g_modalResult = NO_EVENT_ID;
        g_modalDone = 1;
        return;
    }
    if (key >= NUMBER_KEY_1 && key <= NUMBER_KEY_MAXIMUM) {
        value = ApplyNumberKey(value, key, maximum);
        ScopedDraw section;
        DrawNumberSlider(SliderPosAfterChange(value, minimum, maximum));
        DrawNumberDigits();
        return;
    }
    // The box's own id means a press on its body, not on a child.
    if (key == id) DragPopupWindow();
}

int NumberInputWindow::Close()
{
    // The pad's pictures replaced the button pictures in "GraphMem".
    LoadButtonAndGraphImages();
    return ClosePopupWindow();
}

void BuildNumberInputBox()
{
    // The first button doubles as the mark that the box is built, so repeated calls cost nothing.
    if (g_numberInput.buttons[0] != nullptr) return;
    // Dividing by 16 and multiplying by 8 centres the box on a multiple of 8: a width of 640
    // leaves 448, which gives x = 224.
    InitPopupWindowDefault(&g_numberInput, 0, (g_screenRect.size.x - NUMBER_BOX_WIDTH) / 16 * 8,
                           (g_screenRect.size.y - NUMBER_BOX_HEIGHT) / 16 * 8, NUMBER_BOX_WIDTH, NUMBER_BOX_HEIGHT);
    u32 n = 0;
    for (u32 b = 0; b < 2; ++b) {
        u32 up = BUTTONS_OFFSET + b * BUTTON_PICTURES_BYTES;
        auto* button = new BitmapButton(NUMBER_OK_ID + b, 8 + 40 * static_cast<i32>(b), 20, 40, 20, up,
                                        up + BUTTON_PICTURE_BYTES, 0);
        // OK lands at index 0 and cancel at index 1; LayoutNumberInputBox relies on the latter.
        g_numberInput.buttons[n++] = button;
    }
    for (u32 k = 0; k < 15; ++k) {
        u32 up = KEYS_OFFSET + k * KEY_PICTURES_BYTES;
        auto* key =
            new BitmapButton(KEY_PLACES[k].id, KEY_PLACES[k].x, KEY_PLACES[k].y, 32, 20, up, up + KEY_PICTURE_BYTES, 0);
        g_numberInput.buttons[n++] = key;
    }
    for (BitmapButton* button : g_numberInput.buttons) {
        button->flags |= BUTTON_VISIBLE;
        g_numberInput.AddChildView(button);
    }
}

// Clearing both places a saved area can live makes the box count as having none. The buttons stay,
// so it can be opened again without building.
void ResetNumberInput()
{
    g_numberInput.flags &= ~(WINDOW_OPEN | WINDOW_FRONT);
    g_numberInput.saveOffset = -1;
    g_numberInput.ownSave.clear();
}

void DestroyNumberInputBox()
{
    // Calls the base step directly, so the button pictures are not reloaded as they are by Close.
    if ((g_numberInput.flags & WINDOW_OPEN) != 0) g_numberInput.ClosePopupWindow();
    for (BitmapButton*& button : g_numberInput.buttons) {
        if (button == nullptr) continue;
        // Detached before deletion so that the box never holds a pointer to a deleted child. The
        // null stored afterwards lets BuildNumberInputBox build again.
        g_numberInput.RemoveChildView(button);
        delete button;
        button = nullptr;
    }
}

void LayoutNumberInputBox(u32 minimum, u32 maximum, const char* prompt, u32 start, u32 cancellable)
{
    BuildNumberInputBox();
    LoadNumberPadPictures();
    NumberInputWindow& box = g_numberInput;
    box.minimum = minimum;
    box.maximum = maximum;
    // The start value is not forced into the range; 0xFFFF is reserved and cannot be a start
    // value.
    box.value = start == NUMBER_START_AT_MINIMUM ? minimum : start;
    box.cancellable = cancellable;
    // HandleEvent does not look at cancellable for the cancel button, so this flag must carry it.
    box.buttons[1]->enabled = cancellable != 0 ? 1 : 0;
    box.SplitDecimalDigits();
    box.sliderPosition = SliderPosAfterChange(box.value, minimum, maximum);
    box.OpenPopupWindow();
    ScopedDrawingState saved;
    ScopedDraw section;
    box.canvas.SetCanvasRect(box.GetScreenRect());
    box.canvas.SetCanvasTextMode(4);
    box.canvas.SetCanvasTextColour(15);
    // Paint uses the percent formula; this puts the slider at the finer position. The maximum and
    // the prompt are drawn only here, not in Paint.
    box.DrawNumberSlider(SliderPosAfterChange(box.value, minimum, maximum));
    box.canvas.PrintCanvasFormatAt(144, 24, "%5u", maximum);
    if (prompt != nullptr) {
        box.canvas.SetCanvasTextColour(8);
        // Passed through "%s" so that a percent sign in the prompt is not read as a format.
        box.canvas.PrintCanvasFormatAt(8, 134, "%s", prompt);
        if (minimum != 0) box.canvas.PrintCanvasFormatAt(8, 134, "\n（%u-%u）"_gbk, minimum, maximum);
    }
}

u32 InputNumber(u32 minimum, u32 maximum, const char* prompt, u32 start, u32 cancellable)
{
    // Returns before any state is pushed, so nothing has to be undone.
    if (minimum >= maximum) return maximum;
    PushModalState();
    // A button still held from the caller would otherwise be offered to the new box as a press.
    WaitButtonsReleased();
    LayoutNumberInputBox(minimum, maximum, prompt, start, cancellable);
    // Copied before PopModalState, which puts the outer loop's result back.
    u32 r = RunModalLoop();
    g_numberInput.Close();
    WaitButtonsReleased();
    PopModalState();
    return r;
}
