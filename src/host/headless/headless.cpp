// The headless backend: the host interface on a virtual clock, with scripted input and logs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "host/headless/headless_internal.h"
#include "host/message_box.h"
#include "host/png_image.h"
#include "host/posted_events.h"

namespace headless {
namespace {

// Reads of the clock in a row without idling or sleeping after which the clock steps by 1 ms, so
// that code spinning on the clock alone still ends.
constexpr uint32_t CLOCK_SPIN_READS = 10000;

// The signed difference keeps the order right when the 32-bit clock wraps: now 5 and deadline
// 0xFFFFFFFB differ by 10, so the deadline counts as reached. It holds while the two are less than
// 2^31 ms apart.
bool Reached(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) >= 0; }

// AT_TIME, WHEN and IDLE are gates that hold back everything queued behind them; DO runs and is
// passed in the same poll; an EVENT ends the poll.
enum class StepKind { EVENT, AT_TIME, WHEN, DO, IDLE };

struct Step {
    StepKind kind;
    HostEvent event;
    uint32_t value = 0;  // AT_TIME: the time; IDLE: polls left
    std::function<bool()> condition;
    std::function<void()> action;
};

struct Timer {
    TimerId id;
    uint32_t at;
    std::function<void()> action;
};

// Everything that Reset returns to its default by assigning a fresh State. Data that must outlive
// a reset has to stay outside.
struct State {
    uint32_t clock = 0;
    uint32_t spinReads = 0;
    uint32_t pollStep = 1;

    HostSize display{1024, 768};
    bool windowOpen = false;
    std::string title;
    HostSize windowSize{0, 0};
    HostPlacement placement = HOST_PLACE_KEEP;

    int screenWidth = 0, screenHeight = 0;
    std::vector<uint8_t> screen;
    std::array<HostRgb, 256> palette{};
    bool paletteShown = false;
    std::vector<PresentRecord> presents;
    std::vector<std::array<HostRgb, 256>> paletteChanges;

    std::vector<int> cursorLog;
    std::map<HostCursor, int> liveCursors;  // handle -> resource id
    HostCursor nextCursor = 1;

    std::deque<Step> script;
    int pointerX = 0, pointerY = 0;
    uint64_t polls = 0;
    // Polls without an event since the last one delivered, counted while the script is empty.
    uint64_t dryPolls = 0;

    WatchdogLimits limits;
    std::function<void(const std::string&)> report;
    bool watchdogFired = false;

    std::deque<HostBoxChoice> boxAnswers;
    std::vector<BoxRecord> boxes;
    std::vector<HelpRecord> help;

    std::map<std::string, std::string> settings;
    bool settingsAvailable = true;

    bool exited = false;
    int exitCode = 0;

