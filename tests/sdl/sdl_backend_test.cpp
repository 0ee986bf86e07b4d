// The SDL backend on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "host/host.h"
#include "host/message_box.h"
#include "host/sdl/sdl_internal.h"
#include "host/sdl/sdl_keys.h"

namespace {

class SdlBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        unsetenv("DISPLAY");  // message boxes must fall back, never wait for a person
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(HostOpenWindow("\xB2\xE2\xCA\xD4", 640, 480));  // GBK for a two-character title
    }
    void SetUp() override
    {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        HostEvent e;
        while (HostPollEvent(&e)) {}
    }

public:
    static HostEvent Next()
    {
        HostEvent e;
        EXPECT_TRUE(HostPollEvent(&e));
        return e;
    }
    static void Push(SDL_Event e)
    {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushKey(SDL_Keycode key, uint16_t mod)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        Push(e);
    }
    static uint32_t PixelAt(int x, int y)
    {
        const SDL_Rect frame = SdlHostFrameRect();
        SDL_Rect r{frame.x + x * frame.w / 640 + frame.w / 1280, frame.y + y * frame.h / 480 + frame.h / 960, 1, 1};
        uint32_t pixel = 0;
        SdlHostDrawFrame();
        EXPECT_EQ(SDL_RenderReadPixels(SdlHostRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
            << SDL_GetError();
        return pixel & 0xFFFFFF;
    }
};

TEST_F(SdlBackendTest, KeyCodes)
{
    const struct {
        SDL_Keycode key;
        uint16_t mod;
        SdlKeyAction::Kind kind;
        uint32_t code;
    } cases[] = {
        {SDLK_RETURN, 0, SdlKeyAction::KEY, 13},
        {SDLK_KP_ENTER, KMOD_NUM, SdlKeyAction::KEY, 13},
        {SDLK_ESCAPE, 0, SdlKeyAction::KEY, 27},
        {SDLK_BACKSPACE, 0, SdlKeyAction::KEY, 8},
        {SDLK_F1, 0, SdlKeyAction::KEY, 0x3B00},
        {SDLK_F10, 0, SdlKeyAction::KEY, 0x3B09},
        {SDLK_F11, 0, SdlKeyAction::NONE, 0},
        {SDLK_HOME, 0, SdlKeyAction::KEY, 0x4700},
        {SDLK_UP, 0, SdlKeyAction::KEY, 0x4800},
        {SDLK_PAGEUP, 0, SdlKeyAction::KEY, 0x4900},
        {SDLK_LEFT, 0, SdlKeyAction::KEY, 0x4B00},
        {SDLK_RIGHT, 0, SdlKeyAction::KEY, 0x4D00},
        {SDLK_END, 0, SdlKeyAction::KEY, 0x4F00},
        {SDLK_DOWN, 0, SdlKeyAction::KEY, 0x5000},
        {SDLK_PAGEDOWN, 0, SdlKeyAction::KEY, 0x5100},
        {SDLK_INSERT, 0, SdlKeyAction::KEY, 0x5200},
        {SDLK_DELETE, 0, SdlKeyAction::KEY, 0x5300},
        {SDLK_KP_8, 0, SdlKeyAction::KEY, 0x4800},  // keypad without Num Lock
        {SDLK_KP_8, KMOD_NUM, SdlKeyAction::NONE, 0},  // with it: a typed digit
        {SDLK_a, 0, SdlKeyAction::NONE, 0},  // letters come as typed text
        {SDLK_x, KMOD_LALT, SdlKeyAction::MENU_COMMAND, 1},
        {SDLK_a, KMOD_RALT, SdlKeyAction::MENU_COMMAND, 2},
        {SDLK_RETURN, KMOD_LALT, SdlKeyAction::TOGGLE_FULLSCREEN, 0},
        {SDLK_q, KMOD_LALT, SdlKeyAction::NONE, 0},
        {SDLK_F2, KMOD_LALT, SdlKeyAction::KEY, 0x3B01},
    };
    for (const auto& c : cases) {
        const SdlKeyAction a = MapSdlKeyDown(c.key, c.mod);
        EXPECT_EQ(a.kind, c.kind) << SDL_GetKeyName(c.key) << " mod " << c.mod;
        EXPECT_EQ(a.code, c.code) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    }
    EXPECT_TRUE(SdlTextSuppressed(KMOD_LALT));
    EXPECT_FALSE(SdlTextSuppressed(KMOD_SHIFT | KMOD_NUM));
}

TEST_F(SdlBackendTest, FrameIsShownThroughThePaletteAndAPaletteChangeShowsItAgain)
{
    std::vector<uint8_t> pixels(640 * 480, 1);
    pixels[479 * 640 + 639] = 2;  // bottom right
    HostRgb palette[256] = {};
    palette[1] = {0x12, 0x34, 0x56};
    palette[2] = {0xFF, 0, 0};
    HostFrame frame{pixels.data(), 640, 640, 480, palette};
    HostPresent(frame, 0, 0, 640, 480);
    EXPECT_EQ(PixelAt(0, 0), 0x123456u);
    EXPECT_EQ(PixelAt(639, 479), 0xFF0000u);

    // Only one pixel's rectangle is given, but the new palette changes the whole picture.
    palette[1] = {0, 0x80, 0};
    HostPresent(frame, 639, 479, 1, 1);
    EXPECT_EQ(PixelAt(10, 10), 0x008000u);
    // A bottom-up frame, as the surfaces are kept.
    pixels[0] = 2;
    HostFrame upside{pixels.data() + 479 * 640, -640, 640, 480, palette};
    HostPresent(upside, 0, 479, 1, 1);  // row 479 of the frame is pixels[0]
    EXPECT_EQ(PixelAt(0, 479), 0xFF0000u);
    const SDL_Rect r = SdlHostFrameRect();
    EXPECT_EQ(r.w * 480, r.h * 640);  // aspect ratio kept
}

TEST_F(SdlBackendTest, EventsBecomeGameEventsOneAtATime)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "\xE6\xB2\xB3x");  // UTF-8 of a character whose GBK is BA D3
    Push(e);
    PushKey(SDLK_F10, 0);
    PushKey(SDLK_x, KMOD_LALT);
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    Push(e);
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = -4;
    e.button.y = 7;
    Push(e);
    SDL_zero(e);
    e.type = SDL_QUIT;
    Push(e);

    const struct {
        HostEventKind kind;
        uint32_t code;
    } expected[] = {{HOST_EVENT_KEY, 0xBA},
                    {HOST_EVENT_KEY, 0xD3},
                    {HOST_EVENT_KEY, 'x'},
                    {HOST_EVENT_KEY, 0x3B09},
                    {HOST_EVENT_MENU_COMMAND, 1}};
    for (const auto& x : expected) {
        const HostEvent got = Next();
        EXPECT_EQ(got.kind, x.kind);
        EXPECT_EQ(got.code, x.code);
    }
    HostEvent move = Next();
    EXPECT_EQ(move.kind, HOST_EVENT_MOUSE_MOVE);
    const SDL_Rect r = SdlHostFrameRect();
    EXPECT_EQ(move.x, (100 - r.x) * 640 / r.w);
    EXPECT_EQ(move.y, (50 - r.y) * 480 / r.h);
    HostEvent down = Next();
    EXPECT_EQ(down.kind, HOST_EVENT_BUTTON_DOWN);
    EXPECT_EQ(down.code, HOST_BUTTON_RIGHT);
    EXPECT_LT(down.x, 0);  // left of the picture: outside
    EXPECT_EQ(Next().kind, HOST_EVENT_CLOSE);
}

