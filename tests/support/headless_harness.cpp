/*
 * Gives a test a fresh backend and fresh surface, input and shell modules, and resets them again
 * afterwards so that state does not carry over to the next test. Game code runs inside Run, which
 * turns the backend's exit and watchdog exceptions into a return value. The capture functions copy
 * the screen or a surface into images that the watchdog dump and tests can use.
 */
#include "support/headless_harness.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "support/golden.h"

namespace {

void ResetModules()
{
    ResetSurfaceModule();
    ResetInputModule();
    ResetShellState();
}

std::string DumpPath()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "unknown";
    // Parameterised tests have '/' in their names, which would be taken as a directory in the
    // path.
    for (char& c : name)
        if (c == '/') c = '_';
    return TestArtifactPath("watchdog", name + ".png");
}

}  // namespace

HeadlessHarness::HeadlessHarness(const headless::WatchdogLimits& limits)
{
    headless::Reset();
    ResetModules();
    // The callback keeps `this`, so the harness must stay alive while the watchdog can fire.
    headless::SetWatchdog(limits, [this](const std::string& reason) {
        watchdogFired_ = true;
        IndexedImage frame = CaptureScreen();
        // With nothing on the screen yet, surface 0 is saved instead, spare rows included.
        if (frame.pixels.empty() && g_surfaceCount > 0) frame = CaptureSurface(0, true);
        const std::string path = DumpPath();
        watchdogDump_ = !frame.pixels.empty() && WriteIndexedPng(path, frame) ? path : "";
        ADD_FAILURE() << "watchdog: " << reason << " (" << headless::PendingSteps()
                      << " script steps left, virtual time " << headless::Now()
                      << " ms); last frame: " << (watchdogDump_.empty() ? "none" : watchdogDump_);
    });
}

HeadlessHarness::~HeadlessHarness()
{
    ResetModules();
    headless::Reset();
}

void HeadlessHarness::StartGraphics(int width, int height)
{
    HostOpenWindow("test", width, height);
    CreateSurface(MAIN_SURFACE_WINDOW, width, height, 1);
    // On failure ASSERT_EQ returns from this function only: the surface states are not reset, but
    // the calling test carries on.
    ASSERT_EQ(CreateGraphics(), 0);
    ResetSurfaceStates();
}

std::optional<int> HeadlessHarness::Run(const std::function<void()>& body)
{
    try {
        body();
    } catch (const headless::ExitRequest& exit) {
        return exit.code;
    } catch (const headless::WatchdogAbort&) {
        // Already reported as a failure of the test.
    }
    return std::nullopt;
}

IndexedImage HeadlessHarness::CaptureScreen()
{
    IndexedImage image;
    image.width = headless::ScreenWidth();
    image.height = headless::ScreenHeight();
    image.pixels = headless::ScreenPixels();
    image.palette = headless::ScreenPalette();
    return image;
}

IndexedImage HeadlessHarness::CaptureSurface(int surface, bool spareRows)
{
    IndexedImage image;
    // An unusable surface gives an image without pixels, which callers can test for.
    if (surface < 0 || surface >= g_surfaceCount || !g_surfaceStates[surface].pixels) return image;
    const SurfaceState& s = g_surfaceStates[surface];
    const int rows = s.height + (spareRows ? SURFACE_SPARE_ROWS : 0);
    image.width = s.width;
    image.height = rows;
    image.pixels.resize(size_t(s.width) * rows);
    for (int y = 0; y < rows; ++y) {
        // Rows are stored bottom-up with the spare ones first. For height 480 and 16 spare rows, y
        // 0 reads stored row 495, y 479 reads row 16, and y 480 to 495 read the spare rows 15 to
        // 0.
        const uint8_t* src = s.pixels + ptrdiff_t(s.height + SURFACE_SPARE_ROWS - 1 - y) * s.width;
        std::copy(src, src + s.width, image.pixels.begin() + ptrdiff_t(y) * s.width);
    }
    for (int n = 0; n < 256; ++n)
        image.palette[n] = {g_colourTable[n].red, g_colourTable[n].green, g_colourTable[n].blue};
    return image;
}

uint64_t HeadlessHarness::RegionHash(const IndexedImage& image, int x, int y, int w, int h)
{
    // A rectangle wholly outside the image returns this starting value. The shape is not mixed in,
    // so a 4x1 and a 2x2 area with the same pixel sequence hash alike.
    uint64_t hash = 1469598103934665603ull;
    for (int row = std::max(y, 0); row < std::min(y + h, image.height); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, image.width); ++col) {
            hash ^= image.pixels[size_t(row) * image.width + col];
            hash *= 1099511628211ull;
        }
    return hash;
}
