/*
 * Packs rows of one-byte pixels into compressed and plain bit layouts. The compressing writers are
 * greedy: at each position they look for the longest earlier copy, emit it or the raw pixels, and
 * move on. The 16- and 8-colour ones search whole units through UnitGrid, while the 256-colour one
 * searches single pixels through hash chains. FlagWriter mixes flag bytes into the same output as
 * the data, so a flag has to be written before the bytes it describes.
 */
#include "datakit/picture_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int WINDOW_SIZE = 2048;
// The window slot of the first pixel, 2048 - 34, so a full-length match ends just before it.
constexpr int WINDOW_START = 2014;
constexpr int MIN_MATCH = 3;
// The length is stored less 3 in five bits, so 3 + 31 is the most it can express.
constexpr int MAX_MATCH = 34;
constexpr int MAX_CHAIN = 256;

// Collects codes behind flag bytes of 8 flags, least significant first.
class FlagWriter {
public:
    explicit FlagWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Flag(bool set)
    {
        // A flag byte is reserved when the first of its eight flags arrives, and later flags patch
        // it in place. It is remembered by index because the vector may reallocate as data
        // follows.
        if (count_ == 0) {
            flagPos_ = out_.size();
            out_.push_back(0);
        }
        if (set) out_[flagPos_] = static_cast<uint8_t>(out_[flagPos_] | (1u << count_));
        count_ = (count_ + 1) & 7;
    }

private:
    std::vector<uint8_t>& out_;
    size_t flagPos_ = 0;
    int count_ = 0;
};

// The picture as 4-pixel units, padded with colour 0 to whole units.
class UnitGrid {
public:
    // The mask is applied here so that units compare equal on just the bits that get written. A
    // width of 10 becomes 3 units, the last two pixels being 0.
    UnitGrid(const uint8_t* colours, int w, int h, uint8_t mask)
        : units_((w + 3) / 4), rows_(h), pixels_(static_cast<size_t>(units_) * 4 * static_cast<size_t>(h), 0)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels_[static_cast<size_t>(y) * static_cast<size_t>(units_) * 4 + static_cast<size_t>(x)] =
                    colours[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & mask;
    }
    int Units() const { return units_; }
    int Rows() const { return rows_; }
    const uint8_t* Unit(int row, int unit) const
    {
        return &pixels_[(static_cast<size_t>(row) * static_cast<size_t>(units_) + static_cast<size_t>(unit)) * 4];
    }
    bool Same(int rowA, int unitA, int rowB, int unitB) const
    {
        return std::memcmp(Unit(rowA, unitA), Unit(rowB, unitB), 4) == 0;
    }
    // Units from (row, unit) that equal those `rowsUp` rows above or `unitsLeft` units to the
    // left, up to maxUnits; the copy may overlap what it writes, as the decoders copy pixel by pixel.
    int MatchLength(int row, int unit, int rowsUp, int unitsLeft, int maxUnits) const
    {
        // Sources outside the picture or before the start of the row are refused, so a copy never
        // wraps from one row to another.
        if (row < rowsUp || unit < unitsLeft) return 0;
        int limit = std::min(maxUnits, units_ - unit);
        int n = 0;
        while (n < limit && Same(row, unit + n, row - rowsUp, unit + n - unitsLeft)) ++n;
        return n;
    }

    struct Copy {
        int units = 0;
        int distance = 0;
        bool fromAbove = false;
    };
    Copy BestCopy(int row, int unit, int maxUnits) const
    {
        Copy best;
        // Distances stop at 4 because both formats store them in two bits. Every copy costs one
        // byte, so length alone decides, and a tie keeps the one found first.
        for (int d = 1; d <= 4; ++d) {
            int up = MatchLength(row, unit, d, 0, maxUnits);
            if (up > best.units) best = {up, d, true};
            int left = MatchLength(row, unit, 0, d, maxUnits);
            if (left > best.units) best = {left, d, false};
        }
        return best;
    }

private:
    int units_;
    int rows_;
    std::vector<uint8_t> pixels_;
};

}  // namespace

