/*
 * Starts the program, handles its window events and menu, and shows its message boxes, cursors and
 * help. WinMain sets up the window and surface through InitInstance, loads the cursors, registers
 * the close callback and then hands control to RunGame. Events arrive in MainWindowProc, which
 * deals with the cursor, the menu and the media end notices and passes all but menu commands on to
 * LibraryWindowProc. The help context stack decides which topic the context help command opens.
 */
#include "platform/shell.h"

#include <algorithm>

#include "platform/gbk.h"
#include "platform/input.h"

#include "platform/movie.h"
#include "platform/music.h"

// Calls up into the game: its run and its end, and the main map's scroll cursor.
void RunGame();
void ExitProgram(int mode);
uint32_t GetScrollCursorIndex();

uint32_t g_instance = 0;
SurfaceWindow g_mainWindow = 0;
// While this is not 0, ProgramCloseCallback ignores close requests without asking the player.
uint32_t g_busyFlag = 0;
HostCursor g_cursors[GAME_CURSOR_COUNT] = {};
HelpContextStack g_helpContextStack = {};

namespace {

const char* ProgramTitle() { return "『河川录』新编版"_gbk; }
const char* HelpFile() { return "ROZE95.VUR"_gbk; }

// Resource ids of cursor entries 1..8.
constexpr int CURSOR_RESOURCES[GAME_CURSOR_COUNT - 1] = {107, 108, 114, 116, 117, 113, 115, 118};

HostBoxChoice ShowFormattedErrorBox(const char* format, FormatArgList args, HostBoxButtons buttons)
{
    // The formatted text is bounded by this buffer's size, whatever the length of the arguments.
    char text[ERROR_BOX_CAPACITY];
    FormatStringBounded(text, sizeof text, format, args);
    return HostMessageBox(text, "『河川录』新编版执行错误。"_gbk, buttons, HOST_ICON_WARNING);
}

void ShowHelp(HostHelpCommand command, int32_t context)
{
    // When the host cannot show the help, the player gets a notice instead of a command that seems
    // to do nothing.
    if (HostShowHelp(HelpFile(), command, context)) return;
    HostMessageBox("这里没有帮助查看程序，无法显示帮助。"_gbk, ProgramTitle(), HOST_BOX_OK, HOST_ICON_INFO);
}

}  // namespace

int WinMain(uint32_t instance, uint32_t previousInstance, const char*, int)
{
    if (!InitInstance(instance, previousInstance)) return 0;
    LoadGameCursors();
    SetCloseCallback(ProgramCloseCallback);
    RunGame();
    return 0;
}

int InitInstance(uint32_t instance, uint32_t)
{
    ResetHelpContextStack();
    g_instance = instance;
    // Every display of the host shows the 256 colours through the palette, so the colour-depth
    // test accepts it; the size test uses the usable area the host reports.
    const HostSize screen = HostUsableDisplaySize();
    if (screen.width < 640 || screen.height <= 400) {
        ShowErrorBox("必须有６４０ × ４８０ 以上的显示能力。"_gbk);
        return 0;
    }
    // A display with fewer than 480 usable rows gets a shorter window: 440 rows give 640 by 440.
    // The surface below must be created with the same height.
    const int height = std::min(480, screen.height);
    if (!HostOpenWindow(ProgramTitle(), 640, height)) return 0;
    g_mainWindow = MAIN_SURFACE_WINDOW;
    SetWindowProc(MainWindowProc);
    CreateSurface(g_mainWindow, 640, height, 0);
    return 1;
}

void MainWindowProc(const HostEvent& event)
{
    switch (event.kind) {
        case HOST_EVENT_MOUSE_MOVE: ShowGameCursor(CursorEntryForScrollCode(GetScrollCursorIndex())); break;
        // Returns at once, so LibraryWindowProc does not see menu commands; the other events
        // handled here still reach it.
        case HOST_EVENT_MENU_COMMAND: HandleMenuCommand(g_mainWindow, event.code); return;
        case HOST_EVENT_MUSIC_ENDED:
        case HOST_EVENT_MOVIE_ENDED:
            // Every end notice reaches both players; each answers only for its own device.
            OnMciNotify(event.flags, event.device);
            OnMovieNotify(event.flags, event.device);
            break;
        default: break;
    }
    LibraryWindowProc(event);
}