TEST_F(SdlBackendTest, PostedNoticeWakesAnIdleWait)
{
    std::thread audio([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        HostEvent e;
        e.kind = HOST_EVENT_MUSIC_ENDED;
        e.flags = 1;
        e.device = 3;
        HostPostEvent(e);
    });
    const uint32_t start = HostMilliseconds();
    HostEvent e;
    while (!HostPollEvent(&e) && HostMilliseconds() - start < 5000) HostIdle(start + 5000);
    audio.join();
    EXPECT_LT(HostMilliseconds() - start, 2500u);
    EXPECT_EQ(e.kind, HOST_EVENT_MUSIC_ENDED);
    EXPECT_EQ(e.device, 3);
}

TEST_F(SdlBackendTest, WaitsKeepTheirTime)
{
    const uint32_t start = HostMilliseconds();
    HostSleepUntil(start + 30);
    EXPECT_GE(HostMilliseconds() - start, 30u);
    HostIdle(HostMilliseconds() + 20);
    HostIdle(0);
    EXPECT_GE(HostMilliseconds() - start, 30u);
}

// What the window showed at a point of the box's title bar while the box was open.
HostBoxLayout g_boxLayout;
uint32_t g_titleBarSeen = 0;

void WatchTitleBar()
{
    const HostBoxRect& bar = g_boxLayout.titleBar;
    g_titleBarSeen = SdlBackendTest::PixelAt(bar.x + bar.w - 2, bar.y + 1);
}

