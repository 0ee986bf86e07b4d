/*
 * Lays out, operates and paints a modal message box, without a window or event loop of its own.
 * LayOutHostBox turns the texts and the frame size into fixed rectangles and wrapped lines.
 * HostBoxKey and HostBoxMouse then update a HostBoxState against that layout until it is marked
 * answered, and DrawHostBox paints layout and state into a 32-bit pixel buffer. The layout is not
 * changed after it is made, so painting and hit testing use the same rectangles; a different frame
 * size needs a new layout.
 */
#include "host/message_box.h"

#include <algorithm>

#include "host/glyphs.h"

namespace {

// GBK labels of the buttons.
constexpr char LABEL_OK[] = "\xC8\xB7\xB6\xA8";  // 确定
constexpr char LABEL_CANCEL[] = "\xC8\xA1\xCF\xFB";  // 取消
constexpr char LABEL_RETRY[] = "\xD6\xD8\xCA\xD4";  // 重试

// Metrics in the frame's pixels: the font is 16 pixels high, 8 per byte of GBK text.
constexpr int GLYPH_HEIGHT = 16;
constexpr int BYTE_WIDTH = 8;
constexpr int BORDER = 3;
constexpr int TITLE_HEIGHT = GLYPH_HEIGHT + 4;
constexpr int PADDING = 12;
constexpr int LINE_HEIGHT = GLYPH_HEIGHT + 2;
constexpr int MARK_SIZE = 32;
constexpr int BUTTON_WIDTH = 72;
constexpr int BUTTON_HEIGHT = 26;
constexpr int BUTTON_GAP = 12;
constexpr int MIN_BOX_WIDTH = 200;
constexpr int MAX_TEXT_WIDTH = 416;
constexpr int FRAME_MARGIN = 8;  // kept free around the box inside the frame

// Red, green and blue fill the lower three bytes under a top byte of FF. Painter stores these
// values unchanged, without blending.
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t FACE = 0xFFC0C0C0u;
constexpr uint32_t LIGHT = 0xFFDFDFDFu;
constexpr uint32_t SHADOW = 0xFF808080u;
constexpr uint32_t TITLE_BAR = 0xFF000080u;
constexpr uint32_t INFO_BLUE = 0xFF1850C8u;
constexpr uint32_t WARNING_YELLOW = 0xFFFFD800u;

bool IsLeadByte(uint8_t c) { return c >= 0x81 && c <= 0xFE; }

// Bytes of the character at `text[i]`: 2 for a double-byte GBK character, else 1.
size_t CharLength(const std::string& text, size_t i)
{
    // A lead byte at the very end of the text has no partner and counts as one byte, so callers
    // can read the second byte whenever the length is 2.
    return IsLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Bytes stand for columns: a double-byte character is 16 pixels wide, twice the 8 of a single
// byte, so a label of 4 bytes measures 32.
int TextWidth(const std::string& gbk) { return int(gbk.size()) * BYTE_WIDTH; }

// The text in lines no wider than `maxWidth`, broken at line feeds and between characters.
std::vector<std::string> WrapText(const std::string& text, int maxWidth)
{
    // Starting with one line keeps back() valid and gives an empty text one empty line.
    std::vector<std::string> lines(1);
    // At least 2 bytes, so a double-byte character fits on any line. A width of 416 allows 52
    // bytes.
    const size_t maxBytes = size_t(std::max(2, maxWidth / BYTE_WIDTH));
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        const size_t n = CharLength(text, i);
        // Carriage returns are dropped, so a CR LF pair makes a single break.
        if (c != '\r') {
            // The whole character moves to the next line: with 51 of 52 bytes used, a double-byte
            // one would need 53.
            if (lines.back().size() + n > maxBytes) lines.emplace_back();
            lines.back().append(text, i, n);
        }
        i += n;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

// The longest start of `text` no wider than `maxWidth`, never splitting a character.
std::string FitText(const std::string& text, int maxWidth)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t n = CharLength(text, end);
        if (int(end + n) * BYTE_WIDTH > maxWidth) break;
        end += n;
    }
    return text.substr(0, end);
}

// Draws into a buffer of width x height pixels whose rows follow each other without padding. Every
// shape goes through Dot, which drops points outside the buffer, so a box larger than the frame is
// cut off at its edges.
class Painter {
public:
    Painter(uint32_t* pixels, int width, int height) : pixels_(pixels), width_(width), height_(height) {}

