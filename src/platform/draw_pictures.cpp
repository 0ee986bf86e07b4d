// The three compressed picture formats. Every decoder is bounded by the size of its data and
// by the target's clip; a picture that ends early draws the rows it completed.
#include "platform/draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Places finished picture rows into the target, cut to its clip.
class RowPlacer {
public:
    // The drawn area is the overlap of the picture, the clip and the block, worked out once. With
    // x = -3, w = 8 and a clip of 0..319, colFirst_ is 0 and colLast_ is 4, so Put copies five
    // pixels starting at picture column 3.
    RowPlacer(const PixelTarget& target, int x, int y, int w, int h) : target_(target), x_(x), y_(y)
    {
        int cx1 = std::max(target.clipX1, 0);
        int cy1 = std::max(target.clipY1, 0);
        int cx2 = std::min(target.clipX2, target.width - 1);
        int cy2 = std::min(target.clipY2, target.height - 1);
        colFirst_ = std::max(x, cx1);
        colLast_ = std::min(x + w - 1, cx2);
        firstRow_ = std::max(y, cy1) - y;
        // A picture wholly below the clip gets a negative last row here: y = 210 with a clip
        // ending at 199 gives -11. Both decoder loops rely on that to stop before reading data.
        lastRow_ = std::min(y + h - 1, cy2) - y;
        if (colFirst_ > colLast_ || target.row0 == nullptr) lastRow_ = -1;
    }
    // Picture rows after this one are not drawn; -1 when nothing is.
    int LastRow() const { return lastRow_; }
    // pixels must point at picture column 0 even when the left side is cut off, because the
    // skipped columns are added here.
    void Put(int row, const uint8_t* pixels) const
    {
        if (row < firstRow_ || row > lastRow_) return;
        uint8_t* dst = target_.row0 + static_cast<ptrdiff_t>(y_ + row) * target_.rowStep + colFirst_;
        std::memcpy(dst, pixels + (colFirst_ - x_), static_cast<size_t>(colLast_ - colFirst_ + 1));
    }

private:
    // Held by reference, so the target must outlive the placer.
    const PixelTarget& target_;
    int x_, y_;
    int colFirst_ = 0, colLast_ = -1;
    int firstRow_ = 0, lastRow_ = -1;
};

bool SizeAcceptable(int w, int h) { return w > 0 && h > 0 && w <= PICTURE_MAX_SIDE && h <= PICTURE_MAX_SIDE; }

// The five-row ring shared by the two 16-colour formats.
class PictureRing {
public:
    // Widths round up to whole 4-pixel units: w = 10 gives 3 units, and a ring row then holds at
    // least 12 pixels. The padding takes part in copies but is cut off by RowPlacer.
    PictureRing(int w, int ringWidth)
        : units_((w + 3) / 4),
          rowWidth_(static_cast<size_t>(std::max(ringWidth, units_ * 4))),
          pixels_(rowWidth_ * PICTURE_RING_ROWS, 16)
    {}
    int Units() const { return units_; }
    // Row 5 reuses the place of row 0, so a finished row must be placed before five more are
    // decoded.
    size_t RowStart(int row) const { return static_cast<size_t>(row % PICTURE_RING_ROWS) * rowWidth_; }
    uint8_t* At(size_t pos) { return &pixels_[pos]; }
    // Copies `units` 4-pixel units to pos, pixel by pixel, from `rowsUp` rows above or from
    // `pixelsLeft` pixels to the left, wrapping at the ring's start.
    void Copy(size_t pos, int units, int rowsUp, int pixelsLeft)
    {
        // Adding the ring size first keeps the unsigned subtraction from going below zero. The
        // decoders ask for at most 4 rows or 16 pixels back, and the ring holds at least 20
        // pixels.
        size_t ringSize = pixels_.size();
        size_t back = rowsUp > 0 ? static_cast<size_t>(rowsUp) * rowWidth_ : static_cast<size_t>(pixelsLeft);
        size_t src = (pos + ringSize - back) % ringSize;
        // The forward order matters when source and destination overlap: 3 units from 4 pixels to
        // the left repeat the last four pixels three times. Only the source wraps, so callers must
        // keep the units within the current row.
        for (int i = 0; i < units * 4; ++i) {
            pixels_[pos + static_cast<size_t>(i)] = pixels_[src];
            if (++src == ringSize) src = 0;
        }
    }

private:
    // The constructor needs this order of declaration: rowWidth_ is computed from units_, and
    // pixels_ is sized from rowWidth_.
    int units_;
    size_t rowWidth_;
    std::vector<uint8_t> pixels_;
};

}  // namespace

