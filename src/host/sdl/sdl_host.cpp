// The SDL backend: the game's window, its picture, input, time, boxes and settings.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/cursor_pictures.h"
#include "host/gbk_text.h"
#include "host/host.h"
#include "host/message_box.h"
#include "host/posted_events.h"
#include "host/sdl/sdl_internal.h"
#include "host/sdl/sdl_keys.h"
#include "host/settings_file.h"

namespace {

// The game's coarse clock ticks every 50 ms; a poll that finds nothing sleeps at most to its next
// tick, in case a loop watches that clock.
constexpr uint32_t TICK_MS = 50;
// Polls that find nothing, in a row without one of the game's own sleeps, before a poll sleeps:
// a timed wait (frame ticks, sixtieths) looks at the input a few times between its sleeps and
// keeps its time by them alone; a loop that waits for the player polls far more often.
constexpr uint32_t DRY_POLLS_BEFORE_SLEEP = 32;
// A picture that changed is put on the screen at the latest this long after, even while the game
// keeps drawing without polling.
constexpr uint32_t RENDER_INTERVAL_MS = 16;
// Room left for the window frame when choosing the scale.
constexpr int FRAME_ALLOWANCE = 40;

struct Backend {
    bool videoTried = false, videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // logical size of the window
    int textureWidth = 0, textureHeight = 0;
    bool shown = false, fullscreen = false;
    bool needsRender = false;
    uint32_t lastRender = 0;
    uint32_t dryPolls = 0;  // polls that found nothing since the game last slept
    uint32_t dryPollSince = 0;  // when the first of them came
    // HESHUAN_REPORT_TIMES set: the first frame shown and the first wait for the player go to
    // standard error, as wall-clock milliseconds (for the start-up benchmark).
    SDL_Event waited;  // taken by HostIdle's wait, not yet handed out
    bool hasWaited = false;
    bool reportTimes = false, reportedFrame = false, reportedWait = false;
    HostRgb palette[256] = {};
    bool paletteValid = false;
    uint32_t lut[256] = {};
    std::vector<uint32_t> shadow;  // the frame converted, uploaded at the next render
    SDL_Rect dirty{0, 0, 0, 0};
    std::vector<SDL_Cursor*> cursors;  // handle - 1
    std::deque<HostEvent> expanded;  // translated, not handed out yet: typed bytes, what a box kept
    Uint32 wakeEvent = 0;
    void (*presentHook)() = nullptr;
};

Backend g_backend;

// The signal that asked the program to end, 0 before one came.
volatile std::sig_atomic_t g_endSignal = 0;

void OnEndSignal(int signal) { g_endSignal = signal; }

uint32_t Now()
{
    static const auto start = std::chrono::steady_clock::now();
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// `what` happened `agoMs` before now.
void ReportTime(const char* what, uint32_t agoMs = 0)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::fprintf(stderr, "heshuan: %s at %lld ms\n", what, static_cast<long long>(ms - agoMs));
}

void NoteSleep() { g_backend.dryPolls = 0; }

// Media, cursors, the window and SDL, closed before the process ends.
void CloseDown()
{
    Backend& b = g_backend;
    HostShutdownMedia();
    for (SDL_Cursor* c : b.cursors)
        if (c) SDL_FreeCursor(c);
    b.cursors.clear();
    if (b.texture) SDL_DestroyTexture(b.texture);
    if (b.renderer) SDL_DestroyRenderer(b.renderer);
    if (b.window) SDL_DestroyWindow(b.window);
    b.texture = nullptr;
    b.renderer = nullptr;
    b.window = nullptr;
    SDL_Quit();
    std::fflush(nullptr);
}

// A SIGTERM or SIGINT ends the program at its next poll or wait, without asking (not even from
// inside a message box): whoever sent it has decided. The process then ends by that signal, so
// its parent sees why.
void EndIfSignalled()
{
    const int signal = g_endSignal;
    if (signal == 0) return;
    g_endSignal = 0;  // closing down may poll once more
    CloseDown();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

std::string Utf8(const char* gbk) { return gbk ? GbkToUtf8(gbk) : std::string(); }

int ScaleFor(int width, int height)
{
    const HostSize usable = HostUsableDisplaySize();
    if (width <= 0 || height <= 0 || usable.width <= 0) return 1;
    return std::max(1, std::min(usable.width / width, (usable.height - FRAME_ALLOWANCE) / height));
}

// Logical pixel under a window position, with floor division so the left and top bars are
// outside too.
void WindowToLogical(int wx, int wy, int* x, int* y)
{
    const Backend& b = g_backend;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(b.window, &ww, &wh);
    SDL_GetRendererOutputSize(b.renderer, &ow, &oh);
    const SDL_Rect r = SdlHostFrameRect();
    if (r.w <= 0 || r.h <= 0 || ww <= 0 || wh <= 0) {
        *x = *y = -1;
        return;
    }
    const int64_t px = int64_t(wx) * ow / ww - r.x, py = int64_t(wy) * oh / wh - r.y;
    auto floorDiv = [](int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); };
    *x = int(floorDiv(px * b.width, r.w));
    *y = int(floorDiv(py * b.height, r.h));
}

void Render()
{
    Backend& b = g_backend;
    if (!b.renderer) return;
    SdlHostDrawFrame();
    SDL_RenderPresent(b.renderer);
    if (b.presentHook) b.presentHook();
    if (!b.shown) {
        SDL_ShowWindow(b.window);
        b.shown = true;
    }
    b.needsRender = false;
    b.lastRender = Now();
    if (b.reportTimes && !b.reportedFrame) {
        b.reportedFrame = true;
        ReportTime("first frame shown");
    }
}

void RenderIfNeeded()
{
    if (g_backend.needsRender) Render();
}

HostEvent MouseEvent(HostEventKind kind, int wx, int wy, uint32_t code)
{
    HostEvent e;
    e.kind = kind;
    WindowToLogical(wx, wy, &e.x, &e.y);
    e.code = code;
    return e;
}

uint32_t ButtonCode(Uint8 button)
{
    return button == SDL_BUTTON_LEFT ? HOST_BUTTON_LEFT : (button == SDL_BUTTON_RIGHT ? HOST_BUTTON_RIGHT : 0u);
}

void ToggleFullscreen()
{
    Backend& b = g_backend;
    b.fullscreen = !b.fullscreen;
    SDL_SetWindowFullscreen(b.window, b.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    b.needsRender = true;
}

// One SDL event into at most one game event (typed text may leave more bytes in `expanded`).
bool Translate(const SDL_Event& sdl, HostEvent* out)
{
    Backend& b = g_backend;
    switch (sdl.type) {
        case SDL_QUIT: out->kind = HOST_EVENT_CLOSE; return true;
        case SDL_WINDOWEVENT:
            switch (sdl.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out->kind = HOST_EVENT_CLOSE; return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    b.needsRender = true;
                    out->kind = HOST_EVENT_EXPOSED;
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED: out->kind = HOST_EVENT_MINIMIZED; return true;
                case SDL_WINDOWEVENT_RESTORED: out->kind = HOST_EVENT_RESTORED; return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED: b.needsRender = true; return false;
                default: return false;
            }
        case SDL_MOUSEMOTION: *out = MouseEvent(HOST_EVENT_MOUSE_MOVE, sdl.motion.x, sdl.motion.y, 0); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const uint32_t code = ButtonCode(sdl.button.button);
            if (code == 0) return false;
            *out = MouseEvent(sdl.type == SDL_MOUSEBUTTONDOWN ? HOST_EVENT_BUTTON_DOWN : HOST_EVENT_BUTTON_UP,
                              sdl.button.x, sdl.button.y, code);
            return true;
        }
        case SDL_KEYDOWN: {
            const SdlKeyAction action = MapSdlKeyDown(sdl.key.keysym.sym, sdl.key.keysym.mod);
            if (action.kind == SdlKeyAction::TOGGLE_FULLSCREEN) {
                if (!sdl.key.repeat) ToggleFullscreen();
                return false;
            }
            if (action.kind == SdlKeyAction::MENU_COMMAND) {
                if (sdl.key.repeat) return false;
                out->kind = HOST_EVENT_MENU_COMMAND;
                out->code = action.code;
                return true;
            }
            if (action.kind != SdlKeyAction::KEY) return false;
            out->kind = HOST_EVENT_KEY;
            out->code = action.code;
            return true;
        }
        case SDL_TEXTINPUT: {
            if (SdlTextSuppressed(uint16_t(SDL_GetModState()))) return false;
            const std::string gbk = Utf8ToGbk(sdl.text.text);
            for (unsigned char c : gbk) {
                HostEvent e;
                e.kind = HOST_EVENT_KEY;
                e.code = c;
                b.expanded.push_back(e);
            }
            if (b.expanded.empty()) return false;
            *out = b.expanded.front();
            b.expanded.pop_front();
            return true;
        }
        default: return false;
    }
}

// A texture for a frame of this size, made (black) when the game has shown none of that size.
bool EnsureTexture(int width, int height)
{
    Backend& b = g_backend;
    if (width <= 0 || height <= 0) return false;
    if (b.texture && b.textureWidth == width && b.textureHeight == height) return true;
    if (b.texture) SDL_DestroyTexture(b.texture);
    // No alpha: the copy to the window is a plain copy, never a blend.
    b.texture = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!b.texture) return false;
    SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_NONE);
    b.textureWidth = width;
    b.textureHeight = height;
    b.shadow.assign(size_t(width) * size_t(height), 0xFF000000u);
    b.dirty = {0, 0, 0, 0};
    b.paletteValid = false;
    return true;
}

