/*
 * Paints the number pad's background, keys and two buttons, and packs them as four-plane pictures
 * into one file of fixed size. BuildNumberPadFile calls the Paint functions, and Place encodes
 * each sketch and copies it to its slot. Keys and buttons share Key, which draws the border, the
 * bevel and a centred label; Label draws its letters from the small built-in face. Released and
 * pressed forms come from the same code, differing in bevel, a one-pixel shift and, for the keys,
 * colours.
 */
#include "datakit/number_pad_pictures.h"

#include <cstring>
#include <string>

#include "datakit/picture_writer.h"

namespace {

constexpr uint8_t BLACK = 0, BROWN = 2, TAN = 3, GREY = 6, KHAKI = 7, SHADOW = 8, TEAL = 9, RED = 10, GREEN = 12,
                  SLATE = 13, PALE = 14, WHITE = 15;

// A 5 x 7 face for the key labels, rows MSB first in the low 5 bits.
struct Glyph {
    char ch;
    uint8_t rows[7];
};
// Only the characters the labels use are here; a label with a new character needs a new entry.
constexpr Glyph GLYPHS[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'<', {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00}},
};

void Label(Sketch& s, int x, int y, const std::string& text, int gap, uint8_t colour)
{
    // A character without a glyph draws nothing but still takes its 5 + gap columns, which keeps
    // the text in step with LabelWidth.
    for (char ch : text) {
        for (const Glyph& g : GLYPHS)
            if (g.ch == ch)
                for (int r = 0; r < 7; ++r)
                    for (int c = 0; c < 5; ++c)
                        if ((g.rows[r] >> (4 - c)) & 1) s.Set(x + c, y + r, colour);
        x += 5 + gap;
    }
}

int LabelWidth(const std::string& text, int gap)
{
    // The gap after the last character is not counted: "MAX" with gap 1 is 3 * 6 - 1 = 17 wide.
    // The empty case is separate because the formula would give -gap.
    return text.empty() ? 0 : static_cast<int>(text.size()) * (5 + gap) - gap;
}

// A raised (or pressed) key face with its label centred.
Sketch Key(int w, int h, uint8_t face, const std::string& label, uint8_t ink, bool pressed)
{
    Sketch s(w, h, face);
    // Swapping the light and dark edges makes the face look sunk instead of raised.
    uint8_t light = pressed ? SHADOW : WHITE, dark = pressed ? WHITE : SHADOW;
    s.FillRect(0, 0, w, 1, BLACK);
    s.FillRect(0, h - 1, w, 1, BLACK);
    s.FillRect(0, 0, 1, h, BLACK);
    s.FillRect(w - 1, 0, 1, h, BLACK);
    s.FillRect(1, 1, w - 2, 1, light);
    s.FillRect(1, 1, 1, h - 2, light);
    // The dark edges come after the light ones and so own the two shared corners, bottom left and
    // top right.
    s.FillRect(1, h - 2, w - 2, 1, dark);
    s.FillRect(w - 2, 1, 1, h - 2, dark);
    int gap = label.size() > 2 ? 1 : 2;
    int shift = pressed ? 1 : 0;
    // On a 32 x 20 key "MAX" starts at ((32 - 17) / 2, (20 - 7) / 2) = (7, 6), or at (8, 7) when
    // pressed.
    Label(s, (w - LabelWidth(label, gap)) / 2 + shift, (h - 7) / 2 + shift, label, gap, ink);
    return s;
}

void Place(std::vector<uint8_t>& file, uint32_t offset, const Sketch& s)
{
    std::vector<uint8_t> planar = EncodePlanarImage(s.Pixels(), s.Width(), s.Height(), 4);
    // Copies without a range check, so the encoded picture must fit between offset and the end of
    // the file.
    std::memcpy(file.data() + offset, planar.data(), planar.size());
}

}  // namespace

