/*
 * Writes and reads 8-bit paletted PNG files through libpng, one row at a time between a file and
 * an IndexedImage. Both functions follow the same path: open the file, create libpng's two
 * structs, set a jump point for its errors, move header, palette and rows, then destroy the
 * structs on success and failure alike. The writer fills a temporary file and renames it at the
 * end; the reader touches the caller's image only after the last row has arrived.
 */
#include "host/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool WriteIndexedPng(const std::string& path, const IndexedImage& image)
{
    // The sign is tested before the casts to size_t, and the exact size keeps the row pointers
    // below inside the buffer.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height))
        return false;
    const std::string temp = path + ".part";
    // Volatile, since a plain local changed after setjmp has no defined value once libpng jumps
    // back.
    volatile bool ok = false;
    {
        FilePtr file(std::fopen(temp.c_str(), "wb"));
        if (!file) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (png && info && setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file.get());
            png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_color colours[256];
            for (int i = 0; i < 256; ++i) colours[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
            png_set_PLTE(png, info, colours, 256);
            png_write_info(png, info);
            for (int y = 0; y < image.height; ++y)
                png_write_row(png, image.pixels.data() + size_t(y) * size_t(image.width));
            png_write_end(png, nullptr);
            ok = true;
        }
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        // Buffered bytes may fail to reach the disk only here. The file is closed at the end of
        // this block, before the rename.
        if (ok && std::fflush(file.get()) != 0) ok = false;
    }
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

bool ReadIndexedPng(const std::string& path, IndexedImage* image, std::string* error)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *error = path + ": cannot be opened";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;
    // Filled before setjmp may return a second time, so they live outside its scope.
    std::vector<uint8_t> pixels;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        png_colorp colours = nullptr;
        int count = 0;
        // The limit of 16384 a side caps the pixels at 256 MiB.
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
            png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || !png_get_PLTE(png, info, &colours, &count) ||
            w == 0 || h == 0 || w > 16384 || h > 16384) {
            *error = path + ": not an 8-bit paletted PNG of a sensible size";
        } else {
            pixels.resize(size_t(w) * h);
            for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, pixels.data() + size_t(y) * w, nullptr);
            image->width = int(w);
            image->height = int(h);
            // A PNG may carry fewer than 256 colours; clearing first leaves no old entries behind
            // them.
            image->palette = {};
            for (int i = 0; i < count && i < 256; ++i)
                image->palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
            image->pixels = std::move(pixels);
            ok = true;
        }
    } else {
        *error = path + ": broken PNG";
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    return ok;
}