std::vector<uint8_t> EncodePicture16Colour(const uint8_t* colours, int w, int h)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0) return out;
    UnitGrid grid(colours, w, h, 15);
    FlagWriter flags(out);
    for (int row = 0; row < grid.Rows(); ++row) {
        int unit = 0;
        while (unit < grid.Units()) {
            // Five bits hold the length less one, hence at most 32 units.
            UnitGrid::Copy copy = grid.BestCopy(row, unit, 32);
            if (copy.units > 0) {
                flags.Flag(true);
                // Bit 7 tells above from left, bits 5 and 6 hold the distance less one, and the
                // low five bits the length less one. Five units from two rows above give 0x80 +
                // 0x20 + 4 = 0xA4.
                out.push_back(
                    static_cast<uint8_t>((copy.fromAbove ? 0x80 : 0) | ((copy.distance - 1) << 5) | (copy.units - 1)));
                unit += copy.units;
                continue;
            }
            const uint8_t* p = grid.Unit(row, unit);
            // The first byte carries planes 3 and 2 in its high and low halves, the second planes
            // 1 and 0, with the leftmost pixel highest in each half. Colours 15, 0, 0, 1 give 0x88
            // and 0x89.
            unsigned a = 0, b = 0;
            for (int j = 0; j < 4; ++j) {
                a |= ((p[j] >> 3) & 1u) << (7 - j);
                a |= ((p[j] >> 2) & 1u) << (3 - j);
                b |= ((p[j] >> 1) & 1u) << (7 - j);
                b |= (p[j] & 1u) << (3 - j);
            }
            flags.Flag(false);
            out.push_back(static_cast<uint8_t>(a));
            out.push_back(static_cast<uint8_t>(b));
            ++unit;
        }
    }
    return out;
}

std::vector<uint8_t> EncodePicture8Colour(const uint8_t* colours, int w, int h)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0) return out;
    UnitGrid grid(colours, w, h, 7);
    for (int row = 0; row < grid.Rows(); ++row) {
        int unit = 0;
        while (unit < grid.Units()) {
            // A run counts the current unit and its equal neighbours in this row. It stops at 8,
            // which fits three bits and leaves bit 7 clear to tell a run from a copy.
            int run = 1;
            while (run < 8 && unit + run < grid.Units() && grid.Same(row, unit + run, row, unit)) ++run;
            UnitGrid::Copy copy = grid.BestCopy(row, unit, 16);
            // A copy takes one byte and a run two, so a copy as long as the run wins.
            if (copy.units > 0 && copy.units >= run) {
                // Bit 6 tells above from left, bits 4 and 5 hold the distance less one, and the
                // low four bits the length less one, hence the limit of 16.
                out.push_back(static_cast<uint8_t>(0x80 | (copy.fromAbove ? 0x40 : 0) | ((copy.distance - 1) << 4) |
                                                   (copy.units - 1)));
                unit += copy.units;
                continue;
            }
            const uint8_t* p = grid.Unit(row, unit);
            // A single unit is a run of 1. Three units all in colour 5 set plane 2 and plane 0,
            // giving 0x2F and 0x0F.
            unsigned c = static_cast<unsigned>(run - 1) << 4, d = 0;
            for (int j = 0; j < 4; ++j) {
                c |= ((p[j] >> 2) & 1u) << (3 - j);
                d |= ((p[j] >> 1) & 1u) << (7 - j);
                d |= (p[j] & 1u) << (3 - j);
            }
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(d));
            unit += run;
        }
    }
    return out;
}

