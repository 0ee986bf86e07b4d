// Our picture writers, checked by decoding what they write.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datakit/picture_writer.h"
#include "platform/draw.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pictures with flat areas, stripes, repeats from rows above and noise.
Bytes MakePicture(int w, int h, int colours, unsigned seed)
{
    Bytes p(static_cast<size_t>(w * h));
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The generator advances for each pixel, also in the bands that don't use it. Unsigned
            // arithmetic wraps round, so a seed gives the same picture everywhere.
            s = s * 1103515245u + 12345u;
            unsigned v;
            // The band limits are rounded down, so low pictures lose some bands: with h = 1 the
            // only row is noise, and with h = 3 the rows are stripes, repeats and noise.
            if (y < h / 4)
                v = 3;  // flat
            else if (y < h / 2)
                v = static_cast<unsigned>((x / 4 + y / 8) % 5);  // stripes
            else if (y < 3 * h / 4)
                v = static_cast<unsigned>(x % 7 == 0 ? y : 1);
            else
                v = (s >> 16);  // noise
            // The remainder brings row numbers and noise into the range of colours that the writer
            // under test accepts.
            p[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(v % static_cast<unsigned>(colours));
        }
    return p;
}

Bytes Decode(int planeMode, const Bytes& data, int w, int h, bool* ok)
{
    // In the 8- and 16-colour tests no expected pixel reaches 0xEE, so one that the decoder leaves
    // out shows up as a difference.
    Bytes out(static_cast<size_t>(w * h), 0xEE);
    *ok =
        DecodeCompressedPicture(planeMode, MakePixelTarget(out.data(), w, h), 0, 0, w, h, data.data(), data.size(), w);
    return out;
}

// In plane modes 2 and 3 the decoder's pixels are the colours plus an offset of 16, so colour 9
// becomes 25.
Bytes AsPixels(const Bytes& colours, int offset)
{
    Bytes p(colours);
    for (auto& v : p) v = static_cast<uint8_t>(v + offset);
    return p;
}

struct Size {
    int w, h;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of Size.
void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class PictureRoundTrip : public ::testing::TestWithParam<Size> {};

TEST_P(PictureRoundTrip, SixteenColour)
{
    Size s = GetParam();
    Bytes colours = MakePicture(s.w, s.h, 16, 7);
    Bytes data = EncodePicture16Colour(colours.data(), s.w, s.h);
    bool ok = false;
    EXPECT_EQ(Decode(3, data, s.w, s.h, &ok), AsPixels(colours, 16));
    EXPECT_TRUE(ok);
    // Shorter data must fail: the last code is needed.
    data.pop_back();
    // The pixels of this second pass are ignored; only the reported failure matters.
    Decode(3, data, s.w, s.h, &ok);
    EXPECT_FALSE(ok);
}

TEST_P(PictureRoundTrip, EightColour)
{
    Size s = GetParam();
    Bytes colours = MakePicture(s.w, s.h, 8, 9);
    Bytes data = EncodePicture8Colour(colours.data(), s.w, s.h);
    bool ok = false;
    EXPECT_EQ(Decode(2, data, s.w, s.h, &ok), AsPixels(colours, 16));
    EXPECT_TRUE(ok);
}

TEST_P(PictureRoundTrip, TwoHundredFiftySixColour)
{
    Size s = GetParam();
    Bytes pixels = MakePicture(s.w, s.h, 256, 11);
    Bytes data = EncodePicture256Colour(pixels.data(), s.w, s.h);
    bool ok = false;
    // Here the pixel values use the whole byte, so no offset is added.
    EXPECT_EQ(Decode(7, data, s.w, s.h, &ok), pixels);
    EXPECT_TRUE(ok);
}

// The sizes take in a single row, odd widths and rows of 2048 pixels; each size runs through all
// three colour tests.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureRoundTrip,
                         ::testing::Values(Size{4, 1}, Size{5, 3}, Size{37, 9}, Size{64, 40}, Size{640, 48},
                                           Size{2048, 3}));

