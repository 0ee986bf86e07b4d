/*
 * Builds a file of fixed size by sending encoded pictures through Place, which checks each range
 * before copying. Take comes last, because it moves the bytes out.
 */
#include "datakit/picture_file.h"

#include <algorithm>

#include "datakit/picture_writer.h"

void PictureFile::Place(size_t offset, const std::vector<uint8_t>& data)
{
    size_t end = offset + data.size();
    if (data.empty() || end > bytes_.size()) {
        error_ = "picture at " + std::to_string(offset) + " does not fit the file";
        return;
    }
    // Ranges exclude their end, so pictures may touch: 0 to 320 and 320 to 640 do not overlap.
    for (const auto& [start, stop] : used_)
        if (offset < stop && start < end) {
            error_ = "picture at " + std::to_string(offset) + " overlaps the one at " + std::to_string(start);
            return;
        }
    used_.emplace_back(offset, end);
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Unused pixels at the end of a row still take up space, as rows are padded to whole groups.
void PictureFile::PlacePlanar(size_t offset, const Raster& picture)
{
    Place(offset, EncodePlanarImage(picture.Pixels(), picture.Width(), picture.Height(), 4));
}

void PictureFile::PlaceMono(size_t offset, const Raster& picture)
{
    Place(offset, EncodeMonoBitmap(picture.Pixels(), picture.Width(), picture.Height()));
}

std::vector<uint8_t> PictureFile::Take()
{
    if (!Ok()) return {};
    return std::move(bytes_);
}
