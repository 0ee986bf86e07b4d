// The graphics context: the text stream, glyph output, clipping and start-up.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "platform/gbk.h"

namespace {

using GC = GraphicsContext;

struct DrawnChar {
    int x, y, code;
    // Lets whole vectors be compared at once, so the tests check the order and number of
    // characters as well as their positions.
    bool operator==(const DrawnChar&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, with the
// code in hex so that GBK pairs are readable.
void PrintTo(const DrawnChar& c, std::ostream* os)
{
    *os << "(" << c.x << "," << c.y << ",0x" << std::hex << c.code << ")";
}

// Records characters instead of drawing them. The text position, margins and colours are static
// members of GraphicsContext, so they belong to no single sink and carry on from one call to the
// next.
class RecordingSink : public GraphicsContext {
public:
    void DrawChar(int x, int y, int code) override { drawn.push_back({x, y, code}); }
    std::vector<DrawnChar> drawn;
};

void Feed(GraphicsContext& sink, const std::string& bytes)
{
    // Iterating as unsigned char keeps GBK bytes above 0x7F positive when they are passed on.
    for (unsigned char c : bytes) PutTextStreamChar(sink, c);
}

class TextStream : public DrawingTest {};

TEST_F(TextStream, TabMovesToTheNextMultipleOf64)
{
    RecordingSink sink;
    // A position already on a stop moves a full 64 on, and a negative one rounds up towards zero:
    // -10 goes to 0, not to 54.
    for (auto [from, to] : {std::pair{0, 64}, {64, 128}, {70, 128}, {-10, 0}}) {
        GC::textX = from;
        Feed(sink, "\t");
        EXPECT_EQ(GC::textX, to) << from;
    }
    EXPECT_TRUE(sink.drawn.empty());
}

TEST_F(TextStream, LineFeedAndCarriageReturnGoToTheMargin)
{
    RecordingSink sink;
    GC::leftMargin = 24;
    GC::textX = 100;
    GC::textY = 10;
    GC::lineHeight = 18;
    Feed(sink, "a\nb\rc");
    // The line feed resets x to the margin and adds the line height, 10 + 18 = 28. The carriage
    // return leaves y alone, so 'c' lands on top of 'b'.
    EXPECT_EQ(sink.drawn, (std::vector<DrawnChar>{{100, 10, 'a'}, {24, 28, 'b'}, {24, 28, 'c'}}));
    EXPECT_EQ(GC::textX, 32);
}

TEST_F(TextStream, EscapeCodesSetColoursAndModes)
{
    RecordingSink sink;
    Feed(sink,
         "\x1b"
         "CA");
    EXPECT_EQ(GC::textForeground, 10);
    Feed(sink,
         "\x1b"
         "Cz\x1b"
         "Bf\x1b"
         "M3");
    // 'z' is no hex digit and counts as 0, whereas 'f' in the background code gives 15.
    EXPECT_EQ(GC::textForeground, 0);
    EXPECT_EQ(GC::textBackground, 15);
    EXPECT_EQ(GC::textMode, 3);
    EXPECT_TRUE(sink.drawn.empty());
    // An unknown letter draws ESC and the letter in place; the next byte is plain.
    Feed(sink, "\x1bQC");
    EXPECT_EQ(sink.drawn, (std::vector<DrawnChar>{{0, 0, 27}, {0, 0, 'Q'}, {0, 0, 'C'}}));
    // ESC and Q are drawn without moving the position; the plain C accounts for the whole advance
    // of 8.
    EXPECT_EQ(GC::textX, 8);
}

TEST_F(TextStream, GbkPairIsOneWideCharacter)
{
    RecordingSink sink;
    Feed(sink, "x" + std::string("中"_gbk) + "y");
    // The two bytes D6 D0 join with the lead byte high, and the pair is 16 pixels wide: 8 + 16 =
    // 24 for the 'y'.
    EXPECT_EQ(sink.drawn, (std::vector<DrawnChar>{{0, 0, 'x'}, {8, 0, 0xD6D0}, {24, 0, 'y'}}));
}

TEST_F(TextStream, DrawTextLimitedCountsColumns)
{
    RecordingSink sink;
    // A column is 8 pixels, so the tab uses eight of the nine columns, 'x' takes the last and 'y'
    // is left out.
    DrawTextLimited(sink, "\txy", 9);
    EXPECT_EQ(sink.drawn, (std::vector<DrawnChar>{{64, 0, 'x'}}));
    // A double-byte character that would pass the limit is not begun.
    sink.drawn.clear();
    GC::textX = 0;
    DrawTextLimited(sink, ("ab" + std::string("中"_gbk)).c_str(), 3);
    EXPECT_EQ(sink.drawn.size(), 2u);
    // Had the lead byte been fed before the limit was checked, the stream would still be waiting
    // for its trail byte.
    EXPECT_EQ(GC::streamState, STREAM_NORMAL);
}

TEST_F(TextStream, EveryPrintStartsWithACleanStream)
{
    RecordingSink sink;
    // A text cut after a lead byte, then one cut after ESC: neither garbles the next print.
    std::string cut = std::string("中"_gbk).substr(0, 1);
    DrawTextLimited(sink, cut.c_str(), 10);
    DrawTextLimited(sink, "A", 10);
    PrintContextFormat(sink, "%s", "\x1b");
    PrintContextFormat(sink, "C%d", 7);
    // The lone lead byte neither draws nor moves the position, so 'A' starts at 0. With the ESC
    // still pending, "C7" would have set the colour to 7 instead of being drawn.
    EXPECT_EQ(sink.drawn, (std::vector<DrawnChar>{{0, 0, 'A'}, {8, 0, 'C'}, {16, 0, '7'}}));
    EXPECT_EQ(GC::textForeground, 15);
}

TEST_F(TextStream, HexDigits)
{
    const char digits[] = "0123456789ABCDEFabcdefgG/:";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0};
    // The bound leaves out the terminating NUL. '/' and ':' are the characters just outside '0' to
    // '9', so they catch a range check that is off by one.
    for (size_t i = 0; i + 1 < sizeof digits; ++i) EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << digits[i];
}

TEST_F(TextStream, BoldWidensEveryRowByOnePixel)
{
    // Bold ORs each row with itself shifted left by one: 0x18 | 0x30 = 0x38. A bit shifted out at
    // the left edge is lost, so 0x81 becomes 0x83.
    uint8_t narrow[NARROW_GLYPH_BYTES] = {0x18, 0x81};
    uint8_t wide[WIDE_GLYPH_BYTES] = {0x01, 0x80, 0x80, 0x01};
    EmboldenGlyph(narrow, 0);
    EXPECT_EQ(narrow[0], 0x18);  // bold is off
    GC::bold = 1;
    EmboldenGlyph(narrow, 0);
    EmboldenGlyph(wide, 1);
    EXPECT_EQ(narrow[0], 0x38);
    EXPECT_EQ(narrow[1], 0x83);
    EXPECT_EQ(wide[0], 0x03);  // the carry crosses into the left byte
    EXPECT_EQ(wide[1], 0x80);
    EXPECT_EQ(wide[2], 0x80);
    EXPECT_EQ(wide[3], 0x03);
}

TEST_F(TextStream, EmptyClipDrawsNothing)
{
    FillBars(20);
    IndexedImage before = Surface();
    // Forgets earlier presents, so the list checked at the end can hold just those made under the
    // empty clip.
    headless::ClearPresents();
    SetClipRect(Rect{{10, 10}, {0, 50}});
    EXPECT_FALSE(GC::clipNonEmpty);
    PrintContextFormat(g_graphicsContext, "%s", "Hello");
    DrawBox(0, 0, 100, 100, BOX_FILL);
    DrawLine(0, 0, 100, 100, 0xFFFF);
    EXPECT_EQ(Surface().pixels, before.pixels);
    EXPECT_TRUE(headless::Presents().empty());
}

TEST_F(TextStream, ClipRectIsInScreenCoordinates)
{
    SetDrawOffset(100, 50);
    SetClipRect(Rect{{110, 60}, {20, 10}});
    const SurfaceState& s = CurrentSurfaceState();
    // The draw offset is not added to the clip, and the far corner is inclusive: 110 + 20 - 1 =
    // 129 and 60 + 10 - 1 = 69.
    EXPECT_EQ(s.clip.x1, 110);
    EXPECT_EQ(s.clip.y1, 60);
    EXPECT_EQ(s.clip.x2, 129);
    EXPECT_EQ(s.clip.y2, 69);
    SetTextColours(12, 0, DRAW_MODE_COPY);
    DrawScreenChar(8, 8, 'A');  // the glyph at (108, 58) is cut to the clip
    EXPECT_EQ(Pixel(109, 60), 16);  // column 1 of the synthetic glyph is on from row 2 (58 + 2 = 60)
    // The first column inside the clip, where text colour 12 reads back as 16 + 12.
    EXPECT_EQ(Pixel(110, 60), 16 + 12);
    EXPECT_EQ(Pixel(107, 66), 16);
}

TEST_F(TextStream, TextWithColoursTabsLinesAndBoldGolden)
{
    FillBars(80);
    GC::lineHeight = 20;
    SetTextColours(15, 1, DRAW_MODE_TRANSPARENT);
    PrintContextFormat(g_graphicsContext, "%s\t%s\n", "AB",
                       "\x1b"
                       "CAcd\x1b"
                       "CF");
    // Colours, mode, bold and position carry over between prints, so the order of these calls is
    // part of the golden image.
    PrintContextFormat(g_graphicsContext,
                       "\x1b"
                       "M0\x1b"
                       "B4%d\x1b"
                       "C9%s\r\n",
                       42, "中文"_gbk);
    GC::bold = 1;
    PrintContextFormat(g_graphicsContext,
                       "\x1b"
                       "M4\x1b"
                       "CE%s\x1b"
                       "M5x",
                       "bold 粗"_gbk);
    EXPECT_TRUE(ScreenMatches("text_stream"));
}

TEST_F(TextStream, InitSystemStartsTheGraphicsAndTheNewHandler)
{
    // Static so that the hook, a lambda without captures, can still count its calls.
    static size_t calls = 0;
    EXPECT_EQ(InitSystem(), 1);
    EXPECT_EQ(GC::screenRect, (Rect{{0, 0}, {320, 240}}));
    EXPECT_EQ(LibraryNewHandler(100), 0);  // no hook: the allocation fails
    SetOutOfMemoryHook([](size_t) { ++calls; });
    EXPECT_EQ(LibraryNewHandler(100), 1);
    EXPECT_EQ(calls, 1u);
    std::new_handler installed = std::get_new_handler();
    EXPECT_NE(installed, nullptr);
    SetOutOfMemoryHook(nullptr);
    EXPECT_EQ(harness_.Run([] { ShutdownSystem(3, 1); }), 3);
    // Shutdown has to take the handler out again, or later failed allocations in this process
    // would still reach it.
    EXPECT_NE(std::get_new_handler(), installed);
}

}  // namespace
