/*
 * Compares frames with stored PNG pictures and explains a mismatch in the assertion message,
 * saving the actual frame for inspection. The real-font variant checks which fonts the host uses
 * before it hands over to the plain comparison. An environment flag turns comparison into
 * rewriting.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <sstream>

#include "host/glyphs.h"

std::string GoldenPath(const std::string& name) { return std::string(HESHUAN_GOLDEN_DIR) + "/" + name + ".png"; }

std::string TestArtifactPath(const std::string& folder, const std::string& file)
{
    std::error_code error;
    // On Linux this link names the running program. Where it cannot be read, the system's
    // temporary directory is used instead.
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error || dir.empty()) dir = std::filesystem::temp_directory_path(error);
    dir /= folder;
    // The error is not reported here: the path is returned regardless, and a folder that could not
    // be made shows up when the caller writes.
    std::filesystem::create_directories(dir, error);
    return (dir / file).string();
}

namespace {

bool UpdateRequested()
{
    // Only the exact value "1" counts; "true" or "yes" leaves comparison on.
    const char* flag = std::getenv("HESHUAN_UPDATE_GOLDEN");
    return flag && std::string(flag) == "1";
}

std::string SaveActual(const IndexedImage& frame, const std::string& name)
{
    // The result is text for a failure message: the path, or a note in its place when writing
    // failed.
    const std::string path = TestArtifactPath("golden_actual", name + ".png");
    return WriteIndexedPng(path, frame) ? path : std::string("(could not be written)");
}

}  // namespace

::testing::AssertionResult MatchesGolden(const IndexedImage& frame, const std::string& name)
{
    const std::string path = GoldenPath(name);
    if (UpdateRequested()) {
        if (!WriteIndexedPng(path, frame)) return ::testing::AssertionFailure() << "cannot write golden image " << path;
        return ::testing::AssertionSuccess();
    }
    IndexedImage golden;
    std::string error;
    if (!ReadIndexedPng(path, &golden, &error))
        return ::testing::AssertionFailure()
               << error << "; run with HESHUAN_UPDATE_GOLDEN=1 to create it (actual frame: " << SaveActual(frame, name)
               << ")";
    // The loop below uses one index for both images, so their sizes must agree before any pixel is
    // read.
    if (golden.width != frame.width || golden.height != frame.height)
        return ::testing::AssertionFailure()
               << name << ": size " << frame.width << "x" << frame.height << ", golden " << golden.width << "x"
               << golden.height << " (actual frame: " << SaveActual(frame, name) << ")";
    size_t differing = 0;
    // The bounds start inside out, so the first differing pixel sets all four. Differences at (5,
    // 7) and (9, 3) give (5, 3)-(9, 7).
    int x1 = frame.width, y1 = frame.height, x2 = -1, y2 = -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const size_t i = size_t(y) * frame.width + x;
            if (frame.pixels[i] == golden.pixels[i]) continue;
            ++differing;
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
    // Holds the first differing entry, or -1. An entry counts even when no pixel uses it.
    int paletteDiff = -1;
    for (int n = 0; n < 256 && paletteDiff < 0; ++n) {
        const HostRgb a = frame.palette[n], b = golden.palette[n];
        if (a.r != b.r || a.g != b.g || a.b != b.b) paletteDiff = n;
    }
    if (differing == 0 && paletteDiff < 0) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << name << ": ";
    if (differing)
        out << differing << " pixels differ within (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << "); ";
    if (paletteDiff >= 0) out << "palette entry " << paletteDiff << " differs; ";
    out << "actual frame: " << SaveActual(frame, name);
    return ::testing::AssertionFailure() << out.str();
}

// The area must lie within the frame, as nothing is clipped. Integer halving repeats each source
// pixel: with x 10 and w 2, dx 0 to 3 reads columns 10, 10, 11, 11.
IndexedImage DoubleArea(const IndexedImage& frame, int x, int y, int w, int h)
{
    IndexedImage doubled;
    doubled.palette = frame.palette;
    doubled.width = 2 * w;
    doubled.height = 2 * h;
    doubled.pixels.resize(static_cast<size_t>(doubled.width * doubled.height));
    for (int dy = 0; dy < doubled.height; ++dy)
        for (int dx = 0; dx < doubled.width; ++dx)
            doubled.pixels[static_cast<size_t>(dy * doubled.width + dx)] =
                frame.pixels[static_cast<size_t>((y + dy / 2) * frame.width + x + dx / 2)];
    return doubled;
}

::testing::AssertionResult MatchesRealFontGolden(const IndexedImage& doubled, const std::string& name,
                                                 const std::string& folder)
{
    // Written before the font check, so the picture is there to look at even when the comparison
    // is skipped. A failed write does not affect the result.
    WriteIndexedPng(TestArtifactPath(folder, name + ".png"), doubled);
    std::string wide = HostWideGlyphFontFile(), narrow = HostNarrowGlyphFontFile();
    bool madeWith =
        wide.find("wenquanyi_12pt.pcf") != std::string::npos && narrow.find("unifont.otf") != std::string::npos;
    if (!madeWith && !UpdateRequested()) {
        std::printf("%s: made with WenQuanYi 12pt and Unifont, not compared\n", name.c_str());
        return ::testing::AssertionSuccess();
    }
    return MatchesGolden(doubled, name);
}