Sketch PaintNumberPadBackground()
{
    Sketch s(192, 176, KHAKI);
    // The outer bevel, the slider groove (filled by the game at (8, 4, 176, 12)), the display
    // (digits at (40, 46, 120, 16)), the key bed and the prompt area below it.
    s.FillRect(0, 0, 192, 1, WHITE);
    s.FillRect(0, 0, 1, 176, WHITE);
    s.FillRect(0, 175, 192, 1, SHADOW);
    s.FillRect(191, 0, 1, 176, SHADOW);
    s.FillRect(6, 2, 180, 16, SHADOW);
    s.FillRect(7, 3, 178, 14, BLACK);
    // Nine ticks, at 8, 30 and so on to 184, divide the groove's 176 pixels into eight equal
    // steps.
    for (int x = 8; x <= 184; x += 22) s.FillRect(x, 16, 1, 2, WHITE);
    s.FillRect(36, 42, 128, 24, SHADOW);
    s.FillRect(37, 43, 126, 22, BLACK);
    // Leaves a margin of two pixels round the area where the digits go.
    s.FillRect(38, 44, 124, 20, TEAL);
    s.FillRect(140, 22, 46, 18, TAN);
    s.FillRect(140, 22, 46, 1, SHADOW);
    Label(s, 92, 24, "MAX", 1, BROWN);
    s.FillRect(12, 66, 168, 64, SHADOW);
    s.FillRect(13, 67, 166, 62, GREY);
    s.FillRect(4, 132, 184, 40, PALE);
    s.FillRect(4, 132, 184, 1, SHADOW);
    s.FillRect(4, 132, 1, 40, SHADOW);
    return s;
}

Sketch PaintNumberPadKey(int k, bool pressed)
{
    static const char* const LABELS[15] = {"1", "2", "3",  "4",   "5", "6", "7",  "8",
                                           "9", "0", "00", "000", "C", "<", "MAX"};
    // k must be 0 to 14, the index into LABELS. Keys 0 to 11 enter digits and share one look; 12
    // to 14 (C, < and MAX) have a colour each.
    uint8_t face = k < 12 ? WHITE : k == 12 ? RED : k == 13 ? SLATE : GREEN;
    uint8_t ink = k < 12 ? BLACK : WHITE;
    // Pressing turns any key's face PALE, but the ink changes only on the digit keys.
    return Key(32, 20, pressed ? PALE : face, LABELS[k], pressed && k < 12 ? TEAL : ink, pressed);
}

Sketch PaintNumberPadButton(bool cancel, bool pressed)
{
    // The empty label leaves the face blank for the strokes below. Unlike the keys, a button keeps
    // its colour when pressed.
    Sketch s = Key(40, 20, cancel ? RED : GREEN, "", WHITE, pressed);
    int d = pressed ? 1 : 0;
    if (cancel) {
        s.Stroke(14 + d, 5 + d, 25 + d, 14 + d, 2, WHITE);
        s.Stroke(25 + d, 5 + d, 14 + d, 14 + d, 2, WHITE);
    } else {
        s.Stroke(12 + d, 10 + d, 17 + d, 15 + d, 2, WHITE);
        s.Stroke(17 + d, 15 + d, 28 + d, 4 + d, 2, WHITE);
    }
    return s;
}

std::vector<uint8_t> BuildNumberPadFile()
{
    std::vector<uint8_t> file(NUMBER_PAD_FILE_SIZE, 0);
    Place(file, NUMBER_PAD_BACKGROUND_OFFSET, PaintNumberPadBackground());
    // Slots run in pairs, released then pressed: key 3 pressed is slot 3 * 2 + 1 = 7.
    // NUMBER_PAD_KEY_BYTES must equal the encoded size of a 32 x 20 key, or neighbouring slots
    // would overlap or leave gaps.
    for (int k = 0; k < 15; ++k)
        for (int pressed = 0; pressed < 2; ++pressed)
            Place(file,
                  NUMBER_PAD_DIGIT_KEYS_OFFSET + static_cast<uint32_t>(k) * 2 * NUMBER_PAD_KEY_BYTES +
                      static_cast<uint32_t>(pressed) * NUMBER_PAD_KEY_BYTES,
                  PaintNumberPadKey(k, pressed != 0));
    // The same pairing with b = 0 for the tick and b = 1 for the cross, so the pressed cross is
    // slot 3.
    for (int b = 0; b < 2; ++b)
        for (int pressed = 0; pressed < 2; ++pressed)
            Place(file,
                  NUMBER_PAD_BUTTONS_OFFSET + static_cast<uint32_t>(b) * 2 * NUMBER_PAD_BUTTON_BYTES +
                      static_cast<uint32_t>(pressed) * NUMBER_PAD_BUTTON_BYTES,
                  PaintNumberPadButton(b == 1, pressed != 0));
    return file;
}
