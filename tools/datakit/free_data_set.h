// The free data set: every data file the game reads, built from our own sources in data/ and
// from the generators of tools/datakit. The result is the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DataFileImage {
    std::string name;  // as the game names it, without the drive prefix ("MAP256.HN")
    std::vector<uint8_t> bytes;
};

// Builds every file in memory, in a fixed order. sourceDir is the data/ folder. False with a
// message naming the source or the file that failed.
bool BuildFreeDataSet(const std::string& sourceDir, std::vector<DataFileImage>* files, std::string* error);

// Writes the files into dir, creating it when missing; a file that already holds the same bytes
// is left alone. False with a message naming the file that could not be written.
bool WriteDataFiles(const std::string& dir, const std::vector<DataFileImage>& files, std::string* error);
