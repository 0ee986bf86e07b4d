// Glyphs from a bitmap CJK font through fontconfig and FreeType, or from a synthetic pattern.
#include "host/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int CELL_HEIGHT = 16;

// The fonts tried in order, by family, at a 16-pixel cell.
const char* const FONT_FAMILIES[] = {"WenQuanYi Bitmap Song", "Unifont"};

// Finds the file of a family with a 16-pixel strike (bitmap fonts) or any scalable one.
std::string FindFontFile(FcConfig* config, const char* family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_PIXEL_SIZE, FC_SCALABLE, FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    std::string found;
    double bestDistance = 1e9;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcBool scalable = FcFalse;
        FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable);
        double size = 0;
        double distance = 0;
        if (!scalable) {
            if (FcPatternGetDouble(fonts->fonts[i], FC_PIXEL_SIZE, 0, &size) != FcResultMatch) continue;
            distance = size < CELL_HEIGHT - 0.5 ? 1e6 : size - CELL_HEIGHT;  // never smaller, never larger than needed
            if (size > CELL_HEIGHT + 0.5) continue;
        }
        // Prefer the plain Unifont file over its supplementary ones.
        std::string name(reinterpret_cast<const char*>(file));
        if (name.find("unifont_") != std::string::npos) distance += 1;
        if (distance < bestDistance) {
            bestDistance = distance;
            found = name;
        }
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// One font file opened at a 16-pixel cell.
class FontFace {
public:
    FontFace(FT_Library library, const std::string& file) : file_(file)
    {
        if (FT_New_Face(library, file.c_str(), 0, &face_) != 0) {
            face_ = nullptr;
            return;
        }
        bool sized = false;
        for (int i = 0; i < face_->num_fixed_sizes && !sized; ++i)
            if ((face_->available_sizes[i].y_ppem + 32) >> 6 == CELL_HEIGHT) sized = FT_Select_Size(face_, i) == 0;
        if (!sized && FT_IS_SCALABLE(face_)) sized = FT_Set_Pixel_Sizes(face_, 0, CELL_HEIGHT) == 0;
        if (!sized) {
            FT_Done_Face(face_);
            face_ = nullptr;
            return;
        }
        // The cell's top is the font's ascent line.
        baseline_ = std::clamp(static_cast<int>(face_->size->metrics.ascender >> 6), 0, CELL_HEIGHT);
    }
    ~FontFace()
    {
        if (face_ != nullptr) FT_Done_Face(face_);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool Usable() const { return face_ != nullptr; }
    const std::string& File() const { return file_; }

    // Whether its single-byte letters fit an 8-pixel cell (a proportional Latin part does not).
    bool HasNarrowLatin()
    {
        for (char c : {'M', 'W', 'm'}) {
            if (FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) != 0) return false;
            if ((face_->glyph->advance.x >> 6) > 8) return false;
        }
        return true;
    }

    // Draws the character into a glyph of `width` pixels, aligned on the font's baseline.
    bool Render(uint32_t unicode, int width, uint8_t* out)
    {
        FT_UInt index = FT_Get_Char_Index(face_, unicode);
        if (index == 0) return false;
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return false;
        const FT_GlyphSlot slot = face_->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        int bytesPerRow = width / 8;
        int top = baseline_ - slot->bitmap_top;
        int left = std::max(slot->bitmap_left, 0);
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            int y = top + static_cast<int>(r);
            if (y < 0 || y >= CELL_HEIGHT) continue;
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            for (unsigned c = 0; c < bitmap.width; ++c) {
                int x = left + static_cast<int>(c);
                if (x >= width) break;
                bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c / 8] >> (7 - c % 8)) & 1 : row[c] >= 128;
                if (set) out[y * bytesPerRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        return true;
    }

private:
    std::string file_;
    FT_Face face_ = nullptr;
    int baseline_ = 14;
};

