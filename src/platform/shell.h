// The program shell: the entry point and the main window, its menu commands (Alt+X end,
// Alt+A About), the error boxes, the close confirmation and the help-context stack.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "platform/format.h"
#include "platform/surface.h"

constexpr int GAME_CURSOR_COUNT = 9;  // 0 the arrow, 1..8 the map's scroll arrows
constexpr int HELP_STACK_SIZE = 30;
constexpr int32_t HELP_CONTEXT_BOTTOM = 380;
constexpr int ERROR_BOX_CAPACITY = 128;

struct HelpContextStack {
    int32_t contexts[HELP_STACK_SIZE];  // slot 0 is never written
    int32_t depth;
};

extern uint32_t g_instance;
extern SurfaceWindow g_mainWindow;
extern uint32_t g_busyFlag;  // while nonzero a close request is ignored
extern HostCursor g_cursors[GAME_CURSOR_COUNT];
extern HelpContextStack g_helpContextStack;

// Returns 0 when the window cannot be made; otherwise runs the game, which ends the program.
int WinMain(uint32_t instance, uint32_t previousInstance, const char* commandLine, int showState);
// The display check, the main window and surface 0 (640 x min(480, usable height)); 1 or 0.
int InitInstance(uint32_t instance, uint32_t previousInstance);
// Every pumped event comes here first and then goes on to LibraryWindowProc (menu commands
// excepted).
void MainWindowProc(const HostEvent& event);
int HandleMenuCommand(SurfaceWindow window, uint32_t id);
// The About box.
void AboutDialogProc();

// The fatal-error boxes: the text is formatted into 128 bytes at most (cut, never inside a
// double-byte character). ShowRetryErrorBox returns 1 for Retry, else 0.
void ShowErrorBoxArgs(const char* format, FormatArgList args);
int ShowRetryErrorBoxArgs(const char* format, FormatArgList args);
template <typename... A>
requires FormatArgs<A...>
void ShowErrorBox(const char* format, const A&... args)
{
    ShowErrorBoxArgs(format, FormatArgList(MakeFormatArgs(args...)));
}
template <typename... A>
requires FormatArgs<A...>
int ShowRetryErrorBox(const char* format, const A&... args)
{
    return ShowRetryErrorBoxArgs(format, FormatArgList(MakeFormatArgs(args...)));
}

void ProgramCloseCallback();

void ResetHelpContextStack();
void PushHelpContext(int32_t n);
int32_t PopHelpContext();
int32_t GetCurrentHelpContext();

// Loads the arrow and the eight scroll cursors into g_cursors.
void LoadGameCursors();
// The cursor entry of a map scroll code (1, 2, 4, 5, 6, 8, 9, 10 give 1..8); 0, the arrow,
// for 0xFFFF and for every other code.
int CursorEntryForScrollCode(uint32_t code);
// Shows g_cursors[entry] (the arrow for an entry out of range).
void ShowGameCursor(int entry);

// Back to the state before WinMain (tests).
void ResetShellState();
