/*
 * Moves whole byte images between a DiskFile and a vector, treating a null file or a short
 * transfer as failure.
 */
#include "world/record_bytes.h"

#include "platform/files.h"

bool ReadRecordImage(DiskFile* file, std::vector<u8>& image, std::size_t size)
{
    // Sized before the file is tested, so a failed read still leaves size bytes.
    image.assign(size, 0);
    return file != nullptr && ReadFileBytes(file->handle, image.data(), static_cast<u32>(size)) == size;
}

bool WriteRecordImage(DiskFile* file, const std::vector<u8>& image)
{
    return file != nullptr &&
           WriteFileBytes(file->handle, image.data(), static_cast<u32>(image.size())) == image.size();
}