TEST_F(SdlBackendTest, MessageBoxIsDrawnInTheWindowAndAnsweredThere)
{
    std::vector<uint8_t> pixels(640 * 480, 1);
    HostRgb palette[256] = {};
    palette[1] = {0x12, 0x34, 0x56};
    HostPresent(HostFrame{pixels.data(), 640, 640, 480, palette}, 0, 0, 640, 480);
    const auto key = [](SDL_Keycode k) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    };
    const auto windowClose = [] {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(SdlHostWindow());
        return e;
    };
    const auto quit = [] {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_QUIT;
        return e;
    };
    const auto mouse = [](Uint32 type, int button) {  // a left button over button n of the box
        const HostBoxRect& r = g_boxLayout.buttons[button].rect;
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.windowID = SDL_GetWindowID(SdlHostWindow());
        e.button.x = r.x + r.w / 2;  // the dummy display holds the window at scale 1
        e.button.y = r.y + r.h / 2;
        return e;
    };
    struct Case {
        const char* what;
        HostBoxButtons buttons;
        std::vector<SDL_Event> events;
        HostBoxChoice choice;
    };
    g_boxLayout = LayOutHostBox("a", "b", HOST_BOX_RETRY_CANCEL, HOST_ICON_WARNING, 640, 480);
    const Case cases[] = {
        {"Escape", HOST_BOX_OK_CANCEL, {key(SDLK_ESCAPE)}, HOST_CHOICE_CANCEL},
        {"Enter", HOST_BOX_OK_CANCEL, {key(SDLK_RETURN)}, HOST_CHOICE_OK},
        {"Tab, Enter", HOST_BOX_OK_CANCEL, {key(SDLK_TAB), key(SDLK_KP_ENTER)}, HOST_CHOICE_CANCEL},
        {"Escape in an OK box", HOST_BOX_OK, {key(SDLK_ESCAPE)}, HOST_CHOICE_OK},
        {"the window closed", HOST_BOX_OK_CANCEL, {windowClose()}, HOST_CHOICE_OK},
        {"the session ends", HOST_BOX_RETRY_CANCEL, {quit()}, HOST_CHOICE_CANCEL},
        {"a click on Retry",
         HOST_BOX_RETRY_CANCEL,
         {mouse(SDL_MOUSEBUTTONDOWN, 0), mouse(SDL_MOUSEBUTTONUP, 0)},
         HOST_CHOICE_RETRY},
    };
    SdlHostSetPresentHook(WatchTitleBar);
    for (const Case& c : cases) {
        g_boxLayout = LayOutHostBox("a", "b", c.buttons, HOST_ICON_WARNING, 640, 480);
        g_titleBarSeen = 0;
        for (const SDL_Event& e : c.events) Push(e);
        EXPECT_EQ(HostMessageBox("a", "b", c.buttons, HOST_ICON_WARNING), c.choice) << c.what;
        EXPECT_EQ(g_titleBarSeen, 0x123456u) << c.what << ": the frame is back";
    }
    SdlHostSetPresentHook(nullptr);
    // The box itself is on the screen while it is open: its first picture is read back, and the
    // hook then answers it.
    static bool answered;
    answered = false;
    SdlHostSetPresentHook([] {
        WatchTitleBar();
        if (answered) return;
        answered = true;
        EXPECT_EQ(g_titleBarSeen, 0x000080u) << "the box's title bar";
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    });
    EXPECT_EQ(HostMessageBox("a", "b", HOST_BOX_OK, HOST_ICON_INFO), HOST_CHOICE_OK);
    SdlHostSetPresentHook(nullptr);
    EXPECT_TRUE(answered);
    EXPECT_EQ(g_titleBarSeen, 0x123456u);

    // Minimized and restored while the box was open: the game hears both afterwards, or it would
    // think its window still minimized and stop drawing.
    for (Uint8 event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(SdlHostWindow());
        Push(e);
    }
    PushKey(SDLK_ESCAPE, 0);
    EXPECT_EQ(HostMessageBox("a", "b", HOST_BOX_OK, HOST_ICON_INFO), HOST_CHOICE_OK);
    EXPECT_EQ(Next().kind, HOST_EVENT_MINIMIZED);
    EXPECT_EQ(Next().kind, HOST_EVENT_RESTORED);
    EXPECT_FALSE(HostShowHelp("ROZE95.VUR", HOST_HELP_CONTEXT, 380));
}

