/*
 * Turns host events into key and button state that callers poll, and builds the waits on top of
 * it. PumpUntil takes one event and Dispatch hands it to the installed window procedure or to
 * LibraryWindowProc, which fills the key ring and button bits or calls the close and surface
 * handlers. Queries such as PollKeyPending and ReadMouseState pump before they look, so a loop
 * around them lets input arrive. WaitFrameTick instead sleeps and leaves events waiting at the
 * host.
 */
#include "platform/input.h"

#include "platform/surface.h"

KeyQueue g_keyQueue;
uint32_t g_buttonState = 0;
int g_frameCounter = 0;

namespace {

CloseCallback g_closeCallback = nullptr;
WindowProc g_windowProc = nullptr;
// Presses no read of the buttons has reported yet. A press and its release can both be pumped
// before the next read (a quick click while the game was busy, or one pumped by a key read); the
// next read still reports the button down once, so no click is lost between two reads.
uint32_t g_unreadPresses = 0;

// The signed difference keeps the test right when the millisecond counter wraps: now 5 against
// deadline 0xFFFFFFFB gives 10, so it is reached. Both times must lie within 2^31 ms of each
// other.
bool Reached(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) >= 0; }

// Ring buffer insert. The separate count tells a full ring from an empty one, since both have
// equal read and write indices.
void QueueKey(uint32_t code)
{
    if (g_keyQueue.count >= KEY_QUEUE_SIZE) return;  // a full queue drops the key
    g_keyQueue.codes[g_keyQueue.writeIndex] = uint16_t(code);
    g_keyQueue.writeIndex = (g_keyQueue.writeIndex + 1) % KEY_QUEUE_SIZE;
    ++g_keyQueue.count;
}

// Does not test for an empty queue: callers must have seen count > 0, or count would go negative.
uint16_t TakeKey()
{
    const uint16_t code = g_keyQueue.codes[g_keyQueue.readIndex];
    g_keyQueue.readIndex = (g_keyQueue.readIndex + 1) % KEY_QUEUE_SIZE;
    --g_keyQueue.count;
    return code;
}

void UpdateButtons(const HostEvent& event, bool reportPress)
{
    const uint32_t bits = event.code & (BUTTON_LEFT | BUTTON_RIGHT);
    if (event.kind == HOST_EVENT_BUTTON_DOWN) {
        g_buttonState |= bits;
        // Kept apart from g_buttonState because the release clears the bit there, while this one
        // stays until ReadMouseState reports it.
        if (reportPress) g_unreadPresses |= bits;
    } else
        g_buttonState &= ~bits;
}

void Dispatch(const HostEvent& event) { (g_windowProc ? g_windowProc : LibraryWindowProc)(event); }

// One event, or an idle until the deadline (0: one poll interval) when there is none.
void PumpUntil(uint32_t deadline)
{
    HostEvent event;
    if (HostPollEvent(&event))
        Dispatch(event);
    else
        HostIdle(deadline);
}

}  // namespace

void LibraryWindowProc(const HostEvent& event)
{
    switch (event.kind) {
        case HOST_EVENT_KEY: QueueKey(event.code); break;
        case HOST_EVENT_BUTTON_DOWN:
        case HOST_EVENT_BUTTON_UP: UpdateButtons(event, true); break;
        case HOST_EVENT_CLOSE:
            // Cleared while it runs, so a second close request meanwhile is not answered.
            if (CloseCallback callback = g_closeCallback) {
                g_closeCallback = nullptr;
                callback();
                // Puts the callback back unless it installed another one itself or the surface is
                // exiting.
                if (!g_closeCallback && !g_surfaceExiting) g_closeCallback = callback;
            }
            break;
        case HOST_EVENT_EXPOSED: RepaintSurfaces(); break;
        case HOST_EVENT_MINIMIZED: SetSurfaceMinimized(1); break;
        case HOST_EVENT_RESTORED: SetSurfaceMinimized(0); break;
        default: break;
    }
}

void PumpMessage() { PumpUntil(0); }

void FlushInput(int mode)
{
    if (mode == 1) {
        while (PollKeyPending()) TakeKey();
    } else if (mode == 2) {
        // Everything queued now; presses only change the button state, no window sees them.
        HostEvent event;
        // The bound ends the flush even if the host keeps delivering events.
        for (int taken = 0; taken < 4096 && HostPollEvent(&event); ++taken) {
            if (event.kind == HOST_EVENT_BUTTON_DOWN || event.kind == HOST_EVENT_BUTTON_UP)
                UpdateButtons(event, false);
            else
                Dispatch(event);
        }
    }
}

// Pumps one event even when keys are already queued. That event need not be a key, so 0 means only
// that none is queued yet.
int PollKeyPending()
{
    PumpMessage();
    return g_keyQueue.count > 0 ? 1 : 0;
}

uint16_t WaitKey()
{
    while (!PollKeyPending()) {}
    return TakeKey();
}

// A return of 0 stands for no key.
uint16_t TakeKeyIfPending() { return PollKeyPending() ? TakeKey() : 0; }
uint16_t ReadKey() { return TakeKeyIfPending(); }

void DrainKeys()
{
    while (PollKeyPending()) TakeKey();
}

int IsKeyPending() { return PollKeyPending(); }

void FlushKeys()
{
    // Moves the keys still held by the host into the queue first, so that the drain removes them
    // too.
    FlushInput(2);
    DrainKeys();
}

