#include "platform/movie.h"

#include <string>

#include "host/host.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/surface.h"

u32 g_moviePlaySize = MOVIE_PLAY_WINDOW;
i32 g_movieDeviceId = 0;
i32 g_movieOpen = 0;
i32 g_moviePlaying = 0;
i32 g_movieSkippable = 0;
i32 g_movieSkipRequested = 0;
Rect g_movieRect;
i32 g_movieHook = 0;

namespace {

// The plane mode in use before the movie took the palette.
int g_planeModeBeforeMovie = 3;

// Ticks (50 ms) the player waits for an end notice once the device has stopped on its own.
constexpr u32 END_NOTICE_GRACE_TICKS = 20;

constexpr int PLANE_MODE_256 = 7;

void RepaintMainWindow()
{
    int width = 0, height = 0;
    GetSurfaceSize(&width, &height);
    BlitSurfaceRect(0, 0, 0, width, height);
}

}  // namespace

int OpenRegistryKey() { return HostSettingsOpen() ? 1 : 0; }

u32 ReadRegistryDword(const char* name, u32 defaultValue)
{
    if (!OpenRegistryKey()) return defaultValue;
    u32 value = 0;
    if (HostSettingsRead(name, &value)) return value;
    HostSettingsWrite(name, defaultValue);
    return defaultValue;
}

int InitMoviePlayer()
{
    g_moviePlaySize = ReadRegistryDword("MoviePlaySize", g_moviePlaySize);
    if (g_moviePlaySize > MOVIE_PLAY_FULL_SCREEN) g_moviePlaySize = MOVIE_PLAY_WINDOW;
    // The decoder is part of the program, so the device type is always there.
    return 1;
}

int OpenMovie(const char* file)
{
    if (g_movieOpen) CloseMovie();
    std::string path;
    int device = 0;
    if (file != nullptr && FindFileInDirectory(GetDataDirectory(), file, &path)) {
        for (int attempt = 0; attempt < MOVIE_OPEN_TRIES && device == 0; ++attempt) {
            device = HostOpenMovie(path.c_str());
        }
    }
    if (device == 0) {
        g_movieOpen = 0;
        return 0;
    }
    g_movieDeviceId = device;
    g_movieOpen = 1;
    PlaceMovieWindow();
    RepaintMainWindow();
    HostTakeMovieClick(g_movieDeviceId);  // forget presses from before the movie
    g_movieHook = 1;
    return 1;
}

void PlaceMovieWindow()
{
    if (!g_movieOpen) return;
    int clientWidth = 0, clientHeight = 0;
    GetSurfaceSize(&clientWidth, &clientHeight);
    int width = 0, height = 0;
    HostGetMovieSize(g_movieDeviceId, &width, &height);
    SetRectXYWH(g_movieRect, clientWidth / 2 - width / 2, clientHeight / 2 - height / 2, width, height);
    HostPlaceMovie(g_movieDeviceId, g_movieRect.pos.x, g_movieRect.pos.y, clientWidth, clientHeight);
}

void StartMovie()
{
    if (!g_movieOpen) return;
    g_moviePlaying = 1;
    if (!HostPlayMovie(g_movieDeviceId, g_moviePlaySize == MOVIE_PLAY_FULL_SCREEN)) {
        // A movie that cannot play has ended.
        g_moviePlaying = 0;
    }
}

int OnMovieNotify(u32 flags, i32 device)
{
    if (flags != 1 || !g_movieOpen || device != g_movieDeviceId) return 0;
    g_moviePlaying = 0;
    return 1;
}

void OnMovieClicked()
{
    // An unskippable movie simply plays on.
    if (g_movieOpen && g_movieSkippable) g_movieSkipRequested = 1;
}

void CloseMovie()
{
    if (!g_movieOpen) return;
    g_movieHook = 0;
    HostCloseMovie(g_movieDeviceId);
    g_movieOpen = 0;
    g_moviePlaying = 0;
    RepaintMainWindow();
}

void UseSystemPalette()
{
    g_planeModeBeforeMovie = GetPlaneMode();
    SetPlaneMode(PLANE_MODE_256);
    RecreatePalette(0, 0);
}

void RestoreGamePalette()
{
    SetPlaneMode(PLANE_MODE_256);
    RecreatePalette(0, 256);
    SetPlaneMode(g_planeModeBeforeMovie);
}

// Pumps until the end notice arrives, or until a skippable movie is clicked or keyed: true then.
static bool WaitForMovieEnd()
{
    u32 stoppedSince = 0;
    bool stopped = false;
    while (g_moviePlaying) {
        HostServiceMovie(g_movieDeviceId);
        if (g_movieHook && HostTakeMovieClick(g_movieDeviceId)) OnMovieClicked();
        bool input = IsKeyPending() || IsAnyButtonDown() || g_movieSkipRequested;
        if (input && g_movieSkippable) return true;
        // The notice is queued by the device itself; should it never come, do not wait for ever.
        if (!HostIsMoviePlaying(g_movieDeviceId)) {
            u32 now = GetTick50ms();
            if (!stopped) {
                stopped = true;
                stoppedSince = now;
            } else if (now - stoppedSince > END_NOTICE_GRACE_TICKS) {
                g_moviePlaying = 0;
            }
        }
    }
    return false;
}

void PlayMovie(const char* name, i32 repeat, i32 skippable, i32 pause)
{
    UseSystemPalette();
    if (!OpenMovie(name)) {
        RestoreGamePalette();
        return;
    }
    g_movieSkipRequested = 0;
    g_movieSkippable = skippable;
    bool skipped = false;
    do {
        StartMovie();
        if (WaitForMovieEnd()) {
            pause = 0;
            repeat = 0;
            skipped = true;
        }
        if (WaitTenthsOrClick2(pause) && skippable) repeat = 0;
    } while (repeat);
    if (skipped) WaitTenthsOrClick2(2);
    CloseMovie();
    RestoreGamePalette();
}

void ResetMovie()
{
    CloseMovie();
    g_moviePlaySize = MOVIE_PLAY_WINDOW;
    g_movieDeviceId = 0;
    g_movieSkippable = 0;
    g_movieSkipRequested = 0;
    g_movieRect = Rect{};
    g_movieHook = 0;
    g_planeModeBeforeMovie = 3;
}
