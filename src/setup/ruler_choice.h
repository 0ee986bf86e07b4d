#pragma once
// The rulers' choice of a new game: the overview map with every city's owner, a button for each
// force of the scenario and for three new rulers' slots, and the panel of the force last chosen.
// A force's button or one of its cities makes it a person's force or the computer's again; an
// empty slot or an unowned city founds a new ruler from the registered officers.

#include "platform/canvas.h"
#include "toolkit/button.h"

inline constexpr u32 RULER_BUTTON_FIRST = 256;  // + i for force i + 1
inline constexpr u32 RULER_CONFIRM_ID = 4094;
inline constexpr u32 RULER_CANCEL_ID = 4095;
inline constexpr i32 RULER_SCREEN_W = 640;
inline constexpr i32 RULER_SCREEN_H = 400;
inline constexpr i32 RULER_MAP_X = 8;
inline constexpr i32 RULER_MAP_Y = 36;

class RulerChoiceWindow : public FramedWindow {
public:
    ~RulerChoiceWindow() override;
    int HandleRightButton(InputEvent* event) override;  // cancels
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    void HandleTick(InputEvent* event) override;  // the caption of the city pointed at
    void Paint() override;

    // What a press of force button i (0..20) or a click on a city of the map does.
    void PressForce(u32 force);
    void PressCity(u32 city);
    // A registered officer picked founds a new ruler in the city, or in one the player picks
    // for NO_CITY; without a city the founding is undone.
    void FoundNewRulerIn(u32 city);

    // Everything again, after the map's owners changed.
    void Repaint();
    void RedrawForce(u32 force);
    void DrawPanel();
    void DrawChosenCount();
    void DrawMapCity(u32 city, bool pointed);

    PushButton* forceButtons[21] = {};
    BitmapButton* confirm = nullptr;
    BitmapButton* cancel = nullptr;
    Canvas mapCanvas;
    u32 shownForce = 0;  // the force of the panel, 0 for none
    u32 pointedCity = 0;  // the city under the mouse, 0 for none
    char title[64] = {};
};

// The button's screen position relative to the window.
Point GetRulerButtonPosition(u32 index);
// 1 chosen, 0 cancelled; under its help context.
u32 ChooseRulers();
// A registered officer picked and made ruler of a free slot: the slot, or NO_FORCE after a
// refusal or a cancel (each refusal is told).
u32 ChooseNewRuler();
// Asks whether he takes subordinates along and lets the player pick up to nine.
void ChooseNewRulerSubordinates(u32 force);