    std::vector<Timer> timers;  // sorted by time, then by id
    TimerId nextTimer = 1;
};

State g_state;
// Kept outside State so that registered hooks survive the Reset that calls them.
std::vector<void (*)()> g_resetHooks;

// Reports and then throws. The flag is set first, so polls or clock steps made while the stack
// unwinds return normally instead of throwing again. It stays set until Reset.
void FireWatchdog(const std::string& reason)
{
    if (g_state.watchdogFired) return;  // already unwinding
    g_state.watchdogFired = true;
    if (g_state.report) g_state.report(reason);
    throw WatchdogAbort{reason};
}

void CheckTimeLimit()
{
    if (g_state.limits.timeLimitMs != 0 && g_state.clock >= g_state.limits.timeLimitMs)
        FireWatchdog("the virtual clock passed the time limit of " + std::to_string(g_state.limits.timeLimitMs) +
                     " ms");
}

// The earliest moment after now at which something is due: a timer or a timed script step.
bool NextDue(uint32_t* at)
{
    bool found = false;
    if (!g_state.timers.empty()) {
        *at = g_state.timers.front().at;
        found = true;
    }
    // Looking at the front step is enough, since later steps cannot run before it. Its time may
    // already have passed, so the caller must compare the result with the clock.
    if (!g_state.script.empty() && g_state.script.front().kind == StepKind::AT_TIME) {
        const uint32_t t = g_state.script.front().value;
        if (!found || int32_t(t - *at) < 0) *at = t;
        found = true;
    }
    return found;
}

void RunDueTimers()
{
    while (!g_state.timers.empty() && Reached(g_state.clock, g_state.timers.front().at)) {
        // The timer leaves the list before its action runs, because the action may add or cancel
        // timers and so move the elements. The loop then looks at the new front, so an action that
        // re-arms itself must choose a later time or the loop does not end.
        Timer timer = std::move(g_state.timers.front());
        g_state.timers.erase(g_state.timers.begin());
        timer.action();
    }
}

// The clock is set before the timers run so that their actions read the new time. The limit is
// checked last, so timers due at that moment still run before the watchdog throws.
void SetClock(uint32_t ms)
{
    g_state.clock = ms;
    g_state.spinReads = 0;
    RunDueTimers();
    CheckTimeLimit();
}

void AddStep(Step step) { g_state.script.push_back(std::move(step)); }

void AddEvent(HostEventKind kind, int x, int y, uint32_t code)
{
    Step step{StepKind::EVENT, {}, 0, {}, {}};
    step.event.kind = kind;
    step.event.x = x;
    step.event.y = y;
    step.event.code = code;
    AddStep(std::move(step));
}

// Runs the script up to its next event; false when the next step is not due yet.
bool TakeScripted(HostEvent* event)
{
    while (!g_state.script.empty()) {
        Step& step = g_state.script.front();
        switch (step.kind) {
            case StepKind::AT_TIME:
                if (!Reached(g_state.clock, step.value)) return false;
                break;
            case StepKind::WHEN:
                if (!step.condition()) return false;
                break;
            case StepKind::IDLE:
                // Counts only polls that reach the script. With 2, two polls return false and the
                // third passes on to the next step.
                if (step.value > 0) {
                    --step.value;
                    return false;
                }
                break;
            case StepKind::DO: {
                // Moved out and popped before the call, so the action may queue further steps or
                // reset the script. The continue skips the pop below, which would otherwise drop
                // the following step.
                std::function<void()> action = std::move(step.action);
                g_state.script.pop_front();
                action();
                continue;
            }
            case StepKind::EVENT:
                *event = step.event;
                g_state.script.pop_front();
                return true;
        }
        g_state.script.pop_front();
    }
    return false;
}

}  // namespace

// Also clears the watchdog limits, the timers and the script, so these are set up after the call.
// The posted events are cleared separately because they are not part of g_state, and the hooks run
// last, on the fresh state.
void Reset()
{
    g_state = State{};
    ClearPostedEvents();
    for (auto hook : g_resetHooks) hook();
}

uint32_t Now() { return g_state.clock; }
void AdvanceTo(uint32_t ms)
{
    // Stop at every timer on the way so that its action sees its own time.
    while (!g_state.timers.empty() && Reached(ms, g_state.timers.front().at)) {
        const uint32_t at = g_state.timers.front().at;
        // An overdue timer runs at the present time rather than turning the clock back. From 100,
        // AdvanceTo(200) with timers at 120 and 150 sets the clock to 120, 150 and then 200.
        SetClock(Reached(g_state.clock, at) ? g_state.clock : at);
    }
    // A target in the past leaves the clock alone, as does one that a timer action has already
    // moved beyond.
    if (int32_t(ms - g_state.clock) > 0) SetClock(ms);
}
void Advance(uint32_t ms) { AdvanceTo(g_state.clock + ms); }
void SetPollStep(uint32_t ms) { g_state.pollStep = ms; }

void SetUsableDisplaySize(int width, int height) { g_state.display = {width, height}; }
bool IsWindowOpen() { return g_state.windowOpen; }
std::string WindowTitle() { return g_state.title; }
HostSize WindowSize() { return g_state.windowSize; }
HostPlacement WindowPlacement() { return g_state.placement; }

int ScreenWidth() { return g_state.screenWidth; }
int ScreenHeight() { return g_state.screenHeight; }
const std::vector<uint8_t>& ScreenPixels() { return g_state.screen; }
const std::array<HostRgb, 256>& ScreenPalette() { return g_state.palette; }
bool SaveScreenPng(const std::string& path)
{
    IndexedImage image;
    image.width = g_state.screenWidth;
    image.height = g_state.screenHeight;
    image.pixels = g_state.screen;
    image.palette = g_state.palette;
    return WriteIndexedPng(path, image);
}
const std::vector<PresentRecord>& Presents() { return g_state.presents; }
const std::vector<std::array<HostRgb, 256>>& PaletteChanges() { return g_state.paletteChanges; }
void ClearPresents()
{
    g_state.presents.clear();
    g_state.paletteChanges.clear();
}