// One SDL event while a message box is open; true when the box must be drawn again. Input the
// box has no use for is dropped, as the box is modal; the window's minimizing and restoring are
// kept for the game, and notices posted meanwhile wait in their own queue.
bool BoxEvent(const SDL_Event& sdl, const HostBoxLayout& layout, HostBoxState* state, HostBoxButtons buttons)
{
    switch (sdl.type) {
        case SDL_QUIT:
            state->answered = true;
            state->choice = HostBoxCloseChoice(buttons);
            return false;
        case SDL_WINDOWEVENT:
            if (sdl.window.event == SDL_WINDOWEVENT_CLOSE) {
                state->answered = true;
                state->choice = HostBoxCloseChoice(buttons);
                return false;
            }
            if (sdl.window.event == SDL_WINDOWEVENT_MINIMIZED || sdl.window.event == SDL_WINDOWEVENT_RESTORED) {
                // The game must still hear these, or it would stop (or never resume) drawing.
                HostEvent e;
                e.kind = sdl.window.event == SDL_WINDOWEVENT_MINIMIZED ? HOST_EVENT_MINIMIZED : HOST_EVENT_RESTORED;
                g_backend.expanded.push_back(e);
            }
            return sdl.window.event == SDL_WINDOWEVENT_EXPOSED || sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   sdl.window.event == SDL_WINDOWEVENT_RESTORED;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const HostEvent e =
                MouseEvent(sdl.type == SDL_MOUSEBUTTONDOWN ? HOST_EVENT_BUTTON_DOWN : HOST_EVENT_BUTTON_UP,
                           sdl.button.x, sdl.button.y, ButtonCode(sdl.button.button));
            return HostBoxMouse(layout, state, e.kind, e.x, e.y, e.code);
        }
        case SDL_KEYDOWN: {
            const SdlKeyAction action = MapSdlKeyDown(sdl.key.keysym.sym, sdl.key.keysym.mod);
            if (action.kind == SdlKeyAction::TOGGLE_FULLSCREEN) {
                if (!sdl.key.repeat) ToggleFullscreen();
                return true;
            }
            return action.kind == SdlKeyAction::KEY && HostBoxKey(layout, state, action.code);
        }
        default: return false;
    }
}

}  // namespace