// The writers must use copies and runs: flat and repeated pictures come out far smaller than
// their literals would.
TEST(PictureWriter, UsesCopiesAndRuns)
{
    const int w = 320, h = 64;
    Bytes picture = MakePicture(w, h, 8, 3);
    // Keeps 320 * 32 = 10240 pixels, so the limits below are 640 bytes for the first two writers
    // and 1280 for the last.
    picture.resize(static_cast<size_t>(w * h / 2));  // the flat and striped half
    size_t pixels = picture.size();
    EXPECT_LT(EncodePicture16Colour(picture.data(), w, h / 2).size(), pixels / 16);
    EXPECT_LT(EncodePicture8Colour(picture.data(), w, h / 2).size(), pixels / 16);
    EXPECT_LT(EncodePicture256Colour(picture.data(), w, h / 2).size(), pixels / 8);
}

TEST(PictureWriter, SixteenColourDoesNotDependOnTheRingWidth)
{
    Bytes colours = MakePicture(24, 12, 16, 5);
    Bytes data = EncodePicture16Colour(colours.data(), 24, 12);
    Bytes a(24 * 12), b(24 * 12);
    EXPECT_TRUE(DecodePicture16Colour(MakePixelTarget(a.data(), 24, 12), 0, 0, 24, 12, data.data(), data.size(), 24));
    // The same data is decoded with ring widths of 24 and 800, and both passes must give the same
    // picture.
    EXPECT_TRUE(DecodePicture16Colour(MakePixelTarget(b.data(), 24, 12), 0, 0, 24, 12, data.data(), data.size(), 800));
    EXPECT_EQ(a, b);
}

TEST(PictureWriter, CanvasPictureCarriesThePalette)
{
    uint8_t palette[CANVAS_PICTURE_HEADER_SIZE];
    for (int i = 0; i < CANVAS_PICTURE_HEADER_SIZE; ++i) palette[i] = static_cast<uint8_t>(i);
    Bytes colours(16, 9);
    Bytes data = EncodeCanvasPicture(palette, colours.data(), 8, 2);
    ASSERT_GT(data.size(), 48u);
    // The header goes out unchanged, and the compressed picture starts right after its 48 bytes.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 48), Bytes(palette, palette + 48));
    Bytes out(16);
    EXPECT_TRUE(
        DecodePicture16Colour(MakePixelTarget(out.data(), 8, 2), 0, 0, 8, 2, data.data() + 48, data.size() - 48, 8));
    EXPECT_EQ(out, Bytes(16, 25));
}

TEST(PictureWriter, PlanarAndBitmapLayouts)
{
    // Pixel 0 colour 1, pixel 9 colour 15 of a 10-wide row, four planes.
    Bytes colours(10, 0);
    colours[0] = 1;
    colours[9] = 15;
    // Ten pixels take two groups of eight. Pixel 9 is the second of its group, hence 0x40 in each
    // plane.
    EXPECT_EQ(EncodePlanarImage(colours.data(), 10, 1, 4), (Bytes{0x80, 0, 0, 0, 0x40, 0x40, 0x40, 0x40}));
    // With three planes the highest bit of colour 15 is dropped.
    EXPECT_EQ(EncodePlanarImage(colours.data(), 10, 1, 3), (Bytes{0x80, 0, 0, 0x40, 0x40, 0x40}));
    EXPECT_EQ(EncodeMonoBitmap(colours.data(), 10, 1), (Bytes{0x80, 0x40}));
    Bytes three = {1, 2, 3};
    // Two pixels share a byte, the first in the high half, and an odd last pixel is filled up with
    // zero bits.
    EXPECT_EQ(EncodePixelImage(three.data(), 3, 1, 3), (Bytes{0x12, 0x30}));
    EXPECT_EQ(EncodePixelImage(three.data(), 3, 1, 7), three);

    Bytes tile(256, 0);
    tile[0] = 8;  // row 0, pixel 0: plane 3
    tile[15 * 16 + 15] = 1;  // row 15, pixel 15: plane 0
    Bytes planes = EncodeTilePlanes(tile.data());
    // Four planes of 16 rows with two bytes each make 128 bytes. Here a whole plane follows
    // another, unlike the interleaved groups above.
    ASSERT_EQ(planes.size(), 128u);
    EXPECT_EQ(planes[3 * 32 + 0], 0x80);
    // Row 15 starts at byte 30 of its plane, and pixel 15 is the lowest bit of the byte after
    // that.
    EXPECT_EQ(planes[0 * 32 + 31], 0x01);
}

}  // namespace
