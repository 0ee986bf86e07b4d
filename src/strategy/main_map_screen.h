#pragma once
// The main screen over the strategy map: the main map window with the status panel of the force
// in turn and its thirteen-button command bar, its 32 x 32 icon while it is collapsed, and the
// command pop-up with the items of one group. The main map window takes every click that lands
// on the map: a city click leaves the city (1..47) in g_modalResult, a command its code
// (256 + 16 x group + item), a right click ends the loop with NO_EVENT_ID.

#include <vector>

#include "platform/canvas.h"
#include "toolkit/button.h"
#include "toolkit/modal.h"

constexpr u32 COMMAND_BUTTON_FIRST = 256;
constexpr u32 COMMAND_BUTTON_COUNT = 13;
constexpr u32 BROWSE_OFFICERS_BUTTON = 512;
constexpr u32 COLLAPSE_BUTTON = 513;
constexpr i32 MAIN_MAP_WINDOW_W = 272;
constexpr i32 MAIN_MAP_WINDOW_H = 304;
constexpr i32 MAIN_MAP_ICON_SIZE = 32;
constexpr u32 PANEL_NONE_PRESSED = 0xFFFF;
constexpr u32 PANEL_BUTTON_COUNT = 8;
constexpr u32 MAX_COMMAND_ITEMS = 13;

class MainMapWindow : public Window {
public:
    ~MainMapWindow() override;
    int HandleLeftButton(InputEvent* event) override;  // HandleMainMapClick
    int HandleRightButton(InputEvent* event) override;  // CancelOnRightButton
    int Open() override;  // ShowMainMapWindow
    int Close() override;  // HideMainMapWindow
    void HandleEvent(InputEvent* event) override;  // HandleMainMapEvent
    void HandleTick(InputEvent* event) override;  // UpdateMainMapCursor
    void Paint() override;  // PaintMainMapWindow
    // The window's picture is lifted off the screen (kept in a buffer of its own) and the map
    // is drawn where it stood; RestoreMapArea puts it back at the window's place.
    virtual void SaveMapArea();
    virtual void RestoreMapArea();

    Canvas canvas;
    std::vector<u8> liftedPicture;
    Rect liftedRect{};
};

class MainMapIconWindow : public MainMapWindow {
public:
    int Open() override;  // OpenMainMapIcon
    void HandleEvent(InputEvent* event) override;  // HandleMainMapIconEvent
    void Paint() override;  // PaintMainMapIcon
};

class CommandPopupWindow : public PopupWindow {
public:
    int HandleLeftButton(InputEvent* event) override;
    int HandleRightButton(InputEvent* event) override;
    int Close() override;  // CloseCommandPopup
    void HandleEvent(InputEvent* event) override;
    void Paint() override;

    u32 count = 0;
    Point* anchor = nullptr;
    u32 firstId = 0;
    u32 group = 0;
    IconButton* items[MAX_COMMAND_ITEMS] = {};
};

extern MainMapWindow g_mainMapWindow;
extern MainMapIconWindow g_mainMapIcon;
extern CommandPopupWindow g_commandPopup;

// Set-up and teardown (start-up and shutdown).
void CreateCommandBar();
void DestroyCommandBar();
void InitMainMapIconWindow();
void DestroyMainMapIconButton();

void ShowMainMapWindow();
void HideMainMapWindow();
bool IsMainMapWindowOpen();
bool IsMainMapCollapsed();
void HideMainMapIcon();
void CollapseMainMapWindow();
void AnimateWindowCollapse(const Rect& window);

void UpdateMainMapCursor();
i32 GetMainMapCursorIndex();
u32 FindMainMapCityAt(Point screen);

void OpenCommandGroup(u32 group);
void ShowCommandPopup(u32 group, u32 count, u32 firstId, Point* anchor, const u32* icons);

u32 HitTestPanelButtons(Point window);
void OpenPanelButton(u32 index);
void DrawPanelButtons(u32 pressed);
void DrawStatusPanel();
void PaintMainMapWindow();

void DragMainMapWindow(MainMapWindow* window);
void MoveMainMapWindow(MainMapWindow* window, Point position);

void BrowseCityOfficers(u32 city);
void BrowseForceOfficers(u32 force);

// The open main map window or its icon lifted off the map for a scroll or an effect (inside a
// drawing section), null when neither is open; PutBackMainMapWindow ends it.
MainMapWindow* LiftMainMapWindow();
void PutBackMainMapWindow(MainMapWindow* lifted);

// Both windows closed and their buttons gone, the pop-up gone.
void ResetMainMapScreen();
