// The information windows: an officer's status (also the captive's choice and the battle unit's
// view), his biography, an item, a city, a ruler with his force's relations, and the ruler's
// yearly goal. Each is a modal pop-up that remembers where the player last dragged it.
#pragma once

#include <array>

#include "platform/support.h"
#include "toolkit/button.h"
#include "world/cities.h"
#include "world/forces.h"

// Officer window modes.
constexpr u32 OFFICER_INFO_PLAIN = 0;
constexpr u32 OFFICER_INFO_CAPTIVE = 1;  // 录用 / 释放 / 斩首
constexpr u32 OFFICER_INFO_CAPTIVE_NO_HIRE = 2;  // 释放 / 斩首
constexpr u32 OFFICER_INFO_CAPTIVE_BEHEAD = 3;  // 斩首 only
constexpr u32 OFFICER_INFO_CAPTIVE_NO_RELEASE = 4;  // 录用 / 斩首
constexpr u32 OFFICER_INFO_BATTLE = 5;  // his battle unit's soldiers, stamina and day
constexpr u32 OFFICER_INFO_ENEMY_BATTLE = 6;  // as 5, his skills hidden

// What a captive's window answers (NO_EVENT_ID while nothing was chosen).
constexpr u32 CAPTIVE_HIRE = 0;
constexpr u32 CAPTIVE_RELEASE = 1;
constexpr u32 CAPTIVE_BEHEAD = 2;

constexpr i32 OFFICER_INFO_WIDTH = 264;
constexpr i32 OFFICER_INFO_HEIGHT = 280;
constexpr i32 OFFICER_INFO_CAPTIVE_HEIGHT = 328;

constexpr u32 INFO_TEXT_COLOUR = 15;
constexpr u32 INFO_DIM_COLOUR = 10;
// Transparent text in the colour, as every information window prints.
void BeginInfoText(Canvas& canvas, u32 colour = INFO_TEXT_COLOUR);

// Where an information window last stood; NO_EVENT_ID in x: centred.
struct RememberedPlace {
    i32 x = static_cast<i32>(NO_EVENT_ID);
    i32 y = static_cast<i32>(NO_EVENT_ID);
};

// A window of this family: a press on its body drags it (and the place is remembered), its
// buttons are its own and go with Close.
class InfoWindow : public PopupWindow {
public:
    // What a press outside the window does.
    enum class PressOutside { CLOSES, ENDS_LOOP, PASSES_ON };

    ~InfoWindow() override;
    int HandleLeftButton(InputEvent* event) override;
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    virtual void HandleCommand(u32 command) = 0;
    // Runs the opened window's loop and closes it; the loop's result.
    u32 Run();

    // Takes the button into the window (visible); the window deletes it on Close.
    template <typename B>
    B* Add(B* button)
    {
        button->flags |= BUTTON_VISIBLE;
        AddChildView(button);
        buttons[count++] = button;
        return button;
    }
    // Opens w x h at the remembered place kept on screen, else centred (both on the 8-pixel grid).
    void OpenAtPlace(RememberedPlace* place, i32 w, i32 h);
    // The "消" button of the information windows.
    PushButton* AddCloseButton(u32 buttonId, i32 x, i32 y);
    // The 40 x 20 cancel picture button.
    BitmapButton* AddCancelButton(u32 buttonId, i32 x, i32 y);
    // A 40 x 20 button with one of the pool's icons.
    IconButton* AddIconButton(u32 buttonId, i32 x, i32 y, u32 icon);
    // A press outside the window closes it and ends the loop at once; true when it did.
    bool CloseOnPressOutside();
    // A press outside ends the loop at once, the window left for the caller to close.
    bool EndLoopOnPressOutside();

    RememberedPlace* place = nullptr;
    std::array<Button*, 8> buttons{};
    u32 count = 0;
    PressOutside pressOutside = PressOutside::CLOSES;
};

// Around a window opened from inside another loop: that loop keeps its state, and the press
// that opened the window is over before it opens.
class NestedInfoLoop {
public:
    NestedInfoLoop();
    ~NestedInfoLoop();
    NestedInfoLoop(const NestedInfoLoop&) = delete;
    NestedInfoLoop& operator=(const NestedInfoLoop&) = delete;
};

class OfficerInfoWindow : public InfoWindow {
public:
    int HandleRightButton(InputEvent* event) override;
    void Paint() override;  // PaintOfficerInfo
    void HandleCommand(u32 command) override;

    u32 officer = NO_OFFICER;
    u32 mode = OFFICER_INFO_PLAIN;
    bool hasCloseButton = false;
};

// The biography and the yearly goal end the loop on a press outside and leave the closing to
// their caller.
class BiographyWindow : public InfoWindow {
public:
    BiographyWindow() { pressOutside = PressOutside::ENDS_LOOP; }
    void Paint() override;
    void HandleCommand(u32 command) override;

    u32 officer = NO_OFFICER;
};

