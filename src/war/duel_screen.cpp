/*
 * Plays a duel on the screen while the rules run it: RunOnScreen installs a DuelScreen as
 * presenter, and the rules then call it for each line, motion, bar change and effect. Open loads
 * the pictures, paints the background and keeps two clean copies of it, one of the walking field
 * and one of the band above the bars. Later frames are built off screen from the clean field and
 * put up in one piece, while balloons are wiped by restoring the band. The waits happen inside
 * these calls, so the rules stand still meanwhile. Outside the span from Open to Close the other
 * presenter calls do nothing.
 */
#include "war/duel_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "strategy/map_drawing.h"
#include "toolkit/view.h"
#include "war/battle_view.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// Where the pictures lie in IKKIHAI.HN.
constexpr u32 SIDE_PIECES_AT = 0;
// Four planes make half a byte per pixel: 80 x 296 / 2 = 11840. The pictures lie end to end, so
// four side pieces reach 47360, where the top bar starts, and the second stage ends at 309184, the
// length required of the file.
constexpr u32 SIDE_PIECE_BYTES = 11840;  // 80 x 296
constexpr u32 TOP_BAR_AT = 47360;  // 640 x 56
constexpr u32 TOP_STRIP_AT = 65280;  // 640 x 40
constexpr u32 HALVES_AT[2] = {78080, 142080};  // 320 x 400
constexpr u32 BOTTOM_STRIP_AT = 206080;
constexpr u32 BOTTOM_BAR_AT = 218880;
constexpr u32 STAGES_AT[2] = {236800, 272992};  // 624 x 116

constexpr i32 POSE_WIDTH = 64;
constexpr i32 POSE_HEIGHT = 56;
constexpr i32 SLASH_WIDTH = 32;
constexpr i32 SLASH_HEIGHT = 160;
constexpr u32 SLASH_FRAMES = 3;
constexpr i32 BAR_Y = 136;
constexpr i32 BAR_HEIGHT = 6;
constexpr i32 BAR_CENTRE = 320;
constexpr u32 LOST_COLOUR = 8;
constexpr u32 LEFT_COLOUR = 9;  // the fighters' own colours, as their poses wear them
constexpr u32 RIGHT_COLOUR = 10;
constexpr u32 INJURED_WAR_COLOUR = 10;
constexpr u32 TEXT_COLOUR = 15;
// Stays below BAR_Y (136), so restoring the band cannot touch the strength bars.
constexpr i32 LINE_BAND_HEIGHT = 130;  // what a balloon may cover: above the bars
constexpr u32 DUEL_MUSIC = 11;
constexpr u32 POSE_STRIKE[3] = {10, 11, 12};
constexpr u32 POSE_FALLEN = 50;
constexpr u32 ANNOUNCE_FRAMES = 36;

// The eight colours of the duel, as (blue, red, green); the shared colours follow.
constexpr u8 DUEL_COLOURS[24] = {0, 0, 0, 0, 5, 4, 0, 6, 3, 1, 9, 5, 0, 8, 6, 5, 4, 2, 6, 6, 6, 3, 9, 8};

// `read` is set only once all four parts are in; until then the buffers may be empty or partly
// filled.
struct Pictures {
    std::vector<u8> background;
    std::vector<u8> poses[2];  // [0] faces left (the right fighter), [1] faces right
    std::vector<u8> slash;
    bool read = false;
};
Pictures g_pictures;

// The field as the backgrounds left it, and the field with the fighters.
std::array<u8, DUEL_FIELD_WIDTH / 8 * 4 * DUEL_FIELD_HEIGHT> g_cleanField;
std::array<u8, DUEL_FIELD_WIDTH / 8 * 4 * DUEL_FIELD_HEIGHT> g_composed;
std::vector<u8> g_lineBand;

// Kept beside the problem text because Open needs the bare file name to report the fault.
const char* g_refusedFile = "";

// Returns false in every case, so a reader can fail with a single return. The text skips the two
// characters of the "A:" prefix, which `file` must therefore have.
bool Refuse(std::string* problem, const char* file, const std::string& what)
{
    g_refusedFile = file;
    if (problem != nullptr) *problem = std::string(file + 2) + ": " + what;
    return false;
}