// ---- Backend-internal ---------------------------------------------------------------------------

bool SdlHostStartVideo()
{
    Backend& b = g_backend;
    if (b.videoTried) return b.videoUp;
    b.videoTried = true;
    SdlHostCatchEndSignals();
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The frame is 640 x 480 at 8 bits, scaled by whole multiples: drawing it in software costs
    // less than starting OpenGL (tens of megabytes and threads when that is drawn in software
    // too). The environment (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) still decides.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "heshuan: no display: %s\n", SDL_GetError());
        return false;
    }
    b.wakeEvent = SDL_RegisterEvents(1);
    b.videoUp = true;
    b.reportTimes = std::getenv("HESHUAN_REPORT_TIMES") != nullptr;
    return true;
}

void SdlHostCatchEndSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // SDL's own handlers would turn the signal into a close request, which asks first.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        for (int signal : {SIGTERM, SIGINT}) {
            struct sigaction action {};
            // A signal ignored by whoever started the program (a background job) stays ignored.
            if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) continue;
            action.sa_handler = OnEndSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = 0;
            sigaction(signal, &action, nullptr);
        }
    });
}

SDL_Window* SdlHostWindow() { return g_backend.window; }
SDL_Renderer* SdlHostRenderer() { return g_backend.renderer; }
void SdlHostSetPresentHook(void (*hook)()) { g_backend.presentHook = hook; }