std::vector<uint8_t> EncodePicture256Colour(const uint8_t* pixels, int w, int h)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0 || w > WINDOW_SIZE) return out;
    const long n = static_cast<long>(w) * h;
    // The stream as the decoder sees it: the window starts as zeros just behind the first byte.
    auto at = [&](long i) -> uint8_t { return i < 0 ? 0 : pixels[i]; };
    // Reads three pixels, so callers must make sure that i + 2 is still inside the picture.
    auto hashAt = [&](long i) -> size_t {
        return ((static_cast<size_t>(pixels[i]) << 10) ^ (static_cast<size_t>(pixels[i + 1]) << 5) ^ pixels[i + 2]) &
               0xFFFF;
    };
    std::vector<long> head(0x10000, -1), prev(static_cast<size_t>(n), -1);
    auto insert = [&](long i) {
        if (i + 2 >= n) return;
        size_t hv = hashAt(i);
        prev[static_cast<size_t>(i)] = head[hv];
        head[hv] = i;
    };
    auto matchLength = [&](long i, long j) {
        long limit = std::min<long>(MAX_MATCH, n - i);
        long k = 0;
        while (k < limit && at(j + k) == pixels[i + k]) ++k;
        return static_cast<int>(k);
    };

    FlagWriter flags(out);
    long i = 0;
    while (i < n) {
        int bestLength = 0;
        long bestFrom = 0;
        // The zeros in front of the stream are a source of their own.
        long zeroFrom = std::max<long>(i - WINDOW_SIZE, -MAX_MATCH);
        if (zeroFrom < 0) {
            bestLength = matchLength(i, zeroFrom);
            bestFrom = zeroFrom;
        }
        if (i + 2 < n) {
            int chain = 0;
            for (long j = head[hashAt(i)]; j >= 0 && i - j <= WINDOW_SIZE && chain < MAX_CHAIN;
                 j = prev[static_cast<size_t>(j)], ++chain) {
                int length = matchLength(i, j);
                // Only a longer match replaces the best, so equal lengths keep the zeros or the
                // nearer source.
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = j;
                    if (length == MAX_MATCH) break;
                }
            }
        }
        if (bestLength >= MIN_MATCH) {
            // Stream position j sits in slot (2014 + j) mod 2048: -34 maps to 1980, 0 to 2014 and
            // 100 to 66.
            unsigned pos = static_cast<unsigned>(((WINDOW_START + bestFrom) % WINDOW_SIZE + WINDOW_SIZE) % WINDOW_SIZE);
            flags.Flag(false);
            out.push_back(static_cast<uint8_t>(pos & 0xFF));
            // The top three bits of the slot share this byte with the length. Slot 2014 is 0x7DE,
            // so a match of 10 is written as 0xDE, 0xE7.
            out.push_back(static_cast<uint8_t>(((pos >> 8) << 5) | static_cast<unsigned>(bestLength - MIN_MATCH)));
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            // A set flag means a literal here, the reverse of the 16-colour format.
            flags.Flag(true);
            out.push_back(pixels[i]);
            insert(i);
            ++i;
        }
    }
    return out;
}

// The header is copied unchanged, and an empty picture still yields those 48 bytes.
std::vector<uint8_t> EncodeCanvasPicture(const uint8_t palette[CANVAS_PICTURE_HEADER_SIZE], const uint8_t* colours,
                                         int w, int h)
{
    std::vector<uint8_t> out(palette, palette + CANVAS_PICTURE_HEADER_SIZE);
    std::vector<uint8_t> body = EncodePicture16Colour(colours, w, h);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> EncodePlanarImage(const uint8_t* colours, int w, int h, int planes)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0 || planes <= 0) return out;
    int groups = (w + 7) / 8;
    out.assign(static_cast<size_t>(groups) * static_cast<size_t>(planes) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned c = colours[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // The planes of 8 neighbouring pixels lie side by side. With w = 10 and 4 planes,
            // pixel (9, 0) falls in the group at byte 4, under mask 0x40.
            size_t group = (static_cast<size_t>(y) * static_cast<size_t>(groups) + static_cast<size_t>(x / 8)) *
                           static_cast<size_t>(planes);
            for (int p = 0; p < planes; ++p)
                if ((c >> p) & 1) out[group + static_cast<size_t>(p)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return out;
}

// Expects 256 colours. Each plane fills 32 bytes before the next begins: plane 2 of pixel (9, 3)
// is in byte 64 + 6 + 1 = 71, under mask 0x40.
std::vector<uint8_t> EncodeTilePlanes(const uint8_t* colours)
{
    std::vector<uint8_t> out(128, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned c = colours[y * 16 + x];
            for (int p = 0; p < 4; ++p)
                if ((c >> p) & 1)
                    out[static_cast<size_t>(p * 32 + y * 2 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    return out;
}

std::vector<uint8_t> EncodeMonoBitmap(const uint8_t* pixels, int w, int h)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0) return out;
    // Each row starts on a fresh byte, so a width of 10 takes two bytes and leaves six bits clear.
    int pitch = (w + 7) / 8;
    out.assign(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != 0)
                out[static_cast<size_t>(y * pitch + x / 8)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return out;
}

std::vector<uint8_t> EncodePixelImage(const uint8_t* colours, int w, int h, int planeMode)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0) return out;
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (planeMode == 7) return std::vector<uint8_t>(colours, colours + count);
    // An odd width rounds up, and the low half of the row's last byte stays 0.
    int pitch = (w + 1) / 2;
    out.assign(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned c = colours[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 15u;
            out[static_cast<size_t>(y * pitch + x / 2)] |= static_cast<uint8_t>((x & 1) ? c : c << 4);
        }
    return out;
}