// n bytes at `at` of a file at least `needed` bytes long.
bool ReadPart(const char* name, u32 at, u32 n, u32 needed, std::vector<u8>* out, std::string* problem)
{
    DataFile file;
    if (!OpenGameDataFile(&file, name, FILE_MODE_READ)) return Refuse(problem, name, "missing");
    const i32 size = GetDataFileSize(&file);
    out->assign(n, 0);
    // The length is tested before the read. `needed` can exceed n: the slash takes 7680 bytes from
    // 19456 on, so its file must hold 27136.
    const bool ok = size >= 0 && static_cast<u32>(size) >= needed &&
                    ReadDataFileAt(&file, static_cast<i32>(at), out->data(), n) == n;
    CloseDataFile(&file);
    if (ok) return true;
    return Refuse(problem, name,
                  size < 0 ? std::string("cannot be read")
                           : std::to_string(size) + " bytes, at least " + std::to_string(needed) + " needed");
}

const u8* Background(u32 at) { return g_pictures.background.data() + at; }

// Left and Right both look at fighter 0 alone, so they always name two different fighters.
const DuelFighter& Left(const Duel& d) { return d.fighters[0].facesRight ? d.fighters[0] : d.fighters[1]; }
const DuelFighter& Right(const Duel& d) { return d.fighters[0].facesRight ? d.fighters[1] : d.fighters[0]; }

// Integer division rounds towards zero, so negatives are rounded by hand: -3 gives -((3 + 7) / 8 *
// 8) = -8, where plain division would give 0. An exact -8 stays -8.
i32 FloorToEight(i32 x) { return x >= 0 ? x / 8 * 8 : -((-x + 7) / 8 * 8); }

// The text is drawn transparent, so the band must be restored first or new figures would mix with
// the old ones. Only the war value changes colour for an injured officer.
void Panel(Canvas& c, const DuelFighter& f, bool left)
{
    const i32 faceX = left ? 16 : 560;
    DrawOfficerFace(&c, faceX, 8, f.officer, 0);
    const bool injured = GetOfficerInjury(f.officer) != 0;
    c.SetCanvasTextColour(static_cast<int>(TEXT_COLOUR));
    c.PrintCanvasFormatAt(left ? 16 : 560, 94, left ? "%-8s" : "%8s", GetOfficerName(f.officer));
    c.PrintCanvasTextAt(left ? 100 : 476, 94, "武力"_gbk);
    c.SetCanvasTextColour(static_cast<int>(injured ? INJURED_WAR_COLOUR : TEXT_COLOUR));
    c.PrintCanvasFormatAt(left ? 140 : 516, 94, "%3u", f.war);
}

void Bar(Canvas& c, const DuelFighter& f, bool left)
{
    // Clamped so that a strength below zero or above the full bar cannot give a fill a negative
    // width.
    const i32 s = std::clamp(f.strength, 0, static_cast<i32>(DUEL_FULL_STRENGTH));
    const i32 lost = static_cast<i32>(DUEL_FULL_STRENGTH) - s;
    const u32 colour = left ? LEFT_COLOUR : RIGHT_COLOUR;
    // The two fills together cover all 272 pixels, so no erasing is needed. Both bars shrink
    // towards the centre: at strength 200 the left one has its lost part at 48-119 and the rest at
    // 120-319, the right one its rest at 320-519 and the lost part at 520-591.
    if (left) {
        c.FillCanvasRect(BAR_CENTRE - static_cast<i32>(DUEL_FULL_STRENGTH), BAR_Y, lost, BAR_HEIGHT, LOST_COLOUR);
        c.FillCanvasRect(BAR_CENTRE - s, BAR_Y, s, BAR_HEIGHT, colour);
    } else {
        c.FillCanvasRect(BAR_CENTRE, BAR_Y, s, BAR_HEIGHT, colour);
        c.FillCanvasRect(BAR_CENTRE + s, BAR_Y, lost, BAR_HEIGHT, LOST_COLOUR);
    }
}

void PutComposedField(const Canvas& c)
{
    c.PutCanvasImage(DUEL_FIELD_X, DUEL_FIELD_Y, DUEL_FIELD_WIDTH, DUEL_FIELD_HEIGHT, DRAW_MODE_COPY,
                     g_composed.data());
}

