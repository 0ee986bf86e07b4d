// The modal loop every dialog runs, the saving of its state around nested dialogs, and the pop-up
// window: a window with a canvas that saves the screen under itself when it opens and puts it
// back when it closes, and that the player can drag by its body.
//
// The saved areas form a stack in the pool "WindowMem"; when the pool is full the whole pool is
// spilled to the swap block "WinExMem" and read back when the windows above it have closed. When
// the spill area is full too, a window keeps its area in a buffer of its own. Pop-up windows close
// in the reverse order of opening.
#pragma once

#include <vector>

#include "platform/canvas.h"
#include "toolkit/view.h"

// ---- Modal state

extern u32 g_modalResult;  // NO_EVENT_ID while no result was posted (also "cancelled")
extern u32 g_modalDone;  // 1 ends the running loop, result unchanged
extern u32 g_modalReleaseWait;  // 1: the loop waits for the buttons' release when it ends
extern u32 g_modalDepth;  // number of saved states
extern std::vector<u32> g_savedModalResults;
extern std::vector<u32> g_savedModalDone;

// Runs the event loop until a view posts a result or the done flag; returns g_modalResult.
u32 RunModalLoop();
// The running loop ends without waiting for the buttons' release (this loop only).
void SkipModalReleaseWait();
// Around a loop opened from inside another loop's handler: the outer loop keeps its own state.
// Every push is kept; a pop without a push is a caller's error.
void PushModalState();
void PopModalState();
// A HandleRightButton for dialogs that a right click cancels.
int CancelOnRightButton(InputEvent* event);
void ResetModalState();

// ---- The screen-save stack

// Bytes in use at the top of "WindowMem", and the fill level of the spill area "WinExMem".
extern u32 g_swapUsed;
extern u32 g_spillUsed;

// Bytes of the screen under a w x h area: four bit planes in the compact mode, else a byte per
// pixel.
u32 GetScreenAreaBytes(i32 w, i32 h);
// The pool from `offset`, n bytes, appended to the spill area; read back from its end.
void SpillSaveStack(u32 offset, u32 n);
void ReloadSaveStack(u32 offset, u32 n);
// Empty stack and spill area; no window is remembered.
void ResetScreenSaveStack();

// Transfers of CopyScreenArea.
constexpr u32 SCREEN_AREA_SAVE = 0;
constexpr u32 SCREEN_AREA_RESTORE = 1;
constexpr u32 SCREEN_AREA_SWAP = 2;
// Largest single transfer through the pool.
constexpr u32 SCREEN_AREA_BAND_BYTES = 0xC000;
// Line style of the drag outline: exclusive-or in colour 15.
constexpr u32 DRAG_OUTLINE_STYLE = 0x10F;

class PopupWindow : public Window {
public:
    PopupWindow();
    // Neither closes the window nor deletes its children; a window destroyed while open leaves
    // the save stack without restoring its area.
    ~PopupWindow() override;

    int Open() override;  // OpenPopupWindow
    int Close() override;  // ClosePopupWindow
    // Positions (x on the 8-pixel grid) and opens a closed window; raises an open one.
    virtual void MoveTo(i32 x, i32 y, i32 w, i32 h);  // MovePopupWindow

    int OpenPopupWindow();
    int ClosePopupWindow();
    void MovePopupWindow(i32 x, i32 y, i32 w, i32 h);
    // Follows the mouse while the left button is held, from a press on the window's body.
    void DragPopupWindow();
    // The open window's rectangle is about to become r: the saved area follows.
    void ResavePopupWindowArea(const Rect& r);

    // Internal steps, relative to the canvas.
    void CopyScreenArea(i32 w, i32 h, u32 mode, i32 offset);
    void DrawDragOutline(Point delta);
    void MovePopupWindowBySwap(Point position);

    Canvas canvas;
    i32 saveOffset = -1;  // in "WindowMem"; -1 when nothing is saved there
    // The saved area when neither the pool nor the spill area had room.
    std::vector<u8> ownSave;
    Point savedSize{};  // of the area saved, in pixels
    u32 spillLevel = 0;  // g_spillUsed when it saved: above it, the area lies in the spill area

private:
    void SetCanvasToScreenRect();
    // Under the canvas, into the pool (spilling it when full) or into ownSave.
    void SaveArea();
    // Back to the screen under the canvas; false when nothing was saved.
    bool RestoreArea();
    bool HasSavedArea() const { return saveOffset >= 0 || !ownSave.empty(); }
    u8* SavedAreaPointer();
    // True when the saved area can be reached: held by the window, in the pool, or read back
    // from the spill area because every window that saved since has closed.
    bool ReloadIfSpilled();
    void TransferScreenArea(i32 w, i32 h, u32 mode, u8* buffer);
};

void InitPopupWindow(PopupWindow* window, u32 id, u32 flags, i32 x, i32 y, i32 w, i32 h);
// With WINDOW_DIALOG_FLAGS.
void InitPopupWindowDefault(PopupWindow* window, u32 id, i32 x, i32 y, i32 w, i32 h);

// A pop-up that shows a framed panel (events, faces, texts).
class PanelWindow : public PopupWindow {
public:
    void Paint() override;  // PaintPanelWindow

    u32 framed = 0;
    u32 faceSide = 0;
    u32 frameStyle = 0;
};