const std::vector<int>& CursorLog() { return g_state.cursorLog; }
// The resource id last set, or -1 before the first. Destroying the cursor does not change the
// answer.
int CurrentCursor() { return g_state.cursorLog.empty() ? -1 : g_state.cursorLog.back(); }
int LiveCursorCount() { return int(g_state.liveCursors.size()); }

void Push(const HostEvent& event)
{
    Step step{StepKind::EVENT, event, 0, {}, {}};
    AddStep(std::move(step));
}
void MoveTo(int x, int y) { AddEvent(HOST_EVENT_MOUSE_MOVE, x, y, 0); }
void Press(int x, int y, uint32_t button)
{
    MoveTo(x, y);
    AddEvent(HOST_EVENT_BUTTON_DOWN, x, y, button);
}
void Release(int x, int y, uint32_t button) { AddEvent(HOST_EVENT_BUTTON_UP, x, y, button); }
void Click(int x, int y, uint32_t button)
{
    Press(x, y, button);
    Release(x, y, button);
}
void Key(uint32_t code) { AddEvent(HOST_EVENT_KEY, 0, 0, code); }
void Text(const std::string& gbkBytes)
{
    // Reading the bytes as unsigned keeps GBK bytes in 0x80..0xFF: 0xA1 becomes code 161, where a
    // signed char would extend to 0xFFFFFFA1. A double-byte character gives two key events.
    for (unsigned char c : gbkBytes) Key(c);
}
void CloseRequest() { AddEvent(HOST_EVENT_CLOSE, 0, 0, 0); }
void MenuCommand(uint32_t id) { AddEvent(HOST_EVENT_MENU_COMMAND, 0, 0, id); }
void AtTime(uint32_t ms) { AddStep(Step{StepKind::AT_TIME, {}, ms, {}, {}}); }
void When(std::function<bool()> condition) { AddStep(Step{StepKind::WHEN, {}, 0, std::move(condition), {}}); }
void Do(std::function<void()> action) { AddStep(Step{StepKind::DO, {}, 0, {}, std::move(action)}); }
void IdlePolls(uint32_t polls) { AddStep(Step{StepKind::IDLE, {}, polls, {}, {}}); }
bool ScriptDone() { return g_state.script.empty(); }
size_t PendingSteps() { return g_state.script.size(); }
uint64_t PollCount() { return g_state.polls; }
// Takes effect at once and queues no event, unlike MoveTo, whose position applies when the event
// is polled.
void SetPointer(int x, int y)
{
    g_state.pointerX = x;
    g_state.pointerY = y;
}

void SetWatchdog(const WatchdogLimits& limits, std::function<void(const std::string&)> report)
{
    g_state.limits = limits;
    g_state.report = std::move(report);
}

void QueueBoxAnswer(HostBoxChoice answer) { g_state.boxAnswers.push_back(answer); }
const std::vector<BoxRecord>& Boxes() { return g_state.boxes; }
const std::vector<HelpRecord>& HelpRequests() { return g_state.help; }

// Stores the text unchecked and regardless of SetSettingsAvailable, so malformed values can be set
// up too.
void SetSettingText(const std::string& name, const std::string& text) { g_state.settings[name] = text; }
bool GetSettingText(const std::string& name, std::string* text)
{
    auto it = g_state.settings.find(name);
    if (it == g_state.settings.end()) return false;
    *text = it->second;
    return true;
}
void SetSettingsAvailable(bool available) { g_state.settingsAvailable = available; }

bool HasExited() { return g_state.exited; }
int ExitCode() { return g_state.exitCode; }

