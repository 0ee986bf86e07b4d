// The compressed picture decoders on plain pixel blocks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/draw.h"

namespace {

struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h, uint8_t fill = 0xEE) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    PixelTarget Target() { return MakePixelTarget(pixels.data(), width, height); }
    std::vector<uint8_t> Row(int y, int x, int n) const
    {
        auto first = pixels.begin() + y * width + x;
        return std::vector<uint8_t>(first, first + n);
    }
};

using Bytes = std::vector<uint8_t>;

TEST(PictureDecoder, SixteenColourLiteralUnit)
{
    Canvas c(4, 1);
    Bytes data = {0x00, 0x80, 0x01};
    EXPECT_TRUE(DecodePicture16Colour(c.Target(), 0, 0, 4, 1, data.data(), data.size(), 4));
    EXPECT_EQ(c.Row(0, 0, 4), (Bytes{24, 16, 16, 17}));
}

TEST(PictureDecoder, EightColourRunRepeatsGroup)
{
    Canvas c(12, 1);
    Bytes data = {0x28, 0x0F};
    EXPECT_TRUE(DecodePicture8Colour(c.Target(), 0, 0, 12, 1, data.data(), data.size(), 12));
    EXPECT_EQ(c.Row(0, 0, 12), (Bytes{21, 17, 17, 17, 21, 17, 17, 17, 21, 17, 17, 17}));
}

TEST(PictureDecoder, LzssCopiesZerosFromTheStartOfTheWindow)
{
    Canvas c(3, 1);
    Bytes data = {0x00, 0xDE, 0xE0};
    EXPECT_TRUE(DecodePicture256Colour(c.Target(), 0, 0, 3, 1, data.data(), data.size()));
    EXPECT_EQ(c.Row(0, 0, 3), (Bytes{0, 0, 0}));
}

TEST(PictureDecoder, LzssRefusesPicturesWiderThanTheWindow)
{
    Canvas c(2049, 1);
    Bytes data(4096, 0xFF);
    EXPECT_FALSE(DecodePicture256Colour(c.Target(), 0, 0, 2049, 1, data.data(), data.size()));
    EXPECT_EQ(c.Row(0, 0, 2049), Bytes(2049, 0xEE));
}

TEST(PictureDecoder, LzssLiteralsAndOverlappingCopy)
{
    // Literals 1, 2; then copy 5 from the position of the 1: 1 2 1 2 1.
    Canvas c(7, 1);
    unsigned pos = 2014;
    Bytes data = {0x03, 1, 2, static_cast<uint8_t>(pos & 0xFF), static_cast<uint8_t>(((pos >> 8) << 5) | 2)};
    EXPECT_TRUE(DecodePicture256Colour(c.Target(), 0, 0, 7, 1, data.data(), data.size()));
    EXPECT_EQ(c.Row(0, 0, 7), (Bytes{1, 2, 1, 2, 1, 2, 1}));
}

TEST(PictureDecoder, SixteenColourCopiesFromAboveAndLeft)
{
    // Row 0: literal unit (24 16 16 17), then copy 1 unit from 4 pixels left.
    // Row 1: copy 2 units from the row above.
    Canvas c(8, 2);
    Bytes data = {0x06, 0x80, 0x01, 0x00, 0x81};
    EXPECT_TRUE(DecodePicture16Colour(c.Target(), 0, 0, 8, 2, data.data(), data.size(), 8));
    Bytes expected = {24, 16, 16, 17, 24, 16, 16, 17};
    EXPECT_EQ(c.Row(0, 0, 8), expected);
    EXPECT_EQ(c.Row(1, 0, 8), expected);
}

TEST(PictureDecoder, SixteenColourRingStartsAsColourZero)
{
    // A copy from three rows above in the first row reads the cleared ring.
    Canvas c(4, 1);
    Bytes data = {0x01, 0xC0};
    EXPECT_TRUE(DecodePicture16Colour(c.Target(), 0, 0, 4, 1, data.data(), data.size(), 4));
    EXPECT_EQ(c.Row(0, 0, 4), Bytes(4, 16));
}

TEST(PictureDecoder, CopyPastTheRowEndIsCutAndTheNextRowStartsFresh)
{
    // A copy of 32 units in a 2-unit row keeps 2; the next code starts row 1.
    Canvas c(8, 2);
    Bytes data = {0x0A, 0x80, 0x01, 0x1F, 0x00, 0x01, 0x00};
    EXPECT_TRUE(DecodePicture16Colour(c.Target(), 0, 0, 8, 2, data.data(), data.size(), 8));
    EXPECT_EQ(c.Row(1, 0, 4), (Bytes{16, 16, 16, 17}));
}