// A picture laid over the composed field at canvas (x, y), clipped to the field; x a multiple of 8.
void Compose(i32 x, i32 y, i32 w, i32 h, const u8* picture)
{
    // Canvas coordinates become field coordinates by taking off the field's origin. The change
    // stays in g_composed until PutComposedField is called.
    BlitPlanarRect(g_composed.data(), DUEL_FIELD_WIDTH, DUEL_FIELD_HEIGHT, x - DUEL_FIELD_X, y - DUEL_FIELD_Y, w, h, 1,
                   picture);
}

const u8* PosePicture(const DuelFighter& f, u32 pose)
{
    // Only the low six bits choose the picture, and 61 to 63 fall back to the last one, 60, so the
    // offset stays inside the buffer.
    const u32 n = std::min(pose & 0x3F, DUEL_POSE_COUNT - 1);
    return g_pictures.poses[f.facesRight ? 1 : 0].data() + n * DUEL_POSE_BYTES;
}

void ComposeFighter(const DuelFighter& f, u32 pose, bool white = false)
{
    const Point at = DuelFighterPosition(f.x);
    const u8* picture = PosePicture(f, pose);
    if (!white) {
        Compose(at.x, at.y, POSE_WIDTH, POSE_HEIGHT, picture);
        return;
    }
    // Every drawn pixel in colour 15: all four planes set where any was.
    std::array<u8, DUEL_POSE_BYTES> silhouette;
    // Each group of four bytes holds eight pixels, one byte per plane. Bytes 80, 00, 01, 00 (hex)
    // combine to 81, which then goes into all four planes; pixels of colour 0 stay 0.
    for (u32 i = 0; i < DUEL_POSE_BYTES; i += 4) {
        const u8 any = static_cast<u8>(picture[i] | picture[i + 1] | picture[i + 2] | picture[i + 3]);
        std::fill_n(silhouette.begin() + i, 4, any);
    }
    Compose(at.x, at.y, POSE_WIDTH, POSE_HEIGHT, silhouette.data());
}

}  // namespace

// Each 8 steps along the field move the fighter 8 pixels right and 4 up: x = 20 becomes 16 and
// gives (128, 312), x = -3 becomes -8 and gives (104, 324). The resulting x is a multiple of 8, as
// Compose requires.
Point DuelFighterPosition(i32 x)
{
    const i32 x8 = FloorToEight(x);
    return {x8 + 112, 316 - (x8 - 8) / 2};
}

bool ReadDuelPictures(std::string* problem)
{
    if (g_pictures.read) return true;
    // The first failure ends the chain. `read` then stays false, so the next call starts again
    // from the first file.
    if (!ReadPart("A:IKKIHAI.HN", 0, DUEL_BACKGROUND_BYTES, DUEL_BACKGROUND_BYTES, &g_pictures.background, problem) ||
        !ReadPart("A:IKKI1.HN", 0, DUEL_POSE_COUNT * DUEL_POSE_BYTES, DUEL_POSE_COUNT * DUEL_POSE_BYTES,
                  &g_pictures.poses[0], problem) ||
        !ReadPart("A:IKKI2.HN", 0, DUEL_POSE_COUNT * DUEL_POSE_BYTES, DUEL_POSE_COUNT * DUEL_POSE_BYTES,
                  &g_pictures.poses[1], problem) ||
        !ReadPart("A:HANIME.HN", DUEL_SLASH_AT, DUEL_SLASH_BYTES, DUEL_SLASH_AT + DUEL_SLASH_BYTES, &g_pictures.slash,
                  problem)) {
        return false;
    }
    g_pictures.read = true;
    return true;
}

// The next ReadDuelPictures goes back to the files.
void ResetDuelScreen() { g_pictures = Pictures{}; }