// The wide glyphs come from the first font found; the narrow ones from the first whose Latin
// letters are 8 pixels wide (WenQuanYi's are proportional, Unifont's are not), else the same.
class SystemFont {
public:
    SystemFont()
    {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        FcConfig* config = library_ != nullptr ? FcInitLoadConfigAndFonts() : nullptr;
        if (config != nullptr) {
            for (const char* family : FONT_FAMILIES) {
                std::string file = FindFontFile(config, family);
                if (file.empty()) continue;
                auto face = std::make_unique<FontFace>(library_, file);
                if (face->Usable()) faces_.push_back(std::move(face));
            }
            FcConfigDestroy(config);
        }
        for (auto& face : faces_) {
            if (wide_ == nullptr) wide_ = face.get();
            if (narrow_ == nullptr && face->HasNarrowLatin()) narrow_ = face.get();
        }
        if (narrow_ == nullptr) narrow_ = wide_;
        if (wide_ == nullptr)
            std::fprintf(stderr,
                         "heshuan: no CJK bitmap font found (install xfonts-wqy or fonts-unifont); "
                         "texts are drawn with placeholder glyphs\n");
        toUnicode_ = iconv_open("UTF-32LE", "GBK");
    }
    ~SystemFont()
    {
        if (toUnicode_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUnicode_);
        faces_.clear();
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    bool Usable() const { return wide_ != nullptr; }
    FontFace* Wide() { return wide_; }
    FontFace* Narrow() { return narrow_; }

    // The Unicode character of a GBK double-byte code; 0 when it has none.
    uint32_t ToUnicode(uint16_t code)
    {
        if (toUnicode_ == reinterpret_cast<iconv_t>(-1)) return 0;
        iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        unsigned char outBytes[8] = {};
        char* inPtr = in;
        size_t inLeft = sizeof in;
        char* outPtr = reinterpret_cast<char*>(outBytes);
        size_t outLeft = sizeof outBytes;
        if (iconv(toUnicode_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            outLeft != sizeof outBytes - 4)
            return 0;
        return outBytes[0] | outBytes[1] << 8 | outBytes[2] << 16 | static_cast<uint32_t>(outBytes[3]) << 24;
    }

private:
    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces_;
    FontFace* wide_ = nullptr;
    FontFace* narrow_ = nullptr;
    iconv_t toUnicode_ = reinterpret_cast<iconv_t>(-1);
};

SystemFont& Font()
{
    static SystemFont font;
    return font;
}

// Builds the font on its own thread; a Font() call meanwhile waits for the construction.
struct FontLoader {
    std::thread thread;
    ~FontLoader()
    {
        if (thread.joinable()) thread.join();
    }
};
FontLoader g_fontLoader;

HostGlyphSource g_glyphSource = HOST_GLYPHS_SYSTEM_FONT;

using WideGlyph = std::array<uint8_t, HOST_WIDE_GLYPH_BYTES>;
using NarrowGlyph = std::array<uint8_t, HOST_NARROW_GLYPH_BYTES>;

struct GlyphCache {
    std::unordered_map<uint16_t, std::pair<WideGlyph, bool>> wide;
    std::unordered_map<uint8_t, std::pair<NarrowGlyph, bool>> narrow;
};

GlyphCache& Cache()
{
    static GlyphCache cache;
    return cache;
}

// Synthetic glyphs: a frame with the code's bits inside, so every code looks different and
// nothing depends on a font. Wide: bars on rows 1 and 14 and columns 1 and 14, the lead byte on
// row 5 and the trail byte on row 10 (columns 4..11). Narrow: a frame on rows 2..13, columns
// 1..6, the high nibble on row 6 and the low nibble on row 9 (columns 2..5).
void SyntheticWide(uint16_t code, uint8_t* out)
{
    auto setRow = [&](int row, unsigned bits) {
        out[row * 2] = static_cast<uint8_t>(bits >> 8);
        out[row * 2 + 1] = static_cast<uint8_t>(bits);
    };
    setRow(1, 0x7FFE);
    setRow(14, 0x7FFE);
    for (int row = 2; row < 14; ++row) setRow(row, 0x4002);
    setRow(5, 0x4002 | static_cast<unsigned>(code >> 8) << 4);
    setRow(10, 0x4002 | static_cast<unsigned>(code & 0xFF) << 4);
}

void SyntheticNarrow(uint8_t code, uint8_t* out)
{
    out[2] = 0x7E;
    out[13] = 0x7E;
    for (int row = 3; row < 13; ++row) out[row] = 0x42;
    out[6] = static_cast<uint8_t>(0x42 | (code >> 4) << 2);
    out[9] = static_cast<uint8_t>(0x42 | (code & 15) << 2);
}

bool UseSynthetic() { return g_glyphSource == HOST_GLYPHS_SYNTHETIC || !Font().Usable(); }

}  // namespace

void HostSelectGlyphSource(HostGlyphSource source) { g_glyphSource = source; }

HostGlyphSource HostCurrentGlyphSource() { return g_glyphSource; }

void HostBeginLoadingGlyphs()
{
    if (!g_fontLoader.thread.joinable()) g_fontLoader.thread = std::thread([] { Font(); });
}

bool HostRenderWideGlyph(uint16_t code, uint8_t out[HOST_WIDE_GLYPH_BYTES])
{
    std::memset(out, 0, HOST_WIDE_GLYPH_BYTES);
    if (code == 0xA1A1) return true;
    if (UseSynthetic()) {
        SyntheticWide(code, out);
        return true;
    }
    auto found = Cache().wide.find(code);
    if (found == Cache().wide.end()) {
        std::pair<WideGlyph, bool> glyph{};
        uint32_t unicode = Font().ToUnicode(code);
        glyph.second = unicode != 0 && Font().Wide()->Render(unicode, 16, glyph.first.data());
        if (!glyph.second) glyph.first.fill(0);
        found = Cache().wide.emplace(code, glyph).first;
    }
    std::memcpy(out, found->second.first.data(), HOST_WIDE_GLYPH_BYTES);
    return found->second.second;
}

bool HostRenderNarrowGlyph(uint8_t code, uint8_t out[HOST_NARROW_GLYPH_BYTES])
{
    std::memset(out, 0, HOST_NARROW_GLYPH_BYTES);
    if (code == ' ') return true;
    if (code < 0x20 || code >= 0x7F) return false;
    if (UseSynthetic()) {
        SyntheticNarrow(code, out);
        return true;
    }
    auto found = Cache().narrow.find(code);
    if (found == Cache().narrow.end()) {
        std::pair<NarrowGlyph, bool> glyph{};
        glyph.second = Font().Narrow()->Render(code, 8, glyph.first.data());
        if (!glyph.second) glyph.first.fill(0);
        found = Cache().narrow.emplace(code, glyph).first;
    }
    std::memcpy(out, found->second.first.data(), HOST_NARROW_GLYPH_BYTES);
    return found->second.second;
}

const char* HostWideGlyphFontFile() { return Font().Usable() ? Font().Wide()->File().c_str() : ""; }

const char* HostNarrowGlyphFontFile() { return Font().Usable() ? Font().Narrow()->File().c_str() : ""; }