PixelTarget MakePixelTarget(uint8_t* pixels, int width, int height)
{
    PixelTarget t;
    t.row0 = pixels;
    t.rowStep = width;
    t.width = width;
    t.height = height;
    t.clipX2 = width - 1;
    t.clipY2 = height - 1;
    return t;
}

namespace {

// The frame both ring decoders share: the picture decoded row by row into the ring, four pixels
// a unit, each row placed once whole. step(ring, pos, left) decodes at ring position pos, with
// `left` units to the row's end, and answers the units it produced: 0 when the data ran out.
template <typename Step>
bool DecodeRingPicture(const PixelTarget& target, int x, int y, int w, int h, int ringWidth, Step&& step)
{
    if (!SizeAcceptable(w, h)) return false;
    RowPlacer placer(target, x, y, w, h);
    if (placer.LastRow() < 0) return true;
    PictureRing ring(w, ringWidth);
    // Decoding starts at row 0 even when the top is clipped, since later rows copy from earlier
    // ones and the data can only be read in sequence.
    for (int row = 0; row <= placer.LastRow(); ++row) {
        size_t rowStart = ring.RowStart(row);
        int produced = 0;
        while (produced < ring.Units()) {
            int units = step(ring, rowStart + static_cast<size_t>(produced) * 4, ring.Units() - produced);
            // A partly decoded row is left undrawn.
            if (units == 0) return false;
            produced += units;
        }
        placer.Put(row, ring.At(rowStart));
    }
    return true;
}

}  // namespace

bool DecodePicture16Colour(const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data, size_t size,
                           int ringWidth)
{
    // The read position and the unused flag bits live outside the step, so they carry over from
    // one row to the next.
    size_t in = 0;
    unsigned flags = 0;
    int flagsLeft = 0;
    return DecodeRingPicture(target, x, y, w, h, ringWidth, [&](PictureRing& ring, size_t pos, int left) {
        // One flag byte serves eight steps, lowest bit first; a set bit means a copy, a clear one
        // four literal pixels.
        if (flagsLeft == 0) {
            if (in >= size) return 0;
            flags = data[in++];
            flagsLeft = 8;
        }
        bool copy = (flags & 1) != 0;
        flags >>= 1;
        --flagsLeft;
        if (!copy) {
            if (size - in < 2) return 0;
            unsigned a = data[in], b = data[in + 1];
            in += 2;
            uint8_t* p = ring.At(pos);
            for (int j = 0; j < 4; ++j) {
                // Each nibble supplies one bit of all four pixels, from the high nibble of a
                // (value 8) to the low nibble of b (value 1). With a = 0x80 and b = 0x08 the
                // pixels are 25, 16, 16, 16.
                p[j] = static_cast<uint8_t>(16 + 8 * ((a >> (7 - j)) & 1) + 4 * ((a >> (3 - j)) & 1) +
                                            2 * ((b >> (7 - j)) & 1) + ((b >> (3 - j)) & 1));
            }
            return 1;
        }
        if (in >= size) return 0;
        unsigned c = data[in++];
        // A run is cut at the row's end and its rest is dropped. Byte 0xA2 copies 3 units from two
        // rows above; 0x22 copies 3 units from 8 pixels to the left.
        int units = std::min(static_cast<int>(c & 0x1F) + 1, left);
        int distance = static_cast<int>((c >> 5) & 3) + 1;
        if (c & 0x80)
            ring.Copy(pos, units, distance, 0);
        else
            ring.Copy(pos, units, 0, 4 * distance);
        return units;
    });
}