void DuelScreen::Open(const Duel& d)
{
    std::string problem;
    if (!ReadDuelPictures(&problem)) {
        std::fprintf(stderr, "heshuan: %s\n", problem.c_str());
        StopOnBadDataFile(g_refusedFile, DataFileFault::Damaged);
    }
    // Taken before the duel's own music starts, since Close resumes it from here.
    music_ = g_musicPlayer.currentMusic;
    PlayMusic(DUEL_MUSIC);
    closesToBattle_ = d.mode == DUEL_MODE_BATTLE;
    FadeToBlack();
    if (!closesToBattle_) ClearScreen();
    // The canvas is 400 high and the strips must meet it: at top 40 they fill 0-39 and 440-479, at
    // top 100 they fill 60-99 and 500-539.
    const i32 top = IsCompactScreen() ? 0 : (g_screenRect.size.y > 480 ? 100 : 40);
    canvas_.InitCanvas();
    canvas_.SetCanvasBounds(g_gameAreaRect.pos.x, top, 640, 400);
    canvas_.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    {
        ScopedDraw section;
        canvas_.PutCanvasImage(0, 0, 320, 400, DRAW_MODE_COPY, Background(HALVES_AT[0]));
        canvas_.PutCanvasImage(320, 0, 320, 400, DRAW_MODE_COPY, Background(HALVES_AT[1]));
        // The stage's two halves join at y 276 and reach into the walking field, so they have to
        // be painted before the field is saved below.
        if (!closesToBattle_) {
            canvas_.PutCanvasImage(8, 160, 624, 116, DRAW_MODE_COPY, Background(STAGES_AT[0]));
            canvas_.PutCanvasImage(8, 276, 624, 116, DRAW_MODE_COPY, Background(STAGES_AT[1]));
        }
        Canvas screen;
        screen.InitCanvas();
        screen.SetCanvasBounds(0, 0, g_screenRect.size.x, g_screenRect.size.y);
        if (IsWideScreen()) {
            // Pieces 0 and 1 form the left column and 2 and 3 the right one, the even piece on
            // top; the lower piece starts at 4 + 296 = 300.
            for (u32 i = 0; i < 4; ++i)
                screen.PutCanvasImage(i < 2 ? 0 : 720, i % 2 == 0 ? 4 : 300, 80, 296, DRAW_MODE_COPY,
                                      Background(SIDE_PIECES_AT + i * SIDE_PIECE_BYTES));
            screen.PutCanvasImage(80, 4, 640, 56, DRAW_MODE_COPY, Background(TOP_BAR_AT));
            screen.PutCanvasImage(80, 540, 640, 56, DRAW_MODE_COPY, Background(BOTTOM_BAR_AT));
            screen.PutCanvasImage(80, 60, 640, 40, DRAW_MODE_COPY, Background(TOP_STRIP_AT));
            screen.PutCanvasImage(80, 500, 640, 40, DRAW_MODE_COPY, Background(BOTTOM_STRIP_AT));
        } else if (!IsCompactScreen()) {
            screen.PutCanvasImage(0, 0, 640, 40, DRAW_MODE_COPY, Background(TOP_STRIP_AT));
            screen.PutCanvasImage(0, 440, 640, 40, DRAW_MODE_COPY, Background(BOTTOM_STRIP_AT));
        }
        // Both clean copies are taken before any panel or fighter is drawn; otherwise those would
        // be part of the background and come back with every restore.
        canvas_.GetCanvasImage(DUEL_FIELD_X, DUEL_FIELD_Y, DUEL_FIELD_WIDTH, DUEL_FIELD_HEIGHT, g_cleanField.data());
        g_lineBand.resize(PlanarImageSize(640, LINE_BAND_HEIGHT, 4));
        canvas_.GetCanvasImage(0, 0, 640, LINE_BAND_HEIGHT, g_lineBand.data());
        DrawPanels(d);
        DrawFighters(d);
    }
    // Show draws nothing until this is set, which is why the first picture above comes from
    // DrawPanels and DrawFighters, which do not test it.
    open_ = true;
    u8 palette[48];
    // Colours 0-7 are the duel's own and 8-15 the standard ones, three bytes each. The fade comes
    // last so that the picture is built up while the screen is black.
    std::memcpy(palette, DUEL_COLOURS, 24);
    std::memcpy(palette + 24, STANDARD_PALETTE_16.data() + 24, 24);
    FadeToPalette(0, 16, palette);
}

