// A data file assembled from pictures placed at fixed byte offsets (the interface picture
// files, the map animations, the number pad). Placing a picture outside the file or over one
// already placed marks the file as failed, so a wrong offset table cannot go unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/raster.h"

class PictureFile {
public:
    explicit PictureFile(size_t size) : bytes_(size, 0) {}

    void Place(size_t offset, const std::vector<uint8_t>& data);
    // The raster as a 16-colour planar picture (rows of groups of 4 plane bytes).
    void PlacePlanar(size_t offset, const Raster& picture);
    // The raster as a one-bit bitmap (a pixel that is not 0 is set).
    void PlaceMono(size_t offset, const Raster& picture);

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // The bytes, or an empty vector when a placement failed.
    std::vector<uint8_t> Take();

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<size_t, size_t>> used_;
    std::string error_;
};