TEST(PictureDecoder, PictureWiderThanRingWidthStaysInBounds)
{
    // The ring width asked for is 8 but the picture is 64 wide: rows grow to the picture.
    Canvas c(64, 6);
    // One flag byte, then six copies of 32 units from the row above, each cut to 16.
    Bytes data = {0x3F, 0x9F, 0x9F, 0x9F, 0x9F, 0x9F, 0x9F};
    EXPECT_TRUE(DecodePicture16Colour(c.Target(), 0, 0, 64, 6, data.data(), data.size(), 8));
    EXPECT_EQ(c.Row(5, 0, 64), Bytes(64, 16));
}

struct TruncationCase {
    const char* name;
    int planeMode;
    Bytes data;
    int width;
    int rowsDrawn;  // complete rows expected before the data ran out
};

void PrintTo(const TruncationCase& c, std::ostream* os) { *os << c.name; }

class PictureTruncation : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(PictureTruncation, DrawsCompletedRowsAndReportsFailure)
{
    const TruncationCase& tc = GetParam();
    Canvas c(tc.width, 4);
    // Copy the data into an exactly sized heap block so ASan sees any read past it.
    std::vector<uint8_t> exact(tc.data);
    EXPECT_FALSE(
        DecodeCompressedPicture(tc.planeMode, c.Target(), 0, 0, tc.width, 4, exact.data(), exact.size(), tc.width));
    for (int y = 0; y < 4; ++y) {
        bool untouched = c.Row(y, 0, tc.width) == Bytes(static_cast<size_t>(tc.width), 0xEE);
        EXPECT_EQ(untouched, y >= tc.rowsDrawn) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Decoders, PictureTruncation,
                         ::testing::Values(TruncationCase{"empty16", 3, {}, 4, 0},
                                           TruncationCase{"flagOnly16", 3, {0x00}, 4, 0},
                                           TruncationCase{"halfUnit16", 3, {0x00, 0x80}, 4, 0},
                                           TruncationCase{"oneRow16", 3, {0x00, 0x80, 0x01, 0x80}, 4, 1},
                                           TruncationCase{"copyMissing16", 3, {0x04, 0x80, 0x01, 0x80, 0x01}, 4, 2},
                                           TruncationCase{"runMissing8", 2, {0x28}, 12, 0},
                                           TruncationCase{"twoRows8", 2, {0x28, 0x0F, 0x28, 0x0F}, 12, 2},
                                           TruncationCase{"pairMissing256", 7, {0xF7, 1, 2, 3, 0x10}, 3, 1},
                                           TruncationCase{"literalMissing256", 7, {0xFF, 1, 2, 3, 4, 5, 6}, 3, 2}),
                         [](const ::testing::TestParamInfo<TruncationCase>& info) { return info.param.name; });

TEST(PictureDecoder, DrawsOnlyInsideTheClip)
{
    Canvas c(8, 3);
    PixelTarget t = c.Target();
    t.clipX1 = 2;
    t.clipX2 = 5;
    t.clipY1 = 1;
    t.clipY2 = 1;
    // Three rows of 8 colour-15 pixels: literal then copy-left, per row.
    Bytes data = {0x2A, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00};
    EXPECT_TRUE(DecodePicture16Colour(t, 0, 0, 8, 3, data.data(), data.size(), 8));
    EXPECT_EQ(c.Row(0, 0, 8), Bytes(8, 0xEE));
    EXPECT_EQ(c.Row(1, 0, 8), (Bytes{0xEE, 0xEE, 31, 31, 31, 31, 0xEE, 0xEE}));
    EXPECT_EQ(c.Row(2, 0, 8), Bytes(8, 0xEE));
}

TEST(PictureDecoder, BottomUpTargetAndNegativePosition)
{
    Canvas c(4, 2);
    PixelTarget t;
    t.row0 = c.pixels.data() + 4;  // row 0 is the last row in memory
    t.rowStep = -4;
    t.width = 4;
    t.height = 2;
    t.clipX2 = 3;
    t.clipY2 = 1;
    Bytes data = {0x00, 0x80, 0x01};
    EXPECT_TRUE(DecodePicture16Colour(t, -2, 0, 4, 1, data.data(), data.size(), 4));
    EXPECT_EQ(c.Row(1, 0, 4), (Bytes{16, 17, 0xEE, 0xEE}));
    EXPECT_EQ(c.Row(0, 0, 4), Bytes(4, 0xEE));
}

}  // namespace