    void Dot(int x, int y, uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[size_t(y) * size_t(width_) + size_t(x)] = colour;
    }
    void Fill(const HostBoxRect& r, uint32_t colour)
    {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) Dot(x, y, colour);
    }
    // One-pixel edges: `topLeft` on the top and left rows, `bottomRight` on the others.
    void Edge(const HostBoxRect& r, uint32_t topLeft, uint32_t bottomRight)
    {
        // The right and bottom edges are drawn last, so the top-right and bottom-left corners take
        // `bottomRight`.
        Fill({r.x, r.y, r.w, 1}, topLeft);
        Fill({r.x, r.y, 1, r.h}, topLeft);
        Fill({r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
        Fill({r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
    }
    void Text(const std::string& gbk, int x, int y, uint32_t colour)
    {
        for (size_t i = 0; i < gbk.size();) {
            const size_t n = CharLength(gbk, i);
            if (n == 2) {
                uint8_t glyph[HOST_WIDE_GLYPH_BYTES];
                // The lead byte goes in the high half, so C8 B7 becomes 0xC8B7. The casts to
                // uint8_t matter where char is signed: a byte above 0x7F would otherwise be
                // widened as a negative number.
                HostRenderWideGlyph(uint16_t(uint8_t(gbk[i]) << 8 | uint8_t(gbk[i + 1])), glyph);
                for (int row = 0; row < GLYPH_HEIGHT; ++row) {
                    // A wide row is two bytes, the left half first, so bit 0x8000 is the leftmost
                    // pixel. Clear bits paint nothing and leave the background.
                    const unsigned bits = unsigned(glyph[2 * row]) << 8 | glyph[2 * row + 1];
                    for (int col = 0; col < 16; ++col)
                        if (bits & (0x8000u >> col)) Dot(x + col, y + row, colour);
                }
            } else {
                uint8_t glyph[HOST_NARROW_GLYPH_BYTES];
                HostRenderNarrowGlyph(uint8_t(gbk[i]), glyph);
                for (int row = 0; row < GLYPH_HEIGHT; ++row)
                    for (int col = 0; col < 8; ++col)
                        if (glyph[row] & (0x80u >> col)) Dot(x + col, y + row, colour);
            }
            x += int(n) * BYTE_WIDTH;
            i += n;
        }
    }

private:
    uint32_t* pixels_;
    int width_, height_;
};

// A blue disc with a white "i".
void DrawInfoMark(Painter& p, int x0, int y0)
{
    // The centre of 32 pixels lies between two of them, at 15.5. Doubling all coordinates makes it
    // 31 and keeps the sums in integers.
    constexpr int c2 = MARK_SIZE - 1;  // the centre, doubled
    for (int y = 0; y < MARK_SIZE; ++y)
        for (int x = 0; x < MARK_SIZE; ++x) {
            const int dx = 2 * x - c2, dy = 2 * y - c2, d = dx * dx + dy * dy;
            // In doubled units 30 is a radius of 15 pixels and 27 one of 13.5, so the black ring
            // is about a pixel and a half wide.
            if (d <= 30 * 30) p.Dot(x0 + x, y0 + y, d > 27 * 27 ? BLACK : INFO_BLUE);
        }
    p.Fill({x0 + 14, y0 + 7, 4, 4}, WHITE);
    p.Fill({x0 + 14, y0 + 13, 4, 11}, WHITE);
    p.Fill({x0 + 12, y0 + 13, 2, 2}, WHITE);
    p.Fill({x0 + 12, y0 + 23, 8, 2}, WHITE);
}

// A yellow triangle with a black "!".
void DrawWarningMark(Painter& p, int x0, int y0)
{
    constexpr int top = 2, bottom = MARK_SIZE - 3;
    for (int y = top; y <= bottom; ++y) {
        // Half the width grows from 0 at the top row to 15 at the bottom one. Row 16 gives 14 * 15
        // / 27 = 7, so it runs from x 8 to 23, with two black pixels at either end.
        const int half = (y - top) * 15 / (bottom - top);
        for (int x = 16 - half - 1; x <= 15 + half + 1; ++x) {
            const bool edge = y == bottom || x <= 16 - half || x >= 15 + half;
            p.Dot(x0 + x, y0 + y, edge ? BLACK : WARNING_YELLOW);
        }
    }
    p.Fill({x0 + 14, y0 + 10, 4, 11}, BLACK);
    p.Fill({x0 + 14, y0 + 23, 4, 3}, BLACK);
}

void DrawButton(Painter& p, const HostBoxButton& b, bool focused, bool pressed)
{
    HostBoxRect r = b.rect;
    p.Fill(r, FACE);
    if (focused) {  // the button Enter chooses has a black frame
        p.Edge(r, BLACK, BLACK);
        // The black frame takes the outermost pixel, so the edges drawn next move in by one and do
        // not cover it.
        r = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    }
    if (pressed) {
        p.Edge(r, SHADOW, SHADOW);
    } else {
        p.Edge(r, WHITE, BLACK);
        p.Edge({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, LIGHT, SHADOW);
    }
    // A pressed button loses its raised edges, and its label moves one pixel right and down.
    const int shift = pressed ? 1 : 0;
    // Centred in the full rectangle and not in the shrunken one, so the label does not jump when
    // the focus changes: a 32-pixel label on a 72-pixel button starts at 20.
    const int tx = b.rect.x + (b.rect.w - TextWidth(b.labelGbk)) / 2 + shift;
    const int ty = b.rect.y + (b.rect.h - GLYPH_HEIGHT) / 2 + shift;
    p.Text(b.labelGbk, tx, ty, BLACK);
    if (focused) {  // a dotted rectangle inside it
        const HostBoxRect f{b.rect.x + 4, b.rect.y + 3, b.rect.w - 8, b.rect.h - 6};
        for (int x = f.x; x < f.x + f.w; x += 2) {
            p.Dot(x, f.y, BLACK);
            p.Dot(x, f.y + f.h - 1, BLACK);
        }
        for (int y = f.y; y < f.y + f.h; y += 2) {
            p.Dot(f.x, y, BLACK);
            p.Dot(f.x + f.w - 1, y, BLACK);
        }
    }
}

int ButtonAt(const HostBoxLayout& layout, int x, int y)
{
    for (int i = 0; i < layout.buttonCount; ++i)
        if (layout.buttons[i].rect.Contains(x, y)) return i;
    return -1;
}

// `index` must be a valid button of this layout; it is not checked.
void Answer(const HostBoxLayout& layout, HostBoxState* state, int index)
{
    state->answered = true;
    state->choice = layout.buttons[index].choice;
}

}  // namespace

// Works from the inside out: the text is wrapped to the room the frame leaves, the box is sized
// around it and centred, and the parts are then placed from the box's corner. Null texts count as
// empty.
HostBoxLayout LayOutHostBox(const char* textGbk, const char* titleGbk, HostBoxButtons buttons, HostBoxIcon icon,
                            int frameWidth, int frameHeight)
{
    HostBoxLayout l;
    l.icon = icon;
    // Cancel is added last wherever there is one, and HostBoxKey relies on that for Esc.
    if (buttons == HOST_BOX_RETRY_CANCEL)
        l.buttons[l.buttonCount++] = {{}, HOST_CHOICE_RETRY, LABEL_RETRY};
    else
        l.buttons[l.buttonCount++] = {{}, HOST_CHOICE_OK, LABEL_OK};
    if (buttons != HOST_BOX_OK) l.buttons[l.buttonCount++] = {{}, HOST_CHOICE_CANCEL, LABEL_CANCEL};

    const bool marked = icon == HOST_ICON_INFO || icon == HOST_ICON_WARNING;
    const int markRoom = marked ? MARK_SIZE + PADDING : 0;
    // The minimum width wins over the margin, so in a frame narrower than 216 the box eats into
    // the margin or passes the edge.
    const int maxBoxWidth = std::max(MIN_BOX_WIDTH, frameWidth - 2 * FRAME_MARGIN);
    // In a 640-pixel frame with a mark, 624 - 30 - 44 leaves 550, so the cap of 416 applies.
    const int maxTextWidth = std::min(MAX_TEXT_WIDTH, maxBoxWidth - 2 * (BORDER + PADDING) - markRoom);
    std::vector<std::string> lines = WrapText(textGbk ? textGbk : "", maxTextWidth);
    // Everything but the content: borders 6, title 20, paddings 36 and buttons 26, plus 4 extra
    // above the buttons, together 92.
    const int fixedHeight = 2 * BORDER + TITLE_HEIGHT + 3 * PADDING + BUTTON_HEIGHT + 4;
    // A 480-pixel frame has room for (480 - 16 - 92) / 18 = 20 lines. Further lines are cut off so
    // that the buttons stay inside the frame; at least one line is kept.
    const int maxLines = std::max(1, (frameHeight - 2 * FRAME_MARGIN - fixedHeight) / LINE_HEIGHT);
    if (int(lines.size()) > maxLines) lines.resize(size_t(maxLines));

    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(line));
    const int textHeight = int(lines.size()) * LINE_HEIGHT;
    // The mark sets the height when the text is shorter: one line of 18 beside a mark gives 32,
    // and the line is centred 7 pixels down.
    const int contentHeight = std::max(textHeight, marked ? MARK_SIZE : 0);
    const int buttonsWidth = l.buttonCount * BUTTON_WIDTH + (l.buttonCount - 1) * BUTTON_GAP;
    const std::string title = titleGbk ? titleGbk : "";
    // The widest of text, button row and title decides, within the two limits. A 160-pixel text
    // with a mark needs 44 + 160 + 30 = 234.
    const int width =
        std::min(maxBoxWidth, std::max({MIN_BOX_WIDTH, markRoom + textWidth + 2 * (BORDER + PADDING),
                                        buttonsWidth + 2 * (BORDER + PADDING), TextWidth(title) + 2 * BORDER + 8}));
    const int height = fixedHeight + contentHeight;
    // The top is held at 0, so a box taller than the frame loses its bottom and not its title.
    l.box = {(frameWidth - width) / 2, std::max(0, (frameHeight - height) / 2), width, height};

    l.titleBar = {l.box.x + BORDER, l.box.y + BORDER, width - 2 * BORDER, TITLE_HEIGHT};
    // The 8 pixels are the 4 kept free on either side, matching the 8 added to the title's width
    // above. The title is shortened only when the box hit its maximum width.
    l.title = {FitText(title, l.titleBar.w - 8), l.titleBar.x + 4, l.titleBar.y + 2};
    const int contentTop = l.titleBar.y + TITLE_HEIGHT + PADDING;
    const int contentLeft = l.box.x + BORDER + PADDING;
    if (marked) l.mark = {contentLeft, contentTop + (contentHeight - MARK_SIZE) / 2, MARK_SIZE, MARK_SIZE};
    const int textTop = contentTop + (contentHeight - textHeight) / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        l.lines.push_back({lines[i], contentLeft + markRoom, textTop + int(i) * LINE_HEIGHT + 1});

    // The 4 here is the one counted in fixedHeight; changing only one of them shifts the buttons
    // against the bottom border.
    const int buttonTop = contentTop + contentHeight + PADDING + 4;
    const int buttonLeft = l.box.x + (width - buttonsWidth) / 2;
    for (int i = 0; i < l.buttonCount; ++i)
        l.buttons[i].rect = {buttonLeft + i * (BUTTON_WIDTH + BUTTON_GAP), buttonTop, BUTTON_WIDTH, BUTTON_HEIGHT};
    return l;
}

// Returns true when the key changed the state, by an answer or a moved focus.
bool HostBoxKey(const HostBoxLayout& layout, HostBoxState* state, uint32_t key)
{
    const int count = layout.buttonCount;
    switch (key) {
        case 13: Answer(layout, state, state->focus); return true;
        // Esc takes the last button: Cancel where there is one, and OK in a box that has only OK.
        case 27: Answer(layout, state, count - 1); return true;
        case 9:
        case HOST_KEY_RIGHT:
        case HOST_KEY_DOWN:
        case HOST_KEY_LEFT:
        case HOST_KEY_UP: {
            // Going back is a step of count - 1 modulo count, which avoids a negative remainder.
            // With a single button the focus lands on itself and nothing changes.
            const int step = key == HOST_KEY_LEFT || key == HOST_KEY_UP ? count - 1 : 1;
            const int focus = (state->focus + step) % count;
            if (focus == state->focus) return false;
            state->focus = focus;
            return true;
        }
        default: return false;
    }
}

// A click counts only if press and release hit the same button. Releasing elsewhere drops the
// press without an answer, though the focus stays on the button that was pressed. Returns true
// when the state changed.
bool HostBoxMouse(const HostBoxLayout& layout, HostBoxState* state, HostEventKind kind, int x, int y, uint32_t button)
{
    if (button != HOST_BUTTON_LEFT) return false;
    const int under = ButtonAt(layout, x, y);
    if (kind == HOST_EVENT_BUTTON_DOWN) {
        if (under < 0) return false;
        state->pressed = state->focus = under;
        return true;
    }
    if (kind != HOST_EVENT_BUTTON_UP || state->pressed < 0) return false;
    const int pressed = state->pressed;
    // Cleared on any left release, so the button stops being drawn as pressed even when no answer
    // follows.
    state->pressed = -1;
    if (under == pressed) Answer(layout, state, pressed);
    return true;
}

// An OK/Cancel box closes as OK here, whereas Esc in the same box gives Cancel.
HostBoxChoice HostBoxCloseChoice(HostBoxButtons buttons)
{
    return buttons == HOST_BOX_RETRY_CANCEL ? HOST_CHOICE_CANCEL : HOST_CHOICE_OK;
}

HostBoxChoice HostBoxFallbackChoice(HostBoxButtons buttons)
{
    return buttons == HOST_BOX_OK ? HOST_CHOICE_OK : HOST_CHOICE_CANCEL;
}

// Paints from back to front, each part over the one before: face, edges, title, mark, text,
// buttons. Pixels outside the box are left as they were.
void DrawHostBox(const HostBoxLayout& layout, const HostBoxState& state, uint32_t* pixels, int width, int height)
{
    Painter p(pixels, width, height);
    const HostBoxRect& b = layout.box;
    p.Fill(b, FACE);
    p.Edge(b, LIGHT, BLACK);
    p.Edge({b.x + 1, b.y + 1, b.w - 2, b.h - 2}, WHITE, SHADOW);
    p.Fill(layout.titleBar, TITLE_BAR);
    p.Text(layout.title.gbk, layout.title.x, layout.title.y, WHITE);
    if (layout.icon == HOST_ICON_INFO) DrawInfoMark(p, layout.mark.x, layout.mark.y);
    if (layout.icon == HOST_ICON_WARNING) DrawWarningMark(p, layout.mark.x, layout.mark.y);
    for (const HostBoxLine& line : layout.lines) p.Text(line.gbk, line.x, line.y, BLACK);
    // A `pressed` of -1 matches no index, so no button is drawn as pressed.
    for (int i = 0; i < layout.buttonCount; ++i) DrawButton(p, layout.buttons[i], i == state.focus, i == state.pressed);
}
