// The glyph source: the synthetic glyphs and the system font.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/glyphs.h"

namespace {

using Wide = std::array<uint8_t, HOST_WIDE_GLYPH_BYTES>;
using Narrow = std::array<uint8_t, HOST_NARROW_GLYPH_BYTES>;

// The selected source is shared by the whole process, so TearDown puts the system font back for
// whatever test runs next.
class GlyphSourceTest : public ::testing::Test {
protected:
    void TearDown() override { HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT); }
};

Wide RenderWide(uint16_t code, bool* ok = nullptr)
{
    Wide g;
    // The 0xEE fill makes a blank result meaningful: all zeros can come only from the renderer
    // writing every byte, and a byte it skipped stays visible.
    g.fill(0xEE);
    bool r = HostRenderWideGlyph(code, g.data());
    if (ok) *ok = r;
    return g;
}

Narrow RenderNarrow(uint8_t code, bool* ok = nullptr)
{
    Narrow g;
    g.fill(0xEE);
    bool r = HostRenderNarrowGlyph(code, g.data());
    if (ok) *ok = r;
    return g;
}

TEST_F(GlyphSourceTest, SpacesAreBlankInEverySource)
{
    for (HostGlyphSource source : {HOST_GLYPHS_SYSTEM_FONT, HOST_GLYPHS_SYNTHETIC}) {
        HostSelectGlyphSource(source);
        EXPECT_EQ(RenderWide(0xA1A1), Wide{});
        EXPECT_EQ(RenderNarrow(' '), Narrow{});
        EXPECT_EQ(RenderNarrow(27), Narrow{});  // control codes have no glyph
    }
}

TEST_F(GlyphSourceTest, SyntheticGlyphsShowTheirCode)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    Wide g = RenderWide(0xD6D0);
    // Row 5 carries the code's first byte and row 10 its second, shifted up 4 bits between the
    // side bits 0x4002: 0xD6 gives 0x4D62 and 0xD0 gives 0x4D02.
    EXPECT_EQ(g[5 * 2] << 8 | g[5 * 2 + 1], 0x4002 | 0xD6 << 4);
    EXPECT_EQ(g[10 * 2] << 8 | g[10 * 2 + 1], 0x4002 | 0xD0 << 4);
    EXPECT_NE(RenderWide(0xD6D1), g);
    Narrow n = RenderNarrow('A');
    // A narrow glyph has one hex digit per row, shifted up 2 bits: 'A' is 0x41, so row 6 is 0x52
    // and row 9 is 0x46.
    EXPECT_EQ(n[6], 0x42 | 0x4 << 2);
    EXPECT_EQ(n[9], 0x42 | 0x1 << 2);
    EXPECT_EQ(n[0], 0);
}

TEST_F(GlyphSourceTest, SystemFontDrawsChineseAndAscii)
{
    if (std::string(HostWideGlyphFontFile()).empty()) GTEST_SKIP() << "no CJK bitmap font installed";
    bool ok = false;
    Wide zhong = RenderWide(0xD6D0, &ok);  // 中
    EXPECT_TRUE(ok);
    Wide wen = RenderWide(0xCEC4, &ok);  // 文
    EXPECT_TRUE(ok);
    EXPECT_NE(zhong, Wide{});
    EXPECT_NE(zhong, wen);
    // 中 has one vertical stroke through the middle of the cell, from top to bottom.
    int strokeRows = 0;
    // Bit 0x01 of a row's first byte is column 7 of 16, next to the middle. Two rows may miss it,
    // which leaves room for a font with blank edge rows.
    for (int r = 0; r < 16; ++r) strokeRows += (zhong[static_cast<size_t>(r * 2)] & 0x01) != 0;
    EXPECT_GE(strokeRows, 14);
    Narrow a = RenderNarrow('A', &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(a, Narrow{});
    EXPECT_NE(a, RenderNarrow('B'));
    // A code that is no GBK character has no glyph.
    EXPECT_EQ(RenderWide(0x817F, &ok), Wide{});
    EXPECT_FALSE(ok);
}

}  // namespace