class ItemInfoWindow : public InfoWindow {
public:
    void Paint() override;
    void HandleCommand(u32 command) override;

    u32 officer = NO_OFFICER;
    u32 item = NO_ITEM;
};

// The buttons each officer-window mode gets, as ids: 256 items, 257 "消", 258 录用, 259 释放,
// 260 斩首, 261 biography.
constexpr u32 OFFICER_ITEMS_ID = 256;
constexpr u32 OFFICER_CLOSE_ID = 257;
constexpr u32 OFFICER_HIRE_ID = 258;
constexpr u32 OFFICER_RELEASE_ID = 259;
constexpr u32 OFFICER_BEHEAD_ID = 260;
constexpr u32 OFFICER_BIOGRAPHY_ID = 261;

// Lays the window out for the officer in the mode and opens it; the caller runs the modal loop
// (its result is CAPTIVE_*) and closes it.
void LayoutOfficerInfoWindow(OfficerInfoWindow* window, u32 officer, u32 mode);
void PaintOfficerInfo(OfficerInfoWindow* window);
// The plain window (mode 0); NO_OFFICER does nothing.
void ShowOfficerInfo(u32 officer);
void ShowBiography(u32 officer);
void ShowItemInfo(u32 officer, u32 item);  // NO_ITEM does nothing

// The message of a person's biography: persons 0..49 have 1000..1049, 50..99 2000..2049, ...
u32 GetBiographyMessage(u32 person);
// The description message of an item 0..31.
u32 GetItemDescriptionMessage(u32 item);
// An item menu of a NO_ITEM-terminated list of items: the chosen one, or NO_ITEM when cancelled.
u32 ChooseItemFromList(const u32* items);

// ---- The city window

constexpr i32 CITY_INFO_WIDTH = 272;
constexpr i32 CITY_INFO_HEIGHT = 228;
constexpr u32 CITY_INFO_CLOSE_ID = 256;
constexpr u32 CITY_INFO_RULER_CITY_ID = 257;  // to the city where the owner's ruler stays
constexpr u32 CITY_INFO_NEXT_CITY_ID = 258;  // the owner's next city
constexpr u32 CITY_INFO_OFFICERS_ID = 259;

class CityInfoWindow : public InfoWindow {
public:
    void Paint() override;
    void HandleCommand(u32 command) override;
    // The governor's face and the city's own values, for the city shown now.
    void PaintCityPart();

    u32 city = NO_CITY;
    u32 ruler = NO_OFFICER;  // the owner's, when the window opened
    u32 ownerCities[MAX_CITIES + 1] = {NO_CITY};
};

// The city window; NO_CITY does nothing.
void ShowCityInfoWindow(u32 city);
// The city table over the cities of the city's owner (all cities for NO_FORCE), each city picked
// shown in the city window, until the player cancels.
void BrowseCities(u32 city, u32 flags, const char* title);

// ---- The ruler window and the yearly goal

constexpr u32 RULER_INFO_CLOSE_ID = 256;
constexpr u32 RULER_INFO_GOAL_ID = 257;
constexpr u32 RULER_INFO_OFFICERS_ID = 258;
constexpr i32 RULER_INFO_OTHER_WIDTH = 304;
constexpr i32 RULER_INFO_OTHER_HEIGHT = 116;
constexpr i32 RULER_INFO_OWN_WIDTH = 392;

class RulerInfoWindow : public InfoWindow {
public:
    void Paint() override;
    void HandleCommand(u32 command) override;

    u32 force = NO_FORCE;
    bool other = true;  // not the acting force
    u32 others[MAX_FORCES + 1] = {NO_FORCE};  // the other living forces, for the relations
    u32 otherCount = 0;
};

// The own force's window grows a row of 20 pixels for every three other forces.
i32 GetRulerInfoOwnHeight(u32 otherForces);
void ShowRulerInfo(u32 force);

constexpr i32 YEARLY_GOAL_WIDTH = 400;
constexpr i32 YEARLY_GOAL_HEIGHT = 112;

class YearlyGoalWindow : public InfoWindow {
public:
    YearlyGoalWindow() { pressOutside = PressOutside::ENDS_LOOP; }
    void Paint() override;
    void HandleCommand(u32 command) override;

    u32 force = NO_FORCE;
};

// The text of the force's yearly goal: what is still to be done, or that it was reached, can no
// longer be reached or was never set (in the message engine's buffer).
const char* GetYearlyGoalText(u32 force);
// The ruler asked about the year's goal; NO_FORCE does nothing.
void ShowYearlyGoalWindow(u32 force);

// ---- The Information command

// The all-cities map: a city clicked shows its window; the side buttons browse the force's
// officers, all officers, the force's cities, all cities and the rulers. Called by the yearly
// council with item NO_EVENT_ID, which leaves the map's cursor tracking alone. Answers 0.
u32 RunInformationCommand(u32 item);
