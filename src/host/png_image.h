// Paletted PNG files (libpng): frame captures for people to look at and golden images for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // top-down, width bytes per row
    std::array<HostRgb, 256> palette{};
};

// Writes an 8-bit paletted PNG with all 256 palette entries. False (and nothing left behind) when
// the file cannot be written.
bool WriteIndexedPng(const std::string& path, const IndexedImage& image);

// Reads an 8-bit paletted PNG as written above. False with a reason in `error` for a missing,
// broken or differently shaped file.
bool ReadIndexedPng(const std::string& path, IndexedImage* image, std::string* error);
