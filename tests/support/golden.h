// Golden images: an 8-bit frame with its palette compared with tests/golden/<name>.png.
// With HESHUAN_UPDATE_GOLDEN=1 in the environment the golden file is (re)written instead and the
// comparison passes; review the new picture before committing it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/png_image.h"

// Pixel indices and all 256 palette entries must match. On a mismatch the frame is written to
// golden_actual/<name>.png under the working directory and the message says where the pixels
// differ.
::testing::AssertionResult MatchesGolden(const IndexedImage& frame, const std::string& name);

// The path of a golden image by name.
std::string GoldenPath(const std::string& name);

// Where a test leaves pictures for people to look at: <folder>/<file> beside the test program
// (the build directory), the folder created when missing.
std::string TestArtifactPath(const std::string& folder, const std::string& file);

// An area of a frame at twice its size, one pixel becoming two by two.
IndexedImage DoubleArea(const IndexedImage& frame, int x, int y, int w, int h);
// The golden pictures at twice the size are drawn in the real font: WenQuanYi 12pt and Unifont.
// With other fonts they are left in <folder>/ beside the tests and not compared (true then).
::testing::AssertionResult MatchesRealFontGolden(const IndexedImage& doubled, const std::string& name,
                                                 const std::string& folder);