SDL_Rect SdlHostFrameRect()
{
    const Backend& b = g_backend;
    int ow = 0, oh = 0;
    if (!b.renderer || b.width <= 0 || b.height <= 0 || SDL_GetRendererOutputSize(b.renderer, &ow, &oh) != 0)
        return {0, 0, 0, 0};
    const int scale = std::min(ow / b.width, oh / b.height);
    int w, h;
    if (scale >= 1) {
        w = b.width * scale;
        h = b.height * scale;
    } else {  // smaller than one to one: shrink, keeping the aspect ratio
        w = std::min(ow, int(int64_t(oh) * b.width / b.height));
        h = int(int64_t(w) * b.height / b.width);
    }
    return {(ow - w) / 2, (oh - h) / 2, w, h};
}

void SdlHostDrawFrame()
{
    Backend& b = g_backend;
    if (!b.renderer) return;
    if (b.texture && b.dirty.w > 0 && b.dirty.h > 0) {
        SDL_UpdateTexture(b.texture, &b.dirty, b.shadow.data() + ptrdiff_t(b.dirty.y) * b.textureWidth + b.dirty.x,
                          b.textureWidth * 4);
        b.dirty = {0, 0, 0, 0};
    }
    SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
    SDL_RenderClear(b.renderer);
    if (b.texture) {
        const SDL_Rect dest = SdlHostFrameRect();
        SDL_RenderCopy(b.renderer, b.texture, nullptr, &dest);
    }
}

// ---- Display ------------------------------------------------------------------------------------

HostSize HostUsableDisplaySize()
{
    if (!SdlHostStartVideo()) return {0, 0};
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) return {r.w, r.h};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return {0, 0};
}