void DuelScreen::Close(const Duel&)
{
    // A Close without an Open, or a second one, leaves music and map alone.
    if (!open_) return;
    open_ = false;
    FadeToBlack();
    ClearScreen();
    if (music_ == NO_MUSIC) {
        StopMusic();
    } else {
        PlayMusic(music_);
    }
    if (closesToBattle_) {
        RedrawBattleMap();
        DrawStatusBar();
        RestoreBattlePalette();
    } else {
        RestoreStrategyMap();
    }
}

void DuelScreen::DrawPanels(const Duel& d)
{
    ScopedDraw section;
    // Wipes the old text and any balloon before the panels are drawn again.
    canvas_.PutCanvasImage(0, 0, 640, LINE_BAND_HEIGHT, DRAW_MODE_COPY, g_lineBand.data());
    Panel(canvas_, Left(d), true);
    Panel(canvas_, Right(d), false);
    Bar(canvas_, Left(d), true);
    Bar(canvas_, Right(d), false);
}

void DuelScreen::DrawFighters(const Duel& d, u32 pose0, u32 pose1, u32 whiteSide)
{
    g_composed = g_cleanField;
    // The one further up the field is further back: drawn first.
    const u32 back = d.fighters[0].x > d.fighters[1].x ? 0 : 1;
    for (u32 side : {back, back ^ 1}) {
        const u32 pose = side == 0 ? pose0 : pose1;
        // DUEL_NO_SIDE matches neither side, so the default leaves both in their own colours.
        ComposeFighter(d.fighters[side], pose == NO_POSE ? d.fighters[side].pose : pose, side == whiteSide);
    }
    ScopedDraw section;
    PutComposedField(canvas_);
}

// Redraws the bars and the fighters but not faces, names or war values, which DrawPanels draws.
// With `frames` 0 it returns without waiting.
void DuelScreen::Show(const Duel& d, u32 frames)
{
    if (!open_) return;
    {
        ScopedDraw section;
        Bar(canvas_, Left(d), true);
        Bar(canvas_, Right(d), false);
    }
    DrawFighters(d);
    if (frames > 0) WaitFrames(static_cast<int>(frames));
}

void DuelScreen::DrawLine(const Duel& d, u32 side, const char* text)
{
    const DuelFighter& f = d.fighters[side & 1];
    ScopedDraw section;
    // The balloon's place follows the way the speaker faces, not the side number, so it matches
    // the panel with his face.
    if (f.facesRight) {
        DrawSpeechBalloonLeft(&canvas_, 80, 28, text);
    } else {
        DrawSpeechBalloonRight(&canvas_, 552, 28, text);
    }
}

void DuelScreen::ClearLine(const Duel& d) { DrawPanels(d); }

void DuelScreen::Say(const Duel& d, u32 side, u32 message, u32)
{
    if (!open_) return;
    const u32 speaker = d.fighters[side & 1].officer;
    const u32 opponent = d.fighters[(side & 1) ^ 1].officer;
    DrawLine(d, side, FormatMessageTwoOfficers(message, speaker, opponent));
    // True only for the striker's own line, while a strike other than a plain one is still
    // pending; other lines leave the fighters as they are.
    const bool announcing =
        d.strikeKind != STRIKE_PLAIN && d.striker == side && d.fighters[side & 1].pendingStrikes > 0;
    if (announcing) {
        // The one who announces a strike glows white on three of every six frames.
        for (u32 frame = 0; frame < ANNOUNCE_FRAMES; ++frame) {
            DrawFighters(d, NO_POSE, NO_POSE, frame % 6 < 3 ? side : DUEL_NO_SIDE);
            WaitFrames(1);
        }
        DrawFighters(d);
    }
}

void DuelScreen::EndSay(const Duel& d, u32, u32 code)
{
    if (!open_) return;
    // A line timed by its own pause has been read; one that came with a motion or a sound is
    // left up for the reader.
    const bool timed = code != SAY_TALK && code < SaySound(0);
    // Codes 1-99 skip this pause, while 0 and anything from 100 up get it.
    if (!timed) WaitMessagePause(1);
    ClearLine(d);
}

void DuelScreen::Wait(const Duel&, u32 tenths)
{
    if (open_) WaitTenthsOrClick(static_cast<int>(tenths));
}