TimerId AddTimer(uint32_t atMs, std::function<void()> action)
{
    const TimerId id = g_state.nextTimer++;
    // Inserts before the first strictly later timer, so timers with equal times fire in the order
    // they were added. One that is already due waits until the clock is next set or advanced.
    auto pos = std::find_if(g_state.timers.begin(), g_state.timers.end(),
                            [&](const Timer& t) { return int32_t(t.at - atMs) > 0; });
    g_state.timers.insert(pos, Timer{id, atMs, std::move(action)});
    return id;
}
// A timer that has fired is no longer in the list, so cancelling it, even from its own action,
// does nothing.
void CancelTimer(TimerId id)
{
    std::erase_if(g_state.timers, [id](const Timer& t) { return t.id == id; });
}
void AddResetHook(void (*hook)()) { g_resetHooks.push_back(hook); }

}  // namespace headless

using headless::g_state;

// ---- The host interface ------------------------------------------------------------------------

HostSize HostUsableDisplaySize() { return g_state.display; }

bool HostOpenWindow(const char* titleGbk, int width, int height)
{
    g_state.windowOpen = true;
    g_state.title = titleGbk ? titleGbk : "";
    g_state.windowSize = {width, height};
    return true;
}

void HostSetWindowSize(int width, int height, HostPlacement placement)
{
    g_state.windowSize = {width, height};
    g_state.placement = placement;
}

void HostPresent(const HostFrame& frame, int x, int y, int w, int h)
{
    // A new size starts from a blank screen and forgets the palette, which forces the full copy
    // below.
    if (frame.width != g_state.screenWidth || frame.height != g_state.screenHeight) {
        g_state.screenWidth = frame.width;
        g_state.screenHeight = frame.height;
        g_state.screen.assign(size_t(frame.width) * size_t(frame.height), 0);
        g_state.paletteShown = false;
    }
    bool paletteChanged = !g_state.paletteShown || !std::equal(g_state.palette.begin(), g_state.palette.end(),
                                                               frame.palette, [](const HostRgb& a, const HostRgb& b) {
                                                                   return a.r == b.r && a.g == b.g && a.b == b.b;
                                                               });
    // A new palette recolours every pixel on the screen, so the rectangle is widened to the whole
    // frame, and the record shows the widened one.
    if (paletteChanged) {
        std::copy(frame.palette, frame.palette + 256, g_state.palette.begin());
        g_state.paletteShown = true;
        g_state.paletteChanges.push_back(g_state.palette);
        x = 0;
        y = 0;
        w = frame.width;
        h = frame.height;
    }
    // The rectangle must lie inside the frame, as nothing is clipped here. The source advances by
    // rowStep while the copy is packed: at width 1024, row 2 and x 10 land at index 2058.
    for (int row = y; row < y + h; ++row) {
        const uint8_t* src = frame.pixels + ptrdiff_t(row) * frame.rowStep + x;
        std::copy(src, src + w, g_state.screen.begin() + ptrdiff_t(row) * frame.width + x);
    }
    g_state.presents.push_back({x, y, w, h, g_state.clock, paletteChanged});
}

HostCursor HostLoadCursor(int resourceId)
{
    const HostCursor handle = g_state.nextCursor++;
    g_state.liveCursors[handle] = resourceId;
    return handle;
}

void HostSetCursor(HostCursor cursor)
{
    auto it = g_state.liveCursors.find(cursor);
    // Unknown and destroyed handles are ignored. Repeats of the same resource are logged once, so
    // setting 3, 3, 5 logs 3, 5, even through different handles.
    if (it == g_state.liveCursors.end()) return;
    if (g_state.cursorLog.empty() || g_state.cursorLog.back() != it->second) g_state.cursorLog.push_back(it->second);
}

void HostDestroyCursor(HostCursor cursor) { g_state.liveCursors.erase(cursor); }