bool HostOpenWindow(const char* titleGbk, int width, int height)
{
    Backend& b = g_backend;
    if (!SdlHostStartVideo()) return false;
    const std::string title = Utf8(titleGbk);
    if (b.window) {
        SDL_SetWindowTitle(b.window, title.c_str());
        HostSetWindowSize(width, height, HOST_PLACE_KEEP);
        return true;
    }
    const int scale = ScaleFor(width, height);
    b.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                                height * scale, SDL_WINDOW_HIDDEN);
    if (!b.window) {
        std::fprintf(stderr, "heshuan: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    b.renderer = SDL_CreateRenderer(b.window, -1, 0);
    if (!b.renderer) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
    if (!b.renderer) {
        std::fprintf(stderr, "heshuan: cannot draw in the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(b.window);
        b.window = nullptr;
        return false;
    }
    b.width = width;
    b.height = height;
    return true;
}

void HostSetWindowSize(int width, int height, HostPlacement placement)
{
    Backend& b = g_backend;
    if (!b.window || width <= 0 || height <= 0) return;
    b.width = width;
    b.height = height;
    b.needsRender = true;
    if (b.fullscreen) return;
    const int scale = ScaleFor(width, height);
    SDL_SetWindowSize(b.window, width * scale, height * scale);
    if (placement == HOST_PLACE_CENTRE) {
        SDL_SetWindowPosition(b.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else if (placement == HOST_PLACE_INSIDE) {
        SDL_Rect area;
        if (SDL_GetDisplayUsableBounds(0, &area) != 0) return;
        int x, y;
        SDL_GetWindowPosition(b.window, &x, &y);
        x = std::max(area.x, std::min(x, area.x + area.w - width * scale));
        y = std::max(area.y, std::min(y, area.y + area.h - height * scale));
        SDL_SetWindowPosition(b.window, x, y);
    }
}

void HostPresent(const HostFrame& frame, int x, int y, int w, int h)
{
    Backend& b = g_backend;
    if (!b.renderer || frame.width <= 0 || frame.height <= 0) return;
    if (!EnsureTexture(frame.width, frame.height)) return;
    if (!b.paletteValid || std::memcmp(b.palette, frame.palette, sizeof b.palette) != 0) {
        std::memcpy(b.palette, frame.palette, sizeof b.palette);
        for (int n = 0; n < 256; ++n)
            b.lut[n] = 0xFF000000u | uint32_t(b.palette[n].r) << 16 | uint32_t(b.palette[n].g) << 8 | b.palette[n].b;
        b.paletteValid = true;
        x = 0, y = 0, w = frame.width, h = frame.height;  // a new palette changes every pixel
    }
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = frame.pixels + ptrdiff_t(y + row) * frame.rowStep + x;
        uint32_t* dst = b.shadow.data() + ptrdiff_t(y + row) * frame.width + x;
        for (int col = 0; col < w; ++col) dst[col] = b.lut[src[col]];
    }
    if (b.dirty.w <= 0 || b.dirty.h <= 0) {
        b.dirty = {x, y, w, h};
    } else {
        const int x2 = std::max(b.dirty.x + b.dirty.w, x + w), y2 = std::max(b.dirty.y + b.dirty.h, y + h);
        b.dirty.x = std::min(b.dirty.x, x);
        b.dirty.y = std::min(b.dirty.y, y);
        b.dirty.w = x2 - b.dirty.x;
        b.dirty.h = y2 - b.dirty.y;
    }
    b.needsRender = true;
    if (Now() - b.lastRender >= RENDER_INTERVAL_MS) Render();
}

HostCursor HostLoadCursor(int resourceId)
{
    Backend& b = g_backend;
    CursorPicture picture;
    if (!SdlHostStartVideo() || !FindCursorPicture(resourceId, &picture)) return 0;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.argb.data(), picture.width, picture.height, 32,
                                                              picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return 0;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, picture.hotX, picture.hotY);
    SDL_FreeSurface(surface);
    if (!cursor) return 0;
    b.cursors.push_back(cursor);
    return HostCursor(b.cursors.size());
}

void HostSetCursor(HostCursor cursor)
{
    Backend& b = g_backend;
    if (cursor == 0 || cursor > b.cursors.size() || !b.cursors[cursor - 1]) return;
    if (SDL_GetCursor() != b.cursors[cursor - 1]) SDL_SetCursor(b.cursors[cursor - 1]);
}

void HostDestroyCursor(HostCursor cursor)
{
    Backend& b = g_backend;
    if (cursor == 0 || cursor > b.cursors.size() || !b.cursors[cursor - 1]) return;
    if (SDL_GetCursor() == b.cursors[cursor - 1]) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(b.cursors[cursor - 1]);
    b.cursors[cursor - 1] = nullptr;
}

// ---- Input ----------------------------------------------------------------------------------------

bool HostPollEvent(HostEvent* event)
{
    Backend& b = g_backend;
    EndIfSignalled();
    if (!b.expanded.empty()) {
        *event = b.expanded.front();
        b.expanded.pop_front();
        return true;
    }
    if (TakePostedEvent(event)) return true;
    if (!b.videoUp) return false;
    if (b.needsRender && Now() - b.lastRender >= RENDER_INTERVAL_MS) Render();
    SDL_Event sdl;
    if (b.hasWaited) {
        sdl = b.waited;
        b.hasWaited = false;
    } else if (!SDL_PollEvent(&sdl)) {
        return false;
    }
    *event = HostEvent{};
    return Translate(sdl, event);
}

void HostPostEvent(const HostEvent& event)
{
    PushPostedEvent(event);
    if (g_backend.videoUp) {
        SDL_Event wake;
        SDL_zero(wake);
        wake.type = g_backend.wakeEvent;
        SDL_PushEvent(&wake);
    }
}

void HostGetPointer(int* x, int* y)
{
    Backend& b = g_backend;
    *x = *y = -1;
    if (!b.window) return;
    int wx, wy;
    const Uint32 buttons = SDL_GetMouseState(&wx, &wy);
    // While a button is held the pointer is captured and still reported beyond the window.
    if (SDL_GetMouseFocus() != b.window && buttons == 0) return;
    WindowToLogical(wx, wy, x, y);
}

// ---- Time -----------------------------------------------------------------------------------------

uint32_t HostMilliseconds() { return Now(); }

// Until an event arrives or the time is up, never in slices.
void HostIdle(uint32_t untilMs)
{
    Backend& b = g_backend;
    RenderIfNeeded();
    if (HasPostedEvent() || !b.expanded.empty() || b.hasWaited) return;
    const uint32_t now = Now();
    uint32_t wait;
    if (untilMs != 0) {
        const int32_t left = int32_t(untilMs - now);
        NoteSleep();
        if (left <= 0) return;
        wait = uint32_t(left);
    } else {
        if (b.dryPolls++ == 0) b.dryPollSince = now;
        // Inside a timed wait the poll only looks; a loop that waits for the player alone sleeps.
        if (b.dryPolls <= DRY_POLLS_BEFORE_SLEEP) return;
        if (b.reportTimes && !b.reportedWait) {
            b.reportedWait = true;
            ReportTime("waiting for the player", now - b.dryPollSince);
        }
        wait = TICK_MS - now % TICK_MS;
    }
    // Waiting without taking the event returns at once on SDL's own marker in the queue; the
    // event taken is handed out by the next poll.
    if (b.videoUp)
        b.hasWaited = SDL_WaitEventTimeout(&b.waited, int(wait)) == 1;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    if (untilMs != 0) NoteSleep();
    EndIfSignalled();
}

void HostSleepUntil(uint32_t untilMs)
{
    RenderIfNeeded();
    const int32_t left = int32_t(untilMs - Now());
    if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
    NoteSleep();
    EndIfSignalled();
}

// ---- Boxes, help, settings, exit --------------------------------------------------------------

HostBoxChoice HostMessageBox(const char* textGbk, const char* titleGbk, HostBoxButtons buttons, HostBoxIcon icon)
{
    Backend& b = g_backend;
    if (!b.renderer || !EnsureTexture(b.texture ? b.textureWidth : b.width, b.texture ? b.textureHeight : b.height)) {
        std::fprintf(stderr, "%s: %s\n", Utf8(titleGbk).c_str(), Utf8(textGbk).c_str());
        return HostBoxFallbackChoice(buttons);
    }
    const int width = b.textureWidth, height = b.textureHeight;
    const HostBoxLayout layout = LayOutHostBox(textGbk, titleGbk, buttons, icon, width, height);
    HostBoxState state;
    SDL_Cursor* gameCursor = SDL_GetCursor();
    SDL_SetCursor(SDL_GetDefaultCursor());
    std::vector<uint32_t> picture;
    bool redraw = true;
    while (!state.answered) {
        EndIfSignalled();
        if (redraw) {
            picture = b.shadow;
            DrawHostBox(layout, state, picture.data(), width, height);
            SDL_UpdateTexture(b.texture, nullptr, picture.data(), width * 4);
            b.dirty = {0, 0, 0, 0};  // the game's frame stays in the shadow until the box is gone
            Render();
            redraw = false;
        }
        SDL_Event sdl;
        // Woken at the game's tick at the latest, so that an end signal is seen.
        if (SDL_WaitEventTimeout(&sdl, int(TICK_MS)) == 1) redraw = BoxEvent(sdl, layout, &state, buttons);
    }
    SDL_SetCursor(gameCursor);
    b.dirty = {0, 0, width, height};
    Render();
    return state.choice;
}

bool HostShowHelp(const char*, HostHelpCommand command, int32_t) { return command == HOST_HELP_QUIT; }

bool HostSettingsOpen() { return !SettingsFilePath().empty(); }

bool HostSettingsRead(const char* name, uint32_t* value)
{
    const std::string path = SettingsFilePath();
    return !path.empty() && ReadSettingsValue(path, name, value);
}

bool HostSettingsWrite(const char* name, uint32_t value)
{
    const std::string path = SettingsFilePath();
    return !path.empty() && WriteSettingsValue(path, name, value);
}

void HostExitProcess(int code)
{
    CloseDown();
    std::exit(code);
}