uint32_t ReadMouseState(int* x, int* y)
{
    PumpMessage();
    int px, py;
    HostGetPointer(&px, &py);
    const SurfaceState& s = CurrentSurfaceState();
    const bool outside = px < 0 || py < 0 || px >= s.width || py >= s.height;
    if (outside) {
        px = px < 0 ? 0 : (px >= s.width ? s.width - 1 : px);
        py = py < 0 ? 0 : (py >= s.height ? s.height - 1 : py);
        // A button held while the pointer leaves reads as up after it returns, until a new press
        // arrives. The position is clamped to the edge: on a surface 640 wide, x = 700 becomes
        // 639.
        g_buttonState = 0;
        g_unreadPresses = 0;
    }
    if (x) *x = px;
    if (y) *y = py;
    // After a quick left click with both events pumped, g_buttonState is 0 and g_unreadPresses is
    // 1: this read returns 1 and the next returns 0.
    const uint32_t buttons = g_buttonState | g_unreadPresses;
    g_unreadPresses = 0;
    return buttons;
}

uint32_t ReadPointerAndButtons(int* x, int* y) { return ReadMouseState(x, y); }
int IsLeftButtonDown() { return (ReadMouseState(nullptr, nullptr) & BUTTON_LEFT) ? 1 : 0; }
int IsRightButtonDown() { return (ReadMouseState(nullptr, nullptr) & BUTTON_RIGHT) ? 1 : 0; }
int IsAnyButtonDown() { return (IsLeftButtonDown() || IsRightButtonDown()) ? 1 : 0; }
int AreBothButtonsDown() { return (IsLeftButtonDown() && IsRightButtonDown()) ? 1 : 0; }

uint32_t GetTick50ms() { return HostMilliseconds() / 50; }

// Three sixtieths make 50 ms; a single one is cut to 16 ms.
uint32_t WaitSixtieths(int n) { return WaitUntilTime(HostMilliseconds() + SixtiethsToMs(n)); }

uint32_t WaitUntilTime(uint32_t deadline)
{
    if (deadline == 0) deadline = 1;  // 0 means "no deadline" to HostIdle
    uint32_t now = HostMilliseconds();
    while (!Reached(now, deadline)) {
        PumpUntil(deadline);
        now = HostMilliseconds();
    }
    return now;
}

void WaitFrameTick()
{
    // Two calls out of three return at once and the third waits for the next 50 ms tick. At 120 ms
    // the tick is 2, so that call sleeps until 150 ms.
    g_frameCounter = (g_frameCounter + 1) % 3;
    if (g_frameCounter != 0) return;
    // Sleeps to the next tick instead of spinning; still takes no events.
    const uint32_t tick = GetTick50ms();
    while (GetTick50ms() == tick) HostSleepUntil((tick + 1) * 50);
}

void WaitFrames(int n)
{
    for (int i = 0; i < n; ++i) WaitFrameTick();
}

void WaitButtonsReleased()
{
    while (IsAnyButtonDown()) {}
}

void WaitForClick()
{
    while (!IsAnyButtonDown()) {}
    // Waiting for the release keeps the same press from counting as the next click.
    WaitButtonsReleased();
}

void WaitKeyOrButton()
{
    while (!IsKeyPending() && !IsAnyButtonDown()) {}
    FlushKeys();
}

void WaitForClickOrKey()
{
    WaitKeyOrButton();
    WaitButtonsReleased();
    FlushKeys();
}

int PollClickOrKey()
{
    FlushKeys();
    int seen = 0;
    if (IsAnyButtonDown()) {
        seen = 1;
        // Holds on until the release, but leaves early when both buttons are down.
        while (IsAnyButtonDown() && !AreBothButtonsDown()) {}
    }
    if (IsKeyPending()) seen = 1;
    FlushKeys();
    return seen;
}

int WaitTenthsOrClick(int tenths)
{
    // Six frames are two 50 ms ticks, or one tenth of a second: tenths = 5 gives 30 rounds, about
    // half a second.
    for (int round = 0; round < 6 * tenths; ++round) {
        WaitFrames(1);
        if (PollClickOrKey()) return 1;
    }
    return 0;
}

int WaitTenthsOrClick2(int tenths) { return WaitTenthsOrClick(tenths); }

int WaitMessagePauseAtSpeed(int n, int speed)
{
    // Speed 0 skips the pause without polling input. Otherwise n = 2 at speed 3 waits up to 24
    // tenths, or 2.4 seconds.
    if (speed == 0) return 0;
    return WaitTenthsOrClick(n * speed * 4);
}

uint32_t g_messagePauseSpeed = 0;

void SetMessagePauseSpeed(uint32_t speed) { g_messagePauseSpeed = speed; }

int WaitMessagePause(int n) { return WaitMessagePauseAtSpeed(n, static_cast<int>(g_messagePauseSpeed)); }

void SetCloseCallback(CloseCallback callback) { g_closeCallback = callback; }
CloseCallback GetCloseCallback() { return g_closeCallback; }
void SetWindowProc(WindowProc proc) { g_windowProc = proc; }

void ResetInputState()
{
    g_keyQueue = KeyQueue{};
    g_buttonState = 0;
    g_unreadPresses = 0;
}

void ResetInputModule()
{
    ResetInputState();
    g_frameCounter = 0;
    g_closeCallback = nullptr;
    g_windowProc = nullptr;
}
