// The information windows: an officer's status (also the captive's choice and the battle unit's
// view), his biography, an item, a city, a ruler with his force's relations, and the ruler's
// yearly goal. Each is a modal pop-up that remembers where the player last dragged it.
#pragma once

#include <array>

#include "platform/support.h"
#include "toolkit/button.h"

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

// Where an information window last stood; NO_EVENT_ID in x: centred.
struct RememberedPlace {
    i32 x = static_cast<i32>(NO_EVENT_ID);
    i32 y = static_cast<i32>(NO_EVENT_ID);
};

// A window of this family: a press on its body drags it (and the place is remembered), its
// buttons are its own and go with Close.
class InfoWindow : public PopupWindow {
public:
    ~InfoWindow() override;
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    virtual void HandleCommand(u32 command) = 0;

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
    // A press outside the window closes it and ends the loop at once; true when it did.
    bool CloseOnPressOutside();

    RememberedPlace* place = nullptr;
    std::array<Button*, 8> buttons{};
    u32 count = 0;
};

class OfficerInfoWindow : public InfoWindow {
public:
    int HandleLeftButton(InputEvent* event) override;
    int HandleRightButton(InputEvent* event) override;
    void Paint() override;  // PaintOfficerInfo
    void HandleCommand(u32 command) override;

    u32 officer = 0xFFFF;
    u32 mode = OFFICER_INFO_PLAIN;
    bool hasCloseButton = false;
};

class BiographyWindow : public InfoWindow {
public:
    int HandleLeftButton(InputEvent* event) override;
    void Paint() override;
    void HandleCommand(u32 command) override;

    u32 officer = 0xFFFF;
};

class ItemInfoWindow : public InfoWindow {
public:
    int HandleLeftButton(InputEvent* event) override;
    void Paint() override;
    void HandleCommand(u32 command) override;

    u32 officer = 0xFFFF;
    u32 item = 255;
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
// The plain window (mode 0); 0xFFFF does nothing.
void ShowOfficerInfo(u32 officer);
void ShowBiography(u32 officer);
void ShowItemInfo(u32 officer, u32 item);  // item 255 does nothing

// The message of a person's biography: persons 0..49 have 1000..1049, 50..99 2000..2049, ...
u32 GetBiographyMessage(u32 person);
// The description message of an item 0..31.
u32 GetItemDescriptionMessage(u32 item);
// An item menu of a 255-terminated list of items: the chosen one, or 255 when cancelled.
u32 ChooseItemFromList(const u32* items);