// Without a window (run alone in a fresh process, before any window was opened) the text goes to
// standard error, so an error is never lost, and the box answers its safe button.
TEST(SdlNoWindowTest, TheBoxTextGoesToStandardError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(HostMessageBox("\xB4\xED", "\xB2\xE2\xCA\xD4", HOST_BOX_RETRY_CANCEL, HOST_ICON_WARNING)),
                ::testing::ExitedWithCode(HOST_CHOICE_CANCEL), "测试: 错");
    EXPECT_EXIT(std::exit(HostMessageBox("a", "b", HOST_BOX_OK, HOST_ICON_INFO)),
                ::testing::ExitedWithCode(HOST_CHOICE_OK), "b: a");
}

// SIGTERM ends the program at once, without the confirmation, even while a box waits.
TEST_F(SdlBackendTest, TermSignalEndsTheProgramWithoutAsking)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program's own handler, not the default action, must do it: SDL's handler (installed
    // when a subsystem starts on a default action) would only ask to close.
    struct sigaction action {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_NE(action.sa_handler, SIG_DFL);
    const auto signalSoon = [] {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(getpid(), SIGTERM);
        }).detach();
    };
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            SDL_InitSubSystem(SDL_INIT_AUDIO);
            signalSoon();
            HostMessageBox("a", "b", HOST_BOX_OK_CANCEL, HOST_ICON_INFO);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            signalSoon();
            for (;;) {
                HostEvent e;
                if (!HostPollEvent(&e)) HostIdle(0);
            }
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace

// The shell and the input module on the real backend: a close request through the pump reaches
// the confirmation, and Escape there lets the game go on.
#include "platform/input.h"
#include "platform/shell.h"

namespace {

TEST_F(SdlBackendTest, CloseRequestThroughTheShellIsConfirmedFirst)
{
    ASSERT_EQ(InitInstance(1, 0), 1);
    ASSERT_EQ(CreateGraphics(), 0);
    ResetSurfaceStates();
    LoadGameCursors();
    SetCloseCallback(ProgramCloseCallback);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    Push(e);
    PushKey(SDLK_ESCAPE, 0);  // answers the confirmation: Cancel
    PushKey(SDLK_RETURN, 0);  // the game's
    EXPECT_EQ(WaitKey(), 13);
    EXPECT_EQ(GetCloseCallback(), ProgramCloseCallback);
    ResetShellState();
    ResetInputModule();
    ResetSurfaceModule();
}

}  // namespace

// The start-up on the real backend, from the world as the program finds it at load (zeroed
// memory): what the window receives is read back through the renderer after every present.
#include "flow/startup.h"
#include "platform/files.h"
#include "support/temp_dirs.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/game_state.h"

