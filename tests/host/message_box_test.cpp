// The host's own message box: its layout, its picture in the game's font and its keys and clicks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/gbk_text.h"
#include "host/glyphs.h"
#include "host/message_box.h"
#include "support/golden.h"

namespace {

constexpr uint32_t BACKDROP = 0xFF306040u;

std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// The converted strings are temporaries that die once the return expression is done, so the layout
// handed back has to own its text rather than point at these arguments.
HostBoxLayout ExitConfirmation(int width = 640, int height = 480)
{
    return LayOutHostBox(Gbk("结束『河川录』新编版。").c_str(), Gbk("『河川录』新编版结束").c_str(), HOST_BOX_OK_CANCEL,
                         HOST_ICON_INFO, width, height);
}

// Right and bottom edges are compared as x + w and y + h, one past the last pixel, so a rectangle
// that touches the border of the outer one, or equals it, still counts as inside.
bool Inside(const HostBoxRect& inner, const HostBoxRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The picture as an 8-bit frame for the golden comparison: one palette entry per colour used.
IndexedImage Indexed(const std::vector<uint32_t>& pixels, int width, int height)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    // Maps a colour to its palette index. The top byte is masked off, so pixels that differ only
    // there share one entry.
    std::map<uint32_t, uint8_t> entries;
    for (uint32_t p : pixels) {
        // The index is taken from the size before insertion, so the first colour gets 0 and the
        // next new one 1. For a colour already present, emplace changes nothing and returns the
        // existing entry.
        auto [it, added] = entries.emplace(p & 0xFFFFFF, uint8_t(entries.size()));
        if (added) image.palette[it->second] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        image.pixels.push_back(it->second);
    }
    // An index has eight bits: a 257th colour would be cast from 256 to 0 and overwrite the first
    // palette entry, giving a wrong picture without any other sign.
    EXPECT_LE(entries.size(), 256u);
    return image;
}

TEST(HostMessageBoxTest, ButtonsFollowTheKindOfBox)
{
    struct Case {
        HostBoxButtons buttons;
        std::vector<HostBoxChoice> choices;
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        {HOST_BOX_OK, {HOST_CHOICE_OK}, {"确定"}},
        {HOST_BOX_OK_CANCEL, {HOST_CHOICE_OK, HOST_CHOICE_CANCEL}, {"确定", "取消"}},
        {HOST_BOX_RETRY_CANCEL, {HOST_CHOICE_RETRY, HOST_CHOICE_CANCEL}, {"重试", "取消"}},
    };
    for (const Case& c : cases) {
        const HostBoxLayout l = LayOutHostBox("a", "b", c.buttons, HOST_ICON_NONE, 640, 480);
        // This has to stop the test on a mismatch, because the loop below uses buttonCount to
        // index the expected choices and labels.
        ASSERT_EQ(l.buttonCount, int(c.choices.size()));
        for (int i = 0; i < l.buttonCount; ++i) {
            EXPECT_EQ(l.buttons[i].choice, c.choices[size_t(i)]);
            EXPECT_EQ(l.buttons[i].labelGbk, Gbk(c.labels[size_t(i)]));
            EXPECT_TRUE(Inside(l.buttons[i].rect, l.box));
        }
    }
}

TEST(HostMessageBoxTest, LongTextWrapsInsideTheBoxAndLineFeedsBreakIt)
{
    std::string utf8;
    // Each sentence is 26 double-byte characters, 52 bytes or 416 pixels at 8 pixels a byte. Four
    // of them need 1664 pixels, at least three lines in a 640-pixel frame, and the line feed adds
    // the fourth line expected below.
    for (int i = 0; i < 4; ++i) utf8 += "没有找到数据文件，请确认游戏的数据目录设定是否正确。";
    utf8 += "\nFILE.HN";
    const std::string text = Gbk(utf8.c_str());
    const HostBoxLayout l = LayOutHostBox(text.c_str(), "t", HOST_BOX_OK, HOST_ICON_WARNING, 640, 480);
    ASSERT_GE(l.lines.size(), 4u);
    EXPECT_EQ(l.lines.back().gbk, "FILE.HN");
    std::string joined;
    for (const HostBoxLine& line : l.lines) {
        joined += line.gbk;
        EXPECT_TRUE(Inside({line.x, line.y, int(line.gbk.size()) * 8, 16}, l.box)) << line.gbk;
        EXPECT_GE(line.x, l.mark.x + l.mark.w);  // beside the mark, not over it
        // Steps over whole characters, two bytes when the first is 0x81 or more. If a line of 5
        // bytes ended in a lone first byte, the walk would go from 4 to 6 and miss the size.
        size_t i = 0;
        while (i < line.gbk.size()) i += uint8_t(line.gbk[i]) >= 0x81 ? 2 : 1;
        EXPECT_EQ(i, line.gbk.size()) << "a character split at the end of " << line.gbk;
    }
    std::string unbroken = text;
    // The line feed ends a line but is stored in none, so it is taken out before the comparison
    // with the joined lines.
    std::erase(unbroken, '\n');
    EXPECT_EQ(joined, unbroken);  // every character kept
}

TEST(HostMessageBoxTest, TheBoxStaysInsideItsFrame)
{
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line\n";
    const std::string wideTitle(300, 'T');
    // The inputs overflow in different ways: 100 lines of 16 pixels need 1600 rows, a title of 300
    // letters needs 2400 columns, and the last text ends in a first byte with no second byte after
    // it.
    const struct {
        const char* text;
        const char* title;
        int width, height;
    } cases[] = {
        {many.c_str(), "t", 640, 480},
        {"short", wideTitle.c_str(), 640, 480},
        {"ends in half a character \xB2", "t", 640, 400},
    };
    for (const auto& c : cases) {
        const HostBoxLayout l = LayOutHostBox(c.text, c.title, HOST_BOX_OK_CANCEL, HOST_ICON_INFO, c.width, c.height);
        EXPECT_TRUE(Inside(l.box, {0, 0, c.width, c.height})) << c.text;
        // The title has to be shortened until it leaves at least 8 pixels of its bar free,
        // whatever length was passed in.
        EXPECT_LE(int(l.title.gbk.size()) * 8, l.titleBar.w - 8);
        for (const HostBoxLine& line : l.lines) EXPECT_LE(line.x + int(line.gbk.size()) * 8, l.box.x + l.box.w);
    }
    // A frame smaller than the smallest box: drawing is clipped to it.
    std::vector<uint32_t> tiny(size_t(120 * 60), BACKDROP);
    // The buffer holds exactly 120 * 60 pixels, so the drawing has to be limited by the frame size
    // passed in and not by the size of the box.
    DrawHostBox(ExitConfirmation(120, 60), HostBoxState{}, tiny.data(), 120, 60);
    // Column 60 of row 30, the middle of the frame, must be painted: clipping may cut the box but
    // not drop it altogether.
    EXPECT_NE(tiny[size_t(30 * 120 + 60)], BACKDROP);
}

TEST(HostMessageBoxTest, KeysAndClicksAnswerAsThePlayerExpects)
{
    // Inputs: a key in the game's codes, or a left press/release ('d'/'u') over button n (-1: off
    // every button).
    struct Input {
        char kind;
        // A key code when kind is 'k', otherwise an index into the layout's buttons or OFF.
        uint32_t value;
    };
    // The value field is unsigned, so -1 becomes the largest uint32_t, which no button index can
    // equal.
    constexpr uint32_t OFF = uint32_t(-1);
    struct Case {
        const char* what;
        HostBoxButtons buttons;
        std::vector<Input> inputs;
        // When false, the choice in that row is only a filler and is not compared.
        bool answered;
        HostBoxChoice choice;
    };
    const Case cases[] = {
        {"Enter takes the first button", HOST_BOX_OK_CANCEL, {{'k', 13}}, true, HOST_CHOICE_OK},
        {"Escape cancels", HOST_BOX_OK_CANCEL, {{'k', 27}}, true, HOST_CHOICE_CANCEL},
        {"Escape closes an OK box", HOST_BOX_OK, {{'k', 27}}, true, HOST_CHOICE_OK},
        {"Escape does not retry", HOST_BOX_RETRY_CANCEL, {{'k', 27}}, true, HOST_CHOICE_CANCEL},
        {"Tab moves to Cancel", HOST_BOX_OK_CANCEL, {{'k', 9}, {'k', 13}}, true, HOST_CHOICE_CANCEL},
        {"Tab twice comes back", HOST_BOX_RETRY_CANCEL, {{'k', 9}, {'k', 9}, {'k', 13}}, true, HOST_CHOICE_RETRY},
        {"Right then Left",
         HOST_BOX_OK_CANCEL,
         {{'k', HOST_KEY_RIGHT}, {'k', HOST_KEY_LEFT}, {'k', 13}},
         true,
         HOST_CHOICE_OK},
        {"Up wraps round", HOST_BOX_OK_CANCEL, {{'k', HOST_KEY_UP}, {'k', 13}}, true, HOST_CHOICE_CANCEL},
        {"Tab in an OK box", HOST_BOX_OK, {{'k', 9}, {'k', 13}}, true, HOST_CHOICE_OK},
        {"other keys do nothing",
         HOST_BOX_OK_CANCEL,
         {{'k', 'y'}, {'k', HOST_KEY_F1}, {'k', 32}},
         false,
         HOST_CHOICE_OK},
        {"a click on Cancel", HOST_BOX_OK_CANCEL, {{'d', 1}, {'u', 1}}, true, HOST_CHOICE_CANCEL},
        {"a click on Retry", HOST_BOX_RETRY_CANCEL, {{'d', 0}, {'u', 0}}, true, HOST_CHOICE_RETRY},
        {"released off the button", HOST_BOX_OK_CANCEL, {{'d', 1}, {'u', OFF}}, false, HOST_CHOICE_OK},
        {"pressed on one, released on the other", HOST_BOX_OK_CANCEL, {{'d', 0}, {'u', 1}}, false, HOST_CHOICE_OK},
        {"a release alone", HOST_BOX_OK_CANCEL, {{'u', 0}}, false, HOST_CHOICE_OK},
        {"a press gives the focus", HOST_BOX_OK_CANCEL, {{'d', 1}, {'u', OFF}, {'k', 13}}, true, HOST_CHOICE_CANCEL},
        {"clicks beside the buttons", HOST_BOX_OK, {{'d', OFF}, {'u', OFF}}, false, HOST_CHOICE_OK},
    };
    for (const Case& c : cases) {
        const HostBoxLayout l = LayOutHostBox("text", "title", c.buttons, HOST_ICON_INFO, 640, 480);
        // A new state for each row, so focus, a held button or an answer cannot carry over from
        // the row before.
        HostBoxState s;
        for (const Input& in : c.inputs) {
            if (in.kind == 'k') {
                HostBoxKey(l, &s, in.value);
                continue;
            }
            // OFF becomes a single pixel near the lower left corner of the box, inside it but
            // beside the buttons. Halving its size of 1 gives 0, so the click lands exactly there,
            // while a real button is hit at its centre.
            const HostBoxRect r =
                in.value == OFF ? HostBoxRect{l.box.x + 2, l.box.y + l.box.h - 4, 1, 1} : l.buttons[in.value].rect;
            HostBoxMouse(l, &s, in.kind == 'd' ? HOST_EVENT_BUTTON_DOWN : HOST_EVENT_BUTTON_UP, r.x + r.w / 2,
                         r.y + r.h / 2, HOST_BUTTON_LEFT);
        }
        EXPECT_EQ(s.answered, c.answered) << c.what;
        if (c.answered) {
            EXPECT_EQ(s.choice, c.choice) << c.what;
        }
    }
    // The right button does not press.
    const HostBoxLayout l = ExitConfirmation();
    HostBoxState s;
    const HostBoxRect r = l.buttons[0].rect;
    EXPECT_FALSE(HostBoxMouse(l, &s, HOST_EVENT_BUTTON_DOWN, r.x + 1, r.y + 1, HOST_BUTTON_RIGHT));
    // -1 stands for no button held down, the value a refused press has to leave behind.
    EXPECT_EQ(s.pressed, -1);
}

// Closing is not the same as Escape: in an OK/Cancel box Escape gives Cancel, as the key cases
// above show, but a close request gives OK. Only the retry box answers both with Cancel.
TEST(HostMessageBoxTest, ACloseRequestMeansEnd)
{
    EXPECT_EQ(HostBoxCloseChoice(HOST_BOX_OK), HOST_CHOICE_OK);
    EXPECT_EQ(HostBoxCloseChoice(HOST_BOX_OK_CANCEL), HOST_CHOICE_OK);  // the end confirmation is answered
    EXPECT_EQ(HostBoxCloseChoice(HOST_BOX_RETRY_CANCEL), HOST_CHOICE_CANCEL);
}

// The exit confirmation and a long error, at twice the size, in the game's font.
TEST(HostMessageBoxTest, BoxesMatchTheirGoldenPictures)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    const std::string errorText =
        Gbk("无法读取文件 SAVEDATA.HN：文件已损坏或者不完整。\n请重新开始游戏，或者读取别的记录。");
    struct Case {
        const char* name;
        HostBoxLayout layout;
        HostBoxState state;
    };
    HostBoxState pressedCancel;
    // Index 1 is Cancel in a Retry/Cancel box, so the picture shows that button both focused and
    // held down.
    pressedCancel.focus = pressedCancel.pressed = 1;
    const Case cases[] = {
        {"host_box_exit_confirmation_2x", ExitConfirmation(), HostBoxState{}},
        {"host_box_error_retry_2x",
         LayOutHostBox(errorText.c_str(), Gbk("『河川录』新编版执行错误。").c_str(), HOST_BOX_RETRY_CANCEL,
                       HOST_ICON_WARNING, 640, 480),
         pressedCancel},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> frame(640 * 480, BACKDROP);
        DrawHostBox(c.layout, c.state, frame.data(), 640, 480);
        const HostBoxRect& b = c.layout.box;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (!b.Contains(x, y)) {
                    // Nothing outside the box may be painted. The assertion ends the test at the
                    // first stray pixel instead of reporting up to 307200 of them.
                    ASSERT_EQ(frame[size_t(y * 640 + x)], BACKDROP) << x << "," << y;
                }
        // The picture keeps 8 pixels of backdrop on every side of the box, hence 16 more in width
        // and height.
        const IndexedImage doubled = DoubleArea(Indexed(frame, 640, 480), b.x - 8, b.y - 8, b.w + 16, b.h + 16);
        EXPECT_TRUE(MatchesRealFontGolden(doubled, c.name, "host_boxes"));
    }
}

}  // namespace
