// The number input box: a calculator-like pad with a slider and five digits, read from the
// number pad's pictures (CALC.HN), that answers a number within a range or NO_EVENT_ID when
// cancelled. One box, built at start-up and reused; while it is open "GraphMem" holds its
// pictures instead of the button pictures, and closing it loads those back.
#pragma once

#include <array>

#include "platform/files.h"
#include "toolkit/button.h"

constexpr u32 NUMBER_OK_ID = 257;
constexpr u32 NUMBER_CANCEL_ID = 258;
constexpr u32 NUMBER_KEY_1 = 513;  // .. 521 the digits 1-9
constexpr u32 NUMBER_KEY_0 = 522;
constexpr u32 NUMBER_KEY_00 = 523;
constexpr u32 NUMBER_KEY_000 = 524;
constexpr u32 NUMBER_KEY_CLEAR = 525;
constexpr u32 NUMBER_KEY_DELETE = 526;
constexpr u32 NUMBER_KEY_MAXIMUM = 527;
constexpr u32 NUMBER_BUTTON_COUNT = 17;
constexpr u32 NUMBER_SLIDER_RANGE = 176;
constexpr u32 NUMBER_DIGITS = 5;
constexpr u32 CALC_FILE_SIZE = 28096;
constexpr const char* CALC_FILE_NAME = "A:CALC.HN";
constexpr i32 NUMBER_BOX_WIDTH = 192;
constexpr i32 NUMBER_BOX_HEIGHT = 176;
constexpr u32 NUMBER_START_AT_MINIMUM = 0xFFFF;

class NumberInputWindow : public PopupWindow {
public:
    int HandleLeftButton(InputEvent* event) override;  // DragNumberSlider
    int HandleRightButton(InputEvent* event) override;  // CancelNumberInput
    int Close() override;  // CloseNumberInputBox
    void HandleEvent(InputEvent* event) override;  // HandleNumberInputEvent
    void Paint() override;  // PaintNumberInputBox

    void DrawNumberSlider(u32 position);
    void DrawNumberDigits();
    // The value's five digits, most significant first; true when any of them changed.
    bool SplitDecimalDigits();

    std::array<BitmapButton*, NUMBER_BUTTON_COUNT> buttons{};
    u32 minimum = 0, maximum = 0, value = 0;
    u32 sliderPosition = 0;
    std::array<u8, NUMBER_DIGITS> digits{};
    u32 cancellable = 0;
};
extern NumberInputWindow g_numberInput;
// CALC.HN, opened at start-up and kept open for the whole run.
extern DataFile g_calcFile;
extern const char* const g_fullWidthDigits[10];

// The pad's rules, apart from drawing: the value after a key (typing stops at five digits; the
// zero keys need a value that is not 0), and the slider's three formulas.
u32 ApplyNumberKey(u32 value, u32 key, u32 maximum);
u32 SliderPosAfterChange(u32 value, u32 minimum, u32 maximum);  // after a key or at opening
u32 SliderPosFromValue(u32 value, u32 minimum, u32 maximum);  // when painted
u32 ValueFromSliderPos(u32 position, u32 minimum, u32 maximum);

void BuildNumberInputBox();
// Forgets an open box without touching the screen (the window manager is reset with it).
void ResetNumberInput();
void DestroyNumberInputBox();
void LayoutNumberInputBox(u32 minimum, u32 maximum, const char* prompt, u32 start, u32 cancellable);
// The number, NO_EVENT_ID when cancelled; maximum at once when minimum >= maximum. Callers keep
// maximum below 65,535 (that value means cancelled) and within five digits.
u32 InputNumber(u32 minimum, u32 maximum, const char* prompt, u32 start, u32 cancellable);
