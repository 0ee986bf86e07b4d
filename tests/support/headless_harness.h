// The usual set-up of a test on the headless backend.
//
//   HeadlessHarness h;                 // fresh backend, surfaces and input; watchdog armed
//   h.StartGraphics();                 // main window and surface 0, as start-up makes them
//   headless::Click(100, 50);          // script the input (host/headless/headless.h) ...
//   headless::When([] { return ...; });
//   headless::Do([] { EXPECT_...; });  // ... with triggers and checks inside blocking loops
//   auto code = h.Run([] { GameCodeThatMayExit(); });
//
// The watchdog fails a test that polls for ever (script ran dry, poll budget or virtual time
// exceeded), saves the frame on the screen to watchdog/<suite>.<test>.png and unwinds Run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/headless/headless.h"
#include "host/png_image.h"

class HeadlessHarness {
public:
    explicit HeadlessHarness(const headless::WatchdogLimits& limits = {});
    ~HeadlessHarness();
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;

    // Opens the main window and creates surface 0 with its graphics and default states.
    void StartGraphics(int width = 640, int height = 480);

    // Runs `body`; returns the exit code when the program ended inside it, nullopt when it
    // returned (or the watchdog stopped it, which has already failed the test).
    std::optional<int> Run(const std::function<void()>& body);
    bool WatchdogFired() const { return watchdogFired_; }
    const std::string& WatchdogDump() const { return watchdogDump_; }

    // What the player sees: the presented pixels and palette.
    static IndexedImage CaptureScreen();
    // A surface's own buffer, top-down, with the 16 spare rows below when asked; the palette is
    // the current colour table.
    static IndexedImage CaptureSurface(int surface = 0, bool spareRows = false);
    // FNV-1a of a rectangle (clipped to the image).
    static uint64_t RegionHash(const IndexedImage& image, int x, int y, int w, int h);

private:
    bool watchdogFired_ = false;
    std::string watchdogDump_;
};

// Runs the body and reports whether it ended the program, for tests of exit paths.
#define EXPECT_EXIT_CODE(harness, expected, body)                            \
    do {                                                                     \
        std::optional<int> heshuanCode_ = (harness).Run([&] { body; });      \
        EXPECT_TRUE(heshuanCode_.has_value()) << "the program did not exit"; \
        if (heshuanCode_) {                                                  \
            EXPECT_EQ(*heshuanCode_, (expected));                            \
        }                                                                    \
    } while (0)