void DuelScreen::Effect(const Duel& d, u32 effect, u32 side)
{
    if (!open_) return;
    switch (effect) {
        // Here `side` is the effect number, so it must not be masked to 0 or 1 as in the other
        // cases.
        case DUEL_EFFECT_SOUND: PlaySoundEffect(side, 0); return;
        case DUEL_EFFECT_FLASH: {
            // A white flash over the fighter hit (the centre between them for a sudden end).
            const i32 x = side == DUEL_NO_SIDE ? (d.fighters[0].x + d.fighters[1].x) / 2 : d.fighters[side & 1].x;
            const Point at = DuelFighterPosition(x);
            static const std::vector<u8> white(DUEL_POSE_BYTES, 0xFF);
            // Two flashes of three white and three normal frames. The white block goes over what
            // the last drawing left in g_composed, and DrawFighters rebuilds the field to remove
            // it.
            for (u32 i = 0; i < 2; ++i) {
                Compose(at.x, at.y, POSE_WIDTH, POSE_HEIGHT, white.data());
                {
                    ScopedDraw section;
                    PutComposedField(canvas_);
                }
                WaitFrames(3);
                DrawFighters(d);
                WaitFrames(3);
            }
            return;
        }
        case DUEL_EFFECT_SLASH: {
            const Point at = DuelFighterPosition(d.fighters[side & 1].x);
            for (u32 frame = 0; frame < SLASH_FRAMES; ++frame) {
                // Rebuilt for every frame, or the previous slash would remain under the new one.
                g_composed = g_cleanField;
                for (u32 s : {0u, 1u}) ComposeFighter(d.fighters[s], d.fighters[s].pose);
                // 16 pixels in, the 32-pixel slash is centred on the 64-pixel pose. Its lower edge
                // meets the pose's, so it starts 104 pixels above the pose's top. One frame is
                // 7680 / 3 = 2560 bytes.
                Compose(at.x + 16, at.y + POSE_HEIGHT - SLASH_HEIGHT, SLASH_WIDTH, SLASH_HEIGHT,
                        g_pictures.slash.data() + frame * (DUEL_SLASH_BYTES / SLASH_FRAMES));
                {
                    ScopedDraw section;
                    PutComposedField(canvas_);
                }
                WaitFrames(4);
            }
            DrawFighters(d);
            return;
        }
        case DUEL_EFFECT_DEATH_BLOW:
        case DUEL_EFFECT_FINISH: {
            const u32 w = side & 1;
            for (u32 pose : POSE_STRIKE) {
                // The poses are passed as overrides and the duel itself is not changed. No redraw
                // follows, so the last pose stays up until something else draws the fighters.
                DrawFighters(d, w == 0 ? pose : NO_POSE, w == 1 ? pose : NO_POSE);
                WaitFrames(static_cast<int>(d.speed));
            }
            if (effect == DUEL_EFFECT_DEATH_BLOW) {
                // The fallen pose goes to the other side: when side 1 strikes, side 0 lies down.
                DrawFighters(d, w == 1 ? POSE_FALLEN : NO_POSE, w == 0 ? POSE_FALLEN : NO_POSE);
                WaitFrames(30);
            }
            return;
        }
        case DUEL_EFFECT_DASH: {
            const u32 s = side & 1;
            for (u32 pose : {42u, 43u, 42u}) {
                DrawFighters(d, s == 0 ? pose : NO_POSE, s == 1 ? pose : NO_POSE);
                WaitFrames(3);
            }
            DrawFighters(d);
            return;
        }
        default: return;
    }
}

namespace {

u32 RunOnScreen(u32 (*run)(u32, u32), u32 first, u32 second)
{
    DuelScreen screen;
    SetDuelPresenter(&screen);
    const u32 winner = run(first, second);
    // The screen is local to this function, so the presenter must be cleared before it is
    // destroyed, or the rules would keep a dangling pointer.
    SetDuelPresenter(nullptr);
    return winner;
}

}  // namespace

u32 RunShownBattleDuel(u32 first, u32 second) { return RunOnScreen(RunBattleDuel, first, second); }
u32 RunShownTournamentDuel(u32 first, u32 second) { return RunOnScreen(RunTournamentDuel, first, second); }