bool HostPollEvent(HostEvent* event)
{
    ++g_state.polls;
    // A budget of 0 means no limit; otherwise the first poll beyond the budget throws.
    if (g_state.limits.pollBudget != 0 && g_state.polls > g_state.limits.pollBudget)
        headless::FireWatchdog("the game polled more than " + std::to_string(g_state.limits.pollBudget) + " times");
    // Posted events go first, and while there is one the script is not touched, so its gates and
    // idle counts stand still.
    bool got = TakePostedEvent(event) || headless::TakeScripted(event);
    if (got) {
        g_state.dryPolls = 0;
        // The pointer moves when the event is taken, not when it is queued, so HostGetPointer
        // agrees with the event being handled.
        if (event->kind == HOST_EVENT_MOUSE_MOVE || event->kind == HOST_EVENT_BUTTON_DOWN ||
            event->kind == HOST_EVENT_BUTTON_UP) {
            g_state.pointerX = event->x;
            g_state.pointerY = event->y;
        }
        return true;
    }
    // The count grows only with an empty script; steps still waiting at a gate never trigger this
    // limit.
    if (g_state.script.empty() && ++g_state.dryPolls > g_state.limits.dryPolls && g_state.limits.dryPolls != 0)
        headless::FireWatchdog("the script ran dry and the game kept waiting for " +
                               std::to_string(g_state.limits.dryPolls) + " polls");
    return false;
}

void HostPostEvent(const HostEvent& event) { PushPostedEvent(event); }

void HostGetPointer(int* x, int* y)
{
    *x = g_state.pointerX;
    *y = g_state.pointerY;
}

uint32_t HostMilliseconds()
{
    // Stepping the clock resets the count, runs due timers and may throw through the time limit,
    // so even a plain read can have these effects.
    if (++g_state.spinReads >= headless::CLOCK_SPIN_READS) headless::SetClock(g_state.clock + 1);
    return g_state.clock;
}

void HostIdle(uint32_t untilMs)
{
    // A posted event is ready for the next poll, so no time passes.
    if (HasPostedEvent()) return;
    uint32_t target = untilMs != 0 ? untilMs : g_state.clock + g_state.pollStep;
    uint32_t due;
    // Stops early at whatever is due first: from 100 with untilMs 200 and a timer at 150, the
    // clock goes to 150. Moments already past are left out, since they would keep the clock from
    // moving.
    if (headless::NextDue(&due) && int32_t(due - g_state.clock) > 0 && int32_t(due - target) < 0) target = due;
    if (int32_t(target - g_state.clock) > 0) headless::AdvanceTo(target);
}

// Timers on the way run, but scripted steps wait for the next poll even when their time passes.
void HostSleepUntil(uint32_t untilMs)
{
    if (int32_t(untilMs - g_state.clock) > 0) headless::AdvanceTo(untilMs);
}

HostBoxChoice HostMessageBox(const char* textGbk, const char* titleGbk, HostBoxButtons buttons, HostBoxIcon icon)
{
    // Answers at once without moving the clock: the queued answers are used in order, then the
    // fallback for these buttons.
    HostBoxChoice answer = HostBoxFallbackChoice(buttons);
    if (!g_state.boxAnswers.empty()) {
        answer = g_state.boxAnswers.front();
        g_state.boxAnswers.pop_front();
    }
    g_state.boxes.push_back({textGbk ? textGbk : "", titleGbk ? titleGbk : "", buttons, icon, answer});
    return answer;
}

bool HostShowHelp(const char* fileGbk, HostHelpCommand command, int32_t context)
{
    g_state.help.push_back({fileGbk ? fileGbk : "", command, context});
    return command == HOST_HELP_QUIT;
}

bool HostSettingsOpen() { return g_state.settingsAvailable; }

bool HostSettingsRead(const char* name, uint32_t* value)
{
    if (!g_state.settingsAvailable) return false;
    auto it = g_state.settings.find(name);
    if (it == g_state.settings.end() || it->second.empty()) return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(it->second.c_str(), &end, 10);
    // The whole text must be a number up to 4294967295; "12a" and "4294967296" fail and leave the
    // value untouched. The minus sign needs its own test because strtoull accepts it and negates
    // the result.
    if (*end != '\0' || v > 0xFFFFFFFFull || it->second[0] == '-') return false;
    *value = uint32_t(v);
    return true;
}

bool HostSettingsWrite(const char* name, uint32_t value)
{
    if (!g_state.settingsAvailable) return false;
    // Stored as decimal text, the form HostSettingsRead parses and GetSettingText returns.
    g_state.settings[name] = std::to_string(value);
    return true;
}

// Never returns to the caller. The exit is recorded before the throw, so HasExited and ExitCode
// hold once the stack has unwound.
void HostExitProcess(int code)
{
    g_state.exited = true;
    g_state.exitCode = code;
    g_state.windowOpen = false;
    throw headless::ExitRequest{code};
}
