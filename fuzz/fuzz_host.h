// Shared by the fuzz targets that reach the headless backend: a screen to draw on, the watchdog
// switched off, and a player who answers every message box.
//
// The watchdog counts polls and virtual time since the backend's reset, so over thousands of
// inputs it would fire on a target that does nothing wrong; a target that really waits for ever
// is caught by the fuzzer's own -timeout instead.
#pragma once

#include <cstdint>

#include "host/glyphs.h"
#include "host/headless/headless.h"
#include "host/headless/headless_internal.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/surface.h"
#include "platform/text_layout.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"

// The watchdog off; run at every input, since a test hook or reset may have armed it again.
inline void QuietWatchdog() { headless::SetWatchdog(headless::WatchdogLimits{0, 0, 0}, nullptr); }

// The backend reset, a window and surface 0 of width x height with their graphics, the synthetic
// glyphs and the screen-save memory of the pop-up windows.
inline void StartFuzzScreen(int width, int height)
{
    constexpr uint32_t WINDOW_MEM_SIZE = 473600;
    headless::Reset();
    QuietWatchdog();
    HostOpenWindow("fuzz", width, height);
    CreateSurface(MAIN_SURFACE_WINDOW, width, height, 1);
    CreateGraphics();
    InitGraphicsContext();
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    SetRectXYWH(g_screenRect, 0, 0, width, height);
    g_windowMemSize = WINDOW_MEM_SIZE;
    AllocMemoryBlock(&g_windowMem, g_windowMemSize, MEMORY_KIND_GLOBAL);
}

// Answers each message box that waits for a button: a question by the next bit of `answers`
// (1: "可", 0: "否"), a notice with "确认". The answer takes the modal loop's own way out, at
// the next millisecond of the virtual clock.
class BoxAnswerer {
public:
    void Start()
    {
        if (started_) return;
        started_ = true;
        Schedule();
    }
    void SetAnswers(uint32_t answers) { answers_ = answers; }

private:
    void Schedule()
    {
        headless::AddTimer(headless::Now() + 1, [this] {
            Look();
            Schedule();
        });
    }
    void Look()
    {
        if (!IsMessageBoxOpen() || g_messageBox.mode == MESSAGE_BOX_TIMED) return;
        if (seen_ != g_messageBox.openings) {
            seen_ = g_messageBox.openings;
            yes_ = g_messageBox.mode != MESSAGE_BOX_YES_NO || (answers_ & 1) != 0;
            answers_ = answers_ >> 1 | answers_ << 31;
        }
        if (yes_)
            g_modalResult = 1;
        else
            g_modalDone = 1;
    }

    bool started_ = false;
    bool yes_ = false;
    uint32_t seen_ = 0;
    uint32_t answers_ = 0;
};