bool DecodePicture8Colour(const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data, size_t size,
                          int ringWidth)
{
    size_t in = 0;
    return DecodeRingPicture(target, x, y, w, h, ringWidth, [&](PictureRing& ring, size_t pos, int left) {
        if (in >= size) return 0;
        unsigned c = data[in++];
        // There are no flag bytes here: the top bit of each command tells a copy from a literal
        // group. Byte 0x93 copies 4 units from 8 pixels to the left.
        if (c & 0x80) {
            int units = std::min(static_cast<int>(c & 0x0F) + 1, left);
            int distance = static_cast<int>((c >> 4) & 3) + 1;
            if (c & 0x40)
                ring.Copy(pos, units, distance, 0);
            else
                ring.Copy(pos, units, 0, 4 * distance);
            return units;
        }
        if (in >= size) return 0;
        unsigned d = data[in++];
        uint8_t group[4];
        for (int j = 0; j < 4; ++j) {
            // The command's low nibble is the highest colour bit and its bits 4 to 6 the repeat
            // count less one. Bytes 0x28 and 0x81 give 22, 16, 16, 17, written three times.
            group[j] =
                static_cast<uint8_t>(16 + 4 * ((c >> (3 - j)) & 1) + 2 * ((d >> (7 - j)) & 1) + ((d >> (3 - j)) & 1));
        }
        int repeat = std::min(static_cast<int>((c >> 4) & 7) + 1, left);
        for (int r = 0; r < repeat; ++r) std::memcpy(ring.At(pos + static_cast<size_t>(r) * 4), group, 4);
        return repeat;
    });
}

bool DecodePicture256Colour(const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data, size_t size)
{
    if (!SizeAcceptable(w, h) || w > PICTURE_WINDOW_SIZE) return false;
    RowPlacer placer(target, x, y, w, h);
    if (placer.LastRow() < 0) return true;
    uint8_t window[PICTURE_WINDOW_SIZE] = {};
    unsigned writePos = PICTURE_WINDOW_START;
    std::vector<uint8_t> rowBuffer(static_cast<size_t>(w));
    int row = 0, col = 0;
    size_t in = 0;
    unsigned flags = 0;
    int flagsLeft = 0;
    // Every decoded byte goes to both the window and the row buffer. Completing a row advances
    // row, which is what ends the decoding loops.
    auto emit = [&](uint8_t b) {
        window[writePos] = b;
        // The mask wraps the position correctly only while the window size is a power of two.
        writePos = (writePos + 1) & (PICTURE_WINDOW_SIZE - 1);
        rowBuffer[static_cast<size_t>(col)] = b;
        if (++col == w) {
            placer.Put(row, rowBuffer.data());
            ++row;
            col = 0;
        }
    };
    while (row <= placer.LastRow()) {
        if (flagsLeft == 0) {
            if (in >= size) return false;
            flags = data[in++];
            flagsLeft = 8;
        }
        // A set bit means a literal here, the reverse of the 16-colour format.
        bool literal = (flags & 1) != 0;
        flags >>= 1;
        --flagsLeft;
        if (literal) {
            if (in >= size) return false;
            emit(data[in++]);
        } else {
            if (size - in < 2) return false;
            unsigned lo = data[in], hi = data[in + 1];
            in += 2;
            // The copy source is an absolute window position, not a distance. Bytes 0xDE and 0xE1
            // give 222 + 256 * 7 = 2014 and a length of 4.
            unsigned pos = lo + 256 * (hi >> 5);
            int length = static_cast<int>(hi & 0x1F) + 3;
            // A copy may run on into the next row, so the row is tested for each byte to stop
            // after the last visible one.
            for (int i = 0; i < length && row <= placer.LastRow(); ++i) {
                emit(window[pos]);
                pos = (pos + 1) & (PICTURE_WINDOW_SIZE - 1);
            }
        }
    }
    return true;
}

bool DecodeCompressedPicture(int planeMode, const PixelTarget& target, int x, int y, int w, int h, const uint8_t* data,
                             size_t size, int ringWidth)
{
    switch (planeMode) {
        case 2: return DecodePicture8Colour(target, x, y, w, h, data, size, ringWidth);
        case 3: return DecodePicture16Colour(target, x, y, w, h, data, size, ringWidth);
        case 7: return DecodePicture256Colour(target, x, y, w, h, data, size);
        default: return false;
    }
}

size_t PlanarImageSize(int w, int h, int planes)
{
    if (w <= 0 || h <= 0 || planes <= 0) return 0;
    return static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(planes) * static_cast<size_t>(h);
}

size_t PixelImageSize(int w, int h, int planeMode)
{
    if (w <= 0 || h <= 0) return 0;
    // An odd width takes a whole last byte: 5 pixels need 3 bytes a row.
    size_t row = planeMode == 7 ? static_cast<size_t>(w) : static_cast<size_t>((w + 1) / 2);
    return row * static_cast<size_t>(h);
}

size_t MonoBitmapSize(int w, int h)
{
    if (w <= 0 || h <= 0) return 0;
    return static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h);
}
