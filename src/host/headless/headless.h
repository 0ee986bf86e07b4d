// The headless backend's controls, for tests: virtual clock, scripted input, what was shown and
// asked. tests/support/headless_harness.h builds the usual test set-up on top of this.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace headless {

// Thrown by HostExitProcess: the program asked to end with `code`.
struct ExitRequest {
    int code;
};

// Thrown when the watchdog fires (after its report hook ran): the test polled for ever.
struct WatchdogAbort {
    std::string reason;
};

// Back to the state of a fresh process: clock 0, no window, empty script and logs, default
// display 1024 x 768, empty settings, default watchdog. Runs the reset hooks of backend parts.
void Reset();

// ---- Virtual clock
uint32_t Now();
void AdvanceTo(uint32_t ms);  // fires the timers on the way
void Advance(uint32_t ms);
void SetPollStep(uint32_t ms);  // virtual time per idle poll without deadline (default 1)

// ---- Display
void SetUsableDisplaySize(int width, int height);
bool IsWindowOpen();
std::string WindowTitle();  // GBK
HostSize WindowSize();
HostPlacement WindowPlacement();

// What is on the screen: the presented pixels (top-down, width x height) and palette.
int ScreenWidth();
int ScreenHeight();
const std::vector<uint8_t>& ScreenPixels();
const std::array<HostRgb, 256>& ScreenPalette();
bool SaveScreenPng(const std::string& path);

struct PresentRecord {
    int x, y, w, h;
    uint32_t atMs;
    bool paletteChanged;  // the palette differed from the last one shown
};
const std::vector<PresentRecord>& Presents();
// One entry per present that changed the palette: the palette shown from then on.
const std::vector<std::array<HostRgb, 256>>& PaletteChanges();
void ClearPresents();  // both logs

// ---- Cursors: resource id of every HostSetCursor, in order (0 = the arrow)
const std::vector<int>& CursorLog();
int CurrentCursor();  // -1 before any
int LiveCursorCount();  // loaded and not destroyed

// ---- Scripted input. Steps run in order, one event per poll:
void Push(const HostEvent& event);
void MoveTo(int x, int y);
void Press(int x, int y, uint32_t button = HOST_BUTTON_LEFT);  // move there, then the press
void Release(int x, int y, uint32_t button = HOST_BUTTON_LEFT);
void Click(int x, int y, uint32_t button = HOST_BUTTON_LEFT);  // move, press, release
void Key(uint32_t code);
void Text(const std::string& gbkBytes);  // one key per byte
void CloseRequest();
void MenuCommand(uint32_t id);
void AtTime(uint32_t ms);  // the steps after it wait for the clock
void When(std::function<bool()> condition);  // ... wait until the condition holds at a poll
void Do(std::function<void()> action);  // runs at a poll (assertions, changes)
void IdlePolls(uint32_t polls);  // lets that many polls pass with nothing
bool ScriptDone();  // every step delivered
size_t PendingSteps();
uint64_t PollCount();  // HostPollEvent calls since Reset

// The pointer, as the last delivered mouse event left it (it may lie outside the window).
void SetPointer(int x, int y);

// ---- Watchdog: fires when the polls since Reset exceed `pollBudget`, when `dryPolls` polls
// in a row found the script empty, or when the virtual clock passes `timeLimitMs`. It calls the
// report hook, then throws WatchdogAbort. 0 switches a limit off.
struct WatchdogLimits {
    uint64_t pollBudget = 20'000'000;
    uint64_t dryPolls = 200'000;
    uint32_t timeLimitMs = 24u * 3600u * 1000u;
};
void SetWatchdog(const WatchdogLimits& limits, std::function<void(const std::string&)> report);

// ---- Message boxes
struct BoxRecord {
    std::string text, title;  // GBK
    HostBoxButtons buttons;
    HostBoxIcon icon;
    HostBoxChoice answer;
};
void QueueBoxAnswer(HostBoxChoice answer);  // answers in order; then OK for OK boxes, else Cancel
const std::vector<BoxRecord>& Boxes();

// ---- Help requests
struct HelpRecord {
    std::string file;  // GBK
    HostHelpCommand command;
    int32_t context;
};
const std::vector<HelpRecord>& HelpRequests();

// ---- Settings (in memory). A raw text that is no number reads as missing.
void SetSettingText(const std::string& name, const std::string& text);
bool GetSettingText(const std::string& name, std::string* text);
void SetSettingsAvailable(bool available);

// ---- Process exit
bool HasExited();
int ExitCode();  // valid when HasExited

}  // namespace headless
