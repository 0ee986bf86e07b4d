#pragma once
// Whole record images read from and written to a file (saved games, scenario records); the
// records themselves are encoded by world/record_format.h. Internal to the world's readers.

#include <vector>

#include "platform/support.h"

struct DiskFile;

// Whole record images at the file's position: false unless every byte was read or written.
bool ReadRecordImage(DiskFile* file, std::vector<u8>& image, std::size_t size);
bool WriteRecordImage(DiskFile* file, const std::vector<u8>& image);