int HandleMenuCommand(SurfaceWindow, uint32_t id)
{
    switch (id) {
        case 1: {
            // The same way as the close box: through the confirmation.
            HostEvent close;
            close.kind = HOST_EVENT_CLOSE;
            MainWindowProc(close);
            break;
        }
        case 2: AboutDialogProc(); break;
        case 102: ShowHelp(HOST_HELP_CONTENTS, 0); break;
        case 107: ShowHelp(HOST_HELP_CONTEXT, GetCurrentHelpContext()); break;
        default: break;
    }
    return 0;
}

void AboutDialogProc()
{
    HostMessageBox("『河川录』新编版\n版本  １．６\nLinux 版，以 SDL2 运行。"_gbk, ProgramTitle(), HOST_BOX_OK,
                   HOST_ICON_INFO);
}

void ShowErrorBoxArgs(const char* format, FormatArgList args) { ShowFormattedErrorBox(format, args, HOST_BOX_OK); }

int ShowRetryErrorBoxArgs(const char* format, FormatArgList args)
{
    return ShowFormattedErrorBox(format, args, HOST_BOX_RETRY_CANCEL) == HOST_CHOICE_RETRY ? 1 : 0;
}

void ProgramCloseCallback()
{
    if (g_busyFlag) return;
    if (HostMessageBox("结束『河川录』新编版。"_gbk, "『河川录』新编版结束"_gbk, HOST_BOX_OK_CANCEL, HOST_ICON_INFO) !=
        HOST_CHOICE_OK)
        return;
    // The movie is closed before the palette is rebuilt and before ExitProgram, and nothing at all
    // is released until the player has confirmed.
    CloseMovie();
    RecreatePalette(0, 256);
    // Entry 0 is the host's cursor 0 and not one of the game's resources, so it is not destroyed.
    // The others are set to 0 so that no destroyed handle stays in the table.
    for (int i = 1; i < GAME_CURSOR_COUNT; ++i) {
        HostDestroyCursor(g_cursors[i]);
        g_cursors[i] = 0;
    }
    ExitProgram(1);
}

// The bottom context lands in slot 1, because a push raises the depth before it stores. Slot 0 is
// what GetCurrentHelpContext reads once everything has been popped.
void ResetHelpContextStack()
{
    g_helpContextStack.depth = 0;
    PushHelpContext(HELP_CONTEXT_BOTTOM);
}

void PushHelpContext(int32_t n)
{
    // A full stack ignores the push (a later pop then removes the context below it).
    if (g_helpContextStack.depth >= HELP_STACK_SIZE - 1) return;
    g_helpContextStack.contexts[++g_helpContextStack.depth] = n;
}

// Returns the new depth, not the context that was removed; at depth 0 it changes nothing.
int32_t PopHelpContext()
{
    if (g_helpContextStack.depth > 0) --g_helpContextStack.depth;
    return g_helpContextStack.depth;
}

int32_t GetCurrentHelpContext() { return g_helpContextStack.contexts[g_helpContextStack.depth]; }

void LoadGameCursors()
{
    g_cursors[0] = HostLoadCursor(0);
    for (int i = 1; i < GAME_CURSOR_COUNT; ++i) g_cursors[i] = HostLoadCursor(CURSOR_RESOURCES[i - 1]);
}

int CursorEntryForScrollCode(uint32_t code)
{
    switch (code) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        // Codes count four to a row while the cursor table has no gaps, so one is taken off per
        // full row: 1 and 2 stay, 4, 5 and 6 become 3, 4 and 5, and 8, 9 and 10 become 6, 7 and 8.
        case 10: return int(code - code / 4);
        default: return 0;  // 0xFFFF, and any code that names no direction
    }
}

void ShowGameCursor(int entry)
{
    // An entry outside the table falls back to cursor 0, so the index below stays in range.
    if (entry < 0 || entry >= GAME_CURSOR_COUNT) entry = 0;
    HostSetCursor(g_cursors[entry]);
}

// Only forgets the cursor handles; ProgramCloseCallback is what destroys them. The help stack is
// left at depth 0, without the bottom context that InitInstance pushes.
void ResetShellState()
{
    g_instance = 0;
    g_mainWindow = 0;
    g_busyFlag = 0;
    std::fill(std::begin(g_cursors), std::end(g_cursors), HostCursor(0));
    g_helpContextStack = {};
}
