/*
 * Draws the buttons, icons, panel figures, map animations and numbered glyphs of the interface
 * from simple shapes and emblems, and packs them into the byte layouts of their files. Small
 * helpers each return one Raster, and the Build functions encode these, mostly placing them at
 * fixed offsets in a PictureFile. InterfacePictures lists the offset, size and kind of the button
 * and graph pictures separately, so its numbers must change together with those in
 * BuildButtonPictureFile and BuildGraphPictureFile. Random patterns use fixed seeds, which keeps
 * the output the same on every run.
 */
#include "datakit/interface_pictures.h"

#include <array>
#include <string>

#include "datakit/emblems.h"
#include "datakit/picture_file.h"
#include "datakit/picture_writer.h"
#include "datakit/raster.h"

namespace {

// Colours of the standard 16-colour set as this artwork uses them.
constexpr uint8_t INK = 0;  // transparent where pictures are drawn with a background
constexpr uint8_t BROWN = 2;
constexpr uint8_t TAN = 3;
constexpr uint8_t MOSS = 4;
constexpr uint8_t NAVY = 5;
constexpr uint8_t GREY = 6;
constexpr uint8_t KHAKI = 7;
constexpr uint8_t SHADOW = 8;
constexpr uint8_t BLUE = 9;
constexpr uint8_t RUST = 10;
constexpr uint8_t ORANGE = 11;
constexpr uint8_t GREEN = 12;
constexpr uint8_t SLATE = 13;
constexpr uint8_t PEACH = 14;
constexpr uint8_t WHITE = 15;

// Command-bar pictures: pair p (up at 960 p, pressed 480 later), in file order.
constexpr Emblem COMMAND_EMBLEMS[13] = {
    Emblem::ARROWS, Emblem::SWORDS, Emblem::PERSON, Emblem::EYE,  Emblem::GEAR, Emblem::SCROLL, Emblem::MOON,
    Emblem::HANDS,  Emblem::SHIELD, Emblem::FLAME,  Emblem::STAR, Emblem::FLAG, Emblem::FIELD,
};
// Runs parallel to COMMAND_EMBLEMS: entry 1 draws the swords in RUST. None of these is KHAKI or
// PEACH, the two button faces, where the emblem would vanish.
constexpr uint8_t COMMAND_COLOURS[13] = {BLUE,  RUST, NAVY, SLATE,  SHADOW, BROWN, BLUE,
                                         GREEN, NAVY, RUST, ORANGE, GREEN,  MOSS};

// The icons start where the last pop-up frame ends (16704 + 384) and run to 17088 + 96 x 256 =
// 41664, where the blank plates begin. One icon is 32 x 16 pixels in four planes: 4 x 16 x 4 = 256
// bytes.
constexpr uint32_t ICON_FIRST = 17088;
constexpr uint32_t ICON_COUNT = 96;
constexpr uint32_t ICON_BYTES = 256;

// The key is the byte offset in the button file, not the icon number. It must lie on the 256-byte
// grid from ICON_FIRST, as 37312 does for icon (37312 - 17088) / 256 = 79; an offset between two
// icons would match nothing.
struct NamedIcon {
    uint32_t offset;
    Emblem emblem;
    uint8_t colour;
};

// Icons whose meaning the screens give them; the others get a shape by their number.
constexpr NamedIcon NAMED_ICONS[] = {
    {37312, Emblem::CROSS, GREY},
    {37568, Emblem::GRAIN, ORANGE},
    {37824, Emblem::WILTED, BROWN},
    {38080, Emblem::SPIRAL, SLATE},
    {38336, Emblem::BUG, MOSS},
    {38592, Emblem::SKULL, GREY},
    {38848, Emblem::WAVES, BLUE},
    {39104, Emblem::ARROW_RIGHT, NAVY},
    {40640, Emblem::ARROW_LEFT, NAVY},
    {40896, Emblem::CROSS, RUST},
    {32960, Emblem::MOON, BLUE},
    {26048, Emblem::FLAME, ORANGE},
    {26560, Emblem::FLAME, RUST},
    {30656, Emblem::WAVES, BLUE},
    {34496, Emblem::SHIELD, SLATE},
    // The battle's unit menu: the command list, facing, formation, persuasion, inciting the people.
    {31680, Emblem::SCROLL, BROWN},
    {31936, Emblem::ARROWS, NAVY},
    {32192, Emblem::FLAG, GREEN},
    {32448, Emblem::HANDS, BLUE},
    {32704, Emblem::PERSON, RUST},
    // The command pop-ups' items, group by group. Personnel: a reward, items, appointments, the
    // soldiers' distribution, recuperation.
    {17088, Emblem::COIN, BROWN},
    {17344, Emblem::SWORDS, RUST},
    {17600, Emblem::PERSON, NAVY},
    {17856, Emblem::FLAG, GREEN},
    {18112, Emblem::SUN, RUST},
    // The managers of the military, personnel, domestic affairs, diplomacy, plots, the special duty.
    {18368, Emblem::SHIELD, NAVY},
    {18624, Emblem::PERSON, NAVY},
    {18880, Emblem::FIELD, MOSS},
    {19392, Emblem::HANDS, BLUE},
    {19136, Emblem::FLAME, RUST},
    {39360, Emblem::STAR, BROWN},
    // System: the settings, save, load, the end menu.
    {39872, Emblem::GEAR, SLATE},
    {40128, Emblem::BOOK, BROWN},
    {40384, Emblem::BOOK, GREEN},
    // Diplomacy: alliance, joint operation, gift, surrender demand, joint development, aid.
    {19648, Emblem::HANDS, BLUE},
    {19904, Emblem::SWORDS, RUST},
    {20160, Emblem::COIN, BROWN},
    {20416, Emblem::FLAG, SLATE},
    {20672, Emblem::GEAR, NAVY},
    {20928, Emblem::GRAIN, GREEN},
    // Military: conscription, paid recruitment, training, emergency levy.
    {23488, Emblem::PERSON, NAVY},
    {23744, Emblem::COIN, BROWN},
    {24000, Emblem::SWORDS, RUST},
    {24256, Emblem::GRAIN, MOSS},
    // Plots: swaying an officer, inciting a governor, a revolt, sabotage, rumours.
    {21184, Emblem::PERSON, RUST},
    {21440, Emblem::SWORDS, RUST},
    {21696, Emblem::FLAME, RUST},
    {21952, Emblem::CASTLE, RUST},
    {22208, Emblem::SCROLL, BROWN},
    // Talent: a search, recruiting.
    {24512, Emblem::EYE, NAVY},
    {24768, Emblem::PERSON, GREEN},
    // Missions: an agent, a journey, the market, an inspection.
    {22464, Emblem::EYE, SLATE},
    {22720, Emblem::ARROW_RIGHT, NAVY},
    {22976, Emblem::COIN, BROWN},
    {23232, Emblem::CASTLE, GREEN},
    // The information map's side buttons: the force's officers, all officers, the force's cities,
    // all cities, the rulers.
    {36032, Emblem::PERSON, NAVY},
    {36288, Emblem::PERSON, RUST},
    {36544, Emblem::CASTLE, NAVY},
    {36800, Emblem::CASTLE, RUST},
    {37056, Emblem::FLAG, GREEN},
};

// Each row is 16 characters plus the terminating null, hence the 17. A '#' is a drawn pixel.
constexpr char DATE_YEAR_GLYPH[16][17] = {
    ".....#..........", "....###########.", "...#.....#......", "..#......#......",
    ".#..#########...", "....#....#......", "....#....#......", "....#....#......",
    "###############.", ".........#......", ".........#......", ".........#......",
    ".........#......", ".........#......", ".........#......", "................",
};
constexpr char DATE_MONTH_GLYPH[16][17] = {
    "................", "...##########...", "...#........#...", "...#........#...",
    "...##########...", "...#........#...", "...#........#...", "...##########...",
    "...#........#...", "..#.........#...", "..#.........#...", ".#..........#...",
    ".#.......#..#...", "#.........###...", "................", "................",
};

// Pixels without a '#' keep colour 0, so one glyph can be drawn in WHITE for the graph file and in
// BROWN for the main window. The array reference makes the compiler reject any other glyph size.
Raster GlyphRaster(const char (&rows)[16][17], uint8_t colour)
{
    Raster r(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (rows[y][x] == '#') r.Set(x, y, colour);
    return r;
}

// A button face with a rounded outline; the corners stay colour 0 (transparent when drawn so).
Raster RoundedButton(int w, int h, uint8_t face, bool pressed)
{
    Raster r(w, h);
    // Swapping the light and dark edge colours is what makes the pressed button look sunken.
    r.BevelBox(0, 0, w, h, face, pressed ? SHADOW : WHITE, pressed ? WHITE : SHADOW, SHADOW, pressed);
    // The corners are cleared after the box, which has painted over them.
    r.Set(0, 0, INK);
    r.Set(w - 1, 0, INK);
    r.Set(0, h - 1, INK);
    r.Set(w - 1, h - 1, INK);
    return r;
}

// p must be 0..12, as it indexes both command tables unchecked. When pressed, the emblem moves one
// pixel right and down with the face, and the face and accent colours trade places so the accent
// still stands out.
Raster CommandButton(int p, bool pressed)
{
    Raster r = RoundedButton(36, 24, pressed ? KHAKI : PEACH, pressed);
    int shift = pressed ? 1 : 0;
    DrawEmblem(r, COMMAND_EMBLEMS[p], 18 + shift, 12 + shift, 16, COMMAND_COLOURS[p], pressed ? PEACH : KHAKI);
    return r;
}

// Unlike the command buttons, the emblem keeps NAVY and RUST in both states, since neither matches
// the PEACH or KHAKI face.
Raster SmallButton(Emblem emblem, bool pressed)
{
    Raster r = RoundedButton(20, 20, pressed ? KHAKI : PEACH, pressed);
    DrawEmblem(r, emblem, 10 + (pressed ? 1 : 0), 10 + (pressed ? 1 : 0), 12, NAVY, RUST);
    return r;
}

// OK, cancel and the icon-button frames: 40 x 20 plates.
Raster Plate(int w, int h, uint8_t face, bool pressed)
{
    Raster r(w, h);
    // A pressed plate is KHAKI whatever face was asked for, so the pressed forms of PEACH, TAN and
    // KHAKI plates of one size are identical. A KHAKI plate shows the press by its edges alone.
    r.BevelBox(0, 0, w, h, pressed ? KHAKI : face, pressed ? SHADOW : WHITE, pressed ? WHITE : SHADOW, INK, pressed);
    return r;
}

// The tick is a short falling stroke and a longer rising one that meet at (18, 15). Each is drawn
// twice, one row apart, to make it two pixels thick.
Raster OkButton(bool pressed)
{
    Raster r = Plate(40, 20, PEACH, pressed);
    int s = pressed ? 1 : 0;
    for (int t = 0; t < 2; ++t) {
        r.Line(13 + s, 10 + s + t, 18 + s, 15 + s + t, GREEN);
        r.Line(18 + s, 15 + s + t, 27 + s, 5 + s + t, GREEN);
    }
    return r;
}

Raster CancelButton(bool pressed)
{
    Raster r = Plate(40, 20, PEACH, pressed);
    int s = pressed ? 1 : 0;
    DrawEmblem(r, Emblem::CROSS, 20 + s, 10 + s, 12, RUST, RUST);
    return r;
}

// offset must be at least ICON_FIRST, because the unsigned subtraction would wrap below it.
Raster Icon(uint32_t offset)
{
    Raster r(32, 16);
    uint32_t k = (offset - ICON_FIRST) / ICON_BYTES;
    Emblem emblem = static_cast<Emblem>(k % EMBLEM_KINDS);
    // This gives colours 1..14, avoiding transparent 0 and the WHITE used as second colour.
    // Because 5 and 14 share no factor, 14 icons in a row get 14 different values. Icon 88 gives 1
    // + 440 % 14 = 7, which is KHAKI and so becomes BLUE below.
    uint8_t colour = static_cast<uint8_t>(1 + (k * 5) % 14);
    // Icons sit on khaki and peach plates: a shape in those colours (or in the plates' shadow)
    // would not show.
    if (colour == SHADOW || colour == KHAKI || colour == PEACH) colour = BLUE;
    // A named entry overrides both the shape and the colour, and its colour is not checked against
    // the plates. The search runs to the end, so the last of two entries with the same offset
    // would win.
    for (const NamedIcon& n : NAMED_ICONS)
        if (n.offset == offset) {
            emblem = n.emblem;
            colour = n.colour;
        }
    DrawEmblem(r, emblem, 9, 8, 14, colour, WHITE);
    std::string number = std::to_string(k);
    // The icon number is drawn on named icons too. Subtracting the text width lines up one-digit
    // and two-digit numbers on the right, clear of the emblem on the left.
    r.DrawText3x5(30 - Raster::Text3x5Width(number, 1), 10, number, 1, SHADOW);
    return r;
}

// The 24 x 20 marker of a city on the overview map; `chosen` is the highlighted state.
Raster CityMarker(bool chosen)
{
    // The box covers columns 2..21 and rows 2..17, which leaves a transparent border of two
    // pixels.
    Raster r(24, 20);
    r.FillRect(2, 2, 20, 16, chosen ? ORANGE : KHAKI);
    r.FrameRect(2, 2, 20, 16, chosen ? WHITE : SHADOW);
    DrawEmblem(r, Emblem::CASTLE, 12, 10, 12, chosen ? RUST : BROWN, SHADOW);
    return r;
}

// A one-bit shape: a pole two pixels wide and 14 high with an 11 x 8 cloth beside it. Colour 1
// means a set bit here, not a palette colour.
Raster FlagMask()
{
    Raster r(16, 16);
    r.FillRect(1, 1, 2, 14, 1);
    r.FillRect(3, 1, 11, 8, 1);
    return r;
}

Raster PopupFrame(bool pressed) { return Plate(32, 24, pressed ? KHAKI : PEACH, pressed); }

// A standing figure for the status panel, 32 x 48 on a transparent background.
Raster PanelFigure(int index, bool pressed)
{
    // index must be 0..7, in the panel order listed in BuildGraphPictureFile; it selects the robe
    // and the badge together.
    constexpr uint8_t ROBES[8] = {RUST, SLATE, NAVY, GREEN, MOSS, BROWN, BLUE, ORANGE};
    constexpr Emblem BADGES[8] = {Emblem::STAR,  Emblem::SCROLL, Emblem::SWORDS, Emblem::PERSON,
                                  Emblem::FIELD, Emblem::FLAME,  Emblem::HANDS,  Emblem::EYE};
    Raster r(32, 48);
    // The pressed figure turns its robe WHITE and gives the badge the robe's usual colour, so it
    // can still be told from the other figures.
    uint8_t robe = pressed ? WHITE : ROBES[index];
    r.FillTriangle(16, 14, 4, 46, 27, 46, robe);
    r.FillRect(9, 18, 14, 28, robe);
    // Later shapes cover earlier ones: the head goes over the tip of the robe, then the headgear
    // over the head. Only figure 0, the ruler, has ORANGE headgear.
    r.FillEllipse(16, 9, 6, 7, PEACH);
    r.FillRect(10, 2, 13, 3, index == 0 ? ORANGE : SHADOW);
    r.Set(13, 9, SHADOW);
    r.Set(19, 9, SHADOW);
    r.FillRect(6, 46, 20, 2, SHADOW);
    DrawEmblem(r, BADGES[index], 16, 30, 10, pressed ? ROBES[index] : PEACH, SHADOW);
    return r;
}

// season must be 0..3 and follows the order of BackgroundTile: blossom with petals, sun with
// ripples, leaf with leaves, snow with snow. Only the snow icon takes SLATE instead of GREEN as
// its second colour.
Raster SeasonIcon(int season)
{
    constexpr Emblem EMBLEMS[4] = {Emblem::BLOSSOM, Emblem::SUN, Emblem::LEAF, Emblem::SNOW};
    constexpr uint8_t COLOURS[4] = {PEACH, ORANGE, RUST, WHITE};
    Raster r(16, 16);
    DrawEmblem(r, EMBLEMS[season], 8, 8, 14, COLOURS[season], season == 3 ? SLATE : GREEN);
    return r;
}

// The dark disc sets the emblem off from whatever lies behind the marker; outside the disc the
// picture stays transparent.
Raster ConditionMarker(Emblem emblem, uint8_t colour)
{
    Raster r(24, 20);
    r.FillEllipse(12, 10, 10, 9, SHADOW);
    DrawEmblem(r, emblem, 12, 10, 14, colour, WHITE);
    return r;
}

// The four season tiles behind every panel: sparse one-bit patterns of 128 x 64.
Raster BackgroundTile(int season)
{
    Raster r(128, 64);
    // Each season has its own fixed seed, so its tile comes out the same in every build.
    DataRandom random(0x5EA50000u + static_cast<uint32_t>(season));
    for (int i = 0; i < 40; ++i) {
        // x is drawn before y. Swapping the two calls, or adding another, would change the whole
        // pattern, because all 40 marks share one random sequence.
        int x = static_cast<int>(random.Below(128)), y = static_cast<int>(random.Below(64));
        switch (season) {
            case 0:  // petals
                r.Set(x, y, 1);
                r.Set(x + 1, y, 1);
                r.Set(x, y + 1, 1);
                break;
            case 1:  // ripples
                // The ripple is seven pixels wide, with its ends lower than its middle: 9 / 4 = 2
                // rows at d = 3 and 1 / 4 = 0 at d = 1. Adding 128 before the remainder keeps x
                // from going negative, so a ripple at x = 1 continues at the right edge of the
                // tile.
                for (int d = -3; d <= 3; ++d) r.Set((x + d + 128) % 128, y + (d * d) / 4, 1);
                break;
            case 2:  // leaves
                r.Line(x, y, x + 2, y + 2, 1);
                r.Set(x + 2, y, 1);
                break;
            default:  // snow
                r.Set(x, y, 1);
                r.Set(x - 1, y, 1);
                r.Set(x + 1, y, 1);
                r.Set(x, y - 1, 1);
                r.Set(x, y + 1, 1);
                break;
        }
    }
    return r;
}

}  // namespace

// The list is built at the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<InterfacePicture>& InterfacePictures()
{
    static const std::vector<InterfacePicture> pictures = [] {
        std::vector<InterfacePicture> list;
        // These are 13 buttons in two states. Rows are padded to whole bytes, so 36 pixels take 5
        // bytes per plane and a picture takes 5 x 24 x 4 = 480 bytes, not 432.
        for (uint32_t p = 0; p < 26; ++p) list.push_back({480 * p, 36, 24, false});
        for (uint32_t offset : {12480u, 12720u, 12960u, 13200u}) list.push_back({offset, 20, 20, false});
        list.push_back({13440, 24, 20, false});
        list.push_back({13680, 24, 20, false});
        // The last value marks one-bit data, which only this mask has: 2 x 16 = 32 bytes, so the
        // next picture starts at 13952.
        list.push_back({13920, 16, 16, true});
        for (uint32_t offset : {13952u, 14352u, 14752u, 15152u}) list.push_back({offset, 40, 20, false});
        for (uint32_t offset : {15552u, 15936u, 16320u, 16704u}) list.push_back({offset, 32, 24, false});
        for (uint32_t k = 0; k < ICON_COUNT; ++k) list.push_back({ICON_FIRST + ICON_BYTES * k, 32, 16, false});
        for (uint32_t offset : {41664u, 42064u, 42464u, 42864u, 43264u, 43664u})
            list.push_back({offset, 40, 20, false});
        // From here on the pictures belong to the graph file, whose offsets are shifted to follow
        // the button file: eight figures, then their eight pressed forms.
        for (uint32_t i = 0; i < 16; ++i) list.push_back({GRAPH_FILE_POOL_OFFSET + 768 * i, 32, 48, false});
        // This and the literal offsets below are those of BuildGraphPictureFile plus 44,864; the
        // season icons, for example, are at 12288 there and at 57152 here.
        for (uint32_t s = 0; s < 4; ++s) list.push_back({57152 + 128 * s, 16, 16, false});
        list.push_back({57664, 40, 20, false});
        for (uint32_t j = 0; j < 6; ++j) list.push_back({58144 + 240 * j, 24, 20, false});
        list.push_back({59584, 24, 20, false});
        list.push_back({59824, 16, 16, false});
        list.push_back({59952, 16, 16, false});
        return list;
    }();
    return pictures;
}

// Offsets are written out for each picture, and every one must match an entry of InterfacePictures
// in place, size and kind.
std::vector<uint8_t> BuildButtonPictureFile()
{
    PictureFile file(BUTTON_PICTURE_FILE_SIZE);
    for (int p = 0; p < 13; ++p) {
        file.PlacePlanar(960u * static_cast<uint32_t>(p), CommandButton(p, false));
        file.PlacePlanar(960u * static_cast<uint32_t>(p) + 480, CommandButton(p, true));
    }
    file.PlacePlanar(12480, SmallButton(Emblem::PERSON, false));
    file.PlacePlanar(12720, SmallButton(Emblem::PERSON, true));
    file.PlacePlanar(12960, SmallButton(Emblem::ARROWS, false));
    file.PlacePlanar(13200, SmallButton(Emblem::ARROWS, true));
    // The highlighted marker comes first here, while the buttons store their normal state first.
    file.PlacePlanar(13440, CityMarker(true));
    file.PlacePlanar(13680, CityMarker(false));
    file.PlaceMono(13920, FlagMask());
    file.PlacePlanar(13952, OkButton(false));
    file.PlacePlanar(14352, OkButton(true));
    file.PlacePlanar(14752, CancelButton(false));
    file.PlacePlanar(15152, CancelButton(true));
    file.PlacePlanar(15552, PopupFrame(false));
    file.PlacePlanar(15936, PopupFrame(true));
    // The second pair of frames repeats the pictures of the first, each at its own offset.
    file.PlacePlanar(16320, PopupFrame(false));
    file.PlacePlanar(16704, PopupFrame(true));
    for (uint32_t k = 0; k < ICON_COUNT; ++k)
        file.PlacePlanar(ICON_FIRST + ICON_BYTES * k, Icon(ICON_FIRST + ICON_BYTES * k));
    // Three blank plates in two states, 400 bytes each (5 x 20 x 4).
    file.PlacePlanar(41664, Plate(40, 20, PEACH, false));
    file.PlacePlanar(42064, Plate(40, 20, PEACH, true));
    file.PlacePlanar(42464, Plate(40, 20, TAN, false));
    file.PlacePlanar(42864, Plate(40, 20, TAN, true));
    file.PlacePlanar(43264, Plate(40, 20, KHAKI, false));
    file.PlacePlanar(43664, Plate(40, 20, KHAKI, true));
    return file.Take();
}

std::vector<uint8_t> BuildGraphPictureFile()
{
    PictureFile file(GRAPH_PICTURE_FILE_SIZE);
    // Panel pictures in file order: ruler, advisor, military, personnel, domestic, special,
    // diplomacy, plots; the pressed looks follow 6,144 bytes later.
    for (int i = 0; i < 8; ++i) {
        // Figure 1, for example, goes to 768 and its pressed form to 6144 + 768 = 6912.
        file.PlacePlanar(768u * static_cast<uint32_t>(i), PanelFigure(i, false));
        file.PlacePlanar(6144 + 768u * static_cast<uint32_t>(i), PanelFigure(i, true));
    }
    for (int s = 0; s < 4; ++s) file.PlacePlanar(12288 + 128u * static_cast<uint32_t>(s), SeasonIcon(s));
    // This sign takes 400 bytes from 12800 to 13200; the condition markers start at 13280, so 80
    // bytes between them are not drawn to.
    Raster merchant(40, 20);
    merchant.FillRect(2, 3, 36, 14, TAN);
    merchant.FrameRect(2, 3, 36, 14, SHADOW);
    DrawEmblem(merchant, Emblem::COIN, 12, 10, 12, ORANGE, TAN);
    DrawEmblem(merchant, Emblem::SCROLL, 28, 10, 12, PEACH, BROWN);
    file.PlacePlanar(12800, merchant);
    // Condition markers in file order: bad harvest, good harvest, typhoon, locusts, plague, flood.
    const std::pair<Emblem, uint8_t> conditions[6] = {
        {Emblem::WILTED, BROWN}, {Emblem::GRAIN, ORANGE}, {Emblem::SPIRAL, SLATE},
        {Emblem::BUG, MOSS},     {Emblem::SKULL, GREY},   {Emblem::WAVES, BLUE},
    };
    // The six emblems and colours repeat those of the named icons from 37568 to 38848, so a
    // changed look has to be entered in both places.
    for (int j = 0; j < 6; ++j)
        file.PlacePlanar(13280 + 240u * static_cast<uint32_t>(j),
                         ConditionMarker(conditions[j].first, conditions[j].second));
    Raster fame(24, 20);
    DrawEmblem(fame, Emblem::STAR, 12, 10, 18, ORANGE, RUST);
    file.PlacePlanar(14720, fame);
    // The date glyphs use one colour but are stored in four planes, 128 bytes each, unlike the
    // one-bit flag mask.
    file.PlacePlanar(14960, GlyphRaster(DATE_YEAR_GLYPH, WHITE));
    file.PlacePlanar(15088, GlyphRaster(DATE_MONTH_GLYPH, WHITE));
    // One bit per pixel makes a tile 128 x 64 / 8 = 1024 bytes. The tiles are not listed in
    // InterfacePictures.
    for (int t = 0; t < 4; ++t)
        file.PlaceMono(BACKGROUND_TILE_FILE_OFFSET + 1024u * static_cast<uint32_t>(t), BackgroundTile(t));
    return file.Take();
}

std::vector<uint8_t> BuildMainWindowPicture()
{
    // TAN shows through wherever the chequered floor skips a square. At x = 0, y = 152 the sum
    // gives 152 / 16 = 9, which is odd, so the square stays TAN; at x = 16 it gives 10 and is
    // painted KHAKI.
    Raster r(272, 304, TAN);
    // Lower half: the hall where the ruler and the domain managers stand.
    for (int y = 152; y < 304; y += 16)
        for (int x = 0; x < 272; x += 16)
            if (((x + y) / 16) % 2 == 0) r.FillRect(x, y, 16, 16, KHAKI);
    r.FillRect(104, 152, 64, 52, BROWN);
    r.FrameRect(104, 152, 64, 52, SHADOW);
    // The two pillars stand eight pixels from the left and right edges: 272 - 248 - 16 = 8.
    for (int x : {8, 248}) {
        r.FillRect(x, 152, 16, 148, RUST);
        r.FrameRect(x, 152, 16, 148, SHADOW);
    }
    // Upper half: the status fields on a parchment panel, each field with a pictorial label.
    r.FillRect(0, 0, 272, 152, PEACH);
    r.FrameRect(0, 0, 272, 304, SHADOW);
    r.FrameRect(1, 1, 270, 302, BROWN);
    r.FillRect(4, 4, 72, 88, KHAKI);
    r.FrameRect(4, 4, 72, 88, BROWN);
    // x and y are the top left corner of the field itself and w its width; the height is 16 for
    // every field.
    struct Field {
        int x, y, w;
        Emblem label;
    };
    const Field fields[] = {
        {120, 32, 64, Emblem::PERSON}, {120, 52, 64, Emblem::SCROLL},      {120, 72, 56, Emblem::COIN},
        {120, 92, 56, Emblem::GRAIN},  {40, 92, 32, Emblem::STAR},         {240, 72, 24, Emblem::PERSON},
        {248, 92, 16, Emblem::CASTLE}, {232, 32, 16, Emblem::ARROW_RIGHT}, {232, 52, 16, Emblem::ARROW_LEFT},
        {80, 156, 16, Emblem::FLAG},
    };
    for (const Field& f : fields) {
        // The dark box extends one pixel beyond the field on each side, hence 16 + 2 = 18 rows.
        // The label is centred ten pixels left of the field, so a box moved left needs free space
        // there.
        r.FillRect(f.x - 1, f.y - 1, f.w + 2, 18, SHADOW);
        DrawEmblem(r, f.label, f.x - 10, f.y + 8, 14, BROWN, RUST);
    }
    // The date row lies at y = 8 and has no emblems. The year and month glyphs pasted below start
    // where the first two fields end, at 80 + 24 = 104 and 120 + 16 = 136.
    for (const auto& [x, w] : {std::pair{80, 24}, std::pair{120, 16}, std::pair{184, 32}})
        r.FillRect(x - 1, 7, w + 2, 18, SHADOW);
    r.Paste(GlyphRaster(DATE_YEAR_GLYPH, BROWN), 104, 8, true);
    r.Paste(GlyphRaster(DATE_MONTH_GLYPH, BROWN), 136, 8, true);
    r.FrameRect(0, 0, 272, 304, SHADOW);
    return EncodePlanarImage(r.Pixels(), r.Width(), r.Height(), 4);
}

// Every animation frame is stored twice, once in four planes and once through EncodePixelImage at
// one byte per pixel, both made from the same Raster so that they agree.
std::vector<uint8_t> BuildMapAnimationFile()
{
    PictureFile file(MAP_ANIMATION_FILE_SIZE);
    struct Kind {
        int w, h;
        uint32_t planarOffset, pixelOffset;
    };
    // The blocks follow each other without gaps. Three planar 24 x 24 frames of 288 bytes fill
    // 864; the planar blocks end at 4032, where the pixel copies begin, and those end at 12096,
    // where the radar chart starts.
    const Kind kinds[3] = {{24, 24, 0, 4032}, {24, 24, 864, 5760}, {48, 32, 1728, 7488}};
    for (int k = 0; k < 3; ++k) {
        const Kind& kind = kinds[k];
        for (int f = 0; f < 3; ++f) {
            Raster frame(kind.w, kind.h);
            int cx = kind.w / 2, cy = kind.h / 2;
            if (k == 0) {  // an event: a widening burst
                // The star grows through 10, 16 and 22 pixels and flashes WHITE in the middle
                // frame.
                DrawEmblem(frame, Emblem::STAR, cx, cy, 10 + 6 * f, f == 1 ? WHITE : ORANGE, RUST);
            } else if (k == 1) {  // a plot or a fire: a flickering flame
                // The flicker comes from a step to the right in the middle frame, while the flame
                // rises one row and grows three pixels with each frame.
                DrawEmblem(frame, Emblem::FLAME, cx + (f == 1 ? 1 : 0), cy - f, 14 + 3 * f, f == 2 ? ORANGE : RUST,
                           WHITE);
            } else {  // a war: blades clashing in smoke
                frame.FillEllipse(cx, cy + 4, 10 + 4 * f, 8 + 2 * f, GREY);
                DrawEmblem(frame, Emblem::SWORDS, cx, cy, 18 + 4 * f, WHITE, RUST);
            }
            // Four bits per pixel give width x height / 2 only because both widths are multiples
            // of 8; another width would need its rows padded to whole bytes.
            size_t planarSize = static_cast<size_t>(kind.w) * static_cast<size_t>(kind.h) / 2;
            size_t pixelSize = static_cast<size_t>(kind.w) * static_cast<size_t>(kind.h);
            file.PlacePlanar(kind.planarOffset + planarSize * static_cast<size_t>(f), frame);
            file.Place(kind.pixelOffset + pixelSize * static_cast<size_t>(f),
                       EncodePixelImage(frame.Pixels(), kind.w, kind.h, 7));
        }
    }
    // The formation dialog's radar chart, 160 x 128.
    Raster radar(160, 128, NAVY);
    for (int ring = 1; ring <= 3; ++ring) {
        // Filling an ellipse and clearing a slightly smaller one leaves a thin outline. This is
        // done on a separate mask because clearing on the chart itself would wipe out the inner
        // rings and the NAVY ground.
        Raster mask(160, 128);
        mask.FillEllipse(80, 64, 24 * ring, 20 * ring, 1);
        mask.FillEllipse(80, 64, 24 * ring - 1, 20 * ring - 1, 0);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x)
                if (mask.Get(x, y)) radar.Set(x, y, SLATE);
    }
    // The axes come after the rings, so they run unbroken across them and cross at the rings'
    // centre (80, 64).
    radar.Line(0, 64, 159, 64, BLUE);
    radar.Line(80, 0, 80, 127, BLUE);
    radar.FrameRect(0, 0, 160, 128, SHADOW);
    file.PlacePlanar(12096, radar);
    return file.Take();
}

// Produces 92 boxed numbers, 0 to 91, as one-bit 16 x 16 glyphs. They are appended without a
// header, so glyph i starts at byte 32 x i.
std::vector<uint8_t> BuildFontGlyphFile()
{
    std::vector<uint8_t> out;
    out.reserve(FONT_GLYPH_FILE_SIZE);
    for (int i = 0; i < 92; ++i) {
        Raster glyph(16, 16);
        glyph.FrameRect(1, 1, 14, 14, 1);
        std::string number = std::to_string(i);
        // Half the text width is taken off the centre column 8, which centres one-digit and
        // two-digit numbers alike.
        glyph.DrawText3x5(8 - Raster::Text3x5Width(number, 1) / 2, 5, number, 1, 1);
        std::vector<uint8_t> bits = EncodeMonoBitmap(glyph.Pixels(), 16, 16);
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}
