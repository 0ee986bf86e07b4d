// The glyph source of the text output: 16 x 16 glyphs of GBK double-byte characters and 8 x 16
// glyphs of single bytes.
//
// The system font is a bitmap CJK font found through fontconfig (WenQuanYi Bitmap Song at 16
// pixels, GNU Unifont when that is missing), rendered by FreeType; single bytes come from
// Unifont when it is there, since WenQuanYi's Latin letters are proportional and wider than 8; GBK codes are turned into
// Unicode through iconv. The synthetic source draws a fixed pattern made from each code, so
// captures taken with it do not depend on the fonts installed. Shared by both backends; the
// game reaches it only through these declarations.
#pragma once

#include <cstdint>

enum HostGlyphSource : int {
    HOST_GLYPHS_SYSTEM_FONT = 0,  // the default; the synthetic glyphs stand in when no font is found
    HOST_GLYPHS_SYNTHETIC = 1,
};

constexpr int HOST_WIDE_GLYPH_BYTES = 32;  // 16 rows of 2 bytes, MSB = leftmost pixel
constexpr int HOST_NARROW_GLYPH_BYTES = 16;  // 16 rows of 1 byte

void HostSelectGlyphSource(HostGlyphSource source);
// Starts looking up and opening the system font beside the caller's thread (fontconfig and
// FreeType take some milliseconds); the first glyph waits for it instead of doing the work.
void HostBeginLoadingGlyphs();
HostGlyphSource HostCurrentGlyphSource();

// The glyph of a double-byte GBK character, code = lead << 8 | trail. The full-width space
// 0xA1A1 and a code without a glyph give a blank glyph; false for a code without a glyph.
bool HostRenderWideGlyph(uint16_t code, uint8_t out[HOST_WIDE_GLYPH_BYTES]);
// The glyph of a single byte (ASCII; the space, control codes and other bytes are blank).
bool HostRenderNarrowGlyph(uint8_t code, uint8_t out[HOST_NARROW_GLYPH_BYTES]);

// The font files the system source renders wide and narrow glyphs from; empty texts when no
// font was found (the synthetic glyphs are then used). The fonts are looked up on first use.
const char* HostWideGlyphFontFile();
const char* HostNarrowGlyphFontFile();