namespace {

struct SplashWatch {
    std::vector<uint32_t> expected;  // the splash at its full palette, RGB per logical pixel
    uint32_t shownAt = 0, goneAt = 0;
    bool shown = false;
};
SplashWatch g_splashWatch;

bool WindowShowsSplash()
{
    const SDL_Rect r = SdlHostFrameRect();
    std::vector<uint32_t> window(size_t(r.w) * size_t(r.h));
    if (r.w <= 0 || SDL_RenderReadPixels(SdlHostRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, window.data(), r.w * 4) != 0)
        return false;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if ((window[size_t(y * r.h / 480) * r.w + x * r.w / 640] & 0xFFFFFF) != g_splashWatch.expected[y * 640 + x])
                return false;
    return true;
}

// The size menu of a large display (the dummy driver's is 1024 x 768): the pointer of SDL's
// dummy driver cannot be moved, so the menu's first row (640 x 480) is chosen for the player on a
// frame the menu shows. Exposure notices from outside make the game show frames while it waits.
std::atomic<bool> g_sizeMenuGone{false};
std::thread g_exposer;

void AnswerSizeMenu()
{
    if (dynamic_cast<PopupMenuWindow*>(g_windowManager.front) == nullptr) {
        if (g_exposer.joinable()) g_sizeMenuGone = true;
        return;
    }
    g_modalResult = 0;
    if (!g_exposer.joinable()) {
        g_exposer = std::thread([] {
            while (!g_sizeMenuGone) {
                HostEvent exposed{};
                exposed.kind = HOST_EVENT_EXPOSED;
                HostPostEvent(exposed);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
}

void WatchSplash()
{
    AnswerSizeMenu();
    SplashWatch& w = g_splashWatch;
    const bool splash = WindowShowsSplash();
    if (splash && !w.shown) {
        w.shown = true;
        w.shownAt = HostMilliseconds();
    } else if (!splash && w.shown && w.goneAt == 0) {
        w.goneAt = HostMilliseconds();
    }
}

TEST_F(SdlBackendTest, TheSplashReachesTheWindowAndStaysForItsPause)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ScopedGameDirs dirs;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = config ? config : "";
    setenv("XDG_CONFIG_HOME", dirs.Root().c_str(), 1);  // the settings file, not the user's
    SetDataDirectory(FreeDataSetDirectory().c_str());
    const std::vector<uint8_t> picture = ReadTestFile(FreeDataSetDirectory() + "/QUILMOR.HN");
    ASSERT_EQ(picture.size(), SPLASH_FILE_SIZE);
    // Pixel 16 + t shows triple t (blue, red, green); the ends of the palette are the display's.
    const auto& palette = SplashPalette();
    g_splashWatch = SplashWatch{};
    for (uint8_t p : picture) {
        const HostRgb c = p >= 16 && p < 256 - STATIC_PALETTE_HALF
                              ? HostRgb{palette[3 * (p - 16) + 1], palette[3 * (p - 16) + 2], palette[3 * (p - 16)]}
                              : SystemPaletteColour(p);
        g_splashWatch.expected.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    std::memset(&g_gameState, 0, sizeof g_gameState);
    std::memset(&g_worldHeader, 0, sizeof g_worldHeader);
    std::memset(g_cityInfos, 0, sizeof g_cityInfos);

    ASSERT_EQ(InitInstance(1, 0), 1);
    SdlHostSetPresentHook(WatchSplash);
    InitGame();
    SdlHostSetPresentHook(nullptr);
    g_sizeMenuGone = true;
    if (g_exposer.joinable()) g_exposer.join();

    EXPECT_TRUE(g_splashWatch.shown);
    EXPECT_NE(g_splashWatch.goneAt, 0u);  // faded out again
    // One message pause at the initial message speed: 12 tenths, unless clicked.
    EXPECT_GE(g_splashWatch.goneAt - g_splashWatch.shownAt, 1000u);
    EXPECT_EQ(GetMessageSpeed(), 3u);
    EXPECT_EQ(std::memcmp(&g_cityInfos[0], GetBuiltInCityInfo(1), sizeof(CityInfo)), 0);
    ResetStartup();
    ResetShellState();
    ResetInputModule();
    ResetSurfaceModule();
    if (config)
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
